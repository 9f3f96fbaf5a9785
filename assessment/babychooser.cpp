#include "assessment/babychooser.h"

#include "db/babystore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Babies read at a time.
constexpr int kPage = 200;
// IDs a search looks through with one statement.
constexpr qint64 kSearchStep = 4000;
// How long a keystroke's search may keep the operator waiting before the
// list shows what it found; the rest is looked for between events.
constexpr int kSearchBudgetMs = 15;
// Pages of every baby kept while the list is open.
constexpr int kKeptPages = 50;
// Rows the column widths are measured on.
constexpr int kMeasuredRows = 200;
} // namespace

BabyListModel::BabyListModel(Connection &c, QObject *parent)
    : QAbstractTableModel(parent), m_store(c), m_goOn(new QTimer(this))
{
    m_goOn->setSingleShot(true);
    m_goOn->setInterval(0);
    connect(m_goOn, &QTimer::timeout, this, [this] { search(kSearchBudgetMs); });
}

void BabyListModel::setText(const QString &text)
{
    const QString t = text.trimmed();
    m_goOn->stop();
    beginResetModel();
    QString error;
    if (t.isEmpty()) {
        m_found.clear();
        m_complete = true;
        m_pages.clear();
        // A list that cannot be read is empty.
        if (!m_store.count(&m_total, &error))
            m_total = 0;
    } else if (!m_text.isEmpty() && m_complete && t.contains(m_text, Qt::CaseInsensitive)) {
        // A longer text narrows what the shorter one found, all of it read.
        QVector<BabySummary> kept;
        for (const BabySummary &b : std::as_const(m_found))
            if (matches(b.code, b.bigName, t))
                kept.append(b);
        m_found = kept;
    } else {
        m_pages.clear();
        m_total = 0;
        m_found.clear();
        m_searched = 0;
        if (!m_store.lastId(&m_lastId, &error))
            m_lastId = 0;
        m_complete = m_lastId <= 0;
    }
    m_text = t;
    endResetModel();
    if (!m_text.isEmpty() && !m_complete)
        search(kSearchBudgetMs);
}

void BabyListModel::search(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    const qsizetype before = m_found.size();
    while (!m_complete && clock.elapsed() < budgetMs && m_found.size() - before < kPage) {
        const qint64 upto = qMin(m_searched + kSearchStep, m_lastId);
        QVector<BabySummary> more;
        QString error;
        const int wanted = int(kPage - (m_found.size() - before));
        // A failed read ends the search with what was found.
        if (!m_store.search(m_text, m_searched, upto, wanted, &more, &error)) {
            m_complete = true;
            break;
        }
        // Stopped at the limit, it goes on after the last baby found.
        m_searched = more.size() == wanted ? more.last().id : upto;
        m_complete = m_searched >= m_lastId;
        if (more.isEmpty())
            continue;
        beginInsertRows(QModelIndex(), int(m_found.size()), int(m_found.size() + more.size() - 1));
        m_found += more;
        endInsertRows();
    }
    // Until a page is found, the search goes on by itself; beyond that, as
    // the list is scrolled.
    if (!m_complete && m_found.size() < kPage)
        m_goOn->start();
}

int BabyListModel::rowOf(qint64 id, const QString &code)
{
    if (id <= 0)
        return -1;
    if (!m_text.isEmpty()) {
        for (int r = 0; r < m_found.size(); ++r)
            if (m_found.at(r).id == id)
                return r;
        return -1;
    }
    int row = -1;
    QString error;
    if (!m_store.rowOf(id, &row, &error) || row >= m_total)
        return -1;
    const BabySummary *b = at(row);
    return b && b->id == id && b->code.compare(code, Qt::CaseInsensitive) == 0 ? row : -1;
}

void BabyListModel::findFirst()
{
    while (!m_text.isEmpty() && m_found.isEmpty() && !m_complete)
        search(kSearchBudgetMs);
    if (!m_found.isEmpty())
        m_goOn->stop();
}

QString BabyListModel::codeAt(int row) const
{
    const BabySummary *b = at(row);
    return b ? b->code : QString();
}

