#pragma once

#include "db/babystore.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHash>
#include <QVector>

class Connection;
class QFrame;
class QLineEdit;
class QStringListModel;
class QTableView;
class QTimer;

// The babies of the chooser's list: code, name, pet name and birthday, one
// row each, in the order the register keeps them, read from the database as
// they are shown: every baby, or those whose code or name contains a text.
class BabyListModel : public QAbstractTableModel
{
public:
    enum Column { Code, Name, PetName, Birthday, ColumnCount };

    explicit BabyListModel(Connection &c, QObject *parent = nullptr);

    // Reads the list again: every baby for an empty text (trimmed), else the
    // babies whose code or name contains it in either case.
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The row of the baby of that ID and code, -1 when it is not in the list.
    int rowOf(qint64 id, const QString &code);
    QString codeAt(int row) const;
    // Without a baby found yet, looks on until one is found or every baby
    // was looked at (Enter right after a code was typed).
    void findFirst();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    static QString birthdayText(const BabySummary &b);
    static bool matches(const QString &code, const QString &name, const QString &text);

private:
    const BabySummary *at(int row) const;
    // Looks further for babies matching the text, for about budgetMs; goes
    // on later (from the event loop) while fewer than a page are found.
    void search(int budgetMs);

    BabyStore m_store;
    QString m_text;
    // Every baby: the count, and the pages read so far by their number.
    int m_total = 0;
    mutable QHash<int, QVector<BabySummary>> m_pages;
    // A text: the babies found so far among the IDs up to m_searched, of
    // the IDs up to m_lastId, and the search going on from the event loop.
    QVector<BabySummary> m_found;
    qint64 m_searched = 0;
    qint64 m_lastId = 0;
    bool m_complete = true;
    QTimer *m_goOn = nullptr;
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
    // The longest baby's name shown whole (the register's limit).
    static constexpr int kLongestName = 20;

    explicit BabyChooser(QWidget *parent = nullptr);

    void setBabies(BabyListModel *model);
    // What the closed chooser shows: the chosen baby's name, or nothing.
    void showBaby(const BabySummary *baby);
    QString shownCode() const { return m_shown.code; }
    // As if the operator chose the baby of that code in the list.
    void pick(const QString &code);
    void showPopup() override;
    void hidePopup() override;

    // The open list and its search box (null while closed), for tests.
    QFrame *popup() const { return m_popup; }
    QLineEdit *searchBox() const { return m_search; }
    QTableView *list() const { return m_list; }

signals:
    // The operator chose a baby in the list.
    void babyPicked(const QString &code);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitLongestName();
    void openWith(const QString &text);
    void chooseRow(const QModelIndex &filtered);
    void fitColumns();

    BabyListModel *m_model = nullptr;
    QStringListModel *m_closed = nullptr; // the one row the closed chooser shows
    BabySummary m_shown;
    QFrame *m_popup = nullptr;
    QLineEdit *m_search = nullptr;
    QTableView *m_list = nullptr;
};
