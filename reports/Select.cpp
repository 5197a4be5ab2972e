/*
 * Runs the report set-up dialog, whose three tabs gather the choices for one report in ChartDef.
 * The constructor builds the pages and connects the handlers; Setup then fills the lists from the
 * registry and starts from defaults or from the main form's LastReport. Data source settings pass
 * through pluginState().Current, from which showSourceSettings fills the controls and ChartDef.
 * m_showing is raised while code, not the user, fills controls. Create checks the choices, counts
 * series and points, stores ChartDef as the new LastReport and closes; StayOpen tells
 * FormCloseQuery to refuse the close when Create did not get that far.
 */
#include "reports/Select.h"

#include "reports/Main.h"
#include "reports/PluginState.h"
#include "reports/PointCount.h"
#include "reports/Preferences.h"
#include "reports/Settings.h"

#include "platform/Registry.h"
#include "shell/shared/THGInterface.h"
#include "ui/DialogService.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arkeo {

namespace {

// Registry value names under PluginKey, parallel to s_shiftDefaults and ShiftTimes: entry 0 is the
// full day, entries 1 to 3 are the shifts. The three arrays must keep the same order.
constexpr std::array<std::string_view, 4> s_shiftValues = {"All", "1stShift", "2ndShift", "3rdShift"};
constexpr std::array<std::string_view, 4> s_shiftDefaults = {DefaultAllDay, DefaultFirstShift, DefaultSecondShift,
                                                             DefaultThirdShift};
// Sunday comes first; the index is the one used for btnDays and ChartDef.Weekdays.
constexpr std::array<const char*, 7> s_dayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed by ReportStyle: buildReportsPage passes the position to StyleClick as the style, so the
// order must follow the enum.
constexpr std::array<const char*, 7> s_styleCaptions = {
    "Correlation", "Distribution", "Trend", "Daily profile", "Weekly profile", "Monthly profile", "Unit summary"};
// Indexed by SummaryLevel in the same way, from LevelNone at 0 to LevelCombined at 5.
constexpr std::array<const char*, 6> s_summaryCaptions = {"No summary", "Hourly",  "Daily",
                                                          "Weekly",     "Monthly", "Combined"};
// The calendars hold the data files' months; the spin edits the libraries and drives a report can show.
constexpr int MaxSelectUnits = 16;

// Any failed read gives an empty string, so callers cannot tell a missing value from an empty one.
std::string textValue(platform::Registry& registry, std::string_view key, std::string_view name)
{
    platform::Result<std::string> text = registry.readString(key, name);
    return text ? *text : std::string();
}

//! The data sources a report can use: every key of HG\Systems except one that names a server but no storage
//! manager; "(none)" first.
std::vector<std::string> reportDataSources(platform::Registry& registry)
{
    std::vector<std::string> names;
    for (const std::string& name : registry.subkeyNames(SystemsKey)) {
        const std::string key = dataSourceKey(name);
        // A key is skipped only when QNName is empty and ServerAddress is not. A key with neither
        // value stays in the list.
        if (textValue(registry, key, "QNName").empty() && !textValue(registry, key, "ServerAddress").empty())
            continue;
        names.push_back(name);
    }
    names.emplace_back(NoDataSource);
    // The sort compares bytes, and an opening parenthesis comes before digits and letters, which
    // brings the added entry to the front.
    std::sort(names.begin(), names.end());
    return names;
}

QToolButton* toggleButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setCheckable(true);
    return button;
}

QToolButton* arrowButton(Qt::ArrowType arrow, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setObjectName(QLatin1String(name));
    // Holding the arrow down repeats its clicked signal, so the time keeps stepping through
    // spinTime until the button is released.
    button->setAutoRepeat(true);
    return button;
}

