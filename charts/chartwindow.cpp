/*
 * Connects the charts, the age tree, the date boxes and the buttons with ChartWindowLogic, which
 * holds the state of the view. What the user does becomes a command to the logic; its changed
 * signal leads to sync(), which copies the state back into the widgets. During that copying
 * m_syncing keeps the widgets' own signals from turning into new commands. There are no layouts:
 * positions are given for one design size, and relayout() adapts them to the real one. Export and
 * report take the baby's data from the logic as well.
 */
#include "charts/chartwindow.h"

#include "app/ui/datebox.h"
#include "app/ui/enterfocus.h"
#include "app/ui/filedialogs.h"
#include "app/ui/look.h"
#include "app/ui/messages.h"
#include "app/ui/tell.h"
#include "charts/assessmentreport.h"
#include "charts/chartexport.h"
#include "charts/growthchart.h"
#include "charts/reportcharts.h"
#include "core/clock.h"
#include "report/reportdesigner.h"
#include "report/reportengine.h"
#include "report/reportpreview.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>

namespace {
constexpr int kTreeWidth = 118;
// Starts where the tree ends; relayout() scales the three small charts relative to this
// rectangle's corner.
constexpr QRect kMainChart(118, 24, 903, 558);
// The overall view: weight and BMI side by side across the main chart's
// width (each with its own margin inside it), length centred above them.
constexpr QRect kLengthChart(345, 25, 451, 278);
constexpr QRect kWeightChart(119, 303, 451, 278);
constexpr QRect kBmiChart(570, 303, 451, 278);
constexpr QRect kBottomPanel(120, 591, 904, 120); // in a window of the design size
constexpr QRect kHintPanel(905, 176, 106, 154);
constexpr QRect kHintText(6, 40, 99, 110); // in the hint panel
constexpr int kHintGap = 4;                // between the hint panel and what it keeps clear of
const QColor kHintBackground(255, 255, 225);
const QColor kHintFrame(160, 160, 160);
constexpr int kStatusHeight = 20;
constexpr int kMaxShortfall = -160; // the most height the charts give up
const QColor kMaroon(128, 0, 0);

// The strip under the charts that says what the dots' colours mean.
class LegendStrip : public QWidget
{
public:
    explicit LegendStrip(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("legendStrip"));
        setFixedSize(Milestones::kLegendWidth, Milestones::kLegendHeight);
        QFont f(Look::familyFor(QStringLiteral("宋体")));
        f.setPixelSize(13);
        // The words are child labels while the dots are painted in paintEvent(). Both read the
        // same legend list, which keeps each word beside its dot.
        for (const Milestones::LegendItem &item : Milestones::legend()) {
            auto *word = new QLabel(QString::fromUtf8(item.word), this);
            word->setFont(f);
            // Sized before it is moved, because the label's height is needed to centre it.
            word->adjustSize();
            word->move(item.wordX, (height() - word->height()) / 2);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        for (const Milestones::LegendItem &item : Milestones::legend()) {
            p.setBrush(QColor::fromRgb(item.color));
            // dotX is the dot's centre: at 20 the 9-pixel circle runs from 15.5 to 24.5.
            p.drawEllipse(QRectF(item.dotX - 4.5, height() / 2.0 - 4.5, 9, 9));
        }
    }
};

QPushButton *button(const QString &text, const QString &name, const QRect &r, QWidget *parent)
{
    QPushButton *b = EnterMovesFocus::button(text, name, parent);
    b->setGeometry(r);
    return b;
}

QLabel *logo(const QString &text, int px, const QPoint &at, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f(Look::familyFor(QStringLiteral("华文彩云")));
    f.setPixelSize(px);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kMaroon);
    l->setPalette(pal);
    // The logo lies over a chart or the window; mouse events pass through it to what is beneath.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // No layout manages the label, so it has to take the size of its text itself, after the font
    // is set.
    l->adjustSize();
    l->move(at);
    return l;
}
} // namespace

