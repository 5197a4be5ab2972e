/*
 * Turns the field list on screen into a two-column printed report. printRecordReport copies the
 * rows out of the list view, recordReport builds the title, header, detail and footer bands around
 * them, and the report engine then lays the report out and previews it. The rows live on inside
 * the report's nextRow callback, so the report does not need the list view once it is built. The
 * engine pulls one row per detail band until that callback returns false.
 */
#include "reports/ALogPrint.h"

#include "reports/actlog/LogTime.h"

#include "ui/ListView.h"
#include "ui/ReportPicture.h"

#include <QLocale>

#include <memory>

namespace arkeo {
namespace {

constexpr double kLineHeight = 0.2;
constexpr double kPictureSize = 0.55; // inches, square

using ui::report::Label;

// Both captions start at 0 and span the full width, so they centre on the page and not on the
// space beside the picture. The lower caption ends at 0.56 and the band is 0.75 high, which leaves
// a gap before the column header.
ui::report::Band titleBand(double width)
{
    ui::report::Band band;
    band.pictures.push_back({ui::report::reportPicture(), QRectF(0, 0, kPictureSize, kPictureSize)});
    band.labels.push_back(Label{.caption = QStringLiteral("Activity Log Record Report"),
                                .rect = {0, 0.05, width, 0.3},
                                .alignment = Qt::AlignHCenter,
                                .bold = true,
                                .pointSize = 16});
    band.labels.push_back(Label{.caption = QStringLiteral("Arkelon/Efficiency Observer"),
                                .rect = {0, 0.36, width, kLineHeight},
                                .alignment = Qt::AlignHCenter,
                                .pointSize = 10});
    band.height = kPictureSize + 0.2;
    return band;
}

} // namespace

std::vector<RecordReportRow> recordReportRows(const ui::TListView& fields)
{
    std::vector<RecordReportRow> rows;
    for (int i = 0; i < fields.count(); ++i) {
        const ui::TListItem* item = fields.item(i);
        rows.push_back({item->Caption(), item->SubItems()});
    }
    return rows;
}

ui::report::Report recordReport(std::vector<RecordReportRow> rows, const QDateTime& printed)
{
    ui::report::Report report;
    report.title = QStringLiteral("Activity Log Record Report");
    const double width = report.bandWidth();
    // With a band width of 7.5 the values start at 2.5, and the names below wrap at 2.4, so the
    // two texts never touch.
    const double dataLeft = width / 3; // the field column takes a third of the line
    report.titleBand = titleBand(width);

    report.columnHeader.labels = {
        Label{.caption = QStringLiteral("Field"), .rect = {0, 0, dataLeft, kLineHeight}, .bold = true, .pointSize = 10},
        Label{.caption = QStringLiteral("Data"),
              .rect = {dataLeft, 0, width - dataLeft, kLineHeight},
              .bold = true,
              .pointSize = 10}};
    report.columnHeader.height = 0.3;

    // The field's name and its values wrap and stretch the band, the values one per line.
    report.detail.labels = {
        Label{.rect = {0, 0, dataLeft - 0.1, kLineHeight}, .wordWrap = true, .stretch = true, .pointSize = 10},
        Label{
            .rect = {dataLeft, 0, width - dataLeft, kLineHeight}, .wordWrap = true, .stretch = true, .pointSize = 10}};
    report.detail.height = kLineHeight;
    // Rows and cursor are held by shared pointers, so copies of the callback advance one common
    // cursor. The rows are therefore handed out once; a second pass would find none left.
    auto source = std::make_shared<std::vector<RecordReportRow>>(std::move(rows));
    auto next = std::make_shared<size_t>(0);
    report.nextRow = [source, next](ui::report::Band& detail) {
        if (*next >= source->size())
            return false;
        const RecordReportRow& row = (*source)[(*next)++];
        detail.labels[0].caption = row.field;
        // A field without values gets an empty caption here, and its name is still printed.
        detail.labels[1].caption = row.values.join(QLatin1Char('\n'));
        return true;
    };

    const QString printedText = QLocale().toString(printed, QLocale().dateFormat(QLocale::ShortFormat) +
                                                                QLatin1Char(' ') + actlog::localeLongTimeFormat());
    report.footerOnEveryPage = true;
    report.pageFooter.height = 0.35;
    report.pageFooter.labels = {Label{.rect = {0, 0.1, width / 2, kLineHeight}, .pointSize = 10},
                                Label{.caption = printedText,
                                      .rect = {width / 2, 0.1, width / 2, kLineHeight},
                                      .alignment = Qt::AlignRight,
                                      .pointSize = 10}};
    // Fills the left footer label, which has no caption of its own, as each page number is known.
    // The print time beside it was formatted once, so it is the same on every page.
    report.beforeFooter = [](ui::report::Band& footer, int page) {
        footer.labels[0].caption = QStringLiteral("Page %1").arg(page);
    };
    return report;
}

void printRecordReport(QPrinter& printer, const ui::TListView& fields)
{
    ui::report::Report report = recordReport(recordReportRows(fields), QDateTime::currentDateTime());
    ui::report::preview(ui::report::layout(report), printer);
}

} // namespace arkeo
