// The texts the Performance and Clients pages make of the server's statistics and client list: the activity
// lines, a session's serial ports and its logon time.
#pragma once

#include "serveradmin/records/AdminMonitorRecords.h"

#include <string>
#include <string_view>

namespace hgadmin {

//! "Running for " and the server's uptime text.
std::string serverActivityLine(const AdminStats& stats);
//! "<clients> connected, maximum was <peak>".
std::string clientsActivityLine(const AdminStats& stats);
//! "<up> active", and ", <failed> failed to Logon." when some failed.
std::string qnActivityLine(const AdminStats& stats);
//! "<up> active", and ", <failed> failed to init" when some failed.
std::string portsActivityLine(const AdminStats& stats);

//! The session's serial ports separated by single blanks; "(none)" when the first slot is empty.
std::string clientPortsCell(const AdminClient& client);

//! The logon cell from the server's text ("Wed Jan 02 02:03:55 1980 PM" gives "Wed  1/02/1980  02:03:55 PM"):
//! weekday, month number (13 for an unknown abbreviation), day, year, time and the 12-hour suffix. A text too
//! short to hold all of them (the server leaves it empty when it cannot convert the time) is shown as received.
std::string logonTimeCell(std::string_view text);

} // namespace hgadmin
