/*
 * Presents a database table through Qt's model interface while holding a part of it: a row count,
 * pages read on demand, and a separate copy of the current row that takes the typing. readOrder()
 * settles order and count, readPage() fills pages from them, and heldRow() hands rows to data()
 * and value(), the current copy before any page. Typed values go from setData() through submit()
 * to writeRow(). Pages, count and key list describe one order, so a new order drops the pages.
 * While the state is Inactive, moving, editing and adding are refused; a successful readRows()
 * ends that.
 */
#include "db/registermodel.h"

#include "db/conflict.h"
#include "db/connection.h"
#include "db/sqlstatement.h"

#include <QSqlRecord>

#include <algorithm>

namespace {
// How often a new row is tried again after the onInsertRefused hook changed it.
constexpr int kInsertTries = 5;

// Tells sameKey() which values may be compared as integers: the same key can arrive as a different
// integer type from a query than from the caller.
bool isNumeric(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Null matches nothing, not even another null, so a row without a key yet is not found by its key.
// An Int 7 and a LongLong 7 are the same key because both go through toLongLong(); other types use
// QVariant's own comparison.
bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    if (isNumeric(a) && isNumeric(b))
        return a.toLongLong() == b.toLongLong();
    return a == b;
}
} // namespace

RegisterModel::RegisterModel(Connection &c, const QString &table, const QString &keyField, QObject *parent)
    : QAbstractTableModel(parent), m_conn(c), m_table(table), m_key(keyField)
{
}

// True while the rows stand in the read order, in either direction. After sortBy() on another
// column it turns false, and pages, counting and key lookup all switch to m_keys. Without a read
// order it stays false.
bool RegisterModel::byPosition() const
{
    return !m_readOrder.isEmpty() && m_order.compare(m_readOrder, Qt::CaseInsensitive) == 0;
}

// The text after "order by". The key is appended as a tie-breaker for other columns, since equal
// values would otherwise have no fixed sequence between two reads.
QString RegisterModel::orderClause() const
{
    if (byPosition() || m_order.compare(m_key, Qt::CaseInsensitive) == 0) // unique, never null
        return m_order + (m_ascending ? QString() : QStringLiteral(" desc"));
    // Empty values first when ascending, last when descending, on both
    // engines; rows with the same value in the order they were added.
    return m_order +
           (m_ascending ? QStringLiteral(" asc nulls first, ") : QStringLiteral(" desc nulls last, ")) +
           m_key;
}

bool RegisterModel::readFields()
{
    // The condition matches no row, so this costs nothing on a large table and still yields the
    // column names in the table's order. readPage() relies on that order, as it copies "select *"
    // values by position.
    SqlStatement st(m_conn, QStringLiteral("select * from %1 where 1=0").arg(m_table));
    if (!st.exec()) {
        m_lastError = st.error();
        return false;
    }
    const QSqlRecord rec = st.query().record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    m_fields = fields;
    return true;
}

// Leaves either a count with m_keys empty (read order) or the full key list with its size as the
// count. On failure the order, direction, count and keys are those from before the call, so the
// rows held still fit. Callers drop the pages themselves after success.
bool RegisterModel::readOrder(const QString &field, bool ascending)
{
    const QString wasOrder = m_order;
    const bool wasAscending = m_ascending;
    // Set before the query because byPosition() and orderClause() both work from these two
    // members.
    m_order = field;
    m_ascending = ascending;
    if (byPosition()) {
        SqlStatement st(m_conn, QStringLiteral("select count(*) from %1").arg(m_table));
        if (!st.exec() || !st.next()) {
            m_lastError = st.error();
            m_order = wasOrder;
            m_ascending = wasAscending;
            return false;
        }
        m_stored = st.value(0).toInt();
        m_keys.clear();
        return true;
    }
    SqlStatement st(m_conn,
                    QStringLiteral("select %1 from %2 order by %3").arg(m_key, m_table, orderClause()));
    if (!st.exec()) {
        m_lastError = st.error();
        m_order = wasOrder;
        m_ascending = wasAscending;
        return false;
    }
    // Collected apart from m_keys, which is replaced only after the statement ran.
    QVector<QVariant> keys;
    QSqlQuery &q = st.query();
    while (q.next())
        keys.append(q.value(0));
    m_keys = keys;
    m_stored = int(m_keys.size());
    return true;
}

// The hash and the list of read pages must be emptied together, or readPage() would count pages
// that are no longer there when it looks for one to remove.
void RegisterModel::forgetPages() const
{
    m_pages.clear();
    m_pagesRead.clear();
}