// The length is passed along because a string_view need not end in a null character.
QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// Builds all controls and connections but loads no data; Setup has to run before the dialog shows
// anything useful.
TfrmSelect::TfrmSelect(TfrmMain* main) : ui::TForm(main, ui::FormKind::Window), m_main(main)
{
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(QStringLiteral("Report Setup"));
    pcSetup = new QTabWidget(this);
    pcSetup->setObjectName(QStringLiteral("pcSetup"));
    tsData = new QWidget;
    tsReports = new QWidget;
    tsLayouts = new QWidget;
    pcSetup->addTab(tsData, QStringLiteral("Data"));
    pcSetup->addTab(tsReports, QStringLiteral("Reports"));
    pcSetup->addTab(tsLayouts, QStringLiteral("Layouts"));
    // The pages come before the rest because the code below uses their controls: btnBrowse as the
    // default button and the two calendars for the font change.
    buildDataPage();
    buildReportsPage();
    buildLayoutsPage();

    lblUsingLayout = new QLabel(QStringLiteral("None"), this);
    lblUsingLayout->setObjectName(QStringLiteral("lblUsingLayout"));
    btnCreate = new QPushButton(QStringLiteral("Create"), this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Using saved layout:"), this));
    top->addWidget(lblUsingLayout, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pcSetup, 1);
    layout->addLayout(buttons);
    // Create closes the dialog like an OK button; a Create that makes no report refuses that close (StayOpen).
    setButtonModalResult(btnCreate, ui::ModalResult::Ok);
    setCancelButton(btnCancel);
    setDefaultButton(btnBrowse);
    ui::connect(btnCreate, &QPushButton::clicked, this, &TfrmSelect::btnCreateClick);
    ui::connect(btnCancel, &QPushButton::clicked, this, &TfrmSelect::btnCancelClick);
    // Connected after the tabs are added, since adding the first tab already emits currentChanged
    // and would call pageChanged on a half-built dialog.
    ui::connect(pcSetup, &QTabWidget::currentChanged, this, &TfrmSelect::pageChanged);

    // On screens of more than 96 pixels per inch the calendars' own font does not fit their cells.
    if (logicalDpiY() > 96)
        for (QCalendarWidget* calendar : {calStart, calEnd}) {
            QFont font = calendar->font();
            font.setPointSize(8);
            calendar->setFont(font);
        }
    resize(760, 560);
}

// Builds the Data tab: data source, dates, time period and weekdays. The signals are connected at
// the end, so the initial values set here run no handler.
void TfrmSelect::buildDataPage()
{
    auto* files = new QGroupBox(QStringLiteral("Data files"), tsData);
    cbDataSource = new QComboBox(files);
    cbDataSource->setObjectName(QStringLiteral("cbDataSource"));
    btnBrowse = new QPushButton(QStringLiteral("..."), files);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setFixedWidth(28);
    edPrefix = new QLineEdit(files);
    edPrefix->setObjectName(QStringLiteral("edPrefix"));
    // Qt applies this limit to text set from code too, so a longer default prefix is shown cut to
    // four characters.
    edPrefix->setMaxLength(4);
    seLibraries = new QSpinBox(files);
    seLibraries->setObjectName(QStringLiteral("seLibraries"));
    seDevices = new QSpinBox(files);
    seDevices->setObjectName(QStringLiteral("seDevices"));
    for (QSpinBox* count : {seLibraries, seDevices})
        count->setRange(1, MaxSelectUnits);
    auto* fileRows = new QGridLayout(files);
    fileRows->addWidget(cbDataSource, 0, 0, 1, 3);
    fileRows->addWidget(btnBrowse, 0, 3);
    fileRows->addWidget(new QLabel(QStringLiteral("Prefix:"), files), 1, 0);
    fileRows->addWidget(edPrefix, 1, 1);
    fileRows->addWidget(new QLabel(QStringLiteral("Libraries:"), files), 2, 0);
    fileRows->addWidget(seLibraries, 2, 1);
    fileRows->addWidget(new QLabel(QStringLiteral("Devices:"), files), 3, 0);
    fileRows->addWidget(seDevices, 3, 1);

    auto* dates = new QGroupBox(QStringLiteral("Date selection"), tsData);
    calStart = new QCalendarWidget(dates);
    calStart->setObjectName(QStringLiteral("calStart"));
    calEnd = new QCalendarWidget(dates);
    calEnd->setObjectName(QStringLiteral("calEnd"));
    for (QCalendarWidget* calendar : {calStart, calEnd}) {
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setFirstDayOfWeek(Qt::Sunday);
    }
    cbLinkMonths = new QCheckBox(QStringLiteral("Link Months"), dates);
    cbLinkMonths->setObjectName(QStringLiteral("cbLinkMonths"));
    auto* dateRows = new QGridLayout(dates);
    dateRows->addWidget(new QLabel(QStringLiteral("Starting date:"), dates), 0, 0);
    dateRows->addWidget(new QLabel(QStringLiteral("Ending date:"), dates), 0, 1);
    dateRows->addWidget(calStart, 1, 0);
    dateRows->addWidget(calEnd, 1, 1);
    dateRows->addWidget(cbLinkMonths, 2, 0);

    auto* period = new QGroupBox(QStringLiteral("Time period"), tsData);
    btnFullDay = toggleButton(QStringLiteral("Full day"), QStringLiteral("btnFullDay"), period);
    const std::array<const char*, 3> shiftCaptions = {"First shift", "Second shift", "Third shift"};
    // Shift names and click numbers count from 1, as in ShiftTimes, where entry 0 belongs to the
    // full day.
    for (size_t i = 0; i < btnShifts.size(); ++i)
        btnShifts[i] = toggleButton(QLatin1String(shiftCaptions[i]), QStringLiteral("btnShift%1").arg(i + 1), period);
    edFrom = new QLineEdit(period);
    edFrom->setObjectName(QStringLiteral("edFrom"));
    edTo = new QLineEdit(period);
    edTo->setObjectName(QStringLiteral("edTo"));
    for (QLineEdit* time : {edFrom, edTo}) {
        // The times cannot be typed; the arrow buttons step them through spinTime.
        time->setReadOnly(true);
        time->setMaximumWidth(60);
    }
    btnFromUp = arrowButton(Qt::UpArrow, "btnFromUp", period);
    btnFromDown = arrowButton(Qt::DownArrow, "btnFromDown", period);
    btnToUp = arrowButton(Qt::UpArrow, "btnToUp", period);
    btnToDown = arrowButton(Qt::DownArrow, "btnToDown", period);
    cbContinuous = new QCheckBox(QStringLiteral("Continuous"), period);
    cbContinuous->setObjectName(QStringLiteral("cbContinuous"));
    lblContinuous = new QLabel(period);
    lblContinuous->setObjectName(QStringLiteral("lblContinuous"));
    lblContinuous->setWordWrap(true);
    cbTimezone = new QComboBox(period); // a drop-down list: every zone in it has its hours
    cbTimezone->setObjectName(QStringLiteral("cbTimezone"));
    auto* periodRows = new QGridLayout(period);
    periodRows->addWidget(btnFullDay, 0, 0);
    for (size_t i = 0; i < btnShifts.size(); ++i)
        periodRows->addWidget(btnShifts[i], 0, int(i) + 1);
    auto* times = new QHBoxLayout;
    times->addWidget(new QLabel(QStringLiteral("From:"), period));
    times->addWidget(edFrom);
    times->addWidget(btnFromUp);
    times->addWidget(btnFromDown);
    times->addSpacing(12);
    times->addWidget(new QLabel(QStringLiteral("To:"), period));
    times->addWidget(edTo);
    times->addWidget(btnToUp);
    times->addWidget(btnToDown);
    times->addStretch(1);
    periodRows->addLayout(times, 1, 0, 1, 4);
    periodRows->addWidget(cbContinuous, 2, 0);
    periodRows->addWidget(lblContinuous, 2, 1, 1, 3);
    periodRows->addWidget(new QLabel(QStringLiteral("Timezone:"), period), 3, 0);
    periodRows->addWidget(cbTimezone, 3, 1, 1, 2);

    auto* days = new QGroupBox(QStringLiteral("Included days"), tsData);
    auto* dayRow = new QHBoxLayout(days);
    for (size_t day = 0; day < btnDays.size(); ++day) {
        btnDays[day] = toggleButton(QLatin1String(s_dayNames[day]), QStringLiteral("btn%1").arg(s_dayNames[day]), days);
        btnDays[day]->setChecked(true);
        dayRow->addWidget(btnDays[day]);
    }

    auto* grid = new QGridLayout(tsData);
    grid->addWidget(files, 0, 0);
    grid->addWidget(dates, 0, 1, 2, 1);
    grid->addWidget(period, 1, 0);
    grid->addWidget(days, 2, 0, 1, 2);

    // The activated signal comes only from a choice by the user. Setting the index from code loads
    // no settings, which is why startFromDefaults calls cbDataSourceChange itself and
    // startFromLastReport loads them directly.
    ui::connect(cbDataSource, &QComboBox::activated, this, &TfrmSelect::cbDataSourceChange);
    // textEdited reports typing only. A typed prefix therefore moves the data source to the none
    // entry, while a prefix set by showSourceSettings leaves the selected source alone.
    ui::connect(edPrefix, &QLineEdit::textEdited, this, [this] { cbDataSource->setCurrentText(noneEntry()); });
    ui::connect(edPrefix, &QLineEdit::textChanged, this, &TfrmSelect::edPrefixChange);
    // valueChanged is also emitted when code sets a new value, which is why showSourceSettings
    // raises m_showing around its setValue calls.
    ui::connect(seLibraries, &QSpinBox::valueChanged, this, &TfrmSelect::seLibrariesChange);
    ui::connect(seDevices, &QSpinBox::valueChanged, this, &TfrmSelect::seDevicesChange);
    ui::connect(btnBrowse, &QPushButton::clicked, this, &TfrmSelect::btnBrowseClick);
    // The calendars report clicks only, so setDates can select days without running these
    // handlers.
    ui::connect(calStart, &QCalendarWidget::clicked, this, &TfrmSelect::calStartClick);
    ui::connect(calEnd, &QCalendarWidget::clicked, this, &TfrmSelect::calEndClick);
    ui::connect(cbLinkMonths, &QCheckBox::clicked, this, &TfrmSelect::cbLinkMonthsClick);
    ui::connect(btnFullDay, &QToolButton::clicked, this, &TfrmSelect::btnFullDayClick);
    for (size_t i = 0; i < btnShifts.size(); ++i)
        ui::connect(btnShifts[i], &QToolButton::clicked, this, [this, i] { btnShiftClick(int(i) + 1); });
    // The first argument picks the time, true for From and false for To; the second is the
    // direction of the step.
    ui::connect(btnFromUp, &QToolButton::clicked, this, [this] { spinTime(true, 1); });
    ui::connect(btnFromDown, &QToolButton::clicked, this, [this] { spinTime(true, -1); });
    ui::connect(btnToUp, &QToolButton::clicked, this, [this] { spinTime(false, 1); });
    ui::connect(btnToDown, &QToolButton::clicked, this, [this] { spinTime(false, -1); });
    ui::connect(cbContinuous, &QCheckBox::clicked, this, &TfrmSelect::cbContinuousClick);
}

// Builds the Reports tab. Reports, styles, summary levels and formats each hand their number to
// the matching click method, so the positions and item data set here must agree with the numbering
// in ReportDefs.h.
void TfrmSelect::buildReportsPage()
{
    auto* reports = new QGroupBox(QStringLiteral("Reports"), tsReports);
    lbReports = new QListWidget(reports);
    lbReports->setObjectName(QStringLiteral("lbReports"));
    // With sorting on, a report's row follows its name and not its number. The number travels in
    // the item's UserRole data, where ReportClick's connection and selectReportEntry read it.
    lbReports->setSortingEnabled(true);
    for (int32_t number = 1; number <= ReportCount; ++number) {
        auto* item = new QListWidgetItem(qtext(reportDef(number)->Name));
        item->setData(Qt::UserRole, number);
        lbReports->addItem(item);
    }
    lblReportDefinition = new QLabel(QStringLiteral("No report selected"), reports);
    lblReportDefinition->setObjectName(QStringLiteral("lblReportDefinition"));
    lblReportDefinition->setWordWrap(true);
    // Reserves four lines of text, so that switching between shorter descriptions does not change
    // the height of the label.
    lblReportDefinition->setMinimumHeight(lblReportDefinition->fontMetrics().lineSpacing() * 4);
    auto* reportRows = new QVBoxLayout(reports);
    reportRows->addWidget(lbReports, 1);
    reportRows->addWidget(new QLabel(QStringLiteral("Report Definition"), reports));
    reportRows->addWidget(lblReportDefinition);

    auto* styles = new QGroupBox(QStringLiteral("Report style"), tsReports);
    auto* styleRows = new QGridLayout(styles);
    for (size_t style = 0; style < rbStyles.size(); ++style) {
        rbStyles[style] = new QRadioButton(QLatin1String(s_styleCaptions[style]), styles);
        rbStyles[style]->setObjectName(QStringLiteral("rbStyle%1").arg(style));
        styleRows->addWidget(rbStyles[style], int(style), 0);
        // clicked is not emitted by setChecked, so startFromLastReport can mark the remembered
        // style without running StyleClick. The same holds for the summary and format buttons.
        ui::connect(rbStyles[style], &QRadioButton::clicked, this, [this, style] { StyleClick(int32_t(style)); });
    }
    lblStyleDescription = new QLabel(styles);
    lblStyleDescription->setObjectName(QStringLiteral("lblStyleDescription"));
    lblStyleDescription->setWordWrap(true);
    styleRows->addWidget(lblStyleDescription, 0, 1, int(rbStyles.size()), 1);
    styleRows->setColumnStretch(1, 1);

    auto* summaries = new QGroupBox(QStringLiteral("Summary level"), tsReports);
    auto* summaryRows = new QVBoxLayout(summaries);
    for (size_t level = 0; level < rbSummaries.size(); ++level) {
        rbSummaries[level] = new QRadioButton(QLatin1String(s_summaryCaptions[level]), summaries);
        rbSummaries[level]->setObjectName(QStringLiteral("rbSummary%1").arg(level));
        summaryRows->addWidget(rbSummaries[level]);
        ui::connect(rbSummaries[level], &QRadioButton::clicked, this, [this, level] { SummaryClick(int32_t(level)); });
    }

    auto* formats = new QGroupBox(QStringLiteral("Format"), tsReports);
    auto* formatRow = new QHBoxLayout(formats);
    // Checkable tool buttons are not exclusive by themselves as radio buttons of one parent are;
    // the group keeps one format pressed at a time.
    auto* formatGroup = new QButtonGroup(formats);
    // Formats count from 1 as in FormatNames, so btnFormats[0] gets no button and must not be
    // used.
    for (int32_t format = 1; format <= 5; ++format) {
        btnFormats[size_t(format)] =
            toggleButton(qtext(FormatNames[size_t(format)]), QStringLiteral("btnFormat%1").arg(format), formats);
        formatGroup->addButton(btnFormats[size_t(format)], format);
        formatRow->addWidget(btnFormats[size_t(format)]);
        ui::connect(btnFormats[size_t(format)], &QToolButton::clicked, this, [this, format] { FormatClick(format); });
    }
    auto* note = new QLabel(QStringLiteral("Some combinations of report type, style, summary, and format that you "
                                           "select may not be meaningful for your data."),
                            tsReports);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: red"));

    auto* grid = new QGridLayout(tsReports);
    grid->addWidget(reports, 0, 0, 3, 1);
    grid->addWidget(styles, 0, 1, 1, 2);
    grid->addWidget(summaries, 1, 1);
    grid->addWidget(formats, 1, 2);
    grid->addWidget(note, 2, 1, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    ui::connect(lbReports, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { ReportClick(item->data(Qt::UserRole).toInt()); });
}

// Builds the Layouts tab, with the layout files on one side and the layouts to choose from on the
// other. The lists stay empty here; Setup calls ListLayoutFiles once the layout folder is known.
void TfrmSelect::buildLayoutsPage()
{
    auto* available = new QGroupBox(QStringLiteral("Available layouts"), tsLayouts);
    lbLayouts = new QListWidget(available);
    lbLayouts->setObjectName(QStringLiteral("lbLayouts"));
    (new QVBoxLayout(available))->addWidget(lbLayouts);

    auto* files = new QGroupBox(QStringLiteral("Layout files"), tsLayouts);
    lblLayoutFolder = new QLabel(files);
    lblLayoutFolder->setObjectName(QStringLiteral("lblLayoutFolder"));
    btnBrowseLayouts = new QPushButton(QStringLiteral("Browse ..."), files);
    btnBrowseLayouts->setObjectName(QStringLiteral("btnBrowseLayouts"));
    lbLayoutFiles = new QListWidget(files);
    lbLayoutFiles->setObjectName(QStringLiteral("lbLayoutFiles"));
    auto* fileRows = new QVBoxLayout(files);
    fileRows->addWidget(lblLayoutFolder);
    fileRows->addWidget(btnBrowseLayouts);
    fileRows->addWidget(lbLayoutFiles, 1);

    btnApplyLayout = new QPushButton(QStringLiteral("Apply Selected Layout"), tsLayouts);
    btnApplyLayout->setObjectName(QStringLiteral("btnApplyLayout"));
    btnClearLayout = new QPushButton(QStringLiteral("Clear Layout Selection"), tsLayouts);
    btnClearLayout->setObjectName(QStringLiteral("btnClearLayout"));
    btnDeleteLayout = new QPushButton(QStringLiteral("Delete Selected Layout"), tsLayouts);
    btnDeleteLayout->setObjectName(QStringLiteral("btnDeleteLayout"));
    // These buttons start disabled because no layout has been selected yet.
    for (QPushButton* button : {btnApplyLayout, btnClearLayout, btnDeleteLayout})
        button->setEnabled(false);
    auto* described = new QGroupBox(QStringLiteral("Selected layout description"), tsLayouts);
    lblLayoutDescription = new QLabel(described);
    lblLayoutDescription->setObjectName(QStringLiteral("lblLayoutDescription"));
    lblLayoutDescription->setWordWrap(true);
    (new QVBoxLayout(described))->addWidget(lblLayoutDescription);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnApplyLayout);
    buttons->addWidget(btnClearLayout);
    buttons->addWidget(btnDeleteLayout);
    buttons->addStretch(1);
    auto* grid = new QGridLayout(tsLayouts);
    grid->addWidget(available, 0, 0);
    grid->addWidget(files, 0, 1);
    grid->addLayout(buttons, 0, 2);
    grid->addWidget(described, 1, 0, 1, 3);

    // A file entry is identified by the string in its UserRole data, a layout entry by its visible
    // text. Code that fills the two lists must keep to this.
    ui::connect(lbLayoutFiles, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { LayoutFileClick(item->data(Qt::UserRole).toString()); });
    ui::connect(btnBrowseLayouts, &QPushButton::clicked, this, &TfrmSelect::btnBrowseLayoutsClick);
    ui::connect(lbLayouts, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { LayoutClick(item->text()); });
    // LayoutClick runs first so that the layout to apply is the one double-clicked, as if it had
    // been selected and the button pressed.
    ui::connect(lbLayouts, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        LayoutClick(item->text());
        btnApplyLayoutClick();
    });
    ui::connect(btnApplyLayout, &QPushButton::clicked, this, &TfrmSelect::btnApplyLayoutClick);
    ui::connect(btnClearLayout, &QPushButton::clicked, this, &TfrmSelect::btnClearLayoutClick);
    ui::connect(btnDeleteLayout, &QPushButton::clicked, this, &TfrmSelect::btnDeleteLayoutClick);
}

