/*
 * Translates the scheduler's frequencies between list items, codes and column texts through one
 * table, s_items, and builds the lines that schedule, remove and put back an event. Each line
 * builder returns either a finished line or a Refusal, after checking the values it was given and
 * the line's length. readEvents keeps the start and code as reported beside the display text,
 * because restoreLine rebuilds the old event from them. EventChange is a small state machine: its
 * owner sends next(), passes the result to answered(), and repeats while the outcome is Pending.
 */
#include "admin/storage/ScheduleModel.h"

#include "admin/frame/CodeTables.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace arkadmin::storage {

namespace {

struct FrequencyItem
{
    Frequency frequency;
    std::string_view scheduleText;
    std::string_view backupText; //!< empty: not in the backup dialog's list
    std::string_view code;       //!< the code sent; a multiplier follows its colon where one is used
};

// The row order is the order of both dialogs' lists. A code ending in a colon is incomplete until
// frequencyCode appends the multiplier, so these rows must be the same ones that usesMultiplier
// names.
constexpr std::array<FrequencyItem, 10> s_items = {{
    {Frequency::Once, "Once", "Once", ""},
    {Frequency::Hourly, "Hourly", "Hourly", "HOURLY:"},
    {Frequency::Daily, "Daily", "Daily", "DAILY:"},
    {Frequency::WeekDays, "WeekDays", "Weekdays", "WEEKDAYS"},
    {Frequency::WeekEnds, "WeekEnds", "Weekends", "SATSUN"},
    {Frequency::Weekly, "Weekly", "", "DAILY:7"},
    {Frequency::Monthly, "Monthly", "Monthly", "MONTHLY:"},
    {Frequency::EndOfMonth, "End-of-Month", "End-of-Month", "EOM"},
    {Frequency::BiMonthly, "Bi-Monthly", "Bi-Monthly", "MONTHLY:2"},
    {Frequency::Quarterly, "Quarterly", "Quarterly", "MONTHLY:3"},
}};

const FrequencyItem& itemOf(Frequency frequency)
{
    // The result is dereferenced without a test for end(), so every Frequency needs a row in
    // s_items.
    return *std::find_if(s_items.begin(), s_items.end(),
                         [frequency](const FrequencyItem& item) { return item.frequency == frequency; });
}

std::string_view textIn(const FrequencyItem& item, FrequencyList list)
{
    return list == FrequencyList::Schedule ? item.scheduleText : item.backupText;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// "Hourly" and the code's colon with at most three characters after it.
std::string withColonPart(std::string_view name, std::string_view code)
{
    // The four characters taken include the colon: "HOURLY:12" with the name "Hourly" gives
    // "Hourly:12", and a code without a colon gives the bare name.
    const size_t colon = code.find(':');
    return std::string(name) + (colon == std::string_view::npos ? std::string() : std::string(code.substr(colon, 4)));
}

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& ch : result)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return result;
}

std::string twoDigits(long long value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

} // namespace

std::vector<Frequency> frequencyItems(FrequencyList list)
{
    std::vector<Frequency> items;
    for (const FrequencyItem& item : s_items)
        if (!textIn(item, list).empty())
            items.push_back(item.frequency);
    return items;
}

std::string_view frequencyItemText(Frequency frequency, FrequencyList list)
{
    return textIn(itemOf(frequency), list);
}

std::optional<Frequency> frequencyFromItemText(std::string_view text, FrequencyList list)
{
    for (const FrequencyItem& item : s_items)
        if (!textIn(item, list).empty() && textIn(item, list) == text)
            return item.frequency;
    return std::nullopt;
}

bool usesMultiplier(Frequency frequency)
{
    return frequency == Frequency::Hourly || frequency == Frequency::Daily || frequency == Frequency::Monthly;
}

std::string frequencyCode(Frequency frequency, std::string_view multiplier)
{
    const FrequencyItem& item = itemOf(frequency);
    // Daily with "3" gives "DAILY:3", while Weekly gives "DAILY:7" whatever the multiplier box
    // holds.
    return std::string(item.code) + (usesMultiplier(frequency) ? std::string(multiplier) : std::string());
}

std::string frequencyText(std::string_view code, FrequencyList list)
{
    auto text = [list](Frequency frequency) { return std::string(frequencyItemText(frequency, list)); };
    if (contains(code, "NONE"))
        return text(Frequency::Once);
    if (code == "DAILY:7")
        return "Weekly";
    if (code == "MONTHLY:2")
        return text(Frequency::BiMonthly);
    if (code == "MONTHLY:3")
        return text(Frequency::Quarterly);
    // "MONTHLY" is tested after the fixed monthly codes, "DAILY" after DAILY:7.
    if (contains(code, "HOURLY"))
        return withColonPart(text(Frequency::Hourly), code);
    if (contains(code, "DAILY"))
        return withColonPart(text(Frequency::Daily), code);
    if (contains(code, "MONTHLY"))
        return withColonPart(text(Frequency::Monthly), code);
    if (code == "WEEKDAYS")
        return text(Frequency::WeekDays);
    if (code == "SATSUN")
        return text(Frequency::WeekEnds);
    if (code == "EOM")
        return text(Frequency::EndOfMonth);
    return std::string(code);
}