// Reads page number page, covering positions page * 200 to page * 200 + 199, and stores it in
// m_pages. It is const because data() triggers it, hence the mutable members. On failure nothing
// is stored, and the message goes to error when the caller passed one.
bool RegisterModel::readPage(int page, QString *error) const
{
    const int first = page * kPageRows;
    QVector<Row> rows;
    if (byPosition()) {
        // A page next to one held starts from that page's last (or ends
        // before its first) value: the index finds it at once. Otherwise
        // the engine steps over the rows before the page in the index, and
        // a page in the second half is read from the other end.
        const int last = std::min(first + kPageRows, m_stored);
        const int column = fieldIndex(m_order);
        const QVector<Row> *before = nullptr, *after = nullptr;
        // The previous page serves as an edge only when full: the rows after a short page's last
        // value would not begin at this page's first position. The next page needs just one row,
        // its first. Both pointers point into m_pages, so they are used up before the insert at
        // the end.
        const auto previous = m_pages.constFind(page - 1), next = m_pages.constFind(page + 1);
        if (previous != m_pages.cend() && previous->size() == kPageRows)
            before = &*previous;
        else if (next != m_pages.cend() && !next->isEmpty())
            after = &*next;
        // With 1050 rows and no neighbour held, page 3 starts at 600, past 525, so it is read
        // backwards: limit 200, offset 1050 - 800 = 250. The same read for page 5 has last = 1050,
        // giving limit 50 and offset 0.
        const bool fromEnd = after || (!before && first > m_stored / 2);
        const QString forward = m_ascending ? QStringLiteral(">") : QStringLiteral("<");
        const QString backward = m_ascending ? QStringLiteral("<") : QStringLiteral(">");
        // Reading from the end turns the direction round: "desc" for an ascending order, plain for
        // a descending one. No tie-breaker is needed, as the read order's column is unique.
        const QString order =
            fromEnd ? m_order + (m_ascending ? QStringLiteral(" desc") : QString()) : orderClause();
        const QString where = before  ? QStringLiteral(" where %1 %2 :edge").arg(m_order, forward)
                              : after ? QStringLiteral(" where %1 %2 :edge").arg(m_order, backward)
                                      : QString();
        SqlStatement st(m_conn, QStringLiteral("select * from %1%2 order by %3 limit :n offset :first")
                                    .arg(m_table, where, order));
        // From the end the limit must be the exact number of rows on the page. For a short last
        // page, 200 would also fetch rows belonging to the page before.
        st.bind(QStringLiteral("n"), fromEnd ? last - first : kPageRows);
        st.bind(QStringLiteral("first"), before || after ? 0 : fromEnd ? m_stored - last : first);
        if (before)
            st.bind(QStringLiteral("edge"), before->last().value(column));
        else if (after)
            st.bind(QStringLiteral("edge"), after->first().value(column));
        if (!st.exec()) {
            if (error)
                *error = st.error();
            return false;
        }
        const int n = int(m_fields.size());
        while (st.next()) {
            Row row(n);
            for (int i = 0; i < n; ++i)
                row[i] = st.value(i);
            rows.append(row);
        }
        // Rows read backwards are put back in display order, so index i in the page is again
        // position first + i.
        if (fromEnd)
            std::reverse(rows.begin(), rows.end());
    } else {
        // The keys of the page in one statement of fixed text (unused places
        // take NULL, which matches nothing), its rows put in the keys' order.
        QStringList marks;
        for (int i = 0; i < kPageRows; ++i)
            marks << QStringLiteral(":k%1").arg(i);
        SqlStatement st(m_conn, QStringLiteral("select * from %1 where %2 in (%3)")
                                    .arg(m_table, m_key, marks.join(QLatin1Char(','))));
        // With 450 keys, page 2 has first = 400 and count = 50: k0 to k49 get keys and k50 to k199
        // get NULL.
        const int count = std::min(kPageRows, int(m_keys.size()) - first);
        for (int i = 0; i < kPageRows; ++i)
            st.bind(QStringLiteral("k%1").arg(i), i < count ? m_keys.at(first + i) : QVariant());
        if (!st.exec()) {
            if (error)
                *error = st.error();
            return false;
        }
        const int n = int(m_fields.size());
        const int k = fieldIndex(m_key);
        // An "in" list returns rows in no promised order, so they are gathered by key first and
        // then laid out in the order of m_keys. Keys are taken as integers here.
        QHash<qint64, Row> byKey;
        while (st.next()) {
            Row row(n);
            for (int i = 0; i < n; ++i)
                row[i] = st.value(i);
            byKey.insert(row.at(k).toLongLong(), row);
        }
        for (int i = 0; i < count; ++i) {
            Row row = byKey.value(m_keys.at(first + i).toLongLong());
            if (row.isEmpty()) { // gone meanwhile: only its key shows
                row = Row(n);
                row[k] = m_keys.at(first + i);
            }
            rows.append(row);
        }
    }
    // At 50 pages the one read longest ago goes, whether or not it was used since. Removing or
    // inserting can invalidate pointers that heldRow() and cachedRow() gave out earlier, so
    // callers copy a row they need for longer.
    if (m_pagesRead.size() >= kHeldPages)
        m_pages.remove(m_pagesRead.takeFirst());
    m_pages.insert(page, rows);
    m_pagesRead.append(page);
    return true;
}

