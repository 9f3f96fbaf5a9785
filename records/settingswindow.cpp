#include "records/settingswindow.h"

#include "app/datamodule.h"
#include "records/datasetmodel.h"
#include "app/ui/enterfocus.h"
#include "app/ui/look.h"
#include "records/operatoraccounts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
using Logic = SettingsWindowLogic;

QTableView *makeGrid(DataSetModel *model, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return grid;
}

// A radio group of two items; the item ids are 0 and 1.
QGroupBox *makeRadioGroup(const QString &title, const QStringList &items, QButtonGroup **group,
                          QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *row = new QHBoxLayout(box);
    *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), box);
        (*group)->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch();
    return box;
}

void showChoice(QButtonGroup *group, const QString &value)
{
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(b->text() == value);
    group->setExclusive(true);
}

void setTextIfChanged(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

QToolButton *navButton(Qt::ArrowType arrow, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setToolTip(tip);
    return b;
}

QHBoxLayout *buttonRow(const QList<QWidget *> &buttons, const QList<QWidget *> &navigator)
{
    auto *row = new QHBoxLayout;
    for (QWidget *b : buttons)
        row->addWidget(b);
    row->addSpacing(16);
    for (QWidget *b : navigator)
        row->addWidget(b);
    row->addStretch();
    return row;
}
} // namespace

TfrmBBInFor::TfrmBBInFor(Connection &c, Session &session, Mode mode, QWidget *parent)
    : QDialog(parent), m_logic(c, session, mode)
{
    setWindowTitle(QStringLiteral("系统设置"));
    resize(760, 520);

    auto *top = new QVBoxLayout(this);
    auto *logoRow = new QHBoxLayout;
    lblLogo = new QLabel(QStringLiteral("朗  瑞"), this);
    lblLogoLatin = new QLabel(QStringLiteral("LANGRUI"), this);
    logoRow->addWidget(lblLogo);
    logoRow->addWidget(lblLogoLatin);
    logoRow->addStretch();
    top->addLayout(logoRow);

    pages = new QTabWidget(this);
    pages->addTab(buildBabyPage(), QStringLiteral("宝宝资料设置"));
    pages->addTab(buildUserPage(), QStringLiteral("用户设置"));
    pages->addTab(buildSerialPage(), QStringLiteral("串口设置"));
    top->addWidget(pages, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setAutoDefault(false);
    bottom->addWidget(btnClose);
    top->addLayout(bottom);
    statusLine = new QStatusBar(this);
    statusLine->setSizeGripEnabled(false);
    top->addWidget(statusLine);

    wire();

    // The desktop's spreadsheet application opens the exported list.
    m_logic.openFile = [](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };

    m_logic.create();
    setWindowTitle(m_logic.caption());
    for (Logic::Page p : {Logic::BabyPage, Logic::UserPage, Logic::SerialPage})
        pages->setTabVisible(p, m_logic.isPageVisible(p));
    pages->setCurrentIndex(m_logic.activePage());
    showBaby();
    showUser(true);
    m_logic.babies.syncPicker();
}

TfrmBBInFor::~TfrmBBInFor() = default;

QWidget *TfrmBBInFor::buildBabyPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    baby.tabs = new QTabWidget(page);

    auto *edit = new QWidget;
    auto *ev = new QVBoxLayout(edit);
    auto *header = new QLabel(QStringLiteral("宝宝资料设置"), edit);
    header->setAlignment(Qt::AlignCenter);
    ev->addWidget(header);
    auto *form = new QFormLayout;
    baby.code = new QLineEdit(edit);
    baby.code->setReadOnly(true);
    baby.name = new QLineEdit(edit);
    baby.name->setMaxLength(20);
    baby.petName = new QLineEdit(edit);
    baby.petName->setMaxLength(20);
    baby.birthday = new QDateEdit(edit);
    baby.birthday->setCalendarPopup(true);
    baby.birthday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(QStringLiteral("宝宝代号"), baby.code);
    form->addRow(QStringLiteral("宝宝姓名"), baby.name);
    form->addRow(QStringLiteral("宝宝乳名"), baby.petName);
    form->addRow(QStringLiteral("宝宝生日"), baby.birthday);
    const QStringList yesNo{QStringLiteral("是"), QStringLiteral("否")};
    form->addRow(makeRadioGroup(QStringLiteral("是否母乳喂养"), yesNo, &baby.feed, edit));
    form->addRow(makeRadioGroup(QStringLiteral("性别"), {QStringLiteral("男"), QStringLiteral("女")},
                                &baby.gender, edit));
    form->addRow(makeRadioGroup(QStringLiteral("是否推荐到首页"), yesNo, &baby.firstPage, edit));
    ev->addLayout(form);
    ev->addStretch();

    m_babyModel =
        new DataSetModel(m_logic.babies.adoqr_bbInFor,
                         {{QStringLiteral("BBCode"), QStringLiteral("宝宝代号"), {}},
                          {QStringLiteral("BBBigName"), QStringLiteral("宝宝姓名"), {}},
                          {QStringLiteral("BBSmallName"), QStringLiteral("宝宝小名"), {}},
                          {QStringLiteral("BBBirDay"), QStringLiteral("宝宝生日"), &BabyRegister::dateText},
                          {QStringLiteral("Gender"), QStringLiteral("性别"), {}},
                          {QStringLiteral("Feed"), QStringLiteral("是否母乳喂养"), {}}},
                         this);
    baby.grid = makeGrid(m_babyModel, page);

    baby.tabs->addTab(edit, QStringLiteral("编辑"));
    baby.tabs->addTab(baby.grid, QStringLiteral("浏览"));
    v->addWidget(baby.tabs, 1);

    baby.add = new QPushButton(QStringLiteral("新增"), page);
    baby.modify = new QPushButton(QStringLiteral("修改"), page);
    baby.cancel = new QPushButton(QStringLiteral("取消"), page);
    baby.remove = new QPushButton(QStringLiteral("删除"), page);
    baby.save = new QPushButton(QStringLiteral("保存"), page);
    baby.bsSkinButton12 = new QPushButton(QStringLiteral("导出"), page);
    baby.first = navButton(Qt::UpArrow, QStringLiteral("第一条"), page);
    baby.prior = navButton(Qt::LeftArrow, QStringLiteral("上一条"), page);
    baby.next = navButton(Qt::RightArrow, QStringLiteral("下一条"), page);
    baby.last = navButton(Qt::DownArrow, QStringLiteral("最后一条"), page);
    v->addLayout(buttonRow({baby.add, baby.modify, baby.cancel, baby.remove, baby.save, baby.bsSkinButton12},
                           {baby.first, baby.prior, baby.next, baby.last}));

    QWidget *order[] = {baby.code, baby.name, baby.petName, baby.birthday};
    for (int i = 0; i + 1 < 4; ++i)
        setTabOrder(order[i], order[i + 1]);
    EnterMovesFocus::install({baby.code, baby.name, baby.petName, baby.birthday});
    return page;
}

