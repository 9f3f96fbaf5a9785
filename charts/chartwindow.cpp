#include "charts/chartwindow.h"

#include "app/ui/datebox.h"
#include "app/ui/enterfocus.h"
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
constexpr QRect kMainChart(118, 24, 903, 558);
constexpr QRect kLengthChart(336, 25, 455, 278);
constexpr QRect kWeightChart(121, 303, 455, 278);
constexpr QRect kBmiChart(576, 303, 455, 278);
constexpr QRect kBottomPanel(120, 591, 904, 120); // in a window of the design size
constexpr QRect kHintPanel(905, 176, 106, 154);
constexpr QRect kHintText(6, 40, 99, 110); // in the hint panel
constexpr int kHintGap = 4;                // between the hint panel and what it keeps clear of
const QColor kHintBackground(255, 255, 225);
const QColor kHintFrame(160, 160, 160);
constexpr int kStatusHeight = 20;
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
        for (const Milestones::LegendItem &item : Milestones::legend()) {
            auto *word = new QLabel(QString::fromUtf8(item.word), this);
            word->setFont(f);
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
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->adjustSize();
    l->move(at);
    return l;
}
} // namespace

TfrmDBChart::TfrmDBChart(Connection &c, const CurrentBabyRecord &baby, const ChartSnapshot &snapshot,
                         Messages &messages, QWidget *parent)
    : QDialog(parent), m_conn(c), m_messages(messages), m_logic(c, baby, snapshot)
{
    setObjectName(QStringLiteral("frmDBChart"));
    setWindowTitle(QStringLiteral("测评分析曲线图"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    QFont f(Look::familyFor(QStringLiteral("宋体")));
    f.setPixelSize(13);
    setFont(f);

    // The window's own logo, covered by the main chart; it shows in the overall view.
    m_windowLogo << logo(QStringLiteral("朗  瑞"), 19, QPoint(129, 34), this)
                 << logo(QStringLiteral("LANGRUI"), 12, QPoint(124, 52), this);

    bsSkinTreeView1 = new QTreeWidget(this);
    bsSkinTreeView1->setObjectName(QStringLiteral("bsSkinTreeView1"));
    bsSkinTreeView1->setHeaderHidden(true);
    bsSkinTreeView1->setIndentation(19);
    bsSkinTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bsSkinTreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    bsSkinTreeView1->setAllColumnsShowFocus(true);
    bsSkinTreeView1->setIconSize(QSize(16, 16));
    bsSkinTreeView1->viewport()->installEventFilter(this);

    bsSkinPanel22 = new QWidget(this);
    bsSkinPanel22->setObjectName(QStringLiteral("bsSkinPanel22"));
    bsSkinLbl = new QLabel(bsSkinPanel22);
    bsSkinLbl->setObjectName(QStringLiteral("bsSkinLbl"));
    bsSkinLbl->move(32, 6);
    bsSkinLbl->setMinimumWidth(400);

    DBChart1 = new GrowthChart(m_logic, ChartId::Main, this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    logo(QStringLiteral("朗  瑞"), 19, QPoint(12, 3), DBChart1);
    logo(QStringLiteral("LANGRUI"), 12, QPoint(7, 21), DBChart1);
    DBChart4 = new GrowthChart(m_logic, ChartId::Length, this);
    DBChart4->setObjectName(QStringLiteral("DBChart4"));
    DBChart3 = new GrowthChart(m_logic, ChartId::Weight, this);
    DBChart3->setObjectName(QStringLiteral("DBChart3"));
    DBChart2 = new GrowthChart(m_logic, ChartId::Bmi, this);
    DBChart2->setObjectName(QStringLiteral("DBChart2"));
    for (GrowthChart *small : {DBChart4, DBChart3, DBChart2})
        small->hide();

    buildBottomPanel();

    bsSkinPanel5 = new QFrame(this);
    bsSkinPanel5->setObjectName(QStringLiteral("bsSkinPanel5"));
    static_cast<QFrame *>(bsSkinPanel5)->setFrameShape(QFrame::Box);
    // Opaque: nothing of the chart shows through the hint.
    bsSkinPanel5->setAutoFillBackground(true);
    QPalette info = bsSkinPanel5->palette();
    info.setColor(QPalette::Window, kHintBackground);
    info.setColor(QPalette::WindowText, kHintFrame);
    bsSkinPanel5->setPalette(info);
    auto *icon = new QLabel(bsSkinPanel5);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setGeometry(8, 9, 35, 34);
    bsSkinPanel2 = new QLabel(bsSkinPanel5);
    bsSkinPanel2->setObjectName(QStringLiteral("bsSkinPanel2"));
    bsSkinPanel2->setGeometry(kHintText);
    bsSkinPanel2->setWordWrap(true);
    bsSkinPanel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette red = bsSkinPanel2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    bsSkinPanel2->setPalette(red);
    bsSkinLbl->setPalette(red);
    bsSkinPanel5->hide();

    bsSkinStatusBar1 = new QStatusBar(this);
    bsSkinStatusBar1->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    bsSkinStatusBar1->setSizeGripEnabled(false);
    m_statusText = new QLabel(bsSkinStatusBar1);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setContentsMargins(4, 0, 4, 0);
    bsSkinStatusBar1->addWidget(m_statusText, 1);

    connect(&m_logic, &ChartWindowLogic::changed, this, &TfrmDBChart::sync);
    connect(&m_logic, &ChartWindowLogic::treeReset, this, &TfrmDBChart::resetTree);
    connect(&m_logic, &ChartWindowLogic::progressChanged, this, [this](const QString &text) {
        bsSkinLbl->setText(text);
        bsSkinLbl->adjustSize();
        bsSkinLbl->repaint();
    });
    connect(bsSkinTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_syncing)
            run([this, item](Outcome &o) { m_logic.treeSelectionChanged(o, nodeOf(item)); });
    });

    resize(kDesignSize);
    FormCreate();
}

TfrmDBChart::~TfrmDBChart() = default;

void TfrmDBChart::buildBottomPanel()
{
    bsSkinPanel1 = new QFrame(this);
    bsSkinPanel1->setObjectName(QStringLiteral("bsSkinPanel1"));
    static_cast<QFrame *>(bsSkinPanel1)->setFrameShape(QFrame::StyledPanel);
    new LegendStrip(bsSkinPanel1);

    auto *range = new QGroupBox(QStringLiteral("自定义日期"), bsSkinPanel1);
    range->setGeometry(4, 24, 417, 64);
    // The box's own controls sit in the box's coordinates.
    auto *caption = new QLabel(QStringLiteral("日期范围"), range);
    caption->move(8, 31);
    DateTimePicker1 = new DateBox(m_messages, range);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setGeometry(72, 32, 105, 21);
    DateTimePicker2 = new DateBox(m_messages, range);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setGeometry(240, 32, 105, 21);
    auto *arrow = new QLabel(QStringLiteral(">"), range);
    arrow->move(192, 32);
    bsSkinSpeedButton1 =
        button(QStringLiteral("查看"), QStringLiteral("bsSkinSpeedButton1"), QRect(352, 31, 57, 22), range);

    auto *bevel = new QFrame(bsSkinPanel1);
    bevel->setFrameShape(QFrame::StyledPanel);
    bevel->setGeometry(424, 24, 420, 64);
    // The buttons' positions are the panel's; the bevel only frames them.
    bsSkinButton1 = button(CurveKinds::buttonCaption(CurveKind::Length), QStringLiteral("bsSkinButton1"),
                           QRect(446, 29, 119, 23), bsSkinPanel1);
    bsSkinButton2 = button(CurveKinds::buttonCaption(CurveKind::Weight), QStringLiteral("bsSkinButton2"),
                           QRect(574, 29, 119, 23), bsSkinPanel1);
    bsSkinButton3 = button(CurveKinds::buttonCaption(CurveKind::Bmi), QStringLiteral("bsSkinButton3"),
                           QRect(702, 29, 119, 23), bsSkinPanel1);
    bsSkinButton4 = button(CurveKinds::buttonCaption(CurveKind::Overall), QStringLiteral("bsSkinButton4"),
                           QRect(446, 59, 171, 23), bsSkinPanel1);
    btnPrint =
        button(QStringLiteral("导出"), QStringLiteral("btnPrint"), QRect(632, 59, 61, 23), bsSkinPanel1);
    btnReport =
        button(QStringLiteral("报表"), QStringLiteral("btnReport"), QRect(702, 59, 56, 23), bsSkinPanel1);
    bsSkinButton5 =
        button(QStringLiteral("关闭"), QStringLiteral("bsSkinButton5"), QRect(765, 59, 56, 23), bsSkinPanel1);
    btnPrint->hide();
    btnReport->hide();

    connect(bsSkinButton1, &QPushButton::clicked, this, &TfrmDBChart::bsSkinButton1Click);
    connect(bsSkinButton2, &QPushButton::clicked, this, &TfrmDBChart::bsSkinButton2Click);
    connect(bsSkinButton3, &QPushButton::clicked, this, &TfrmDBChart::bsSkinButton3Click);
    connect(bsSkinButton4, &QPushButton::clicked, this, &TfrmDBChart::bsSkinButton4Click);
    connect(bsSkinSpeedButton1, &QPushButton::clicked, this, &TfrmDBChart::bsSkinSpeedButton1Click);
    connect(bsSkinButton5, &QPushButton::clicked, this, &TfrmDBChart::bsSkinButton5Click);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmDBChart::btnPrintClick);
    connect(btnReport, &QPushButton::clicked, this, &TfrmDBChart::btnReportClick);
    // The report button's context menu opens the template in the designer.
    btnReport->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(btnReport, &QPushButton::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *design = menu.addAction(QStringLiteral("设计报表"));
        design->setObjectName(QStringLiteral("N1"));
        connect(design, &QAction::triggered, this, &TfrmDBChart::N1Click);
        menu.exec(btnReport->mapToGlobal(at));
    });
    // The grid numbers months and years from the start date as the picker shows it.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (m_syncing)
            return;
        m_logic.setStartDate(d);
        for (GrowthChart *c : {DBChart1, DBChart4, DBChart3, DBChart2})
            c->viewport()->update();
    });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_syncing)
            m_logic.setEndDate(d);
    });
}

