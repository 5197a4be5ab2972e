// The file search's lines without widgets: the query and the qualifier text in their order, the release gates of
// the Also in / Not in choices and the three-state boxes, the volume id with its side, the English months of the
// date qualifiers, the refusal of typed values that would change the command, and the locked search's line.
#include "admin/storage/FileSearchQuery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace arkadmin;
using namespace arkadmin::storage;

namespace {

// Adds the clock time to a sys_days value, so no time zone conversion takes place here. The clock
// parts default to midnight, so at(2026, 2, 1) is 1 February 2026, 00:00:00.
DateTime at(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0)
{
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)) + hours(hour) +
           minutes(minute) + seconds(second);
}

// The baseline that the tests start from and then change: group "*" and version "0" alone lead to
// /GROUP=* in the query and /VERSION=0 in the qualifiers.
FileSearchCriteria named(const char* name)
{
    FileSearchCriteria criteria;
    criteria.record.FileName = name;
    criteria.record.Group = "*";
    criteria.record.Version = "0";
    return criteria;
}

TEST(FileSearchQuery, TheQueryAndTheQualifiersFollowTheirOrder)
{
    // The set function changes the baseline before the build, and release is the server release
    // handed to buildFileSearch. Query and qualifiers are compared apart, so a part that moves
    // from one to the other fails the case.
    struct Case
    {
        const char* what;
        std::function<void(FileSearchCriteria&)> set;
        const char* release;
        const char* query;
        const char* qualifiers;
    };
    const std::vector<Case> cases = {
        {"name, group and version only", [](FileSearchCriteria&) {}, "5.6",
         "SHOW FILE \"payroll/*\" /FULL /XML /GROUP=*", " /VERSION=0"},
        {"the dates follow the group, each with the English month",
         [](FileSearchCriteria& c) {
             c.record.UseUnusedSince = true;
             // The day comes from the date field and the clock from the time field. The 23:59:59
             // here and the 1970 day below must both vanish, which leaves 05-Dec-2026:14:30:00.
             c.record.UnusedSinceDate = at(2026, 12, 5, 23, 59, 59);
             c.record.UnusedSinceTime = at(1970, 1, 1, 14, 30, 0);
             // Set after the unused date but expected before it: the order of the line is fixed by
             // the builder, not by the order of assignment. Day, hour and second are padded to two
             // digits, as in 01-Feb-2026:08:00:05.
             c.record.UseCreatedBefore = true;
             c.record.CreatedBeforeDate = at(2026, 2, 1);
             c.record.CreatedBeforeTime = at(2026, 12, 5, 8, 0, 5);
             c.record.UseVSET = true;
             c.record.VSET = "PRIMARY1";
         },
         "5.6", "SHOW FILE \"payroll/*\" /FULL /XML /GROUP=* /BEFORE=01-Feb-2026:08:00:05 /UNUSED=05-Dec-2026:14:30:00",
         " /VERSION=0 /VSET=PRIMARY1"},
        {"VSET with FSET",
         [](FileSearchCriteria& c) {
             c.record.UseVSET = true;
             c.record.VSET = "PRIMARY1";
             c.record.FSET = "DATA";
         },
         "5.6", "SHOW FILE \"payroll/*\" /FULL /XML /GROUP=*", " /VERSION=0 /VSET=PRIMARY1 /FSET=DATA"},
        {"directory with its choices",
         [](FileSearchCriteria& c) {
             c.record.UseDirectory = true;
             c.record.Directory = "BACKUP";
             // NotIn gives the negated qualifier /NOPRIMARY_EXISTS and AlsoIn the plain
             // /ARCHIVE_EXISTS.
             c.record.PrimaryChoice = FileSearchChoice::NotIn;
             c.record.ArchiveChoice = FileSearchChoice::AlsoIn;
         },
         "5.6", "SHOW FILE \"payroll/*\" /FULL /XML /GROUP=*",
         " /VERSION=0 /DIRECTORY=BACKUP /NOPRIMARY_EXISTS /ARCHIVE_EXISTS"},
        {"the choices are not sent before 5.4",
         [](FileSearchCriteria& c) {
             // The same record as in the case before. Only the release differs, so the two choices
             // drop out while /DIRECTORY stays.
             c.record.UseDirectory = true;
             c.record.Directory = "BACKUP";
             c.record.PrimaryChoice = FileSearchChoice::NotIn;
             c.record.ArchiveChoice = FileSearchChoice::AlsoIn;
         },
         "5.3", "SHOW FILE \"payroll/*\" /FULL /XML /GROUP=*", " /VERSION=0 /DIRECTORY=BACKUP"},
        {"level, volume, deleted, damaged, three states and order",
         [](FileSearchCriteria& c) {
             c.record.FileName = "jan.dat";
             c.record.UseLevel = true;
             // The level goes out as its first letter only, /LEVEL=L.
             c.record.Level = "Library";
             c.record.UseVolume = true;
             // A full volume id without a side gets side A and quotes, so OEB001 becomes
             // "OEB001:A".
             c.record.Volume = "OEB001";
             c.record.Damaged = true;
             c.record.Deleted = true;
             // For the three-state boxes Not sends the NO form and Checked the plain one. A box
             // left alone sends nothing, as the cases that don't set them show.
             c.buffered = TriState::Not;
             c.resident = TriState::Checked;
             c.backupAttribute = TriState::Not;
             c.record.AnyOrder = true;
         },
         "5.6", "SHOW FILE \"jan.dat\" /FULL /XML /GROUP=*",
         " /VERSION=0 /LEVEL=L /VOLUME=\"OEB001:A\" /DELETED /DAMAGED /NOBUFFERED /RESIDENT /NOBKP_ATTR /ORDER=ANY"},
        {"the three states are not sent before 5.6",
         [](FileSearchCriteria& c) {
             c.buffered = TriState::Checked;
             c.resident = TriState::Not;
             c.backupAttribute = TriState::Checked;
         },
         "5.5", "SHOW FILE \"payroll/*\" /FULL /XML /GROUP=*", " /VERSION=0"},
        {"a volume search for a mask sends no version",
         [](FileSearchCriteria& c) {
             // The baseline's version "0" is still set, yet no /VERSION is expected. It takes the
             // mask in the name together with the volume: the jan.dat case above also has a volume
             // and keeps its /VERSION=0.
             c.record.FileName = "a*";
             c.record.UseVolume = true;
             c.record.Volume = "OEB*";
         },
         "5.6", "SHOW FILE \"a*\" /FULL /XML /GROUP=*", " /VOLUME=\"OEB*\""},
        {"names holding the console's special characters go in quotes",
         [](FileSearchCriteria& c) {
             c.record.FileName = "Notes & <drafts>.txt";
             c.record.Group = "USERS";
             c.record.Version = "*";
         },
         "5.6", "SHOW FILE \"Notes & <drafts>.txt\" /FULL /XML /GROUP=USERS", " /VERSION=*"},
        {"the older build asks for the brief plain listing, without copy choices or three states",
         [](FileSearchCriteria& c) {
             // The release stays 5.6, which would let the choices and three states through, so
             // their absence here comes from the older flag alone. /BRIEF replaces /FULL /XML,
             // while dates, directory and /DELETED are still sent.
             c.older = true;
             c.record.Group = "USERS";
             c.record.UseDirectory = true;
             c.record.Directory = "BACKUP";
             c.record.PrimaryChoice = FileSearchChoice::NotIn;
             c.record.ArchiveChoice = FileSearchChoice::AlsoIn;
             c.buffered = TriState::Checked;
             c.resident = TriState::Not;
             c.record.UseCreatedSince = true;
             c.record.CreatedSinceDate = at(2026, 3, 2);
             c.record.CreatedSinceTime = at(1970, 1, 1, 6, 0, 0);
             c.record.Deleted = true;
         },
         "5.6", "SHOW FILE \"payroll/*\" /BRIEF /GROUP=USERS /SINCE=02-Mar-2026:06:00:00",
         " /VERSION=0 /DIRECTORY=BACKUP /DELETED"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh baseline, so nothing set by one case reaches the next.
        FileSearchCriteria criteria = named("payroll/*");
        c.set(criteria);
        const auto built = buildFileSearch(criteria, c.release);
        // The result holds either the lines or a refusal. The std::get in the failure message runs
        // only when the assertion fails, and then the refusal is the alternative held.
        const auto* lines = std::get_if<FileSearchLines>(&built);
        ASSERT_NE(lines, nullptr) << c.what << ": " << std::get<Refusal>(built).text;
        EXPECT_EQ(lines->query, c.query) << c.what;
        EXPECT_EQ(lines->qualifiers, c.qualifiers) << c.what;
    }
}

TEST(FileSearchQuery, TheDirectoryWordAndTheVolumeAsSent)
{
    FileSearchCriteria criteria = named("x");
    auto lines = std::get<FileSearchLines>(buildFileSearch(criteria, "5.6"));
    // Without UseDirectory the directory word is PRIMARY, and an unused volume is reported as an
    // empty text.
    EXPECT_EQ(lines.directory, "PRIMARY");
    EXPECT_EQ(lines.volume, "");
    criteria.record.UseDirectory = true;
    criteria.record.Directory = "ARCHIVE";
    lines = std::get<FileSearchLines>(buildFileSearch(criteria, "5.6"));
    EXPECT_EQ(lines.directory, "ARCHIVE");

    // Only a full id without a side gets ":A". A mask stays as typed, and a side typed by the user
    // is kept.
    for (const auto& [typed, sent] : std::vector<std::pair<std::string, std::string>>{
             {"OEB001", "OEB001:A"}, {"OEB*", "OEB*"}, {"OEB001:B", "OEB001:B"}})
        EXPECT_EQ(searchedVolume(typed), sent) << typed;
}

TEST(FileSearchQuery, TypedValuesThatWouldChangeTheCommandAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(FileSearchCriteria&)> set;
        const char* field;
    };
    // Each value would end its own place in the line and start something else. The first name, for
    // example, would close the quoted file name and leave /DELETED standing as a qualifier of its
    // own.
    const std::vector<Case> cases = {
        {"a quote in the name", [](FileSearchCriteria& c) { c.record.FileName = "a\" /DELETED \""; }, "File name"},
        {"a tilde in the name", [](FileSearchCriteria& c) { c.record.FileName = "a~SHUTDOWN"; }, "File name"},
        {"a qualifier in the group", [](FileSearchCriteria& c) { c.record.Group = "* /DELETED"; }, "Group"},
        {"a pasted version", [](FileSearchCriteria& c) { c.record.Version = "0/ALL"; }, "Version"},
        {"a pasted volume id",
         [](FileSearchCriteria& c) {
             c.record.UseVolume = true;
             c.record.Volume = "A\" /X=\"";
         },
         "Volume"},
        {"a volume id with a blank",
         [](FileSearchCriteria& c) {
             // A blank is enough for a refusal in a volume id, although the id is sent in quotes.
             // In a file name blanks are accepted, as the "Notes & <drafts>.txt" case shows.
             c.record.UseVolume = true;
             c.record.Volume = "OEB 001";
         },
         "Volume"},
        {"a line too long",
         [](FileSearchCriteria& c) {
             // Name and group bring 256 characters before any command word is counted. The refusal
             // for the length names no field, unlike the cases above.
             c.record.FileName = std::string(56, 'n');
             c.record.Group = std::string(200, 'G');
         },
         ""},
    };
    for (const Case& c : cases) {
        FileSearchCriteria criteria = named("payroll/*");
        c.set(criteria);
        const auto built = buildFileSearch(criteria, "5.6");
        const auto* refusal = std::get_if<Refusal>(&built);
        ASSERT_NE(refusal, nullptr) << c.what;
        EXPECT_EQ(refusal->field, c.field) << c.what;
    }
}

TEST(FileSearchQuery, TheLockedSearchTakesFileIdsAndTheWildcardOnly)
{
    // An empty id passes because the line then searches for "*".
    for (const char* id : {"40.1", "12.3", "*", "4*", ""})
        EXPECT_TRUE(isLockSearchID(id)) << id;
    // A number with a sign is refused as well as letters, an added qualifier and a tilde.
    for (const char* id : {"abc", "40.1 /X", "40.1~", "-1"})
        EXPECT_FALSE(isLockSearchID(id)) << id;
    EXPECT_EQ(lockSearchLine("12.3"), "SHOW LOCKS 12.3 /XML");
    // An empty text and the field's hint text both count as nothing typed, so both search for all
    // files.
    EXPECT_EQ(lockSearchLine(""), "SHOW LOCKS * /XML");
    EXPECT_EQ(lockSearchLine("(case sensitive)"), "SHOW LOCKS * /XML");
}

} // namespace