ChartWindow::ChartWindow(Connection &c, const CurrentBabyRecord &baby, const ChartSnapshot &snapshot,
                         Messages &messages, QWidget *parent)
    : QDialog(parent), m_conn(c), m_messages(messages), m_logic(c, baby, snapshot)
{
    setObjectName(QStringLiteral("chartWindow"));
    setWindowTitle(QStringLiteral("测评分析曲线图"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    QFont f(Look::familyFor(QStringLiteral("宋体")));
    f.setPixelSize(13);
    setFont(f);

    // The window's own logo, covered by the main chart; it shows in the overall view.
    m_windowLogo << logo(QStringLiteral("朗  瑞"), 19, QPoint(129, 34), this)
                 << logo(QStringLiteral("LANGRUI"), 12, QPoint(124, 52), this);

    ageTree = new QTreeWidget(this);
    ageTree->setObjectName(QStringLiteral("ageTree"));
    ageTree->setHeaderHidden(true);
    ageTree->setIndentation(19);
    ageTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ageTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    ageTree->setAllColumnsShowFocus(true);
    ageTree->setIconSize(QSize(16, 16));
    // Mouse events of an item view arrive at its viewport, so a filter on the tree itself would
    // miss the clicks.
    ageTree->viewport()->installEventFilter(this);

    progressPanel = new QWidget(this);
    progressPanel->setObjectName(QStringLiteral("progressPanel"));
    progressText = new QLabel(progressPanel);
    progressText->setObjectName(QStringLiteral("progressText"));
    progressText->move(32, 6);
    progressText->setMinimumWidth(400);

    // The charts get a reference to m_logic, which the initialiser list has already built.
    mainChart = new GrowthChart(m_logic, ChartId::Main, this);
    mainChart->setObjectName(QStringLiteral("mainChart"));
    logo(QStringLiteral("朗  瑞"), 19, QPoint(12, 3), mainChart);
    logo(QStringLiteral("LANGRUI"), 12, QPoint(7, 21), mainChart);
    lengthChart = new GrowthChart(m_logic, ChartId::Length, this);
    lengthChart->setObjectName(QStringLiteral("lengthChart"));
    weightChart = new GrowthChart(m_logic, ChartId::Weight, this);
    weightChart->setObjectName(QStringLiteral("weightChart"));
    bmiChart = new GrowthChart(m_logic, ChartId::Bmi, this);
    bmiChart->setObjectName(QStringLiteral("bmiChart"));
    // Hidden only to start with; from then on sync() shows either the main chart or these three.
    for (GrowthChart *small : {lengthChart, weightChart, bmiChart})
        small->hide();

    buildBottomPanel();

    hintPanel = new QFrame(this);
    hintPanel->setObjectName(QStringLiteral("hintPanel"));
    static_cast<QFrame *>(hintPanel)->setFrameShape(QFrame::Box);
    // Opaque: nothing of the chart shows through the hint.
    hintPanel->setAutoFillBackground(true);
    QPalette info = hintPanel->palette();
    info.setColor(QPalette::Window, kHintBackground);
    info.setColor(QPalette::WindowText, kHintFrame);
    hintPanel->setPalette(info);
    auto *icon = new QLabel(hintPanel);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setGeometry(8, 9, 35, 34);
    hintText = new QLabel(hintPanel);
    hintText->setObjectName(QStringLiteral("hintText"));
    hintText->setGeometry(kHintText);
    hintText->setWordWrap(true);
    hintText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette red = hintText->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    hintText->setPalette(red);
    // The progress text shares the hint's red palette, prepared just above.
    progressText->setPalette(red);
    hintPanel->hide();

    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setSizeGripEnabled(false);
    m_statusText = new QLabel(statusBar);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setContentsMargins(4, 0, 4, 0);
    statusBar->addWidget(m_statusText, 1);

    // Connected before finishSetUp(), so that signals sent while the logic opens already find
    // their handlers.
    connect(&m_logic, &ChartWindowLogic::changed, this, &ChartWindow::sync);
    connect(&m_logic, &ChartWindowLogic::treeReset, this, &ChartWindow::resetTree);
    connect(&m_logic, &ChartWindowLogic::progressChanged, this, [this](const QString &text) {
        progressText->setText(text);
        progressText->adjustSize();
        // Paints at once instead of waiting for the event loop, which does not run while a long
        // command is still at work.
        progressText->repaint();
    });
    // The item is null when the current node is cleared; nodeOf() passes that on as no node.
    connect(ageTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_syncing)
            run([this, item](Outcome &o) { m_logic.treeSelectionChanged(o, nodeOf(item)); });
    });

    // Must come before finishSetUp(), whose relayout() works from the window's width and height.
    resize(kDesignSize);
    finishSetUp();
}

