// The Chinese text of a PDF the program writes copies out as the characters
// that were printed: the report through its own PDF path and a chart drawn
// onto a PDF, in each face the report and the charts use, read back with
// pdftotext (poppler-utils). Faces that share the glyphs of ideographs with
// the radical blocks must not turn 小 into ⼩ in the PDF's text map.
#include "app/ui/look.h"
#include "report/reportengine.h"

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

QTEST_MAIN(TestPdfText)
#include "tst_pdftext.moc"
