#include "db/registermodel.h"

#include "db/conflict.h"
#include "db/connection.h"
#include "db/sqlstatement.h"

#include <QSqlRecord>

#include <algorithm>

namespace {
// How often a new row is tried again after the onInsertRefused hook changed it.
constexpr int kInsertTries = 5;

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

bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    if (isNumeric(a) && isNumeric(b))
        return a.toLongLong() == b.toLongLong();
    return a == b;
}
} // namespace

RegisterModel::RegisterModel(Connection &c, const QString &table, const QString &selectSql,
                             const QString &keyField, QObject *parent)
    : QAbstractTableModel(parent), m_conn(c), m_table(table), m_key(keyField), m_selectSql(selectSql)
{
}

bool RegisterModel::read(QVector<QVector<QVariant>> *rows)
{
    SqlStatement st(m_conn, m_selectSql);
    if (!st.exec()) {
        m_lastError = st.error();
        return false;
    }
    const QSqlRecord rec = st.query().record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    rows->clear();
    while (st.next()) {
        QVector<QVariant> row(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row[i] = st.value(i);
        rows->append(row);
    }
    m_fields = fields;
    const int c = fieldIndex(m_readOrder);
    if (c >= 0)
        std::stable_sort(rows->begin(), rows->end(),
                         [c](const auto &x, const auto &y) { return compareValues(x.at(c), y.at(c)) < 0; });
    return true;
}

bool RegisterModel::select()
{
    return readRows(QVariant(), false);
}

bool RegisterModel::reselect()
{
    return readRows(value(m_key), true);
}

bool RegisterModel::readRows(const QVariant &key, bool stayOnKey)
{
    m_lastError.clear();
    QVector<QVector<QVariant>> rows;
    beginResetModel();
    const bool ok = read(&rows);
    if (ok) {
        m_rows = rows;
        m_modified = false;
    }
    endResetModel();
    if (!ok)
        return false;
    setState(Browse);
    const int at = stayOnKey ? rowOfKey(key) : -1;
    setCurrent(at >= 0 ? at : (m_rows.isEmpty() ? -1 : 0), true);
    return true;
}

void RegisterModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_cur = -1;
    m_modified = false;
    endResetModel();
    setState(Inactive);
}

int RegisterModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RegisterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant RegisterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.size())
        return QVariant();
    const QVariant &v = m_rows.at(index.row()).at(index.column());
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::DisplayRole)
        return v.isNull() ? QString() : v.toString();
    return QVariant();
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
    if (index.row() == m_cur && index.column() != fieldIndex(m_key))
        f |= Qt::ItemIsEditable;
    return f;
}

bool RegisterModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() != m_cur || m_cur < 0)
        return false;
    if (m_state == Browse && !edit())
        return false;
    if (!isEditing())
        return false;
    m_rows[m_cur][index.column()] = value;
    m_changed[index.column()] = true;
    m_modified = true;
    emitRowChanged(m_cur);
    return true;
}

