/*
 * Runs configuration lines through parseConfigLine and checks the error count, the text written to
 * standard error and the ClientConfig fields that result. Nearly all calls go through the parse
 * helper, which captures standard error around one line. The table test gives each line a fresh
 * configuration, while the tests of entries and passwords carry one configuration from call to
 * call, so the order of their lines matters. Keyword matching and password masking are also called
 * directly at the end.
 */
#include "qn/ConfigParser.h"

#include "qn/ClientConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace qn;

namespace {

// The outcome of one parsed line. The changed settings are not here, since they stay in the
// caller's ClientConfig.
struct Parsed
{
    int errors = 0;
    std::string diagnostics;
};

// Adds the line to whatever config already holds, so repeated calls with one object act like
// successive lines of a configuration file.
Parsed parse(ClientConfig& config, std::string_view line)
{
    // Google Test allows one stderr capture at a time, so it must be ended by GetCapturedStderr
    // before the next call to this helper.
    testing::internal::CaptureStderr();
    Parsed parsed;
    parsed.errors = parseConfigLine(config, line);
    parsed.diagnostics = testing::internal::GetCapturedStderr();
    return parsed;
}

// A row of the table: a line parsed on its own, and what it must give. The check may be null where
// the error count and message say enough.
struct Case
{
    const char* line;
    int errors;
    const char* message; // the specific message, or empty
    std::function<bool(const ClientConfig&)> check;
};

} // namespace

