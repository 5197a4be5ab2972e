/*
 * Loads one definition from the registry key QNList\<name> into a TQNParms and decides whether it
 * can be used. readDefinition sets the order: first the values that a refresh may change, then,
 * unless QNF_REFRESH is set, the DNS name, account, checks, port, ini line and alternate server.
 * Name must be filled in beforehand, because the keys are built from it. Reading also writes:
 * several missing values are stored with their defaults, and a text password is replaced by its
 * scrambled form. Registry errors travel up as a Result and end as a logged line and false.
 */
#include "server/core/QNDefinition.h"

#include "platform/Profile.h"
#include "server/core/ConfigValues.h"
#include "server/core/DataSourceList.h"
#include "server/core/RegistryValues.h"
#include "server/core/Scrambler.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerLog.h"

#include <cstring>

namespace hgserver {

using platform::Registry;
using platform::Result;

namespace {

constexpr std::string_view Kind = "Arkelon";
// The longest stored password that still fits, with its NUL, into the buffer that readPassword
// unscrambles.
constexpr size_t MaxPasswordBytes = 99;
const std::string ThirtyZeros(30, '0');

// What a read of a value gave: a failure of the registry, nothing (missing), or the text.
using TextRead = Result<std::optional<std::string>>;

// Control characters become '?' so that a bad name cannot break up the log line: "A", a tab and
// "B" are shown as "A?B". Bytes from 128 up stay as they are.
std::string shownText(std::string_view text)
{
    std::string shown(text);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    }
    return shown;
}

void reportInvalidCharacters(std::string_view what, std::string_view text)
{
    Logger().LogColorMsg(LogColor::Red, std::string(what) + " '" + shownText(text) + "' contains invalid characters.");
    Logger().LogColorMsg(LogColor::Red, "   This definition will be ignored.");
}

// A value that cannot be read as the definition needs it: the definition cannot be used.
void reportUnusable(const platform::Error& error)
{
    Logger().LogColorMsg(LogColor::Red, "   " + error.text);
    Logger().LogColorMsg(LogColor::Red, "   This definition will be ignored.");
}

// The trimmed text of a value, std::nullopt when it is missing.
Result<std::optional<std::string>> readTrimmedOptional(Registry& registry, const std::string& key,
                                                       std::string_view name)
{
    auto text = readTextValue(registry, key, name);
    if (!text)
        return text.error();
    if (!text.value())
        return std::optional<std::string>();
    return std::optional<std::string>(trimText(*text.value()));
}

// A password: binary data (the scrambled text), converted once from a text value. std::nullopt when missing.
Result<std::optional<std::string>> readPassword(Registry& registry, const std::string& key)
{
    // Binary is tried first; the wrong-type error is what tells that the password may be stored as
    // text.
    auto binary = registry.readBinary(key, "Password");
    if (binary.ok()) {
        const auto& bytes = binary.value();
        if (bytes.size() > MaxPasswordBytes)
            return platform::Error{platform::RegistryWrongType,
                                   "The Password value of key '" + key + "' is longer than 99 bytes."};
        // Zeroed and one byte longer than the longest value, so that the text ends in a NUL
        // whatever was stored.
        char buffer[MaxPasswordBytes + 1] = {};
        if (!bytes.empty())
            std::memcpy(buffer, bytes.data(), bytes.size());
        UnscrambleText(buffer);
        return std::optional<std::string>(std::string(buffer));
    }
    // A missing password is no error: the callers then keep the one that parms already holds.
    if (binary.error().code == platform::RegistryNotFound)
        return std::optional<std::string>();
    if (binary.error().code != platform::RegistryWrongType)
        return platform::Error{binary.error().code, "The Password value of key '" + key + "' could not be read."};

    // A password stored as text is taken once and replaced by its scrambled form.
    auto text = readTrimmedOptional(registry, key, "Password");
    if (!text)
        return text.error();
    // A value that vanished between the two reads counts as an empty password.
    const std::string password = text.value().value_or(std::string());
    const std::string scrambled = scrambledText(password);
    // The password is returned whatever the write gives; a value that is still text is converted
    // at the next read.
    registry.writeBinary(key, "Password",
                         std::span(reinterpret_cast<const std::uint8_t*>(scrambled.data()), scrambled.size()));
    return std::optional<std::string>(password);
}

// A 16-bit interval: unchanged when missing or blank; 1 with a warning when unreadable or not a number.
void readInterval(Registry& registry, const std::string& key, std::string_view name, const std::string& definition,
                  int16_t& field)
{
    // A failed read does not return here: it ends in the warning and 1 below, so a bad interval
    // does not make the definition unusable.
    auto text = readTrimmedOptional(registry, key, name);
    if (text.ok() && (!text.value() || text.value()->empty()))
        return;
    // After a good read the text is present and not empty, because the test above has returned
    // otherwise; the dereferences rely on that.
    const auto number = text.ok() ? parseInt32(*text.value()) : std::nullopt;
    if (number) {
        field = low16(*number);
        return;
    }
    ReportInvalidParm(name, "1", definition);
    field = 1;
}

// The steps up to the QNF_REFRESH stop. Returns the DNS name as stored, not yet taken over.
Result<std::string> readRefreshableValues(TQNParms& parms, Registry& registry, const TDataSourceList& dataSources)
{
    const std::string& name = parms.Name;
    const std::string key = serverKey("QNList\\" + name);
    // Values are written back below this key further down, and ReadQNAccount skips its work when
    // the key does not exist.
    registry.createKey(key);

    readInterval(registry, key, "DevStatsInterval", name, parms.DevStatsInterval);
    readInterval(registry, key, "MonitorInterval", name, parms.MonitorInterval);

    auto script = readTrimmedOptional(registry, key, "DBNScript");
    // A missing, blank or unreadable script name gives DBNLIST, without a warning and without
    // writing it back.
    parms.DBNScript = (script.ok() && script.value() && !script.value()->empty()) ? *script.value() : "DBNLIST";

    readInterval(registry, key, "ReconnectInterval", name, parms.ReconnectInterval);

    auto sessions = readTrimmedOptional(registry, key, "MaxQDSessions");
    // Missing, unreadable and non-numeric values all take the default. Unlike the intervals, the
    // 10 is also written back, so that the next read can find a number.
    const auto sessionCount = (sessions.ok() && sessions.value()) ? parseInt32(*sessions.value()) : std::nullopt;
    if (sessionCount) {
        parms.MaxQDSessions = low16(*sessionCount);
    } else {
        ReportInvalidParm("MaxQDSessions", "10", name);
        registry.writeString(key, "MaxQDSessions", "10");
        parms.MaxQDSessions = 10;
    }

    auto dns = readTrimmedOptional(registry, key, "DNSName");
    if (!dns)
        return dns.error();
    // A missing name is no error at this point; on a full read validateIdentity rejects the empty
    // name later.
    const std::string dnsName = dns.value().value_or(std::string());

    const std::string actLog = key + "\\ActLog";
    registry.createKey(actLog);
    auto account = readTrimmedOptional(registry, actLog, "Account");
    if (!account)
        return account.error();
    // A missing account, like a missing password below, leaves the earlier value in parms.
    if (account.value())
        parms.ALogAccount = *account.value();
    auto password = readPassword(registry, actLog);
    if (!password)
        return password.error();
    if (password.value())
        parms.ALogPassword = *password.value();

    // A missing value is written with its default, so that the tree shows every setting.
    auto readOrWrite = [&](std::string_view valueName, std::string_view defaultText) -> Result<std::string> {
        auto text = readTrimmedOptional(registry, actLog, valueName);
        if (!text)
            return text.error();
        if (text.value())
            return *text.value();
        registry.writeString(actLog, valueName, defaultText);
        return std::string(defaultText);
    };

    auto sqlSupport = readOrWrite("SQLSupport", "No");
    if (!sqlSupport)
        return sqlSupport.error();
    // The bit is cleared as well as set, so that a refresh can turn the support off again.
    parms.Flags = isYes(sqlSupport.value()) ? (parms.Flags | QNF_SQLSUPPORT) : (parms.Flags & ~QNF_SQLSUPPORT);

    auto dbName = readOrWrite("DBName", "");
    if (!dbName)
        return dbName.error();
    parms.DBName = dbName.value();
    auto dbHost = readOrWrite("DBHost", "");
    if (!dbHost)
        return dbHost.error();
    parms.DBHost = dbHost.value();

    auto catchUp = readTrimmedOptional(registry, actLog, "CatchUp");
    if (!catchUp)
        return catchUp.error();
    parms.Flags =
        isYes(catchUp.value().value_or(std::string())) ? (parms.Flags | QNF_CATCHUP) : (parms.Flags & ~QNF_CATCHUP);

    auto port = readTrimmedOptional(registry, actLog, "ALogPort");
    std::string alogPort;
    // An empty text and "4.2" both count as "0", and a missing value is also stored as "0". After
    // a failed read alogPort stays empty, which the check further down handles.
    if (port.ok() && port.value()) {
        alogPort = *port.value();
        if (alogPort.empty() || alogPort == "4.2")
            alogPort = "0";
    } else if (port.ok()) {
        registry.writeString(actLog, "ALogPort", "0");
        alogPort = "0";
    }
    // After a failed read the empty text sets the bit here, and the next step clears it again.
    parms.Flags = alogPort != "0" ? (parms.Flags | QNF_ALOGPORT) : (parms.Flags & ~QNF_ALOGPORT);
    // An unusable port takes catch-up and SQL support down with it, so this has to follow the
    // reads of those two flags. For example, "abc" ends as port "0" with all three bits cleared,
    // whereas a plain "0" clears just QNF_ALOGPORT.
    if (!port.ok() || !parseInt32(alogPort)) {
        ReportInvalidParm("ALogPort", "0", name + "\\ActLog");
        alogPort = "0";
        parms.Flags &= ~(QNF_CATCHUP | QNF_SQLSUPPORT | QNF_ALOGPORT);
    }
    parms.ALogPort = alogPort;

    auto recordTypes = readOrWrite("RecordTypes", ThirtyZeros);
    if (!recordTypes)
        return recordTypes.error();
    parms.RecordTypes = recordTypes.value();

    // Checks the name just read and not parms.DNSName, which still holds the earlier name here and
    // keeps it on a refresh.
    CheckDataSource(parms.Flags, dnsName, dataSources);
    return dnsName;
}

// Validates the definition's identity; every failure is reported.
bool validateIdentity(const TQNParms& parms)
{
    // The checks go on after a failure, so that one pass logs everything that is wrong with the
    // definition.
    bool valid = true;
    if (holdsDefinitionBreakingCharacter(parms.Name)) {
        reportInvalidCharacters("Name", parms.Name);
        valid = false;
    }
    if (parms.Account.empty()) {
        ReportMissingParm("Account", parms.Name, Kind);
        valid = false;
    }
    if (parms.Password.empty()) {
        ReportMissingParm("Password", parms.Name, Kind);
        valid = false;
    }
    // A name that is too long is logged in the same way as an empty one. If it also holds a
    // forbidden character, the next check reports it a second time.
    if (parms.DNSName.empty() || parms.DNSName.size() > MaxDNSNameLength) {
        ReportMissingParm("DNSName", parms.Name, Kind);
        valid = false;
    }
    if (holdsDefinitionBreakingCharacter(parms.DNSName)) {
        reportInvalidCharacters("DNSName", parms.DNSName);
        valid = false;
    }
    return valid;
}

Result<bool> readPort(TQNParms& parms, Registry& registry)
{
    const std::string key = serverKey("QNList\\" + parms.Name);
    auto port = readTrimmedOptional(registry, key, "DAZEVPort");
    // A missing value keeps the port that parms already holds, while an unreadable one becomes
    // 1200 with a warning.
    if (port.ok() && port.value()) {
        parms.DAZEVPort = *port.value();
    } else if (!port.ok()) {
        ReportInvalidParm("DAZEVPort", "1200", parms.Name);
        parms.DAZEVPort = "1200";
    }
    bool valid = true;
    if (parms.DAZEVPort.empty() || parms.DAZEVPort.size() > MaxDAZEVPortLength) {
        ReportMissingParm("DAZEVPort", parms.Name, Kind);
        valid = false;
    } else if (holdsDefinitionBreakingCharacter(parms.DAZEVPort)) {
        reportInvalidCharacters("DAZEVPort", parms.DAZEVPort);
        valid = false;
    }
    // Runs even after a failed check, so the port leaves here as a number in either case. It does
    // not change valid: "abc" alone becomes 1200 and stays usable, while "12,a" was rejected
    // above, becomes 1200 too and still gives false.
    if (!parseInt32(parms.DAZEVPort)) {
        ReportInvalidParm("DAZEVPort", "1200", parms.Name);
        parms.DAZEVPort = "1200";
    }
    return valid;
}

Result<void> readAlternateServer(TQNParms& parms, Registry& registry)
{
    const std::string key = serverKey("QNList\\" + parms.Name + "\\Alternate Server");
    registry.createKey(key);
    auto dns = readTrimmedOptional(registry, key, "DNSName");
    if (!dns)
        return dns.error();
    // A missing name means that there is no alternate server: the role is stored as Secondary,
    // even over an existing OurRole, and the remaining values are not read. A name that is present
    // but empty goes on below.
    if (!dns.value()) {
        parms.Flags &= ~QNF_PRIMARY;
        registry.writeString(key, "OurRole", "Secondary");
        return {};
    }
    parms.AltDNSName = *dns.value();

    auto port = readTrimmedText(registry, key, "IPPort");
    if (!port)
        return port.error();
    parms.AltIPPort = port.value().empty() ? "0" : port.value();

    auto ping = readTrimmedText(registry, key, "PingInterval");
    if (!ping)
        return ping.error();
    // Blank and unreadable differ: an empty text gives 0 silently, a text that is no number gives
    // 5 with a warning.
    if (ping.value().empty()) {
        parms.PingInterval = 0;
    } else if (const auto number = parseInt32(ping.value())) {
        parms.PingInterval = low16(*number);
    } else {
        ReportInvalidParm("PingInterval", "5", parms.Name + "\\Alternate Server");
        parms.PingInterval = 5;
    }

    auto role = readTrimmedOptional(registry, key, "OurRole");
    if (!role)
        return role.error();
    std::string ourRole;
    if (role.value()) {
        ourRole = *role.value();
    } else {
        registry.writeString(key, "OurRole", "Secondary");
        ourRole = "Secondary";
    }
    // The first letter decides, in either case: "primary" and "P" set the bit, any other text
    // clears it.
    parms.Flags = startsWithNoCase(ourRole, "P") ? (parms.Flags | QNF_PRIMARY) : (parms.Flags & ~QNF_PRIMARY);
    return {};
}

// There are three outcomes: an error when a value could not be read, false when the problem has
// already been logged, and true when the definition can be used.
Result<bool> readDefinition(TQNParms& parms, Registry& registry, const TDataSourceList& dataSources)
{
    auto dnsName = readRefreshableValues(parms, registry, dataSources);
    if (!dnsName)
        return dnsName.error();
    // A refresh ends here, so the DNS name, the account and the port in parms keep their values
    // and the ini line is not rewritten.
    if (parms.Flags & QNF_REFRESH)
        return true;

    // Has to come before validateIdentity and WriteQNIniLine, which both read the name from parms.
    parms.DNSName = dnsName.value();
    if (!ReadQNAccount(parms, registry))
        return false;
    bool valid = validateIdentity(parms);
    // Read even when the identity is invalid, so that port problems show up in the same pass.
    auto port = readPort(parms, registry);
    if (!port)
        return port.error();
    valid = valid && port.value();
    // The checks must have passed, because a comma or '=' in a field would garble the ini line.
    // Names that begin with '*' get no line.
    if (valid && !parms.DNSName.starts_with('*'))
        WriteQNIniLine(parms);
    // Runs for an invalid definition too. An error from it is returned even though the ini line
    // may already be written.
    HG_TRY(readAlternateServer(parms, registry));
    return valid;
}

} // namespace

