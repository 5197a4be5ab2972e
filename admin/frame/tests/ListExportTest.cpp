// List export as CSV and XML: quoting, file names and folders.
#include "admin/frame/ListExport.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace arkadmin::GenFuncs;

namespace {

// Exports small lists into temporary folders and compares the bytes found on disk, while the path
// and element-name helpers are checked on their own with tables of cases. The outcome of
// writeListExport has two layers: the result itself is false on an error and then carries a text,
// and its value tells whether a file was written. This list is the shared input; its last row is
// shorter than the header, and one cell holds both quotes and a comma.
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
    // The caption " Name " loses its outer blanks, but the short row is not padded: SHORT stands
    // alone on its line. The last line ends in CR LF as well.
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
    // Cut at its first dot, out.d/report.csv would become out.csv beside the folder instead of a
    // file inside it.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv"));
}

TEST(ListExport, XMLHasOneElementPerRowAndColumn)
{
    TempFolder folder;
    const ListViewData list{
        {" Name ", "Volume Count", "Memo"},
        {
            {"PRIMARY1", "2,048", "<disk> & \"tape\" 'shelf'"},
            {"SHORT"},
        },
    };
    const auto xml = writeListExport(kExportXML, folder / "vsets.csv", list);
    ASSERT_TRUE(xml) << xml.error().text;
    EXPECT_TRUE(xml.value());
    // The chosen ".csv" gives way to ".xml". Unlike in the CSV, the short row is filled up here
    // with empty elements, so both rows have the same shape.
    EXPECT_EQ(readFile(folder / "vsets.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
              "<List>\r\n"
              "  <Row>\r\n"
              "    <Name>PRIMARY1</Name>\r\n"
              "    <Volume_x0020_Count>2,048</Volume_x0020_Count>\r\n"
              "    <Memo>&lt;disk&gt; &amp; &quot;tape&quot; &apos;shelf&apos;</Memo>\r\n"
              "  </Row>\r\n"
              "  <Row>\r\n"
              "    <Name>SHORT</Name>\r\n"
              "    <Volume_x0020_Count></Volume_x0020_Count>\r\n"
              "    <Memo></Memo>\r\n"
              "  </Row>\r\n"
              "</List>\r\n");
}

TEST(ListExport, XMLTextsCarryWhatXMLCannot)
{
    TempFolder folder;
    const auto xml = writeListExport(kExportXML, folder / "odd", ListViewData{{"A"}, {{"one\r\ntwo\x01\tthree"}}});
    ASSERT_TRUE(xml && xml.value());
    // An XML parser turns a literal CR LF into LF, so the CR has to go out as a character
    // reference. The byte 0x01 is not allowed in XML 1.0 at all and becomes U+FFFD, the bytes EF
    // BF BD; tab and LF stay as they are.
    EXPECT_NE(readFile(folder / "odd.xml").find("<A>one&#13;\ntwo\xEF\xBF\xBD\tthree</A>"), std::string::npos);
}

TEST(ListExport, CaptionsBecomeValidElementNames)
{
    struct Case
    {
        const char* caption;
        const char* name;
    } cases[] = {
        {"Name", "Name"},
        {"  Size  ", "Size"},
        {"Volume Count", "Volume_x0020_Count"},
        {"2nd Copy", "_x0032_nd_x0020_Copy"}, // no digit first
        {"-Flag", "_x002D_Flag"},
        {"Used %", "Used_x0020__x0025_"},
        {"a<b>&\"'", "a_x003C_b_x003E__x0026__x0022__x0027_"},
        {"ns:tag", "ns_x003A_tag"}, // no namespace prefix by accident
        {"File_Size", "File_Size"},
        {"_x0020_", "_x005F_x0020_"}, // a caption that looks escaped stays tellable
        {"Gr\xC3\xB6\xC3\x9F" "e", "Gr_x00F6__x00DF_e"},
        {"\xF0\x9F\x93\xBC", "_x1F4FC_"},
        {"v1.2-b", "v1.2-b"},
        {"", "_"},
        {"   ", "_"},
    };
    // Blanks are trimmed first, then a character that may not stand at its place becomes _xHHHH_.
    // In "2nd Copy" the digit is escaped because it leads and the blank because names hold none:
    // _x0032_nd_x0020_Copy.
    for (const Case& c : cases)
        EXPECT_EQ(xmlElementName(c.caption), c.name) << c.caption;
}

TEST(ListExport, UnknownFormats)
{
    TempFolder folder;
    const auto other = writeListExport("TXT - Plain text", folder / "other", s_list);
    ASSERT_TRUE(other);
    // An unknown format is no error: the result holds, and its value false says that nothing was
    // written.
    EXPECT_FALSE(other.value());
    EXPECT_FALSE(std::filesystem::exists(folder / "other.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "other"));
}

TEST(ListExport, ReplacesAnOldFileAndReportsAnUnwritableOne)
{
    TempFolder folder;
    // The old content is far longer than the new one, so a file that was overwritten but not
    // truncated would show leftover x's.
    writeFile(folder / "old.csv", std::string(4096, 'x'));
    ASSERT_TRUE(writeListExport(kExportCSV, folder / "old.csv", ListViewData{{"A"}, {}}));
    EXPECT_EQ(readFile(folder / "old.csv"), "\"A\"\r\n");

    for (std::string_view format : {kExportCSV, kExportXML}) {
        // The missing folder is not created; this is the error layer, not a value of false.
        const auto failed = writeListExport(format, folder / "missing-folder" / "x.csv", s_list);
        EXPECT_FALSE(failed) << format;
    }
}

} // namespace
