/*
 * Builds the settings dialog and ties its controls to the logic object that holds the baby rows,
 * the operator rows and the serial settings. The constructor makes the pages, connects them in
 * wire and then calls create, so the pages are ready for what it signals. From there data runs in
 * a circle: typing writes into the current row, the row's signals call showBaby or showUser, and
 * these refill the controls. m_updating and m_passwordPristine keep shown values from being taken
 * for typed ones. Closing goes through done, which closes the logic first.
 */
#include "records/settingswindow.h"

#include "app/ui/datebox.h"
#include "app/ui/enterfocus.h"
#include "app/ui/look.h"
#include "app/ui/progressdialog.h"
#include "app/ui/tell.h"
#include "app/ui/textlimit.h"
#include "app/ui/windowplace.h"
#include "db/database.h"
#include "records/operatoraccounts.h"
#include "records/registergrid.h"
#include "records/registerpageview.h"
#include "records/visithistory.h"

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
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
using Logic = SettingsWindowLogic;
// Both grids show the name second ("宝宝姓名", "用户姓名"); it takes the spare width.
constexpr int kNameColumn = 1;

// A radio group of two items; the item ids are 0 and 1.
QGroupBox *makeRadioGroup(const QString &title, const QStringList &items, const QString &name,
                          QButtonGroup **group, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *row = new QHBoxLayout(box);
    *group = new QButtonGroup(box);
    (*group)->setObjectName(name);
    for (int i = 0; i < items.size(); ++i) {
        // The caption doubles as the stored value: showChoice compares the row's text with it and
        // the click handler in wire writes it into the row. Changing a caption therefore changes
        // the data.
        auto *b = new QRadioButton(items.at(i), box);
        (*group)->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch();
    return box;
}

void showChoice(QButtonGroup *group, const QString &value)
{
    // An exclusive group does not let its checked button be unchecked. With exclusivity off, a
    // value that matches no caption, such as the empty one of a new row, leaves both buttons
    // clear.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(b->text() == value);
    group->setExclusive(true);
}

// setText moves the cursor to the end and drops the undo history. The fields are refilled after
// each typed character, so writing an equal text would throw the operator out of the middle of a
// word.
void setTextIfChanged(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// A text box; one with a limit shows it and names the field when text is cut.
QLineEdit *lineEdit(Messages &messages, const QString &name, int maxLength, QWidget *parent,
                    const QString &field = QString())
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // 0 means no limit; it is used for the read-only codes and for the number boxes, which have a
    // validator.
    if (maxLength > 0)
        TextLimit::apply(messages, e, maxLength, field);
    return e;
}

// The header and the form of a page's "编辑" tab.
QWidget *fieldsPage(const QString &header, QFormLayout **form)
{
    // Made without a parent; it gets one when the page view adds it to its tabs.
    auto *edit = new QWidget;
    auto *ev = new QVBoxLayout(edit);
    auto *title = new QLabel(header, edit);
    title->setAlignment(Qt::AlignCenter);
    ev->addWidget(title);
    *form = new QFormLayout;
    ev->addLayout(*form);
    // The stretch has to stay the last item: buildBabyFields inserts the visits just before it.
    ev->addStretch();
    return edit;
}
} // namespace

