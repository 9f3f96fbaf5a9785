#include "assessment/assessmentwindow.h"

#include "app/ui/datebox.h"
#include "app/ui/enterfocus.h"
#include "app/ui/look.h"
#include "app/ui/tell.h"
#include "assessment/assessmentwindows.h"
#include "assessment/babychooser.h"
#include "assessment/numberbox.h"
#include "assessment/visitrecords.h"
#include "db/query.h"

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

QLabel *caption(const char *text, QWidget *parent)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel *value(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(90);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

} // namespace

TfrmCpFx::TfrmCpFx(Connection &c, ReferenceLines &lines, Session &session, Messages &messages,
                   QWidget *parent)
    : QDialog(parent), m_messages(messages), m_logic(c, lines, session)
{
    setWindowTitle(QStringLiteral("测评分析"));
    setObjectName(QStringLiteral("frmCpFx"));

    // Top: the two logo labels and the scale's port button.
    auto *logo1 = new QLabel(QStringLiteral("朗  瑞"), this);
    auto *logo2 = new QLabel(QStringLiteral("LANGRUI"), this);
    btnGetData = EnterMovesFocus::button(QStringLiteral("开串口"), QStringLiteral("btnGetData"), this);
    btnGetData->setFont(QFont(QStringLiteral("宋体"), 9));
    auto *top = new QHBoxLayout;
    top->addWidget(logo1);
    top->addWidget(logo2);
    top->addStretch();
    top->addWidget(btnGetData);

    // Row 1: visit date, birthday, length, weight, BMI, save, delete.
    DateTimePicker1 = new DateBox(m_messages, this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    birthdayText = value(this, QStringLiteral("lok_BBBirDay"));
    bsSkinDBSpinEdit7 = new NumberBox(this);
    bsSkinDBSpinEdit7->setObjectName(QStringLiteral("bsSkinDBSpinEdit7"));
    bsSkinDBSpinEdit7->setRange(Visits::kLengthMin, Visits::kLengthMax);
    bsSkinDBSpinEdit8 = new NumberBox(this);
    bsSkinDBSpinEdit8->setObjectName(QStringLiteral("bsSkinDBSpinEdit8"));
    bsSkinDBSpinEdit8->setRange(Visits::kWeightMin, Visits::kWeightMax);
    LabBMi = value(this, QStringLiteral("LabBMi"));
    bsSkinButton6 = EnterMovesFocus::button(QStringLiteral("保存"), QStringLiteral("bsSkinButton6"), this);
    bsSkinButton8 = EnterMovesFocus::button(QStringLiteral("删除"), QStringLiteral("bsSkinButton8"), this);

    auto *row1 = new QGridLayout;
    row1->addWidget(caption("访问日期", this), 0, 0);
    row1->addWidget(DateTimePicker1, 0, 1);
    row1->addWidget(caption("宝宝生日", this), 0, 2);
    row1->addWidget(birthdayText, 0, 3);
    row1->addWidget(caption("身长/身高(cm)", this), 0, 4);
    row1->addWidget(bsSkinDBSpinEdit7, 0, 5);
    row1->addWidget(caption("体重(kg)", this), 0, 6);
    row1->addWidget(bsSkinDBSpinEdit8, 0, 7);
    row1->addWidget(caption("BMI(Kg/㎡)", this), 0, 8);
    row1->addWidget(LabBMi, 0, 9);
    row1->addWidget(bsSkinButton6, 0, 10);
    row1->addWidget(bsSkinButton8, 0, 11);

    // Row 2: the baby chooser, pet name, sex, age.
    bsSkinDBLookupComboBox1 = new BabyChooser(this);
    bsSkinDBLookupComboBox1->setObjectName(QStringLiteral("bsSkinDBLookupComboBox1"));
    m_babyModel =
        new BabyListModel({[this] { return int(m_logic.babies().size()); },
                           [this](int row) -> const BabySummary & { return m_logic.babies().at(row); }},
                          this);
    bsSkinDBLookupComboBox1->setBabies(m_babyModel);
    // The chosen baby's code beside its name: two babies of one name differ there.
    babyCodeText = new QLabel(this);
    babyCodeText->setObjectName(QStringLiteral("babyCodeText"));
    babyCodeText->setToolTip(QStringLiteral("宝宝编号"));
    smallNameText = value(this, QStringLiteral("lok_BBSmallName"));
    genderText = value(this, QStringLiteral("lok_Gender"));
    bsSkinStdLabel18 = value(this, QStringLiteral("bsSkinStdLabel18"));
    bsSkinStdLabel18->setMinimumWidth(180);

    auto *row2 = new QGridLayout;
    row2->addWidget(caption("宝宝姓名", this), 0, 0);
    auto *chooser = new QHBoxLayout;
    chooser->addWidget(bsSkinDBLookupComboBox1, 1);
    chooser->addWidget(babyCodeText);
    row2->addLayout(chooser, 0, 1);
    row2->addWidget(caption("乳名", this), 0, 2);
    row2->addWidget(smallNameText, 0, 3);
    row2->addWidget(caption("性别", this), 0, 4);
    row2->addWidget(genderText, 0, 5);
    row2->addWidget(caption("年龄", this), 0, 6);
    row2->addWidget(bsSkinStdLabel18, 0, 7);
    row2->setColumnStretch(7, 1);

    // Results: word, deviation and a curve button per measure, then the overall word.
    Llen = value(this, QStringLiteral("Llen"));
    Vlen = value(this, QStringLiteral("Vlen"));
    LWei = value(this, QStringLiteral("LWei"));
    VWei = value(this, QStringLiteral("VWei"));
    LBmi = value(this, QStringLiteral("LBmi"));
    VBmi = value(this, QStringLiteral("VBmi"));
    Ltog = value(this, QStringLiteral("Ltog"));
    Zlen = value(this, QStringLiteral("Zlen"));
    Plen = value(this, QStringLiteral("Plen"));
    ZWei = value(this, QStringLiteral("ZWei"));
    PWei = value(this, QStringLiteral("PWei"));
    ZBmi = value(this, QStringLiteral("ZBmi"));
    PBmi = value(this, QStringLiteral("PBmi"));
    for (QLabel *label : {Zlen, Plen, ZWei, PWei, ZBmi, PBmi}) {
        label->setMinimumWidth(70);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Hidden results keep their room, so the curve buttons do not move when they show.
    for (QLabel *label : resultLabels()) {
        QSizePolicy p = label->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        label->setSizePolicy(p);
    }
    bsSkinButton1 =
        EnterMovesFocus::button(QStringLiteral("生长发育曲线"), QStringLiteral("bsSkinButton1"), this);
    bsSkinButton2 =
        EnterMovesFocus::button(QStringLiteral("生长发育曲线"), QStringLiteral("bsSkinButton2"), this);
    bsSkinButton3 =
        EnterMovesFocus::button(QStringLiteral("生长发育曲线"), QStringLiteral("bsSkinButton3"), this);
    bsSkinButton4 =
        EnterMovesFocus::button(QStringLiteral("生长发育曲线"), QStringLiteral("bsSkinButton4"), this);

    auto *results = new QGridLayout;
    results->addWidget(new QLabel(QStringLiteral("发育情况"), this), 0, 1);
    results->addWidget(new QLabel(QStringLiteral("偏差值"), this), 0, 2);
    results->addWidget(new QLabel(QStringLiteral("Z值"), this), 0, 4);
    results->addWidget(new QLabel(QStringLiteral("百分位"), this), 0, 5);
    results->addWidget(caption("身长--年龄", this), 1, 0);
    results->addWidget(Llen, 1, 1);
    results->addWidget(Vlen, 1, 2);
    results->addWidget(bsSkinButton1, 1, 3);
    results->addWidget(Zlen, 1, 4);
    results->addWidget(Plen, 1, 5);
    results->addWidget(caption("体重--年龄", this), 2, 0);
    results->addWidget(LWei, 2, 1);
    results->addWidget(VWei, 2, 2);
    results->addWidget(bsSkinButton2, 2, 3);
    results->addWidget(ZWei, 2, 4);
    results->addWidget(PWei, 2, 5);
    results->addWidget(caption("BMI--年龄", this), 3, 0);
    results->addWidget(LBmi, 3, 1);
    results->addWidget(VBmi, 3, 2);
    results->addWidget(bsSkinButton3, 3, 3);
    results->addWidget(ZBmi, 3, 4);
    results->addWidget(PBmi, 3, 5);
    results->addWidget(caption("综合发育指标", this), 4, 0);
    results->addWidget(Ltog, 4, 1);
    results->addWidget(bsSkinButton4, 4, 3);
    results->setColumnStretch(6, 1);

    bsSkinButton9 = EnterMovesFocus::button(QStringLiteral("关闭"), QStringLiteral("bsSkinButton9"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(bsSkinButton9);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addLayout(results);
    layout->addStretch();
    layout->addLayout(bottom);

    // Tab order: the baby and the date first, so that values are typed for a
    // chosen baby, then the measures and the buttons as designed.
    const QList<QWidget *> order{bsSkinDBLookupComboBox1, DateTimePicker1, bsSkinDBSpinEdit7,
                                 bsSkinDBSpinEdit8,       bsSkinButton1,   bsSkinButton9,
                                 bsSkinButton2,           bsSkinButton3,   bsSkinButton4,
                                 bsSkinButton6,           bsSkinButton8,   btnGetData};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    EnterMovesFocus::install({bsSkinDBSpinEdit7, bsSkinDBSpinEdit8, bsSkinDBLookupComboBox1});

    // The logic drives what is shown; the controls feed it what the operator does.
    connect(&m_logic, &AssessmentLogic::changed, this, &TfrmCpFx::sync);
    connect(&m_logic, &AssessmentLogic::babiesReset, this, &TfrmCpFx::resetBabyModel);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_syncing)
            run([this, d](Outcome &o) { m_logic.visitDateChanged(o, d); });
    });
    connect(bsSkinDBSpinEdit7, &NumberBox::editTextChanged, this, [this](const QString &t) {
        if (!m_syncing)
            run([this, t](Outcome &o) { m_logic.lengthEdited(o, t); });
    });
    connect(bsSkinDBSpinEdit8, &NumberBox::editTextChanged, this, [this](const QString &t) {
        if (!m_syncing)
            run([this, t](Outcome &o) { m_logic.weightEdited(o, t); });
    });
    connect(bsSkinDBSpinEdit7, &NumberBox::editingFinished, this,
            [this] { finishTyping(&AssessmentLogic::lengthFinished); });
    connect(bsSkinDBSpinEdit8, &NumberBox::editingFinished, this,
            [this] { finishTyping(&AssessmentLogic::weightFinished); });
    connect(bsSkinDBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (m_syncing)
            return;
        const QString code =
            row >= 0 && row < m_logic.babies().size() ? m_logic.babies().at(row).code : QString();
        run([this, code](Outcome &o) { m_logic.babyChosen(o, code); });
    });
    connect(bsSkinButton6, &QPushButton::clicked, this,
            [this] { run([this](Outcome &o) { m_logic.saveVisit(o); }); });
    connect(bsSkinButton8, &QPushButton::clicked, this,
            [this] { run([this](Outcome &o) { m_logic.deleteVisit(o); }); });
    connect(bsSkinButton9, &QPushButton::clicked, this, &QDialog::close);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { chartButtonClick(0); });
    connect(bsSkinButton2, &QPushButton::clicked, this, [this] { chartButtonClick(1); });
    connect(bsSkinButton3, &QPushButton::clicked, this, [this] { chartButtonClick(2); });
    connect(bsSkinButton4, &QPushButton::clicked, this, [this] { chartButtonClick(3); });
    // The scale: its port button, and its readings into the weight box.
    connect(btnGetData, &QPushButton::clicked, &m_scale, &ScaleReader::btnGetDataClick);
    connect(&m_scale, &ScaleReader::captionChanged, btnGetData, &QPushButton::setText);
    connect(&m_scale, &ScaleReader::weightReceived, this, &TfrmCpFx::setWeightText);
    connect(&m_scale, &ScaleReader::told, this, [this](const Outcome &o) { Tell::show(m_messages, o); });

    FormCreate();
}

