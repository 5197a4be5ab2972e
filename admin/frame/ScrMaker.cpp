/*
 * Runs a script memo and, beside it, the chain of help requests that fills the command list. An
 * update deletes the cache file and sends the first request; from then on each whole reply is
 * worked into the topic list and leads to the next request, until no topic is left and the list is
 * loaded from the new cache. m_request tells how to read the next reply, and m_updating keeps a
 * re-activation from starting the chain again. On the editing side m_changed decides whether a
 * save is offered before text is discarded. Boxes and file dialogs run their own event loop, so a
 * QPointer tells afterwards whether the form still exists.
 */
#include "admin/frame/ScrMaker.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/HelpTexts.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ModalScope.h"
#include "admin/frame/QRptMM.h"
#include "admin/frame/ScriptFiles.h"

#include "ui/FileChooser.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

namespace arkadmin {

namespace {

// The memo's two heights in pixels; the first also fixes where the list ends, whichever of the two
// is in use.
constexpr int s_memoHeight = 157;
constexpr int s_expandedMemoHeight = 289;
constexpr int s_hideImage = 5;
constexpr int s_showImage = 7;
const QString s_filter = QStringLiteral("Script files (*.scr)|*.SCR");
// The data a list box's drag carries.
const QString s_listDragFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");

// The caption is also set as the tool tip, and btnExpandClick reads that tool tip as its state.
QToolButton* toolButton(const char* name, const char* text, bool enabled = true)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(text));
    button->setToolTip(QString::fromLatin1(text));
    button->setEnabled(enabled);
    return button;
}

// The list above and the memo at the bottom; the memo grows over the list when the commands are hidden.
class ScriptArea : public QWidget
{
public:
    // Both widgets become children without a Qt layout, because a layout would not let the memo
    // overlap the list; layOut places them by hand. The minimum height leaves room for the
    // expanded memo.
    ScriptArea(QWidget* list, QWidget* memo) : m_list(list), m_memo(memo)
    {
        list->setParent(this);
        memo->setParent(this);
        setMinimumHeight(s_expandedMemoHeight);
    }

    void setMemoHeight(int height)
    {
        m_memoHeight = height;
        layOut();
    }

protected:
    void resizeEvent(QResizeEvent*) override { layOut(); }

private:
    // The list's height is reckoned from the normal memo height even when the memo is expanded, so
    // expanding covers the list and does not resize it. In an area 400 high the list takes 400 -
    // 157 - 4 = 239; the memo starts at 243, or at 400 - 289 = 111 when expanded.
    void layOut()
    {
        const int bottom = height();
        // A negative height is cut to 0 while the area is still smaller than the memo.
        m_list->setGeometry(0, 0, width(), std::max(0, bottom - s_memoHeight - 4));
        m_memo->setGeometry(0, bottom - m_memoHeight, width(), m_memoHeight);
        // Keeps the memo in front where the two overlap.
        m_memo->raise();
    }

    QWidget* m_list;
    QWidget* m_memo;
    int m_memoHeight = s_memoHeight;
};

// The length is passed along because a string_view need not end in a null character.
QString fromText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

