// The program as the operator runs it, driven off-screen by a seeded random
// sequence of window hand-overs: logging in and out, the main window's items,
// the assessment and chart windows, "导出" through the file dialog, "报表"
// and its preview, boxes answered at random. The run ends through "退出系统";
// any other ending of the program, or a fatal entry in the exit log, fails.
//
// ZR_SOAK_SECONDS: length of the run (30 by default; hours by hand).
// ZR_SOAK_SEED: repeats the run of a seed the test printed.
// ZR_SOAK_TRACE: prints every step as it is taken.
#include "app/exitlog.h"
#include "app/program.h"
#include "core/appdir.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>

#include <random>

namespace {
const QString kPassword = QStringLiteral("soak1");

class Driver : public QObject
{
public:
    Driver(quint32 seed, qint64 budgetMs) : m_rng(seed), m_budgetMs(budgetMs) { m_clock.start(); }

    void start()
    {
        QTimer::singleShot(0, this, [this] { step(); });
    }

    bool endedByDriver() const { return m_endedByDriver; }
    int steps() const { return m_steps; }
    int handOvers() const { return m_handOvers; }
    QString trace() const { return m_trace.join(QLatin1Char('\n')); }

private:
    int pick(int n) { return int(m_rng() % quint32(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    void note(const QString &what)
    {
        m_trace << QStringLiteral("%1: %2").arg(m_steps).arg(what);
        if (m_trace.size() > 40)
            m_trace.removeFirst();
        if (qEnvironmentVariableIsSet("ZR_SOAK_TRACE"))
            qInfo("%s", qPrintable(m_trace.last()));
    }

    // A button click that may open a modal window: the next step is already
    // scheduled and runs inside that window's loop.
    void click(QAbstractButton *b, const QString &what)
    {
        note(what);
        if (b && b->isVisible() && b->isEnabled())
            b->click();
    }

    void closeWindow(QWidget *w)
    {
        note(QStringLiteral("close ") + w->objectName() + QLatin1Char(' ') + w->metaObject()->className());
        ++m_handOvers;
        w->close();
    }

    static QWidget *loginWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("loginWindow") && w->isVisible())
                return w;
        return nullptr;
    }

    void step()
    {
        if (m_endedByDriver)
            return;
        QTimer::singleShot(pick(4), this, [this] { step(); });
        ++m_steps;
        if (!m_finishing && m_clock.elapsed() > m_budgetMs)
            m_finishing = true;
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            top = loginWindow();
        if (!top || !top->isVisible())
            return; // a window on its way
        if (auto *box = qobject_cast<QMessageBox *>(top))
            answer(box);
        else if (auto *dialog = qobject_cast<QFileDialog *>(top))
            answer(dialog);
        else if (top->objectName() == QLatin1String("loginWindow"))
            login(top);
        else if (top->objectName() == QLatin1String("mainWindow"))
            mainWindow(top);
        else if (top->objectName() == QLatin1String("assessmentWindow"))
            assessment(top);
        else if (top->objectName() == QLatin1String("chartWindow"))
            chart(top);
        else if (m_finishing || chance(70))
            closeWindow(top); // settings, information pages, backup, password, preview
    }

    void answer(QMessageBox *box)
    {
        const bool exitQuestion = box->text().contains(QStringLiteral("退出系统"));
        QAbstractButton *b = nullptr;
        if (exitQuestion) {
            const bool leave = m_finishing;
            b = box->button(leave ? QMessageBox::Ok : QMessageBox::Cancel);
            if (leave)
                m_endedByDriver = true;
        } else {
            const QList<QAbstractButton *> buttons = box->buttons();
            if (!buttons.isEmpty())
                b = buttons.at(pick(int(buttons.size())));
        }
        ++m_handOvers;
        click(b, QStringLiteral("box \"%1\": %2").arg(box->text(), b ? b->text() : QString()));
    }

    void answer(QFileDialog *dialog)
    {
        ++m_handOvers;
        const int r = m_finishing ? 0 : pick(3);
        if (r == 0) {
            note(QStringLiteral("file dialog: cancel"));
            dialog->reject();
            return;
        }
        const QStringList filters = dialog->nameFilters();
        const QString filter = filters.isEmpty() ? QString() : filters.at(pick(int(filters.size())));
        QString suffix = QStringLiteral("bmp");
        for (const char *s : {"png", "pdf", "bak"})
            if (filter.contains(QLatin1String(s), Qt::CaseInsensitive))
                suffix = QLatin1String(s);
        // Now and then a folder that cannot be written: the failure box
        // follows the dialog.
        const QString folder = m_out.path() + (r == 1 ? QString() : QStringLiteral("/no-such-folder"));
        const QString path = QStringLiteral("%1/soak-%2.%3").arg(folder).arg(m_steps).arg(suffix);
        note(QStringLiteral("file dialog: %1 as %2").arg(path, filter));
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept"); // the dialog's own check of the name, as "保存"
        if (dialog->isVisible())
            dialog->reject(); // refused by the dialog itself
    }

    void login(QWidget *w)
    {
        if (m_finishing) {
            m_endedByDriver = true;
            click(w->findChild<QPushButton *>(QStringLiteral("cancelButton")), QStringLiteral("login: 取消"));
            return;
        }
        auto *password = w->findChild<QLineEdit *>(QStringLiteral("passwordBox"));
        auto *autoLogin = w->findChild<QCheckBox *>(QStringLiteral("autoLoginBox"));
        if (autoLogin && chance(15))
            autoLogin->click();
        password->setFocus();
        password->selectAll();
        QTest::keyClicks(password, chance(10) ? QStringLiteral("wrong") : kPassword);
        ++m_handOvers;
        click(w->findChild<QPushButton *>(QStringLiteral("okButton")), QStringLiteral("login: 确定"));
    }

    // An item of the navigation, its group opened first as the operator does.
    void openItem(QWidget *main, QToolButton *b)
    {
        if (auto *nav = main->findChild<QToolBox *>(QStringLiteral("navBar")); nav && b)
            nav->setCurrentWidget(b->parentWidget());
        ++m_handOvers;
        click(b, QStringLiteral("main: ") + (b ? b->text() : QString()));
    }

    void mainWindow(QWidget *w)
    {
        if (m_finishing) {
            openItem(w, w->findChild<QToolButton *>(QStringLiteral("退出系统")));
            return;
        }
        if (chance(12)) {
            closeWindow(w); // back to the login window, or in again at once
            return;
        }
        QList<QToolButton *> items;
        for (QToolButton *b : w->findChildren<QToolButton *>())
            if (!b->text().isEmpty())
                items << b;
        // The assessment window most often: the charts are behind it.
        QToolButton *b = chance(50) ? w->findChild<QToolButton *>(QStringLiteral("开始测评分析")) : nullptr;
        if (!b)
            b = items.value(pick(int(items.size())));
        openItem(w, b);
    }

    void assessment(QWidget *w)
    {
        if (m_finishing || chance(15)) {
            closeWindow(w);
            return;
        }
        if (chance(10)) {
            click(w->findChild<QPushButton *>(QStringLiteral("saveButton")),
                  QStringLiteral("assessment: 保存"));
            return;
        }
        ++m_handOvers;
        static const char *const curves[] = {"lengthCurveButton", "weightCurveButton", "bmiCurveButton",
                                             "overallCurveButton"};
        const QString name = QString::fromLatin1(curves[pick(4)]);
        click(w->findChild<QPushButton *>(name), QStringLiteral("assessment: ") + name);
    }

    void chart(QWidget *w)
    {
        if (m_finishing || chance(12)) {
            closeWindow(w);
            return;
        }
        static const char *const buttons[] = {"lengthCurveButton",  "weightCurveButton", "bmiCurveButton",
                                              "overallCurveButton", "exportButton",      "exportButton",
                                              "reportButton",       "reportButton"};
        const QString name = QString::fromLatin1(buttons[pick(8)]);
        auto *b = w->findChild<QPushButton *>(name);
        if (b && b->isVisible() && !name.endsWith(QLatin1String("CurveButton")))
            ++m_handOvers;
        click(b, QStringLiteral("chart: ") + name);
    }

    std::mt19937 m_rng;
    qint64 m_budgetMs;
    QElapsedTimer m_clock;
    QTemporaryDir m_out;
    QStringList m_trace;
    bool m_finishing = false;
    bool m_endedByDriver = false;
    int m_steps = 0;
    int m_handOvers = 0;
};
} // namespace

class TestSoak : public QObject
{
    Q_OBJECT
private slots:
    void randomHandOvers();
};

namespace {
int soakSeconds()
{
    const QByteArray secondsText = qgetenv("ZR_SOAK_SECONDS");
    return secondsText.isEmpty() ? 30 : secondsText.toInt();
}
} // namespace

void TestSoak::randomHandOvers()
{
    const QByteArray seedText = qgetenv("ZR_SOAK_SEED");
    const quint32 seed =
        seedText.isEmpty() ? quint32(QDateTime::currentMSecsSinceEpoch()) : seedText.toUInt();
    const int seconds = soakSeconds();
    qInfo("soak: seed %u, %d s (ZR_SOAK_SEED=%u repeats this run)", seed, seconds, seed);

    TestDb db(kPassword);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.exec(QStringLiteral(
        "insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) values "
        "('A01','王小红','红红','2023-01-10','女','是'),('A02','李大壮','壮壮','2022-06-01','男','否')")));
    QVERIFY(db.exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) values "
                                   "('A01',100,'2023-04-20',60.5,6.2,16.939),"
                                   "('A01',300,'2023-11-06',72.1,8.9,17.12),"
                                   "('A02',200,'2022-12-18',68.3,8.4,18.007)")));
    QVERIFY(QFile::copy(QStringLiteral(ZR_SOURCE_DIR "/data/CPReport.fr3"),
                        AppDir::file(QStringLiteral("CPReport.fr3"))));
    const QString logPath = AppDir::file(QString::fromLatin1(ExitLog::kFileName));

    Driver driver(seed, qint64(seconds) * 1000);
    driver.start();
    const int rc = Program::run(*qApp, false);
    ExitLog::close();

    QFile logFile(logPath);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    const QString said = QStringLiteral("seed %1, %2 steps, %3 hand-overs; last steps:\n%4\nexit log:\n%5")
                             .arg(seed)
                             .arg(driver.steps())
                             .arg(driver.handOvers())
                             .arg(driver.trace(), log);
    qInfo("soak: %d steps, %d hand-overs", driver.steps(), driver.handOvers());
    QVERIFY2(driver.endedByDriver(), qPrintable(QStringLiteral("the program ended by itself: ") + said));
    QCOMPARE(rc, 0);
    for (const char *fatal : {"fatal", "Qt critical", "std::terminate", "exit() called", "ended by signal"})
        QVERIFY2(!log.contains(QLatin1String(fatal)), qPrintable(said));
    QVERIFY2(log.contains(QStringLiteral("exit: 退出系统")) || log.contains(QStringLiteral("exit: 取消")),
             qPrintable(said));
}

// Qt Test's limits are for ordinary tests: a soak of hours gets the whole
// run and ten minutes more before its function is called hung
// (QTEST_FUNCTION_TIMEOUT, 300 s otherwise), and every message it writes is
// kept (-maxwarnings 0), so its closing lines are never cut off.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((qint64(soakSeconds()) + 600) * 1000));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSoak test;
    QStringList args = app.arguments();
    if (!args.contains(QLatin1String("-maxwarnings")))
        args << QStringLiteral("-maxwarnings") << QStringLiteral("0");
    return QTest::qExec(&test, args);
}
#include "tst_soak.moc"
