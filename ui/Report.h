// A small report engine on Qt Print Support: a report of bands (title, page header on the first page, column
// header on every page, a detail band repeated per data row, summary, page footer on the last page or on every
// page) holding
// labels and pictures. The report is laid out once into pages of placed texts; one routine paints a page to the
// preview, the printer and PDF. Units are inches on Letter paper, portrait or landscape.
//
// The preview (zoom 75 %) prints on the printer it is given. Tests replace it with a presenter hook that receives
// the laid-out pages, and render them to PDF and PNG without a modal window.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QPrinter;

namespace ui::report {

//! A text of a band; its rectangle is in inches from the band's top left corner.
struct Label
{
    QString caption;
    QRectF rect;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wordWrap = false;
    bool autoSize = false; //!< the width follows the caption
    bool stretch = false;  //!< the height grows downwards to hold the wrapped caption
    bool bold = false;
    double pointSize = 9;
};

//! A picture of a band, drawn scaled into its rectangle (inches from the band's top left corner).
struct Picture
{
    QImage image;
    QRectF rect;
};

struct Band
{
    double height = 0.25; //!< inches, before stretching
    std::vector<Label> labels;
    std::vector<Picture> pictures;
    bool empty() const { return labels.empty() && pictures.empty(); }
};

//! A report: its bands and the data source that fills the detail band once per row.
struct HG_UI_EXPORT Report
{
    QString title; //!< the preview window's caption
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double margin = 0.5; //!< inches on every side
    Band titleBand, pageHeader, columnHeader, detail, summary, pageFooter;
    //! Fills the detail band with the next row; false when every row has been printed.
    std::function<bool(Band& detail)> nextRow;
    //! Fills the summary band after the last row (optional).
    std::function<void(Band& summary)> beforeSummary;
    //! Fills the page footer with the number of its page (optional): the last page's, or each page's when the
    //! footer is on every page.
    std::function<void(Band& footer, int page)> beforeFooter;
    //! The page footer on every page, the other bands ending above it; otherwise on the last page only.
    bool footerOnEveryPage = false;

    //! The paper's width and height in inches for the orientation (Letter).
    QSizeF paperSize() const;
    //! The width of a band: the paper's width less the margins.
    double bandWidth() const { return paperSize().width() - 2 * margin; }
};

//! A text placed on a page (inches from the paper's top left corner).
struct PlacedText
{
    QRectF rect;
    QString text;
    Qt::Alignment alignment;
    bool wordWrap = false;
    QFont font;
};

struct Page
{
    std::vector<PlacedText> texts;
    std::vector<Picture> pictures; //!< placed in inches from the paper's top left corner
};

struct Document
{
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<Page> pages; //!< none when the report has no rows
};

//! Lays the report out: every row through nextRow, pages broken before a band that would not fit.
HG_UI_EXPORT Document layout(Report& report);
//! Paints the page on a device of the resolution (dots per inch).
HG_UI_EXPORT void paintPage(QPainter& painter, const Page& page, double dotsPerInch);
//! Prints every page on the printer (its page layout set to Letter and the document's orientation).
HG_UI_EXPORT void print(const Document& document, QPrinter& printer);
//! Writes the document as a PDF file; false when the file cannot be written.
HG_UI_EXPORT bool writePdf(const Document& document, const QString& path);
//! The page as a picture at the resolution.
HG_UI_EXPORT QImage renderPage(const Document& document, int index, double dotsPerInch = 96);

//! Replaces the preview (tests): receives the laid-out document instead of a window. An empty function restores
//! the preview.
using Presenter = std::function<void(const Document& document)>;
HG_UI_EXPORT void setPresenter(Presenter presenter);
//! Shows the document's preview, from which the user prints on the printer; nothing when it has no pages.
HG_UI_EXPORT void preview(const Document& document, QPrinter& printer);

} // namespace ui::report
