// ARCHIVE, CREATE BACKUP, PURGE, REMOVE FILE, the write-back (BACKUP) and the version numbering DELETE and
// UNDELETE leave, on the sample site with a file of several versions added: the answers the task windows show,
// what each leaves in the catalogue, and the refusals.
#include "sim/engine/Selection.h"
#include "sim/engine/SiteModel.h"

#include "EngineTestSupport.h"

#include <fstream>
#include <sstream>

namespace qnsim::testing {
namespace {

//! The sample site with "hist.dat" (group USERS, in PRIMARY1/DATA unless another VSET and FSET are given) of
//! `versions` versions, oldest first, each with one extent on MIA001:A; the newest has the LIMIT given (none when
//! empty).
std::string sampleWithHistory(int versions, const std::string& limit = {}, const std::string& vset = "PRIMARY1",
                              const std::string& fset = "DATA")
{
    std::ifstream in(sampleSitePath(), std::ios::binary);
    std::ostringstream sample;
    sample << in.rdbuf();
    std::string file = "[file \"hist.dat\"]\nGROUP = USERS\nVSET = " + vset + "\nFSET = " + fset + "\nFID = 90.1\n\n";
    for (int i = 1; i <= versions; ++i) {
        file += "[version]\nSIZE = " + std::to_string(1000 + i) + "\nDATE = 0" + std::to_string(1 + i % 9) +
                "-NOV-2026 10:00:00\nSTATUS = NORMAL\nDESCRIPTOR = (none)\nFID = 90." + std::to_string(i) + "\n";
        if (i == versions && !limit.empty())
            file += "LIMIT = " + limit + "\n";
        file += "\n[extent]\nEXTENT_NUMBER = 1\nEXTENT_SIZE = " + std::to_string(1000 + i) +
                "\nEXTENT_LOCATION = MIA001:A\nEXTENT_STATUS = (LAST)\n\n";
    }
    std::string text = sample.str();
    text.insert(text.find("[lock 40.1]"), file);
    return text;
}

class FileOperations : public ::testing::Test
{
protected:
    explicit FileOperations(int versions = 4, const std::string& limit = {})
        : m_site(siteFromText(sampleWithHistory(versions, limit)))
    {
        m_site.engine().setClock(parseQnDate("05-DEC-2026 14:30:00"));
    }

    std::string text(std::string_view line) { return replyText(m_session->execute(line)); }

    //! The versions SHOW FILE lists for the name (live, or with `deleted` the deleted ones): "number:SIZE".
    std::vector<std::string> listed(const char* name, bool deleted = false)
    {
        const std::string line =
            std::string("SHOW FILE \"") + name + "\" /GROUP=* /VERSION=* /FULL /XML" + (deleted ? " /DELETED" : "");
        std::vector<std::string> found;
        const CommandReply reply = m_session->execute(line);
        if (replyText(reply).find("XTNOFIND") != std::string::npos)
            return found;
        const auto document = replyDocument(reply);
        for (const pugi::xml_node& version : records(*document, "FILEINFO"))
            found.push_back(field(version, "VERSION") + ":" + field(version, "SIZE"));
        return found;
    }

    //! The version's extent locations and descriptor, oldest version first: "LOC LOC (DESCRIPTOR)".
    std::vector<std::string> copies(std::string_view name) const
    {
        std::vector<std::string> found;
        const SiteModel site = m_site.model();
        for (const Record& file : site.records("file"))
            if (file.get("FILE") == name)
                for (const Record& version : file.children()) {
                    std::string entry;
                    for (const Record& extent : version.children())
                        entry += std::string(extent.get("EXTENT_LOCATION")) + " ";
                    found.push_back(entry + std::string(version.get("DESCRIPTOR")));
                }
        return found;
    }

