/*
 * Lets the user pick a visit range, shows its statistics as a summary, a table and a bar chart,
 * and exports them as a spreadsheet or a PDF. The window keeps no figures of its own: onCount()
 * runs the logic, and on success showResult() refills the views from m_logic. Both exports read
 * the same m_logic, so they follow the last successful count and not dates changed since.
 * newChart() serves the screen and the PDF alike.
 */
#include "statistics/nutritionstatisticswindow.h"

#include "app/ui/datebox.h"
#include "app/ui/filedialogs.h"
#include "app/ui/look.h"
#include "app/ui/messages.h"
#include "app/ui/tell.h"
#include "app/ui/windowplace.h"
#include "core/clock.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

using namespace NutritionStatistics;

namespace {
const QString kSpreadsheetFilter = QStringLiteral("Excel 文件 (*.xlsx)");
const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");

// The page's columns, in its own units (the page is scaled to fit its width).
QVector<int> pageColumnWidths()
{
    // One width per column, in the order of columnHeadings(); writePdf() uses the same index for
    // both. They add up to 160 + 5 × 192 + 3 × 84 = 1372 units.
    QVector<int> w{40, 64, 56};
    for (int k = 0; k < kMeasures; ++k)
        w << 40 << 56 << 96;
    for (int s = 0; s < kScores; ++s)
        w << 84;
    return w;
}

QFont pageFont(int pixels, bool bold = false)
{
    QFont f;
    // Qt takes characters the first family lacks from the second, so digits come from the Latin
    // font and Chinese text from the other.
    f.setFamilies({Look::familyFor(QStringLiteral("Arial")), Look::familyFor(QStringLiteral("黑体"))});
    // Sized in pixels, so the text follows the painter's scale together with the column widths.
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
} // namespace

// Builds the controls from top to bottom in the state before any count; showResult() later fills
// the table and enables the exports. The references go on to m_logic and the date boxes, so they
// must outlive the window.
NutritionStatisticsWindow::NutritionStatisticsWindow(Connection &c, ReferenceLines &lines, Messages &messages,
                                                     QWidget *parent)
    : QDialog(parent), m_logic(c, lines), m_messages(messages)
{
    setObjectName(QStringLiteral("nutritionStatisticsWindow"));
    setWindowTitle(NutritionStatisticsLogic::title());
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    outer->addLayout(bar);
    // Read once, so both boxes start from the same day even when the window opens around midnight.
    const QDate today = Clock::today();
    bar->addWidget(new QLabel(QStringLiteral("检查日期："), this));
    fromBox = new DateBox(m_messages, this);
    fromBox->setObjectName(QStringLiteral("fromBox"));
    fromBox->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    fromBox->setCalendarPopup(true);
    fromBox->setDate(NutritionStatisticsLogic::defaultFrom(today));
    bar->addWidget(fromBox);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    toBox = new DateBox(m_messages, this);
    toBox->setObjectName(QStringLiteral("toBox"));
    toBox->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    toBox->setCalendarPopup(true);
    toBox->setDate(today);
    bar->addWidget(toBox);
    countButton = new QPushButton(QStringLiteral("统计"), this);
    countButton->setObjectName(QStringLiteral("countButton"));
    // Enter starts a count. The other buttons have autoDefault switched off, because in a dialog
    // such a button would take over Enter when it gets the focus.
    countButton->setDefault(true);
    bar->addWidget(countButton);
    bar->addStretch();
    spreadsheetButton = new QPushButton(QStringLiteral("导出Excel"), this);
    spreadsheetButton->setObjectName(QStringLiteral("spreadsheetButton"));
    pdfButton = new QPushButton(QStringLiteral("导出PDF"), this);
    pdfButton->setObjectName(QStringLiteral("pdfButton"));
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAutoDefault(false);
    for (QPushButton *b : {spreadsheetButton, pdfButton}) {
        b->setEnabled(false); // until something was counted
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addWidget(closeButton);

    summaryLabel = new QLabel(QStringLiteral("选择检查日期的范围，然后按“统计”。"), this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel->setWordWrap(true);
    outer->addWidget(summaryLabel);

    const QStringList groups = NutritionStatisticsLogic::columnGroups();
    const QStringList headings = NutritionStatisticsLogic::columnHeadings();
    statisticsTable = new QTableWidget(this);
    statisticsTable->setObjectName(QStringLiteral("statisticsTable"));
    statisticsTable->setColumnCount(int(headings.size()));
    QStringList labels;
    // The table's header has a single row, so the measure and the column's own heading are joined
    // by a line break. Columns without a measure show the heading alone.
    for (int i = 0; i < headings.size(); ++i)
        labels << (groups.at(i).isEmpty() ? headings.at(i)
                                          : groups.at(i) + QLatin1Char('\n') + headings.at(i));
    statisticsTable->setHorizontalHeaderLabels(labels);
    statisticsTable->verticalHeader()->hide();
    statisticsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    statisticsTable->setSelectionMode(QAbstractItemView::NoSelection);
    statisticsTable->setTabKeyNavigation(false); // Tab goes on to the next control
    // There are no rows yet, so this fits the columns to their headings; showResult() measures
    // again with the data.
    statisticsTable->resizeColumnsToContents();
    outer->addWidget(statisticsTable, 3);

    // newChart() already works before the first count: with no usable scores the bars are 0 and
    // the axis runs from 0 to 10.
    percentChart = new QChartView(newChart(), this);
    percentChart->setObjectName(QStringLiteral("percentChart"));
    percentChart->setRenderHint(QPainter::Antialiasing);
    percentChart->setMinimumHeight(220);
    outer->addWidget(percentChart, 2);

    connect(countButton, &QPushButton::clicked, this, &NutritionStatisticsWindow::onCount);
    connect(spreadsheetButton, &QPushButton::clicked, this, &NutritionStatisticsWindow::onExportSpreadsheet);
    connect(pdfButton, &QPushButton::clicked, this, &NutritionStatisticsWindow::onExportPdf);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

NutritionStatisticsWindow::~NutritionStatisticsWindow() = default;

void NutritionStatisticsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Over the main window, within the work area; wider on a wider screen, so
    // that every column shows.
    WindowPlace::openWithin(this, QSize(1280, 800), QSizeF(0.92, 0.92));
}

void NutritionStatisticsWindow::onCount()
{
    // When the count is refused or fails, the views are left alone. They still match m_logic,
    // which keeps its last result as well.
    if (Tell::run(m_messages,
                  [this](Outcome &o) { return m_logic.count(o, fromBox->date(), toBox->date()); }))
        showResult();
}

void NutritionStatisticsWindow::showResult()
{
    summaryLabel->setText(m_logic.summary());
    const QVector<QStringList> rows = m_logic.rows();
    // Filled first, measured once: sized to its contents at every item, the
    // table took seconds.
    statisticsTable->setUpdatesEnabled(false);
    statisticsTable->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            auto *item = new QTableWidgetItem(rows.at(r).at(c));
            item->setTextAlignment(Qt::AlignCenter);
            // The table owns the item from here on and deletes the one that was in the cell
            // before, so repeated counts do not pile up items.
            statisticsTable->setItem(r, c, item);
        }
    statisticsTable->resizeColumnsToContents();
    statisticsTable->setUpdatesEnabled(true);
    // A new chart for each count: the old one's axes would linger on screen.
    QChart *old = percentChart->chart();
    // setChart() hands the previous chart back to the caller. It therefore has to be fetched
    // before this call and deleted after it.
    percentChart->setChart(newChart());
    delete old;
    spreadsheetButton->setEnabled(true);
    pdfButton->setEnabled(true);
}

// The chart is returned without an owner: the caller has to give it to a view or a scene, or
// delete it.
QChart *NutritionStatisticsWindow::newChart() const
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("各月龄组百分比（男女合计）"));
    auto *series = new QBarSeries;
    double top = 0;
    // One bar set per measure with one value per age group. Values and axis categories are matched
    // by position alone, so both must run through the groups in the same order.
    for (int k = 0; k < kMeasures; ++k) {
        auto *set = new QBarSet(measureCaption(k));
        for (double p : m_logic.groupPercents(k)) {
            // A group without usable scores is drawn as 0 and not skipped; skipping it would move
            // the later groups' bars one category to the left.
            const double v = std::isnan(p) ? 0 : p;
            top = std::max(top, v);
            *set << v;
        }
        series->append(set);
    }
    chart->addSeries(series);
    auto *groups = new QBarCategoryAxis;
    for (int g = 0; g < kGroups; ++g)
        groups->append(groupCaption(g));
    // An axis can only be attached to a series when both already belong to the chart, so
    // addSeries() and addAxis() come before attachAxis().
    chart->addAxis(groups, Qt::AlignBottom);
    series->attachAxis(groups);
    auto *percent = new QValueAxis;
    percent->setTitleText(QStringLiteral("百分比(%)"));
    percent->setLabelFormat(QStringLiteral("%.0f"));
    // A multiple of ten in five steps: every tick a whole percentage.
    percent->setRange(0, std::max(10.0, std::ceil(top / 10) * 10));
    // Six ticks make five steps. A highest bar of 23.4 gives a range to 30 in steps of 6; with low
    // or no bars the range stays at 10 in steps of 2.
    percent->setTickCount(6);
    chart->addAxis(percent, Qt::AlignLeft);
    series->attachAxis(percent);
    chart->legend()->setAlignment(Qt::AlignRight);
    return chart;
}

