// The listing side of the file-information query without a storage manager: packed dates, the keyword parser
// with its search for keywords out of order, the front-coded entry store and its memory limit, and the records an
// entry is handed out in.
#include "qn/FileListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace qn;

namespace {

// Parses lines into a store and hands every entry out again, as the query does.
struct Listing
{
    LQNFISTATE state{};
    std::vector<ListingEntry> entries;
    std::optional<int32_t> total;
    int32_t stored = 0;
    int32_t needed = 0;

    // Runs the whole pass in the order the store needs: start, parse, finish, hand out, release.
    // The results are copied into members before the store is released, so tests can read them
    // afterwards. With the default memoryLimit of 0 there is no limit. When a limit is exceeded,
    // entries stays empty and needed holds the kilobytes the listing would take.
    explicit Listing(const std::vector<std::string>& lines, int32_t memoryLimit = 0)
    {
        EntryStore store(state);
        store.start(memoryLimit, nullptr);
        bool firstExtent = false;
        // The callback refers to store, which must therefore be declared before the parser and
        // outlive it.
        ListingParser parser([&](const ListingEntry& entry) { store.store(entry, nullptr); }, nullptr, firstExtent);
        for (const std::string& line : lines)
            parser.parseLine(line);
        parser.finish();
        total = parser.total();
        stored = store.stored();
        needed = store.kilobytesNeeded();
        store.startHandingOut();
        while (auto entry = store.next(nullptr))
            entries.push_back(*entry);
        store.release(nullptr, nullptr);
    }
};

// One file as the storage manager lists it, in seven lines with the keywords in their usual order.
// EXTENT_COUNT stands on the last line, so a test that wants extents replaces lines.back().
std::vector<std::string> fileLines(const std::string& name, const std::string& group, const std::string& extras = {})
{
    return {"FILE=\"" + name + "\" GROUP=" + group + " VERSION=1 FID=1",
            "DATE=05-MAR-1999:10:11:12 SIZE=1001 REVISION=2 DIRECT_REC=0",
            "LASTACCESS=none MODIFIED_DIR=none MODIFIED_FILE=none BACKUP=none",
            "LIMIT=0 PROTECTION=RW VTF=DIRECT ATF=3 ORGANIZATION=KEYED FILE_SYSTEM=65",
            "HOST_TYPE=33 FRAME_VER=1 FRAME_SIZE=31744 FRAME_HDR=20 RECORD_HDR=5 HOST_UNIT=8",
            "MAX_LENGTH=80 RECORD_COUNT=7 ATTRIBUTES=C0 ACCESSES=4 EDC=1 STATUS=OK DESCRIPTOR=NONE",
            "VSET=VS1 FSET=FS1 EXTENT_COUNT=0" + extras};
}

// first is taken by value, so the caller's list stays unchanged unless the result is assigned back
// to it.
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

TEST(FileListing, PackedDates)
{
    // The cases lie on both sides of each limit: 31-DEC-2047 is kept and February 2048 is too
    // late. A date in 1970 is shown as the start of that year, and one in 1982 is invalid. An
    // unknown month counts as January, while a day of 32 or an hour of 24 makes the whole date
    // invalid.
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"none", "01-JAN-1970:00:00:00"},
        {"05-MAR-1982:10:00:00", "INVALID_DATE_FROM_QN"},
        {"01-FEB-2048:00:00:00", "YEAR_TOO_LARGE:>2047"},
        {"01-JUN-1970:00:00:00", "01-JAN-1970:00:00:00"},
        {"31-DEC-2047:23:59:59", "31-DEC-2047:23:59:59"},
        {"15-AUG-1999:08:30:05", "15-AUG-1999:08:30:05"},
        {"02-XYZ-2001:00:00:00", "02-JAN-2001:00:00:00"},
        {"32-JAN-2001:00:00:00", "INVALID_DATE_FROM_QN"},
        {"01-JAN-2001:24:00:00", "INVALID_DATE_FROM_QN"},
        {"garbage", "INVALID_DATE_FROM_QN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dateText(packDate(c.text)), c.shown) << c.text;
    // 0, 1 and 2 are not dates but marks for none, invalid and too late. dateText turns each into
    // its own fixed text, so code that compares packed dates must treat them separately.
    EXPECT_EQ(packDate("none"), 0);
    EXPECT_EQ(packDate("05-MAR-1982:10:00:00"), 1);
    EXPECT_EQ(packDate("01-FEB-2048:00:00:00"), 2);
}

TEST(FileListing, OneFileWithEveryKeyword)
{
    const Listing listing(joined(fileLines("A.DAT", "SYSGRP"), {"Total files displayed=1"}));
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.total, 1);
    const ListingEntry& e = listing.entries[0];
    EXPECT_EQ(e.name, "A.DAT");
    EXPECT_EQ(e.group, "SYSGRP");
    EXPECT_EQ(e.volumeSet, "VS1");
    EXPECT_EQ(e.fileSet, "FS1");
    EXPECT_EQ(e.size, 2) << "1001 bytes are 2 thousands rounded up";
    EXPECT_EQ(e.revision, 2);
    EXPECT_EQ(e.maximumLength, 80);
    EXPECT_EQ(e.recordCount, 7);
    // ATTRIBUTES is read as hexadecimal, so C0 is 192, unlike the decimal SIZE and RECORD_COUNT.
    EXPECT_EQ(e.attributes, 0xC0);
    EXPECT_EQ(e.accesses, 4);
    EXPECT_EQ(e.edc, 1);
    EXPECT_EQ(e.atf, 3);
    EXPECT_EQ(e.vtf, 3);
    EXPECT_EQ(e.fileSystem, 65);
    EXPECT_EQ(e.organisationKnown, 1);
    // Compared as a whole and not bit by bit, so a flag set by mistake fails too. PROTECTION=RW
    // sets both protection flags, and VTF=DIRECT sets a flag besides the value 3 in vtf.
    EXPECT_EQ(e.flags, entryflag::Always | entryflag::ReadProtected | entryflag::WriteProtected | entryflag::VtfDirect |
                           entryflag::Keyed);
    EXPECT_EQ(dateText(e.date), "05-MAR-1999:10:11:12");
    EXPECT_EQ(e.location, "");
    EXPECT_EQ(e.extentLevel, 0);

