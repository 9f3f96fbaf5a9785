/*
 * Builds the report designer window around one document and keeps the buttons, canvas and property
 * panel in step with it. Edits run in a circle: a control or a canvas gesture calls the document,
 * whose signals bring refreshPanel() and refreshState() back to show the result. While
 * refreshPanel() writes to the controls, m_refreshing silences their handlers; otherwise showing a
 * value would count as an edit. The document must be loaded before makePanel() collects its fonts,
 * and the panel must exist before wirePanel() connects it. Closing passes through done(), which
 * asks about unsaved changes.
 */
#include "report/reportdesigner.h"

#include "app/ui/enterfocus.h"
#include "app/ui/look.h"
#include "app/ui/messages.h"
#include "app/ui/windowplace.h"
#include "report/designercanvas.h"
#include "report/reportdesignerdocument.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

using namespace Report;

namespace {

// The lower bound is the caller's choice: positions may be negative, sizes stop at 0.
QDoubleSpinBox *mmBox(const char *name, double min)
{
    auto *b = new QDoubleSpinBox;
    b->setObjectName(QLatin1String(name));
    b->setDecimals(2);
    b->setRange(min, 2000);
    b->setSingleStep(1);
    b->setSuffix(QStringLiteral(" mm"));
    // One step per value the operator means, not one per digit typed.
    b->setKeyboardTracking(false);
    return b;
}

QCheckBox *checkBox(const QString &text, const char *name)
{
    auto *c = new QCheckBox(text);
    c->setObjectName(QLatin1String(name));
    return c;
}

// A picture leaves the switch for the last return. Without a default label the compiler can still
// warn when a new kind is not listed.
QString kindName(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("文本");
    case ObjectKind::Line:
        return QStringLiteral("线条");
    case ObjectKind::Picture:
        break;
    }
    return QStringLiteral("图片");
}

// Rounds to hundredths, the precision the boxes show: 12.3456 mm becomes 12.35. editRect() relies
// on both using the same precision.
double toMm(double units)
{
    return std::round(units / kUnitsPerMm * 100) / 100;
}
} // namespace