SettingsWindow::SettingsWindow(Connection &c, Session &session, Messages &messages, Mode mode,
                               QWidget *parent)
    : QDialog(parent), m_messages(messages), m_logic(c, session, mode)
{
    setWindowTitle(QStringLiteral("系统设置"));
    resize(760, 520);

    auto *top = new QVBoxLayout(this);
    auto *logoRow = new QHBoxLayout;
    m_logo = new QLabel(QStringLiteral("朗  瑞"), this);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logoLatin = new QLabel(QStringLiteral("LANGRUI"), this);
    m_logoLatin->setObjectName(QStringLiteral("logoLatin"));
    logoRow->addWidget(m_logo);
    logoRow->addWidget(m_logoLatin);
    logoRow->addStretch();
    top->addLayout(logoRow);

    // The name must stay the second column here and in the operator grid, as kNameColumn is shared
    // by both. An empty text function shows the value as it is.
    auto *babyModel =
        new RegisterGrid(m_logic.babies.rows(),
                         {{QStringLiteral("BBCode"), QStringLiteral("宝宝代号"), {}},
                          {QStringLiteral("BBBigName"), QStringLiteral("宝宝姓名"), {}},
                          {QStringLiteral("BBSmallName"), QStringLiteral("宝宝乳名"), {}},
                          {QStringLiteral("BBBirDay"), QStringLiteral("宝宝生日"), &BabyRegister::dateText},
                          {QStringLiteral("Gender"), QStringLiteral("性别"), {}},
                          {QStringLiteral("Feed"), QStringLiteral("是否母乳喂养"), {}}},
                         this);
    // The password column goes through passwordMask, so the grid shows stars and not the stored
    // hash.
    auto *userModel = new RegisterGrid(
        m_logic.users.rows(),
        {{QStringLiteral("FUserCode"), QStringLiteral("用户代号"), {}},
         {QStringLiteral("FUserName"), QStringLiteral("用户姓名"), {}},
         {QStringLiteral("FUserPassWd"), QStringLiteral("用户密码"), &OperatorAccounts::passwordMask},
         {QStringLiteral("FUserRight"), QStringLiteral("用户权限"), {}}},
        this);

    // Has to exist before buildBabyFields runs, which hands it to the visits table.
    m_visits = new VisitHistoryModel(c, this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_babyView = new RegisterPageView(m_logic, m_messages, Logic::BabyPage, QStringLiteral("baby"),
                                      buildBabyFields(), babyModel, kNameColumn);
    auto *exportButton = new QPushButton(QStringLiteral("导出"));
    exportButton->setObjectName(QStringLiteral("babyExport"));
    exportButton->setAutoDefault(false);
    // The export is offered on the baby page alone; the operator view keeps its five buttons.
    m_babyView->addButton(exportButton);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        Tell::run(m_messages, [this](Outcome &o) {
            // Closed again before the outcome's box shows.
            ProgressDialog progress(this, windowTitle(), QStringLiteral("正在导出宝宝信息，请稍候……"));
            m_logic.exportBabies(o, progress.progress());
        });
    });
    m_userView = new RegisterPageView(m_logic, m_messages, Logic::UserPage, QStringLiteral("user"),
                                      buildUserFields(), userModel, kNameColumn);
    // The order of the tabs must match the values of Logic::Page, which are used as tab indexes
    // further down and in showEvent.
    m_pages->addTab(m_babyView, QStringLiteral("宝宝资料设置"));
    m_pages->addTab(m_userView, QStringLiteral("用户设置"));
    m_pages->addTab(buildSerialPage(), QStringLiteral("串口设置"));
    top->addWidget(m_pages, 1);

    auto *bottom = new QHBoxLayout;
    // Which database this workstation works on (the file, or the server).
    auto *database = new QLabel(QStringLiteral("数据库：") + c.engineText(), this);
    database->setObjectName(QStringLiteral("databaseLabel"));
    database->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(database);
    bottom->addStretch();
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    // reject ends in done, so this button closes the logic just as Escape does.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);
    top->addLayout(bottom);
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("statusLine"));
    status->setSizeGripEnabled(false);
    top->addWidget(status);

    // Connected before create runs, so that rows opened and tabs requested there already reach the
    // controls.
    wire();

    // The desktop's spreadsheet application opens the exported list.
    m_logic.openFile = [](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };

    Tell::run(m_messages, [this](Outcome &o) { return m_logic.create(o); });
    // Caption, visible pages and active page are asked for after create, when the logic has been
    // set up for its mode.
    setWindowTitle(m_logic.caption());
    for (Logic::Page p : {Logic::BabyPage, Logic::UserPage, Logic::SerialPage})
        m_pages->setTabVisible(p, m_logic.isPageVisible(p));
    m_pages->setCurrentIndex(m_logic.activePage());
    // Filled once by hand, so the fields are right even if no signal came during create.
    showBaby();
    showUser(true);
    m_logic.babies.syncPicker();
}

SettingsWindow::~SettingsWindow() = default;

