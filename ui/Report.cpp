/*
 * Turns a report's bands into pages of placed texts and pictures, then paints those pages on a
 * printer, PDF file, image or preview. layout() pulls the rows through the report's callbacks and
 * fixes every position in inches, measured at one resolution whatever the output. paintPage() then
 * only scales to the device, so page breaks are the same everywhere. A Document can be painted
 * repeatedly without reading the rows again.
 */
#include "ui/Report.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <algorithm>

namespace ui::report {

namespace {

// Texts are measured at this resolution, independent of the screen.
constexpr double kMeasureDpi = 300;

Presenter& presenterHook()
{
    // Empty until setPresenter() fills it, and an empty hook makes preview() open the dialog.
    static Presenter hook;
    return hook;
}

QFont fontOf(const Label& label)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSizeF(label.pointSize);
    font.setBold(label.bold);
    return font;
}

// Measuring and drawing both take their flags from here, so that a text wraps on paper as it did
// when its height was computed.
int flagsOf(Qt::Alignment alignment, bool wordWrap)
{
    return int(alignment | Qt::AlignTop) | (wordWrap ? int(Qt::TextWordWrap) : 0);
}

//! The label's rectangle after auto-size and stretch (inches, in the band).
QRectF measured(const Label& label)
{
    QRectF rect = label.rect;
    // The one-pixel image is never drawn on; it only gives the font metrics their resolution, 300
    // / 0.0254 = 11811 dots per metre.
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(int(kMeasureDpi / 0.0254));
    device.setDotsPerMeterY(int(kMeasureDpi / 0.0254));
    const QFontMetricsF metrics(fontOf(label), &device);
    // A wrapped text needs its given width to break lines against, so only unwrapped texts are
    // sized to their caption.
    if (label.autoSize && !label.wordWrap)
        rect.setWidth(metrics.horizontalAdvance(label.caption) / kMeasureDpi);
    if (label.stretch) {
        // The huge height lets the text run to its full length. Stretching only ever enlarges: a
        // box 0.2 inches high whose text measures 150 units becomes 0.5 inches high.
        const QRectF bound = metrics.boundingRect(QRectF(0, 0, rect.width() * kMeasureDpi, 1e6),
                                                  flagsOf(label.alignment, label.wordWrap), label.caption);
        rect.setHeight(std::max(rect.height(), bound.height() / kMeasureDpi));
    }
    return rect;
}

//! The band's height after stretching its labels.
double heightOf(const Band& band)
{
    double height = band.height;
    // The bottom edge counts, not the height: a label starting at 0.3 and 0.4 high needs a band of
    // 0.7.
    for (const Label& label : band.labels)
        height = std::max(height, measured(label).bottom());
    for (const Picture& picture : band.pictures)
        height = std::max(height, picture.rect.bottom());
    return height;
}

class Pager
{
public:
    // The report is held by reference and must outlive the pager. For a footer on every page its
    // height is reserved up front: on an 11 inch page with a margin of 0.5 and a footer of 0.4,
    // bands may reach down to 10.1.
    explicit Pager(const Report& report)
        : m_report(report), m_bottom(report.paperSize().height() - report.margin -
                                     (report.footerOnEveryPage ? heightOf(report.pageFooter) : 0))
    {
        newPage();
    }

    // The tiny allowance keeps rounding in the summed heights from pushing out a band that fits
    // exactly.
    bool fits(double height) const { return m_top + height <= m_bottom + 1e-9; }
    //! Places the band at the current position.
    void place(const Band& band)
    {
        // No room is checked here; the caller asks fits() first where a page break is possible.
        // Empty captions are not placed, though their labels still count towards the band's
        // height.
        for (const Label& label : band.labels) {
            if (label.caption.isEmpty())
                continue;
            const QRectF rect = measured(label).translated(m_report.margin, m_top);
            m_pages.back().texts.push_back({rect, label.caption, label.alignment, label.wordWrap, fontOf(label)});
        }
        for (const Picture& picture : band.pictures)
            if (!picture.image.isNull())
                m_pages.back().pictures.push_back({picture.image, picture.rect.translated(m_report.margin, m_top)});
        m_top += heightOf(band);
    }
    void newPage()
    {
        m_pages.emplace_back();
        m_top = m_report.margin;
    }
    std::vector<Page> take() { return std::move(m_pages); }

private:
    const Report& m_report;
    double m_bottom;
    double m_top = 0;
    std::vector<Page> m_pages;
};

//! Places the page footer, filled for the page's number, at the foot of the page.
void placeFooter(Report& report, Page& page, int number)
{
    // The callback fills a copy, so one page's texts do not carry over to the next.
    Band footer = report.pageFooter;
    if (report.beforeFooter)
        report.beforeFooter(footer, number);
    // The height is taken after filling, so a footer that has stretched still ends at the bottom
    // margin.
    const double footerTop = report.paperSize().height() - report.margin - heightOf(footer);
    for (const Label& label : footer.labels)
        if (!label.caption.isEmpty())
            page.texts.push_back({measured(label).translated(report.margin, footerTop), label.caption, label.alignment,
                                  label.wordWrap, fontOf(label)});
}

} // namespace

QSizeF Report::paperSize() const
{
    const QSizeF letter = QPageSize(QPageSize::Letter).size(QPageSize::Inch);
    return orientation == QPageLayout::Portrait ? letter : letter.transposed();
}