ReportDesigner::ReportDesigner(const QString &templatePath, Messages &messages, QWidget *parent)
    : QDialog(parent), m_messages(messages), m_doc(new DesignerDocument(this))
{
    setObjectName(QStringLiteral("reportDesigner"));
    setWindowTitle(QStringLiteral("报表设计"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    QString error;
    // A failure is only noted here and reported at the end of the constructor, once the window is
    // complete. The window is built either way, with saving and adding disabled by refreshState().
    const bool loaded = m_doc->load(templatePath, &error);

    m_save = EnterMovesFocus::button(QStringLiteral("保存"), QStringLiteral("save"), this);
    m_undo = EnterMovesFocus::button(QStringLiteral("撤销"), QStringLiteral("undo"), this);
    m_redo = EnterMovesFocus::button(QStringLiteral("重做"), QStringLiteral("redo"), this);
    m_addText = EnterMovesFocus::button(QStringLiteral("添加文本"), QStringLiteral("addText"), this);
    m_addLine = EnterMovesFocus::button(QStringLiteral("添加线条"), QStringLiteral("addLine"), this);
    m_addPicture = EnterMovesFocus::button(QStringLiteral("添加图片"), QStringLiteral("addPicture"), this);
    m_delete = EnterMovesFocus::button(QStringLiteral("删除"), QStringLiteral("delete"), this);
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    for (int pct : {50, 75, 100, 125, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(pct), pct / 100.0);
    // The third entry is 100 percent and must agree with the canvas's own starting zoom of 1: the
    // signal is connected only later, so this call does not reach setZoom().
    m_zoom->setCurrentIndex(2);
    auto *close = EnterMovesFocus::button(QStringLiteral("关闭"), QStringLiteral("close"), this);

    auto *bar = new QHBoxLayout;
    for (QWidget *w : {m_save, m_undo, m_redo})
        bar->addWidget(w);
    bar->addSpacing(16);
    for (QWidget *w : {m_addText, m_addLine, m_addPicture, m_delete})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("缩放"), this));
    bar->addWidget(m_zoom);
    bar->addStretch();
    bar->addWidget(close);
    // On a narrow screen the buttons give up their spare width, down to their words.
    for (QPushButton *b : {m_save, m_undo, m_redo, m_addText, m_addLine, m_addPicture, m_delete, close})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);

    m_canvas = new DesignerCanvas(m_doc);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area takes ownership of the canvas. It is not told to resize its widget, so the
    // canvas keeps the size it gives itself from page and zoom; the panel's scroll area below does
    // the opposite.
    m_scroll->setWidget(m_canvas);

    // The panel scrolls when the screen is lower than its controls.
    auto *panelScroll = new QScrollArea(this);
    panelScroll->setObjectName(QStringLiteral("panelScroll"));
    panelScroll->setFrameShape(QFrame::NoFrame);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelScroll->setWidgetResizable(true);
    panelScroll->setWidget(makePanel());
    // makePanel() sets m_panel, so its width can be read only after the call above. The bar's
    // width is added so that it does not cover the controls, as there is no horizontal scrolling
    // to reach them.
    panelScroll->setFixedWidth(m_panel->width() + panelScroll->verticalScrollBar()->sizeHint().width());
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_scroll, 1);
    middle->addWidget(panelScroll);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(middle, 1);
    v->addWidget(m_status);

    // Window-wide keys; Ctrl+Y as well as the platform's redo key.
    auto *saveKey = new QAction(this);
    saveKey->setShortcut(QKeySequence::Save);
    auto *undoKey = new QAction(this);
    undoKey->setShortcut(QKeySequence::Undo);
    auto *redoKey = new QAction(this);
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Added only when the platform's list lacks it, so the key is not bound twice.
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redoKey->setShortcuts(redoKeys);
    // An action's shortcut works only once the action belongs to a widget; this ties the three to
    // the dialog.
    addActions({saveKey, undoKey, redoKey});

    QUndoStack *undo = m_doc->undoStack();
    connect(m_save, &QPushButton::clicked, this, &ReportDesigner::save);
    // The key does not pass through the button, so the button's state is checked here; without
    // that Ctrl+S would try to save a template that did not load.
    connect(saveKey, &QAction::triggered, this, [this] {
        if (m_save->isEnabled())
            save();
    });
    // The stack ignores undo() and redo() when there is no step to take, so button and key need no
    // check of their own.
    connect(m_undo, &QPushButton::clicked, undo, &QUndoStack::undo);
    connect(undoKey, &QAction::triggered, undo, &QUndoStack::undo);
    connect(m_redo, &QPushButton::clicked, undo, &QUndoStack::redo);
    connect(redoKey, &QAction::triggered, undo, &QUndoStack::redo);
    connect(m_addText, &QPushButton::clicked, this, [this] {
        m_doc->addObject(ObjectKind::Text);
        m_text->setFocus(); // what a new text needs first is its words
    });
    connect(m_addLine, &QPushButton::clicked, this, [this] { m_doc->addObject(ObjectKind::Line); });
    connect(m_addPicture, &QPushButton::clicked, this, [this] { m_doc->addObject(ObjectKind::Picture); });
    connect(m_delete, &QPushButton::clicked, this, &ReportDesigner::deleteSelected);
    connect(m_canvas, &DesignerCanvas::deleteRequested, this, &ReportDesigner::deleteSelected);
    connect(m_zoom, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_canvas->setZoom(m_zoom->itemData(i).toDouble()); });
    // accept() ends in done(), as Escape and the window's close button do through reject(), so
    // each way out meets the same question about saving.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    connect(m_doc, &DesignerDocument::changed, this, &ReportDesigner::refreshPanel);
    connect(m_doc, &DesignerDocument::selectionChanged, this, &ReportDesigner::refreshPanel);
    connect(m_doc, &DesignerDocument::selectionChanged, this, &ReportDesigner::refreshState);
    connect(m_doc, &DesignerDocument::changed, this, &ReportDesigner::refreshState);
    // Undo and redo move the stack's index, which changes what the two buttons may do and what
    // their tooltips say.
    connect(undo, &QUndoStack::indexChanged, this, &ReportDesigner::refreshState);
    wirePanel();
    // The document was loaded before these connections existed, so the first fill is done by hand.
    refreshPanel();
    refreshState();
    m_canvas->setFocus();

    if (!loaded)
        m_messages.warning(
            QStringLiteral("报表模板 %1 无法打开：%2").arg(QDir::toNativeSeparators(templatePath), error));
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Over its parent, within the work area; larger on a larger screen.
    WindowPlace::openWithin(this, kDesignedSize, QSizeF(0.9, 0.9));
}