ChartWindow::~ChartWindow() = default;

// Creates the panel's controls at fixed places and connects them. relayout() moves the panel as a
// whole, so the coordinates in here hold at every window size.
void ChartWindow::buildBottomPanel()
{
    bottomPanel = new QFrame(this);
    bottomPanel->setObjectName(QStringLiteral("bottomPanel"));
    static_cast<QFrame *>(bottomPanel)->setFrameShape(QFrame::StyledPanel);
    legendStrip = new LegendStrip(bottomPanel);

    auto *range = rangeBox = new QGroupBox(QStringLiteral("自定义日期"), bottomPanel);
    range->setGeometry(4, 24, 417, 64);
    // The box's own controls sit in the box's coordinates.
    auto *caption = new QLabel(QStringLiteral("日期范围"), range);
    caption->move(8, 31);
    // Children of the group box, unlike the curve buttons, which are children of the panel.
    rangeStart = new DateBox(m_messages, range);
    rangeStart->setObjectName(QStringLiteral("rangeStart"));
    rangeStart->setGeometry(72, 32, 105, 21);
    rangeEnd = new DateBox(m_messages, range);
    rangeEnd->setObjectName(QStringLiteral("rangeEnd"));
    rangeEnd->setGeometry(240, 32, 105, 21);
    auto *arrow = new QLabel(QStringLiteral(">"), range);
    arrow->move(192, 32);
    viewRangeButton =
        button(QStringLiteral("查看"), QStringLiteral("viewRangeButton"), QRect(352, 31, 57, 22), range);

    // Created before the buttons: siblings stack in order of creation, so the frame stays behind
    // them and does not take their clicks.
    auto *bevel = new QFrame(bottomPanel);
    bevel->setFrameShape(QFrame::StyledPanel);
    bevel->setGeometry(424, 24, 420, 93);
    // The buttons' positions are the panel's; the bevel only frames them.
    lengthCurveButton = button(CurveKinds::buttonCaption(CurveKind::Length),
                               QStringLiteral("lengthCurveButton"), QRect(446, 29, 119, 23), bottomPanel);
    weightCurveButton = button(CurveKinds::buttonCaption(CurveKind::Weight),
                               QStringLiteral("weightCurveButton"), QRect(574, 29, 119, 23), bottomPanel);
    bmiCurveButton = button(CurveKinds::buttonCaption(CurveKind::Bmi), QStringLiteral("bmiCurveButton"),
                            QRect(702, 29, 119, 23), bottomPanel);
    overallCurveButton = button(CurveKinds::buttonCaption(CurveKind::Overall),
                                QStringLiteral("overallCurveButton"), QRect(446, 59, 171, 23), bottomPanel);
    exportButton =
        button(QStringLiteral("导出"), QStringLiteral("exportButton"), QRect(632, 59, 61, 23), bottomPanel);
    reportButton =
        button(QStringLiteral("报表"), QStringLiteral("reportButton"), QRect(702, 59, 56, 23), bottomPanel);
    closeButton =
        button(QStringLiteral("关闭"), QStringLiteral("closeButton"), QRect(765, 59, 56, 23), bottomPanel);
    wflCurveButton = button(CurveKinds::buttonCaption(CurveKind::WeightForLength),
                            QStringLiteral("wflCurveButton"), QRect(446, 89, 119, 23), bottomPanel);
    headCurveButton = button(CurveKinds::buttonCaption(CurveKind::Head), QStringLiteral("headCurveButton"),
                             QRect(574, 89, 119, 23), bottomPanel);
    // Shown by sync() once the logic says that an export or a report is possible.
    exportButton->hide();
    reportButton->hide();

    connect(lengthCurveButton, &QPushButton::clicked, this, &ChartWindow::onLengthCurve);
    connect(weightCurveButton, &QPushButton::clicked, this, &ChartWindow::onWeightCurve);
    connect(bmiCurveButton, &QPushButton::clicked, this, &ChartWindow::onBmiCurve);
    connect(overallCurveButton, &QPushButton::clicked, this, &ChartWindow::onOverallCurve);
    connect(wflCurveButton, &QPushButton::clicked, this, &ChartWindow::onWeightForLengthCurve);
    connect(headCurveButton, &QPushButton::clicked, this, &ChartWindow::onHeadCurve);
    connect(viewRangeButton, &QPushButton::clicked, this, &ChartWindow::onViewRange);
    connect(closeButton, &QPushButton::clicked, this, &ChartWindow::onClose);
    connect(exportButton, &QPushButton::clicked, this, &ChartWindow::onExport);
    connect(reportButton, &QPushButton::clicked, this, &ChartWindow::onReport);
    // The report button's context menu opens the template in the designer.
    reportButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(reportButton, &QPushButton::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu can live on the stack because exec() returns only after it has closed.
        QMenu menu(this);
        QAction *design = menu.addAction(QStringLiteral("设计报表"));
        design->setObjectName(QStringLiteral("designReportAction"));
        connect(design, &QAction::triggered, this, &ChartWindow::onDesignReport);
        // The signal gives the position in the button's coordinates, the menu wants the screen's.
        menu.exec(reportButton->mapToGlobal(at));
    });
    // The grid numbers months and years from the start date as the picker shows it.
    connect(rangeStart, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        // sync() sets this box from the logic; writing the date back from there would be a loop.
        if (m_syncing)
            return;
        m_logic.setStartDate(d);
        // A repaint is enough, as only the grid depends on the date; the charts' data is not read
        // again.
        for (GrowthChart *c : {mainChart, lengthChart, weightChart, bmiChart})
            c->viewport()->update();
    });
    connect(rangeEnd, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_syncing)
            m_logic.setEndDate(d);
    });
}

