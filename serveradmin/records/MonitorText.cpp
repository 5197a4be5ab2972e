/*
 * Turns already decoded statistics and client records into display strings. The storage-manager
 * line and the port line share one helper, so they differ only in the words after the failure
 * count. The logon cell is cut from fixed columns of the server's text, after a length check that
 * keeps every cut in range. The functions work on their arguments alone and keep no state between
 * calls.
 */
#include "serveradmin/records/MonitorText.h"

#include <array>

namespace hgadmin {

namespace {

//! The weekday, month, day, time, year and suffix of "Www Mmm dd hh:mm:ss yyyy XM".
constexpr size_t kLogonTextLength = 27;

std::string activeLine(unsigned up, unsigned failed, std::string_view failedText)
{
    std::string line = std::to_string(up) + " active";
    if (failed != 0)
        line += ", " + std::to_string(failed) + std::string(failedText);
    return line;
}

int monthNumber(std::string_view abbreviation)
{
    static constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (size_t i = 0; i < months.size(); ++i)
        if (months[i] == abbreviation)
            return int(i) + 1;
    // No real month is 13, so an unknown abbreviation stays visible in the cell without an error
    // path.
    return 13;
}

} // namespace

std::string serverActivityLine(const AdminStats& stats)
{
    return "Running for " + stats.UpTime;
}

std::string clientsActivityLine(const AdminStats& stats)
{
    return std::to_string(stats.ClientCount) + " connected, maximum was " + std::to_string(stats.PeakClients);
}

std::string qnActivityLine(const AdminStats& stats)
{
    return activeLine(stats.QNsUp, stats.QNsFailed, " failed to Logon.");
}

std::string portsActivityLine(const AdminStats& stats)
{
    return activeLine(stats.PortsUp, stats.PortsFailed, " failed to init");
}

std::string clientPortsCell(const AdminClient& client)
{
    // Only slot 0 decides: with slot 0 empty and COM4 in slot 1 the cell is still "(none)".
    if (client.Ports.front().empty())
        return "(none)";
    std::string cell;
    for (const std::string& port : client.Ports) {
        if (port.empty())
            continue;
        if (!cell.empty())
            cell += ' ';
        cell += port;
    }
    return cell;
}

std::string logonTimeCell(std::string_view text)
{
    // The last cut takes two characters at 25, so 27 is the least length that fills every piece.
    if (text.size() < kLogonTextLength)
        return std::string(text);
    // Takes the weekday with its own blank; the next line adds the second one of "Wed  1/02/1980".
    std::string cell(text.substr(0, 4));
    cell += ' ';
    cell += std::to_string(monthNumber(text.substr(4, 3)));
    cell += '/';
    cell += text.substr(8, 2);
    cell += '/';
    cell += text.substr(20, 4);
    cell += "  ";
    cell += text.substr(11, 8);
    cell += ' ';
    cell += text.substr(25, 2);
    return cell;
}

} // namespace hgadmin
