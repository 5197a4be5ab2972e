/*
 * Takes the plug-in from connecting to a working browser window by a chain of requests, one
 * awaited at a time. ConnectServer opens the session, the ready status sends the first request,
 * and each reply is handed to the step that m_main.State names, which usually sends the next
 * request. State and Tag must therefore be set before a request goes out. The chain's results are
 * kept in m_main, and a step that cannot go on shows a box and closes the plug-in. Boxes and
 * dialogs let the session end while they are open, so several steps test Closing() after one.
 */
#include "admin/frame/StartupSequence.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/BrowserFactory.h"
#include "admin/frame/BrowserLink.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Login.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/SWCompat.h"
#include "admin/frame/StartupReplies.h"
#include "admin/frame/Status.h"
#include "admin/frame/Terminals.h"

#include "platform/Registry.h"
#include "ui/Beep.h"
#include "ui/Timer.h"

#include <QDateTime>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

namespace arkadmin {

namespace {

constexpr std::string_view s_systemsKey = "Software\\Quorvane\\HG\\Systems";
// Used only when the main form holds a tree width of 0.
constexpr int s_defaultTreeWidth = 170;
// The releases the chain requires of the storage manager: at all, and for the retention and replication steps.
constexpr std::string_view s_requiredQNRelease = "4.2";
// From this release on the current build also asks for the retention mode and the replication
// classes.
constexpr std::string_view s_retentionQNRelease = "5.6";
// The dividing line between the two builds: the current one serves this release and later ones,
// the older one those before it.
constexpr std::string_view s_requiredQDRelease = "2.3";
constexpr std::string_view s_olderModuleFile = "libreladmin.so";
constexpr std::string_view s_currentModuleFile = "libarkadmin.so";

constexpr const char* s_sessionFailedText =
    "The HG Server communications session failed. The HG Server may be down, the shortcut for this module may be "
    "incorrect, or your network may be having difficulties. Consult your in-house technical support staff.";
constexpr const char* s_sessionEndedText =
    "The HG Server ended the network connection to this workstation. The HG Server may be down or your network "
    "may be having difficulties. Consult your in-house technical support staff.";
constexpr const char* s_interfaceLevelText =
    "Can't continue: the Helmgate Server being contacted does not have the correct Communications Interface "
    "version (1). The server software may need to be upgraded; contact your system administrator.";
constexpr const char* s_noSystemsText =
    "Aborting: the HG Server failed to return any Arkelon system names. Check the server configuration.";
constexpr const char* s_systemNotListedText =
    "Aborting: The Arkelon system named in the Registry entry for this console was not included in the list of "
    "Arkelon systems provided by this HG Server. Please check your configuration.";
constexpr const char* s_downText =
    "Aborting: The Arkelon system you are trying to work with is down at this time. Contact your system "
    "administrator to determine when it will be available and re-try later.";
constexpr const char* s_offerPortsText =
    "The Arkelon system you are trying to work with is down at this time. The system supports serial port access "
    "via terminal windows for diagnostic purposes (recommended for Customer Support staff only). Select a terminal "
    "window?";
constexpr const char* s_noXMLText =
    "MISMATCHED SOFTWARE VERSIONS:\r\n\r\nThis version of Arkelon/Admin uses XML data streams and only works with "
    "Arkelon v5r2 Delivery 142 or later. The current Arkelon software does not support XML or the account does "
    "not have the required minimum privileges of ANYGROUP, CONSOLE, and SHOW; set the account privileges or "
    "contact Quorvane Customer Support for upgrades. This program will now terminate.";
constexpr const char* s_releasePrivilegeText =
    "The account you are attempting to login with does not have sufficient privileges to use this program. Use a "
    "different account or contact your system administrator for help. This program will now terminate.";
constexpr const char* s_missingPrivilegesText =
    "The account you are attempting to login with is missing one of the following Arkelon privileges: SHOW, "
    "CONSOLE, ANYGROUP. All of these privileges are required in order to use this program. Please use a different "
    "account or contact your system administrator for help. This program will now terminate.";

std::string releaseTooOldText(std::string_view required)
{
    return "Arkelon/Admin is intended for use with Arkelon release " + std::string(required) +
           " or later. The Arkelon system contacted is either not a compatible release or a configuration error "
           "exists at Arkelon that is preventing the software release level from being correctly reported. This "
           "program will now terminate. Contact Quorvane Customer Support for further information.";
}

void setCursor(ui::Cursor cursor)
{
    ui::Screen::instance().setCursor(cursor);
}

// Returns -1 when there is no interface or it offers no send routine. The callers here discard the
// result, so a failed send does not stop the step that made it.
int16_t sendRecord(TfrmMain& main, std::span<const uint8_t> record)
{
    hgshared::THGInterface* intf = main.Intf();
    if (!intf || !intf->NetSend)
        return -1;
    return intf->NetSend(uint16_t(intf->NetId), record.data(), int32_t(record.size()));
}

//! The other build's module file in the folder of this one: the shortcut's new module.
std::string otherModulePath(const std::string& modulePath, bool olderBuild)
{
    // Only the file name is exchanged: "/opt/x/libreladmin.so" becomes "/opt/x/libarkadmin.so" for
    // the older build. A path without a slash gives the bare file name.
    const size_t slash = modulePath.find_last_of('/');
    return (slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1)) +
           std::string(olderBuild ? s_currentModuleFile : s_olderModuleFile);
}

std::string olderReleaseTooOldText(std::string_view required)
{
    return "This software is intended for use with Arkelon release " + std::string(required) +
           " or later; the Arkelon system contacted is not running such a release and this program will now "
           "terminate. Contact Quorvane Customer Support for further information.";
}

} // namespace

