/*
 * Fills ServerSettings() and ServerFlags from the registry at start-up and supplies the name lists
 * and report texts used by other configuration code. ReadDebugFlags runs before logging is
 * possible, and its bits are provisional: ReadServerParms clears them and reads the Debug key
 * again. InitRegistry prepares the root key and the defaults, loads the scrambler key and then
 * calls ReadServerParms. Errors travel up as a Result to InitRegistry, which logs them and returns
 * false; settings stored before the error keep their new values.
 */
#include "server/core/ServerConfig.h"

#include "server/core/ConfigValues.h"
#include "server/core/DefaultConfig.h"
#include "server/core/LabelPrinterSettings.h"
#include "server/core/MessageBox.h"
#include "server/core/RegistryValues.h"
#include "server/core/Scrambler.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"

#include <algorithm>
#include <atomic>

namespace hgserver {

using platform::Registry;
using platform::Result;

namespace {

constexpr std::string_view EventSourceKey =
    "System\\CurrentControlSet\\Services\\EventLog\\Application\\Helmgate Server";
constexpr std::string_view DefaultListenPort = "8020";
constexpr std::string_view DefaultPortDeviceDir = "/dev";
constexpr std::string_view DefaultMinClientBuildNumber = "2.0.0.36";
constexpr size_t MaxBuildNumberLength = 20;

// A 16-bit setting: the empty-text value, the number of a non-empty text, or the fallback with a warning.
struct NumberRule
{
    std::string_view name;
    // Refers to the live setting, so a store through the rule changes ServerSettings() directly.
    std::atomic<int16_t>& setting;
    int16_t emptyValue;
    int16_t fallback;
};

// Empty text is no error and takes emptyValue without a warning; only text that is not a number is
// reported. For MaxClients, empty text silently gives 999, while "many" gives 999 and a yellow
// line.
void readNumberSetting(const NumberRule& rule, const std::string& text)
{
    int16_t value = rule.emptyValue;
    if (!text.empty()) {
        if (const auto number = parseInt32(text)) {
            value = low16(*number);
        } else {
            ReportInvalidParm(rule.name, std::to_string(rule.fallback), {});
            value = rule.fallback;
        }
    }
    // Stored once, after the value is settled, so other threads never see an intermediate one.
    rule.setting.store(value);
}

Result<void> readDebugKey(const ServerStartup& startup, Registry& registry)
{
    const std::string key = serverKey("Debug");
    if (!registry.keyExists(key))
        return {};
    auto& log = Logger();
    auto& settings = ServerSettings();

    auto debug = readTrimmedText(registry, key, "Debug");
    if (!debug)
        return debug.error();
    const std::string debugText = upperText(debug.value());
    // Only the first letter counts, after conversion to upper case: "yes" and "Full" set the bit,
    // "1" does not. The empty test must come first, as it guards the index.
    if (!debugText.empty() && (debugText[0] == 'B' || debugText[0] == 'F' || debugText[0] == 'Y'))
        ServerFlags.set(SF_DEBUG);

    auto detailed = readTrimmedText(registry, key, "DetailedDebug");
    if (!detailed)
        return detailed.error();
    if (isYes(detailed.value())) {
        log.LogMsg("DetailedDebug enabled");
        ServerFlags.set(SF_DETAILEDDEBUG);
    }

    auto netDebug = readTrimmedText(registry, key, "QVRNETDebug");
    if (!netDebug)
        return netDebug.error();
    if (isYes(netDebug.value())) {
        log.LogMsg("QVRNET debugging mode enabled");
        ServerFlags.set(SF_NETDEBUG);
        // Calling an empty std::function throws, hence the test.
        if (startup.installNetDebugProc)
            startup.installNetDebugProc();
    }

    auto maxDisplay = readTrimmedText(registry, key, "MaxMsgDisplayLength");
    if (!maxDisplay)
        return maxDisplay.error();
    // The default goes in first, so empty or non-numeric text needs no store of its own and leaves
    // 0.
    settings.MaxMsgDisplayLength.store(0);
    if (!maxDisplay.value().empty()) {
        if (const auto number = parseInt32(maxDisplay.value())) {
            settings.MaxMsgDisplayLength.store(low16(*number));
        } else {
            log.LogColorMsg(LogColor::Yellow,
                            "MaxMsgDisplayLength parameter is invalid in the system registry.  Default 0 taken.");
            log.LogColorMsg(LogColor::Yellow, "   " + notANumberText(maxDisplay.value()));
        }
    }
    return {};
}

Result<void> readRootValues(Registry& registry)
{
    const std::string key = serverKey();
    if (!registry.keyExists(key))
        return {};
    auto& log = Logger();
    auto& settings = ServerSettings();

    auto build = readTextValue(registry, key, "MinClientBuildNumber");
    if (!build)
        return build.error();
    // A missing value becomes empty text here and takes the same path as a blank one: warning and
    // default.
    std::string buildNumber = upperText(trimText(build.value().value_or(std::string())));
    // The length is measured after trimming; 20 characters still pass, 21 give the default.
    if (buildNumber.empty() || buildNumber.size() > MaxBuildNumberLength) {
        ReportInvalidParm("MinClientBuildNumber", DefaultMinClientBuildNumber, {});
        buildNumber = DefaultMinClientBuildNumber;
    }
    settings.MinClientBuildNumber.set(buildNumber);

    auto logEvents = readTrimmedText(registry, key, "LogEvents");
    if (!logEvents)
        return logEvents.error();
    if (isYes(logEvents.value())) {
        log.LogMsg("Event Logging enabled.");
        ServerFlags.set(SF_LOGEVENTS);
        // The event source is registered before the "started" event is logged. A failure here ends
        // the whole read, so the root values below keep their earlier state.
        HG_TRY(SetEventLogParms(registry));
        log.LogEvent(EVENT_STATE, "started");
    } else {
        log.LogMsg("Event Logging disabled.");
        // Needed because ReadServerParms clears just the debug bits beforehand; a bit left from an
        // earlier read would otherwise stay set.
        ServerFlags.clear(SF_LOGEVENTS);
    }

    // The order of the reads is the order of the warnings in the log.
    const NumberRule maxClients{"MaxClients", settings.MaxClients, 999, 999};
    auto text = readTrimmedText(registry, key, maxClients.name);
    if (!text)
        return text.error();
    readNumberSetting(maxClients, text.value());

    auto port = readTrimmedText(registry, key, "ListenPort");
    if (!port)
        return port.error();
    std::string listenPort = upperText(port.value());
    // parseInt32 only tests the text here; the setting keeps the text itself, not the number.
    if (listenPort.empty() || !parseInt32(listenPort)) {
        ReportInvalidParm("ListenPort", DefaultListenPort, {});
        listenPort = DefaultListenPort;
    }
    settings.ListenPort.set(listenPort);

    // Each row carries its own default, the same for empty and for invalid text, so the two cases
    // differ only in the warning. The rows are read from top to bottom, and the first unreadable
    // value stops the loop with the later settings untouched.
    const NumberRule timeouts[] = {
        {"ReadIntervalTimeout", settings.ReadIntervalTimeout, 0, 0},
        {"ReadTimeoutConstant", settings.ReadTimeoutConstant, 1, 1},
        {"ReadTimeoutMultiplier", settings.ReadTimeoutMultiplier, 0, 0},
        {"WriteTimeoutConstant", settings.WriteTimeoutConstant, 0, 0},
        {"WriteTimeoutMultiplier", settings.WriteTimeoutMultiplier, 1, 1},
    };
    for (const NumberRule& rule : timeouts) {
        auto value = readTrimmedText(registry, key, rule.name);
        if (!value)
            return value.error();
        readNumberSetting(rule, value.value());
    }

    // Serial-port names are device names inside this folder only, so that a port definition cannot name any
    // other file of the machine.
    auto deviceDir = readTrimmedText(registry, key, "PortDeviceDir");
    if (!deviceDir)
        return deviceDir.error();
    std::string portDeviceDir = deviceDir.value();
    if (!portDeviceDir.empty() && !portDeviceDir.starts_with('/')) {
        ReportInvalidParm("PortDeviceDir", DefaultPortDeviceDir, {});
        // Cleared so that the next statement puts in the default, as it does for an empty value.
        // "dev" gives a warning and then "/dev"; empty text gives "/dev" silently.
        portDeviceDir.clear();
    }
    settings.PortDeviceDir.set(portDeviceDir.empty() ? std::string(DefaultPortDeviceDir) : portDeviceDir);

    auto callHome = readTrimmedText(registry, key, "CallHome");
    if (!callHome)
        return callHome.error();
    if (isYes(callHome.value())) {
        log.LogMsg("Call Home enabled.");
        ServerFlags.set(SF_CALLHOME);
    } else {
        log.LogMsg("Call Home disabled.");
        ServerFlags.clear(SF_CALLHOME);
    }
    return {};
}

void removeDisabledNames(std::vector<std::string>& list)
{
    // Trimming is for the test only: "  *ttyS0" is removed, while the names that remain keep their
    // blanks. A caller that needs a bare name trims it itself, as StartSerialPorts does.
    std::erase_if(list, [](const std::string& name) { return trimText(name).starts_with('*'); });
}

} // namespace

// Only sets bits and never clears one, so bits that are already set survive this call.
void ReadDebugFlags(Registry& registry)
{
    const std::string key = serverKey("Debug");
    if (!registry.keyExists(key)) {
        ServerFlags.set(SF_DEBUG);
        return;
    }
    // Nothing can be logged yet; a value that cannot be read counts as empty here and is reported by the
    // start-up read.
    auto readUpper = [&](std::string_view name) {
        auto text = readTrimmedText(registry, key, name);
        std::string value = text.ok() ? upperText(text.value()) : std::string();
        // Replacing empty text by "N" makes missing and unreadable values count as off, and
        // guarantees the first character that is tested below.
        return value.empty() ? std::string("N") : value;
    };
    const std::string debug = readUpper("Debug");
    const std::string detailed = readUpper("DetailedDebug");
    if (debug[0] != 'N') {
        ServerFlags.set(SF_DEBUG);
        // Looked at only when Debug is on: with Debug "N" and DetailedDebug "Y" neither bit is set
        // here.
        if (detailed[0] == 'Y')
            ServerFlags.set(SF_DETAILEDDEBUG);
    }
}

bool InitRegistry(const ServerStartup& startup, Registry& registry)
{
    auto& log = Logger();
    log.LogColorMsg(LogColor::Grey, "Helmgate Server version " + startup.Version + " is initializing...");

    // Returns false so that a failing step can report and leave InitRegistry in one statement.
    auto reportWriteFailure = [&log] {
        const std::string text = "Could not write to the registry.  You do not have sufficient priveleges to perform "
                                 "this function.  The program will now terminate.";
        showServerMessage("Helmgate Server", text);
        log.LogColorMsg(LogColor::Red, text);
        log.LogEvent(EVENT_ERROR, text);
        return false;
    };

    const std::string root = serverKey();
    if (!registry.createKey(root))
        return reportWriteFailure();
    auto setup = readTrimmedText(registry, root, "Setup");
    if (!setup) {
        log.LogColorMsg(LogColor::Red, setup.error().text);
        return false;
    }
    // Any text other than "1", empty included, leads to CreateDefaultKeys. This must come before
    // ReadServerParms, which reads the global values.
    if (setup.value() != "1") {
        if (!CreateDefaultKeys(startup.ProgramDir, registry))
            return reportWriteFailure();
        log.LogMsg("Created default registry keys");
    }

    // A missing key file passes, since the built-in key is then used; a file that is refused stops
    // the start-up.
    if (auto key = loadScramblerKey(scramblerKeyPath()); !key.ok()) {
        log.LogColorMsg(LogColor::Red, key.error().text);
        return false;
    }
    if (auto read = ReadServerParms(startup, registry); !read.ok()) {
        log.LogColorMsg(LogColor::Red, read.error().text);
        return false;
    }
    return true;
}

Result<void> ReadServerParms(const ServerStartup& startup, Registry& registry)
{
    // The reads below only ever set these bits. Without the clearing, a bit from ReadDebugFlags or
    // an earlier read would survive a change of the value from "Y" to "N".
    ServerFlags.clear(SF_DEBUG | SF_DETAILEDDEBUG | SF_NETDEBUG);
    HG_TRY(readDebugKey(startup, registry));
    HG_TRY(readRootValues(registry));
    HG_TRY(ReadLabelPrinterStartup(registry));
    // Written only when the key is absent, so existing call-home values are left alone.
    if (!registry.keyExists(serverKey("CallHome")))
        HG_TRY(CreateCallHomeDefaults(registry));
    return {};
}

Result<void> SetEventLogParms(Registry& registry)
{
    const std::string program = programFilePath().string();
    if (!registry.createKey(EventSourceKey))
        return platform::Error{platform::RegistryIoError, "The event source key could not be created."};
    auto current = readTrimmedText(registry, EventSourceKey, "EventMessageFile");
    if (!current)
        return current.error();
    // Nothing is written while the registered path is already that of the running program. A
    // program started from another folder differs here and registers its new path.
    if (current.value() == program)
        return {};
    HG_TRY(writeTextValue(registry, EventSourceKey, "EventMessageFile", program));
    if (!registry.writeDword(EventSourceKey, "TypesSupported", 7))
        return platform::Error{platform::RegistryIoError, "The TypesSupported value could not be written."};
    Logger().LogMsg("EventLog parameters updated.");
    return {};
}

void ReadSubkeyNames(std::vector<std::string>& list, std::string_view subkey, Registry& registry)
{
    // The names replace whatever the caller's vector held; they are not appended to it.
    list.clear();
    const std::string key = serverKey(subkey);
    if (!registry.keyExists(key))
        return;
    list = registry.subkeyNames(key);
    removeDisabledNames(list);
}

void ReadValueNames(std::vector<std::string>& list, std::string_view subkey, Registry& registry)
{
    list.clear();
    const std::string key = serverKey(subkey);
    if (!registry.keyExists(key))
        return;
    // Names come back as stored, with the disabled ones taken out afterwards; the values
    // themselves are not read here.
    list = registry.valueNames(key);
    removeDisabledNames(list);
}

// Only logs; the caller must put the default in place itself. With an empty subkey the text names
// no key, as for the root values: ListenPort with default 8020 ends in "Default of 8020 taken."
void ReportInvalidParm(std::string_view name, std::string_view defaultText, std::string_view subkey)
{
    std::string text = "The " + std::string(name) + " parameter ";
    if (!subkey.empty())
        text += " in subkey '" + std::string(subkey) + "' ";
    text += "is invalid in the system registry.  Default of " + std::string(defaultText) + " taken.";
    Logger().LogColorMsg(LogColor::Yellow, text);
}

void ReportMissingParm(std::string_view param, std::string_view name, std::string_view kind)
{
    const std::string text = std::string(param) + " is a required parameter for " + std::string(kind) + " " +
                             std::string(name) + ", definition for this " + std::string(kind) + " will be ignored.";
    // The log line is indented to stand below the definition it belongs to, while the event gets
    // the bare text. Skipping the definition is left to the caller.
    Logger().LogColorMsg(LogColor::Red, "   " + text);
    Logger().LogEvent(EVENT_ERROR, text);
}

// A read error is not logged and looks to the caller like a setting that is not there.
std::string ReadLogFileDirSetting(Registry& registry)
{
    auto text = readTrimmedText(registry, serverKey("Debug"), "LogFileDir");
    return text.ok() ? text.value() : std::string();
}

} // namespace hgserver