// Builds the baby page's form and, under it, the table of visits. The controls are kept in members
// because wire connects them and showBaby fills them; the caller puts the returned widget into the
// page view.
QWidget *SettingsWindow::buildBabyFields()
{
    QFormLayout *form = nullptr;
    QWidget *edit = fieldsPage(QStringLiteral("宝宝资料设置"), &form);
    m_babyCode = lineEdit(m_messages, QStringLiteral("babyCode"), 0, edit);
    // Codes are given by the program, so the box just shows one; it can still take the focus and
    // be copied from.
    m_babyCode->setReadOnly(true);
    m_babyName = lineEdit(m_messages, QStringLiteral("babyName"), 20, edit, QStringLiteral("宝宝姓名"));
    m_babyPetName = lineEdit(m_messages, QStringLiteral("babyPetName"), 20, edit, QStringLiteral("宝宝乳名"));
    m_babyBirthday = new DateBox(m_messages, edit);
    m_babyBirthday->setObjectName(QStringLiteral("babyBirthday"));
    form->addRow(QStringLiteral("宝宝代号"), m_babyCode);
    form->addRow(QStringLiteral("宝宝姓名"), m_babyName);
    form->addRow(QStringLiteral("宝宝乳名"), m_babyPetName);
    form->addRow(QStringLiteral("宝宝生日"), m_babyBirthday);
    const QStringList yesNo{QStringLiteral("是"), QStringLiteral("否")};
    // The three choices side by side: the visits below get the height.
    auto *choices = new QHBoxLayout;
    choices->addWidget(
        makeRadioGroup(QStringLiteral("是否母乳喂养"), yesNo, QStringLiteral("babyFeed"), &m_babyFeed, edit));
    choices->addWidget(makeRadioGroup(QStringLiteral("性别"), {QStringLiteral("男"), QStringLiteral("女")},
                                      QStringLiteral("babyGender"), &m_babyGender, edit));
    choices->addWidget(makeRadioGroup(QStringLiteral("是否推荐到首页"), yesNo,
                                      QStringLiteral("babyFirstPage"), &m_babyFirstPage, edit));
    form->addRow(choices);

    // The baby's visits under its fields.
    auto *history = new QTableView(edit);
    m_visitsView = history;
    history->setObjectName(QStringLiteral("visitHistory"));
    history->setModel(m_visits);
    history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    history->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The visits are there to be looked at: without focus the table stays out of the Tab order.
    history->setFocusPolicy(Qt::NoFocus);
    history->verticalHeader()->hide();
    history->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // It takes the room the fields leave and asks for none: the window keeps its size.
    history->setMinimumHeight(80);
    history->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // The cast holds because fieldsPage gives its widget a QVBoxLayout; it must be changed along
    // with that function.
    auto *layout = static_cast<QVBoxLayout *>(edit->layout());
    // With title, form and stretch there are three items, so the label goes in at index 2 and the
    // table then at 3. The stretch stays last.
    layout->insertWidget(layout->count() - 1, new QLabel(QStringLiteral("测评记录"), edit));
    layout->insertWidget(layout->count() - 1, history, 1);

    // Four boxes make three links, each from one box to the next; the loop stops before it would
    // read past the end.
    QWidget *order[] = {m_babyCode, m_babyName, m_babyPetName, m_babyBirthday};
    for (int i = 0; i + 1 < 4; ++i)
        setTabOrder(order[i], order[i + 1]);
    EnterMovesFocus::install({m_babyCode, m_babyName, m_babyPetName, m_babyBirthday});
    return edit;
}

// Builds the operator page's form. The password box needs more than the others: it hides its text
// and passes its focus events through this window's eventFilter, which swaps the mask for an empty
// box.
QWidget *SettingsWindow::buildUserFields()
{
    QFormLayout *form = nullptr;
    QWidget *edit = fieldsPage(QStringLiteral("用户设置"), &form);
    m_userCode = lineEdit(m_messages, QStringLiteral("userCode"), 0, edit);
    m_userCode->setReadOnly(true);
    m_userName = lineEdit(m_messages, QStringLiteral("userName"), 10, edit, QStringLiteral("用户姓名"));
    m_userPassword = lineEdit(m_messages, QStringLiteral("userPassword"), OperatorAccounts::kPasswordLength,
                              edit, QStringLiteral("用户密码"));
    m_userPassword->setEchoMode(QLineEdit::Password);
    m_userRight = new QComboBox(edit);
    m_userRight->setObjectName(QStringLiteral("userRight"));
    // The list's positions are the indexes of rights(); showUser and the handler in wire both
    // translate through that same list.
    m_userRight->addItems(OperatorAccounts::rights());
    form->addRow(QStringLiteral("用户代号"), m_userCode);
    form->addRow(QStringLiteral("用户姓名"), m_userName);
    form->addRow(QStringLiteral("用户密码"), m_userPassword);
    form->addRow(QStringLiteral("用户权限"), m_userRight);

    setTabOrder(m_userCode, m_userName);
    setTabOrder(m_userName, m_userPassword);
    setTabOrder(m_userPassword, m_userRight);
    EnterMovesFocus::install({m_userCode, m_userName, m_userPassword, m_userRight});
    // Without this filter the mask's stars would stay in the box and be edited as if they were the
    // password.
    m_userPassword->installEventFilter(this);
    return edit;
}

