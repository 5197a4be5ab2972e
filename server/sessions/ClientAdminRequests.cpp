// The administration requests of a session: the configuration, its update or a restore, the statistics, the client
// list, the call-home settings, and the log lines pushed to an administration session.
//
// Only an authorised session (CF_ADMINAUTH) gets here; the dispatcher refuses every other one. Stored passwords
// never leave the server: the configuration carries them empty.
#include "server/core/AdminRecords.h"
#include "server/core/CallHomeSettings.h"
#include "server/core/ConfigValues.h"
#include "server/core/QNDefinition.h"
#include "server/core/RegistryBackup.h"
#include "server/core/SerialPortList.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"
#include "server/core/TQNThread.h"
#include "server/links/serial/TSPThread.h"
#include "server/sessions/AdminConfigUpdate.h"
#include "server/sessions/TClientThread.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <exception>
#include <map>

namespace hgserver {

namespace {

// The stored flags a definition record shows while no thread runs under its name; other stored
// bits are dropped.
constexpr uint32_t DefinitionFlagBits = QNF_PRIMARY | QNF_CATCHUP | QNF_SQLSUPPORT;

std::string addressText(uint32_t address)
{
    in_addr raw{htonl(address)};
    // INET_ADDRSTRLEN has room for the longest dotted address and its terminator. The zero fill
    // makes the result an empty string if the conversion fails.
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &raw, text, sizeof text);
    return text;
}

// Copies the raw bytes with memcpy because records follow each other at offsets that need not suit
// their alignment. The caller must have made sure that offset plus the record's size lies within
// bytes; nothing is checked here.
template <typename Record> void writeRecord(std::vector<std::byte>& bytes, size_t offset, const Record& record)
{
    std::memcpy(bytes.data() + offset, &record, sizeof record);
}

// A folder or file setting as a full path; relative settings are taken below the installation folder.
std::string fullPath(const std::string& setting, const std::string& programDir)
{
    // An empty setting stays empty. Joined to programDir it would name the installation folder and
    // look like a configured path.
    if (setting.empty())
        return setting;
    std::filesystem::path path(setting);
    if (path.is_relative())
        path = std::filesystem::path(programDir) / path;
    // The path is tidied as text only, so it need not exist: "logs/../ports/" below "/opt/hg"
    // becomes "/opt/hg/ports/".
    std::string text = path.lexically_normal().string();
    // A trailing slash in the setting marks a folder and has to survive the conversion; it is
    // added only if the result does not already end in one.
    if (setting.back() == '/' && (text.empty() || text.back() != '/'))
        text += '/';
    return text;
}

// Fills only what the parameters hold. PortState and the counters stay 0, which is the state of a
// running port, so callers set PortState to 1 for a port that is not running. The flags are loaded
// once, so AutoStart and Logged belong to the same moment.
TAdminPortRec portRecord(const TSPParms& parms, const std::string& portName, const std::string& qnName)
{
    TAdminPortRec port{};
    const uint32_t flags = parms.Flags.load();
    setFieldText(port.PortName, portName);
    setFieldText(port.Description, parms.Description);
    setFieldText(port.QNName, qnName);
    port.AutoStart = (flags & SPF_AUTOSTART) ? 1 : 0;
    port.Logged = (flags & SPF_LOGGED) ? 1 : 0;
    port.Baud = parms.Baud;
    return port;
}

// The ports of a definition that have a port thread listed, then its other stored ports (PortState 1).
std::vector<TAdminPortRec> definitionPorts(const std::string& qnName, platform::Registry& registry)
{
    // The stored names are read first because they decide twice: which listed ports are shown at
    // all, and which ports the second loop still has to add.
    std::vector<std::string> names;
    ReadValueNames(names, "QNList\\" + qnName + "\\SerialPorts", registry);
    std::vector<TAdminPortRec> ports;
    std::vector<std::string> shown;
    SPParmsList().forEach([&](const std::string& portName, TSPParms& parms) {
        if ((parms.Flags.load() & SPF_CHAT) != 0 || parms.QNName != qnName)
            return;
        // A listed port is shown only while the stored definition still names it, so a port
        // deleted from the configuration does not reappear because its entry is still in the list.
        // Port names are compared without regard to case.
        const bool defined = std::any_of(names.begin(), names.end(),
                                         [&](const std::string& name) { return equalsNoCase(name, portName); });
        if (!defined)
            return;
        TAdminPortRec port = portRecord(parms, portName, qnName);
        // Locking the weak pointer keeps the thread object alive while its counters are read. With
        // no thread, or one marked ended, the counters stay 0 and the port is reported with
        // PortState 1.
        if (auto thread = parms.Thread.lock(); thread && (parms.Flags.load() & SPF_ENDED) == 0) {
            port.UserCount = thread->UserCount();
            port.BytesRead = thread->BytesRead.load();
            port.BytesWritten = thread->BytesWritten.load();
        } else {
            port.PortState = 1;
        }
        ports.push_back(port);
        // Kept in upper case to match the lookup in the loop below: a port listed as "ttyS0" and
        // stored as "TTYS0" is reported once.
        shown.push_back(upperText(portName));
    });
    for (const std::string& name : names) {
        if (std::find(shown.begin(), shown.end(), upperText(name)) != shown.end())
            continue;
        // A port without a list entry is described from the registry through a temporary object.
        // Both names are set before the read, since ReadSerialPortDef is given nothing else that
        // says which port is meant.
        TSPParms parms;
        parms.PortName = name;
        parms.QNName = qnName;
        // A definition that cannot be read is left out of the reply rather than shown with default
        // values.
        if (!ReadSerialPortDef(parms, registry))
            continue;
        TAdminPortRec port = portRecord(parms, name, qnName);
        port.PortState = 1;
        ports.push_back(port);
    }
    return ports;
}

// Combines the stored definition with the state of the thread of the same name, if one is in
// threads. The caller passes the list from inside whileLocked, so it cannot change during the
// search.
TAdminQNRec definitionRecord(const TQNParms& parms, const std::vector<std::shared_ptr<TQNThread>>& threads)
{
    TAdminQNRec qn{};
    qn.Flags = parms.Flags & DefinitionFlagBits;
    // Stands unless the loop below finds a thread of this name and takes over its release.
    qn.Release = RELEASE_NO_THREAD;
    for (const auto& thread : threads) {
        if (thread->Name == parms.Name) {
            // The thread supplies its live state, but the two settings bits come from the stored
            // definition, so the administrator sees what is configured and not what the thread was
            // started with. For example, a thread with QNF_CONNECTED and QNF_CATCHUP whose stored
            // flags hold only QNF_SQLSUPPORT is shown as QNF_CONNECTED with QNF_SQLSUPPORT.
            qn.Flags = (thread->Flags.load() & ~(QNF_CATCHUP | QNF_SQLSUPPORT)) |
                       (parms.Flags & (QNF_CATCHUP | QNF_SQLSUPPORT));
            qn.Release = thread->Release.load();
            break;
        }
    }
    qn.ReconnectInterval = parms.ReconnectInterval;
    qn.MonitorInterval = parms.MonitorInterval;
    qn.DevStatsInterval = parms.DevStatsInterval;
    setFieldText(qn.Name, parms.Name);
    setFieldText(qn.DNSName, parms.DNSName);
    setFieldText(qn.DAZEVPort, parms.DAZEVPort);
    // A definition without an activity-log port is sent with the text "0", not with an empty
    // field.
    setFieldText(qn.ALogPort, parms.ALogPort.empty() ? "0" : parms.ALogPort);
    setFieldText(qn.Account, parms.Account);
    // Password, ALogAccount and ALogPassword stay empty: stored secrets never leave the server.
    setFieldText(qn.DBName, parms.DBName);
    setFieldText(qn.DBHost, parms.DBHost);
    qn.MaxQDSessions = static_cast<uint16_t>(parms.MaxQDSessions);
    setFieldText(qn.AltDNSName, parms.AltDNSName);
    setFieldText(qn.AltIPPort, parms.AltIPPort);
    qn.PingInterval = parms.PingInterval;
    return qn;
}

// Builds the fixed head of the configuration reply. QNCount stays 0 here, because
// HGAdminConfigRequest knows it only after the definitions are written. The settings are loaded
// one after another, so a change made meanwhile may show in some fields and not in others.
TAdminConfigRec configHead(const ServerContext& context)
{
    const auto& settings = ServerSettings();
    const std::string programDir = context.identity.ProgramDir();
    TAdminConfigRec head{};
    head.Header = {MT_ADMCONFIG, SERVER_IFACE_LEVEL, 0};
    head.ServerFlags = ServerFlags.value();
    head.BCHeight = settings.BCHeight.load();
    head.BCWidth = settings.BCWidth.load();
    head.BCWeight = settings.BCWeight.load();
    head.MaxClients = settings.MaxClients.load();
    head.MaxMsgDisplayLength = settings.MaxMsgDisplayLength.load();
    head.ReadTimeoutConstant = settings.ReadTimeoutConstant.load();
    head.ReadTimeoutMultiplier = settings.ReadTimeoutMultiplier.load();
    head.WriteTimeoutConstant = settings.WriteTimeoutConstant.load();
    head.WriteTimeoutMultiplier = settings.WriteTimeoutMultiplier.load();
    head.ReadIntervalTimeout = settings.ReadIntervalTimeout.load();
    head.ClientCount = static_cast<uint16_t>(context.ClientThreadList.size());
    setFieldText(head.LogoPosition, settings.LogoPosition.get());
    setFieldText(head.LabelPrinterPort, settings.LabelPrinterPort.get());
    setFieldText(head.ListenPort, settings.ListenPort.get());
    setFieldText(head.BarCodeFont, settings.BarCodeFont.get());
    setFieldText(head.LabelFont, settings.LabelFont.get());
    setFieldText(head.LogFileDir, ReadLogFileDirSetting(context.registry));
    // The logo file and the port log folder are sent as full paths even where the setting is
    // relative, so the administrator sees where the files really lie.
    setFieldText(head.LogoFile, fullPath(settings.LogoFile.get(), programDir));
    setFieldText(head.PortLogDir, fullPath(settings.PortLogDir.get(), programDir));
    setFieldText(head.MinClientBuildNumber, settings.MinClientBuildNumber.get());
    setFieldText(head.ServerHostName, context.identity.ServerHostName());
    // Numbers 1 and 2 are the same backups that HGAdminConfigUpdate restores for the two restore
    // form ids.
    setFieldText(head.Backup1Date, FindBackupFile(programDir, 1));
    setFieldText(head.Backup2Date, FindBackupFile(programDir, 2));
    return head;
}

// The cast matters where char is signed: the UTF-8 bytes of an accented letter, such as 0xC3,
// would be negative and count as below 0x20. Line feed (0x0A), carriage return (0x0D) and tab
// (0x09) are found.
bool holdsControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

} // namespace