// --- set-up -----------------------------------------------------------------------------------------------------

void TfrmSelect::readShiftTimes()
{
    platform::Registry& registry = m_main->registry();
    for (size_t i = 0; i < ShiftTimes.size(); ++i) {
        // A stored text that does not read gives its default, as a missing one does.
        std::string text = textValue(registry, PluginKey, s_shiftValues[i]);
        std::optional<std::pair<int32_t, int32_t>> quarters = shiftQuarters(text);
        // The result is dereferenced below without another check, so every text in s_shiftDefaults
        // must be one that shiftQuarters can read.
        if (!quarters)
            quarters = shiftQuarters(s_shiftDefaults[i]);
        // The start is converted with the flag off and the end with it on, because the two
        // quarters mark different edges: the period includes its last quarter, the full day
        // running from 0 to QuartersPerDay - 1.
        ShiftTimes[i] = {QuarterToTime(quarters->first, false), QuarterToTime(quarters->second, true)};
    }
}

// Fills TimeZones and cbTimezone in the same order, so a position in one is the same position in
// the other. The hours are also kept as the item's data.
void TfrmSelect::readTimeZones()
{
    platform::Registry& registry = m_main->registry();
    TimeZones.clear();
    // The registry holds the hours as an unsigned number; the cast brings back negative offsets,
    // for example 0xFFFFFFFB becomes -5.
    for (const std::string& name : registry.valueNames(TimezonesKey))
        if (platform::Result<uint32_t> hours = registry.readDword(TimezonesKey, name))
            TimeZones.push_back({name, int32_t(*hours)}); // a value of another type is left out
    // Added after the registry's zones, so the local entry exists even when the key is empty. The
    // lookups that fall back to it search by its text, not by position.
    TimeZones.push_back({"(Local)", 0});
    std::sort(TimeZones.begin(), TimeZones.end(),
              [](const TTimeZone& a, const TTimeZone& b) { return a.Name < b.Name; });
    cbTimezone->clear();
    for (const TTimeZone& zone : TimeZones)
        cbTimezone->addItem(QString::fromStdString(zone.Name), zone.Hours);
}

