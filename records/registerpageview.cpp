/*
 * Lays out one register page and turns clicks, keys and tab changes into commands of the window's
 * logic. Traffic runs both ways: the operator's choice of a grid row becomes a move in the logic,
 * and a new current row in the register model is selected in the grid. m_updating marks changes
 * the view makes itself, so they are not sent back as commands. Column widths are worked out when
 * the grid is visible; m_columnsStale remembers a fitting that had to wait.
 */
#include "records/registerpageview.h"

#include "app/ui/tell.h"
#include "records/registergrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using Logic = SettingsWindowLogic;

namespace {
constexpr int kWidthSampleRows = 200;

QPushButton *pageButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a dialog an auto-default button can be pressed by Enter, which on these pages has other
    // work: moving between fields or editing the grid's row.
    b->setAutoDefault(false);
    return b;
}

QToolButton *navButton(Qt::ArrowType arrow, const QString &tip, const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    b->setToolTip(tip);
    return b;
}
} // namespace

// The fields widget belongs to the tabs once it is added. The table does not take over the grid
// model, which must live as long as this view.
RegisterPageView::RegisterPageView(SettingsWindowLogic &logic, Messages &messages,
                                   SettingsWindowLogic::Page page, const QString &prefix, QWidget *fields,
                                   RegisterGrid *model, int nameColumn, QWidget *parent)
    : QWidget(parent), m_logic(logic), m_messages(messages), m_page(page), m_model(model),
      m_nameColumn(nameColumn)
{
    auto *v = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(prefix + QStringLiteral("Tabs"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(prefix + QStringLiteral("Grid"));
    m_grid->setModel(model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the buttons; the arrow keys move within it.
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Column widths come from the rows in view and the next ones up to 200,
    // not from every row of a register of thousands of babies.
    m_grid->horizontalHeader()->setResizeContentsPrecision(kWidthSampleRows);
    // Tab 0 holds the fields and tab 1 the grid; the currentChanged handler and showTab rely on
    // this order.
    m_tabs->addTab(fields, QStringLiteral("编辑"));
    m_tabs->addTab(m_grid, QStringLiteral("浏览"));
    v->addWidget(m_tabs, 1);

    m_add = pageButton(QStringLiteral("新增"), prefix + QStringLiteral("Add"), this);
    m_modify = pageButton(QStringLiteral("修改"), prefix + QStringLiteral("Modify"), this);
    m_cancel = pageButton(QStringLiteral("取消"), prefix + QStringLiteral("Cancel"), this);
    m_remove = pageButton(QStringLiteral("删除"), prefix + QStringLiteral("Delete"), this);
    m_save = pageButton(QStringLiteral("保存"), prefix + QStringLiteral("Save"), this);
    QToolButton *first =
        navButton(Qt::UpArrow, QStringLiteral("第一条"), prefix + QStringLiteral("First"), this);
    QToolButton *prior =
        navButton(Qt::LeftArrow, QStringLiteral("上一条"), prefix + QStringLiteral("Prior"), this);
    QToolButton *next =
        navButton(Qt::RightArrow, QStringLiteral("下一条"), prefix + QStringLiteral("Next"), this);
    QToolButton *last =
        navButton(Qt::DownArrow, QStringLiteral("最后一条"), prefix + QStringLiteral("Last"), this);
    m_buttonRow = new QHBoxLayout;
    for (QWidget *b : {m_add, m_modify, m_cancel, m_remove, m_save})
        m_buttonRow->addWidget(b);
    // This spacer is item 5 of the row, after the five buttons; addButton inserts in front of it.
    m_buttonRow->addSpacing(16);
    for (QWidget *b : {first, prior, next, last})
        m_buttonRow->addWidget(b);
    m_buttonRow->addStretch();
    v->addLayout(m_buttonRow);

    // A switch made by showTab runs under m_updating and is not reported back to the logic.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (!m_updating)
            m_logic.tabChanged(m_page, i == 0 ? Logic::EditTab : Logic::BrowseTab);
    });
    connect(m_add, &QPushButton::clicked, this,
            [this] { run([this](Outcome &o) { m_logic.add(o, m_page); }); });
    connect(m_modify, &QPushButton::clicked, this,
            [this] { run([this](Outcome &o) { m_logic.modify(o, m_page); }); });
    // Cancel takes no Outcome, so it does not go through run.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_logic.cancel(m_page); });
    connect(m_remove, &QPushButton::clicked, this,
            [this] { run([this](Outcome &o) { m_logic.remove(o, m_page); }); });
    connect(m_save, &QPushButton::clicked, this,
            [this] { run([this](Outcome &o) { m_logic.save(o, m_page); }); });
    connect(first, &QToolButton::clicked, this, [this] {
        run([this](Outcome &o) { m_logic.move(o, m_page, [](RegisterModel &d) { return d.first(); }); });
    });
    connect(prior, &QToolButton::clicked, this, [this] {
        run([this](Outcome &o) { m_logic.move(o, m_page, [](RegisterModel &d) { return d.prior(); }); });
    });
    connect(next, &QToolButton::clicked, this, [this] {
        run([this](Outcome &o) { m_logic.move(o, m_page, [](RegisterModel &d) { return d.next(); }); });
    });
    connect(last, &QToolButton::clicked, this, [this] {
        run([this](Outcome &o) { m_logic.move(o, m_page, [](RegisterModel &d) { return d.last(); }); });
    });
    // The mouse press has already asked for a move to the row, so modify needs no row number.
    connect(m_grid, &QTableView::doubleClicked, this,
            [this] { run([this](Outcome &o) { m_logic.modify(o, m_page); }); });
    // The clicked position is turned into a field name, because the grid's column order is its own
    // and not the table's.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        run([this, c](Outcome &o) { m_logic.sortGrid(o, m_logic.page(m_page).rows(), m_model->field(c)); });
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (m_updating || !cur.isValid())
                    return;
                // Kept as a plain number, since a model index does not survive a reset of the grid
                // during the move.
                const int row = cur.row();
                run([this, row](Outcome &o) {
                    m_logic.move(o, m_page, [row](RegisterModel &d) { return d.setCurrentRow(row); });
                });
                // The move may have been refused, for example because a changed row could not be
                // saved. The highlight then goes back to the row that is still current.
                selectRow(m_logic.page(m_page).rows().currentRow());
            });
    // Key presses and show events arrive at the table itself, resizes of the visible area at its
    // viewport, so both are watched.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(model, &QAbstractItemModel::modelReset, this, &RegisterPageView::fitColumns);
    connect(model, &QAbstractItemModel::dataChanged, this, &RegisterPageView::fitColumns);

    // The grid follows the rows.
    RegisterModel &rows = m_logic.page(m_page).rows();
    // Connected after the grid model's own handlers for the same signals, which its constructor
    // set up. Qt calls slots in the order of connection, so the grid is up to date before a row is
    // selected in it.
    auto follow = [this] { selectRow(m_logic.page(m_page).rows().currentRow()); };
    connect(&rows, &QAbstractItemModel::modelReset, this, follow);
    connect(&rows, &QAbstractItemModel::rowsInserted, this, follow);
    connect(&rows, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(&rows, &QAbstractItemModel::dataChanged, this, follow);
    connect(&rows, &RegisterModel::currentRowChanged, this, [this](int row) { selectRow(row); });
}

