// The time stamp of an activity-log file's name, <prefix><yyyy><ddd><hh><mm><ss>.LOG: the 13 characters before
// the first "." of the name.
#pragma once

#include <QString>

namespace actlog {

inline constexpr const char* InvalidLogFileNameText = "Invalid Activity Log File Name";

//! "MM/dd/yyyy h:mm:ss AM" (or PM), or InvalidLogFileNameText for a name without a valid stamp. Never raises.
QString LogFileNameTime(const QString& path);

} // namespace actlog
