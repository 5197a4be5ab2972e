// The list report: column placement across the band, totals, counted rows, and a printed list as PDF and PNG.
#include "admin/frame/ListReport.h"

#include "ui/testing/ReportPages.h"

#include <QDir>

#include <gtest/gtest.h>

namespace arkadmin {
namespace {

using ui::testing::textsOf;

// Checks the list report from its arithmetic up to finished pages. placeColumns, reportSetupError
// and totalText are called directly with plain numbers; the later tests fill a TListView, turn it
// into a report with listReport and lay that out, then look at the texts and rectangles on the
// resulting pages. Widths enter in screen pixels together with the pixels per inch and come out in
// inches.
TEST(ListReport, ColumnsInProportionInsideTheBand)
{
    // Fits: list widths in inches with 0.1-inch gaps, the last takes the rest.
    auto fit = placeColumns({96, 192, 48}, 96, 7.5, false);
    // At 96 pixels to the inch the widths are 1, 2 and 0.5 inches. With the gaps the columns start
    // at 0, 1.1 and 3.2, and the last is widened from 0.5 to 4.3 to fill the band.
    ASSERT_EQ(fit.size(), 3u);
    EXPECT_DOUBLE_EQ(fit[0].left, 0);
    EXPECT_DOUBLE_EQ(fit[0].width, 1);
    EXPECT_DOUBLE_EQ(fit[1].left, 1.1);
    EXPECT_DOUBLE_EQ(fit[1].width, 2);
    EXPECT_DOUBLE_EQ(fit[2].left, 3.2);
    EXPECT_DOUBLE_EQ(fit[2].width, 7.5 - 3.2);
    // Too wide: scaled down in proportion, still inside the band.
    auto wide = placeColumns({960, 1920, 960}, 96, 7.5, false);
    ASSERT_EQ(wide.size(), 3u);
    // The columns would need 40 inches in a band of 7.5. The widths shrink by a common factor
    // while the gaps keep their 0.1 inch.
    EXPECT_NEAR(wide[1].width / wide[0].width, 2.0, 1e-9);
    EXPECT_NEAR(wide[2].left + wide[2].width, 7.5, 1e-9);
    for (size_t index = 1; index < wide.size(); ++index)
        EXPECT_NEAR(wide[index].left, wide[index - 1].left + wide[index - 1].width + 0.1, 1e-9);
    // Spread: the free width shared out as gaps.
    auto spread = placeColumns({96, 96}, 96, 7.5, true);
    ASSERT_EQ(spread.size(), 2u);
    // Two one-inch columns leave 5.5 inches free, shared by the number of columns: 2.75 each. The
    // second starts at 3.75, and the last column keeps its width here instead of taking the rest.
    EXPECT_DOUBLE_EQ(spread[1].left, 1 + 5.5 / 2);
    EXPECT_DOUBLE_EQ(spread[1].width, 1);
    // The screen scale does not change the proportions.
    auto at144 = placeColumns({144, 288, 72}, 144, 7.5, false);
    EXPECT_DOUBLE_EQ(at144[1].left, fit[1].left);
    // Nothing left for the last column: it is dropped.
    EXPECT_EQ(placeColumns({96, 96}, 96, 0.05, false).size(), 1u);
}

TEST(ListReport, CodingErrors)
{
    // The first number is the report's columns, the second the list's. Twelve columns pass and
    // thirteen are refused even when the list has enough.
    EXPECT_EQ(reportSetupError(4, 3), "Coding Error: Report column count exceeds Listview column count");
    EXPECT_EQ(reportSetupError(13, 14), "Coding Error: Request exceeds report column count");
    EXPECT_EQ(reportSetupError(12, 12), std::nullopt);
}

TEST(ListReport, Totals)
{
    // Exactly one drops the plural ending of the template; zero keeps it.
    EXPECT_EQ(totalText(1, "Events"), "1 Event");
    EXPECT_EQ(totalText(0, "Events"), "0 Events");
    EXPECT_EQ(totalText(5, "Accounts"), "5 Accounts");
    EXPECT_EQ(totalText(1234567, "Files"), "1,234,567 Files");
    EXPECT_EQ(totalText(3, ""), "");
}

TEST(ListReport, RowsCountedAndPrinted)
{
    ui::TListView list;
    list.addColumn("Account ID", 100);
    list.addColumn("Status", 70);
    list.addColumn("Last Access", 140, Qt::AlignRight);
    // Sub-item 0 is the second column, as the item's own text fills the first.
    list.add("ADMIN")->setSubItem(0, "Active");
    list.item(0)->setSubItem(1, "05-Dec-2026");
    ui::TListItem* note = list.add("(more)");
    // This image marks a row that is printed but left out of the total, which is why two rows give
    // "1 Event" below.
    note->setImageIndex(kUncountedImage);
    ListReportSetup setup{.title = "Events", .dataSource = "ARK1", .columns = 3, .totalTemplate = "Events"};
    ui::report::Report report = listReport(list, setup);
    const ui::report::Document document = ui::report::layout(report);
    ASSERT_EQ(document.pages.size(), 1u);
    const QStringList texts = textsOf(document);
    for (const char* expected :
         {"ADMIN", "Active", "05-Dec-2026", "(more)", "1 Event", "Account ID", "Last Access", "Arkelon/Admin"})
        EXPECT_TRUE(texts.contains(expected)) << expected;
    EXPECT_TRUE(texts.contains("Arkelon System \"ARK1\""));

    list.clear();
    ui::report::Report empty = listReport(list, setup);
    // An empty list gives no page at all, not even one with headings.
    EXPECT_TRUE(ui::report::layout(empty).pages.empty());
}

TEST(ListReport, AWideListPrintsInsideTheBand)
{
    ui::TListView list;
    // Eight columns of 200 pixels make 1600, wider than the landscape band, so the scaling has to
    // take effect.
    for (int column = 0; column < 8; ++column)
        list.addColumn(QStringLiteral("Column %1").arg(column + 1), 200, column == 2 ? Qt::AlignRight : Qt::AlignLeft);
    for (int row = 0; row < 60; ++row) {
        ui::TListItem* item = list.add(QStringLiteral("ROW%1").arg(row + 1));
        for (int column = 1; column < 8; ++column)
            item->setSubItem(column - 1, QStringLiteral("r%1c%2").arg(row + 1).arg(column + 1));
    }
    ListReportSetup setup{.title = "Wide",
                          .dataSource = "ARK1",
                          .columns = 8,
                          .spread = false,
                          .totalTemplate = "Rows",
                          .orientation = QPageLayout::Landscape};
    ui::report::Report report = listReport(list, setup);
    const ui::report::Document document = ui::report::layout(report);
    ASSERT_GE(document.pages.size(), 2u);
    for (const ui::report::Page& page : document.pages)
        for (const ui::report::PlacedText& text : page.texts)
            EXPECT_LE(text.rect.right(), 11 - 0.5 + 1e-9) << text.text.toStdString();
    EXPECT_TRUE(textsOf(document).contains("60 Rows"));
    EXPECT_TRUE(ui::testing::savePages(document, "list_report_wide"));
}

} // namespace
} // namespace arkadmin
