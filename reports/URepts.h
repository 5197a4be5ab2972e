// TfrmURepts: the activity-log report window. Its set-up runs the report wizard; the generation reads the chosen
// files with a progress dialog and fills the report list; the list sorts by a column click, exports as a
// TAB-separated text file, prints as a landscape report and graphs chosen columns in a chart window.
//
// Closing the window while it generates stops the reading; the window goes once the generation has returned.
//
// Threading: GUI thread only.
#pragma once

#include "reports/AlogProgress.h"
#include "reports/AlogRules.h"
#include "reports/ChartDef.h"
#include "reports/WorkingWindow.h"

#include <QDateTime>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTableView;

namespace arkeo {

class TReportList;
class TReportListModel;
struct TReportTable;

class TfrmURepts : public TWorkingWindow
{
public:
    explicit TfrmURepts(QWidget* workArea);
    ~TfrmURepts() override;

    QTableView* lvReport;
    QMenu* puReport;
    QAction* mnuGraph;

    // State.
    bool SetupFailed = true;
    bool Busy = false;
    QStringList LogFiles;
    int FileIndex = 0;
    std::vector<TFilterItem> Rules;
    QStringList Definition;
    int ReportNo = 0;
    const TReportTable* Table = nullptr;
    QString FromText;
    QString ToText;
    QDateTime StartTime;
    QDateTime EndTime;
    TChartDef ChartDef;

    //! Runs the wizard; false when it was cancelled.
    bool Setup(TfrmMain& main) override;
    //! Generates the report. A conversion error raises to the caller once the window is idle again (the rows
    //! written stay).
    void Generate();
    void ExportReport();
    void PrintReport();
    void PrintWindow(QPrinter& printer) override;
    void GraphReport();
    void lvReportColumnClick(int column);
    void ApplyWidths();

    const TReportList& list() const { return *m_list; }
    //! The progress dialog while the generation runs.
    TfrmProgress* progress() const { return m_progress.data(); }

    void FormActivate() override;
    void FormResize() override;
    void FormClose(ui::CloseAction& action) override;

private:
    class Progress;
    void buildControls();
    void syncSelection();

    std::shared_ptr<TReportList> m_list;
    TReportListModel* m_model;
    QPointer<TfrmProgress> m_progress;
    bool m_closeAfterGenerate = false;
};

} // namespace arkeo