// Looks up the connection's two addresses and keeps them, as peerText needs them later for the
// refusal message. When they cannot be found the session gets no rights from its host and can
// still gain them by authoriseBySignon.
void TClientThread::authoriseByPeer()
{
    m_addresses = m_context->net->connectionAddresses(NetId);
    if (m_addresses && m_context->adminAccess.hostAllowed(m_addresses->peer, m_addresses->local))
        setFlags(CF_ADMINAUTH);
}

// The second way to CF_ADMINAUTH. An account that is not allowed leaves the flag as it was, so
// rights gained through the peer's address are kept.
void TClientThread::authoriseBySignon(std::string_view account)
{
    if (m_context->adminAccess.accountAllowed(account))
        setFlags(CF_ADMINAUTH);
}

std::string TClientThread::peerText() const
{
    return m_addresses ? addressText(m_addresses->peer) : std::string("an unknown address");
}

void TClientThread::refuseAdministration(const TMsgHeader& request)
{
    // The refusal is logged once for each session, so a client that keeps asking does not fill the
    // log. The status reply below still goes out for every refused request.
    if (!m_adminRefusalLogged) {
        m_adminRefusalLogged = true;
        const std::string text = "Administration request refused for the connection from " + peerText() +
                                 ": the peer is not an administration host and the session has not signed on with "
                                 "an administration account.";
        Logger().LogColorMsg(LogColor::Red, LogPrefix + text);
        Logger().LogEvent(EVENT_ERROR, text);
    }
    std::vector<std::byte> status = buildStatusRec(request, SC_NOT_AUTHORISED, SC_NOT_AUTHORISED_TEXT);
    SendResponse(status, static_cast<int32_t>(status.size()));
}

