/*
 * Runs Qt's own file dialog for opening and saving, with the kind and date columns reworded. Both
 * entry points set up a dialog, pass it through localize(), which puts a ChineseColumns proxy over
 * the file list, and let chosen() run it and return the path.
 */
#include "app/ui/filedialogs.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace {
// The columns of Qt's file list: name, size, kind, date.
constexpr int kKindColumn = 2;
constexpr int kDateColumn = 3;

// The dialog's list with the kind and the date in the program's words.
class ChineseColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the displayed text of two columns is replaced; other roles and columns pass through.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && (index.column() == kKindColumn || index.column() == kDateColumn)) {
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                // The index belongs to the proxy, and the file model understands only its own,
                // hence the mapping.
                const QFileInfo info = files->fileInfo(mapToSource(index));
                if (index.column() == kKindColumn)
                    return FileDialogs::kindOf(info);
                return info.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// An empty string means the dialog was cancelled.
QString chosen(QFileDialog &d)
{
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                         : QString();
}
} // namespace

void FileDialogs::localize(QFileDialog &d)
{
    // A native dialog would not use the proxy model, so this option has to be set first.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setProxyModel(new ChineseColumns(&d));
}

QString FileDialogs::kindOf(const QFileInfo &info)
{
    // Tested before the suffix, so a folder named "data.old" is still shown as a folder.
    if (info.isDir())
        return QStringLiteral("文件夹");
    // Only the part after the last dot counts: "a.tar.gz" gives "GZ 文件".
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}

QString FileDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                  const QString &filter)
{
    QFileDialog d(parent, caption, folder, filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    localize(d);
    return chosen(d);
}

QString FileDialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                  const QString &filters)
{
    QFileDialog d(parent, caption, folder, filters);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    localize(d);
    return chosen(d);
}
