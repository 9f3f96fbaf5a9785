// The Chinese text of a PDF the program writes copies out as the characters
// that were printed: the report through its own PDF path and a chart drawn
// onto a PDF, in each face the report and the charts use, read back with
// pdftotext (poppler-utils). Faces that share the glyphs of ideographs with
// the radical blocks must not turn 小 into ⼩ in the PDF's text map. The
// growth chart's export holds only the text it draws.
#include "app/ui/look.h"
#include "charts/chartexport.h"
#include "charts/chartwindow.h"
#include "charts/growthchart.h"
#include "core/clock.h"
#include "report/reportengine.h"
#include "support/agetree.h"
#include "support/fakemessages.h"
#include "support/pdfwords.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>

namespace {
// What the report prints: a pet name with quotes, and the characters whose
// glyphs the Noto faces share with the Kangxi radicals and the radical
// supplement.
const QString kPetName = QStringLiteral("小\"豆\"豆");
const QString kShared = QStringLiteral("日月生身女儿贝长");
const QString kLabel = QStringLiteral("出生日期：2023年5月1日 身长 体重");

// The text of a PDF file as pdftotext reads it; a null string when it cannot.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Characters of the radical blocks in a text, for the failure message.
QString radicalsIn(const QString &text)
{
    QString found;
    for (QChar c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            found += c;
    return found;
}

QByteArray textObject(const QString &name, int top, const QString &family, bool bold, const QString &text)
{
    return QStringLiteral("      <text name=\"%1\" left=\"10\" top=\"%2\" width=\"600\" height=\"30\" "
                          "align=\"left\" valign=\"top\" wrap=\"false\">\n"
                          "        <font family=\"%3\" size=\"16\"%4 color=\"#000000\"/>\n"
                          "        <content>%5</content>\n"
                          "      </text>\n")
        .arg(name)
        .arg(top)
        .arg(family, bold ? QStringLiteral(" bold=\"true\"") : QString(), text.toHtmlEscaped())
        .toUtf8();
}
} // namespace

class TestPdfText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reportTextCopiesOut_data();
    void reportTextCopiesOut();
    void chartTextCopiesOut();
    void chartExportHoldsOnlyTheTextDrawn_data();
    void chartExportHoldsOnlyTheTextDrawn();

private:
    QTemporaryDir m_dir;
};

void TestPdfText::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(m_dir.isValid());
    // The fonts as the program sets them up at its start.
    Look::apply(*qApp);
}

void TestPdfText::reportTextCopiesOut_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    // The report's own faces: Arial (Chinese falling back to the program's
    // sans face), the 宋体 and 黑体 of its headings.
    for (const char *family : {"Arial", "宋体", "黑体"})
        for (bool bold : {false, true})
            QTest::addRow("%s%s", family, bold ? " bold" : "") << QString::fromUtf8(family) << bold;
}

void TestPdfText::reportTextCopiesOut()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<report version=\"1\">\n"
        "  <page width=\"210\" height=\"297\" orientation=\"portrait\" left=\"10\" "
        "top=\"10\" right=\"10\" bottom=\"10\">\n"
        "    <font family=\"Arial\" size=\"13\" color=\"#000000\"/>\n"
        "    <band name=\"PageHeader1\" left=\"0\" top=\"0\" width=\"718\" height=\"400\">\n" +
        textObject(QStringLiteral("Memo1"), 10, family, bold, QStringLiteral("[BBSName]")) +
        textObject(QStringLiteral("Memo2"), 60, family, bold, kShared) +
        textObject(QStringLiteral("Memo3"), 110, family, bold, kLabel) +
        "    </band>\n"
        "  </page>\n"
        "  <variables category=\"\">\n"
        "    <variable name=\"BBSName\" expression=\"\"/>\n"
        "  </variables>\n"
        "</report>\n";
    const QString templatePath = m_dir.filePath(QStringLiteral("pdftext.fr3"));
    QFile f(templatePath);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(xml) == xml.size());
    f.close();

    ReportEngine engine;
    QString error;
    QVERIFY2(engine.loadFromFile(templatePath, &error), qPrintable(error));
    engine.setVariable(QStringLiteral("BBSName"), ReportEngine::quoted(kPetName));
    engine.prepare();
    const QString pdf = m_dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY2(engine.exportPdf(pdf, &error), qPrintable(error));

    const QString text = pdfText(pdf);
    QVERIFY2(!text.isNull(), "pdftotext failed");
    QVERIFY2(radicalsIn(text).isEmpty(), qPrintable(QStringLiteral("radicals in the PDF's text: ") + text));
    for (const QString &printed : {kPetName, kShared, kLabel})
        QVERIFY2(text.contains(printed), qPrintable(QStringLiteral("%1 not in: %2").arg(printed, text)));
}

