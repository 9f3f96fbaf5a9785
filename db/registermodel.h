#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class Connection;

// The rows of one register table as a Qt table model, for the register
// pages: the rows of a select read into memory (one model column per column
// of the select, addressed by name without regard to letter case), a current
// row with the navigator's moves, and the editing of one row at a time,
// written back by the table's key column.
//
// Editing: setData() on the current row starts an edit of it; insertRows()
// adds a new row at the end and makes it current; submit() writes the row in
// editing, revert() drops what was typed (a new row disappears);
// removeRows() deletes a saved row. Moving away from a row in editing writes
// it when it was changed and drops it when it was not; the values the
// afterInsert hook gives a new row are defaults, not changes. A failed or
// refused write keeps the row in editing. A write runs in one transaction
// with whatever the beforePost hook executes, so the hook's statements are
// undone when the row cannot be written.
//
// Another workstation may change the same rows: an update or delete carries
// the values the row was read with, and when the stored row no longer holds
// them the onConflict hook decides (overwrite, read the row again, or stop
// and change nothing). A row another workstation deleted leaves the model.
//
// The statements are plain SQL that SQLite and PostgreSQL both run; a new
// row learns its key from "insert ... returning".
class RegisterModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };
    // What to do with a row another workstation changed since it was read.
    enum class ConflictChoice { Overwrite, Reread, Stop };

    RegisterModel(Connection &c, const QString &table, const QString &selectSql,
                  const QString &keyField = QStringLiteral("ID"), QObject *parent = nullptr);

    QString table() const { return m_table; }
    // The rows are put in this column's order after every read (ascending,
    // text without regard to letter case): the same order on both engines,
    // without PostgreSQL sorting case-insensitive text, which costs ten
    // times the read at 10,000 rows.
    void setReadOrder(const QString &field) { m_readOrder = field; }

    // Reads the rows (the first becomes current); false with lastError().
    bool select();
    // Reads the rows again, staying on the same key when it still exists.
    bool reselect();
    // Drops every row held; nothing is written.
    void clear();

    State state() const { return m_state; }
    bool isActive() const { return m_state != Inactive; }
    bool isEditing() const { return m_state == Edit || m_state == Insert; }
    bool isModified() const { return m_modified; }
    QString lastError() const { return m_lastError; }

    // QAbstractTableModel: the held rows, the columns of the select by name.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only the current row takes values; it is put into editing.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // One new row at the end (row == rowCount()); the row before is left first.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Deletes one saved row (a row never saved is only dropped).
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Sorts the held rows; the current row stays current.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

public slots:
    // Writes the row in editing; false when the hook refused it or the
    // engine did (lastError()), or a conflict was not settled.
    bool submit() override;
    // Drops what was typed in the row in editing.
    void revert() override;

public:
    bool isEmpty() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_cur; } // -1 when empty
    // Leaves a row in editing (written when changed, dropped when not) and
    // makes another row current; false when the write failed.
    bool setCurrentRow(int row);
    bool first() { return setCurrentRow(0); }
    bool prior() { return setCurrentRow(m_cur - 1); }
    bool next() { return setCurrentRow(m_cur + 1); }
    bool last() { return setCurrentRow(int(m_rows.size()) - 1); }
    bool atFirst() const { return m_rows.isEmpty() || m_cur <= 0; }
    bool atLast() const { return m_rows.isEmpty() || m_cur >= m_rows.size() - 1; }
    // Writes a changed row and drops an unchanged one; false when a write failed.
    bool leaveEditing();
    // Puts the current row into editing without changing it.
    bool edit();

    const QStringList &fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const;
    // The current row's value (null without a current row).
    QVariant value(const QString &field) const;
    QVariant value(int row, const QString &field) const;
    QString text(const QString &field) const; // NULL reads as ""
    // The current row's value as it was read (null for a row being added).
    QVariant originalValue(const QString &field) const;
    // setData() on the current row's column.
    void setValue(const QString &field, const QVariant &value);
    // Updates a held row to what another statement wrote to the database;
    // the row is not put into editing and nothing is written.
    void setStoredValue(int row, const QString &field, const QVariant &value);
    // False when the field is unknown or a row in editing could not be written.
    bool sortBy(const QString &field, bool ascending);

    // Hooks. beforePost returning false abandons the write (the row stays in
    // editing). onInsertRefused runs when the engine refused a new row; true
    // when it changed the row so that writing it again may succeed.
    std::function<void(RegisterModel &)> afterInsert;
    std::function<bool(RegisterModel &)> beforePost;
    std::function<bool(RegisterModel &)> onInsertRefused;
    std::function<void(RegisterModel &)> afterScroll;
    std::function<void(RegisterModel &)> afterPost; // after the row is written and committed
    // Without it a changed row stops the write.
    std::function<ConflictChoice(RegisterModel &)> onConflict;

signals:
    void currentRowChanged(int row);
    void stateChanged(RegisterModel::State state);

private:
    void setState(State s);
    void setCurrent(int row, bool force = false);
    bool read(QVector<QVector<QVariant>> *rows);
    // select() and reselect(): the rows read again, the current one the row of key when stayOnKey.
    bool readRows(const QVariant &key, bool stayOnKey);
    bool writeRow();
    bool writeNewRow();
    // The stored row of a key, by column of this model; false when it is gone.
    bool readRow(const QVariant &key, QVector<QVariant> *row, bool *found);
    // Replaces a held row by its stored values, or drops it when it is gone.
    void reread(const QVariant &key);
    // Takes a held row out; the current row stays on its row when it can.
    void dropRow(int row);
    int rowOfKey(const QVariant &key) const;
    // Reads the rows a conflict's answer asked for, once the save's
    // transaction has ended.
    void rereadPending();
    QStringList compared() const; // every column but the key
    void emitRowChanged(int row);

    Connection &m_conn;
    QString m_table;
    QString m_key;
    QString m_selectSql;
    QString m_readOrder;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    QVector<QVariant> m_saved; // the row as it was read, while in editing
    QVector<bool> m_changed;   // columns set since the edit began
    int m_cur = -1;
    int m_beforeInsert = -1;
    State m_state = Inactive;
    bool m_modified = false;
    QString m_lastError;
    QVariantList m_rereadKeys;
};
