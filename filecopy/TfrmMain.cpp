/*
 * Runs the whole copy flow from one window: login, sign-on, file listing and the copying of
 * selected files one after another. Session and file events only record what cannot wait and pass
 * the rest through runOnUi to a queue, which a posted window message drains. Boxes run nested
 * event loops, so each goes through flowModal, which holds back queued work, a new login and the
 * next file until the outermost box closes. The list of names, the current target and the
 * completion flag carry a copy from CopyNextFile through the file events to NextFile.
 */
#include "filecopy/TfrmMain.h"

#include "filecopy/Arkelon.h"
#include "filecopy/ArkelonCodes.h"
#include "filecopy/ArkelonFile.h"
#include "filecopy/CopyTarget.h"
#include "filecopy/DataSources.h"
#include "filecopy/HelpPage.h"
#include "filecopy/TfrmAddr.h"
#include "filecopy/TfrmLogin.h"
#include "filecopy/TfrmOverwrite.h"
#include "filecopy/TfrmStatus.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"
#include "ui/WindowMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

#include <fstream>
#include <system_error>

namespace eoxfer {

namespace {

// Shares the switch in windowMessage with WM_RELOGIN and WM_COPYNEXT, so its value must differ
// from both.
constexpr uint32_t WM_HANDEDWORK = platform::WM_USER + 1;

// Stands in the listing commands until a log_group reply names a group; with no usable reply the
// listing asks for "/GROUP=*".
const std::string AnyGroup = "*";
const std::string LogGroupCommand = "sh sy log_group";

void setScreenCursor(ui::Cursor cursor)
{
    ui::Screen::instance().setCursor(cursor);
}

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

void setHelpContext(QWidget* widget, int context)
{
    widget->setProperty("helpContext", context);
}

//! The roots of the mounted file systems, "/" first.
QStringList mountedRoots()
{
    QStringList roots{QStringLiteral("/")};
    // If the file cannot be opened the loop does not run, and the list holds "/" alone.
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, rest;
    while (mounts >> device >> point && std::getline(mounts, rest)) {
        // The kernel writes blanks in a mount point as \040.
        if (point.find('\\') != std::string::npos || point.rfind("/proc", 0) == 0 || point.rfind("/sys", 0) == 0 ||
            point.rfind("/dev", 0) == 0 || point.rfind("/run", 0) == 0)
            continue;
        // "/" is in the list from the start and a mount point can occur on several lines, so each
        // is added once.
        if (!roots.contains(q(point)))
            roots.append(q(point));
    }
    return roots;
}

} // namespace

// The session component is held by reference and has to outlive this window, whose destructor
// still calls it.
TfrmMain::TfrmMain(TArkelon& arkelon, platform::Registry& registry, std::filesystem::path ini)
    : TForm(nullptr), m_arkelon(arkelon), m_registry(registry), m_ini(std::move(ini))
{
    // Called when the login is given up and when the window closes; by default it ends the
    // application.
    onEnd = [] { QApplication::quit(); };
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("File Retrieval"));
    buildControls();
    // Created before the event handlers below are set, because runOnUi posts to its handle and an
    // event may come as soon as a handler is in place.
    m_messages = new ui::WindowMessages(this, [this](const platform::Message& message) { windowMessage(message); });

    m_arkelon.SetOnStatus([this](TArkelonThread* s, intptr_t c, int status) { ARKStatus(s, c, status); });
    m_arkelon.SetOnReceive(
        [this](TArkelonThread* s, intptr_t c, const std::string& r, bool end) { ARKReceive(s, c, r, end); });
    m_arkelon.SetOnError(
        [this](TArkelonThread* s, intptr_t c, int32_t code, const std::string& r) { ARKError(s, c, code, r); });
    m_file = std::make_unique<TArkelonFile>(&m_arkelon);
    m_file->SetOnRead([this](TArkelonThread* s, intptr_t c, const void* b, int32_t l) { ARKFileRead(s, c, b, l); });
    m_file->SetOnFileError(
        [this](TArkelonThread* s, intptr_t c, int32_t code, const std::string& r) { ARKFileFileError(s, c, code, r); });
    m_file->SetOnFileStatus([this](TArkelonThread* s, intptr_t c, int status) { ARKFileFileStatus(s, c, status); });
}

TfrmMain::~TfrmMain()
{
    // No event reaches this window any more (each setter waits for an event in progress), then the unfinished
    // copy's temporary file goes.
    m_arkelon.SetOnStatus(nullptr);
    m_arkelon.SetOnReceive(nullptr);
    m_arkelon.SetOnError(nullptr);
    m_file->SetOnRead(nullptr);
    m_file->SetOnFileError(nullptr);
    m_file->SetOnFileStatus(nullptr);
    // Done after the setters, so that no read event can still be appending to the target while it
    // is discarded.
    discardTarget();
    m_file.reset();
}