void TfrmDBChart::FormCreate()
{
    m_logic.FormCreate();
    BuildAgeTree();
    m_statusText->setText(m_logic.statusText());
    relayout();
}

void TfrmDBChart::BuildAgeTree()
{
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    auto *root = new QTreeWidgetItem(bsSkinTreeView1, {ChartWindowLogic::rootCaption()});
    root->setData(0, Qt::UserRole, int(AgeNode::Root));
    root->setIcon(0, folder);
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

std::optional<AgeNode> TfrmDBChart::nodeOf(QTreeWidgetItem *item) const
{
    if (!item)
        return std::nullopt;
    AgeNode n;
    n.level = AgeNode::Level(item->data(0, Qt::UserRole).toInt());
    n.number = item->data(0, Qt::UserRole + 1).toInt();
    return n;
}

void TfrmDBChart::resetTree()
{
    // Years 1 and 2 open, nothing selected.
    QTreeWidgetItem *root = bsSkinTreeView1->topLevelItem(0);
    if (!root)
        return;
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i)
        root->child(i)->setExpanded(i < 2);
    bsSkinTreeView1->setCurrentItem(nullptr);
    bsSkinTreeView1->clearSelection();
}

void TfrmDBChart::ShowCurveKind(CurveKind kind, bool windowShown)
{
    run([this, kind, windowShown](Outcome &o) { m_logic.ShowCurveKind(o, kind, windowShown); });
}