// Loads the dialog for one use. The shift times, time zones and data sources must be in place
// before a starting point is chosen, because both starting methods select entries from those lists
// and the defaults take their hours from ShiftTimes[0].
void TfrmSelect::Setup(TfrmMain& main)
{
    m_main = &main;
    SetupFailed = false;
    platform::Registry& registry = main.registry();
    m_showing = true;
    readShiftTimes();
    LastDataSource = textValue(registry, PluginKey, "LastDataSource");
    readTimeZones();

    const std::vector<std::string> sources =
        registry.keyExists(SystemsKey) ? reportDataSources(registry) : std::vector<std::string>{};
    // reportDataSources always adds the none entry, so a size of 1 means no real source and 0
    // means the Systems key is missing. At least 2 are needed for one usable source.
    if (sources.size() < 2) {
        m_showing = false;
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("You must have at least one data source defined for\nArkelon/Efficiency "
                                      "Observer.  Choose the Configuration\nWizard or Data Source Manager to create "
                                      "one."));
        // Tells the caller that the dialog is not filled. LastReport is unchanged at this point.
        SetupFailed = true;
        return;
    }
    for (const std::string& name : sources)
        cbDataSource->addItem(QString::fromStdString(name));
    // MatchFixedString ignores case, so a source still matches if only the case of its name
    // differs. With no match the first entry is taken.
    const int last = cbDataSource->findText(QString::fromStdString(LastDataSource), Qt::MatchFixedString);
    cbDataSource->setCurrentIndex(last >= 0 ? last : 0);

    selectReportEntry(main.LastReport.ReportNumber);
    // An activity-log graph cannot be a starting point: its style 7 has no radio button and its
    // report number 99 has no list entry. The defaults then replace it in LastReport as well.
    if (main.NoReportYet || main.LastReport.Style == StyleActivityLogGraph) {
        startFromDefaults();
        main.LastReport = ChartDef;
    } else {
        startFromLastReport();
    }
    ChartDef.LayoutApplied = false;
    cbLinkMonths->setChecked(ChartDef.LinkMonths);

    // The layout folder; the module's own folder when the stored one cannot be used.
    if (!QFileInfo(QString::fromStdString(ChartDef.LayoutPath)).isDir()) {
        // Without an interface the path becomes empty instead of keeping a folder that is not
        // there.
        const hgshared::THGInterface* intf = main.Intf();
        ChartDef.LayoutPath = intf ? folderOf(intf->ModulePath) : std::string();
    }
    lblLayoutFolder->setText(QString::fromStdString(ChartDef.LayoutPath));
    ListLayoutFiles();
    m_showing = false;
    // A remembered page outside the three tabs is pulled into range, for example 7 to 2. m_page is
    // set before the tab changes, so a pageChanged call caused by the next line already finds the
    // new page in it.
    m_page = std::clamp(ChartDef.SetupPage, 0, 2);
    pcSetup->setCurrentIndex(m_page);
}

