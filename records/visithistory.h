#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

class Connection;

// A baby's visits as the register shows them under the baby's fields, oldest
// first: visit date, age in days, length with the position it was measured
// in, weight, BMI and head circumference. Read-only; read again for each baby.
class VisitHistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { VisitDate, AgeDays, Length, Position, Weight, Bmi, Head, ColumnCount };

    explicit VisitHistoryModel(Connection &c, QObject *parent = nullptr);

    // Reads the visits of a baby (none for an empty code); false with *error
    // on a database error, the list then empty.
    bool load(const QString &babyCode, QString *error);
    QString babyCode() const { return m_code; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Connection &m_conn;
    QString m_code;
    QVector<QStringList> m_rows; // the texts shown, by column
};