FrequencyChoice readFrequencyText(std::string_view text, FrequencyList list)
{
    // A weekly event listed in the backup dialog, whose list has no Weekly, comes back as every seven days so
    // that a change keeps its interval.
    if (text == "Weekly" && list == FrequencyList::Backup)
        return {Frequency::Daily, "7"};
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return {frequencyFromItemText(text, list), "1"};
    // "Daily:14" gives Daily and "14". A colon at the very end gives an empty multiplier, which
    // scheduleLine refuses.
    return {frequencyFromItemText(text.substr(0, colon), list), std::string(text.substr(colon + 1, 4))};
}

std::string fourDigitYear(std::string_view format)
{
    std::string result(format);
    // Each pass lengthens the first run of "y", so the loop ends: "dd/mm/yy" becomes "dd/mm/yyy",
    // then "dd/mm/yyyy". A format without a year gets its four at the front.
    while (result.find("yyyy") == std::string::npos) {
        const size_t first = result.find('y');
        result.insert(first == std::string::npos ? 0 : first, 1, 'y');
    }
    return result;
}

std::string startValue(DateTime start)
{
    const auto day = std::chrono::floor<std::chrono::days>(start);
    const std::chrono::year_month_day date{std::chrono::sys_days(day)};
    const std::chrono::hh_mm_ss<std::chrono::seconds> time{start - day};
    // Months count from 1 and the name table from 0, so March (3) reads entry 2. Day and clock
    // parts are padded to two digits, so 7 is written "07".
    return twoDigits(unsigned(date.day())) + "-" + std::string(GenFuncs::kMonthNames[unsigned(date.month()) - 1]) +
           "-" + std::to_string(int(date.year())) + ":" + twoDigits(time.hours().count()) + ":" +
           twoDigits(time.minutes().count()) + ":" + twoDigits(time.seconds().count());
}

DateTime proposedStart(std::string_view timeReply, DateTime now)
{
    const auto serverTime = GenFuncs::readQNDate(GenFuncs::trimBlanks(timeReply));
    return (serverTime ? *serverTime : now) + std::chrono::minutes(1);
}

bool startInPast(DateTime start, DateTime now)
{
    // A start equal to the current time does not count as past.
    return start < now;
}

EventList readEvents(std::string_view reply)
{
    EventList list;
    TXMLData xml(reply);
    if (!xml.Valid()) {
        list.error = xml.ErrorText();
        return list;
    }
    // A valid document without a schedule list yields no events and no error, so callers can tell
    // it from an unreadable answer.
    if (xml.OpenList("SCHEDINFO") <= 0 || !xml.AtElement())
        return list;
    do {
        // The values fill ScheduledEvent by position, so their order must follow its fields. START
        // is read twice: once as display text, and once as reported, which restoreLine parses.
        list.events.push_back({xml.GetDateOrText("START"), xml.GetText("START"), xml.GetText("ID"),
                               xml.GetText("ACCOUNT"), xml.GetText("SCHEDULE"), xml.GetText("COMMAND")});
    } while (xml.Next());
    return list;
}

std::string eventCountText(size_t count, bool capital)
{
    const std::string noun = capital ? "Event" : "event";
    return " " + std::to_string(count) + " " + noun + (count == 1 ? "" : "s") + " found";
}

namespace {

// The line, or the first refusal of its parts; a line longer than the storage manager reads is refused too.
LineOrRefusal checkedLine(std::string line, std::initializer_list<std::optional<Refusal>> refusals)
{
    // The first refusal in the caller's order wins, and the length is looked at only when every
    // part has passed.
    for (const auto& refusal : refusals)
        if (refusal)
            return *refusal;
    return lengthChecked(std::move(line));
}

std::string scheduleText(std::string_view start, std::string_view code, std::string_view command)
{
    // The options stand before the "!", since everything after it belongs to the command. An empty
    // code leaves /SCHEDULE= out altogether, which is how a single run is requested.
    return "SCHEDULE /REPORT /START=" + std::string(start) + (code.empty() ? "" : " /SCHEDULE=" + std::string(code)) +
           " !" + std::string(command);
}

} // namespace

LineOrRefusal lengthChecked(std::string line)
{
    // A line of exactly kMaxCommandLine characters still passes.
    if (line.size() > kMaxCommandLine)
        return Refusal{{},
                       "The command line is too long (" + std::to_string(line.size()) +
                           " characters); the storage manager accepts at most " + std::to_string(kMaxCommandLine) +
                           "."};
    return line;
}

