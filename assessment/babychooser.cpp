#include "assessment/babychooser.h"

#include "db/babystore.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

BabyListModel::BabyListModel(Source source, QObject *parent)
    : QAbstractTableModel(parent), m_source(std::move(source))
{
}

int BabyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_source.count();
}

int BabyListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString BabyListModel::birthdayText(const BabySummary &b)
{
    return b.birthDate.isValid() ? b.birthDate.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QVariant BabyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const BabySummary &b = m_source.at(index.row());
    switch (index.column()) {
    case Code:
        return b.code;
    case Name:
        return b.bigName;
    case PetName:
        return b.smallName;
    case Birthday:
        return birthdayText(b);
    default:
        return QVariant();
    }
}

QVariant BabyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char *const captions[] = {"编号", "姓名", "乳名", "生日"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section]) : QVariant();
}

void BabyListModel::reset()
{
    beginResetModel();
    endResetModel();
}

void BabyListModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void BabyFilter::setText(const QString &text)
{
    const QString t = text.trimmed();
    if (t == m_text)
        return;
    m_text = t;
    invalidateRowsFilter();
}

bool BabyFilter::matches(const QString &code, const QString &name, const QString &text)
{
    return text.isEmpty() || code.contains(text, Qt::CaseInsensitive) ||
           name.contains(text, Qt::CaseInsensitive);
}

bool BabyFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    const QAbstractItemModel *m = sourceModel();
    return matches(m->index(sourceRow, BabyListModel::Code, sourceParent).data().toString(),
                   m->index(sourceRow, BabyListModel::Name, sourceParent).data().toString(), m_text);
}

BabyChooser::BabyChooser(QWidget *parent) : QComboBox(parent)
{
    // Sizing the closed box to its contents would measure every baby's name.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
}

void BabyChooser::setBabies(BabyListModel *model)
{
    m_model = model;
    setModel(model);
    setModelColumn(BabyListModel::Name);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_widths.clear(); });
}

void BabyChooser::showPopup()
{
    openWith(QString());
}

void BabyChooser::openWith(const QString &text)
{
    if (!m_model)
        return;
    emit aboutToOpen();
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("babyChooserPopup"));
        m_popup->setFrameShape(QFrame::StyledPanel);
        m_search = new QLineEdit(m_popup);
        m_search->setObjectName(QStringLiteral("babySearch"));
        m_search->setPlaceholderText(QStringLiteral("输入编号或姓名查找"));
        m_search->setClearButtonEnabled(true);
        m_filter = new BabyFilter(this);
        m_filter->setSourceModel(m_model);
        m_list = new QTreeView(m_popup);
        m_list->setObjectName(QStringLiteral("babyList"));
        m_list->setModel(m_filter);
        m_list->setRootIsDecorated(false);
        m_list->setUniformRowHeights(true);
        m_list->setItemsExpandable(false);
        m_list->setAllColumnsShowFocus(true);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_list->header()->setStretchLastSection(false);
        m_list->header()->setSectionsMovable(false);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        layout->addWidget(m_search);
        layout->addWidget(m_list);
        m_search->installEventFilter(this);
        m_list->installEventFilter(this);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
            m_filter->setText(t);
            if (!m_list->currentIndex().isValid() && m_filter->rowCount() > 0)
                m_list->setCurrentIndex(m_filter->index(0, 0));
        });
        connect(m_list, &QTreeView::clicked, this, &BabyChooser::chooseRow);
    }
    m_search->setText(text);
    m_filter->setText(text);
    const QModelIndex current = m_filter->mapFromSource(m_model->index(currentIndex(), 0));
    m_list->setCurrentIndex(current.isValid() ? current : m_filter->index(0, 0));
    fitColumns();

    // Below the box, as wide as the columns need, within the screen.
    int width = m_list->frameWidth() * 2 + m_list->verticalScrollBar()->sizeHint().width() + 4;
    for (int w : std::as_const(m_widths))
        width += w;
    const int rows = qBound(4, m_model->rowCount(), 12);
    const int rowHeight = qMax(m_list->fontMetrics().height() + 6, 20);
    const int height = m_search->sizeHint().height() + m_list->header()->sizeHint().height() +
                       rows * rowHeight + m_list->frameWidth() * 2 + 10;
    QRect r(mapToGlobal(QPoint(0, this->height())), QSize(qMax(width, this->width()), height));
    if (const QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        r.setWidth(qMin(r.width(), avail.width()));
        if (r.right() > avail.right())
            r.moveRight(avail.right());
        if (r.bottom() > avail.bottom())
            r.moveBottom(mapToGlobal(QPoint(0, 0)).y());
        r.moveLeft(qMax(r.left(), avail.left()));
    }
    m_popup->setGeometry(r);
    m_popup->show();
    m_search->setFocus(Qt::PopupFocusReason);
    m_search->end(false);
}

void BabyChooser::fitColumns()
{
    // Measured over every baby once per list: the longest entry decides.
    if (m_widths.isEmpty()) {
        const QFontMetrics fm(m_list->font());
        const QFontMetrics headerFm(m_list->header()->font());
        const int rows = m_model->rowCount();
        for (int c = 0; c < BabyListModel::ColumnCount; ++c) {
            int w = headerFm.horizontalAdvance(
                m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            for (int row = 0; row < rows; ++row)
                w = qMax(w, fm.horizontalAdvance(m_model->index(row, c).data().toString()));
            m_widths.append(w + 24);
        }
    }
    for (int c = 0; c < m_widths.size(); ++c)
        m_list->header()->resizeSection(c, m_widths.at(c));
}

void BabyChooser::chooseRow(const QModelIndex &filtered)
{
    const QModelIndex source = m_filter->mapToSource(filtered);
    hidePopup();
    if (source.isValid())
        setCurrentIndex(source.row());
}

void BabyChooser::hidePopup()
{
    if (m_popup && m_popup->isVisible()) {
        m_popup->hide();
        setFocus(Qt::PopupFocusReason);
    }
}

void BabyChooser::keyPressEvent(QKeyEvent *e)
{
    const QString t = e->text();
    if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isSpace() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        openWith(t);
        return;
    }
    QComboBox::keyPressEvent(e);
}

bool BabyChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || (watched != m_search && watched != m_list))
        return QComboBox::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QModelIndex row = m_list->currentIndex();
        if (!row.isValid())
            row = m_filter->index(0, 0);
        if (!row.isValid()) {
            // No baby matches: the list closes and the baby stays as it was.
            hidePopup();
            return true;
        }
        const int chosen = m_filter->mapToSource(row).row();
        chooseRow(row);
        // As Enter in a field does, it moves on; not when the choice was
        // taken back (the window may ask first).
        if (currentIndex() == chosen && hasFocus())
            focusNextChild();
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // With no baby to go to in the list, Tab leaves it as it leaves the box.
        if (m_filter->rowCount() == 0) {
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            hidePopup();
            focusNextPrevChild(!back);
            return true;
        }
        break;
    case Qt::Key_Escape:
        hidePopup();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (watched == m_search) {
            QApplication::sendEvent(m_list, event);
            return true;
        }
        break;
    default:
        // Typing in the list goes on in the search box.
        if (watched == m_list && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            m_search->setFocus();
            QApplication::sendEvent(m_search, event);
            return true;
        }
        break;
    }
    return QComboBox::eventFilter(watched, event);
}