// Sends the head, then for each definition a TAdminQNRec followed directly by as many port records
// as its PortCount says. A reader has to walk the records in order, since nothing in them gives
// the position of the next definition.
void TClientThread::HGAdminConfigRequest()
{
    try {
        // The session is named after its connection: NetId 7 becomes "HGAdmin7".
        setAccount("HGAdmin" + std::to_string(NetId));
        setFlags(CF_ADMIN);

        std::vector<std::byte> reply(MAX_ADMIN_CONFIG_LENGTH, std::byte{0});
        // The head is built before the thread list is locked and copied to the start of the reply
        // only after the loop, once QNCount is known. The length therefore starts behind the place
        // kept for it.
        TAdminConfigRec head = configHead(*m_context);
        size_t length = sizeof(TAdminConfigRec);
        int16_t qnCount = 0;
        bool cut = false;
        // The list stays locked for the whole walk, so every definition is matched against the
        // same set of threads. Registry reads happen inside the lock, and other users of the list
        // wait for them.
        m_context->QNThreadList.whileLocked([&](const std::vector<std::shared_ptr<TQNThread>>& threads) {
            std::vector<std::string> names;
            ReadSubkeyNames(names, "QNList", m_context->registry);
            for (const std::string& name : names) {
                TQNParms parms;
                parms.Name = name;
                ReadQNEntry(parms, m_context->registry);
                TAdminQNRec qn = definitionRecord(parms, threads);
                const std::vector<TAdminPortRec> ports = definitionPorts(name, m_context->registry);
                // Tested before anything of the definition is written, so one that does not fit is
                // neither in the reply nor in QNCount.
                if (length + sizeof(TAdminQNRec) > reply.size()) {
                    cut = true;
                    break;
                }
                // The place of the definition is reserved first and filled after its ports,
                // because PortCount grows with each port that fits.
                const size_t qnOffset = length;
                length += sizeof(TAdminQNRec);
                for (const TAdminPortRec& port : ports) {
                    // If there is room for two of five ports, the definition still goes out with
                    // PortCount 2, so the counts match the bytes sent. The cut flag then ends the
                    // outer loop too; a smaller definition further on is not squeezed in.
                    if (length + sizeof(TAdminPortRec) > reply.size()) {
                        cut = true;
                        break;
                    }
                    writeRecord(reply, length, port);
                    length += sizeof(TAdminPortRec);
                    ++qn.PortCount;
                }
                writeRecord(reply, qnOffset, qn);
                ++qnCount;
                if (cut)
                    break;
            }
        });
        head.QNCount = qnCount;
        writeRecord(reply, 0, head);
        // An update built from a cut reply would delete what was left out; a later whole reply lifts this.
        m_configReplyCut = cut;
        if (cut) {
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "The configuration does not fit into one reply of " +
                                                    std::to_string(MAX_ADMIN_CONFIG_LENGTH) +
                                                    " bytes; entries were left out and updates from this session "
                                                    "will be refused.");
        }
        // The buffer has the maximum size, but only the filled part is sent.
        SendResponse(reply, static_cast<int32_t>(length));
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red,
                             LogPrefix + "Client request failed due to exception in HGAdminConfigRequest");
    }
}