const BabySummary *BabyListModel::at(int row) const
{
    if (row < 0)
        return nullptr;
    if (!m_text.isEmpty())
        return row < m_found.size() ? &m_found.at(row) : nullptr;
    if (row >= m_total)
        return nullptr;
    const int page = row / kPage;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        if (m_pages.size() >= kKeptPages)
            m_pages.clear();
        QVector<BabySummary> rows;
        QString error;
        if (!m_store.page(page * kPage, kPage, &rows, &error))
            rows.clear();
        it = m_pages.insert(page, rows);
    }
    const int i = row % kPage;
    return i < it->size() ? &it->at(i) : nullptr;
}

int BabyListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_text.isEmpty() ? m_total : int(m_found.size());
}

int BabyListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool BabyListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_text.isEmpty() && !m_complete;
}

void BabyListModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        search(kSearchBudgetMs);
}

QString BabyListModel::birthdayText(const BabySummary &b)
{
    return b.birthDate.isValid() ? b.birthDate.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QVariant BabyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const BabySummary *b = at(index.row());
    if (!b)
        return QVariant();
    switch (index.column()) {
    case Code:
        return b->code;
    case Name:
        return b->bigName;
    case PetName:
        return b->smallName;
    case Birthday:
        return birthdayText(*b);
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

bool BabyListModel::matches(const QString &code, const QString &name, const QString &text)
{
    return text.isEmpty() || code.contains(text, Qt::CaseInsensitive) ||
           name.contains(text, Qt::CaseInsensitive);
}

BabyChooser::BabyChooser(QWidget *parent) : QComboBox(parent), m_closed(new QStringListModel(this))
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fitLongestName();
    // Closed, the box holds the chosen baby alone; the list is the popup's.
    setModel(m_closed);
}

void BabyChooser::fitLongestName()
{
    // Room for the longest name the register takes, in the widest characters
    // (Chinese ones are about twice the average width the box counts in).
    const QFontMetrics fm(font());
    const int wide = fm.horizontalAdvance(QString(kLongestName, QChar(0x6B27))); // 欧
    setMinimumContentsLength((wide + fm.averageCharWidth() - 1) / qMax(1, fm.averageCharWidth()));
}

void BabyChooser::changeEvent(QEvent *e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        fitLongestName();
}

void BabyChooser::setBabies(BabyListModel *model)
{
    m_model = model;
}

void BabyChooser::showBaby(const BabySummary *baby)
{
    const BabySummary shown = baby ? *baby : BabySummary();
    if (shown.code == m_shown.code && shown.bigName == m_shown.bigName && shown.id == m_shown.id &&
        (currentIndex() >= 0) == !shown.code.isEmpty())
        return;
    m_shown = shown;
    const QSignalBlocker quiet(this);
    m_closed->setStringList(m_shown.code.isEmpty() ? QStringList() : QStringList{m_shown.bigName});
    setCurrentIndex(m_shown.code.isEmpty() ? -1 : 0);
}

void BabyChooser::pick(const QString &code)
{
    hidePopup();
    emit babyPicked(code);
}

void BabyChooser::showPopup()
{
    openWith(QString());
}

void BabyChooser::openWith(const QString &text)
{
    if (!m_model)
        return;
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("babyChooserPopup"));
        m_popup->setFrameShape(QFrame::StyledPanel);
        m_search = new QLineEdit(m_popup);
        m_search->setObjectName(QStringLiteral("babySearch"));
        m_search->setPlaceholderText(QStringLiteral("输入编号或姓名查找"));
        m_search->setClearButtonEnabled(true);
        // A table of rows of one height: laid out without visiting every
        // row, however many babies the register holds.
        m_list = new QTableView(m_popup);
        m_list->setObjectName(QStringLiteral("babyList"));
        m_list->setModel(m_model);
        m_list->setShowGrid(false);
        m_list->setWordWrap(false);
        m_list->setCornerButtonEnabled(false);
        m_list->setTabKeyNavigation(false);
        m_list->verticalHeader()->hide();
        m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_list->verticalHeader()->setDefaultSectionSize(qMax(m_list->fontMetrics().height() + 6, 20));
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->horizontalHeader()->setStretchLastSection(false);
        m_list->horizontalHeader()->setSectionsMovable(false);
        m_list->horizontalHeader()->setHighlightSections(false);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        layout->addWidget(m_search);
        layout->addWidget(m_list);
        m_search->installEventFilter(this);
        m_list->installEventFilter(this);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
            if (t.trimmed() == m_model->text())
                return;
            m_model->setText(t);
            const int row = m_model->rowOf(m_shown.id, m_shown.code);
            m_list->setCurrentIndex(m_model->index(row >= 0 ? row : 0, 0));
        });
        connect(m_list, &QTableView::clicked, this, &BabyChooser::chooseRow);
    }
    // Read again at every opening: babies added or changed elsewhere show.
    {
        const QSignalBlocker quiet(m_search);
        m_search->setText(text);
    }
    m_model->setText(text);
    const int row = m_model->rowOf(m_shown.id, m_shown.code);
    const QModelIndex current = m_model->index(row >= 0 ? row : 0, 0);
    m_list->setCurrentIndex(current);
    fitColumns();

    // Below the box, as wide as the columns need, within the screen.
    int width = m_popup->frameWidth() * 2 + m_list->frameWidth() * 2 +
                m_list->verticalScrollBar()->sizeHint().width() + 6;
    for (int c = 0; c < BabyListModel::ColumnCount; ++c)
        width += m_list->horizontalHeader()->sectionSize(c);
    const int rows = qBound(4, m_model->rowCount(), 12);
    const int rowHeight = m_list->verticalHeader()->defaultSectionSize();
    const int height = m_search->sizeHint().height() + m_list->horizontalHeader()->sizeHint().height() +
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
    if (current.isValid())
        m_list->scrollTo(current, QAbstractItemView::PositionAtCenter);
    m_search->setFocus(Qt::PopupFocusReason);
    m_search->end(false);
}

