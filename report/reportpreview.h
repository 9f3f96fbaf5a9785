#pragma once

#include <QDialog>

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
    explicit ReportPreview(const ReportEngine &engine, QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1 = the page at 96 dpi
    void showPage(int page);
    // Writes the report as a PDF; a failure is shown in a box.
    bool savePdf(const QString &path);

public slots:
    void printReport();
    void savePdfAs();

private:
    void render();

    const ReportEngine &m_engine;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageView = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    int m_page = 0;
    double m_zoom = 1;
};