void TfrmMain::buildControls()
{
    auto* layout = new QGridLayout(this);

    drvLocal = new QComboBox(this);
    drvLocal->addItems(mountedRoots());
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QStringLiteral("/"));
    dirLocal = new QTreeView(this);
    dirLocal->setModel(m_folders);
    // Column 0 holds the folder name; the model's other columns are hidden.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        dirLocal->hideColumn(column);
    dirLocal->setHeaderHidden(true);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setToolTip(QStringLiteral("Files with prefix in selected directory"));
    FileListBox1->setAcceptDrops(true);
    // Mouse and drag events of an item view arrive at its viewport, so the filter is installed
    // there and eventFilter compares against the viewport, not the list.
    FileListBox1->viewport()->installEventFilter(this);
    edPrefix = new QLineEdit(this);
    edPrefix->setToolTip(QStringLiteral("Initial 4 or fewer characters of file name"));

    auto* local = new QVBoxLayout;
    local->addWidget(drvLocal);
    local->addWidget(dirLocal, 2);
    local->addWidget(new QLabel(QStringLiteral("Files with prefix in selected directory"), this));
    local->addWidget(FileListBox1, 1);
    auto* prefixRow = new QHBoxLayout;
    prefixRow->addWidget(new QLabel(QStringLiteral("File Prefix"), this));
    prefixRow->addWidget(edPrefix);
    local->addLayout(prefixRow);
    layout->addLayout(local, 0, 0);

    auto* remote = new QVBoxLayout;
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(QStringLiteral("Source files on"), this));
    lblQN = new QLabel(this);
    sourceRow->addWidget(lblQN, 1);
    remote->addLayout(sourceRow);
    lbMessages = new QListWidget(this);
    lbMessages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbMessages->setDragEnabled(true);
    lbMessages->setDragDropMode(QAbstractItemView::DragOnly);
    // Without tracking, moves are reported only while a button is down, and the hint under the
    // list would not follow the pointer.
    lbMessages->setMouseTracking(true);
    lbMessages->setToolTip(
        QStringLiteral("Files on the QN that met the selection criteria defined on the login screen"));
    lbMessages->viewport()->installEventFilter(this);
    remote->addWidget(lbMessages, 1);
    lbFile = new QLabel(this);
    remote->addWidget(lbFile);
    layout->addLayout(remote, 0, 1);

    grpStatus = new QGroupBox(QStringLiteral("Current Status"), this);
    auto* status = new QGridLayout(grpStatus);
    lblStatus = new QLabel(grpStatus);
    lblSelCount = new QLabel(QStringLiteral("0"), grpStatus);
    lblCopiedCnt = new QLabel(QStringLiteral("0"), grpStatus);
    lblCancelPending = new QLabel(grpStatus);
    lblCancelPending->setStyleSheet(QStringLiteral("color: red"));
    pbFileCopy = new QProgressBar(grpStatus);
    pbFileCopy->setValue(0);
    status->addWidget(lblStatus, 0, 0, 1, 4);
    status->addWidget(new QLabel(QStringLiteral("Files Selected:"), grpStatus), 1, 0);
    status->addWidget(lblSelCount, 1, 1);
    status->addWidget(new QLabel(QStringLiteral("Copied:"), grpStatus), 1, 2);
    status->addWidget(lblCopiedCnt, 1, 3);
    status->addWidget(lblCancelPending, 2, 0, 1, 4);
    status->addWidget(pbFileCopy, 3, 0, 1, 4);
    layout->addWidget(grpStatus, 1, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    btnCopy = new QPushButton(QStringLiteral("Copy File"), this);
    btnCopy->setToolTip(QStringLiteral("Click here to copy selected file(s) from QN"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setToolTip(QStringLiteral("Click here to cancel copying file(s) from QN"));
    btnCancel->setEnabled(false);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setToolTip(QStringLiteral("Click here for help on how to copy Get help about EOXfer"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setToolTip(QStringLiteral("Click here when done copying files"));
    buttons->addStretch();
    for (QPushButton* button : {btnCopy, btnCancel, btnHelp, btnClose})
        buttons->addWidget(button);
    layout->addLayout(buttons, 2, 0, 1, 2);

    setHelpContext(drvLocal, 8);
    setHelpContext(edPrefix, 9);
    setHelpContext(dirLocal, 10);
    setHelpContext(FileListBox1, 11);
    setHelpContext(lbMessages, 12);
    setHelpContext(btnCopy, 13);

    ui::connect(btnCopy, &QPushButton::clicked, this, &TfrmMain::btnCopyClick);
    ui::connect(btnCancel, &QPushButton::clicked, this, &TfrmMain::btnCancelClick);
    ui::connect(btnClose, &QPushButton::clicked, this, &TfrmMain::btnCloseClick);
    ui::connect(btnHelp, &QPushButton::clicked, this, &TfrmMain::btnHelpClick);
    ui::connect(edPrefix, &QLineEdit::textChanged, this, &TfrmMain::edPrefixChange);
    ui::connect(lbMessages, &QListWidget::itemSelectionChanged, this, &TfrmMain::lbMessagesClick);
    // activated fires for the user's choice only, so filling the box does not change the folder.
    ui::connect(drvLocal, &QComboBox::activated, this, [this] { setDirectory(drvLocal->currentText().toStdString()); });
    ui::connect(dirLocal, &QTreeView::clicked, this,
                [this](const QModelIndex& index) { setDirectory(m_folders->filePath(index).toStdString()); });
    resize(760, 560);
}

// Each of these may be null: without a login dialog DoLogin returns at once, without a status
// window its steps are skipped, and without an overwrite dialog an existing file is skipped unless
// an earlier answer already decides.
void TfrmMain::setDialogs(TfrmLogin* login, TfrmStatus* status, TfrmOverwrite* overwrite)
{
    m_login = login;
    m_status = status;
    m_overwrite = overwrite;
}

platform::WindowHandle TfrmMain::windowHandle() const
{
    return m_messages->handle();
}

void TfrmMain::setDirectory(const std::filesystem::path& folder)
{
    // Set even when the tree has no entry for the folder, since the file list and the copies go by
    // m_directory and not by the tree's selection.
    m_directory = folder;
    const QModelIndex index = m_folders->index(q(folder.string()));
    if (index.isValid()) {
        dirLocal->setCurrentIndex(index);
        dirLocal->scrollTo(index);
    }
    refreshFileList();
}

void TfrmMain::refreshFileList()
{
    FileListBox1->clear();
    const std::string prefix = edPrefix->text().toStdString();
    // A folder that is missing or cannot be opened sets this code and gives an empty list instead
    // of an exception.
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_directory, error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || !entry.is_regular_file(error))
            continue;
        // Compares only the first characters of the name. An empty prefix matches every name, and
        // a name shorter than the prefix does not match.
        if (name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    // Directory iteration gives no particular order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        FileListBox1->addItem(q(name));
}

// Hands out a shared pointer, so a worker event can go on using its target even when this thread
// drops m_target meanwhile.
std::shared_ptr<CopyTarget> TfrmMain::currentTarget()
{
    std::lock_guard guard(m_copyLock);
    return m_target;
}

// Takes the target out of the member under the lock, so a second call finds nothing to discard.
// The discard itself runs with the lock free and does not hold up an event that calls
// currentTarget.
void TfrmMain::discardTarget()
{
    std::shared_ptr<CopyTarget> target;
    {
        std::lock_guard guard(m_copyLock);
        target = std::move(m_target);
    }
    if (target)
        target->discard();
}

// ---- Handing work to this thread -----------------------------------------------------------------------------

void TfrmMain::runOnUi(std::function<void()> work)
{
    {
        std::lock_guard guard(m_workLock);
        m_work.push_back(std::move(work));
    }
    // Posted after the work is in the queue, so the message cannot be handled before its work is
    // there. One message may run several entries; a later one that finds the queue empty does
    // nothing.
    platform::postMessage(m_messages->handle(), WM_HANDEDWORK, 0, 0);
}

void TfrmMain::windowMessage(const platform::Message& message)
{
    switch (message.message) {
    case WM_HANDEDWORK:
        runHandedWork();
        break;
    case WM_RELOGIN:
        // A login must not start beneath an open box. The request is remembered, and flowModal
        // posts it again when the last box closes.
        if (flowBusy()) {
            m_reloginDeferred = true;
            return;
        }
        // Has to be cleared first, because DoLogin returns at once while it is set.
        m_signedOn = false;
        hide();
        DoLogin();
        break;
    case WM_COPYNEXT:
        CopyNextFile();
        break;
    default:
        break;
    }
}

void TfrmMain::runHandedWork()
{
    // Work can open a box, and the window may be destroyed while that box runs its event loop; the
    // guarded pointer then ends the loop without reading a member.
    QPointer<TfrmMain> self(this);
    while (self && !flowBusy()) {
        std::function<void()> work;
        {
            // The lock covers only taking the entry out. The work runs without it, so it may
            // itself call runOnUi, and an entry already taken cannot be run twice by a nested
            // message.
            std::lock_guard guard(m_workLock);
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
    }
}

// Runs something modal and returns false when the window was destroyed meanwhile; the caller must
// then return without touching a member. While the depth is above zero, queued messages that
// arrive in the nested event loop are put off.
bool TfrmMain::flowModal(const std::function<void()>& show)
{
    QPointer<TfrmMain> self(this);
    ++m_modalDepth;
    show();
    if (!self)
        return false;
    // Only the outermost call releases what waited: with two boxes open, closing the inner one
    // takes the depth from 2 to 1 and posts nothing, and closing the outer one takes it to 0.
    if (--m_modalDepth == 0) {
        // What waited for the box goes on, in the order it came.
        platform::postMessage(m_messages->handle(), WM_HANDEDWORK, 0, 0);
        // exchange clears the flag while testing it, so one deferral gives one message, however
        // many requests came while the box was open.
        if (std::exchange(m_reloginDeferred, false))
            platform::postMessage(m_messages->handle(), WM_RELOGIN, 0, 0);
        if (std::exchange(m_copyNextDeferred, false))
            platform::postMessage(m_messages->handle(), WM_COPYNEXT, 0, 0);
    }
    return true;
}

// The answer comes back as the result and the window's survival through alive. A caller that goes
// on to use members has to test alive first.
ui::ModalResult TfrmMain::flowBox(bool& alive, ui::MessageKind kind, const QString& text, ui::Buttons buttons,
                                  const QString& caption)
{
    ui::ModalResult result = ui::ModalResult::Cancel;
    alive = flowModal([&] { result = ui::messageBox(kind, text, buttons, ui::ModalResult::None, caption); });
    return result;
}

// ---- Sign-on ---------------------------------------------------------------------------------------------------

void TfrmMain::FormShow()
{
    // Signing on shows the window again after a new login has hidden it; the flag keeps those
    // later shows from starting another login.
    if (!std::exchange(m_firstShow, false))
        return;
    // The login runs once the window is on the screen, not inside its show.
    runOnUi([this] { DoLogin(); });
}

void TfrmMain::DoLogin()
{
    if (m_signedOn || !m_login)
        return;
    ui::ModalResult answer = ui::ModalResult::Cancel;
    if (!flowModal([&] { answer = m_login ? m_login->ShowModal() : ui::ModalResult::Cancel; }))
        return;
    // Any answer other than OK ends the program, not just the dialog.
    if (answer != ui::ModalResult::Ok || !m_login) {
        onEnd();
        return;
    }
    if (m_status) {
        m_status->show();
        // Lets the status window paint itself before the checks and the connection below keep this
        // thread busy.
        QApplication::processEvents();
    }
    const std::string account = m_login->edAccount->text().toStdString();
    std::string password = m_login->edPassword->text().toStdString();
    m_login->edPassword->clear(); // the password is kept by the session component until it has signed on
    m_selection = makeSelection(m_login->cbSelYear->currentText().toStdString(), m_login->cbSelMonth->currentIndex(),
                                m_login->ckLogFiles->isChecked());
    m_registrySources = m_login->sources().fromRegistry;
    const std::string source = m_login->cmbQNNames->currentText().toStdString();
    // Without registry sources the chosen text is the storage manager's name itself, and the
    // prefix and data path come from what the login form loaded. With them, the name is taken from
    // the check below.
    if (!m_registrySources) {
        m_qnName = source;
        m_prefix = m_login->sources().prefix;
        m_dataPath = m_login->sources().dataPath;
    }

    bool accepted = false;
    bool alive = true;
    SourceCheck check = checkDataSource(source, m_registrySources, m_registry, m_ini);
    // A path or prefix found by the check replaces the earlier value; an absent one leaves it as
    // it was.
    if (check.dataPath)
        m_dataPath = *check.dataPath;
    if (check.prefix)
        m_prefix = *check.prefix;
    if (check.refusal.empty() && m_registrySources)
        m_qnName = check.qnName;
    if (!check.refusal.empty()) {
        flowBox(alive, ui::MessageKind::Error, q(check.refusal), {ui::ModalResult::Ok}, q(ConfigurationError));
    } else if (check.needsAddress) {
        TfrmAddr address(this);
        address.grpAddr->setTitle(QStringLiteral("IP Address or DNS Name for ") + q(check.qnName));
        address.edAddr->clear();
        ui::ModalResult result = ui::ModalResult::Cancel;
        if (!flowModal([&] { result = address.ShowModal(); }))
            return;
        // A dialog closed without OK counts as empty text, so both cases go through
        // storeTypedAddress, and its refusal text decides whether the login goes on.
        const std::string typed = result == ui::ModalResult::Ok ? address.edAddr->text().trimmed().toStdString() : "";
        const std::string refusal = storeTypedAddress(m_ini, check.qnName, typed);
        if (refusal.empty())
            accepted = true;
        else
            flowBox(alive, ui::MessageKind::Error, q(refusal), {ui::ModalResult::Ok}, q(ConfigurationError));
    } else {
        accepted = true;
    }
    if (!alive)
        return;
    if (!accepted) {
        std::fill(password.begin(), password.end(), '\0');
        flowBox(alive, ui::MessageKind::Information,
                QStringLiteral("Select a data source from the list or type in a new one."), {ui::ModalResult::Ok},
                QStringLiteral("Login Error"));
        if (!alive)
            return;
        // Back to the login: with no name the library would sign on to another storage manager.
        if (m_status)
            m_status->hide();
        // Posted instead of called, so this call ends before the next login starts and repeated
        // failures do not nest.
        platform::postMessage(m_messages->handle(), WM_RELOGIN, 0, 0);
        return;
    }

    lblQN->setText(q(m_qnName));
    // A changed text also refreshes the file list through edPrefixChange.
    edPrefix->setText(q(m_prefix));
    std::error_code error;
    // When the configured path is empty or is no folder, the directory in use stays.
    if (!m_dataPath.empty() && std::filesystem::is_directory(m_dataPath, error))
        setDirectory(m_dataPath);
    setScreenCursor(ui::Cursor::HourGlass);
    // Both flags are reset before Connect, since its events may come at any time after it and a
    // later reset would wipe out a real loss.
    m_lossShown = false;
    m_sessionLost = false;
    m_arkelon.Connect(m_qnName, account, password, 0, false);
    std::fill(password.begin(), password.end(), '\0');
}

// ---- The session's events --------------------------------------------------------------------------------------

void TfrmMain::ARKStatus(TArkelonThread*, intptr_t, int status)
{
    // Recorded at once and not through the queue, so CopyNextFile sees the loss even while the
    // queued status is still waiting.
    if (status == StatusSessionLost)
        m_sessionLost = true;
    runOnUi([this, status] { sessionStatus(status); });
}

void TfrmMain::ARKReceive(TArkelonThread*, intptr_t cmdObj, const std::string& response, bool cmdEnd)
{
    // The response is captured by value because the work runs after this call has returned. Lines
    // keep their order in the queue.
    runOnUi([this, cmdObj, response, cmdEnd] { receivedLine(cmdObj, response, cmdEnd); });
}

void TfrmMain::ARKError(TArkelonThread*, intptr_t cmdObj, int32_t returnCode, const std::string& response)
{
    runOnUi([this, cmdObj, returnCode, response] { sessionError(cmdObj, returnCode, response); });
}

void TfrmMain::sessionStatus(int status)
{
    switch (status) {
    case StatusSignedOn:
        setScreenCursor(ui::Cursor::HourGlass);
        m_signedOn = true;
        // Set before the command goes out, so a group from an earlier session is not used when the
        // new reply names none.
        m_group = AnyGroup;
        // The tag 1 comes back with each reply line and leads receivedLine to the group branch;
        // the end of that reply starts the listing.
        m_arkelon.SendCommand(LogGroupCommand, 1);
        show();
        if (m_status)
            m_status->hide();
        break;
    case StatusSignOnFailed:
        setScreenCursor(ui::Cursor::Default);
        if (m_status)
            m_status->hide();
        // If an error box is open when this arrives, the new login waits until the user has closed
        // it.
        platform::postMessage(m_messages->handle(), WM_RELOGIN, 0, 0);
        break;
    case StatusSessionLost: {
        // A loss may be reported more than once; only the first report since the last Connect
        // shows a box.
        if (std::exchange(m_lossShown, true))
            break;
        setScreenCursor(ui::Cursor::Default);
        bool alive = true;
        flowBox(alive, ui::MessageKind::Error,
                QStringLiteral("The session to ") + q(m_qnName) + QStringLiteral(" was lost."));
        break;
    }
    default:
        break;
    }
}

void TfrmMain::receivedLine(intptr_t tag, const std::string& line, bool cmdEnd)
{
    if (tag == 1) {
        // A line without a usable group changes nothing, and a later line that names one replaces
        // the earlier.
        if (const auto group = logGroupOf(line)) {
            m_group = *group;
            m_file->GroupName = *group;
        }
        // Tested apart from the group, because the line that ends the reply may carry text as
        // well.
        if (cmdEnd) {
            lblStatus->setText(QStringLiteral("Retrieving File List"));
            setScreenCursor(ui::Cursor::HourGlass);
            RequestFileList(1);
        }
    } else if (tag >= 2 && tag <= 5) {
        if (isListedFile(line, m_pattern)) {
            // The whole line goes into the list; the file name is cut out of it again when it is
            // copied or hinted.
            lbMessages->addItem(q(line));
            ++m_filesFound;
        }
        // A listing command carries its step plus one as the tag, so the tag is already the next
        // step: the end of tag 2, which listed step 1, asks for step 2.
        if (cmdEnd)
            RequestFileList(int(tag));
    }
}

// Sends one listing command at a time, each started by the end of the one before. Steps 1 to 4
// travel as tags 2 to 5, and the first step without a pattern, 4 or 5 depending on the
// activity-log box, ends the chain and shows the total.
void TfrmMain::RequestFileList(int step)
{
    if (step == 1)
        m_filesFound = 0;
    const std::optional<std::string> pattern = listingPattern(step, m_selection);
    if (!pattern) {
        setScreenCursor(ui::Cursor::Default);
        lblStatus->setText(QString::number(m_filesFound) + QStringLiteral(" Files Found"));
        return;
    }
    if (step == 4)
        lblStatus->setText(QStringLiteral("Retrieving Activity Log File List"));
    // Stored before the command is sent, because receivedLine tests the reply lines against it.
    m_pattern = *pattern;
    m_arkelon.SendCommand(listingCommand(m_pattern, m_group), step + 1);
}

void TfrmMain::sessionError(intptr_t tag, int32_t code, const std::string& response)
{
    QString text;
    if (code == LibBadLogon) {
        text = QStringLiteral("Invalid account or password");
    } else if (code == LibNotActive) {
        forgetAddress(m_ini, m_qnName);
        text = QStringLiteral("Arkelon software is not active.");
    } else {
        text = q(response) + QStringLiteral(" Return code: ") + QString::number(code);
    }
    // Tags 1 to 5 belong to the group query and the listing steps. No further step is requested
    // from here, and the files found so far stay in the list with their count.
    if (tag >= 1 && tag <= 5 && m_signedOn) {
        // The listing stops at the failed step.
        setScreenCursor(ui::Cursor::Default);
        lblStatus->setText(QString::number(m_filesFound) + QStringLiteral(" Files Found"));
    }
    bool alive = true;
    flowBox(alive, ui::MessageKind::Error, text);
}

// ---- Copying ---------------------------------------------------------------------------------------------------

void TfrmMain::btnCopyClick()
{
    bool alive = true;
    if (lbMessages->selectedItems().isEmpty()) {
        flowBox(alive, ui::MessageKind::Error, QStringLiteral("No QN File Selected"), {ui::ModalResult::Ok},
                QStringLiteral("Selection Error"));
        return;
    }
    const std::string prefix = edPrefix->text().toStdString();
    if (const std::string refusal = prefixRefusal(prefix); !refusal.empty()) {
        flowBox(alive, ui::MessageKind::Error, q(refusal), {ui::ModalResult::Ok}, QStringLiteral("Selection Error"));
        return;
    }
    // Fixed for the whole run: editing the field while files are being copied changes the list of
    // local files but not the names of the copies.
    m_prefix = prefix;
    setScreenCursor(ui::Cursor::AppStart);
    m_copyList.clear();
    // Goes through the rows in order, so files are copied as they are listed and not in the order
    // they were selected.
    for (int row = 0; row < lbMessages->count(); ++row) {
        QListWidgetItem* item = lbMessages->item(row);
        if (!item->isSelected())
            continue;
        const std::string name = ListFileName(item->text().toStdString());
        // A line without a usable quoted name is left out; the run goes on with the others.
        if (!name.empty() && name != FileNameError)
            m_copyList.push_back(name);
    }
    if (m_copyList.empty()) {
        setScreenCursor(ui::Cursor::Default);
        flowBox(alive, ui::MessageKind::Error, QStringLiteral("No files selected to copy."));
        return;
    }
    btnCopy->setEnabled(false);
    btnCancel->setEnabled(true);
    // Clears a cancel left from an earlier run, which would otherwise end this one before its
    // first file.
    m_cancel = false;
    m_copiedCount = 0;
    lblCopiedCnt->setText(QStringLiteral("0"));
    platform::postMessage(m_messages->handle(), WM_COPYNEXT, 0, 0);
}

// Breaks a run off: the current target is discarded and the remaining names are dropped, so a
// next-file message still under way finds nothing to do. Unlike the normal end in NextFile, it
// leaves the selection in place, so the user can start again.
void TfrmMain::endRun()
{
    discardTarget();
    m_copyList.clear();
    btnCopy->setEnabled(true);
    btnCancel->setEnabled(false);
    setScreenCursor(ui::Cursor::Default);
    // NoUpdate moves the current row away without changing which lines are selected.
    lbMessages->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    lblCancelPending->clear();
}

// Prepares one file: local name, overwrite question, target and size, in that order, then opens
// the file and returns. The file events do the rest. A problem with one name skips that file,
// while a failure of the target or of the file information ends the run.
void TfrmMain::CopyNextFile()
{
    if (flowBusy()) {
        m_copyNextDeferred = true;
        return;
    }
    if (m_copyList.empty())
        return;
    // The point where a cancel or a lost session stops the run: between files, before the next one
    // is touched.
    if (m_cancel || m_sessionLost) {
        endRun();
        return;
    }
    bool alive = true;
    // A copy, since the list can change while a box below runs its event loop.
    const std::string name = m_copyList.front();
    const std::optional<std::string> local = localFileName(name);
    if (!local) {
        flowBox(alive, ui::MessageKind::Error, q(unusableNameText(name)));
        if (alive)
            NextFile();
        return;
    }
    // The prefix "qn" and the local name "0404.PDF" give qn0404.PDF in the chosen folder.
    const std::filesystem::path path = m_directory / (m_prefix + *local);
    const QString pathText = q(path.string());

    std::error_code error;
    // symlink_status does not follow a link, so a link that points nowhere still counts as an
    // existing destination.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        setScreenCursor(ui::Cursor::Default);
        ui::ModalResult answer = ui::ModalResult::None;
        if (m_overwriteMode == OverwriteAll) {
            answer = ui::ModalResult::Ok;
        } else if (m_overwriteMode == OverwriteNone) {
            answer = ui::ModalResult::Ignore;
        } else if (m_overwrite) {
            m_overwrite->lblFileToOverwrite->setText(QStringLiteral("The destination file '") + pathText +
                                                     QStringLiteral("' exists. Overwrite?"));
            if (!flowModal([&] { answer = m_overwrite ? m_overwrite->ShowModal() : ui::ModalResult::Cancel; }))
                return;
        }
        bool skip = false;
        // OK is the dialog's answer for overwriting all and Ignore for overwriting none. Both are
        // stored in m_overwriteMode, which btnCopyClick does not reset, so later runs follow them
        // without asking; Yes holds for this file only.
        switch (answer) {
        case ui::ModalResult::Ok:
            m_overwriteMode = OverwriteAll;
            break;
        case ui::ModalResult::Ignore:
            m_overwriteMode = OverwriteNone;
            skip = true;
            break;
        case ui::ModalResult::Yes:
            break;
        default:
            skip = true;
            break; // No, and a prompt closed without an answer
        }
        if (skip) {
            NextFile();
            return;
        }
    }

    auto target = std::make_shared<CopyTarget>(path);
    if (!target->create()) {
        // Both buttons end the run; the answer is not looked at.
        flowBox(alive, ui::MessageKind::Error,
                QStringLiteral("Unable to create destination file '") + pathText + QStringLiteral("'"),
                {ui::ModalResult::Ok, ui::ModalResult::Cancel});
        if (alive)
            endRun();
        return;
    }
    if (ui::Screen::instance().cursor() == ui::Cursor::Default)
        setScreenCursor(ui::Cursor::AppStart);
    std::string document;
    m_arkelon.FileInfo(name, 0, "", "", "", &document, 0, true);
    const std::optional<int64_t> size = documentSize(document);
    if (!size) {
        target->discard();
        flowBox(alive, ui::MessageKind::Error,
                QStringLiteral("Unable to get file information for '") + q(name) + QStringLiteral("' on QN"));
        if (alive)
            endRun();
        return;
    }
    // The storage manager's size comes in thousands of bytes (rounded up) and the position counts blocks of 1024
    // bytes: both ends of the bar in the same unit.
    pbFileCopy->setMaximum(int(std::min<int64_t>((*size * 1000 + 1023) / 1024, INT32_MAX)));
    // A size of 50, for example, gives (50000 + 1023) / 1024 = 49 blocks as the maximum. A size of
    // 0 leaves the range empty, which Qt draws as a busy indicator.
    pbFileCopy->setValue(0);
    m_byteTotal = 0;
    m_completed = false;
    {
        // The target has to be in place before Open, because the file's events fetch it through
        // currentTarget and a block without a target closes the file.
        std::lock_guard guard(m_copyLock);
        m_target = target;
    }
    m_file->Type = TQNFileType::ftSequential;
    lblStatus->setText(QStringLiteral("Copying File ") + q(name) + QStringLiteral(" to ") + pathText);
    // The result arrives as a status: opened starts the reading, and open failed reports the name
    // and goes on to the next file.
    m_file->Open(name, 0);
}

void TfrmMain::NextFile()
{
    // The front name stays in the list until its file has ended, so messages can still read it
    // there.
    if (!m_copyList.empty())
        m_copyList.pop_front();
    if (!m_copyList.empty()) {
        // Posting lets each file start from the event loop, so a long list does not build up
        // nested calls.
        platform::postMessage(m_messages->handle(), WM_COPYNEXT, 0, 0);
        return;
    }
    setScreenCursor(ui::Cursor::Default);
    btnCopy->setEnabled(true);
    btnCancel->setEnabled(false);
    lbMessages->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    {
        // The run's own deselection is not the user's click, which starts the copied count afresh.
        const QSignalBlocker quiet(lbMessages);
        lbMessages->clearSelection();
        lbMessages->viewport()->update();
    }
    lblCancelPending->clear();
    lblStatus->setText(QStringLiteral("File Copy Completed"));
}

// Ends a file in either case. A file that was not copied leaves the count alone, but the run still
// goes on to the next name.
void TfrmMain::fileEnded(bool copied)
{
    if (copied) {
        ++m_copiedCount;
        lblCopiedCnt->setText(QString::number(m_copiedCount));
    }
    pbFileCopy->setValue(0);
    refreshFileList();
    NextFile();
}

void TfrmMain::showProgress()
{
    // Cleared before the total is read: a block that arrives afterwards queues another update. In
    // the other order, the last block's progress could be missed.
    m_progressPending = false;
    // 10240 bytes set the bar to 10. The cap matters when the file holds more than its stated
    // size, since Qt ignores a value above the maximum.
    pbFileCopy->setValue(int(std::min<int64_t>(m_byteTotal / 1024, pbFileCopy->maximum())));
}

// ---- The file's events (worker thread) ---------------------------------------------------------------------------

void TfrmMain::ARKFileRead(TArkelonThread*, intptr_t, const void* buffer, int32_t length)
{
    // The local pointer keeps the target alive for the whole call, even when the other thread
    // drops it meanwhile.
    const std::shared_ptr<CopyTarget> target = currentTarget();
    if (!target || !target->append(buffer, size_t(length))) {
        // The block cannot be kept (the copy was abandoned, or the write failed): the file is closed without its
        // end, so it is not counted.
        m_file->Close();
        if (target && target->failed()) {
            // The path is copied here, because the target may be gone by the time the box opens.
            const std::string path = target->destination().string();
            runOnUi([this, path] {
                bool alive = true;
                flowBox(alive, ui::MessageKind::Error,
                        QStringLiteral("Unable to write destination file '") + q(path) + QStringLiteral("'"));
            });
        }
        return;
    }
    m_byteTotal += length;
    // At most one update waits in the queue; blocks that arrive meanwhile only add to the total,
    // which that update reads when it runs.
    if (!m_progressPending.exchange(true))
        runOnUi([this] { showProgress(); });
    // The next block is asked for only after this one is stored, so blocks are appended one at a
    // time and in order.
    m_file->ReadNext();
}

void TfrmMain::ARKFileFileStatus(TArkelonThread*, intptr_t, int status)
{
    const std::shared_ptr<CopyTarget> target = currentTarget();
    switch (status) {
    case StatusOpened:
        m_file->ReadNext();
        break;
    case StatusEndOfFile:
        // The target is finished before the file is closed, because the closed status reads
        // m_completed to tell a whole copy from a broken one. A failed finish leaves it false.
        m_completed = target && target->finish();
        m_file->Close();
        break;
    case StatusClosed: {
        if (m_staleClose.exchange(false))
            break; // the close of a file that had already ended
        if (target && !m_completed)
            target->discard();
        // Reads the flag and resets it in one step, so the next file does not start with this
        // file's success.
        const bool copied = m_completed.exchange(false);
        runOnUi([this, copied] { fileEnded(copied); });
        break;
    }
    case StatusOpenFailed:
        if (target)
            target->discard();
        runOnUi([this] {
            // Read when the work runs on the window's thread; the failed file is still at the
            // front, since NextFile removes it only after the box. After endRun the list is empty
            // and the name stays blank.
            const QString name = m_copyList.empty() ? QString() : q(m_copyList.front());
            bool alive = true;
            flowBox(alive, ui::MessageKind::Error,
                    QStringLiteral("Unable to open file '") + name + QStringLiteral("'on QN"));
            if (alive)
                NextFile();
        });
        break;
    default:
        break;
    }
}

void TfrmMain::ARKFileFileError(TArkelonThread*, intptr_t, int32_t returnCode, const std::string& response)
{
    if (m_staleClose)
        return; // the close of a file already ended
    // Queued ahead of the fileEnded below, so the user closes the message before the run goes on.
    runOnUi([this, response] {
        bool alive = true;
        flowBox(alive, ui::MessageKind::Error, q(response));
    });
    if (returnCode == LibNoCloseNeeded && m_file->IsOpen()) {
        // No close follows this status: the copy ends the file here, and the component's close of it (at the
        // next open) is not taken for the next file's.
        const std::shared_ptr<CopyTarget> target = currentTarget();
        if (target)
            target->discard();
        // Set before fileEnded can lead to the next open, and cleared by the one closed status it
        // makes ARKFileFileStatus ignore.
        m_staleClose = true;
        m_completed = false;
        runOnUi([this] { fileEnded(false); });
    }
}

// ---- Other handlers ----------------------------------------------------------------------------------------------

void TfrmMain::btnCancelClick()
{
    // The file in progress is still copied to its end, and CopyNextFile stops before the one after
    // it. When the last file is already running, the run ends as usual through NextFile.
    m_cancel = true;
    lblCancelPending->setText(QStringLiteral("File Copy Cancel Pending"));
}

void TfrmMain::btnCloseClick()
{
    m_cancel = true;
    if (m_arkelon.Connected()) {
        const int32_t result = m_arkelon.Disconnect(0, true);
        // A failed disconnect is reported, but the window closes all the same.
        if (result != StatusSignedOff) {
            bool alive = true;
            flowBox(alive, ui::MessageKind::Error, QStringLiteral("Disconnect failed"));
            if (!alive)
                return;
        }
    }
    m_closedByButton = true;
    close();
}

void TfrmMain::FormClose(ui::CloseAction& action)
{
    // The window is hidden and not destroyed here; an unfinished copy is discarded before onEnd is
    // called.
    action = ui::CloseAction::Hide;
    const std::shared_ptr<CopyTarget> target = currentTarget();
    if (target)
        target->discard();
    if (onEnd)
        onEnd();
}

void TfrmMain::btnHelpClick()
{
    showHelp(this, 0);
}

void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        int context = 0;
        // Climbs from the focused control to its parents until one has a context. A widget without
        // the property reads as 0, so the File Prefix field gives 9, while the Close button gives
        // 0 and opens the top of the page.
        for (QWidget* widget = QApplication::focusWidget(); widget != nullptr && context == 0;
             widget = widget->parentWidget())
            context = widget->property("helpContext").toInt();
        showHelp(this, context);
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

void TfrmMain::edPrefixChange()
{
    refreshFileList();
}

void TfrmMain::lbMessagesClick()
{
    lblSelCount->setText(QString::number(lbMessages->selectedItems().size()));
    // A new selection starts the copied count afresh, so it does not carry over from the previous
    // run.
    lblCopiedCnt->setText(QStringLiteral("0"));
    m_copiedCount = 0;
}

void TfrmMain::lbMessagesMouseMove(const QPoint& position)
{
    const QListWidgetItem* item = lbMessages->itemAt(position);
    // Empty space below the last line has no item, which clears the hint.
    lbFile->setText(item == nullptr ? QString() : q(fileHint(ListFileName(item->text().toStdString()))));
}

void TfrmMain::FileListBox1DragDrop()
{
    btnCopyClick();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The move is only observed and still reaches the list, which needs it for selecting and
    // dragging.
    if (watched == lbMessages->viewport() && event->type() == QEvent::MouseMove) {
        lbMessagesMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == FileListBox1->viewport()) {
        // Lines dragged from the list of the storage manager's files copy as the Copy button does.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Drag-enter and drag-move events both derive from QDropEvent, so this cast fits
            // either. Both are accepted, because the list would otherwise decide about the later
            // moves itself.
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->source() == lbMessages) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // Only drags from the storage manager's list are taken over; a drop from elsewhere
            // goes to the default handling.
            if (drop->source() == lbMessages) {
                drop->acceptProposedAction();
                ui::guarded(this, [this] { FileListBox1DragDrop(); });
                return true;
            }
        }
    }
    return TForm::eventFilter(watched, event);
}

} // namespace eoxfer
