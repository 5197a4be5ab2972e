/*
 * Runs a window that watches one storage manager live: Setup picks a data source from the
 * registry, resets charts and grid and opens a connection, SendViewerSignon then signs on over it,
 * and each message handed to ProcessMonitorText updates the readings, the grid and the charts. The
 * number in ConnNo ties these steps together: a value of 0 or less means there is nothing to send
 * on or to close. Message boxes and dialogs let events run while they are up, so the window can be
 * destroyed under its own methods; those that go on to use its members afterwards check a QPointer
 * first.
 */
#include "reports/QNActivity.h"

#include "reports/HelpContexts.h"
#include "reports/Main.h"
#include "reports/QNSelect.h"
#include "reports/Settings.h"

#include "platform/Registry.h"
#include "shell/shared/THGInterface.h"
#include "ui/ChartWidget.h"
#include "ui/DialogService.h"
#include "ui/Handlers.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include "reports/actlog/LogTime.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace arkeo {

namespace {

// The name field is the end of the record: 51 + 8 = 59, which is ViewerSignonSize. Moving the
// offset or widening the field without raising that size would make the copy run past the array.
constexpr size_t SignonNameOffset = 51;
constexpr size_t SignonNameField = 8;
constexpr size_t SignonActionOffset = 50;

// A value that cannot be read comes back as an empty string, so callers treat a missing value and
// a blank one alike.
std::string textValue(platform::Registry& registry, std::string_view key, std::string_view name)
{
    platform::Result<std::string> text = registry.readString(key, name);
    return text ? *text : std::string();
}

//! The data sources whose keys give a storage manager and a server address.
std::vector<std::string> usableDataSources(platform::Registry& registry)
{
    std::vector<std::string> names;
    for (const std::string& name : registry.subkeyNames(SystemsKey)) {
        const std::string key = dataSourceKey(name);
        if (!textValue(registry, key, "QNName").empty() && !textValue(registry, key, "ServerAddress").empty())
            names.push_back(name);
    }
    return names;
}

void showError(const QString& text)
{
    ui::messageBox(ui::MessageKind::Error, text);
}

} // namespace

// Expects a name of at most 7 characters if it is to arrive whole; Setup turns longer ones away
// before they get here.
std::array<uint8_t, ViewerSignonSize> viewerSignonRecord(std::string_view storageManager)
{
    // The zero fill matters: it supplies the NUL after the name and every field not set below.
    std::array<uint8_t, ViewerSignonSize> record{};
    record[0] = 1; // MT_SIGNON; sequence, form id, account and password stay 0
    record[SignonActionOffset] = 1;
    // One byte of the field is kept for the NUL. A name of 3 characters fills bytes 51 to 53 and
    // leaves 54 to 58 zero; one of 10 characters is cut to 7, filling 51 to 57, with byte 58 as
    // the NUL.
    const size_t length = std::min(storageManager.size(), SignonNameField - 1);
    std::memcpy(record.data() + SignonNameOffset, storageManager.data(), length);
    return record;
}

// The controls must be built before InitMeasures, which writes into the grid and into the labels
// of the bar chart. The readings have no user interface of their own and reach the user through
// the two callbacks set here.
TfrmQNActivity::TfrmQNActivity(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmQNActivity"));
    buildControls();
    InitMeasures();
    readings.OnMessage = [](const std::string& text) {
        ui::messageBox(ui::MessageKind::Plain, QString::fromStdString(text));
    };
    readings.OnLibraryQuestion = [this](const std::string& question, int32_t libraries, int32_t devices) {
        return askLibraries(question, libraries, devices);
    };
}

