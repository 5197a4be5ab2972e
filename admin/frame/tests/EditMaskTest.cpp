// The masked editor's notation: what each mask lets through, typed or pasted, and the value it hands back.
#include "admin/frame/EditMask.h"

#include <gtest/gtest.h>

using arkadmin::EditMask;

namespace {

std::u32string u32(const char* text)
{
    return std::u32string(text, text + std::char_traits<char>::length(text));
}

TEST(EditMask, FiltersTypedTextByPosition)
{
    struct Case
    {
        const char* mask;
        const char* typed;
        const char* text;
    };
    const Case cases[] = {
        {"999;0;", "129", "129"},                 // digits fill the three positions
        {"999;0;", "12a", "12"},                  // a letter is dropped where a digit goes
        {"999;0;", "1234", "123"},                // the text ends where the mask does
        {"999;0;", "a1b2", "12"},                 // dropped characters leave the positions for the next ones
        {">cccccccc;0;", "backup 1", "BACKUP 1"}, // ">" upper-cases, "c" takes any character
        {">a99;0;", "l01", "L01"},
        {">a99;0;", "-01", "01"}, // "a" takes letters and digits only
        {">A", "ab", "A"},
        {"cccccccc", "mixed Ok", "mixed Ok"}, // no ">": the case stays
        {"99-99", "1234", "12-34"},           // literals are put in their places
        {"99-99", "12-34", "12-34"},          // or typed as themselves
        {"9x9", "1?2", "1x2"},                // an unknown mask character is a literal
        {"", "anything \t", "anything \t"},   // no mask: everything
        {"ccc", "a\tb", "ab"},                // control characters are no character for "c"
    };
    for (const Case& c : cases) {
        const EditMask mask(u32(c.mask));
        EXPECT_EQ(mask.filter(u32(c.typed)), u32(c.text)) << c.mask << " / " << c.typed;
    }
}

TEST(EditMask, ValueKeepsLiteralsOnlyWhenSaved)
{
    EXPECT_FALSE(EditMask(U"999;0;").savesLiterals());
    EXPECT_TRUE(EditMask(U"999").savesLiterals());
    EXPECT_TRUE(EditMask(U"99-99;1;_").savesLiterals());
    EXPECT_EQ(EditMask(U"99-99;0;").value(U"12-34"), U"1234");
    EXPECT_EQ(EditMask(U"99-99").value(U"12-34"), U"12-34");
    // ";" and what follows are fields, not positions.
    EXPECT_EQ(EditMask(U"999;0;").positions().size(), 3u);
}

TEST(EditMask, RequiredPositionsMakeATextComplete)
{
    EXPECT_FALSE(EditMask(U">A").complete(U""));
    EXPECT_TRUE(EditMask(U">A").complete(U"B"));
    EXPECT_TRUE(EditMask(U"999;0;").complete(U""));
}

} // namespace
