#pragma once

#include "records/settingswindowlogic.h"

#include <QWidget>

class RegisterGrid;
class Messages;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

// One register page of the settings window: the inner tabs "编辑" (the page's
// own fields) and "浏览" (the grid), the buttons, the navigator. It passes
// the operator's commands to the window's logic and follows the rows: the
// grid's selection is the current row and the buttons are the logic's.
// Its controls are named prefix + role ("babyAdd", "userGrid"...).
class RegisterPageView : public QWidget
{
    Q_OBJECT
public:
    // The grid's columns are as wide as what they show; nameColumn takes the
    // width left over.
    RegisterPageView(SettingsWindowLogic &logic, Messages &messages, SettingsWindowLogic::Page page,
                     const QString &prefix, QWidget *fields, RegisterGrid *model, int nameColumn,
                     QWidget *parent = nullptr);

    // A button after "保存" on this page only ("导出" of the baby page).
    void addButton(QPushButton *button);
    void showButtons();
    void showTab(SettingsWindowLogic::InnerTab tab);
    void focusGrid();
    // The grid follows the current row.
    void selectRow(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sizes the columns to their titles and values, the name column taking
    // what is left of the grid's width; deferred while the grid is hidden.
    void fitColumns();
    // Runs a command of the logic and shows what it says (app/ui/tell.h).
    void run(const std::function<void(Outcome &)> &command);

    SettingsWindowLogic &m_logic;
    Messages &m_messages;
    SettingsWindowLogic::Page m_page;
    RegisterGrid *m_model;
    QTabWidget *m_tabs;
    QTableView *m_grid;
    QPushButton *m_add, *m_modify, *m_cancel, *m_remove, *m_save;
    QPushButton *m_extra = nullptr;
    class QHBoxLayout *m_buttonRow;
    int m_nameColumn;
    bool m_updating = false;
    bool m_columnsStale = true;
};