// The logic opens before the tree exists, so a sync() or resetTree() signalled from windowOpened()
// has to cope with a tree without a root, and both do.
void ChartWindow::finishSetUp()
{
    m_logic.windowOpened();
    buildAgeTree();
    m_statusText->setText(m_logic.statusText());
    relayout();
}

// Each item carries its level in UserRole and its number in UserRole + 1, which nodeOf() reads
// back. itemOf() relies on the order of the children instead, so the two must change together.
void ChartWindow::buildAgeTree()
{
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    auto *root = new QTreeWidgetItem(ageTree, {ChartWindowLogic::rootCaption()});
    root->setData(0, Qt::UserRole, int(AgeNode::Root));
    root->setIcon(0, folder);
    // Counts on through all five years and is not reset: the second month under year 2 is number
    // 14, the last under year 5 number 60.
    int month = 1;
    for (int year = 1; year <= 5; ++year) {
        auto *y = new QTreeWidgetItem(root, {ChartWindowLogic::yearCaption(year)});
        y->setData(0, Qt::UserRole, int(AgeNode::Year));
        y->setData(0, Qt::UserRole + 1, year);
        y->setIcon(0, folder);
        for (int i = 0; i < 12; ++i, ++month) {
            auto *m = new QTreeWidgetItem(y, {ChartWindowLogic::monthCaption(month)});
            m->setData(0, Qt::UserRole, int(AgeNode::Month));
            m->setData(0, Qt::UserRole + 1, month);
        }
    }
    root->setExpanded(true);
}

