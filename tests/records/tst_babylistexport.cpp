// The baby list written as .xlsx and read back by an independent reader; its
// progress counted in rows, and a cancelled export that leaves no file.
#include "records/babylistexport.h"
#include "records/settingswindowlogic.h"
#include "support/fakemessages.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// An absolute path, since readBack looks for it with QFile::exists, which does not search PATH.
// Where it is missing the sheet test is skipped rather than failed.
const QString kReader = QStringLiteral("/usr/bin/python3");
const QString kNoSpreadsheet = QStringLiteral("您的电脑上没有安装excel或者系统出现问题，请检查！");
// Order matters: index c here, letter c of kColumns and field c of an expected row all mean the
// same sheet column, so the third heading belongs to column C. Reordering one of them means
// reordering the others.
const QStringList kHeadings{"宝宝代号", "宝宝姓名", "宝宝乳名", "宝宝生日", "宝宝性别", "是否母乳喂养"};
const QString kColumns = QStringLiteral("ABCDEF");
} // namespace

// Covers the export at two levels: writeSheet called directly with a progress callback, and
// exportBabies through SettingsWindowLogic, where saving the row in editing, the opener and the
// warnings come in. FakeMessages collects what the operator would see, so an empty list there
// proves that nothing was said.
class TestBabyListExport : public QObject
{
    Q_OBJECT
private slots:
    void sheetReadBack_data();
    void sheetReadBack();
    void openedOrWarned_data();
    void openedOrWarned();
    void rowInEditingIsSavedFirst();
    void cancelledExportLeavesNoFile_data();
    void cancelledExportLeavesNoFile();

private:
    // The sheet as openpyxl sees it; skips the test when the reader is missing.
    QJsonObject readBack(const QString &path);
};

