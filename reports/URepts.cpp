/*
 * Runs one activity-log report in a window: Setup takes the choices from the wizard, Generate
 * reads the log files into m_list, and the list is then sorted, exported, printed or graphed.
 * Reading happens on the GUI thread and handles events between steps, so the user can cancel or
 * close the window meanwhile. Busy marks that time and turns the other commands away. Because
 * dialogs and event handling can also destroy the window, methods hold a QPointer to it and test
 * that before they touch a member again.
 */
#include "reports/URepts.h"

#include "reports/AlogChartSel.h"
#include "reports/AlogGenerator.h"
#include "reports/AlogProgress.h"
#include "reports/AlogReportList.h"
#include "reports/Chart.h"
#include "reports/Main.h"
#include "reports/PluginState.h"
#include "reports/ReportListModel.h"
#include "reports/UReptsPrint.h"
#include "reports/USelect.h"
#include "reports/actlog/ConversionError.h"
#include "reports/actlog/LogTime.h"

#include "platform/AtomicWrite.h"
#include "ui/DialogService.h"
#include "ui/FileChooser.h"
#include "ui/Handlers.h"
#include "ui/Report.h"
#include "ui/Screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace arkeo {
namespace {

// 62 points pass without a question; the warning in GraphReport starts at 63.
constexpr int MaxGraphPoints = 62;
constexpr int WidthMargin = 25;

//! The hourglass while it lives; the normal cursor again on every way out.
class HourGlass
{
public:
    // The earlier cursor is not remembered, so a nested HourGlass would end the outer one's cursor
    // too.
    HourGlass() { ui::Screen::instance().setCursor(ui::Cursor::HourGlass); }
    ~HourGlass() { ui::Screen::instance().setCursor(ui::Cursor::Default); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

} // namespace

//! The progress dialog over the generation: made when the reading starts, gone when it ends. A click on its
//! "Cancel", closing the window or the window's end stops the reading.
class TfrmURepts::Progress final : public TGenerationProgress
{
public:
    // The window is held by a QPointer because the events handled during the reading may destroy
    // it; each callback tests it first.
    explicit Progress(TfrmURepts& window) : m_window(&window) {}
    // Covers a generation that ends by an exception. A second finished() does no harm: the
    // QPointer is null after the first delete, and deleting null does nothing.
    ~Progress() override { finished(); }

    void started() override
    {
        if (!m_window)
            return;
        m_window->m_progress = new TfrmProgress(m_window);
        m_window->m_progress->show();
    }
    void fileOpened(const QString& name, int64_t size) override
    {
        if (m_window) {
            // Counts the files opened so far; Setup sets it back to 0.
            ++m_window->FileIndex;
            if (m_window->m_progress)
                m_window->m_progress->showFile(name, size);
        }
        // Lets the dialog paint and its "Cancel" be clicked. The window may be gone when this
        // returns, so no member is used after it.
        QApplication::processEvents();
    }
    bool keepGoing(int64_t position) override
    {
        if (m_window && m_window->m_progress)
            m_window->m_progress->showPosition(position);
        QApplication::processEvents();
        // Evaluated after the events, since these are what can change the answer. Reading stops
        // when the window is gone, a close is waiting, the progress dialog has been destroyed or
        // "Cancel" was clicked.
        return m_window && !m_window->m_closeAfterGenerate && m_window->m_progress && !m_window->m_progress->Cancelled;
    }
    void finished() override
    {
        if (m_window)
            delete m_window->m_progress.data();
    }

private:
    QPointer<TfrmURepts> m_window;
};

// The list is shared: the model, a running generation and the charts made from it hold it too, so
// it can outlive this window.
TfrmURepts::TfrmURepts(QWidget* workArea) : TWorkingWindow(workArea), m_list(std::make_shared<TReportList>())
{
    setObjectName(QStringLiteral("frmURepts"));
    setWindowTitle(QStringLiteral("Activity Log Reports"));
    buildControls();
}

TfrmURepts::~TfrmURepts()
{
    // Should a generation still be running, its next keepGoing finds no dialog or no window and
    // ends the reading.
    delete m_progress.data();
}

void TfrmURepts::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lvReport = new QTableView(this);
    lvReport->setObjectName(QStringLiteral("lvReport"));
    m_model = new TReportListModel(m_list, lvReport);
    lvReport->setModel(m_model);
    lvReport->setShowGrid(true);
    lvReport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvReport->verticalHeader()->hide();
    lvReport->verticalHeader()->setDefaultSectionSize(lvReport->fontMetrics().height() + 4);
    lvReport->horizontalHeader()->setSectionsClickable(true);
    lvReport->horizontalHeader()->setHighlightSections(false);
    lvReport->setWordWrap(false);
    layout->addWidget(lvReport);
    puReport = new QMenu(this);
    mnuGraph = puReport->addAction(QStringLiteral("Graph ..."));
    mnuGraph->setObjectName(QStringLiteral("mnuGraph"));
    lvReport->setContextMenuPolicy(Qt::CustomContextMenu);
    // The place arrives in viewport coordinates, so it is the viewport that maps it to the screen;
    // mapping by the table itself would be off by the header's height.
    ui::connect(lvReport, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& place) { puReport->popup(lvReport->viewport()->mapToGlobal(place)); });
    ui::connect(mnuGraph, &QAction::triggered, this, &TfrmURepts::GraphReport);
    ui::connect(lvReport->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmURepts::lvReportColumnClick);
    // Connected after setModel, which gives the view a new selection model; an earlier connection
    // would be to the old one.
    ui::connect(lvReport->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { syncSelection(); });
}