std::optional<AgeNode> ChartWindow::nodeOf(QTreeWidgetItem *item) const
{
    if (!item)
        return std::nullopt;
    AgeNode n;
    n.level = AgeNode::Level(item->data(0, Qt::UserRole).toInt());
    // The root has no number stored and comes out as 0.
    n.number = item->data(0, Qt::UserRole + 1).toInt();
    return n;
}

void ChartWindow::resetTree()
{
    // Years 1 and 2 open; the view's node is selected in sync().
    QTreeWidgetItem *root = ageTree->topLevelItem(0);
    if (!root)
        return;
    // The old value is put back at the end rather than false, so that a reset in the middle of a
    // sync does not lift the guard early.
    const bool syncing = m_syncing;
    m_syncing = true;
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i)
        root->child(i)->setExpanded(i < 2);
    // Qt keeps the current item and the selection separately, so both are cleared.
    ageTree->setCurrentItem(nullptr);
    ageTree->clearSelection();
    m_syncing = syncing;
}

QTreeWidgetItem *ChartWindow::itemOf(const std::optional<AgeNode> &node) const
{
    QTreeWidgetItem *root = ageTree->topLevelItem(0);
    // No node gives no item; the root node, or any node while the tree is still empty, gives
    // whatever the top item is, null included.
    if (!node || !root || node->level == AgeNode::Root)
        return node ? root : nullptr;
    // Months count from 1, hence the minus 1: month 12 gives 11 / 12 + 1 = year 1, month 13 gives
    // year 2 and, further down, child 0.
    const int year = node->level == AgeNode::Year ? node->number : (node->number - 1) / 12 + 1;
    // child() returns null for an index out of range, so a year beyond the tree ends in no item.
    QTreeWidgetItem *y = root->child(year - 1);
    if (!y || node->level == AgeNode::Year)
        return y;
    return y->child((node->number - 1) % 12);
}

void ChartWindow::showCurveKind(CurveKind kind, bool windowShown)
{
    run([this, kind, windowShown](Outcome &o) { m_logic.showCurveKind(o, kind, windowShown); });
}

// Commands that fill an Outcome go through here and so share one way to the message boxes.
void ChartWindow::run(const std::function<void(Outcome &)> &command)
{
    Tell::run(m_messages, command);
}

GrowthChart *ChartWindow::chart(ChartId id) const
{
    switch (id) {
    case ChartId::Length:
        return lengthChart;
    case ChartId::Weight:
        return weightChart;
    case ChartId::Bmi:
        return bmiChart;
    case ChartId::Main:
        break;
    }
    return mainChart;
}