QWidget *TfrmBBInFor::buildUserPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    user.tabs = new QTabWidget(page);

    auto *edit = new QWidget;
    auto *ev = new QVBoxLayout(edit);
    auto *header = new QLabel(QStringLiteral("用户设置"), edit);
    header->setAlignment(Qt::AlignCenter);
    ev->addWidget(header);
    auto *form = new QFormLayout;
    user.code = new QLineEdit(edit);
    user.code->setReadOnly(true);
    user.name = new QLineEdit(edit);
    user.name->setMaxLength(10);
    user.password = new QLineEdit(edit);
    user.password->setMaxLength(OperatorAccounts::kPasswordLength);
    user.password->setEchoMode(QLineEdit::Password);
    user.right = new QComboBox(edit);
    user.right->addItems(OperatorAccounts::rights());
    form->addRow(QStringLiteral("用户代号"), user.code);
    form->addRow(QStringLiteral("用户姓名"), user.name);
    form->addRow(QStringLiteral("用户密码"), user.password);
    form->addRow(QStringLiteral("用户权限"), user.right);
    ev->addLayout(form);
    ev->addStretch();

    m_userModel = new DataSetModel(
        m_logic.users.adoqr_user,
        {{QStringLiteral("FUserCode"), QStringLiteral("用户代号"), {}},
         {QStringLiteral("FUserName"), QStringLiteral("用户姓名"), {}},
         {QStringLiteral("FUserPassWd"), QStringLiteral("用户密码"), &OperatorAccounts::passwordMask},
         {QStringLiteral("FUserRight"), QStringLiteral("用户权限"), {}}},
        this);
    user.grid = makeGrid(m_userModel, page);

    user.tabs->addTab(edit, QStringLiteral("编辑"));
    user.tabs->addTab(user.grid, QStringLiteral("浏览"));
    v->addWidget(user.tabs, 1);

    user.add = new QPushButton(QStringLiteral("新增"), page);
    user.modify = new QPushButton(QStringLiteral("修改"), page);
    user.cancel = new QPushButton(QStringLiteral("取消"), page);
    user.remove = new QPushButton(QStringLiteral("删除"), page);
    user.save = new QPushButton(QStringLiteral("保存"), page);
    user.first = navButton(Qt::UpArrow, QStringLiteral("第一条"), page);
    user.prior = navButton(Qt::LeftArrow, QStringLiteral("上一条"), page);
    user.next = navButton(Qt::RightArrow, QStringLiteral("下一条"), page);
    user.last = navButton(Qt::DownArrow, QStringLiteral("最后一条"), page);
    v->addLayout(buttonRow({user.add, user.modify, user.cancel, user.remove, user.save},
                           {user.first, user.prior, user.next, user.last}));

    setTabOrder(user.code, user.name);
    setTabOrder(user.name, user.password);
    setTabOrder(user.password, user.right);
    EnterMovesFocus::install({user.code, user.name, user.password, user.right});
    user.password->installEventFilter(this);
    return page;
}