// Looks in the held pages without reading anything; nullptr when the page is absent or shorter
// than the position asks for.
RegisterModel::Row *RegisterModel::cachedRow(int row) const
{
    auto it = m_pages.find(row / kPageRows);
    if (it == m_pages.end() || row % kPageRows >= it->size())
        return nullptr;
    return &(*it)[row % kPageRows];
}

const RegisterModel::Row *RegisterModel::heldRow(int row) const
{
    if (row < 0)
        return nullptr;
    // Tested before the m_stored limit because a row being added sits at position m_stored, beyond
    // the stored rows. It also makes views show what is being typed instead of the page's stored
    // values.
    if (row == m_cur)
        return &m_current;
    if (row >= m_stored)
        return nullptr;
    if (!m_pages.contains(row / kPageRows) && !readPage(row / kPageRows))
        return nullptr;
    return cachedRow(row);
}

bool RegisterModel::select()
{
    return readRows(QVariant(), false);
}

// The key is fetched before readRows() resets m_cur, which value() depends on.
bool RegisterModel::reselect()
{
    return readRows(value(m_key), true);
}

// Goes back to the read order, ascending, whatever the rows were sorted by, and drops unsaved
// typing without writing it. On failure the pages, the current row and the state stay as they
// were.
bool RegisterModel::readRows(const QVariant &key, bool stayOnKey)
{
    m_lastError.clear();
    beginResetModel();
    const QString wasOrder = m_order;
    const bool ok = readFields() && readOrder(m_readOrder.isEmpty() ? m_key : m_readOrder, true);
    if (ok) {
        forgetPages();
        m_newRow = false;
        m_modified = false;
        // Without a current row, rowOfKey() cannot answer with the old position and has to find
        // the key in the new order.
        m_cur = -1;
    } else {
        m_order = wasOrder;
    }
    endResetModel();
    if (!ok)
        return false;
    setState(Browse);
    const int at = stayOnKey ? rowOfKey(key) : -1;
    // A missing key leads to the first row, an empty table to -1. Forced, because m_cur is already
    // -1 and an empty table must still be announced and m_current emptied.
    setCurrent(at >= 0 ? at : (m_stored == 0 ? -1 : 0), true);
    return true;
}

// In the read order one statement runs through the table; otherwise the pages are walked by key.
// Both give stored rows, so neither a row being added nor unsaved typing reaches the callback. A
// callback that returns false ends the loop with true, since stopping is not a failure.
bool RegisterModel::readEach(const std::function<bool(const QVector<QVariant> &)> &each)
{
    m_lastError.clear();
    const int n = int(m_fields.size());
    if (byPosition()) {
        SqlStatement st(m_conn, QStringLiteral("select * from %1 order by %2").arg(m_table, orderClause()));
        if (!st.exec()) {
            m_lastError = st.error();
            return false;
        }
        Row row(n);
        while (st.next()) {
            for (int i = 0; i < n; ++i)
                row[i] = st.value(i);
            if (!each(row))
                return true;
        }
        return true;
    }
    for (int first = 0; first < m_keys.size(); first += kPageRows) {
        const int page = first / kPageRows;
        const bool held = m_pages.contains(page);
        if (!held && !readPage(page, &m_lastError))
            return false;
        // A copy of the page, so the rows outlive its removal below and anything the callback does
        // that changes m_pages.
        const QVector<Row> rows = m_pages.value(page);
        if (!held) { // not kept: reading every row must not push out what is shown
            m_pages.remove(page);
            m_pagesRead.removeAll(page);
        }
        for (const Row &row : rows)
            if (!each(row))
                return true;
    }
    return true;
}

// Count and key list are kept, so this suits changed values, not added or removed rows. The signal
// makes views ask for the rows again, which reads their pages anew.
void RegisterModel::forgetHeldRows()
{
    forgetPages();
    const int rows = rowCount();
    if (rows > 0 && !m_fields.isEmpty())
        emit dataChanged(index(0, 0), index(rows - 1, int(m_fields.size()) - 1));
}

