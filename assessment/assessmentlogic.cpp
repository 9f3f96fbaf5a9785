#include "assessment/assessmentlogic.h"

#include "assessment/age.h"
#include "assessment/visitrecords.h"
#include "assessment/whoindicators.h"
#include "assessment/zscore.h"
#include "core/clock.h"
#include "core/numfmt.h"
#include "db/conflict.h"

using namespace Growth;

namespace {
// What a day without a visit puts into the boxes.
constexpr double kDefaultLength = 50;
constexpr double kDefaultWeight = 5;

// A row of an indicator by z-score: its word, the deviation of the value
// from the nearer ±2 SD line beyond them or from the median between them
// (as the other rows give theirs), the z-score and percentile.
AssessmentLogic::MeasureResult indicatorRow(const IndicatorResult &r, const Lms &lms, double value,
                                            MeasureKind unit)
{
    AssessmentLogic::MeasureResult row;
    row.word = r.word;
    if (r.status != IndicatorResult::Done) {
        row.state = r.word.isEmpty() ? ResultState::None : ResultState::OutOfRange;
        return row;
    }
    const double z = r.reportedZ;
    const double deviation = z > 2    ? value - lmsValue(lms, 2)
                             : z < -2 ? value - lmsValue(lms, -2)
                                      : value - lms.M;
    row.deviation = deviationText(unit, deviation);
    row.z = zText(r.z);
    row.percentile = percentileText(r.z);
    row.state = r.word == QString::fromUtf8(kNormal) ? ResultState::Normal : ResultState::NotNormal;
    if (std::fabs(z) > 3)
        row.zState = row.state;
    return row;
}
} // namespace

const char *const AssessmentLogic::kNoMeasures = "请输入宝宝的身长和体重！";
const char *const AssessmentLogic::kLengthStillDefault = "[身长]仍是默认值50，确定保存吗？";
const char *const AssessmentLogic::kWeightStillDefault = "[体重]仍是默认值5，确定保存吗？";
const char *const AssessmentLogic::kConfirmChangeBaby = "输入的身长和体重还没有保存，确定换成另一个宝宝吗？";

AssessmentLogic::AssessmentLogic(Connection &c, ReferenceLines &lines, Session &session, QObject *parent)
    : QObject(parent), m_conn(c), m_lines(lines), m_session(session), m_babyStore(c), m_visits(c)
{
}

void AssessmentLogic::open()
{
    m_visitDate = Clock::today();
    firstActivation = true;
    emit changed();
}

void AssessmentLogic::readChosenBaby()
{
    m_baby.reset();
    if (m_code.trimmed().isEmpty())
        return;
    BabySummary s;
    bool found = false;
    QString error;
    // A failed read leaves no baby, as a code not in the register does.
    if (m_babyStore.find(m_code, &s, &found, &error) && found)
        m_baby = Baby{s};
}

const AssessmentLogic::Baby *AssessmentLogic::baby() const
{
    return m_baby ? &*m_baby : nullptr;
}

QString AssessmentLogic::storedBmiText() const
{
    double bmi = 0;
    return bmiOf(m_lengthText, m_weightText, &bmi) ? NumFmt::fixed(bmi, 3) : QString();
}

int AssessmentLogic::ageYears() const
{
    const Baby *b = baby();
    return b ? YearDifference(b->birthDate, m_visitDate) : 0;
}

int AssessmentLogic::ageDays() const
{
    const Baby *b = baby();
    return b ? AgeDays(b->birthDate, m_visitDate) : 0;
}

void AssessmentLogic::calcFields()
{
    currentAgeDays = ageDays();
}

void AssessmentLogic::activated(Outcome &out)
{
    // The box that loadVisit itself showed must not load again on its return,
    // or a failing database would bring the box back for ever.
    if (m_skipActivation) {
        m_skipActivation = false;
        return;
    }
    loadVisit(out);
}

