// Qt's own dialogs, buttons and calendars speak Chinese whatever the
// machine's language.
#include "app/ui/look.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QtTest>

class TestChinese : public QObject
{
    Q_OBJECT
private slots:
    void widgetsSpeakChinese();
};

void TestChinese::widgetsSpeakChinese()
{
    // The Chinese button and dialog texts come from this catalogue, so without it the test is
    // skipped, not failed.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_zh_CN.qm")))
        QSKIP("Qt's Chinese translations are not installed (Debian qt6-translations-l10n)");
    // The tests run under LC_ALL=C: the machine's language is not Chinese.
    QVERIFY(QLocale::system().language() != QLocale::Chinese);
    // Has to run before the widgets below are built, as they take their texts and locale at
    // construction.
    QVERIFY(Look::useChinese(*qApp));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    QCalendarWidget calendar;
    QCOMPARE(calendar.locale().language(), QLocale::Chinese);
    // Both calls count from 1, with Monday as day 1: month 3 gives 三月, day 1 gives 周一.
    QCOMPARE(calendar.locale().standaloneMonthName(3), QStringLiteral("三月"));
    QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));

    QFileDialog dialog;
    // A native dialog would not use Qt's own child widgets, and the label is looked up among them.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QLabel *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    // Checks only that the English source text is gone, so the translation's wording may change.
    QVERIFY2(lookIn->text() != QStringLiteral("Look in:"), qPrintable(lookIn->text()));
}

QTEST_MAIN(TestChinese)
#include "tst_chinese.moc"
