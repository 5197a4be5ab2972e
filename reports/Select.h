// TfrmSelect: the report selection dialog ("Report Setup"). Its Data page chooses where the data come from, the
// dates, the time window, the days and the time zone; its Reports page the report, its style, summary level
// and format; its Layouts page a saved layout to start from. "Create" checks the choices and the point count
// and leaves a complete report in ChartDef and in the main window's LastReport.
//
// Threading: GUI thread only.
#pragma once

#include "reports/ChartDef.h"

#include "ui/Form.h"

#include <QDate>
#include <QPointer>

#include <array>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace arkeo {

class TfrmMain;

//! The most points the chart draws for a Correlation or a Trend.
inline constexpr int32_t MaxPoints = 3000;

//! A time zone of the zone list.
struct TTimeZone
{
    std::string Name;
    int32_t Hours = 0;
};

//! The dates a set of picked month files covers, read from their names (prefix, yymm, ".PDF").
struct TPickedMonths
{
    std::string Prefix;
    QDate First; //!< the first day of the earliest month
    QDate Last;  //!< the last day of the latest month
};
//! std::nullopt when the first name is not of that form; other names of another prefix or form are left out.
std::optional<TPickedMonths> pickedMonths(const QStringList& fileNames);

class TfrmSelect : public ui::TForm
{
public:
    explicit TfrmSelect(TfrmMain* main);

    // State.
    TChartDef ChartDef;
    bool SetupFailed = false;
    bool StayOpen = false;
    std::string LastDataSource;
    //! Start and end texts of the full day and of the three shifts.
    std::array<std::pair<std::string, std::string>, 4> ShiftTimes;
    std::vector<TTimeZone> TimeZones; //!< sorted by name, "(Local)" among them

    // Pages.
    QTabWidget* pcSetup;
    QWidget* tsData;
    QWidget* tsReports;
    QWidget* tsLayouts;
    // Data page.
    QComboBox* cbDataSource;
    QPushButton* btnBrowse;
    QLineEdit* edPrefix;
    QSpinBox* seLibraries;
    QSpinBox* seDevices;
    QCalendarWidget* calStart;
    QCalendarWidget* calEnd;
    QCheckBox* cbLinkMonths;
    QToolButton* btnFullDay;
    std::array<QToolButton*, 3> btnShifts{};
    QLineEdit* edFrom;
    QLineEdit* edTo;
    QToolButton* btnFromUp;
    QToolButton* btnFromDown;
    QToolButton* btnToUp;
    QToolButton* btnToDown;
    QCheckBox* cbContinuous;
    QLabel* lblContinuous;
    QComboBox* cbTimezone;
    std::array<QToolButton*, 7> btnDays{}; //!< Sunday first
    // Reports page.
    QListWidget* lbReports;
    QLabel* lblReportDefinition;
    std::array<QRadioButton*, 7> rbStyles{};
    QLabel* lblStyleDescription;
    std::array<QRadioButton*, 6> rbSummaries{}; //!< "No summary" to "Combined"
    std::array<QToolButton*, 6> btnFormats{};   //!< 1 Area to 5 Scatter; entry 0 unused
    // Layouts page.
    QListWidget* lbLayouts;
    QLabel* lblLayoutFolder;
    QPushButton* btnBrowseLayouts;
    QListWidget* lbLayoutFiles;
    QPushButton* btnApplyLayout;
    QPushButton* btnClearLayout;
    QPushButton* btnDeleteLayout;
    QLabel* lblLayoutDescription;
    // Around the pages.
    QLabel* lblUsingLayout;
    QPushButton* btnCreate;
    QPushButton* btnCancel;

    void Setup(TfrmMain& main);

    // Data page.
    void cbDataSourceChange();
    void edPrefixChange();
    void seLibrariesChange();
    void seDevicesChange();
    void btnBrowseClick();
    void calStartClick();
    void calEndClick();
    void cbLinkMonthsClick();
    void btnFullDayClick();
    void btnShiftClick(int shift);
    void spinTime(bool start, int step);
    void cbContinuousClick();
    //! Whether the Data page may be left (after its boxes and, when needed, the preferences).
    bool DataPageMayBeLeft();
    //! Reads the controls into ChartDef; false (after its box) when the dates do not make a range.
    bool TakeChoices();

    // Reports page.
    void ReportClick(int32_t report, bool withDialogs = true);
    void StyleClick(int32_t style);
    void SummaryClick(int32_t level);
    void FormatClick(int32_t format);
    void RunUserWizard();

    // Layouts page.
    void LayoutFileClick(const QString& file);
    void btnBrowseLayoutsClick();
    void LayoutClick(const QString& name);
    void btnApplyLayoutClick();
    void btnClearLayoutClick();
    void btnDeleteLayoutClick();
    void ListLayoutFiles();

    void btnCreateClick();
    void btnCancelClick();
    void FormCloseQuery(bool& canClose) override;

private:
    void buildDataPage();
    void buildReportsPage();
    void buildLayoutsPage();
    void readShiftTimes();
    void readTimeZones();
    void startFromDefaults();
    void startFromLastReport();
    void showSourceSettings();
    void showTimes();
    void showContinuous();
    void showReportDefinition(int32_t report);
    void selectReportEntry(int32_t report);
    void enableStyles(int32_t report);
    void setShiftButtons(int32_t shifts);
    void setDates(const QDate& start, const QDate& end);
    void runVSETSelection();
    void runLibrarySelection();
    void recountSeries();
    void saveLastReport();
    void pageChanged(int index);
    QString noneEntry() const;
    std::string selectedSource() const;

    QPointer<TfrmMain> m_main;
    bool m_showing = false; // settings being shown: the controls' change handlers leave ChartDef alone
    int m_page = 0;         // the page shown before the current one
};

} // namespace arkeo
