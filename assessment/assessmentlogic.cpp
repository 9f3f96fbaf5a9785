#include "assessment/assessmentlogic.h"

#include "assessment/age.h"
#include "app/clock.h"
#include "assessment/currentbaby.h"
#include "app/datamodule.h"
#include "app/messages.h"
#include "app/numfmt.h"
#include "app/query.h"
#include "assessment/visitrecords.h"

using namespace Growth;


AssessmentLogic::AssessmentLogic(QObject *parent) : QObject(parent) {}

void AssessmentLogic::FormCreate()
{
    openBabyList();
    m_visitDate = Clock::today();
    FirstActivation = true;
    emit changed();
}

void AssessmentLogic::openBabyList()
{
    m_babies.clear();
    m_byCode.clear();
    Query q(frmData().ADOConnection1);
    q.setSql(QStringLiteral("select BBCode,BBBigName,BBSmallName,BBBirDay,Gender from BBInFor"));
    if (q.open()) { // a failure leaves the list empty, as the lookups then are
        m_babies.reserve(q.recordCount());
        for (; !q.eof(); q.next()) {
            Baby b;
            b.code = q.asString(QStringLiteral("BBCode"));
            b.bigName = q.asString(QStringLiteral("BBBigName"));
            b.smallName = q.asString(QStringLiteral("BBSmallName"));
            Query::parseStamp(q.value(QStringLiteral("BBBirDay")), &b.birthDate, &b.birthTime);
            b.gender = q.asString(QStringLiteral("Gender"));
            m_byCode.insert(b.code.toLower(), m_babies.size());
            m_babies.append(b);
        }
    }
    emit babiesReset();
}

int AssessmentLogic::babyIndex(const QString &code) const
{
    return m_byCode.value(code.toLower(), -1);
}

const AssessmentLogic::Baby *AssessmentLogic::baby() const
{
    const int i = babyIndex(m_code);
    return i < 0 ? nullptr : &m_babies.at(i);
}

QString AssessmentLogic::cal_BMI() const
{
    double bmi = 0;
    return bmiOf(m_lengthText, m_weightText, &bmi) ? NumFmt::fixed(bmi, 3) : QString();
}

int AssessmentLogic::cal_nl() const
{
    const Baby *b = baby();
    return b ? YearDifference(b->birthDate, m_visitDate) : 0;
}

int AssessmentLogic::cal_day() const
{
    const Baby *b = baby();
    return b ? AgeDays(b->birthDate, m_visitDate) : 0;
}

void AssessmentLogic::calcFields()
{
    CurrentAgeDays = cal_day();
}

void AssessmentLogic::FormActivate()
{
    // The box that LoadVisit itself showed must not load again on its return,
    // or a failing database would bring the box back for ever.
    if (m_skipActivation) {
        m_skipActivation = false;
        return;
    }
    LoadVisit();
}

void AssessmentLogic::LoadVisit()
{
    if (m_loading)
        return;
    m_loading = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_loading};

    Query &tmp = frmData().tmp;
    if (FirstActivation) {
        tmp.close();
        tmp.setSql(QStringLiteral("select BBCode from BBInfor where FirPage='是'"));
        const QString code =
            tmp.open() && !tmp.isEmpty() ? tmp.asString(QStringLiteral("BBCode")) : QString();
        tmp.close();
        adoqr_cpfxBBCodeChange(code);
    }

    const Visits::Found found = Visits::findVisit(tmp, m_code, CurrentAgeDays);
    if (!found.ok) {
        fail(found.error);
        return;
    }
    if (!found.exists) {
        m_results.visible = false;
        emit changed();
        setLength(50);
        setWeight(5);
    } else {
        setLength(found.length);
        setWeight(found.weight);
        m_results.visible = true;
        emit changed();
        Classify(mkLength);
        Classify(mkWeight);
        Classify(mkBmi);
    }
    if (m_code.trimmed().isEmpty()) {
        m_ageText.clear();
        CurrentBaby.AgeDisplay.clear();
        emit changed();
    }
}

void AssessmentLogic::ShowAge()
{
    const Baby *b = baby();
    m_ageText = b ? AgeText(b->birthDate, m_visitDate) : QString();
    CurrentBaby.AgeDisplay = m_ageText;
    emit changed();
}

void AssessmentLogic::adoqr_cpfxBBCodeChange(const QString &code)
{
    m_code = code;
    calcFields();
    const Baby *b = baby();
    CurrentBaby.Code = code;
    CurrentBaby.SmallName = b ? b->smallName : QString();
    CurrentBaby.Sex = b ? b->gender : QString();
    CurrentBaby.Birthday = b ? b->birthday() : QDateTime();
    ShowAge();
    if (!FirstActivation)
        LoadVisit();
    FirstActivation = false;
}

void AssessmentLogic::DateTimePicker1Change(const QDate &date)
{
    m_visitDate = date;
    ShowAge();
    CurrentAgeDays = cal_day();
    LoadVisit();
}

void AssessmentLogic::bsSkinDBSpinEdit7Change(const QString &text)
{
    m_lengthText = text;
    calcFields();
    emit changed();
    // With the other box empty there is nothing to classify yet.
    if (!text.trimmed().isEmpty() && !m_weightText.trimmed().isEmpty()) {
        Classify(mkLength);
        Classify(mkBmi);
    }
}

void AssessmentLogic::bsSkinDBSpinEdit8Change(const QString &text)
{
    m_weightText = text;
    calcFields();
    emit changed();
    if (!text.trimmed().isEmpty() && !m_lengthText.trimmed().isEmpty()) {
        Classify(mkWeight);
        Classify(mkBmi);
    }
}

