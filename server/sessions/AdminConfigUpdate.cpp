/*
 * Turns an administration record into a new server configuration in two steps. checkConfigUpdate
 * parses the bytes and stops at the first fault; UpdateConfiguration relies on that check, since
 * it tests no name or text again. It reads the values to keep, then rewrites the registry through
 * one TreeWriter inside a transaction, where a false from any step abandons the whole update.
 * After the commit the new values flow into ServerSettings and ServerFlags, then to the port
 * threads in SPParmsList and the storage-manager threads in QNThreadList, which are signalled
 * through events and not waited for.
 */
#include "server/sessions/AdminConfigUpdate.h"

#include "platform/SerialPort.h"
#include "server/core/ConfigValues.h"
#include "server/core/QNDefinition.h"
#include "server/core/RegistryValues.h"
#include "server/core/Scrambler.h"
#include "server/core/SerialPortList.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"
#include "server/core/TQNThread.h"
#include "server/links/serial/TSPThread.h"
#include "server/sessions/SerialPortStart.h"

#include <algorithm>
#include <map>
#include <optional>

namespace hgserver {

namespace {

using platform::Error;
using platform::Registry;
using platform::RegistryValue;

// Stands in for an empty minimum build both in the registry and in the running setting, so that
// the two agree after an update.
constexpr std::string_view DefaultMinClientBuildNumber = "2.0.0.36";

// ---- Checks ------------------------------------------------------------------------------------------------------

Error refusal(std::string text)
{
    return Error{0, std::move(text)};
}

// Refuses bytes below 0x20, such as tab or line feed; an empty field passes. The cast matters
// where char is signed: 0xE9 would otherwise be negative, compare as less than 0x20 and be
// refused.
template <size_t N> bool cleanText(const char (&field)[N])
{
    const std::string_view text = fieldText(field);
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The name becomes a subkey of QNList, so a backslash must not get through, as it would open a
// deeper key. A leading '*' is refused as well, which keeps a record from writing over the
// definitions that deleteDefinitions spares.
bool validName(std::string_view name)
{
    if (name.empty() || name.size() > 6)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '-' || c == '.' || c == '_';
    });
}

// Names the head texts that writeGlobals stores; a text added there has to be added here too, or
// it would reach the registry unchecked.
bool headTextsClean(const TAdminConfigRec& head)
{
    return cleanText(head.LogoPosition) && cleanText(head.LabelPrinterPort) && cleanText(head.ListenPort) &&
           cleanText(head.BarCodeFont) && cleanText(head.LabelFont) && cleanText(head.LogFileDir) &&
           cleanText(head.LogoFile) && cleanText(head.PortLogDir) && cleanText(head.MinClientBuildNumber);
}

// The counterpart for the texts that writeDefinition stores, passwords included. The texts of the
// ports are left to checkPorts.
bool qnTextsClean(const TAdminQNRec& qn)
{
    return cleanText(qn.Name) && cleanText(qn.DNSName) && cleanText(qn.DAZEVPort) && cleanText(qn.ALogPort) &&
           cleanText(qn.Account) && cleanText(qn.Password) && cleanText(qn.ALogPassword) && cleanText(qn.DBName) &&
           cleanText(qn.DBHost) && cleanText(qn.AltDNSName) && cleanText(qn.AltIPPort);
}

// Returns the text of the first fault, or nullopt when the ports pass. Duplicates are looked for
// within this one definition.
std::optional<std::string> checkPorts(const AdminQNEntry& entry)
{
    const std::string qnName(fieldText(entry.qn.Name));
    std::vector<std::string> seen;
    for (const TAdminPortRec& port : entry.ports) {
        const std::string name(fieldText(port.PortName));
        if (!cleanText(port.PortName) || !cleanText(port.Description))
            return "a port of " + qnName + " holds a control character";
        if (!platform::isValidSerialDeviceName(name))
            return "the port name '" + name + "' of " + qnName + " is not a serial device name";
        // portValue joins its parts with commas, so the description must not hold one: "Dock A,
        // north" at 9600 baud would give "Dock A, north,9600" and push the baud rate out of second
        // place.
        if (fieldText(port.Description).find(',') != std::string_view::npos)
            return "the description of port " + name + " holds a comma";
        // Comparing upper-cased names makes COM3 and com3 one port, in line with runningPort and
        // portListed, which ignore case too.
        if (std::find(seen.begin(), seen.end(), upperText(name)) != seen.end())
            return "the port " + name + " is listed twice for " + qnName;
        seen.push_back(upperText(name));
    }
    return std::nullopt;
}

// An empty list passes. UpdateConfiguration then deletes the stored definitions except those
// starting with '*', and DisconnectQN tells every listed storage-manager thread to stop.
std::optional<std::string> checkEntries(const AdminConfig& config)
{
    std::vector<std::string> names;
    for (const AdminQNEntry& entry : config.entries) {
        const std::string name(fieldText(entry.qn.Name));
        if (!qnTextsClean(entry.qn))
            return "the definition " + name + " holds a control character";
        if (!validName(name))
            return "the name '" + name + "' is not 1 to 6 letters, digits or $ - . _";
        if (std::find(names.begin(), names.end(), upperText(name)) != names.end())
            return "the name " + name + " is listed twice";
        names.push_back(upperText(name));
        const std::string_view dnsName = fieldText(entry.qn.DNSName);
        // Both host and port are searched because writeIniLines passes both on to WriteQNIniLine.
        // An overlong host is refused here under the same message.
        if (dnsName.size() > MaxDNSNameLength || holdsDefinitionBreakingCharacter(dnsName) ||
            holdsDefinitionBreakingCharacter(fieldText(entry.qn.DAZEVPort)))
            return "the host or port of " + name + " holds a character that a definition cannot hold";
        if (auto portFault = checkPorts(entry))
            return portFault;
    }
    return std::nullopt;
}

// ---- What the stored definitions keep ----------------------------------------------------------------------------

struct KeptValues
{
    // Each member is empty when the stored definition had no such value, and all are empty for a
    // name that was not stored before. An empty member makes TreeWriter::keep write nothing.
    std::optional<RegistryValue> password;
    std::optional<RegistryValue> alogPassword;
    std::optional<RegistryValue> dbnScript;
    std::optional<RegistryValue> alogAccount;
    std::optional<RegistryValue> recordTypes;
};

// The values of the stored definitions that an update keeps, by upper-cased name; read before they are deleted.
std::map<std::string, KeptValues> readKeptValues(Registry& registry)
{
    std::map<std::string, KeptValues> kept;
    for (const std::string& name : registry.subkeyNames(serverKey("QNList"))) {
        const std::string key = serverKey("QNList\\" + name);
        KeptValues values;
        values.password = registry.readValue(key, "Password");
        values.dbnScript = registry.readValue(key, "DBNScript");
        values.alogPassword = registry.readValue(key + "\\ActLog", "Password");
        values.alogAccount = registry.readValue(key + "\\ActLog", "Account");
        values.recordTypes = registry.readValue(key + "\\ActLog", "RecordTypes");
        // The key has to be formed as UpdateConfiguration looks it up, by upper-cased name.
        // Trimming lets a subkey stored with blanks around its name be found too.
        kept[upperText(trimText(name))] = std::move(values);
    }
    return kept;
}

// ---- The registry writes (inside one transaction) ---------------------------------------------------------------

class TreeWriter
{
public:
    // The writing methods return whether the write worked, so callers can chain them and stop at
    // the first failure, while the name of the failed value stays behind for the log line in
    // UpdateConfiguration.
    explicit TreeWriter(Registry& registry) : m_registry(registry) {}