// Adds up the figures anew for each request from the threads, the port list and the context's
// counters. The record starts at zero, so the increments below need no further setup.
void TClientThread::HGAdminStatsRequest()
{
    try {
        TAdminStatsRec stats{};
        stats.Header = {MT_ADMSTATS, SERVER_IFACE_LEVEL, 0};
        // The date and time are those at which this source was compiled, while the version is read
        // from the program file at run time.
        setFieldText(stats.BuildText, std::string("Build: ") + __DATE__ + " at " + __TIME__ +
                                          " Version: " + GetFileVersion(programFilePath()));
        setFieldText(stats.NetBanner, NetBanner());
        setFieldText(stats.Reserved, "No longer used");
        // The activity-log library is looked for beside the program.
        setFieldText(stats.ALogVersion, "Version " + GetFileVersion(programFilePath().parent_path() / "libactlog2.so"));
        setFieldText(stats.UpTime, upTimeText(static_cast<int64_t>(std::time(nullptr)) -
                                              static_cast<int64_t>(m_context->identity.StartTime())));
        // Only definitions with a thread are counted, as up or down by QNF_CONNECTED; one that was
        // never started appears in neither figure.
        m_context->QNThreadList.forEach([&](TQNThread& thread) {
            if (thread.hasFlags(QNF_CONNECTED))
                ++stats.QNsUp;
            else
                ++stats.QNsDown;
            stats.QNMsgsSent += thread.CommandCount.load();
            stats.QNMsgsReceived += thread.SpareCount.load();
        });
        // fetch_add returns the value before the addition, so the 1 added here includes the reply
        // being built: the first request shows 1.
        stats.ClientMsgsSent = m_context->StatsReplyCount.fetch_add(1) + 1;
        stats.ClientMsgsFailed = m_context->ChatSendFailures.load();
        stats.PeakClients = m_context->PeakClients.load();
        stats.ClientCount = static_cast<uint16_t>(m_context->ClientThreadList.size());
        // Chat ports are left out of both figures. Of the others, SPF_ENDED alone decides between
        // failed and up.
        SPParmsList().forEach([&](const std::string&, TSPParms& parms) {
            const uint32_t flags = parms.Flags.load();
            if ((flags & SPF_CHAT) != 0)
                return;
            if ((flags & SPF_ENDED) != 0)
                ++stats.PortsFailed;
            else
                ++stats.PortsUp;
        });
        std::vector<std::byte> reply = recordBytes(stats, sizeof stats);
        SendResponse(reply, static_cast<int32_t>(reply.size()));
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red,
                             LogPrefix + "Client request failed due to exception in HGAdminStatsRequest");
    }
}