// --- connecting -------------------------------------------------------------------------------------------------

void StartupSequence::ConnectServer()
{
    m_main.setPanelText(0, {});
    hgshared::THGInterface* intf = m_main.Intf();
    if (!intf)
        return;
    platform::Registry& registry = m_main.environment().registry;
    const std::string key = platform::joinKey(s_systemsKey, intf->SystemName);
    // The registry entry is optional. Without a system name or a key for it, QNName and
    // ServerAddress keep the values they had; with a key, a value that cannot be read becomes
    // empty.
    if (!intf->SystemName.empty() && registry.keyExists(key)) {
        m_main.QNName = registry.readString(key, "QNName").valueOr({});
        m_main.ServerAddress = registry.readString(key, "ServerAddress").valueOr({});
    }
    setCursor(ui::Cursor::HourGlass);
    // A host without a connect routine counts as a failed connection, because 0 takes the same
    // path as a refused one.
    const int32_t netId = intf->NetConnect ? intf->NetConnect(&m_main, m_main.ServerAddress) : 0;
    m_main.setPanelText(0, QString::fromStdString("Contacting HG Server at " + m_main.ServerAddress));
    if (netId <= 0) {
        // No session to end later: the failure is told as the session's own would be.
        intf->NetId = 0;
        sessionStatus(-5);
        return;
    }
    // sendRecord addresses the session by this id, so nothing can be sent before it is stored.
    intf->NetId = netId;
}

