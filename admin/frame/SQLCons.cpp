/*
 * Runs the memo's SQL statements one at a time and lists their results. btnExecuteClick resets the
 * run and calls NextStatement, which assembles the statement at m_lineIndex, takes a fresh tag and
 * sends the request. ProcessMsg receives the reply pieces, fills the list through resultPiece and
 * addRows, and after the last piece calls NextStatement again until no text is left.
 * m_statementKind, set before sending, decides how a reply is read. Message boxes let other events
 * run, so code that goes on after one first checks through a QPointer that the form still exists.
 */
#include "admin/frame/SQLCons.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/ColumnWidening.h"
#include "admin/frame/ExpFmt.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ModalScope.h"
#include "admin/frame/QRptLV.h"
#include "admin/frame/SQLConsoleRules.h"
#include "admin/frame/ScriptFiles.h"
#include "admin/frame/WorkstationFormats.h"

#include "ui/Beep.h"
#include "ui/DialogService.h"
#include "ui/FileChooser.h"
#include "ui/Handlers.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <system_error>

namespace arkadmin {

namespace {

// The two values of m_statementKind. A reply to s_query is read as rows; a reply to s_other counts
// as one executed statement.
constexpr uint8_t s_query = 4;
constexpr uint8_t s_other = 5;
constexpr int32_t s_lobType = -1;
// Rows are limited even with the option cleared: NextStatement then sends the higher of the two
// limits for the build, 5000 or 2000, instead of none.
constexpr int s_limitedRows = 1000;
constexpr int s_unlimitedRows = 5000;
constexpr int s_olderLimitedRows = 100;
constexpr int s_olderUnlimitedRows = 2000;
constexpr int s_columnMargin = 20;

QToolButton* toolButton(const char* name, const char* hint, bool enabled = true, bool checkable = false)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(hint));
    button->setToolTip(QString::fromLatin1(hint));
    button->setEnabled(enabled);
    button->setCheckable(checkable);
    return button;
}

