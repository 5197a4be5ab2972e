/*
 * Lays out and feeds the printed report of a list view. listReport turns the list's pixel widths
 * into band positions with placeColumns, makes one header and one detail label per placed column,
 * and installs two callbacks: nextRow copies a list row into the detail band and counts it, and
 * beforeSummary turns that count into the total line. Both callbacks share one progress object, so
 * the total depends on the rows having been fetched first.
 */
#include "admin/frame/ListReport.h"

#include "admin/frame/ReportTitle.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace arkadmin {

namespace {

constexpr double kGap = 0.1;
constexpr double kLineHeight = 0.2;

} // namespace

// With widths 96 and 192 at 96 pixels per inch on a 6 inch band, the columns are 1 and 2 inches
// wide. With spread the gap is (6 - 3) / 2 = 1.5, so they start at 0 and 2.5. Without spread the
// second starts at 1.1 and is widened to 4.9.
std::vector<PlacedColumn> placeColumns(const std::vector<int>& listWidths, double pixelsPerInch, double bandWidth,
                                       bool spread)
{
    const auto count = listWidths.size();
    if (count == 0 || pixelsPerInch <= 0)
        return {};
    std::vector<double> inches;
    for (int width : listWidths)
        inches.push_back(std::max(width, 0) / pixelsPerInch);
    const double total = std::accumulate(inches.begin(), inches.end(), 0.0);
    double gap = kGap;
    double room = bandWidth - double(count - 1) * kGap; // for the columns themselves
    if (spread) {
        gap = std::max(bandWidth - total, 0.0) / double(count);
        room = bandWidth;
    }
    // Shrinks but does not enlarge; the test on total also avoids dividing by zero when all widths
    // are 0.
    const double scale = total > room && total > 0 ? std::max(room, 0.0) / total : 1.0;
    std::vector<PlacedColumn> placed;
    double left = 0;
    for (double width : inches) {
        placed.push_back({left, width * scale});
        left += width * scale + gap;
    }
    if (!spread) {
        PlacedColumn& last = placed.back();
        last.width = bandWidth - last.left;
        if (last.width <= 0)
            placed.pop_back();
    }
    return placed;
}

QString totalText(int count, const QString& totalTemplate)
{
    if (totalTemplate.isEmpty())
        return {};
    QString digits = QString::number(std::abs(count));
    // Inserts from the right, so earlier positions stay valid: 1234567 becomes 1234,567 and then
    // 1,234,567. The sign is added afterwards and so gets no comma behind it.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    if (count < 0)
        digits.prepend(QLatin1Char('-'));
    return digits + ' ' + (count == 1 ? totalTemplate.chopped(1) : totalTemplate);
}

std::optional<QString> reportSetupError(int columns, int listColumns)
{
    if (columns > listColumns)
        return QStringLiteral("Coding Error: Report column count exceeds Listview column count");
    if (columns > kReportColumns)
        return QStringLiteral("Coding Error: Request exceeds report column count");
    return std::nullopt;
}

ui::report::Report listReport(const ui::TListView& list, const ListReportSetup& setup)
{
    ui::report::Report report;
    report.title = setup.title;
    report.orientation = setup.orientation;
    const double band = report.bandWidth();

    report.titleBand = reportTitleBand({setup.titleTop, setup.title, setup.dataSource, setup.printedAt}, band);

    std::vector<int> widths;
    for (int column = 0; column < setup.columns; ++column)
        widths.push_back(list.column(column).width);
    const std::vector<PlacedColumn> placed = placeColumns(widths, setup.pixelsPerInch, band, setup.spread);
    // May be one less than setup.columns, since placeColumns can drop the last column. The labels
    // and the row callback must use this count.
    const size_t printedColumns = placed.size();
    for (size_t column = 0; column < printedColumns; ++column) {
        const Qt::Alignment alignment = list.column(int(column)).alignment;
        ui::report::Label header = reportLabel(list.column(int(column)).caption,
                                               {placed[column].left, 0, placed[column].width, kLineHeight}, true);
        header.alignment = alignment;
        report.columnHeader.labels.push_back(header);
        ui::report::Label detail = reportLabel({}, {placed[column].left, 0, placed[column].width, kLineHeight});
        detail.alignment = alignment;
        // The first three columns wrap and let the band grow; without spread, so does the last
        // printed one.
        detail.wordWrap = column < 3;
        detail.stretch = detail.wordWrap;
        const bool lastTakesTheRest = !setup.spread && column + 1 == printedColumns;
        if (lastTakesTheRest)
            detail.wordWrap = detail.stretch = true;
        report.detail.labels.push_back(detail);
    }
    report.columnHeader.height = 0.3;
    report.detail.height = kLineHeight;

    struct Progress
    {
        int next = 0;
        int counted = 0;
    };
    // Shared, because the callbacks outlive this function and must see the same count. The
    // position is not set back, so a report delivers its rows once.
    auto progress = std::make_shared<Progress>();
    const ui::TListView* source = &list;
    report.nextRow = [source, progress, printedColumns](ui::report::Band& detail) {
        if (progress->next >= source->count())
            return false;
        const ui::TListItem* row = source->item(progress->next++);
        // Column 0 is the item's own caption, so column 2 reads sub-item 1.
        for (size_t column = 0; column < printedColumns; ++column)
            detail.labels[column].caption = column == 0 ? row->Caption() : row->SubItem(int(column) - 1);
        if (row->ImageIndex() != kUncountedImage)
            ++progress->counted;
        return true;
    };
    report.summary.height = 0.4;
    report.summary.labels.push_back(reportLabel({}, {0, 0.15, band, kLineHeight}, true));
    // The count is read when the callback runs; here no row has been counted yet.
    report.beforeSummary = [progress, tmpl = setup.totalTemplate](ui::report::Band& summary) {
        summary.labels[0].caption = totalText(progress->counted, tmpl);
    };
    return report;
}

} // namespace arkadmin
