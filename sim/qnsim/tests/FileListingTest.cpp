// The file listing of SHOW FILE/FULL/EXTENT over a raw socket: the keywords of each file in their order, the
// selection by the command's qualifiers, the end without files, and the listing's fault knobs; and the reading
// of the command lines the store serves.
#include "sim/qnsim/FileListing.h"
#include "sim/qnsim/FileCommand.h"
#include "sim/qnsim/Server.h"
#include "sim/qnsim/tests/TransferSupport.h"

#include <gtest/gtest.h>

using namespace qnsim::test;

namespace {

// Starts a server on a site written as text, logs a client on and compares the listing it reads
// line by line with lines spelled out in the tests; the command parser, the hiding of passwords
// and the mask matcher are called directly, with no server. A fixture test calls start() first,
// which leaves a logged-on client in the fixture, and then passes commands to list(), which
// answers the server until the final message comes. The expected numbers all follow from the site
// text below, so a change to a file there changes several tests at once.
constexpr const char* Files = R"(account OPER SECRET SYSGRP - -
file PERF.2024.01 group=SYSGRP vset=VS1 fset=FS1 type=text max-length=132 attributes=64 revision=3 limit=10 atf=2 vtf=NOW protection=RW date=02-JAN-2024:06:00:00 last-access=15-JAN-2024:12:30:45 modified=03-JAN-2024:07:00:00 location=VOL001 level=L extent-mf=1A accesses=4 edc=1
  records 10 100
end
file PERF.2024.02 group=SYSGRP vset=VS2
end
file PERF.2024.02 group=SYSGRP vset=VS2 fset=FS2 organization=KEYED location=VOL002 level=R descriptor=(SOFT_DISABLED) extent-status=(NEW) date=01-FEB-2024:00:00:00 edc=2
  key K1 abc
end
file ACCT.LOG group=OTHER
  record x
end
)";

// What one command brought back: the text of each listing line in the order of arrival, apart from
// the message that closed the exchange.
struct Listing
{
    // Holds the second field of each 2020 message, without the message's number and bars.
    std::vector<std::string> lines;
    std::string end; //!< the final message
};

// Runs one command to its end. The loop goes on while the server sends 2020 or 2013, and whatever
// else comes is taken as the final message, so a refusal ends it just as a finished listing does.
Listing list(RawClient& client, const std::string& command)
{
    Listing listing;
    auto answer = client.exchange(wire("2034|" + command + "|"));
    // Long listings are paced: the client's pace reply lets them go on.
    while (answer && (fieldsOf(answer).at(0) == "2020" || fieldsOf(answer).at(0) == "2013")) {
        // A pace message carries no listing line, so it is answered in kind and leaves the lines
        // as they are.
        if (fieldsOf(answer).at(0) == "2013") {
            answer = client.exchange(wire("2013|"));
            continue;
        }
        // The line is kept before the 2040 reply is sent, as the reply's answer takes the place of
        // the message the line is read from.
        listing.lines.push_back(fieldsOf(answer).at(1));
        answer = client.exchange(wire("2040|"));
    }
    // When an exchange gives no answer the end stays empty, which equals none of the final
    // messages the tests expect, so a lost connection shows up as a failed comparison.
    listing.end = answer.value_or("");
    return listing;
}

class FileListingTest : public ::testing::Test
{
protected:
    // Brings a test to the point where commands can be sent: the site is parsed and moved into the
    // server, the server is started, and the client connects to the port the server reports. The
    // port is asked for after start(), so the tests need no fixed one.
    void start(const std::string& fixture)
    {
        auto site = qnsim::parseSite(fixture);
        ASSERT_TRUE(site) << site.error().text;
        m_server = std::make_unique<qnsim::Server>(std::move(*site));
        ASSERT_TRUE(m_server->start());
        auto client = RawClient::connect(m_server->port());
        ASSERT_TRUE(client);
        m_client = std::move(*client);
        // The logon uses the account OPER with SECRET from the site text, so a fixture passed to
        // start() needs that account line. A 1 in the fourth field of the answer is what the tests
        // take as logged on.
        EXPECT_EQ(fieldsOf(m_client.exchange(wire("2033|222|250|OPER|SECRET|0|1|0|4|DEFAULT|"))).at(3), "1");
    }

