// What the dialogs that run the storage manager's journal and segment scripts show of its scheduler, without any
// widget: which events of a SHOW SCHEDULE /XML answer are a dialog's own (the journal scripts' events; the segment
// delete's events of one database), the rows of the event list with their "Freq" and "Parameters" texts, the count
// line under it, and what Edit reads back from a row into the start and frequency controls.
//
// No Qt. Threading: one thread at a time.
#pragma once

#include "admin/frame/WorkstationFormats.h"
#include "admin/storage/ScheduleModel.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! The frequency list of these dialogs is the backup dialog's: "Weekdays" and "Weekends", no "Weekly".
inline constexpr storage::FrequencyList kScriptFrequencies = storage::FrequencyList::Backup;

//! A typed number of a script option is digits only (checked when sent: a paste passes the key filter).
bool allDigits(std::string_view text);
//! The text with its ASCII letters in upper case, as the event list compares and shows commands.
std::string upperText(std::string_view text);

//! Whether an event's command runs one of the journal scripts (archive and purge, or cycle), of any database.
bool isJournalEvent(std::string_view command);
//! The "Parameters" column of a journal event: the upper-cased command from its first "-" on, without double
//! quotes.
std::string journalParameters(std::string_view command);
//! Whether an event's command runs the segment-delete script on the database: the last word before the command's
//! closing quote, compared without regard to case.
bool isSegmentDeleteEvent(std::string_view command, std::string_view database);
//! The "Parameters" column of a segment-delete event: the upper-cased command from the second character after the
//! script's name, without double quotes.
std::string segmentDeleteParameters(std::string_view command);

//! Which events a dialog lists and what its "Parameters" column shows of an event's command.
struct ScriptEventRules
{
    std::function<bool(const storage::ScheduledEvent&)> listed;
    std::function<std::string(const std::string& command)> parameters;
};

//! One row of the event list: "Start At", "Event ID", "Owner", "Freq", "Parameters".
struct ScriptEventRow
{
    storage::ScheduledEvent event;
    std::string frequency;
    std::string parameters;
};

//! The list as a dialog shows it.
struct ScriptEventListing
{
    std::vector<ScriptEventRow> rows;
    std::string count;                //!< the count line under the list
    std::optional<std::string> error; //!< an unreadable answer: the error box's text; the list is emptied
};

//! The dialog's own events of what the storage manager listed (an answer that found none lists no event).
ScriptEventListing listScriptEvents(const storage::EventList& listed, const ScriptEventRules& rules);

//! What Edit puts into the controls from a row.
struct ScriptEventEdit
{
    std::optional<DateTime> start;      //!< none when the reported start is no date: the pickers keep theirs
    storage::FrequencyChoice frequency; //!< no frequency for "Weekly", which names no item of the list
};
ScriptEventEdit editScriptEvent(const ScriptEventRow& row);

} // namespace arkadmin
