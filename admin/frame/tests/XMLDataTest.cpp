// TXMLData on small replies in the storage manager's shape: records as children of the root, fields as their
// child elements, lines ending in " \".
#include "admin/frame/XMLData.h"
#include "admin/frame/Conversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace arkadmin;

namespace {

// A reply as the console server sends it: each line followed by " \", the last "\" given up for the zero.
std::string reply(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + " \\";
    text.pop_back();
    return text;
}

// Three VSETINFO elements, but just two are children of the root; the third sits inside NESTED.
// OTHER has a VSET field without being a record, so a walk that failed to skip it would pick up
// NOTARECORD.
const std::string s_vsets = reply({
    "<?xml version=\"1.0\" ?>",
    "<VSETS>",
    "<VSETINFO>",
    "<VSET>PRIMARY1</VSET>",
    "<SIZE>2048000</SIZE>",
    "<FREE>1,536,000KB</FREE>",
    "<CREATED>12-JAN-2024 09:30:00</CREATED>",
    "<MEMO>  R &amp; D  </MEMO>",
    "<EMPTY></EMPTY>",
    "<NESTED><VSETINFO><VSET>DEEP</VSET></VSETINFO></NESTED>",
    "</VSETINFO>",
    "<OTHER><VSET>NOTARECORD</VSET></OTHER>",
    "<VSETINFO>",
    "<VSET>BACKUP1</VSET>",
    "<SIZE>none</SIZE>",
    "</VSETINFO>",
    "</VSETS>",
});

std::vector<std::string> names(TXMLData& xml, const char* tag)
{
    std::vector<std::string> found;
    // A positive count is not enough to start reading: the tag may occur only below the root's
    // children, and then the cursor stands on nothing. After a successful open the cursor is
    // already on the first record, hence do-while.
    if (xml.OpenList(tag) > 0 && xml.AtElement()) {
        do {
            found.push_back(xml.GetText("VSET"));
        } while (xml.Next());
    }
    return found;
}

TEST(XMLData, ReadsRecordsUnderTheRootAndCountsEveryElementOfTheTag)
{
    TXMLData xml(s_vsets);
    ASSERT_TRUE(xml.Valid());
    EXPECT_EQ(xml.ErrorText(), "");
    EXPECT_EQ(xml.OpenList("VSETINFO"), 3) << "the nested record counts";
    // The count of 3 and the two names differ on purpose: counting looks at the whole tree,
    // walking at the root's children. names() opens the list anew, so the cursor left by the line
    // before does not matter.
    EXPECT_EQ(names(xml, "VSETINFO"), (std::vector<std::string>{"PRIMARY1", "BACKUP1"}))
        << "the cursor visits the root's records only, skipping other elements between them";
    EXPECT_FALSE(xml.AtElement()) << "Next at the end closed the cursor";
    EXPECT_EQ(xml.GetText("VSET"), "");
}

TEST(XMLData, FieldReaders)
{
    TXMLData xml(s_vsets);
    ASSERT_GT(xml.OpenList("VSETINFO"), 0);
    struct Case
    {
        const char* field;
        std::string text;
        // An empty number means that GetNumber is not checked for the field; for VSET it throws,
        // as tested below the loop.
        std::string number;
    } cases[] = {
        {"VSET", "PRIMARY1", ""},
        {"SIZE", "2048000", "2,048,000"},
        {"FREE", "1,536,000KB", "1,536,000"},
        {"MEMO", "R & D", ""}, // text around an entity keeps its blanks; the ends are trimmed
        {"EMPTY", "", "0"},    // an empty element
        {"ABSENT", "", "0"},   // no such field
        {"NESTED", "<VSETINFO><VSET>DEEP</VSET></VSETINFO>", ""}, // a field holding elements gives their markup
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xml.GetText(c.field), c.text) << c.field;
        if (!c.number.empty()) {
            EXPECT_EQ(xml.GetNumber(c.field), c.number) << c.field;
        }
    }
    // The result puts the month first: 12-JAN-2024 becomes 01/12/2024. An empty or absent date
    // gives an empty text, while a text that is no date throws.
    EXPECT_EQ(xml.GetDate("CREATED"), "01/12/2024 09:30:00");
    EXPECT_EQ(xml.GetDate("EMPTY"), "");
    EXPECT_EQ(xml.GetDate("ABSENT"), "");
    EXPECT_THROW(xml.GetDate("VSET"), ConversionError);
    EXPECT_THROW(xml.GetNumber("VSET"), ConversionError);
    // The tolerant readers give the trimmed text of what does not convert.
    EXPECT_EQ(xml.GetNumberOrText("VSET"), "PRIMARY1");
    EXPECT_EQ(xml.GetNumberOrText("FREE"), "1,536,000");
    EXPECT_EQ(xml.GetDateOrText("VSET"), "PRIMARY1");
    EXPECT_EQ(xml.GetDateOrText("CREATED"), "01/12/2024 09:30:00");

    // The cursor moves on to BACKUP1, whose SIZE is the word "none".
    ASSERT_TRUE(xml.Next());
    EXPECT_THROW(xml.GetNumber("SIZE"), ConversionError) << "'none' is no number";
}