    // Declared before the client, so it is destroyed after it: the client's end goes first and the
    // server last.
    std::unique_ptr<qnsim::Server> m_server;
    RawClient m_client;
};

// The final message of a listing that went through: status 13825 in ten digits and an empty text
// field.
const std::string Complete = wire("2034|0000013825|0|1|0||");

TEST_F(FileListingTest, ListsEachFileWithItsKeywordsInOrder)
{
    start(Files);
    // GROUP=SYSGRP leaves ACCT.LOG out, and the part after the colon narrows nothing. Without
    // /VERS the newest version of a name is listed, so PERF.2024.02 appears as version 2 and its
    // first version does not.
    const Listing listing = list(m_client, "SHOW FILE/FULL/EXTENT/GROUP=SYSGRP:GPW \"PERF*\"");
    // Ten lines for each of the two files and one for the total make 21. For the first file,
    // "records 10 100" gives RECORD_COUNT=10 and SIZE=10*100=1000, and attributes=64 is shown in
    // hexadecimal as 40. The second file has the single record "abc", so its SIZE is 3, and
    // MAX_LENGTH is 3 too because the site sets none. FID counts the files listed.
    const std::vector<std::string> expected = {
        "FILE=\"PERF.2024.01\" GROUP=SYSGRP VERSION=1 FID=1",
        "DATE=02-JAN-2024:06:00:00 SIZE=1000 REVISION=3 DIRECT_REC=0",
        "LASTACCESS=15-JAN-2024:12:30:45 MODIFIED_DIR=03-JAN-2024:07:00:00 MODIFIED_FILE=03-JAN-2024:07:00:00 "
        "BACKUP=none",
        "LIMIT=10 PROTECTION=RW VTF=NOW ATF=2 ORGANIZATION=SEQUENTIAL FILE_SYSTEM=65",
        "HOST_TYPE=33 FRAME_VER=1 FRAME_SIZE=31744 FRAME_HDR=20 RECORD_HDR=5 HOST_UNIT=8",
        "MAX_LENGTH=132 RECORD_COUNT=10 ATTRIBUTES=40 ACCESSES=4 EDC=1 STATUS=OK DESCRIPTOR=NONE",
        "VSET=VS1 FSET=FS1 EXTENT_COUNT=1",
        "EXTENT_NUMBER=1 EXTENT_SID=1 EXTENT_DATE=02-JAN-2024:06:00:00 EXTENT_WRITTEN=1000 EXTENT_REVISION=3 "
        "EXTENT_SIZE=1000",
        "EXTENT_LOCATION=VOL001 EXTENT_LEVEL=L EXTENT_STATUS=OK EXTENT_MF=1A",
        "EXTENTS_DISPLAYED=1",
        "FILE=\"PERF.2024.02\" GROUP=SYSGRP VERSION=2 FID=2",
        "DATE=01-FEB-2024:00:00:00 SIZE=3 REVISION=1 DIRECT_REC=0",
        "LASTACCESS=none MODIFIED_DIR=none MODIFIED_FILE=none BACKUP=none",
        "LIMIT=0 PROTECTION=NONE VTF=NONE ATF=0 ORGANIZATION=KEYED FILE_SYSTEM=66",
        "HOST_TYPE=33 FRAME_VER=1 FRAME_SIZE=31744 FRAME_HDR=20 RECORD_HDR=5 HOST_UNIT=8",
        "MAX_LENGTH=3 RECORD_COUNT=1 ATTRIBUTES=0 ACCESSES=0 EDC=2 STATUS=OK DESCRIPTOR=(SOFT_DISABLED)",
        "VSET=VS2 FSET=FS2 EXTENT_COUNT=1",
        "EXTENT_NUMBER=1 EXTENT_SID=1 EXTENT_DATE=01-FEB-2024:00:00:00 EXTENT_WRITTEN=3 EXTENT_REVISION=1 "
        "EXTENT_SIZE=3",
        "EXTENT_LOCATION=VOL002 EXTENT_LEVEL=R EXTENT_STATUS=(NEW) EXTENT_MF=none",
        "EXTENTS_DISPLAYED=1",
        "Total files displayed=2",
    };
    EXPECT_EQ(listing.lines, expected);
    EXPECT_EQ(listing.end, Complete);
    // No line of a regular listing is longer than 152 characters; the long-line fault further down
    // goes past this on purpose.
    for (const std::string& line : listing.lines)
        EXPECT_LE(line.size(), 152u) << line;

    // A file without a location lists no extent.
    const Listing plain = list(m_client, "SHOW FILE/FULL/EXTENT \"ACCT.LOG\"");
    // Seven lines of the file and the total: the two EXTENT lines and EXTENTS_DISPLAYED are left
    // out altogether when there is no extent.
    ASSERT_EQ(plain.lines.size(), 8u);
    EXPECT_EQ(plain.lines[6], "VSET= FSET= EXTENT_COUNT=0");
    EXPECT_EQ(plain.lines[7], "Total files displayed=1");
}