// Returns an empty string when the user cancels, which both exports take as a quiet end without a
// message.
QString NutritionStatisticsWindow::chooseFile(const QString &filter, const QString &extension)
{
    QString path;
    // A chooser that has been set replaces the file dialog. Its path still goes through the checks
    // for an empty name and for the extension below.
    if (m_chooser) {
        if (!m_chooser(this, filter, &path))
            return QString();
    } else {
        QFileDialog dialog(this, QStringLiteral("导出") + NutritionStatisticsLogic::title());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({filter});
        dialog.selectNameFilter(filter);
        dialog.selectFile(NutritionStatisticsLogic::title() + QLatin1Char('.') + extension);
        FileDialogs::localize(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        path = dialog.selectedFiles().first();
    }
    if (path.isEmpty())
        return QString();
    // Compared without letter case: a name ending in .XLSX is kept, while one without the
    // extension gets it added.
    if (!path.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        path += QLatin1Char('.') + extension;
    return path;
}

void NutritionStatisticsWindow::onExportSpreadsheet()
{
    // The button is disabled until a count succeeds; this test covers the slot being called in
    // another way.
    if (!m_logic.hasResult())
        return;
    const QString path = chooseFile(kSpreadsheetFilter, QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    QString error;
    if (!m_logic.writeSpreadsheet(path, &error))
        m_messages.warning(QStringLiteral("无法写入文件 %1：%2").arg(path, error));
}

void NutritionStatisticsWindow::onExportPdf()
{
    if (!m_logic.hasResult())
        return;
    const QString path = chooseFile(kPdfFilter, QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    QString error;
    if (!writePdf(path, &error))
        m_messages.warning(QStringLiteral("无法写入文件 %1：%2").arg(path, error));
}

// Draws from top to bottom, with y as the running position: title, summary, table, then the chart
// in the space left. The file only appears under its name at commit().
bool NutritionStatisticsWindow::writePdf(const QString &path, QString *error) const
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // QSaveFile writes beside the destination and renames it over it on
    // commit; anything short of that leaves no file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    {
        // The writer and the painter live in this block so that both are gone, and the PDF is
        // complete in the file, before commit() runs. The painter is declared after the writer and
        // so is destroyed first on an early return.
        QPdfWriter pdf(&file);
        pdf.setCreator(NutritionStatisticsLogic::title());
        pdf.setTitle(NutritionStatisticsLogic::title());
        pdf.setResolution(96);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        QPainter p;
        if (!p.begin(&pdf)) {
            file.cancelWriting();
            return fail(QStringLiteral("无法生成 PDF"));
        }
        const QVector<int> widths = pageColumnWidths();
        int pageWidth = 0;
        for (int w : widths)
            pageWidth += w;
        const QRect area = p.viewport();
        // A4 landscape less its margins is 273 mm wide, about 1032 dots at 96 to the inch. The
        // 1372 units therefore shrink by about 0.75.
        const double scale = double(area.width()) / pageWidth;
        p.scale(scale, scale);
        // Everything drawn from here on is in page units, so the height is converted into them as
        // well.
        const int pageHeight = int(area.height() / scale);

        int y = 0;
        p.setPen(Qt::black);
        p.setFont(pageFont(22, true));
        p.drawText(QRect(0, y, pageWidth, 32), Qt::AlignCenter, NutritionStatisticsLogic::title());
        y += 40;
        p.setFont(pageFont(12));
        const QRect summaryRect(0, y, pageWidth, 200);
        // The summary wraps to an unknown number of lines, so its height is measured with the same
        // font and flags it is drawn with. The table starts below that; 200 is only the room
        // offered.
        const QRect used = p.boundingRect(summaryRect, Qt::TextWordWrap, m_logic.summary());
        p.drawText(summaryRect, Qt::TextWordWrap, m_logic.summary());
        y += used.height() + 10;

        // The table: the measure over its three columns, then the headings,
        // then the rows.
        const QStringList groups = NutritionStatisticsLogic::columnGroups();
        const QStringList headings = NutritionStatisticsLogic::columnHeadings();
        constexpr int kHeadingRow = 22, kRow = 19;
        p.setFont(pageFont(11, true));
        int x = 0;
        // Merges equal captions as the spreadsheet does, but adds up widths as it goes: a measure
        // spans 40 + 56 + 96 = 192 units.
        for (int c = 0; c < widths.size();) {
            int end = c, span = widths.at(c);
            while (end + 1 < widths.size() && !groups.at(c).isEmpty() && groups.at(end + 1) == groups.at(c))
                span += widths.at(++end);
            if (groups.at(c).isEmpty()) {
                // A column without a measure has nothing above its heading, so one box takes the
                // height of both heading rows.
                const QRect r(x, y, span, 2 * kHeadingRow);
                p.drawRect(r);
                p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, headings.at(c));
            } else {
                const QRect r(x, y, span, kHeadingRow);
                p.drawRect(r);
                p.drawText(r, Qt::AlignCenter, groups.at(c));
                int hx = x;
                for (int i = c; i <= end; ++i) {
                    const QRect h(hx, y + kHeadingRow, widths.at(i), kHeadingRow);
                    p.drawRect(h);
                    p.drawText(h, Qt::AlignCenter, headings.at(i));
                    hx += widths.at(i);
                }
            }
            x += span;
            c = end + 1;
        }
        y += 2 * kHeadingRow;
        p.setFont(pageFont(11));
        // Columns have fixed widths and rows a fixed height, so the 21 rows take 21 × 19 = 399
        // units.
        for (const QStringList &row : m_logic.rows()) {
            x = 0;
            for (int c = 0; c < row.size(); ++c) {
                const QRect r(x, y, widths.at(c), kRow);
                p.drawRect(r);
                p.drawText(r, Qt::AlignCenter, row.at(c));
                x += widths.at(c);
            }
            y += kRow;
        }
        y += 12;

        // The chart in the rest of the page, drawn as vectors and text.
        const QRectF chartArea(0, y, pageWidth, std::max(200, pageHeight - y));
        // A QChart is a graphics item and needs a scene to be drawn. This one is never shown; it
        // owns the chart after addItem() and deletes it at the end of the block.
        QGraphicsScene scene;
        QChart *chart = newChart();
        scene.addItem(chart);
        chart->setGeometry(QRectF(QPointF(0, 0), chartArea.size()));
        // Chart, scene and target area have the same size, so rendering neither stretches the
        // chart nor leaves a border.
        scene.setSceneRect(QRectF(QPointF(0, 0), chartArea.size()));
        // The chart lays out its axes, bars and legend through posted events.
        QCoreApplication::sendPostedEvents();
        scene.render(&p, chartArea, scene.sceneRect());
        // Called by hand because only its return value tells whether the document could be
        // finished; the destructor would end the painting silently.
        if (!p.end()) {
            file.cancelWriting();
            return fail(QStringLiteral("无法生成 PDF"));
        }
    }
    // Also fails when an earlier write to the file failed, and then leaves a file already at that
    // path as it was.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