    bool text(const std::string& key, std::string_view name, std::string_view value)
    {
        return note(m_registry.writeString(key, name, value), name);
    }
    // Numbers are stored as decimal text, not as a binary registry number: 1200 becomes the string
    // "1200".
    bool number(const std::string& key, std::string_view name, int32_t value)
    {
        return text(key, name, std::to_string(value));
    }
    // The capital argument picks between Yes/No and yes/no, so each value keeps its own spelling.
    // Callers pass a masked flag word, where any nonzero result counts as true.
    bool yesNo(const std::string& key, std::string_view name, bool value, bool capital)
    {
        return text(key, name, value ? (capital ? "Yes" : "yes") : (capital ? "No" : "no"));
    }
    // Stores a single blank in place of an empty text, so whoever reads such a value must take " "
    // for empty.
    bool blankWhenEmpty(const std::string& key, std::string_view name, std::string_view value)
    {
        return text(key, name, value.empty() ? std::string_view(" ") : value);
    }
    // There are three cases. A password that was sent is scrambled and stored; an empty one with a
    // stored value gets that value back as it was read, without a second scrambling; an empty one
    // with nothing stored is written as the scrambled empty text, after a warning.
    bool password(const std::string& key, const std::string& definition, std::string_view plain,
                  const std::optional<RegistryValue>& stored)
    {
        if (plain.empty() && stored)
            return note(m_registry.writeValue(key, "Password", *stored), "Password");
        if (plain.empty())
            Logger().LogColorMsg(LogColor::Yellow,
                                 "No password was sent or stored for " + definition + "; an empty password is stored.");
        // The span passed to writeBinary points into this string, so it has to be a named local
        // that lives until the write is done.
        const std::string scrambled = scrambledText(plain);
        return note(
            m_registry.writeBinary(
                key, "Password", std::span(reinterpret_cast<const std::uint8_t*>(scrambled.data()), scrambled.size())),
            "Password");
    }
    // Having nothing to keep counts as success; otherwise the chain in writeDefinition would fail
    // for each new definition.
    bool keep(const std::string& key, std::string_view name, const std::optional<RegistryValue>& stored)
    {
        return !stored || note(m_registry.writeValue(key, name, *stored), name);
    }
    const std::string& failedValue() const { return m_failed; }

private:
    // Keeps the name of the first failure only, which is the one that ended the chain.
    bool note(bool written, std::string_view name)
    {
        if (!written && m_failed.empty())
            m_failed = std::string(name);
        return written;
    }