bool TfrmURepts::Setup(TfrmMain& main)
{
    TWorkingWindow::Setup(main);
    // Assumed until the end, so that each early return leaves the window marked as not set up.
    SetupFailed = true;
    const QPointer<TfrmURepts> self(this);
    const QPointer<TfrmUSelect> wizard =
        new TfrmUSelect(this, QString::fromStdString(pluginState().Current.LogFilePath), &main);
    const ui::ModalResult result = wizard->ShowModal();
    // The modal loop can destroy this window, the wizard or both. Without self no member may be
    // touched; deleting the wizard through its QPointer is right in either case, as it is null
    // when already gone.
    if (!self || !wizard) {
        delete wizard.data();
        return false;
    }
    if (result != ui::ModalResult::Ok) {
        delete wizard.data();
        return false;
    }
    FileIndex = 0;
    // Everything the report needs is copied before the wizard is deleted; Generate and the output
    // commands work from these copies.
    LogFiles = wizard->LogFiles;
    Rules = wizard->Rules;
    Definition = wizard->definitionLines();
    FromText = wizard->fromText();
    ToText = wizard->toText();
    StartTime = wizard->StartTime;
    EndTime = wizard->EndTime;
    ReportNo = wizard->ReportNo;
    Table = reportTable(ReportNo);
    setWindowTitle(reportName(ReportNo));
    delete wizard.data();
    // A report number without a table also counts as a failed setup, and Generate then does
    // nothing.
    SetupFailed = Table == nullptr;
    return !SetupFailed;
}

void TfrmURepts::Generate()
{
    if (!Table || Busy)
        return;
    const QPointer<TfrmURepts> self(this);
    const std::shared_ptr<TReportList> list = m_list; // stays while the generation runs, whatever the window does
    std::optional<actlog::ConversionError> failure;
    TAlogGenerator::Outcome outcome = TAlogGenerator::Outcome::Done;
    // Set before the first event can be handled: a second Generate, a column click or an export
    // would otherwise work on the list while it is being filled.
    Busy = true;
    {
        // The inner block fixes the order of the end: generator and feed go before the progress
        // object they report to, and the normal cursor is back before a message box can open.
        const HourGlass hourGlass;
        Progress progress(*this);
        TRecordFeed feed(LogFiles, progress);
        TAlogGenerator generator(*Table, Rules, actlog::DateTimeSortKey(StartTime), actlog::DateTimeSortKey(EndTime));
        try {
            outcome = generator.Run(feed, *list);
        } catch (const actlog::ConversionError& error) {
            // Kept for later, so that Busy is cleared and the view refreshed before the error
            // leaves this method.
            failure = error;
        }
    }
    // The window was destroyed during the reading. The local list kept the rows alive for the
    // generator, and nothing else here may be used.
    if (!self)
        return;
    Busy = false;
    // The generator filled the list directly, so the model has to be told before the widths are
    // applied.
    m_model->refresh();
    ApplyWidths();
    if (m_closeAfterGenerate) {
        // Works only because Busy is already false; FormClose would otherwise put the close off
        // again. A failure or error held above is not shown in this case.
        close();
        return;
    }
    if (outcome == TAlogGenerator::Outcome::NewFailed)
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Failed \"New\" in Distribution Report."));
    if (failure)
        throw *failure;
}