// Status 3 starts the chain, while -5 and 10 end the plug-in. Any other status leaves the chain as
// it is and is shown and logged only in debug mode.
void StartupSequence::sessionStatus(int16_t status)
{
    switch (status) {
    case 3: {
        m_main.setPanelText(0, QStringLiteral("Session Ready"));
        m_main.StartUpPending = true;
        // Half the configured time, with seconds turned into milliseconds: 60 gives 30000.
        m_main.armReplyTimer(ReplyWatch::CommandLanguage, AdminPrefs.TimeOutSecs * 1000 / 2);
        // State 10 makes reply() treat the next message as the storage-manager list. It is set
        // here because SendStartupRequest has no case for it.
        m_main.State = 10;
        // The tag is cut to 16 bits because the record's form id has only two bytes; otherwise
        // m_main.Tag could differ from the id that was sent.
        m_main.Tag = m_main.NextTag() & 0xFFFF;
        (void)sendRecord(m_main, buildQNListRequest(uint16_t(m_main.Tag)));
        m_main.LogDebug("\r\n>> QNLIST msg");
        return;
    }
    case -5:
        // The timer stops before the box is shown, since events go on being handled while the box
        // is open and the timer would keep firing behind it.
        m_main.tmrGeneral->setEnabled(false);
        m_main.setPanelText(0, QStringLiteral("Session failed."));
        setCursor(ui::Cursor::Default);
        GenFuncs::ShowErrorBox(s_sessionFailedText);
        m_main.ClosePlugin();
        return;
    case 10:
        m_main.tmrGeneral->setEnabled(false);
        m_main.EndSession();
        m_main.setPanelText(0, QStringLiteral("Session ended."));
        setCursor(ui::Cursor::Default);
        GenFuncs::ShowErrorBox(s_sessionEndedText);
        m_main.ClosePlugin();
        return;
    default:
        if (AdminPrefs.Debug) {
            setCursor(ui::Cursor::Default);
            const std::string text = "Network Error: " + std::to_string(status) + " occurred.";
            GenFuncs::ShowErrorBox(text);
            m_main.LogDebug(text);
        }
        return;
    }
}

// --- the chain --------------------------------------------------------------------------------------------------

void StartupSequence::sendCommand(std::string_view command)
{
    // The tag is read from m_main, so SendStartupRequest must have drawn the new one before it
    // calls this.
    m_main.SendCLRequest(true, CMD_TEXT, int32_t(m_main.Tag), command);
}

// The current build runs through 17, 3, 18, 19, 4, 5, 6, 13, 7 and 12, leaving out 18 and 19 for a
// storage manager before 5.6. The older build starts at 3 and also leaves those two out. A state
// without a case here still changes State and Tag but sends nothing.
void StartupSequence::SendStartupRequest(uint8_t state)
{
    m_main.State = state;
    m_main.Tag = m_main.NextTag() & 0xFFFF;
    switch (state) {
    // The release is asked for twice. This first reply only shows whether XML comes back; the
    // plain form in state 3 is the one parseQNRelease can read.
    case 17:
        sendCommand("SHOW SYSTEM RELEASE /XML");
        return;
    case 3:
        sendCommand("SHOW SYSTEM RELEASE");
        return;
    case 18:
        sendCommand("SHOW SYSTEM RETENTION_MODE");
        return;
    case 19:
        sendCommand("RUN RPLLIST");
        return;
    case 4:
        sendCommand("SHOW SYSTEM ARKELON_REL");
        return;
    case 5:
        sendCommand("SHOW SYSTEM SITE_ID");
        return;
    case 6:
        sendCommand("SHOW TIME");
        return;
    case 7:
        // The form asked for must match the reader that ParseUserInfo chooses by the same
        // OlderBuild() test.
        sendCommand(m_main.OlderBuild() ? "SHOW USER /FULL" : "SHOW USER /FULL /XML");
        return;
    case 12:
        sendCommand("SET USER /CONSOLE");
        return;
    case 14:
        sendCommand("CONSOLE /ALL");
        return;
    case 13:
        // Answered by the server itself: no reply timer.
        (void)sendRecord(m_main, buildCommListRequest(uint16_t(m_main.Tag)));
        m_main.LogDebug("\r\n>> COMMLIST msg: Has Label Printer?");
        return;
    default:
        return;
    }
}

