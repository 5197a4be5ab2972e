// RELOCATE, CREATE PRIMARY, STAGE, EXTRACT DIRECTORY and RESTORE DIRECTORY on the sample site: what each leaves in
// the catalogue, the answers a task window shows, and the refusals; SHOW SYSTEM VTF and SHOW VOLUME /EXPIRED /BRIEF
// as the directory and free-expired dialogs read them.
#include "sim/engine/Selection.h"
#include "sim/engine/SiteModel.h"

#include "EngineTestSupport.h"

namespace qnsim::testing {
namespace {

// Reads versions directly from the model, so that the tests can check what a command stored apart
// from what it printed.
class FileCopyCommands : public SampleSiteTest
{
protected:
    //! A field of the version (0 the newest) as SHOW FILE lists it; "(none)" when there is no such version.
    std::string versionField(std::string_view name, size_t back, std::string_view field) const
    {
        // The copy is kept in a variable because the loop refers to records inside it; looping
        // over model().records() would leave the temporary model destroyed.
        const SiteModel site = model();
        // Matches by name alone, without the group. Versions are stored oldest first while back
        // counts from the newest, hence size - 1 - back: with two versions, back 0 reads child 1
        // and back 1 reads child 0.
        for (const Record& file : site.records("file"))
            if (file.get("FILE") == name && back < file.children().size())
                return std::string(flattenVersion(file, file.children().size() - 1 - back).get(field));
        return "(none)";
    }
    // The volumes holding the version's extents, in stored order, with one entry per extent, so a
    // volume may appear twice. Empty when there is no such file or version.
    std::vector<std::string> locations(std::string_view name, size_t back) const
    {
        std::vector<std::string> found;
        const SiteModel site = model();
        for (const Record& file : site.records("file"))
            if (file.get("FILE") == name && back < file.children().size())
                for (const Record& extent : file.children()[file.children().size() - 1 - back].children())
                    found.emplace_back(extent.get("EXTENT_LOCATION"));
        return found;
    }
};

// All rows share one site, and the second row really moves the newest payroll version to BACKUP1.
// The later rows do not depend on where that version lies; keep it so when adding some.
TEST_F(FileCopyCommands, TheAnswersAndRefusals)
{
    struct Case
    {
        const char* line;
        const char* answer; //!< the whole reply text, or with a leading '~' a part of it
    };
    // An /ID is read as fourteen digits of date and time. The one with a comma and the one with
    // thirteen digits are refused as bad values, while 20261205143000 is well formed but names no
    // extraction on this site, hence XTNOFIND.
    const Case cases[] = {
        {"SHOW SYSTEM VTF", "VTF = DIRECT"},
        {"RELOCATE \"payroll*\" /TO_VSET=BACKUP1", "APICMDEND"}, // done, nothing reported without /REPORT
        {"RELOCATE \"x\" /TO_FSET=* /REPORT", "~XSPNOVAL"},
        {"RELOCATE \"x\" /TO_VSET=NOSUCH /REPORT", "~XTNOFIND"},
        {"RELOCATE \"x\" /TO_VSET=BACKUP1 /TO_FSET=ARFS /REPORT", "~XTNOFIND"},
        {"RELOCATE \"nothing*\" /TO_VSET=BACKUP1 /REPORT", "~XTNOFIND"},
        {"CREATE PRIMARY \"x\" /DIRECTORY=Primary /TO_VSET=PRIMARY1", "~XCCIVVAL"},
        {"CREATE PRIMARY \"x\" /DIRECTORY=Backup /TO_VSET=BACKUP1", "~XCCIVVAL"},
        {"CREATE PRIMARY \"77.1\" /DIRECTORY=Backup /FID /TO_VSET=PRIMARY1 /REPORT", "~XTNOFIND"},
        {"STAGE \"payroll/2026/jan.dat\" /GROUP=USERS /VERSION=-1 /SPECIAL",
         "STAGE of FILE \"payroll/2026/jan.dat\" version -1 in group USERS (special extents only) queued."},
        {"STAGE \"nosuch\" /GROUP=USERS /VERSION=0", "~XTBADFN"},
        {"STAGE \"payroll/2026/jan.dat\" /GROUP=USERS /VERSION=-5", "~XTNOFIND"},
        {"EXTRACT DIRECTORY /VTF=LATER /REPORT /NOCONFIRM", "~XCCIVVAL"},
        {"EXTRACT DIRECTORY /GROUP=NOSUCH /REPORT /NOCONFIRM", "~XTAGBAD"},
        {"EXTRACT DIRECTORY /TO_VSET=BACKUP1 /TO_FSET=DATA /REPORT /NOCONFIRM", "~XTNOFIND"},
        {"RESTORE DIRECTORY /ID=2026,1205143000 /REPORT /NOCONFIRM", "~XCCIVVAL"},
        {"RESTORE DIRECTORY /ID=2026120514300 /REPORT /NOCONFIRM", "~XCCIVVAL"},
        {"RESTORE DIRECTORY /ID=20261205143000 /REPORT /NOCONFIRM", "~XTNOFIND"},
    };
    for (const Case& c : cases)
        expectAnswer(c.line, text(c.line), c.answer);
}

// /TO_FSET=* leaves the choice of FSET to the engine, which takes BKFS in BACKUP1. The second
// relocation relies on the result of the first.
TEST_F(FileCopyCommands, RelocationMovesTheChosenVersionsAndLeavesLockedOnes)
{
    const std::string answer =
        text("RELOCATE \"payroll*\" /VSET=PRIMARY1 /FSET=DATA /TO_FSET=* /TO_VSET=BACKUP1 /WAIT /REPORT");
    EXPECT_NE(answer.find("Relocating \"payroll*\" to VSET BACKUP1 FSET BKFS."), std::string::npos) << answer;
    EXPECT_NE(answer.find("FILE \"payroll/2026/jan.dat\" version 0 relocated."), std::string::npos) << answer;
    EXPECT_NE(answer.find("1 of 1 file versions relocated."), std::string::npos) << answer;
    EXPECT_EQ(versionField("payroll/2026/jan.dat", 0, "VSET"), "BACKUP1");
    EXPECT_EQ(versionField("payroll/2026/jan.dat", 0, "FSET"), "BKFS");
    // Both extents of the version moved, and both now lie on the same volume.
    EXPECT_EQ(locations("payroll/2026/jan.dat", 0), (std::vector<std::string>{"TFA001:A", "TFA001:A"}));
    EXPECT_EQ(versionField("payroll/2026/jan.dat", 1, "VSET"), "PRIMARY1") << "only the newest without /VERSION=";
    // SHOW FILE lists the version where it went.
    EXPECT_NE(text("SHOW FILE \"payroll/2026/jan.dat\" /VSET=BACKUP1 /XML").find("<FSET>BKFS</FSET>"),
              std::string::npos);

    // Every version of every group in PRIMARY1: the other account's lock keeps its file; the one already moved
    // is not in PRIMARY1 any more.
    const std::string all = text("RELOCATE \"*\" /GROUP=* /VERSION=* /VSET=PRIMARY1 /TO_VSET=ARCHIVE1 /REPORT");
    EXPECT_NE(all.find("FILE \"DB1.T.0001.0001\" version 0 is locked by SQLBK: not relocated."), std::string::npos)
        << all;
    // Two versions are left to choose from in PRIMARY1: the older jan.dat, which moves, and the
    // locked DB1 file, which is counted but stays. The newest jan.dat went to BACKUP1 above and is
    // not counted.
    EXPECT_NE(all.find("1 of 2 file versions relocated."), std::string::npos) << all;
    EXPECT_EQ(versionField("payroll/2026/jan.dat", 1, "VSET"), "ARCHIVE1");
    EXPECT_EQ(versionField("DB1.T.0001.0001", 0, "VSET"), "PRIMARY1");
}

// Each selection must pick one file version out of all groups, unless the row itself narrows the
// group.
TEST_F(FileCopyCommands, RelocationSelectsByDirectoryVolumeAndDate)
{
    struct Case
    {
        const char* selection;
        const char* moved; //!< the one file moved
    };
    const Case cases[] = {
        {"/DIRECTORY=Archive", "Notes & <drafts>.txt"},
        {"/VOLUME=\"OEB001\":A", "Notes & <drafts>.txt"},
        {"/BEFORE=01-jan-2026:00:00:00", "Notes & <drafts>.txt"},
        {"/SINCE=01-Nov-2026:00:00:00 /GROUP=SQLDATA", "DB1.T.0001.0001"},
    };
    for (const Case& c : cases) {
        TemporarySite site = sampleSite(); // each case on the untouched sample
        // The session is a temporary that lives until the end of this statement; answer is a
        // string of its own and outlives it.
        const std::string answer = replyText(site.engine().openSession("ADMIN")->execute(
            "RELOCATE \"*\" /GROUP=* " + std::string(c.selection) + " /TO_VSET=BACKUP1 /REPORT"));
        EXPECT_NE(answer.find(std::string("FILE \"") + c.moved + "\" version 0"), std::string::npos)
            << c.selection << ": " << answer;
        // The number before "of 1" is left open on purpose: this row set tests selection, and the
        // DB1 file is locked by SQLBK, so it is selected but reported as not relocated.
        EXPECT_NE(answer.find(" of 1 file versions"), std::string::npos) << c.selection << ": " << answer;
    }
}

// The file is chosen first by its FID and then by name. The new copy is added behind the archive
// one, so both locations remain.
TEST_F(FileCopyCommands, CreatePrimaryAddsAPrimaryCopyOnce)
{
    const std::string answer = text("CREATE PRIMARY \"77.1\" /DIRECTORY=Archive /FID /TO_FSET=* /TO_VSET=PRIMARY1 "
                                    "/REPORT");
    EXPECT_NE(answer.find("FILE \"Notes & <drafts>.txt\" version 0: primary copy created on volume MIA001:A."),
              std::string::npos)
        << answer;
    EXPECT_EQ(versionField("Notes & <drafts>.txt", 0, "COPIES"), "ARCHIVE,PRIMARY");
    EXPECT_EQ(locations("Notes & <drafts>.txt", 0), (std::vector<std::string>{"OEB001:A", "MIA001:A"}));
    // The file now has a primary copy, and is listed so.
    EXPECT_NE(text("SHOW FILE * /GROUP=USERS /PRIMARY_EXISTS /DIRECTORY=ARCHIVE").find("Notes"), std::string::npos);
    const std::string again =
        text("CREATE PRIMARY \"Notes*\" /DIRECTORY=Archive /GROUP=USERS /TO_VSET=PRIMARY1 /REPORT");
    // An existing primary copy is reported in the answer and counted as 0 created, without a
    // second copy being made.
    EXPECT_NE(again.find("already has a primary copy"), std::string::npos) << again;
    EXPECT_NE(again.find("0 primary copies created."), std::string::npos) << again;
}

// The extraction ID is the site's clock written as digits: 05-DEC-2026 14:30:00 gives
// 20261205143000. The clock has to move on before the second extraction, which then gets
// 20261205153000.
TEST_F(FileCopyCommands, AnExtractionIsAFileThatRestoreReads)
{
    std::string answer = text("EXTRACT DIRECTORY /REPORT /NOCONFIRM");
    EXPECT_NE(answer.find("Extraction file ID 20261205143000: 4 directory entries written to "
                          "DIREXT.20261205143000 in VSET PRIMARY1 FSET DATA (VTF DIRECT)."),
              std::string::npos)
        << answer;
    // No group was named, so the extraction file lands in the session's group USERS. Its FID is
    // one number above the 77.1 of the Notes file.
    EXPECT_EQ(versionField("DIREXT.20261205143000", 0, "GROUP"), "USERS");
    EXPECT_EQ(versionField("DIREXT.20261205143000", 0, "FID"), "78.1");

    // An hour later nothing changed: the incremental extraction writes no entry; a full one all four again.
    engine().setClock(parseQnDate("05-DEC-2026 15:30:00"));
    answer = text("EXTRACT DIRECTORY /INCREMENTAL /VTF=next /REPORT /NOCONFIRM");
    EXPECT_NE(answer.find("ID 20261205153000: 0 directory entries"), std::string::npos) << answer;
    EXPECT_NE(answer.find("(VTF NEXT)"), std::string::npos) << answer;

    // The preview must run before the real restore, because LASTACCESS is still "none" just until
    // the file is read.
    answer = text("RESTORE DIRECTORY /ID=20261205143000 /PREVIEW /REPORT /NOCONFIRM");
    EXPECT_NE(answer.find("4 directory entries would be restored"), std::string::npos) << answer;
    EXPECT_EQ(versionField("DIREXT.20261205143000", 0, "LASTACCESS"), "none") << "a preview reads nothing";
    // Without /ID= the latest extraction is taken, here the incremental one of 15:30.
    answer = text("RESTORE DIRECTORY /GROUP=USERS /REPORT /NOCONFIRM");
    EXPECT_NE(answer.find("from extraction file ID 20261205153000"), std::string::npos) << "the latest: " << answer;
    answer = text("RESTORE DIRECTORY /ID=20261205143000 /REPORT /NOCONFIRM");
    EXPECT_NE(answer.find("4 directory entries restored."), std::string::npos) << answer;
    // Shows the clock at the time of the restore, 15:30, and not the 14:30 at which the file was
    // written.
    EXPECT_EQ(versionField("DIREXT.20261205143000", 0, "LASTACCESS"), "05-DEC-2026 15:30:00");
}

// Staging adds BUFFERED behind the flags the version already has. /VERSION=-1 in the command is
// the same version as back 1 in versionField.
TEST_F(FileCopyCommands, StageBuffersTheVersion)
{
    text("STAGE \"payroll/2026/jan.dat\" /GROUP=USERS /VERSION=-1");
    EXPECT_EQ(versionField("payroll/2026/jan.dat", 1, "DESCRIPTOR"), "(NOBACKUP,BUFFERED)");
    text("STAGE \"DB1.T.0001.0001\" /GROUP=SQLDATA /VERSION=0");
    EXPECT_EQ(versionField("DB1.T.0001.0001", 0, "DESCRIPTOR"), "(RESIDENT,BUFFERED)");
    EXPECT_NE(text("SHOW FILE * /GROUP=* /BUFFERED").find("DB1.T.0001.0001"), std::string::npos);
}

// Of all volumes in the sample one surface has expired, so the pattern * lists a single record.
// OEB* matches a volume without an expired surface, and that gives XTNOFIND in place of an empty
// document.
TEST_F(FileCopyCommands, ExpiredSurfacesAreListedOneVolinfoEach)
{
    const auto document = replyDocument(run("SHOW VOLUME * /XML /EXPIRED /BRIEF"));
    const auto listed = records(*document, "VOLINFO");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(field(listed[0], "VOLID"), "TFA002:A");
    EXPECT_EQ(field(listed[0], "VSET"), "BACKUP1");
    EXPECT_NE(text("SHOW VOLUME OEB* /XML /EXPIRED /BRIEF").find("XTNOFIND"), std::string::npos);
}

} // namespace
} // namespace qnsim::testing