    Registry& m_registry;
    std::string m_failed;
};

// Runs inside the transaction and returns false at the first write that fails, so the order of the
// writes decides which value is reported and not what remains stored.
bool writeGlobals(TreeWriter& writer, Registry& registry, const TAdminConfigRec& head)
{
    const std::string root = serverKey();
    const uint32_t flags = head.ServerFlags;
    if (!writer.yesNo(root, "LogEvents", flags & SF_LOGEVENTS, false))
        return false;
    // This step does not go through the writer, so a failure here leaves failedValue() empty.
    if ((flags & SF_LOGEVENTS) && !SetEventLogParms(registry).ok())
        return false;
    const std::string_view minBuild = fieldText(head.MinClientBuildNumber);
    if (!writer.text(root, "MinClientBuildNumber", minBuild.empty() ? DefaultMinClientBuildNumber : minBuild) ||
        !writer.text(root, "ListenPort", fieldText(head.ListenPort)) ||
        !writer.number(root, "ReadIntervalTimeout", head.ReadIntervalTimeout) ||
        !writer.number(root, "ReadTimeoutConstant", head.ReadTimeoutConstant) ||
        !writer.number(root, "ReadTimeoutMultiplier", head.ReadTimeoutMultiplier) ||
        !writer.number(root, "WriteTimeoutConstant", head.WriteTimeoutConstant) ||
        !writer.number(root, "WriteTimeoutMultiplier", head.WriteTimeoutMultiplier) ||
        !writer.number(root, "MaxClients", head.MaxClients) || !writer.text(root, "Setup", "1"))
        return false;

    const std::string debug = serverKey("Debug");
    if (!writer.yesNo(debug, "Debug", flags & SF_DEBUG, true) ||
        !writer.yesNo(debug, "DetailedDebug", flags & SF_DETAILEDDEBUG, false) ||
        !writer.yesNo(debug, "QVRNETDebug", flags & SF_NETDEBUG, false) ||
        !writer.number(debug, "MaxMsgDisplayLength", head.MaxMsgDisplayLength) ||
        !writer.text(debug, "LogFileDir", fieldText(head.LogFileDir)))
        return false;

    const std::string label = serverKey("LabelPrinter");
    // PortLogDir closes this chain but belongs under the server key, not under LabelPrinter.
    return writer.yesNo(label, "PrintLabels", flags & SF_PRINTLABELS, false) &&
           writer.number(label, "BCWidth", head.BCWidth) && writer.number(label, "BCWeight", head.BCWeight) &&
           writer.number(label, "BCHeight", head.BCHeight) &&
           writer.blankWhenEmpty(label, "BarCodeFont", fieldText(head.BarCodeFont)) &&
           writer.blankWhenEmpty(label, "LabelFont", fieldText(head.LabelFont)) &&
           writer.blankWhenEmpty(label, "LabelPrinterPort", fieldText(head.LabelPrinterPort)) &&
           writer.blankWhenEmpty(label, "LogoPosition", fieldText(head.LogoPosition)) &&
           writer.blankWhenEmpty(label, "LogoFile", fieldText(head.LogoFile)) &&
           writer.text(root, "PortLogDir", fieldText(head.PortLogDir));
}

// Removes whole subtrees, so a port or value that the record no longer lists disappears with its
// definition. Whatever has to survive must already be in the map from readKeptValues. Definitions
// whose trimmed name starts with '*' stay.
void deleteDefinitions(Registry& registry)
{
    const std::string list = serverKey("QNList");
    if (!registry.keyExists(list))
        return;
    for (const std::string& name : registry.subkeyNames(list)) {
        if (!trimText(name).starts_with('*'))
            registry.deleteTree(serverKey("QNList\\" + name));
    }
}

// Builds description, baud rate and then the options that are on: "Dock A" at 9600 baud with both
// options gives "Dock A,9600,autostart,logged", and with neither "Dock A,9600".
std::string portValue(const TAdminPortRec& port)
{
    std::string value = std::string(fieldText(port.Description)) + "," + std::to_string(port.Baud);
    if (port.AutoStart != 0)
        value += ",autostart";
    if (port.Logged != 0)
        value += ",logged";
    return value;
}

// Expects deleteDefinitions to have run: it only adds values, so anything left under the key would
// stay beside the new ones. An entry without ports writes nothing under SerialPorts.
bool writeDefinition(TreeWriter& writer, const AdminQNEntry& entry, const KeptValues& kept)
{
    const TAdminQNRec& qn = entry.qn;
    const std::string name(fieldText(qn.Name));
    const std::string key = serverKey("QNList\\" + name);
    if (!writer.text(key, "DNSName", fieldText(qn.DNSName)) ||
        !writer.blankWhenEmpty(key, "DAZEVPort", fieldText(qn.DAZEVPort)) ||
        !writer.blankWhenEmpty(key, "Account", fieldText(qn.Account)) ||
        !writer.password(key, name, fieldText(qn.Password), kept.password) ||
        !writer.number(key, "MonitorInterval", qn.MonitorInterval) ||
        !writer.number(key, "DevStatsInterval", qn.DevStatsInterval) ||
        !writer.number(key, "ReconnectInterval", qn.ReconnectInterval) ||
        !writer.number(key, "MaxQDSessions", qn.MaxQDSessions) || !writer.keep(key, "DBNScript", kept.dbnScript))
        return false;

    // Written even when the record names no alternate host; DNSName is then empty, and OurRole is
    // Secondary unless QNF_PRIMARY is set.
    const std::string alternate = key + "\\Alternate Server";
    if (!writer.text(alternate, "DNSName", fieldText(qn.AltDNSName)) ||
        !writer.number(alternate, "PingInterval", qn.PingInterval) ||
        !writer.text(alternate, "IPPort", fieldText(qn.AltIPPort)) ||
        !writer.text(alternate, "OurRole", (qn.Flags & QNF_PRIMARY) ? "Primary" : "Secondary"))
        return false;

    const std::string actLog = key + "\\ActLog";
    const std::string_view alogPort = fieldText(qn.ALogPort);
    // An empty activity log port is stored as "0", unlike the DAZEVPort above, which becomes a
    // blank.
    if (!writer.text(actLog, "ALogPort", alogPort.empty() ? std::string_view("0") : alogPort) ||
        !writer.yesNo(actLog, "CatchUp", qn.Flags & QNF_CATCHUP, true) ||
        !writer.yesNo(actLog, "SQLSupport", qn.Flags & QNF_SQLSUPPORT, true) ||
        !writer.blankWhenEmpty(actLog, "DBName", fieldText(qn.DBName)) ||
        !writer.blankWhenEmpty(actLog, "DBHost", fieldText(qn.DBHost)) ||
        !writer.password(actLog, name + " (activity log)", fieldText(qn.ALogPassword), kept.alogPassword) ||
        !writer.keep(actLog, "Account", kept.alogAccount) || !writer.keep(actLog, "RecordTypes", kept.recordTypes))
        return false;

    const std::string ports = key + "\\SerialPorts";
    for (const TAdminPortRec& port : entry.ports) {
        // The port name is the name of the registry value and its settings are the data, which is
        // why checkPorts must refuse duplicates: the second write would replace the first.
        if (!writer.text(ports, fieldText(port.PortName), portValue(port)))
            return false;
    }
    return true;
}

// ---- After the commit --------------------------------------------------------------------------------------------

void takeOverSettings(const ServerContext& context, const TAdminConfigRec& head)
{
    // Must follow the commit, or the server would run on settings that the registry does not hold.
    // ListenPort and LogFileDir are not taken over here, and PortLogDir is left to
    // takeOverPortLogDir.
    ServerFlags.replaceOptionBits(head.ServerFlags);
    auto& settings = ServerSettings();
    const std::string_view minBuild = fieldText(head.MinClientBuildNumber);
    settings.MinClientBuildNumber.set(std::string(minBuild.empty() ? DefaultMinClientBuildNumber : minBuild));
    settings.ReadIntervalTimeout.store(head.ReadIntervalTimeout);
    settings.ReadTimeoutConstant.store(head.ReadTimeoutConstant);
    settings.ReadTimeoutMultiplier.store(head.ReadTimeoutMultiplier);
    settings.WriteTimeoutConstant.store(head.WriteTimeoutConstant);
    settings.WriteTimeoutMultiplier.store(head.WriteTimeoutMultiplier);
    settings.MaxClients.store(head.MaxClients);
    settings.MaxMsgDisplayLength.store(head.MaxMsgDisplayLength);
    settings.BCWidth.store(head.BCWidth);
    settings.BCWeight.store(head.BCWeight);
    settings.BCHeight.store(head.BCHeight);
    settings.BarCodeFont.set(std::string(fieldText(head.BarCodeFont)));
    settings.LabelFont.set(std::string(fieldText(head.LabelFont)));
    settings.LabelPrinterPort.set(std::string(fieldText(head.LabelPrinterPort)));
    settings.LogoPosition.set(std::string(fieldText(head.LogoPosition)));
    settings.LogoFile.set(std::string(fieldText(head.LogoFile)));
    // The null pointer withdraws a callback set earlier, so clearing SF_NETDEBUG takes effect
    // without a restart.
    context.net->SetDebugProc((head.ServerFlags & SF_NETDEBUG) ? QvrnetDebugProc : nullptr);
}

void writeIniLines(const AdminConfig& update)
{
    for (const AdminQNEntry& entry : update.entries) {
        // Only these three members are filled in; the others keep the defaults of a new TQNParms.
        TQNParms parms;
        parms.Name = std::string(fieldText(entry.qn.Name));
        parms.DNSName = std::string(fieldText(entry.qn.DNSName));
        parms.DAZEVPort = std::string(fieldText(entry.qn.DAZEVPort));
        WriteQNIniLine(parms);
    }
}

// The listed port of that name (case ignored), chat and ended ports aside; null when none.
std::shared_ptr<TSPThread> runningPort(std::string_view portName)
{
    std::shared_ptr<TSPThread> found;
    SPParmsList().forEach([&](const std::string& name, TSPParms& parms) {
        if (found || (parms.Flags.load() & SPF_CHAT) != 0 || !equalsNoCase(trimText(name), trimText(portName)))
            return;
        // lock() gives null for a port whose thread has ended, so the search goes on to a later
        // entry of the same name. The shared pointer keeps the thread object alive after the walk
        // over the list is over.
        found = parms.Thread.lock();
    });
    return found;
}

// Unlike runningPort, this also counts an entry whose thread has ended, so applyPorts does not
// start a port that is still in the list.
bool portListed(std::string_view portName)
{
    bool listed = false;
    SPParmsList().forEach([&](const std::string& name, TSPParms& parms) {
        if ((parms.Flags.load() & SPF_CHAT) == 0 && equalsNoCase(trimText(name), trimText(portName)))
            listed = true;
    });
    return listed;
}

// A running port's logging follows the record at once; its other settings take effect when it starts again.
void switchPortLogging(const TAdminPortRec& port)
{
    auto thread = runningPort(fieldText(port.PortName));
    if (!thread)
        return;
    if (port.Logged != 0) {
        // A port that already logs is left alone, so its log file name is not set again. fetch_or
        // and fetch_and touch this one bit only, so other flags changed at the same time by
        // another thread are not lost.
        if ((thread->Flags.load() & SPF_LOGGED) == 0) {
            thread->Flags.fetch_or(SPF_LOGGED);
            thread->SetLogFileName(*thread->Parms);
        }
    } else {
        thread->Flags.fetch_and(~SPF_LOGGED);
        thread->SetLogFileName(*thread->Parms);
    }
}

void applyPorts(const std::shared_ptr<ServerContext>& context, const AdminQNEntry& entry)
{
    // Null when no storage-manager thread of that name runs. Unlisted ports are then not started
    // here; with QNCM_STARTQN, SignalQNThreads calls StartSerialPorts for them once the new thread
    // is listed.
    const auto owner = context->QNThreadList.findByName(fieldText(entry.qn.Name));
    for (const TAdminPortRec& port : entry.ports) {
        const std::string name(fieldText(port.PortName));
        if (portListed(name))
            switchPortLogging(port);
        else if (owner)
            StartSerialPort(context, owner, name);
    }
}

void takeOverPortLogDir(const TAdminConfigRec& head)
{
    const std::string folder = folderWithSeparator(fieldText(head.PortLogDir));
    auto& settings = ServerSettings();
    // The separator is added before comparing, so the folder is compared in the form in which it
    // is stored. An unchanged folder returns here and leaves the log file names as they are.
    if (equalsNoCase(folder, settings.PortLogDir.get()))
        return;
    settings.PortLogDir.set(folder);
    // Runs after the setting is replaced, so the new folder is in force when the threads are told.
    // Chat ports are included, as no flag is tested; ended threads are skipped.
    SPParmsList().forEach([](const std::string&, TSPParms& parms) {
        if (auto thread = parms.Thread.lock())
            thread->SetLogFileName(parms);
    });
}

} // namespace

