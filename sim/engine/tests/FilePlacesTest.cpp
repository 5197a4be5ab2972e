// SHOW FILE by where a version's copies lie (directories and their _EXISTS qualifiers, the volumes' level), and
// SET FILE's rule that a retention is only raised.
#include "EngineTestSupport.h"

#include <fstream>
#include <sstream>

using namespace qnsim;
using namespace qnsim::testing;

namespace {

// The sample site plus a version with copies in two directories and none in PRIMARY, on the shelf volume.
std::string sampleWithCopies()
{
    // The new file record goes behind the sample's own text, and the expected lists below name
    // copies.dat last to match.
    std::ifstream in(sampleSitePath());
    std::stringstream sample;
    sample << in.rdbuf();
    // The raw string begins with a line break, so the file header starts on a line of its own even
    // when the sample's text ends without one.
    return sample.str() + R"(
[file "copies.dat"]
GROUP = USERS
VSET = BACKUP1
FSET = BKFS
FID = 90.1

[version]
SIZE = 10
DATE = 01-DEC-2026 10:00:00
RETENTION = 0
STATUS = NORMAL
DESCRIPTOR = ()
COPIES = BACKUP,ARCHIVE

[extent]
EXTENT_NUMBER = 1
EXTENT_DATE = 01-DEC-2026 10:00:00
EXTENT_REVISION = 1
EXTENT_SIZE = 10
EXTENT_LOCATION = OEB001:B
EXTENT_STATUS = (LAST)
)";
}

// The session is opened from the site's engine, so m_site has to be declared before m_session;
// destruction then runs the other way, session first.
class FilePlacesTest : public ::testing::Test
{
protected:
    // Gives "FILE;VERSION" for each record, in the order of the reply. The qualifiers are appended
    // straight to /XML, which is why each case starts with a blank.
    std::vector<std::string> listed(const std::string& qualifiers)
    {
        CommandReply reply = m_session->execute("SHOW FILE * /GROUP=* /VERSION=* /XML" + qualifiers);
        std::vector<std::string> names;
        // A reply with XTNOFIND counts as an empty list, so a case that selects nothing can simply
        // expect {}.
        if (replyText(reply).find("XTNOFIND") != std::string::npos)
            return names;
        // The records are handles into the document, which therefore has to stay alive until the
        // loop is done.
        auto document = replyDocument(reply);
        for (const pugi::xml_node& record : records(*document, "FILEINFO"))
            names.push_back(field(record, "FILE") + ";" + field(record, "VERSION"));
        return names;
    }

    TemporarySite m_site = siteFromText(sampleWithCopies());
    std::unique_ptr<CommandSession> m_session = m_site.engine().openSession("ADMIN");
};

using Names = std::vector<std::string>;

TEST_F(FilePlacesTest, DirectoriesAndTheirCopiesSelectVersions)
{
    // copies.dat has one extent and VSET BACKUP1, but its COPIES names BACKUP and ARCHIVE, so it
    // is found in both directories. /NOBACKUP_EXISTS drops it from the ARCHIVE list and leaves the
    // Notes file.
    const std::pair<std::string, Names> cases[] = {
        // Without COPIES a version's one copy is in its VSET's directory.
        {" /DIRECTORY=PRIMARY", {"payroll/2026/jan.dat;-1", "payroll/2026/jan.dat;0", "DB1.T.0001.0001;0"}},
        {" /DIRECTORY=ARCHIVE", {"Notes & <drafts>.txt;0", "copies.dat;0"}},
        {" /DIRECTORY=BACKUP /NOPRIMARY_EXISTS /ARCHIVE_EXISTS", {"copies.dat;0"}},
        {" /DIRECTORY=ARCHIVE /NOBACKUP_EXISTS", {"Notes & <drafts>.txt;0"}},
        {" /DIRECTORY=BACKUP /PRIMARY_EXISTS", {}},
        {" /PRIMARY_EXISTS /NOARCHIVE_EXISTS",
         {"payroll/2026/jan.dat;-1", "payroll/2026/jan.dat;0", "DB1.T.0001.0001;0"}},
    };
    for (const auto& [qualifiers, expected] : cases)
        EXPECT_EQ(listed(qualifiers), expected) << qualifiers;
}