void AssessmentLogic::loadVisit(Outcome &out)
{
    if (m_loading)
        return;
    m_loading = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_loading};

    if (firstActivation) {
        BabySummary front;
        bool found = false;
        QString error;
        chooseBaby(out, m_babyStore.frontPage(&front, &found, &error) && found ? front.code : QString());
    }

    const Visits::Found found = m_visits.find(m_code, currentAgeDays);
    if (!found.ok) {
        m_seen = SeenVisit();
        fail(out, found.error);
        return;
    }
    m_seen = SeenVisit{true, m_code, currentAgeDays, found.row};
    // Both boxes change before anything is classified, so a text the
    // operator left in one box is not checked again against the other's new
    // value; the hidden labels of a day without a visit are classified too.
    m_results.visible = found.exists;
    m_headText = found.exists && found.head > 0 ? NumFmt::fixed(found.head, 2) : QString();
    m_headPending = false;
    m_position = Visits::shownPosition(found.exists ? found.position : Position::NotRecorded, knownAge());
    if (!found.exists)
        setMeasures(out, kDefaultLength, kDefaultWeight);
    else
        setMeasures(out, found.length, found.weight);
    // A stored visit counts as entered: saving it again unchanged is allowed.
    m_lengthDefault = m_weightDefault = !found.exists;
    m_unsaved = false;
    if (m_code.trimmed().isEmpty()) {
        m_ageText.clear();
        m_session.currentBaby.ageDisplay.clear();
        emit changed();
    }
}

void AssessmentLogic::showAge()
{
    const Baby *b = baby();
    m_ageText = b ? AgeText(b->birthDate, m_visitDate) : QString();
    m_session.currentBaby.ageDisplay = m_ageText;
    emit changed();
}

void AssessmentLogic::chooseBaby(Outcome &out, const QString &code)
{
    m_code = code;
    readChosenBaby();
    calcFields();
    const Baby *b = baby();
    CurrentBabyRecord &current = m_session.currentBaby;
    current.code = code;
    current.smallName = b ? b->smallName : QString();
    current.sex = b ? b->gender : QString();
    current.birthday = b ? b->birthday() : QDateTime();
    showAge();
    if (!firstActivation)
        loadVisit(out);
    firstActivation = false;
}

void AssessmentLogic::babyChosen(Outcome &out, const QString &code)
{
    if (code.compare(m_code, Qt::CaseInsensitive) == 0)
        return;
    if (!firstActivation && m_unsaved) {
        const std::optional<bool> change = askKeepingInput(out, QString::fromUtf8(kConfirmChangeBaby));
        if (!change || !*change) {
            emit changed(); // the chooser shows the baby kept
            return;
        }
    }
    chooseBaby(out, code);
}

void AssessmentLogic::visitDateChanged(Outcome &out, const QDate &date)
{
    m_visitDate = date;
    showAge();
    currentAgeDays = ageDays();
    loadVisit(out);
}

void AssessmentLogic::lengthEdited(Outcome &out, const QString &text)
{
    m_lengthText = text;
    m_lengthDefault = false;
    m_unsaved = true;
    m_lengthPending = isNumberBeginning(text);
    calcFields();
    emit changed();
    if (!m_lengthPending)
        classifyEdited(out, mkLength);
}

void AssessmentLogic::weightEdited(Outcome &out, const QString &text)
{
    m_weightText = text;
    m_weightDefault = false;
    m_unsaved = true;
    m_weightPending = isNumberBeginning(text);
    calcFields();
    emit changed();
    if (!m_weightPending)
        classifyEdited(out, mkWeight);
}

void AssessmentLogic::lengthFinished(Outcome &out)
{
    if (!m_lengthPending)
        return;
    m_lengthPending = false;
    classifyEdited(out, mkLength);
}

void AssessmentLogic::weightFinished(Outcome &out)
{
    if (!m_weightPending)
        return;
    m_weightPending = false;
    classifyEdited(out, mkWeight);
}

void AssessmentLogic::headEdited(Outcome &out, const QString &text)
{
    m_headText = text;
    m_unsaved = true;
    m_headPending = isNumberBeginning(text);
    emit changed();
    if (!m_headPending)
        assessMore(out);
}

void AssessmentLogic::headFinished(Outcome &out)
{
    if (!m_headPending)
        return;
    m_headPending = false;
    assessMore(out);
}