// Selects the report with this number and shows its description. Numbers with no entry, such as 0
// or 99, leave the list without a selection and the label saying so.
void TfrmSelect::selectReportEntry(int32_t report)
{
    lbReports->clearSelection();
    // Clearing the selection alone would leave the old item current, so both are reset before the
    // search.
    lbReports->setCurrentItem(nullptr);
    for (int row = 0; row < lbReports->count(); ++row) {
        QListWidgetItem* item = lbReports->item(row);
        if (item->data(Qt::UserRole).toInt() != report)
            continue;
        lbReports->setCurrentItem(item);
        lbReports->scrollToItem(item, QAbstractItemView::PositionAtCenter);
        // The pointer needs no check: the items carry only the numbers 1 to ReportCount, and
        // reportDef knows each of them.
        lblReportDefinition->setText(qtext(reportDef(report)->Description));
        return;
    }
    lblReportDefinition->setText(QStringLiteral("No report selected"));
}

// Resets ChartDef and sets each choice together with its control. Where a click method exists it
// is called directly, because changing a button from code emits no clicked signal.
void TfrmSelect::startFromDefaults()
{
    // The reset has to come first, since cbDataSourceChange below writes the source name and paths
    // into ChartDef.
    ChartDef = TChartDef{};
    cbDataSourceChange(); // LoadSourceSettings of the selected data source, shown
    const SourceSettings& current = pluginState().Current;
    // Copied here as well because showSourceSettings leaves both paths untouched when the none
    // entry is selected, and the reset has just emptied them.
    ChartDef.DataPath = current.DataPath;
    ChartDef.Prefix = current.DefaultPrefix;
    ChartDef.LayoutPath = current.LayoutPath;
    const QDate today = QDate::currentDate();
    // The range runs from the first of the current month to today: opened on the 17th, it covers
    // days 1 to 17.
    setDates(QDate(today.year(), today.month(), 1), today);
    StyleClick(StyleTrend);
    // Format 3 is Line in FormatNames.
    FormatClick(3);
    ChartDef.Continuous = true;
    cbContinuous->setChecked(true);
    showContinuous();
    cbTimezone->setCurrentIndex(cbTimezone->findText(QStringLiteral("(Local)")));
    SummaryClick(LevelNone);
    ChartDef.LinkMonths = false;
    setShiftButtons(0);
    // If a stored time does not convert back to a quarter, the fallbacks 0 and QuartersPerDay - 1
    // still give the whole day.
    ChartDef.StartQuarter = TimeToQuarter(ShiftTimes[0].first).value_or(0);
    ChartDef.EndQuarter = TimeToQuarter(ShiftTimes[0].second).value_or(QuartersPerDay - 1);
    showTimes();
    ChartDef.SetupPage = 0;
    for (QToolButton* day : btnDays)
        day->setChecked(true);
}

