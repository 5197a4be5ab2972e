/*
 * Writes the session and command statistics into the monitor document and sets the counters behind
 * monitor output back to zero. The row functions only read: sessions come from the command
 * context, performance figures from its tallies, which may be absent. The reset works on two
 * stores, the site model for usage, drive and library counters and the tallies for performance.
 * Numbers in the rows are formatted by the same few helpers, so rounding and digit grouping agree
 * between fields.
 */
#include "sim/engine/MonitorActivity.h"

#include "sim/engine/Reply.h"
#include "sim/engine/Text.h"

#include <array>
#include <cctype>

namespace qnsim {

namespace {

//! Whole seconds, halves up: the monitor shows no fractions.
std::string seconds(std::chrono::milliseconds took)
{
    // Adding 500 before the integer division rounds to the nearest second: 1499 ms gives 1, 1500
    // ms gives 2.
    return groupedDigits(static_cast<uint64_t>((took.count() + 500) / 1000));
}

//! Kilobytes begun: a reply of a few lines is 1KB, an empty one 0KB.
std::string kilobytes(uint64_t bytes)
{
    // Adding 1023 rounds up: 1 and 1024 bytes both give 1KB, 1025 bytes give 2KB.
    return groupedDigits((bytes + 1023) / 1024) + "KB";
}

void addNetworkRow(XmlDocument& document, const SessionState& session, bool own)
{
    document.beginElement("HGSNET");
    document.field("NETTYPE", "T");
    document.field("NETREMOTE", session.peerAddress);
    // Port 0 stands for no known port and leaves the field empty instead of showing "0".
    document.field("NETPORT", session.peerPort == 0 ? std::string() : std::to_string(session.peerPort));
    document.field("NETPROC", "QNCMD" + session.uid);
    // The session that asks is running its command; the others wait for their next one.
    document.field("NETMODE", own ? "ACTIVE" : "IDLE");
    document.field("NETCONNECT", formatQnDate(session.connected));
    document.field("NETREAD", groupedDigits(session.messagesRead));
    document.field("NETWRITE", groupedDigits(session.messagesWritten));
    document.endElement();
}

//! The usage counters (the other usage values are levels, not counts); a unit after the digits stays.
constexpr std::array<std::string_view, 6> kUsageCounters = {"USEMOUNT", "USESHELF", "USEOPEN",
                                                            "USEREAD",  "USEWRT",   "USECOPY"};

// Zeroes the number of each usage counter in the [monitor] section and leaves its unit, so
// "1,024KB" becomes "0KB".
void resetUsage(SiteModel& model)
{
    for (std::string_view counter : kUsageCounters) {
        const std::string_view value = text::trim(model.value("monitor", counter));
        size_t unit = 0;
        // Commas count as part of the number, otherwise "1,024KB" would be cut after the 1 and
        // become "0,024KB".
        while (unit < value.size() && (std::isdigit(static_cast<unsigned char>(value[unit])) || value[unit] == ','))
            ++unit;
        // An absent or blank counter is left alone, so a reset does not add fields to the section.
        if (!value.empty())
            model.setValue("monitor", counter, "0" + std::string(value.substr(unit)));
    }
}

// Sets the named fields to 0 on one kind of device: those of TYPE LIBRARY when libraries is true,
// the others when it is false.
void resetDevices(SiteModel& model, bool libraries, std::initializer_list<std::string_view> fields)
{
    for (Record& device : model.records("device")) {
        const bool library = text::equalsNoCase(device.get("TYPE"), "LIBRARY");
        if (library != libraries)
            continue;
        // A field without a value stays that way; a reset does not give a device a counter it
        // never had.
        for (std::string_view field : fields)
            if (!device.get(field).empty())
                device.set(field, "0");
    }
}

} // namespace

std::string groupedDigits(uint64_t value)
{
    std::string digits = std::to_string(value);
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // gets one at 4, then at 1, giving "1,234,567". Three digits or fewer get none.
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

void addNetworkRows(XmlDocument& document, const CommandContext& context)
{
    // The asking session is kept apart from otherSessions, so it is added first and is the one row
    // marked ACTIVE.
    addNetworkRow(document, context.session, true);
    for (const SessionState& other : context.otherSessions)
        addNetworkRow(document, other, false);
}

void addPerformanceRows(XmlDocument& document, const CommandContext& context)
{
    // Without tallies the document simply has no performance rows; this is not an error.
    if (context.tallies == nullptr)
        return;
    for (const auto& [verb, tally] : context.tallies->tallies()) {
        document.beginElement("HGSPERF");
        document.field("COMMAND", verb);
        document.field("COUNT", groupedDigits(tally.count));
        document.field("FAILED", groupedDigits(tally.failed));
        document.field("FASTEST", seconds(tally.fastest));
        document.field("SLOWEST", seconds(tally.slowest));
        // Both averages divide by the count, so a tally must hold at least one run. The division
        // also drops fractions before seconds() or kilobytes() rounds the result.
        document.field("AVGSEC", seconds(tally.total / static_cast<long>(tally.count)));
        document.field("LARGEST", kilobytes(tally.largestBytes));
        document.field("SMALLEST", kilobytes(tally.smallestBytes));
        document.field("AVGSIZE", kilobytes(tally.totalBytes / tally.count));
        document.endElement();
    }
}

CommandReply resetMonitorCounters(CommandContext& context)
{
    // Checked before any counter is touched, so a refused reset changes nothing.
    if (!holdsPrivilege(context.privileges(), "SYSTEM"))
        return errorReply(MessageId::NoPrivilege, "MONITOR /RESET needs SYSTEM");
    const Qualifiers& q = context.qualifiers;
    // Naming one category switches the others off: /DRIVE alone leaves usage, library and
    // performance figures as they were.
    const bool all = !q.isSet("DRIVE") && !q.isSet("USAGE") && !q.isSet("LIBRARY") && !q.isSet("PERFORMANCE");
    if (all || q.isSet("USAGE"))
        resetUsage(context.model);
    if (all || q.isSet("DRIVE"))
        resetDevices(context.model, false, {"LOADS", "READ_MB", "WRITTEN_MB"});
    if (all || q.isSet("LIBRARY"))
        resetDevices(context.model, true, {"LOADS", "EXCHANGES"});
    if ((all || q.isSet("PERFORMANCE")) && context.tallies != nullptr)
        context.tallies->reset();
    return reportReply(context, "MONITOR counters reset");
}

} // namespace qnsim
