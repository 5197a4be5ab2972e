// The site fixture: every directive read into the tables, the look-ups, and the line a bad directive is on.
#include "sim/qnsim/Site.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace std::chrono_literals;

namespace {

// Feeds fixture texts to the site parser and checks the tables it builds, without starting a
// server. Good fixtures are read back through the settings, accounts, commands, files and faults,
// partly by way of the look-up functions that apply matching rules. Bad fixtures must fail with an
// error whose code is the number of the offending line, while a file that cannot be opened gives
// an errno value in the same place. Two tests write a temporary file first, to cover records cut
// from a local file and a fixture loaded from disk.
constexpr const char* FullFixture = R"(# settings
level 219
version 12
ttno -1
listen-delay 250
signon-fault kill
refused-text Go away.
signoff-text Bye.
unknown-command 0x4101 What?
abort-status 17000
wrong-answer 0x4102 Wrong.

account oper secret SYS FS1 VS1 Hello operator.
account GUEST - - - -
delete A.FILE 0 Deleted.
delete * 0x4010 No such file.

command SHOW VSET * /XML
    line <vsets>
    line
    line   indented text  
    pace
    prompt Continue?
    expect Y
    prompt-secret Password:
    delay 20
    kill 0 Warning only.
    kill 1
    malformed
    overlong 800
    raw 2020\0a\tb\\\x41\0
    drop
    status 0x4005 Partly done.
end
command EMPTY
end
)";

TEST(SiteTest, ReadsEveryDirective)
{
    auto parsed = qnsim::parseSite(FullFixture);
    ASSERT_TRUE(parsed) << parsed.error().text;
    const qnsim::Site& site = *parsed;

    const qnsim::ServerSettings& settings = site.settings;
    EXPECT_EQ(settings.level, 219);
    EXPECT_EQ(settings.version, 12);
    EXPECT_EQ(settings.ttno, -1);
    EXPECT_EQ(settings.listenDelay, 250ms);
    EXPECT_EQ(settings.signOnFault, qnsim::SignOnFault::Kill);
    EXPECT_EQ(settings.refusedText, "Go away.");
    EXPECT_EQ(settings.signOffText, "Bye.");
    EXPECT_EQ(settings.unknownCommand.status, 0x4101);
    EXPECT_EQ(settings.unknownCommand.text, "What?");
    EXPECT_EQ(settings.aborted.status, 17000);
    // The directive gives only a number, which replaces the default text "Command aborted." with
    // an empty one instead of keeping it.
    EXPECT_EQ(settings.aborted.text, "");
    EXPECT_EQ(settings.wrongAnswer.text, "Wrong.");

    ASSERT_EQ(site.accounts.size(), 2u);
    // The fixture spells the account in lower case, so this covers the caseless look-up. Comparing
    // addresses shows that the result points into the site's own table, so it is valid only as
    // long as the site is.
    EXPECT_EQ(site.findAccount("OPER"), &site.accounts[0]);
    EXPECT_EQ(site.accounts[0].password, "secret");
    EXPECT_EQ(site.accounts[0].volumeSet, "VS1");
    EXPECT_EQ(site.accounts[0].text, "Hello operator.");
    // A dash stands for an empty column, for the password as well as for the group.
    EXPECT_EQ(site.accounts[1].password, "");
    EXPECT_EQ(site.accounts[1].group, "");
    EXPECT_EQ(site.findAccount("NOBODY"), nullptr);

    EXPECT_EQ(site.deleteAnswer("A.FILE").text, "Deleted.");
    EXPECT_EQ(site.deleteAnswer("a.file").status, 0x4010); // file names keep their case
    EXPECT_EQ(site.deleteAnswer("B").text, "No such file.");

    ASSERT_EQ(site.commands.size(), 2u);
    const qnsim::ScriptedCommand* command = site.findCommand("  Show Vset * /xml ");
    ASSERT_EQ(command, &site.commands[0]);
    // The status line is kept apart from the steps, as the command's end, and so does not appear
    // in the list below.
    EXPECT_EQ(command->end.status, 0x4005);
    EXPECT_EQ(command->end.text, "Partly done.");
    using K = qnsim::StepKind;
    // The flag is true for a secret prompt and for kill 1, and false for a plain prompt and for
    // kill 0.
    struct Expected
    {
        K kind;
        std::string text;
        bool flag = false;
    };
    // The length is given because construction from a plain literal would stop at the first NUL.
    // The eleven bytes are 2020, NUL, a, tab, b, backslash, A (written \x41 in the fixture) and a
    // final NUL.
    const std::string rawData("2020\0a\tb\\A\0", 11);
    // malformed and overlong have no step kind of their own: both are turned into raw blocks while
    // parsing. A line directive without text gives an empty line, and only the one blank after the
    // keyword is dropped, so further blanks belong to the text.
    const std::vector<Expected> expected = {
        {K::Line, "<vsets>"},
        {K::Line, ""},
        {K::Line, "  indented text  "},
        {K::Pace, ""},
        {K::Prompt, "Continue?"},
        {K::Expect, "Y"},
        {K::Prompt, "Password:", true},
        {K::Delay, ""},
        {K::Kill, "Warning only."},
        {K::Kill, "", true},
        {K::Raw, std::string("2050\0", 5)},
        {K::Raw, qnsim::overlongMessage(800)},
        {K::Raw, rawData},
        {K::Drop, ""},
    };
    // A fatal check, since the loop uses the same index for both lists.
    ASSERT_EQ(command->steps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(command->steps[i].kind, expected[i].kind);
        EXPECT_EQ(command->steps[i].text, expected[i].text);
        EXPECT_EQ(command->steps[i].flag, expected[i].flag);
    }
    EXPECT_EQ(command->steps[7].delay, 20ms);
    EXPECT_EQ(qnsim::overlongMessage(800).size(), 800u);
    EXPECT_TRUE(site.commands[1].steps.empty());
    // A command without a status line ends with status 0.
    EXPECT_EQ(site.commands[1].end.status, 0);
}