void TfrmURepts::ApplyWidths()
{
    const QFontMetrics metrics = lvReport->fontMetrics();
    const QFontMetrics header = lvReport->horizontalHeader()->fontMetrics();
    for (size_t c = 0; c < m_list->Columns.size(); ++c) {
        TReportColumn& column = m_list->Columns[c];
        // The longest text stands for the widest: measuring every cell of 10^5 rows costs more than it tells.
        QString longest;
        // Length is counted in characters, and the first of equally long texts is kept. value()
        // gives an empty text for a row with fewer cells, so the direct index below is reached
        // only for a cell that exists.
        for (const TReportRow& row : m_list->Rows)
            if (row.Cells.value(qsizetype(c)).size() > longest.size())
                longest = row.Cells[qsizetype(c)];
        // A caption of 60 pixels over a longest cell of 80 gives a width of 80 + 25 = 105.
        column.Width =
            std::max(header.horizontalAdvance(column.Caption), metrics.horizontalAdvance(longest)) + WidthMargin;
        lvReport->setColumnWidth(int(c), column.Width);
    }
}

void TfrmURepts::lvReportColumnClick(int column)
{
    // The generator may still be adding rows to this list, so their order must not change now.
    if (Busy)
        return;
    m_list->columnClick(column);
    m_model->refresh();
}

void TfrmURepts::syncSelection()
{
    // The flags are rebuilt from the view: all are cleared first, then the selected rows are
    // marked. Row i of the view stands for Rows[i].
    for (TReportRow& row : m_list->Rows)
        row.Selected = false;
    // The view can still hold an index from a longer list, hence the test against the row count.
    for (const QModelIndex& index : lvReport->selectionModel()->selectedRows())
        if (index.row() < m_list->rowCount())
            m_list->Rows[size_t(index.row())].Selected = true;
}

void TfrmURepts::ExportReport()
{
    if (Busy)
        return;
    const QPointer<TfrmURepts> self(this);
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    request.folder = QString::fromStdString(pluginState().Current.LogFilePath);
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt");
    request.defaultExtension = QStringLiteral("txt");
    std::optional<QString> chosen = ui::chooseFile(this, request);
    // The file dialog runs its own event loop, so the window is tested before the list is used. No
    // choice and an empty name both mean there is nothing to export.
    if (!self || !chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // "June" becomes "June.txt", while a name with a suffix of its own, such as "June.csv", is
    // kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    const std::string text = m_list->exportText(windowTitle(), Definition);
    // An existing file of that name is replaced; a failure to write is reported with the path and
    // the system's text.
    const platform::Result<void> written =
        platform::writeFileAtomically(path.toStdString(), text, 0644, platform::ExistingFile::Replace);
    if (!written)
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Unable to export the report to %1.\n%2")
                                                   .arg(path, QString::fromStdString(written.error().text)));
}

void TfrmURepts::PrintReport()
{
    TfrmMain* frame = main();
    if (Busy || !frame)
        return;
    PrintWindow(frame->printer());
}

void TfrmURepts::PrintWindow(QPrinter& printer)
{
    if (Busy)
        return;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    std::vector<int> widths;
    // Taken from the view, not from the columns' Width, so that columns the user has dragged print
    // as they look on the screen.
    for (int c = 0; c < int(m_list->Columns.size()); ++c)
        widths.push_back(lvReport->columnWidth(c));
    ui::report::Report report = reportPrintout(*m_list, widths, lvReport->viewport()->width(), windowTitle(), FromText,
                                               ToText, Definition, QDateTime::currentDateTime());
    ui::report::preview(ui::report::layout(report), printer);
}

