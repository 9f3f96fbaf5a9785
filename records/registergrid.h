#pragma once

#include <QAbstractTableModel>

#include <QVector>
#include <functional>

class RegisterModel;

// A register page's rows as its grid shows them: chosen columns of the
// register model with their titles (centred), read-only, following the
// model's rows as they change.
class RegisterGrid : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title;
        std::function<QString(const QVariant &)> text; // how a value reads; plain text when empty
    };

    RegisterGrid(RegisterModel &rows, QVector<Column> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString field(int column) const { return m_columns.value(column).field; }

private:
    RegisterModel &m_rows;
    QVector<Column> m_columns;
};