// Walks records and their children with two cursors at once. When the inner Next reaches its end
// it closes just the inner cursor, so the outer Next goes on from the record it stood on.
TEST(XMLData, NestedCursors)
{
    const std::string text = reply({
        "<FILES>",
        "<FILEINFO><FILE>a.dat</FILE>",
        "<EXTENT><EXTENT_NUMBER>1</EXTENT_NUMBER></EXTENT>",
        "<EXTENT><EXTENT_NUMBER>2</EXTENT_NUMBER></EXTENT>",
        "</FILEINFO>",
        "<FILEINFO><FILE>b.dat</FILE></FILEINFO>",
        "<FILEINFO><FILE>c.dat</FILE></FILEINFO>",
        "</FILES>",
    });
    TXMLData xml(text);
    ASSERT_EQ(xml.OpenList("FILEINFO"), 3);
    std::vector<std::string> seen;
    do {
        seen.push_back(xml.GetText("FILE"));
        if (xml.OpenChildren()) {
            do {
                // The children include the FILE field as well as the extents. FILE has no
                // EXTENT_NUMBER inside it, so it reads as empty and is passed over.
                if (xml.GetText("EXTENT_NUMBER") != "")
                    seen.push_back("extent " + xml.GetText("EXTENT_NUMBER"));
                if (xml.OpenChildren()) // opening and closing in between leaves the walk where it was
                    xml.CloseList();
            } while (xml.Next());
        }
    } while (xml.Next());
    EXPECT_EQ(seen, (std::vector<std::string>{"a.dat", "extent 1", "extent 2", "b.dat", "c.dat"}));
}

TEST(XMLData, OpenChildrenWithoutElementChildrenLeavesTheOuterCursor)
{
    TXMLData xml(reply({"<R>", "<A><X>1</X></A>", "<A>text only</A>", "<A><X>3</X></A>", "</R>"}));
    ASSERT_EQ(xml.OpenList("A"), 3);
    ASSERT_TRUE(xml.Next());
    // The second record holds text only. A failed open must add no cursor, otherwise the Next
    // below would move in the wrong list and "3" would not be reached.
    EXPECT_FALSE(xml.OpenChildren());
    ASSERT_TRUE(xml.Next()) << "the outer cursor still moves";
    EXPECT_EQ(xml.GetText("X"), "3");
}

TEST(XMLData, ListCursorsAndCloseAll)
{
    TXMLData xml(reply({"<R>", "<A><B><X>inner</X></B></A>", "<C><X>c</X></C>", "</R>"}));
    ASSERT_EQ(xml.OpenList("A"), 1);
    ASSERT_TRUE(xml.OpenChildren());
    EXPECT_EQ(xml.GetText("X"), "inner");
    xml.CloseList();
    // Once the inner cursor is closed, fields are read from the record A again, where B holds an
    // element and so comes back as markup.
    EXPECT_EQ(xml.GetText("B"), "<X>inner</X>") << "back on the record";
    ASSERT_TRUE(xml.OpenChildren());
    // The children of A are still open here; OpenList drops that cursor as well and stands on C.
    EXPECT_EQ(xml.OpenList("C"), 1) << "a new list closes every cursor";
    EXPECT_EQ(xml.GetText("X"), "c");
    xml.CloseAll();
    EXPECT_FALSE(xml.AtElement());
    EXPECT_FALSE(xml.Next());
    EXPECT_FALSE(xml.OpenChildren());
}

// B occurs once in the tree but not directly under the root. OpenList therefore returns 1 with no
// current element, and the readers and Next must cope with that.
TEST(XMLData, ATagOnlyDeeperCountsButStandsNowhere)
{
    TXMLData xml(reply({"<R>", "<A><B>x</B></A>", "</R>"}));
    EXPECT_EQ(xml.OpenList("B"), 1);
    EXPECT_FALSE(xml.AtElement());
    EXPECT_EQ(xml.GetText("B"), "");
    EXPECT_FALSE(xml.Next());
    EXPECT_EQ(xml.OpenList("Z"), 0);
    EXPECT_EQ(xml.OpenList("b"), 0) << "names compare exactly";
}

TEST(XMLData, InvalidReplies)
{
    // In turn: nothing at all, plain words without markup, an error message, tags that do not
    // match, and a declaration without a root element.
    const char* replies[] = {"", "APICMDEND", "%QN-E-XTNOFIND, no such VSET", "<A><B></A>", "<?xml version=\"1.0\" ?>"};
    for (const char* text : replies) {
        TXMLData xml(text);
        EXPECT_FALSE(xml.Valid()) << text;
        EXPECT_EQ(xml.ErrorText(), TXMLData::kParseErrorText) << text;
        EXPECT_EQ(xml.OpenList("A"), 0) << "safe to ask even so";
    }
}

TEST(XMLData, LineSeparatorsAreRemovedEverywhere)
{
    struct Case
    {
        const char* text;
        const char* cleaned;
    } cases[] = {
        {"a \\b \\c ", "abc "},
        {"a  \\\\b", "ab"}, // removing one pair makes the next
        {"no separators", "no separators"},
        {"\\ \\", "\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(removeLineSeparators(c.text), c.cleaned) << c.text;

    TXMLData xml("<R> \\<A> \\<X>va \\lue</X> \\</A> \\</R> ");
    ASSERT_TRUE(xml.Valid());
    ASSERT_EQ(xml.OpenList("A"), 1);
    EXPECT_EQ(xml.GetText("X"), "value") << "a value split over two lines is whole again";
}

} // namespace