Document layout(Report& report)
{
    Document document{report.title, report.orientation, {}};
    Band detail = report.detail;
    // The first row is read before any page exists, which is how an empty report is recognised.
    if (!report.nextRow || !report.nextRow(detail))
        return document; // nothing printed when empty
    Pager pager(report);
    pager.place(report.titleBand);
    pager.place(report.pageHeader);
    pager.place(report.columnHeader);
    do {
        // The row is already filled at this point, so the check uses its stretched height. A row
        // that does not fit moves whole to a new page, under a repeated column header.
        if (!pager.fits(heightOf(detail))) {
            pager.newPage();
            pager.place(report.columnHeader);
        }
        pager.place(detail);
        // Each row starts from the unfilled band, so nothing is left over from the row before.
        detail = report.detail;
    } while (report.nextRow(detail));
    Band summary = report.summary;
    // Called after the last row, when totals gathered in nextRow are complete.
    if (report.beforeSummary)
        report.beforeSummary(summary);
    if (!pager.fits(heightOf(summary)))
        pager.newPage();
    pager.place(summary);
    std::vector<Page> pages = pager.take();
    // Footers wait until all pages exist, because only then is the last page known.
    if (report.footerOnEveryPage)
        for (size_t index = 0; index < pages.size(); ++index)
            placeFooter(report, pages[index], int(index + 1));
    else
        placeFooter(report, pages.back(), int(pages.size()));
    document.pages = std::move(pages);
    return document;
}

void paintPage(QPainter& painter, const Page& page, double dotsPerInch)
{
    // At 300 dots per inch, a text 0.5 inches from the edge lands at 150.
    const auto onDevice = [dotsPerInch](const QRectF& inches) {
        return QRectF(inches.left() * dotsPerInch, inches.top() * dotsPerInch, inches.width() * dotsPerInch,
                      inches.height() * dotsPerInch);
    };
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Pictures go first so that texts lie on top of them.
    for (const Picture& picture : page.pictures)
        painter.drawImage(onDevice(picture.rect), picture.image);
    painter.setPen(Qt::black);
    for (const PlacedText& text : page.texts) {
        painter.setFont(text.font);
        painter.drawText(onDevice(text.rect), flagsOf(text.alignment, text.wordWrap), text.text);
    }
    painter.restore();
}

namespace {

//! Paints every page on the device, which is already set to Letter and the orientation.
template <typename Device> void paintAll(const Document& document, Device& device)
{
    QPainter painter(&device);
    const double dpi = device.resolution();
    // The device's origin is the printable area's corner; the texts are placed from the paper's corner.
    const QRectF paper = device.pageLayout().fullRectPixels(int(dpi));
    const QRectF printable = device.pageLayout().paintRectPixels(int(dpi));
    // With a printable area starting 75 dots inside the paper, the shift is -75, and a text meant
    // for 150 dots from the paper's edge is drawn at 75 in the device's coordinates.
    painter.translate(paper.topLeft() - printable.topLeft());
    for (size_t index = 0; index < document.pages.size(); ++index) {
        // The device begins with its first page open; a call before page one would leave a blank
        // sheet in front.
        if (index > 0)
            device.newPage();
        paintPage(painter, document.pages[index], dpi);
    }
}

} // namespace

void print(const Document& document, QPrinter& printer)
{
    // Page size, orientation and name must be set before paintAll() starts its painter, which
    // begins the print job.
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(document.orientation);
    printer.setDocName(document.title);
    paintAll(document, printer);
}

bool writePdf(const Document& document, const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageOrientation(document.orientation);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    writer.setTitle(document.title);
    // Beginning a painter opens the file, so a path that cannot be written shows up here;
    // paintAll() returns nothing that could report it.
    QPainter probe;
    if (!probe.begin(&writer))
        return false;
    probe.end();
    paintAll(document, writer);
    return true;
}

QImage renderPage(const Document& document, int index, double dotsPerInch)
{
    QSizeF inches = QPageSize(QPageSize::Letter).size(QPageSize::Inch);
    if (document.orientation == QPageLayout::Landscape)
        inches.transpose();
    QImage image((inches * dotsPerInch).toSize(), QImage::Format_RGB32);
    // Fonts are sized in points, so the image must carry the resolution for its texts to match the
    // scaled rectangles. At 100 dots per inch a portrait page is 850 by 1100 pixels.
    image.setDotsPerMeterX(int(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(int(dotsPerInch / 0.0254));
    image.fill(Qt::white);
    // An index outside the document gives a blank white page.
    if (index >= 0 && size_t(index) < document.pages.size()) {
        QPainter painter(&image);
        paintPage(painter, document.pages[size_t(index)], dotsPerInch);
    }
    return image;
}

void setPresenter(Presenter presenter)
{
    presenterHook() = std::move(presenter);
}

void preview(const Document& document, QPrinter& printer)
{
    if (document.pages.empty())
        return;
    // A presenter takes the place of the dialog, and the printer is then left untouched.
    if (presenterHook()) {
        presenterHook()(document);
        return;
    }
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(document.orientation);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(document.title);
    // The dialog asks for the pages whenever it needs them, and each request prints the whole
    // document to the printer it passes. Capturing by reference works because exec() returns
    // before the document can go away.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&document](QPrinter* target) { print(document, *target); });
    // The dialog offers no accessor for its preview widget, so it is searched for among the
    // children, and the zoom stays at its default if none is found.
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
        view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        view->setZoomFactor(0.75);
    }
    dialog.exec();
}

} // namespace ui::report
