#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class Connection;

// The rows of one register table as a Qt table model, for the register
// pages: every column of the table (addressed by name without regard to
// letter case), a current row with the navigator's moves, and the editing of
// one row at a time, written back by the table's key column.
//
// The rows are read as they are shown, 200 at a time, and at most 50 such
// pages are held: a table of 100,000 babies opens as fast as one of 100. In
// the read order (a column with a unique index) the pages come from the
// index by their position; in any other order (the key's, or a column the
// rows were sorted by) the keys are read in that order once and the pages by
// their keys. The current row is held apart from the pages. Rows another
// workstation added show when the rows are read again: select(),
// reselect(), and in the read order also after a new row is saved or a row
// changed its place in the order.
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

    RegisterModel(Connection &c, const QString &table, const QString &keyField = QStringLiteral("ID"),
                  QObject *parent = nullptr);

    QString table() const { return m_table; }
    // The rows are read in this column's order (ascending, text as the
    // column compares it: without regard to letter case on both engines).
    // It must have a unique index and never be null. Without it, the key's.
    void setReadOrder(const QString &field) { m_readOrder = field; }

    // Reads the rows in the read order (the first becomes current); false
    // with lastError().
    bool select();
    // Reads the rows again in the read order, staying on the same key when
    // it still exists.
    bool reselect();
    // Drops every row held; nothing is written.
    void clear();
    // Reads every row in the order shown, one at a time and without holding
    // them; row gives the values by fieldIndex() and returns false to stop.
    // False with lastError() when the engine failed.
    bool readEach(const std::function<bool(const QVector<QVariant> &row)> &row);
    // Forgets the rows held but the current one: they are read again when
    // next shown (after a statement changed rows of the table elsewhere).
    void forgetHeldRows();

    State state() const { return m_state; }
    bool isActive() const { return m_state != Inactive; }
    bool isEditing() const { return m_state == Edit || m_state == Insert; }
    bool isModified() const { return m_modified; }
    QString lastError() const { return m_lastError; }

    // QAbstractTableModel: the rows, the columns of the table by name.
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
    // Puts the rows in a column's order; the current row stays current.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

public slots:
    // Writes the row in editing; false when the hook refused it or the
    // engine did (lastError()), or a conflict was not settled.
    bool submit() override;
    // Drops what was typed in the row in editing.
    void revert() override;

public:
    bool isEmpty() const { return rowCount() == 0; }
    int currentRow() const { return m_cur; } // -1 when empty
    // Leaves a row in editing (written when changed, dropped when not) and
    // makes another row current; false when the write failed.
    bool setCurrentRow(int row);
    bool first() { return setCurrentRow(0); }
    bool prior() { return setCurrentRow(m_cur - 1); }
    bool next() { return setCurrentRow(m_cur + 1); }
    bool last() { return setCurrentRow(rowCount() - 1); }
    bool atFirst() const { return isEmpty() || m_cur <= 0; }
    bool atLast() const { return isEmpty() || m_cur >= rowCount() - 1; }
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
    // Updates a row as held to what another statement wrote to the
    // database; the row is not put into editing and nothing is written.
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
    using Row = QVector<QVariant>;
    // The pages of rows read from the database, by the position of their first row.
    static constexpr int kPageRows = 200;
    static constexpr int kHeldPages = 50;

    void setState(State s);
    void setCurrent(int row, bool force = false);
    // select() and reselect(): the rows read again, the current one the row of key when stayOnKey.
    bool readRows(const QVariant &key, bool stayOnKey);
    // Puts the rows in order: the count of rows, or the keys in that order.
    bool readOrder(const QString &field, bool ascending);
    bool readFields();
    // Pages come from the index by their position (else by the keys read).
    bool byPosition() const;
    QString orderClause() const;
    // The row at a position as held, read with its page when not held;
    // nullptr when there is none (a failed read, a row gone meanwhile).
    const Row *heldRow(int row) const;
    Row *cachedRow(int row) const;
    bool readPage(int page, QString *error = nullptr) const;
    bool writeRow();
    bool writeNewRow();
    // The stored row of a key, by column of this model; false when it is gone.
    bool readRow(const QVariant &key, Row *row, bool *found);
    // Replaces a held row by its stored values, or drops it when it is gone.
    void reread(const QVariant &key);
    // Takes a row out; the current row stays on its row when it can.
    void dropRow(int row);
    // Reads the count again and moves the current row to where its key is
    // now (a new row saved, a row whose place in the order changed).
    void settle(const QVariant &key);
    int rowOfKey(const QVariant &key) const;
    // Reads the rows a conflict's answer asked for, once the save's
    // transaction has ended.
    void rereadPending();
    QStringList compared() const; // every column but the key
    void emitRowChanged(int row);
    void forgetPages() const;

    Connection &m_conn;
    QString m_table;
    QString m_key;
    QString m_readOrder;
    QString m_order; // the column the rows are in now
    bool m_ascending = true;
    QStringList m_fields;
    int m_stored = 0;         // the rows of the table, as last counted
    QVector<QVariant> m_keys; // the keys in order, when sorted by a column without index
    mutable QHash<int, QVector<Row>> m_pages;
    mutable QVector<int> m_pagesRead; // oldest first
    bool m_newRow = false;            // a row being added, after the stored ones
    Row m_current;                    // the current row, as typed while in editing
    Row m_saved;                      // the row as it was read, while in editing
    QVector<bool> m_changed;          // columns set since the edit began
    int m_cur = -1;
    int m_beforeInsert = -1;
    State m_state = Inactive;
    bool m_modified = false;
    QString m_lastError;
    QVariantList m_rereadKeys;
};