void BabyChooser::fitColumns()
{
    // Wide enough for the longest entry among the first rows of the list and
    // those around the chosen baby: measuring every baby of a large register
    // would keep the operator waiting.
    const QFontMetrics fm(m_list->font());
    const QFontMetrics headerFm(m_list->horizontalHeader()->font());
    const int rows = m_model->rowCount();
    QVector<int> measured;
    for (int row = 0; row < qMin(rows, kMeasuredRows); ++row)
        measured.append(row);
    const int current = m_list->currentIndex().row();
    for (int row = qMax(kMeasuredRows, current - 20); row < qMin(rows, current + 20); ++row)
        measured.append(row);
    for (int c = 0; c < BabyListModel::ColumnCount; ++c) {
        int w =
            headerFm.horizontalAdvance(m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        for (int row : std::as_const(measured))
            w = qMax(w, fm.horizontalAdvance(m_model->index(row, c).data().toString()));
        m_list->horizontalHeader()->resizeSection(c, w + 24);
    }
}

void BabyChooser::chooseRow(const QModelIndex &row)
{
    const QString code = row.isValid() ? m_model->codeAt(row.row()) : QString();
    hidePopup();
    if (!code.isEmpty())
        emit babyPicked(code);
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
        if (!row.isValid()) {
            m_model->findFirst();
            row = m_model->index(0, 0);
        }
        const QString code = row.isValid() ? m_model->codeAt(row.row()) : QString();
        if (code.isEmpty()) {
            // No baby matches: the list closes and the baby stays as it was.
            hidePopup();
            return true;
        }
        chooseRow(row);
        // As Enter in a field does, it moves on; not when the choice was
        // taken back (the window may ask first).
        if (m_shown.code.compare(code, Qt::CaseInsensitive) == 0 && hasFocus())
            focusNextChild();
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // With no baby to go to in the list, Tab leaves it as it leaves the box.
        if (m_model->rowCount() == 0) {
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            hidePopup();
            focusNextPrevChild(!back);
            return true;
        }
        break;
    case Qt::Key_Escape:
        hidePopup();
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // In the list they go to its first or last baby, not the row's first
        // or last column; in the search box they move the cursor.
        if (watched == m_list && !(key->modifiers() & Qt::ControlModifier)) {
            QKeyEvent rows(QEvent::KeyPress, key->key(), key->modifiers() | Qt::ControlModifier);
            QApplication::sendEvent(m_list, &rows);
            return true;
        }
        break;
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
