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

ui::report::Label label(const QString& caption, const QRectF& rect, bool bold = false, double pointSize = 10,
                        Qt::Alignment alignment = Qt::AlignLeft)
{
    ui::report::Label made;
    made.caption = caption;
    made.rect = rect;
    made.bold = bold;
    made.pointSize = pointSize;
    made.alignment = alignment;
    return made;
}

ui::report::Band titleBand(double width)
{
    ui::report::Band band;
    band.pictures.push_back({ui::report::reportPicture(), QRectF(0, 0, kPictureSize, kPictureSize)});
    band.labels.push_back(
        label(QStringLiteral("Activity Log Record Report"), {0, 0.05, width, 0.3}, true, 16, Qt::AlignHCenter));
    band.labels.push_back(label(QStringLiteral("Arkelon/Efficiency Observer"), {0, 0.36, width, kLineHeight}, false, 10,
                                Qt::AlignHCenter));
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
    const double dataLeft = width / 3; // the field column takes a third of the line
    report.titleBand = titleBand(width);

    report.columnHeader.labels = {label(QStringLiteral("Field"), {0, 0, dataLeft, kLineHeight}, true),
                                  label(QStringLiteral("Data"), {dataLeft, 0, width - dataLeft, kLineHeight}, true)};
    report.columnHeader.height = 0.3;

    ui::report::Label field = label({}, {0, 0, dataLeft - 0.1, kLineHeight});
    field.wordWrap = field.stretch = true;
    ui::report::Label data = label({}, {dataLeft, 0, width - dataLeft, kLineHeight});
    data.wordWrap = data.stretch = true;
    report.detail.labels = {field, data};
    report.detail.height = kLineHeight;
    auto source = std::make_shared<std::vector<RecordReportRow>>(std::move(rows));
    auto next = std::make_shared<size_t>(0);
    report.nextRow = [source, next](ui::report::Band& detail) {
        if (*next >= source->size())
            return false;
        const RecordReportRow& row = (*source)[(*next)++];
        detail.labels[0].caption = row.field;
        detail.labels[1].caption = row.values.join(QLatin1Char('\n'));
        return true;
    };

    const QString printedText = QLocale().toString(printed, QLocale().dateFormat(QLocale::ShortFormat) +
                                                                QLatin1Char(' ') + actlog::localeLongTimeFormat());
    report.footerOnEveryPage = true;
    report.pageFooter.height = 0.35;
    report.pageFooter.labels = {
        label({}, {0, 0.1, width / 2, kLineHeight}),
        label(printedText, {width / 2, 0.1, width / 2, kLineHeight}, false, 10, Qt::AlignRight)};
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