// The column names stay, so columnCount() does not change. Leaving Inactive again takes select()
// or reselect().
void RegisterModel::clear()
{
    beginResetModel();
    forgetPages();
    m_keys.clear();
    m_stored = 0;
    m_newRow = false;
    m_current.clear();
    m_cur = -1;
    m_modified = false;
    endResetModel();
    setState(Inactive);
}

// A flat table has no children, so a valid parent gives 0. The row being added counts as one more:
// 10 stored rows and a new one make 11, the new one at position 10.
int RegisterModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_stored + (m_newRow ? 1 : 0);
}

int RegisterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

// May read a page from the database while a view paints. If that read fails the cell is empty, and
// lastError() is not set by it.
QVariant RegisterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_fields.size() ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return QVariant();
    const Row *row = heldRow(index.row());
    if (!row || index.column() >= row->size())
        return QVariant();
    const QVariant &v = row->at(index.column());
    // EditRole passes a database NULL on as it is; DisplayRole turns it into an empty string.
    if (role == Qt::EditRole)
        return v;
    return v.isNull() ? QString() : v.toString();
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_fields.size())
        return m_fields.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RegisterModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The key column is not offered for editing, and writeRow() and writeNewRow() leave it out of
    // what they write.
    if (index.row() == m_cur && index.column() != fieldIndex(m_key))
        f |= Qt::ItemIsEditable;
    return f;
}

// In Browse the first value set calls edit(), which saves the row as read before it is altered. A
// column counts as changed once it is set, even to the value it already had.
bool RegisterModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() != m_cur || m_cur < 0 ||
        index.column() >= m_current.size())
        return false;
    if (m_state == Browse && !edit())
        return false;
    if (!isEditing())
        return false;
    m_current[index.column()] = value;
    m_changed[index.column()] = true;
    m_modified = true;
    emitRowChanged(m_cur);
    return true;
}

void RegisterModel::emitRowChanged(int row)
{
    if (row >= 0 && row < rowCount() && !m_fields.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_fields.size()) - 1));
}

int RegisterModel::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RegisterModel::value(const QString &field) const
{
    return value(m_cur, field);
}

// An unknown field gives null without touching the database; a row that is not held causes its
// page to be read.
QVariant RegisterModel::value(int row, const QString &field) const
{
    const int c = fieldIndex(field);
    const Row *held = c < 0 ? nullptr : heldRow(row);
    return held && c < held->size() ? held->at(c) : QVariant();
}

