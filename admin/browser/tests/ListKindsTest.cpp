// The column layouts of lvGeneral by list kind, the releases' extra columns and the screen scale.
#include "admin/browser/ListKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arkadmin {
namespace {

//! "Caption width" with " R" or " C" for right or centred columns.
std::vector<std::string> describe(const ListLayout& layout)
{
    // Turns each column into one string, so that a whole layout is compared at once and a mismatch
    // shows readable text. Left-aligned columns get no suffix.
    std::vector<std::string> texts;
    for (const ui::TListColumn& column : layout.columns) {
        // A column without a caption still gives the space and its width, which is why some
        // expected layouts end in " 15".
        std::string text = column.caption.toStdString() + " " + std::to_string(column.width);
        if (column.alignment == Qt::AlignRight)
            text += " R";
        else if (column.alignment == Qt::AlignHCenter)
            text += " C";
        texts.push_back(text);
    }
    return texts;
}

struct Case
{
    int kind;
    std::vector<std::string> columns; // at 96 pixels per inch, QN 5.5, QD 2.4
};

// Both releases lie below those that add columns, so these are the basic layouts; the columns that
// newer releases bring are tested separately below.
const std::vector<Case> kLayouts = {
    {7, {"Column Name 120", "Table 120", "Owner 70", "Type 80", "Length 80 R", "Null OK? 70 C", "Default Value 250"}},
    {11, {"Account ID 110", "DBA 60 C", "Resource 60 C", "Scan 60 C", "QN Privileges 100", "Default Tablespace 140"}},
    {14, {"File Name 184", "Vers 36 R", "Size KB 85 R", "Created 122", "Group 65", "VSET 65"}},
    {15,
     {"FSET Name 98", "VSET 82", "Directory 68", "Size KB 86 R", "Allocated KB 86 R", "Free KB 86 R", "Modified 122"}},
    {18, {"Index Name 80", "Owner 70", "Type 60", "Tablespace 40", "Unique 70 C", "Order 70", "Columns 70", " 15"}},
    {21, {"Type 530"}},
    {23, {"File Name 250 R", "Group 65", "VSET 65", "FSET 65", "Size KB 86 R", "Created 122", "FID 90"}},
    {25, {"Synonym Name 120", "Type 50", "Owner 70", "Creator 70", "Refers To 214", " 15"}},
    {27, {"Table Name 242", "Creator 80", "Owner 80", "Tablespace 120", "ID 50 R", "Database 70"}},
    {28, {"Column Name 160", "Type 80", "Length 80 R", "Null OK? 70 C", "Default Value 250"}},
    {30, {"Account ID 110", "Grantor 80", "Index 70 C", "Insert 70 C", "Select 70 C"}},
    {33, {"Tablespace Name 140", "Subspaces 70 C"}},
    {34, {"Account ID 110", "Grantor 80", "Insert 70 C", "Select 70 C"}},
    {35, {"View Name 120", "Owner 70", "Creator 70", "View Text 100", " 15"}},
    {36,
     {"Volume ID 120", "VSET 80", "Directory 60", "Location 56 C", "Allocated KB 80 R", "Free KB 80 R",
      "Modified 132"}},
    {201, {"DB Component 150", "Account ID 110"}},
    {202, {"Segment Name 222", "Group 65"}},
    {203,
     {"Segment File Name 222 R", "Table/Index 120", "Owner 70", "Group 65", "Created 132", "Size KB 100 R", "FID 15",
      "VSET 100"}},
    {204, {"Tablespace Name 210", "Sub # 50 C", "Group 80", "VSET 80", "FSET 80"}},
};

TEST(ListLayouts, EveryKindAtTwoScreenScales)
{
    for (const Case& c : kLayouts) {
        SCOPED_TRACE(c.kind);
        LayoutContext context{.qnRelease = "5.5", .qdRelease = "2.4", .pixelsPerInch = 96};
        const ListLayout at96 = listLayout(c.kind, context);
        EXPECT_EQ(describe(at96), c.columns);
        // Kind 21, the category view, is the one layout here without grid lines, and kind 23 the
        // one with a background image.
        EXPECT_EQ(at96.gridLines, c.kind != 21);
        EXPECT_EQ(at96.backImage, c.kind == 23);
        // 144 / 96 is 3 / 2, so a scaled width of 120 becomes 180.
        context.pixelsPerInch = 144;
        const ListLayout at144 = listLayout(c.kind, context);
        // Fatal, because the loop indexes both layouts by the same position.
        ASSERT_EQ(at144.columns.size(), at96.columns.size());
        for (size_t index = 0; index < at96.columns.size(); ++index) {
            // Only the first column is marked scaled (the category view's single column is not).
            const bool scaled = index == 0 && c.kind != 21;
            // The first widths in the table are all even, so the integer division is exact; an odd
            // one would make the result depend on rounding.
            EXPECT_EQ(at144.columns[index].width,
                      scaled ? at96.columns[index].width * 3 / 2 : at96.columns[index].width)
                << index;
        }
    }
}

TEST(ListLayouts, UnknownKindsHaveNoColumns)
{
    // Kind 1 has a plain first caption, tested further down, but no layout here. An unknown kind
    // gives an empty layout, not an error.
    for (int kind : {0, 1, 12, 22, 24, 99, 205})
        EXPECT_TRUE(listLayout(kind, {}).columns.empty()) << kind;
}

std::vector<std::string> captions(int kind, const LayoutContext& context)
{
    std::vector<std::string> texts;
    for (const ui::TListColumn& column : listLayout(kind, context).columns)
        texts.push_back(column.caption.toStdString());
    return texts;
}

TEST(ListLayouts, ReleaseGatedColumns)
{
    // Each of the first two contexts is below one of the limits: qn55 has the older QN with the
    // newer QD, qn56 the reverse. Only "both" meets the two conditions together.
    const LayoutContext qn55{.qnRelease = "5.5", .qdRelease = "3.3"};
    const LayoutContext qn56{.qnRelease = "5.6", .qdRelease = "3.2"};
    const LayoutContext both{.qnRelease = "5.6", .qdRelease = "3.3"};
    EXPECT_EQ(captions(14, qn56), (std::vector<std::string>{"File Name", "Vers", "Size KB", "Created", "Modified",
                                                            "Retention Ends", "Group", "VSET"}));
    // Two fewer than at 5.6, as Modified and Retention Ends are missing. Kind 14 follows the QN
    // release alone.
    EXPECT_EQ(captions(14, qn55).size(), 6u);
    EXPECT_EQ(captions(15, qn56).back(), "Retention");
    EXPECT_EQ(captions(15, qn55).back(), "Modified");
    // Segment files: the two dates need both releases.
    EXPECT_EQ(captions(23, qn55).size(), 7u);
    EXPECT_EQ(captions(23, qn56).size(), 7u);
    EXPECT_EQ(captions(23, both), (std::vector<std::string>{"File Name", "Group", "VSET", "FSET", "Size KB", "Created",
                                                            "Modified", "Retention Ends", "FID"}));
    // From 3.1 on, "Status" takes the place of "Unique" at the same position, so code that reads
    // this cell by index must know the release.
    EXPECT_EQ(captions(18, {.qdRelease = "3.1"})[4], "Status");
    EXPECT_EQ(captions(18, {.qdRelease = "3.0"})[4], "Unique");
    EXPECT_EQ(captions(18, {})[4], "Unique"); // no relational manager
    for (int kind : {7, 28}) {
        // The limit is 3.0: at 2.9 the list still ends with the default value.
        EXPECT_EQ(captions(kind, {.qdRelease = "3.0"}).back(), "LOB Storage") << kind;
        EXPECT_EQ(captions(kind, {.qdRelease = "2.9"}).back(), "Default Value") << kind;
    }
}

TEST(ListLayouts, TheOlderBuildHasNoLobColumnsAndNoIndexStatusAtAnyRelease)
{
    // Release 3.3 is above the limits for both the LOB and the status column, so only the
    // olderBuild flag can keep them out.
    const LayoutContext older{.qdRelease = "3.3", .olderBuild = true};
    for (int kind : {7, 28})
        EXPECT_EQ(captions(kind, older).back(), "Default Value") << kind;
    EXPECT_EQ(captions(18, older)[4], "Unique");
}

TEST(ListLayouts, PrivilegeListsOfSystemObjectsAddDeleteAndUpdate)
{
    // Delete and Update are put in at their alphabetical places rather than at the end, which
    // shifts the others: Insert moves from index 3 to 4.
    EXPECT_EQ(captions(30, {.systemTablespace = true}),
              (std::vector<std::string>{"Account ID", "Grantor", "Delete", "Index", "Insert", "Select", "Update"}));
    EXPECT_EQ(captions(34, {.systemView = true}),
              (std::vector<std::string>{"Account ID", "Grantor", "Delete", "Insert", "Select", "Update"}));
    // Each list follows its own object only.
    EXPECT_EQ(captions(30, {.systemView = true}).size(), 5u);
    EXPECT_EQ(captions(34, {.systemTablespace = true}).size(), 4u);
}

TEST(ListLayouts, FileColumnIndexesFollowTheRelease)
{
    // These indexes do not count the first column. At 5.6 Group is the seventh caption of kind 14,
    // at position 6 from zero, which gives 5; without the two date columns it gives 3.
    EXPECT_EQ(fileColumnIndexes("5.6").group, 5);
    EXPECT_EQ(fileColumnIndexes("5.6").vset, 6);
    EXPECT_EQ(fileColumnIndexes("5.5").group, 3);
    EXPECT_EQ(fileColumnIndexes("5.5").vset, 4);
}

TEST(ListLayouts, FilteredCaptions)
{
    EXPECT_EQ(filteredCaption("Account ID", "A*"), "Account ID: A*");
    EXPECT_EQ(filteredCaption("Table Name", "*"), "Table Name");
    // By default a filter of "*" adds nothing to the caption; passing false makes it appear as
    // well.
    EXPECT_EQ(filteredCaption("FSET Name", "*", false), "FSET Name: *");
}

TEST(ListLayouts, PlainFirstCaptionsOfTheListsAFilterChanges)
{
    struct Case
    {
        int kind;
        const char* plain;
    };
    // Kinds 18 and 21 have layouts, yet their first caption does not change with a filter, so they
    // give an empty text just as the unknown 999 does.
    for (const Case& c : {Case{1, "Account ID"}, Case{16, "Group Name"}, Case{37, "VSET Name"}, Case{15, "FSET Name"},
                          Case{25, "Synonym Name"}, Case{27, "Table Name"}, Case{35, "View Name"},
                          Case{36, "Volume ID"}, Case{18, ""}, Case{21, ""}, Case{999, ""}})
        EXPECT_EQ(plainFirstCaption(c.kind), c.plain) << c.kind;
}

} // namespace
} // namespace arkadmin