// Derived values to know when adding rows: 32K is 32 * 1024 = 32768, and the file size factor is
// held in tenths, so 2.5 becomes 25 and 2.55 is rounded to 26. Unquoted text is upper-cased, while
// quoted text keeps its case and a doubled quote inside it stands for one. A rejected value leaves
// the setting at its default, as MAX_SESSIONS=0 leaves 64.
TEST(ConfigParser, ValuesAndTheirErrors)
{
    ::unsetenv("QN_TEST_UNSET");
    ::setenv("QN_TEST_PATH", "/some/Path", 1);
    // One character over the limit of 64. The table keeps just the pointer from c_str(), so the
    // string needs a name and must outlive the rows; a temporary would leave that pointer
    // dangling.
    static const std::string longHostId = "THIS_HOST_ID=" + std::string(65, 'h');
    const Case cases[] = {
        // Main paths.
        {"MOD=DEBUG", 0, "", [](auto& c) { return c.testMode == 1 && c.debugMode == 1; }},
        {"mode = test", 0, "", [](auto& c) { return c.testMode == 1 && c.debugMode == 0; }},
        {"NET_MAX_BLOCKSIZE=32K", 0, "", [](auto& c) { return c.netMaxBlockSize == 32768; }},
        {"FILESIZE_FACTOR=2.5", 0, "", [](auto& c) { return c.fileSizeFactor == 25; }},
        {"FILESIZE_FACTOR=2.55", 0, "", [](auto& c) { return c.fileSizeFactor == 26; }},
        {"MODE=TEST, MAX_SESSIONS=5; SIGNON_RETRY_COUNT=7", 0, "",
         [](auto& c) { return c.testMode == 1 && c.maxSessions == 5 && c.signonRetryCount == 7; }},
        {"MODE=TEST ! MODE=DEBUG", 0, "", [](auto& c) { return c.debugMode == 0; }},
        {"MODE=TEST | MODE=DEBUG", 0, "", [](auto& c) { return c.debugMode == 0; }},
        {"TRACE_FILE_NAME=\"My \"\"File\"\"\"", 0, "", [](auto& c) { return c.traceFileName == "My \"File\""; }},
        {"trace_file_name=lower", 0, "", [](auto& c) { return c.traceFileName == "LOWER"; }},
        {"CONFIG_FILENAME=QN_TEST_UNSET/translate", 0, "", [](auto& c) { return c.configFileName.empty(); }},
        {"CONFIG_FILENAME=qn_test_path/TRANSLATE", 0, "", [](auto& c) { return c.configFileName == "/some/Path"; }},
        {"FILE_SYSTEM_TYPE=TAR", 0, "", [](auto& c) { return c.fileSystemType == 1; }},
        {"FILE_SYSTEM_TYPE=BSTREAM", 0, "", [](auto& c) { return c.fileSystemType == 'C'; }},
        {"NET_DEVICE=anything", 0, "", nullptr},
        // Numbers.
        {"MAX_SESSIONS=0", 1, "XIC102I Value 0 Outside Valid Range (minimum=1, maximum=10000)\n",
         [](auto& c) { return c.maxSessions == 64; }},
        {"MAX_SESSIONS=2.5", 1, "XIC101I Decimal Point not allowed in Value\n", nullptr},
        {"MAX_SESSIONS=12X", 1, "XIC099I Value 12X is Not Numeric\n", nullptr},
        {"MAX_SESSIONS=", 1, "XIC099I Value  is Not Numeric\n", nullptr},
        {"MAX_SESSIONS=99999999999", 1, "XIC100I Too many significant digits in value 99999999999\n", nullptr},
        {"NET_MAX_BLOCKSIZE=2097152K", 1, "XIC100I Too many significant digits in value 2097152K\n", nullptr},
        {"FILESIZE_FACTOR=0.5", 1, "XIC087I Value .5 Outside Valid Range (minimum=1.0, maximum=3276)\n",
         [](auto& c) { return c.fileSizeFactor == 25; }},
        {"FILESIZE_FACTOR=3277", 1, "XIC102I Value 3277 Outside Valid Range (minimum=1, maximum=3276)\n", nullptr},
        // Keywords.
        {"BOGUS=1", 1, "XIC083I BOGUS is not a valid Keyword\n", nullptr},
        {"MAX=1", 1, "XIC082I MAX Keyword is Ambiguous\n", nullptr},
        {"NET_DEV=1", 1, "XIC082I NET_DEV Keyword is Ambiguous\n", nullptr},
        {"MODE DEBUG", 1, "XIC081I Keyword Not Terminated by =, rest of record not scanned\n", nullptr},
        {"ROUTE_CODE=1", 1, "XIC114I Keyword (ROUTE_CODE) is Not Supported for This System\n", nullptr},
        {"CRC_IMPLEMENTATION=1", 1, "XIC114I Keyword (CRC_IMPLEMENTATION) is Not Supported for This System\n", nullptr},
        // Enumerations.
        {"MODE=FAST", 1, "XIC086I Value (FAST) is not TEST, PRODUCTION, or DEBUG\n", nullptr},
        {"FILE_SYSTEM_TYPE=RMS", 1, "XIC115I Value (RMS) is Not Supported for This System\n", nullptr},
        {"FILE_SYSTEM_TYPE=XYZ", 1, "XIC088I Value (XYZ) is not ASCII, BINARY, DF_DSS, FDR, NATIVE, RMS, or TAR\n",
         nullptr},
        // Qualifiers and parentheses.
        {"CONFIG_FILENAME=/TRANSLATE", 1, "XIC112I Qualifier Not Preceeded by a Value\n", nullptr},
        {"CONFIG_FILENAME=A/", 1, "XIC103I No Qualifier specified following /\n", nullptr},
        {"CONFIG_FILENAME=A/FOO", 1, "XIC109I /FOO is an Invalid Qualifier (not /TRANSLATE)\n", nullptr},
        {"ROUTE_CODE=(1,2)", 1, "XIC114I Keyword (ROUTE_CODE) is Not Supported for This System\n", nullptr},
        {"SMF_SUBTYPES=(1 2", 1, "XIC084I Invalid use of parenthesis\n", nullptr},
        {"MODE=(TEST)", 1, "XIC084I Invalid use of parenthesis\n", [](auto& c) { return c.testMode == 0; }},
        {"MODE=TEST)", 1, "XIC084I Invalid use of parenthesis\n", [](auto& c) { return c.testMode == 1; }},
        // Texts.
        {longHostId.c_str(), 1,
         "XIC098I Length of HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH Exceeds Maximum (64)\n",
         [](auto& c) { return c.thisHostId == "DEFAULT"; }},
    };
    for (const Case& c : cases) {
        // A new configuration for each row keeps a setting made by one line from satisfying or
        // disturbing the check of another.
        ClientConfig config;
        const Parsed parsed = parse(config, c.line);
        EXPECT_EQ(parsed.errors, c.errors) << c.line << "\n" << parsed.diagnostics;
        if (*c.message != '\0') {
            // Specific messages are indented by five spaces. They come after the heading, the
            // input record and the unscanned text, which is why the end of the output is compared
            // and not the whole.
            const std::string expected = std::string("     ") + c.message;
            EXPECT_TRUE(parsed.diagnostics.ends_with(expected)) << c.line << "\n" << parsed.diagnostics;
        }
        // A row with nullptr gives an empty std::function, and calling that would throw.
        if (c.check) {
            EXPECT_TRUE(c.check(config)) << c.line;
        }
    }
    ::unsetenv("QN_TEST_PATH");
}

