#pragma once

#include <QHash>
#include <QRectF>
#include <QWidget>

class DesignerDocument;

// The page of the report designer: the paper with its margins and the band,
// the objects drawn by the report's own drawing routine at a zoom, the
// selection with its handles. Click selects, dragging moves or (on a
// handle) resizes, the arrow keys move by one unit (ten with Shift), Delete
// asks the designer to delete (deleteRequested). Every change goes to the
// document when the mouse is let go.
class DesignerCanvas : public QWidget
{
    Q_OBJECT
public:
    enum Handle { NoHandle, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

    explicit DesignerCanvas(DesignerDocument *doc, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1 = the page at 96 dpi
    QSize sizeHint() const override;

    // Page units (report units from the paper's corner) to widget pixels and back.
    QPointF toWidget(const QPointF &page) const;
    QPointF toPage(const QPointF &widget) const;
    // Where an object of the document lies on the widget.
    QRectF objectRect(int index) const;
    // The topmost object at a point of the widget, -1 for none.
    int objectAt(const QPointF &widget) const;
    // A handle of the selected object at a point of the widget.
    Handle handleAt(const QPointF &widget) const;
    QPointF handleCentre(Handle h) const;

signals:
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    enum class Drag { None, Move, Resize };
    void collectReferences();
    QRectF draggedRect(const QPointF &pos) const;
    void updateCursor(const QPointF &pos);

    DesignerDocument *m_doc;
    double m_zoom = 1;
    // What each [Variable] shows in the designer: itself, not a value.
    QHash<QString, QString> m_references;
    Drag m_drag = Drag::None;
    Handle m_handle = NoHandle;
    bool m_dragging = false; // past the few pixels a click may shake
    QPointF m_pressPos;
    QRectF m_startRect; // the object's rect (band-relative) when pressed
    QRectF m_preview;   // where it goes while dragged
};