void TClientThread::HGAdminEntryRequest()
{
    try {
        // The port names by handle, taken before ClientListLock so that no port lock is taken inside it.
        std::map<int32_t, std::string> portNames;
        SPParmsList().forEach(
            [&](const std::string& portName, TSPParms& parms) { portNames[parms.PortHandle] = portName; });

        auto list = std::make_unique<TAdminClientListRec>();
        // The record goes out as raw bytes, so padding is cleared as well as the fields.
        std::memset(list.get(), 0, sizeof *list);
        list->Header = {MT_ADMENTRY, SERVER_IFACE_LEVEL, 0};
        m_context->ClientThreadList.forEach([&](ClientSession& listed) {
            // Sessions of another type are passed over. Once the list is full the remaining
            // sessions are left out, which keeps the index below within Entries.
            auto* session = dynamic_cast<TClientThread*>(&listed);
            if (!session || list->Count >= ADMIN_CLIENT_LIST_MAX)
                return;
            TAdminClientRec& entry = list->Entries[list->Count++];
            entry.NetId = static_cast<uint16_t>(session->NetId);
            entry.SendFailures = session->SendFailures.load();
            setFieldText(entry.Account, session->account());
            // localtime_r writes into this thread's own buffer, so sessions answering at the same
            // time do not overwrite each other's result. If the conversion fails the text stays
            // empty.
            std::tm local{};
            if (localtime_r(&session->LoginTime, &local))
                setFieldText(entry.LoginTimeText, loginTimeText(local));
            if (auto qn = session->attachedQN())
                setFieldText(entry.QNName, qn->Name);
            const std::vector<int32_t> handles = session->attachedPorts();
            // Stops at whichever is shorter, the attached ports or the record's slots. A handle
            // that is not in portNames, for instance of a port listed after the map was built,
            // leaves its slot empty and does not shift the others.
            for (size_t slot = 0; slot < handles.size() && slot < std::size(entry.PortNames); ++slot) {
                auto found = portNames.find(handles[slot]);
                setFieldText(entry.PortNames[slot], found == portNames.end() ? std::string() : found->second);
            }
        });
        // Only the used entries are sent: with three clients the length is the offset of Entries
        // plus three client records. The span still covers the whole object.
        const size_t length = offsetof(TAdminClientListRec, Entries) + sizeof(TAdminClientRec) * list->Count;
        std::span<std::byte> bytes(reinterpret_cast<std::byte*>(list.get()), sizeof *list);
        SendResponse(bytes, static_cast<int32_t>(length));
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red,
                             LogPrefix + "Client request failed due to exception in HGAdminEntryRequest");
    }
}

