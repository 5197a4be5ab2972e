// The file-information query (LQNFIS, LQNFIN, LQNFIE) against the simulated storage manager: three files listed
// with their attributes, sets and dates; the command sent; the query's failures (no files, a wrong total, the
// memory limit, a status at the end, a line too long) and that a failed listing leaves the session clean; the
// debug log.
#include "qn/tests/SessionFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

using namespace sessiontest;

namespace {

// Script for the simulated storage manager. Each file leaves out some attributes so that the
// defaults are tested too: REPORT.ONE has no backup date, REPORT.THREE no location. SHOW TIME is
// there for expectSessionClean, which needs a command with a known answer.
constexpr const char* Files = R"(
account OPER SECRET SYSGRP FSET1 VSET1
file REPORT.ONE group=SYSGRP vset=VS1 fset=FS1 type=text date=05-MAR-1999:10:11:12 last-access=06-MAR-1999:00:00:01 protection=RW organization=KEYED location=VOL001 level=L extent-mf=1F revision=3
  record alpha
  record beta
end
file REPORT.TWO group=SYSGRP vset=VS1 fset=FS2 backup=31-DEC-2047:23:59:59 vtf=DIRECT
  records 3 400
end
file REPORT.THREE group=OTHER vset=VS2 fset=FS2 date=01-JAN-2050:00:00:00 descriptor=SOFT_DISABLED
  record gamma
end
command SHOW TIME
  line 12:00
  status 0
end
)";

// One entry copied out of the query's buffers. The strings and the vector own their contents,
// because each LQNFIN call is given the same buffers to fill again.
struct Entry
{
    std::string name, group, location, date, lastAccess, modified, backup, vset, fset;
    std::vector<int32_t> attributes;
};

class FileInformationTest : public SessionTest
{
protected:
    // Must come first in a test: it starts the server and signs on the session that the queries
    // use. The faults are script lines added after the files, so the three reports exist in the
    // fault tests as well.
    void start(const std::string& faults = {})
    {
        startServer(std::string(Files) + faults);
        ASSERT_EQ(signOn(m_session), 0);
    }
    // Block stays null when sign-on never succeeded, and then there is nothing to disconnect. This
    // body runs before the base class is destroyed.
    ~FileInformationTest() override
    {
        if (m_session.Block != nullptr)
            LQNDIS(&m_session);
    }

    // text is one buffer with a terminated string at each fixed offset. sets holds two 9-byte
    // fields, eight characters and a terminator each: the volume set at 0 and the file set at 9.
    static Entry entryOf(const char* text, const char* sets, const int32_t* attributes, int32_t count)
    {
        return Entry{text + LQNFI_NAME_OFFSET,
                     text + LQNFI_GROUP_OFFSET,
                     text + LQNFI_LOCATION_OFFSET,
                     text + LQNFI_DATE_OFFSET,
                     text + LQNFI_LASTACCESS_OFFSET,
                     text + LQNFI_MODIFIED_OFFSET,
                     text + LQNFI_BACKUP_OFFSET,
                     sets,
                     sets + 9,
                     std::vector<int32_t>(attributes, attributes + count)};
    }

    //! The whole query: LQNFIS, then LQNFIN to its end; the final result in last.
    std::vector<Entry> query(const char* name, int32_t& last, int32_t count = 25, const char* group = nullptr,
                             const char* selection = nullptr, int32_t* memoryLimit = nullptr,
                             const char* passwords = nullptr, const char* groupPassword = nullptr)
    {
        std::vector<Entry> entries;
        LQNFISTATE state{};
        char text[LQNFI_TEXT_SIZE];
        char sets[LQNFI_SETS_SIZE];
        int32_t attributes[LQNFI_MAX_ATTRIBUTES] = {};
        // LQNFIS already delivers the first entry, so the loop stores before it asks for the next.
        // For three files that means one LQNFIS and three LQNFIN calls, the last of which returns
        // LQNRC_NO_MORE_ENTRIES. If LQNFIS fails, the result is empty and last holds its status.
        last = LQNFIS(&m_session, &state, text, sets, attributes, count, name, nullptr, group, passwords, groupPassword,
                      nullptr, 0, selection, nullptr, memoryLimit);
        for (int guard = 0; last == 0 && guard < 10000; ++guard) {
            // count may be negative, as in the debug log tests; its magnitude is the number of
            // attributes, so -3 copies three. The cap of 25 matches the largest count used here.
            entries.push_back(entryOf(text, sets, attributes, std::min(std::abs(count), 25)));
            last = LQNFIN(&m_session, &state, text, sets, attributes);
        }
        return entries;
    }
    // Goes through all messages seen so far and keeps the last one numbered 2034 that has a field.
    // The result is empty if no command was sent.
    std::string lastCommand()
    {
        std::string line;
        for (const Seen& message : seenNow())
            if (message.number == 2034 && !message.fields.empty())
                line = message.fields[0];
        return line;
    }
    // Runs another command on the same session. If lines of an earlier listing were still waiting,
    // the first line read would be one of them and not "12:00".
    void expectSessionClean()
    {
        const auto lines = output(m_session, "SHOW TIME");
        EXPECT_EQ(lines.front().text, "12:00") << "no stale lines of the listing";
        EXPECT_EQ(lines.back().slot(LQNSCI_END), 1);
    }

