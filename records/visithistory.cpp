/*
 * Loads one baby's visits from the database and serves them to a table view as finished texts.
 * load() converts every value while it reads and stores one string list per visit; data() then
 * only looks a text up by row and column. The order in which load() appends the texts must
 * therefore match both the Column enum and the header titles.
 */
#include "records/visithistory.h"

#include "assessment/classification.h"
#include "assessment/visitrecords.h"
#include "assessment/whoindicators.h"
#include "core/numfmt.h"
#include "db/sqlstatement.h"

#include <QSqlError>

namespace {
// A stored measure in its shortest form; empty when not measured.
QString measure(const QVariant &v)
{
    return v.isNull() || v.toDouble() <= 0 ? QString() : NumFmt::general(v.toDouble());
}

// The BMI as the assessment window shows the visit, from its length and
// weight (not the stored BMI, rounded once already); empty when either was
// not taken.
QString bmi(const QVariant &length, const QVariant &weight)
{
    if (measure(length).isEmpty() || measure(weight).isEmpty())
        return QString();
    return Growth::bmiText(Visits::lengthBoxText(length.toDouble()),
                           Visits::weightBoxText(weight.toDouble()));
}
} // namespace

VisitHistoryModel::VisitHistoryModel(Connection &c, QObject *parent) : QAbstractTableModel(parent), m_conn(c)
{
}

bool VisitHistoryModel::load(const QString &babyCode, QString *error)
{
    beginResetModel();
    m_code = babyCode;
    m_rows.clear();
    bool ok = true;
    // A blank code skips the query and counts as success: the table is empty and *error stays
    // untouched.
    if (!babyCode.trimmed().isEmpty()) {
        SqlStatement q(m_conn,
                       QStringLiteral("select VistDate,Bday,Length,Position,Weight,HeadCirc from cpfx "
                                      "where BBCode=:BBCode order by Bday"));
        q.bind(QStringLiteral("BBCode"), babyCode);
        ok = q.exec();
        while (ok && q.next()) {
            const int day = q.value(1).toInt();
            // Not recorded: the usual position for the age, as the assessment takes it.
            const Growth::Position p =
                Growth::measuredPosition(Visits::positionOf(q.value(3)), std::optional<int>(day));
            QStringList row;
            row << SqlValue::displayText(q.value(0)).left(10) << QString::number(day) << measure(q.value(2))
                << QString::fromUtf8(p == Growth::Position::Standing ? Visits::kStanding : Visits::kLying)
                << measure(q.value(4)) << bmi(q.value(2), q.value(4)) << measure(q.value(5));
            m_rows << row;
        }
        // next() returns false at the end of the rows and on a fetch error alike; only the query's
        // last error tells them apart. A failed exec() goes to the other branch.
        if (ok && q.query().lastError().isValid()) {
            ok = false;
            *error = q.query().lastError().text();
        } else if (!ok) {
            *error = q.error();
        }
        // Rows read before the failure are dropped, so a partial history is not taken for a whole
        // one.
        if (!ok)
            m_rows.clear();
    }
    // Reached after a failure as well, because each beginResetModel() needs its matching end.
    endResetModel();
    return ok;
}

int VisitHistoryModel::rowCount(const QModelIndex &parent) const
{
    // The rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int VisitHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VisitHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_rows.at(index.row()).at(index.column());
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == VisitDate || index.column() == Position
                       ? Qt::AlignCenter
                       : Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant VisitHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char *const titles[ColumnCount] = {"访问日期", "年龄(天)", "身长/身高(cm)", "测量姿势",
                                                    "体重(kg)", "BMI",      "头围(cm)"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}
