// The memo report: every line printed, "Page <n>" on the last page only, nothing for an empty memo.
#include "admin/frame/MemoReport.h"

#include "ui/testing/ReportPages.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace arkadmin {
namespace {

using ui::testing::textsOf;

// Lays a memo out as report pages and reads the printed texts back from them. The first test uses
// enough lines to force a page break, checks that the page number and the title line sit where
// they belong and that no numbered line is lost, then writes a PDF and an image of the last page.
// The second passes no lines and expects no pages.
TEST(MemoReport, EveryLineAndThePageNumberOnTheLastPage)
{
    QStringList lines;
    for (int index = 0; index < 120; ++index)
        lines << QStringLiteral("output line %1").arg(index + 1);
    // An empty line and one of 480 characters (12 times 40) end the memo. Neither matches the
    // pattern counted below, so the expected count stays at 120.
    lines << "" << QString("a long line ").repeated(40);
    ui::report::Report report = memoReport(lines, {.title = "Arkelon Task", .dataSource = "ARK1"});
    const ui::report::Document document = ui::report::layout(report);
    // With a single page, front and back would be the same page and the two page number checks
    // would contradict each other.
    ASSERT_GE(document.pages.size(), 2u);
    const QString lastNumber = QStringLiteral("Page %1").arg(document.pages.size());
    EXPECT_TRUE(textsOf(document.pages.back()).contains(lastNumber));
    EXPECT_FALSE(textsOf(document.pages.front()).contains("Page 1"));
    EXPECT_TRUE(textsOf(document.pages.front()).contains("Arkelon System \"ARK1\""));
    int printed = 0;
    for (const ui::report::Page& page : document.pages)
        printed += int(textsOf(page).filter(QRegularExpression("^output line \\d+$")).size());
    EXPECT_EQ(printed, 120);
    const QString folder = ui::testing::outputFolder();
    EXPECT_TRUE(ui::report::writePdf(document, folder + "/memo_report.pdf"));
    ui::report::renderPage(document, int(document.pages.size()) - 1).save(folder + "/memo_report_last.png");
}

TEST(MemoReport, AnEmptyMemoPrintsNothing)
{
    ui::report::Report report = memoReport({}, {.title = "Arkelon Task"});
    EXPECT_TRUE(ui::report::layout(report).pages.empty());
}

} // namespace
} // namespace arkadmin
