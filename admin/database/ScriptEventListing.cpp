/*
 * Selects the scheduler events that belong to one dialog and prepares their texts for its list.
 * The dialog passes its rules to listScriptEvents as two functions, one that accepts an event and
 * one that extracts its parameters; the journal and segment-delete functions here are suited to
 * those roles. Commands are compared in upper case throughout, so the parameters shown are upper
 * case too.
 */
#include "admin/database/ScriptEventListing.h"

#include "admin/frame/Conversions.h"

#include <algorithm>
#include <cctype>

namespace arkadmin {

namespace {

constexpr std::string_view s_segmentDelete = "ARKSEG_DELETE";

std::string withoutQuotes(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

} // namespace

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

std::string upperText(std::string_view text)
{
    std::string result(text);
    for (char& ch : result)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return result;
}

bool isJournalEvent(std::string_view command)
{
    const std::string upper = upperText(command);
    return upper.find("ARKJOU_ARCHIVE") != std::string::npos || upper.find("ARKJOU_CYCLE") != std::string::npos;
}

std::string journalParameters(std::string_view command)
{
    const std::string upper = upperText(command);
    const size_t dash = upper.find('-');
    // The text starts at the first dash: ARKJOU_CYCLE -n "5" gives -N 5. Without a dash the column
    // stays empty.
    return dash == std::string::npos ? std::string() : withoutQuotes(upper.substr(dash));
}

bool isSegmentDeleteEvent(std::string_view command, std::string_view database)
{
    const std::string upper = upperText(command);
    if (upper.find(s_segmentDelete) == std::string::npos || database.empty())
        return false;
    // The database is the last word before the closing quote: "contains" would take ARKDB10's events for ARKDB1's.
    std::string_view text(upper);
    // The text is cut only at a quote that has another one before it, so a lone opening quote does
    // not cut away the whole command.
    if (const size_t quote = text.rfind('"'); quote != std::string_view::npos && quote > text.find('"'))
        text = text.substr(0, quote);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // With the closing quote and trailing blanks gone, "arkseg_delete 5 arkdb1 " leaves ARKDB1 as
    // the last word. The quote also counts as a separator, for a word that directly follows the
    // opening one.
    const size_t blank = text.find_last_of(" \"");
    const std::string_view last = blank == std::string_view::npos ? text : text.substr(blank + 1);
    return last == upperText(database);
}

std::string segmentDeleteParameters(std::string_view command)
{
    const std::string upper = upperText(command);
    const size_t at = upper.find(s_segmentDelete);
    // One more character, the separator, is skipped after the name. The limit keeps substr in
    // range when the command ends with the name, and the result is then empty.
    const size_t from =
        at == std::string::npos ? upper.size() : std::min(upper.size(), at + s_segmentDelete.size() + 1);
    return withoutQuotes(upper.substr(from));
}

ScriptEventListing listScriptEvents(const storage::EventList& listed, const ScriptEventRules& rules)
{
    ScriptEventListing listing;
    if (listed.error) {
        // On an error the rows stay empty, so the count line below is made for 0 events.
        listing.error = *listed.error + " (X237)";
    } else {
        for (const storage::ScheduledEvent& event : listed.events)
            if (rules.listed(event))
                listing.rows.push_back(ScriptEventRow{event, storage::frequencyText(event.code, kScriptFrequencies),
                                                      rules.parameters(event.command)});
    }
    listing.count = storage::eventCountText(listing.rows.size(), true);
    return listing;
}

// The start is read from the reported text, and a multiplier of "1" accompanies the missing
// frequency.
ScriptEventEdit editScriptEvent(const ScriptEventRow& row)
{
    ScriptEventEdit edit;
    edit.start = GenFuncs::readQNDate(row.event.reportedStart);
    // A label naming no item of the list ("Weekly") leaves the frequency to be chosen again before a change.
    edit.frequency = row.frequency == "Weekly" ? storage::FrequencyChoice{std::nullopt, "1"}
                                               : storage::readFrequencyText(row.frequency, kScriptFrequencies);
    return edit;
}

} // namespace arkadmin