QString RegisterModel::text(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

// While editing, m_saved still has the value as read; in Browse the current row is itself
// unchanged.
QVariant RegisterModel::originalValue(const QString &field) const
{
    const int c = fieldIndex(field);
    if (c < 0 || m_cur < 0 || m_state == Insert)
        return QVariant();
    if (m_state == Edit)
        return m_saved.value(c);
    return m_current.value(c);
}

void RegisterModel::setValue(const QString &field, const QVariant &v)
{
    const int c = fieldIndex(field);
    if (c < 0 || m_cur < 0)
        return;
    setData(index(m_cur, c), v, Qt::EditRole);
}

// Brings the model up to date in up to three places: the held page, the saved original and the
// current copy. The column is not marked as changed, so submit() does not write it again.
void RegisterModel::setStoredValue(int row, const QString &field, const QVariant &v)
{
    const int c = fieldIndex(field);
    if (c < 0 || row < 0 || row >= rowCount())
        return;
    if (Row *cached = cachedRow(row); cached && row < m_stored && c < cached->size())
        (*cached)[c] = v;
    if (row == m_cur) {
        if (m_state == Edit) {
            // The original must follow the database, or the next submit() would compare with an
            // outdated value and report a conflict. A column already typed in keeps the typed
            // value in m_current.
            m_saved[c] = v;
            if (m_changed.at(c)) // what is being typed stays
                return;
        }
        if (c < m_current.size())
            m_current[c] = v;
    }
    emitRowChanged(row);
}

// An unchanged new row is dropped by revert() and so disappears. False means submit() failed and
// the row is still to be dealt with, so callers must not move on.
bool RegisterModel::leaveEditing()
{
    if (!isEditing())
        return true;
    if (m_modified)
        return submit();
    revert();
    return true;
}

bool RegisterModel::setCurrentRow(int row)
{
    m_lastError.clear();
    if (m_state == Inactive || isEmpty())
        return false;
    if (!leaveEditing())
        return false;
    // Leaving the row may have removed the only one. With 10 stored rows and an untouched new one
    // at 10, next() asks for 11; the new row goes, and the clamp below gives 9. prior() on the
    // first row asks for -1 and stays at 0.
    if (isEmpty())
        return false;
    row = std::clamp(row, 0, rowCount() - 1);
    if (row != m_cur)
        setCurrent(row);
    return true;
}

bool RegisterModel::insertRows(int row, int count, const QModelIndex &parent)
{
    m_lastError.clear();
    if (parent.isValid() || count != 1 || row != rowCount() || m_state == Inactive)
        return false;
    if (!leaveEditing())
        return false;
    // Taken after leaveEditing(), which can itself move the current row. revert() returns here
    // when the new row is given up.
    m_beforeInsert = m_cur;
    const int at = m_stored;
    beginInsertRows(QModelIndex(), at, at);
    m_newRow = true;
    endInsertRows();
    m_current = Row(m_fields.size());
    m_changed = QVector<bool>(m_fields.size(), false);
    m_saved.clear();
    m_modified = false;
    m_cur = at;
    // The state changes before the hook runs, so setValue() inside afterInsert finds a row in
    // editing and marks its defaults as changed; that is how they reach the insert statement.
    setState(Insert);
    emit currentRowChanged(m_cur);
    if (afterInsert)
        afterInsert(*this);
    m_modified = false; // defaults only: moving away drops the row
    return true;
}

// Touches only the model; nothing is locked in the database. Starting again on a row already in
// editing keeps the first m_saved and the marks.
bool RegisterModel::edit()
{
    if (isEditing())
        return true;
    if (m_state != Browse || m_cur < 0)
        return false;
    m_saved = m_current;
    m_changed = QVector<bool>(m_fields.size(), false);
    m_modified = false;
    setState(Edit);
    return true;
}

QStringList RegisterModel::compared() const
{
    QStringList cols;
    for (const QString &f : m_fields)
        if (f.compare(m_key, Qt::CaseInsensitive) != 0)
            cols << f;
    return cols;
}

// Writes the columns marked in m_changed and leaves the rest to the table's defaults. With fields
// ID, A, B, C and values set in A and C the text is "insert into T (A,C) values (:p0,:p1)
// returning ID". The key that comes back goes into m_current, where submit() picks it up.
bool RegisterModel::writeNewRow()
{
    const int k = fieldIndex(m_key);
    for (int attempt = 0;; ++attempt) {
        // Built afresh for every attempt, because onInsertRefused may have changed values or set
        // further columns.
        QStringList cols, marks;
        QVector<QVariant> vals;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (i == k || !m_changed.at(i))
                continue;
            cols << m_fields.at(i);
            marks << QStringLiteral(":p%1").arg(vals.size());
            vals << m_current.at(i);
        }
        const QString sql =
            cols.isEmpty()
                ? QStringLiteral("insert into %1 default values returning %2").arg(m_table, m_key)
                : QStringLiteral("insert into %1 (%2) values (%3) returning %4")
                      .arg(m_table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')), m_key);
        // A savepoint of the save's transaction: a refused row leaves the
        // transaction usable (PostgreSQL aborts it otherwise).
        Transaction sp(m_conn);
        if (!sp.isActive()) {
            m_lastError = sp.lastError();
            return false;
        }
        QVariant key;
        bool ok = false;
        {
            // The inner block ends the statement before the savepoint is committed or rolled back,
            // so no open result of the insert is left at that point.
            SqlStatement st(m_conn, sql);
            for (int i = 0; i < vals.size(); ++i)
                st.bind(QStringLiteral("p%1").arg(i), vals.at(i));
            ok = st.exec() && st.next();
            if (ok)
                key = st.value(0);
            else
                m_lastError = st.error();
        }
        if (ok && sp.commit()) {
            if (k >= 0)
                m_current[k] = key;
            return true;
        }
        if (ok)
            m_lastError = sp.lastError();
        sp.rollback();
        // attempt runs from 0 to 4, so there are at most five inserts and four calls of the hook.
        // The hook runs after the rollback, when statements can be executed again.
        if (attempt + 1 >= kInsertTries || !onInsertRefused)
            return false;
        // Kept because the hook may use the model and overwrite the message; when it gives up, the
        // engine's refusal is what the caller sees.
        const QString refused = m_lastError;
        if (!onInsertRefused(*this)) {
            m_lastError = refused;
            return false;
        }
        m_lastError.clear();
    }
}

// The return value tells whether the engine answered, found whether the row exists. A missing row
// is therefore true with found false, and row is left untouched.
bool RegisterModel::readRow(const QVariant &key, Row *row, bool *found)
{
    SqlStatement st(m_conn, QStringLiteral("select * from %1 where %2=:key").arg(m_table, m_key));
    st.bind(QStringLiteral("key"), key);
    if (!st.exec()) {
        m_lastError = st.error();
        return false;
    }
    *found = st.next();
    if (*found) {
        *row = Row(m_fields.size());
        // Fetched by name, so the values land in this model's columns whatever order the result
        // has.
        for (int i = 0; i < m_fields.size(); ++i)
            (*row)[i] = st.value(m_fields.at(i));
    }
    return true;
}

// Runs inside submit()'s transaction and must not reread rows itself: keys for that are put in
// m_rereadKeys and handled once the transaction has ended.
bool RegisterModel::writeRow()
{
    if (m_state == Insert)
        return writeNewRow();
    const int k = fieldIndex(m_key);
    // Taken from the row as read, so a value set in the key column cannot direct the update to
    // another row.
    const QVariant key = m_saved.value(k);
    QStringList sets;
    QVector<QVariant> vals;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (i == k || !m_changed.at(i))
            continue;
        sets << QStringLiteral("%1=:p%2").arg(m_fields.at(i)).arg(vals.size());
        vals << m_current.at(i);
    }
    // Nothing to update still counts as success, so the transaction with the beforePost hook's
    // statements is committed.
    if (sets.isEmpty())
        return true;
    const QStringList cols = compared();
    const QString update =
        QStringLiteral("update %1 set %2 where %3=:key").arg(m_table, sets.join(QLatin1Char(',')), m_key);
    // The row is written only while it still holds what was read.
    {
        SqlStatement st(m_conn, update + QStringLiteral(" and ") + Conflict::unchanged(cols));
        st.bind(QStringLiteral("key"), key);
        for (int i = 0; i < vals.size(); ++i)
            st.bind(QStringLiteral("p%1").arg(i), vals.at(i));
        // The values of all columns but the key are bound, not just those being set, as old_ plus
        // the column name.
        for (const QString &c : cols)
            st.bind(QStringLiteral("old_") + c, m_saved.value(fieldIndex(c)));
        if (!st.exec()) {
            m_lastError = st.error();
            return false;
        }
        if (st.rowsAffected() > 0)
            return true;
    }
    // No row affected means it was either deleted or changed. Reading it by key tells the two
    // apart; its values are not used here.
    Row stored;
    bool found = false;
    if (!readRow(key, &stored, &found))
        return false;
    if (!found) {
        // Nothing left to write over: the row leaves once the save is undone.
        m_lastError = QStringLiteral("该记录已被其他工作站删除。");
        m_rereadKeys << key;
        return false;
    }
    // Without a hook the answer is Stop. Stop and Reread both make submit() fail, but after Stop
    // the typed values stay in editing, while Reread replaces them with the stored row.
    switch (onConflict ? onConflict(*this) : ConflictChoice::Stop) {
    case ConflictChoice::Overwrite:
        break;
    case ConflictChoice::Reread:
        m_rereadKeys << key;
        return false;
    case ConflictChoice::Stop:
        return false;
    }
    // Finds the row by key alone and sets the columns changed here; the other columns keep what
    // the other workstation stored.
    SqlStatement st(m_conn, update);
    st.bind(QStringLiteral("key"), key);
    for (int i = 0; i < vals.size(); ++i)
        st.bind(QStringLiteral("p%1").arg(i), vals.at(i));
    if (!st.exec()) {
        m_lastError = st.error();
        return false;
    }
    return true;
}