void TfrmQNActivity::buildControls()
{
    pnlCharts = new QWidget(this);
    GSGraph1 = new ui::ChartWidget(pnlCharts);
    GSGraph2 = new ui::ChartWidget(pnlCharts);
    GSGraph1->settings().graphType = 6;
    GSGraph2->settings().graphType = 3;
    // The measures' names and the trend's times stand upright under their points, so that long ones do not meet.
    GSGraph1->model().labelStyle = 1;
    GSGraph2->model().labelStyle = 1;
    for (ui::ChartWidget* chart : {GSGraph1, GSGraph2})
        chart->hide();

    pnlLowerLeft = new QWidget(this);
    lblUpdateTime = new QLabel(pnlLowerLeft);
    lblUpdateTime->setAlignment(Qt::AlignCenter);
    lblUpdateTime->setFrameShape(QFrame::Panel);
    lblUpdateTime->setFrameShadow(QFrame::Sunken);
    spLine = new QPushButton(QStringLiteral("Show Activity Trend"), pnlLowerLeft);
    spBar = new QPushButton(QStringLiteral("Show Activity Bar Graph"), pnlLowerLeft);
    btnApply = new QPushButton(QStringLiteral("Apply Changes"), pnlLowerLeft);
    btnApply->setToolTip(QStringLiteral("Select measures and click to begin trending."));
    for (QPushButton* button : {spLine, spBar, btnApply})
        button->setEnabled(false);

    // Row 0 holds the headings, so a measure's number is also its row number. The rest of the
    // class relies on this and converts between the two with a plain cast.
    sgMeasures = new QTableWidget(int(MeasureCount) + 1, 5, this);
    sgMeasures->horizontalHeader()->hide();
    sgMeasures->verticalHeader()->hide();
    sgMeasures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgMeasures->setSelectionMode(QAbstractItemView::SingleSelection);
    sgMeasures->verticalHeader()->setDefaultSectionSize(sgMeasures->fontMetrics().height() + 6);
    // As a child of the viewport the box shares the coordinates of the cells, so a cell's
    // rectangle can be used as its geometry unchanged.
    cbScales = new QComboBox(sgMeasures->viewport());
    // The texts are also the data: cbScalesChange removes the commas and converts what is left to
    // a number. A new entry must keep to digits, a decimal point and commas.
    for (const char* scale : {"0.0000001", "0.000001", "0.00001", "0.0001", "0.001", "0.01", "0.1", "1", "10", "100",
                              "1,000", "10,000", "100,000", "1,000,000"})
        cbScales->addItem(QString::fromLatin1(scale));
    cbScales->hide();
    setHelpContexts();

    ui::connect(sgMeasures, &QTableWidget::cellClicked, this, &TfrmQNActivity::sgMeasuresSelectCell);
    // The box is placed over one cell and does not move along with it, so any scrolling hides it
    // rather than leave it over another row.
    for (QScrollBar* bar : {sgMeasures->verticalScrollBar(), sgMeasures->horizontalScrollBar()})
        ui::connect(bar, &QScrollBar::valueChanged, this, [this] { cbScales->hide(); });
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so placing
    // the box over a cell does not change that cell's scale.
    ui::connect(cbScales, &QComboBox::activated, this, &TfrmQNActivity::cbScalesChange);
    ui::connect(btnApply, &QPushButton::clicked, this, &TfrmQNActivity::btnApplyClick);
    ui::connect(spLine, &QPushButton::clicked, this, &TfrmQNActivity::spLineClick);
    ui::connect(spBar, &QPushButton::clicked, this, &TfrmQNActivity::spBarClick);
}

void TfrmQNActivity::setHelpContexts()
{
    // The namespace has to be spelled out, because this member's name hides the free function it
    // calls.
    arkeo::setHelpContexts({{GSGraph1, 5},
                            {GSGraph2, 4},
                            {sgMeasures, 6},
                            {lblUpdateTime, 11},
                            {btnApply, 12},
                            {spBar, 13},
                            {spLine, 14},
                            {cbScales, 621}});
}

namespace {

// An existing item is reused, and a new one passes into the ownership of the table. Row and column
// must lie inside the grid.
void setCell(QTableWidget& grid, int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = grid.item(row, column))
        item->setText(text);
    else
        grid.setItem(row, column, new QTableWidgetItem(text));
}

QString number(double value)
{
    return QLocale().toString(value, 'g', 15);
}

QString percent(double value)
{
    return QLocale().toString(value, 'f', 1);
}

} // namespace

// Puts a fresh set of measures into the readings, so choices, scales and values set before are
// dropped. The grid is then filled from that set.
void TfrmQNActivity::InitMeasures()
{
    const QStringList heads = {QString(), QStringLiteral("Selected"), QStringLiteral("Scale"),
                               QStringLiteral("Current value"), QStringLiteral("Last value")};
    for (int column = 0; column < int(heads.size()); ++column)
        setCell(*sgMeasures, 0, column, heads[column]);
    readings.Measures = MonitorMeasures();
    for (size_t i = 1; i <= MeasureCount; ++i) {
        const MonitorMeasure& m = readings.measure(i);
        const int row = int(i);
        setCell(*sgMeasures, row, 0, QString::fromStdString(m.Name));
        // "N/A" is more than a display text: sgMeasuresSelectCell refuses to toggle such a cell,
        // and showReadings looks for this exact text to clear it.
        setCell(*sgMeasures, row, 1, i >= 10 && !readings.DriveMeasures ? QStringLiteral("N/A") : QString());
        setCell(*sgMeasures, row, 2, number(m.Scale));
        setCell(*sgMeasures, row, 3, number(m.Current));
        setCell(*sgMeasures, row, 4, number(m.Last));
        GSGraph2->model().setLabelText(row, QString::fromStdString(m.Name));
    }
}