void TfrmDBChart::run(const std::function<void(Outcome &)> &command)
{
    Tell::run(m_messages, command);
}

GrowthChart *TfrmDBChart::chart(ChartId id) const
{
    switch (id) {
    case ChartId::Length:
        return DBChart4;
    case ChartId::Weight:
        return DBChart3;
    case ChartId::Bmi:
        return DBChart2;
    case ChartId::Main:
        break;
    }
    return DBChart1;
}

void TfrmDBChart::sync()
{
    m_syncing = true;
    const bool main = m_logic.mainChartVisible();
    DBChart1->setVisible(main);
    for (GrowthChart *small : {DBChart4, DBChart3, DBChart2})
        small->setVisible(!main);
    // Only the charts of the view read their content; a hidden one reads it
    // when its view comes back.
    for (GrowthChart *c : {DBChart1, DBChart4, DBChart3, DBChart2})
        if (c->isVisibleTo(this))
            c->refresh();
    btnPrint->setVisible(m_logic.exportVisible());
    btnReport->setVisible(m_logic.reportVisible());
    bsSkinPanel2->setText(m_logic.hintText());
    bsSkinPanel5->setVisible(m_logic.hintVisible());
    relayout();
    if (DateTimePicker1->date() != m_logic.startDate() && m_logic.startDate().isValid())
        DateTimePicker1->setDate(m_logic.startDate());
    if (DateTimePicker2->date() != m_logic.endDate() && m_logic.endDate().isValid())
        DateTimePicker2->setDate(m_logic.endDate());
    m_syncing = false;
}

