// TXMLData and the name-list readers on real replies: SHOW and MONITOR commands run in-process against the
// simulated storage manager's sample site.
#include "admin/frame/GenFuncs.h"
#include "admin/frame/XMLData.h"

#include "SampleSiteReplies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace arkadmin;

namespace {

using XMLReplies = arkadmin::testing::SampleSiteReplies;

// Reads every record of a full listing into rows first and compares afterwards, so that the walk
// itself is checked by the row count. The fields also cover grouping, dates and entities.
TEST_F(XMLReplies, VSETRecords)
{
    TXMLData xml(run("SHOW VSET * /FULL /XML"));
    ASSERT_TRUE(xml.Valid()) << xml.ErrorText();
    ASSERT_EQ(xml.OpenList("VSETINFO"), 3);
    struct Row
    {
        std::string vset, size, created, memo, hold;
    };
    std::vector<Row> rows;
    // OpenList has put the cursor on the first record, so the body runs before the first Next.
    do {
        rows.push_back({xml.GetText("VSET"), xml.GetNumber("SIZE"), xml.GetDate("CREATED"), xml.GetText("MEMO"),
                        xml.GetText("HOLD")});
        // A field that does not exist is no error: it reads as empty text and as the number "0".
        EXPECT_EQ(xml.GetText("NOSUCHFIELD"), "");
        EXPECT_EQ(xml.GetNumber("NOSUCHFIELD"), "0");
    } while (xml.Next());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].vset, "PRIMARY1");
    EXPECT_EQ(rows[0].size, "2,048,000");
    EXPECT_EQ(rows[0].created, "01/12/2024 09:30:00");
    EXPECT_EQ(rows[1].size, "204,800,000");
    EXPECT_EQ(rows[2].memo, "Shelf archive & long-term <records>") << "entities read back as characters";
    EXPECT_EQ(rows[2].hold, "HOLD");
}

TEST_F(XMLReplies, MonitorNumbersWithGroupingAndKB)
{
    TXMLData xml(run("MONITOR /XML"));
    ASSERT_TRUE(xml.Valid()) << xml.ErrorText();
    ASSERT_EQ(xml.OpenList("HGSUSE"), 1);
    ASSERT_TRUE(xml.AtElement());
    // GetText keeps the unit as sent, while GetNumber drops the KB and keeps the grouping:
    // "1,024KB" becomes "1,024".
    EXPECT_EQ(xml.GetText("USEREAD"), "1,024KB");
    EXPECT_EQ(xml.GetNumber("USEREAD"), "1,024");
    EXPECT_EQ(xml.GetNumber("USEWRT"), "512");
    EXPECT_EQ(xml.GetNumber("USECPU"), "12");
}

// Each version of the file is a FILEINFO record with its extents as children. The three extents
// are the sum over both versions.
TEST_F(XMLReplies, FileVersionsWithTheirExtents)
{
    TXMLData xml(run("SHOW FILE \"payroll/2026/jan.dat\" /VERSION=* /EXTENT /FULL /XML"));
    ASSERT_TRUE(xml.Valid()) << xml.ErrorText();
    ASSERT_EQ(xml.OpenList("FILEINFO"), 2);
    int versions = 0;
    int extents = 0;
    do {
        ++versions;
        EXPECT_EQ(xml.GetText("FILE"), "payroll/2026/jan.dat");
        ASSERT_TRUE(xml.OpenChildren());
        do {
            // Children without an EXTENT_NUMBER are the record's plain fields and are not counted.
            if (xml.GetText("EXTENT_NUMBER") != "") {
                ++extents;
                EXPECT_NE(xml.GetDate("EXTENT_DATE"), "");
            }
        } while (xml.Next());
    } while (xml.Next());
    EXPECT_EQ(versions, 2);
    EXPECT_EQ(extents, 3);
}

TEST_F(XMLReplies, NameLists)
{
    const auto fsets = GenFuncs::readFSETNames(run("SHOW FSET * /VSET=* /XML"));
    // The result must be tested before value() is used; the assertion ends the test when reading
    // failed.
    ASSERT_TRUE(fsets) << fsets.error().text;
    EXPECT_EQ(fsets.value().names, (std::vector<std::string>{"DATA", "LOGFS", "BKFS", "ARFS"}));

    const std::string vsetReply = run("SHOW VSET * /XML");
    // The filter "primary" is in lower case and leaves one name, while records still counts all
    // three; "*" takes every name in the order of the reply.
    const auto primary = GenFuncs::readVSETNames(vsetReply, "primary");
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary.value().names, (std::vector<std::string>{"PRIMARY1"}));
    EXPECT_EQ(primary.value().records, 3) << "every record counts, taken or not";
    const auto all = GenFuncs::readVSETNames(vsetReply, "*");
    ASSERT_TRUE(all);
    EXPECT_EQ(all.value().names, (std::vector<std::string>{"PRIMARY1", "BACKUP1", "ARCHIVE1"}));

    // The command goes straight to the session to get its reply lines. The check for lines comes
    // first, because front() on an empty list is undefined.
    const qnsim::CommandReply missing = m_session->execute("SHOW FSET NOSUCH /XML");
    ASSERT_FALSE(missing.lines.empty());
    const auto none = GenFuncs::readFSETNames(missing.lines.front());
    ASSERT_TRUE(none) << "nothing found is no error";
    // Not found counts as success with no names, so a caller has to look at the list itself to
    // notice it.
    EXPECT_TRUE(none.value().names.empty());
}

} // namespace