// One configuration runs through the whole test, and each step builds on the entries left by the
// steps before it. Moving a line changes the counts expected further down.
TEST(ConfigParser, EntriesNeedTheirQnNameAndAreSetOnce)
{
    ClientConfig config;
    // No QN_NAME has been given yet, so the host ID has no entry to go to.
    EXPECT_EQ(parse(config, "QN_HOSTID=host").errors, 1);
    EXPECT_EQ(
        parse(config, "QN_NAME=sim QN_HOSTID=127.0.0.1 QN_LINKNAME=1200 QN_NETTYPE=TCP qn_oper_start=if_used").errors,
        0);
    // Stops the test if the entry is not there, because the checks below read it.
    ASSERT_EQ(config.entryCount, 1);
    const QnEntry& sim = config.entries[0];
    EXPECT_EQ(sim.name, "SIM") << "the first QN_NAME replaces the default entry";
    EXPECT_EQ(sim.hostId, "127.0.0.1");
    EXPECT_EQ(sim.linkName, "1200");
    EXPECT_EQ(sim.networkType, 'T');
    EXPECT_EQ(sim.operStart, 'I');

    // SIM already has a host ID. A second one without a new QN_NAME is an error, and the first
    // value stays.
    const Parsed second = parse(config, "QN_HOSTID=other");
    EXPECT_EQ(second.errors, 1);
    EXPECT_TRUE(second.diagnostics.ends_with("     XIC096I QN ID entry does not have preceeding QN_NAME\n"));
    EXPECT_EQ(config.entries[0].hostId, "127.0.0.1");
    EXPECT_EQ(parse(config, "NETWORK_TYPE=NETEX").errors, 1) << "the network type is set already";

    EXPECT_EQ(parse(config, "QN_NAME=SIM").errors, 1) << "already defined";
    EXPECT_EQ(parse(config, "QN_NAME=TOOLONG").errors, 1);
    // B is found incomplete when the next QN_NAME closes it. C is opened all the same, so this
    // line gives a single error.
    const Parsed incomplete = parse(config, "QN_NAME=B QN_HOSTID=h QN_NAME=C");
    EXPECT_EQ(incomplete.errors, 1) << "B has no link name";
    EXPECT_NE(incomplete.diagnostics.find("XIC080I QN entry (B) is incomplete\n"), std::string::npos);
    // SIM, B and C. The duplicate SIM and the name that was too long added no entry.
    EXPECT_EQ(config.entryCount, 3);
    EXPECT_EQ(config.entries[1].networkType, 'T') << "finishing an entry fills its network type";
    const Parsed badType = parse(config, "QN_NETTYPE=FOO");
    EXPECT_TRUE(badType.diagnostics.ends_with("     XIC097I Value (FOO) is not a valid network type\n"));
    const Parsed badStart = parse(config, "QN_OPER_START=SOMETIMES");
    EXPECT_TRUE(
        badStart.diagnostics.ends_with("     XIC129I Value (SOMETIMES) is not AUTOMATIC, IF_USED, or MANUAL\n"));

    // Three entries exist, so counting from 3 adds one per pass until the table is full. Results
    // are ignored here, as C was left without a host ID and link name.
    for (int number = 3; number < MaxQnEntries; ++number)
        parse(config, "QN_NAME=Q" + std::to_string(number) + " QN_HOSTID=h QN_LINKNAME=1");
    EXPECT_EQ(config.entryCount, MaxQnEntries);
    const Parsed tooMany = parse(config, "QN_NAME=LAST");
    EXPECT_TRUE(tooMany.diagnostics.ends_with("     XIC094I The maximum number of QN_NAMEs has been exceeded\n"));
}

