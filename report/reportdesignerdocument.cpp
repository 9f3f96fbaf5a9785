/*
 * Edits one report template so that each change can be undone. A change builds the new state of an
 * object and pushes a command; QUndoStack runs redo() at once, and that writes the template
 * through setObjectAt(), insertObjectAt() or removeObjectAt(), which tell the views. Commands find
 * their object by index, which holds only while every edit of the object list goes through the
 * stack in order. The stack's clean mark, moved by a successful save, decides whether the document
 * counts as modified.
 */
#include "report/reportdesignerdocument.h"

#include "report/templatefile.h"

#include <QFileInfo>
#include <QLineF>
#include <QRegularExpression>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

using namespace Report;

// The undo commands reach the document's private edits through this base.
class DesignerCommand : public QUndoCommand
{
public:
    DesignerCommand(DesignerDocument *doc, const QString &text) : QUndoCommand(text), m_doc(doc) {}

protected:
    // Friendship is not inherited in C++, so the derived commands need these forwarders to reach
    // the document's private edits.
    void setAt(int index, const Object &o) { m_doc->setObjectAt(index, o); }
    void insertAt(int index, const Object &o) { m_doc->insertObjectAt(index, o); }
    void removeAt(int index) { m_doc->removeObjectAt(index); }

    // Not owned: the stack that holds the commands is itself a child of the document.
    DesignerDocument *m_doc;
};

namespace {

enum MergeId { MergeText = 1 };

// Keeps the whole object before and after the change, so one command serves text, font, frame,
// alignment and geometry alike.
class ChangeObject : public DesignerCommand
{
public:
    ChangeObject(DesignerDocument *doc, const QString &text, int index, const Object &before,
                 const Object &after, int mergeId)
        : DesignerCommand(doc, text), m_index(index), m_before(before), m_after(after), m_mergeId(mergeId)
    {
    }
    void redo() override { setAt(m_index, m_after); }
    void undo() override { setAt(m_index, m_before); }
    // QUndoStack tries to merge neighbouring commands only when their ids are equal and not -1, so
    // changes with the default id stay separate steps.
    int id() const override { return m_mergeId; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // The cast holds because ChangeObject is the only command here that returns an id other
        // than -1.
        const auto *o = static_cast<const ChangeObject *>(other);
        if (o->m_index != m_index)
            return false;
        // m_before stays as it was: typing "a", then "ab", then "abc" leaves one step that undoes
        // back to the text before "a".
        m_after = o->m_after;
        // Typed and typed away again: no step at all.
        setObsolete(m_after == m_before);
        return true;
    }

private:
    int m_index;
    Object m_before, m_after;
    int m_mergeId;
};

class InsertObject : public DesignerCommand
{
public:
    InsertObject(DesignerDocument *doc, int index, const Object &o)
        : DesignerCommand(doc, QStringLiteral("添加 %1").arg(o.name)), m_index(index), m_object(o)
    {
    }
    void redo() override { insertAt(m_index, m_object); }
    void undo() override { removeAt(m_index); }

private:
    int m_index;
    Object m_object;
};

class RemoveObject : public DesignerCommand
{
public:
    RemoveObject(DesignerDocument *doc, int index, const Object &o)
        : DesignerCommand(doc, QStringLiteral("删除 %1").arg(o.name)), m_index(index), m_object(o)
    {
    }
    void redo() override { removeAt(m_index); }
    void undo() override { insertAt(m_index, m_object); }

private:
    int m_index;
    Object m_object;
};

QString prefixOf(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("Memo");
    case ObjectKind::Line:
        return QStringLiteral("Line");
    case ObjectKind::Picture:
        break;
    }
    return QStringLiteral("Picture");
}

// Positions kept to the file's five decimals read back from it exactly,
// so the saved file and the designer never differ by a rounding.
double tidy(double v)
{
    // For example 18.8976378 becomes 18.89764.
    return std::round(v * 1e5) / 1e5;
}

QRectF tidy(const QRectF &r)
{
    return QRectF(tidy(r.left()), tidy(r.top()), tidy(r.width()), tidy(r.height()));
}

// The low bound wins should rounding put it a hair above the high one.
double keptWithin(double v, double low, double high)
{
    return std::max(low, std::min(v, high));
}

} // namespace