bool RegisterModel::submit()
{
    if (!isEditing())
        return true;
    m_lastError.clear();
    m_rereadKeys.clear();
    const bool adding = m_state == Insert;
    const int order = fieldIndex(m_order);
    // A new row or a new value in the order's column can put the row elsewhere in the order.
    const bool moves = adding || (order >= 0 && m_changed.value(order));
    bool ok = false;
    {
        // A savepoint when the caller already runs a transaction.
        Transaction t(m_conn);
        if (!t.isActive()) {
            m_lastError = t.lastError();
            return false;
        }
        // Called inside the transaction and before writeRow(), so values the hook sets in the row
        // are written too.
        if (beforePost && !beforePost(*this))
            return false;
        ok = writeRow();
        if (ok && !t.commit()) {
            m_lastError = t.lastError();
            ok = false;
        }
    }
    if (!ok) {
        // Comes after the block that holds the transaction, so the rows are read as they stand
        // once the save has been undone.
        rereadPending();
        return false;
    }
    m_modified = false;
    setState(Browse);
    // The page's copy must follow, because it is what shows once another row becomes current.
    if (Row *cached = cachedRow(m_cur); cached && m_cur < m_stored)
        *cached = m_current;
    // In a key-ordered list a changed row keeps its place even if its sort value changed; just a
    // new row needs settling there.
    if (moves && (adding || byPosition()))
        settle(m_current.value(fieldIndex(m_key)));
    else
        emitRowChanged(m_cur);
    if (afterPost)
        afterPost(*this);
    return true;
}