LineOrRefusal scheduleLine(const EventRequest& request)
{
    std::optional<Refusal> multiplier;
    // The multiplier is checked only where it goes into the line, so leftover text in the box does
    // not block a Weekly or Once event.
    if (usesMultiplier(request.frequency)) {
        multiplier = checkValue("Multiplier", request.multiplier, ValueUse::Bare, KeyFilter::Digits);
        // Emptiness is tested separately so that "DAILY:" is never sent without a number.
        if (!multiplier && request.multiplier.empty())
            multiplier = Refusal{"Multiplier", "Please enter how many units lie between two runs."};
    }
    const std::string code = frequencyCode(request.frequency, request.multiplier);
    return checkedLine(scheduleText(startValue(request.start), code, request.command),
                       {multiplier, checkValue("Parameters", request.command, ValueUse::Rest)});
}

LineOrRefusal removeLine(std::string_view id)
{
    // An empty id would otherwise produce a REMOVE SCHEDULE line that names no event.
    if (id.empty())
        return Refusal{"Event ID", "The selected event has no event ID."};
    return checkedLine("REMOVE SCHEDULE " + std::string(id) + " /REPORT",
                       {checkValue("Event ID", id, ValueUse::Bare, KeyFilter::Digits)});
}

LineOrRefusal restoreLine(const ScheduledEvent& event)
{
    // The reported start is "dd-MMM-yyyy hh:nn:ss"; /START= takes a colon between date and time.
    const auto start = GenFuncs::readQNDate(GenFuncs::trimBlanks(event.reportedStart));
    // During a change this refusal comes after the old event has been removed, and answered() then
    // reports the event as Lost.
    if (!start)
        return Refusal{"Start", "The event's start '" + event.reportedStart + "' is no date and time."};
    // A reported "NONE" stands for a single run, as in frequencyText, and is sent as no code at
    // all. Other codes go back exactly as reported.
    const std::string code = contains(event.code, "NONE") ? std::string() : event.code;
    return checkedLine(
        scheduleText(startValue(*start), code, event.command),
        {checkValue("Frequency", code, ValueUse::Bare), checkValue("Command", event.command, ValueUse::Rest)});
}

std::optional<SplitCommand> splitCommand(std::string_view command, const std::vector<std::string>& verbs)
{
    auto listed = [&verbs](const std::string& verb) {
        return std::find(verbs.begin(), verbs.end(), verb) != verbs.end();
    };
    auto rest = [command](size_t length) {
        // Skips the one blank after the verb. The comparison keeps length + 1 within the command,
        // so substr cannot throw when the verb ends the line.
        return length < command.size() ? std::string(command.substr(length + 1)) : std::string();
    };
    const size_t firstBlank = command.find(' ');
    const std::string first = upper(command.substr(0, firstBlank));
    // One word is tried before two. For "create backup /x", "CREATE" is not in the dialog's fixed
    // list but "CREATE BACKUP" is, so the parameters are "/x". upper() keeps the length, so the
    // verb's size also serves as a position in the original command.
    if (listed(first))
        return SplitCommand{first, rest(first.size())};
    if (firstBlank == std::string_view::npos)
        return std::nullopt;
    // Two blanks in a row make the second word empty, so "CREATE  BACKUP" matches no two-word
    // verb.
    const size_t secondBlank = command.find(' ', firstBlank + 1);
    const std::string both = upper(command.substr(0, secondBlank));
    if (listed(both))
        return SplitCommand{both, rest(both.size())};
    return std::nullopt;
}

EventChange::EventChange(ScheduledEvent old, std::string removeLine, std::string scheduleLine)
    : m_old(std::move(old)), m_scheduleLine(std::move(scheduleLine)), m_next(std::move(removeLine))
{
}

EventChange::Outcome EventChange::answered(bool refused)
{
    // Ends the change: next() becomes empty and the outcome is fixed, so a further answer falls to
    // Step::Over and returns the same outcome.
    auto finish = [this](Outcome outcome) {
        m_step = Step::Over;
        m_next.clear();
        m_outcome = outcome;
        return outcome;
    };
    switch (m_step) {
    case Step::Remove:
        if (refused)
            return finish(Outcome::Kept);
        m_step = Step::Schedule;
        m_next = m_scheduleLine;
        // The outcome is still Pending here, which tells the caller to send the new next().
        return m_outcome;
    case Step::Schedule: {
        if (!refused)
            return finish(Outcome::Changed);
        // The old event is already gone at this point. If its line cannot be built there is
        // nothing to send, and the change ends as Lost without another request.
        auto line = restoreLine(m_old);
        if (!std::holds_alternative<std::string>(line))
            return finish(Outcome::Lost);
        m_step = Step::Restore;
        m_next = std::get<std::string>(std::move(line));
        return m_outcome;
    }
    case Step::Restore:
        return finish(refused ? Outcome::Lost : Outcome::Restored);
    case Step::Over:
        break;
    }
    return m_outcome;
}

std::string EventChange::lostText() const
{
    // Includes the full command so that the user can schedule it again by hand.
    return "Event ID #" + m_old.id +
           " was removed, but neither the changed event nor the old one could be "
           "scheduled. The lost command was: " +
           m_old.command;
}

} // namespace arkadmin::storage