TEST_F(FileListingTest, SelectsByTheQualifiersAndEndsWith4910WithoutFiles)
{
    start(Files);
    struct Case
    {
        const char* command;
        size_t files;
    };
    // The site holds four versions under three names. "*" therefore finds 3, /VERS=* finds 4, and
    // /VERS=-1 finds 1, as PERF.2024.02 alone has a version before its newest. The VS2 case is
    // written in lower case and still matches, whereas "perf*" finds nothing: case counts in the
    // quoted name but not in keywords or in the volume set's value.
    const Case cases[] = {
        {"SHOW FILE/FULL/EXTENT \"*\"", 3},
        {"SHOW FILE/FULL/EXTENT/VERS=* \"*\"", 4},
        {"SHOW FILE/FULL/EXTENT/VERS=-1 \"*\"", 1},
        {"SHOW FILE/FULL/EXTENT/VERS=1 \"PERF%2024%0*\"", 2},
        {"show file/full/extent/vset=vs2 \"*\"", 1},
        {"SHOW FILE/FULL/EXTENT/FSET=FS* \"*\"", 2},
        {"SHOW FILE/FULL/EXTENT/VOLUME=VOL00* \"*\"", 2},
        {"SHOW FILE/FULL/EXTENT/LEVEL=R \"*\"", 1},
        {"SHOW FILE/FULL/EXTENT/GROUP=OTHER/PASSWORDS=PW/UNUSED=30 \"*\"", 1},
        {"SHOW FILE/FULL/EXTENT \"perf*\"", 0},
        {"SHOW FILE/FULL/EXTENT/GROUP=NOBODY \"*\"", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command);
        const Listing listing = list(m_client, test.command);
        // With nothing selected there is no total line of zero; the final message alone tells the
        // client, with its own status.
        if (test.files == 0) {
            EXPECT_TRUE(listing.lines.empty());
            EXPECT_EQ(listing.end, wire("2034|0000004910|0|1|0|No files found.|"));
            continue;
        }
        ASSERT_FALSE(listing.lines.empty());
        EXPECT_EQ(listing.lines.back(), "Total files displayed=" + std::to_string(test.files));
        // The files are counted by their first lines as well, since the total is a line of its own
        // that the server could get wrong independently, as the total fault shows.
        EXPECT_EQ(std::count_if(listing.lines.begin(), listing.lines.end(),
                                [](const std::string& line) { return line.starts_with("FILE=\""); }),
                  long(test.files));
        EXPECT_EQ(listing.end, Complete);
    }
    // The dialogs' listing with /XML is the command engine's; with no engine it is an unknown command.
    EXPECT_EQ(fieldsOf(list(m_client, "SHOW FILE/FULL/EXTENT/XML \"*\"").end).at(1), "0000017385");
    // A qualifier's bad value and an unknown qualifier share the status 17389, so the text is what
    // tells them apart.
    EXPECT_EQ(list(m_client, "SHOW FILE/FULL/EXTENT/VERS=X \"*\"").end,
              wire("2034|0000017389|0|1|0|Invalid version \"X\".|"));
    EXPECT_EQ(list(m_client, "SHOW FILE/FULL/EXTENT/COLOUR=RED \"*\"").end,
              wire("2034|0000017389|0|1|0|Invalid command: unknown qualifier /COLOUR|"));
}