TfrmScrMaker::TfrmScrMaker(TfrmMain* owner) : TPCForm(owner, ui::FormKind::Window)
{
    frmMain = owner;
    setObjectName(QStringLiteral("frmScrMaker"));
    setWindowTitle(QStringLiteral("Script Maker"));

    btnNew = toolButton("btnNew", "New");
    btnOpen = toolButton("btnOpen", "Open");
    // Save, Close and Print start disabled, since no script is open yet.
    btnSave = toolButton("btnSave", "Save", false);
    btnClose = toolButton("btnClose", "Close", false);
    btnPrint = toolButton("btnPrint", "Print", false);
    btnExpand = toolButton("btnExpand", "Hide Cmds");
    btnExpand->setProperty("ImageIndex", s_hideImage);
    btnUpdate = toolButton("btnUpdate", "Update Cmds");
    lblFileName = new QLabel(QStringLiteral("File: none"));
    lblFileName->setObjectName(QStringLiteral("lblFileName"));

    lblCmds = new QLabel(QStringLiteral("Arkelon and script commands (may be dragged onto script editor):"));
    lblCmds->setObjectName(QStringLiteral("lblCmds"));
    lbxCmds = new QListWidget;
    lbxCmds->setObjectName(QStringLiteral("lbxCmds"));
    lbxCmds->setDragEnabled(true);
    lbxCmds->setDragDropMode(QAbstractItemView::DragOnly);
    lbxCmds->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mmoScript = new QPlainTextEdit;
    mmoScript->setObjectName(QStringLiteral("mmoScript"));
    mmoScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoScript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoScript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoScript->setAcceptDrops(true);
    // A scroll area gets its drag and drop events on the viewport, so a filter on the memo itself
    // would miss them.
    mmoScript->viewport()->installEventFilter(this);
    setScriptOpen(false);

    btnOK = new QPushButton(QStringLiteral("Done"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    setCancelButton(btnOK);

    ui::connect(btnNew, &QToolButton::clicked, this, &TfrmScrMaker::btnNewClick);
    ui::connect(btnOpen, &QToolButton::clicked, this, &TfrmScrMaker::btnOpenClick);
    ui::connect(btnSave, &QToolButton::clicked, this, &TfrmScrMaker::btnSaveClick);
    ui::connect(btnClose, &QToolButton::clicked, this, &TfrmScrMaker::btnCloseClick);
    ui::connect(btnPrint, &QToolButton::clicked, this, &TfrmScrMaker::btnPrintClick);
    ui::connect(btnExpand, &QToolButton::clicked, this, &TfrmScrMaker::btnExpandClick);
    ui::connect(btnUpdate, &QToolButton::clicked, this, &TfrmScrMaker::btnUpdateClick);
    ui::connect(btnOK, &QPushButton::clicked, this, &TfrmScrMaker::btnOKClick);
    // This also fires when the editor fills or clears the memo itself, so those methods set
    // m_changed and the Save button after they have changed the text.
    ui::connect(mmoScript, &QPlainTextEdit::textChanged, this, &TfrmScrMaker::mmoScriptChange);

    auto* tools = new QHBoxLayout;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{btnNew, btnOpen, btnSave, btnClose, btnPrint, btnExpand, btnUpdate})
        tools->addWidget(widget);
    tools->addWidget(lblFileName, 1);
    auto* area = new ScriptArea(lbxCmds, mmoScript);
    // Must be a ScriptArea: btnExpandClick casts it back without a check.
    m_scriptArea = area;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(lblCmds);
    layout->addWidget(area, 1);
    layout->addLayout(buttons);
    resize(620, 400);
}

// The memo's enabled state is the mark of an open script, which the drag filter and lstDragDrop
// test. A closed memo takes the form's button colour, so it looks like part of the window.
void TfrmScrMaker::setScriptOpen(bool open)
{
    mmoScript->setEnabled(open);
    QPalette colours = mmoScript->palette();
    colours.setColor(QPalette::Base, palette().color(open ? QPalette::Base : QPalette::Button));
    mmoScript->setPalette(colours);
}

// Works out the script folder and the release's cache file, which FormActivate needs before it can
// choose between loading and updating. A folder set in the preferences wins over the default one.
void TfrmScrMaker::FormShow()
{
    m_topics.clear();
    const std::filesystem::path installation =
        frmMain ? frmMain->environment().installationFolder : std::filesystem::path();
    m_scriptDir =
        AdminPrefs.ScriptDir.empty() ? defaultScriptFolder(installation) : std::filesystem::path(AdminPrefs.ScriptDir);
    m_cacheFile = commandCachePath(m_scriptDir, frmMain ? frmMain->QNVer.Release : std::string());
    // Starts an empty script. A click on a disabled button does nothing, so a form shown again
    // with a script still open keeps it.
    btnNew->click();
}

void TfrmScrMaker::FormActivate()
{
    // Each box the editor shows activates it again: a running update goes on undisturbed.
    if (m_updating)
        return;
    std::error_code error;
    // A file that cannot be examined counts as missing and leads to an update.
    if (std::filesystem::exists(m_cacheFile, error))
        loadCommandList();
    else
        btnUpdate->click();
}

// Rebuilds the list from the directives and the cache file. With no readable cache the directives
// alone are shown.
void TfrmScrMaker::loadCommandList()
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    lbxCmds->clear();
    m_widest = 0;
    const std::filesystem::path installation =
        frmMain ? frmMain->environment().installationFolder : std::filesystem::path();
    const std::filesystem::path logFolder =
        AdminPrefs.LogDir.empty() ? defaultLogFolder(installation) : std::filesystem::path(AdminPrefs.LogDir);
    std::vector<std::string> items{std::string(kIfErrorStop), startLoggingLine(logFolder), std::string(kStopLogging)};
    // The cache's first line is its heading and is skipped; the test for an empty file keeps
    // begin() + 1 valid. A cache of a heading and two formats gives 3 + 2 = 5 items.
    if (const std::optional<std::vector<std::string>> cached = readScriptLines(m_cacheFile); cached && !cached->empty())
        items.insert(items.end(), cached->begin() + 1, cached->end());
    const QFontMetrics metrics(lbxCmds->font());
    for (const std::string& item : items) {
        const QString text = fromText(item);
        lbxCmds->addItem(text);
        m_widest = std::max(m_widest, metrics.horizontalAdvance(text));
    }
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// Starts an update from nothing. The cache file has to go first: recordFormat appends to a file
// that exists, so old formats would stay in it beside the new ones.
void TfrmScrMaker::btnUpdateClick()
{
    std::error_code error;
    std::filesystem::remove(m_cacheFile, error);
    lbxCmds->clear();
    // A placeholder, cleared by loadCommandList at the end of the update.
    lbxCmds->addItem(QStringLiteral("Wait... updating Arkelon commands"));
    m_topics.clear();
    m_asked.clear();
    m_pieces.clear();
    m_updating = true;
    m_request = Request::TopicList;
    if (!frmMain)
        return;
    // Keeps the low 16 bits, so 0x10001 becomes 1; the request carries the same number that stays
    // in Tag.
    Tag = frmMain->NextTag() & 0xFFFF;
    // A failed send ends the update, so a later activation can start it again.
    if (!frmMain->SendCLRequest(true, 0, int32_t(Tag), "HELP"))
        m_updating = false;
}

// Gathers the pieces of a reply and hands the whole text to the method for the request awaited.
// Messages without a readable header, or arriving while nothing is awaited, are dropped.
void TfrmScrMaker::ProcessMsg(std::span<const uint8_t> message)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    if (!header || m_request == Request::None)
        return;
    // A help text in several pieces is read once it is whole.
    m_pieces += replyText(message);
    // A first or middle piece means that more follows; any other sequence value ends the reply.
    if (header->Sequence == SEQ_FIRST || header->Sequence == SEQ_NEXT)
        return;
    // The buffer is emptied before the text is handled, because the handlers send the next request
    // and its reply must start from nothing. A moved-from string has no promised content, hence
    // the clear().
    const std::string text = std::move(m_pieces);
    m_pieces.clear();
    if (m_request == Request::TopicList)
        topicListReply(text);
    else
        topicReply(text);
}

