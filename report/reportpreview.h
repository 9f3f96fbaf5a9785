#pragma once

#include <QDialog>

class Messages;
class QComboBox;
class QLabel;
class QScrollArea;
class ReportEngine;

// The modal preview of a prepared report: the page at a zoom, paging, print
// through the printer dialog, save as PDF.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const ReportEngine &engine, Messages &messages, QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1 = the page at 96 dpi
    // The zoom list's two fitted entries, "整页" and "页宽": the zoom follows
    // the window's size while one is chosen.
    enum class Fit { None, WholePage, PageWidth };
    void setFit(Fit fit);
    Fit fit() const { return m_fit; }
    void showPage(int page);
    // Writes the report as a PDF; a failure is shown in a box.
    bool savePdf(const QString &path);

public slots:
    void printReport();
    void savePdfAs();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void render();
    double fittedZoom() const;

    const ReportEngine &m_engine;
    Messages &m_messages;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageView = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    int m_page = 0;
    double m_zoom = 1;
    Fit m_fit = Fit::None;
};