void RegisterModel::settle(const QVariant &key)
{
    if (m_newRow && !byPosition()) {
        // A new row keeps its place after the others until they are read again.
        m_newRow = false;
        m_keys.append(key);
        m_stored = int(m_keys.size());
        emitRowChanged(m_cur);
        return;
    }
    // In the read order the new position is unknown without asking the database, and every page
    // may have shifted, so the whole model is reset and counted again.
    beginResetModel();
    forgetPages();
    m_newRow = false;
    const bool counted = readOrder(m_order, m_ascending);
    const int was = m_cur;
    m_cur = -1; // found again by its key below
    endResetModel();
    int at = counted ? rowOfKey(key) : -1;
    if (at < 0) // not found again: where it was, as far as there are rows
        at = m_stored == 0 ? -1 : std::min(was, m_stored - 1);
    setCurrent(at, true);
}

void RegisterModel::rereadPending()
{
    // Worked from a copy with the list already emptied, as reread() calls signals and hooks that
    // may start another save and fill the list again.
    const QVariantList keys = m_rereadKeys;
    m_rereadKeys.clear();
    for (const QVariant &key : keys)
        reread(key);
}

void RegisterModel::reread(const QVariant &key)
{
    const int row = rowOfKey(key);
    if (row < 0)
        return;
    // Editing ends first, so the stored values replace a row in Browse and not one with marks and
    // an original of its own.
    if (row == m_cur && isEditing())
        revert();
    Row stored;
    bool found = false;
    const QString error = m_lastError;
    if (!readRow(key, &stored, &found))
        return;
    m_lastError = error;
    if (found) {
        if (Row *cached = cachedRow(row); cached && row < m_stored)
            *cached = stored;
        if (row == m_cur)
            m_current = stored;
        emitRowChanged(row);
        // The position is the same but the values are new, so whatever follows the current row has
        // to be told again.
        if (row == m_cur && afterScroll)
            afterScroll(*this);
        return;
    }
    dropRow(row);
}

void RegisterModel::dropRow(int row)
{
    if (row < 0 || row >= m_stored)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    forgetPages(); // the rows after it move up
    if (!byPosition())
        m_keys.removeAt(row);
    --m_stored;
    // With 10 rows and row 6 current, dropping row 2 makes it 5, the same record. Dropping row 6
    // itself keeps 6, now the record after it; dropping row 9 while current gives min(9, 8) = 8.
    const int cur = row < m_cur ? m_cur - 1 : m_cur;
    m_cur = -1;
    endRemoveRows();
    setCurrent(m_stored == 0 ? -1 : std::min(cur, m_stored - 1), true);
}

// Tries the cheap places first: the current row, the held pages, then the key list or a query. -1
// stands for a null key, a key not found and a failed query alike.
int RegisterModel::rowOfKey(const QVariant &key) const
{
    const int k = fieldIndex(m_key);
    if (k < 0 || key.isNull())
        return -1;
    if (m_cur >= 0 && sameKey(m_current.value(k), key))
        return m_cur;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        for (int i = 0; i < it->size(); ++i)
            if (sameKey(it->at(i).value(k), key))
                return it.key() * kPageRows + i;
    if (!byPosition()) {
        for (int i = 0; i < m_keys.size(); ++i)
            if (sameKey(m_keys.at(i), key))
                return i;
        return -1;
    }
    // The rows before it in the order; the order's column is unique and
    // never null, so they are the rows whose value compares before its.
    const QString before = m_ascending ? QStringLiteral("<") : QStringLiteral(">");
    // The number of rows before it is its position counted from 0: with 12 smaller values in
    // ascending order the row is at 12. A deleted key gives no result row.
    SqlStatement st(m_conn, QStringLiteral("select (select count(*) from %1 where %2 %3 t.%2) from %1 t "
                                           "where t.%4=:key")
                                .arg(m_table, m_order, before, m_key));
    st.bind(QStringLiteral("key"), key);
    if (!st.exec() || !st.next())
        return -1;
    const int row = st.value(0).toInt();
    // The table may have grown since it was counted; a position beyond m_stored does not exist for
    // the views yet.
    return row < m_stored ? row : -1;
}