void AssessmentLogic::positionChosen(Outcome &out, Position position)
{
    if (position == m_position || position == Position::NotRecorded)
        return;
    m_position = position;
    m_unsaved = true;
    emit changed();
    if (m_lengthText.trimmed().isEmpty() || m_weightText.trimmed().isEmpty())
        return;
    if (classify(out, mkLength) && classify(out, mkBmi))
        assessMore(out);
}

std::optional<int> AssessmentLogic::knownAge() const
{
    const Baby *b = baby();
    if (!b || !b->birthDate.isValid() || !m_visitDate.isValid())
        return std::nullopt;
    return ageDays();
}

bool AssessmentLogic::assessMore(Outcome &out)
{
    Measurement m;
    m.ageDays = knownAge();
    m.position = m_position;
    double v = 0;
    if (parseMeasure(m_lengthText, &v) && v > 0)
        m.lengthCm = v;
    if (parseMeasure(m_weightText, &v) && v > 0)
        m.weightKg = v;
    const bool headGiven = !m_headText.trimmed().isEmpty();
    if (headGiven && !m_headPending) {
        if (!parseMeasure(m_headText, &v)) {
            m_results.head = MeasureResult();
            warn(out, QString::fromUtf8(Visits::kHeadNotANumber));
            return false;
        }
        m.headCm = v;
    }
    const Baby *b = baby();
    if (!b) {
        // No baby, no sex or age to compare with.
        const MeasureResult outside{QString::fromUtf8(kOutOfRange), {}, {}, {}, ResultState::OutOfRange, {}};
        m_results.weightForLength = outside;
        m_results.head = headGiven ? outside : MeasureResult();
        emit changed();
        return true;
    }
    const ReferenceQuery::Sex sex = ReferenceQuery::sexOf(b->gender);
    const LmsTable *forLength = nullptr, *forHeight = nullptr, *head = nullptr;
    QString error;
    if (!m_lines.table(sex, ReferenceLines::Table::WeightForLength, &forLength, &error) ||
        !m_lines.table(sex, ReferenceLines::Table::WeightForHeight, &forHeight, &error) ||
        !m_lines.table(sex, ReferenceLines::Table::HeadForAge, &head, &error)) {
        fail(out, error);
        return false;
    }
    const IndicatorResult w = weightForLength(m, *forLength, *forHeight);
    const LmsTable &byLength = w.table == WeightTable::ForHeight ? *forHeight : *forLength;
    m_results.weightForLength =
        indicatorRow(w, byLength.at(lengthKey(correctedLength(m.lengthCm, m.position, m.ageDays))).lms,
                     m.weightKg, mkWeight);
    if (headGiven && !m_headPending) {
        const IndicatorResult h = headForAge(m, *head);
        m_results.head = indicatorRow(h, m.ageDays ? head->at(*m.ageDays).lms : Lms(), m.headCm, mkLength);
    } else if (!headGiven) {
        // Optional: the row says so rather than standing empty.
        m_results.head =
            MeasureResult{QString::fromUtf8(Visits::kNotMeasured), {}, {}, {}, ResultState::None, {}};
    } else {
        m_results.head = MeasureResult();
    }
    emit changed();
    return true;
}

void AssessmentLogic::classifyEdited(Outcome &out, MeasureKind kind)
{
    // With either box empty there is nothing to classify yet, and no BMI
    // to show (the last one would belong to values no longer there).
    if (m_lengthText.trimmed().isEmpty() || m_weightText.trimmed().isEmpty()) {
        if (!m_results.bmi.isEmpty()) {
            m_results.bmi.clear();
            emit changed();
        }
        return;
    }
    if (classify(out, kind) && classify(out, mkBmi))
        assessMore(out);
}

void AssessmentLogic::setMeasures(Outcome &out, double cm, double kg)
{
    m_lengthText = Visits::lengthBoxText(cm);
    m_weightText = Visits::weightBoxText(kg);
    m_lengthPending = m_weightPending = false;
    calcFields();
    emit changed();
    if (classify(out, mkLength) && classify(out, mkWeight) && classify(out, mkBmi))
        assessMore(out);
}

