/*
 * Turns a report list into a band report whose parts are laid out once and then filled while it is
 * printed. reportPrintout scales the on-screen column widths to the band and gives the header and
 * detail bands matching labels. Two callbacks stay in the returned report: one copies the next row
 * into the detail labels, the other writes the page number into the footer. The rows are read
 * through a pointer, so the list must outlive the report.
 */
#include "reports/UReptsPrint.h"

#include "reports/actlog/LogTime.h"

#include "ui/ReportPicture.h"

#include <QLocale>

#include <memory>
#include <numeric>

namespace arkeo {
namespace {

constexpr double LineHeight = 0.2;
constexpr double PictureSize = 0.55; // inches, square
constexpr double PointSize = 8;

using ui::report::Label;

Label text(const QString& caption, QRectF rect, Qt::Alignment alignment = Qt::AlignLeft, bool bold = false,
           double pointSize = PointSize)
{
    return Label{.caption = caption, .rect = rect, .alignment = alignment, .bold = bold, .pointSize = pointSize};
}

} // namespace

ui::report::Report reportPrintout(const TReportList& list, const std::vector<int>& widths, int listWidth,
                                  const QString& title, const QString& from, const QString& to,
                                  const QStringList& definition, const QDateTime& printed)
{
    ui::report::Report report;
    report.title = title;
    report.orientation = QPageLayout::Landscape;
    const double width = report.bandWidth();

    report.titleBand.pictures.push_back({ui::report::reportPicture(), QRectF(0, 0, PictureSize, PictureSize)});
    report.titleBand.labels = {
        text(QStringLiteral("Arkelon/Efficiency Observer"), {0, 0.02, width, LineHeight}, Qt::AlignHCenter, false, 10),
        text(title, {0, 0.26, width, 0.3}, Qt::AlignHCenter, true, 14)};
    report.titleBand.height = PictureSize + 0.15;

    // Columns after the fifteenth are left out of the printout.
    const int columns = std::min<int>(int(list.Columns.size()), MaxPrintedColumns);
    // Sums the printed columns only; the inner minimum keeps the end iterator valid when there are
    // fewer widths than columns.
    const int total =
        std::accumulate(widths.begin(), widths.begin() + std::min<size_t>(widths.size(), size_t(columns)), 0);
    // On a 10-unit band, a 1000-pixel list whose columns take 400 pixels gives a scale of 0.01, so
    // they fill 4 units; columns totalling 2000 pixels give 0.005 and fill the band. The 1
    // prevents a division by zero.
    const double scale = width / double(std::max({listWidth, total, 1}));

    // The times of the first and last records, then the captions; every unused label stays empty.
    auto& header = report.columnHeader;
    header.labels = {text(QStringLiteral("First Activity Log Record:"), {0, 0, 1.9, LineHeight}, Qt::AlignLeft, true),
                     text(from, {1.9, 0, 3, LineHeight}),
                     text(QStringLiteral("Last Activity Log Record:"), {5, 0, 1.9, LineHeight}, Qt::AlignLeft, true),
                     text(to, {6.9, 0, 3, LineHeight})};
    auto& detail = report.detail;
    double left = 0;
    // Detail label c belongs to column c, which nextRow relies on. Unused labels get no width and
    // sit at the right edge.
    for (int c = 0; c < MaxPrintedColumns; ++c) {
        if (c < columns) {
            const double w = (size_t(c) < widths.size() ? widths[size_t(c)] : 0) * scale;
            const Qt::Alignment alignment = list.Columns[size_t(c)].rightAligned() ? Qt::AlignRight : Qt::AlignLeft;
            header.labels.push_back(text(list.Columns[size_t(c)].Caption, {left, 0.3, w, LineHeight}, alignment, true));
            detail.labels.push_back(text({}, {left, 0, w, LineHeight}, alignment));
            left += w;
        } else {
            header.labels.push_back(text({}, {width, 0.3, 0, LineHeight}));
            detail.labels.push_back(text({}, {width, 0, 0, LineHeight}));
        }
    }
    header.height = 0.55;
    detail.height = LineHeight;
    // The row counter is on the heap because the callback runs after this function has returned.
    auto next = std::make_shared<size_t>(0);
    const TReportList* rows = &list;
    report.nextRow = [rows, next, columns](ui::report::Band& band) {
        if (*next >= rows->Rows.size())
            return false;
        const QStringList& cells = rows->Rows[(*next)++].Cells;
        // A row with too few cells yields empty captions, so nothing of the previous row remains
        // in the reused band.
        for (int c = 0; c < columns; ++c)
            band.labels[size_t(c)].caption = cells.value(c);
        return true;
    };

    // The summary has room for ten lines, 0.15 + 10 * 0.2 = 2.15 high; shorter definitions leave
    // empty labels and longer ones are cut.
    if (!definition.isEmpty()) {
        auto& summary = report.summary;
        summary.height = 0.15 + PrintedDefinitionLines * LineHeight;
        for (int i = 0; i < PrintedDefinitionLines; ++i)
            summary.labels.push_back(
                text(definition.value(i), {0, 0.15 + i * LineHeight, width, LineHeight}, Qt::AlignLeft, false, 8));
    }

    const QString printedText = QLocale().toString(printed, QLocale().dateFormat(QLocale::ShortFormat) +
                                                                QLatin1Char(' ') + actlog::localeLongTimeFormat());
    report.footerOnEveryPage = true;
    report.pageFooter.height = 0.35;
    // The empty label must stay first: beforeFooter writes the page number to index 0.
    report.pageFooter.labels = {text({}, {0, 0.1, width / 2, LineHeight}),
                                text(printedText, {width / 2, 0.1, width / 2, LineHeight}, Qt::AlignRight)};
    report.beforeFooter = [](ui::report::Band& footer, int page) {
        footer.labels[0].caption = QStringLiteral("Page %1").arg(page);
    };
    return report;
}

} // namespace arkeo