QString fromText(std::string_view text)
{
    // The size is passed along because a string_view need not end in a null byte.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

TfrmSQLCons::TfrmSQLCons(QWidget* parent) : TPCForm(parent, ui::FormKind::Child)
{
    setObjectName(QStringLiteral("frmSQLCons"));
    setWindowTitle(QStringLiteral("Interactive SQL"));
    lblStatements = new QLabel(QStringLiteral("Enter ISQL statements:"));
    btnExecute = toolButton("btnExecute", "Execute");
    btnPrev = toolButton("btnPrev", "Previous", false);
    btnNext = toolButton("btnNext", "Next", false);
    btnClear = toolButton("btnClear", "Clear statements");
    btnOpen = toolButton("btnOpen", "Load script file");
    btnSave = toolButton("btnSave", "Save as script file", false);
    btnExport = toolButton("btnExport", "Export", false);
    btnPrint = toolButton("btnPrint", "Print Results", false);
    btnLogging = toolButton("btnLogging", "Log To File", true, true);
    btnLogging->setProperty("ImageIndex", 4);
    btnSQLHelp = toolButton("btnSQLHelp", "SQL Help");
    btnOptions = toolButton("btnOptions", "Options", true, true);

    mmoCmd = new QPlainTextEdit;
    mmoCmd->setObjectName(QStringLiteral("mmoCmd"));
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPixelSize(13);
    mmoCmd->setFont(fixed);
    mmoCmd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lvResults = new ui::TListView;
    lvResults->setObjectName(QStringLiteral("lvResults"));
    lvResults->setViewStyle(ui::ViewStyle::Report);
    pnlStatus = new QLabel;
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    // The option list is a child of the form but belongs to no layout, so it floats above the
    // other controls at the place btnOptionsClick gives it.
    clbOptions = new QListWidget(this);
    clbOptions->setObjectName(QStringLiteral("clbOptions"));
    // The order of these items must agree with Option, whose values serve as row numbers in
    // option(), setOption() and Setup().
    for (const char* item : {"Limit result set to 1000 rows", "Stop script execution on SQL error",
                             "Stop script execution if no rows returned"}) {
        auto* entry = new QListWidgetItem(QString::fromLatin1(item), clbOptions);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    clbOptions->hide();

    ui::connect(btnExecute, &QToolButton::clicked, this, &TfrmSQLCons::btnExecuteClick);
    ui::connect(btnPrev, &QToolButton::clicked, this, &TfrmSQLCons::btnPrevClick);
    ui::connect(btnNext, &QToolButton::clicked, this, &TfrmSQLCons::btnNextClick);
    ui::connect(btnClear, &QToolButton::clicked, this, &TfrmSQLCons::btnClearClick);
    ui::connect(btnOpen, &QToolButton::clicked, this, &TfrmSQLCons::btnOpenClick);
    ui::connect(btnSave, &QToolButton::clicked, this, &TfrmSQLCons::btnSaveClick);
    ui::connect(btnExport, &QToolButton::clicked, this, &TfrmSQLCons::btnExportClick);
    ui::connect(btnPrint, &QToolButton::clicked, this, &TfrmSQLCons::btnPrintClick);
    ui::connect(btnLogging, &QToolButton::clicked, this, &TfrmSQLCons::btnLoggingClick);
    ui::connect(btnSQLHelp, &QToolButton::clicked, this, &TfrmSQLCons::btnSQLHelpClick);
    ui::connect(btnOptions, &QToolButton::clicked, this, &TfrmSQLCons::btnOptionsClick);
    ui::connect(mmoCmd, &QPlainTextEdit::textChanged, this, &TfrmSQLCons::mmoCmdChange);
    lvResults->OnSelectItem = [this] { lvResultsSelectItem(); };

    auto* tools = new QHBoxLayout;
    for (QWidget* button : std::initializer_list<QWidget*>{btnExecute, btnPrev, btnNext, btnClear, btnOpen, btnSave,
                                                           btnExport, btnPrint, btnLogging, btnSQLHelp, btnOptions})
        tools->addWidget(button);
    tools->addStretch(1);
    // The buttons and most of the other controls were created without a parent. Adding them to the
    // form's layout makes the form their parent, and so the one that deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(tools);
    layout->addWidget(lblStatements);
    layout->addWidget(mmoCmd, 1);
    layout->addWidget(lvResults, 2);
    layout->addWidget(pnlStatus);
    // The cap is the width of 64 letters "d" in the list's font; widen() applies it to the columns
    // after the first.
    m_widthCap = QFontMetrics(lvResults->font()).horizontalAdvance(QString(64, QLatin1Char('d')));
}

TfrmSQLCons::~TfrmSQLCons() = default;

bool TfrmSQLCons::option(Option which) const
{
    return clbOptions->item(which)->checkState() == Qt::Checked;
}

void TfrmSQLCons::setOption(Option which, bool checked)
{
    clbOptions->item(which)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QString TfrmSQLCons::statusText() const
{
    return pnlStatus->text();
}

std::filesystem::path TfrmSQLCons::logFile() const
{
    // The path is worked out on each call, so a changed LogDir applies from the next reply piece
    // on. Without a main form the installation folder is an empty path.
    const std::filesystem::path installation =
        frmMain ? frmMain->environment().installationFolder : std::filesystem::path();
    const std::filesystem::path folder =
        AdminPrefs.LogDir.empty() ? defaultLogFolder(installation) : std::filesystem::path(AdminPrefs.LogDir);
    return folder / "isql.log";
}

void TfrmSQLCons::Setup(TfrmMain* main)
{
    // Must be set before olderBuild() is asked, which answers false as long as there is no main
    // form.
    frmMain = main;
    m_history = CommandHistory();
    if (olderBuild())
        clbOptions->item(LimitRows)->setText(QStringLiteral("Limit result set to 100 rows"));
}

bool TfrmSQLCons::olderBuild() const
{
    return frmMain && frmMain->OlderBuild();
}

void TfrmSQLCons::FormShow()
{
    // Showing the form puts the options back to these defaults, so a user's choice lasts until the
    // next FormShow at most. The script folder is taken from the preferences here and not read
    // again while the form stays shown.
    m_successful = m_failed = 0;
    setOption(LimitRows, true);
    setOption(StopOnError, true);
    setOption(StopOnNoRows, false);
    const std::filesystem::path installation =
        frmMain ? frmMain->environment().installationFolder : std::filesystem::path();
    m_scriptDir =
        AdminPrefs.ScriptDir.empty() ? defaultScriptFolder(installation) : std::filesystem::path(AdminPrefs.ScriptDir);
}

void TfrmSQLCons::FormActivate()
{
    mmoCmd->setFocus();
    if (frmMain)
        frmMain->btnContextHelp->setEnabled(false);
    // btnExecuteClick recognises a running statement by the cursor, so the one saved in
    // FormDeactivate has to come back with the window.
    ui::Screen::instance().setCursor(m_savedCursor);
    // Makes btnExecuteClick ask again about a disabled row limit after the window has been
    // activated.
    m_limitAcknowledged = false;
}

void TfrmSQLCons::FormDeactivate()
{
    if (btnOptions->isChecked()) {
        btnOptions->setChecked(false);
        clbOptions->hide();
    }
    if (frmMain)
        frmMain->btnContextHelp->setEnabled(true);
    m_savedCursor = ui::Screen::instance().cursor();
}

void TfrmSQLCons::FormClose(ui::CloseAction& action)
{
    // Another console may have become the last one in the meantime, so the pointer is cleared only
    // if it still names this form; otherwise it would be left dangling or the other console would
    // be forgotten.
    if (frmMain && frmMain->LastSQLCons == this)
        frmMain->LastSQLCons = nullptr;
    action = ui::CloseAction::Free;
}

void TfrmSQLCons::btnOptionsClick()
{
    clbOptions->setVisible(btnOptions->isChecked());
    if (clbOptions->isVisible()) {
        // The place is computed at each opening, because the layout may have moved the button
        // since the last one.
        clbOptions->setGeometry(btnOptions->geometry().left(), btnOptions->geometry().bottom() + 2, 300, 70);
        clbOptions->raise();
    }
}

// Runs for typed text and also when code replaces the text, as the history buttons, the script
// loading and btnClearClick do. Code that wants one of these buttons disabled must therefore do so
// after it has changed the memo.
void TfrmSQLCons::mmoCmdChange()
{
    btnPrint->setEnabled(true);
    btnSave->setEnabled(true);
    btnClear->setEnabled(true);
}

std::vector<std::string> TfrmSQLCons::memoLines() const
{
    // There is one entry for each text block, empty ones included, so an index into the result is
    // also a block number. NextStatement relies on this when it inserts a missing semi-colon.
    std::vector<std::string> lines;
    for (QTextBlock block = mmoCmd->document()->begin(); block.isValid(); block = block.next())
        lines.push_back(block.text().toStdString());
    return lines;
}

void TfrmSQLCons::btnExecuteClick()
{
    // The cursor doubles as the sign of a running statement; runEnded() and ProcessMsg set it back
    // to Default.
    const ui::Cursor cursor = ui::Screen::instance().cursor();
    if (cursor == ui::Cursor::HourGlass || cursor == ui::Cursor::SQLWait)
        return; // a statement is running
    const QString text = mmoCmd->toPlainText();
    if (text.startsWith(QStringLiteral("CONNECT")) || text.startsWith(QStringLiteral("DISCONNECT"))) {
        GenFuncs::ShowErrorBox("A database connection is already established; you do not need to issue CONNECT or "
                               "DISCONNECT statements. Please remove them before proceeding.");
        return;
    }
    if (!option(LimitRows) && !m_limitAcknowledged) {
        const QPointer<TfrmSQLCons> self(this);
        const bool go = GenFuncs::ConfirmBox(
            olderBuild()
                ? "The optional result set limit of 100 rows has been disabled. \r\n\r\nThe maximum size of your "
                  "result set will be approximately 2,000 rows. If you desire a larger result set, please use a "
                  "third-party query tool. Continue?"
                : "The optional result set limit of 1000 rows has been disabled. \r\n\r\nThe maximum size of your "
                  "result set will be approximately 5,000 rows. If you desire a larger result set, please use a "
                  "third-party query tool. Continue?",
            ui::ModalResult::Cancel);
        if (!self || !go)
            return;
        // Reached only when the user agreed, so a cancelled run brings the question up again next
        // time.
        m_limitAcknowledged = true;
    }
    if (text.isEmpty())
        return;
    // Stays disabled until runEnded(). The reset down to NextStatement() has to be complete before
    // that call, because it may end the run at once.
    btnExecute->setEnabled(false);
    btnExport->setEnabled(false);
    btnPrint->setEnabled(false);
    lvResults->clear();
    lvResults->clearColumns();
    setStatus({});
    m_successful = m_failed = 0;
    // Reset once for a run and not for each statement, so one shortened value keeps the truncation
    // notice in the status of the later queries of the same script.
    m_truncated = false;
    m_lineIndex = 0;
    m_history.add(text.toStdString());
    // The text just added is the newest entry, so there is something to go back to only from the
    // second entry on.
    btnPrev->setEnabled(m_history.count() > 1);
    btnNext->setEnabled(true);
    // Set once for a run, so the elapsed times in the status cover the script from its start and
    // not the latest statement alone.
    m_started = std::chrono::steady_clock::now();
    NextStatement();
}

// The common end of a run: no text left, a statement refused, a semi-colon added, or a stop after
// an error or an empty result. A path that skipped it would leave Execute disabled.
void TfrmSQLCons::runEnded()
{
    btnExecute->setEnabled(true);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmSQLCons::refuseStatement(std::string_view text)
{
    const QPointer<TfrmSQLCons> self(this);
    GenFuncs::ShowErrorBox(text);
    if (self) // the console may have gone while the box was up
        runEnded();
}

void TfrmSQLCons::NextStatement()
{
    // The memo is read anew for each statement and m_lineIndex carries the position between calls,
    // so an edit made during a run takes effect in the statements not yet sent.
    const std::vector<std::string> lines = memoLines();
    const AssembledStatement statement = assembleStatement(lines, m_lineIndex);
    m_lineIndex = statement.nextLine;
    if (statement.text.empty()) {
        runEnded();
        return;
    }
    // The older build refuses an unfinished statement and leaves the memo unchanged; the newer one
    // repairs it below. This test has to come first, since the next one matches the same
    // statements.
    if (!statement.ended && olderBuild()) {
        refuseStatement("ISQL statements entered here must end with a semi-colon. Please add one to each line if "
                        "appropriate before proceeding.");
        return;
    }
    if (!statement.ended) {
        const QPointer<TfrmSQLCons> self(this);
        GenFuncs::ShowErrorBox("ISQL statements entered here must end with a semi-colon and one will be added for "
                               "you. Please add one to each line if appropriate before proceeding.");
        if (!self)
            return;
        // The semi-colon goes to the end of the statement's last line. The run ends here without
        // sending anything, so the user can look at the change and press Execute again.
        QTextCursor end(mmoCmd->document()->findBlockByNumber(int(statement.lastLine)));
        end.movePosition(QTextCursor::EndOfBlock);
        end.insertText(QStringLiteral(";"));
        runEnded();
        return;
    }
    if (isEmbeddedStatement(statement.text)) {
        refuseStatement("Embedded SQL statements may not be used here. Click the SQL Help button on the toolbar and "
                        "see the Welcome page for more information about unsupported statements.");
        return;
    }
    if (!frmMain)
        return;
    // The text is kept in m_statement because it is needed after sending: ProcessMsg quotes it in
    // the error box and btnPrintClick uses it as the report title.
    m_statement = statementToSend(statement.text);
    const bool query = isQuery(m_statement);
    m_statementKind = query ? s_query : s_other;
    if (olderBuild())
        frmMain->SQLRowLimit = option(LimitRows) ? s_olderLimitedRows : s_olderUnlimitedRows;
    else
        frmMain->SQLRowLimit = option(LimitRows) ? s_limitedRows : s_unlimitedRows;
    // The mask keeps the tag within the 16-bit FormId by which replies are matched to forms. It
    // must be set before the request goes out, as the same value is sent with it.
    Tag = frmMain->NextTag() & 0xFFFF;
    m_values.reset(); // a later piece without its first reads nothing, nor into the previous result
    m_headerNote.clear();
    frmMain->SendSQLRequest(query ? SQL_QUERY : SQL_STATEMENT, ConnId, int32_t(Tag), m_statement);
}

std::chrono::seconds TfrmSQLCons::elapsed() const
{
    // The cast cuts fractions off, so 1.9 seconds counts as 1.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_started);
}

void TfrmSQLCons::setStatus(const std::string& text)
{
    pnlStatus->setText(fromText(text));
}

void TfrmSQLCons::openLog(bool first)
{
    const std::filesystem::path file = logFile();
    std::error_code error;
    // Must be asked before the file is opened, because opening for append creates it and the
    // heading line would then never be written.
    const bool existed = std::filesystem::exists(file, error);
    // Binary mode keeps the explicit "\r\n" as written; in text mode Windows would turn it into
    // "\r\r\n".
    m_log.open(file, std::ios::binary | std::ios::app);
    // If the file cannot be opened, log() finds no open stream and writes nothing, and the run
    // goes on without a log.
    if (!m_log)
        return;
    if (first) {
        if (!existed)
            m_log << windowTitle().toStdString() << "   " << dateTimeText(localNow()) << "\r\n\r\n";
        // The memo's text passes through maskSQLSecrets before it reaches the file; it is written
        // with the first piece of a reply and not again with the later ones.
        m_log << "> " << maskSQLSecrets(mmoCmd->toPlainText().toStdString()) << "\r\n";
    }
}

void TfrmSQLCons::log(std::string_view line)
{
    if (m_log.is_open())
        m_log << line << "\r\n";
}

void TfrmSQLCons::ProcessMsg(std::span<const uint8_t> message)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    if (!header || header->MsgType == MT_PUSH || !frmMain)
        return;
    // A reply in a single piece is marked SEQ_ONLY and counts as both first and last, so it runs
    // through the opening and the closing steps in one call.
    const bool first = header->Sequence == SEQ_ONLY || header->Sequence == SEQ_FIRST;
    const bool last = header->Sequence == SEQ_ONLY || header->Sequence == SEQ_LAST;
    const bool logging = btnLogging->isChecked();
    if (logging)
        openLog(first);
    const QPointer<TfrmSQLCons> self(this);
    bool stopped = false;
    if (frmMain->CheckDBError(message)) {
        if (!self)
            return;
        // A failed query changes the status only. For other statements the text is shown as well
        // and the failure is counted.
        if (m_statementKind == s_query) {
            setStatus(" 0 rows returned");
        } else {
            GenFuncs::ShowErrorBox("The SQL error occured in the statement:\r\n\r\n" + m_statement);
            if (!self)
                return;
            ++m_failed;
            setStatus(statementCountsText(m_successful, m_failed));
        }
        stopped = option(StopOnError);
    } else if (m_statementKind == s_query) {
        const SQLHeader columns = first ? readSQLHeader(message) : SQLHeader{};
        // A complete head without columns means an empty result. A message too short to hold the
        // head also yields no columns, but goes to resultPiece, which records that it was cut.
        if (first && columns.columnCount == 0 && message.size() >= kSQLTextOffset) {
            setStatus(" 0 rows returned, elapsed time: " + elapsedText(elapsed()));
            stopped = option(StopOnNoRows);
        } else {
            resultPiece(message, first, last);
        }
    } else {
        ++m_successful;
        setStatus(statementCountsText(m_successful, m_failed));
    }
    // The status is logged after the branches above have set it and before the file is closed, so
    // the log ends with the same line that the user sees.
    if (logging && (last || stopped)) {
        log("\r\n" + statusText().toStdString());
        log("");
    }
    // openLog opens the file again for the next piece, and opening a stream that is still open
    // fails, so it has to be closed here.
    m_log.close();
    // A stop ends the run without NextStatement(), so the remaining statements of the script are
    // not sent.
    if (stopped) {
        runEnded();
        return;
    }
    if (!last)
        return;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    // The list's count is tested and not the statement's kind: a statement without rows leaves the
    // list as it is, so the rows of an earlier query in the same script can still be exported and
    // printed.
    btnExport->setEnabled(lvResults->count() > 0);
    btnPrint->setEnabled(lvResults->count() > 0);
    NextStatement();
}

void TfrmSQLCons::resultPiece(std::span<const uint8_t> message, bool first, bool last)
{
    // In a later piece the values start at this offset. In the first piece the column descriptions
    // come before them, so the offset is replaced by columns.firstValue below.
    size_t offset = kSQLTextOffset;
    if (first) {
        const SQLHeader columns = readSQLHeader(message);
        lvResults->clear();
        lvResults->clearColumns();
        m_columnTypes.clear();
        const QFontMetrics metrics(lvResults->font());
        for (const SQLColumn& column : columns.columns) {
            const QString caption = fromText(column.name);
            lvResults->addColumn(caption, metrics.horizontalAdvance(caption) + s_columnMargin);
            m_columnTypes.push_back(column.type);
        }
        m_rowCount = 0;
        m_lastStatus.clear();
        // A header cut short gives the columns it holds; values of the others are ignored.
        m_values.start(columns.columns.size());
        m_headerNote =
            message.size() < kSQLTextOffset ? "The reply's first piece was cut inside its head" : columns.note;
        offset = columns.firstValue;
    }
    // m_values lives across the pieces of a reply, and the rows it hands out are added at once, so
    // the list grows while the reply is still coming in.
    m_values.read(message, offset);
    if (last)
        m_values.finish();
    addRows(m_values.takeRows());
    if (!last)
        return;
    std::string status = rowsReturnedText(m_rowCount, elapsed());
    // Kept before the notes below are appended, because lvResultsSelectItem builds its "Row ...
    // of" text from it and should not repeat them.
    m_lastStatus = status;
    if (m_truncated)
        status += "  [data was truncated for display]";
    std::string damage = m_headerNote.empty() ? std::string() : m_headerNote + ".";
    // Both notes may be present; they are then joined by a space, as in "header note. value note".
    if (!m_values.note().empty())
        damage += (damage.empty() ? "" : " ") + m_values.note();
    if (!damage.empty()) {
        // The details go to the debug log, while the status only says that part of the reply could
        // not be read.
        frmMain->LogDebug("\r\n>> SQL reply: " + damage);
        status += "  [part of the reply could not be read]";
    }
    setStatus(status);
}

void TfrmSQLCons::addRows(std::vector<ResultRow> rows)
{
    if (rows.empty())
        return;
    // The measuring object is bound to one font. It is kept from piece to piece and replaced when
    // the list's font has changed, as its widths would no longer fit.
    if (!m_widening || !m_widening->measures(lvResults->font()))
        m_widening = std::make_unique<ColumnWidening>(lvResults->font());
    const bool lobsShown = !olderBuild(); // the older build shows what the reply holds
    lvResults->beginUpdate(); // one repaint for the piece, not one a row
    for (const ResultRow& row : rows) {
        ui::TListItem* item = nullptr;
        std::string logged;
        // The second bound drops values beyond the list's columns, which can occur when the header
        // was cut short.
        for (size_t column = 0; column < row.size() && int(column) < lvResults->columnCount(); ++column) {
            const ShownValue value = shownValue(row[column]);
            m_truncated = m_truncated || value.truncated;
            QString text = fromText(value.text);
            // The first column is left out and shows its text as it came. The size test covers
            // columns whose type is not known.
            if (lobsShown && column > 0 && column < m_columnTypes.size() && m_columnTypes[column] == s_lobType)
                text = QStringLiteral("(LOB)");
            // The first value creates the list item and the later ones are attached to it, so item
            // is set before the else branch uses it. This depends on the columns being taken in
            // ascending order from 0.
            if (column == 0) {
                item = lvResults->add(text);
            } else {
                item->addSubItem(text);
                logged += '\t';
            }
            // The log receives the text as shown, shortened values and "(LOB)" included, with a
            // tab between columns.
            logged += text.toStdString();
            widen(int(column), text);
        }
        ++m_rowCount;
        log(logged);
    }
    lvResults->endUpdate();
}

void TfrmSQLCons::widen(int column, const QString& text)
{
    // A column past the first that has reached the cap is left at once, which spares measuring the
    // rest of its texts in a long result.
    const int current = lvResults->column(column).width;
    if (column > 0 && current >= m_widthCap)
        return; // no text widens it further
    // Only a text that may need more than the column has is measured.
    const std::optional<int> measured = m_widening->widthBeyond(text, current - s_columnMargin);
    if (!measured)
        return;
    // With a column of 100 and a margin of 20, texts up to 80 fit. One that measures 130 asks for
    // 150; with a cap of 140 a later column gets 140, while the first column, which has no cap,
    // gets 150.
    const int wanted = *measured + s_columnMargin;
    const int width = column > 0 ? std::min(wanted, m_widthCap) : wanted;
    // Columns only grow while rows come in, so a short value does not narrow what a longer one
    // needed.
    if (width > current)
        lvResults->setColumnWidth(column, width);
}

void TfrmSQLCons::lvResultsSelectItem()
{
    const ui::TListItem* row = lvResults->selected();
    if (!row)
        return;
    // Index() counts from zero, so the first row is shown as Row 1.
    setStatus(" Row " + groupedCount(row->Index() + 1) + " of" + m_lastStatus);
}

void TfrmSQLCons::btnPrevClick()
{
    // Without an earlier entry the memo keeps its text, and only the button states are brought up
    // to date.
    if (const std::optional<std::string> text = m_history.prev()) {
        mmoCmd->setPlainText(fromText(*text));
        btnNext->setEnabled(true);
    }
    btnPrev->setEnabled(m_history.prevEnabled());
    mmoCmd->setFocus();
}

void TfrmSQLCons::btnNextClick()
{
    mmoCmd->setPlainText(fromText(m_history.next()));
    btnNext->setEnabled(m_history.nextEnabled());
    btnPrev->setEnabled(true);
    mmoCmd->setFocus();
}

void TfrmSQLCons::btnClearClick()
{
    const QPointer<TfrmSQLCons> self(this);
    ui::ModalResult answer = ui::ModalResult::No;
    {
        // The inner block ends the ModalScope as soon as the box is answered, so it does not cover
        // the clearing below.
        const ModalScope modal;
        answer = ui::messageBox(ui::MessageKind::Confirmation, QStringLiteral("Clear ISQL statement(s)?"),
                                {ui::ModalResult::Yes, ui::ModalResult::No});
    }
    if (!self || answer != ui::ModalResult::Yes)
        return;
    mmoCmd->clear();
    // clear() triggers mmoCmdChange, which enables this button, so it is disabled afterwards and
    // not before.
    btnClear->setEnabled(false);
    btnOpen->setEnabled(true);
    m_successful = m_failed = 0;
    mmoCmd->setFocus();
}

std::optional<QString> TfrmSQLCons::chooseScript(bool save)
{
    ui::FileRequest request;
    request.kind = save ? ui::FileRequest::Kind::Save : ui::FileRequest::Kind::OpenFile;
    // Scripts are loaded from and saved to the folder chosen in FormShow; the export chooser
    // starts there too.
    request.folder = QString::fromStdString(m_scriptDir.string());
    request.filter = QStringLiteral("ISQL script files (*.ddl, .sql, .txt) |*.ddl; *.sql; *.txt");
    if (save) {
        request.fileName = QStringLiteral("*.txt");
        request.defaultExtension = QStringLiteral("sql");
        request.askOverwrite = false; // asked below, after a beep
    } else {
        request.title = QStringLiteral("Load script");
    }
    const ModalScope modal;
    return ui::chooseFile(this, request);
}

void TfrmSQLCons::btnOpenClick()
{
    const QPointer<TfrmSQLCons> self(this);
    if (!mmoCmd->toPlainText().isEmpty()) {
        ui::ModalResult answer = ui::ModalResult::No;
        {
            const ModalScope modal;
            answer = ui::messageBox(ui::MessageKind::Confirmation,
                                    QStringLiteral("Save current ISQL statement(s) in script file?"),
                                    {ui::ModalResult::Yes, ui::ModalResult::No});
        }
        if (!self)
            return;
        if (answer == ui::ModalResult::Yes)
            btnSaveClick();
        if (!self)
            return;
    }
    const std::optional<QString> chosen = chooseScript(false);
    if (!self || !chosen || chosen->isEmpty())
        return;
    const std::optional<std::vector<std::string>> lines = readScriptLines(chosen->toStdString());
    if (!lines) {
        GenFuncs::ShowErrorBox("Cannot read the file " + chosen->toStdString() + ".");
        return;
    }
    QStringList text;
    // White space is removed at both ends of each line, so the indentation of a script is not kept
    // in the memo.
    for (const std::string& line : *lines)
        text << fromText(line).trimmed();
    mmoCmd->setPlainText(text.join(QLatin1Char('\n')));
    m_successful = m_failed = 0;
    mmoCmd->moveCursor(QTextCursor::End);
    btnExecute->setEnabled(true);
    btnSave->setEnabled(true);
}

void TfrmSQLCons::btnSaveClick()
{
    const QPointer<TfrmSQLCons> self(this);
    const std::optional<QString> chosen = chooseScript(true);
    if (!self || !chosen || chosen->isEmpty())
        return;
    std::error_code error;
    // This overload reports trouble through the error code instead of throwing. A path that cannot
    // be examined counts as not existing, and a failure then shows up in the writing below.
    if (std::filesystem::exists(chosen->toStdString(), error)) {
        ui::beep();
        const bool replace =
            GenFuncs::ConfirmBox("Overwrite existing file " + chosen->toStdString() + "?", ui::ModalResult::Cancel);
        if (!self || !replace)
            return;
    }
    if (!writeScriptLines(chosen->toStdString(), memoLines())) {
        GenFuncs::ShowErrorBox("Cannot write the file " + chosen->toStdString() + ".");
        return;
    }
    // Stays disabled until the next change of the text, when mmoCmdChange enables it again.
    btnSave->setEnabled(false);
}

void TfrmSQLCons::btnExportClick()
{
    if (lvResults->count() == 0) {
        GenFuncs::ShowErrorBox("There are no items in the results list to export.");
        return;
    }
    if (!frmMain)
        return;
    const QPointer<TfrmSQLCons> self(this);
    if (olderBuild()) {
        // The older build asks for the file first; its chooser offers comma-separated values only.
        const std::optional<QString> file = chooseExportFile();
        // The operands run from left to right, so the format is asked for only after a file was
        // chosen, and the last test covers the form vanishing during that dialog. The answer
        // serves as a confirmation; the export is comma-separated in any case.
        if (!self || !file || !chooseExportFormat() || !self)
            return;
        writeExport(GenFuncs::kExportCSV, *file, "Results exported to ");
        return;
    }
    const std::optional<QString> format = chooseExportFormat();
    if (!self || !format)
        return;
    const std::optional<QString> file = chooseExportFile();
    if (!self || !file)
        return;
    writeExport(format->toStdString(), *file, "Result set exported to ");
}

std::optional<QString> TfrmSQLCons::chooseExportFormat()
{
    // Needs frmMain, which btnExportClick has tested. The dialog lives on the stack, so the chosen
    // format is returned as a copy of its text before the dialog goes away.
    TfrmExpFmt chooser(frmMain);
    chooser.frmMain = frmMain;
    chooser.ResultSet = true;
    chooser.cbxFormat->addItem(QString::fromLatin1(kCSVFormat.data(), qsizetype(kCSVFormat.size())));
    frmMain->CentreForm(&chooser);
    if (frmMain->ShowModalForm(chooser) != ui::ModalResult::Ok)
        return std::nullopt;
    return chooser.cbxFormat->currentText();
}

std::optional<QString> TfrmSQLCons::chooseExportFile()
{
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    request.folder = QString::fromStdString(m_scriptDir.string());
    request.title = QStringLiteral("Export Result Rows To");
    request.filter = QStringLiteral("Export files (*.csv)|*.csv");
    request.defaultExtension = QStringLiteral("csv");
    std::optional<QString> chosen;
    {
        const ModalScope modal;
        chosen = ui::chooseFile(this, request);
    }
    // An empty name is treated like a cancelled dialog, so callers need to test only whether there
    // is a value.
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen;
}

void TfrmSQLCons::writeExport(std::string_view format, const QString& file, std::string_view doneText)
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    bool written = false;
    // A system_error is turned into an unsuccessful export, so the code below still resets the
    // cursor. Were the hourglass left on, btnExecuteClick would take it for a running statement
    // and ignore every click.
    try {
        written = GenFuncs::ExportListView(format, file.toStdString(), *lvResults->reportView()->model());
    } catch (const std::system_error&) {
        written = false;
    }
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    if (written)
        GenFuncs::ShowInfoBox(std::string(doneText) + file.toStdString());
    else
        GenFuncs::ShowErrorBox("Result set export failed due to writing error.");
}

void TfrmSQLCons::btnPrintClick()
{
    // mmoCmdChange enables Print whatever the list holds, so an empty list has to be caught here.
    if (lvResults->count() == 0) {
        GenFuncs::ShowErrorBox("There are no items in the results list to print.");
        return;
    }
    if (!frmMain)
        return;
    QString title = fromText(m_statement);
    // A statement of 50 characters becomes its first 40 followed by "..."; one of exactly 40 is
    // printed whole.
    if (title.size() > 40)
        title = title.left(40) + QStringLiteral("...");
    const std::string system = frmMain->Intf() ? frmMain->Intf()->SystemName : std::string();
    QString database = windowTitle();
    // Leaves the database part of the caption as the upper title line. A caption without this
    // prefix is used unchanged.
    database.remove(QStringLiteral("Interactive SQL - DB: "));
    auto* report = new TfrmQRptLV(frmMain->pnlClient);
    report->frmMain = frmMain;
    // The options come before SetupReport, which copies TotalCaption. At most nine columns are
    // then handed over, so a result with twelve prints its first nine.
    report->Orientation = QPageLayout::Landscape;
    report->TotalCaption = QStringLiteral("Rows");
    if (!report->SetupReport(database, title, std::min(lvResults->columnCount(), 9), lvResults)) {
        delete report;
        return;
    }
    // Modal: nothing of this window is touched after it.
    previewAndRelease(report, QStringLiteral("Arkelon %1 ISQL Results").arg(QString::fromStdString(system)));
}

void TfrmSQLCons::btnLoggingClick()
{
    const std::string folder = logFile().parent_path().string();
    // The button is checkable, so its state here is already the new one. ProcessMsg asks for it at
    // every piece; logging switched on in the middle of a reply therefore records the remaining
    // rows without the statement, which openLog writes with a first piece.
    if (btnLogging->isChecked()) {
        btnLogging->setProperty("ImageIndex", 3);
        btnLogging->setToolTip(QStringLiteral("Stop Logging"));
        GenFuncs::ShowInfoBox("Statements and results are now being \r\nlogged to " + folder + "/isql.log");
    } else {
        btnLogging->setProperty("ImageIndex", 4);
        btnLogging->setToolTip(QStringLiteral("Log To File"));
        GenFuncs::ShowInfoBox("Logging has been stopped.");
    }
}

void TfrmSQLCons::btnSQLHelpClick()
{
    GenFuncs::ShowInfoBox("SQL help is not available on this workstation.");
}

} // namespace arkadmin