void RegisterPageView::run(const std::function<void(Outcome &)> &command)
{
    Tell::run(m_messages, command);
}

void RegisterPageView::addButton(QPushButton *button)
{
    button->setParent(this);
    m_extra = button;
    // Index 5 follows the standard buttons at 0 to 4; it must change when that row of buttons
    // does.
    m_buttonRow->insertWidget(5, button);
    setTabOrder(m_save, button); // Tab follows the row: after "保存", before the arrows
}

void RegisterPageView::showButtons()
{
    const PageButtons &b = m_logic.buttons(m_page);
    m_add->setEnabled(b.add);
    m_modify->setEnabled(b.modify);
    m_cancel->setEnabled(b.cancel);
    m_remove->setEnabled(b.remove);
    m_save->setEnabled(b.save);
    // Stays null on a page that was given no extra button.
    if (m_extra)
        m_extra->setEnabled(b.exportList);
}

void RegisterPageView::showTab(SettingsWindowLogic::InnerTab tab)
{
    // The rollback restores the former value instead of plain false, so a call from inside another
    // guarded one does not lift that guard early.
    const QScopedValueRollback<bool> guard(m_updating, true);
    m_tabs->setCurrentIndex(tab == Logic::EditTab ? 0 : 1);
    if (tab != Logic::EditTab)
        focusGrid();
}

void RegisterPageView::focusGrid()
{
    // Browsing is done from the keyboard in the grid: arrows move, Enter edits.
    m_grid->setFocus();
}

// Selecting a row makes the table signal a new current row; without m_updating that would come
// back to the logic as a move.
void RegisterPageView::selectRow(int row)
{
    const QScopedValueRollback<bool> guard(m_updating, true);
    // clearSelection leaves the table's current index in place, so the test below also asks
    // whether the row is really selected.
    if (row < 0)
        m_grid->clearSelection();
    else if (m_grid->currentIndex().row() != row ||
             !m_grid->selectionModel()->isRowSelected(row, QModelIndex()))
        m_grid->selectRow(row);
}

// Columns that need 500 pixels in a view of 620 leave 120, which the name column gets on top of
// its own width. It is sized to its contents again first, so repeated calls do not make it grow.
void RegisterPageView::fitColumns()
{
    if (!m_grid->isVisible()) {
        m_columnsStale = true;
        return;
    }
    m_columnsStale = false;
    int used = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_grid->resizeColumnToContents(c);
        used += m_grid->columnWidth(c);
    }
    const int spare = m_grid->viewport()->width() - used;
    if (spare > 0)
        m_grid->setColumnWidth(m_nameColumn, m_grid->columnWidth(m_nameColumn) + spare);
}

bool RegisterPageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    else if (watched == m_grid && event->type() == QEvent::Show && m_columnsStale)
        fitColumns();

    // Enter on the grid edits the row, as a double click does.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            run([this](Outcome &o) { m_logic.modify(o, m_page); });
            // The key ends here and does not travel on to the table or the dialog.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