TfrmCpFx::~TfrmCpFx()
{
    // The boxes lose the focus while the window's children go; that is no
    // end of typing to check any more.
    for (QWidget *box :
         {static_cast<QWidget *>(bsSkinDBSpinEdit7), static_cast<QWidget *>(bsSkinDBSpinEdit8)})
        disconnect(box, nullptr, this, nullptr);
    // The chooser and its list read the logic's babies: they go before it does.
    delete bsSkinDBLookupComboBox1;
    bsSkinDBLookupComboBox1 = nullptr;
    delete m_babyModel;
    m_babyModel = nullptr;
    m_scale.FormDestroy();
}

void TfrmCpFx::FormCreate()
{
    bsSkinDBSpinEdit7->setDecimals(2);
    bsSkinDBSpinEdit8->setDecimals(2);
    m_logic.open();
    m_scale.FormCreate();
    btnGetData->setText(m_scale.caption());
    ClearLogoLabels();
}

void TfrmCpFx::ClearLogoLabels()
{
    Look::clearLogoLabels(this);
}

void TfrmCpFx::FormActivate()
{
    run([this](Outcome &o) { m_logic.activated(o); });
}

void TfrmCpFx::run(const std::function<void(Outcome &)> &command)
{
    Tell::run(m_messages, command);
}

