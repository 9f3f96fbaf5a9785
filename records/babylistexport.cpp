#include "records/babylistexport.h"

#include "db/registermodel.h"
#include "records/babyregister.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace {
const char *const kColumns[] = {"BBCode", "BBBigName", "BBSmallName", "BBBirDay", "Gender", "Feed"};
const char *const kHeadings[] = {"宝宝代号", "宝宝姓名", "宝宝乳名", "宝宝生日", "宝宝性别", "是否母乳喂养"};
constexpr int kColumnCount = 6;
constexpr int kBirthdayColumn = 3;

lxw_format *borderedFormat(lxw_workbook *wb)
{
    lxw_format *f = workbook_add_format(wb);
    format_set_right(f, LXW_BORDER_THIN);
    format_set_top(f, LXW_BORDER_THIN);
    format_set_bottom(f, LXW_BORDER_THIN);
    return f;
}
} // namespace

BabyListExport::Result BabyListExport::writeSheet(RegisterModel &babies, const QString &path, QString *error,
                                                  const Progress &progress)
{
    if (!babies.leaveEditing()) {
        if (error)
            *error = babies.lastError();
        return Result::RowNotSaved;
    }
    const int total = babies.rowCount();
    if (!progress(0, total))
        return Result::Cancelled;
    // The writer keeps the sheet in memory and creates the file only when
    // the workbook is closed: a cancel frees it and writes nothing.
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(path);
        return Result::NotWritten;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *title = workbook_add_format(wb);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format *heading = borderedFormat(wb);
    lxw_format *text = borderedFormat(wb);
    format_set_num_format(text, "@");

    worksheet_set_column(ws, 0, kColumnCount - 1, 12, nullptr);
    worksheet_merge_range(ws, 0, 0, 0, kColumnCount - 1, "宝宝信息表", title);
    for (int c = 0; c < kColumnCount; ++c)
        worksheet_write_string(ws, 1, lxw_col_t(c), kHeadings[c], heading);

    // The rows are read one after another in the order shown: moving the
    // current row through every baby would redraw the window's grid and
    // fields each time, and the model holds only the rows in view.
    int columns[kColumnCount];
    for (int c = 0; c < kColumnCount; ++c)
        columns[c] = babies.fieldIndex(QString::fromLatin1(kColumns[c]));
    int r = 0;
    bool cancelled = false;
    const bool read = babies.readEach([&](const QVector<QVariant> &row) {
        if (r >= total) // added elsewhere since the rows were counted
            return false;
        for (int c = 0; c < kColumnCount; ++c) {
            const QVariant v = row.value(columns[c]);
            const QString value = c == kBirthdayColumn ? BabyRegister::dateText(v)
                                  : v.isNull()         ? QString()
                                                       : v.toString();
            worksheet_write_string(ws, lxw_row_t(2 + r), lxw_col_t(c), value.toUtf8().constData(), text);
        }
        ++r;
        cancelled = !progress(r, total);
        return !cancelled;
    });
    if (cancelled) {
        lxw_workbook_free(wb);
        return Result::Cancelled;
    }
    if (!read) {
        lxw_workbook_free(wb);
        QFile::remove(path);
        if (error)
            *error = babies.lastError();
        return Result::NotWritten;
    }
    if (total > 0)
        babies.last(); // where walking through them would have left it
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(err));
        QFile::remove(path);
        return Result::NotWritten;
    }
    return Result::Written;
}

QString BabyListExport::newFilePath()
{
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/宝宝信息表-XXXXXX.xlsx"));
    f.setAutoRemove(false);
    if (!f.open())
        return QString();
    return f.fileName(); // reserved; the writer replaces it
}

bool BabyListExport::run(RegisterModel &babies, const Opener &open, Outcome &out, const Progress &progress)
{
    const QString kNoSpreadsheet = QStringLiteral("您的电脑上没有安装excel或者系统出现问题，请检查！");
    const QString path = newFilePath();
    if (path.isEmpty()) {
        out.warning(kNoSpreadsheet);
        return false;
    }
    QString why;
    switch (writeSheet(babies, path, &why, progress)) {
    case Result::Written:
        break;
    case Result::Cancelled:
        QFile::remove(path); // the reserved name
        return false;
    case Result::RowNotSaved:
        QFile::remove(path);
        if (!why.isEmpty()) // else the save's own rule has spoken
            out.error(why);
        return false;
    case Result::NotWritten:
        out.warning(kNoSpreadsheet);
        return false;
    }
    if (!open || !open(path)) {
        QFile::remove(path); // nobody can see it
        out.warning(kNoSpreadsheet);
        return false;
    }
    return true;
}
