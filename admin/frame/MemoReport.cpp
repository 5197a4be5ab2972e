#include "admin/frame/MemoReport.h"

#include "admin/frame/ReportTitle.h"

#include <memory>

namespace arkadmin {

namespace {

constexpr double kLineHeight = 0.2;

} // namespace

ui::report::Report memoReport(const QStringList& lines, const MemoReportSetup& setup)
{
    ui::report::Report report;
    report.title = setup.title;
    const double band = report.bandWidth();
    report.titleBand = reportTitleBand({{}, setup.title, setup.dataSource, setup.printedAt}, band);

    // One detail band per memo line, so that a long memo breaks between its lines.
    ui::report::Label detail = reportLabel({}, {0, 0, band, kLineHeight});
    detail.wordWrap = detail.stretch = true;
    detail.pointSize = 8;
    report.detail.labels = {detail};
    report.detail.height = 0.16;
    auto next = std::make_shared<qsizetype>(0);
    report.nextRow = [lines, next](ui::report::Band& band) {
        if (*next >= lines.size())
            return false;
        // An empty line keeps its height: a blank stands in for it.
        const QString& text = lines[(*next)++];
        band.labels[0].caption = text.isEmpty() ? QStringLiteral(" ") : text;
        return true;
    };
    report.pageFooter.labels = {reportLabel({}, {0, 0, band, kLineHeight}, false, 9, Qt::AlignRight)};
    report.beforeFooter = [](ui::report::Band& footer, int page) {
        footer.labels[0].caption = QStringLiteral("Page %1").arg(page);
    };
    return report;
}

} // namespace arkadmin