    char text[LQNFI_TEXT_SIZE];
    char sets[LQNFI_SETS_SIZE];
    // One element more than the maximum, all set to -7, so that a write past the requested 25 can
    // be seen.
    int32_t attributes[LQNFI_MAX_ATTRIBUTES + 1];
    std::fill(std::begin(attributes), std::end(attributes), -7);
    writeEntryRecords(e, text, sets, attributes, 25);
    EXPECT_STREQ(text + LQNFI_NAME_OFFSET, "A.DAT");
    EXPECT_STREQ(text + LQNFI_GROUP_OFFSET, "SYSGRP");
    EXPECT_STREQ(text + LQNFI_DATE_OFFSET, "05-MAR-1999:10:11:12");
    EXPECT_STREQ(text + LQNFI_LASTACCESS_OFFSET, "01-JAN-1970:00:00:00");
    EXPECT_STREQ(sets, "VS1");
    EXPECT_STREQ(sets + 9, "FS1");
    // The order is part of the interface, as callers pick attributes by index: 1 is the size, 3
    // the file system, 10 the accesses, 21 the revision, 22 the record count and 24 the keyed
    // flag.
    const std::vector<int32_t> expected{80, 2, 1, 65, 0xC0, 3, 3, 1, 1, 0, 4, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 2, 7, 0, 1};
    EXPECT_EQ(std::vector<int32_t>(attributes, attributes + 25), expected);
    EXPECT_EQ(attributes[25], -7) << "nothing beyond the count";
}

