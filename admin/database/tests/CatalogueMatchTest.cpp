// The matching of catalogue names against the storage manager's: without regard to case, each file taken once and
// in the order of the list, the files left in their first order; the reading of a SHOW FILE document; the sizes
// and counts of the integrity tests, 64-bit, and their result texts.
#include "admin/database/CatalogueMatch.h"
#include "admin/database/IntegrityTexts.h"

#include <gtest/gtest.h>

using namespace arkadmin::database;

namespace {

std::vector<std::string> names(const std::vector<FileList::Entry>& entries)
{
    std::vector<std::string> list;
    for (const FileList::Entry& entry : entries)
        list.push_back(entry.name);
    return list;
}

TEST(CatalogueMatch, NamesMatchWithoutRegardToCase)
{
    const NameSet accounts({"ADMIN", "Oper"});
    EXPECT_TRUE(accounts.contains("admin"));
    EXPECT_TRUE(accounts.contains("OPER"));
    EXPECT_FALSE(accounts.contains("ADMIN "));
    EXPECT_FALSE(accounts.contains(""));
}

TEST(CatalogueMatch, FilesAreTakenOnceEachAndTheRestKeepTheirOrder)
{
    FileList files;
    files.add("DB.T.1", {"G1", "", "10", ""});
    files.add("DB.T.2");
    files.add("db.t.1", {"G2", "", "20", ""}); // a second file of the same name in another case
    files.add("DB.T.3");
    EXPECT_EQ(files.size(), 4u);
    EXPECT_TRUE(files.take("DB.T.1"));
    EXPECT_TRUE(files.take("Db.T.1"));
    EXPECT_FALSE(files.take("DB.T.1")); // both are taken
    EXPECT_FALSE(files.take("DB.T.9"));
    EXPECT_TRUE(files.take("db.t.3"));
    EXPECT_EQ(names(files.remaining()), std::vector<std::string>{"DB.T.2"});
    EXPECT_EQ(files.size(), 1u);
    files.clear();
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(files.take("DB.T.2"));
}

TEST(CatalogueMatch, FileDocumentsAreRead)
{
    FileList files;
    std::string error;
    EXPECT_TRUE(readFileInfos("<QNXML><FILEINFO><FILE>\"A.\"\"B\"</FILE><GROUP>G</GROUP><SIZE>500</SIZE>"
                              "<DATE>06-DEC-2026 15:45:00</DATE><FID>7</FID></FILEINFO><FILEINFO><FILE>C</FILE>"
                              "</FILEINFO></QNXML>",
                              files, error));
    const std::vector<FileList::Entry> read = files.remaining();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "A.B");
    EXPECT_EQ(read[0].facts.group, "G");
    EXPECT_EQ(read[0].facts.date, "06-DEC-2026 15:45:00"); // whole, with its time
    EXPECT_EQ(read[0].facts.size, "500");
    EXPECT_EQ(read[0].facts.fid, "7");
    EXPECT_EQ(read[1].name, "C");

    FileList none;
    EXPECT_TRUE(readFileInfos("<QNXML></QNXML>", none, error));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(readFileInfos("<QNXML><FILEINFO>", none, error));
    EXPECT_FALSE(error.empty());
}

TEST(IntegrityTexts, SizesInKilobytes)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"500", "1"},
        {"0", "1"},
        {"1024", "1"},
        {"1536000", "1,500"},
        {"1,536,000", "1,500"},
        {"5368709120", "5,242,880"}, // 5 GB stays whole
        {"12K", "12K"},
        {"", ""},
        {"-", "-"},
    };
    for (const auto& [bytes, kb] : cases)
        EXPECT_EQ(integrity::kilobytes(bytes), kb) << bytes;
}

TEST(IntegrityTexts, CountsAndResults)
{
    EXPECT_EQ(integrity::countOf("42"), 42);
    EXPECT_EQ(integrity::countOf("x"), 0);
    EXPECT_EQ(integrity::countOf(""), 0);
    EXPECT_EQ(integrity::resultText(0), " No inconsistencies found - integrity good");
    EXPECT_EQ(integrity::resultText(1), " 1 inconsistency found");
    EXPECT_EQ(integrity::resultText(1234), " 1,234 inconsistencies found");
}

TEST(IntegrityTexts, DatabaseNamesStayInsideTheirPlace)
{
    EXPECT_EQ(integrity::segmentFilesLine("ARKDB1"), "SHOW FILE ARKDB1.*  /GROUP=* /BRIEF /XML");
    for (const char* name : {"ARK DB1", "A/B", "A!B", "A\"B", "A~B", "A\nB", ""})
        EXPECT_FALSE(integrity::segmentFilesLine(name)) << name;
    EXPECT_NE(integrity::tableFilesQuery("O'X").find("LIKE 'O''X.%'"), std::string::npos);
    EXPECT_NE(integrity::indexFilesQuery("O'X").find("LIKE 'O''X.%'"), std::string::npos);
}

} // namespace