void TfrmCpFx::setWeightText(const QString &text)
{
    run([this, &text](Outcome &o) { m_logic.weightEdited(o, text); }); // the box follows through sync()
}

void TfrmCpFx::finishTyping(void (AssessmentLogic::*check)(Outcome &), int delayMs)
{
    // The check runs once the event that ended the typing is through: a click
    // that took the focus away ("保存") completes first and checks the text
    // itself, so a box never swallows it.
    QTimer::singleShot(delayMs, this, [this, check] {
        if (QGuiApplication::mouseButtons() != Qt::NoButton) {
            finishTyping(check, 20);
            return;
        }
        run([this, check](Outcome &o) { (m_logic.*check)(o); });
    });
}

void TfrmCpFx::resetBabyModel()
{
    if (!m_babyModel)
        return;
    m_syncing = true;
    m_babyModel->reset();
    m_syncing = false;
    sync();
}

void TfrmCpFx::sync()
{
    if (m_syncing || !bsSkinDBLookupComboBox1) // nothing to show while the window goes
        return;
    m_syncing = true;
    const AssessmentLogic &l = m_logic;
    if (DateTimePicker1->date() != l.visitDate() && l.visitDate().isValid())
        DateTimePicker1->setDate(l.visitDate());
    const int row = l.babyIndex(l.babyCode());
    if (bsSkinDBLookupComboBox1->currentIndex() != row)
        bsSkinDBLookupComboBox1->setCurrentIndex(row);
    const AssessmentLogic::Baby *b = l.baby();
    const QString birthday = b ? Query::displayText(b->birthday()) : QString();
    auto set = [](QLabel *label, const QString &text) {
        if (label->text() != text)
            label->setText(text);
    };
    set(birthdayText, birthday);
    set(babyCodeText, b ? b->code : QString());
    set(smallNameText, b ? b->smallName : QString());
    set(genderText, b ? b->gender : QString());
    set(bsSkinStdLabel18, l.ageText());
    if (bsSkinDBSpinEdit7->text() != l.lengthText())
        bsSkinDBSpinEdit7->showText(l.lengthText());
    if (bsSkinDBSpinEdit8->text() != l.weightText())
        bsSkinDBSpinEdit8->showText(l.weightText());
    const AssessmentLogic::Results &r = l.results();
    set(LabBMi, r.bmi);
    set(Ltog, r.overallWord);
    // The style sheet colours a word by what it says (property "result"); a
    // z-score is written as a deviation is, in its word's colour only beyond ±3.
    Look::setResultState(Ltog, resultName(r.overallState));
    struct Row
    {
        QLabel *word, *deviation, *z, *percentile;
        const AssessmentLogic::MeasureResult &result;
    };
    for (const Row &line : {Row{Llen, Vlen, Zlen, Plen, r.length}, Row{LWei, VWei, ZWei, PWei, r.weight},
                            Row{LBmi, VBmi, ZBmi, PBmi, r.bmiForAge}}) {
        set(line.word, line.result.word);
        set(line.deviation, line.result.deviation);
        set(line.z, line.result.z);
        set(line.percentile, line.result.percentile);
        Look::setResultState(line.word, resultName(line.result.state));
        Look::setResultState(line.z, line.result.zState == Growth::ResultState::None
                                         ? "plain"
                                         : resultName(line.result.zState));
    }
    for (QLabel *label : resultLabels())
        label->setVisible(r.visible);
    m_syncing = false;
}

QList<QLabel *> TfrmCpFx::resultLabels() const
{
    return {Llen, Vlen, LWei, VWei, LBmi, VBmi, Ltog, Zlen, Plen, ZWei, PWei, ZBmi, PBmi};
}

void TfrmCpFx::chartButtonClick(int which)
{
    const ChartSnapshot snapshot = m_logic.chartSnapshot();
    if (const Assessment::ChartOpener &open = Assessment::chartOpener())
        open(this, Assessment::ChartButton(which), snapshot);
}

void TfrmCpFx::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormActivate();
        // The length box when a baby is chosen already, else the chooser.
        if (m_logic.baby())
            bsSkinDBSpinEdit7->setFocus();
        else
            bsSkinDBLookupComboBox1->setFocus();
    }
}

bool TfrmCpFx::event(QEvent *e)
{
    // Coming back from a box or a window of this program reloads the visit;
    // coming back from another program keeps what was typed.
    if (m_return.returned(this, e))
        FormActivate();
    return QDialog::event(e);
}