// The record is parsed first because the later checks need its fields; the error holds only the
// first fault found. A record that fails any check yields no AdminConfig, so nothing can be
// applied from it.
platform::Result<AdminConfig> checkConfigUpdate(std::span<const std::byte> record)
{
    auto config = parseAdminConfig(record);
    if (!config)
        return refusal("the record of " + std::to_string(record.size()) +
                       " bytes is shorter than its counts require, or a count is negative");
    if (!headTextsClean(config->head))
        return refusal("a setting holds a control character");
    // An empty label printer port is allowed and means that none is set; only a given name has to
    // be a serial device name.
    const std::string_view labelPort = fieldText(config->head.LabelPrinterPort);
    if (!labelPort.empty() && !platform::isValidSerialDeviceName(labelPort))
        return refusal("the label printer port '" + std::string(labelPort) + "' is not a serial device name");
    if (auto fault = checkEntries(*config))
        return refusal(*fault);
    return std::move(*config);
}

void UpdateConfiguration(const std::shared_ptr<ServerContext>& context, const AdminConfig& update)
{
    Registry& registry = context->registry;
    const std::map<std::string, KeptValues> kept = readKeptValues(registry);
    TreeWriter writer(registry);
    // The result is false both when the lambda gives up and when the commit itself fails. The
    // steps that touch running threads stay outside, since a rollback could not undo them.
    const bool committed = registry.transaction([&] {
        // A missing server key ends the update before the first write.
        if (!registry.keyExists(serverKey()) || !writeGlobals(writer, registry, update.head))
            return false;
        deleteDefinitions(registry);
        for (const AdminQNEntry& entry : update.entries) {
            // The lookup goes by name, so a renamed definition counts as new: if PROD1 was stored
            // and the record says PROD2, nothing is found and PROD1's password is not carried
            // over, while "prod1" still finds it.
            auto found = kept.find(upperText(fieldText(entry.qn.Name)));
            if (!writeDefinition(writer, entry, found == kept.end() ? KeptValues{} : found->second))
                return false;
        }
        return true;
    });
    if (!committed) {
        Logger().LogColorMsg(LogColor::Red,
                             "The configuration update could not be written (" +
                                 (writer.failedValue().empty() ? std::string("commit") : writer.failedValue()) +
                                 "); nothing was changed.");
        return;
    }

    // The settings come first, so that ports and threads started in the loop below start under the
    // new values.
    takeOverSettings(*context, update.head);
    writeIniLines(update);
    std::vector<std::string> newNames;
    for (const AdminQNEntry& entry : update.entries) {
        const std::string name(fieldText(entry.qn.Name));
        newNames.push_back(name);
        applyPorts(context, entry);
        SignalQNThreads(context, context->QNThreadList.findByName(name), name, entry.qn.Command);
    }
    // Needs the complete list of names, hence after the loop; with a partial list it would stop
    // threads whose entries had not been reached yet.
    DisconnectQN(*context, newNames);
    takeOverPortLogDir(update.head);
}

