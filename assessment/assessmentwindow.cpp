/*
 * Builds the assessment dialog in code, passes what the operator does to AssessmentLogic and
 * repaints from the state the logic holds. An edit, a pick or a button press goes through run()
 * into a method of the logic; its changed signal leads back to sync(), which copies dates, texts
 * and results into the controls. While sync() writes, m_syncing keeps the edit handlers from
 * sending those values back as if they were typed. Signals are connected before finishSetUp()
 * opens the logic and the scale, and the destructor cuts the boxes off and removes the chooser
 * while both still exist.
 */
#include "assessment/assessmentwindow.h"

#include "app/ui/datebox.h"
#include "app/ui/enterfocus.h"
#include "app/ui/look.h"
#include "app/ui/tell.h"
#include "assessment/assessmentwindows.h"
#include "assessment/babychooser.h"
#include "assessment/numberbox.h"
#include "assessment/visitrecords.h"
#include "db/sqlstatement.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Gives the word that sync() hands to Look::setResultState() as a label's state. None leaves the
// switch and gets the return at the end; with no default case, a compiler that warns about
// switches can point out a state added later.
const char *resultName(Growth::ResultState s)
{
    switch (s) {
    case Growth::ResultState::Normal:
        return "normal";
    case Growth::ResultState::NotNormal:
        return "abnormal";
    case Growth::ResultState::OutOfRange:
        return "outside";
    case Growth::ResultState::None:
        break;
    }
    return "";
}

// The text arrives as plain char and is decoded as UTF-8, so this source has to stay in that
// encoding for the Chinese captions to come out right.
QLabel *caption(const char *text, QWidget *parent)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Makes an empty framed label for sync() to fill. The object name lets a style sheet or
// findChild() reach it; the width of 90 is a starting value that some labels change further down.
QLabel *value(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(90);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

} // namespace