ClassifyInput AssessmentLogic::classifyInput() const
{
    ClassifyInput in;
    in.lengthText = m_lengthText;
    in.weightText = m_weightText;
    in.visitDate = m_visitDate;
    in.position = m_position;
    if (const Baby *b = baby()) {
        in.sex = b->gender;
        in.birthday = b->birthDate;
    }
    return in;
}

bool AssessmentLogic::classify(Outcome &out, MeasureKind kind)
{
    const Classification c = Growth::Classify(m_lines, m_session.measures, kind, classifyInput());
    switch (c.status) {
    case Classification::NotANumber:
    case Classification::ZeroLength:
        warn(out, c.message);
        return false;
    case Classification::DatabaseError:
        m_results.bmi = c.bmi;
        emit changed();
        fail(out, c.message);
        return false;
    case Classification::OutOfRange:
    case Classification::Done:
        break;
    }
    m_results.bmi = c.bmi;
    m_results.of(kind) = MeasureResult{c.word, c.deviation, c.zText, c.percentileText, c.state, c.zState};
    m_results.overallWord = c.overall;
    m_results.overallState = c.overallState;
    emit changed();
    return true;
}

void AssessmentLogic::saveVisit(Outcome &out)
{
    // The save checks the texts as they stand and says what is wrong.
    m_lengthPending = m_weightPending = m_headPending = false;
    Visits::VisitInput in;
    in.babyCode = m_code;
    in.visitDate = m_visitDate;
    in.lengthText = m_lengthText;
    in.weightText = m_weightText;
    in.headText = m_headText;
    in.position = m_position;
    if (const Baby *b = baby())
        in.birthday = b->birthDate;
    const QString refused = Visits::CheckVisitInput(in);
    if (!refused.isEmpty()) {
        warn(out, refused);
        return;
    }
    // The defaults of a day without a visit are no measurement.
    if (m_lengthDefault && m_weightDefault) {
        warn(out, QString::fromUtf8(kNoMeasures));
        return;
    }
    for (const auto &[stillDefault, question] :
         {std::pair{m_lengthDefault, kLengthStillDefault}, std::pair{m_weightDefault, kWeightStillDefault}}) {
        if (!stillDefault)
            continue;
        const std::optional<bool> save = askKeepingInput(out, QString::fromUtf8(question));
        if (!save || !*save)
            return;
    }

    // A visit another workstation changed since this window read it is not
    // overwritten without a question: OK writes this window's values over
    // it, Cancel puts the stored visit into the boxes instead.
    const bool seen = m_seen.known && m_seen.code == m_code && m_seen.day == currentAgeDays;
    Visits::SaveResult r = m_visits.save(in, currentAgeDays, seen ? &m_seen.row : nullptr);
    if (r.status == Visits::SaveResult::Changed) {
        const std::optional<bool> overwrite = askKeepingInput(out, Conflict::changedElsewhere());
        if (!overwrite)
            return;
        if (!*overwrite) {
            readChosenBaby();
            loadVisit(out);
            return;
        }
        r = m_visits.save(in, currentAgeDays);
    }
    if (r.status == Visits::SaveResult::NotANumber) {
        warn(out, r.message);
        return;
    }
    if (r.status != Visits::SaveResult::Saved) {
        // Nothing was written, so nothing is read again: the baby and the
        // results stay as the boxes' values gave them (a read would fail as
        // the save did, and leave no baby). Coming back from this box keeps
        // what was typed: reloading would put the stored visit into the
        // boxes, and a retry would save that.
        m_results.visible = true;
        beforeBox();
        m_skipActivation = true;
        // A lost connection is told as the other commands tell it.
        if (r.lost)
            out.error(Visits::saveFailedText(r));
        else
            out.warning(Visits::saveFailedText(r));
        return;
    }
    // The baby is read again (another workstation may have changed it); the
    // chooser reads its list whenever it opens.
    readChosenBaby();
    m_lengthDefault = m_weightDefault = m_unsaved = false;
    m_seen = SeenVisit{true, m_code, currentAgeDays, r.row};
    inform(out, QString::fromUtf8(Visits::kSaved));
    m_results.visible = true;
    emit changed();
    classify(out, mkLength);
    classify(out, mkWeight);
    classify(out, mkBmi);
    assessMore(out);
}

