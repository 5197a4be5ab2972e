// What the schedule dialog and the metadata-backup dialog know about the storage manager's scheduler, without any
// widget: the start proposed from a SHOW TIME answer, the events of a SHOW SCHEDULE /XML answer, the frequency
// list and its codes both ways, the SCHEDULE and REMOVE SCHEDULE lines and the steps of changing an event.
//
// Start dates go into /START= with English month abbreviations whatever the workstation's language: the storage
// manager reads no other month names. Changing an event is a REMOVE followed by a SCHEDULE; when the storage
// manager refuses the new SCHEDULE after it took the REMOVE, the old event is scheduled again from what the
// storage manager reported for it, so that a change never silently loses an event.
//
// No Qt. Threading: one thread at a time.
#pragma once

#include "admin/frame/WorkstationFormats.h"
#include "admin/storage/CommandLine.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace arkadmin::storage {

enum class Frequency
{
    Once,
    Hourly,
    Daily,
    WeekDays,
    WeekEnds,
    Weekly,
    Monthly,
    EndOfMonth,
    BiMonthly,
    Quarterly,
};

//! Which dialog's frequency list: the schedule dialog's, or the backup dialog's (no Weekly; the weekday items
//! spelt "Weekdays" and "Weekends").
enum class FrequencyList
{
    Schedule,
    Backup,
};

//! The list's items in their order.
std::vector<Frequency> frequencyItems(FrequencyList list);
//! An item's text in the list.
std::string_view frequencyItemText(Frequency frequency, FrequencyList list);
//! The item whose text this is; std::nullopt when the list has none.
std::optional<Frequency> frequencyFromItemText(std::string_view text, FrequencyList list);
//! Hourly, Daily and Monthly repeat every <multiplier> units; the others have a fixed interval.
bool usesMultiplier(Frequency frequency);

//! The "/SCHEDULE=" value sent for a frequency (the multiplier only where it is used); empty for Once.
std::string frequencyCode(Frequency frequency, std::string_view multiplier);
//! The "Freq" column text of a code the storage manager reports: the first matching rule wins, a code that none
//! matches is shown as reported.
std::string frequencyText(std::string_view code, FrequencyList list);

//! A "Freq" column text read back into the frequency list and the multiplier box.
struct FrequencyChoice
{
    std::optional<Frequency> frequency; //!< none when the text names no item of the list
    std::string multiplier;             //!< "1" for a frequency without one
};
FrequencyChoice readFrequencyText(std::string_view text, FrequencyList list);

//! A date format with its year widened to four digits: one more "y" at the first "y" (at the front when there is
//! none) until it holds "yyyy".
std::string fourDigitYear(std::string_view format);

//! The "/START=" value: "dd-MMM-yyyy:hh:nn:ss" with the month in English.
std::string startValue(DateTime start);
//! The start a SHOW TIME answer proposes: the storage manager's time plus one minute, or the workstation's
//! clock plus one minute when the answer holds no date and time.
DateTime proposedStart(std::string_view timeReply, DateTime now);
//! A start before the workstation's current date and time (a start of today whose time has passed included).
bool startInPast(DateTime start, DateTime now);

//! One event of the storage manager's schedule.
struct ScheduledEvent
{
    std::string start;         //!< the workstation's date and time text (the reported text when it is no date)
    std::string reportedStart; //!< START as the storage manager reported it
    std::string id;
    std::string owner;
    std::string code; //!< SCHEDULE as reported
    std::string command;
};

//! The events of a SHOW SCHEDULE /XML answer, or the reader's text of an invalid document.
struct EventList
{
    std::vector<ScheduledEvent> events;
    std::optional<std::string> error;
};
EventList readEvents(std::string_view reply);

//! The count line under the list: " 0 events found", " 1 event found", " <n> events found"; `capital` writes
//! "Event" and "Events" as the backup dialog does.
std::string eventCountText(size_t count, bool capital = false);

//! What a new or changed event is made of.
struct EventRequest
{
    DateTime start;
    Frequency frequency = Frequency::Once;
    std::string multiplier = "1";
    std::string command; //!< the whole command line after "!"
};

//! A line to send, or why it is not sent.
using LineOrRefusal = std::variant<std::string, Refusal>;

//! The line, or its refusal when it is longer than the storage manager reads.
LineOrRefusal lengthChecked(std::string line);
//! "SCHEDULE /REPORT /START=<start>[ /SCHEDULE=<code>] !<command>".
LineOrRefusal scheduleLine(const EventRequest& request);
//! "REMOVE SCHEDULE <id> /REPORT".
LineOrRefusal removeLine(std::string_view id);
//! The SCHEDULE line that puts a listed event back as the storage manager reported it.
LineOrRefusal restoreLine(const ScheduledEvent& event);

//! A listed command split into a verb of the command list (its first word, or else its first two words,
//! upper-cased) and the rest after the verb's following blank; std::nullopt when neither is in the list.
struct SplitCommand
{
    std::string verb;
    std::string parameters;
};
std::optional<SplitCommand> splitCommand(std::string_view command, const std::vector<std::string>& verbs);

//! The steps of changing an event: remove it, schedule the new one, and put the old one back when the new one is
//! refused. The dialog sends each line it is given and reports whether the storage manager refused it.
class EventChange
{
public:
    enum class Outcome
    {
        Pending,  //!< send next() and report its answer
        Kept,     //!< the REMOVE was refused: nothing changed
        Changed,  //!< the new event is scheduled
        Restored, //!< the new event was refused; the old one is scheduled again
        Lost,     //!< the old event could not be scheduled again: lostText() says which
    };

    //! The old event's REMOVE line and the new event's SCHEDULE line, both already built.
    EventChange(ScheduledEvent old, std::string removeLine, std::string scheduleLine);

    //! The line to send now (the REMOVE first); empty once the change is over.
    const std::string& next() const { return m_next; }
    //! The answer to next(): whether the storage manager refused it. Returns the outcome so far.
    Outcome answered(bool refused);
    Outcome outcome() const { return m_outcome; }
    //! The error box's text when the old event was lost.
    std::string lostText() const;
    const ScheduledEvent& oldEvent() const { return m_old; }

private:
    enum class Step
    {
        Remove,
        Schedule,
        Restore,
        Over,
    };

    ScheduledEvent m_old;
    std::string m_scheduleLine;
    std::string m_next;
    Step m_step = Step::Remove;
    Outcome m_outcome = Outcome::Pending;
};

} // namespace arkadmin::storage