QWidget *TfrmBBInFor::buildSerialPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    editComm = new QComboBox(page);
    editComm->setEditable(true);
    editComm->setInsertPolicy(QComboBox::NoInsert);
    editComm->addItems(SerialSettingsPage::portChoices());
    // A port name is one line of the settings file.
    editComm->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\r\\n]*")), editComm));
    editBau = new QLineEdit(page);
    editReadTimeOut = new QLineEdit(page);
    btnSave = new QPushButton(QStringLiteral("保存设置"), page);
    btnSave->setAutoDefault(false);
    ChkIsAutoOpen = new QCheckBox(QStringLiteral("自动打开"), page);
    form->addRow(QStringLiteral("串口号"), editComm);
    form->addRow(QStringLiteral("波特率"), editBau);
    form->addRow(QStringLiteral("读取超时间隔"), editReadTimeOut);
    form->addRow(btnSave);
    form->addRow(ChkIsAutoOpen);
    setTabOrder(editComm, editBau);
    setTabOrder(editBau, editReadTimeOut);
    setTabOrder(editReadTimeOut, btnSave);
    setTabOrder(btnSave, ChkIsAutoOpen);
    return page;
}

void TfrmBBInFor::wire()
{
    DataSet &babies = m_logic.babies.adoqr_bbInFor;
    DataSet &users = m_logic.users.adoqr_user;

    connect(&m_logic, &Logic::buttonsChanged, this, &TfrmBBInFor::showButtons);
    connect(&m_logic, &Logic::tabRequested, this, &TfrmBBInFor::showTab);
    connect(&m_logic, &Logic::focusCode, this,
            [this](Logic::Page p) { (p == Logic::BabyPage ? baby.code : user.code)->setFocus(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Register page: the set shows in the grid and the fields...
    connect(&babies, &DataSet::rowsReset, this, &TfrmBBInFor::showBaby);
    connect(&babies, &DataSet::currentChanged, this, &TfrmBBInFor::showBaby);
    connect(&babies, &DataSet::rowChanged, this, &TfrmBBInFor::showBaby);
    connect(&babies, &DataSet::stateChanged, this, &TfrmBBInFor::showBaby);
    connect(&m_logic.babies, &BabyRegister::birthdayChanged, this, [this](const QDate &d) {
        const QScopedValueRollback<bool> guard(m_updating, true);
        baby.birthday->setDate(d);
    });
    // ...and what the operator does goes to the set.
    connect(baby.name, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_logic.babies.setField(QStringLiteral("BBBigName"), t); });
    connect(baby.petName, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_logic.babies.setField(QStringLiteral("BBSmallName"), t); });
    connect(baby.birthday, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_updating)
            m_logic.babies.setBirthday(d);
    });
    const std::pair<QButtonGroup *, QString> radios[] = {{baby.feed, QStringLiteral("Feed")},
                                                         {baby.gender, QStringLiteral("Gender")},
                                                         {baby.firstPage, QStringLiteral("FirPage")}};
    for (const auto &[group, field] : radios) {
        const QString f = field;
        connect(group, &QButtonGroup::buttonClicked, this,
                [this, f](QAbstractButton *b) { m_logic.babies.setField(f, b->text()); });
    }
    connect(baby.tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (!m_updating)
            m_logic.babyTabChanged(i == 0 ? Logic::EditTab : Logic::BrowseTab);
    });
    connect(baby.add, &QPushButton::clicked, &m_logic, &Logic::babyAdd);
    connect(baby.modify, &QPushButton::clicked, &m_logic, &Logic::babyModify);
    connect(baby.cancel, &QPushButton::clicked, &m_logic, &Logic::babyCancel);
    connect(baby.remove, &QPushButton::clicked, &m_logic, &Logic::babyDelete);
    connect(baby.save, &QPushButton::clicked, &m_logic, &Logic::babySave);
    connect(baby.bsSkinButton12, &QPushButton::clicked, &m_logic, &Logic::bsSkinButton12Click);
    connect(baby.first, &QToolButton::clicked, this,
            [this] { m_logic.babyMove([](DataSet &d) { return d.first(); }); });
    connect(baby.prior, &QToolButton::clicked, this,
            [this] { m_logic.babyMove([](DataSet &d) { return d.prior(); }); });
    connect(baby.next, &QToolButton::clicked, this,
            [this] { m_logic.babyMove([](DataSet &d) { return d.next(); }); });
    connect(baby.last, &QToolButton::clicked, this,
            [this] { m_logic.babyMove([](DataSet &d) { return d.last(); }); });
    connect(baby.grid, &QTableView::doubleClicked, &m_logic, &Logic::babyModify);
    connect(baby.grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { m_logic.sortGrid(m_logic.babies.adoqr_bbInFor, m_babyModel->field(c)); });
    connect(baby.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (m_updating || !cur.isValid())
                    return;
                const int row = cur.row();
                m_logic.babyMove([row](DataSet &d) { return d.moveTo(row); });
                selectRow(baby.grid, m_logic.babies.adoqr_bbInFor.recNo());
            });
    baby.grid->installEventFilter(this);

    // Operator page.
    connect(&users, &DataSet::rowsReset, this, [this] { showUser(true); });
    connect(&users, &DataSet::currentChanged, this, [this] { showUser(true); });
    connect(&users, &DataSet::stateChanged, this, [this] { showUser(true); });
    connect(&users, &DataSet::rowChanged, this, [this] { showUser(false); });
    connect(user.name, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_logic.users.setField(QStringLiteral("FUserName"), t); });
    connect(user.password, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_passwordPristine = false;
        m_logic.users.setPassword(t);
    });
    connect(user.right, &QComboBox::activated, this, [this](int i) {
        m_logic.users.setField(QStringLiteral("FUserRight"), OperatorAccounts::rights().value(i));
    });
    connect(user.tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (!m_updating)
            m_logic.userTabChanged(i == 0 ? Logic::EditTab : Logic::BrowseTab);
    });
    connect(user.add, &QPushButton::clicked, &m_logic, &Logic::userAdd);
    connect(user.modify, &QPushButton::clicked, &m_logic, &Logic::userModify);
    connect(user.cancel, &QPushButton::clicked, &m_logic, &Logic::userCancel);
    connect(user.remove, &QPushButton::clicked, &m_logic, &Logic::userDelete);
    connect(user.save, &QPushButton::clicked, &m_logic, &Logic::userSave);
    connect(user.first, &QToolButton::clicked, this,
            [this] { m_logic.userMove([](DataSet &d) { return d.first(); }); });
    connect(user.prior, &QToolButton::clicked, this,
            [this] { m_logic.userMove([](DataSet &d) { return d.prior(); }); });
    connect(user.next, &QToolButton::clicked, this,
            [this] { m_logic.userMove([](DataSet &d) { return d.next(); }); });
    connect(user.last, &QToolButton::clicked, this,
            [this] { m_logic.userMove([](DataSet &d) { return d.last(); }); });
    connect(user.grid, &QTableView::doubleClicked, &m_logic, &Logic::userModify);
    connect(user.grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { m_logic.sortGrid(m_logic.users.adoqr_user, m_userModel->field(c)); });
    connect(user.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (m_updating || !cur.isValid())
                    return;
                const int row = cur.row();
                m_logic.userMove([row](DataSet &d) { return d.moveTo(row); });
                selectRow(user.grid, m_logic.users.adoqr_user.recNo());
            });
    user.grid->installEventFilter(this);

    // Serial page.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        m_logic.serial.save(editComm->currentText(), editBau->text(), editReadTimeOut->text(),
                            ChkIsAutoOpen->isChecked());
    });
}

