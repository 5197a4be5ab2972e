// The plain-text records the older administration build reads: SHOW FILE's catalogue entries with the quoted name
// first and one word a value, and SHOW LOCKS's lines, FILE always quoted and left out for a lock whose file is gone.
#include "EngineTestSupport.h"

#include "sim/engine/PlainLockLines.h"

namespace qnsim::testing {
namespace {

using PlainListings = SampleSiteTest;

TEST_F(PlainListings, CatalogueFilesStartWithTheQuotedNameAndTheGroup)
{
    const std::string text = this->text("SHOW FILE * /BRIEF /GROUP=* /VSET=PRIMARY1 /FSET=DATA /VERS=* /ORDER=ANY");
    std::vector<std::string> lines;
    for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find('\\', from), text.size());
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    ASSERT_EQ(lines.size(), 3u) << text;
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("FILE=\"")) << line;
        EXPECT_NE(line.find("\" GROUP="), std::string::npos) << line;
        for (const char* keyword : {" VERSION=", " SIZE=", " DATE=", " VSET=", " FSET=", " FID="})
            EXPECT_NE(line.find(keyword), std::string::npos) << keyword << " in " << line;
        // DATE=DD-MON-YYYY:HH:MM:SS: no value holds a blank.
        const size_t date = line.find(" DATE=") + 6;
        EXPECT_EQ(line.at(date + 11), ':') << line;
    }
    EXPECT_TRUE(lines[0].starts_with("FILE=\"payroll/2026/jan.dat\" GROUP=USERS VERSION=-1 SIZE=")) << lines[0];
}

TEST_F(PlainListings, LockLines)
{
    EXPECT_EQ(text("SHOW LOCKS *"), "FILE=\"DB1.T.0001.0001\" FID=40.1 GROUP=SQLDATA ACCOUNT_ID=SQLBK");
    Record gone("lock");
    gone.set("FID", "91.1");
    gone.set("GROUP", "USERS");
    gone.set("ACCOUNT_ID", "ADMIN");
    EXPECT_EQ(plainLockLines(gone), std::vector<std::string>{"FID=91.1 GROUP=USERS ACCOUNT_ID=ADMIN"});
    Record named("lock");
    named.set("FILE", "Notes & \"x\".txt");
    named.set("FID", "7.2");
    EXPECT_EQ(plainLockLines(named).front(), "FILE=\"Notes & \"\"x\"\".txt\" FID=7.2 GROUP= ACCOUNT_ID=");
}

} // namespace
} // namespace qnsim::testing