TEST(FileListing, FrontCodingKeepsWhatTheEntriesShare)
{
    // Front coding stores for each entry only what differs from the one before, and these names
    // share "PROJECT.". An absent group must therefore be stored as an empty one, since "nothing
    // new" would mean the previous entry's group.
    std::vector<std::string> lines = fileLines("PROJECT.ALPHA", "SYSGRP");
    lines = joined(lines, fileLines("PROJECT.BETA", "SYSGRP"));
    lines = joined(lines, {"FILE=\"PROJECT.GAMMA\" VERSION=3"}); // no GROUP= at all
    lines.push_back("Total files displayed=3");
    const Listing listing(lines);
    ASSERT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.entries[1].name, "PROJECT.BETA");
    EXPECT_EQ(listing.entries[1].group, "SYSGRP") << "the same group as the previous entry";
    EXPECT_EQ(listing.entries[2].name, "PROJECT.GAMMA");
    EXPECT_EQ(listing.entries[2].group, "") << "a file without a group does not take the previous one's";
    EXPECT_EQ(listing.entries[2].version, 3);

    // The first entry of a listing without GROUP= has an empty group.
    const Listing single({"FILE=\"X\" VERSION=1", "Total files displayed=1"});
    ASSERT_EQ(single.entries.size(), 1u);
    EXPECT_EQ(single.entries[0].group, "");
}

TEST(FileListing, ExtentsGiveTheFirstLocationTheHighestLevelAndTheLowestMf)
{
    std::vector<std::string> lines = fileLines("E.DAT", "G");
    // Replaces the helper's last line, whose EXTENT_COUNT=0 announces no extents.
    lines.back() = "VSET=VS1 FSET=FS1 EXTENT_COUNT=3";
    // The values are spread so that each rule picks a different extent. The location comes from
    // the first and the lowest MF, 0A, from the second; "none" in the third does not count as
    // lower. The two status flags are set by the second extent alone and must survive the third.
    // Level L by itself gives 2 in the query test, so a 4 shows that a later extent raised it.
    for (const auto& [location, level, mf, status] :
         {std::tuple{"VOL001", "L", "1F", "OK"}, std::tuple{"VOL002", "R", "0A", "(NEW,DISABLED)"},
          std::tuple{"VOL003", "F", "none", "OK"}}) {
        // All three extents carry number 1, so "first" means first in the listing, not lowest
        // number.
        lines.push_back("EXTENT_NUMBER=1 EXTENT_SID=1 EXTENT_DATE=none EXTENT_WRITTEN=1 EXTENT_REVISION=1 "
                        "EXTENT_SIZE=1");
        lines.push_back(std::string("EXTENT_LOCATION=") + location + " EXTENT_LEVEL=" + level +
                        " EXTENT_STATUS=" + status + " EXTENT_MF=" + mf);
    }
    lines.push_back("EXTENTS_DISPLAYED=3");
    lines = joined(lines, fileLines("F.DAT", "G"));
    lines.push_back("Total files displayed=2");
    const Listing listing(lines);
    ASSERT_EQ(listing.entries.size(), 2u);
    const ListingEntry& e = listing.entries[0];
    EXPECT_EQ(e.location, "VOL001");
    EXPECT_EQ(e.extentLevel, 4);
    EXPECT_EQ(e.extentMf, 0x0A);
    EXPECT_EQ(e.flags & (entryflag::NewExtent | entryflag::Disabled), entryflag::NewExtent | entryflag::Disabled);
    // EXTENT_COUNT=0: the next file has no location of its own.
    EXPECT_EQ(listing.entries[1].name, "F.DAT");
    EXPECT_EQ(listing.entries[1].location, "");
    EXPECT_EQ(listing.entries[1].extentLevel, 0);
}

