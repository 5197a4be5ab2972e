// GenFuncs text routines.
#include "admin/frame/TextRoutines.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace arkadmin::GenFuncs;

namespace {

// A value starts after the "=" that directly follows the keyword and ends at the next blank. So
// "X==5 Y" gives "=5", and "FSET= next" gives an empty text instead of the following word. A
// missing keyword also gives an empty text, so the result alone does not tell the two cases apart.
TEST(TextRoutines, GetKeywordValue)
{
    EXPECT_EQ(GetKeywordValue("UID", "AID=3 UID=17 GROUP=USERS"), "17");
    EXPECT_EQ(GetKeywordValue("GROUP", "AID=3 UID=17 GROUP=USERS"), "USERS");
    EXPECT_EQ(GetKeywordValue("VSET", "FILE=VSETX VSET=A"), "A") << "the occurrence followed by '='";
    EXPECT_EQ(GetKeywordValue("X", "X==5 Y"), "=5") << "one '=' removed";
    EXPECT_EQ(GetKeywordValue("FSET", "AID=3 UID=17"), "");
    EXPECT_EQ(GetKeywordValue("FSET", "FSET= next"), "");
}

TEST(TextRoutines, WordsAndPieces)
{
    // Positions count from 1: in the 11 characters of "SHOW VSET *", V stands at 6 and "*" at 11,
    // while 12 is past the end. Position 0 reads like the start.
    EXPECT_EQ(WordAt(1, "SHOW VSET *"), "SHOW");
    EXPECT_EQ(WordAt(6, "SHOW VSET *"), "VSET");
    EXPECT_EQ(WordAt(11, "SHOW VSET *"), "*");
    EXPECT_EQ(WordAt(12, "SHOW VSET *"), "");
    EXPECT_EQ(WordAt(0, "SHOW VSET"), "SHOW");

    EXPECT_EQ(ExtractBetween('(', ")", "PRIV=(ACCO,COPY) rest"), "ACCO,COPY");
    // If either mark is missing, the whole text comes back unchanged.
    EXPECT_EQ(ExtractBetween('(', ")", "no parentheses"), "no parentheses");
    EXPECT_EQ(ExtractBetween('(', ")", "open (only"), "open (only");
    EXPECT_EQ(ExtractBetween('<', ">", "a <b> <c>"), "b");

    EXPECT_EQ(PadLeft("7", "0", 3), "007");
    EXPECT_EQ(PadLeft("1234", "0", 3), "1234");
    // The pad goes in whole, so a pad of two characters can overshoot the width: "abab7" has 5
    // characters for a width of 4.
    EXPECT_EQ(PadLeft("7", "ab", 4), "abab7");
    EXPECT_EQ(PadLeft("7", "", 4), "7");

    EXPECT_EQ(RemoveChar('"', "\"a\"b\""), "ab");
    EXPECT_EQ(ReplaceChar('\\', "\\\\", "a\\b"), "a\\\\b") << "each occurrence replaced once";
    EXPECT_EQ(ReplaceChar('.', "", "1.2.3"), "123");

    EXPECT_EQ(Capitalize("pRIMARY"), "Primary");
    EXPECT_EQ(Capitalize(""), "");

    EXPECT_EQ(CutAtLast(".", "file.tar.gz"), "file.tar");
    // The first argument is a set of characters; the cut is at the last one of either kind.
    EXPECT_EQ(CutAtLast("/\\", "a/b\\c"), "a/b");
    EXPECT_EQ(CutAtLast(".", "none"), "none");
}

TEST(TextRoutines, NextListItem)
{
    std::string list = "ACCO, COPY, SHOW";
    std::string item;
    NextListItem(list, item);
    EXPECT_EQ(item, "ACCO");
    EXPECT_EQ(list, "COPY, SHOW");
    // The list argument shrinks with each call; the second call takes "COPY", which is not checked
    // here.
    NextListItem(list, item);
    NextListItem(list, item);
    EXPECT_EQ(item, "SHOW");
    EXPECT_EQ(list, "");
    list = "A,";
    NextListItem(list, item);
    EXPECT_EQ(item, "A");
    EXPECT_EQ(list, "");
}

TEST(TextRoutines, PathExists)
{
    const auto folder = std::filesystem::temp_directory_path();
    EXPECT_TRUE(PathExists(folder.string()));
    EXPECT_FALSE(PathExists((folder / "helmgate-surely-missing-folder").string()));
    EXPECT_FALSE(PathExists(""));
}

} // namespace