// Dispatches on State alone and compares no tag, so State must still be that of the request being
// answered. The steps for binary records get the message itself, the others its text.
void StartupSequence::reply(std::span<const uint8_t> message)
{
    const std::string text = replyText(message);
    switch (m_main.State) {
    case 10:
        afterQNList(ParseQNList(message));
        return;
    case 15:
        serialPortsOnly();
        return;
    case 17:
        checkXML(text);
        return;
    case 3:
        ParseQNRelease(text);
        return;
    case 18:
        // The flag is only ever raised here. A reply without "STRICT" leaves it as it was.
        if (text.find("STRICT") != std::string::npos)
            m_main.StrictRetention = true;
        SendStartupRequest(19);
        return;
    case 19:
        m_main.RplClasses = parseRplList(text);
        SendStartupRequest(4);
        return;
    case 4:
        releaseGate(text);
        return;
    // The site id in the reply is not read; its arrival only moves the chain on. The reply to
    // state 12 is likewise not looked at.
    case 5:
        SendStartupRequest(6);
        return;
    case 6:
        takeTimeOffset(text);
        return;
    case 13:
        takePortList(message);
        return;
    case 7:
        ParseUserInfo(text);
        return;
    case 12:
        endOfChain();
        return;
    case 14:
        m_main.pushReader().operatorMessage(text, MessageSource::ConsoleAll);
        return;
    default:
        return; // a reply of a state without a step
    }
}

// Fills in the interface version and the port count and says how the chain goes on. It shows its
// own boxes but closes nothing; afterQNList acts on the outcome.
QNListOutcome StartupSequence::ParseQNList(std::span<const uint8_t> message)
{
    QNListOutcome outcome = QNListOutcome::GoOn;
    const QNList list = readQNList(message);
    if (list.interfaceLevel <= 0) {
        GenFuncs::ShowErrorBox(s_interfaceLevelText);
        outcome = QNListOutcome::Abort;
    }
    m_main.IntfVersion = list.interfaceLevel;
    m_main.LogDebug("HG Server Interface Version: " + std::to_string(list.interfaceLevel));
    // An outdated plug-in is only told so: the outcome does not change and the user may go on.
    if (m_main.VersionOK && m_main.VersionInfo.FileVersion < list.minClientBuild)
        GenFuncs::ShowInfoBox("You're using software that is out of date. An upgrade to Arkelon/Admin version " +
                              list.minClientBuild +
                              " is recommended. You may continue to work using this version, but you should "
                              "contact your system administrator to discuss upgrading.");
    if (list.count >= 1) {
        m_main.LogDebug("Returned " + std::to_string(list.count) + " Arkelon systems");
    } else {
        setCursor(ui::Cursor::Default);
        GenFuncs::ShowErrorBox(s_noSystemsText);
        outcome = QNListOutcome::Abort;
    }
    // -1 stands for "not in the list". It has to differ from 0, which is a listed system without
    // serial ports and leads to another message in offerSerialPorts.
    m_main.SerialPortCount = -1;
    if (const QNListEntry* entry = findQNEntry(list, m_main.QNName)) {
        if (!entry->up)
            outcome = QNListOutcome::Down;
        m_main.SerialPortCount = entry->serialPorts;
    }
    if (m_main.SerialPortCount == -1) {
        setCursor(ui::Cursor::Default);
        GenFuncs::ShowErrorBox(s_systemNotListedText);
        outcome = QNListOutcome::Abort;
    }
    return outcome;
}

void StartupSequence::afterQNList(QNListOutcome outcome)
{
    if (m_main.Closing())
        return; // ended while a box of the list was shown
    switch (outcome) {
    case QNListOutcome::Abort:
        m_main.ClosePlugin();
        return;
    case QNListOutcome::Down:
        offerSerialPorts();
        return;
    case QNListOutcome::GoOn:
        // On refusal there is nothing left to do but log, because DoLogin has already closed the
        // plug-in.
        if (DoLogin()) {
            m_main.LogDebug("Login accepted");
            // The older build reads plain text and has no XML check.
            m_main.XMLReplies = !m_main.OlderBuild();
            SendStartupRequest(m_main.OlderBuild() ? 3 : 17);
        } else {
            m_main.LogDebug("Login rejected");
        }
        return;
    }
}

