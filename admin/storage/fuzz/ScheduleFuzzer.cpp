// Arbitrary text through the scheduler model as the schedule and backup dialogs use it: the text before the
// first line break as a reported frequency code and as a "Freq" column text, the rest as a SHOW SCHEDULE /XML
// answer whose events are shown, split into a verb and parameters, removed and put back, and read as backups; the
// rest also as a SHOW SYSTEM SQL_BKUP_* /XML answer, and both again as the older build's plain answers. Nothing may
// crash, read outside the text or build a line that a refusal should have stopped: a backup command holds no double
// quote but its own two.
#include "admin/storage/BackupModel.h"
#include "admin/storage/PlainReplies.h"
#include "admin/storage/ScheduleModel.h"

#include <algorithm>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace arkadmin::storage;

namespace {

// A built line holds no "~" (which would start another line) and is never longer than the storage manager reads.
void checkLine(const LineOrRefusal& line)
{
    if (const auto* text = std::get_if<std::string>(&line))
        if (text->find('~') != std::string::npos || text->size() > arkadmin::storage::kMaxCommandLine)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lineBreak = input.find('\n');
    const std::string_view first = input.substr(0, lineBreak);
    const std::string_view rest =
        lineBreak == std::string_view::npos ? std::string_view() : input.substr(lineBreak + 1);
    for (FrequencyList list : {FrequencyList::Schedule, FrequencyList::Backup}) {
        (void)readFrequencyText(frequencyText(first, list), list);
        (void)readFrequencyText(first, list);
    }
    (void)proposedStart(first, arkadmin::localNow());
    const std::vector<std::string> verbs = {"NEWLOG", "UP DEVICE", "CATALOG VSET", "RUN"};
    EventList listed = readEvents(rest);
    // The older build's plain listing of the same text: its events go through the same steps.
    const EventList plain = readPlainEvents(rest);
    listed.events.insert(listed.events.end(), plain.events.begin(), plain.events.end());
    for (const ScheduledEvent& event : listed.events) {
        (void)splitCommand(event.command, verbs);
        checkLine(removeLine(event.id));
        checkLine(restoreLine(event));
        EventChange change(event, "REMOVE SCHEDULE 1 /REPORT", "SCHEDULE /REPORT /START=x !RUN");
        change.answered(false);
        change.answered(true);
        checkLine(change.next());
        change.answered(true);
        (void)change.lostText();
        (void)isBackupEvent(event.command, "arkdb_backup");
        (void)backupParameters(event.command);
        const LineOrRefusal backup = backupCommand(
            {"arkdb_backup", backedUpDatabase(event.command), true, true, true, event.owner, event.id, event.code});
        checkLine(backup);
        if (const auto* text = std::get_if<std::string>(&backup);
            text && std::count(text->begin(), text->end(), '"') != 2)
            std::abort();
    }
    for (const BackupParameters& parameters : {readBackupParameters(rest), readPlainBackupParameters(rest)})
        (void)invalidBackupParameter(parameters, {{parameters.account}, {}, {parameters.vset}});
    return 0;
}