// Takes the topics of the first reply as the work list and asks about the first of them. A reply
// that cannot be read as topics ends the update and closes the editor.
void TfrmScrMaker::topicListReply(std::string_view text)
{
    std::optional<std::vector<std::string>> topics = scriptTopics(text);
    if (!topics) {
        m_updating = false;
        m_request = Request::None;
        // The form may be destroyed while the box is up; self is then null and close() is not
        // called.
        const QPointer<TfrmScrMaker> self(this);
        GenFuncs::ShowErrorBox("Arkelon did not return properly formatted help data.");
        if (self)
            close();
        return;
    }
    m_topics = std::move(*topics);
    m_topicIndex = 0;
    askCurrentTopic();
}

// m_topics is a work list with m_topicIndex at the topic just answered. A command's help is
// recorded and the index moves on. Other help is taken as a heading, and its sub-topics replace
// the topic in place, so they are asked about next. With A, B, C and the index at 1, a reply for B
// naming X and Y gives A, X, Y, C with the index still at 1.
void TfrmScrMaker::topicReply(std::string_view text)
{
    if (!isCommandHelp(text)) {
        if (m_topicIndex < m_topics.size())
            m_topics.erase(m_topics.begin() + std::ptrdiff_t(m_topicIndex));
        // Moves on with each insertion, so the sub-topics keep the order of the help text.
        size_t at = m_topicIndex;
        for (std::string& entry : subTopicEntries(text)) {
            // A help text that names a topic asked about already does not bring it back.
            if (m_asked.contains(entry) || std::find(m_topics.begin(), m_topics.end(), entry) != m_topics.end())
                continue;
            m_topics.insert(m_topics.begin() + std::ptrdiff_t(at++), std::move(entry));
        }
    } else {
        // A help text that yields no format is passed over without an entry.
        if (const std::optional<std::string> line = formatEntry(text))
            recordFormat(*line);
        ++m_topicIndex;
    }
    askCurrentTopic();
}

