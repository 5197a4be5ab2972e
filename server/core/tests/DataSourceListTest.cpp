// The data-source list against the real ODBC driver manager, with system and user data sources in a temporary
// folder named by the (process-wide) environment variables of the driver manager.
#include "ServerTestSupport.h"

#include "server/core/DataSourceList.h"
#include "server/core/QNDefinition.h"

#include <fstream>

using namespace hgserver;
using namespace hgserver::testing;

namespace {

// The fixture points the driver manager at files in the test's home folder, so the sources of the
// machine running the tests play no part.
class DataSourceListTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ::setenv("ODBCSYSINI", home().c_str(), 1);
        ::setenv("ODBCINI", (home() / "user-odbc.ini").c_str(), 1);
        // The section name is what a data source's Driver entry refers to, so the sources below
        // can say Driver=SQLite3.
        std::ofstream(home() / "odbcinst.ini") << "[SQLite3]\nDriver=libsqlite3odbc.so\n";
        std::ofstream(home() / "user-odbc.ini") << "[UserOnly]\nDriver=SQLite3\nDatabase=/tmp/user.db\n";
    }

    // Opening the stream truncates odbc.ini, so each call replaces the whole list. The temporary
    // stream closes at the end of the statement, so the text is on disk before the list is read.
    void writeSystemSources(std::string_view text) { std::ofstream(home() / "odbc.ini") << text; }
};

} // namespace

TEST_F(DataSourceListTest, ListsSystemDataSourcesSortedAndCaseBlind)
{
    TDataSourceList list;
    EXPECT_FALSE(list.exists());

    writeSystemSources("[zeta]\nDriver=SQLite3\nDatabase=/tmp/z.db\n"
                       "[qn1.example.org]\nDriver=SQLite3\nDatabase=/tmp/q.db\n"
                       "[Alpha]\nDriver=SQLite3\nDatabase=/tmp/a.db\n");
    ASSERT_TRUE(list.GetODBCDataSources());
    EXPECT_EQ(list.names(), (std::vector<std::string>{"Alpha", "qn1.example.org", "zeta"}))
        << "user data sources are never listed";
    EXPECT_TRUE(log.texts(LogColor::Red).empty());

    uint32_t flags = QNF_PRIMARY;
    CheckDataSource(flags, "QN1.Example.ORG", list);
    EXPECT_EQ(flags, QNF_PRIMARY | QNF_DATASOURCE);
    // The flags still carry QNF_DATASOURCE from the lookup before, so this shows that an unlisted
    // name clears the bit and leaves QNF_PRIMARY alone.
    CheckDataSource(flags, "qn2.example.org", list);
    EXPECT_EQ(flags, QNF_PRIMARY);

    // A rebuild that finds nothing must also drop the three names read earlier.
    writeSystemSources("");
    EXPECT_FALSE(list.GetODBCDataSources());
    EXPECT_FALSE(list.exists());
    EXPECT_EQ(log.texts(LogColor::Red), std::vector<std::string>{"Could not locate any suitable ODBC drivers"});
    CheckDataSource(flags, "qn1.example.org", list);
    EXPECT_EQ(flags, QNF_PRIMARY);
}
