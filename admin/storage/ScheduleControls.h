// What the schedule dialog and the metadata-backup dialog share on the widget side: the start pickers set from a
// time and read back, and the reading of the storage manager's answer to a SCHEDULE or REMOVE SCHEDULE.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/WorkstationFormats.h"

#include <optional>
#include <string_view>

class QDateEdit;
class QTimeEdit;

namespace arkadmin::storage {

//! The pickers show the date and the time of the start.
void setStart(QDateEdit& date, QTimeEdit& time, DateTime start);
//! The start the pickers show; std::nullopt when they hold no valid date and time.
std::optional<DateTime> pickedStart(const QDateEdit& date, const QTimeEdit& time);
//! Whether the storage manager refused the SCHEDULE or REMOVE SCHEDULE in the answer: the box for a command it
//! could not read ("\SCHEDULED COMMAND ERROR\"), or the advisory (an event removed meanwhile by another console,
//! "XTNOFIND", included), shown. The box may outlive its dialog.
bool showScheduleRefusal(std::string_view answer);
//! The answer says the event was not found (removed meanwhile): the list is worth refreshing.
bool eventVanished(std::string_view answer);

} // namespace arkadmin::storage