void TfrmQNActivity::showReadings()
{
    for (size_t i = 1; i <= MeasureCount; ++i) {
        const MonitorMeasure& m = readings.measure(i);
        // Measures from 7 on are shown as percentages with one decimal, the earlier ones with up
        // to 15 significant digits.
        const bool inPercent = i >= 7;
        const int row = int(i);
        setCell(*sgMeasures, row, 3, inPercent ? percent(m.Current) : number(m.Current));
        setCell(*sgMeasures, row, 4, inPercent ? percent(m.Last) : number(m.Last));
        // Once drive measures are available their cells become selectable. Just the "N/A" text is
        // cleared, so a "Yes" from an earlier click survives each update.
        if (i >= 10 && readings.DriveMeasures && sgMeasures->item(row, 1)->text() == QStringLiteral("N/A"))
            setCell(*sgMeasures, row, 1, QString());
    }
    lblUpdateTime->setText(QLocale().toString(QDateTime::currentDateTime(), QLocale().dateFormat(QLocale::ShortFormat) +
                                                                                QLatin1Char(' ') +
                                                                                actlog::localeLongTimeFormat()));
}

// Called through the readings while they process a message. Any answer but Yes leaves both the
// registry and the members as they were.
bool TfrmQNActivity::askLibraries(const std::string& question, int32_t libraries, int32_t devices)
{
    const QPointer<TfrmQNActivity> self(this);
    const ui::ModalResult answer = ui::messageBox(ui::MessageKind::Confirmation, QString::fromStdString(question),
                                                  {ui::ModalResult::Yes, ui::ModalResult::No});
    // The window is tested before anything else, because main() and the members below may not be
    // touched once it has gone.
    if (!self || answer != ui::ModalResult::Yes)
        return false;
    TfrmMain* frame = main();
    if (!frame)
        return false;
    const std::string key = dataSourceKey(DataSourceName);
    frame->registry().writeDword(key, "Libraries", uint32_t(libraries));
    frame->registry().writeDword(key, "Devices", uint32_t(devices));
    Libraries = libraries;
    Devices = devices;
    return true;
}

// Returns true only with a connection number above 0. Every failure shows its own box first,
// except a cancelled choice, which ends silently. The sign-on is not sent from here;
// SendViewerSignon does that when the connection has come up.
bool TfrmQNActivity::Setup(TfrmMain& main)
{
    TWorkingWindow::Setup(main);
    platform::Registry& registry = main.registry();
    if (!registry.isOpen()) {
        showError(QStringLiteral("Unable to use registry."));
        return false;
    }
    const std::vector<std::string> sources = usableDataSources(registry);
    if (sources.empty()) {
        showError(QStringLiteral("No data sources are configured with a Arkelon system\nand HG server. Realtime "
                                 "monitoring is not possible."));
        return false;
    }
    // A single usable source is taken without asking. With several, the result has three meanings:
    // no value for a cancel, an empty string for OK without a selection, and otherwise the chosen
    // name.
    const std::optional<std::string> name = sources.size() == 1 ? sources.front() : chooseDataSource(sources);
    if (!name)
        return false; // cancelled, or the window went meanwhile
    if (name->empty()) {
        showError(QStringLiteral("No QN or Arkelon selected to provide data."));
        return false;
    }
    DataSourceName = *name;
    const std::string key = dataSourceKey(DataSourceName);
    const std::string address = textValue(registry, key, "ServerAddress");
    MonitorQN = textValue(registry, key, "QNName");
    // A count that cannot be read becomes 0. The readings get their own copy of both counts below.
    Libraries = int32_t(registry.readDword(key, "Libraries").valueOr(0));
    Devices = int32_t(registry.readDword(key, "Devices").valueOr(0));
    readings.Libraries = Libraries;
    readings.Devices = Devices;
    // An address that begins with a comma counts as blank too, since nothing stands before the
    // comma.
    if (address.empty() || address.front() == ',' || MonitorQN.empty()) {
        showError(QStringLiteral("One or more of the properties for data source ") +
                  QString::fromStdString(DataSourceName) +
                  QStringLiteral(" is blank.\nYou must complete the configuration of the data source before\n"
                                 "real-time monitoring is possible."));
        return false;
    }
    // The sign-on holds 7 characters and a NUL: a cut name would sign on to another storage manager.
    if (MonitorQN.size() > SignonNameField - 1) {
        showError(QStringLiteral("The Arkelon name of data source ") + QString::fromStdString(DataSourceName) +
                  QStringLiteral(" is longer than 7 characters."));
        return false;
    }
    // The title has to be set before initCharts, which copies it into both charts.
    setWindowTitle(QStringLiteral("Activity on ") + QString::fromStdString(DataSourceName));
    // The order of this reset matters. DriveMeasures goes to false first, so that InitMeasures
    // marks the drive rows "N/A". initCharts comes before InitMeasures, because it drops all
    // points with their labels and would wipe the measure names put on the bars.
    NoTrend = true;
    TrendList.clear();
    readings.DriveMeasures = false;
    initCharts();
    InitMeasures();
    LayoutGrid();
    hgshared::THGInterface* intf = main.Intf();
    // A missing interface or entry point gives 0 and so ends in the same error box as a refused
    // connection.
    ConnNo = intf && intf->NetConnect ? intf->NetConnect(&main, address) : 0;
    if (ConnNo <= 0) {
        showError(QStringLiteral("Error connecting to HG Server. Return code: ") + QString::number(ConnNo));
        return false;
    }
    return true;
}