DesignerDocument::DesignerDocument(QObject *parent) : QObject(parent), m_undo(new QUndoStack(this))
{
    m_template.band.objects.clear();
    // The stack reports clean, the views want modified, hence the negation.
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

DesignerDocument::~DesignerDocument()
{
    // The stack clears itself as it goes and must not tell views that are gone.
    m_undo->blockSignals(true);
}

bool DesignerDocument::load(const QString &path, QString *error)
{
    m_path = path;
    // The old commands hold indexes into the template being replaced, so they must go before a new
    // one comes in.
    m_undo->clear();
    m_selected = -1;
    Template t;
    QString why;
    if (!QFileInfo::exists(path))
        why = QStringLiteral("文件不存在");
    else if (!TemplateFile::load(path, &t, &why) && why.isEmpty())
        why = QStringLiteral("不是报表模板");
    // An empty reason stands for success, which is why a failed load that gave none gets a default
    // text above.
    m_loaded = why.isEmpty();
    if (m_loaded) {
        m_template = t;
    } else {
        m_template = Template();
        m_template.band.objects.clear();
        if (error)
            *error = why;
    }
    emit changed();
    emit selectionChanged();
    return m_loaded;
}

const Object *DesignerDocument::selected() const
{
    // The pointer leads into the object list and may dangle after an insertion or removal, so
    // callers copy the object before they change anything.
    return m_selected >= 0 && m_selected < objects().size() ? &objects().at(m_selected) : nullptr;
}

void DesignerDocument::select(int index)
{
    if (index < 0 || index >= objects().size())
        index = -1;
    // Selecting the same index again sends no signal; the insert and remove edits below have to
    // allow for this.
    if (index == m_selected)
        return;
    m_selected = index;
    emit selectionChanged();
}

bool DesignerDocument::select(const QString &name)
{
    // The first match wins, and when there is none the selection stays as it was.
    for (int i = 0; i < objects().size(); ++i)
        if (objects().at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
            select(i);
            return true;
        }
    return false;
}

bool DesignerDocument::replaceSelected(const Object &after, const QString &what, int mergeId)
{
    const Object *before = selected();
    if (!m_loaded || !before || *before == after)
        return false;
    // The push has already applied the change when it returns.
    m_undo->push(new ChangeObject(this, what.arg(before->name), m_selected, *before, after, mergeId));
    return true;
}

QRectF DesignerDocument::movedOntoPage(const QRectF &rect) const
{
    const QRectF page = m_template.pageInBand();
    // The size is capped first, so the upper bound for the corner does not fall below the lower
    // one. On a page from -10 to 90, a box 25 wide moved to 80 ends at 65 with its width kept.
    const double w = std::min(rect.width(), page.width());
    const double h = std::min(rect.height(), page.height());
    return QRectF(keptWithin(rect.left(), page.left(), page.right() - w),
                  keptWithin(rect.top(), page.top(), page.bottom() - h), w, h);
}

QRectF DesignerDocument::cutToPage(const QRectF &rect) const
{
    const QRectF page = m_template.pageInBand();
    // Normalizing lets a box be dragged through its opposite edge. Each edge is then limited by
    // itself: on a page from -10 to 90, a box from 80 to 105 becomes 80 to 90, and one wholly
    // outside shrinks to nothing at the edge.
    const QRectF r = rect.normalized();
    return QRectF(QPointF(keptWithin(r.left(), page.left(), page.right()),
                          keptWithin(r.top(), page.top(), page.bottom())),
                  QPointF(keptWithin(r.right(), page.left(), page.right()),
                          keptWithin(r.bottom(), page.top(), page.bottom())));
}

bool DesignerDocument::moveSelected(double dx, double dy)
{
    if (!selected())
        return false;
    Object o = *selected();
    // A push further against the edge gives the same rectangle, so no step is made.
    o.rect = tidy(movedOntoPage(o.rect.translated(dx, dy)));
    return replaceSelected(o, QStringLiteral("移动 %1"));
}

bool DesignerDocument::resizeSelected(const QRectF &rect)
{
    if (!selected())
        return false;
    Object o = *selected();
    o.rect = tidy(cutToPage(rect));
    return replaceSelected(o, QStringLiteral("改变 %1 的位置和大小"));
}

bool DesignerDocument::setText(const QString &text)
{
    if (!selected() || selected()->kind != ObjectKind::Text)
        return false;
    Object o = *selected();
    o.text = text;
    return replaceSelected(o, QStringLiteral("修改 %1 的文字"), MergeText);
}

bool DesignerDocument::setFont(const Font &font)
{
    if (!selected() || selected()->kind != ObjectKind::Text)
        return false;
    Object o = *selected();
    o.font = font;
    return replaceSelected(o, QStringLiteral("修改 %1 的字体"));
}

bool DesignerDocument::setFrame(const Frame &frame)
{
    if (!selected())
        return false;
    Object o = *selected();
    o.frame = frame;
    return replaceSelected(o, QStringLiteral("修改 %1 的边框"));
}

bool DesignerDocument::setAlignment(Qt::Alignment alignment)
{
    if (!selected() || selected()->kind != ObjectKind::Text)
        return false;
    Object o = *selected();
    o.alignment = alignment;
    return replaceSelected(o, QStringLiteral("修改 %1 的对齐"));
}

QString DesignerDocument::nextName(ObjectKind kind) const
{
    const QString prefix = prefixOf(kind);
    const QRegularExpression numbered(QStringLiteral("^%1(\\d+)$").arg(prefix),
                                      QRegularExpression::CaseInsensitiveOption);
    // Counts on from the highest number in use and leaves gaps alone: Memo1 and Memo7 give Memo8.
    // Digits too large for an int count as 0.
    int n = 0;
    for (const Object &o : objects()) {
        const QRegularExpressionMatch m = numbered.match(o.name);
        if (m.hasMatch())
            n = std::max(n, m.captured(1).toInt());
    }
    // Names are unique whatever their kind or case.
    QString name;
    do
        name = prefix + QString::number(++n);
    while (m_template.object(name));
    return name;
}

QString DesignerDocument::addObject(ObjectKind kind)
{
    if (!m_loaded)
        return QString();
    Object o;
    o.kind = kind;
    o.name = nextName(kind);
    const double mm = kUnitsPerMm;
    switch (kind) {
    case ObjectKind::Text:
        o.rect = QRectF(0, 0, 25 * mm, 5 * mm);
        o.font = m_template.defaultFont;
        break;
    case ObjectKind::Line:
        // No height: a line is drawn as the top frame line of its box.
        o.rect = QRectF(0, 0, 50 * mm, 0);
        o.frame.top = true;
        break;
    case ObjectKind::Picture:
        o.rect = QRectF(0, 0, 40 * mm, 30 * mm);
        break;
    }
    // Near the band's corner, and not exactly on an earlier new one, so each stays visible.
    QPointF at(2 * mm, 2 * mm);
    // Each shift starts the scan afresh, since the new spot may meet an object already passed.
    // With corners at 2 mm and 4 mm on the diagonal, the new one goes to 6 mm.
    for (bool taken = true; taken;) {
        taken = false;
        for (const Object &other : objects())
            taken |= QLineF(other.rect.topLeft(), at).length() < 0.5;
        if (taken)
            at += QPointF(2 * mm, 2 * mm);
    }
    o.rect = tidy(movedOntoPage(QRectF(at, o.rect.size())));
    // Appended last, so it is painted over the earlier objects; the command's redo() also selects
    // it.
    m_undo->push(new InsertObject(this, objects().size(), o));
    return o.name;
}

bool DesignerDocument::deleteSelected()
{
    if (!m_loaded || !selected())
        return false;
    // The command copies the object before redo() takes it out of the list, and undo puts it back
    // at the same index.
    m_undo->push(new RemoveObject(this, m_selected, *selected()));
    return true;
}

bool DesignerDocument::isModified() const
{
    // Undoing back to the saved state makes the document unmodified again.
    return !m_undo->isClean();
}

bool DesignerDocument::save(QString *error)
{
    if (!m_loaded) {
        if (error)
            *error = QStringLiteral("模板没有打开，不能保存");
        return false;
    }
    if (!TemplateFile::save(m_path, m_template, error))
        return false;
    // Only after the write succeeded; this also sends modifiedChanged(false) if there were unsaved
    // changes.
    m_undo->setClean();
    return true;
}

void DesignerDocument::setObjectAt(int index, const Object &o)
{
    m_template.band.objects[index] = o;
    emit changed();
    // Undo and redo thus bring the selection to the object they touched, even if another was
    // selected meanwhile.
    select(index);
}

void DesignerDocument::insertObjectAt(int index, const Object &o)
{
    m_template.band.objects.insert(index, o);
    // The selection must not silently point at another object.
    m_selected = -1;
    emit changed();
    select(index);
}

void DesignerDocument::removeObjectAt(int index)
{
    m_template.band.objects.removeAt(index);
    m_selected = -1;
    emit changed();
    // Sent directly, because select(-1) would find the selection already at -1 and stay silent.
    emit selectionChanged();
}