void RegisterModel::emitRowChanged(int row)
{
    if (row >= 0 && row < m_rows.size() && !m_fields.isEmpty())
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

QVariant RegisterModel::value(int row, const QString &field) const
{
    const int c = fieldIndex(field);
    if (c < 0 || row < 0 || row >= m_rows.size())
        return QVariant();
    return m_rows.at(row).at(c);
}

QString RegisterModel::text(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

QVariant RegisterModel::originalValue(const QString &field) const
{
    const int c = fieldIndex(field);
    if (c < 0 || m_cur < 0 || m_state == Insert)
        return QVariant();
    if (m_state == Edit)
        return m_saved.value(c);
    return m_rows.at(m_cur).at(c);
}

void RegisterModel::setValue(const QString &field, const QVariant &v)
{
    const int c = fieldIndex(field);
    if (c < 0 || m_cur < 0)
        return;
    setData(index(m_cur, c), v, Qt::EditRole);
}

void RegisterModel::setStoredValue(int row, const QString &field, const QVariant &v)
{
    const int c = fieldIndex(field);
    if (c < 0 || row < 0 || row >= m_rows.size())
        return;
    if (row == m_cur && m_state == Edit) {
        m_saved[c] = v;
        if (m_changed.at(c)) // what is being typed stays
            return;
    }
    m_rows[row][c] = v;
    emitRowChanged(row);
}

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
    if (m_state == Inactive || m_rows.isEmpty())
        return false;
    if (!leaveEditing())
        return false;
    if (m_rows.isEmpty())
        return false;
    row = std::clamp(row, 0, int(m_rows.size()) - 1);
    if (row != m_cur)
        setCurrent(row);
    return true;
}

bool RegisterModel::insertRows(int row, int count, const QModelIndex &parent)
{
    m_lastError.clear();
    if (parent.isValid() || count != 1 || row != m_rows.size() || m_state == Inactive)
        return false;
    if (!leaveEditing())
        return false;
    m_beforeInsert = m_cur;
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(QVector<QVariant>(m_fields.size()));
    endInsertRows();
    m_changed = QVector<bool>(m_fields.size(), false);
    m_saved.clear();
    m_modified = false;
    m_cur = at;
    setState(Insert);
    emit currentRowChanged(m_cur);
    if (afterInsert)
        afterInsert(*this);
    m_modified = false; // defaults only: moving away drops the row
    return true;
}

bool RegisterModel::edit()
{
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

QStringList RegisterModel::compared() const
{
    QStringList cols;
    for (const QString &f : m_fields)
        if (f.compare(m_key, Qt::CaseInsensitive) != 0)
            cols << f;
    return cols;
}

bool RegisterModel::writeNewRow()
{
    const int k = fieldIndex(m_key);
    for (int attempt = 0;; ++attempt) {
        QStringList cols, marks;
        QVector<QVariant> vals;
        const QVector<QVariant> &row = m_rows.at(m_cur);
        for (int i = 0; i < m_fields.size(); ++i) {
            if (i == k || !m_changed.at(i))
                continue;
            cols << m_fields.at(i);
            marks << QStringLiteral(":p%1").arg(vals.size());
            vals << row.at(i);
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
                m_rows[m_cur][k] = key;
            return true;
        }
        if (ok)
            m_lastError = sp.lastError();
        sp.rollback();
        if (attempt + 1 >= kInsertTries || !onInsertRefused)
            return false;
        const QString refused = m_lastError;
        if (!onInsertRefused(*this)) {
            m_lastError = refused;
            return false;
        }
        m_lastError.clear();
    }
}

bool RegisterModel::readRow(const QVariant &key, QVector<QVariant> *row, bool *found)
{
    SqlStatement st(m_conn, QStringLiteral("select * from %1 where %2=:key").arg(m_table, m_key));
    st.bind(QStringLiteral("key"), key);
    if (!st.exec()) {
        m_lastError = st.error();
        return false;
    }
    *found = st.next();
    if (*found) {
        *row = QVector<QVariant>(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            (*row)[i] = st.value(m_fields.at(i));
    }
    return true;
}

bool RegisterModel::writeRow()
{
    if (m_state == Insert)
        return writeNewRow();
    const int k = fieldIndex(m_key);
    const QVariant key = m_saved.value(k);
    QStringList sets;
    QVector<QVariant> vals;
    const QVector<QVariant> &row = m_rows.at(m_cur);
    for (int i = 0; i < m_fields.size(); ++i) {
        if (i == k || !m_changed.at(i))
            continue;
        sets << QStringLiteral("%1=:p%2").arg(m_fields.at(i)).arg(vals.size());
        vals << row.at(i);
    }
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
        for (const QString &c : cols)
            st.bind(QStringLiteral("old_") + c, m_saved.value(fieldIndex(c)));
        if (!st.exec()) {
            m_lastError = st.error();
            return false;
        }
        if (st.rowsAffected() > 0)
            return true;
    }
    QVector<QVariant> stored;
    bool found = false;
    if (!readRow(key, &stored, &found))
        return false;
    if (!found) {
        // Nothing left to write over: the row leaves once the save is undone.
        m_lastError = QStringLiteral("该记录已被其他工作站删除。");
        m_rereadKeys << key;
        return false;
    }
    switch (onConflict ? onConflict(*this) : ConflictChoice::Stop) {
    case ConflictChoice::Overwrite:
        break;
    case ConflictChoice::Reread:
        m_rereadKeys << key;
        return false;
    case ConflictChoice::Stop:
        return false;
    }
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
    bool ok = false;
    {
        // A savepoint when the caller already runs a transaction.
        Transaction t(m_conn);
        if (!t.isActive()) {
            m_lastError = t.lastError();
            return false;
        }
        if (beforePost && !beforePost(*this))
            return false;
        ok = writeRow();
        if (ok && !t.commit()) {
            m_lastError = t.lastError();
            ok = false;
        }
    }
    if (!ok) {
        rereadPending();
        return false;
    }
    m_modified = false;
    setState(Browse);
    emitRowChanged(m_cur);
    if (afterPost)
        afterPost(*this);
    return true;
}

void RegisterModel::rereadPending()
{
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
    if (row == m_cur && isEditing())
        revert();
    QVector<QVariant> stored;
    bool found = false;
    const QString error = m_lastError;
    if (!readRow(key, &stored, &found))
        return;
    m_lastError = error;
    if (found) {
        m_rows[row] = stored;
        emitRowChanged(row);
        if (row == m_cur && afterScroll)
            afterScroll(*this);
        return;
    }
    dropRow(row);
}

void RegisterModel::dropRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    const int cur = row < m_cur ? m_cur - 1 : m_cur;
    setCurrent(m_rows.isEmpty() ? -1 : std::min(cur, int(m_rows.size()) - 1), true);
}

int RegisterModel::rowOfKey(const QVariant &key) const
{
    const int k = fieldIndex(m_key);
    if (k < 0)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (sameKey(m_rows.at(i).at(k), key))
            return i;
    return -1;
}

void RegisterModel::revert()
{
    if (m_state == Insert) {
        const int row = m_cur;
        m_modified = false;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        setState(Browse);
        const int back = m_beforeInsert >= 0 && m_beforeInsert < m_rows.size() ? m_beforeInsert
                         : m_rows.isEmpty()                                    ? -1
                                                                               : int(m_rows.size()) - 1;
        setCurrent(back, true);
    } else if (m_state == Edit) {
        m_rows[m_cur] = m_saved;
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
    if (m_state == Edit)
        revert();
    if (m_state != Browse || row < 0 || row >= m_rows.size()) {
        m_lastError = QStringLiteral("没有可删除的记录。");
        return false;
    }
    const int k = fieldIndex(m_key);
    const QVector<QVariant> held = m_rows.at(row);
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
        gone = st.rowsAffected() > 0;
    }
    if (!gone) {
        QVector<QVariant> stored;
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
                reread(key);
                return false;
            case ConflictChoice::Stop:
                return false;
            }
        }
        // else another workstation deleted it already: it only leaves here.
    }
    dropRow(rowOfKey(key));
    return true;
}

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
    const QVariant key = value(m_key);
    beginResetModel();
    std::stable_sort(m_rows.begin(), m_rows.end(), [c, ascending](const auto &x, const auto &y) {
        const int r = compareValues(x.at(c), y.at(c));
        return ascending ? r < 0 : r > 0;
    });
    endResetModel();
    const int at = rowOfKey(key);
    setCurrent(at >= 0 ? at : (m_rows.isEmpty() ? -1 : 0), true);
    return true;
}

void RegisterModel::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void RegisterModel::setCurrent(int row, bool force)
{
    if (row == m_cur && !force)
        return;
    m_cur = row;
    emit currentRowChanged(row);
    if (afterScroll)
        afterScroll(*this);
}