// Builds the serial page without reading any settings; fillSerialPage puts the values in when the
// window is shown.
QWidget *SettingsWindow::buildSerialPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    portBox = new QComboBox(page);
    portBox->setObjectName(QStringLiteral("portBox"));
    portBox->setEditable(true);
    // The box is editable, and Enter would otherwise add the typed name to the list of ports.
    portBox->setInsertPolicy(QComboBox::NoInsert);
    portBox->addItems(SerialSettingsPage::portChoices());
    // A port name is one line of the settings file.
    portBox->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\r\\n]*")), portBox));
    // No length limit is given here, as the validator below stops at nine digits. The largest
    // entry, 999999999, still fits a 32-bit int.
    baudBox = lineEdit(m_messages, QStringLiteral("baudBox"), 0, page);
    readTimeOutBox = lineEdit(m_messages, QStringLiteral("readTimeOutBox"), 0, page);
    // The numbers are typed as digits only, nine at most, so what the boxes
    // hold is always a whole number the file can take.
    for (QLineEdit *number : {baudBox, readTimeOutBox})
        number->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), number));
    serialSave = new QPushButton(QStringLiteral("保存设置"), page);
    serialSave->setObjectName(QStringLiteral("serialSave"));
    serialSave->setAutoDefault(false);
    autoOpenBox = new QCheckBox(QStringLiteral("自动打开"), page);
    autoOpenBox->setObjectName(QStringLiteral("autoOpenBox"));
    // Which values of ZIRiru.ini are shown as defaults, when some are.
    m_serialNote = new QLabel(page);
    m_serialNote->setObjectName(QStringLiteral("serialNote"));
    m_serialNote->setWordWrap(true);
    // Hidden until fillSerialPage finds replaced values, so an empty note takes no room in the
    // form.
    m_serialNote->hide();
    Look::setResultState(m_serialNote, "abnormal");
    form->addRow(QStringLiteral("串口号"), portBox);
    form->addRow(QStringLiteral("波特率"), baudBox);
    form->addRow(QStringLiteral("读取超时间隔"), readTimeOutBox);
    form->addRow(m_serialNote);
    form->addRow(serialSave);
    form->addRow(autoOpenBox);
    setTabOrder(portBox, baudBox);
    setTabOrder(baudBox, readTimeOutBox);
    setTabOrder(readTimeOutBox, serialSave);
    setTabOrder(serialSave, autoOpenBox);
    return page;
}

// A page other than BabyPage gives the operator view, the serial page included, so callers have to
// rule that one out first.
RegisterPageView *SettingsWindow::view(Logic::Page page) const
{
    return page == Logic::BabyPage ? m_babyView : m_userView;
}

