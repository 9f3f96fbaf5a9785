#pragma once

#include "app/outcome.h"
#include "app/progress.h"

#include <QString>

#include <functional>

class RegisterModel;

// The baby list as a spreadsheet: a new .xlsx file in the temporary folder,
// handed to the desktop's spreadsheet application.
//
// Sheet: title "宝宝信息表" merged and centred over A1:F1, the six headings in
// row 2, then one row per baby from row 3 on; columns A to F 12 characters
// wide; the heading and baby rows have thin right, top and bottom borders and
// the baby rows are text cells, so codes keep leading zeros and the birthday
// stays text.
class BabyListExport
{
public:
    // Opens the written file; false when nothing can open it.
    using Opener = std::function<bool(const QString &path)>;

    enum class Result { Written, RowNotSaved, NotWritten, Cancelled };

    // Writes every row of `babies` in its order and makes the last baby
    // current afterwards. A row in editing is saved (or dropped) first, as
    // moving does; error gets the engine's or the writer's reason. Progress
    // counts the rows written of all; when it says stop, nothing is written
    // to path and the current row stays where it was.
    static Result writeSheet(RegisterModel &babies, const QString &path, QString *error = nullptr,
                             const Progress &progress = {});

    // A new, unused file name in the temporary folder.
    static QString newFilePath();

    // The export: write, open, and the warning (in out) when either fails.
    // A cancelled export leaves no file and says nothing: the operator chose it.
    static bool run(RegisterModel &babies, const Opener &open, Outcome &out, const Progress &progress = {});
};