bool ReportDesigner::isLoaded() const
{
    return m_doc->isLoaded();
}

QWidget *ReportDesigner::makePanel()
{
    auto *box = new QGroupBox(QStringLiteral("属性"), this);
    box->setFixedWidth(300);
    m_panel = box;
    auto *column = new QVBoxLayout(box);
    auto *form = new QFormLayout;
    column->addLayout(form);

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("propName"));
    // The program fills pictures and finds objects by name: names are not edited here.
    m_name->setReadOnly(true);
    m_kind = new QLabel;
    m_kind->setObjectName(QStringLiteral("propKind"));
    form->addRow(QStringLiteral("名称"), m_name);
    form->addRow(QStringLiteral("类型"), m_kind);

    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("propText"));
    m_text->setFixedHeight(90);
    m_text->setToolTip(QStringLiteral("[变量名] 打印时换成变量的值"));
    form->addRow(QStringLiteral("文字"), m_text);

    m_family = new QComboBox;
    m_family->setObjectName(QStringLiteral("propFontFamily"));
    // The template's own fonts come first, then its default and some common ones, then the
    // installed ones. removeDuplicates() keeps the first of equal names, so this order holds, and
    // a template's font is listed even where it is not installed.
    QStringList families;
    for (const Object &o : m_doc->objects())
        families << o.font.family;
    families << m_doc->reportTemplate().defaultFont.family << QStringLiteral("Arial")
             << QStringLiteral("宋体") << QStringLiteral("黑体") << QStringLiteral("楷体")
             << QStringLiteral("微软雅黑") << QFontDatabase::families();
    families.removeDuplicates();
    m_family->addItems(families);
    form->addRow(QStringLiteral("字体"), m_family);

    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setObjectName(QStringLiteral("propFontSize"));
    m_fontSize->setDecimals(1);
    m_fontSize->setRange(1, 400);
    m_fontSize->setSuffix(QStringLiteral(" 像素"));
    m_fontSize->setKeyboardTracking(false);
    form->addRow(QStringLiteral("字号"), m_fontSize);

    auto *style = new QHBoxLayout;
    m_bold = checkBox(QStringLiteral("粗体"), "propBold");
    m_italic = checkBox(QStringLiteral("斜体"), "propItalic");
    m_underline = checkBox(QStringLiteral("下划线"), "propUnderline");
    for (QWidget *w : {m_bold, m_italic, m_underline})
        style->addWidget(w);
    form->addRow(QString(), style);

    m_align = new QComboBox;
    m_align->setObjectName(QStringLiteral("propAlign"));
    // The positions matter as well as the data: refreshPanel() selects by index (0 left, 1 centre,
    // 2 right), while wirePanel() reads the flag stored with the entry.
    m_align->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    m_align->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    m_align->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    form->addRow(QStringLiteral("对齐"), m_align);
    // refreshPanel() enables these for text objects only; frame and position stay open to all
    // kinds.
    m_textOnly = {m_text, m_family, m_fontSize, m_bold, m_italic, m_underline, m_align};

    auto *frame = new QHBoxLayout;
    // The order left, top, right, bottom is shared with the side numbers in wirePanel() and the
    // sides array in refreshPanel().
    m_frame[0] = checkBox(QStringLiteral("左"), "propFrameLeft");
    m_frame[1] = checkBox(QStringLiteral("上"), "propFrameTop");
    m_frame[2] = checkBox(QStringLiteral("右"), "propFrameRight");
    m_frame[3] = checkBox(QStringLiteral("下"), "propFrameBottom");
    for (QCheckBox *c : m_frame)
        frame->addWidget(c);
    form->addRow(QStringLiteral("边框"), frame);

    // The index is what editRect() receives as which: 0 left, 1 top, 2 width, 3 height.
    m_rect[0] = mmBox("propLeft", -2000);
    m_rect[1] = mmBox("propTop", -2000);
    m_rect[2] = mmBox("propWidth", 0);
    m_rect[3] = mmBox("propHeight", 0);
    form->addRow(QStringLiteral("左"), m_rect[0]);
    form->addRow(QStringLiteral("上"), m_rect[1]);
    form->addRow(QStringLiteral("宽"), m_rect[2]);
    form->addRow(QStringLiteral("高"), m_rect[3]);
    auto *hint =
        new QLabel(QStringLiteral("位置从报表区的左上角算起。\n方向键移动 1 像素，Shift+方向键 10 像素。"));
    hint->setWordWrap(true);
    // Disabled only to show the hint in grey.
    hint->setEnabled(false);
    column->addStretch();
    column->addWidget(hint);
    return box;
}

