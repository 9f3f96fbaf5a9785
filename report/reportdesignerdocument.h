#pragma once

#include "report/reporttemplate.h"

#include <QObject>
#include <QString>

class QUndoStack;

// What the report designer edits, without any widget: the template read
// from its file, the selected object and the undo stack every change goes
// through. A template that could not be read is never written: every change
// and save() refuse until a load succeeds.
class DesignerDocument : public QObject
{
    Q_OBJECT
public:
    explicit DesignerDocument(QObject *parent = nullptr);
    ~DesignerDocument() override;

    // False (and *error says why) when the file is missing or not a template.
    bool load(const QString &path, QString *error = nullptr);
    bool isLoaded() const { return m_loaded; }
    QString path() const { return m_path; }
    const Report::Template &reportTemplate() const { return m_template; }
    const QList<Report::Object> &objects() const { return m_template.band.objects; }

    // The selection: an index into objects(), -1 for none.
    int selectedIndex() const { return m_selected; }
    const Report::Object *selected() const;
    void select(int index);
    bool select(const QString &name);

    // Each change is one step on the undo stack; false when nothing is
    // selected (or nothing would change). Objects stay on the paper: a move
    // stops at its edge, a resize cuts the box there.
    bool moveSelected(double dx, double dy);
    // The new rectangle, relative to the band like Object::rect.
    bool resizeSelected(const QRectF &rect);
    // Where a move or a resize puts a box (relative to the band).
    QRectF movedOntoPage(const QRectF &rect) const;
    QRectF cutToPage(const QRectF &rect) const;
    bool setText(const QString &text); // typing into the same object merges into one step
    bool setFont(const Report::Font &font);
    bool setFrame(const Report::Frame &frame);
    bool setAlignment(Qt::Alignment alignment);
    // Adds an object with the next free name of its kind (Memo<n>, Line<n>,
    // Picture<n>) and selects it; returns the name, empty when not loaded.
    QString addObject(Report::ObjectKind kind);
    bool deleteSelected();

    // The name addObject() would give.
    QString nextName(Report::ObjectKind kind) const;

    bool isModified() const;
    // Writes the template back to its file in one step; the changes stay
    // (and count as unsaved) when that fails.
    bool save(QString *error = nullptr);

    QUndoStack *undoStack() const { return m_undo; }

signals:
    void changed();          // the template changed (a change, an undo or a redo)
    void selectionChanged(); // another object (or none) is selected
    void modifiedChanged(bool modified);

private:
    friend class DesignerCommand;
    bool replaceSelected(const Report::Object &after, const QString &what, int mergeId = -1);
    // What the undo commands do; each tells the views.
    void setObjectAt(int index, const Report::Object &o);
    void insertObjectAt(int index, const Report::Object &o);
    void removeObjectAt(int index);

    Report::Template m_template;
    QString m_path;
    bool m_loaded = false;
    int m_selected = -1;
    QUndoStack *m_undo = nullptr;
};