void TfrmBBInFor::showButtons()
{
    const PageButtons &b = m_logic.babyButtons();
    baby.add->setEnabled(b.add);
    baby.modify->setEnabled(b.modify);
    baby.cancel->setEnabled(b.cancel);
    baby.remove->setEnabled(b.remove);
    baby.save->setEnabled(b.save);
    baby.bsSkinButton12->setEnabled(b.exportList);
    const PageButtons &u = m_logic.userButtons();
    user.add->setEnabled(u.add);
    user.modify->setEnabled(u.modify);
    user.cancel->setEnabled(u.cancel);
    user.remove->setEnabled(u.remove);
    user.save->setEnabled(u.save);
}

void TfrmBBInFor::showTab(Logic::Page page, Logic::InnerTab tab)
{
    const QScopedValueRollback<bool> guard(m_updating, true);
    (page == Logic::BabyPage ? baby.tabs : user.tabs)->setCurrentIndex(tab == Logic::EditTab ? 0 : 1);
}

void TfrmBBInFor::selectRow(QTableView *grid, int row)
{
    const QScopedValueRollback<bool> guard(m_updating, true);
    if (row < 0)
        grid->clearSelection();
    else if (grid->currentIndex().row() != row || !grid->selectionModel()->isRowSelected(row, QModelIndex()))
        grid->selectRow(row);
}