// Brings all widgets in line with the logic. It may run at any time and as often as needed, since
// it only copies state and sends no command.
void ChartWindow::sync()
{
    m_syncing = true;
    const bool main = m_logic.mainChartVisible();
    mainChart->setVisible(main);
    for (GrowthChart *small : {lengthChart, weightChart, bmiChart})
        small->setVisible(!main);
    // Only the charts of the view read their content; a hidden one reads it
    // when its view comes back.
    for (GrowthChart *c : {mainChart, lengthChart, weightChart, bmiChart})
        if (c->isVisibleTo(this))
            c->refresh();
    // Weight against length has lengths, not ages, along its axis.
    ageTree->setEnabled(m_logic.ageAxis());
    rangeBox->setEnabled(m_logic.ageAxis());
    // The milestones are ages: no dots, so no key to them either.
    legendStrip->setVisible(m_logic.ageAxis());
    exportButton->setVisible(m_logic.exportVisible());
    reportButton->setVisible(m_logic.reportVisible());
    // Text and visibility are set before relayout(), which fits the panel to the text and makes
    // room in the charts only for a visible hint.
    hintText->setText(m_logic.hintText());
    hintPanel->setVisible(m_logic.hintVisible());
    // The tree shows the node the view is of (the five-year view the window
    // may open on, one kept over a change of kind).
    QTreeWidgetItem *current = itemOf(m_logic.selectedNode());
    if (ageTree->currentItem() != current) {
        ageTree->setCurrentItem(current);
        if (!current)
            ageTree->clearSelection();
    }
    relayout();
    // An invalid date in the logic leaves the box as it is, since a date box has no empty state to
    // show.
    if (rangeStart->date() != m_logic.startDate() && m_logic.startDate().isValid())
        rangeStart->setDate(m_logic.startDate());
    if (rangeEnd->date() != m_logic.endDate() && m_logic.endDate().isValid())
        rangeEnd->setDate(m_logic.endDate());
    // Lowered last: selecting a node and setting the dates above emit signals whose handlers test
    // this flag.
    m_syncing = false;
}

void ChartWindow::relayout()
{
    const int w = width(), h = height();
    // A window narrower than the design does not squeeze the charts; only height can be given up.
    const int extraW = std::max(0, w - kDesignSize.width());
    // A screen shorter than the design (1366×768 less a task bar and the
    // title) takes the missing height from the charts, so that the buttons
    // under them keep clear of the status line.
    const int extraH = std::max(kMaxShortfall, h - kDesignSize.height());
    // 100 pixels more width make sx = 1003 / 903, about 1.11. The BMI chart's left edge goes from
    // 570 to 118 + 502 = 620, just where the weight chart, now 501 wide from 119, ends.
    const double sx = (kMainChart.width() + extraW) / double(kMainChart.width());
    // At the full shortfall of 160 this is 398 / 558, so the charts keep about 71 per cent of
    // their height.
    const double sy = (kMainChart.height() + extraH) / double(kMainChart.height());
    auto scaled = [&](const QRect &r) {
        return QRect(kMainChart.left() + qRound((r.left() - kMainChart.left()) * sx),
                     kMainChart.top() + qRound((r.top() - kMainChart.top()) * sy), qRound(r.width() * sx),
                     qRound(r.height() * sy));
    };
    ageTree->setGeometry(0, 0, kTreeWidth, h - kStatusHeight);
    progressPanel->setGeometry(123, 0, kMainChart.width() + extraW, 25);
    mainChart->setGeometry(scaled(kMainChart));
    lengthChart->setGeometry(scaled(kLengthChart));
    weightChart->setGeometry(scaled(kWeightChart));
    bmiChart->setGeometry(scaled(kBmiChart));
    // The panel is only shifted, by the same height the charts gained or lost, and is not
    // stretched.
    bottomPanel->setGeometry(kBottomPanel.translated(0, extraH));
    // Comes after the charts are placed, because it compares their new geometry with the panel's.
    layoutHint(sx);
    statusBar->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
}

