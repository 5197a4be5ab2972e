// The loader control files byte for byte (statements, CR LF, the subspace line's trailing blank, the separators of
// the segment lines), the names and tags that cannot go into a file, and the writing that leaves the old file as
// it was when it fails.
#include "admin/database/ControlFiles.h"

#include "../../../platform/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace arkadmin::database;

namespace {

std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(ControlFiles, LoadIndexStatementsByteForByte)
{
    EXPECT_EQ(loadIndexText({"IDX_A"}, "", {"LOAD1", "LOAD2", "TAG3"}),
              "LOAD INDEX IDX_A\r\nSUBSPACE ROTATE\r\nSEGMENTS \r\nLOAD1, \r\nLOAD2, \r\nTAG3\r\n");
    EXPECT_EQ(loadIndexText({"IDX_A", "IDX_B"}, subspaceOperand("3 - Hash"), {}),
              "LOAD INDEXES IDX_A, IDX_B\r\nSUBSPACE 3 \r\nSEGMENTS \r\n");
    EXPECT_EQ(subspaceEntry("3", "H"), "3 - Hash");
    EXPECT_EQ(subspaceEntry("12", "V"), "12 - Value");
    EXPECT_EQ(subspaceEntry("4", "X"), "4 - All");
    EXPECT_EQ(subspaceQuery("TS'1"), "SELECT TSSUBSPACE_NUM, TSOBJECT_TYPE FROM SYSADM.SYSTBLSPACES, "
                                     "SYSADM.SYSARKSPACES WHERE TSNAME='TS''1' AND SYSADM.SYSARKSPACES.TSID = "
                                     "SYSADM.SYSTBLSPACES.ID AND TSOBJECT_TYPE NOT IN ('T', 'L')");
}

TEST(ControlFiles, MergeStatementsByteForByte)
{
    MergeRequest request;
    request.table = "ORDERS";
    request.tags = {"A", "B"};
    EXPECT_EQ(mergeText(request),
              "MERGE INTO TABLE ORDERS\r\nSUBSPACE ROTATE\r\nSEGMENTS TAGS\r\n'A', \r\n'B';\r\n\r\n");
    request.subspace = "2 ";
    request.maxInSize = "500";
    request.maxInUnit = "MB";
    request.minOutSize = "1,000";
    request.minOutUnit = "GB";
    request.tags = {"LOAD1"};
    EXPECT_EQ(mergeText(request), "MERGE INTO TABLE ORDERS\r\nSUBSPACE 2 \r\nMAXINSIZE 500M\r\nMINOUTSIZE 1,000G\r\n"
                                  "SEGMENTS TAGS\r\n'LOAD1';\r\n\r\n");
}

TEST(ControlFiles, ANameThatWouldBreakAStatementIsRefused)
{
    EXPECT_EQ(unwritableName({"IDX_A", "IDX_B"}, "index name"), std::nullopt);
    // A line break would start a statement of its own; any control character is refused.
    for (const char* bad : {"IDX\r\nLOAD INDEX X", "IDX\n", "I\tX", "I\x7F"}) {
        const auto text = unwritableName({"OK", bad}, "index name");
        ASSERT_TRUE(text) << bad;
        EXPECT_NE(text->find("index name \"" + std::string(bad) + "\""), std::string::npos);
    }
    // A single quote ends a merge tag; a load-index segment line has no quotes to end.
    EXPECT_TRUE(unwritableName({"it's"}, "segment tag", true));
    EXPECT_FALSE(unwritableName({"it's"}, "segment tag", false));
}

TEST(ControlFiles, AFileIsWrittenWholeOrAppendedAfterTwoEmptyLines)
{
    TempFolder folder;
    const auto file = folder.path() / "LoadMerge.ldr";
    writeControlFile(file, "FIRST\r\n");
    EXPECT_EQ(contents(file), "FIRST\r\n");
    writeControlFile(file, "SECOND\r\n", true);
    EXPECT_EQ(contents(file), "FIRST\r\n\r\n\r\nSECOND\r\n");
    writeControlFile(file, "THIRD\r\n");
    EXPECT_EQ(contents(file), "THIRD\r\n");
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(ControlFiles, AFailedWriteLeavesWhatWasThere)
{
    TempFolder folder;
    // A target that cannot be replaced: a folder holding a file of its own.
    const auto blocked = folder.path() / "LoadIndex.ldr";
    std::filesystem::create_directory(blocked);
    writeText(blocked / "keep", "kept");
    EXPECT_THROW(writeControlFile(blocked, "LOAD INDEX X\r\n"), ControlFileError);
    EXPECT_EQ(contents(blocked / "keep"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary file left";

    // A folder that does not exist: nothing is created.
    EXPECT_THROW(writeControlFile(folder.path() / "missing" / "x.ldr", "X\r\n"), ControlFileError);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
    // An append to a file that cannot be read changes nothing.
    EXPECT_THROW(writeControlFile(folder.path() / "absent.ldr", "X\r\n", true), ControlFileError);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "absent.ldr"));
}