// Connects both directions, rows to controls and controls to rows. What keeps the circle from
// running on is the choice of signals: textEdited, buttonClicked and activated come from the
// operator alone, not from setText, setChecked or setCurrentIndex. dateChanged has no such twin
// and needs the m_updating guard.
void SettingsWindow::wire()
{
    RegisterModel &babies = m_logic.babies.rows();
    RegisterModel &users = m_logic.users.rows();

    connect(&m_logic, &Logic::buttonsChanged, this, &SettingsWindow::showButtons);
    connect(&m_logic, &Logic::tabRequested, this, &SettingsWindow::showTab);
    // The code is the program's to give: the keyboard starts in the name, the
    // first field that takes typing.
    connect(&m_logic, &Logic::focusCode, this,
            [this](Logic::Page p) { (p == Logic::BabyPage ? m_babyName : m_userName)->setFocus(); });

    // Register page: the set shows in the fields...
    connect(&babies, &QAbstractItemModel::modelReset, this, &SettingsWindow::showBaby);
    // Several of these signals can come from one command; showBaby may run more than once, as it
    // just shows the row's present values.
    connect(&babies, &QAbstractItemModel::rowsInserted, this, &SettingsWindow::showBaby);
    connect(&babies, &QAbstractItemModel::rowsRemoved, this, &SettingsWindow::showBaby);
    connect(&babies, &RegisterModel::currentRowChanged, this, &SettingsWindow::showBaby);
    connect(&babies, &QAbstractItemModel::dataChanged, this, &SettingsWindow::showBaby);
    connect(&babies, &RegisterModel::stateChanged, this, &SettingsWindow::showBaby);
    // setDate signals dateChanged like a typed date would. Without the guard, showing a birthday
    // would write it into the row and could start an edit. showBaby itself leaves the date box
    // alone.
    connect(&m_logic.babies, &BabyRegister::birthdayChanged, this, [this](const QDate &d) {
        const QScopedValueRollback<bool> guard(m_updating, true);
        m_babyBirthday->setDate(d);
    });
    // ...and what the operator does goes to the set.
    connect(m_babyName, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_logic.babies.setField(QStringLiteral("BBBigName"), t); });
    connect(m_babyPetName, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_logic.babies.setField(QStringLiteral("BBSmallName"), t); });
    connect(m_babyBirthday, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_updating)
            m_logic.babies.setBirthday(d);
    });
    const std::pair<QButtonGroup *, QString> radios[] = {{m_babyFeed, QStringLiteral("Feed")},
                                                         {m_babyGender, QStringLiteral("Gender")},
                                                         {m_babyFirstPage, QStringLiteral("FirPage")}};
    for (const auto &[group, field] : radios) {
        // A structured binding cannot be captured by a lambda in C++17, hence the named copy. It
        // also outlives the local array.
        const QString f = field;
        // Stores the caption of the clicked button in the field.
        connect(group, &QButtonGroup::buttonClicked, this,
                [this, f](QAbstractButton *b) { m_logic.babies.setField(f, b->text()); });
    }

    // Operator page.
    connect(&users, &QAbstractItemModel::modelReset, this, [this] { showUser(true); });
    // Another row may be current after these signals, so the mask is shown again along with the
    // other fields.
    connect(&users, &QAbstractItemModel::rowsInserted, this, [this] { showUser(true); });
    connect(&users, &QAbstractItemModel::rowsRemoved, this, [this] { showUser(true); });
    connect(&users, &RegisterModel::currentRowChanged, this, [this] { showUser(true); });
    // An edit that starts stays on the row: a password being typed (the first
    // key starts the edit) is not replaced by the mask.
    connect(&users, &RegisterModel::stateChanged, this,
            [this](RegisterModel::State s) { showUser(s != RegisterModel::Edit); });
    // setPassword itself changes the row with each key typed. Refilling the password box here
    // would replace the text while it is being typed.
    connect(&users, &QAbstractItemModel::dataChanged, this, [this] { showUser(false); });
    connect(m_userName, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_logic.users.setField(QStringLiteral("FUserName"), t); });
    connect(m_userPassword, &QLineEdit::textEdited, this, [this](const QString &t) {
        // From the first typed key on the box holds a real password, so losing the focus must not
        // put the mask over it.
        m_passwordPristine = false;
        m_logic.users.setPassword(t);
    });
    // activated passes a list position; value gives an empty string for one outside the list.
    connect(m_userRight, &QComboBox::activated, this, [this](int i) {
        m_logic.users.setField(QStringLiteral("FUserRight"), OperatorAccounts::rights().value(i));
    });

    // Serial page.
    connect(serialSave, &QPushButton::clicked, this, [this] {
        // The note about replaced values goes after a save that worked; after a failed one it
        // stays, since the file has not taken the page's values.
        if (Tell::run(m_messages, [this](Outcome &o) {
                return m_logic.serial.save(o, portBox->currentText(), baudBox->text(), readTimeOutBox->text(),
                                           autoOpenBox->isChecked());
            }))
            m_serialNote->hide(); // the file holds what the page shows now
    });
}

// Refreshes both register pages, whichever of them the change came from.
void SettingsWindow::showButtons()
{
    m_babyView->showButtons();
    m_userView->showButtons();
}

void SettingsWindow::showTab(Logic::Page page, Logic::InnerTab tab)
{
    view(page)->showTab(tab);
}