void ChartWindow::layoutHint(double sx)
{
    // The panel keeps its place: its right edge as far from the window's as
    // in the design, its top where the view puts it. It widens with the
    // charts and is as tall as its whole text needs.
    const int right = kHintPanel.right() + std::max(0, width() - kDesignSize.width());
    const int w = std::max(kHintPanel.width(), qRound(kHintPanel.width() * sx));
    // The 7 pixels of width that are not text stay the same however wide the panel becomes.
    const int textW = w - (kHintPanel.width() - kHintText.width());
    // The text's width has to be known first, as the wrapping decides the height. A short text
    // keeps the design's 110 pixels; a longer one makes the panel taller by the difference.
    const int textH = std::max(kHintText.height(), hintText->heightForWidth(textW));
    const int h = kHintPanel.height() - kHintText.height() + textH;
    // The + 1 matches the inclusive right edge: 1010 - 106 + 1 = 905, the design's left edge
    // again.
    const QRect panel(right - w + 1, m_logic.hintTop(), w, h);
    hintPanel->setGeometry(panel);
    hintText->setGeometry(kHintText.left(), kHintText.top(), textW, textH);
    // Keeps the panel above the charts, which are its siblings and overlap it.
    hintPanel->raise();

    // A chart beneath the panel keeps its plot and legend to the left of it.
    for (GrowthChart *c : {mainChart, lengthChart, weightChart, bmiChart}) {
        const QRect g = c->geometry();
        // isVisibleTo() asks whether a widget would show along with the window, so the answer also
        // holds before the window is first on screen.
        const bool covered = hintPanel->isVisibleTo(this) && c->isVisibleTo(this) && g.intersects(panel);
        // At the design size the main chart ends at 1020 and the panel starts at 905: 1020 - 905 +
        // 1 + 4 reserves 120 pixels. A chart that is not covered gets 0, which takes back an
        // earlier reserve.
        c->setRightReserve(covered ? g.right() - panel.left() + 1 + kHintGap : 0);
    }
}

void ChartWindow::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    relayout();
}

// Runs at the first showing and at each return from a box or window of the program; the focus goes
// to the end date both times.
void ChartWindow::onActivated()
{
    m_logic.windowActivated();
    rangeEnd->setFocus();
}

void ChartWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Later show events, such as after minimising, must not count as another opening. The sync
    // comes first, so that the logic is activated with the widgets already up to date.
    if (!m_shown) {
        m_shown = true;
        sync();
        onActivated();
    }
}

bool ChartWindow::event(QEvent *e)
{
    // Back from a box or a window of this program: active again. Coming back
    // from another program changes nothing.
    if (m_return.returned(this, e))
        onActivated();
    // The event is passed on in either case; it is only watched here.
    return QDialog::event(e);
}

// A click on the node that is already current changes no item and so emits no currentItemChanged;
// the release reports it all the same. On another node the press has already changed the selection
// by the time this runs.
bool ChartWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A click anywhere in the tree, on a node or beside the nodes.
    if (watched == ageTree->viewport() && event->type() == QEvent::MouseButtonRelease)
        run([this](Outcome &o) { m_logic.treeClicked(o); });
    // The release is not swallowed, so the tree still handles it.
    return QDialog::eventFilter(watched, event);
}

void ChartWindow::onLengthCurve()
{
    showCurveKind(CurveKind::Length, true);
}

void ChartWindow::onWeightCurve()
{
    showCurveKind(CurveKind::Weight, true);
}

void ChartWindow::onBmiCurve()
{
    showCurveKind(CurveKind::Bmi, true);
}

void ChartWindow::onOverallCurve()
{
    showCurveKind(CurveKind::Overall, true);
}

void ChartWindow::onWeightForLengthCurve()
{
    showCurveKind(CurveKind::WeightForLength, true);
}

void ChartWindow::onHeadCurve()
{
    showCurveKind(CurveKind::Head, true);
}

void ChartWindow::onViewRange()
{
    // The dates are taken from the boxes at the moment of the click.
    run([this](Outcome &o) { m_logic.viewCustomRange(o, rangeStart->date(), rangeEnd->date()); });
}

void ChartWindow::onClose()
{
    // For a visible dialog close() leads through reject() to done(), where the report's bitmaps
    // are removed.
    close();
}