// Writes one entry to the QNLIST section: name A, DNS name host and port 1200 give A=host,1200. A
// failed write is logged and does not change whether the definition is valid.
void WriteQNIniLine(const TQNParms& parms)
{
    if (!platform::writeProfileString(platform::quorvaneIniPath(), "QNLIST", parms.Name,
                                      parms.DNSName + "," + parms.DAZEVPort))
        Logger().LogColorMsg(LogColor::Red, "Could not write the QNList entry of Arkelon " + parms.Name + " to " +
                                                platform::quorvaneIniPath().string() + ".");
}

// Rejects control characters and the characters with a meaning in an ini file or in the
// comma-separated entry. The cast matters where char is signed: without it, bytes from 128 up
// would be negative and count as below 32.
bool holdsDefinitionBreakingCharacter(std::string_view text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127 || c == '=' || c == ',' || c == ';' || c == '[' || c == ']')
            return true;
    }
    return false;
}

bool ReadQNEntry(TQNParms& parms, Registry& registry)
{
    return ReadQNEntry(parms, registry, DSNList());
}

// Turns the three outcomes of readDefinition into two. An error is logged here; a plain false is
// passed on silently, because its cause was logged where it was found.
bool ReadQNEntry(TQNParms& parms, Registry& registry, TDataSourceList& dataSources)
{
    auto valid = readDefinition(parms, registry, dataSources);
    if (!valid) {
        reportUnusable(valid.error());
        return false;
    }
    return valid.value();
}

// Reports its own errors, so a caller that gets false has nothing more to log. A missing key is a
// success that leaves parms untouched. When the password fails, the account may already have been
// replaced.
bool ReadQNAccount(TQNParms& parms, Registry& registry)
{
    const std::string key = serverKey("QNList\\" + parms.Name);
    if (!registry.keyExists(key))
        return true;
    auto account = readTrimmedOptional(registry, key, "Account");
    if (!account) {
        reportUnusable(account.error());
        return false;
    }
    if (account.value())
        parms.Account = *account.value();
    auto password = readPassword(registry, key);
    if (!password) {
        reportUnusable(password.error());
        return false;
    }
    if (password.value())
        parms.Password = *password.value();
    return true;
}

void CheckDataSource(uint32_t& flags, std::string_view dnsName)
{
    CheckDataSource(flags, dnsName, DSNList());
}

void CheckDataSource(uint32_t& flags, std::string_view dnsName, const TDataSourceList& dataSources)
{
    // Cleared first, so that a definition whose data source has gone from the list loses the bit.
    flags &= ~QNF_DATASOURCE;
    if (dataSources.contains(dnsName))
        flags |= QNF_DATASOURCE;
}

} // namespace hgserver