void TestPdfText::chartTextCopiesOut()
{
    // A chart as the chart window draws it, with its title and axis titles,
    // drawn onto a PDF page.
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("女儿身长 ") + kPetName);
    auto *series = new QLineSeries;
    series->append(0, 49.9);
    series->append(365, 75.7);
    chart->addSeries(series);
    auto *x = new QValueAxis;
    x->setTitleText(QStringLiteral("月龄（月） 日"));
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("身长 贝"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    QChartView view(chart);
    view.resize(1000, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents(); // the chart laid out at its size

    const QString pdf = m_dir.filePath(QStringLiteral("chart.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter p(&writer);
        view.render(&p);
    }
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isNull(), "pdftotext failed");
    QVERIFY2(radicalsIn(text).isEmpty(), qPrintable(QStringLiteral("radicals in the PDF's text: ") + text));
    for (const QString &printed : {chart->title(), x->titleText(), y->titleText()})
        QVERIFY2(text.contains(printed), qPrintable(QStringLiteral("%1 not in: %2").arg(printed, text)));
}

void TestPdfText::chartExportHoldsOnlyTheTextDrawn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("node"); // empty: the view the window opens on
    QTest::addColumn<QString>("axisTitle");
    QTest::addColumn<QStringList>("numbers"); // some of the numbers under the plot
    QTest::newRow("length, two years") << int(CurveKind::Length) << ""
                                       << "年龄(月)" << QStringList{"0", "1", "12", "24"};
    QTest::newRow("weight, five years") << int(CurveKind::Weight) << "五年线"
                                        << "年龄(年)" << QStringList{"0", "0.5", "2.5", "5"};
    QTest::newRow("head, year 2") << int(CurveKind::Head) << "第2年"
                                  << "年龄(月)" << QStringList{"12", "18", "24"};
    // The engine's own numbers: days, lengths.
    QTest::newRow("BMI, month 13") << int(CurveKind::Bmi) << "第13月"
                                   << "年龄(天)" << QStringList{"370", "390"};
    QTest::newRow("weight against length") << int(CurveKind::WeightForLength) << ""
                                           << "身长(cm)" << QStringList{"50", "100"};
}

void TestPdfText::chartExportHoldsOnlyTheTextDrawn()
{
    // The chart of the window written as a PDF ("导出"): every word of it is
    // drawn (no day numbers in an invisible colour under the age numbers),
    // the age numbers and the axis title among them.
    if (!PdfWords::available())
        QSKIP("pdftotext and pdftoppm (poppler-utils) are not installed");
    QFETCH(int, kind);
    QFETCH(QString, node);
    QFETCH(QString, axisTitle);
    QFETCH(QStringList, numbers);
    const QDate today(2024, 6, 1), born(2023, 3, 13);
    Clock::setFixed(QDateTime(today, QTime(9, 0)));
    TestDb db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI,HeadCirc) values "
                                   "('A01',100,:d,61,6.3,16.931,40.5),('A01',446,:t,80,10.5,16.406,46.9)"),
                    {{QStringLiteral("d"), born.addDays(100)}, {QStringLiteral("t"), today}}));
    const CurrentBabyRecord baby{QStringLiteral("A01"), QStringLiteral("小明"), QStringLiteral("男"),
                                 born.startOfDay(), QString()};
    FakeMessages messages;
    ChartWindow w(db.connection(), baby, ChartSnapshot(), messages);
    w.showCurveKind(CurveKind(kind), false);
    w.resize(ChartWindow::kDesignSize);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (!node.isEmpty())
        clickAgeNode(&w, node);
    QTest::qWait(20);
    const QString pdf = m_dir.filePath(QStringLiteral("export.pdf"));
    QVERIFY(ChartExport::writePdf(w.chart(ChartId::Main), QStringLiteral("小明"), pdf));
    Clock::setFixed(QDateTime());

    QString error;
    QStringList texts;
    for (const PdfWords::Word &word : PdfWords::read(pdf, &error))
        texts << word.text;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    numbers << axisTitle;
    for (const QString &printed : numbers)
        QVERIFY2(texts.contains(printed),
                 qPrintable(printed + QStringLiteral(" not in: ") + texts.join(QLatin1Char(' '))));
    const QStringList unseen = PdfWords::unseen(pdf, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(unseen.isEmpty(), qPrintable(QStringLiteral("not drawn: ") + unseen.join(QLatin1Char(' '))));
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.texts().join(QLatin1Char('|'))));
}

QTEST_MAIN(TestPdfText)
#include "tst_pdftext.moc"