// Takes over LastReport and shows it in the controls, replacing what no longer fits: a source that
// is gone, an impossible date, an unknown time zone. Buttons are set with setChecked, so no click
// method runs and changes the restored choices.
void TfrmSelect::startFromLastReport()
{
    ChartDef = m_main->LastReport;
    const int entry = cbDataSource->findText(QString::fromStdString(ChartDef.SourceName), Qt::MatchFixedString);
    SourceSettings& current = pluginState().Current;
    // The remembered source is not in the list, as with a custom prefix or a removed source. No
    // settings are loaded then; those already in pluginState().Current are shown.
    if (entry < 0) {
        cbDataSource->setCurrentIndex(cbDataSource->findText(noneEntry()));
        // Kept aside because showSourceSettings, with the none entry selected, overwrites
        // SourceName with a name made from the current default prefix.
        const std::string sourceName = ChartDef.SourceName;
        showSourceSettings();
        ChartDef.SourceName = sourceName; // the remembered one, "Custom (...)" included
    } else {
        cbDataSource->setCurrentIndex(entry);
        LoadSourceSettings(m_main->registry(), selectedSource(), current);
        // For a source that still exists this replaces the data and layout paths copied from
        // LastReport with the source's own settings.
        showSourceSettings();
    }
    const QDate start(ChartDef.StartYear, ChartDef.StartMonth, ChartDef.StartDay);
    QDate end(ChartDef.EndYear, ChartDef.EndMonth, ChartDef.EndDay);
    // A date that does not exist, such as 0/0/0 or 30 February, keeps the day the calendar already
    // shows; the start is treated alike below.
    if (!end.isValid())
        end = calEnd->selectedDate();
    setDates(start.isValid() ? start : calStart->selectedDate(), end);
    showReportDefinition(ChartDef.ReportNumber);
    // The source's number of libraries may have changed since the last report, so the remembered
    // series count is not trusted for these reports.
    if (isPerLibraryReport(ChartDef.ReportNumber))
        ChartDef.SeriesCount = current.Libraries;
    // The range check covers the array access: a style without a radio button leaves the style
    // choice and its description as they are.
    if (ChartDef.Style >= 0 && ChartDef.Style < int32_t(rbStyles.size())) {
        rbStyles[size_t(ChartDef.Style)]->setChecked(true);
        lblStyleDescription->setText(qtext(StyleDescriptions[size_t(ChartDef.Style)]));
    }
    if (ChartDef.SummaryLevel >= 0 && ChartDef.SummaryLevel < int32_t(rbSummaries.size()))
        rbSummaries[size_t(ChartDef.SummaryLevel)]->setChecked(true);
    // A zone no longer in the registry falls back to the local entry.
    const int zone = cbTimezone->findText(QString::fromStdString(ChartDef.ZoneName));
    cbTimezone->setCurrentIndex(zone >= 0 ? zone : cbTimezone->findText(QStringLiteral("(Local)")));
    setShiftButtons(ChartDef.Shifts);
    for (size_t day = 0; day < btnDays.size(); ++day)
        btnDays[day]->setChecked(ChartDef.Weekdays[day]);
    showTimes();
    cbContinuous->setChecked(ChartDef.Continuous);
    showContinuous();
    if (ChartDef.Format >= 1 && ChartDef.Format <= 5)
        btnFormats[size_t(ChartDef.Format)]->setChecked(true);
}

