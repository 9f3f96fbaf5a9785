/*
 * Keeps the rows of a select in memory and writes one row at a time back to its table. m_state,
 * m_cur and m_rows belong together: in Edit or Insert, m_cur is the row being edited, m_changed
 * marks its set columns and m_saved holds its values from before an edit. A change runs from
 * setValue() through edit() to post(), which calls the beforePost hook and writeRow() in one
 * transaction. Moving, appending and sorting go through checkBrowseMode() first, so at most one
 * row is in editing. Setting m_cur to -2 before setCurrent() forces a notification when the index
 * stays the same but the row behind it does not.
 */
#include "db/dataset.h"

#include "db/connection.h"
#include "db/query.h"

#include <algorithm>

// Reads nothing until open(). The table and key names go into the SQL text as they are, so they
// must be valid SQL names.
DataSet::DataSet(Connection &c, const QString &table, const QString &keyField, QObject *parent)
    : QObject(parent), m_conn(c), m_table(table), m_key(keyField),
      m_selectSql(QStringLiteral("select * from ") + table)
{
}

bool DataSet::open()
{
    Query q(m_conn);
    q.setSql(m_selectSql);
    // On failure the rows, the state and the current row stay as they were.
    if (!q.open()) {
        m_lastError = q.lastError();
        return false;
    }
    m_fields = q.fieldNames();
    m_rows = q.rows();
    m_modified = false;
    setState(Browse);
    emit rowsReset();
    // On a first open of an empty table m_cur is already -1, so neither currentChanged nor
    // afterScroll follows.
    setCurrent(m_rows.isEmpty() ? -1 : 0);
    return true;
}

// Changes not yet posted are dropped, not written. The field names stay.
void DataSet::close()
{
    m_rows.clear();
    m_cur = -1;
    m_modified = false;
    setState(Inactive);
    emit rowsReset();
}

bool DataSet::refresh()
{
    // Taken before the rows are replaced. A row being added has no key yet, so the refresh then
    // ends on the first row. Changes not yet posted are lost once the select succeeds.
    const QVariant key = m_cur >= 0 ? value(m_key) : QVariant();
    Query q(m_conn);
    q.setSql(m_selectSql);
    if (!q.open()) {
        m_lastError = q.lastError();
        return false;
    }
    m_fields = q.fieldNames();
    m_rows = q.rows();
    m_modified = false;
    setState(Browse);
    emit rowsReset();
    int row = m_rows.isEmpty() ? -1 : 0;
    const int k = fieldIndex(m_key);
    if (k >= 0 && key.isValid()) {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).at(k) == key) {
                row = i;
                break;
            }
        }
    }
    m_cur = -2; // force the notification
    setCurrent(row);
    return true;
}

int DataSet::fieldIndex(const QString &name) const
{
    // When a select returns two columns of the same name, the first one is found.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataSet::value(const QString &field) const
{
    const int c = fieldIndex(field);
    // The upper bound matters as well: open() and refresh() emit rowsReset before they move m_cur,
    // which can then lie beyond a shorter set of rows.
    if (c < 0 || m_cur < 0 || m_cur >= m_rows.size())
        return QVariant();
    return m_rows.at(m_cur).at(c);
}

QVariant DataSet::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return QVariant();
    return m_rows.at(row).at(column);
}

