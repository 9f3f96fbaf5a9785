/*
 * Draws the report page and turns mouse and key input into edits of the document. A press picks a
 * handle or an object and remembers its rectangle; moves change only a preview, which painting and
 * objectRect() use in place of the stored rectangle; the release hands the result to the document
 * in one call. The document's changed signal ends a drag, drops the preview and fits the widget to
 * the page again. Objects store rectangles relative to the band, so objectRect() adds the band's
 * place before it scales to widget pixels.
 */
#include "report/designercanvas.h"

#include "report/reportdesignerdocument.h"
#include "report/reportengine.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

using namespace Report;

namespace {
constexpr int kPad = 24;      // grey around the paper
constexpr double kHandle = 7; // handle squares, in widget pixels
constexpr double kGrab = 3;   // how near a thin line a click still hits it
constexpr double kShake = 3;  // pixels a click may move without dragging
const QColor kSelection(0x2f, 0x7f, 0xbf);

QRectF handleSquare(const QPointF &c)
{
    return QRectF(c.x() - kHandle / 2, c.y() - kHandle / 2, kHandle, kHandle);
}

QPointF handlePoint(const QRectF &r, DesignerCanvas::Handle h)
{
    switch (h) {
    case DesignerCanvas::TopLeft:
        return r.topLeft();
    case DesignerCanvas::Top:
        return QPointF(r.center().x(), r.top());
    case DesignerCanvas::TopRight:
        return r.topRight();
    case DesignerCanvas::Right:
        return QPointF(r.right(), r.center().y());
    case DesignerCanvas::BottomRight:
        return r.bottomRight();
    case DesignerCanvas::Bottom:
        return QPointF(r.center().x(), r.bottom());
    case DesignerCanvas::BottomLeft:
        return r.bottomLeft();
    case DesignerCanvas::Left:
        return QPointF(r.left(), r.center().y());
    case DesignerCanvas::NoHandle:
        // No place of its own: it falls through to the centre.
        break;
    }
    return r.center();
}
} // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument *doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("canvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt then does not clear the background, so paintEvent() has to cover the whole widget, which
    // its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A drag does not survive a change of the document, since its start rectangle and the selected
    // index may no longer fit.
    connect(doc, &DesignerDocument::changed, this, [this] {
        collectReferences();
        m_drag = Drag::None;
        m_preview = QRectF();
        resize(sizeHint());
        update();
    });
    connect(doc, &DesignerDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    collectReferences();
    resize(sizeHint());
}

