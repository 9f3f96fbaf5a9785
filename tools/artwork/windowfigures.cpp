// Every window of the operating instructions is built here, one function per
// figure, so that a change to a window's constructor is followed here alone.
#include "tools/artwork/windowfigures.h"

#include "app/session.h"
#include "app/ui/messages.h"
#include "assessment/assessmentwindow.h"
#include "assessment/referencelines.h"
#include "core/appdir.h"
#include "core/clock.h"
#include "db/database.h"
#include "db/sqlstatement.h"
#include "records/settingswindow.h"
#include "setup/setupdb.h"
#include "shell/backupwindow.h"
#include "shell/loginwindow.h"
#include "shell/mainwindow.h"
#include "shell/passwordwindow.h"
#include "tools/artwork/windowshot.h"

#include <QLineEdit>

namespace WindowFigures {

// Boxes would stop the generator: each is noted and answered with Cancel.
class QuietMessages : public Messages
{
public:
    // The texts are kept in the order of the calls, with the titles left out, until takeBoxes()
    // collects them.
    void warning(const QString &text, const QString &) override { boxes << text; }
    void information(const QString &text, const QString &) override { boxes << text; }
    bool confirm(const QString &text, const QString &) override
    {
        boxes << text;
        return false;
    }
    SaveAnswer askToSave(const QString &text, const QString &) override
    {
        boxes << text;
        return SaveAnswer::Cancel;
    }
    void error(const QString &text) override { boxes << text; }
    QStringList boxes;
};

namespace {
// The latest sample visit, day 432 of the baby born on 2023-03-13, falls on this very day, so no
// visit lies in the future. Keep that true when changing either side.
const QDateTime kNow(QDate(2024, 5, 18), QTime(9, 30, 15));

// The strings point at UTF-8 literals and are decoded only when the rows are inserted.
struct SampleBaby
{
    const char *code, *name, *petName;
    QDate born;
    const char *gender, *feed, *frontPage;
    // Visits: age in days, length in cm, weight in kg.
    QList<std::tuple<int, double, double>> visits;
};

const QList<SampleBaby> &sampleBabies()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QList<SampleBaby> babies{
        {"A01",
         "王乐乐",
         "乐乐",
         QDate(2023, 3, 13),
         "男",
         "是",
         "是",
         {{0, 50.2, 3.4},
          {30, 54.6, 4.6},
          {91, 61.3, 6.3},
          {183, 67.8, 8.0},
          {274, 72.1, 8.9},
          {366, 75.9, 9.6},
          {432, 78.5, 10.2}}},
        {"A02",
         "李红红",
         "红红",
         QDate(2023, 11, 2),
         "女",
         "否",
         "否",
         {{0, 49.0, 3.2}, {60, 57.0, 5.0}, {150, 63.2, 6.6}}},
        {"A03", "张小宝", "小宝", QDate(2024, 2, 20), "男", "是", "否", {{0, 51.0, 3.6}, {45, 57.4, 5.4}}},
    };
    return babies;
}
} // namespace

// Failures are reported through m_error, not thrown. After an early return m_lines is still null,
// and m_data may be too, so a caller has to check ok() before it uses connection(), data() or
// lines().
SampleProgram::SampleProgram(const QImage &mainPicture) : m_messages(std::make_unique<QuietMessages>())
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // Fixed before the database and the windows are made, so code that asks Clock gets this moment
    // and not the real time.
    Clock::setFixed(kNow);
    const QString db = m_dir.filePath(QString::fromUtf8(kDatabaseFileName));
    if (!SetupDb::create(db, QString(), &m_error))
        return;
    mainPicture.save(m_dir.filePath(QStringLiteral("Main.jpg")), "JPG", 90);
    // open() below takes no path, so the folder has to be redirected before the data module is
    // opened.
    AppDir::setOverride(m_dir.path());
    m_data = std::make_unique<Database>();
    if (!m_data->open()) {
        m_error = m_data->lastError();
        return;
    }
    // A failed statement does not stop the ones after it, but only the first error is kept, since
    // later ones may just follow from it. Any error makes ok() false.
    auto run = [&](const QString &sql, const QVariantMap &params) {
        SqlStatement q(m_data->connection, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bind(it.key(), it.value());
        if (!q.exec() && m_error.isEmpty())
            m_error = q.error();
    };
    for (const SampleBaby &b : sampleBabies()) {
        run(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed,FirPage) "
                           "values (:c,:n,:s,:b,:g,:f,:p)"),
            {{QStringLiteral("c"), QString::fromUtf8(b.code)},
             {QStringLiteral("n"), QString::fromUtf8(b.name)},
             {QStringLiteral("s"), QString::fromUtf8(b.petName)},
             {QStringLiteral("b"), b.born},
             {QStringLiteral("g"), QString::fromUtf8(b.gender)},
             {QStringLiteral("f"), QString::fromUtf8(b.feed)},
             {QStringLiteral("p"), QString::fromUtf8(b.frontPage)}});
        // The visit date is the birth date plus the age in days. Length is in cm, so dividing its
        // square by 10000 gives square metres: 10.2 kg at 78.5 cm is 10.2 / 0.616, a BMI of about
        // 16.6.
        for (const auto &[day, length, weight] : b.visits)
            run(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) "
                               "values (:c,:d,:v,:l,:w,:bmi)"),
                {{QStringLiteral("c"), QString::fromUtf8(b.code)},
                 {QStringLiteral("d"), day},
                 {QStringLiteral("v"), b.born.addDays(day)},
                 {QStringLiteral("l"), length},
                 {QStringLiteral("w"), weight},
                 {QStringLiteral("bmi"), weight / (length * length / 10000)}});
    }
    run(QStringLiteral("insert into TUser(FUserCode,FUserName,FUserPassWd,FUserRight,FZddl,FJzmm) "
                       "values ('A01','张医生','','一般用户',0,0)"),
        {});
    // Needs the open connection, so it can only be made after open() has succeeded.
    m_lines = std::make_unique<ReferenceLines>(m_data->connection);
    // The session is filled in directly, without going through the login window, so the other
    // windows can be built in any order.
    m_session.operatorName = QStringLiteral("管理员");
    m_session.operatorRight = QString::fromUtf8(kAdministratorRight);
}

