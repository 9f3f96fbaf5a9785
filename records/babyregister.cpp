#include "records/babyregister.h"

#include "core/clock.h"
#include "db/babystore.h"
#include "db/connection.h"
#include "db/query.h"
#include "records/recordcodes.h"

#include <QSqlError>

namespace {
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
} // namespace

BabyRegister::BabyRegister(Connection &c, QObject *parent)
    : RegisterPage(c, QStringLiteral("BBInfor"), QStringLiteral("select * from BBInfor\norder by BBCode"),
                   parent),
      m_birthday(Clock::today())
{
    m_rows.afterInsert = [this](DataSet &ds) { onAfterInsert(ds); };
    m_rows.beforePost = [this](DataSet &ds) { return onBeforePost(ds); };
    m_rows.afterPost = [this](DataSet &ds) { onAfterPost(ds); };
    m_rows.afterScroll = [this](DataSet &) { syncPicker(); };
}

void BabyRegister::setBirthday(const QDate &d)
{
    if (!d.isValid())
        return;
    m_birthday = d;
    // A birthday picked by the operator is a change of the row, as typing in
    // the other fields is: it starts an edit while browsing, and leaving the
    // row asks whether to save it.
    m_rows.setValue(QStringLiteral("BBBirDay"), d);
}

void BabyRegister::showPicker(const QDate &d)
{
    m_birthday = d;
    emit birthdayChanged(d);
}

QString BabyRegister::nextBabyCode(Outcome &out)
{
    QStringList codes;
    QString error;
    if (!BabyStore(m_conn).codes(&codes, &error)) {
        out.error(error);
        return QString();
    }
    return RecordCodes::lowestFree(codes);
}

void BabyRegister::onAfterInsert(DataSet &ds)
{
    ds.setValue(QStringLiteral("Feed"), kYes);
    ds.setValue(QStringLiteral("Gender"), QStringLiteral("男"));
    ds.setValue(QStringLiteral("FirPage"), kNo);
    showPicker(Clock::today());
    ds.setValue(QStringLiteral("BBCode"), nextBabyCode(told()));
}

bool BabyRegister::onBeforePost(DataSet &ds)
{
    Outcome &out = told();
    m_frontPageTaken = false;
    ds.setValue(QStringLiteral("BBBirDay"), m_birthday);
    if (ds.asString(QStringLiteral("BBCode")).isEmpty()) {
        out.warning(QStringLiteral("[宝宝代号]不能为空！"));
        return false;
    }
    if (!followBirthday(ds, out))
        return false;
    if (ds.asString(QStringLiteral("FirPage")) == kYes &&
        ds.oldValue(QStringLiteral("FirPage")).toString() != kYes) {
        BabyStore store(m_conn);
        BabySummary other;
        bool taken = false;
        QString error;
        if (!store.frontPage(&other, &taken, &error)) {
            out.error(error);
            return false;
        }
        if (taken) {
            // Without the answer yet the post stops here and is rolled back;
            // it runs again with the answer.
            const std::optional<bool> replace =
                out.confirm(QStringLiteral("已经有一个宝宝被推荐到首页，确定替换当前已推荐宝宝？"));
            if (!replace || !*replace)
                return false;
            if (!store.clearFrontPage(&error)) {
                out.error(error);
                return false;
            }
            m_frontPageTaken = true;
        }
    }
    return true;
}

bool BabyRegister::followBirthday(DataSet &ds, Outcome &out)
{
    if (ds.state() != DataSet::Edit)
        return true; // a new baby has no visits yet
    const QDate old = Query::parseDateTime(ds.oldValue(QStringLiteral("BBBirDay"))).date();
    if (old == m_birthday)
        return true;
    BabyStore::RekeyRefusal refused;
    QString error;
    if (!BabyStore(m_conn).rekeyVisits(ds.asString(QStringLiteral("BBCode")), old, m_birthday, &refused,
                                       &error)) {
        out.error(error);
        return false;
    }
    if (refused.isEmpty())
        return true;
    QStringList lines{
        QStringLiteral("生日不能改为%1：").arg(m_birthday.toString(QStringLiteral("yyyy-MM-dd")))};
    if (!refused.beforeBirth.isEmpty())
        lines << QStringLiteral("访问日期早于新生日：") + refused.beforeBirth.join(QStringLiteral("、"));
    for (const QStringList &dates : std::as_const(refused.sameDay))
        lines << QStringLiteral("访问将落在同一天：") + dates.join(QStringLiteral("与"));
    out.warning(lines.join(QLatin1Char('\n')));
    return false;
}

void BabyRegister::onAfterPost(DataSet &ds)
{
    if (!m_frontPageTaken)
        return;
    m_frontPageTaken = false;
    // The other rows held here follow the update, so a later save of one of
    // them cannot bring a second recommendation back.
    const int col = ds.fieldIndex(QStringLiteral("FirPage"));
    for (int row = 0; row < ds.recordCount(); ++row)
        if (row != ds.recNo() && ds.valueAt(row, col).toString() == kYes)
            ds.setStoredValue(row, QStringLiteral("FirPage"), kNo);
}

void BabyRegister::syncPicker()
{
    const DataSet &ds = m_rows;
    if (ds.isEditing() || ds.recNo() < 0)
        return;
    const QDate d = Query::parseDateTime(ds.value(QStringLiteral("BBBirDay"))).date();
    showPicker(d.isValid() ? d : Clock::today());
}

QString BabyRegister::deleteQuestion() const
{
    return m_rows.asString(QStringLiteral("BBBigName")) +
           QStringLiteral("的所有信息及数据将被删除且无法恢复,您确定删除吗？");
}

bool BabyRegister::deleteCurrent(Outcome &out)
{
    // The visits stay when the baby's row cannot be deleted.
    Transaction t(m_conn);
    if (!t.isActive()) {
        out.error(t.lastError());
        return false;
    }
    QString error;
    if (!BabyStore(m_conn).deleteVisitsOf(m_rows.asString(QStringLiteral("BBCode")), &error)) {
        out.error(error);
        return false;
    }
    if (!m_rows.remove()) {
        tellError(out);
        return false;
    }
    if (!t.commit()) {
        out.error(t.lastError());
        m_rows.refresh();
        return false;
    }
    return true;
}

QString BabyRegister::dateText(const QVariant &v)
{
    return Query::displayText(v);
}