// Appends one format to the cache. The first one also creates the folder and the heading line,
// which loadCommandList relies on when it skips line one. An update without any format therefore
// leaves no file, and the next activation asks again.
void TfrmScrMaker::recordFormat(std::string_view line)
{
    std::error_code error;
    if (!std::filesystem::exists(m_cacheFile, error)) {
        // The result is not looked at here, because a folder that could not be made shows up as a
        // failed append below.
        std::filesystem::create_directories(m_cacheFile.parent_path(), error);
        (void)appendScriptLine(m_cacheFile, commandCacheHeading(frmMain ? frmMain->QNVer.Release : std::string()));
    }
    if (!appendScriptLine(m_cacheFile, line))
        GenFuncs::ShowErrorBox("Cannot write the file " + m_cacheFile.string() + ".");
}

// Drops topics that must not be sent, then either ends the update or sends the next request.
// Erasing leaves the index alone, since the following topic slides into its place. A topic enters
// m_asked before its request goes out, so two help texts that name each other cannot keep the
// update running for ever.
void TfrmScrMaker::askCurrentTopic()
{
    // Each topic is asked about once in an update, and only as one command.
    while (m_topicIndex < m_topics.size() &&
           (m_asked.contains(m_topics[m_topicIndex]) || !sendableHelpTopic(m_topics[m_topicIndex])))
        m_topics.erase(m_topics.begin() + std::ptrdiff_t(m_topicIndex));
    // The work list is used up: the update is over, and the list is filled from the cache just
    // written.
    if (m_topicIndex >= m_topics.size()) {
        m_updating = false;
        m_request = Request::None;
        loadCommandList();
        return;
    }
    m_request = Request::Topic;
    m_asked.insert(m_topics[m_topicIndex]);
    if (!frmMain)
        return;
    Tag = frmMain->NextTag() & 0xFFFF;
    // The next topic is asked about from a reply, so without a request sent the chain has to end
    // here.
    if (!frmMain->SendCLRequest(true, 0, int32_t(Tag), "HELP " + m_topics[m_topicIndex])) {
        m_updating = false;
        m_request = Request::None;
    }
}

// Returning true keeps an event from the memo, which would otherwise insert dropped text at the
// pointer by itself. Drag enter, move and drop are all handled here, accepted or not; other events
// pass through.
bool TfrmScrMaker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != mmoScript->viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves the two.
        auto* drag = static_cast<QDropEvent*>(event);
        // Items of the command list only: a drag out of the memo itself carries plain text.
        if (drag->mimeData() && drag->mimeData()->hasFormat(s_listDragFormat) && mmoScript->isEnabled())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The dragged data serves as a mark of its origin and is not decoded; the text comes from
        // the list's current item, which the press that began the drag has selected.
        if (drop->mimeData() && drop->mimeData()->hasFormat(s_listDragFormat) && lbxCmds->currentItem()) {
            drop->acceptProposedAction();
            lstDragDrop(lbxCmds->currentItem()->text());
        }
        return true;
    }
    default:
        return false;
    }
}

