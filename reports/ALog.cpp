/*
 * Drives the activity log window: picks and checks a log file, reads its records in batches into
 * lvRecs, and shows the fields of a chosen record in lvFields. OpenFile must succeed before
 * anything can be read, since it sets m_log, the time limits, the record type list and the first
 * position. btnReadClick starts readBatch, which filters each record and lets endBatch decide
 * where the next batch begins. A batch processes window events as it goes, so other handlers here
 * can run in the middle of it. They share m_log with it and talk to it through StopRead, m_reading
 * and m_closeAfterRead.
 */
#include "reports/ALog.h"

#include "reports/ALogPrint.h"
#include "reports/Filter.h"
#include "reports/HelpContexts.h"
#include "reports/Main.h"
#include "reports/PluginState.h"
#include "reports/Settings.h"
#include "reports/TimeEntry.h"
#include "reports/actlog/ConversionError.h"
#include "reports/actlog/LogFileNameTime.h"
#include "reports/actlog/LogTime.h"
#include "reports/actlog/TALog.h"

#include "ui/DialogService.h"
#include "ui/FileChooser.h"
#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace arkeo {
namespace {

constexpr const char* LastRecText = "Last rec read: ";
// readBatch counts records read, not rows added, so a batch whose filters reject nearly everything
// still reaches its pauses.
constexpr int StatusEvery = 10; // records between status updates and event processing
// Event processing, a poll of the window system each time, costs more than reading ten records: after the first
// time it runs at most this often, which keeps "Stop read" as quick to answer as a frame of the screen.
constexpr std::chrono::milliseconds PauseEvery{20};

//! What a row of lvRecs keeps: the position of the record's body part.
struct RecordRowData : ui::ItemData
{
    explicit RecordRowData(int64_t position) : position(position) {}
    int64_t position;
};

// Definition 0 is the header every record has, so these values belong to whichever record the log
// read last.
QString headerValue(const actlog::TALog& log, int32_t index)
{
    return QString::fromStdString(log.FieldValue(0, index));
}

//! Whether the batch pauses for the status and the window messages now; the first time it always does.
bool pauseDue(std::optional<std::chrono::steady_clock::time_point>& last)
{
    const auto now = std::chrono::steady_clock::now();
    if (last && now - *last < PauseEvery)
        return false;
    last = now;
    return true;
}

void errorBox(const QString& text)
{
    ui::messageBox(ui::MessageKind::Error, text);
}

} // namespace

TfrmALog::TfrmALog(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmALog"));
    setWindowTitle(QStringLiteral("Activity Log Browser"));
    buildControls();
}

// Qt deletes child widgets in the base class destructor, when m_log and Filters are already
// destroyed, so leaving the dialogs to it would be too late.
TfrmALog::~TfrmALog()
{
    // An open filter dialog works on this window's log and lists: it goes before they do.
    qDeleteAll(findChildren<TfrmFilter*>(Qt::FindDirectChildrenOnly));
}