TEST(SiteTest, ReadsTheStoreItsFilesAndItsFaults)
{
    // Inside a raw string the compiler leaves backslashes alone, so the escapes in names, keys and
    // records reach the parser as written and are decoded there.
    constexpr const char* fixture = R"(store /tmp/some store
edc-type 2
frame-size 4096
data-host 127.0.0.1
vram-assign
file DATA.SEQ group=SYSGRP type=text date=01-FEB-2024:08:30:00
  record first\tline
  record
  records 2 12
end
file DATA.SEQ
end
file KEYED\x20FILE organization=KEYED key-length=4
  key K\x001 keyed record
  record no key
end
transfer-fault DATA.SEQ frame-number 3
transfer-fault * bad-check 0
transfer-fault * last-flag-after-check
transfer-fault * no-last-flag
transfer-fault * close-early 2
transfer-fault DATA.SEQ end-status 0x4020 Tape error.
transfer-fault X deassign-early 17000
listing-fault total 9
listing-fault long-line 200
listing-fault status 0x4030 Listing cut.
)";
    auto parsed = qnsim::parseSite(fixture);
    ASSERT_TRUE(parsed) << parsed.error().text;
    const qnsim::Site& site = *parsed;
    // The folder is the whole rest of the line, so it may contain blanks.
    EXPECT_EQ(site.settings.storeFolder, "/tmp/some store");
    EXPECT_EQ(site.settings.checkCode, qnsim::CheckCodeType::Plain);
    EXPECT_EQ(site.settings.frameSize, 4096u);
    EXPECT_EQ(site.settings.dataHost, "127.0.0.1");
    EXPECT_TRUE(site.settings.vramAssign);

    // The two DATA.SEQ blocks are kept as two separate versions, in fixture order, not merged into
    // one.
    ASSERT_EQ(site.files.size(), 3u);
    const qnsim::FileVersion& first = site.files[0];
    EXPECT_EQ(first.attributes.name, "DATA.SEQ");
    EXPECT_EQ(first.attributes.group, "SYSGRP");
    EXPECT_TRUE(first.attributes.text);
    EXPECT_EQ(first.attributes.created, "01-FEB-2024:08:30:00");
    ASSERT_EQ(first.records.size(), 4u);
    EXPECT_EQ(first.records[0].data, "first\tline");
    EXPECT_EQ(first.records[1].data, "");
    // Generated records are numbered by their place in the file. Two records were already there,
    // so the first generated one is number 3: eight digits and then letters up to the 12 bytes
    // asked for.
    EXPECT_EQ(first.records[2].data, "00000003ABCD");
    EXPECT_EQ(first.records[3].data, "00000004ABCD");
    // Eight digits leave room for 22 of the 30 bytes, which is A to V.
    EXPECT_EQ(qnsim::generatedRecord(12, 30), "00000012ABCDEFGHIJKLMNOPQRSTUV");
    // A length below eight cuts the number from the right, so 00000007 becomes 00000 and the 7 is
    // lost.
    EXPECT_EQ(qnsim::generatedRecord(7, 5), "00000");
    EXPECT_TRUE(site.files[1].records.empty());
    const qnsim::FileVersion& keyed = site.files[2];
    EXPECT_EQ(keyed.attributes.name, "KEYED FILE");
    EXPECT_TRUE(keyed.attributes.keyed());
    EXPECT_EQ(keyed.attributes.keyLength, 4);
    ASSERT_EQ(keyed.records.size(), 2u);
    // The parser's \x takes exactly two hex digits, so \x001 is a NUL followed by the character 1.
    // The C++ literal is split for a similar reason: \01 would be read as one octal escape.
    EXPECT_EQ(keyed.records[0].key, std::string("K\0"
                                                "1",
                                                3));
    EXPECT_EQ(keyed.records[0].data, "keyed record");
    // A keyed file may still hold a record without a key. It is then absent, not an empty string.
    EXPECT_FALSE(keyed.records[1].key);

    using K = qnsim::TransferFaultKind;
    // A look-up returns the faults for the exact name together with those for *, in fixture order:
    // two of its own and four general ones make 6.
    const auto faults = site.faultsOf("DATA.SEQ");
    ASSERT_EQ(faults.size(), 6u);
    EXPECT_EQ(faults[0].kind, K::FrameNumber);
    EXPECT_EQ(faults[0].frame, 3u);
    EXPECT_EQ(faults[1].kind, K::BadCheckCode);
    EXPECT_EQ(faults[1].frame, 0u);
    EXPECT_EQ(faults[2].kind, K::LastFlagAfterCheck);
    EXPECT_EQ(faults[3].kind, K::NoLastFlag);
    EXPECT_EQ(faults[4].kind, K::CloseEarly);
    EXPECT_EQ(faults[4].frame, 2u);
    EXPECT_EQ(faults[5].kind, K::EndStatus);
    EXPECT_EQ(faults[5].status.status, 0x4020);
    EXPECT_EQ(faults[5].status.text, "Tape error.");
    // X has the four general faults and then its own, which comes last because the fixture lists
    // it last.
    EXPECT_EQ(site.faultsOf("X").back().kind, K::DeassignEarly);
    EXPECT_EQ(site.faultsOf("OTHER").size(), 4u);

    EXPECT_EQ(site.listingFaults.total, 9);
    EXPECT_EQ(site.listingFaults.longLine, 200u);
    ASSERT_TRUE(site.listingFaults.end);
    EXPECT_EQ(site.listingFaults.end->text, "Listing cut.");
}