void DesignerCanvas::setZoom(double zoom)
{
    // Limited to 50 to 200 percent: a zoom of 3 becomes 2.
    m_zoom = qBound(0.5, zoom, 2.0);
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize DesignerCanvas::sizeHint() const
{
    // Rounded up so that no part of a pixel is cut off, with the pad on both sides: a page 793.7
    // pixels wide needs 794 + 48 = 842.
    const QSizeF page = m_doc->reportTemplate().pageSizeUnits() * m_zoom;
    return QSize(int(std::ceil(page.width())) + 2 * kPad, int(std::ceil(page.height())) + 2 * kPad);
}

QPointF DesignerCanvas::toWidget(const QPointF &page) const
{
    // At zoom 2 the page point (10, 5) lies at (44, 34) on the widget; toPage() undoes the two
    // steps in reverse order.
    return page * m_zoom + QPointF(kPad, kPad);
}

QPointF DesignerCanvas::toPage(const QPointF &widget) const
{
    return (widget - QPointF(kPad, kPad)) / m_zoom;
}

QRectF DesignerCanvas::objectRect(int index) const
{
    const auto &objects = m_doc->objects();
    if (index < 0 || index >= objects.size())
        return QRectF();
    // Only the selected object can have a preview, so hit tests and handles follow the dragged box
    // while the others keep their stored place.
    QRectF r = index == m_doc->selectedIndex() && !m_preview.isNull() ? m_preview : objects.at(index).rect;
    r.translate(m_doc->reportTemplate().bandOnPage().topLeft());
    return QRectF(toWidget(r.topLeft()), toWidget(r.bottomRight()));
}

// The margin is in widget pixels, so it feels the same at each zoom. With a kGrab of 3 a line
// without height gets a target 6 pixels high.
int DesignerCanvas::objectAt(const QPointF &widget) const
{
    // The last drawn lies on top.
    for (int i = m_doc->objects().size() - 1; i >= 0; --i)
        if (objectRect(i).adjusted(-kGrab, -kGrab, kGrab, kGrab).contains(widget))
            return i;
    return -1;
}

QPointF DesignerCanvas::handleCentre(Handle h) const
{
    return handlePoint(objectRect(m_doc->selectedIndex()), h);
}

DesignerCanvas::Handle DesignerCanvas::handleAt(const QPointF &widget) const
{
    // The squares grow by one pixel on each side, so a handle drawn 7 pixels wide answers over 9.
    if (!m_doc->selected())
        return NoHandle;
    // Corners first: on a line without height they lie on the edge handles.
    for (Handle h : {BottomRight, TopRight, BottomLeft, TopLeft, Right, Bottom, Left, Top})
        if (handleSquare(handleCentre(h)).adjusted(-1, -1, 1, 1).contains(widget))
            return h;
    return NoHandle;
}

void DesignerCanvas::collectReferences()
{
    static const QRegularExpression ref(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    m_references.clear();
    for (const Object &o : m_doc->objects())
        for (auto it = ref.globalMatch(o.text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The key is trimmed and in lower case, the value is the reference as written: "[ Name
            // ]" is kept under "name". When two spellings share a key, the later one replaces the
            // earlier.
            m_references.insert(m.captured(1).trimmed().toLower(), m.captured(0));
        }
}

void DesignerCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x9a, 0xa3, 0xab));
    const Template &doc = m_doc->reportTemplate();
    const QSizeF page = doc.pageSizeUnits() * m_zoom;
    // The shadow, offset by 3 pixels. It must be painted before the paper, which then leaves only
    // its right and bottom edges visible.
    p.fillRect(QRectF(kPad + 3, kPad + 3, page.width(), page.height()), QColor(0x6b, 0x73, 0x7a));
    p.translate(kPad, kPad);
    p.fillRect(QRectF(QPointF(0, 0), page), Qt::white);

    const double mm = kUnitsPerMm * m_zoom;
    p.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1, Qt::DashLine));
    p.drawRect(QRectF(doc.marginLeftMm * mm, doc.marginTopMm * mm,
                      page.width() - (doc.marginLeftMm + doc.marginRightMm) * mm,
                      page.height() - (doc.marginTopMm + doc.marginBottomMm) * mm));
    const QRectF band = doc.bandOnPage();
    p.setPen(QPen(QColor(0x9c, 0xc3, 0xe6), 1, Qt::DotLine));
    p.drawRect(QRectF(band.topLeft() * m_zoom, band.size() * m_zoom));

    // The objects as the report prints them, the one being dragged where it goes.
    Template shown = doc;
    // The preview goes into a copy of the template, so painting during a drag never touches the
    // document.
    const int sel = m_doc->selectedIndex();
    if (sel >= 0 && !m_preview.isNull())
        shown.band.objects[sel].rect = m_preview;
    paintTemplate(p, shown, m_references, m_zoom);
    // objectRect() already includes the pad; without this step the marks below would be shifted by
    // it twice.
    p.translate(-kPad, -kPad);

    // What the printout does not show: the bounds of unframed texts, empty pictures.
    for (int i = 0; i < shown.band.objects.size(); ++i) {
        const Object &o = shown.band.objects.at(i);
        const QRectF r = objectRect(i);
        if (o.kind == ObjectKind::Text && !o.frame.any()) {
            p.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        } else if (o.kind == ObjectKind::Picture && o.picture.isNull()) {
            p.fillRect(r, QColor(0xf3, 0xf6, 0xf9));
            p.setPen(QPen(QColor(0x90, 0x9a, 0xa4), 1, Qt::DashLine));
            p.drawRect(r);
            p.setPen(QColor(0x70, 0x7a, 0x84));
            p.drawText(r, Qt::AlignCenter, o.name);
        }
    }

    if (sel >= 0) {
        const QRectF r = objectRect(sel);
        p.setPen(QPen(kSelection, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(kSelection);
        for (Handle h : {TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left})
            p.drawRect(handleSquare(handlePoint(r, h)));
    }
}

// Measured from the press point and not from the last move, so rounding does not add up. At zoom
// 1.5 a drag of 10 pixels is 6.67 units and gives 7.
QRectF DesignerCanvas::draggedRect(const QPointF &pos) const
{
    // Whole report units: what the arrow keys step by and the file keeps tidy.
    const double dx = std::round((pos.x() - m_pressPos.x()) / m_zoom);
    const double dy = std::round((pos.y() - m_pressPos.y()) / m_zoom);
    // Where the document will put it, so the box never shows off the paper.
    QRectF r = m_startRect;
    if (m_drag == Drag::Move)
        return m_doc->movedOntoPage(r.translated(dx, dy));
    // A corner passes one horizontal and one vertical test and moves two edges; a side handle
    // passes one. The opposite edges stay where they were.
    if (m_handle == TopLeft || m_handle == Left || m_handle == BottomLeft)
        r.setLeft(r.left() + dx);
    if (m_handle == TopRight || m_handle == Right || m_handle == BottomRight)
        r.setRight(r.right() + dx);
    if (m_handle == TopLeft || m_handle == Top || m_handle == TopRight)
        r.setTop(r.top() + dy);
    if (m_handle == BottomLeft || m_handle == Bottom || m_handle == BottomRight)
        r.setBottom(r.bottom() + dy);
    return m_doc->cutToPage(r);
}

void DesignerCanvas::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF pos = e->position();
    // Handles come before objects: a press on a handle that overlaps a neighbour resizes the
    // selection instead of selecting the neighbour.
    m_handle = handleAt(pos);
    if (m_handle == NoHandle)
        m_doc->select(objectAt(pos));
    // Evaluated after select(), so a press on an object selects it and can drag it in the same
    // gesture. With nothing selected no drag starts.
    m_drag = !m_doc->selected() ? Drag::None : m_handle != NoHandle ? Drag::Resize : Drag::Move;
    m_dragging = false;
    m_pressPos = pos;
    if (m_doc->selected())
        m_startRect = m_doc->selected()->rect;
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    // Mouse tracking also delivers moves without a button held; these only set the cursor shape.
    if (m_drag == Drag::None || !(e->buttons() & Qt::LeftButton)) {
        updateCursor(pos);
        return;
    }
    // One pixel right and one down add up to 2 and are ignored; two right and one down make 3 and
    // start the drag. Once started it goes on, even back near the press point.
    if (!m_dragging && (pos - m_pressPos).manhattanLength() < kShake)
        return;
    m_dragging = true;
    m_preview = draggedRect(pos);
    update();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    // Taken before the reset below: draggedRect() reads m_drag to tell a move from a resize.
    const Drag drag = m_drag;
    const QRectF to = m_dragging ? draggedRect(e->position()) : m_startRect;
    m_drag = Drag::None;
    m_preview = QRectF();
    // A plain click, or a drag back to where it began, makes no edit.
    if (to != m_startRect) {
        if (drag == Drag::Move)
            m_doc->moveSelected(to.left() - m_startRect.left(), to.top() - m_startRect.top());
        else
            m_doc->resizeSelected(to);
    }
    update();
}