void TfrmALog::buildControls()
{
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    auto* ids = new QGridLayout;
    lblSysId = new QLabel(QStringLiteral("(none)"), left);
    lblVersion = new QLabel(QStringLiteral("(none)"), left);
    ids->addWidget(new QLabel(QStringLiteral("System Id:"), left), 0, 0);
    ids->addWidget(lblSysId, 0, 1);
    ids->addWidget(new QLabel(QStringLiteral("Log version:"), left), 1, 0);
    ids->addWidget(lblVersion, 1, 1);
    edStartTime = new QLineEdit(left);
    edStartTime->setToolTip(QStringLiteral("Starting date and time as mm/dd/yy hh:mm:ss a/p"));
    edEndTime = new QLineEdit(left);
    edEndTime->setToolTip(QStringLiteral("Ending date and time formated as mm/dd/yy hh:mm:ss a/p"));
    ids->addWidget(new QLabel(QStringLiteral("From:"), left), 2, 0);
    ids->addWidget(edStartTime, 2, 1);
    ids->addWidget(new QLabel(QStringLiteral("To:"), left), 3, 0);
    ids->addWidget(edEndTime, 3, 1);
    leftLayout->addLayout(ids);
    leftLayout->addWidget(new QLabel(QStringLiteral("Show records of type:"), left));
    cbRecFilter = new QListWidget(left);
    cbRecFilter->setToolTip(QStringLiteral("Check or uncheck a record type"));
    leftLayout->addWidget(cbRecFilter, 1);
    auto* checks = new QHBoxLayout;
    btnCheck = new QPushButton(QStringLiteral("Check all"), left);
    btnCheck->setToolTip(QStringLiteral("Check all record types."));
    btnUncheck = new QPushButton(QStringLiteral("Uncheck all"), left);
    btnUncheck->setToolTip(QStringLiteral("Uncheck all record types."));
    checks->addWidget(btnCheck);
    checks->addWidget(btnUncheck);
    leftLayout->addLayout(checks);
    btnFilter = new QPushButton(QStringLiteral("Filter ..."), left);
    leftLayout->addWidget(btnFilter);
    rgReadFrom = new QGroupBox(QStringLiteral("Start reading from"), left);
    rgReadFromItems = new QButtonGroup(rgReadFrom);
    auto* radios = new QVBoxLayout(rgReadFrom);
    int id = 0;
    // The button ids run 0, 1, 2 in this order and must equal the values of ReadFrom, because
    // readFrom and setReadFrom cast between the two.
    for (const char* item : {"the beginning", "the last record read", "the current selection"}) {
        auto* radio = new QRadioButton(QString::fromLatin1(item), rgReadFrom);
        rgReadFromItems->addButton(radio, id++);
        radios->addWidget(radio);
    }
    // One button is checked from the start and the group is exclusive, so checkedId gives readFrom
    // a real choice and not -1.
    setReadFrom(ReadFrom::Beginning);
    leftLayout->addWidget(rgReadFrom);
    btnRead = new QPushButton(QStringLiteral("Start read"), left);
    btnRead->setToolTip(QStringLiteral("Read the next set of records from the activity log."));
    // Stays disabled until OpenFile has accepted a log.
    btnRead->setEnabled(false);
    leftLayout->addWidget(btnRead);

    lvRecs = new ui::TListView(this);
    lvRecs->addColumn(QStringLiteral("Log Time"), 130);
    lvRecs->addColumn(QStringLiteral("Rec"), 35);
    lvRecs->addColumn(QStringLiteral("Account"), 120);
    lvRecs->setGridLines(true);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    lvFields = new ui::TListView(right);
    lvFields->addColumn(QStringLiteral("Field Name"), 100);
    lvFields->addColumn(QStringLiteral("Field Value"), 160);
    memField = new QPlainTextEdit(right);
    memField->setReadOnly(true);
    memField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rightLayout->addWidget(lvFields, 2);
    rightLayout->addWidget(memField, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(lvRecs);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    ui::connect(btnRead, &QPushButton::clicked, this, &TfrmALog::btnReadClick);
    ui::connect(btnCheck, &QPushButton::clicked, this, &TfrmALog::btnCheckClick);
    ui::connect(btnUncheck, &QPushButton::clicked, this, &TfrmALog::btnUncheckClick);
    ui::connect(btnFilter, &QPushButton::clicked, this, &TfrmALog::btnFilterClick);
    // editingFinished comes on Return as well as when the focus leaves the field, so the handlers
    // must cope with text that has not changed.
    ui::connect(edStartTime, &QLineEdit::editingFinished, this, &TfrmALog::edStartTimeExit);
    ui::connect(edEndTime, &QLineEdit::editingFinished, this, &TfrmALog::edEndTimeExit);
    lvRecs->OnSelectItem = [this] { lvRecsSelectItem(); };
    lvFields->OnSelectItem = [this] { lvFieldsSelectItem(); };
    setHelpContexts();
}

void TfrmALog::setHelpContexts()
{
    arkeo::setHelpContexts({{btnRead, 1001},
                            {rgReadFrom, 1002},
                            {btnCheck, 1005},
                            {btnUncheck, 1006},
                            {cbRecFilter, 1007},
                            {edStartTime, 1008},
                            {edEndTime, 1009},
                            {lvRecs, 1010},
                            {lvFields, 1011},
                            {memField, 1012},
                            {btnFilter, 632}});
}

// The geometry is set only when it differs from the panel's, so a call that finds the window in
// place causes no further resize.
void TfrmALog::FormResize()
{
    // The window and its panes fill the work panel.
    if (QWidget* area = parentWidget(); area && geometry() != area->rect())
        setGeometry(area->rect());
}

bool TfrmALog::Setup(TfrmMain& main)
{
    TWorkingWindow::Setup(main);
    return OpenLog(main);
}

bool TfrmALog::OpenLog(TfrmMain& main)
{
    // Set first so that each early return below leaves it true; OpenFile alone clears it, as its
    // last step.
    OpenFailed = true;
    MaxRecsPerRead = DefaultRecsPerRead;
    // Events run while the chooser is open, and this window or the main window may be destroyed by
    // them. Both pointers are tested before any member or the registry is touched.
    const QPointer<TfrmALog> self(this);
    const QPointer<TfrmMain> owner(&main);
    ui::FileRequest request;
    request.folder = QString::fromStdString(pluginState().Current.LogFilePath);
    request.filter = QStringLiteral("Activity log files (*.log)|*.log");
    const std::optional<QString> chosen = ui::chooseFile(this, request);
    if (!self || !owner || !chosen)
        return false;

    if (!OpenFile(*chosen))
        return false;
    // Reached only for a file that was accepted, so a rejected or cancelled choice does not change
    // the remembered folder.
    SaveLastLogDir(main.registry(), pluginState().Current, chosen->toStdString());
    return true;
}

// Checks the file through a local log object and moves it into m_log only after the type count,
// first time, name stamp and both conversions have passed. A rejected file therefore leaves m_log
// and the read positions as they were.
bool TfrmALog::OpenFile(const QString& file)
{
    auto log = std::make_unique<actlog::TALog>(file.toStdString());
    const QString invalid = QStringLiteral("The selected file is not a valid Arkelon Activity Log file.");
    if (log->TypeCount() == 0) {
        errorBox(invalid);
        return false;
    }
    // Without a dated first record or a stamped name there are no limits for From and To.
    const QString first = QString::fromStdString(log->FirstTime());
    if (first.isEmpty() || first == QStringLiteral("none")) {
        errorBox(invalid + QStringLiteral("\nIt holds no dated record."));
        return false;
    }
    const QString end = actlog::LogFileNameTime(QFileInfo(file).fileName());
    if (end == QLatin1String(actlog::InvalidLogFileNameText)) {
        errorBox(invalid + QStringLiteral("\nIts name carries no time stamp."));
        return false;
    }
    try {
        edStartTime->setText(actlog::LogTimeToDisplay(first));
        // Parsed back from the text just shown, so StartTime equals what the user sees and carries
        // no precision that the display drops.
        StartTime = FileStart = actlog::DisplayToDateTime(edStartTime->text());
        EndTime = FileEnd = actlog::DisplayToDateTime(end);
        edEndTime->setText(actlog::DateTimeToDisplay(EndTime));
    } catch (const actlog::ConversionError& error) {
        errorBox(invalid + QLatin1Char('\n') + QString::fromUtf8(error.what()));
        return false;
    }

    m_log = std::move(log);
    btnRead->setEnabled(true);
    // The position at which the log stands after the checks counts as the first record, and both
    // "the beginning" and "the last record read" start there.
    FirstRecPos = LastReadPos = m_log->CurrentPos();
    SelectedPos.reset();
    StatusText.clear();
    lblVersion->setText(QString::fromStdString(m_log->Version()));
    // Types are numbered from 1 and added in order, so type n sits in row n - 1; typeChecked
    // relies on this. The number in brackets is only for display, while the user data keeps n for
    // the filter dialog.
    for (int32_t n = 1; n <= m_log->TypeCount(); ++n) {
        auto* item = new QListWidgetItem(QString::fromStdString(m_log->TypeName(n)) + QStringLiteral(" (") +
                                             QString::number(m_log->TypeNumber(n)) + QLatin1Char(')'),
                                         cbRecFilter);
        item->setData(Qt::UserRole, n);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    lblSysId->setText(QString::fromStdString(m_log->SystemId()));
    OpenFailed = false;
    return true;
}

ReadFrom TfrmALog::readFrom() const
{
    return ReadFrom(rgReadFromItems->checkedId());
}

void TfrmALog::setReadFrom(ReadFrom choice)
{
    rgReadFromItems->button(int(choice))->setChecked(true);
}

// Types outside 1 to the row count are refused, which covers the header's 0 and any number in a
// damaged record that has no row. Type 3 looks at row 2. The check state is read live, so a change
// made during a pause counts for the records still to come.
bool TfrmALog::typeChecked(int32_t type) const
{
    if (type < 1 || type > cbRecFilter->count())
        return false;
    return cbRecFilter->item(type - 1)->checkState() == Qt::Checked;
}

bool TfrmALog::RecordPasses(int32_t type) const
{
    return m_log && arkeo::RecordPasses(Filters, type, *m_log);
}

// Start and stop share this button. A click that arrives while a batch processes events only
// raises StopRead and returns, so batches do not nest.
void TfrmALog::btnReadClick()
{
    if (m_reading) {
        StopRead = true;
        return;
    }
    if (!m_log)
        return;
    // Equal times are allowed and select the records of that one moment.
    if (StartTime > EndTime) {
        errorBox(QStringLiteral("The starting date/time cannot be later than the\nending date/time."));
        return;
    }
    const ReadFrom choice = readFrom();
    if (choice == ReadFrom::Selection && !SelectedPos) {
        errorBox(QStringLiteral("No activity log record is selected."));
        return;
    }
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    btnRead->setText(QStringLiteral("Stop read"));
    // Clearing the rows does not lose the selection start, because SelectedPos is a file position
    // of its own and not tied to a row.
    lvRecs->clear();
    lvFields->clear();
    memField->clear();
    // Still true from the last batch if the user or the To time ended it; without the reset the
    // loop would not run at all.
    StopRead = false;
    const int64_t start = choice == ReadFrom::Beginning  ? FirstRecPos
                          : choice == ReadFrom::LastRead ? LastReadPos
                                                         : *SelectedPos;
    // Must be set before the batch runs, as btnReadClick and FormClose use it to tell whether one
    // is on the stack.
    m_reading = true;
    // False means the window was destroyed during the batch, so not even m_closeAfterRead may be
    // read after it.
    if (!readBatch(start))
        return;
    // FormClose was called during the batch and left the freeing to this point, where readBatch no
    // longer uses the window.
    if (m_closeAfterRead)
        deleteLater();
}

// Reads from position until MaxRecsPerRead rows are added, the log ends, a record is later than
// To, a value cannot be converted or StopRead is set. Rejected records do not count: if one record
// in five passes, 200 rows take about 1000 reads. Each exit but the one for a destroyed window
// goes through endBatch, which restores the button and the cursor.
bool TfrmALog::readBatch(int64_t position)
{
    const QPointer<TfrmALog> self(this);
    int added = 0;
    int64_t read = 0;
    int64_t next = position;
    std::string lastTime;
    bool anyRead = false;
    std::optional<std::chrono::steady_clock::time_point> lastPause;
    // From and To as sort keys, taken again after each pause, where the user may have changed them.
    int64_t from = actlog::DateTimeSortKey(StartTime);
    int64_t to = actlog::DateTimeSortKey(EndTime);
    // The end test needs the log at the start position. If that is already the end, the loop is
    // skipped and endBatch sets the choice back to the beginning.
    m_log->SeekTo(next);
    bool atEnd = m_log->AtEnd();
    while (!atEnd && added < MaxRecsPerRead && !StopRead) {
        m_log->SeekTo(next);
        const int64_t recordStart = next;
        try {
            const actlog::TALog::DataRecord record = m_log->ReadDataRecord();
            next = m_log->CurrentPos();
            // lastTime keeps its own copy because the status text still needs it after the loop.
            lastTime.assign(m_log->FieldValueView(0, 4));
            anyRead = true;
            const int64_t time = actlog::LogTimeSortKey(lastTime);
            // The first record later than To ends the batch, which takes the log to be in time
            // order. A record at exactly To is still shown.
            if (time > to) {
                // bodyRead is tested before RecordPasses because the filters may look at body
                // fields, and those hold this record's values only once its body has been read.
                StopRead = true;
            } else if (time >= from && record.bodyRead && typeChecked(record.type) && RecordPasses(record.type)) {
                AddRecordRow();
                ++added;
            }
        } catch (const actlog::ConversionError& error) {
            // Taken before the message box opens, since a record shown while the box is up moves
            // the log.
            next = m_log->CurrentPos();
            errorBox(QStringLiteral("The record at file position %1 cannot be read:\n%2")
                         .arg(recordStart)
                         .arg(QString::fromUtf8(error.what())));
            if (!self)
                return false;
            // Puts the log back before AtEnd is asked, or the answer would be for wherever the
            // user's clicks left it.
            m_log->SeekTo(next);
            endBatch(m_log->AtEnd(), next);
            return true;
        }
        m_log->SeekTo(next);
        atEnd = m_log->AtEnd();
        // The count is tested first, so the clock is asked once in ten records and not for each
        // one.
        if (++read % StatusEvery == 0 && pauseDue(lastPause)) {
            if (TfrmMain* owner = main())
                owner->setPanelText(0, QLatin1String(LastRecText) + QString::fromStdString(lastTime));
            // Stop, close, a new time, a check box or a row click can all be handled inside this
            // call, so no state from before it may be trusted except the locals.
            QApplication::processEvents();
            if (!self)
                return false;
            m_log->SeekTo(next);
            from = actlog::DateTimeSortKey(StartTime);
            to = actlog::DateTimeSortKey(EndTime);
        }
    }
    if (anyRead)
        StatusText = QLatin1String(LastRecText) + QString::fromStdString(lastTime);
    endBatch(atEnd, next);
    return true;
}

// Sets up the next read. At the end of the log both the choice and LastReadPos go back to the
// first record; otherwise the next click carries on at next.
void TfrmALog::endBatch(bool atEnd, int64_t next)
{
    showStatus();
    if (atEnd) {
        setReadFrom(ReadFrom::Beginning);
        LastReadPos = FirstRecPos;
    } else {
        setReadFrom(ReadFrom::LastRead);
        LastReadPos = next;
    }
    btnRead->setText(QStringLiteral("Start read"));
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    m_reading = false;
}

// Needs the log to hold the record just read. The time is converted before the row is added, so a
// conversion that throws leaves no half-filled row.
void TfrmALog::AddRecordRow()
{
    ui::TListItem* row = lvRecs->add(actlog::LogTimeToDisplay(headerValue(*m_log, 4)));
    // The first two values fill the Rec and Account columns. Header fields 3, 5 and 6 have no
    // column and are stored for lvRecsSelectItem, which depends on this order.
    for (int32_t index : {0, 2, 3, 5, 6})
        row->addSubItem(headerValue(*m_log, index));
    row->setData(std::make_unique<RecordRowData>(m_log->ReadEnd(0)));
}

// Reads only the body again, from the position stored in the row, and rebuilds the header part
// from the row's own texts. It may run during a batch, which is why readBatch seeks before each
// read.
void TfrmALog::lvRecsSelectItem()
{
    ui::TListItem* row = lvRecs->selected();
    if (!row || !m_log)
        return;
    // The cast holds because AddRecordRow is the one place that adds rows to lvRecs, and it gives
    // each of them a RecordRowData.
    const auto* data = static_cast<const RecordRowData*>(row->Data());
    const int32_t type = row->SubItem(0).toInt();
    m_log->SeekTo(data->position);
    m_log->ReadRecord(type);
    lvFields->clear();
    memField->clear();
    AddFieldRows(0);
    // The header values of the row itself: the log's header holds those of the record read last.
    const QStringList kept = {
        row->SubItem(0), lblSysId->text(), row->SubItem(1), row->SubItem(2), actlog::DisplayToLogTime(row->Caption()),
        row->SubItem(3), row->SubItem(4)};
    for (int i = 0; i < int(kept.size()) && i < lvFields->count(); ++i)
        lvFields->item(i)->setSubItem(0, kept[i]);
    // An empty row separates the header fields from the body fields.
    lvFields->add();
    AddFieldRows(type);
    // The end of the body just read, so a read from the current selection begins with the record
    // after the one shown.
    SelectedPos = m_log->ReadEnd(type);
}

void TfrmALog::AddFieldRows(int32_t definition)
{
    for (int32_t i = 0; i < m_log->FieldCount(definition); ++i) {
        ui::TListItem* row = lvFields->add(QString::fromStdString(m_log->FieldName(definition, i)));
        row->addSubItem(QString::fromStdString(m_log->FieldValue(definition, i)));
    }
}

void TfrmALog::lvFieldsSelectItem()
{
    const ui::TListItem* row = lvFields->selected();
    if (!row)
        return;
    memField->setPlainText(row->Caption() + QStringLiteral(" field content...\n") + row->SubItem(0));
}

void TfrmALog::edStartTimeExit()
{
    timeEntryExit(edStartTime, StartTime, "From", FileStart, FileEnd);
}

void TfrmALog::edEndTimeExit()
{
    timeEntryExit(edEndTime, EndTime, "To", FileStart, FileEnd);
}

void TfrmALog::btnCheckClick()
{
    for (int i = 0; i < cbRecFilter->count(); ++i)
        cbRecFilter->item(i)->setCheckState(Qt::Checked);
}

void TfrmALog::btnUncheckClick()
{
    for (int i = 0; i < cbRecFilter->count(); ++i)
        cbRecFilter->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmALog::btnFilterClick()
{
    if (!m_log)
        return;
    std::vector<FilterEntry> checked;
    for (int i = 0; i < cbRecFilter->count(); ++i)
        if (cbRecFilter->item(i)->checkState() == Qt::Checked)
            checked.push_back({cbRecFilter->item(i)->text(), cbRecFilter->item(i)->data(Qt::UserRole).toInt()});
    // The dialog runs its own events and this window may be destroyed under it, taking the dialog
    // along. After ShowModal only the local pointer is used, which is null in that case.
    const QPointer<TfrmFilter> dialog = new TfrmFilter(this, *m_log, Filters, checked, FileStart, FileEnd);
    dialog->ShowModal();
    delete dialog.data(); // gone already when this window went meanwhile
}

void TfrmALog::showStatus()
{
    if (TfrmMain* owner = main())
        owner->setPanelText(0, StatusText);
}

// Puts this window's own last status back into the main window's panel when it becomes active.
void TfrmALog::FormActivate()
{
    if (QWidget* area = parentWidget())
        setGeometry(area->rect());
    showStatus();
}

void TfrmALog::PrintRecord()
{
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    if (TfrmMain* owner = main())
        PrintWindow(owner->printer());
}

void TfrmALog::PrintWindow(QPrinter& printer)
{
    // Prints from the list and not from the log, so the header values are those of the chosen row
    // even if a batch has read on since.
    printRecordReport(printer, *lvFields);
}

// The base class decides first and its action is overridden only during a batch. Freeing the
// window then would destroy it under readBatch, so it is hidden, the batch is told to stop and
// btnReadClick deletes it afterwards.
void TfrmALog::FormClose(ui::CloseAction& action)
{
    TWorkingWindow::FormClose(action);
    if (m_reading) {
        // The batch frees the window once it has returned.
        StopRead = true;
        m_closeAfterRead = true;
        hide();
        action = ui::CloseAction::None;
    }
}

} // namespace arkeo