    LQNHANDLE m_session{};
};

} // namespace

TEST_F(FileInformationTest, ThreeFilesWithTheirAttributesSetsAndDates)
{
    start();
    int32_t last = 0;
    const std::vector<Entry> entries = query("REPORT.*", last);
    EXPECT_EQ(last, LQNRC_NO_MORE_ENTRIES);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(lastCommand(), "SHOW FILE/FULL/EXTENT \"REPORT.*\"");

    // The store lists names in order: ONE, THREE, TWO.
    const Entry& one = entries[0];
    EXPECT_EQ(one.name, "REPORT.ONE");
    EXPECT_EQ(one.group, "SYSGRP");
    EXPECT_EQ(one.vset, "VS1");
    EXPECT_EQ(one.fset, "FS1");
    EXPECT_EQ(one.location, "VOL001");
    EXPECT_EQ(one.date, "05-MAR-1999:10:11:12");
    EXPECT_EQ(one.lastAccess, "06-MAR-1999:00:00:01");
    // A date the listing does not give is shown as the start of 1970, not as an empty string.
    EXPECT_EQ(one.backup, "01-JAN-1970:00:00:00");
    // Sizes are rounded up to whole thousands: "alpha" and "beta" make 9 bytes and give 1, while
    // the three records of 400 bytes in REPORT.TWO make 1200 and give 2.
    EXPECT_EQ(one.attributes[1], 1) << "SIZE in thousands, 9 bytes";
    EXPECT_EQ(one.attributes[3], 65) << "FILE_SYSTEM";
    EXPECT_EQ(one.attributes[7], 1) << "read protected";
    EXPECT_EQ(one.attributes[8], 1) << "write protected";
    EXPECT_EQ(one.attributes[9], 0);
    EXPECT_EQ(one.attributes[12], 1) << "always 1";
    EXPECT_EQ(one.attributes[14], 1) << "organisation known";
    // The script's 1F is read as hexadecimal, so the attribute is 31.
    EXPECT_EQ(one.attributes[16], 0x1F) << "EXTENT_MF";
    EXPECT_EQ(one.attributes[20], 2) << "extent level L";
    EXPECT_EQ(one.attributes[21], 3) << "REVISION";
    EXPECT_EQ(one.attributes[22], 2) << "RECORD_COUNT";
    EXPECT_EQ(one.attributes[24], 1) << "keyed";

    const Entry& three = entries[1];
    EXPECT_EQ(three.name, "REPORT.THREE");
    EXPECT_EQ(three.group, "OTHER");
    EXPECT_EQ(three.vset, "VS2");
    // Years after 2047 cannot be represented, so the date field carries this text in place of a
    // date. Callers that parse the field must expect it.
    EXPECT_EQ(three.date, "YEAR_TOO_LARGE:>2047");
    EXPECT_EQ(three.attributes[17], 1) << "disabled";
    EXPECT_EQ(three.location, "");

    const Entry& two = entries[2];
    EXPECT_EQ(two.name, "REPORT.TWO");
    EXPECT_EQ(two.group, "SYSGRP");
    EXPECT_EQ(two.fset, "FS2");
    EXPECT_EQ(two.backup, "31-DEC-2047:23:59:59");
    EXPECT_EQ(two.attributes[1], 2) << "1200 bytes";
    EXPECT_EQ(two.attributes[5], 3) << "VTF DIRECT";
    EXPECT_EQ(two.attributes[15], 1) << "the VTF DIRECT flag";
    expectSessionClean();
}