void DesignerCanvas::updateCursor(const QPointF &pos)
{
    switch (handleAt(pos)) {
    case TopLeft:
    case BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        return;
    case TopRight:
    case BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        return;
    case Left:
    case Right:
        setCursor(Qt::SizeHorCursor);
        return;
    case Top:
    case Bottom:
        setCursor(Qt::SizeVerCursor);
        return;
    case NoHandle:
        break;
    }
    setCursor(objectAt(pos) >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void DesignerCanvas::keyPressEvent(QKeyEvent *e)
{
    // Keys wait while the mouse drags, or an arrow key would move the object away from the
    // remembered start rectangle.
    if (!m_doc->selected() || m_drag != Drag::None) {
        QWidget::keyPressEvent(e);
        return;
    }
    const double step = e->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (e->key()) {
    case Qt::Key_Left:
        m_doc->moveSelected(-step, 0);
        break;
    case Qt::Key_Right:
        m_doc->moveSelected(step, 0);
        break;
    case Qt::Key_Up:
        m_doc->moveSelected(0, -step);
        break;
    case Qt::Key_Down:
        m_doc->moveSelected(0, step);
        break;
    case Qt::Key_Delete:
        // Only a request: the designer may ask for confirmation before it deletes.
        emit deleteRequested();
        break;
    default:
        // The base class ignores the key, so it travels on to the parent; this is how Escape still
        // reaches the dialog.
        QWidget::keyPressEvent(e);
        return;
    }
}