void AssessmentLogic::deleteVisit(Outcome &out)
{
    const std::optional<bool> sure = ask(out, QString::fromUtf8(Visits::kConfirmDelete));
    if (!sure || !*sure)
        return;
    if (!m_visits.remove(m_code, currentAgeDays)) {
        warn(out, QString::fromUtf8(Visits::kDeleteFailed));
        return;
    }
    if (m_seen.known && m_seen.code == m_code && m_seen.day == currentAgeDays)
        m_seen.row = Visits::Stored();
    inform(out, QString::fromUtf8(Visits::kDeleted));
    m_results.visible = false;
    emit changed();
}

ChartSnapshot AssessmentLogic::chartSnapshot() const
{
    ChartSnapshot s;
    s.visitDate = m_visitDate.toString(QStringLiteral("yyyy-MM-dd")); // the picker holds a date only
    const Baby *b = baby();
    s.name = b ? b->bigName : QString();
    s.petName = b ? b->smallName : QString();
    s.ageText = m_ageText;
    s.gender = b ? b->gender : QString();
    s.ageDays = b ? QString::number(ageDays()) : QString();
    double length = 0, weight = 0;
    if (parseMeasure(m_lengthText, &length))
        s.length = NumFmt::general(length);
    if (parseMeasure(m_weightText, &weight))
        s.weight = NumFmt::general(weight);
    s.bmi = bmiText(m_lengthText, m_weightText);
    const Results &r = m_results;
    s.lengthWord = r.length.word;
    s.weightWord = r.weight.word;
    s.bmiWord = r.bmiForAge.word;
    s.overallWord = r.overallWord;
    s.lengthDeviation = r.length.deviation;
    s.weightDeviation = r.weight.deviation;
    s.bmiDeviation = r.bmiForAge.deviation;
    s.lengthZ = r.length.z;
    s.weightZ = r.weight.z;
    s.bmiZ = r.bmiForAge.z;
    s.lengthPercentile = r.length.percentile;
    s.weightPercentile = r.weight.percentile;
    s.bmiPercentile = r.bmiForAge.percentile;
    s.position = QString::fromUtf8(m_position == Position::Standing ? Visits::kStanding : Visits::kLying);
    double head = 0;
    if (parseMeasure(m_headText, &head) && head > 0)
        s.head = NumFmt::general(head);
    s.wflWord = r.weightForLength.word;
    s.wflDeviation = r.weightForLength.deviation;
    s.wflZ = r.weightForLength.z;
    s.wflPercentile = r.weightForLength.percentile;
    s.headWord = r.head.word;
    s.headDeviation = r.head.deviation;
    s.headZ = r.head.z;
    s.headPercentile = r.head.percentile;
    return s;
}

void AssessmentLogic::beforeBox()
{
    emit changed();
    if (m_loading)
        m_skipActivation = true;
}

void AssessmentLogic::warn(Outcome &out, const QString &text)
{
    beforeBox();
    // Coming back from a warning keeps what was typed: reading the visit
    // again would put the stored values (or the day's defaults) into the
    // boxes, and the operator's typing would be gone.
    m_skipActivation = true;
    out.warning(text);
}

void AssessmentLogic::inform(Outcome &out, const QString &text)
{
    beforeBox();
    out.information(text);
}

void AssessmentLogic::fail(Outcome &out, const QString &text)
{
    beforeBox();
    out.error(text);
}

std::optional<bool> AssessmentLogic::ask(Outcome &out, const QString &text)
{
    const std::optional<bool> answer = out.confirm(text);
    if (!answer)
        beforeBox(); // the question shows once this returns
    return answer;
}

std::optional<bool> AssessmentLogic::askKeepingInput(Outcome &out, const QString &text)
{
    const std::optional<bool> answer = out.confirm(text);
    if (!answer) {
        // Coming back from the question must not load the stored visit over
        // what was entered. Once answered the box is gone: after OK the work
        // goes on and reloads as it does anyway, after Cancel nothing reloads.
        beforeBox();
        m_skipActivation = true;
    }
    return answer;
}