void TfrmDBChart::relayout()
{
    const int w = width(), h = height();
    const int extraW = std::max(0, w - kDesignSize.width());
    const int extraH = std::max(0, h - kDesignSize.height());
    const double sx = (kMainChart.width() + extraW) / double(kMainChart.width());
    const double sy = (kMainChart.height() + extraH) / double(kMainChart.height());
    auto scaled = [&](const QRect &r) {
        return QRect(kMainChart.left() + qRound((r.left() - kMainChart.left()) * sx),
                     kMainChart.top() + qRound((r.top() - kMainChart.top()) * sy), qRound(r.width() * sx),
                     qRound(r.height() * sy));
    };
    bsSkinTreeView1->setGeometry(0, 0, kTreeWidth, h - kStatusHeight);
    bsSkinPanel22->setGeometry(123, 0, kMainChart.width() + extraW, 25);
    DBChart1->setGeometry(scaled(kMainChart));
    DBChart4->setGeometry(scaled(kLengthChart));
    DBChart3->setGeometry(scaled(kWeightChart));
    DBChart2->setGeometry(scaled(kBmiChart));
    bsSkinPanel1->setGeometry(kBottomPanel.translated(0, extraH));
    layoutHint(sx);
    bsSkinStatusBar1->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
}

void TfrmDBChart::layoutHint(double sx)
{
    // The panel keeps its place: its right edge as far from the window's as
    // in the design, its top where the view puts it. It widens with the
    // charts and is as tall as its whole text needs.
    const int right = kHintPanel.right() + std::max(0, width() - kDesignSize.width());
    const int w = std::max(kHintPanel.width(), qRound(kHintPanel.width() * sx));
    const int textW = w - (kHintPanel.width() - kHintText.width());
    const int textH = std::max(kHintText.height(), bsSkinPanel2->heightForWidth(textW));
    const int h = kHintPanel.height() - kHintText.height() + textH;
    const QRect panel(right - w + 1, m_logic.hintTop(), w, h);
    bsSkinPanel5->setGeometry(panel);
    bsSkinPanel2->setGeometry(kHintText.left(), kHintText.top(), textW, textH);
    bsSkinPanel5->raise();

    // A chart beneath the panel keeps its plot and legend to the left of it.
    for (GrowthChart *c : {DBChart1, DBChart4, DBChart3, DBChart2}) {
        const QRect g = c->geometry();
        const bool covered = bsSkinPanel5->isVisibleTo(this) && c->isVisibleTo(this) && g.intersects(panel);
        c->setRightReserve(covered ? g.right() - panel.left() + 1 + kHintGap : 0);
    }
}

void TfrmDBChart::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    relayout();
}

void TfrmDBChart::FormActivate()
{
    m_logic.FormActivate();
    DateTimePicker2->setFocus();
}

void TfrmDBChart::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        sync();
        FormActivate();
    }
}

bool TfrmDBChart::event(QEvent *e)
{
    // Back from a box or a window of this program: active again. Coming back
    // from another program changes nothing.
    if (m_return.returned(this, e))
        FormActivate();
    return QDialog::event(e);
}