TEST_F(FileInformationTest, TheCommandCarriesTheSelection)
{
    start();
    int32_t last = 0;
    // Same layout as the sets handed back: volume set first, file set at offset 9. The zero fill
    // terminates both. The command names them in the opposite order, FSET before VSET.
    std::array<char, LQNFI_SETS_SIZE> selection{};
    std::strcpy(selection.data(), "VS1");
    std::strcpy(selection.data() + 9, "FS*");
    // REPORT.THREE drops out because its group and volume set differ, which leaves two entries.
    // Both passwords appear in the command only as the word "suppressed".
    EXPECT_EQ(query("REPORT.*", last, 3, "SYSGRP", selection.data(), nullptr, "PW", "GPW").size(), 2u);
    EXPECT_EQ(last, LQNRC_NO_MORE_ENTRIES);
    EXPECT_EQ(lastCommand(),
              "SHOW FILE/FULL/EXTENT/GROUP=SYSGRP:suppressed/FSET=FS*/VSET=VS1/PASSWORDS=suppressed \"REPORT.*\"");

    // A quote in the name is doubled; a name of 56 characters is sent, one of 57 is not.
    query("A\"B", last);
    EXPECT_EQ(lastCommand(), "SHOW FILE/FULL/EXTENT \"A\"\"B\"");
    EXPECT_EQ(last, LQNRC_NO_MORE_ENTRIES) << "no files: the storage manager's 4910";
    const std::string longest(56, 'L');
    query(longest.c_str(), last);
    EXPECT_EQ(lastCommand(), "SHOW FILE/FULL/EXTENT \"" + longest + "\"");
    // Taken after the last query that is allowed to send. The six that follow, with a long name,
    // an empty name and four bad groups, must leave this number unchanged, which shows that
    // arguments are checked before anything goes out.
    const size_t sent = seenNow().size();
    query(std::string(57, 'L').c_str(), last);
    EXPECT_EQ(last, LQNRC_ARGUMENT_TOO_LONG);
    query("", last);
    EXPECT_EQ(last, LQNRC_NO_FILE_NAME);
    // Values that would end a qualifier early, or are too long for it, are refused.
    for (const char* group : {"SYS GRP", "A/B", "A:B", "NINECHARS"}) {
        query("REPORT.*", last, 3, group);
        EXPECT_EQ(last, LQNRC_ARGUMENT_TOO_LONG) << group;
    }
    EXPECT_EQ(seenNow().size(), sent) << "nothing was sent for the refused queries";
}

TEST_F(FileInformationTest, EndingEarlyAndTheMemoryLimit)
{
    start();
    LQNFISTATE state{};
    char text[LQNFI_TEXT_SIZE];
    // With a count of 0 the sets and attributes may be null, and only the text is filled in.
    EXPECT_EQ(LQNFIS(&m_session, &state, text, nullptr, nullptr, 0, "REPORT.*", nullptr, nullptr, nullptr, nullptr,
                     nullptr, 0, nullptr, nullptr, nullptr),
              0);
    EXPECT_STREQ(text, "REPORT.ONE");
    // Ending after one entry reports LQNRC_NO_MORE_ENTRIES as its normal result. LQNFIN on the
    // ended state repeats it and does not go on to the second file.
    EXPECT_EQ(LQNFIE(&m_session, &state), LQNRC_NO_MORE_ENTRIES);
    EXPECT_EQ(LQNFIN(&m_session, &state, text, nullptr, nullptr), LQNRC_NO_MORE_ENTRIES);

    // A limit far below one block still leaves the 32 kilobytes every listing gets: enough for three files.
    int32_t limit = 1;
    int32_t last = 0;
    EXPECT_EQ(query("REPORT.*", last, 0, nullptr, nullptr, &limit).size(), 3u);
    EXPECT_EQ(last, LQNRC_NO_MORE_ENTRIES);
    expectSessionClean();
}

TEST_F(FileInformationTest, AListingBeyondTheMemoryLimitGivesTheKilobytesItNeeds)
{
    std::string many;
    for (int n = 0; n < 600; ++n)
        many += "file MANY." + std::to_string(n) + " group=SYSGRP\n  record x\nend\n";
    start(many);
    // The limit is passed in bytes but comes back in kilobytes: 1 goes in and 64 comes out. To try
    // again, the value has to be multiplied by 1024, as is done for enough below.
    int32_t limit = 1; // 32 kilobytes: one block
    int32_t last = 0;
    // The limit is all or nothing: LQNFIS itself fails, and no entry that did fit is handed out.
    EXPECT_TRUE(query("MANY.*", last, 0, nullptr, nullptr, &limit).empty());
    EXPECT_EQ(last, LQNRC_MEMORY_LIMIT);
    EXPECT_EQ(limit, 64);
    int32_t enough = 64 * 1024;
    EXPECT_EQ(query("MANY.*", last, 0, nullptr, nullptr, &enough).size(), 600u);
    EXPECT_EQ(last, LQNRC_NO_MORE_ENTRIES);
    expectSessionClean();
}

TEST_F(FileInformationTest, AWrongTotalIsAMismatch)
{
    start("listing-fault total 4\n");
    int32_t last = 0;
    // The total is compared before the first entry is delivered, so a caller never sees part of a
    // listing that turns out to be wrong.
    EXPECT_TRUE(query("REPORT.*", last).empty());
    EXPECT_EQ(last, LQNRC_FILE_COUNT_MISMATCH);
    expectSessionClean();
}