void StartupSequence::offerSerialPorts()
{
    setCursor(ui::Cursor::Default);
    // With no port to offer there is nothing to ask, so the user is only told that the system is
    // down.
    if (m_main.SerialPortCount < 1) {
        GenFuncs::ShowErrorBox(s_downText);
        m_main.ClosePlugin();
        return;
    }
    if (!GenFuncs::ConfirmBox(s_offerPortsText, ui::ModalResult::Ok) || m_main.Closing()) {
        m_main.ClosePlugin();
        return;
    }
    // With the storage manager down only the terminal windows remain of use, so these three menus
    // are switched off before the sign-on.
    for (MenuCommand menu : {MenuCommand::User, MenuCommand::Storage, MenuCommand::System})
        m_main.setMenuItemState(menu, ItemState::Enabled, false);
    // The server lets a storage manager's ports be used while it is down only by an account it knows: the user
    // signs on once with one. The echo is not judged, and the record is wiped once sent.
    if (!DoLogin(false) || m_main.Closing())
        return;
    // State 15 leads the echo of this sign-on to serialPortsOnly and not back into the normal
    // chain. It must be set before the record is sent.
    m_main.State = 15;
    m_main.Tag = m_main.NextTag() & 0xFFFF;
    m_main.armReplyTimer(ReplyWatch::CommandLanguage, m_main.tmrMsg->interval());
    Bytes record =
        buildSignonRecord(uint16_t(m_main.Tag), m_main.Account, m_main.Password.reveal(), SO_SIGNON, m_main.QNName);
    (void)sendRecord(m_main, record);
    wipe(record);
    m_main.LogDebug("\r\n>> SIGNON msg: Arkelon Login");
}

void StartupSequence::serialPortsOnly()
{
    // What the echo holds for a storage manager that is down is not judged.
    m_main.LogDebug("Login accepted - serial ports only");
    auto terminals = std::make_unique<TfrmTerminals>(&m_main);
    m_main.CentreForm(terminals.get());
    // Only Cancel closes the plug-in. After any other result it stays open, without a browser,
    // because the rest of the chain is never started on this path.
    if (m_main.ShowModalForm(*terminals) == ui::ModalResult::Cancel)
        m_main.ClosePlugin();
}

// True means that the account, password and login time are stored in m_main and LoggedIn is set.
// False means that the user gave up and the plug-in has already been closed, so callers must not
// close it again or go on. With sendsSignon false the caller sends the sign-on record itself.
bool StartupSequence::DoLogin(bool sendsSignon)
{
    auto login = std::make_unique<TfrmLogin>(&m_main);
    login->sendsSignon = sendsSignon;
    m_main.CentreForm(login.get());
    login->edtName->setProperty("HelpContext", 173);
    login->edtPW->setProperty("HelpContext", 174);
    if (AdminPrefs.LoginSeed)
        login->seedText = m_main.environment().registry.readString(PrefsStore::kKey, kLoginSeedTextValue).valueOr({});
    if (m_main.ShowModalForm(*login) != ui::ModalResult::Ok) {
        m_main.ClosePlugin();
        return false;
    }
    // The form is held by the unique_ptr and so still exists after its modal run, which is why its
    // fields can be read here.
    m_main.Account = login->edtName->text().toStdString();
    m_main.Password.assign(login->edtPW->text().toStdString());
    login->edtPW->clear();
    const QDateTime now = QDateTime::currentDateTime();
    m_main.LoginTime =
        loginTimeText(now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute());
    m_main.LoggedIn = true;
    return true;
}

// One XML declaration anywhere in the reply is enough. Only the current build comes through here;
// the older one starts its chain at the next step.
void StartupSequence::checkXML(std::string_view text)
{
    m_main.XMLReplies = text.find("<?xml") != std::string_view::npos;
    if (m_main.XMLReplies) {
        SendStartupRequest(3);
        return;
    }
    setCursor(ui::Cursor::Default);
    GenFuncs::ShowErrorBox(s_noXMLText);
    m_main.ClosePlugin();
}

void StartupSequence::ParseQNRelease(std::string_view text)
{
    // The release is not judged yet, even when the text is a refusal. releaseGate does that after
    // the relational manager's reply.
    const ReleaseParts parts = parseQNRelease(text);
    m_main.QNVer = {parts.release, parts.major, parts.minor, parts.patch};
    // The older build has no retention-mode and replication-class steps.
    const bool retention = !m_main.OlderBuild() && GenFuncs::ReleaseAtLeast(m_main.QNVer.Release, s_retentionQNRelease);
    SendStartupRequest(retention ? 18 : 4);
}

