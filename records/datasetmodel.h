#pragma once

#include <QAbstractTableModel>

#include <QVector>
#include <functional>

class DataSet;

// A DataSet shown in a grid: chosen columns with their titles (centred),
// read-only, following the set's rows as they change.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title;
        std::function<QString(const QVariant &)> text; // how a value reads; plain text when empty
    };

    DataSetModel(DataSet &ds, QVector<Column> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString field(int column) const { return m_columns.value(column).field; }

private:
    DataSet &m_ds;
    QVector<Column> m_columns;
};