TEST_F(FileListingTest, ListingFaultsChangeTheTotalAddALongLineOrEndWithAnError)
{
    // The knobs are further lines of the site text, so they are simply appended to the files. All
    // three act on the same listing.
    start(std::string(Files) + "listing-fault total 7\nlisting-fault long-line 200\n"
                               "listing-fault status 0x4030 Listing cut.\n");
    const Listing listing = list(m_client, "SHOW FILE/FULL/EXTENT/GROUP=SYSGRP \"PERF*\"");
    // The 21 lines of the two files and the total, plus the long line. It comes after the ten
    // lines of the first file, at index 10, and pushes the second file to index 11.
    ASSERT_EQ(listing.lines.size(), 22u);
    EXPECT_EQ(listing.lines[10].size(), 200u);
    EXPECT_EQ(listing.lines[11], "FILE=\"PERF.2024.02\" GROUP=SYSGRP VERSION=2 FID=2");
    // Two files are listed, yet the line says 7: the knob replaces the figure and not the files.
    EXPECT_EQ(listing.lines.back(), "Total files displayed=7");
    // 0x4030 is 16432. The error comes after the listing has been sent in full, so a client that
    // stops at the total would miss it.
    EXPECT_EQ(listing.end, wire("2034|0000016432|0|1|0|Listing cut.|"));
}