void ReportDesigner::wirePanel()
{
    // Runs on each change of the text, not when the box is left. If the document then signals a
    // change, refreshPanel() finds the same text and leaves the box and its cursor alone.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_refreshing)
            m_doc->setText(m_text->toPlainText());
    });
    // Each font control changes its own part of the selected object's font.
    auto editFont = [this](auto change) {
        if (m_refreshing || !m_doc->selected())
            return;
        // Works on a copy of the whole font, so changing one part keeps the others: ticking bold
        // leaves family and size as they were.
        Font f = m_doc->selected()->font;
        change(f);
        m_doc->setFont(f);
    };
    // editFont is captured by value because it is a local that is gone when wirePanel() returns.
    // The inner lambda may use references, since it runs before the handler ends.
    connect(m_family, &QComboBox::currentTextChanged, this,
            [editFont](const QString &family) { editFont([&](Font &f) { f.family = family; }); });
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this,
            [editFont](double size) { editFont([&](Font &f) { f.pixelSize = size; }); });
    connect(m_bold, &QCheckBox::toggled, this,
            [editFont](bool on) { editFont([&](Font &f) { f.bold = on; }); });
    connect(m_italic, &QCheckBox::toggled, this,
            [editFont](bool on) { editFont([&](Font &f) { f.italic = on; }); });
    connect(m_underline, &QCheckBox::toggled, this,
            [editFont](bool on) { editFont([&](Font &f) { f.underline = on; }); });
    connect(m_align, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_refreshing || !m_doc->selected())
            return;
        // The list offers only the horizontal part, so the vertical flags are carried over:
        // choosing right for a text at bottom left gives bottom right.
        const Qt::Alignment vertical = m_doc->selected()->alignment & Qt::AlignVertical_Mask;
        m_doc->setAlignment(Qt::Alignment(m_align->itemData(i).toInt()) | vertical);
    });
    // side is captured by value, so each box keeps its own number after the loop.
    for (int side = 0; side < 4; ++side)
        connect(m_frame[side], &QCheckBox::toggled, this, [this, side](bool on) {
            if (m_refreshing || !m_doc->selected())
                return;
            Frame f = m_doc->selected()->frame;
            (side == 0 ? f.left : side == 1 ? f.top : side == 2 ? f.right : f.bottom) = on;
            m_doc->setFrame(f);
        });
    for (int i = 0; i < 4; ++i)
        connect(m_rect[i], &QDoubleSpinBox::valueChanged, this, [this, i](double mm) { editRect(i, mm); });
}

