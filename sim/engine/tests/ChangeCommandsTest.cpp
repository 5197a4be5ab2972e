// CREATE, SET, REMOVE, LOCK, UNLOCK, DELETE, SCHEDULE and device changes applied to the sample site, read back
// with SHOW, and the error lines of the cases the dialogs handle.
#include "EngineTestSupport.h"

namespace qnsim::testing {
namespace {

// One row of the parameterized test: change is run first, then show, and the reply to show is
// compared with expected. The members point at string literals, so the plain pointers stay valid
// for the whole run.
struct ChangeCase
{
    // Becomes the last part of the gtest name, so it must be unique among the rows and hold just
    // letters, digits and underscores.
    const char* name;
    const char* change;
    // Matched as a substring. "Event ID 3" therefore also pins the number given to the new event,
    // since the sample site starts with two events.
    const char* marker; //!< a text the reply must hold
    const char* show;
    // Element name looked for directly below the XML root. The show command must name a single
    // object, because one record has to come back, no more and no fewer.
    const char* element;
    // Values are compared as text, and fields left out of the list are not checked. A missing
    // element reads as an empty string, so {"STATE", ""} passes both for an empty STATE and for
    // none at all.
    std::vector<std::pair<const char*, const char*>> expected; //!< fields of the single record shown
};

// SampleSiteTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base. Gtest builds a new fixture for
// each row, so each starts on the untouched sample site. That is why the two schedule rows can
// both expect event 3, whatever order they run in.
class ChangeCommands : public SampleSiteTest, public ::testing::WithParamInterface<ChangeCase>
{
};

// Runs the change, checks its reply, then reads the object back through a second command in the
// same session. A change that is reported but not stored fails in the second half, and one stored
// without its marker fails in the first.
TEST_P(ChangeCommands, AppliesAndShowsTheChange)
{
    const ChangeCase& c = GetParam();
    CommandReply reply = run(c.change);
    std::string shown = replyText(reply);
    EXPECT_EQ(reply.status, 0) << shown;
    // Refusals begin with "%QN-", so a percent sign anywhere in the reply counts as an error line,
    // even when the status is 0. A row whose successful reply holds a percent sign would not fit
    // this test.
    EXPECT_EQ(shown.find('%'), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.marker), std::string::npos) << shown;
    // If show is refused, its reply is not XML: replyDocument records a failure carrying the text,
    // and the record count below then stops the test.
    auto document = replyDocument(run(c.show));
    auto found = records(*document, c.element);
    // Must be an ASSERT: the loop below calls found.front(), which is undefined on an empty
    // vector.
    ASSERT_EQ(found.size(), 1u) << c.show;
    for (const auto& [name, value] : c.expected)
        EXPECT_EQ(field(found.front(), name), value) << name;
}

// Sizes read back in units of 1024 bytes: /SIZE=10M gives 10240, a bare 2048 gives 2, and
// 1,048,576K loses its commas. Abbreviated privileges come back in full and in the engine's order,
// so (SHOW,CONS,ANYG) gives (ANYGROUP,SHOW,CONSOLE); rights are reordered too, D:R giving R::D.
// The DATA rows agree with each other: 1500000 with 1100000 free leaves 400000 in use, which is
// the size left after /RELEASE. The times of 14:30:00 are the fixed clock set by sampleSite().
INSTANTIATE_TEST_SUITE_P(
    Sample, ChangeCommands,
    ::testing::Values(
        ChangeCase{"createAccount",
                   "CREATE ACCOUNT NEWBIE /REPORT SECRET1 /GROUP=USERS /RIGHTS=R:W: /VSET=PRIMARY1 /FSET=DATA "
                   "/PRIV=(SHOW,CONS,ANYG)",
                   "Created",
                   "SHOW ACCOUNT NEWBIE /FULL /XML",
                   "ACCTINFO",
                   {{"ACCOUNT", "NEWBIE"},
                    {"STATUS", "ENABLED"},
                    {"GROUP", "USERS"},
                    {"RIGHTS", "R:W:"},
                    {"VSET", "PRIMARY1"},
                    {"FSET", "DATA"},
                    {"PRIVILEGE", "(ANYGROUP,SHOW,CONSOLE)"},
                    {"LASTACCESS", "none"}}},
        ChangeCase{"createAccountCopy",
                   "CREATE ACCOUNT COPYCAT /REPORT /COPY=OPER /DISABLED /PRIV=(NOEVERY,NOALLPRIV)",
                   "Created",
                   "SHOW ACCOUNT COPYCAT /FULL /XML",
                   "ACCTINFO",
                   {{"STATUS", "DISABLED"}, {"GROUP", "USERS"}, {"RIGHTS", "R:W:"}, {"PRIVILEGE", "NONE"}}},
        ChangeCase{"createGroup",
                   "CREATE GROUP G1 /REPORT /PERF_BUF=2M",
                   "Created",
                   "SHOW GROUP G1 /PERF_BUF /XML",
                   "GROUPINFO",
                   {{"GROUP", "G1"}, {"PB_MINIMUM", "2M"}, {"PB_CURRENT", "0"}}},
        ChangeCase{"createVset",
                   "CREATE VSET NEWV /REPORT /DIRECTORY=BACKUP /SIZE=1,048,576K /MEDIA=TFA /LIBRARY=L00 /HOLD "
                   "/MEMO=\"new & shiny\"",
                   "Created",
                   "SHOW VSET NEWV /FULL /XML",
                   "VSETINFO",
                   {{"DIRECTORY", "BACKUP"},
                    {"SIZE", "1048576"},
                    {"GENERAL_FREE", "1048576"},
                    {"HOLD", "HOLD"},
                    {"MEMO", "new & shiny"},
                    {"LIBRARY", "L00"},
                    {"CREATED", "05-DEC-2026 14:30:00"},
                    {"ARCVSET", "none"}}},
        ChangeCase{"createFset",
                   "CREATE FSET F1 /REPORT /VSET=PRIMARY1 /NONCONTIGUOUS /SIZE=10M /UPDATE=20 /AUTO_STAGE "
                   "/RETENTION=FOREVER /RPL_CLASS=silver",
                   "Created",
                   "SHOW FSET F1 /VSET=PRIMARY1 /FULL /XML",
                   "FSETINFO",
                   {{"SIZE", "10240"},
                    {"UPDATE_PERCENT", "20"},
                    {"STATE", "AUTO_STAGE"},
                    {"RETENTION", "FOREVER"},
                    {"RPL_CLASS", "SILVER"},
                    {"DIRECTORY", "PRIMARY"},
                    {"LIMIT", "0"}}},
        ChangeCase{"createContiguousFset",
                   "CREATE FSET F2 /REPORT /VSET=BACKUP1 /SIZE=2048",
                   "Created",
                   "SHOW FSET F2 /VSET=BACKUP1 /FULL /XML",
                   "FSETINFO",
                   {{"SIZE", "2"}, {"STATE", "CONTIGUOUS"}, {"DIRECTORY", "BACKUP"}, {"RETENTION", "DEFAULT"}}},
        ChangeCase{"schedule",
                   "SCHEDULE /REPORT /START=06-dec-2026:14:31:00 /SCHEDULE=DAILY:7 !NEWLOG /ADMINISTRATION /USER",
                   "Event ID 3",
                   "SHOW SCHEDULE 3 /XML",
                   "SCHEDINFO",
                   {{"START", "06-DEC-2026 14:31:00"},
                    {"ACCOUNT", "ADMIN"},
                    {"SCHEDULE", "DAILY:7"},
                    {"COMMAND", "NEWLOG /ADMINISTRATION /USER"}}},
        ChangeCase{"scheduleOnce",
                   "SCHEDULE /REPORT /START=06-DEC-2026:00:00:00 !UP DEVICE L00D02",
                   "Created",
                   "SHOW SCHEDULE 3 /XML",
                   "SCHEDINFO",
                   {{"SCHEDULE", "NONE"}, {"COMMAND", "UP DEVICE L00D02"}}},
        ChangeCase{"setAccount",
                   "SET ACCOUNT OPER /REPORT /DISABLED /NOGROUP /PRIVILEGE=(NOEVERY,NOALLP,SHOW)",
                   "Updated",
                   "SHOW ACCOUNT OPER /FULL /XML",
                   "ACCTINFO",
                   {{"STATUS", "DISABLED"}, {"GROUP", "none"}, {"PRIVILEGE", "(SHOW)"}}},
        ChangeCase{"setOwnAccount",
                   "SET ACCOUNT /REPORT /NOVSET /NOFSET /RIGHTS=D:R",
                   "Updated",
                   "SHOW ACCOUNT ADMIN /FULL /XML",
                   "ACCTINFO",
                   {{"VSET", "none"}, {"FSET", "none"}, {"RIGHTS", "R::D"}}},
        ChangeCase{"setGroup",
                   "SET GROUP SQLDATA /REPORT /PERF_BUF=0",
                   "Updated",
                   "SHOW GROUP SQLDATA /XML",
                   "GROUPINFO",
                   {{"PB_MINIMUM", "0"}}},
        ChangeCase{"setVsetHold",
                   "SET VSET ARCHIVE1 /REPORT /NOHOLD",
                   "Updated",
                   "SHOW VSET ARCHIVE1 /FULL /XML",
                   "VSETINFO",
                   {{"HOLD", "NOHOLD"}, {"MODIFIED", "05-DEC-2026 14:30:00"}}},
        ChangeCase{"setVsetArchive",
                   "SET VSET PRIMARY1 /REPORT /NOARCVSET",
                   "Updated",
                   "SHOW VSET PRIMARY1 /FULL /XML",
                   "VSETINFO",
                   {{"ARCVSET", "none"}, {"ARCFSET", "ARFS"}}},
        ChangeCase{"setVsetLimit",
                   "SET VSET BACKUP1 /REPORT /LIMIT=1,048,576K",
                   "Updated",
                   "SHOW VSET BACKUP1 /FULL /XML",
                   "VSETINFO",
                   {{"LIMIT", "1048576"}}},
        ChangeCase{"setFsetSize",
                   "SET FSET DATA /VSET=PRIMARY1 /REPORT /SIZE=1500000K",
                   "Updated",
                   "SHOW FSET DATA /VSET=PRIMARY1 /FULL /XML",
                   "FSETINFO",
                   {{"SIZE", "1500000"}, {"GENERAL_FREE", "1100000"}}},
        ChangeCase{"setFsetUpdate",
                   "SET FSET DATA /VSET=PRIMARY1 /REPORT /UPDATE=30",
                   "Updated",
                   "SHOW FSET DATA /VSET=PRIMARY1 /FULL /XML",
                   "FSETINFO",
                   {{"UPDATE_PERCENT", "30"}}},
        ChangeCase{"setFsetStaging",
                   "SET FSET DATA /VSET=PRIMARY1 /REPORT /NOAUTO_STAGE",
                   "Updated",
                   "SHOW FSET DATA /VSET=PRIMARY1 /FULL /XML",
                   "FSETINFO",
                   {{"STATE", ""}}},
        ChangeCase{"releaseFset",
                   "SET FSET DATA /VSET=PRIMARY1 /RELEASE /REPORT",
                   "Updated",
                   "SHOW FSET DATA /VSET=PRIMARY1 /FULL /XML",
                   "FSETINFO",
                   {{"SIZE", "400000"}, {"GENERAL_FREE", "0"}}},
        ChangeCase{"setVolumeMemo",
                   "SET VOL MIA\"001\":A /REPORT /MEMO=\"swept\" /VSET=PRIMARY1",
                   "Updated",
                   "SHOW VOLUME MIA001:A /FULL /XML",
                   "VOLINFO",
                   {{"MEMO", "swept"}}},
        ChangeCase{"cleanVolume",
                   "SET VOL TFA\"001\":A /REPORT /CLEANED",
                   "Updated",
                   "SHOW VOLUME TFA001:A /FULL /XML",
                   "VOLINFO",
                   {{"STATE", "ACTIVE,CATALOGED"}, {"STATE_CHANGED", "05-DEC-2026 14:30:00"}}},
        ChangeCase{"unlockVolume",
                   "SET VOL OEB\"001\":A /REPORT /UNWRITELOCK",
                   "Updated",
                   "SHOW VOLUME OEB001:A /FULL /XML",
                   "VOLINFO",
                   {{"STATE", "CATALOGED"}}},
        ChangeCase{"setFile",
                   "SET FILE \"payroll/2026/jan.dat\" /GROUP=USERS /REPORT/VERSION=0 /ATF=1 /NOBACKUP",
                   "Updated",
                   "SHOW FILE \"payroll/2026/jan.dat\" /FULL /GROUP=USERS /XML",
                   "FILEINFO",
                   {{"ATF", "1"}, {"DESCRIPTOR", "(ARCHIVED,NOBACKUP)"}, {"RETENTION", "FOREVER"}}},
        ChangeCase{"setOlderFile",
                   "SET FILE \"payroll/2026/jan.dat\" /GROUP=USERS /REPORT/VERSION=-1 /BACKUP /RETENTION=90",
                   "Updated",
                   "SHOW FILE \"payroll/2026/jan.dat\" /FULL /GROUP=USERS /VERS=-1 /XML",
                   "FILEINFO",
                   {{"DESCRIPTOR", "()"}, {"RETENTION", "90"}}},
        ChangeCase{"deviceReadWrite",
                   "SET DEVICE L00D02 /NOREAD_ONLY /REPORT",
                   "Updated",
                   "SHOW DEV L00D02 /FULL /XML",
                   "DEVINFO",
                   {{"MODE", ""}}},
        ChangeCase{
            "deviceUp", "UP DEVICE L00D02 /REPORT", "Updated", "SHOW DEV L00D02 /XML", "DEVINFO", {{"STATUS", "UP"}}},
        ChangeCase{
            "deviceDown", "DOWN DEVICE L00 /REPORT", "Updated", "SHOW DEV L00 /XML", "DEVINFO", {{"STATUS", "DOWN"}}},
        ChangeCase{"lockFile",
                   "LOCK \"payroll/2026/jan.dat\" /VERSION=0 /REPORT /GROUP=USERS",
                   "Locked",
                   "SHOW LOCKS 12.* /XML",
                   "LOCKINFO",
                   {{"FID", "12.2"}, {"FILE", "payroll/2026/jan.dat"}, {"GROUP", "USERS"}, {"ACCOUNT_ID", "ADMIN"}}},
        ChangeCase{"setSystem",
                   "SET SYSTEM SITE_ID QVS02 /REPORT",
                   "Updated",
                   "SHOW SYSTEM SITE_ID /XML",
                   "SYSINFO",
                   {{"SYSVAL", "QVS02"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the refused commands one after another in one session, which works because none of them may
// change anything. The model comparison at the end checks just that, so a command that succeeds
// must not be added to this table.
TEST_F(SampleSiteTest, ErrorLinesOfRefusedCommands)
{
    struct Case
    {
        const char* line;
        // Searched for anywhere in the reply. Rows with "-E-" also pin the severity, others just
        // the code, and "Item not specified" matches the message text instead of a code.
        const char* code;
    };
    // Several rows sit on a limit or show how names are matched. "users" collides with USERS, so
    // group names ignore case. MIA001:A exists in PRIMARY1, yet naming BACKUP1 with it gives the
    // same code as an unknown volume. DATA has 400000K in use, so /SIZE=1000K falls below what is
    // allocated, while 3000000K goes over the limit. The start at 14:29:59 is one second before
    // the site's clock of 14:30:00.
    const Case cases[] = {
        {"CREATE ACCOUNT OPER /REPORT", "-E-XAMDUP"},
        {"CREATE GROUP users /REPORT", "-E-DUPNAME"},
        {"CREATE VSET PRIMARY1 /REPORT", "-E-DUPNAME"},
        {"CREATE FSET DATA /VSET=PRIMARY1 /REPORT", "-E-DUPNAME"},
        {"CREATE FSET X /VSET=NOVSET /REPORT", "XTNOFIND"},
        {"CREATE ACCOUNT NEW2 /REPORT /GROUP=NOGROUP", "XTAGBAD"},
        {"CREATE ACCOUNT BAD /REPORT /PRIV=(WIZARD)", "XCCIVVAL"},
        {"CREATE ACCOUNT MUCH_TOO_LONG_NAME /REPORT", "XCCSYNTAX"},
        {"SET ACCOUNT NOBODY /REPORT /ENABLED", "XTAIDBAD"},
        {"SET GROUP NOGROUP /REPORT", "XTAGBAD"},
        {"SET VOL XYZ001:A /REPORT /HOLD", "XTVIDBAD"},
        {"SET VOL MIA001:A /REPORT /HOLD /VSET=BACKUP1", "XTVIDBAD"},
        {"SET VSET PRIMARY1 /REPORT /CYCLE=abc", "XCCIVVAL"},
        {"UP DEVICE Q99 /REPORT", "XTDIDBAD"},
        {"REMOVE ACCOUNT NOBODY /REPORT /NOCONFIRM", "XTAIDBAD"},
        {"REMOVE SCHEDULE 99 /REPORT", "XTNOFIND"},
        {"SET FSET DATA /VSET=PRIMARY1 /REPORT /SIZE=3000000K", "-E-XRSSIZELIMIT"},
        {"SET FSET DATA /VSET=PRIMARY1 /REPORT /SIZE=1000K", "-E-XRSSIZEALLOC"},
        {"SET FSET LOGFS /VSET=PRIMARY1 /REPORT /SIZE=200000K", "-E-XRSSIZELIMIT"},
        {"SET FSET DATA /VSET=PRIMARY1 /REPORT /LIMIT=10K", "-E-XRSSIZELIMIT"},
        {"SET FSET DATA /VSET=PRIMARY1 /REPORT /RPL_CLASS=BRONZE", "XTNOFIND"},
        {"SET FILE \"nofile\" /GROUP=USERS /REPORT /ATF=1", "XTBADFN"},
        {"SET FILE \"payroll/2026/jan.dat\" /GROUP=USERS /REPORT/VERSION=-5 /ATF=1", "XTNOFIND"},
        {"LOCK \"DB1.T.0001.0001\" /VERSION=0 /REPORT /GROUP=SQLDATA", "XFLOCKED"},
        {"DELETE \"DB1.T.0001.0001\" /REPORT /VERSION=0 /GROUP=SQLDATA", "XFLOCKED"},
        {"UNLOCK 1.1 /REPORT", "XTNOFIND"},
        {"SET SYSTEM CHKP_LIMIT", "Item not specified"},
        {"SET SYSTEM NO_SUCH_PARAM 1", "XTNOFIND"},
        {"SHOW ACCOUNT * /COLOUR", "-E-XCCIVQUAL"},
        {"CREATE ACCOUNT", "XCCSYNTAX"},
        {"SHOW TIME ! NEWLOG", "XCCSYNTAX"},
        {"/XML", "XCCSYNTAX"},
        {"SCHEDULE /REPORT /START=06-dec-2026:14:31:00 /SCHEDULE=FORTNIGHTLY !NEWLOG", "XCCIVVAL"},
        {"SCHEDULE /REPORT /START=tomorrow !NEWLOG", "XCCIVVAL"},
        {"SCHEDULE /REPORT /START=05-dec-2026:14:29:59 !NEWLOG", "XCCIVVAL"},
    };
    // model() returns by value, so this is a separate copy that the commands below cannot touch.
    SiteModel before = model();
    for (const Case& c : cases) {
        CommandReply reply = run(c.line);
        std::string shown = replyText(reply);
        EXPECT_NE(reply.status, 0) << c.line;
        // A refused command still counts as handled: the engine knew it and gave the final answer.
        // The next test covers lines where this flag is false.
        EXPECT_TRUE(reply.handled) << c.line;
        // starts_with checks the first line of the reply, so no other output may come before the
        // error.
        EXPECT_TRUE(shown.starts_with("%QN-")) << shown;
        EXPECT_NE(shown.find(c.code), std::string::npos) << c.line << " gave " << shown;
    }
    // Compared once after the whole table, so a failure here does not tell which line changed the
    // site; shorten the table to find it.
    EXPECT_TRUE(model() == before) << "a refused command changed the site";
}

// Lines the engine does not know come back with handled false, but still with a nonzero status and
// an error line. A caller can thus tell "not known here" from "known and refused", and has a
// message to show in either case.
TEST_F(SampleSiteTest, UnknownVerbsAndObjectsAreLeftToTheServer)
{
    // Covers an unknown verb as well as a known verb with an unknown object: SHOW is accepted
    // elsewhere in these tests, WIDGETS is not.
    for (const char* line : {"FROBNICATE ALL", "DISMOUNT ARCHIVE1 /NOCONFIRM /REPORT", "SHOW WIDGETS /XML",
                             "RUN NOSUCH \"./meta_bkup\"", "service tp ! sh uptime"}) {
        CommandReply reply = run(line);
        EXPECT_FALSE(reply.handled) << line;
        EXPECT_NE(reply.status, 0) << line;
        // at(0) throws on an empty reply, which gtest reports as a failure, where front() would be
        // undefined.
        EXPECT_TRUE(reply.lines.at(0).starts_with("%QN-E-XCC")) << reply.lines.at(0);
    }
    // The two codes tell the cases apart: XCCUNDEF for a verb that is not known, XCCIVKEY for a
    // known verb followed by an unknown object.
    EXPECT_NE(text("FROBNICATE ALL").find("XCCUNDEF"), std::string::npos);
    EXPECT_NE(text("SHOW WIDGETS").find("XCCIVKEY"), std::string::npos);
}

// A successful change without /REPORT prints nothing, which replyText turns into "APICMDEND". That
// reply does not show what was done, so the test also looks in the model.
TEST_F(SampleSiteTest, MarkersComeOnlyWithReport)
{
    EXPECT_EQ(text("CREATE GROUP G2"), "APICMDEND");
    // model() gives a temporary copy, so a pointer from find() must not be kept beyond this
    // expression. Store the copy in a variable first if the record is needed for longer.
    EXPECT_NE(model().find("group", "G2"), nullptr);
    EXPECT_EQ(text("REMOVE GROUP SYSLOG /REPORT"), "GROUP SYSLOG Removed");
    // The removed group gives the same code as a group that never existed.
    EXPECT_NE(text("SHOW GROUP SYSLOG /XML").find("XTAGBAD"), std::string::npos);
    EXPECT_EQ(text("REMOVE ACCOUNT CLERK /REPORT /NOCONFIRM"), "ACCOUNT CLERK Removed");
    EXPECT_EQ(model().find("account", "CLERK"), nullptr);
    EXPECT_EQ(text("REMOVE SCHEDULE 2 /REPORT"), "Event ID 2 Removed");
    // The sample site has two events, so removing event 2 leaves one.
    EXPECT_EQ(model().records("schedule").size(), 1u);
}

// Releasing shrinks a VSET to what it has to keep. For one with nothing in it that is nothing at
// all, so the VSET goes away and the marker says Removed in place of Updated.
TEST_F(SampleSiteTest, ReleasingAnEmptyVsetRemovesIt)
{
    // An ASSERT, because the release below would otherwise be refused for a missing VSET and hide
    // the real cause.
    ASSERT_EQ(text("CREATE VSET EMPTY1 /REPORT /SIZE=100K"), "VSET EMPTY1 Created");
    EXPECT_EQ(text("SET VSET EMPTY1 /REPORT /RELEASE"), "VSET EMPTY1 Removed");
    EXPECT_EQ(model().find("vset", "EMPTY1"), nullptr);
    EXPECT_EQ(text("SET VSET PRIMARY1 /REPORT /RELEASE"), "VSET PRIMARY1 Updated");
    // PRIMARY1 is not empty, so it stays in the model with its size cut to 512000.
    EXPECT_EQ(model().find("vset", "PRIMARY1")->get("SIZE"), "512000");
}

// Each step builds on the one before, so the order matters: the lock is released before its
// absence is checked, and the file has to be deleted before it can be found with /DELETED or
// brought back.
TEST_F(SampleSiteTest, LockUnlockDeleteUndeleteRoundTrip)
{
    // Checks just that no error line came. The lockFile row above already covers the marker and
    // the fields of the lock, including the FID 12.2 used next.
    EXPECT_EQ(text("LOCK \"payroll/2026/jan.dat\" /VERSION=0 /REPORT /GROUP=USERS").find('%'), std::string::npos);
    EXPECT_EQ(text("UNLOCK 12.2 /REPORT"), "FID 12.2 Unlocked");
    // A SHOW that matches nothing answers with XTNOFIND and not with an empty document, so the
    // reply is searched as text and not parsed.
    EXPECT_NE(text("SHOW LOCKS 12.* /XML").find("XTNOFIND"), std::string::npos);

    // Blanks, an ampersand and angle brackets make the name test quoting on the command line and
    // escaping in the XML: with a raw & or < in the reply, replyDocument would fail.
    const char* notes = "\"Notes & <drafts>.txt\"";
    EXPECT_EQ(text(std::string("DELETE ") + notes + " /REPORT /VERSION=0 /GROUP=USERS").find('%'), std::string::npos);
    EXPECT_NE(text("SHOW FILE \"Notes*\" /GROUP=* /XML").find("XTNOFIND"), std::string::npos);
    // /DELETED brings back the file that the plain listing has just left out; its STATUS then
    // carries DELETED next to NORMAL.
    auto deleted = replyDocument(run("SHOW FILE \"Notes*\" /GROUP=* /DELETED /FULL /XML"));
    ASSERT_EQ(records(*deleted, "FILEINFO").size(), 1u);
    EXPECT_EQ(field(records(*deleted, "FILEINFO").front(), "STATUS"), "NORMAL,DELETED");
    // A deleted version is not picked a second time, so repeating the DELETE finds nothing.
    EXPECT_NE(text(std::string("DELETE ") + notes + " /REPORT /GROUP=USERS").find("XTNOFIND"), std::string::npos);
    EXPECT_EQ(text(std::string("UNDELETE ") + notes + " /REPORT /GROUP=USERS").find('%'), std::string::npos);
    // After UNDELETE the same listing that gave XTNOFIND above finds the file again, without
    // /DELETED.
    EXPECT_EQ(records(*replyDocument(run("SHOW FILE \"Notes*\" /GROUP=* /XML")), "FILEINFO").size(), 1u);
}

// Five ways to spoil the command to be scheduled: an unknown verb, a device command without its
// device, an unknown qualifier, a command that is valid on its own but not accepted for scheduling
// (SHOW TIME), and no command at all. All carry the same marker.
TEST_F(SampleSiteTest, BadScheduledCommandsCarryTheScheduleMarker)
{
    for (const char* line :
         {"SCHEDULE /REPORT /START=06-dec-2026:14:31:00 !FROBNICATE X",
          "SCHEDULE /REPORT /START=06-dec-2026:14:31:00 !UP DEVICE",
          "SCHEDULE /REPORT /START=06-dec-2026:14:31:00 !SET VOLUME X /WIDGET",
          "SCHEDULE /REPORT /START=06-dec-2026:14:31:00 !SHOW TIME", "SCHEDULE /REPORT /START=06-dec-2026:14:31:00"}) {
        std::string shown = text(line);
        // Each doubled backslash in the literal is one character, so the marker looked for has a
        // single backslash at either end.
        EXPECT_NE(shown.find("\\SCHEDULED COMMAND ERROR\\"), std::string::npos) << line << " gave " << shown;
    }
    // Still the two events of the sample: a refused SCHEDULE must not leave a half-made event
    // behind.
    EXPECT_EQ(model().records("schedule").size(), 2u);
}

// The script line holds what could tempt a parser to split it: two blanks in a row, /B=2, which
// looks like a qualifier, and a second exclamation mark. What follows the first free-standing '!'
// must be stored character for character.
TEST_F(SampleSiteTest, AScheduledScriptKeepsItsQuotedLineWholeAndAStartNowIsNotPast)
{
    // The site's clock stands at 05-DEC-2026 14:30:00.
    const std::string script = R"(RUN HELMGATE "./arkjou_archive  -s VTF=NEXT /B=2 !X ARKDB1")";
    // The start equals the clock to the second and is accepted; the refusal table above has the
    // start one second earlier.
    EXPECT_EQ(text("SCHEDULE /REPORT /START=05-DEC-2026:14:30:00 /SCHEDULE=DAILY:7 !" + script), "Event ID 3 Created");
    auto document = replyDocument(run("SHOW SCHEDULE 3 /XML"));
    auto found = records(*document, "SCHEDINFO");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(field(found.front(), "COMMAND"), script);
    EXPECT_EQ(field(found.front(), "START"), "05-DEC-2026 14:30:00");

    // The start has no time of day. It names the day before the clock's date, so it is past
    // whatever hour is filled in.
    const std::string past = text("SCHEDULE /REPORT /START=04-DEC-2026 !" + script);
    EXPECT_NE(past.find("XCCIVVAL"), std::string::npos) << past;
    EXPECT_NE(past.find("in the past"), std::string::npos) << past;
    // Two sample events and the one accepted above; the refused one has added nothing.
    EXPECT_EQ(model().records("schedule").size(), 3u);
}

// Two separate changes to one device must both show in the list, which is asked for with the
// abbreviated, lower-case "sh dev".
TEST_F(SampleSiteTest, DeviceChangesReachTheDeviceList)
{
    // The replies of both changes are dropped; if either is refused, the expected line is missing
    // from the list below.
    run("UP DEVICE L00D02 /REPORT");
    run("SET DEVICE L00D02 /NOREAD_ONLY /REPORT");
    CommandReply list = run("sh dev *");
    // std::find compares whole lines, so spacing and field order count as well. MODE=() is what
    // remains once READ_ONLY is taken away.
    EXPECT_NE(std::find(list.lines.begin(), list.lines.end(), "DEVICE=L00D02 STATUS=UP MODE=() MEDIA=(TFA:LTO)"),
              list.lines.end())
        << replyText(list);
}

// SET USER changes the defaults of the session and leaves the account's own in place, which is
// what makes the resets further down possible. The session keeps its state from line to line, so
// moving a step changes what the later ones see.
TEST_F(SampleSiteTest, SessionDefaultsFollowSetUser)
{
    EXPECT_EQ(text("SET USER /GROUP=SQLDATA /VSET=BACKUP1 /FSET=BKFS /CONSOLE"), "APICMDEND");
    auto user = replyDocument(run("SHOW USER /FULL /XML"));
    auto info = records(*user, "USERINFO").at(0);
    EXPECT_EQ(field(info, "GROUP"), "SQLDATA");
    EXPECT_EQ(field(info, "VSET"), "BACKUP1");
    EXPECT_EQ(field(info, "FSET"), "BKFS");
    // The session group now chooses the files a SHOW FILE without /GROUP= lists.
    EXPECT_EQ(records(*replyDocument(run("SHOW FILE * /XML")), "FILEINFO").size(), 1u);
    // Refused because the session's VSET is still BACKUP1 from the first command, so this line
    // must come before the resets.
    EXPECT_NE(text("SET USER /FSET=DATA").find("XTNOFIND"), std::string::npos); // DATA is not in BACKUP1
    EXPECT_NE(text("SET USER /GROUP=NOGROUP").find("XTAGBAD"), std::string::npos);
    EXPECT_EQ(text("SET USER /NOGROUP /GROUP"), "APICMDEND"); // the account's own default again
    EXPECT_EQ(field(records(*replyDocument(run("SHOW USER /FULL /XML")), "USERINFO").at(0), "GROUP"), "USERS");
    // Empty values, as a console sends defaults left to the account, are the account's own.
    EXPECT_EQ(text("SET USER /GROUP=SQLDATA"), "APICMDEND");
    // "/GROUP=" carries an empty value, which the parser keeps apart from "/GROUP" without one;
    // both lead back to the account's default. The group is set to SQLDATA just before, so that
    // the reset has something to undo.
    EXPECT_EQ(text("SET USER /GROUP= /VSET= /FSET="), "APICMDEND");
    auto own = replyDocument(run("SHOW USER /FULL /XML"));
    auto owned = records(*own, "USERINFO").at(0);
    EXPECT_EQ(field(owned, "GROUP"), "USERS");
    EXPECT_EQ(field(owned, "VSET"), "PRIMARY1");
    EXPECT_EQ(field(owned, "FSET"), "DATA");
}

} // namespace
} // namespace qnsim::testing
