// The file dialogs speak the program's Chinese whatever the machine's
// language: the kind of each entry and its date are the program's.
#include "app/ui/filedialogs.h"
#include "app/ui/look.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// Checks the kind text twice: straight from FileDialogs::kindOf on entries made on disk, and
// through a shown QFileDialog after FileDialogs::localize, by reading the cells of its list's
// model. The data rows feed the first check; the second makes its own folder and a picture with a
// fixed modification time. Each run works in a temporary directory of its own.
class TestFileDialogs : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void listShowsChineseKindsAndDates();
};

void TestFileDialogs::kinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "备份" << true << "文件夹";
    // A dot in a folder's name starts no extension: "a.b" must not come out as "B 文件".
    QTest::newRow("folder with a dot") << "a.b" << true << "文件夹";
    QTest::newRow("picture") << "曲线.bmp" << false << "BMP 文件";
    QTest::newRow("upper case") << "X.PDF" << false << "PDF 文件";
    QTest::newRow("no extension") << "readme" << false << "文件";
}

void TestFileDialogs::kinds()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The entry has to exist, since QFileInfo tells a folder from a file by the disk. The
    // temporary QFile closes at the end of the statement and leaves an empty file.
    QVERIFY(folder ? QDir().mkdir(path) : QFile(path).open(QIODevice::WriteOnly));
    QCOMPARE(FileDialogs::kindOf(QFileInfo(path)), kind);
}

void TestFileDialogs::listShowsChineseKindsAndDates()
{
    // As on a machine in English (the tests run in the C locale).
    QVERIFY(Look::useChinese(*qApp));
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("old")));
    QFile picture(dir.filePath(QStringLiteral("chart.bmp")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.close();
    const QDateTime stamp(QDate(2026, 12, 18), QTime(7, 30));
    // setFileTime works only on an open file. Nothing is written afterwards, so the stamp stays.
    QVERIFY(picture.open(QIODevice::ReadWrite));
    QVERIFY(picture.setFileTime(stamp, QFileDevice::FileModificationTime));
    picture.close();

    // The filter lets chart.bmp through; folders are listed whatever the filter.
    QFileDialog d(nullptr, QStringLiteral("Save file"), dir.path(), QStringLiteral("BMP 图片 (*.bmp)"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    FileDialogs::localize(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The object name Qt's own widget dialog gives its detail list.
    auto *view = d.findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(view);
    QAbstractItemModel *m = view->model();
    const auto rowOf = [&](const QString &name) {
        for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
            if (m->index(r, 0, view->rootIndex()).data().toString() == name)
                return r;
        return -1;
    };
    // The file system model fills in the background, so the rows may arrive only after the event
    // loop has run.
    QTRY_VERIFY(rowOf(QStringLiteral("old")) >= 0 && rowOf(QStringLiteral("chart.bmp")) >= 0);
    const auto cell = [&](const QString &name, int column) {
        return m->index(rowOf(name), column, view->rootIndex()).data().toString();
    };
    // Column 2 holds the kind, column 3 the modification date.
    QCOMPARE(cell(QStringLiteral("old"), 2), QStringLiteral("文件夹"));
    QCOMPARE(cell(QStringLiteral("chart.bmp"), 2), QStringLiteral("BMP 文件"));
    QCOMPARE(cell(QStringLiteral("chart.bmp"), 3), QStringLiteral("2026-12-18 07:30"));
    // Qt's own words are Chinese too: the button and the headers.
    const auto *buttons = d.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    // Only two characters are compared, as a mnemonic such as (&S) may follow them.
    QCOMPARE(buttons->button(QDialogButtonBox::Save)->text().left(2), QStringLiteral("保存"));
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
    // The caption stays as given.
    QCOMPARE(d.windowTitle(), QStringLiteral("Save file"));
}

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
