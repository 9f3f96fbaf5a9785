#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class Connection;

// An editable result set over one table, for the register pages: the rows of
// a select held in memory with a current row, navigation, append / edit /
// post / cancel / delete written back by the table's key column, re-reading,
// sorting of the held rows, and the hooks the pages hang their rules on.
//
// Moving away from a row in editing posts it when it was changed and drops
// it when it was not; the values the afterInsert hook gives a new row are
// defaults, not changes. A failed or refused post keeps the row in editing.
// A post runs in one transaction with whatever the beforePost hook executes,
// so the hook's statements are undone when the row cannot be written.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };

    DataSet(Connection &c, const QString &table, const QString &keyField = QStringLiteral("ID"),
            QObject *parent = nullptr);

    void setSelectSql(const QString &sql) { m_selectSql = sql; }
    QString table() const { return m_table; }

    bool open();
    void close();
    bool refresh(); // re-read; stays on the same key when it still exists
    bool isActive() const { return m_state != Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == Edit || m_state == Insert; }
    QString lastError() const { return m_lastError; }

    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_cur; } // -1 when empty
    bool bof() const { return m_rows.isEmpty() || m_cur <= 0; }
    bool eof() const { return m_rows.isEmpty() || m_cur >= m_rows.size() - 1; }

    bool first() { return moveTo(0); }
    bool prior() { return moveTo(m_cur - 1); }
    bool next() { return moveTo(m_cur + 1); }
    bool last() { return moveTo(m_rows.size() - 1); }
    bool moveTo(int row);
    // Posts a changed row and drops an unchanged one; false when a post failed.
    bool checkBrowseMode();

    const QStringList &fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const;
    QVariant value(const QString &field) const;
    QVariant valueAt(int row, int column) const;
    QString asString(const QString &field) const;
    // The current row's value as it was read (null for a row being added).
    QVariant oldValue(const QString &field) const;
    void setValue(const QString &field, const QVariant &v);
    // Updates a held row to what another statement wrote to the database;
    // the row is not put into editing and nothing is written.
    void setStoredValue(int row, const QString &field, const QVariant &v);
    bool modified() const { return m_modified; }

    bool append();
    bool edit();
    bool post();
    void cancel();
    bool remove();

    // False when the field is unknown or a row in editing could not be posted.
    bool sort(const QString &field, bool ascending);

    // Hooks. beforePost returning false abandons the post (the row stays in editing).
    std::function<void(DataSet &)> afterInsert;
    std::function<bool(DataSet &)> beforePost;
    std::function<void(DataSet &)> afterScroll;
    std::function<void(DataSet &)> afterPost; // after the row is written and committed

signals:
    void rowsReset();             // rows added, removed, re-read or re-ordered
    void rowChanged(int row);     // values of one row changed
    void currentChanged(int row); // the current row moved
    void stateChanged(DataSet::State state);

private:
    void setState(State s);
    void setCurrent(int row);
    bool writeRow();

    Connection &m_conn;
    QString m_table;
    QString m_key;
    QString m_selectSql;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    QVector<QVariant> m_saved; // the row as it was before edit
    QVector<bool> m_changed;   // columns set since edit / append
    int m_cur = -1;
    int m_beforeInsert = -1;
    State m_state = Inactive;
    bool m_modified = false;
    QString m_lastError;
};
