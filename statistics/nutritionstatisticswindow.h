#pragma once

#include "statistics/nutritionstatistics.h"

#include <QDialog>

#include <functional>

class Connection;
class DateBox;
class Messages;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;

// "营养评价统计": a range of visit dates, "统计", the table of the counts by
// sex and age group, a bar chart of the percentages by age group, and the
// table to .xlsx ("导出Excel") or the page to PDF ("导出PDF").
class NutritionStatisticsWindow : public QDialog
{
    Q_OBJECT
public:
    NutritionStatisticsWindow(Connection &c, ReferenceLines &lines, Messages &messages,
                              QWidget *parent = nullptr);
    ~NutritionStatisticsWindow() override;

    // How an export asks for its file: true with the path chosen; tests hand
    // in their own instead of the file dialog.
    using FileChooser = std::function<bool(QWidget *parent, const QString &filter, QString *path)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    const NutritionStatisticsLogic &logic() const { return m_logic; }

    // The page as the PDF holds it (title, range, table, chart), A4 landscape,
    // written to a temporary file beside path and renamed over it. False with
    // the reason in *error.
    bool writePdf(const QString &path, QString *error) const;

public slots:
    void onCount();
    void onExportSpreadsheet();
    void onExportPdf();

protected:
    void showEvent(QShowEvent *e) override;

private:
    DateBox *fromBox = nullptr;
    DateBox *toBox = nullptr;
    QPushButton *countButton = nullptr;
    QPushButton *spreadsheetButton = nullptr;
    QPushButton *pdfButton = nullptr;
    QPushButton *closeButton = nullptr;
    QLabel *summaryLabel = nullptr;
    QTableWidget *statisticsTable = nullptr;
    QChartView *percentChart = nullptr;

    void showResult();
    // The bar chart of the last result (empty before the first count).
    QChart *newChart() const;
    // The path chosen, with the extension added when it lacks it; "" when the
    // operator cancelled.
    QString chooseFile(const QString &filter, const QString &extension);

    NutritionStatisticsLogic m_logic;
    Messages &m_messages;
    FileChooser m_chooser;
};