// UpdateConfiguration calls this once for each entry, after its ports. The events may be null, so
// each is tested before it is set, and an unknown command only leaves a log line.
void SignalQNThreads(const std::shared_ptr<ServerContext>& context, const std::shared_ptr<TQNThread>& thread,
                     const std::string& name, uint8_t command)
{
    auto& log = Logger();
    switch (command) {
    case QNCM_STARTQN:
        if (thread) {
            if (thread->ReconnectEvent)
                thread->ReconnectEvent->set();
            log.LogColorMsg(LogColor::Yellow, "Attempting to restart connection to Arkelon " + name);
        } else {
            log.LogColorMsg(LogColor::Yellow, "Attempting to start connection to Arkelon " + name);
            if (context->startQNThread)
                context->startQNThread(context, name);
            // The result of the start hook is not used, so the list is asked whether the thread is
            // there now. If the hook is unset or the start failed, no ports are started.
            if (auto started = context->QNThreadList.findByName(name))
                StartSerialPorts(context, started);
        }
        return;
    case QNCM_STOPQN:
        if (thread) {
            // The flag goes up before the event is set, so that the woken thread already finds the
            // stop marked as a normal disconnect.
            thread->setFlags(QNF_NORMALDISC);
            if (thread->StopEvent)
                thread->StopEvent->set();
            log.LogColorMsg(LogColor::Yellow, "Attempting to stop connection to Arkelon " + name);
        }
        return;
    case QNCM_UPDATE:
        if (thread) {
            log.LogMsg("Signaling Arkelon " + name + " to re-read the registry.");
            if (thread->UpdateParmsEvent)
                thread->UpdateParmsEvent->set();
        }
        return;
    default:
        log.LogMsg("Did not alter the status of Arkelon " + name);
        return;
    }
}

void DisconnectQN(const ServerContext& context, const std::vector<std::string>& newNames)
{
    // Only signals the threads and returns without waiting for them to end. With no names given,
    // none of them counts as kept.
    context.QNThreadList.forEach([&](TQNThread& thread) {
        const bool kept = std::any_of(newNames.begin(), newNames.end(),
                                      [&](const std::string& name) { return equalsNoCase(name, thread.Name); });
        if (kept)
            return;
        Logger().LogMsg("Disconnecting from Arkelon " + thread.Name + " (" + thread.qdDefinition().DNSName + ")");
        thread.setFlags(QNF_NORMALDISC);
        if (thread.StopEvent)
            thread.StopEvent->set();
    });
}

} // namespace hgserver