TEST_F(FileInformationTest, AStatusAtTheEndOfTheListing)
{
    start("listing-fault status 0x4222 Listing interrupted.\n");
    int32_t last = 0;
    EXPECT_TRUE(query("REPORT.*", last).empty());
    // Only the low 13 bits of the storage manager's status are returned: 0x4222 becomes 0x0222,
    // which is 546.
    EXPECT_EQ(last, 0x4222 & 0x1FFF);
    expectSessionClean();
}

TEST_F(FileInformationTest, ALineTooLongEndsTheQueryAndTheRestIsDrained)
{
    start("listing-fault long-line 300\n");
    int32_t last = 0;
    EXPECT_TRUE(query("REPORT.*", last).empty());
    EXPECT_EQ(last, LQNRC_LINE_TRUNCATED);
    // The lines after the long one must be read and dropped, or the next command on this session
    // would receive them as its own answer.
    expectSessionClean();
}

TEST_F(FileInformationTest, TheDebugLogHidesPasswordsAndIsPrivate)
{
    start();
    TempFolder folder;
    // The log is created in the working folder, so the test moves into a temporary one. It moves
    // back before checking the results, so that a failed check does not leave later tests in that
    // folder.
    std::array<char, 4096> previous{};
    ASSERT_NE(::getcwd(previous.data(), previous.size()), nullptr);
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);
    int32_t last = 0;
    // The negative count asks for the debug log.
    const std::vector<Entry> entries = query("REPORT.*", last, -3, "SYSGRP", nullptr, nullptr, "SECRETPW", "GSECRET");
    ASSERT_EQ(::chdir(previous.data()), 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].attributes.size(), 3u);
    // The longest record of REPORT.ONE is "alpha", five characters.
    EXPECT_EQ(entries[0].attributes[0], 5) << "MAX_LENGTH";

    const std::filesystem::path log = folder.path() / "LQNXLOG";
    struct stat info
    {
    };
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string text = readFile(log);
    EXPECT_NE(text.find("Attr count 3\n"), std::string::npos);
    EXPECT_NE(text.find("Cmd-to-QN: SHOW FILE/FULL/EXTENT/GROUP=SYSGRP:suppressed/PASSWORDS=suppressed"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("QN_in: FILE=\"REPORT.ONE\""), std::string::npos);
    EXPECT_NE(text.find("Fileinfo returned for REPORT.TWO\n"), std::string::npos);
    // Searches the whole log, not just the command line, so a password written anywhere in it
    // fails the test.
    EXPECT_EQ(text.find("SECRETPW"), std::string::npos);
    EXPECT_EQ(text.find("GSECRET"), std::string::npos);
}

// The log's name in the working folder is planted beforehand: as a symbolic link to a file of the user's, and as
// an older file that others could read. The link is not followed and the file it names is untouched; the older
// file becomes private.
TEST_F(FileInformationTest, ThePlantedDebugLogIsNotFollowedAndTheLogIsPrivate)
{
    start();
    TempFolder folder;
    TempFolder elsewhere;
    const std::filesystem::path target = elsewhere.path() / "precious";
    std::ofstream(target) << "untouched\n";
    const std::filesystem::path log = folder.path() / "LQNXLOG";
    std::array<char, 4096> previous{};
    ASSERT_NE(::getcwd(previous.data(), previous.size()), nullptr);
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);

    std::filesystem::create_symlink(target, log);
    int32_t last = 0;
    const size_t listed = query("REPORT.*", last, -3).size();
    // Recorded now because the link is removed before the results are checked.
    const bool stillALink = std::filesystem::is_symlink(log);

    // Removes the link itself and not the file it points to, so the content of target can still be
    // checked afterwards.
    std::filesystem::remove(log);
    // The mode is set explicitly after writing, since the umask decides what a new file gets.
    // Without read access for others, the later check for 0600 would prove nothing.
    std::ofstream(log) << "an older log\n";
    ::chmod(log.c_str(), 0644);
    const size_t listedAgain = query("REPORT.*", last, -3).size();
    ASSERT_EQ(::chdir(previous.data()), 0);

    EXPECT_EQ(listed, 3u) << "the query goes on without its log";
    EXPECT_EQ(readFile(target), "untouched\n");
    EXPECT_TRUE(stillALink);
    EXPECT_EQ(listedAgain, 3u);
    struct stat info
    {
    };
    // lstat does not follow links, so a link in place of the log would fail the regular-file
    // check.
    ASSERT_EQ(::lstat(log.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(readFile(log).find("Fileinfo returned for REPORT.TWO\n"), std::string::npos);
}
