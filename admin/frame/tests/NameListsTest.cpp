// The FSET and VSET name-list readers on hand-made replies (the sample site's replies: XMLRepliesTest.cpp).
#include "admin/frame/NameLists.h"
#include "admin/frame/XMLData.h"

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::GenFuncs;

namespace {

// Reads reply texts into name lists and checks the three possible outcomes: names, a valid but
// empty list, and an error. The names are those that pass the directory filter, while the record
// count covers what was read before filtering. This reply holds three VSETs in two directories,
// with the PRIMARY ones not adjacent, so the filter test also shows that the order of the reply is
// kept.
const char* const s_vsets = "<VSETS> \\<VSETINFO><VSET>A1</VSET><DIRECTORY>PRIMARY</DIRECTORY></VSETINFO> \\"
                            "<VSETINFO><VSET>B1</VSET><DIRECTORY>BACKUP</DIRECTORY></VSETINFO> \\"
                            "<VSETINFO><VSET>A2</VSET><DIRECTORY>PRIMARY</DIRECTORY></VSETINFO> \\</VSETS> ";

TEST(NameLists, VSETsByDirectory)
{
    struct Case
    {
        // "*" takes every directory, and "primary" finds PRIMARY, so case is ignored.
        const char* directory;
        std::vector<std::string> names;
    } cases[] = {
        {"*", {"A1", "B1", "A2"}},
        {"primary", {"A1", "A2"}},
        {"BACKUP", {"B1"}},
        {"NONE", {}},
    };
    for (const Case& c : cases) {
        const auto list = readVSETNames(s_vsets, c.directory);
        ASSERT_TRUE(list) << c.directory;
        EXPECT_EQ(list.value().names, c.names) << c.directory;
        // The count stays 3 even for "NONE", where no name is left; it can't stand in for the
        // number of names.
        EXPECT_EQ(list.value().records, 3) << c.directory;
    }
}

TEST(NameLists, NothingFoundAndNoDocument)
{
    // An advisory message in place of a document counts as success with nothing found, whereas the
    // cut-off document below is an error.
    const auto none = readFSETNames("%QN-E-XTNOFIND, no matching object found");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none.value().names.empty());
    EXPECT_EQ(none.value().records, 0);

    const auto broken = readFSETNames("<FSETS><FSETINFO>");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().text, TXMLData::kParseErrorText);

    // An element that isn't an FSETINFO is passed over without spoiling the list.
    const auto fsets = readFSETNames("<FSETS><FSETINFO><FSET>DATA</FSET></FSETINFO><X/></FSETS>");
    ASSERT_TRUE(fsets);
    EXPECT_EQ(fsets.value().names, std::vector<std::string>{"DATA"});
}

} // namespace
