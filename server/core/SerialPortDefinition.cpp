/*
 * Turns the registry text of one serial port into the fields of its TSPParms. ReadSerialPortDef
 * first refreshes the global PortLogDir, then fetches the text stored under the port's name, cuts
 * it at the commas and fills in description, baud rate and option flags. QNName and PortName must
 * be set before the call, because they form the path and the name of the value. A read error goes
 * to reportUnreadable and ends the call before the record is changed.
 */
#include "server/core/SerialPortDefinition.h"

#include "server/core/ConfigValues.h"
#include "server/core/RegistryValues.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"

#include <vector>

namespace hgserver {

namespace {

// The fields are views into value, so its text must outlive the result. Even an empty text gives
// one field, and "Console,9600,,logged" gives four, the third empty.
std::vector<std::string_view> splitFields(std::string_view value)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t comma = value.find(',');
        // Without a further comma substr gets npos and takes the whole rest, so the last field
        // needs no special case.
        fields.push_back(value.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        value.remove_prefix(comma + 1);
    }
}

void reportUnreadable(const platform::Error& error)
{
    Logger().LogColorMsg(LogColor::Red, "   " + error.text);
    Logger().LogColorMsg(LogColor::Red, "   This definition will be ignored.");
}

} // namespace

bool ReadSerialPortDef(TSPParms& parms, platform::Registry& registry)
{
    auto& log = Logger();
    const std::string root = serverKey();
    registry.createKey(root);
    auto folder = readTrimmedText(registry, root, "PortLogDir");
    if (!folder) {
        reportUnreadable(folder.error());
        return false;
    }
    const std::string portLogDir = folderWithSeparator(folder.value());
    // Stored before the port's own value is read, so the setting is refreshed even when the
    // definition is then refused.
    ServerSettings().PortLogDir.set(portLogDir);

    auto value = readTrimmedText(registry, serverKey("QNList\\" + parms.QNName + "\\SerialPorts"), parms.PortName);
    if (!value) {
        reportUnreadable(value.error());
        return false;
    }
    const std::string& definition = value.value();
    if (definition.empty()) {
        const std::string text =
            "Not enough parameters specified for serial port " + parms.PortName + ", definition ignored.";
        log.LogColorMsg(LogColor::Red, text);
        log.LogEvent(EVENT_ERROR, text);
        return false;
    }
    if (ServerFlags.isSet(SF_INITIALIZING))
        log.LogMsg("   Parsing serial port " + parms.PortName + ", value is '" + definition + "'");

    const std::vector<std::string_view> fields = splitFields(definition);
    parms.Description = fields[0];
    // A description alone is a valid definition; baud rate and flags keep what the caller put in
    // the record.
    if (fields.size() < 2)
        return true;
    if (const auto baud = parseInt32(fields[1])) {
        parms.Baud = static_cast<uint32_t>(*baud);
    } else {
        parms.Baud = 19200;
        log.LogColorMsg(LogColor::Yellow,
                        "      Invalid baud rate specified for port " + parms.PortName + " on Arkelon " + parms.QNName);
        log.LogColorMsg(LogColor::Yellow, "         Default 19,200 taken.");
    }
    // Options may come in any order, and unknown ones are skipped silently. "Console,fast,logged"
    // ends with 19200 baud and SPF_LOGGED set.
    for (size_t i = 2; i < fields.size(); ++i) {
        if (equalsNoCase(fields[i], "autostart")) {
            parms.Flags.fetch_or(SPF_AUTOSTART);
        } else if (equalsNoCase(fields[i], "logged")) {
            parms.Flags.fetch_or(SPF_LOGGED);
            if (portLogDir.empty()) {
                log.LogColorMsg(LogColor::Yellow,
                                "      Logging for serial port " + parms.Description + " not enabled because");
                log.LogColorMsg(LogColor::Yellow, "         PortLogDir is not specified in the system registry.");
            }
        }
    }
    return true;
}

} // namespace hgserver
