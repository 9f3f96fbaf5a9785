#include "records/babyregister.h"

#include "core/clock.h"
#include "core/fieldtext.h"
#include "db/babystore.h"
#include "db/connection.h"
#include "db/sqlstatement.h"
#include "records/recordcodes.h"

#include <QSqlError>

namespace {
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
} // namespace

BabyRegister::BabyRegister(Connection &c, QObject *parent)
    : RegisterPage(c, QStringLiteral("BBInfor"), parent), m_birthday(Clock::today())
{
    m_rows.setReadOrder(QStringLiteral("BBCode"));
    m_rows.afterInsert = [this](RegisterModel &ds) { onAfterInsert(ds); };
    m_rows.beforePost = [this](RegisterModel &ds) { return onBeforePost(ds); };
    m_rows.onInsertRefused = [this](RegisterModel &ds) { return onInsertRefused(ds); };
    m_rows.afterPost = [this](RegisterModel &ds) { onAfterPost(ds); };
    m_rows.afterScroll = [this](RegisterModel &) { syncPicker(); };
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

void BabyRegister::onAfterInsert(RegisterModel &ds)
{
    ds.setValue(QStringLiteral("Feed"), kYes);
    ds.setValue(QStringLiteral("Gender"), QStringLiteral("男"));
    ds.setValue(QStringLiteral("FirPage"), kNo);
    showPicker(Clock::today());
    m_givenCode = nextBabyCode(told());
    m_codeTakenNote.clear();
    ds.setValue(QStringLiteral("BBCode"), m_givenCode);
}

bool BabyRegister::onInsertRefused(RegisterModel &ds)
{
    // A code the operator typed is theirs to change; the engine's refusal is told.
    const QString code = ds.text(QStringLiteral("BBCode"));
    if (m_givenCode.isEmpty() || code.compare(m_givenCode, Qt::CaseInsensitive) != 0)
        return false;
    QStringList codes;
    QString error;
    if (!BabyStore(m_conn).codes(&codes, &error) || !codes.contains(code, Qt::CaseInsensitive))
        return false; // refused for another reason
    const QString next = RecordCodes::lowestFree(codes);
    m_codeTakenNote = QStringLiteral("宝宝代号%1已被其他工作站使用，已改用%2。").arg(code, next);
    m_givenCode = next;
    ds.setValue(QStringLiteral("BBCode"), next);
    return true;
}

bool BabyRegister::onBeforePost(RegisterModel &ds)
{
    Outcome &out = told();
    m_frontPageTaken = false;
    ds.setValue(QStringLiteral("BBBirDay"), m_birthday);
    if (ds.text(QStringLiteral("BBCode")).isEmpty()) {
        out.warning(QStringLiteral("[宝宝代号]不能为空！"));
        return false;
    }
    for (const auto &[column, field] : {std::pair{"BBCode", "宝宝代号"}, std::pair{"BBBigName", "宝宝姓名"},
                                        std::pair{"BBSmallName", "宝宝乳名"}}) {
        const QString refused =
            FieldText::check(QString::fromUtf8(field), ds.text(QString::fromLatin1(column)));
        if (!refused.isEmpty()) {
            out.warning(refused);
            return false;
        }
    }
    if (!followBirthday(ds, out))
        return false;
    if (ds.text(QStringLiteral("FirPage")) == kYes &&
        ds.originalValue(QStringLiteral("FirPage")).toString() != kYes) {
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

bool BabyRegister::followBirthday(RegisterModel &ds, Outcome &out)
{
    if (ds.state() != RegisterModel::Edit)
        return true; // a new baby has no visits yet
    const QDate old = SqlValue::parseDateTime(ds.originalValue(QStringLiteral("BBBirDay"))).date();
    if (old == m_birthday)
        return true;
    BabyStore::RekeyRefusal refused;
    QString error;
    if (!BabyStore(m_conn).rekeyVisits(ds.text(QStringLiteral("BBCode")), old, m_birthday, &refused,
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

void BabyRegister::onAfterPost(RegisterModel &ds)
{
    m_givenCode.clear();
    if (!m_codeTakenNote.isEmpty()) {
        told().information(m_codeTakenNote);
        m_codeTakenNote.clear();
    }
    if (!m_frontPageTaken)
        return;
    m_frontPageTaken = false;
    // The other rows are read again as they show, so a later save of one of
    // them cannot bring a second recommendation back.
    ds.forgetHeldRows();
}

void BabyRegister::syncPicker()
{
    const RegisterModel &ds = m_rows;
    if (ds.isEditing() || ds.currentRow() < 0)
        return;
    const QDate d = SqlValue::parseDateTime(ds.value(QStringLiteral("BBBirDay"))).date();
    showPicker(d.isValid() ? d : Clock::today());
}

QString BabyRegister::deleteQuestion() const
{
    return m_rows.text(QStringLiteral("BBBigName")) +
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
    const QString code = m_rows.text(QStringLiteral("BBCode"));
    if (!m_rows.removeRows(m_rows.currentRow(), 1)) {
        tellError(out);
        return false;
    }
    // A baby another workstation deleted first may have left its code to a
    // new baby since: that one's visits stay.
    QStringList codes;
    QString error;
    if (!BabyStore(m_conn).codes(&codes, &error) ||
        (!codes.contains(code, Qt::CaseInsensitive) && !BabyStore(m_conn).deleteVisitsOf(code, &error))) {
        out.error(error);
        t.rollback();
        m_rows.reselect();
        return false;
    }
    if (!t.commit()) {
        out.error(t.lastError());
        m_rows.reselect();
        return false;
    }
    return true;
}

QString BabyRegister::dateText(const QVariant &v)
{
    return SqlValue::displayText(v);
}
