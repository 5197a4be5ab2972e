// RUN HELMGATE on the sample site: the script line recorded as sent, the backups' output and exit status read
// from their options and the site's databases, the other scripts, an unknown script and a missing line.
#include "sim/engine/SiteEngine.h"
#include "sim/engine/SiteModel.h"

#include "EngineTestSupport.h"

namespace qnsim::testing {
namespace {

// Runs host scripts through RUN HELMGATE and checks the lines they answer with, their exit status
// and what they leave in the site model. The quoted text is split into a script name, options and
// a database name, and the script's reply depends on the databases the site has. Lines run are
// also kept in the model's scripts section, which the later tests read back through model().
// Syscreate changes the site as well, by adding a database record.
class ScriptRunner : public SampleSiteTest
{
};

TEST_F(ScriptRunner, EachScriptAnswersWithItsOutputAndExitStatus)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> output; //!< the lines after the runner's own first line
    };
    // The exit status tells the kinds of failure apart: 1 for a database that is missing or
    // already there, 2 for a command line the script can't use, 127 for an unknown script. The
    // backups' -n takes no value, so "-n" alone leaves no database named, while -s takes the next
    // word. A -t followed directly by another option means no table. Database names are shown in
    // capitals however they were typed, and ARKDB10 must not be taken for ARKDB1.
    const Case cases[] = {
        {R"(RUN HELMGATE "./arkdb_backup -n ARKDB1")",
         {"arkdb_backup: metadata backup of database ARKDB1 started",
          "arkdb_backup: metadata backup of database ARKDB1 complete", "HELMGATE: exit status 0"}},
        {R"(RUN HELMGATE "./arkdb_backup -n -force -j -s VSET=BACKUP1,VTF=NOW testdb")",
         {"arkdb_backup: metadata backup of database TESTDB started", "arkdb_backup: active loads ignored",
          "arkdb_backup: journaling enabled for TESTDB", "arkdb_backup: storage overrides VSET=BACKUP1,VTF=NOW",
          "arkdb_backup: metadata backup of database TESTDB complete", "HELMGATE: exit status 0"}},
        {R"(RUN HELMGATE "./meta_bkup -n TESTDB")",
         {"meta_bkup: metadata backup of database TESTDB started",
          "meta_bkup: metadata backup of database TESTDB complete", "HELMGATE: exit status 0"}},
        // The main form's backup runs without a database; a database the site lacks; an option it does not know.
        {R"(RUN HELMGATE "./arkdb_backup -n")", {"arkdb_backup: no database named", "HELMGATE: exit status 2"}},
        {R"(RUN HELMGATE "./meta_bkup -n NODB")",
         {"meta_bkup: database NODB does not exist", "HELMGATE: exit status 1"}},
        {R"(RUN HELMGATE "./arkdb_backup -n -x ARKDB1")",
         {"arkdb_backup: unknown option -x", "HELMGATE: exit status 2"}},
        {R"(RUN HELMGATE "./syscreate -j NEWDB")",
         {"syscreate: creating database files for NEWDB", "syscreate: create table sysdbauth",
          "syscreate: database NEWDB created with journaling", "HELMGATE: exit status 0"}},
        {R"(RUN HELMGATE "./syscreate arkdb1")",
         {"syscreate: dbcr_error: database ARKDB1 already exists", "HELMGATE: exit status 1"}},
        // The journal and segment maintenance, at once (as the dialogs' Now buttons run them) and as scheduled.
        {R"(RUN HELMGATE "./arkjou_archive  -s VSET=BACKUP1,VTF=NOW -p 30 -c 2 ARKDB1")",
         {"arkjou_archive: journal of database ARKDB1 archived and purged",
          "arkjou_archive: storage overrides VSET=BACKUP1,VTF=NOW",
          "arkjou_archive: archived files older than 30 days purged", "arkjou_archive: 2 safe copies kept",
          "HELMGATE: exit status 0"}},
        {R"(RUN HELMGATE "./arkjou_archive -o ARKDB1")",
         {"arkjou_archive: journal of database ARKDB1 purged", "HELMGATE: exit status 0"}},
        {R"(RUN HELMGATE "./arkjou_cycle -v ARKDB1")",
         {"arkjou_cycle: journal files of database ARKDB1 cycled", "HELMGATE: exit status 0"}},
        {R"(RUN HELMGATE "./arkjou_cycle -v ARKDB10")",
         {"arkjou_cycle: database ARKDB10 does not exist", "HELMGATE: exit status 1"}},
        {R"(RUN HELMGATE "./arkseg_delete  -d 5 -l 30 -t 12,14 -v 1 ARKDB1")",
         {"arkseg_delete: invalidated segments of tables 12,14 of database ARKDB1 deleted",
          "arkseg_delete: segments invalidated at least 5 days", "arkseg_delete: lock limit 30 seconds",
          "HELMGATE: exit status 0"}},
        {R"(RUN HELMGATE "./arkseg_delete  -t -v 1 ARKDB1")",
         {"arkseg_delete: invalidated segments of no table of database ARKDB1 deleted", "HELMGATE: exit status 0"}},
        {R"(RUN HELMGATE "./arkseg_delete -x ARKDB1")",
         {"arkseg_delete: unknown option -x", "HELMGATE: exit status 2"}},
        {"RUN HELMGATE NIGHTLY", {"HELMGATE: NIGHTLY: not found", "HELMGATE: exit status 127"}},
    };
    for (const Case& c : cases) {
        // The cases run one after another on the same site, so the NEWDB that syscreate makes is
        // still there for the cases after it. A second case creating NEWDB would get the "already
        // exists" answer.
        const CommandReply reply = run(c.line);
        ASSERT_FALSE(reply.lines.empty()) << c.line;
        // The runner's first line names the script line without its quotes.
        std::string line = std::string(c.line).substr(std::string_view("RUN HELMGATE ").size());
        // Drops the first and last character, the quotes. NIGHTLY is sent without quotes and stays
        // whole. Blanks inside the line are kept, so the double blank after ./arkjou_archive must
        // come back in the runner's first line.
        if (line.front() == '"')
            line = line.substr(1, line.size() - 2);
        EXPECT_EQ(reply.lines.front(), "HELMGATE: running " + line) << c.line;
        EXPECT_EQ(std::vector<std::string>(reply.lines.begin() + 1, reply.lines.end()), c.output) << c.line;
    }
}