// True lets the chain go on, false means that the plug-in is closing and the caller must send
// nothing more. A release that is not known does not stop the chain.
bool StartupSequence::CheckQDRelease(std::string_view text)
{
    // Without a quoted text QDVer keeps what it held; with an empty one it is reset to zeros.
    const std::optional<std::string> release = qdReleaseText(text);
    if (!release)
        return true;
    m_main.QDVer = {{}, "0", "0", "0"};
    if (release->empty())
        return true;
    m_main.QDVer.Release = *release;
    // Each build serves its side of release 2.3 and offers the other build for the rest.
    const bool atLeastRequired = GenFuncs::ReleaseAtLeast(*release, s_requiredQDRelease);
    // The two flags differ exactly when this build suits the release. With 2.4 the current build
    // passes (true, false) and the older one asks; with 2.2 the older build passes (false, true)
    // and the current one asks.
    if (atLeastRequired != m_main.OlderBuild()) {
        const ReleaseParts parts = splitQDRelease(*release);
        m_main.QDVer = {parts.release, parts.major, parts.minor, parts.patch};
        return true;
    }
    ui::beep();
    ui::beep();
    auto dialog = std::make_unique<TfrmSWCompat>(&m_main);
    if (m_main.OlderBuild())
        dialog->setWindowTitle(QStringLiteral("Incompatible Software "));
    m_main.CentreForm(dialog.get());
    (void)m_main.ShowModalForm(*dialog);
    if (m_main.Closing())
        return false; // ended while the dialog was shown: no choice was made
    if (dialog->radChange->isChecked()) {
        // The new path is set before closing, while the interface is still at hand to take it.
        if (hgshared::THGInterface* intf = m_main.Intf())
            intf->ModulePath = otherModulePath(intf->ModulePath, m_main.OlderBuild());
        m_main.ClosePlugin();
        return false;
    }
    if (dialog->radEnd->isChecked()) {
        m_main.ClosePlugin();
        return false;
    }
    // The user chose to go on with an unsuitable release. It is stored as unknown, with an empty
    // text and parts of "0", so that no later step takes it for a supported one.
    m_main.QDVer.Release.clear();
    return true;
}

// Decides whether the software releases allow the plug-in to run, and only then asks for the site
// id and creates the status window.
void StartupSequence::releaseGate(std::string_view text)
{
    // CheckQDRelease has closed the plug-in itself when it returns false.
    if (!CheckQDRelease(text))
        return;
    if (!GenFuncs::ReleaseAtLeast(m_main.QNVer.Release, s_requiredQNRelease)) {
        setCursor(ui::Cursor::Default);
        // A refused release query has no release in it, and parseQNRelease keeps a reply without
        // "=" whole. Looking for the refusal here tells a lack of privilege from an old release.
        if (m_main.QNVer.Release.find("Insufficient priv") != std::string::npos)
            GenFuncs::ShowErrorBox(s_releasePrivilegeText);
        else if (m_main.OlderBuild())
            GenFuncs::ShowErrorBox(olderReleaseTooOldText(AdminPrefs.QNRelease));
        else
            GenFuncs::ShowErrorBox(releaseTooOldText(AdminPrefs.QNRelease));
        m_main.ClosePlugin();
        return;
    }
    SendStartupRequest(5);
    if (AdminPrefs.Debug)
        m_main.OpenDebug();
    // The window stays hidden for now. endOfChain hands it to the host as a working window once
    // the browser exists.
    auto* status = new TfrmStatus(m_main.pnlClient);
    status->Setup(&m_main);
    status->setFocusPolicy(Qt::TabFocus);
    status->hide();
    m_main.frmStatus = status;
}

