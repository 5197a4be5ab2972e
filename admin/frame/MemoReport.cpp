#include "admin/frame/MemoReport.h"

#include <memory>

namespace arkadmin {

namespace {

constexpr double kLineHeight = 0.2;

ui::report::Label line(const QString& caption, double left, double top, double width, bool bold = false,
                       double pointSize = 9, Qt::Alignment alignment = Qt::AlignLeft)
{
    ui::report::Label label;
    label.caption = caption;
    label.rect = QRectF(left, top, width, kLineHeight);
    label.bold = bold;
    label.pointSize = pointSize;
    label.alignment = alignment;
    return label;
}

} // namespace

ui::report::Report memoReport(const QStringList& lines, const MemoReportSetup& setup)
{
    ui::report::Report report;
    report.title = setup.title;
    const double band = report.bandWidth();
    report.titleBand.labels = {
        line(setup.title, 0, 0, band * 0.6, true, 14),
        line("Arkelon/Admin", band * 0.6, 0, band * 0.4, true, 10, Qt::AlignRight),
        line("Arkelon System \"" + setup.dataSource + '"', 0, 0.3, band * 0.6),
        line(setup.printedAt, band * 0.6, 0.3, band * 0.4, false, 9, Qt::AlignRight),
    };
    report.titleBand.height = 0.65;

    // One detail band per memo line, so that a long memo breaks between its lines.
    ui::report::Label detail = line({}, 0, 0, band);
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
    report.pageFooter.labels = {line({}, 0, 0, band, false, 9, Qt::AlignRight)};
    report.beforeFooter = [](ui::report::Band& footer, int page) {
        footer.labels[0].caption = QStringLiteral("Page %1").arg(page);
    };
    return report;
}

} // namespace arkadmin