void AssessmentLogic::setLength(double cm)
{
    bsSkinDBSpinEdit7Change(NumFmt::fixed(qBound(kLengthMin, cm, kLengthMax), 2));
}

void AssessmentLogic::setWeight(double kg)
{
    bsSkinDBSpinEdit8Change(NumFmt::fixed(qBound(kWeightMin, kg, kWeightMax), 2));
}

ClassifyInput AssessmentLogic::classifyInput() const
{
    ClassifyInput in;
    in.lengthText = m_lengthText;
    in.weightText = m_weightText;
    in.babyCode = m_code;
    in.visitDate = m_visitDate;
    if (const Baby *b = baby()) {
        in.sex = b->gender;
        in.birthday = b->birthDate;
    }
    return in;
}

void AssessmentLogic::Classify(MeasureKind kind)
{
    const Classification c = Growth::Classify(frmData().tmp, kind, classifyInput());
    switch (c.status) {
    case Classification::NotANumber:
    case Classification::ZeroLength:
        warn(c.message);
        return;
    case Classification::DatabaseError:
        m_results.LabBMi = c.bmi;
        emit changed();
        fail(c.message);
        return;
    case Classification::OutOfRange:
    case Classification::Done:
        break;
    }
    m_results.LabBMi = c.bmi;
    QString *word = kind == mkLength ? &m_results.Llen : kind == mkWeight ? &m_results.LWei : &m_results.LBmi;
    QString *dev = kind == mkLength ? &m_results.Vlen : kind == mkWeight ? &m_results.VWei : &m_results.VBmi;
    *word = c.word;
    *dev = c.deviation;
    m_results.Ltog = c.overall;
    emit changed();
}

void AssessmentLogic::bsSkinButton6Click()
{
    Visits::VisitInput in;
    in.babyCode = m_code;
    in.visitDate = m_visitDate;
    in.lengthText = m_lengthText;
    in.weightText = m_weightText;
    if (const Baby *b = baby())
        in.birthday = b->birthDate;
    const QString refused = Visits::CheckVisitInput(in);
    if (!refused.isEmpty()) {
        warn(refused);
        return;
    }

    openBabyList();
    const Visits::SaveResult r =
        Visits::SaveVisit(frmData().ADOConnection1, frmData().tmp, in, CurrentAgeDays);
    if (r.status == Visits::SaveResult::NotANumber) {
        warn(r.message);
        return;
    }
    if (r.status == Visits::SaveResult::Saved)
        inform(QString::fromUtf8(Visits::kSaved));
    else
        warn(QString::fromUtf8(Visits::kSaveFailed));
    m_results.visible = true;
    emit changed();
    Classify(mkLength);
    Classify(mkWeight);
    Classify(mkBmi);
}

void AssessmentLogic::bsSkinButton8Click()
{
    if (!ask(QString::fromUtf8(Visits::kConfirmDelete)))
        return;
    if (!Visits::deleteVisit(frmData().tmp, m_code, CurrentAgeDays)) {
        warn(QString::fromUtf8(Visits::kDeleteFailed));
        return;
    }
    inform(QString::fromUtf8(Visits::kDeleted));
    m_results.visible = false;
    emit changed();
}

QString AssessmentLogic::LookupBabyName(const QString &code) const
{
    Query q(frmData().ADOConnection1);
    q.setSql(QStringLiteral("select BBBigName from BBInfor where BBCode=:BBCode"));
    q.setParam(QStringLiteral("BBCode"), code);
    if (!q.open() || q.isEmpty())
        return QString();
    return q.asString(QStringLiteral("BBBigName"));
}

ChartSnapshot AssessmentLogic::FillChartSnapshot() const
{
    ChartSnapshot s;
    s.CPDate = m_visitDate.toString(QStringLiteral("yyyy-MM-dd")); // the picker holds a date only
    s.BBName = LookupBabyName(m_code);
    const Baby *b = baby();
    s.BBSName = b ? b->smallName : QString();
    s.BBArge = m_ageText;
    s.BBSex = b ? b->gender : QString();
    s.BBDay = b ? QString::number(cal_day()) : QString();
    double length = 0, weight = 0, bmi = 0;
    if (parseMeasure(m_lengthText, &length))
        s.BBLen = NumFmt::general(length);
    if (parseMeasure(m_weightText, &weight))
        s.BBWei = NumFmt::general(weight);
    if (bmiOf(m_lengthText, m_weightText, &bmi))
        s.BBBmi = NumFmt::fixed(bmi, 2);
    s.LLen = m_results.Llen;
    s.LWei = m_results.LWei;
    s.LBmi = m_results.LBmi;
    s.LTog = m_results.Ltog;
    s.VLen = m_results.Vlen;
    s.VWei = m_results.VWei;
    s.VBmi = m_results.VBmi;
    return s;
}

void AssessmentLogic::beforeBox()
{
    emit changed();
    if (m_loading)
        m_skipActivation = true;
}

void AssessmentLogic::warn(const QString &text)
{
    beforeBox();
    Messages::get().warning(text);
}

void AssessmentLogic::inform(const QString &text)
{
    beforeBox();
    Messages::get().information(text);
}

void AssessmentLogic::fail(const QString &text)
{
    beforeBox();
    Messages::get().error(text);
}

bool AssessmentLogic::ask(const QString &text)
{
    beforeBox();
    return Messages::get().confirm(text);
}