QString DataSet::asString(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

QVariant DataSet::oldValue(const QString &field) const
{
    const int c = fieldIndex(field);
    if (c < 0 || m_cur < 0 || m_state == Insert)
        return QVariant();
    // setValue() writes straight into m_rows, so during an edit the earlier value is found only in
    // m_saved.
    if (m_state == Edit)
        return m_saved.value(c);
    return m_rows.at(m_cur).at(c);
}

void DataSet::setStoredValue(int row, const QString &field, const QVariant &v)
{
    const int c = fieldIndex(field);
    if (c < 0 || row < 0 || row >= m_rows.size())
        return;
    // The saved copy is updated too, so that cancel() does not bring back a value the database no
    // longer has. If "A" was typed and another statement stored "B", the row keeps showing "A" and
    // cancel() gives "B".
    if (row == m_cur && m_state == Edit) {
        m_saved[c] = v;
        if (m_changed.at(c)) // what is being typed stays
            return;
    }
    m_rows[row][c] = v;
    emit rowChanged(row);
}

void DataSet::setValue(const QString &field, const QVariant &v)
{
    const int c = fieldIndex(field);
    if (c < 0 || m_cur < 0)
        return;
    // Setting a value in Browse starts the edit by itself. A value equal to the old one still
    // marks the column as changed.
    if (m_state == Browse && !edit())
        return;
    m_rows[m_cur][c] = v;
    m_changed[c] = true;
    m_modified = true;
    emit rowChanged(m_cur);
}

bool DataSet::checkBrowseMode()
{
    if (!isEditing())
        return true;
    if (m_modified)
        return post();
    cancel();
    return true;
}

bool DataSet::moveTo(int row)
{
    m_lastError.clear();
    if (m_state == Inactive || m_rows.isEmpty())
        return false;
    if (!checkBrowseMode())
        return false;
    row = std::clamp(row, 0, int(m_rows.size()) - 1);
    if (row != m_cur)
        setCurrent(row);
    return true;
}

bool DataSet::append()
{
    m_lastError.clear();
    if (m_state == Inactive || !checkBrowseMode())
        return false;
    m_beforeInsert = m_cur;
    m_rows.append(QVector<QVariant>(m_fields.size()));
    m_changed = QVector<bool>(m_fields.size(), false);
    m_saved.clear();
    m_modified = false;
    emit rowsReset();
    // Set directly, not through setCurrent(), so afterScroll does not run for a new row; listeners
    // to currentChanged already find the state Insert.
    m_cur = int(m_rows.size()) - 1;
    setState(Insert);
    emit currentChanged(m_cur);
    // Columns the hook sets through setValue() stay marked in m_changed although m_modified is
    // cleared below, so the defaults are still written when the row is posted.
    if (afterInsert)
        afterInsert(*this);
    m_modified = false; // defaults only: moving away drops the row
    return true;
}

bool DataSet::edit()
{
    // A second call must not copy the row again, or m_saved would take up values already changed.
    if (isEditing())
        return true;
    if (m_state != Browse || m_cur < 0)
        return false;
    m_saved = m_rows.at(m_cur);
    m_changed = QVector<bool>(m_fields.size(), false);
    m_modified = false;
    setState(Edit);
    return true;
}

// Builds the statement from the changed columns only, so other columns are not overwritten with
// older held values. Values travel as parameters: with Name and Sex changed, the text is "update T
// set Name=:p0,Sex=:p1 where ID=:key".
bool DataSet::writeRow()
{
    const QVector<QVariant> &row = m_rows.at(m_cur);
    const int k = fieldIndex(m_key);
    QStringList cols;
    QVector<QVariant> vals;
    for (int i = 0; i < m_fields.size(); ++i) {
        // The key column is left out even when it was set; on insert the database supplies it.
        if (i == k || !m_changed.at(i))
            continue;
        cols << m_fields.at(i);
        vals << row.at(i);
    }
    Query q(m_conn);
    if (m_state == Insert) {
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral(":p%1").arg(i);
        // With no column set, an empty column list would not be valid SQL.
        q.setSql(cols.isEmpty()
                     ? QStringLiteral("insert into %1 default values").arg(m_table)
                     : QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(m_table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    } else {
        if (cols.isEmpty())
            return true;
        QStringList sets;
        for (int i = 0; i < cols.size(); ++i)
            sets << QStringLiteral("%1=:p%2").arg(cols.at(i)).arg(i);
        q.setSql(QStringLiteral("update %1 set %2 where %3=:key")
                     .arg(m_table, sets.join(QLatin1Char(',')), m_key));
        // The row is found by the key it had before the edit.
        q.setParam(QStringLiteral("key"), m_saved.value(k));
    }
    for (int i = 0; i < vals.size(); ++i)
        q.setParam(QStringLiteral("p%1").arg(i), vals.at(i));
    if (!q.exec()) {
        m_lastError = q.lastError();
        return false;
    }
    // Without the new key in the held row, a later edit() or remove() could not find the row in
    // the table.
    if (m_state == Insert && k >= 0)
        m_rows[m_cur][k] = q.lastInsertId();
    return true;
}

bool DataSet::post()
{
    if (!isEditing())
        return true;
    m_lastError.clear();
    // A savepoint when the caller already runs a transaction.
    Transaction t(m_conn);
    if (!t.isActive()) {
        m_lastError = t.lastError();
        return false;
    }
    // Runs before writeRow(), so values the hook sets are part of the statement. When it refuses,
    // no text is added here and lastError() stays empty.
    if (beforePost && !beforePost(*this))
        return false;
    if (!writeRow())
        return false;
    if (!t.commit()) {
        m_lastError = t.lastError();
        return false;
    }
    // Only now is the edit over; each return above leaves state, values and m_changed in place for
    // another try. afterPost therefore runs in Browse.
    m_modified = false;
    setState(Browse);
    emit rowChanged(m_cur);
    if (afterPost)
        afterPost(*this);
    return true;
}

void DataSet::cancel()
{
    if (m_state == Insert) {
        m_rows.removeAt(m_cur);
        m_modified = false;
        setState(Browse);
        emit rowsReset();
        // Back to the row that was current before append(): from row 2 of 5 the new row has index
        // 5, and cancelling returns to 2. If no row was current, the last one is taken, or -1 when
        // none is left.
        const int back = m_beforeInsert >= 0 && m_beforeInsert < m_rows.size() ? m_beforeInsert
                         : m_rows.isEmpty()                                    ? -1
                                                                               : int(m_rows.size()) - 1;
        m_cur = -2;
        setCurrent(back);
    } else if (m_state == Edit) {
        m_rows[m_cur] = m_saved;
        m_modified = false;
        setState(Browse);
        emit rowChanged(m_cur);
    }
}

bool DataSet::remove()
{
    m_lastError.clear();
    // A row being added is not in the table yet, so dropping it is enough.
    if (m_state == Insert) {
        cancel();
        return true;
    }
    if (m_state == Edit)
        cancel();
    if (m_state != Browse || m_cur < 0) {
        m_lastError = QStringLiteral("没有可删除的记录。");
        return false;
    }
    Query q(m_conn);
    q.setSql(QStringLiteral("delete from %1 where %2=:key").arg(m_table, m_key));
    q.setParam(QStringLiteral("key"), value(m_key));
    if (!q.exec()) {
        m_lastError = q.lastError();
        return false;
    }
    m_rows.removeAt(m_cur);
    emit rowsReset();
    // The following row moves up into the freed index. Of 5 rows, deleting index 2 stays on 2, and
    // deleting index 4 goes to 3.
    const int row = m_rows.isEmpty() ? -1 : std::min(m_cur, int(m_rows.size()) - 1);
    m_cur = -2;
    setCurrent(row);
    return true;
}

namespace {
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

// NULL sorts before everything else. Two numbers compare by value, so 9 comes before 10; as text
// "10" would come first. Any other pair compares as text, ignoring case.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}
} // namespace

bool DataSet::sort(const QString &field, bool ascending)
{
    m_lastError.clear();
    const int c = fieldIndex(field);
    if (c < 0 || !checkBrowseMode())
        return false;
    // A copy of the row, because its index is lost in the sort.
    const QVector<QVariant> current = m_cur >= 0 ? m_rows.at(m_cur) : QVector<QVariant>();
    // Rows with equal values keep their order, in descending sorts too, so sorting by name and
    // then by date leaves each date's rows in name order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [c, ascending](const auto &x, const auto &y) {
        const int r = compareValues(x.at(c), y.at(c));
        return ascending ? r < 0 : r > 0;
    });
    emit rowsReset();
    int row = m_rows.isEmpty() ? -1 : 0;
    if (!current.isEmpty()) {
        // The row is found again by all its values; of identical rows the first becomes current.
        const int at = int(m_rows.indexOf(current));
        if (at >= 0)
            row = at;
    }
    m_cur = -2;
    setCurrent(row);
    return true;
}

void DataSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void DataSet::setCurrent(int row)
{
    // A call for the row already current does nothing; this is the test the -2 gets past.
    if (row == m_cur)
        return;
    m_cur = row;
    emit currentChanged(row);
    if (afterScroll)
        afterScroll(*this);
}