TEST(SiteTest, NamesTheLineOfABadDirective)
{
    struct Case
    {
        const char* fixture;
        int line;
    };
    const std::string longText(401, 'x');
    // The table keeps only a pointer into this string, so it must be declared before the table and
    // stay unchanged while the loop runs.
    const std::string longLine = "command X\nline " + longText + "\nend\n";
    // Several numeric cases sit just outside a range, such as 65536 for a status that has to fit
    // in 16 bits, or 383 and 31745 for the frame size. Others break an order or a context: expect
    // without a prompt directly before it, a step after status, key in a file that is not keyed,
    // or a command's step inside a file block.
    const Case cases[] = {
        {"level\n", 1},
        {"# fine\nlevel 2x\n", 2},
        {"listen-delay -1\n", 1},
        {"signon-fault sometimes\n", 1},
        {"unknown-command 65536 Too big.\n", 1},
        {"account TOOLONGACCOUNT PW - - -\n", 1},
        {"account OPER PW GROUPNAME9 - -\n", 1},
        {"account OPER PW - -\n", 1},
        {"delete\n", 1},
        {"frobnicate\n", 1},
        {"end\n", 1},
        {"command\n", 1},
        {"level 1\ncommand X\nline a\n", 2},
        {"command X\nfrobnicate\nend\n", 2},
        {"command X\nexpect Y\nend\n", 2},
        {"command X\nline a\nexpect Y\nend\n", 3},
        {"command X\nkill 2 no\nend\n", 2},
        {"command X\ndelay soon\nend\n", 2},
        {"command X\noverlong 5\nend\n", 2},
        {"command X\noverlong 65536\nend\n", 2},
        {"command X\nraw 2020\\q\nend\n", 2},
        {"command X\nraw 2020\\x4\nend\n", 2},
        {"command X\npace now\nend\n", 2},
        {"command X\nstatus 0\nline late\nend\n", 3},
        {longLine.c_str(), 2},
        {"store\n", 1},
        {"edc-type 3\n", 1},
        {"frame-size 383\n", 1},
        {"frame-size 31745\n", 1},
        {"data-host\n", 1},
        {"vram-assign now\n", 1},
        {"file\n", 1},
        {"file A group\nend\n", 1},
        {"file A name=B\nend\n", 1},
        {"file A level=Q\nend\n", 1},
        {"level 1\nfile A\nrecord x\n", 2},
        {"file A\nrecord bad\\q\nend\n", 2},
        {"file A\nrecords 3\nend\n", 2},
        {"file A\nrecords 2000 1000000\nend\n", 2},
        {"file A\ncontents /nonexistent/file\nend\n", 2},
        {"file A\ncontents\nend\n", 2},
        {"file A\ncontents /dev/null 0\nend\n", 2},
        {"file A\nkey K data\nend\n", 2},
        {"file A organization=KEYED\nkey\nend\n", 2},
        {"file A\nline x\nend\n", 2},
        {"transfer-fault\n", 1},
        {"transfer-fault A sometimes\n", 1},
        {"transfer-fault A frame-number 0\n", 1},
        {"transfer-fault A close-early\n", 1},
        {"transfer-fault A no-last-flag 2\n", 1},
        {"transfer-fault A end-status\n", 1},
        {"listing-fault\n", 1},
        {"listing-fault total -1\n", 1},
        {"listing-fault long-line 153\n", 1},
        {"listing-fault long-line 401\n", 1},
        {"listing-fault status 70000\n", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fixture);
        auto site = qnsim::parseSite(test.fixture);
        // Fatal, because a fixture that was wrongly accepted has no error to read below.
        ASSERT_FALSE(site);
        EXPECT_EQ(site.error().code, test.line) << site.error().text;
        EXPECT_EQ(site.error().text.rfind("line " + std::to_string(test.line) + ":", 0), 0u) << site.error().text;
    }
}