void TfrmURepts::GraphReport()
{
    if (Busy || !Table)
        return;
    const QPointer<TfrmURepts> self(this);
    // Brings the flags up to date before they are counted; the count decides both the warning and
    // the number of points.
    syncSelection();
    const int selected = m_list->selectedCount();
    const int rows = m_list->rowCount();
    // Without a selection all rows count: 5 selected of 200 raise no warning, but none selected of
    // 200 do.
    if (selected > MaxGraphPoints || (selected == 0 && rows > MaxGraphPoints)) {
        const ui::ModalResult answer = ui::messageBox(
            ui::MessageKind::Warning,
            QStringLiteral("Your data includes more than 62 points and may not\ngraph correctly. You can click "
                           "Cancel, select fewer\nthan 62 points and try again, or proceed."),
            {ui::ModalResult::Ok, ui::ModalResult::Cancel});
        if (!self || answer != ui::ModalResult::Ok)
            return;
    }
    std::vector<std::pair<QString, int>> numeric;
    // Column 0 is never offered as a measure. Each caption travels with its index in the table, so
    // the dialog's answer stays valid although other columns are left out.
    for (int c = 1; c <= Table->visibleColumns(); ++c)
        if (Table->Columns[size_t(c)].Kind == KindNumber)
            numeric.emplace_back(QString::fromStdString(Table->Columns[size_t(c)].Caption), c);
    const QPointer<TfrmAlogChartSel> dialog = new TfrmAlogChartSel(this, numeric, windowTitle(), selected);
    const ui::ModalResult result = dialog->ShowModal();
    // As in Setup, the dialog's loop may have destroyed either object, so both are tested before a
    // field is read.
    if (!self || !dialog || result != ui::ModalResult::Ok) {
        delete dialog.data();
        return;
    }
    TChartDef def;
    def.ReportNumber = ActivityLogGraphReport;
    def.Style = StyleActivityLogGraph;
    // The chart shares the list instead of copying it, which keeps the rows alive after this
    // window closes.
    def.ReportList = std::static_pointer_cast<const TReportList>(m_list);
    def.UserTitle = dialog->edAlogRepTitle->text().toStdString();
    const std::vector<int> measures = dialog->checkedColumns();
    // The slots start with the filler and the chosen columns overwrite the first ones. Choices
    // beyond MaxUserMeasures are dropped, and SeriesCount is limited in the same way so that it
    // matches the slots in use.
    def.Measures = TChartDef::filledMeasures();
    for (size_t i = 0; i < measures.size() && i < MaxUserMeasures; ++i)
        def.Measures[i] = measures[i];
    def.SeriesCount = int32_t(std::min(measures.size(), MaxUserMeasures));
    if (dialog->ckSelOnly->isChecked())
        def.PointCount = selected;
    else
        def.PointCount = rows >= 2 && m_list->Rows[size_t(rows - 2)].Cells.value(0).isEmpty() ? rows - 2 : rows;
    def.Format = dialog->Format;
    def.SourceName = dialog->edSysName->text().toStdString();
    def.OverlayMeasure = 0;
    def.SubTitle =
        (QStringLiteral("Activity log records from ") + FromText + QStringLiteral(" to ") + ToText).toStdString();
    // Deleted only now, since the title, measures, format and source name above are read from its
    // controls.
    delete dialog.data();
    ChartDef = def;

    TfrmMain* frame = main();
    if (!frame)
        return;
    // Showing and building the chart can let either object be destroyed, so both are watched and
    // tested before the frame is used again.
    const QPointer<TfrmMain> owner(frame);
    QPointer<TfrmChart> chart;
    try {
        chart = new TfrmChart(frame->Panel1);
        chart->Setup(*frame);
        chart->setGeometry(frame->Panel1->rect());
        // Must be set before BuildReport, which draws from it.
        chart->ChartDef = ChartDef;
        bool built = false;
        {
            const HourGlass hourGlass;
            chart->show();
            built = chart->BuildReport();
        }
        if (!owner || !chart)
            return;
        if (!built) {
            chart->close();
            return;
        }
        // The chart is numbered and announced only once it is built, so a failed one is closed
        // without having been registered.
        frame->NumberWindow(chart);
        // Both the interface and its callback may be absent; the chart then simply stays
        // unannounced.
        if (hgshared::THGInterface* intf = frame->Intf(); intf && intf->AddWorkingWindow)
            intf->AddWorkingWindow(chart);
        chart->setFocus();
        frame->UpdateActions();
    } catch (const std::exception&) {
        // An exception can come before or after the chart exists. A half-built chart is closed,
        // and the normal cursor is set before the message shows.
        if (chart)
            chart->close();
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Unable to create graph for Activity Log report."));
    }
}

void TfrmURepts::FormActivate()
{
    if (QWidget* area = parentWidget())
        setGeometry(area->rect());
    if (TfrmMain* frame = main())
        frame->UpdateActions();
}

void TfrmURepts::FormResize()
{
    // Keeps the window filling its work area. Comparing the sizes ends the recursion: setGeometry
    // causes another resize, which then finds them equal.
    if (QWidget* area = parentWidget(); area && size() != area->size())
        setGeometry(area->rect());
}

void TfrmURepts::FormClose(ui::CloseAction& action)
{
    // keepGoing sees the flag at its next call and returns false; Generate then clears Busy and
    // calls close() again, and that second pass reaches the base class.
    if (Busy) {
        // As "Cancel": the reading stops and the window goes once the generation has returned.
        m_closeAfterGenerate = true;
        action = ui::CloseAction::None;
        return;
    }
    TWorkingWindow::FormClose(action);
}

} // namespace arkeo