void RegisterModel::revert()
{
    if (m_state == Insert) {
        const int row = m_cur;
        m_modified = false;
        // Cleared before the removal is announced, so m_current is no longer served for the row
        // that is leaving.
        m_cur = -1;
        beginRemoveRows(QModelIndex(), row, row);
        m_newRow = false;
        endRemoveRows();
        setState(Browse);
        // Back to the row that was current before the insert, or to the last one when that
        // position no longer exists.
        const int back = m_beforeInsert >= 0 && m_beforeInsert < m_stored ? m_beforeInsert
                         : m_stored == 0                                  ? -1
                                                                          : m_stored - 1;
        setCurrent(back, true);
    } else if (m_state == Edit) {
        // The original copy goes back as it is; no database access is needed.
        m_current = m_saved;
        m_modified = false;
        setState(Browse);
        emitRowChanged(m_cur);
    }
}

bool RegisterModel::removeRows(int row, int count, const QModelIndex &parent)
{
    m_lastError.clear();
    if (parent.isValid() || count != 1)
        return false;
    if (m_state == Insert && row == m_cur) {
        revert();
        return true;
    }
    // Typing in the current row is dropped even when a different row is to be deleted.
    if (m_state == Edit)
        revert();
    const Row *at = m_state == Browse ? heldRow(row) : nullptr;
    if (!at || row >= m_stored) {
        m_lastError = QStringLiteral("没有可删除的记录。");
        return false;
    }
    // A copy, since the pointer leads into a page or m_current and both can change during the
    // conflict handling below.
    const Row held = *at;
    const int k = fieldIndex(m_key);
    const QVariant key = held.value(k);
    const QString remove = QStringLiteral("delete from %1 where %2=:key").arg(m_table, m_key);
    bool gone = false;
    {
        // Only the row as it was read goes.
        const QStringList cols = compared();
        SqlStatement st(m_conn, remove + QStringLiteral(" and ") + Conflict::unchanged(cols));
        st.bind(QStringLiteral("key"), key);
        for (const QString &c : cols)
            st.bind(QStringLiteral("old_") + c, held.value(fieldIndex(c)));
        if (!st.exec()) {
            m_lastError = st.error();
            return false;
        }
        // Zero rows affected means the stored row differs or is gone; the row is then read by key
        // to find out which.
        gone = st.rowsAffected() > 0;
    }
    if (!gone) {
        Row stored;
        bool found = false;
        if (!readRow(key, &stored, &found))
            return false;
        if (found) {
            switch (onConflict ? onConflict(*this) : ConflictChoice::Stop) {
            case ConflictChoice::Overwrite: {
                SqlStatement st(m_conn, remove);
                st.bind(QStringLiteral("key"), key);
                if (!st.exec()) {
                    m_lastError = st.error();
                    return false;
                }
                break;
            }
            case ConflictChoice::Reread:
                // Done at once, unlike in writeRow(), as this method has opened no transaction
                // that must end first.
                reread(key);
                return false;
            case ConflictChoice::Stop:
                return false;
            }
        }
        // else another workstation deleted it already: it only leaves here.
    }
    dropRow(row);
    return true;
}

// Qt's interface returns nothing here, so a failed sort shows in lastError() alone. A column
// outside the table is ignored.
void RegisterModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_fields.size())
        return;
    sortBy(m_fields.at(column), order == Qt::AscendingOrder);
}

bool RegisterModel::sortBy(const QString &field, bool ascending)
{
    m_lastError.clear();
    const int c = fieldIndex(field);
    if (c < 0 || !leaveEditing())
        return false;
    // Read after leaveEditing(), because saving gives a new row its key and dropping one makes
    // another row current.
    const QVariant key = value(m_key);
    beginResetModel();
    // The name comes from m_fields because it becomes part of the statement's text, where a value
    // cannot be bound. On failure the old order and pages remain in use.
    const bool ok = readOrder(m_fields.at(c), ascending);
    if (ok) {
        forgetPages();
        m_cur = -1;
    }
    endResetModel();
    if (!ok)
        return false;
    const int at = rowOfKey(key);
    setCurrent(at >= 0 ? at : (m_stored == 0 ? -1 : 0), true);
    return true;
}

void RegisterModel::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// force is for callers that have already set m_cur to -1 or changed what is at the position, so
// that signal and hook are not skipped.
void RegisterModel::setCurrent(int row, bool force)
{
    if (row == m_cur && !force)
        return;
    // The row is taken from its page before it becomes current.
    Row current;
    if (row >= 0) {
        // Otherwise heldRow() would return the old m_current when the same position is set again.
        // A row that cannot be read becomes one of nulls with the full number of columns.
        m_cur = -1;
        if (const Row *held = heldRow(row))
            current = *held;
        else
            current = Row(m_fields.size());
    }
    // Values and position are both in place before the signal and afterScroll, so listeners can
    // call value() at once. A row of -1 leaves m_current empty, which setData() refuses.
    m_current = current;
    m_cur = row;
    emit currentRowChanged(row);
    if (afterScroll)
        afterScroll(*this);
}
