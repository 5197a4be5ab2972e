// List export as CSV and XML: quoting, file names and folders.
#include "admin/frame/ListExport.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace arkadmin::GenFuncs;

namespace {

const ListViewData s_list{
    {" Name ", "Size", "Memo"},
    {
        {"PRIMARY1", "2,048,000", "Primary disk storage"},
        {"ARCHIVE1", "1,024", "Shelf \"archive\", long-term"},
        {"SHORT"},
    },
};

TEST(ListExport, CSVQuotesEveryFieldAndDoublesInnerQuotes)
{
    TempFolder folder;
    const auto written = writeListExport(kExportCSV, folder / "vsets", s_list);
    ASSERT_TRUE(written) << written.error().text;
    EXPECT_TRUE(written.value());
    EXPECT_EQ(readFile(folder / "vsets.csv"), "\"Name\",\"Size\",\"Memo\"\r\n"
                                              "\"PRIMARY1\",\"2,048,000\",\"Primary disk storage\"\r\n"
                                              "\"ARCHIVE1\",\"1,024\",\"Shelf \"\"archive\"\", long-term\"\r\n"
                                              "\"SHORT\"\r\n");
}

TEST(ListExport, FileNames)
{
    struct Case
    {
        const char* chosen;
        const char* extension;
        const char* written;
    } cases[] = {
        {"/data/list.csv", "csv", "/data/list.csv"}, // one ".csv", not two
        {"/data/list", "csv", "/data/list.csv"},
        {"/data/my.list.txt", "csv", "/data/my.list.csv"}, // cut at the last "." only
        {"/data.d/list", "xml", "/data.d/list.xml"},       // a dot in a folder name is no extension
        {"list.csv", "xml", "list.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportFilePath(c.chosen, c.extension), std::filesystem::path(c.written)) << c.chosen;
}

TEST(ListExport, TheFileLandsInTheChosenFolder)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "out.d");
    const auto written = writeListExport(kExportCSV, folder / "out.d" / "report.csv", s_list);
    ASSERT_TRUE(written && written.value());
    EXPECT_TRUE(std::filesystem::exists(folder / "out.d" / "report.csv"));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv"));
}

TEST(ListExport, XMLAndUnknownFormats)
{
    TempFolder folder;
    const auto xml = writeListExport(kExportXML, folder / "vsets.csv", s_list);
    ASSERT_TRUE(xml && xml.value());
    EXPECT_EQ(readFile(folder / "vsets.xml"), "<?xml version=\"1.0\" ?>\r\n");

    const auto other = writeListExport("TXT - Plain text", folder / "other", s_list);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other.value());
    EXPECT_FALSE(std::filesystem::exists(folder / "other.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "other"));
}

TEST(ListExport, ReplacesAnOldFileAndReportsAnUnwritableOne)
{
    TempFolder folder;
    writeFile(folder / "old.csv", std::string(4096, 'x'));
    ASSERT_TRUE(writeListExport(kExportCSV, folder / "old.csv", ListViewData{{"A"}, {}}));
    EXPECT_EQ(readFile(folder / "old.csv"), "\"A\"\r\n");

    const auto failed = writeListExport(kExportCSV, folder / "missing-folder" / "x.csv", s_list);
    EXPECT_FALSE(failed);
}

} // namespace