// Shows the current baby row in the fields, the visits table and the grid. It runs after each
// change of the row, also while the operator types, so it has to be cheap and must not disturb the
// box being typed in.
void SettingsWindow::showBaby()
{
    const RegisterModel &ds = m_logic.babies.rows();
    setTextIfChanged(m_babyCode, ds.text(QStringLiteral("BBCode")));
    setTextIfChanged(m_babyName, ds.text(QStringLiteral("BBBigName")));
    setTextIfChanged(m_babyPetName, ds.text(QStringLiteral("BBSmallName")));
    showChoice(m_babyFeed, ds.text(QStringLiteral("Feed")));
    showChoice(m_babyGender, ds.text(QStringLiteral("Gender")));
    showChoice(m_babyFirstPage, ds.text(QStringLiteral("FirPage")));
    // The visits of the baby shown (a new baby has none yet).
    const QString code = ds.text(QStringLiteral("BBCode"));
    // The visits are read when the code changes, not at each typed letter. An empty list is read
    // again on each call, which also retries a read that failed.
    if (code != m_visits->babyCode() || m_visits->rowCount() == 0) {
        // A failed read leaves the list empty and says why where it stands.
        QString error;
        m_visits->load(code, &error);
        // error starts out empty for each load, so the message of an earlier failure does not stay
        // on the table.
        m_visitsView->setToolTip(error);
    }
    m_babyView->selectRow(ds.currentRow());
}

// Shows the current operator row. With withPassword false the password box and its pristine flag
// are left as they are, which protects a password being typed; with true the box goes back to the
// mask.
void SettingsWindow::showUser(bool withPassword)
{
    const RegisterModel &ds = m_logic.users.rows();
    setTextIfChanged(m_userCode, ds.text(QStringLiteral("FUserCode")));
    setTextIfChanged(m_userName, ds.text(QStringLiteral("FUserName")));
    if (withPassword) {
        // Only a mask: the stored value is a hash, and showing its length would
        // say nothing true about the password.
        m_passwordPristine = true;
        setTextIfChanged(m_userPassword,
                         OperatorAccounts::passwordMask(ds.value(QStringLiteral("FUserPassWd"))));
    }
    // A right that is not in the list gives -1, which leaves the box without a selection instead
    // of showing a wrong right.
    m_userRight->setCurrentIndex(
        int(OperatorAccounts::rights().indexOf(ds.text(QStringLiteral("FUserRight")))));
    m_userView->selectRow(ds.currentRow());
}

void SettingsWindow::clearLogoLabels()
{
    Look::clearLogoLabels(this);
    // An emptied logo row would leave a blank band above the pages.
    for (QLabel *logo : {m_logo, m_logoLatin})
        logo->setVisible(!logo->text().isEmpty());
}

// Puts the stored settings into the boxes and lists, one per line, the values that are shown as
// defaults. The note appears just when there are such values.
void SettingsWindow::fillSerialPage()
{
    const CommSettings s = m_logic.show();
    baudBox->setText(QString::number(s.baudRate));
    portBox->setCurrentText(s.port);
    readTimeOutBox->setText(QString::number(s.readTimeOut));
    autoOpenBox->setChecked(s.inOpen);
    m_serialNote->setText(s.replaced.join(QLatin1Char('\n')));
    m_serialNote->setVisible(!s.replaced.isEmpty());
}

void SettingsWindow::showEvent(QShowEvent *e)
{
    clearLogoLabels();
    // The settings are read again at each show, so typed values that were not saved are replaced
    // by those of the file.
    fillSerialPage();
    QDialog::showEvent(e);
    // Within the work area; taller on a taller screen, for the baby's visits.
    WindowPlace::openWithin(this, QSize(760, 520), QSizeF(0, 0.95));
    const auto page = Logic::Page(m_pages->currentIndex());
    // The serial page has no inner tab, so it is ruled out before tab and view are asked. On a
    // browse tab the grid gets the focus, so the arrow keys work from the start.
    if ((page == Logic::BabyPage || page == Logic::UserPage) && m_logic.tab(page) == Logic::BrowseTab)
        view(page)->focusGrid();
}

// Accept, reject, Escape and the title bar's close button all arrive here, which makes it the one
// place to close the logic. That happens while the dialog and its controls still exist.
void SettingsWindow::done(int r)
{
    m_logic.close();
    QDialog::done(r);
}

// Acts on the password box while it is pristine, that is, while it shows the mask of the current
// row. Tabbing through it takes the stars away and brings them back. clear and setText do not
// signal textEdited, so neither reaches setPassword and the stored password stays unchanged.
bool SettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_userPassword && m_passwordPristine) {
        // The mask is not a password: typing starts from an empty box, and
        // leaving it untouched shows the mask again.
        if (event->type() == QEvent::FocusIn)
            m_userPassword->clear();
        else if (event->type() == QEvent::FocusOut)
            m_userPassword->setText(
                OperatorAccounts::passwordMask(m_logic.users.rows().value(QStringLiteral("FUserPassWd"))));
    }
    // The event is passed on, so the box still handles its focus change itself.
    return QDialog::eventFilter(watched, event);
}