TEST_F(FilePlacesTest, TheLevelIsTheLocationOfAnyOfTheVersionsVolumes)
{
    // A version with extents on two levels is listed under both, as jan.dat;0 is for F and L.
    // Level and directory must both hold: S alone gives two files, with BACKUP only copies.dat.
    const std::pair<std::string, Names> cases[] = {
        {" /LEVEL=F", {"payroll/2026/jan.dat;-1", "payroll/2026/jan.dat;0", "DB1.T.0001.0001;0"}},
        // The second version's last extent is on a library volume.
        {" /LEVEL=L", {"payroll/2026/jan.dat;0"}},
        {" /LEVEL=S /ORDER=ANY", {"Notes & <drafts>.txt;0", "copies.dat;0"}},
        {" /LEVEL=S /DIRECTORY=BACKUP", {"copies.dat;0"}},
        {" /LEVEL=X", {}},
    };
    for (const auto& [qualifiers, expected] : cases)
        EXPECT_EQ(listed(qualifiers), expected) << qualifiers;
}

TEST_F(FilePlacesTest, SetFileOnlyRaisesARetention)
{
    struct Case
    {
        // Holds the name, its closing quote and the group qualifier; the command lines built below
        // supply only the opening quote.
        std::string file;
        std::string version;
        std::string retention;
        bool accepted;
        // The RETENTION shown after the command, which for a refused one is the value from before
        // it.
        std::string stored;
    };
    // DB1.T.0001.0001 keeps 30 days, jan.dat's newest version FOREVER, copies.dat the default.
    const Case cases[] = {
        {"DB1.T.0001.0001\" /GROUP=SQLDATA", "0", "29", false, "30"},
        {"DB1.T.0001.0001\" /GROUP=SQLDATA", "0", "DEFAULT", false, "30"},
        {"DB1.T.0001.0001\" /GROUP=SQLDATA", "0", "30", true, "30"},
        {"payroll/2026/jan.dat\" /GROUP=USERS", "0", "365", false, "FOREVER"},
        {"payroll/2026/jan.dat\" /GROUP=USERS", "0", "DEFAULT", false, "FOREVER"},
        {"payroll/2026/jan.dat\" /GROUP=USERS", "0", "FOREVER", true, "FOREVER"},
        {"copies.dat\" /GROUP=USERS", "0", "5", true, "5"},
        {"copies.dat\" /GROUP=USERS", "0", "DEFAULT", false, "5"},
        {"copies.dat\" /GROUP=USERS", "0", "45", true, "45"},
        {"DB1.T.0001.0001\" /GROUP=SQLDATA", "0", "FOREVER", true, "FOREVER"},
        {"DB1.T.0001.0001\" /GROUP=SQLDATA", "0", "30", false, "FOREVER"},
    };
    // The cases share one site and depend on their order: copies.dat goes from the default to 5,
    // refuses DEFAULT, then takes 45. Setting the value already stored is accepted.
    for (const Case& c : cases) {
        std::string line = "SET FILE \"" + c.file + " /REPORT/VERSION=" + c.version + " /RETENTION=" + c.retention;
        std::string reply = replyText(m_session->execute(line));
        if (c.accepted)
            EXPECT_NE(reply.find("Updated"), std::string::npos) << line << ": " << reply;
        else
            EXPECT_NE(reply.find("%QN-E-XCCIVVAL"), std::string::npos) << line << ": " << reply;
        std::string show = "SHOW FILE \"" + c.file + " /FULL /XML";
        auto document = replyDocument(m_session->execute(show));
        auto found = records(*document, "FILEINFO");
        // Without /VERSION one record is expected even for jan.dat, which has two versions. The
        // assertion ends the test before found[0] could be read from an empty list.
        ASSERT_EQ(found.size(), 1u) << show;
        EXPECT_EQ(field(found[0], "RETENTION"), c.stored) << line;
    }
}

} // namespace
