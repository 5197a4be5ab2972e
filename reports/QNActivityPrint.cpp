// The activity monitor's printout: the title, the time of the last update, the chart shown and the measures
// table, on one portrait page.
#include "reports/QNActivity.h"

#include "ui/ChartWidget.h"
#include "ui/Screen.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTableWidget>

#include <vector>

namespace arkeo {
namespace {

constexpr int TableColumns = 5;
constexpr int TablePoints = 10;

QFont helvetica(int points, bool bold = false)
{
    QFont font(QStringLiteral("Helvetica"), points);
    font.setBold(bold);
    return font;
}

//! One line of text centred across the page at `top`; the line's height.
int centredLine(QPainter& painter, const QRect& page, int top, const QString& text, const QFont& font)
{
    painter.setFont(font);
    // The metrics are taken for the painter's device, so the height comes out in printer pixels.
    // Screen metrics would give a much smaller number, and the lines would overlap on paper.
    const int height = QFontMetrics(font, painter.device()).height();
    painter.drawText(QRect(page.left(), top, page.width(), height), Qt::AlignHCenter | Qt::AlignVCenter, text);
    return height;
}

} // namespace

void TfrmQNActivity::PrintMonitor(QPrinter& printer)
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // Goes up on each call, before it is known whether the printer can be opened, so a print that
    // fails to start is counted too.
    ++printCount;
    // The document name and the orientation are set before the painter begins, because the print
    // job takes them when it starts.
    printer.setDocName(QString::fromLatin1(MonitorReportTitle));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    if (painter.begin(&printer)) {
        paintMonitorPage(painter, painter.viewport(), printer.colorMode() == QPrinter::GrayScale);
        painter.end();
    }
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmQNActivity::paintMonitorPage(QPainter& painter, const QRect& page, bool greyScale)
{
    const int dpi = painter.device()->logicalDpiY();
    const int titleLine = QFontMetrics(helvetica(14, true), painter.device()).height();
    // One title line's height stays blank above the title. From here on `top` is where the next
    // item starts.
    int top = page.top() + titleLine;
    top += centredLine(painter, page, top, QString::fromLatin1(MonitorReportTitle), helvetica(14, true));
    const int updateLine =
        centredLine(painter, page, top, QStringLiteral("Current update: ") + lblUpdateTime->text(), helvetica(12));
    // Three update lines cover the line just printed and two blank ones, and 5 % of the page
    // height is added. A page 7000 pixels high adds 350.
    top += updateLine * 3 + page.height() * 5 / 100;

    // The chart shown, 90 % of the page wide, in its own proportions.
    const ui::ChartWidget* chart = GSGraph1->isHidden() ? GSGraph2 : GSGraph1;
    // Height over width of the widget on screen: 800 by 400 gives 0.5. A widget without an area
    // falls back to 0.6, which also avoids a division by zero.
    const double proportion =
        chart->width() > 0 && chart->height() > 0 ? double(chart->height()) / chart->width() : 0.6;
    const QRectF chartArea(page.left() + page.width() * 0.05, top, page.width() * 0.9, page.width() * 0.9 * proportion);
    // A local copy, so the change for grey printing does not touch the chart on the screen.
    ui::ChartSettings settings = chart->settings();
    if (greyScale)
        settings.printStyle = 2;
    ui::paintChart(painter, chartArea, chart->model(), settings);

    // The measures table: columns in the grid's proportions, ruled.
    const QFont tableFont = helvetica(TablePoints);
    const int textLine = QFontMetrics(tableFont, painter.device()).height();
    const int tableTop = int(chartArea.bottom()) + textLine * 3;
    // The text size in printer pixels plus 10 for spacing. At 600 dpi that is 10 * 600 / 72 = 83,
    // plus 10 = 93.
    const int rowHeight = TablePoints * dpi / 72 + 10;
    const int indent = TablePoints * dpi / 72;
    int gridWidth = 0;
    for (int column = 0; column < TableColumns; ++column)
        gridWidth += sgMeasures->columnWidth(column);
    // Six edges bound the five columns, the first at 5 % of the page width. With a page 4000 wide
    // starting at 0 and a column holding 100 of 500 grid pixels, the edges are 200 and 200 + 720 =
    // 920.
    std::vector<int> edges{int(page.left() + page.width() * 0.05)};
    for (int column = 0; column < TableColumns; ++column)
        edges.push_back(edges.back() +
                        int(page.width() * 0.9 * sgMeasures->columnWidth(column) / std::max(gridWidth, 1)));
    const int rows = sgMeasures->rowCount();
    for (int row = 0; row < rows; ++row) {
        QFont font = tableFont;
        font.setBold(row == 0);
        painter.setFont(font);
        const int y = tableTop + row * rowHeight;
        for (int column = 0; column < TableColumns; ++column) {
            // A cell that was never filled has no item and prints as empty text.
            const QTableWidgetItem* cell = sgMeasures->item(row, column);
            painter.drawText(QRect(edges[size_t(column)] + indent, y,
                                   edges[size_t(column) + 1] - edges[size_t(column)] - indent, rowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, cell ? cell->text() : QString());
        }
        // The rule goes above each row but the first, so the bold heading row is set off and the
        // table has no outer top or bottom line.
        if (row > 0)
            painter.drawLine(edges.front(), y, edges.back(), y);
    }
    for (int edge : edges)
        painter.drawLine(edge, tableTop, edge, tableTop + rows * rowHeight);
}

} // namespace arkeo
