#pragma once

#include <QDialog>
#include <QSize>

class DesignerCanvas;
class DesignerDocument;
class Messages;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

// The modal report designer: the page of a template file with its objects,
// a property panel for the selected one, adding and deleting objects, undo
// and redo, and saving back to the same file. A file that cannot be read is
// reported on opening and the designer then only closes: it never writes it.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(const QString &templatePath, Messages &messages, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    bool isLoaded() const;
    DesignerDocument *document() const { return m_doc; }
    DesignerCanvas *canvas() const { return m_canvas; }

    // Writes the template to its file; a failure is shown in a box and the
    // changes stay.
    bool save();

    // Every way of closing asks about unsaved changes first: "保存" saves
    // (a failed save keeps the designer open), "不保存" drops them, "取消"
    // goes back to the designer.
    void done(int result) override;

    // Deletes the selected object; a picture the program fills when it
    // prints the report only after the operator confirms.
    void deleteSelected();
    // The pictures the assessment report fills, with what each shows.
    static QString filledPicture(const QString &name);

    // The size it opens at on a screen large enough.
    static constexpr QSize kDesignedSize{1180, 800};

protected:
    void showEvent(QShowEvent *e) override;

private:
    QWidget *makePanel();
    void wirePanel();
    void refreshPanel();
    void refreshState();
    void editRect(int which, double mm);

    Messages &m_messages;
    DesignerDocument *m_doc;
    DesignerCanvas *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
    QComboBox *m_zoom = nullptr;
    QPushButton *m_save = nullptr, *m_undo = nullptr, *m_redo = nullptr;
    QPushButton *m_addText = nullptr, *m_addLine = nullptr, *m_addPicture = nullptr, *m_delete = nullptr;
    QLabel *m_status = nullptr;

    QWidget *m_panel = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_kind = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_family = nullptr;
    QDoubleSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr;
    QComboBox *m_align = nullptr;
    QCheckBox *m_frame[4] = {};     // left, top, right, bottom
    QDoubleSpinBox *m_rect[4] = {}; // left, top, width, height in millimetres
    QList<QWidget *> m_textOnly;
    bool m_refreshing = false; // the panel is being filled, not edited
};