    TemporarySite m_site;
    std::unique_ptr<CommandSession> m_session = m_site.engine().openSession("ADMIN");
};

TEST_F(FileOperations, TheAnswersAreTheOnesTheTaskWindowsShow)
{
    struct Case
    {
        const char* line;
        const char* answer; //!< the whole reply text, or with a leading '~' a part of it
    };
    const Case cases[] = {
        // The archive and backup VSETs of PRIMARY1 and their FSETs; version 0 of the payroll file has a backup.
        {"ARCHIVE \"pay*\" /GROUP=* /TO_FSET=* /REPORT",
         "FILE \"payroll/2026/jan.dat\" version -1 archived to VSET ARCHIVE1, FSET ARFS on OEB001:B \\"
         "FILE \"payroll/2026/jan.dat\" version 0 archived to VSET ARCHIVE1, FSET ARFS on OEB001:B \\"
         "2 file versions archived, 0 already current."},
        {"CREATE BACKUP \"pay*\" /GROUP=* /REPORT",
         "FILE \"payroll/2026/jan.dat\" version -1 backed up to VSET BACKUP1, FSET BKFS on TFA001:A \\"
         "1 file version backed up, 1 already current."},
        {"ARCHIVE \"hist.dat\" /GROUP=USERS /VERSION=-2 /TO_VSET=ARCHIVE1 /NORECORD /WAIT", "APICMDEND"},
        {"PURGE \"hist.dat\" /REPORT /GROUP=* /DIRECTORY=Primary /KEEP=32768", "0 file versions purged."},
        {"PURGE \"hist.dat\" /REPORT /GROUP=* /DIRECTORY=Backup /KEEP=65536", "0 file versions purged."},
        {"REMOVE FILE /REPORT", "Deleted directory emptied: 0 file versions removed."},
        {"BACKUP /DRIVES=100P", "%QN-S-XWOK, write-back request queued on 100% of the drives"},
        {"BACKUP /DRIVES=5 /ALL",
         "%QN-S-XWOK, write-back request queued on 5 drives, with the software-disabled extents"},
        {"BACKUP", "%QN-S-XWOK, write-back request queued on every drive"},
        // Refused.
        {"ARCHIVE \"nothing*\" /GROUP=*", "~XTNOFIND"},
        {"ARCHIVE \"Notes*\" /GROUP=*", "~XTNOFIND"}, // an archive copy, no primary file
        {"ARCHIVE \"pay*\" /GROUP=* /TO_VSET=BACKUP1", "~XCCIVVAL"},
        {"ARCHIVE \"pay*\" /GROUP=* /TO_VSET=NOSUCH", "~XTNOFIND"},
        {"ARCHIVE \"pay*\" /GROUP=* /TO_FSET=BKFS", "~XTNOFIND"},
        {"ARCHIVE \"pay*\" /GROUP=* /VERSION=-x", "~XCCIVVAL"},
        {"CREATE BACKUP \"pay*\" /GROUP=* /NORECORD", "~XCCIVQUAL"},
        {"PURGE \"hist.dat\" /GROUP=* /DIRECTORY=Primary /KEEP=32769", "~XCCIVVAL"},
        {"PURGE \"hist.dat\" /GROUP=* /DIRECTORY=Primary /KEEP=0", "~XCCIVVAL"},
        {"PURGE \"hist.dat\" /GROUP=* /DIRECTORY=Archive /KEEP=65537", "~XCCIVVAL"},
        {"PURGE \"hist.dat\" /GROUP=* /DIRECTORY=Backup", "~XCCIVVAL"},
        {"PURGE \"hist.dat\" /GROUP=* /DIRECTORY=Deleted /KEEP=1", "~XCCIVVAL"},
        {"PURGE \"nothing\" /GROUP=* /KEEP=1", "~XTNOFIND"},
        {"BACKUP /DRIVES=0", "~XCCIVVAL"},
        {"BACKUP /DRIVES=101P", "~XCCIVVAL"},
        {"BACKUP /DRIVES=1000", "~XCCIVVAL"},
        {"BACKUP /DRIVES=5X", "~XCCIVVAL"},
    };
    for (const Case& c : cases)
        expectAnswer(c.line, text(c.line), c.answer);
}

TEST_F(FileOperations, CopiesAreExtentsInTheCopyToVSETWithTheDescriptorAndIncremental)
{
    ASSERT_EQ(copies("hist.dat"), std::vector<std::string>(4, "MIA001:A (none)"));
    text("ARCHIVE \"hist.dat\" /GROUP=USERS /VERSION=0");
    text("CREATE BACKUP \"hist.dat\" /GROUP=USERS /VERSION=-1");
    text("ARCHIVE \"hist.dat\" /GROUP=USERS /VERSION=-2 /NORECORD");
    EXPECT_EQ(copies("hist.dat"),
              (std::vector<std::string>{"MIA001:A (none)", "MIA001:A OEB001:B (none)", "MIA001:A TFA001:A (BACKUP)",
                                        "MIA001:A OEB001:B (ARCHIVED)"}));
    // Incremental: what has a copy there already is current; without it copied again.
    EXPECT_NE(text("ARCHIVE \"hist.dat\" /GROUP=USERS /REPORT").find("2 file versions archived, 2 already current."),
              std::string::npos);
    EXPECT_NE(text("ARCHIVE \"hist.dat\" /GROUP=USERS /VERSION=0 /NOINCREMENTAL /REPORT")
                  .find("1 file version archived, 0 already current."),
              std::string::npos);
    EXPECT_EQ(copies("hist.dat").back(), "MIA001:A OEB001:B OEB001:B (ARCHIVED)");
    // A NOBACKUP descriptor gives way to BACKUP.
    text("CREATE BACKUP \"payroll/2026/jan.dat\" /GROUP=USERS /VERSION=-1");
    EXPECT_EQ(copies("payroll/2026/jan.dat").front(), "MIA001:A TFA001:A (BACKUP)");
}

TEST(FileCopies, ARefusedCopyChangesNothing)
{
    // hist.dat lies in a primary VSET without an archive VSET, after the sample's files that have one.
    auto site = siteFromText(sampleWithHistory(2, {}, "PRIMARY2"));
    auto session = site.engine().openSession("ADMIN");
    ASSERT_EQ(replyText(session->execute("CREATE VSET PRIMARY2 /DIRECTORY=PRIMARY /REPORT")), "VSET PRIMARY2 Created");
    const std::string before = replyText(session->execute("SHOW FILE * /GROUP=* /VERSION=* /FULL /EXTENT /XML"));
    EXPECT_NE(replyText(session->execute("ARCHIVE \"*\" /GROUP=* /REPORT")).find("XCCIVVAL"), std::string::npos);
    EXPECT_EQ(replyText(session->execute("SHOW FILE * /GROUP=* /VERSION=* /FULL /EXTENT /XML")), before);
    EXPECT_NE(replyText(session->execute("ARCHIVE \"pay*\" /GROUP=* /REPORT")).find("2 file versions archived"),
              std::string::npos);
}

TEST_F(FileOperations, DeletedVersionsLeaveTheNumberingOfTheLiveOnes)
{
    // Oldest first, as the delete dialog sends them: each number still names the version it named when listed.
    for (const char* version : {"-3", "-1", "0"})
        EXPECT_NE(
            text(std::string("DELETE \"hist.dat\" /REPORT /VERSION=") + version + " /GROUP=USERS").find("Deleted"),
            std::string::npos)
            << version;
    EXPECT_EQ(listed("hist.dat"), std::vector<std::string>{"0:1002"});
    EXPECT_EQ(listed("hist.dat", true), (std::vector<std::string>{"-2:1001", "-1:1003", "0:1004"}));
    // Newest first instead: -1 is the older version by then, and -3 is gone.
    EXPECT_NE(text("UNDELETE \"hist.dat\" /REPORT /GROUP=USERS").find("version 0 Undeleted"), std::string::npos);
    EXPECT_EQ(listed("hist.dat"), (std::vector<std::string>{"-1:1002", "0:1004"}));
    text("DELETE \"hist.dat\" /VERSION=0 /GROUP=USERS");
    EXPECT_NE(text("DELETE \"hist.dat\" /VERSION=-1 /GROUP=USERS").find("XTNOFIND"), std::string::npos);
    EXPECT_EQ(listed("hist.dat"), std::vector<std::string>{"0:1002"});
}

TEST_F(FileOperations, PurgeDeletesTheOlderVersionsAndRemoveFileEmptiesTheDeletedDirectory)
{
    EXPECT_EQ(text("PURGE \"hist*\" /REPORT /GROUP=USERS /DIRECTORY=Primary /KEEP=3"),
              "FILE \"hist.dat\" version -3 purged \\1 file version purged.");
    EXPECT_EQ(listed("hist.dat"), (std::vector<std::string>{"-2:1002", "-1:1003", "0:1004"}));
    EXPECT_EQ(listed("hist.dat", true), std::vector<std::string>{"0:1001"});
    // The locked file keeps its only version; the lock holder's account is another.
    EXPECT_EQ(text("PURGE \"DB1*\" /REPORT /GROUP=* /KEEP=1"), "0 file versions purged.");

    EXPECT_EQ(text("REMOVE FILE /REPORT"), "Deleted directory emptied: 1 file version removed.");
    EXPECT_TRUE(listed("hist.dat", true).empty());
    EXPECT_EQ(copies("hist.dat").size(), 3u);
    // A file with only deleted versions leaves the catalogue.
    text("DELETE \"Notes & <drafts>.txt\" /GROUP=USERS");
    text("REMOVE FILE");
    EXPECT_EQ(m_site.model().find("file", "Notes & <drafts>.txt"), nullptr);
}

TEST_F(FileOperations, PurgingCopiesTakesTheirExtentsAndWords)
{
    text("ARCHIVE \"hist.dat\" /GROUP=USERS");
    EXPECT_EQ(text("PURGE \"hist.dat\" /REPORT /GROUP=USERS /DIRECTORY=Archive /KEEP=2"),
              "FILE \"hist.dat\" version -2 purged from the ARCHIVE directory \\"
              "FILE \"hist.dat\" version -3 purged from the ARCHIVE directory \\2 file versions purged.");
    EXPECT_EQ(copies("hist.dat"),
              (std::vector<std::string>{"MIA001:A (none)", "MIA001:A (none)", "MIA001:A OEB001:B (ARCHIVED)",
                                        "MIA001:A OEB001:B (ARCHIVED)"}));
    // The archive file whose only extent is an archive copy goes with it; the newest copy is kept.
    EXPECT_EQ(text("PURGE \"Notes*\" /REPORT /GROUP=* /DIRECTORY=Archive /KEEP=1"), "0 file versions purged.");
    EXPECT_NE(m_site.model().find("file", "Notes & <drafts>.txt"), nullptr);
}

TEST(FilePurge, ThePrimaryDirectoryHoldsTheFilesOfPrimaryVSETsOnly)
{
    auto site = siteFromText(sampleWithHistory(3, {}, "ARCHIVE1", "ARFS"));
    auto session = site.engine().openSession("ADMIN");
    EXPECT_EQ(replyText(session->execute("PURGE \"hist.dat\" /REPORT /GROUP=USERS /KEEP=1")),
              "0 file versions purged.");
}

class FileOperationsWithLimit : public FileOperations
{
protected:
    FileOperationsWithLimit() : FileOperations(4, "2") {}
};

TEST_F(FileOperationsWithLimit, PurgeWithoutKeepKeepsTheNewestVersionsLimit)
{
    EXPECT_EQ(text("PURGE \"hist.dat\" /REPORT /GROUP=USERS"),
              "FILE \"hist.dat\" version -2 purged \\FILE \"hist.dat\" version -3 purged \\2 file versions purged.");
    EXPECT_EQ(listed("hist.dat"), (std::vector<std::string>{"-1:1003", "0:1004"}));
}

TEST(WriteBack, AllComesWithRelease54AndTheRequestIsKept)
{
    for (const auto& [release, allowed] : {std::pair{"5.3", false}, std::pair{"5.4", true}}) {
        auto site = siteFromText(std::string("[parameters]\nRELEASE = \"") + release +
                                 "\"\n[account ADMIN]\nPRIVILEGE = (ALLPRIVILEGE)\n");
        auto session = site.engine().openSession("ADMIN");
        EXPECT_EQ(replyText(session->execute("BACKUP /DRIVES=100P /ALL")).find("XCCIVQUAL") == std::string::npos,
                  allowed)
            << release;
        EXPECT_EQ(replyText(session->execute("BACKUP /DRIVES=2")), "%QN-S-XWOK, write-back request queued on 2 drives");
        EXPECT_EQ(site.model().value("operations", "WRITE_BACK"), "2 drives");
    }
}

} // namespace
} // namespace qnsim::testing