// Shows the description, enables the styles for the report and sets its Y title. With no
// definition, as for report 0, it changes nothing.
void TfrmSelect::showReportDefinition(int32_t report)
{
    const TReportDef* definition = reportDef(report);
    if (!definition)
        return;
    lblReportDefinition->setText(qtext(definition->Description));
    enableStyles(report);
    // A user-defined report keeps the title its settings hold; for other reports the predefined
    // title replaces whatever was there.
    if (report != UserDefinedReport)
        ChartDef.YTitle = std::string(definition->YTitle);
}

QString TfrmSelect::noneEntry() const
{
    return qtext(NoDataSource);
}

std::string TfrmSelect::selectedSource() const
{
    return cbDataSource->currentText().toStdString();
}

// Copies pluginState().Current into the controls and ChartDef. Current must already hold the
// selected source's settings, because nothing is loaded here.
void TfrmSelect::showSourceSettings()
{
    const SourceSettings& current = pluginState().Current;
    // The old value is put back instead of false, because Setup calls this with m_showing already
    // raised and still has controls to fill afterwards.
    const bool showing = m_showing;
    m_showing = true; // the spin edits show the values; they change no series count here
    // Only the display is clamped to the spin edit's range: 0 libraries shows as 1 and 40 shows as
    // 16.
    seLibraries->setValue(std::clamp(current.Libraries, 1, MaxSelectUnits));
    seDevices->setValue(std::clamp(current.Devices, 1, MaxSelectUnits));
    m_showing = showing;
    const QString prefix = QString::fromStdString(current.DefaultPrefix);
    // Setting an equal text emits no textChanged, so the handler is called by hand; otherwise a
    // new source with the same prefix would not reach it.
    if (edPrefix->text() == prefix)
        edPrefixChange();
    else
        edPrefix->setText(prefix);
    if (cbDataSource->currentText() != noneEntry()) {
        ChartDef.SourceName = selectedSource();
        ChartDef.DataPath = current.DataPath;
        ChartDef.LayoutPath = current.LayoutPath;
    } else {
        // A default prefix of ABCD gives the name "Custom (ABCD)". The paths in ChartDef stay as
        // they were.
        ChartDef.SourceName = "Custom (" + current.DefaultPrefix + ")";
    }
}

void TfrmSelect::setDates(const QDate& start, const QDate& end)
{
    // The upper limit is renewed with each call and set before the dates, because Qt expects a
    // selected date to lie within the calendar's range.
    const QDate today = QDate::currentDate();
    for (QCalendarWidget* calendar : {calStart, calEnd})
        calendar->setMaximumDate(today);
    calStart->setSelectedDate(start);
    calEnd->setSelectedDate(end);
}

// --- Create and Cancel -------------------------------------------------------------------------------------------

