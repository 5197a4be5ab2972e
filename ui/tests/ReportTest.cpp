// The report engine: bands laid out into Letter pages, the first-page header, the footer on the last or on
// every page, page breaks with the column header repeated, stretching wrapped labels, empty reports, and the
// presenter hook; the pages are written as PDF and PNG into the test output folder for a person to look at.
#include "ui/Report.h"

#include "ui/testing/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

using namespace ui::report;

//! A report of the rows' numbers with a title, column header, summary and footer.
Report numbersReport(int rows, int* next)
{
    // The caller owns the counter behind next and starts it at 0. The row callback keeps the
    // pointer, so the counter must outlive any layout of the returned report.
    Report report;
    report.title = "Numbers";
    report.titleBand.height = 0.6;
    report.titleBand.labels = {{"Number List", {0, 0, 4, 0.3}, Qt::AlignLeft, false, false, false, true, 14}};
    report.pageHeader.labels = {{"first page only", {0, 0, 3, 0.2}}};
    report.columnHeader.labels = {{"Number", {0, 0, 1, 0.2}, Qt::AlignRight, false, false, false, true},
                                  {"Text", {1.1, 0, 3, 0.2}}};
    report.detail.height = 0.2;
    report.detail.labels = {{"", {0, 0, 1, 0.2}, Qt::AlignRight}, {"", {1.1, 0, 3, 0.2}}};
    // Overwrites the two captions of the band it is handed and tells whether there was a row. With
    // rows = 3 the counter goes 0, 1, 2 and gives "row 1" to "row 3"; the fourth call returns
    // false and leaves the band alone. The counter is not rewound, so a second layout would find
    // no rows.
    report.nextRow = [rows, next](Band& detail) {
        if (*next >= rows)
            return false;
        detail.labels[0].caption = QString::number(*next + 1);
        detail.labels[1].caption = QStringLiteral("row %1").arg(*next + 1);
        ++*next;
        return true;
    };
    report.summary.labels = {{"", {0, 0, 3, 0.2}}};
    // The caption comes from the requested number of rows, not from a count of the rows laid out,
    // so the tests count those separately.
    report.beforeSummary = [rows](Band& summary) { summary.labels[0].caption = QStringLiteral("%1 Rows").arg(rows); };
    report.pageFooter.labels = {{"", {0, 0, 2, 0.2}}};
    report.beforeFooter = [](Band& footer, int page) {
        footer.labels[0].caption = QStringLiteral("Page %1").arg(page);
    };
    return report;
}

// Keeps the order of the page's texts. The tests look for whole strings in this list, so "Page 1"
// would not be found in "Page 10".
QStringList textsOf(const Page& page)
{
    QStringList texts;
    for (const PlacedText& text : page.texts)
        texts << text.text;
    return texts;
}