TEST(SiteTest, ContentsCutsALocalFileIntoRecords)
{
    const std::string path = testing::TempDir() + "site-contents.bin";
    std::string bytes;
    // The bytes run through all 256 values, NUL and both line-end characters included, so a reader
    // that works by lines or stops at a NUL would fail.
    for (int n = 0; n < 1000; ++n)
        bytes += char(n % 256);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the parser opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    auto site = qnsim::parseSite("file BIN type=binary\n  contents " + path + " 300\nend\nfile WHOLE\n  contents " +
                                 path + "\nend\n");
    ASSERT_TRUE(site) << site.error().text;
    ASSERT_EQ(site->files.size(), 2u);
    const auto& records = site->files[0].records;
    // Cutting 1000 bytes every 300 gives three full records and a last one of 100 bytes, which
    // starts at offset 900. Without a size, the second file takes the whole content as one record.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].data, bytes.substr(0, 300));
    EXPECT_EQ(records[3].data, bytes.substr(900));
    ASSERT_EQ(site->files[1].records.size(), 1u);
    EXPECT_EQ(site->files[1].records[0].data, bytes);
    std::remove(path.c_str());
}

TEST(SiteTest, LoadsAFileAndReportsAMissingOne)
{
    const std::string path = ::testing::TempDir() + "qnsim_site_test.fixture";
    {
        // The inner scope closes the file before it is loaded. The lines end in CR LF, so the
        // checks below also show that the CR becomes part of neither a command name nor a line's
        // text.
        std::ofstream file(path);
        file << "account OPER PW - - -\r\ncommand HELLO\r\n  line Hi\r\nend\r\n";
    }
    auto site = qnsim::loadSite(path);
    ASSERT_TRUE(site) << site.error().text;
    ASSERT_NE(site->findCommand("hello"), nullptr);
    EXPECT_EQ(site->findCommand("hello")->steps.at(0).text, "Hi");
    EXPECT_EQ(site->findAccount("oper")->password, "PW");
    std::remove(path.c_str());

    // The file has just been removed, so the same path is now the missing one. The error code is
    // ENOENT here and not a line number, so a caller cannot take it for a line without knowing
    // which step failed.
    auto missing = qnsim::loadSite(path);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
}

} // namespace