void TfrmSelect::recountSeries()
{
    // The counts follow the choices as they are now, whatever an earlier Libraries value or a layout left.
    if (ChartDef.ReportNumber == UserDefinedReport) {
        // Measures ends at the first -1. A measure above 16 brings one series per library, the
        // others one each: measures 3 and 20 with 4 libraries give 1 + 4 = 5 series.
        int32_t series = 0;
        for (const int32_t measure : ChartDef.Measures) {
            if (measure == -1)
                break;
            series += measure > 16 ? pluginState().Current.Libraries : 1;
        }
        ChartDef.SeriesCount = series;
    } else if (isVSETReport(ChartDef.ReportNumber)) {
        // An entry counts as chosen when its Selection is above 0. Three chosen VSETs give 3
        // series, or 6 for report 23, which draws reads and writes separately.
        const auto chosen = int32_t(std::count_if(ChartDef.VSETList.begin(), ChartDef.VSETList.end(),
                                                  [](const TVSETEntry& entry) { return entry.Selection > 0; }));
        ChartDef.SeriesCount = ChartDef.ReportNumber == 23 ? 2 * chosen : chosen;
    }
}

// Checks the choices step by step and closes the dialog only when a report with at least one point
// results. Each early return leaves StayOpen set, so FormCloseQuery refuses the close that the
// button's modal result asks for.
void TfrmSelect::btnCreateClick()
{
    StayOpen = true; // until a report is made, the close that Create asks for is refused
    // A message box runs its own event loop, in which the dialog can be destroyed. The pointer
    // then becomes null, and code that goes on after a box must check it before using any member.
    const QPointer<TfrmSelect> self(this);
    if (!TakeChoices())
        return;
    if (ChartDef.ReportNumber == 0) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("No report type selected."));
        return;
    }
    // A -1 in the first place means the list of measures is empty.
    if (ChartDef.ReportNumber == UserDefinedReport && ChartDef.Measures[0] == -1) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("No measures selected for user defined report."));
        return;
    }
    recountSeries();
    ChartDef.PointCount = CountPoints(ChartDef);
    bool asked = false;
    // Raises the summary level one step at a time until the points fit MaxPoints or the level is
    // Combined. If Hourly gives too many, Daily is counted next, then Weekly. Only correlation and
    // trend reports are limited in this way.
    while ((ChartDef.Style == StyleCorrelation || ChartDef.Style == StyleTrend) && ChartDef.PointCount > MaxPoints &&
           ChartDef.SummaryLevel < LevelCombined) {
        if (!asked) {
            const ui::ModalResult answer = ui::messageBox(
                ui::MessageKind::Warning,
                QStringLiteral("The summary level selected results in too many\rpoints to graph.  Click OK to "
                               "automatically increase\rthe summary level or CANCEL to manually reselect."),
                {ui::ModalResult::Ok, ui::ModalResult::Cancel});
            // The check of self comes first, as ChartDef may no longer exist. On Cancel the level
            // stays as the user chose it.
            if (!self || answer != ui::ModalResult::Ok)
                return;
            // One consent covers all further steps, so the question appears once however many
            // levels are skipped.
            asked = true;
        }
        ++ChartDef.SummaryLevel;
        ChartDef.PointCount = CountPoints(ChartDef);
    }
    // Shows the level reached by the loop; setChecked does not run SummaryClick.
    if (ChartDef.SummaryLevel >= 0 && ChartDef.SummaryLevel < int32_t(rbSummaries.size()))
        rbSummaries[size_t(ChartDef.SummaryLevel)]->setChecked(true);
    if (ChartDef.PointCount == 0) {
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("The report selection made resulted in\rno data points.  Please reselect."));
        return;
    }
    // The result is stored in the main form, so without one the dialog stays open.
    if (!m_main)
        return;
    saveLastReport();
    // Cleared only after the report is stored, so that FormCloseQuery now lets the close through.
    StayOpen = false;
    setModalResult(ui::ModalResult::Ok);
}

// Hands the finished settings to the main form and remembers the source values in the registry for
// later sessions.
void TfrmSelect::saveLastReport()
{
    // Setup reads this back to reopen the dialog on the same tab.
    ChartDef.SetupPage = pcSetup->currentIndex();
    m_main->LastReport = ChartDef;
    m_main->NoReportYet = false;
    platform::Registry& registry = m_main->registry();
    // Without the key nothing is written and none is created; the main form has the report by then
    // all the same.
    if (!registry.keyExists(PluginKey))
        return;
    // The counts come from the spin edits, whose range of 1 to MaxSelectUnits makes the cast to
    // unsigned lossless.
    registry.writeDword(PluginKey, "Devices", uint32_t(seDevices->value()));
    registry.writeDword(PluginKey, "Libraries", uint32_t(seLibraries->value()));
    registry.writeString(PluginKey, "DataPath", ChartDef.DataPath);
    registry.writeString(PluginKey, "DefaultPrefix", edPrefix->text().toStdString());
    registry.writeString(PluginKey, "LayoutPath", ChartDef.LayoutPath);
    // Setup looks this name up among the data sources; a "Custom (...)" name that matches none
    // selects the first entry there.
    registry.writeString(PluginKey, "LastDataSource", ChartDef.SourceName);
}

void TfrmSelect::btnCancelClick()
{
    // Clears a refusal that a Create without a report may have left, so that Cancel closes at
    // once.
    StayOpen = false;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    setModalResult(ui::ModalResult::Cancel);
}

// Refuses one close after a Create that made no report. The flag is reset in the same step, so the
// next attempt, for example with the window's close button, goes through.
void TfrmSelect::FormCloseQuery(bool& canClose)
{
    if (StayOpen) {
        canClose = false;
        StayOpen = false;
    }
}

} // namespace arkeo