// The position of the drop plays no part. A line break is added when the last line is not yet
// ended: "A" and "A\n" both become "A\n" plus the item, while an empty script becomes the item
// alone.
void TfrmScrMaker::lstDragDrop(const QString& item)
{
    if (!mmoScript->isEnabled())
        return;
    QString text = mmoScript->toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    // Replaces the whole document, which marks the script as changed, as typing does, and clears
    // the undo history.
    mmoScript->setPlainText(text + item);
    mmoScript->setFocus();
    mmoScript->moveCursor(QTextCursor::End);
}

void TfrmScrMaker::mmoScriptChange()
{
    btnPrint->setEnabled(true);
    btnSave->setEnabled(true);
    m_changed = true;
}

// On false the form is gone, so the caller has to return at once without touching a member.
bool TfrmScrMaker::offerSave()
{
    if (!m_changed)
        return true;
    const QPointer<TfrmScrMaker> self(this);
    const bool save = GenFuncs::ConfirmBox("Save the current script?");
    if (!self)
        return false;
    if (save)
        btnSaveClick();
    // Saving may show boxes of its own, so the form is tested a second time.
    return bool(self);
}

void TfrmScrMaker::btnNewClick()
{
    if (!offerSave())
        return;
    mmoScript->clear();
    setScriptOpen(true);
    mmoScript->setFocus();
    // Follows clear(), whose change signal may have enabled Save and set m_changed.
    btnSave->setEnabled(false);
    // New stays disabled until the script is closed, while Open can still replace a new script.
    btnNew->setEnabled(false);
    btnClose->setEnabled(true);
    lblFileName->setText(QStringLiteral("File: new"));
    m_fileName.clear();
    m_newFile = true;
    m_changed = false;
}

// The save dialog proposes the present name and asks before overwriting; the open dialog starts
// without a name.
std::optional<QString> TfrmScrMaker::chooseScriptFile(bool save)
{
    ui::FileRequest request;
    request.kind = save ? ui::FileRequest::Kind::Save : ui::FileRequest::Kind::OpenFile;
    request.folder = QString::fromStdString(m_scriptDir.string());
    request.filter = s_filter;
    if (save) {
        request.fileName = m_fileName;
        request.defaultExtension = QStringLiteral("scr");
        request.askOverwrite = true;
    }
    // Lives until the dialog has returned, as the return value is worked out before it is
    // destroyed.
    const ModalScope modal;
    return ui::chooseFile(this, request);
}

void TfrmScrMaker::btnOpenClick()
{
    if (!offerSave())
        return;
    const QPointer<TfrmScrMaker> self(this);
    const std::optional<QString> chosen = chooseScriptFile(false);
    if (!self || !chosen || chosen->isEmpty())
        return;
    // The file is read before anything in the editor changes, so a failed read leaves the present
    // script and its name as they were.
    const std::optional<std::vector<std::string>> lines = readScriptLines(chosen->toStdString());
    if (!lines) {
        GenFuncs::ShowErrorBox("Cannot read the file " + chosen->toStdString() + ".");
        return;
    }
    QStringList text;
    for (const std::string& line : *lines)
        text << fromText(line);
    mmoScript->setPlainText(text.join(QLatin1Char('\n')));
    // With a file open, both New and Open wait for Close.
    btnNew->setEnabled(false);
    btnOpen->setEnabled(false);
    m_fileName = *chosen;
    lblFileName->setText(QStringLiteral("File: ") + m_fileName);
    btnClose->setEnabled(true);
    setScriptOpen(true);
    m_newFile = true; // the next save shows the save dialog with this name
    // Takes back the change mark that setPlainText set through mmoScriptChange; the Save and Print
    // buttons it enabled stay so.
    m_changed = false;
    mmoScript->moveCursor(QTextCursor::Start);
    mmoScript->setFocus();
}

// Splits the memo into UTF-8 lines. An empty memo gives no line at all, whereas "a\n" gives two,
// "a" and an empty one.
std::vector<std::string> TfrmScrMaker::scriptLines() const
{
    std::vector<std::string> lines;
    const QString text = mmoScript->toPlainText();
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    return lines;
}