void ReportDesigner::editRect(int which, double mm)
{
    if (m_refreshing || !m_doc->selected())
        return;
    QRectF r = m_doc->selected()->rect;
    // Indexed by which. With a stored width of 12.3456 mm the box shows 12.35; entering 12.35
    // again ends below and the exact width is kept.
    const double now[4] = {r.left(), r.top(), r.width(), r.height()};
    // The box shows hundredths: taking back what it shows must not move the object.
    if (toMm(now[which]) == mm)
        return;
    const double units = mm * kUnitsPerMm;
    // Takes the document's answer. On false the panel is refilled by hand, or the number typed
    // would stay in the box although the object is elsewhere.
    bool changed = false;
    if (which == 0) {
        // moveSelected() wants an offset, not a target: from 40 units to 100 it is given 60.
        changed = m_doc->moveSelected(units - r.left(), 0);
    } else if (which == 1) {
        changed = m_doc->moveSelected(0, units - r.top());
    } else {
        // Setting width or height on the copy leaves its left and top alone, so the object grows
        // or shrinks at its right or bottom edge.
        if (which == 2)
            r.setWidth(units);
        else
            r.setHeight(units);
        changed = m_doc->resizeSelected(r);
    }
    // Stopped at the paper's edge: the box shows where the object is.
    if (!changed)
        refreshPanel();
}

void ReportDesigner::refreshPanel()
{
    // Puts the former value back on each way out, the early return included. A nested call
    // restores true, so it does not open the handlers while the outer call is still filling.
    const QScopedValueRollback<bool> busy(m_refreshing, true);
    const Object *o = m_doc->selected();
    m_panel->setEnabled(o);
    if (!o) {
        // Nothing selected (or the object just deleted): no values that
        // belong to no object.
        m_name->clear();
        m_kind->clear();
        m_text->clear();
        // An index of -1 shows no entry at all, rather than the first one.
        m_family->setCurrentIndex(-1);
        m_fontSize->clear();
        for (QCheckBox *c : {m_bold, m_italic, m_underline, m_frame[0], m_frame[1], m_frame[2], m_frame[3]})
            c->setChecked(false);
        m_align->setCurrentIndex(-1);
        for (QDoubleSpinBox *box : m_rect)
            box->clear();
        return;
    }
    // Lines and pictures have their font values filled in below too, but the controls are
    // disabled.
    const bool isText = o->kind == ObjectKind::Text;
    for (QWidget *w : m_textOnly)
        w->setEnabled(isText);
    m_name->setText(o->name);
    m_kind->setText(kindName(o->kind));
    // Only what differs is set, so the box being typed in keeps its cursor.
    if (m_text->toPlainText() != o->text)
        m_text->setPlainText(o->text);
    // A list that cannot be typed in ignores setCurrentText() for an unknown entry and would go on
    // showing the previous object's font, so a missing family is added first.
    if (m_family->findText(o->font.family) < 0)
        m_family->addItem(o->font.family);
    m_family->setCurrentText(o->font.family);
    m_fontSize->setValue(o->font.pixelSize);
    m_bold->setChecked(o->font.bold);
    m_italic->setChecked(o->font.italic);
    m_underline->setChecked(o->font.underline);
    // Centre is tested before right, and what is neither of them shows as left.
    m_align->setCurrentIndex(o->alignment & Qt::AlignHCenter ? 1 : o->alignment & Qt::AlignRight ? 2 : 0);
    const bool sides[4] = {o->frame.left, o->frame.top, o->frame.right, o->frame.bottom};
    for (int i = 0; i < 4; ++i)
        m_frame[i]->setChecked(sides[i]);
    const double rect[4] = {o->rect.left(), o->rect.top(), o->rect.width(), o->rect.height()};
    // The boxes get rounded values. As m_refreshing is set, they are not written back, so merely
    // selecting an object does not round its position.
    for (int i = 0; i < 4; ++i)
        m_rect[i]->setValue(toMm(rect[i]));
}

