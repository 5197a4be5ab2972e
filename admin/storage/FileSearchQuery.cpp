/*
 * Turns the file search's criteria into command text. buildFileSearch fills two builders, one for
 * the query with name, group and dates and one for the qualifiers, then builds both and measures
 * them joined together. The first refusal met ends the work and is returned in place of the lines.
 * The lock search has a check and a line of its own.
 */
#include "admin/storage/FileSearchQuery.h"

#include "admin/frame/CodeTables.h"
#include "admin/frame/TextRoutines.h"

#include <cctype>
#include <chrono>
#include <cstdio>

namespace arkadmin::storage {

namespace {

// Gives null for Skip and for an unknown value, and the caller then adds nothing for that copy.
const char* choiceQualifier(int32_t choice, const char* also, const char* notIn)
{
    switch (choice) {
    case FileSearchChoice::AlsoIn:
        return also;
    case FileSearchChoice::NotIn:
        return notIn;
    default:
        return nullptr;
    }
}

void addTriState(CommandLine& line, TriState state, std::string_view name)
{
    if (state != TriState::Clear)
        line.from("5.6").negatable(name, state == TriState::Checked);
}

} // namespace

std::string searchedVolume(std::string_view id)
{
    std::string volume(id);
    // "ABC123" becomes "ABC123:A", while "ABC*" and "ABC123:B" go out as typed.
    if (volume.find_first_of("*:") == std::string::npos)
        volume += ":A";
    return volume;
}

std::string searchTime(DateTime date, DateTime time)
{
    const auto day = std::chrono::floor<std::chrono::days>(date);
    const std::chrono::year_month_day ymd{day};
    // Subtracting the start of the day drops whatever date `time` carries. Rounding down instead
    // of toward zero keeps the clock positive for a value before 1970 too.
    const std::chrono::hh_mm_ss<std::chrono::seconds> clock{time - std::chrono::floor<std::chrono::days>(time)};
    std::string month(GenFuncs::kMonthNames[unsigned(ymd.month()) - 1]);
    // Starts at the second letter, so a name spelled "MAR" goes out as "Mar".
    for (size_t at = 1; at < month.size(); ++at)
        month[at] = char(std::tolower(static_cast<unsigned char>(month[at])));
    char text[32];
    // 5 March 2024 with the time 07:08:09 gives "05-Mar-2024:07:08:09".
    std::snprintf(text, sizeof text, "%02u-%s-%04d:%02d:%02d:%02d", unsigned(ymd.day()), month.c_str(), int(ymd.year()),
                  int(clock.hours().count()), int(clock.minutes().count()), int(clock.seconds().count()));
    return text;
}

std::variant<FileSearchLines, Refusal> buildFileSearch(const FileSearchCriteria& criteria, std::string_view release)
{
    const TRecFileSearch& r = criteria.record;
    FileSearchLines lines;
    CommandLine query("SHOW FILE", release);
    query.quoted("File name", r.FileName);
    if (criteria.older)
        query.flag("BRIEF");
    else
        query.flag("FULL").xml();
    query.value("GROUP", "Group", r.Group, KeyFilter::None, true);
    if (r.UseCreatedBefore)
        query.value("BEFORE", "Created before", searchTime(r.CreatedBeforeDate, r.CreatedBeforeTime));
    if (r.UseCreatedSince)
        query.value("SINCE", "Created since", searchTime(r.CreatedSinceDate, r.CreatedSinceTime));
    if (r.UseUnusedSince)
        query.value("UNUSED", "Unused since", searchTime(r.UnusedSinceDate, r.UnusedSinceTime));

    CommandLine qualifiers({}, release);
    // The version is dropped only when both hold: with a volume, the name "A*" goes without it and
    // "A1" keeps it.
    if (!(r.UseVolume && r.FileName.find('*') != std::string::npos))
        qualifiers.value("VERSION", "Version", r.Version, KeyFilter::DigitsAndWildcards, true);
    if (r.UseVSET) {
        qualifiers.value("VSET", "VSET", r.VSET, KeyFilter::ObjectNamesWithDot, true);
        qualifiers.value("FSET", "FSET", r.FSET, KeyFilter::ObjectNamesWithDot);
    }
    lines.directory = "PRIMARY";
    if (r.UseDirectory) {
        lines.directory = r.Directory;
        qualifiers.value("DIRECTORY", "Search in", r.Directory, KeyFilter::ObjectNames, true);
        // The choices and the name pairs are matched by position, so both arrays must keep the
        // same order.
        const int32_t choices[] = {r.PrimaryChoice, r.BackupChoice, r.ArchiveChoice};
        const char* names[][2] = {{"PRIMARY_EXISTS", "NOPRIMARY_EXISTS"},
                                  {"BACKUP_EXISTS", "NOBACKUP_EXISTS"},
                                  {"ARCHIVE_EXISTS", "NOARCHIVE_EXISTS"}};
        for (size_t group = 0; group < std::size(choices) && !criteria.older; ++group)
            if (const char* name = choiceQualifier(choices[group], names[group][0], names[group][1]))
                qualifiers.from("5.4").flag(name);
    }
    if (r.UseLevel)
        qualifiers.value("LEVEL", "Level", r.Level.substr(0, 1), KeyFilter::ObjectNames, true);
    if (r.UseVolume) {
        lines.volume = searchedVolume(r.Volume);
        // The id is checked as typed, before the quoted value with its possible ":A" is added.
        if (std::optional<Refusal> refusal = checkValue("Volume", r.Volume, ValueUse::Bare, KeyFilter::VolumeIds))
            return *refusal;
        qualifiers.quotedValue("VOLUME", "Volume", lines.volume, true);
    }
    qualifiers.flag("DELETED", r.Deleted).flag("DAMAGED", r.Damaged);
    if (!criteria.older) {
        addTriState(qualifiers, criteria.buffered, "BUFFERED");
        addTriState(qualifiers, criteria.resident, "RESIDENT");
        addTriState(qualifiers, criteria.backupAttribute, "BKP_ATTR");
    }
    qualifiers.flag("ORDER=ANY", r.AnyOrder);

    const std::optional<std::string> queryText = query.build();
    // The refusal is read without a test, so this relies on the builder having one whenever it
    // returns no text.
    if (!queryText)
        return *query.refusal();
    const std::optional<std::string> qualifierText = qualifiers.build();
    if (!qualifierText)
        return *qualifiers.refusal();
    lines.query = *queryText;
    lines.qualifiers = *qualifierText;
    // The browser adds " /EXT" to a search on a volume: the whole line must fit.
    const std::string whole = lines.query + lines.qualifiers + (r.UseVolume ? " /EXT" : "");
    // Built for the length check alone; the text is thrown away.
    CommandLine length(whole);
    if (!length.build())
        return *length.refusal();
    return lines;
}

// An empty id passes, and lockSearchLine turns it into "*". "12.3" passes too, while "A.1" does
// not.
bool isLockSearchID(std::string_view id)
{
    for (char ch : id)
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '*'))
            return false;
    return true;
}

std::string lockSearchLine(std::string_view id)
{
    const std::string trimmed(GenFuncs::trimBlanks(id));
    return "SHOW LOCKS " + (trimmed.empty() || trimmed == kCaseSensitiveHint ? std::string("*") : trimmed) + " /XML";
}

} // namespace arkadmin::storage