void StartupSequence::takeTimeOffset(std::string_view text)
{
    // The offset is stored first, so the timer's handler, run once by hand at once and then by the
    // timer, already finds it.
    m_main.QNTimeOffset = GenFuncs::ServerTimeOffset(text);
    m_main.tmrGeneralFired();
    m_main.tmrGeneral->setEnabled(true);
    SendStartupRequest(13);
}

void StartupSequence::takePortList(std::span<const uint8_t> message)
{
    bool labelPrinter = false;
    // One port of exactly this name is enough; case counts. An empty or unreadable list gives
    // false.
    for (const CommListEntry& entry : readCommList(message))
        labelPrinter = labelPrinter || entry.name == "LabelPrinter";
    AdminPrefs.HasLabelPrn = labelPrinter; // for this run only: never saved
    m_main.LogDebug(labelPrinter ? "Yes" : "No");
    SendStartupRequest(7);
}

// Takes over the account's defaults and privileges and lets only an account with the required
// privileges reach the last request. When the reply gives no information, the earlier values in
// m_main stay and the privilege test below judges those.
void StartupSequence::ParseUserInfo(std::string_view text)
{
    setCursor(ui::Cursor::HourGlass);
    std::string parseError;
    const std::optional<UserInfo> info =
        m_main.OlderBuild() ? std::optional(parsePlainUserInfo(text)) : parseUserInfo(text, parseError);
    if (info) {
        m_main.UserID = info->uid;
        m_main.DefGroup = info->group;
        m_main.DefFSET = info->fset;
        m_main.DefVSET = info->vset;
        m_main.AccountVSET = info->vset;
        m_main.Privs = info->privs;
    } else if (!parseError.empty()) {
        GenFuncs::ShowErrorBox(parseError + " (XM101)");
        setCursor(ui::Cursor::Default);
        // The session may have ended while the error box was open. Going on would then show a
        // second box for a plug-in that is already closing.
        if (m_main.Closing())
            return;
    }
    m_main.ShowSessionLine();
    // The defaults are now the account's own. Task sessions repeat them with a "SET USER" only
    // after a change, as the script player does.
    m_main.DefaultsChanged = false;
    // Each of the three is needed: SHOW and CONSOLE without ANYGROUP still ends the plug-in.
    if (!HasPrivs(m_main.Privs, Priv::SHOW | Priv::CONSOLE | Priv::ANYGROUP, PrivMode::All)) {
        setCursor(ui::Cursor::Default);
        GenFuncs::ShowErrorBox(s_missingPrivilegesText);
        m_main.ClosePlugin();
        return;
    }
    SendStartupRequest(12);
}

// Builds the working windows once the last request has been answered. The browser is started
// before it is handed to the host, and the host is asked to select it only after the windows have
// been added.
void StartupSequence::endOfChain()
{
    if (m_main.TreeWidth == 0)
        m_main.TreeWidth = s_defaultTreeWidth;
    TPCForm* browser = makeBrowser(m_main.pnlClient);
    browser->setFocusPolicy(Qt::TabFocus);
    m_main.frmBase = browser;
    // Busy until the browser's own start-up ends, which restores the cursor; set before it starts, because the
    // older build's browser ends its start-up within StartUp and would leave the hourglass (and a tree that
    // refuses every selection) for good.
    setCursor(ui::Cursor::HourGlass);
    if (BrowserLink* link = m_main.browser())
        link->StartUp(&m_main);
    hgshared::THGInterface* intf = m_main.Intf();
    // The host may leave out any of its routines, so each is tested before use. The status window
    // is missing when releaseGate did not create it.
    if (intf && intf->AddWorkingWindow) {
        intf->AddWorkingWindow(browser);
        if (m_main.frmStatus)
            intf->AddWorkingWindow(m_main.frmStatus);
    }
    m_main.RequestStatusUpdate(CMD_REFRESH_ALL);
    m_main.SetMenuStates();
    // Raised when the session became ready, the flag covers the whole chain and falls only after
    // the windows and menus are set up.
    m_main.StartUpPending = false;
    if (intf && intf->SelectWorkingWindow)
        intf->SelectWorkingWindow(QStringLiteral("Arkelon Resources"));
}

} // namespace arkadmin