SampleProgram::~SampleProgram()
{
    // The order matters: the reference lines were built on the connection that belongs to m_data,
    // so they go first. The database goes next, before m_dir, destroyed after this body, removes
    // the folder with the file in it.
    m_lines.reset();
    m_data.reset();
    // AppDir and Clock are set through static calls and outlive this object, so they must not keep
    // its folder and time. This is also why two sample programs cannot exist side by side.
    AppDir::setOverride(QString());
    Clock::setFixed(QDateTime());
}

Connection &SampleProgram::connection()
{
    return m_data->connection;
}

Messages &SampleProgram::messages()
{
    return *m_messages;
}

// The swap leaves the stored list empty, so each text is handed out once. Calling this after every
// figure shows which window raised which box.
QStringList SampleProgram::takeBoxes()
{
    QStringList b;
    b.swap(m_messages->boxes);
    return b;
}

namespace {
// Sample text in a box of the window, found by its object name.
void fill(QWidget &window, const char *box, const QString &text)
{
    // The name must match the object name exactly. A box that is not found is passed over without
    // an error, so after a box is renamed the figure merely shows it without the sample text.
    if (auto *e = window.findChild<QLineEdit *>(QLatin1String(box)))
        e->setText(text);
}

// As in the figure functions below, the window lives on the stack and is gone on return; only the
// image survives. The lambda may capture it by reference because shootWindow() runs it before
// returning.
QImage login(SampleProgram &program)
{
    LoginWindow w(program.connection(), program.session(), program.messages(), [] { return true; });
    // The text is filled in after the window has been shown and has settled, so what the window
    // does on showing cannot overwrite it.
    return Artwork::shootWindow(w, QSize(), [&] { fill(w, "passwordBox", QStringLiteral("123456")); });
}

QImage mainWindow(SampleProgram &program)
{
    MainWindow w(program.connection(), program.session(), program.messages());
    // The tick is called by hand, so the picture does not depend on a timer having fired before
    // the grab.
    return Artwork::shootWindow(w, QSize(1024, 640), [&] { w.onClockTick(); });
}

QImage assessment(SampleProgram &program)
{
    AssessmentWindow w(program.connection(), program.lines(), program.session(), program.messages());
    return Artwork::shootWindow(w);
}

QImage babyRegister(SampleProgram &program)
{
    // The register is the settings window opened in another mode, so a change to that class can
    // alter this figure.
    SettingsWindow w(program.connection(), program.session(), program.messages(),
                     SettingsWindowLogic::RegisterMode);
    return Artwork::shootWindow(w);
}

QImage backup(SampleProgram &program)
{
    BackupWindow w(program.connection(), program.messages());
    return Artwork::shootWindow(
        w, QSize(), [&] { fill(w, "pathBox", QStringLiteral("/media/usb/ZIRiru-2024-05-18.mdb")); });
}

QImage password(SampleProgram &program)
{
    PasswordWindow w(program.connection(), program.messages());
    return Artwork::shootWindow(w, QSize(), [&] {
        fill(w, "userCodeBox", QStringLiteral("Admin"));
        for (const char *box : {"passwordBox", "newPasswordBox", "confirmPasswordBox"})
            fill(w, box, QStringLiteral("123456"));
    });
}
} // namespace

// Keep this list in step with the comparisons in figure(). A name added only here yields a null
// image, and one added only there is never listed.
QStringList names()
{
    return {QStringLiteral("login"),  QStringLiteral("main"),   QStringLiteral("assessment"),
            QStringLiteral("babies"), QStringLiteral("backup"), QStringLiteral("password")};
}

QImage figure(SampleProgram &program, const QString &name)
{
    if (name == QLatin1String("login"))
        return login(program);
    if (name == QLatin1String("main"))
        return mainWindow(program);
    if (name == QLatin1String("assessment"))
        return assessment(program);
    if (name == QLatin1String("babies"))
        return babyRegister(program);
    if (name == QLatin1String("backup"))
        return backup(program);
    if (name == QLatin1String("password"))
        return password(program);
    return QImage();
}

} // namespace WindowFigures
