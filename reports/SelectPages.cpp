// The actions of the report selection's three pages.
#include "reports/Select.h"

#include "reports/LayoutFile.h"
#include "reports/ListSelect.h"
#include "reports/Main.h"
#include "reports/PluginState.h"
#include "reports/Preferences.h"
#include "reports/Settings.h"
#include "reports/UserWizard.h"
#include "reports/VSETNames.h"

#include "platform/Profile.h"
#include "platform/Registry.h"
#include "ui/DialogService.h"
#include "ui/FileChooser.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace arkeo {

namespace {

QString qtext(std::string_view text)
{
    // The length is passed explicitly because a string_view need not end in a null character, so
    // its data pointer alone would not tell Qt where the text stops.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

//! The summary levels a style allows, lowest first.
std::pair<int32_t, int32_t> allowedLevels(int32_t style)
{
    // Both ends of the pair are inclusive. Equal ends leave the user no choice: a weekly or
    // monthly profile is fixed at daily and a unit summary at combined. A style without a case of
    // its own may use anything from no summary up to monthly, but not combined.
    switch (style) {
    case StyleDailyProfile:
        return {LevelNone, LevelHourly};
    case StyleWeeklyProfile:
    case StyleMonthlyProfile:
        return {LevelDaily, LevelDaily};
    case StyleUnitSummary:
        return {LevelCombined, LevelCombined};
    default:
        return {LevelNone, LevelMonthly};
    }
}

//! The From and To texts of a shift combination: which shift's start and which shift's end (0 the full day).
std::pair<size_t, size_t> shiftWindow(int32_t shifts)
{
    // The index is a bit mask in which bit 0 is shift 1, bit 1 is shift 2 and bit 2 is shift 3.
    // Mask 3 (shifts 1 and 2) gives {1, 2}, from the start of shift 1 to the end of shift 2. Mask
    // 5 (shifts 1 and 3) gives {3, 1}, because the window runs from the start of shift 3 over the
    // end of the day to the end of shift 1.
    constexpr std::array<std::pair<size_t, size_t>, 8> table = {{
        {0, 0},
        {1, 1},
        {2, 2},
        {1, 2},
        {3, 3},
        {3, 1},
        {2, 3},
        {1, 3},
    }};
    // Clamping keeps a mask from elsewhere, such as a layout, inside the eight entries.
    return table[size_t(std::clamp(shifts, 0, 7))];
}

QDate lastDayOf(const QDate& date)
{
    // daysInMonth takes the year into account, so February 2024 ends on the 29th and February 2023
    // on the 28th.
    return QDate(date.year(), date.month(), date.daysInMonth());
}

} // namespace

// The first name sets the prefix and the initial range, and later names can only widen it.
// "AB2402.PDF" and "ab2405.pdf" give prefix "AB", 1 February 2024 to 31 May 2024. Months in
// between count as covered even when no file of theirs was picked, and the order of the names
// after the first does not matter.
std::optional<TPickedMonths> pickedMonths(const QStringList& fileNames)
{
    // A prefix of at most four characters, two digits of the year, a month 01 to 12 and ".PDF" in any case.
    static const QRegularExpression pattern(QStringLiteral("^(.{0,4})(\\d\\d)(0[1-9]|1[0-2])\\.pdf$"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::optional<TPickedMonths> picked;
    for (const QString& fileName : fileNames) {
        const QRegularExpressionMatch match = pattern.match(QFileInfo(fileName).fileName());
        if (!match.hasMatch()) {
            // Nothing has been picked yet only while the first name is being looked at, because a
            // first name that matches fills the result at once. A later name that does not fit is
            // therefore skipped and cannot discard the range found so far.
            if (!picked)
                return std::nullopt;
            continue;
        }
        const QString prefix = match.captured(1);
        if (picked && prefix.compare(QString::fromStdString(picked->Prefix), Qt::CaseInsensitive) != 0)
            continue;
        const int twoDigits = match.captured(2).toInt();
        // Two-digit years turn over at 38: "38" to "99" become 1938 to 1999, while "00" to "37"
        // become 2000 to 2037.
        const QDate month(twoDigits >= 38 ? 1900 + twoDigits : 2000 + twoDigits, match.captured(3).toInt(), 1);
        if (!picked) {
            picked = TPickedMonths{prefix.toStdString(), month, lastDayOf(month)};
            continue;
        }
        picked->First = std::min(picked->First, month);
        picked->Last = std::max(picked->Last, lastDayOf(month));
    }
    return picked;
}

// --- Data page --------------------------------------------------------------------------------------------------

void TfrmSelect::cbDataSourceChange()
{
    if (!m_main)
        return;
    // The settings must be loaded before they are shown, since the load replaces what
    // pluginState() holds as Current, the copy the other handlers of this form read and change.
    LoadSourceSettings(m_main->registry(), selectedSource(), pluginState().Current);
    showSourceSettings();
}

// Keeps the prefix in step in the shared source settings and in the chart. Only with the "none"
// entry chosen does it also name the source after the prefix, so prefix "AB" gives "Custom (AB)";
// a configured source keeps its own name.
void TfrmSelect::edPrefixChange()
{
    const std::string prefix = edPrefix->text().toStdString();
    pluginState().Current.DefaultPrefix = prefix;
    ChartDef.Prefix = prefix;
    if (cbDataSource->currentText() == noneEntry())
        ChartDef.SourceName = "Custom (" + prefix + ")";
}

// The series count follows the box only for a report that draws one series per library; other
// reports keep the count they got from ReportClick. While settings are being shown the box is
// filled by the form itself, and that must not be written back.
void TfrmSelect::seLibrariesChange()
{
    if (m_showing)
        return;
    pluginState().Current.Libraries = seLibraries->value();
    if (isPerLibraryReport(ChartDef.ReportNumber))
        ChartDef.SeriesCount = seLibraries->value();
}

// Counterpart of seLibrariesChange for the reports that draw one series per drive.
void TfrmSelect::seDevicesChange()
{
    if (m_showing)
        return;
    pluginState().Current.Devices = seDevices->value();
    if (isPerDriveReport(ChartDef.ReportNumber))
        ChartDef.SeriesCount = seDevices->value();
}

void TfrmSelect::btnBrowseClick()
{
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::OpenFiles;
    request.title = QStringLiteral("Select PDF Files");
    request.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
    request.folder = QString::fromStdString(ChartDef.DataPath);
    const QPointer<TfrmSelect> self(this);
    const std::optional<QStringList> files = ui::chooseFiles(this, request);
    // The chooser runs while the form waits, and the form may be destroyed in the meantime. The
    // guard is tested first so that no member is touched afterwards if that happened.
    if (!self || !files || files->isEmpty())
        return;
    // The names are checked before anything is changed, so an invalid first name leaves the path,
    // the source and the dates as they were.
    const std::optional<TPickedMonths> picked = pickedMonths(*files);
    if (!picked) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Invalid file name selected."));
        return;
    }
    ChartDef.DataPath = folderSetting(QFileInfo(files->front()).absolutePath().toStdString());
    const QString prefix = QString::fromStdString(picked->Prefix);
    if (prefix.compare(edPrefix->text(), Qt::CaseInsensitive) != 0) {
        // Files of another prefix do not belong to the selected source, so the selection moves to
        // the "none" entry. This comes before the prefix is set because changing the source can
        // load other settings, and the prefix of the picked files has to be the one that remains.
        cbDataSource->setCurrentIndex(cbDataSource->findText(noneEntry()));
        ChartDef.Prefix = picked->Prefix;
        ChartDef.SourceName = "Custom";
        edPrefix->setText(prefix);
    }
    ChartDef.StartYear = int16_t(picked->First.year());
    ChartDef.StartMonth = int16_t(picked->First.month());
    ChartDef.StartDay = 1;
    ChartDef.EndYear = int16_t(picked->Last.year());
    ChartDef.EndMonth = int16_t(picked->Last.month());
    ChartDef.EndDay = int16_t(picked->Last.day());
    setDates(picked->First, picked->Last);
}

void TfrmSelect::calStartClick()
{
    // The end date moves when it would lie before the start or when the months are linked. It goes
    // to the last day of the start's month, but not past today: a start of 10 February 2024 gives
    // 29 February, or today's date if that month is still running.
    if (calStart->selectedDate() > calEnd->selectedDate() || cbLinkMonths->isChecked())
        calEnd->setSelectedDate(std::min(lastDayOf(calStart->selectedDate()), QDate::currentDate()));
}

void TfrmSelect::calEndClick()
{
    // Mirror of calStartClick: the start goes to the first day of the month the end lies in, so an
    // end of 17 May gives a start of 1 May.
    if (calStart->selectedDate() > calEnd->selectedDate() || cbLinkMonths->isChecked()) {
        const QDate end = calEnd->selectedDate();
        calStart->setSelectedDate(QDate(end.year(), end.month(), 1));
    }
}

void TfrmSelect::cbLinkMonthsClick()
{
    ChartDef.LinkMonths = cbLinkMonths->isChecked();
    // Treating the click as a change of the start date brings the end into the same month as soon
    // as linking is switched on. When it is switched off, the dates stay as they are unless they
    // are in the wrong order.
    calStartClick();
}

// Stores the combination and makes the buttons agree with it. Bit i stands for btnShifts[i], so 5
// presses the first and third buttons. The full day button is down exactly when no shift is, which
// keeps 0 as the one value for the full day. The times are left to the callers, since a layout
// brings its own.
void TfrmSelect::setShiftButtons(int32_t shifts)
{
    ChartDef.Shifts = std::clamp(shifts, 0, 7);
    for (size_t i = 0; i < btnShifts.size(); ++i)
        btnShifts[i]->setChecked((ChartDef.Shifts & (1 << i)) != 0);
    btnFullDay->setChecked(ChartDef.Shifts == 0);
}

void TfrmSelect::btnFullDayClick()
{
    setShiftButtons(0);
    const auto [from, to] = shiftWindow(0);
    // A shift text that cannot be read as a time falls back to the first quarter of the day for
    // the start and to the last one for the end, so the window is then as wide as possible on that
    // side.
    ChartDef.StartQuarter = TimeToQuarter(ShiftTimes[from].first).value_or(0);
    ChartDef.EndQuarter = TimeToQuarter(ShiftTimes[to].second).value_or(QuartersPerDay - 1);
    showTimes();
}

void TfrmSelect::btnShiftClick(int shift)
{
    // The mask is rebuilt from all three buttons, so shifts can be combined in any order of
    // clicks. Releasing the last pressed button gives 0, which setShiftButtons shows as the full
    // day and shiftWindow turns into the full day's times.
    int32_t shifts = 0;
    for (size_t i = 0; i < btnShifts.size(); ++i)
        if (btnShifts[i]->isChecked())
            shifts |= 1 << i;
    static_cast<void>(shift); // the button has toggled itself already
    setShiftButtons(shifts);
    const auto [from, to] = shiftWindow(shifts);
    ChartDef.StartQuarter = TimeToQuarter(ShiftTimes[from].first).value_or(0);
    ChartDef.EndQuarter = TimeToQuarter(ShiftTimes[to].second).value_or(QuartersPerDay - 1);
    showTimes();
}

void TfrmSelect::spinTime(bool start, int step)
{
    int32_t& quarter = start ? ChartDef.StartQuarter : ChartDef.EndQuarter;
    // QuartersPerDay is added before the remainder is taken because in C++ the remainder of a
    // negative number is negative. One step down from quarter 0 thus gives QuartersPerDay - 1, and
    // one step up from there gives 0 again.
    quarter = (quarter + step + QuartersPerDay) % QuartersPerDay;
    showTimes();
}

void TfrmSelect::showTimes()
{
    edFrom->setText(QString::fromStdString(QuarterToTime(ChartDef.StartQuarter, false)));
    edTo->setText(QString::fromStdString(QuarterToTime(ChartDef.EndQuarter, true)));
}

void TfrmSelect::cbContinuousClick()
{
    ChartDef.Continuous = cbContinuous->isChecked();
    showContinuous();
}

void TfrmSelect::showContinuous()
{
    lblContinuous->setText(qtext(cbContinuous->isChecked() ? ContinuousExplanation : NotContinuousExplanation));
}

// The days, times, zone and continuous flag are stored even when the range is refused; the dates
// are stored only once it has been accepted. After a false result ChartDef therefore holds the new
// times together with the previous dates.
bool TfrmSelect::TakeChoices()
{
    const QDate start = calStart->selectedDate();
    const QDate end = calEnd->selectedDate();
    for (size_t day = 0; day < btnDays.size(); ++day)
        ChartDef.Weekdays[day] = btnDays[day]->isChecked();
    // Text that is not a time keeps the quarter already stored, so a typing error does not reset
    // the window.
    ChartDef.StartQuarter = TimeToQuarter(edFrom->text().toStdString()).value_or(ChartDef.StartQuarter);
    ChartDef.EndQuarter = TimeToQuarter(edTo->text().toStdString()).value_or(ChartDef.EndQuarter);
    ChartDef.ZoneName = cbTimezone->currentText().toStdString();
    ChartDef.ZoneOffset = cbTimezone->currentData().toInt();
    ChartDef.Continuous = cbContinuous->isChecked();
    // The times decide only when both dates are the same day. Over several days an end time
    // earlier than the start time is accepted, as the window of shifts 1 and 3 needs. Equal
    // quarters on one day are accepted too.
    if (end < start || (end == start && ChartDef.EndQuarter < ChartDef.StartQuarter)) {
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("End date and time must be greater than the start date and time."));
        return false;
    }
    ChartDef.StartYear = int16_t(start.year());
    ChartDef.StartMonth = int16_t(start.month());
    ChartDef.StartDay = int16_t(start.day());
    ChartDef.EndYear = int16_t(end.year());
    ChartDef.EndMonth = int16_t(end.month());
    ChartDef.EndDay = int16_t(end.day());
    return true;
}

// Repeats the check until the source has both a data path and a prefix, or until the user gives
// up. Each pass reads the registry again, so confirming the preferences without storing both
// values there brings the message back. The "none" entry has no stored settings and passes once
// the choices are valid.
bool TfrmSelect::DataPageMayBeLeft()
{
    const QPointer<TfrmSelect> self(this);
    if (!TakeChoices())
        return false;
    for (;;) {
        // Tested at the top of each pass because message boxes and dialogs run their own event
        // loop, during which this form or the main window may be destroyed.
        if (!self || !m_main)
            return false;
        if (cbDataSource->currentText() == noneEntry())
            return true;
        platform::Registry& registry = m_main->registry();
        const std::string key = dataSourceKey(selectedSource());
        if (!registry.isOpen()) {
            ui::messageBox(ui::MessageKind::Error, QStringLiteral("Unable to use registry."));
            return false;
        }
        platform::Result<std::string> dataPath = registry.readString(key, "DataPath");
        platform::Result<std::string> prefix = registry.readString(key, "DefaultPrefix");
        if (dataPath && !dataPath->empty() && prefix && !prefix->empty())
            return true;
        ui::messageBox(ui::MessageKind::Information,
                       QStringLiteral("You need to configure the preferences for the selected\ndata source.  It must "
                                      "at least have a data path and prefix."));
        if (!self || !m_main)
            return false;
        const QPointer<TfrmPreferences> preferences = new TfrmPreferences(m_main);
        preferences->cbDataSource->setCurrentText(cbDataSource->currentText());
        m_main->CentreDialog(preferences);
        const ui::ModalResult result = preferences->ShowModal();
        if (!self || !preferences) {
            // If only this form is gone, the dialog still exists and has to be deleted here. If
            // the dialog is gone too, the pointer is null and the delete does nothing.
            delete preferences.data();
            return false;
        }
        const bool ok = result == ui::ModalResult::Ok;
        if (ok) {
            SourceSettings& current = pluginState().Current;
            current.DataPath = folderSetting(preferences->edtDataPath->text().toStdString());
            current.DefaultPrefix = preferences->edtPrefix->text().toStdString();
        }
        delete preferences.data();
        if (!ok)
            return false;
        // Reloads and shows the settings, so the page displays what the preferences changed before
        // the next pass checks it.
        cbDataSourceChange();
    }
}

void TfrmSelect::pageChanged(int index)
{
    if (m_showing || index == m_page)
        return;
    // The tab control has already switched by the time this runs, so a refusal has to switch it
    // back. m_page keeps its value 0 meanwhile. Only leaving the Data page is checked; moving
    // between the other two, or back to the data, is free.
    if (m_page == 0 && !DataPageMayBeLeft()) {
        // Setting the index can call this handler again; the flag makes that inner call return at
        // once instead of checking the page a second time.
        m_showing = true;
        pcSetup->setCurrentIndex(0);
        m_showing = false;
        return;
    }
    m_page = index;
}

// --- Reports page ------------------------------------------------------------------------------------------------

void TfrmSelect::enableStyles(int32_t report)
{
    const TReportDef* definition = reportDef(report);
    // NoStyles is a mask of the styles a report cannot be drawn in. A report without a definition
    // forbids none, so the three buttons are enabled.
    const int32_t none = definition ? definition->NoStyles : 0;
    rbStyles[StyleCorrelation]->setEnabled((none & NoCorrelation) == 0);
    rbStyles[StyleDistribution]->setEnabled((none & NoDistribution) == 0);
    rbStyles[StyleUnitSummary]->setEnabled((none & NoUnitSummary) == 0);
}

// Loads the report's defaults into ChartDef, then replaces those that depend on the source: the
// series count for library and drive reports, and library 1 for drive reports. The dialogs come
// last because they refine these values, and cancelling one leaves the defaults in place.
// btnApplyLayoutClick passes withDialogs as false because a layout supplies its own values.
void TfrmSelect::ReportClick(int32_t report, bool withDialogs)
{
    const TReportDef* definition = reportDef(report);
    if (!definition)
        return;
    ChartDef.ReportNumber = report;
    ChartDef.SeriesCount = definition->Series;
    ChartDef.Summary = definition->Summary;
    ChartDef.XTitle = std::string(definition->XTitle);
    ChartDef.Ratio = definition->Ratio;
    ChartDef.OverlayMeasure = 0;
    showReportDefinition(report);
    // A style chosen for the previous report may be disabled for this one. Trend takes its place,
    // since enableStyles does not disable it.
    if (ChartDef.Style >= 0 && ChartDef.Style < int32_t(rbStyles.size()) &&
        !rbStyles[size_t(ChartDef.Style)]->isEnabled())
        StyleClick(StyleTrend);
    const SourceSettings& current = pluginState().Current;
    if (isPerLibraryReport(report))
        ChartDef.SeriesCount = current.Libraries;
    if (isPerDriveReport(report)) {
        ChartDef.SeriesCount = current.Devices;
        ChartDef.Library = 1;
    }
    if (withDialogs) {
        const QPointer<TfrmSelect> self(this);
        if (isVSETReport(report))
            runVSETSelection();
        else if (report == UserDefinedReport)
            RunUserWizard();
        else if (isPerDriveReport(report) && current.Libraries >= 2)
            runLibrarySelection();
        if (!self)
            return;
    }
    // A report chosen by hand no longer matches the applied layout, so the layout mark is dropped.
    // While a layout is being applied the flag is false and this does nothing.
    if (ChartDef.LayoutApplied)
        btnClearLayoutClick();
}

void TfrmSelect::runVSETSelection()
{
    const TVSETNames names = ReadVSETNames(ChartDef.DataPath, ChartDef.Prefix);
    if (!names.Error.empty()) {
        ui::messageBox(ui::MessageKind::Error, QString::fromStdString(names.Error));
        return;
    }
    const QPointer<TfrmSelect> self(this);
    const QPointer<TfrmVSETSelect> dialog = new TfrmVSETSelect(this);
    dialog->Setup(names.Names, VSETReportMode);
    if (m_main)
        m_main->CentreDialog(dialog);
    const ui::ModalResult result = dialog->ShowModal();
    if (!self || !dialog)
        return;
    if (result == ui::ModalResult::Ok) {
        std::vector<TVSETEntry> list;
        for (const std::string& name : names.Names)
            list.push_back({name, 0});
        // Selections are numbered from 1 in the order the dialog returns them, and 0 means not
        // selected. With names A, B and C and positions 2 and 0, C gets 1, A gets 2 and B stays 0.
        // The count is then 2 series, or 4 for report 23, which takes two for each name.
        // Cancelling keeps the previous list.
        int32_t number = 0;
        for (const int32_t position : dialog->selectedPositions())
            list[size_t(position)].Selection = ++number;
        ChartDef.VSETList = std::move(list);
        ChartDef.SeriesCount = ChartDef.ReportNumber == 23 ? 2 * number : number;
    }
    delete dialog.data();
}

void TfrmSelect::runLibrarySelection()
{
    const QPointer<TfrmSelect> self(this);
    const QPointer<TfrmLibSelect> dialog = new TfrmLibSelect(this, pluginState().Current.Libraries);
    if (m_main)
        m_main->CentreDialog(dialog);
    const ui::ModalResult result = dialog->ShowModal();
    if (!self || !dialog)
        return;
    // Cancelling leaves library 1, which ReportClick set just before.
    if (result == ui::ModalResult::Ok)
        ChartDef.Library = dialog->chosenLibrary();
    delete dialog.data();
}

void TfrmSelect::RunUserWizard()
{
    // The namespace is needed: without it the name would find this member function, which takes no
    // arguments, and not the free function.
    arkeo::RunUserWizard(ChartDef, pluginState().Current.Libraries, this, m_main);
}

void TfrmSelect::StyleClick(int32_t style)
{
    if (style < 0 || style >= int32_t(rbStyles.size()))
        return;
    ChartDef.Style = style;
    rbStyles[size_t(style)]->setChecked(true);
    lblStyleDescription->setText(qtext(StyleDescriptions[size_t(style)]));
    // The summary level has to fit the style. Levels outside the allowed range are disabled, and a
    // current level outside it drops to the lowest allowed one, so going from a monthly summary to
    // a weekly profile gives daily.
    const auto [low, high] = allowedLevels(style);
    for (int32_t level = 0; level < int32_t(rbSummaries.size()); ++level)
        rbSummaries[size_t(level)]->setEnabled(level >= low && level <= high);
    if (ChartDef.SummaryLevel < low || ChartDef.SummaryLevel > high)
        ChartDef.SummaryLevel = low;
    rbSummaries[size_t(ChartDef.SummaryLevel)]->setChecked(true);
    // A correlation can only be drawn as a scatter chart, so the other four formats are disabled
    // and format 5 is chosen. Changing to another style enables them again but keeps scatter until
    // the user picks a format.
    const bool correlation = style == StyleCorrelation;
    for (int32_t format = 1; format <= 4; ++format)
        btnFormats[size_t(format)]->setEnabled(!correlation);
    if (correlation)
        FormatClick(5);
    if (ChartDef.LayoutApplied)
        btnClearLayoutClick();
}

void TfrmSelect::SummaryClick(int32_t level)
{
    if (level < 0 || level >= int32_t(rbSummaries.size()))
        return;
    ChartDef.SummaryLevel = level;
    rbSummaries[size_t(level)]->setChecked(true);
    if (ChartDef.LayoutApplied)
        btnClearLayoutClick();
}

void TfrmSelect::FormatClick(int32_t format)
{
    if (format < 1 || format > 5)
        return;
    ChartDef.Format = format;
    btnFormats[size_t(format)]->setChecked(true);
    if (ChartDef.LayoutApplied)
        btnClearLayoutClick();
}

// --- Layouts page -----------------------------------------------------------------------------------------------

void TfrmSelect::ListLayoutFiles()
{
    // Clearing comes first, so an empty path or a folder that no longer exists shows an empty list
    // and not the files of the previous folder.
    lbLayoutFiles->clear();
    const QDir folder(QString::fromStdString(ChartDef.LayoutPath));
    if (ChartDef.LayoutPath.empty() || !folder.exists())
        return;
    QStringList names = folder.entryList({QStringLiteral("*.qpl")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name);
        // The item shows only the file name; the full path goes with it as data, for opening the
        // file and for finding its row after browsing.
        item->setData(Qt::UserRole, folder.filePath(name));
        lbLayoutFiles->addItem(item);
    }
}

void TfrmSelect::LayoutFileClick(const QString& file)
{
    ChartDef.LayoutFile = file.toStdString();
    lbLayouts->clear();
    // Each section of the file is one layout. Refilling the list leaves none selected, so Apply
    // and Delete stay disabled until LayoutClick has set a layout name.
    for (const std::string& section : platform::readProfileSections(ChartDef.LayoutFile))
        lbLayouts->addItem(QString::fromStdString(layoutText(section)));
    btnApplyLayout->setEnabled(false);
    btnDeleteLayout->setEnabled(false);
}

void TfrmSelect::btnBrowseLayoutsClick()
{
    ui::FileRequest request;
    request.filter = QStringLiteral("Quorvane EO Layout (*.qpl)|*.QPL");
    request.folder = QString::fromStdString(ChartDef.LayoutPath);
    const QPointer<TfrmSelect> self(this);
    const std::optional<QString> file = ui::chooseFile(this, request);
    if (!self || !file)
        return;
    ChartDef.LayoutPath = folderSetting(QFileInfo(*file).absolutePath().toStdString());
    lblLayoutFolder->setText(QString::fromStdString(ChartDef.LayoutPath));
    ListLayoutFiles();
    LayoutFileClick(QFileInfo(*file).absoluteFilePath());
    // The chosen file is compared by its file information and not by its text, since the chooser
    // may write the same path differently from the folder listing.
    for (int row = 0; row < lbLayoutFiles->count(); ++row)
        if (QFileInfo(lbLayoutFiles->item(row)->data(Qt::UserRole).toString()) == QFileInfo(*file))
            lbLayoutFiles->setCurrentRow(row);
}

void TfrmSelect::LayoutClick(const QString& name)
{
    ChartDef.LayoutName = name.toStdString();
    const LayoutKeyReader value = layoutSectionReader(ChartDef.LayoutFile, ChartDef.LayoutName);
    lblLayoutDescription->setText(
        QString::fromStdString(value("Description").value_or(std::string(LayoutNoDescription))));
    btnApplyLayout->setEnabled(true);
    btnDeleteLayout->setEnabled(true);
}

// Everything that can fail is checked before the first change, so a layout that cannot be read, or
// names a report not in the list, leaves the form untouched. A report type of "None" is valid and
// keeps the current report.
void TfrmSelect::btnApplyLayoutClick()
{
    const std::optional<TLayoutReport> layout = ReadLayoutReport(ChartDef.LayoutFile, ChartDef.LayoutName);
    const QList<QListWidgetItem*> report =
        layout ? lbReports->findItems(QString::fromStdString(layout->ReportType), Qt::MatchFixedString)
               : QList<QListWidgetItem*>{};
    if (!layout || (layout->ReportType != "None" && report.isEmpty())) {
        ui::messageBox(ui::MessageKind::Information, QStringLiteral("Unable to open layout file."));
        return;
    }
    lblUsingLayout->setText(QString::fromStdString(ChartDef.LayoutName));
    btnClearLayout->setEnabled(true);
    btnDeleteLayout->setEnabled(false);
    ChartDef.LayoutApplied = false; // the report's own steps below must not clear it
    // The report goes first because ReportClick resets the series count, library and overlay
    // measure. The layout's own values, written further down, would otherwise be lost.
    if (!report.isEmpty()) {
        lbReports->setCurrentItem(report.front());
        ReportClick(report.front()->data(Qt::UserRole).toInt(), false);
    }
    setShiftButtons(layout->Shift);
    ChartDef.StartQuarter = layout->StartInterval;
    ChartDef.EndQuarter = layout->EndInterval;
    showTimes();
    ChartDef.Weekdays = layout->Weekdays;
    for (size_t day = 0; day < btnDays.size(); ++day)
        btnDays[day]->setChecked(layout->Weekdays[day]);
    ChartDef.Continuous = layout->Continuous;
    // The box has to be set before showContinuous, which picks its text from the box and not from
    // ChartDef.
    cbContinuous->setChecked(layout->Continuous);
    showContinuous();
    // The style comes before the summary and the format, because StyleClick may change both to
    // suit the style.
    StyleClick(layout->ChartStyle);
    SummaryClick(layout->Summary);
    // A format below 1 has no button and FormatClick would ignore it, so it is stored directly and
    // the pressed button stays as it was.
    if (layout->RepFormat >= 1)
        FormatClick(layout->RepFormat);
    else
        ChartDef.Format = layout->RepFormat;
    ChartDef.Measures = layout->Measures;
    ChartDef.OverlayMeasure = layout->OverlayMeasure;
    ChartDef.UserTitle = layout->UserTitle;
    ChartDef.OverlayTitle = layout->OverlayTitle;
    ChartDef.Library = layout->Lib;
    // The layout's count is only a fallback: a count that ReportClick found from the report or the
    // current source takes precedence.
    if (ChartDef.SeriesCount == 0)
        ChartDef.SeriesCount = layout->Sets;
    // Set last, so that from here on a change of report, style, summary or format clears the
    // layout mark again.
    ChartDef.LayoutApplied = true;
}

// Removes only the mark and the selection. The settings the layout brought stay in ChartDef, so
// the user can start from a layout and then adjust it.
void TfrmSelect::btnClearLayoutClick()
{
    ChartDef.LayoutApplied = false;
    lbLayouts->clearSelection();
    lblUsingLayout->setText(QStringLiteral("None"));
    for (QPushButton* button : {btnApplyLayout, btnClearLayout, btnDeleteLayout})
        button->setEnabled(false);
}

void TfrmSelect::btnDeleteLayoutClick()
{
    const QPointer<TfrmSelect> self(this);
    const ui::ModalResult answer = ui::messageBox(ui::MessageKind::Confirmation,
                                                  QStringLiteral("Are you sure you want to delete layout\n\"%1\"?")
                                                      .arg(QString::fromStdString(ChartDef.LayoutName)),
                                                  {ui::ModalResult::Ok, ui::ModalResult::Cancel});
    if (!self || answer != ui::ModalResult::Ok)
        return;
    if (!platform::deleteProfileSection(ChartDef.LayoutFile, ChartDef.LayoutName)) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Unable to delete layout."));
        return;
    }
    btnApplyLayout->setEnabled(false);
    btnDeleteLayout->setEnabled(false);
    // Reading the file again shows which layouts are left; an empty list afterwards means the last
    // one was deleted, and the file itself is then removed.
    LayoutFileClick(QString::fromStdString(ChartDef.LayoutFile));
    if (lbLayouts->count() > 0)
        return;
    std::error_code error;
    // The stored name may differ in case from the name on disk, which matters on a case-sensitive
    // file system, so the real name is looked up before removing.
    const std::filesystem::path file =
        platform::findFileNoCase(std::filesystem::path(ChartDef.LayoutFile).parent_path(),
                                 std::filesystem::path(ChartDef.LayoutFile).filename().string());
    // With an error code the call does not throw; it returns false both on failure and when there
    // was no file to remove, and either gives the warning.
    if (!std::filesystem::remove(file, error))
        ui::messageBox(ui::MessageKind::Warning, QStringLiteral("Unable to delete layout file."));
    ListLayoutFiles();
}

} // namespace arkeo
