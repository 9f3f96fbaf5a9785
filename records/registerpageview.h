#pragma once

#include "records/settingswindowlogic.h"

#include <QWidget>

class DataSetModel;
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
    RegisterPageView(SettingsWindowLogic &logic, SettingsWindowLogic::Page page, const QString &prefix,
                     QWidget *fields, DataSetModel *model, QWidget *parent = nullptr);

    // A button after "保存" on this page only ("导出" of the baby page).
    void addButton(QPushButton *button);
    void showButtons();
    void showTab(SettingsWindowLogic::InnerTab tab);
    // The grid follows the current row.
    void selectRow(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SettingsWindowLogic &m_logic;
    SettingsWindowLogic::Page m_page;
    DataSetModel *m_model;
    QTabWidget *m_tabs;
    QTableView *m_grid;
    QPushButton *m_add, *m_modify, *m_cancel, *m_remove, *m_save;
    QPushButton *m_extra = nullptr;
    class QHBoxLayout *m_buttonRow;
    bool m_updating = false;
};
