/*
 * Presents a DataSet to Qt views as a table, reading each cell from the set on demand, so views
 * refresh only through the set's two signals.
 */
#include "records/datasetmodel.h"

#include "db/dataset.h"

DataSetModel::DataSetModel(DataSet &ds, QVector<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_ds(ds), m_columns(std::move(columns))
{
    // No rows are held here, so nothing happens between the two calls; the reset makes views drop
    // their indexes and ask again.
    connect(&m_ds, &DataSet::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&m_ds, &DataSet::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent counts 0.
    return parent.isValid() ? 0 : m_ds.recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const Column &c = m_columns.at(index.column());
    const QVariant v = m_ds.valueAt(index.row(), m_ds.fieldIndex(c.field));
    // The column's own formatter gets the raw value, NULL included, and must cope with it.
    if (c.text)
        return c.text(v);
    return v.isNull() ? QString() : v.toString();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers fall through to Qt's default, numbering rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}