// The parser has three outcomes: no value for a line that is not the store's, an error for one
// that is but is badly written, and a command. The first two must stay apart, because a line that
// is not the store's belongs to someone else while a bad one needs its own answer.
TEST(FileCommandTest, ReadsTheLinesTheStoreServes)
{
    struct Case
    {
        const char* line;
        bool ours;
        const char* error; // empty: read
        const char* fileName;
        // Counts the qualifiers on both sides of the name, with those that are part of the verb.
        size_t qualifiers;
    };
    // In the first line a doubled quote stands for one, giving A"B, and PASS, GROU, LOCK, WAIT and
    // VER make 5. In the SHOW line FULL and EXTENT count as well, so VERS and LEVEL bring it to 4.
    // GETTER is not the store's, as the verb must be a whole word, but GET"A" is and is refused
    // for the absent blank.
    const Case cases[] = {
        {"GET \"A\"\"B\"/PASS=x/GROU=g:p/LOCK/WAIT/VER=-2", true, "", "A\"B", 5},
        {"get \"a b\"", true, "", "a b", 0},
        {"PUT/ASCI \"F\"/NEWP=:w:d/GROU=G::a:b/NOEDC/RETEN=FOREVER", true, "", "F", 5},
        {"SHOW FILE/FULL/EXTENT/VERS=3/LEVEL=F \"*\"", true, "", "*", 4},
        {"SHOW FILE \"x\" /XML", false, "", "", 0},
        {"SHOW FILE/FULL/EXTENT/XML \"x\"", false, "", "", 0},
        {"SHOW FILE/FULL \"x\"", false, "", "", 0},
        {"SHOW VSET *", false, "", "", 0},
        {"GETTER \"x\"", false, "", "", 0},
        {"GET A", true, "the file name must follow a blank, in double quotes", "", 0},
        {"GET\"A\"", true, "the file name must follow a blank", "", 0},
        {"GET \"A", true, "no closing quote", "", 0},
        {"GET \"\"", true, "1 to 56 characters", "", 0},
        {"GET \"A\"/FOO", true, "unknown qualifier /FOO", "", 0},
        {"GET \"A\"/LOCK=1", true, "/LOCK takes no value", "", 0},
        {"GET \"A\"/PASS", true, "/PASS needs a value", "", 0},
        {"GET \"A\"/PASS=a b", true, "must be written bare", "", 0},
        {"GET \"A\"/WAIT/WAIT", true, "given twice", "", 0},
        {"PUT \"A\"", true, "PUT needs /ASCI or /BINA", "", 0},
        {"PUT/ASCI/BINA \"A\"", true, "PUT needs /ASCI or /BINA", "", 0},
        {"PUT/LOCK \"A\"", true, "only /ASCI or /BINA before the file name", "", 0},
        {"PUT/BINA \"A\"/ASCI", true, "goes before the file name", "", 0},
        {"SHOW FILE/FULL/EXTENT \"A\"/VERS=1", true, "before the file name", "", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        const auto parsed = qnsim::parseFileCommand(test.line);
        // The outer value is checked first, since reading the inner result needs it to be there.
        ASSERT_EQ(parsed.has_value(), test.ours);
        if (!test.ours)
            continue;
        if (*test.error != '\0') {
            ASSERT_FALSE(*parsed);
            // A part of the text is enough, so the messages may say more than the table does.
            EXPECT_NE(parsed->error().text.find(test.error), std::string::npos) << parsed->error().text;
            continue;
        }
        ASSERT_TRUE(*parsed) << parsed->error().text;
        EXPECT_EQ(parsed->value().fileName, test.fileName);
        EXPECT_EQ(parsed->value().qualifiers.size(), test.qualifiers);
    }
    // The quoted name looks like a qualifier and must stay as it is. A group keeps its name up to
    // the first colon, so G::GW:GD becomes G:suppressed and the line still shows which group was
    // meant.
    EXPECT_EQ(qnsim::withoutSecrets("PUT/BINA \"/PASS=N\"/NEWP=R:W/PASS=:W:D/GROU=G::GW:GD/VSET=V"),
              "PUT/BINA \"/PASS=N\"/NEWP=suppressed/PASS=suppressed/GROU=G:suppressed/VSET=V");
    EXPECT_EQ(qnsim::withoutSecrets("SHOW FILE/FULL/EXTENT/GROUP=G/PASSWORDS=P \"X\""),
              "SHOW FILE/FULL/EXTENT/GROUP=G/PASSWORDS=suppressed \"X\"");
    // An empty value has nothing to hide and is left empty.
    EXPECT_EQ(qnsim::withoutSecrets("GET \"A\"/PASS="), "GET \"A\"/PASS=");
}

// The last argument tells whether case is ignored: a*c matches ABXC with true and not with false.
TEST(FileCommandTest, MasksMatchWithStarAndPercent)
{
    // A star may stand for nothing at all, so it also matches an empty text.
    EXPECT_TRUE(qnsim::matchesMask("*", "", false));
    EXPECT_TRUE(qnsim::matchesMask("PERF*", "PERF.2024", false));
    // The star has to reach past the first dot: stopping there would leave B.LOG against .LOG.
    EXPECT_TRUE(qnsim::matchesMask("*.LOG", "A.B.LOG", false));
    EXPECT_TRUE(qnsim::matchesMask("A%C", "ABC", false));
    EXPECT_TRUE(qnsim::matchesMask("a*c", "ABXC", true));
    EXPECT_FALSE(qnsim::matchesMask("a*c", "ABXC", false));
    // A percent sign needs exactly one character, and AC has none between its letters.
    EXPECT_FALSE(qnsim::matchesMask("A%C", "AC", false));
    // The mask must cover the whole text; the X left over makes it fail.
    EXPECT_FALSE(qnsim::matchesMask("*.LOG", "A.LOGX", false));
}

} // namespace