TEST_F(ScriptRunner, EveryLineRunIsRecordedAsSent)
{
    run(R"(RUN HELMGATE "./arkdb_backup -n -force ARKDB1")");
    // NODB does not exist and the script fails, yet the line is recorded: what counts is that it
    // was run, not how it ended. The small letters of the command itself leave no trace in the
    // record.
    run(R"(run helmgate "./meta_bkup -n NODB")");
    // The model is kept in a variable of its own because scripts is a reference into it.
    const SiteModel site = model();
    const auto& scripts = site.section("scripts");
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].value, "./arkdb_backup -n -force ARKDB1");
    EXPECT_EQ(scripts[1].value, "./meta_bkup -n NODB");
}

TEST_F(ScriptRunner, SyscreateAddsTheDatabaseJournaledOnlyWithItsOption)
{
    run(R"(RUN HELMGATE "./syscreate -j NEWDB")");
    run(R"(RUN HELMGATE "./syscreate PLAINDB")");
    // -j on an existing database must not switch its journaling on, so TESTDB is expected to keep
    // NO.
    run(R"(RUN HELMGATE "./syscreate -j TESTDB")"); // exists: left as it is
    const SiteModel site = model();
    ASSERT_NE(site.find("database", "NEWDB"), nullptr);
    EXPECT_EQ(site.find("database", "NEWDB")->get("JOURNALING"), "YES");
    ASSERT_NE(site.find("database", "PLAINDB"), nullptr);
    EXPECT_EQ(site.find("database", "PLAINDB")->get("JOURNALING"), "NO");
    EXPECT_EQ(site.find("database", "TESTDB")->get("JOURNALING"), "NO");
    // ARKDB1 and TESTDB are there from the start, and NEWDB and PLAINDB make four. A fifth record
    // would mean that the refused third run had added TESTDB again.
    EXPECT_EQ(site.records("database").size(), 4u);
    EXPECT_NE(text("RUN DBNLIST").find("NEWDB"), std::string::npos);
}

TEST_F(ScriptRunner, WithoutTheHostRunnerEveryScriptAnswersXTCBCMD)
{
    // The switch is set on a copy of the model and given to a second engine, so the fixture's own
    // engine keeps its runner. The reply must be the single error line, without the runner's usual
    // first line, and the database must not be created.
    SiteModel missing = model();
    missing.switches().noHelmgate = true;
    SiteEngine without(std::move(missing));
    const CommandReply reply = without.openSession("ADMIN")->execute(R"(RUN HELMGATE "./syscreate NEWDB")");
    ASSERT_EQ(reply.lines.size(), 1u);
    EXPECT_NE(reply.lines[0].find("%QN-E-XTCBCMD"), std::string::npos) << reply.lines[0];
    EXPECT_EQ(without.snapshot().find("database", "NEWDB"), nullptr);
}

TEST_F(ScriptRunner, ALineWithoutAScriptIsRefusedAndNotRecorded)
{
    // A quoted line of blanks counts as no script, the same as leaving the argument out, and both
    // are refused before anything is recorded.
    EXPECT_NE(text(R"(RUN HELMGATE "  ")").find("XCCSYNTAX"), std::string::npos);
    EXPECT_NE(text("RUN HELMGATE").find("XCCSYNTAX"), std::string::npos);
    EXPECT_TRUE(model().section("scripts").empty());
}

TEST_F(ScriptRunner, AScheduledBackupIsAccepted)
{
    // Everything after '!' is the command to run later. The check ends at the entry being created;
    // the script's own output is not looked at here.
    EXPECT_NE(text(R"(SCHEDULE /REPORT /START=06-DEC-2026:01:00:00 !RUN HELMGATE "./arkdb_backup -n ARKDB1")")
                  .find("Created"),
              std::string::npos);
}

} // namespace
} // namespace qnsim::testing