void ReportDesigner::refreshState()
{
    const bool loaded = m_doc->isLoaded();
    const bool selected = m_doc->selected();
    QUndoStack *undo = m_doc->undoStack();
    // Depends on loading alone, so saving is possible without changes; a template that could not
    // be read must not be overwritten.
    m_save->setEnabled(loaded);
    m_undo->setEnabled(undo->canUndo());
    m_redo->setEnabled(undo->canRedo());
    // The stack's texts name the step that the button would take back or repeat.
    m_undo->setToolTip(undo->undoText());
    m_redo->setToolTip(undo->redoText());
    for (QWidget *w : {m_addText, m_addLine, m_addPicture})
        w->setEnabled(loaded);
    m_delete->setEnabled(selected);
    QString status = QDir::toNativeSeparators(m_doc->path());
    if (!loaded)
        status += QStringLiteral("（无法打开，不会保存）");
    else if (m_doc->isModified())
        status += QStringLiteral("（已修改）");
    m_status->setText(status);
}

bool ReportDesigner::save()
{
    QString error;
    if (m_doc->save(&error)) {
        // Brings the status line up to date, so that it no longer says modified. The result tells
        // done() whether the window may close.
        refreshState();
        return true;
    }
    // Without a loaded template this returns false silently, as the constructor has already shown
    // why it could not be opened.
    if (m_doc->isLoaded())
        m_messages.warning(QStringLiteral("报表模板 %1 保存失败：%2\n修改仍保留在设计器中。")
                               .arg(QDir::toNativeSeparators(m_doc->path()), error));
    return false;
}

// Gives the label of a picture that printing fills in, or an empty string for other names. Case
// does not matter: "Picture2" is looked up as "picture2".
QString ReportDesigner::filledPicture(const QString &name)
{
    static const QHash<QString, QString> filled{
        {QStringLiteral("picture1"), QStringLiteral("身长曲线")},
        {QStringLiteral("picture2"), QStringLiteral("体重曲线")},
        {QStringLiteral("picture3"), QStringLiteral("BMI曲线")},
        {QStringLiteral("picture4"), QStringLiteral("体重-身长曲线")}};
    return filled.value(name.toLower());
}

void ReportDesigner::deleteSelected()
{
    const Object *o = m_doc->selected();
    if (!o)
        return;
    // The question comes only for a picture with such a label; other objects go at once. Both
    // texts are passed in one arg() call, so a percent sign in the object's name is not taken for
    // a placeholder.
    if (o->kind == ObjectKind::Picture && !filledPicture(o->name).isEmpty() &&
        !m_messages.confirm(QStringLiteral("图片 %1 是报表打印时填入的%2，删除后报表上就没有这张图了。"
                                           "确定要删除吗？")
                                .arg(o->name, filledPicture(o->name))))
        return;
    m_doc->deleteSelected();
}

void ReportDesigner::done(int result)
{
    if (m_doc->isModified()) {
        switch (m_messages.askToSave(QStringLiteral("是否保存修改？"))) {
        case Messages::SaveAnswer::Cancel:
            return; // back to the designer, the changes kept
        case Messages::SaveAnswer::Save:
            // When saving fails, save() has shown its message and the window stays open with the
            // changes in it.
            if (!save())
                return;
            break;
        case Messages::SaveAnswer::Discard:
            break;
        }
    }
    // Reached only when nothing was modified, or the changes were saved or given up; the returns
    // above skip it and so keep the dialog open.
    QDialog::done(result);
}
