/*
 * Shows a prepared report on screen and hands it to a printer or a PDF file. Zoom, fit and paging
 * change m_zoom, m_fit and m_page, and render() then asks the engine for a fresh image of the page
 * and puts it into the scrolled label. Printing and export go straight to the engine, so the zoom
 * on screen has no effect on them. The engine and the message object are held by reference and
 * must outlive the dialog.
 */
#include "report/reportpreview.h"

#include "app/ui/enterfocus.h"
#include "app/ui/filedialogs.h"
#include "app/ui/messages.h"
#include "report/reportengine.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The zoom list's data of its two fitted entries; the others hold their factor.
constexpr double kWholePage = -1;
constexpr double kPageWidth = -2;
} // namespace

ReportPreview::ReportPreview(const ReportEngine &engine, Messages &messages, QWidget *parent)
    : QDialog(parent), m_engine(engine), m_messages(messages)
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(QStringLiteral("报表预览"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(900, 760);

    auto *bar = new QHBoxLayout;
    auto *print = EnterMovesFocus::button(QStringLiteral("打印..."), QStringLiteral("exportButton"), this);
    auto *pdf =
        EnterMovesFocus::button(QStringLiteral("保存为 PDF..."), QStringLiteral("savePdfButton"), this);
    auto *prior = EnterMovesFocus::button(QStringLiteral("上一页"), QStringLiteral("priorPageButton"), this);
    auto *next = EnterMovesFocus::button(QStringLiteral("下一页"), QStringLiteral("nextPageButton"), this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    m_zoomBox->addItem(QStringLiteral("整页"), kWholePage);
    m_zoomBox->addItem(QStringLiteral("页宽"), kPageWidth);
    for (int pct : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(pct), pct / 100.0);
    // The first choice is made before the box's signal is connected below, so building the dialog
    // draws the page once, in the constructor's last line. 100 / 100.0 is exactly 1.0, which lets
    // findData() match the entry.
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(1.0));
    auto *close = EnterMovesFocus::button(QStringLiteral("关闭"), QStringLiteral("closeButton"), this);
    for (QWidget *w : {static_cast<QWidget *>(print), static_cast<QWidget *>(pdf),
                       static_cast<QWidget *>(prior), static_cast<QWidget *>(next),
                       static_cast<QWidget *>(m_pageLabel), static_cast<QWidget *>(m_zoomBox)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(close);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // No parent is given because setWidget() makes the scroll area the label's owner.
    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("page"));
    m_scroll->setWidget(m_pageView);

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(m_scroll, 1);

    connect(print, &QPushButton::clicked, this, &ReportPreview::printReport);
    connect(pdf, &QPushButton::clicked, this, &ReportPreview::savePdfAs);
    connect(prior, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        const double chosen = m_zoomBox->itemData(i).toDouble();
        if (chosen == kWholePage)
            setFit(Fit::WholePage);
        else if (chosen == kPageWidth)
            setFit(Fit::PageWidth);
        else
            setZoom(chosen);
    });
    render();
}

void ReportPreview::setZoom(double zoom)
{
    m_fit = Fit::None;
    m_zoom = qBound(0.25, zoom, 4.0);
    render();
}

void ReportPreview::setFit(Fit fit)
{
    m_fit = fit;
    if (fit == Fit::None) {
        render();
        return;
    }
    // fittedZoom() reads m_fit, so the new fit has to be stored first.
    m_zoom = fittedZoom();
    render();
}

double ReportPreview::fittedZoom() const
{
    const QSizeF page = m_engine.pageSizeUnits();
    if (page.isEmpty())
        return m_zoom;
    // The room the scroll area gives without its scroll bars, less the
    // outline's pixel; page width leaves room for the vertical bar it brings.
    const QSize room = m_scroll->maximumViewportSize() - QSize(2, 2);
    // For a page of 794 × 1123 units and room of 800 × 600, the width gives 1.008 and the height
    // 0.534; the whole page takes the smaller. For page width, 1123 × 1.008 is more than 600, so a
    // vertical bar will appear and its width is taken off first.
    double zoom = room.width() / page.width();
    if (m_fit == Fit::WholePage)
        zoom = std::min(zoom, room.height() / page.height());
    else if (page.height() * zoom > room.height())
        zoom = (room.width() - m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / page.width();
    // The fit goes down to 0.1, below setZoom()'s 0.25, so a big page still fits a small window.
    return qBound(0.1, zoom, 4.0);
}

void ReportPreview::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    if (m_fit != Fit::None) {
        const double zoom = fittedZoom();
        // A new size that leaves the fitted zoom the same, such as a wider window while the height
        // limits the whole page, does not draw the page again.
        if (std::abs(zoom - m_zoom) > 1e-6) {
            m_zoom = zoom;
            render();
        }
    }
}

void ReportPreview::showPage(int page)
{
    // With no pages the upper bound is max(0, -1) = 0, which keeps the range valid; a step past
    // either end stays on that end.
    m_page = qBound(0, page, std::max(0, m_engine.pageCount() - 1));
    render();
}

void ReportPreview::render()
{
    const int pages = m_engine.pageCount();
    m_pageLabel->setText(QStringLiteral("第 %1 / %2 页").arg(pages ? m_page + 1 : 0).arg(pages));
    // At zoom 1.5 on a screen of ratio 2 the page is asked for at 96 × 1.5 × 2 = 288 dpi.
    const qreal ratio = devicePixelRatioF();
    // A large page at a high zoom is shown smaller rather than taking gigabytes.
    QImage img = m_engine.pageImage(m_page, std::min(96 * m_zoom * ratio, m_engine.maxImageDpi()));
    if (img.isNull()) {
        m_pageView->clear();
        m_pageView->adjustSize();
        return;
    }
    // Set before the painter opens, which then works in logical units; without it the label would
    // show the page twice as large at ratio 2.
    img.setDevicePixelRatio(ratio);
    // A thin outline shows where the paper ends.
    QPainter p(&img);
    p.setPen(QPen(Qt::darkGray, 1));
    // One unit less each way keeps the right and bottom lines inside the image.
    p.drawRect(QRectF(0, 0, img.width() / ratio - 1, img.height() / ratio - 1));
    p.end();
    m_pageView->setPixmap(QPixmap::fromImage(img));
    m_pageView->adjustSize();
}

void ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog has put the user's choices into this same printer object, so it must run before
    // the report is drawn.
    if (!m_engine.print(printer))
        m_messages.error(QStringLiteral("打印出错！"));
}

void ReportPreview::savePdfAs()
{
    const QString path = FileDialogs::saveFileName(this, QStringLiteral("保存为 PDF"), QDir::homePath(),
                                                   QStringLiteral("PDF 文件 (*.pdf)"));
    if (!path.isEmpty())
        savePdf(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path
                                                                          : path + QStringLiteral(".pdf"));
}

bool ReportPreview::savePdf(const QString &path)
{
    QString error;
    if (m_engine.exportPdf(path, &error))
        return true;
    m_messages.error(error);
    return false;
}