// The record is the head, the line and a closing zero byte. The length in the head leaves that
// byte out: for "abc" it says 3, while the record is four bytes longer than the head.
void TClientThread::HGAdminDebugMsg(uint32_t colour, std::string_view line)
{
    try {
        std::vector<std::byte> record(sizeof(TAdminDebugHead) + line.size() + 1, std::byte{0});
        const TAdminDebugHead head{{MT_ADMDEBUG, SERVER_IFACE_LEVEL, 0}, colour, static_cast<uint32_t>(line.size())};
        std::memcpy(record.data(), &head, sizeof head);
        if (!line.empty())
            std::memcpy(record.data() + sizeof head, line.data(), line.size());
        // Negated: sending a log line must not produce trace lines of its own.
        SendResponse(record, -static_cast<int32_t>(record.size()));
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Client request failed due to exception in HGAdminDebugMsg");
    }
}

// Backs up the registry before the first change of a session, so that later changes in the same
// session do not replace that backup with a half-edited state. The flag is set only on success;
// after a failure the next change tries again.
void TClientThread::backUpOnce()
{
    if (hasFlags(CF_BACKEDUP))
        return;
    if (BackupRegistry(m_context->registry, m_context->identity.ProgramDir()))
        setFlags(CF_BACKEDUP);
}

void TClientThread::HGAdminConfigUpdate(std::span<const std::byte> record)
{
    try {
        const TMsgHeader header = readHeader(record);
        if (header.Sequence == 0) {
            Logger().LogColorMsg(LogColor::Red, "An older version of HGAdmin attempted to update this configuration.  "
                                                "Request was ignored.");
            return;
        }
        // A restore takes only the form id from the record and nothing from the configuration the
        // session was shown. It therefore comes before the test for a cut reply and is not blocked
        // by it.
        if (header.FormId == RESTORE_BACKUP1_FORMID || header.FormId == RESTORE_BACKUP2_FORMID) {
            RestoreRegistry(m_context->registry, m_context->identity.ProgramDir(),
                            header.FormId == RESTORE_BACKUP1_FORMID ? 1 : 2);
            return;
        }
        if (m_configReplyCut) {
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Configuration update refused: the configuration this "
                                                            "session was shown left entries out.");
            return;
        }
        // The whole record is checked before anything is touched, so a refused update changes no
        // setting and does not use up the session's one backup.
        auto update = checkConfigUpdate(record);
        if (!update) {
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Configuration update refused: " + update.error().text);
            return;
        }
        // Must stay between the check and the update: the backup has to hold the configuration as
        // it was before this change.
        backUpOnce();
        UpdateConfiguration(m_context, update.value());
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red,
                             LogPrefix + "Client request failed due to exception in HGAdminConfigUpdate");
    }
}