void ChartWindow::onExport()
{
    QString path, filter;
    bool chosen = false;
    // A chooser that has been set takes the place of the dialog and gives the same three things:
    // whether a file was chosen, its path and the filter.
    if (m_exportChooser) {
        chosen = m_exportChooser(this, &path, &filter);
    } else {
        QFileDialog dialog(this, QStringLiteral("Save file"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(ChartExport::filters());
        dialog.selectNameFilter(ChartExport::filters().first());
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        FileDialogs::localize(dialog);
        chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (chosen) {
            path = dialog.selectedFiles().first();
            filter = dialog.selectedNameFilter();
        }
    }
    if (chosen) {
        // A typed extension decides the format, else the filter chosen.
        const ChartExport::Target target = ChartExport::target(path, ChartExport::formatOfFilter(filter));
        bool written = false;
        QString why;
        // The PDF is drawn by the widget itself and gets the caption with the baby's name;
        // pictures are taken from renderImage() and carry no caption from here.
        if (target.format == ChartExport::Format::Pdf) {
            const QString name =
                m_logic.snapshot().name.isEmpty() ? m_logic.baby().smallName : m_logic.snapshot().name;
            written = ChartExport::writePdf(
                mainChart,
                ChartExport::caption(name, m_logic.baby().code, Clock::today(), m_logic.storedVisitDate()),
                target.path, &why);
        } else {
            written = ChartExport::write(mainChart->renderImage(), target.path, target.format, &why);
        }
        if (!written) {
            m_messages.warning(ChartExport::failedText(target.path, why));
            return;
        }
    }
    // Reached after a successful export and also after a cancelled choice; a failed write has
    // returned above.
    m_logic.exportDone();
}

void ChartWindow::onReport()
{
    // The page is of the visit stored for the baby and date, or there is none.
    Outcome refused;
    // Asked before any chart is drawn or template loaded, so a refusal costs nothing but its
    // message.
    if (!m_logic.reportAllowed(refused)) {
        Tell::show(m_messages, refused);
        return;
    }
    // The report's charts are its own: the baby's range at the shape of the
    // report's boxes, whatever this window shows and however large it is.
    ReportCharts charts(m_conn, m_logic.baby(), m_logic.snapshot());
    // Messages from opening the charts are shown, but the report goes on.
    Tell::show(m_messages, charts.opened());
    // Holds charts by reference and must not outlive this function; it is used only in the make()
    // call below.
    const auto draw = [&charts](AssessmentReport::ChartKind kind, const QSizeF &box) {
        return charts.draw(kind, box);
    };
    ReportEngine engine;
    const AssessmentReport::Outcome out =
        AssessmentReport::make(engine, draw, m_logic.snapshot(), m_logic.baby());
    if (!out.ok) {
        // A problem with the template is shown as a warning, any other failure as an error;
        // neither leads to a preview.
        if (out.templateProblem)
            m_messages.warning(out.error);
        else
            m_messages.error(out.error);
        return;
    }
    // Missing picture objects do not stop the report: the user is told which curves will be
    // absent, and the preview follows.
    if (!out.missingPictures.isEmpty())
        m_messages.warning(
            QStringLiteral("报表模板 %1 中没有图片对象 %2，报表中缺少相应的曲线。")
                .arg(AssessmentReport::templatePath(), out.missingPictures.join(QStringLiteral("、"))));
    if (m_previewShower) {
        m_previewShower(engine, this);
        return;
    }
    // The engine is a local that the preview refers to; exec() blocks until the preview is closed,
    // so the engine lasts long enough.
    ReportPreview preview(engine, m_messages, this);
    Look::maximise(&preview);
    preview.exec();
}

void ChartWindow::onDesignReport()
{
    if (m_designerOpener) {
        m_designerOpener(AssessmentReport::templatePath(), this);
        return;
    }
    ReportDesigner designer(AssessmentReport::templatePath(), m_messages, this);
    // A designer that could not load the template is not opened at all.
    if (designer.isLoaded())
        designer.exec();
}

// Accepting, rejecting and closing the dialog all end here, which makes it the one place to clear
// away the report's bitmaps.
void ChartWindow::done(int r)
{
    AssessmentReport::removeBitmaps();
    QDialog::done(r);
}