TEST(Report, PagesWithHeadersAndFooterWrittenAsPdfAndPng)
{
    int next = 0;
    Report report = numbersReport(100, &next);
    const Document document = layout(report);
    // Lengths are in inches: 100 rows of 0.2 take 20, while a page has 11 - 2 * 0.5 = 10 between
    // its margins, so the rows alone need two pages.
    ASSERT_GE(document.pages.size(), 2u);
    const QStringList first = textsOf(document.pages.front());
    const QStringList last = textsOf(document.pages.back());
    EXPECT_TRUE(first.contains("Number List"));
    EXPECT_TRUE(first.contains("first page only"));
    EXPECT_FALSE(last.contains("Number List"));
    EXPECT_FALSE(last.contains("first page only"));
    EXPECT_TRUE(last.contains("Number")); // the column header on every page
    EXPECT_TRUE(last.contains("100 Rows"));
    EXPECT_TRUE(last.contains(QStringLiteral("Page %1").arg(document.pages.size())));
    // With footerOnEveryPage left at its default, only the last page carries the footer.
    EXPECT_FALSE(first.contains("Page 1"));
    // Every row once, all texts inside the paper's margins.
    int rows = 0;
    for (const Page& page : document.pages)
        for (const PlacedText& text : page.texts) {
            // The summary "100 Rows" does not start with "row ", so only detail rows are counted.
            // A row lost or repeated at a page break would change the total.
            rows += text.text.startsWith("row ") ? 1 : 0;
            EXPECT_GE(text.rect.top(), 0.5 - 1e-9);
            EXPECT_LE(text.rect.bottom(), 11 - 0.5 + 1e-9) << text.text.toStdString();
        }
    EXPECT_EQ(rows, 100);

    const QString pdf = ui::testing::outputFolder() + "/report_numbers.pdf";
    ASSERT_TRUE(writePdf(document, pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file begins with these four bytes.
    EXPECT_TRUE(file.read(4) == "%PDF");
    for (size_t index = 0; index < document.pages.size(); ++index) {
        const QImage image = renderPage(document, int(index), 96);
        // Letter at 96 dots per inch: 8.5 * 96 = 816 and 11 * 96 = 1056.
        EXPECT_EQ(image.size(), QSize(816, 1056));
        EXPECT_TRUE(image.save(ui::testing::outputFolder() + QStringLiteral("/report_numbers_%1.png").arg(index + 1)));
    }
}

TEST(Report, AFooterOnEveryPageCarriesItsNumberBelowTheBody)
{
    int next = 0;
    Report report = numbersReport(100, &next);
    report.footerOnEveryPage = true;
    report.pageFooter.height = 0.3;
    const Document document = layout(report);
    ASSERT_GE(document.pages.size(), 2u);
    // The footer sits on the bottom margin: 11 - 0.5 - 0.3 = 10.2, which is also the lowest edge a
    // body text may reach.
    const double footerTop = 11 - 0.5 - 0.3;
    int rows = 0;
    for (size_t index = 0; index < document.pages.size(); ++index) {
        const QString number = QStringLiteral("Page %1").arg(index + 1);
        int footers = 0;
        for (const PlacedText& text : document.pages[index].texts) {
            if (text.text.startsWith("Page ")) {
                EXPECT_EQ(text.text, number);
                EXPECT_NEAR(text.rect.top(), footerTop, 1e-9);
                ++footers;
                // The footer reaches below footerTop, so it must skip the check meant for body
                // texts.
                continue;
            }
            rows += text.text.startsWith("row ") ? 1 : 0;
            EXPECT_LE(text.rect.bottom(), footerTop + 1e-9) << text.text.toStdString() << " on " << index + 1;
        }
        EXPECT_EQ(footers, 1) << number.toStdString();
        EXPECT_TRUE(
            renderPage(document, int(index), 96)
                .save(ui::testing::outputFolder() + QStringLiteral("/report_every_footer_%1.png").arg(index + 1)));
    }
    EXPECT_EQ(rows, 100);
}

TEST(Report, StretchedLabelsGrowAndLandscapeWidens)
{
    Report report;
    report.orientation = QPageLayout::Landscape;
    // The long side of the paper less both margins: 11 - 2 * 0.5 = 10.
    EXPECT_DOUBLE_EQ(report.bandWidth(), 10);
    // 400 characters cannot fit one line of a label 2 wide, so the height has to grow well beyond
    // the 0.2 given here.
    report.detail.labels = {{QString("word ").repeated(80), {0, 0, 2, 0.2}, Qt::AlignLeft, true, false, true}};
    bool done = false;
    // exchange returns the old value: the first call sees false and reports a row, each later call
    // sees true and ends the report.
    report.nextRow = [&done](Band&) { return !std::exchange(done, true); };
    const Document document = layout(report);
    ASSERT_EQ(document.pages.size(), 1u);
    ASSERT_EQ(document.pages[0].texts.size(), 1u);
    EXPECT_GT(document.pages[0].texts[0].rect.height(), 0.5);
    // The portrait size with its sides swapped.
    EXPECT_EQ(renderPage(document, 0, 96).size(), QSize(1056, 816));
}

TEST(Report, APictureOfTheTitleBandIsPlacedAndPainted)
{
    int next = 0;
    Report report = numbersReport(3, &next);
    QImage square(8, 8, QImage::Format_RGB32);
    square.fill(Qt::red);
    // At 0.8 the picture is deliberately taller than the title band's 0.6.
    report.titleBand.pictures = {{square, {6, 0, 1, 0.8}}};
    const Document document = layout(report);
    ASSERT_EQ(document.pages.size(), 1u);
    ASSERT_EQ(document.pages[0].pictures.size(), 1u);
    // The band's origin is the margin corner, so 6 becomes 6 + 0.5 and 0 becomes 0.5.
    EXPECT_EQ(document.pages[0].pictures[0].rect, QRectF(6.5, 0.5, 1, 0.8)); // from the paper's corner
    // The picture is taller than the band's own height: the page header starts below it.
    for (const PlacedText& text : document.pages[0].texts) {
        if (text.text == "first page only") {
            EXPECT_GE(text.rect.top(), 0.5 + 0.8 - 1e-9);
        }
    }
    const QImage page = renderPage(document, 0, 96);
    // The picture covers 6.5 to 7.5 across and 0.5 to 1.3 down. The point (7, 0.9) lies inside it,
    // pixel (672, 86), and (5, 0.9) lies to its left on bare paper.
    EXPECT_EQ(page.pixelColor(int(7 * 96), int(0.9 * 96)), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(int(5 * 96), int(0.9 * 96)), QColor(Qt::white));
}

TEST(Report, EmptyReportsPrintNothingAndThePresenterReceivesThePages)
{
    int next = 0;
    Report empty = numbersReport(0, &next);
    int presented = 0;
    size_t pages = 0;
    setPresenter([&](const Document& document) {
        ++presented;
        pages = document.pages.size();
    });
    QPrinter printer;
    // The first call for a row already returns false, so not even the title or the summary makes a
    // page.
    const Document none = layout(empty);
    EXPECT_TRUE(none.pages.empty());
    preview(none, printer);
    EXPECT_EQ(presented, 0);
    next = 0;
    Report one = numbersReport(1, &next);
    preview(layout(one), printer);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(pages, 1u);
    // The presenter outlives this test unless it is cleared, and it refers to locals that are
    // about to go.
    setPresenter({});
}

} // namespace
