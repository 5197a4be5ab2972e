// The backup dialog's model without widgets: the script of a release, the backup command with its options and
// overrides (and the operands refused that would change the script's line), which events are backups and what the
// list shows of them, and the check of the SQL_BKUP_* parameters naming the last one that fails.
#include "admin/storage/BackupModel.h"

#include <gtest/gtest.h>

using namespace arkadmin::storage;

namespace {

// Flattens the two alternatives into one string, so a table row can expect either a line or a
// refusal. Only the refusal's field is kept, not its text; a refusal that belongs to no field,
// such as the one for length, therefore comes out as "refused: " with nothing after it.
std::string lineOf(const LineOrRefusal& result)
{
    // get_if gives null when the result holds a line. The order matters, because
    // std::get<std::string> throws if the result holds a refusal.
    if (const auto* refusal = std::get_if<Refusal>(&result))
        return "refused: " + refusal->field;
    return std::get<std::string>(result);
}

TEST(BackupModel, TheScriptAndItsOptionsFollowTheRelease)
{
    // The change of script lies between 3.2 and 3.3. An empty release counts as an old one and
    // gets meta_bkup.
    EXPECT_EQ(backupScript("3.2"), "meta_bkup");
    EXPECT_EQ(backupScript(""), "meta_bkup");
    EXPECT_EQ(backupScript("3.3"), "arkdb_backup");
    EXPECT_EQ(backupScript("4.0"), "arkdb_backup");

    struct Case
    {
        BackupOptions options;
        const char* line;
    };
    // The rows fill BackupOptions by position, and members left out at the end keep their
    // defaults. The first flag yields -force and the second -j; the third is true in each row that
    // expects -s. An override that is "<default>" or empty is dropped: "<default>", "", "DIRECT"
    // gives just -s VTF=DIRECT, and with all three at "<default>" the -s itself disappears.
    const Case cases[] = {
        {{"meta_bkup", "ARKDB1"}, R"(RUN HELMGATE "./meta_bkup -n ARKDB1")"},
        // Overrides of a release without them are not sent.
        {{"meta_bkup", "ARKDB1", true, false, false, "BACKUP1", "BKFS", "NOW"},
         R"(RUN HELMGATE "./meta_bkup -n -force ARKDB1")"},
        {{"arkdb_backup", "TESTDB", false, true, true, "<default>", "<default>", "<default>"},
         R"(RUN HELMGATE "./arkdb_backup -n -j TESTDB")"},
        {{"arkdb_backup", "TESTDB", false, false, true, "BACKUP1", "<default>", "<default>"},
         R"(RUN HELMGATE "./arkdb_backup -n -s VSET=BACKUP1 TESTDB")"},
        {{"arkdb_backup", "TESTDB", true, true, true, "BACKUP1", "BKFS", "NEXT"},
         R"(RUN HELMGATE "./arkdb_backup -n -force -j -s VSET=BACKUP1,FSET=BKFS,VTF=NEXT TESTDB")"},
        {{"arkdb_backup", "TESTDB", false, false, true, "<default>", "", "DIRECT"},
         R"(RUN HELMGATE "./arkdb_backup -n -s VTF=DIRECT TESTDB")"},
        // Opened without a database the line ends in an empty name.
        {{"arkdb_backup", ""}, R"(RUN HELMGATE "./arkdb_backup -n ")"},
        // Operands that would change the script's line.
        {{"arkdb_backup", "MY DB"}, "refused: database name"},
        {{"arkdb_backup", "DB\";rm"}, "refused: database name"},
        {{"arkdb_backup", "TESTDB", false, false, true, "A,B"}, "refused: VSET"},
        {{"arkdb_backup", "TESTDB", false, false, true, "<default>", "F S"}, "refused: FSET"},
        {{"arkdb_backup", "DB-1.x$_2"}, R"(RUN HELMGATE "./arkdb_backup -n DB-1.x$_2")"},
        // Longer than the storage manager reads.
        {{"arkdb_backup", std::string(300, 'D')}, "refused: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineOf(backupCommand(c.options)), c.line) << c.options.database;

    // The journaling query puts the name in quotes and accepts an empty one, but refuses a blank
    // under the same field label as the backup command.
    EXPECT_EQ(lineOf(journalingLine("ARKDB1")), R"(RUN HLMG_ISJOUR "ARKDB1")");
    EXPECT_EQ(lineOf(journalingLine("")), R"(RUN HLMG_ISJOUR "")");
    EXPECT_EQ(lineOf(journalingLine("A B")), "refused: database name");
}

TEST(BackupModel, EventsOfTheScriptAreListedWithTheirParametersAndDatabase)
{
    // The script is found whatever the case of the command or of the script name in it. The last
    // check makes sure that an empty script name does not match an unrelated command.
    EXPECT_TRUE(isBackupEvent(R"(RUN HELMGATE "./ARKDB_BACKUP -n X")", "arkdb_backup"));
    EXPECT_TRUE(isBackupEvent(R"(run helmgate "./arkdb_backup -n X")", "arkdb_backup"));
    EXPECT_FALSE(isBackupEvent(R"(RUN HELMGATE "./meta_bkup -n X")", "arkdb_backup"));
    EXPECT_FALSE(isBackupEvent("NEWLOG /USER", "arkdb_backup"));
    EXPECT_FALSE(isBackupEvent("NEWLOG /USER", ""));

    struct Case
    {
        const char* command;
        const char* parameters;
        const char* database;
    };
    // The parameters are the quoted script call in upper case without the script, -n and -force,
    // so "-n -force -j -s VSET=B1 testdb" leaves "-J -S VSET=B1 TESTDB". The database is the last
    // word of that, or empty when nothing follows -n. A command without quotes is kept whole, and
    // its last word is then taken as the database.
    const Case cases[] = {
        {R"(RUN HELMGATE "./arkdb_backup -n ARKDB1")", "ARKDB1", "ARKDB1"},
        {R"(RUN HELMGATE "./arkdb_backup -n -force -j -s VSET=B1 testdb")", "-J -S VSET=B1 TESTDB", "TESTDB"},
        {R"(RUN HELMGATE "./arkdb_backup -n -j testdb")", "-J TESTDB", "TESTDB"},
        {R"(RUN HELMGATE "./arkdb_backup -n ")", "", ""},
        {"RUN HELMGATE arkdb_backup", "RUN HELMGATE ARKDB_BACKUP", "ARKDB_BACKUP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(backupParameters(c.command), c.parameters) << c.command;
        EXPECT_EQ(backedUpDatabase(c.command), c.database) << c.command;
    }
}

TEST(BackupModel, TheLastFailingParameterIsNamed)
{
    const std::string reply = "<QNXML><SYSINFO><SYSNAME>SQL_BKUP_ACCOUNT</SYSNAME><SYSVAL>SQLBK</SYSVAL></SYSINFO>"
                              "<SYSINFO><SYSNAME>SQL_BKUP_GROUP</SYSNAME><SYSVAL>SQLDATA</SYSVAL></SYSINFO>"
                              "<SYSINFO><SYSNAME>SQL_BKUP_VSET</SYSNAME><SYSVAL>BACKUP1</SYSVAL></SYSINFO>"
                              "<SYSINFO><SYSNAME>SQL_BKUP_FSET</SYSNAME><SYSVAL>BKFS</SYSVAL></SYSINFO>"
                              "<SYSINFO><SYSNAME>SQL_BKUP_LIMIT</SYSNAME><SYSVAL>5</SYSVAL></SYSINFO></QNXML>";
    const BackupParameters read = readBackupParameters(reply);
    // A failed read ends the test here, since the values below serve as the valid baseline for the
    // remaining checks.
    ASSERT_FALSE(read.error);
    EXPECT_EQ(read.account, "SQLBK");
    EXPECT_EQ(read.group, "SQLDATA");
    EXPECT_EQ(read.vset, "BACKUP1");
    EXPECT_EQ(read.fset, "BKFS");
    EXPECT_EQ(read.limit, "5");
    // XML that breaks off before its closing tags has to be reported as an error.
    EXPECT_TRUE(readBackupParameters("<QNXML><SYSINFO>").error);

    // The lists hold the known accounts, groups and volume sets, in that order. BKFS and 5 appear
    // in none of them and still pass.
    const BackupLists lists{{"ADMIN", "SQLBK"}, {"USERS", "SQLDATA"}, {"PRIMARY1", "BACKUP1"}};
    EXPECT_EQ(invalidBackupParameter(read, lists), std::nullopt);
    struct Case
    {
        // A pointer to member lets each row pick the one field to spoil.
        std::string BackupParameters::*field;
        const char* value;
        const char* named;
    };
    const Case cases[] = {
        {&BackupParameters::account, "NOBODY", "SQL_BKUP_ACCOUNT"},
        {&BackupParameters::group, "NONE", "SQL_BKUP_GROUP"},
        {&BackupParameters::vset, "sqlbk", "SQL_BKUP_VSET"},
        {&BackupParameters::fset, "", "SQL_BKUP_FSET"},
        {&BackupParameters::limit, "", "SQL_BKUP_LIMIT"},
    };
    for (const Case& c : cases) {
        // Each row starts from a new copy of the valid values, so exactly one parameter fails and
        // the name returned must be its own.
        BackupParameters values = read;
        values.*c.field = c.value;
        EXPECT_EQ(invalidBackupParameter(values, lists), c.named);
    }
    // With several failing, the last check's name is the one shown.
    BackupParameters several = read;
    several.group = "NONE";
    several.limit = "";
    // Group and limit both fail here; the limit is checked later, so its name wins.
    EXPECT_EQ(invalidBackupParameter(several, lists), "SQL_BKUP_LIMIT");
    several.limit = "5";
    several.account = "NOBODY";
    // With the limit valid again, group and account fail, and group is named because it is checked
    // after the account.
    EXPECT_EQ(invalidBackupParameter(several, lists), "SQL_BKUP_GROUP");
    // With no values and no lists the limit is named, which fixes it as the last check.
    EXPECT_EQ(invalidBackupParameter({}, {}), "SQL_BKUP_LIMIT");
    EXPECT_EQ(invalidParameterText("SQL_BKUP_GROUP"),
              "The system parameter SQL_BKUP_GROUP, which is used in this operation, doesn't have a valid value. "
              "Check this and other related SQL_BKUP parameters before proceeding.");
}

} // namespace