// The line length is checked before a name is asked for or a file written, so a line that is too
// long leaves the file and the change mark untouched.
void TfrmScrMaker::btnSaveClick()
{
    const std::vector<std::string> lines = scriptLines();
    if (const std::optional<LongLine> tooLong = firstTooLongLine(lines)) {
        const QTextBlock block = mmoScript->document()->findBlockByNumber(int(tooLong->number - 1));
        QTextCursor selection(block);
        selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        mmoScript->setTextCursor(selection);
        GenFuncs::ShowWarningBox("Script line " + std::to_string(tooLong->number) + " is " +
                                 std::to_string(tooLong->length) +
                                 " characters long, which exceeds the maximum allowable Arkelon command line length "
                                 "of 255 characters. Please adjust your script. Hint: Arkelon commands can be "
                                 "abbreviated by using their first four characters.");
        return;
    }
    if (m_newFile) {
        const QPointer<TfrmScrMaker> self(this);
        const std::optional<QString> chosen = chooseScriptFile(true);
        if (!self || !chosen || chosen->isEmpty())
            return;
        // Taken over before the write: if that fails, m_newFile is still true and the next save
        // proposes this name again.
        m_fileName = *chosen;
    }
    if (!writeScriptLines(m_fileName.toStdString(), lines)) {
        GenFuncs::ShowErrorBox("Cannot write the file " + m_fileName.toStdString() + ".");
        return;
    }
    lblFileName->setText(QStringLiteral("File: ") + m_fileName);
    // The script counts as saved from here, after the write has succeeded.
    m_newFile = false;
    m_changed = false;
    btnSave->setEnabled(false);
}

// Returns to the state without a script: the memo is disabled, and New and Open are available
// again. The buttons are set after clear(), which may have enabled some of them.
void TfrmScrMaker::btnCloseClick()
{
    if (!offerSave())
        return;
    mmoScript->clear();
    setScriptOpen(false);
    btnSave->setEnabled(false);
    btnClose->setEnabled(false);
    btnPrint->setEnabled(false);
    btnOpen->setEnabled(true);
    btnNew->setEnabled(true);
    lblFileName->setText(QStringLiteral("File: none"));
    m_fileName.clear();
    m_changed = false;
    m_newFile = true;
}

void TfrmScrMaker::btnPrintClick()
{
    if (mmoScript->toPlainText().isEmpty()) {
        GenFuncs::ShowErrorBox("There is nothing to print.");
        return;
    }
    if (!frmMain)
        return;
    const std::string system = frmMain->Intf() ? frmMain->Intf()->SystemName : std::string();
    // Belongs to the main window's client panel and not to this editor, so closing the editor does
    // not destroy it. It gets the memo's present text, saved or not.
    auto* report = new TfrmQRptMM(frmMain->pnlClient);
    report->frmMain = frmMain;
    report->SetupReport(QStringLiteral("Arkelon Command Script"), mmoScript->toPlainText().split(QLatin1Char('\n')));
    // Modal: nothing of this editor is touched after it.
    previewAndRelease(report, QStringLiteral("Arkelon %1 Command Script").arg(QString::fromStdString(system)));
}

void TfrmScrMaker::btnExpandClick()
{
    auto* area = static_cast<ScriptArea*>(m_scriptArea);
    // The tool tip names what the next click does and is the sole record of the state: "Hide Cmds"
    // means the list is visible. A change of wording has to be made here, in the constructor and
    // in both branches.
    if (btnExpand->toolTip() == QStringLiteral("Hide Cmds")) {
        area->setMemoHeight(s_expandedMemoHeight);
        btnExpand->setText(QStringLiteral("Show Cmds"));
        btnExpand->setToolTip(QStringLiteral("Show Cmds"));
        btnExpand->setProperty("ImageIndex", s_showImage);
    } else {
        area->setMemoHeight(s_memoHeight);
        btnExpand->setText(QStringLiteral("Hide Cmds"));
        btnExpand->setToolTip(QStringLiteral("Hide Cmds"));
        btnExpand->setProperty("ImageIndex", s_hideImage);
    }
}

void TfrmScrMaker::btnOKClick()
{
    if (!offerSave())
        return;
    close();
}

} // namespace arkadmin
