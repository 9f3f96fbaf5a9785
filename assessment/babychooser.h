#pragma once

#include <QAbstractTableModel>
#include <QComboBox>
#include <QSortFilterProxyModel>
#include <QVector>

#include <functional>

class QFrame;
class QLineEdit;
class QTreeView;
struct BabySummary;

// The babies of the chooser: code, name, pet name and birthday, one row each.
class BabyListModel : public QAbstractTableModel
{
public:
    enum Column { Code, Name, PetName, Birthday, ColumnCount };

    // The list is read through its owner, so the model follows the owner's list.
    struct Source
    {
        std::function<int()> count;
        std::function<const BabySummary &(int row)> at;
    };
    explicit BabyListModel(Source source, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset();
    void rowChanged(int row);

    static QString birthdayText(const BabySummary &b);

private:
    Source m_source;
};

// Babies whose code or name contains what was typed, in either case.
class BabyFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setText(const QString &text);
    static bool matches(const QString &code, const QString &name, const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
};

// The baby chooser of the assessment window. Closed, it shows the chosen
// baby's name. Its list shows code, name, pet name and birthday in columns
// wide enough for the longest entry, with a box on top that narrows the list
// to the babies whose code or name contains what is typed. Typing into the
// closed chooser opens the list with the typed text in that box. Enter in the
// list chooses and moves on to the next field; with no baby matching, Enter
// closes the list and Tab leaves it, the chosen baby staying as it was.
class BabyChooser : public QComboBox
{
    Q_OBJECT
public:
    explicit BabyChooser(QWidget *parent = nullptr);

    void setBabies(BabyListModel *model);
    void showPopup() override;
    void hidePopup() override;

    // The open list and its search box (null while closed), for tests.
    QFrame *popup() const { return m_popup; }
    QLineEdit *searchBox() const { return m_search; }
    QTreeView *list() const { return m_list; }

signals:
    // Before the list opens: its owner may read the babies again.
    void aboutToOpen();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openWith(const QString &text);
    void chooseRow(const QModelIndex &filtered);
    void fitColumns();

    BabyListModel *m_model = nullptr;
    BabyFilter *m_filter = nullptr;
    QFrame *m_popup = nullptr;
    QLineEdit *m_search = nullptr;
    QTreeView *m_list = nullptr;
    QVector<int> m_widths; // of the columns, measured once per list
};
