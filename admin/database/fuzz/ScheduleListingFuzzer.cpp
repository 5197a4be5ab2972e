// Arbitrary SHOW SCHEDULE /XML answers, cut into reply pieces, through the event listing of the journal-maintenance
// and segment-delete dialogs, then Edit on each listed row, as their event group does it without its widgets.
// The input's first byte picks the dialog (journal, or segment delete of ARKDB1); the rest is pieces, each a
// 2-byte length and its bytes, collected as the dialogs collect them. Nothing may crash or read outside a piece;
// the count line counts the rows; every row is an event the dialog's rule takes, of the answer's events; a row's
// "Parameters" text holds no double quote; an unreadable answer lists no row; Edit picks an item of the list or
// none, and a multiplier its box can hold.
#include "admin/browser/XMLCollector.h"
#include "admin/database/ScriptEventListing.h"
#include "admin/frame/fuzz/InputPieces.h"

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

using namespace arkadmin;

namespace {

void checkListing(const std::string& answer, const ScriptEventRules& rules)
{
    const storage::EventList events = storage::readEvents(answer);
    const ScriptEventListing listing = listScriptEvents(events, rules);
    if (listing.count != storage::eventCountText(listing.rows.size(), true))
        std::abort();
    if (listing.error && !listing.rows.empty())
        std::abort();
    if (listing.rows.size() > events.events.size())
        std::abort();
    for (const ScriptEventRow& row : listing.rows) {
        if (!rules.listed(row.event) || row.parameters.find('"') != std::string::npos)
            std::abort();
        const ScriptEventEdit edit = editScriptEvent(row);
        // Edit selects an item of the dialog's list or none, and the multiplier fits its four-character box.
        if (edit.frequency.frequency &&
            storage::frequencyItemText(*edit.frequency.frequency, kScriptFrequencies).empty())
            std::abort();
        if (edit.frequency.multiplier.size() > 4)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const ScriptEventRules journal{[](const storage::ScheduledEvent& event) { return isJournalEvent(event.command); },
                                   &journalParameters};
    const ScriptEventRules segmentDelete{
        [](const storage::ScheduledEvent& event) { return isSegmentDeleteEvent(event.command, "ARKDB1"); },
        &segmentDeleteParameters};
    const ScriptEventRules& rules = data[0] & 1 ? segmentDelete : journal;
    XMLCollector collector(4096); // a low limit, so that an abandoned answer is reached too
    fuzzing::forEachLengthPiece({data + 1, size - 1}, [&](std::span<const uint8_t> piece) {
        if (collector.add(piece) == XMLCollector::Step::Complete) {
            checkListing(collector.text(), rules);
            collector.clear();
        }
    });
    return 0;
}
