// Every SHOW the dialogs send, against the sample site: the records, their fields, and values read back as the
// console's XML reader reads them.
#include "EngineTestSupport.h"

#include "sim/engine/Schema.h"

namespace qnsim::testing {
namespace {

// Sends SHOW commands to the sample site and checks how many records come back, which fields they
// have and what some of them hold. The ShowCase table drives one parameterised test: it runs the
// line, parses the reply as XML and picks out the records of one element, stopping at a wrong
// status or count so that the field checks have the right records before them. The tests after the
// table cover what it has no room for: commands that find nothing, extents inside their file,
// plain text and the length of reply lines. The expected numbers depend on the sample site's
// contents.
struct ShowCase
{
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique there and made of letters and digits alone.
    const char* name;
    const char* line;
    // One reply can hold several kinds of record. SHOW CONFIGURATION answers with HARDINFO,
    // SOFTINFO and DEVINFO, and three cases send that same line to check one kind each.
    const char* element;
    // The exact number of records expected, so a filter that lets too much through fails just as
    // one that drops too much.
    size_t count;
    // Names separated by blanks. The list need not be complete: a field the reply has beyond these
    // is not reported, which is why some cases use a brief list with a /FULL command.
    const char* fields;                                     //!< every record has these child elements
    // Empty where nothing is to be ruled out. It serves to show that a brief listing stays brief,
    // as with MEMO, HOLD and CREATED for SHOW VSET without /FULL.
    const char* absent;                                     //!< and none of these
    // Which record comes first depends on the order of the reply, so these pairs also pin that
    // order down a little.
    std::vector<std::pair<const char*, const char*>> first; //!< values of the first record
};

class ShowCommands : public SampleSiteTest, public ::testing::WithParamInterface<ShowCase>
{
};

TEST_P(ShowCommands, ListsTheSitesRecords)
{
    const ShowCase& c = GetParam();
    CommandReply reply = run(c.line);
    // ASSERT rather than EXPECT, because an error reply holds no records to go on with; the
    // message shows the reply itself.
    ASSERT_EQ(reply.status, 0) << replyText(reply);
    auto document = replyDocument(reply);
    auto found = records(*document, c.element);
    // The value checks below call found.front(), which needs at least one record. A case with a
    // count of 0 would therefore have to leave its list of first values empty.
    ASSERT_EQ(found.size(), c.count) << replyText(reply);
    for (const pugi::xml_node& record : found) {
        EXPECT_FALSE(record.first_attribute()) << "records carry no attributes";
        // Presence alone is checked here, so a field with an empty value passes. Each name is
        // copied into a std::string because child() wants a terminated string, which a string_view
        // cut out of a longer list is not.
        for (std::string_view name : text::words(c.fields))
            EXPECT_TRUE(record.child(std::string(name).c_str())) << name << " missing in " << c.line;
        for (std::string_view name : text::words(c.absent))
            EXPECT_FALSE(record.child(std::string(name).c_str())) << name << " shown in " << c.line;
    }
    // Values are read from the first record only; the others are covered by the count and the
    // field names.
    for (const auto& [name, value] : c.first)
        EXPECT_EQ(field(found.front(), name), value) << name;
}

// Used with /FULL as well as with single options such as /PRIV, so SHOW ACCOUNT in XML has to give
// these fields in both forms.
const char* const s_accountFields = "ACCOUNT STATUS GROUP VSET FSET RIGHTS PRIVILEGE LASTACCESS";
// The six names here open the full list below too: /FULL adds fields to the brief form and takes
// none away.
const char* const s_vsetBrief = "VSET DIRECTORY MEDIA SURFACES SIZE GENERAL_FREE";
const char* const s_vsetFull = "VSET DIRECTORY MEDIA SURFACES SIZE GENERAL_FREE ARCVSET ARCFSET BKPVSET BKPFSET "
                               "CREATED CYCLE DEACTIVATE EXPIRE FREE GENERAL_ALLOCATED HOLD LIBRARY LIMIT MEMO "
                               "MODIFIED";
const char* const s_fsetFull = "FSET VSET DIRECTORY SIZE GENERAL_ALLOCATED GENERAL_FREE MODIFIED CREATED LIMIT STATE "
                               "UPDATE_ALLOCATED UPDATE_FREE UPDATE_PERCENT RETENTION RPL_CLASS";
const char* const s_volumeFull =
    "VOLID VSET DIRECTORY LOCATION GENERAL_ALLOCATED GENERAL_FREE MODIFIED CREATED CYCLE DEACTIVATE EXPIRE FIRST "
    "HOLD INITIALIZED LAST LAST_DISMOUNT MEMO MOUNTS SITE_ID SYSTEM_ID WRITABLE_PERCENT WRITABLE_SPACE STATE "
    "STATE_CHANGED";
// The file searches before a date and of resident files use this short list although they send
// /FULL, so there it is a minimum and not the whole record.
const char* const s_fileBrief = "FILE VERSION SIZE DATE MODIFIED_FILE RETENTION GROUP VSET FSET FID";
// EXTENT_COUNT belongs to the full record even without /EXTENT, while the EXTENT children do not:
// the fsetFiles case asks for this list and rules EXTENT out.
const char* const s_fileFull =
    "FILE VERSION SIZE DATE MODIFIED_FILE RETENTION GROUP VSET FSET FID ACCESSES ATF ATTRIBUTES BACKUP DESCRIPTOR "
    "DIRECT_REC EDC EXTENT_COUNT FILE_SYSTEM FRAME_HDR FRAME_SIZE FRAME_VER HOST_TYPE HOST_UNIT LASTACCESS "
    "MODIFIED_DIR LIMIT MAX_LENGTH ORGANIZATION PROTECTION RECORD_COUNT RECORD_HDR RPL_CLASS REVISION STATUS VTF";

// Several cases form pairs whose counts show what an option does. OEB"001":A gives one surface,
// and OEB"001" without a side gives both. /VERS=* lists two versions of payroll/2026/jan.dat with
// -1 first, while /VERS=0 leaves one. SHOW ACCOUNT * gives five accounts, and with no name just
// the session's own. Options may stand before the name or be joined to the verb, as in
// fileCopyQuery. A new record in the sample site changes the counts of the cases that match it.
INSTANTIATE_TEST_SUITE_P(
    Sample, ShowCommands,
    ::testing::Values(
        ShowCase{"accountList",
                 "SHOW ACCOUNT * /FSET /VSET /GROUP /PRIV /XML",
                 "ACCTINFO",
                 5,
                 s_accountFields,
                 "PASSWORD",
                 {{"ACCOUNT", "ADMIN"}, {"PRIVILEGE", "(ALLPRIVILEGE)"}, {"RIGHTS", "R:W:D"}}},
        ShowCase{"ownAccount",
                 "SHOW ACCOUNT /FSET /VSET /GROUP /PRIV /XML",
                 "ACCTINFO",
                 1,
                 s_accountFields,
                 "",
                 {{"ACCOUNT", "ADMIN"}}},
        ShowCase{"accountFull",
                 "SHOW ACCOUNT OPER /FULL /XML",
                 "ACCTINFO",
                 1,
                 s_accountFields,
                 "",
                 {{"LASTACCESS", "05-DEC-2026 08:15:40"}, {"RIGHTS", "R:W:"}, {"FSET", "DATA"}}},
        ShowCase{"accountPrivileges",
                 "SHOW ACCOUNT clerk /FSET /VSET /PRIVILEGE /XML",
                 "ACCTINFO",
                 1,
                 s_accountFields,
                 "",
                 {{"PRIVILEGE", "(FILE,SHOW,PASSWORD)"}, {"VSET", "none"}, {"LASTACCESS", "none"}}},
        ShowCase{"groups",
                 "SHOW GROUP * /XML /PERF_BUF",
                 "GROUPINFO",
                 3,
                 "GROUP PB_CURRENT PB_MINIMUM",
                 "",
                 {{"GROUP", "USERS"}, {"PB_MINIMUM", "0"}}},
        ShowCase{"groupBuffer",
                 "SHOW GROUP SQLDATA /PERF_BUF /XML",
                 "GROUPINFO",
                 1,
                 "GROUP PB_MINIMUM",
                 "",
                 {{"PB_MINIMUM", "512K"}, {"PB_CURRENT", "256"}}},
        ShowCase{"vsetsBrief",
                 "SHOW VSET * /XML",
                 "VSETINFO",
                 3,
                 s_vsetBrief,
                 "MEMO HOLD CREATED",
                 {{"VSET", "PRIMARY1"}, {"DIRECTORY", "PRIMARY"}, {"MEDIA", "MIA"}, {"SIZE", "2048000"}}},
        ShowCase{"vsetFull",
                 "SHOW VSET ARCHIVE1 /FULL /XML",
                 "VSETINFO",
                 1,
                 s_vsetFull,
                 "",
                 {{"MEMO", "Shelf archive & long-term <records>"}, {"HOLD", "HOLD"}, {"ARCVSET", "none"}}},
        ShowCase{"vsetsByDirectory",
                 "SHOW VSET * /DIRECTORY=BACKUP /XML",
                 "VSETINFO",
                 1,
                 s_vsetBrief,
                 "",
                 {{"VSET", "BACKUP1"}}},
        ShowCase{"vsetsOnHold", "SHOW VSET * /HOLD /XML", "VSETINFO", 1, s_vsetBrief, "", {{"VSET", "ARCHIVE1"}}},
        ShowCase{"fsetsOfVset",
                 "SHOW FSET * /VSET=PRIMARY1 /FULL /XML",
                 "FSETINFO",
                 2,
                 s_fsetFull,
                 "",
                 {{"FSET", "DATA"}, {"STATE", "AUTO_STAGE"}, {"RPL_CLASS", "GOLD"}, {"RETENTION", "DEFAULT"}}},
        ShowCase{"fsetNames",
                 "SHOW FSET * /VSET=* /XML",
                 "FSETINFO",
                 4,
                 "FSET VSET DIRECTORY SIZE GENERAL_FREE",
                 "STATE",
                 {{"FSET", "DATA"}}},
        ShowCase{"partitions",
                 "SHOW PARTITION DATA /VSET=PRIMARY1 /XML",
                 "PARTINFO",
                 2,
                 "VOLUME DIRECTORY SIZE GENERAL_FREE UPDATE_FREE",
                 "",
                 {{"VOLUME", "MIA001:A"}}},
        ShowCase{"volumeQuoted",
                 "SHOW VOLUME OEB\"001\":A /FULL /XML",
                 "VOLINFO",
                 1,
                 s_volumeFull,
                 "",
                 {{"VOLID", "OEB001:A"}, {"STATE", "CATALOGED,WRITELOCKED"}, {"LOCATION", "SHELF-3"}}},
        ShowCase{"volumeBothSides",
                 "SHOW VOL OEB\"001\" /FULL /XML",
                 "VOLINFO",
                 2,
                 s_volumeFull,
                 "",
                 {{"VOLID", "OEB001:A"}}},
        ShowCase{"volumesOfVset",
                 "SHOW VOLUME * /FULL /VSET=BACKUP1 /XML",
                 "VOLINFO",
                 2,
                 s_volumeFull,
                 "",
                 {{"VOLID", "TFA001:A"}}},
        ShowCase{"expiredSurfaces",
                 "SHOW VOLUME TFA* /XML /EXPIRED /BRIEF",
                 "VOLINFO",
                 1,
                 "VOLID VSET DIRECTORY LOCATION",
                 "MEMO",
                 {{"VOLID", "TFA002:A"}}},
        ShowCase{"volumesNeedingCleaning",
                 "SHOW VOLUME * /NEEDS_CLEANING /XML",
                 "VOLINFO",
                 1,
                 "VOLID",
                 "",
                 {{"VOLID", "TFA001:A"}}},
        ShowCase{"volumesByLocation",
                 "SHOW VOLUME * /LOCATION=SHELF* /HOLD /XML",
                 "VOLINFO",
                 2,
                 "VOLID",
                 "",
                 {{"VOLID", "OEB001:A"}}},
        ShowCase{"fsetFiles",
                 "SHOW FILE * /FULL /GROUP=* /VSET=PRIMARY1 /FSET=DATA /VERS=* /ORDER=ANY /XML",
                 "FILEINFO",
                 3,
                 s_fileFull,
                 "EXTENT",
                 {{"FILE", "payroll/2026/jan.dat"}, {"VERSION", "-1"}, {"SIZE", "100"}, {"FID", "12.1"}}},
        ShowCase{"filesOnVolume",
                 "SHOW FILE * /FULL /VOLUME=\"MIA001\" /GROUP=* /VERS=* /ORDER=ANY /XML",
                 "FILEINFO",
                 3,
                 s_fileFull,
                 "",
                 {{"FILE", "payroll/2026/jan.dat"}}},
        ShowCase{"segmentFile",
                 "SHOW FILE \"DB1.T.0001.0001\" /FULL /GROUP=SQLDATA /VERS=0 /ORDER=ANY /XML",
                 "FILEINFO",
                 1,
                 s_fileFull,
                 "",
                 {{"VERSION", "0"}, {"FID", "40.1"}, {"ORGANIZATION", "ARKELON"}, {"RETENTION", "30"}}},
        ShowCase{"fileSearchBefore",
                 "SHOW FILE \"*\" /FULL /XML /GROUP=* /BEFORE=01-jan-2026:00:00:00",
                 "FILEINFO",
                 1,
                 s_fileBrief,
                 "",
                 {{"FILE", "Notes & <drafts>.txt"}, {"RETENTION", "FOREVER"}}},
        ShowCase{"fileSearchResident",
                 "SHOW FILE \"*\" /FULL /XML /GROUP=* /RESIDENT",
                 "FILEINFO",
                 1,
                 s_fileBrief,
                 "",
                 {{"GROUP", "SQLDATA"}}},
        ShowCase{"fileCopyQuery",
                 "SHOW FILE/FULL/EXTENT/VERS=0/GROUP=* /XML \"payroll/2026/jan.dat\"",
                 "FILEINFO",
                 1,
                 s_fileFull,
                 "",
                 {{"VERSION", "0"}, {"EXTENT_COUNT", "2"}, {"RETENTION", "FOREVER"}}},
        ShowCase{"locks",
                 "SHOW LOCKS * /XML",
                 "LOCKINFO",
                 1,
                 "FILE FID GROUP ACCOUNT_ID",
                 "",
                 {{"FID", "40.1"}, {"ACCOUNT_ID", "SQLBK"}}},
        ShowCase{
            "schedule",
            "SHOW SCHEDULE /XML",
            "SCHEDINFO",
            2,
            "START ID ACCOUNT SCHEDULE COMMAND",
            "",
            {{"START", "06-DEC-2026 02:00:00"}, {"SCHEDULE", "DAILY:1"}, {"COMMAND", "NEWLOG /ADMINISTRATION /USER"}}},
        ShowCase{"systemParameters",
                 "SHOW SYSTEM * /XML",
                 "SYSINFO",
                 31, // EDC among them
                 "SYSNAME SYSVAL",
                 "",
                 {{"SYSNAME", "RELEASE"}, {"SYSVAL", "5.6"}}},
        ShowCase{"backupParameters",
                 "SHOW SYSTEM SQL_BKUP_* /XML",
                 "SYSINFO",
                 5,
                 "SYSNAME SYSVAL",
                 "",
                 {{"SYSNAME", "SQL_BKUP_ACCOUNT"}, {"SYSVAL", "SQLBK"}}},
        ShowCase{"otherUsers",
                 "SHOW USER * /NOCURRENT /XML",
                 "USERINFO",
                 1,
                 "AID UID",
                 "",
                 {{"AID", "SQLBK"}, {"UID", "0901"}}},
        ShowCase{"ownUser",
                 "SHOW USER /FULL /XML",
                 "USERINFO",
                 1,
                 "UID AID GROUP VSET FSET PRIVILEGE",
                 "",
                 {{"AID", "ADMIN"}, {"GROUP", "USERS"}, {"PRIVILEGE", "(ALLPRIVILEGE)"}}},
        ShowCase{"hardware",
                 "SHOW CONFIGURATION /XML",
                 "HARDINFO",
                 5,
                 "HARDWARE MFG MODEL SERIAL SIZE SPEED CACHE STATE",
                 "",
                 {{"HARDWARE", "SYSTEM"}, {"MODEL", "E3500"}}},
        ShowCase{"software",
                 "SHOW CONFIGURATION /XML",
                 "SOFTINFO",
                 4,
                 "SOFTWARE SYSTEM RELEASE VERSION",
                 "",
                 {{"SOFTWARE", "OS"}}},
        ShowCase{"configurationDevices",
                 "SHOW CONFIGURATION /XML",
                 "DEVINFO",
                 7,
                 "DEVICE TYPE SIZE MODEL MFG SERIAL SLOTS FIRMWARE",
                 "",
                 {{"DEVICE", "F00"}, {"TYPE", "DISK"}}},
        ShowCase{"freePools", "SHOW DEV F* /FULL /XML", "DEVINFO", 2, "DEVICE VSET STATUS", "", {{"VSET", "F00.F"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A listing without a match is an error and not an empty reply, and the code depends on how the
// record was asked for. A full name that is unknown gets a code of its kind, as XTAIDBAD for
// account NOBODY, while the pattern Z* gets XTNOFIND. VSET and SYSTEM answer XTNOFIND for a full
// name too, and an empty file name is refused as XTBADFN.
TEST_F(SampleSiteTest, EmptyListingsAnswerWithTheirNotFoundCodes)
{
    struct Case
    {
        const char* line;
        const char* code;
    };
    // The /NOHOLD line is the counterpart of the volumesByLocation case: /HOLD finds two volumes
    // on SHELF*, so /NOHOLD must find none.
    const Case cases[] = {
        {"SHOW ACCOUNT NOBODY /FULL /XML", "XTAIDBAD"},
        {"SHOW ACCOUNT Z* /XML", "XTNOFIND"},
        {"SHOW GROUP NOGROUP /XML", "XTAGBAD"},
        {"SHOW VSET NOVSET /XML", "XTNOFIND"},
        {"SHOW VOLUME XYZ999 /FULL /XML", "XTVIDBAD"},
        {"SHOW VOLUME * /LOCATION=SHELF* /NOHOLD /XML", "XTNOFIND"},
        {"SHOW FILE \"nothing*\" /GROUP=* /XML", "XTNOFIND"},
        {"SHOW FILE \"\" /XML", "XTBADFN"},
        {"SHOW DEV Q00 /XML", "XTDIDBAD"},
        {"SHOW LOCKS 99.* /XML", "XTNOFIND"},
        {"SHOW SYSTEM NO_SUCH_PARAM", "XTNOFIND"},
    };
    for (const Case& c : cases) {
        CommandReply reply = run(c.line);
        std::string shown = replyText(reply);
        // The status and the text are checked separately, as a caller may go by either. The
        // message has to open the reply, with nothing listed before it.
        EXPECT_NE(reply.status, 0) << c.line;
        EXPECT_TRUE(shown.starts_with("%QN-E-")) << shown;
        EXPECT_NE(shown.find(c.code), std::string::npos) << c.line << " gave " << shown;
    }
}

TEST_F(SampleSiteTest, ExtentsAreChildrenOfTheirFileRecord)
{
    // /VERSION=0 leaves one of the file's two versions, so the extents found below can belong to
    // no other record.
    CommandReply reply =
        run("SHOW FILE \"payroll/2026/jan.dat\" /BRIEF /EXTENT /XML /VERSION=0 /VSET=PRIMARY1 /GROUP=USERS");
    auto document = replyDocument(reply);
    auto files = records(*document, "FILEINFO");
    ASSERT_EQ(files.size(), 1u);
    std::vector<std::string> locations;
    // Extents are recognised by the EXTENT_NUMBER they hold, whatever their element is called, and
    // the file's plain fields are passed over because they have no such child.
    for (pugi::xml_node child : files.front().children())
        if (child.child("EXTENT_NUMBER"))
            locations.push_back(field(child, "EXTENT_LOCATION"));
    // Two extents in this order, in agreement with the EXTENT_COUNT of 2 that the fileCopyQuery
    // case expects for the same version.
    EXPECT_EQ(locations, (std::vector<std::string>{"MIA001:A", "TFA001:A"}));
    EXPECT_TRUE(records(*document, "EXTENT").empty()) << "extents must not stand beside the files";
}

// Exact comparisons, since plain text has no parser to even out differences. The short form sh sy
// and a parameter name in small letters must work, with the name answered in capitals. In the
// account record LASTACCESS is quoted because its value holds a blank; values without one, such as
// the privilege list in brackets, stand bare.
TEST_F(SampleSiteTest, PlainTextReplies)
{
    EXPECT_EQ(text("SHOW TIME"), "05-DEC-2026 14:30:00");
    EXPECT_EQ(text("SHOW SYSTEM VTF"), "VTF = DIRECT");
    EXPECT_EQ(text("sh sy log_group"), "LOG_GROUP = \"SYSLOG\"");
    EXPECT_EQ(text("SHOW ACCOUNT OPER /FULL"),
              "ACCOUNT=OPER STATUS=ENABLED GROUP=USERS VSET=PRIMARY1 FSET=DATA RIGHTS=R:W: PRIVILEGE=(ANYGROUP,FILE,"
              "OPERATOR,SCHEDULE,SHOW,SETGROUP,PASSWORD,CONSOLE) LASTACCESS=\"05-DEC-2026 08:15:40\"");
}

TEST_F(SampleSiteTest, NoReplyLineIsLongerThanTheClientReads)
{
    // Gives OPER the full set of privileges first, so that the account listings below hold a value
    // too long for one line. Without this step the limit might not be put to the test.
    run("SET ACCOUNT OPER /PRIVILEGE=(EVERY)");
    for (const char* line : {"SHOW ACCOUNT * /FULL /XML", "SHOW ACCOUNT * /FULL", "SHOW USER /FULL /XML",
                             "SHOW FILE * /FULL /GROUP=* /VERS=* /XML", "HELP", "HELP SHOW FILE"}) {
        CommandReply reply = run(line);
        // A line of exactly 254 characters still passes. The size is that of the single reply
        // line, before any joining of lines into one text.
        for (const std::string& out : reply.lines)
            EXPECT_LE(out.size(), 254u) << line;
    }
    // A long privilege list split over lines still reads whole once the separators are dropped.
    auto document = replyDocument(run("SHOW ACCOUNT OPER /FULL /XML"));
    // Both ends of the list are checked: a piece lost at a line break near the end would take
    // SQLCOMMAND or the closing bracket with it.
    std::string privileges = field(records(*document, "ACCTINFO").front(), "PRIVILEGE");
    EXPECT_TRUE(privileges.starts_with("(ACCOUNT,ANYACCOUNT,")) << privileges;
    EXPECT_TRUE(privileges.ends_with(",SQLCOMMAND)")) << privileges;
}

} // namespace
} // namespace qnsim::testing