// The outcome is told by keys: "skip" when the reader cannot run here, "error" when it failed,
// otherwise the dump itself. Test for both keys before reading cells, because a missing key reads
// as 0 or an empty string.
QJsonObject TestBabyListExport::readBack(const QString &path)
{
    if (!QFile::exists(kReader))
        return {{"skip", "no /usr/bin/python3"}};
    QProcess p;
    // The arguments go as a list without a shell, so a path with spaces arrives whole.
    // ZR_SOURCE_DIR is joined to the literal after it at compile time and must itself be a string
    // literal.
    p.start(kReader, {QStringLiteral(ZR_SOURCE_DIR "/tests/records/xlsxdump.py"), path});
    if (!p.waitForFinished(60000))
        return {{"error", "reader did not finish"}};
    // Tested before the general failure below, or a machine without the module would fail the test
    // instead of skipping it.
    if (p.exitCode() == 3)
        return {{"skip", "python3-openpyxl is not installed"}};
    if (p.exitCode() != 0)
        return {{"error", QString::fromUtf8(p.readAllStandardError())}};
    // Output that is not JSON gives an empty object with neither "skip" nor "error"; the caller
    // then finds 0 sheets instead of 1 and fails there.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

void TestBabyListExport::sheetReadBack_data()
{
    QTest::addColumn<QString>("babies"); // values of an insert, or "" for none
    // The rows expected below the headings, in sheet order. Their number also sets the expected
    // progress reports and the last used row.
    QTest::addColumn<QList<QStringList>>("rows");

    QTest::newRow("empty register") << QString() << QList<QStringList>();
    // Sorted by name (code points) descending before the export: the sheet follows that order.
    QTest::newRow("three babies") << QStringLiteral("('A01','甲','豆豆','2023-05-01 00:00:00','男','是'),"
                                                    "('0012','乙','','2022-12-31 08:30:00','女','否'),"
                                                    "('A02','丙',null,null,'男','是')")
                                  << QList<QStringList>{{"A01", "甲", "豆豆", "2023-05-01", "男", "是"},
                                                        {"0012", "乙", "", "2022-12-31 08:30:00", "女", "否"},
                                                        {"A02", "丙", "", "", "男", "是"}};
}

void TestBabyListExport::sheetReadBack()
{
    QFETCH(QString, babies);
    QFETCH(QList<QStringList>, rows);
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    if (!babies.isEmpty())
        QVERIFY(
            db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed) "
                                   "values ") +
                    babies));
    BabyRegister reg(db.connection());
    QVERIFY(msgs.run([&](Outcome &said) { return reg.open(said); }));
    reg.rows().sortBy(QStringLiteral("BBBigName"), false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    QString why;
    QList<QPair<qint64, qint64>> reports;
    // Returning true lets the export go on. The pairs are kept in call order, so a skipped,
    // repeated or late report shows in the comparison below.
    const Progress progress([&reports](qint64 done, qint64 total) {
        reports << qMakePair(done, total);
        return true;
    });
    QCOMPARE(BabyListExport::writeSheet(reg.rows(), path, &why, progress), BabyListExport::Result::Written);
    if (!rows.isEmpty()) // the walk leaves the last baby current
        QCOMPARE(reg.rows().currentRow(), rows.size() - 1);
    // Every row counted in order, from none to all.
    QList<QPair<qint64, qint64>> counted;
    // Runs to rows.size() inclusive: three babies give (0,3), (1,3), (2,3), (3,3), and an empty
    // register gives the single report (0,0).
    for (int r = 0; r <= rows.size(); ++r)
        counted << qMakePair(qint64(r), qint64(rows.size()));
    QCOMPARE(reports, counted);

    // Read back only after the checks that need no Python, so those still count on a machine where
    // the rest is skipped.
    const QJsonObject sheet = readBack(path);
    if (sheet.contains("skip"))
        QSKIP(qPrintable(sheet.value("skip").toString()));
    QVERIFY2(!sheet.contains("error"), qPrintable(sheet.value("error").toString()));

    QCOMPARE(sheet.value("sheets").toInt(), 1);
    // Row 1 is the title and row 2 the headings, so three babies end at row 5 and an empty
    // register at row 2.
    QCOMPARE(sheet.value("max_row").toInt(), 2 + rows.size());
    QCOMPARE(sheet.value("merged").toArray(), QJsonArray{"A1:F1"});
    const QJsonObject cells = sheet.value("cells").toObject();
    const QJsonObject title = cells.value("A1").toObject();
    QCOMPARE(title.value("value").toString(), QStringLiteral("宝宝信息表"));
    QCOMPARE(title.value("align").toString(), QStringLiteral("center"));
    const QJsonObject widths = sheet.value("widths").toObject();
    for (const QChar c : kColumns) {
        const double w = widths.value(QString(c)).toDouble();
        QVERIFY2(w >= 12 && w < 13, qPrintable(QStringLiteral("column %1 width %2").arg(c).arg(w)));
    }
    QVERIFY(!widths.contains("G"));

    // The first entry is the left edge, expected as JSON null. Headings and baby rows alike are
    // held to this, since the border is compared before the branch for r == 0.
    const QJsonArray edges{QJsonValue(), "thin", "thin", "thin"}; // right, top and bottom only
    for (int r = 0; r < 1 + rows.size(); ++r) {
        for (int c = 0; c < 6; ++c) {
            // The title takes row 1, so r == 0 is sheet row 2 and baby r is rows.at(r - 1): r = 2,
            // c = 1 gives cell B4 and the second baby's name.
            const QString at = QStringLiteral("%1%2").arg(kColumns.at(c)).arg(r + 2);
            const QJsonObject cell = cells.value(at).toObject();
            QVERIFY2(cell.value("border").toArray() == edges, qPrintable(at));
            if (r == 0) {
                QCOMPARE(cell.value("value").toString(), kHeadings.at(c));
                continue;
            }
            QCOMPARE(cell.value("format").toString(), QStringLiteral("@"));
            const QString expected = rows.at(r - 1).at(c);
            if (expected.isEmpty()) {
                // isNull() is true for JSON null but not for a missing key or an empty string, so
                // the cell must be in the dump and hold no value.
                QVERIFY2(cell.value("value").isNull(), qPrintable(at));
            } else {
                QCOMPARE(cell.value("value").toString(), expected);
                QCOMPARE(cell.value("type").toString(), QStringLiteral("s")); // text, also the birthday
            }
        }
    }
    QVERIFY(msgs.shown.isEmpty());
}

void TestBabyListExport::openedOrWarned_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("withOpener");
    QTest::newRow("opened") << true << true;
    QTest::newRow("nothing can open it") << false << true;
    QTest::newRow("no opener") << false << false;
}