bool TfrmDBChart::eventFilter(QObject *watched, QEvent *event)
{
    // A click anywhere in the tree, on a node or beside the nodes.
    if (watched == bsSkinTreeView1->viewport() && event->type() == QEvent::MouseButtonRelease)
        run([this](Outcome &o) { m_logic.treeClicked(o); });
    return QDialog::eventFilter(watched, event);
}

void TfrmDBChart::bsSkinButton1Click()
{
    ShowCurveKind(CurveKind::Length, true);
}

void TfrmDBChart::bsSkinButton2Click()
{
    ShowCurveKind(CurveKind::Weight, true);
}

void TfrmDBChart::bsSkinButton3Click()
{
    ShowCurveKind(CurveKind::Bmi, true);
}

void TfrmDBChart::bsSkinButton4Click()
{
    ShowCurveKind(CurveKind::Overall, true);
}

void TfrmDBChart::bsSkinSpeedButton1Click()
{
    run([this](Outcome &o) { m_logic.viewCustomRange(o, DateTimePicker1->date(), DateTimePicker2->date()); });
}

void TfrmDBChart::bsSkinButton5Click()
{
    close();
}

void TfrmDBChart::btnPrintClick()
{
    QString path, filter;
    bool chosen = false;
    if (m_exportChooser) {
        chosen = m_exportChooser(this, &path, &filter);
    } else {
        QFileDialog dialog(this, QStringLiteral("Save file"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(ChartExport::filters());
        dialog.selectNameFilter(ChartExport::filters().first());
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (chosen) {
            path = dialog.selectedFiles().first();
            filter = dialog.selectedNameFilter();
        }
    }
    if (chosen) {
        const ChartExport::Format format = ChartExport::formatOfFilter(filter);
        path = ChartExport::withExtension(path, format);
        bool written = false;
        if (format == ChartExport::Format::Pdf) {
            const QString name =
                m_logic.snapshot().BBName.isEmpty() ? m_logic.baby().SmallName : m_logic.snapshot().BBName;
            written = ChartExport::writePdf(
                DBChart1, ChartExport::caption(name, m_logic.baby().Code, Clock::today()), path);
        } else {
            written = ChartExport::write(DBChart1->renderImage(), path, format);
        }
        if (!written) {
            m_messages.warning(QString::fromUtf8(ChartExport::kExportFailed));
            return;
        }
    }
    m_logic.exportDone();
}

void TfrmDBChart::btnReportClick()
{
    // The report's charts are its own: the baby's range at the shape of the
    // report's boxes, whatever this window shows and however large it is.
    ReportCharts charts(m_conn, m_logic.baby(), m_logic.snapshot());
    Tell::show(m_messages, charts.opened());
    const auto draw = [&charts](AssessmentReport::ChartKind kind, const QSizeF &box) {
        return charts.draw(kind == AssessmentReport::ChartKind::Length   ? ChartId::Length
                           : kind == AssessmentReport::ChartKind::Weight ? ChartId::Weight
                                                                         : ChartId::Bmi,
                           box);
    };
    ReportEngine engine;
    const AssessmentReport::Outcome out =
        AssessmentReport::make(engine, draw, m_logic.snapshot(), m_logic.baby());
    if (!out.ok) {
        if (out.templateProblem)
            m_messages.warning(out.error);
        else
            m_messages.error(out.error);
        return;
    }
    if (!out.missingPictures.isEmpty())
        m_messages.warning(
            QStringLiteral("报表模板 %1 中没有图片对象 %2，报表中缺少相应的曲线。")
                .arg(AssessmentReport::templatePath(), out.missingPictures.join(QStringLiteral("、"))));
    if (m_previewShower) {
        m_previewShower(engine, this);
        return;
    }
    ReportPreview preview(engine, m_messages, this);
    Look::maximise(&preview);
    preview.exec();
}

void TfrmDBChart::N1Click()
{
    if (m_designerOpener) {
        m_designerOpener(AssessmentReport::templatePath(), this);
        return;
    }
    ReportDesigner designer(AssessmentReport::templatePath(), m_messages, this);
    if (designer.isLoaded())
        designer.exec();
}

void TfrmDBChart::done(int r)
{
    AssessmentReport::removeBitmaps();
    QDialog::done(r);
}