// The dialog is a child of this window, so it is destroyed along with it if the window goes while
// the dialog is open.
std::optional<std::string> TfrmQNActivity::chooseDataSource(const std::vector<std::string>& names)
{
    const QPointer<TfrmQNActivity> self(this);
    const QPointer<TfrmQNSelect> dialog = new TfrmQNSelect(this);
    for (const std::string& name : names)
        dialog->lbSMs->addItem(QString::fromStdString(name));
    dialog->lbSMs->setCurrentRow(0);
    const ui::ModalResult result = dialog->ShowModal();
    if (!self || !dialog)
        return std::nullopt;
    // The selection is copied out before the dialog is deleted, as it is read from the dialog's
    // list.
    const std::string chosen = dialog->selectedName().toStdString();
    delete dialog.data();
    if (result != ui::ModalResult::Ok)
        return std::nullopt;
    return chosen;
}

// Does nothing when there is no frame, interface or connection. The test for a ConnNo above 0 also
// keeps a negative return code from being cast to an unsigned connection number.
void TfrmQNActivity::SendViewerSignon()
{
    TfrmMain* frame = main();
    hgshared::THGInterface* intf = frame ? frame->Intf() : nullptr;
    if (!intf || !intf->NetSend || ConnNo <= 0)
        return;
    const std::array<uint8_t, ViewerSignonSize> record = viewerSignonRecord(MonitorQN);
    intf->NetSend(uint16_t(ConnNo), record.data(), int32_t(record.size()));
}

void TfrmQNActivity::ProcessMonitorText(std::span<const uint8_t> message)
{
    // Each message is kept as its own copy, whether or not it changes the readings, and the list
    // is not trimmed here.
    monitorMessages.emplace_back(message.begin(), message.end());
    // Read into a copy: the window may go while one of its boxes is shown.
    const QPointer<TfrmQNActivity> self(this);
    MonitorReadings working = readings;
    const MonitorOutcome outcome = working.ProcessMonitorText(message);
    if (!self)
        return;
    // The copy is taken over whatever the outcome, so anything the readings gathered from this
    // message is still there for the next one. Just the display waits for Updated.
    readings = std::move(working);
    if (outcome == MonitorOutcome::Updated) {
        showReadings();
        UpdateCharts();
    }
}

TfrmQNActivity::~TfrmQNActivity()
{
    endConnection();
}

// May be called repeatedly: setting ConnNo to 0 makes a later call skip the disconnect. The
// destructor depends on this, as FormClose may already have ended the connection.
void TfrmQNActivity::endConnection()
{
    TfrmMain* frame = main();
    if (ConnNo > 0 && frame)
        if (hgshared::THGInterface* intf = frame->Intf(); intf && intf->NetDisconnect)
            intf->NetDisconnect(ConnNo);
    ConnNo = 0;
}

void TfrmQNActivity::FormClose(ui::CloseAction& action)
{
    endConnection();
    TWorkingWindow::FormClose(action);
}

} // namespace arkeo
