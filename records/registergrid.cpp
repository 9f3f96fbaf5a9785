/*
 * Passes a register model's values through to a grid, picking columns by field name and keeping no
 * values itself. Change signals of the register model are turned into the grid's own, so an
 * attached view reads again.
 */
#include "records/registergrid.h"

#include "db/registermodel.h"

RegisterGrid::RegisterGrid(RegisterModel &rows, QVector<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(std::move(columns))
{
    // Rows that come, go or move read the grid again; a changed row only itself.
    const auto reset = [this] {
        // The source has already changed here and nothing is cached, so an empty begin and end is
        // enough. A reset clears a view's selection, which has to be set again afterwards.
        beginResetModel();
        endResetModel();
    };
    connect(&m_rows, &QAbstractItemModel::modelReset, this, reset);
    connect(&m_rows, &QAbstractItemModel::layoutChanged, this, reset);
    connect(&m_rows, &QAbstractItemModel::rowsInserted, this, reset);
    connect(&m_rows, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(&m_rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                // The source's column numbers do not match the grid's, so the whole width of the
                // changed rows is reported.
                emit dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1));
            });
}

int RegisterGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int RegisterGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RegisterGrid::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const Column &c = m_columns.at(index.column());
    const QVariant v = m_rows.value(index.row(), c.field);
    // A column's own text function also gets null values and must cope with them.
    if (c.text)
        return c.text(v);
    return v.isNull() ? QString() : v.toString();
}

QVariant RegisterGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}
