// What the schedule dialog and the metadata-backup dialog share on the widget side: the start pickers set from a
// time and read back, the reading of the storage manager's answer to a SCHEDULE or REMOVE SCHEDULE, and the steps
// of changing a listed event (ScheduleModel.h's EventChange) run by a dialog.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/WorkstationFormats.h"
#include "admin/storage/ScheduleModel.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QDateEdit;
class QTimeEdit;

namespace arkadmin {
class TStorageDialog;
}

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

//! Starts changing the listed event of that id into the new SCHEDULE line: its REMOVE built (or refused with the
//! dialog's box), confirmed when the ConfirmDel preference asks for it, and sent under the request kind. False
//! when nothing was sent.
bool startChange(TStorageDialog& dialog, std::optional<EventChange>& change, uint8_t kind,
                 const std::vector<ScheduledEvent>& events, std::string_view id, const std::string& scheduleLine);

//! What the dialog does after the answer to a step of its change.
enum class ChangeNext
{
    Waiting, //!< the next step is sent
    Kept,    //!< the REMOVE was refused: the old event is in place and nothing more is sent
    Refresh, //!< the change is over (changed, put back, lost or vanished meanwhile): the list is refreshed
    Gone,    //!< a box outlived the dialog: nothing may touch it
};
//! Reads the answer to the step of the change: the refusal's box, the next step sent under the kind, the box
//! naming a lost event; the change is reset when it is over.
ChangeNext continueChange(TStorageDialog& dialog, std::optional<EventChange>& change, uint8_t kind,
                          std::span<const uint8_t> message);

} // namespace arkadmin::storage
