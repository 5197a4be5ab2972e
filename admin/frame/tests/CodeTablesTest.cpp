// GenFuncs code tables and their look-ups.
#include "admin/frame/CodeTables.h"

#include <gtest/gtest.h>

using namespace arkadmin::GenFuncs;

namespace {

// A code may be only part of a row's code, and then the last row containing it wins. The empty
// code would be found in every row, yet it must give "Unknown type".
TEST(CodeTables, MediaTypeText)
{
    struct Case
    {
        const char* code;
        const char* description;
    } cases[] = {
        {"MAA", "Seagate 1.3GB SS/SD fixed mag disk"},
        {"OEB", "5¼\" Erasable 1GB DS/3X optical disk"},
        {"OAB", "12\" WORM 1.3GB DS optical disk"},
        {"NCA", "Quorvane Direct Connect network"},
        {"TG", "AIT-2/3 cleaning cartridge"}, // found in several rows: the last of them
        {"XYZ", "Unknown type"},
        {"", "Unknown type"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaTypeText(c.code), c.description) << c.code;
}

TEST(CodeTables, EveryMediaRowIsCodeDashDescription)
{
    // A row is three characters of code, " - ", then the description from index 6, so it needs
    // more than 6 characters. As the last match wins, a code that also occurs in a later row would
    // return the wrong description, which the look-up here catches.
    for (std::string_view row : kMediaTypes) {
        ASSERT_GT(row.size(), 6u) << row;
        EXPECT_EQ(row.substr(3, 3), " - ") << row;
        EXPECT_EQ(MediaTypeText(row.substr(0, 3)), row.substr(6)) << "each code names its own row: " << row;
    }
}

TEST(CodeTables, ErasableMediaAndCatalogTables)
{
    for (const char* code : {"OEB", "TGC", "PAA", "TAA"})
        EXPECT_TRUE(IsErasableMedia(code)) << code;
    // The whole code must match, including case: "oeb" and "OEBX" both fail although "OEB" is in
    // the table.
    for (const char* code : {"OEA", "MIA", "", "oeb", "OEBX"})
        EXPECT_FALSE(IsErasableMedia(code)) << code;

    for (const char* name : {"SYSTABLES", "SYS_TBL_CONSTRS", "QD.SYSCOLUMNS", "SYSRANGES_VARCHAR_SHORT"})
        EXPECT_TRUE(IsCatalogTable(name)) << name;
    for (const char* name : {"", "   ", "PAYROLL", "systables"})
        EXPECT_FALSE(IsCatalogTable(name)) << name;
}

TEST(CodeTables, IndexOfStr)
{
    EXPECT_EQ(IndexOfStr("JAN", kMonthNames), 0);
    EXPECT_EQ(IndexOfStr("DEC", kMonthNames), 11);
    EXPECT_EQ(IndexOfStr("DEC", kMonthNames, 10), -1) << "only entries 0 to high";
    EXPECT_EQ(IndexOfStr("Dec", kMonthNames), -1) << "exact comparison";
    EXPECT_EQ(IndexOfStr("VARCHAR", kSQLDataTypesA), 12);
    EXPECT_EQ(IndexOfStr("VARCHAR", kSQLDataTypesB), 3);
    // A high index beyond the end is harmless: the search stops at the table's last entry.
    EXPECT_EQ(IndexOfStr("CLOB", kSQLDataTypesB, 99), 13);
}

} // namespace