TEST(FileListing, KeywordsOutOfOrderAndUnknownItems)
{
    // The heading before the first FILE= is skipped, and so is the unknown MYSTERY item, without
    // losing the LIMIT behind it. The blanks inside the parentheses do not end the DESCRIPTOR
    // value: SOFT_DISABLED is found in the list and VSET is still read after it. A size of exactly
    // 1000 gives 1, where 1001 gives 2.
    const Listing listing({"Listing of the files", "FILE=\"ODD.DAT\" SIZE=1000 GROUP=G2 MYSTERY=1 LIMIT=9",
                           "DESCRIPTOR=(A, SOFT_DISABLED, B) VSET=V2", "Total files displayed=1"});
    ASSERT_EQ(listing.entries.size(), 1u);
    const ListingEntry& e = listing.entries[0];
    EXPECT_EQ(e.size, 1);
    EXPECT_EQ(e.group, "G2");
    EXPECT_EQ(e.limit, 9);
    EXPECT_EQ(e.volumeSet, "V2");
    EXPECT_NE(e.flags & entryflag::Disabled, 0);
}

TEST(FileListing, TwoFilesOnOneLineEndTheParse)
{
    // A second file's item in the middle of a line starts the next entry there, not at the line's start.
    const Listing listing({"FILE=\"ONE\" GROUP=G FILE=TWO", "FILE=\"THREE\" GROUP=H", "Total files displayed=2"});
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].name, "ONE");
    EXPECT_EQ(listing.entries[1].name, "THREE");
    EXPECT_EQ(listing.entries[1].group, "H");
}

TEST(FileListing, TextsFromTheListingAreCutToTheirFields)
{
    // The fields hold 56 characters for a name, 8 for a group or set and 24 for a location. Texts
    // from the storage manager are cut to that length, whereas a name or group that a caller
    // passes to the query is refused when too long.
    const std::string longName(70, 'N');
    const Listing listing({"FILE=\"" + longName + "\" GROUP=GROUPNAMETOOLONG VERSION=1",
                           "VSET=VSETVSETVSET FSET=F EXTENT_COUNT=1 EXTENT_NUMBER=1",
                           "EXTENT_LOCATION=" + std::string(40, 'L'), "Total files displayed=1"});
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].name, std::string(56, 'N'));
    EXPECT_EQ(listing.entries[0].group, "GROUPNAM");
    EXPECT_EQ(listing.entries[0].volumeSet, "VSETVSET");
    EXPECT_EQ(listing.entries[0].location, std::string(24, 'L'));
}

TEST(FileListing, TheMemoryLimitCountsTheBlocksTheListingNeeds)
{
    std::vector<std::string> lines;
    // Built to gain little from front coding: the names part at the number, so the 30 X's are
    // stored again each time, and n % 3 gives neighbouring entries different groups.
    for (int n = 0; n < 2000; ++n) {
        const auto file =
            fileLines("FILE.NUMBER." + std::to_string(n) + std::string(30, 'X'), "G" + std::to_string(n % 3));
        lines.insert(lines.end(), file.begin(), file.end());
    }
    lines.push_back("Total files displayed=2000");
    const Listing unlimited(lines);
    EXPECT_EQ(unlimited.entries.size(), 2000u);
    EXPECT_EQ(unlimited.needed, 0);
    // Each entry is rebuilt from the one before it, so a correct last entry shows that the chain
    // held across all blocks.
    EXPECT_EQ(unlimited.entries[1999].name, "FILE.NUMBER.1999" + std::string(30, 'X'));
    EXPECT_EQ(unlimited.entries[1999].group, "G" + std::to_string(1999 % 3));
    // Makes sure that the limited run below really exceeds its limit.
    EXPECT_GT(unlimited.state.KilobytesInUse, 96);

    // 65536 bytes: 96 kilobytes, three blocks; the listing needs more.
    const Listing limited(lines, 65536);
    EXPECT_TRUE(limited.entries.empty());
    // Reaching the limit does not stop the counting: the figure covers the whole listing and
    // equals what the unlimited run used, so a second try with that much memory can succeed.
    EXPECT_EQ(limited.needed, unlimited.state.KilobytesInUse);

    // There is no total line here, and the single entry is still handed out after finish().
    const Listing small(fileLines("ONE", "G"), 65536);
    EXPECT_EQ(small.needed, 0);
    EXPECT_EQ(small.entries.size(), 1u);
}