// An Op of 0 stores the settings and sends no reply; any other value asks for the current ones.
void TClientThread::HGAdminCallHomeConfig(std::span<const std::byte> record)
{
    try {
        const auto request = readRecord<TAdminCallHomeRec>(record);
        if (request.Op == 0) {
            storeCallHome(request);
            return;
        }
        std::vector<std::string> recipients;
        // If the recipients cannot be read nothing is sent, because an empty list would look like
        // a valid setting and could be stored back.
        if (auto read = ReadCallHomeParms(recipients, m_context->registry); !read.ok()) {
            Logger().LogColorMsg(LogColor::Red,
                                 LogPrefix + "The call-home settings could not be read: " + read.error().text);
            return;
        }
        TAdminCallHomeRec reply{};
        reply.Header = request.Header;
        // The rest of the header is the request's own, so the client can match the reply; only
        // Sequence is replaced, by the server's interface level.
        reply.Header.Sequence = SERVER_IFACE_LEVEL;
        reply.Enabled = ServerFlags.isSet(SF_CALLHOME) ? 1 : 0;
        for (const std::string& recipient : recipients) {
            // Keeps the index within the fixed Recipients array; further stored recipients are not
            // shown.
            if (static_cast<size_t>(reply.RecipientCount) >= CALLHOME_RECIPIENTS_MAX)
                break;
            setFieldText(reply.Recipients[reply.RecipientCount++], recipient);
        }
        setFieldText(reply.MailHost, ServerSettings().MailHost.get());
        setFieldText(reply.MailUser, ServerSettings().MailUser.get());
        std::vector<std::byte> bytes = recordBytes(reply, sizeof reply);
        SendResponse(bytes, static_cast<int32_t>(bytes.size()));
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red,
                             LogPrefix + "Client request failed due to exception in HGAdminCallHomeConfig");
    }
}

// Reads and checks every field first and applies the settings only afterwards, so a refused
// request leaves the flag, the mail settings and the registry unchanged.
void TClientThread::storeCallHome(const TAdminCallHomeRec& request)
{
    const std::string host(fieldText(request.MailHost));
    const std::string user(fieldText(request.MailUser));
    // The count comes from the client and indexes a fixed array, so it is forced into range: -1
    // becomes 0, and a count above the maximum becomes CALLHOME_RECIPIENTS_MAX.
    const auto count = std::clamp<int16_t>(request.RecipientCount, 0, CALLHOME_RECIPIENTS_MAX);
    std::vector<std::string> recipients;
    bool control = holdsControlCharacter(host) || holdsControlCharacter(user);
    for (int16_t index = 0; index < count; ++index) {
        std::string recipient(fieldText(request.Recipients[index]));
        // Tested on the untrimmed text, so a line feed at the end of a recipient refuses the
        // request whatever trimText would remove. Blank recipients are then dropped without a
        // message.
        control = control || holdsControlCharacter(recipient);
        if (!trimText(recipient).empty())
            recipients.push_back(trimText(recipient));
    }
    // SMTP and mail headers are line-based, so a line break inside an address or a host name would
    // split the line it is put into.
    if (control) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Call-home settings refused: the mail server, the sender or "
                                                        "a recipient holds a control character.");
        return;
    }
    // Only the exact value 1 switches call-home on; every other value switches it off.
    if (request.Enabled == 1)
        ServerFlags.set(SF_CALLHOME);
    else
        ServerFlags.clear(SF_CALLHOME);
    ServerSettings().MailUser.set(user);
    ServerSettings().MailHost.set(host);
    backUpOnce();
    // A failed write is only logged. The flag and mail settings set above stay in force in the
    // running server.
    if (auto written = WriteCallHomeParms(recipients, m_context->registry); !written.ok())
        Logger().LogColorMsg(LogColor::Red, LogPrefix + written.error().text);
}

} // namespace hgserver