void TestBabyListExport::openedOrWarned()
{
    QFETCH(bool, opens);
    QFETCH(bool, withOpener);
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01'),('A02')")));
    SettingsWindowLogic w(db.connection(), db.session(), SettingsWindowLogic::RegisterMode);
    QVERIFY(msgs.run([&](Outcome &said) { return w.create(said); }));
    QString opened;
    // Without an opener the export must warn just as it does when the opener returns false.
    if (withOpener)
        w.openFile = [&](const QString &path) {
            opened = path;
            return opens;
        };
    msgs.run([&](Outcome &said) { return w.exportBabies(said); });
    if (opens) {
        QVERIFY(msgs.shown.isEmpty());
        QVERIFY(QFile::exists(opened));
        // The file is left behind for the program that opens it, so the test checks that it lies
        // directly in the temporary folder and then removes it itself.
        QCOMPARE(QFileInfo(opened).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY(opened.endsWith(QLatin1String(".xlsx")));
        QVERIFY(QFile::remove(opened));
    } else {
        QCOMPARE(msgs.texts(), QStringList{kNoSpreadsheet});
        QCOMPARE(msgs.shown.first().kind, FakeMessages::Warning);
        // Two cases meet here: without an opener no path was ever handed over, and with a refusing
        // one the file that was offered must be gone again.
        QVERIFY(opened.isEmpty() || !QFile::exists(opened));
    }
    QCOMPARE(w.babies.rows().text(QStringLiteral("BBCode")), QStringLiteral("A02"));

    // A file that cannot be written gets the same warning from the export.
    QCOMPARE(BabyListExport::writeSheet(w.babies.rows(), QStringLiteral("/nonexistent/dir/x.xlsx")),
             BabyListExport::Result::NotWritten);
}

// Exports twice with a new row still in editing. The first time its save is refused for the empty
// code, so no file may be offered and the row stays in Insert; with a code typed in, the same call
// saves the row and exports.
void TestBabyListExport::rowInEditingIsSavedFirst()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    SettingsWindowLogic w(db.connection(), db.session(), SettingsWindowLogic::RegisterMode);
    QVERIFY(msgs.run([&](Outcome &said) { return w.create(said); }));
    msgs.run([&](Outcome &said) { return w.add(said, SettingsWindowLogic::BabyPage); });
    w.babies.setField(QStringLiteral("BBCode"), QString());                      // refused by the save
    w.tabChanged(SettingsWindowLogic::BabyPage, SettingsWindowLogic::BrowseTab); // enables "导出"
    QString opened;
    w.openFile = [&](const QString &path) {
        opened = path;
        return true;
    };
    msgs.run([&](Outcome &said) { return w.exportBabies(said); });
    QCOMPARE(msgs.texts(), QStringList{"[宝宝代号]不能为空！"});
    QVERIFY(opened.isEmpty());
    QCOMPARE(w.babies.rows().state(), RegisterModel::Insert);

    msgs.clear();
    w.babies.setField(QStringLiteral("BBCode"), QStringLiteral("A01"));
    msgs.run([&](Outcome &said) { return w.exportBabies(said); });
    QVERIFY(msgs.shown.isEmpty());
    QVERIFY(!opened.isEmpty());
    // This test does not redirect the temporary folder, so it has to remove the exported file.
    QFile::remove(opened);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 1);
}

void TestBabyListExport::cancelledExportLeavesNoFile_data()
{
    QTest::addColumn<int>("stopAt"); // the report that says stop: rows written by then
    QTest::newRow("before the first row") << 0;
    QTest::newRow("midway") << 2;
    QTest::newRow("after the last row") << 5;
}

void TestBabyListExport::cancelledExportLeavesNoFile()
{
    QFETCH(int, stopAt);
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values "
                                   "('A01','甲'),('A02','乙'),('A03','丙'),('A04','丁'),('A05','戊')")));
    FakeMessages msgs;
    SettingsWindowLogic w(db.connection(), db.session(), SettingsWindowLogic::RegisterMode);
    QVERIFY(msgs.run([&](Outcome &said) { return w.create(said); }));
    // Row 1 is neither the first of the five nor the last, where a full walk would end, so finding
    // it current afterwards proves that the position was put back.
    QVERIFY(w.babies.rows().setCurrentRow(1));
    QString opened;
    w.openFile = [&](const QString &path) {
        opened = path;
        return true;
    };
    // The export's temporary folder is this test's own, to see every file in it.
    QTemporaryDir temp;
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    int reports = 0;
    msgs.run([&](Outcome &said) {
        w.exportBabies(said, [&](qint64 done, qint64 total) {
            ++reports;
            // Says stop at one report only. With stopAt 2 the reports are 0, 1 and 2, hence stopAt
            // + 1 calls, and one more would mean that the export ran on after being told to stop.
            return !(total == 5 && done == stopAt);
        });
    });
    // Restored before the first check, because a failing QCOMPARE returns at once and would leave
    // later tests pointing at a folder that QTemporaryDir has deleted.
    qputenv("TMPDIR", savedTemp);
    QCOMPARE(reports, stopAt + 1);
    QVERIFY(opened.isEmpty());
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    // The operator's choice: no box, and the register as it was.
    QVERIFY(msgs.shown.isEmpty());
    QCOMPARE(w.babies.rows().currentRow(), 1);
    QCOMPARE(w.babies.rows().state(), RegisterModel::Browse);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 5);
}

QTEST_GUILESS_MAIN(TestBabyListExport)
#include "tst_babylistexport.moc"