void TfrmBBInFor::showBaby()
{
    const DataSet &ds = m_logic.babies.adoqr_bbInFor;
    setTextIfChanged(baby.code, ds.asString(QStringLiteral("BBCode")));
    setTextIfChanged(baby.name, ds.asString(QStringLiteral("BBBigName")));
    setTextIfChanged(baby.petName, ds.asString(QStringLiteral("BBSmallName")));
    showChoice(baby.feed, ds.asString(QStringLiteral("Feed")));
    showChoice(baby.gender, ds.asString(QStringLiteral("Gender")));
    showChoice(baby.firstPage, ds.asString(QStringLiteral("FirPage")));
    selectRow(baby.grid, ds.recNo());
}

void TfrmBBInFor::showUser(bool withPassword)
{
    const DataSet &ds = m_logic.users.adoqr_user;
    setTextIfChanged(user.code, ds.asString(QStringLiteral("FUserCode")));
    setTextIfChanged(user.name, ds.asString(QStringLiteral("FUserName")));
    if (withPassword) {
        // Only a mask: the stored value is a hash, and showing its length would
        // say nothing true about the password.
        m_passwordPristine = true;
        setTextIfChanged(user.password,
                         OperatorAccounts::passwordMask(ds.value(QStringLiteral("FUserPassWd"))));
    }
    user.right->setCurrentIndex(
        int(OperatorAccounts::rights().indexOf(ds.asString(QStringLiteral("FUserRight")))));
    selectRow(user.grid, ds.recNo());
}

void TfrmBBInFor::ClearLogoLabels()
{
    Look::clearLogoLabels(this);
}

void TfrmBBInFor::fillSerialPage()
{
    const CommSettings s = m_logic.show();
    editBau->setText(QString::number(s.baudRate));
    editComm->setCurrentText(s.port);
    editReadTimeOut->setText(QString::number(s.readTimeOut));
    ChkIsAutoOpen->setChecked(s.inOpen);
}

void TfrmBBInFor::showEvent(QShowEvent *e)
{
    ClearLogoLabels();
    fillSerialPage();
    QDialog::showEvent(e);
}

void TfrmBBInFor::done(int r)
{
    m_logic.close();
    QDialog::done(r);
}

bool TfrmBBInFor::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == baby.grid || watched == user.grid) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            watched == baby.grid ? m_logic.babyModify() : m_logic.userModify();
            return true;
        }
    }
    if (watched == user.password && m_passwordPristine) {
        // The mask is not a password: typing starts from an empty box, and
        // leaving it untouched shows the mask again.
        if (event->type() == QEvent::FocusIn)
            user.password->clear();
        else if (event->type() == QEvent::FocusOut)
            user.password->setText(OperatorAccounts::passwordMask(
                m_logic.users.adoqr_user.value(QStringLiteral("FUserPassWd"))));
    }
    return QDialog::eventFilter(watched, event);
}