// Compares the complete output, so a change of wording, spacing or order in the diagnostics shows
// up here.
TEST(ConfigParser, DiagnosticsShowTheRecordAndWhatWasNotScanned)
{
    ClientConfig config;
    // Scanning goes on after the bad value, so one line reports both errors, each with its own
    // heading and copy of the record.
    const Parsed parsed = parse(config, "MODE=FAST BOGUS=1");
    EXPECT_EQ(parsed.errors, 2);
    // Unscanned text is padded to stand under its place in the record. BOGUS=1 starts at offset
    // 10, after "MODE=FAST ", and the lone 1 at offset 16, because an unknown keyword is reported
    // before its value is read.
    EXPECT_EQ(parsed.diagnostics, "\n***  XIC090I Error During Configuration File Processing\n\n"
                                  "     XIC091I Input Record:   MODE=FAST BOGUS=1\n"
                                  "     XIC092I Unscanned text:           BOGUS=1\n"
                                  "     XIC093I Error in Value supplied for Keyword MODE\n"
                                  "     XIC086I Value (FAST) is not TEST, PRODUCTION, or DEBUG\n"
                                  "\n***  XIC090I Error During Configuration File Processing\n\n"
                                  "     XIC091I Input Record:   MODE=FAST BOGUS=1\n"
                                  "     XIC092I Unscanned text:                 1\n"
                                  "     XIC083I BOGUS is not a valid Keyword\n");
}

TEST(ConfigParser, DiagnosticsNeverShowAPassword)
{
    ClientConfig config;
    // Opens an entry for the passwords to belong to.
    parse(config, "QN_NAME=A");
    // The shortened keyword must be masked like the full one, and a quoted value with a space in
    // it must be masked as a whole.
    const Parsed parsed = parse(config, "QN_OPER_PASSWORD=Secret1 QN_OPER_P=\"Quoted Secret\" MODE=BAD");
    EXPECT_EQ(parsed.errors, 2) << parsed.diagnostics;
    // Leaving out the first letter finds both "Secret1" and "Quoted Secret"; the next check looks
    // for the upper-cased form.
    EXPECT_EQ(parsed.diagnostics.find("ecret"), std::string::npos) << parsed.diagnostics;
    EXPECT_EQ(parsed.diagnostics.find("ECRET"), std::string::npos) << parsed.diagnostics;
    EXPECT_NE(parsed.diagnostics.find("XIC091I Input Record:   QN_OPER_PASSWORD=******** QN_OPER_P=******** "
                                      "MODE=BAD\n"),
              std::string::npos)
        << parsed.diagnostics;
    // The first password is stored in upper case, and the second did not replace it.
    EXPECT_EQ(config.entries[0].operPassword, "SECRET1");

    // 33 characters, one over the limit. The searches below need three letters, since "Processing"
    // and PASSWORD contain a double s themselves.
    const Parsed tooLong = parse(config, "QN_NAME=B QN_OPER_PASSWORD=" + std::string(33, 's') + " MODE=X");
    EXPECT_EQ(tooLong.diagnostics.find("sss"), std::string::npos) << tooLong.diagnostics;
    EXPECT_EQ(tooLong.diagnostics.find("SSS"), std::string::npos) << tooLong.diagnostics;
    EXPECT_NE(tooLong.diagnostics.find("XIC098I Length of ******** Exceeds Maximum (32)"), std::string::npos);
    // In the masked record MODE=X starts at offset 10 + 17 + 8 + 1 = 36, and one space follows the
    // colon, giving 37. Counting the real password instead would give 62 and reveal its length.
    EXPECT_NE(tooLong.diagnostics.find("XIC092I Unscanned text:" + std::string(37, ' ') + "MODE=X"), std::string::npos)
        << "the unscanned text stays aligned with the masked record\n"
        << tooLong.diagnostics;
}

// An empty result means that no single keyword could be chosen.
TEST(ConfigParser, KeywordsMatchByUniquePrefix)
{
    EXPECT_EQ(matchConfigKeyword("MOD"), "MODE");
    EXPECT_EQ(matchConfigKeyword("QN_NETT"), "QN_NETTYPE");
    EXPECT_EQ(matchConfigKeyword("NET_DEVICE"), "NET_DEVICE") << "an exact match wins over a longer keyword";
    EXPECT_EQ(matchConfigKeyword("QN_NET"), "");
    EXPECT_EQ(matchConfigKeyword(""), "");
    // The mask takes in the qualifier after the password and stops at the comma, so later settings
    // stay readable.
    EXPECT_EQ(maskedConfigLine("QN_OPER_PASSWORD=abc/TRANSLATE, MODE=TEST"), "QN_OPER_PASSWORD=********, MODE=TEST");
}