// The messages are kept by reference, so they must outlive the window. The logic is ready before
// the body runs, but no control exists yet; that is why opening it waits for finishSetUp() at the
// end.
AssessmentWindow::AssessmentWindow(Connection &c, ReferenceLines &lines, Session &session, Messages &messages,
                                   QWidget *parent)
    : QDialog(parent), m_messages(messages), m_logic(c, lines, session)
{
    setWindowTitle(QStringLiteral("测评分析"));
    setObjectName(QStringLiteral("assessmentWindow"));

    // Top: the two logo labels and the scale's port button.
    auto *logo1 = new QLabel(QStringLiteral("朗  瑞"), this);
    auto *logo2 = new QLabel(QStringLiteral("LANGRUI"), this);
    // This caption is a first value: finishSetUp() replaces it with the scale reader's own, and
    // captionChanged keeps it current after that.
    scaleButton = EnterMovesFocus::button(QStringLiteral("开串口"), QStringLiteral("scaleButton"), this);
    scaleButton->setFont(QFont(QStringLiteral("宋体"), 9));
    auto *top = new QHBoxLayout;
    top->addWidget(logo1);
    top->addWidget(logo2);
    top->addStretch();
    top->addWidget(scaleButton);

    // Row 1: visit date, birthday, length, weight, BMI, save, delete.
    visitDate = new DateBox(m_messages, this);
    visitDate->setObjectName(QStringLiteral("visitDate"));
    birthdayText = value(this, QStringLiteral("birthdayText"));
    lengthBox = new NumberBox(this);
    lengthBox->setObjectName(QStringLiteral("lengthBox"));
    lengthBox->setRange(Visits::kLengthMin, Visits::kLengthMax);
    weightBox = new NumberBox(this);
    weightBox->setObjectName(QStringLiteral("weightBox"));
    weightBox->setRange(Visits::kWeightMin, Visits::kWeightMax);
    headBox = new NumberBox(this);
    headBox->setObjectName(QStringLiteral("headBox"));
    headBox->setRange(Visits::kHeadMin, Visits::kHeadMax);
    positionBox = new QComboBox(this);
    positionBox->setObjectName(QStringLiteral("positionBox"));
    // Each item carries its Growth::Position as data. The handler reads the data back and sync()
    // looks it up with findData(), so neither depends on the order of the items.
    positionBox->addItem(QString::fromUtf8(Visits::kLying), int(Growth::Position::Lying));
    positionBox->addItem(QString::fromUtf8(Visits::kStanding), int(Growth::Position::Standing));
    positionBox->setToolTip(QStringLiteral("身长的测量姿势：两岁前卧位，两岁起立位"));
    bmiText = value(this, QStringLiteral("bmiText"));
    saveButton = EnterMovesFocus::button(QStringLiteral("保存"), QStringLiteral("saveButton"), this);
    deleteButton = EnterMovesFocus::button(QStringLiteral("删除"), QStringLiteral("deleteButton"), this);

    auto *row1 = new QGridLayout;
    row1->addWidget(caption("访问日期", this), 0, 0);
    row1->addWidget(visitDate, 0, 1);
    row1->addWidget(caption("宝宝生日", this), 0, 2);
    row1->addWidget(birthdayText, 0, 3);
    row1->addWidget(caption("身长/身高(cm)", this), 0, 4);
    auto *length = new QHBoxLayout;
    length->addWidget(lengthBox, 1);
    length->addWidget(positionBox);
    row1->addLayout(length, 0, 5);
    row1->addWidget(caption("体重(kg)", this), 0, 6);
    row1->addWidget(weightBox, 0, 7);
    row1->addWidget(caption("BMI(Kg/㎡)", this), 0, 8);
    row1->addWidget(bmiText, 0, 9);
    row1->addWidget(saveButton, 0, 10);
    row1->addWidget(deleteButton, 0, 11);

    // Row 2: the baby chooser, pet name, sex, age.
    babyChooser = new BabyChooser(this);
    babyChooser->setObjectName(QStringLiteral("babyChooser"));
    // The window is the parent, yet the destructor deletes the model itself, because children are
    // otherwise destroyed after the members, and so after the logic.
    m_babyModel = new BabyListModel(c, this);
    babyChooser->setBabies(m_babyModel);
    // The chosen baby's code beside its name: two babies of one name differ there.
    babyCodeText = new QLabel(this);
    babyCodeText->setObjectName(QStringLiteral("babyCodeText"));
    babyCodeText->setToolTip(QStringLiteral("宝宝编号"));
    smallNameText = value(this, QStringLiteral("smallNameText"));
    genderText = value(this, QStringLiteral("genderText"));
    ageText = value(this, QStringLiteral("ageText"));
    // Overrides the 90 set by value(), as the age needs more room.
    ageText->setMinimumWidth(180);

    auto *row2 = new QGridLayout;
    row2->addWidget(caption("宝宝姓名", this), 0, 0);
    auto *chooser = new QHBoxLayout;
    chooser->addWidget(babyChooser, 1);
    chooser->addWidget(babyCodeText);
    row2->addLayout(chooser, 0, 1);
    row2->addWidget(caption("乳名", this), 0, 2);
    row2->addWidget(smallNameText, 0, 3);
    row2->addWidget(caption("性别", this), 0, 4);
    row2->addWidget(genderText, 0, 5);
    // Head circumference (optional) on this row, so that the window keeps to
    // the width of the smallest screen.
    row2->addWidget(caption("头围(cm)", this), 0, 6);
    row2->addWidget(headBox, 0, 7);
    row2->addWidget(caption("年龄", this), 0, 8);
    row2->addWidget(ageText, 0, 9);
    row2->setColumnStretch(9, 1);

    // Results: word, deviation and a curve button per measure, then the overall word.
    lengthWord = value(this, QStringLiteral("lengthWord"));
    lengthDeviation = value(this, QStringLiteral("lengthDeviation"));
    weightWord = value(this, QStringLiteral("weightWord"));
    weightDeviation = value(this, QStringLiteral("weightDeviation"));
    bmiWord = value(this, QStringLiteral("bmiWord"));
    bmiDeviation = value(this, QStringLiteral("bmiDeviation"));
    overallWord = value(this, QStringLiteral("overallWord"));
    lengthZ = value(this, QStringLiteral("lengthZ"));
    lengthPercentile = value(this, QStringLiteral("lengthPercentile"));
    weightZ = value(this, QStringLiteral("weightZ"));
    weightPercentile = value(this, QStringLiteral("weightPercentile"));
    bmiZ = value(this, QStringLiteral("bmiZ"));
    bmiPercentile = value(this, QStringLiteral("bmiPercentile"));
    wflWord = value(this, QStringLiteral("wflWord"));
    wflDeviation = value(this, QStringLiteral("wflDeviation"));
    wflZ = value(this, QStringLiteral("wflZ"));
    wflPercentile = value(this, QStringLiteral("wflPercentile"));
    headWord = value(this, QStringLiteral("headWord"));
    headDeviation = value(this, QStringLiteral("headDeviation"));
    headZ = value(this, QStringLiteral("headZ"));
    headPercentile = value(this, QStringLiteral("headPercentile"));
    // The number columns get 70 instead of 90 and align right, so that figures of different length
    // line up at their last digit.
    for (QLabel *label : {lengthZ, lengthPercentile, weightZ, weightPercentile, bmiZ, bmiPercentile, wflZ,
                          wflPercentile, headZ, headPercentile}) {
        label->setMinimumWidth(70);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Hidden results keep their room, so the curve buttons do not move when they show.
    for (QLabel *label : resultLabels()) {
        QSizePolicy p = label->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        label->setSizePolicy(p);
    }
    lengthCurveButton =
        EnterMovesFocus::button(QStringLiteral("生长发育曲线"), QStringLiteral("lengthCurveButton"), this);
    weightCurveButton =
        EnterMovesFocus::button(QStringLiteral("生长发育曲线"), QStringLiteral("weightCurveButton"), this);
    bmiCurveButton =
        EnterMovesFocus::button(QStringLiteral("生长发育曲线"), QStringLiteral("bmiCurveButton"), this);
    overallCurveButton =
        EnterMovesFocus::button(QStringLiteral("生长发育曲线"), QStringLiteral("overallCurveButton"), this);
    wflCurveButton =
        EnterMovesFocus::button(QStringLiteral("生长发育曲线"), QStringLiteral("wflCurveButton"), this);
    headCurveButton =
        EnterMovesFocus::button(QStringLiteral("生长发育曲线"), QStringLiteral("headCurveButton"), this);

    // Column 0 holds the captions and column 3 the curve buttons, which have no heading; z-score
    // and percentile follow in columns 4 and 5.
    auto *results = new QGridLayout;
    results->addWidget(new QLabel(QStringLiteral("发育情况"), this), 0, 1);
    results->addWidget(new QLabel(QStringLiteral("偏差值"), this), 0, 2);
    results->addWidget(new QLabel(QStringLiteral("Z值"), this), 0, 4);
    results->addWidget(new QLabel(QStringLiteral("百分位"), this), 0, 5);
    results->addWidget(caption("身长--年龄", this), 1, 0);
    results->addWidget(lengthWord, 1, 1);
    results->addWidget(lengthDeviation, 1, 2);
    results->addWidget(lengthCurveButton, 1, 3);
    results->addWidget(lengthZ, 1, 4);
    results->addWidget(lengthPercentile, 1, 5);
    results->addWidget(caption("体重--年龄", this), 2, 0);
    results->addWidget(weightWord, 2, 1);
    results->addWidget(weightDeviation, 2, 2);
    results->addWidget(weightCurveButton, 2, 3);
    results->addWidget(weightZ, 2, 4);
    results->addWidget(weightPercentile, 2, 5);
    results->addWidget(caption("BMI--年龄", this), 3, 0);
    results->addWidget(bmiWord, 3, 1);
    results->addWidget(bmiDeviation, 3, 2);
    results->addWidget(bmiCurveButton, 3, 3);
    results->addWidget(bmiZ, 3, 4);
    results->addWidget(bmiPercentile, 3, 5);
    // The overall row has a word and a button but no deviation, z-score or percentile, so columns
    // 2, 4 and 5 stay empty here and sync() sets its word apart from the other rows.
    results->addWidget(caption("综合发育指标", this), 4, 0);
    results->addWidget(overallWord, 4, 1);
    results->addWidget(overallCurveButton, 4, 3);
    // Beyond the overall word's three measures.
    results->addWidget(caption("体重-身长", this), 5, 0);
    results->addWidget(wflWord, 5, 1);
    results->addWidget(wflDeviation, 5, 2);
    results->addWidget(wflCurveButton, 5, 3);
    results->addWidget(wflZ, 5, 4);
    results->addWidget(wflPercentile, 5, 5);
    results->addWidget(caption("头围--年龄", this), 6, 0);
    results->addWidget(headWord, 6, 1);
    results->addWidget(headDeviation, 6, 2);
    results->addWidget(headCurveButton, 6, 3);
    results->addWidget(headZ, 6, 4);
    results->addWidget(headPercentile, 6, 5);
    // Column 6 is empty and takes the spare width, which keeps the result columns together at the
    // left.
    results->setColumnStretch(6, 1);

    closeButton = EnterMovesFocus::button(QStringLiteral("关闭"), QStringLiteral("closeButton"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addLayout(results);
    layout->addStretch();
    layout->addLayout(bottom);

    // Tab order: the baby first, so that values are typed for a chosen baby,
    // then as on the screen: the date, length and its position, weight, head
    // circumference, "保存", the curve buttons row by row, "删除", and "关闭"
    // last; the port button at the top comes round before the baby.
    const QList<QWidget *> order{scaleButton,       babyChooser,       visitDate,      lengthBox,
                                 positionBox,       weightBox,         headBox,        saveButton,
                                 lengthCurveButton, weightCurveButton, bmiCurveButton, overallCurveButton,
                                 wflCurveButton,    headCurveButton,   deleteButton,   closeButton};
    // setTabOrder() links two widgets at a time, so the list is joined pair by pair. With 16
    // widgets i runs from 0 to 14, and the last call links deleteButton to closeButton. A control
    // added to the window needs its place in the list.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    EnterMovesFocus::install({lengthBox, weightBox, headBox, babyChooser});
    EnterMovesFocus::passBy(positionBox); // follows the age; Enter goes from the length to the weight

    // The logic drives what is shown; the controls feed it what the operator does.
    connect(&m_logic, &AssessmentLogic::changed, this, &AssessmentWindow::sync);
    // dateChanged also fires when sync() calls setDate(). Without the test of m_syncing, a date
    // coming from the logic would return to it as a new choice by the operator.
    connect(visitDate, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_syncing)
            run([this, d](Outcome &o) { m_logic.visitDateChanged(o, d); });
    });
    // The text goes to the logic at each change, not just at the end of typing; the end is handled
    // apart, through finishTyping(). The length, weight and head boxes all work in this way.
    connect(lengthBox, &NumberBox::editTextChanged, this, [this](const QString &t) {
        if (!m_syncing)
            run([this, t](Outcome &o) { m_logic.lengthEdited(o, t); });
    });
    connect(weightBox, &NumberBox::editTextChanged, this, [this](const QString &t) {
        if (!m_syncing)
            run([this, t](Outcome &o) { m_logic.weightEdited(o, t); });
    });
    connect(headBox, &NumberBox::editTextChanged, this, [this](const QString &t) {
        if (!m_syncing)
            run([this, t](Outcome &o) { m_logic.headEdited(o, t); });
    });
    connect(headBox, &NumberBox::editingFinished, this,
            [this] { finishTyping(&AssessmentLogic::headFinished); });
    // activated is sent for a choice by the user and not for setCurrentIndex(), so this handler
    // can do without the m_syncing test. qOverload picks the int form where the signal has more
    // than one.
    connect(positionBox, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const auto p = Growth::Position(positionBox->itemData(index).toInt());
        run([this, p](Outcome &o) { m_logic.positionChosen(o, p); });
    });
    connect(lengthBox, &NumberBox::editingFinished, this,
            [this] { finishTyping(&AssessmentLogic::lengthFinished); });
    connect(weightBox, &NumberBox::editingFinished, this,
            [this] { finishTyping(&AssessmentLogic::weightFinished); });
    // sync() calls showBaby() on the chooser; the guard keeps a signal raised by that from
    // counting as a pick.
    connect(babyChooser, &BabyChooser::babyPicked, this, [this](const QString &code) {
        if (!m_syncing)
            run([this, code](Outcome &o) { m_logic.babyChosen(o, code); });
    });
    connect(saveButton, &QPushButton::clicked, this,
            [this] { run([this](Outcome &o) { m_logic.saveVisit(o); }); });
    connect(deleteButton, &QPushButton::clicked, this,
            [this] { run([this](Outcome &o) { m_logic.deleteVisit(o); }); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // The numbers 0 to 5 are cast to Assessment::ChartButton in onCurveButtonClicked(), so they
    // must follow the order of that enum: 0 is Length, 3 is Overall, 5 is Head.
    connect(lengthCurveButton, &QPushButton::clicked, this, [this] { onCurveButtonClicked(0); });
    connect(weightCurveButton, &QPushButton::clicked, this, [this] { onCurveButtonClicked(1); });
    connect(bmiCurveButton, &QPushButton::clicked, this, [this] { onCurveButtonClicked(2); });
    connect(overallCurveButton, &QPushButton::clicked, this, [this] { onCurveButtonClicked(3); });
    connect(wflCurveButton, &QPushButton::clicked, this, [this] { onCurveButtonClicked(4); });
    connect(headCurveButton, &QPushButton::clicked, this, [this] { onCurveButtonClicked(5); });
    // The scale: its port button, and its readings into the weight box.
    connect(scaleButton, &QPushButton::clicked, &m_scale, &ScaleReader::portButtonClicked);
    connect(&m_scale, &ScaleReader::captionChanged, scaleButton, &QPushButton::setText);
    // A reading goes to the logic first and not straight into the box, so that the logic's text
    // and the box cannot drift apart.
    connect(&m_scale, &ScaleReader::weightReceived, this, &AssessmentWindow::setWeightText);
    // The scale reader delivers an Outcome that is already filled in, so it is shown directly;
    // run() is for commands that still have to be carried out.
    connect(&m_scale, &ScaleReader::told, this, [this](const Outcome &o) { Tell::show(m_messages, o); });

    // Stays last: it needs the controls and the connections made above.
    finishSetUp();
}

// The order matters because m_logic and m_scale are destroyed right after this body, while the
// remaining child widgets go later, in the base class. A handler called from a dying child would
// then use members that no longer exist.
AssessmentWindow::~AssessmentWindow()
{
    // The boxes lose the focus while the window's children go; that is no
    // end of typing to check any more.
    for (QWidget *box : {static_cast<QWidget *>(lengthBox), static_cast<QWidget *>(weightBox),
                         static_cast<QWidget *>(headBox)})
        disconnect(box, nullptr, this, nullptr);
    // The chooser and its list read the logic's babies: they go before it does.
    delete babyChooser;
    // sync() tests this pointer and returns when it is null, so a late changed signal touches no
    // control that is gone.
    babyChooser = nullptr;
    // Follows the chooser, which was given this model by setBabies(). A child deleted by hand
    // leaves its parent's list, so the base class does not delete it again.
    delete m_babyModel;
    m_babyModel = nullptr;
    // Ends what windowOpened() began. The port button still exists here, so a caption change sent
    // during the call has a valid receiver.
    m_scale.windowClosing();
}

// The decimals are set before open(), since the state it brings may already hold texts for these
// boxes. The scale's caption is fetched once by hand, so the button is right even if
// windowOpened() sends no captionChanged.
void AssessmentWindow::finishSetUp()
{
    lengthBox->setDecimals(2);
    weightBox->setDecimals(2);
    headBox->setDecimals(2);
    m_logic.open();
    m_scale.windowOpened();
    scaleButton->setText(m_scale.caption());
    clearLogoLabels();
}

void AssessmentWindow::clearLogoLabels()
{
    Look::clearLogoLabels(this);
}

// Called at the first show and again when event() notices a return from a window of this program.
void AssessmentWindow::onActivated()
{
    run([this](Outcome &o) { m_logic.activated(o); });
}

// Edits, picks, saving, deleting and the delayed checks all pass through here, so what they have
// to tell ends up at the same Messages.
void AssessmentWindow::run(const std::function<void(Outcome &)> &command)
{
    Tell::run(m_messages, command);
}

// Takes the same way into the logic as typing does, but starts no weightFinished check of its own.
// The lambda holds text by reference and so relies on run() calling it before returning.
void AssessmentWindow::setWeightText(const QString &text)
{
    run([this, &text](Outcome &o) { m_logic.weightEdited(o, text); }); // the box follows through sync()
}

// check names the method of the logic to call, so one routine serves the length, weight and head
// boxes. A delay of 0 means as soon as control is back in the event loop.
void AssessmentWindow::finishTyping(void (AssessmentLogic::*check)(Outcome &), int delayMs)
{
    // The check runs once the event that ended the typing is through: a click
    // that took the focus away ("保存") completes first and checks the text
    // itself, so a box never swallows it.
    QTimer::singleShot(delayMs, this, [this, check] {
        // A button sends clicked on release, so while a mouse button is down the click is not
        // complete and the check is put off by another 20 ms. If the press on "保存" lasts 50 ms,
        // the tries at about 0, 20 and 40 ms wait and the one at about 60 ms runs the check.
        if (QGuiApplication::mouseButtons() != Qt::NoButton) {
            finishTyping(check, 20);
            return;
        }
        run([this, check](Outcome &o) { (m_logic.*check)(o); });
    });
}

// Brings the controls in line with the logic, writing mostly where a value differs. A changed
// signal that arrives during a pass is dropped by the m_syncing test, so a pass never starts
// inside another.
void AssessmentWindow::sync()
{
    if (m_syncing || !babyChooser) // nothing to show while the window goes
        return;
    m_syncing = true;
    const AssessmentLogic &l = m_logic;
    // An invalid date in the logic is not written; the date box then keeps the one it shows.
    if (visitDate->date() != l.visitDate() && l.visitDate().isValid())
        visitDate->setDate(l.visitDate());
    // Null while no baby is chosen. Birthday, code, pet name and sex then become empty, so nothing
    // of an earlier baby stays on screen.
    const AssessmentLogic::Baby *b = l.baby();
    babyChooser->showBaby(b);
    const QString birthday = b ? SqlValue::displayText(b->birthday()) : QString();
    auto set = [](QLabel *label, const QString &text) {
        if (label->text() != text)
            label->setText(text);
    };
    set(birthdayText, birthday);
    set(babyCodeText, b ? b->code : QString());
    set(smallNameText, b ? b->smallName : QString());
    set(genderText, b ? b->gender : QString());
    set(ageText, l.ageText());
    // The comparison protects typing: when the logic holds just what the operator entered, say
    // "7.5", the box is not rewritten under the cursor. The weight and head boxes are treated
    // alike.
    if (lengthBox->text() != l.lengthText())
        lengthBox->showText(l.lengthText());
    if (weightBox->text() != l.weightText())
        weightBox->showText(l.weightText());
    if (headBox->text() != l.headText())
        headBox->showText(l.headText());
    // findData() returns -1 when no item carries the position; the box then keeps its current
    // choice.
    const int position = positionBox->findData(int(l.position()));
    if (position >= 0 && positionBox->currentIndex() != position)
        positionBox->setCurrentIndex(position);
    const AssessmentLogic::Results &r = l.results();
    set(bmiText, r.bmi);
    set(overallWord, r.overallWord);
    // The style sheet colours a word by what it says (property "result"); a
    // z-score is written as a deviation is, in its word's colour only beyond ±3.
    Look::setResultState(overallWord, resultName(r.overallState));
    // Ties the four labels of a measure to its result, so that five rows share one loop. The
    // initialisers go by position: word, deviation, z, percentile. The result is a reference into
    // the logic's results and not a copy.
    struct Row
    {
        QLabel *word, *deviation, *z, *percentile;
        const AssessmentLogic::MeasureResult &result;
    };
    for (const Row &line : {Row{lengthWord, lengthDeviation, lengthZ, lengthPercentile, r.length},
                            Row{weightWord, weightDeviation, weightZ, weightPercentile, r.weight},
                            Row{bmiWord, bmiDeviation, bmiZ, bmiPercentile, r.bmiForAge},
                            Row{wflWord, wflDeviation, wflZ, wflPercentile, r.weightForLength},
                            Row{headWord, headDeviation, headZ, headPercentile, r.head}}) {
        set(line.word, line.result.word);
        set(line.deviation, line.result.deviation);
        set(line.z, line.result.z);
        set(line.percentile, line.result.percentile);
        Look::setResultState(line.word, resultName(line.result.state));
        // A z-score whose state is None is marked "plain", while a word in the same state gets
        // what resultName() returns for None.
        Look::setResultState(line.z, line.result.zState == Growth::ResultState::None
                                         ? "plain"
                                         : resultName(line.result.zState));
    }
    // The results appear and vanish together. bmiText is not in this list, so the BMI value beside
    // the weight stays visible either way.
    for (QLabel *label : resultLabels())
        label->setVisible(r.visible);
    // Cleared after the last write, because the signals of the controls come while they are being
    // written.
    m_syncing = false;
}

// Used by the constructor to reserve the room of hidden labels and by sync() to show or hide them.
// A result label missing here would stay visible when the others are hidden.
QList<QLabel *> AssessmentWindow::resultLabels() const
{
    return {lengthWord,       lengthDeviation, weightWord,       weightDeviation,
            bmiWord,          bmiDeviation,    overallWord,      lengthZ,
            lengthPercentile, weightZ,         weightPercentile, bmiZ,
            bmiPercentile,    wflWord,         wflDeviation,     wflZ,
            wflPercentile,    headWord,        headDeviation,    headZ,
            headPercentile};
}

void AssessmentWindow::onCurveButtonClicked(int which)
{
    // Taken before the test for an opener, so the logic's part of the work is done even when none
    // is set. The local copy lasts until the opener returns.
    const ChartSnapshot snapshot = m_logic.chartSnapshot();
    // An empty std::function tests as false, and calling one would throw; without an opener the
    // click ends here.
    if (const Assessment::ChartOpener &open = Assessment::chartOpener())
        open(this, Assessment::ChartButton(which), snapshot);
}

// A window can be shown more than once, for instance after being hidden. Loading and the first
// focus belong to the first time, which m_shown records; it is set before onActivated() so that a
// show event arriving in there does not begin again.
void AssessmentWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        onActivated();
        // The length box when a baby is chosen already, else the chooser.
        if (m_logic.baby())
            lengthBox->setFocus();
        else
            babyChooser->setFocus();
    }
}

// m_return looks at each event before the dialog does. The event is not used up: it goes on to
// QDialog::event() whether or not the visit was reloaded.
bool AssessmentWindow::event(QEvent *e)
{
    // Coming back from a box or a window of this program reloads the visit;
    // coming back from another program keeps what was typed.
    if (m_return.returned(this, e))
        onActivated();
    return QDialog::event(e);
}
