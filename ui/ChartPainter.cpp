/*
 * Lays out a graph model inside a rectangle, draws it with a QPainter and tells which point lies
 * under a position. paintChart has layoutChart fix the plot rectangle, displayed range and axis
 * maxima, hands that geometry to a short-lived ChartDrawing, and returns it so that hitAt can test
 * positions against the same numbers. Pie slices come from one helper for drawing and hit test,
 * and legend entries from one for layout and drawing. Bar and scatter positions are computed
 * separately in the drawing code and in hitAt, so a change to one must be made in the other too.
 */
#include "ui/ChartPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

// The settings' colour numbers and kSetColours are indexes into this table, so its order is part
// of their meaning.
constexpr std::array<QRgb, 16> kPalette = {
    0xff000000, 0xff000080, 0xff008000, 0xff008080, 0xff800000, 0xff800080, 0xff808000, 0xffc0c0c0,
    0xff808080, 0xff0000ff, 0xff00ff00, 0xff00ffff, 0xffff0000, 0xffff00ff, 0xffffff00, 0xffffffff,
};

// The order sets take their colours in: strong colours first, never the white or black of the page.
constexpr std::array<int, 12> kSetColours = {9, 12, 2, 13, 3, 4, 6, 1, 10, 5, 11, 8};

constexpr std::array<Qt::PenStyle, 4> kMonochromeDashes = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
constexpr std::array<Qt::BrushStyle, 4> kMonochromePatterns = {Qt::SolidPattern, Qt::BDiagPattern, Qt::CrossPattern,
                                                               Qt::Dense4Pattern};

// Only print style 2 is monochrome; it swaps colours for greys and adds dashes and fill patterns
// to tell the sets apart.
bool monochrome(const ChartSettings& settings)
{
    return settings.printStyle == 2;
}

// The dashes repeat after four sets: set 5 is solid like set 1 and differs from it only by its
// grey.
Qt::PenStyle setDash(int set, const ChartSettings& settings)
{
    return monochrome(settings) ? kMonochromeDashes[size_t(set - 1) % kMonochromeDashes.size()] : Qt::SolidLine;
}

// Colour output gets a solid brush; in monochrome the set's grey is combined with one of four
// patterns, chosen by set number as in setDash.
QBrush setBrush(int set, const ChartSettings& settings)
{
    const QColor colour = setColour(set, settings);
    if (!monochrome(settings))
        return colour;
    return QBrush(colour, kMonochromePatterns[size_t(set - 1) % kMonochromePatterns.size()]);
}

// A negative size means automatic, a multiple of the base font; other sizes are percentages of it.
// With a base font of 10, -1 and an automatic factor of 1.6 give 16, while 150 gives 15. Here 0 is
// the graph title, 1 the axis titles, 2 the axis numbers and point labels, and 3 the legend.
double fontFor(const ChartGeometry& geometry, const ChartSettings& settings, int which, double automatic)
{
    const int size = settings.fontSize[which];
    return size < 0 ? geometry.baseFont * automatic : geometry.baseFont * size / 100.0;
}

// The style is a set of bits, so 3 is bold and italic. The size is rounded and kept at 1 or more,
// because Qt accepts only positive pixel sizes.
QFont chartFont(double pixelSize, int style)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    return font;
}

//! A pie of one set has a slice for each displayed point, named by its label; a pie of several sets has a
//! slice for each set at the first displayed point, named by its legend.
bool pieOfPoints(ChartKind kind, const ChartModel& model)
{
    return kind == ChartKind::Pie && model.numSets() == 1;
}

struct PieSlice
{
    double value = 0;
    ChartHit hit;
    int colour = 1; //!< the set colour it takes
};

// Missing and negative values become slices of size 0 instead of being left out, so a slice's
// place still agrees with its legend entry. Colours count from the first displayed point: in a
// range starting at point 3, point 3 takes colour 1, just as legendEntries puts its label first.
std::vector<PieSlice> pieSlices(const ChartModel& model, int first, int last)
{
    std::vector<PieSlice> slices;
    // The first displayed point is below 1 when there is nothing to show.
    if (first < 1)
        return slices;
    if (model.numSets() == 1) {
        for (int point = first; point <= last; ++point)
            slices.push_back({std::max(model.value(1, point).value_or(0), 0.0), {1, point}, point - first + 1});
    } else {
        for (int set = 1; set <= model.numSets(); ++set)
            slices.push_back({std::max(model.value(set, first).value_or(0), 0.0), {set, first}, set});
    }
    return slices;
}

//! The legend's entries: the sets' legends, or the slices' labels of a pie of points.
std::vector<QString> legendEntries(ChartKind kind, const ChartModel& model)
{
    std::vector<QString> entries;
    const bool points = pieOfPoints(kind, model);
    const int first = model.numPoints() > 0 ? model.firstShown() : 1;
    const int count = points ? (model.numPoints() > 0 ? model.lastShown() - first + 1 : 0) : model.numSets();
    bool any = false;
    for (int i = 1; i <= count; ++i) {
        // An empty text keeps its place among the others, since drawLegend takes the swatch colour
        // from the entry's position.
        entries.push_back(points ? model.labelText(first + i - 1) : model.legendText(i));
        any = any || !entries.back().isEmpty();
    }
    // When every text is empty the list is emptied, which makes layoutChart reserve no legend
    // column and drawLegend draw nothing.
    if (!any)
        entries.clear();
    return entries;
}

// One test decides the room on the right, the right title, the right axis and the overlay line, so
// they appear or vanish together.
bool overlayShown(const ChartModel& model, const ChartSettings& settings)
{
    return settings.overlayGraph != 0 && chartKindOf(settings.graphType) != ChartKind::Pie && model.numPoints() > 0;
}

// Ten significant digits hide binary rounding: 0.30000000000000004 is written as 0.3.
QString axisNumber(double value)
{
    return QString::number(value, 'g', 10);
}

} // namespace

// Numbers without a case of their own draw as a line chart, so an unknown type still gives a
// picture.
ChartKind chartKindOf(int graphType)
{
    switch (graphType) {
    case 2:
        return ChartKind::Pie;
    case 3:
    case 4:
        return ChartKind::Bar;
    case 8:
    case 13:
    case 14:
        return ChartKind::Area;
    case 9:
        return ChartKind::Scatter;
    default:
        return ChartKind::Line;
    }
}

// An index outside 0 to 15 is not an error but selects the caller's fallback, which is how a
// setting can leave a colour at its default.
QColor paletteColour(int index, QColor fallback)
{
    return index >= 0 && size_t(index) < kPalette.size() ? QColor(kPalette[size_t(index)]) : fallback;
}

QColor setColour(int set, const ChartSettings& settings)
{
    // The colours repeat after 12 sets, so set 13 looks like set 1. Set numbers below 1 are
    // treated as set 1.
    const QColor colour(kPalette[size_t(kSetColours[size_t(std::max(set - 1, 0)) % kSetColours.size()])]);
    if (!monochrome(settings))
        return colour;
    // Greys from dark to light, so that neighbouring sets differ also on a grey-scale page.
    const int grey = 40 + (std::max(set - 1, 0) * 47) % 160;
    // Sets 1 to 5 get the greys 40, 87, 134, 181 and 68; the remainder keeps each grey between 40
    // and 199, away from black and white.
    return QColor(grey, grey, grey);
}

bool labelShown(const ChartModel& model, const ChartSettings& settings, int point)
{
    if (point < 1 || point > model.numPoints() || model.labelText(point).isEmpty())
        return false;
    const int step = settings.labelEveryPoint ? 1 : std::max(model.labelEvery, 1);
    // Steps count from point 1 of the model, not from the first displayed point: with a step of 3
    // the labels are at 1, 4 and 7, so a range starting at 2 shows its first label at 4. The step
    // is at least 1, which keeps the remainder defined.
    return (point - 1) % step == 0;
}

// Maps 0 to the plot's bottom edge and the maximum to its top, and holds values outside that range
// on the nearer edge. With a bottom of 300, a height of 200 and a maximum of 10, the value 5 lies
// at 200. A maximum of 0 or less counts as 10.
double ChartGeometry::valueY(double value, double maximum) const
{
    const double top = maximum > 0 ? maximum : 10;
    return plot.bottom() - std::clamp(value / top, 0.0, 1.0) * plot.height();
}

// The x result counts slots from the middle of the first one: half a slot right of the plot's left
// edge gives 0, one slot further gives 1. Unlike valueY nothing is clamped, so a position outside
// the plot gives values outside the axes.
QPointF ChartGeometry::toData(QPointF view) const
{
    const double x = (view.x() - plot.left()) / slotWidth() - 0.5;
    const double y = (plot.bottom() - view.y()) / plot.height() * leftMax;
    return {x, y};
}

// A pie is searched by angle, bars by containment, and the other kinds by the nearest point within
// reach. The model must still be in the state the geometry was laid out for, because the values
// are read from it again.
std::optional<ChartHit> ChartGeometry::hitAt(QPointF view, const ChartModel& model) const
{
    if (shownCount() == 0 || model.numSets() == 0)
        return std::nullopt;
    if (kind == ChartKind::Pie) {
        // Centre and radius must equal those in drawPie, or a hit near the rim would disagree with
        // the picture.
        const QPointF centre = plot.center();
        const double radius = std::min(plot.width(), plot.height()) / 2;
        const QPointF d = view - centre;
        if (std::hypot(d.x(), d.y()) > radius)
            return std::nullopt;
        const std::vector<PieSlice> slices = pieSlices(model, first, last);
        double total = 0;
        for (const PieSlice& slice : slices)
            total += slice.value;
        // A pie without positive values is drawn as a bare circle, which has no slice to hit;
        // leaving here also avoids dividing by 0.
        if (total <= 0)
            return std::nullopt;
        // Slices run counter-clockwise from three o'clock; the view's Y grows downwards.
        double angle = std::atan2(-d.y(), d.x());
        // atan2 gives negative angles for the lower half; a full turn is added so they continue
        // after the upper half. Straight down changes from -90 to 270 degrees.
        if (angle < 0)
            angle += 2 * std::numbers::pi;
        double start = 0;
        for (const PieSlice& slice : slices) {
            // Each slice ends where the running sum puts it: values 1 and 3 end at 90 and 360
            // degrees, so a position at 180 degrees is in the second.
            start += slice.value / total * 2 * std::numbers::pi;
            // The test for a positive value keeps an empty first slice, which ends at angle 0,
            // from claiming a position exactly at three o'clock.
            if (slice.value > 0 && angle <= start)
                return slice.hit;
        }
        return std::nullopt;
    }
    constexpr double kReach = 6;
    // Points above the axis maximum are drawn on the plot's edge, and are hit there too.
    if (!plot.adjusted(-kReach, -kReach, kReach, kReach).contains(view))
        return std::nullopt;
    std::optional<ChartHit> best;
    // Starting at the reach means a point farther than 6 units away can never become the best.
    double bestDistance = kReach;
    for (int point = first; point <= last; ++point) {
        for (int set = 1; set <= model.numSets(); ++set) {
            const auto value = model.value(set, point);
            if (!value)
                continue;
            if (kind == ChartKind::Bar) {
                // Repeats the arithmetic of drawBars, so that the tested rectangle is the one
                // drawn.
                const double width = slotWidth() * barFraction / model.numSets();
                const double left = pointX(point) - slotWidth() * barFraction / 2 + (set - 1) * width;
                const QRectF bar(QPointF(left, valueY(*value, leftMax)), QPointF(left + width, plot.bottom()));
                if (bar.contains(view))
                    return ChartHit{set, point};
                // A bar counts only when the position is inside it; the nearest-point search below
                // is for lines, areas and scatter points.
                continue;
            }
            const double x = kind == ChartKind::Scatter
                                 ? plot.left() + std::clamp(model.xValue(point) / xMax, 0.0, 1.0) * plot.width()
                                 : pointX(point);
            const double distance = std::hypot(view.x() - x, view.y() - valueY(*value, leftMax));
            // On equal distances the later candidate wins. For two line sets that meet at a point
            // this is the higher set, which drawSeries also paints last.
            if (distance <= bestDistance) {
                bestDistance = distance;
                best = ChartHit{set, point};
            }
        }
    }
    return best;
}

// Takes the margins for titles, numbers, labels and legend off the area and leaves the rest as the
// plot. The drawing methods place their text with the same font factors, so a factor changed here
// must be changed there, or text will overlap or be cut off.
ChartGeometry layoutChart(const QRectF& area, const ChartModel& model, const ChartSettings& settings)
{
    ChartGeometry geometry;
    geometry.area = area;
    geometry.kind = chartKindOf(settings.graphType);
    // All sizes follow the area's height, so a chart scales as a whole: a height of 800 gives a
    // base font of 20. Below a height of 160 it stays at 4.
    geometry.baseFont = std::max(area.height() / 40, 4.0);
    if (model.numPoints() > 0) {
        geometry.first = model.firstShown();
        geometry.last = model.lastShown();
    }
    // Maxima of 0 or less are replaced here, so later code can divide by leftMax and xMax without
    // testing them.
    geometry.leftMax = model.leftAxis.maximum > 0 ? model.leftAxis.maximum : 10;
    // The bar width is the percentage of a slot that a point's group of bars fills; values outside
    // 1 to 100 give 80 percent.
    geometry.barFraction = settings.barWidth > 0 && settings.barWidth <= 100 ? settings.barWidth / 100.0 : 0.8;
    geometry.xMax = model.xAxis.maximum > 0 ? model.xAxis.maximum : 10;

    const double titleHeight = fontFor(geometry, settings, 0, 1.6) * 1.6;
    const double textHeight = fontFor(geometry, settings, 1, 1.2) * 1.5;
    const double labelFont = fontFor(geometry, settings, 2, 1.0);
    // With a base font of 20 and automatic sizes, the title band is 51.2 and a text band 36 high.
    // The plot then starts 87.2 below the area's top and 174 from its left: 54 for the upright
    // title and 120 for the axis numbers.
    double top = area.top() + titleHeight + textHeight;
    double bottom = area.bottom() - textHeight * 2;
    double left = area.left() + textHeight * 1.5 + labelFont * 6;
    double right = area.right() - labelFont * 2;
    if (geometry.kind != ChartKind::Pie && model.labelStyle == 1 && model.numPoints() > 0)
        bottom -= labelFont * 10; // upright labels need room below the axis
    else if (geometry.kind != ChartKind::Pie)
        bottom -= labelFont * 1.5;
    // Mirrors the left margin: six label font sizes for the numbers and one and a half text bands
    // for the upright title.
    if (overlayShown(model, settings))
        right -= textHeight * 1.5 + labelFont * 6;
    // The legend takes 18 percent of the width; drawLegend finds its column by the same share.
    if (!legendEntries(geometry.kind, model).empty())
        right -= area.width() * 0.18;
    // The plot stays at least one unit wide and high even when the margins use up the whole area,
    // so toData never divides by a height of 0.
    geometry.plot = QRectF(QPointF(left, top), QPointF(std::max(right, left + 1), std::max(bottom, top + 1)));
    return geometry;
}

namespace {

// Draws one chart in one pass. It holds only references, so painter, geometry, model and settings
// must outlive it; paintChart uses it as a temporary within a single statement.
class ChartDrawing
{
public:
    ChartDrawing(QPainter& painter, const ChartGeometry& geometry, const ChartModel& model,
                 const ChartSettings& settings)
        : m_painter(painter), m_g(geometry), m_model(model), m_settings(settings)
    {
    }

    // The order is the stacking order: background, titles, axes with their grid, data, overlay,
    // legend. Later parts cover earlier ones, so the grid stays behind the data and the overlay
    // line in front of it.
    void draw()
    {
        m_painter.fillRect(m_g.area, paletteColour(m_settings.background, Qt::white));
        drawTitles();
        // Without points or sets the chart still shows its titles and, unless it is a pie, its
        // axes. Returning here also spares drawBars a division by a set count of 0.
        if (m_g.shownCount() == 0 || m_model.numSets() == 0) {
            if (m_g.kind != ChartKind::Pie)
                drawAxes();
            return;
        }
        if (m_g.kind == ChartKind::Pie) {
            drawPie();
        } else {
            drawAxes();
            m_painter.save();
            // The extra unit on each side leaves room for strokes along the plot's edge, where
            // valueY puts values at or beyond the axis ends.
            m_painter.setClipRect(m_g.plot.adjusted(-1, -1, 1, 1));
            if (m_g.kind == ChartKind::Bar)
                drawBars();
            else
                drawSeries();
            if (overlayShown(m_model, m_settings))
                drawOverlay();
            // Lifts the clip before the legend, which lies outside the plot and would otherwise be
            // cut away.
            m_painter.restore();
        }
        drawLegend();
    }

private:
    QColor foreground() const { return paletteColour(m_settings.foreground, Qt::black); }

    // One eighth of the base font but at least 1, and two and a half times that when thick: a base
    // font of 20 gives 2.5 and 6.25.
    double penWidth(int thick) const { return std::max(1.0, m_g.baseFont / 8) * (thick ? 2.5 : 1.0); }

    void drawTitles()
    {
        m_painter.setPen(foreground());
        const double titleFont = fontFor(m_g, m_settings, 0, 1.6);
        // The bold bit is always added, so the graph title is bold whatever its style setting
        // says.
        m_painter.setFont(chartFont(titleFont, m_settings.fontStyle[0] | 1));
        m_painter.drawText(QRectF(m_g.area.left(), m_g.area.top(), m_g.area.width(), titleFont * 1.6), Qt::AlignCenter,
                           m_model.graphTitle);
        const double textFont = fontFor(m_g, m_settings, 1, 1.2);
        m_painter.setFont(chartFont(textFont, m_settings.fontStyle[1]));
        const double band = textFont * 1.5;
        if (m_g.kind == ChartKind::Pie)
            return; // a pie has no axes to title
        // Uses the upper of the two text bands that layoutChart keeps free at the bottom.
        m_painter.drawText(QRectF(m_g.plot.left(), m_g.area.bottom() - band * 2, m_g.plot.width(), band),
                           Qt::AlignCenter, m_model.bottomTitle);
        // Turned by -90 degrees the left title reads upwards; the right one is turned the other
        // way and reads downwards.
        drawUpright(m_model.leftTitle, m_g.area.left() + band / 2, -90);
        if (overlayShown(m_model, m_settings))
            drawUpright(m_model.rightTitle, m_g.plot.right() + fontFor(m_g, m_settings, 2, 1.0) * 6 + band / 2, 90);
    }

    void drawUpright(const QString& text, double x, double angle)
    {
        if (text.isEmpty())
            return;
        m_painter.save();
        // The origin moves to the title's middle before the turn; after the turn, the offsets
        // would run along the rotated axes. The text box is then centred on the origin, and its
        // width is the plot's height because the text runs along it.
        m_painter.translate(x, m_g.plot.center().y());
        m_painter.rotate(angle);
        m_painter.drawText(QRectF(-m_g.plot.height() / 2, -m_g.baseFont, m_g.plot.height(), m_g.baseFont * 2),
                           Qt::AlignCenter, text);
        m_painter.restore();
    }

    // Also runs for an empty model, so nothing in here may rely on a displayed point. The label
    // font and axis pen set here stay in force for the label and axis methods it calls.
    void drawAxes()
    {
        const QPen axisPen(paletteColour(m_settings.cageColour, foreground()), penWidth(0));
        const double labelFont = fontFor(m_g, m_settings, 2, 1.0);
        m_painter.setFont(chartFont(labelFont, m_settings.fontStyle[2]));
        const int ticks = std::max(m_model.leftAxis.ticks, 1);
        // Both ends get a mark: a maximum of 10 with 5 ticks gives six, at 0, 2, 4, 6, 8 and 10.
        for (int tick = 0; tick <= ticks; ++tick) {
            const double value = m_g.leftMax * tick / ticks;
            const double y = m_g.valueY(value, m_g.leftMax);
            // Tick 0 gets no grid line because the bottom axis is drawn there.
            if (m_settings.gridStyle != 0 && tick > 0) {
                m_painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), penWidth(0), Qt::DotLine));
                m_painter.drawLine(QPointF(m_g.plot.left(), y), QPointF(m_g.plot.right(), y));
            }
            // Set again for each tick, since the grid line above leaves its dotted pen behind.
            m_painter.setPen(axisPen);
            m_painter.drawLine(QPointF(m_g.plot.left() - labelFont / 2, y), QPointF(m_g.plot.left(), y));
            // The box ends 0.8 label font sizes left of the plot, which clears the tick mark of
            // half a size.
            m_painter.drawText(QRectF(m_g.plot.left() - labelFont * 7, y - labelFont, labelFont * 6.2, labelFont * 2),
                               Qt::AlignRight | Qt::AlignVCenter, axisNumber(value));
        }
        m_painter.setPen(axisPen);
        m_painter.drawLine(m_g.plot.bottomLeft(), m_g.plot.topLeft());
        m_painter.drawLine(m_g.plot.bottomLeft(), m_g.plot.bottomRight());
        if (m_g.kind == ChartKind::Scatter)
            drawScatterXAxis(labelFont);
        else
            drawPointLabels(labelFont);
        if (overlayShown(m_model, m_settings))
            drawRightAxis(labelFont);
    }

    void drawPointLabels(double labelFont)
    {
        // The test for a point above 0 makes the loop draw nothing when no range was laid out.
        for (int point = m_g.first; point > 0 && point <= m_g.last; ++point) {
            if (!labelShown(m_model, m_settings, point))
                continue;
            const double x = m_g.pointX(point);
            if (m_model.labelStyle == 1) {
                m_painter.save();
                m_painter.translate(x, m_g.plot.bottom() + labelFont / 2);
                m_painter.rotate(-90);
                // After the turn, negative x lies below the axis. Right alignment therefore ends
                // each label just under the axis, and a long one extends downwards into the ten
                // font sizes layoutChart reserved.
                m_painter.drawText(QRectF(-labelFont * 10, -labelFont, labelFont * 10, labelFont * 2),
                                   Qt::AlignRight | Qt::AlignVCenter, m_model.labelText(point));
                m_painter.restore();
            } else {
                m_painter.drawText(
                    QRectF(x - labelFont * 4, m_g.plot.bottom() + labelFont / 4, labelFont * 8, labelFont * 1.3),
                    Qt::AlignHCenter | Qt::AlignTop, m_model.labelText(point));
            }
        }
    }

    // Scatter points lie by their X values, so the axis carries evenly spaced numbers instead of
    // point labels: a maximum of 10 with 4 ticks gives 0, 2.5, 5, 7.5 and 10.
    void drawScatterXAxis(double labelFont)
    {
        const int ticks = std::max(m_model.xAxis.ticks, 1);
        for (int tick = 0; tick <= ticks; ++tick) {
            const double value = m_g.xMax * tick / ticks;
            const double x = m_g.plot.left() + m_g.plot.width() * tick / ticks;
            m_painter.drawLine(QPointF(x, m_g.plot.bottom()), QPointF(x, m_g.plot.bottom() + labelFont / 2));
            m_painter.drawText(
                QRectF(x - labelFont * 4, m_g.plot.bottom() + labelFont / 2, labelFont * 8, labelFont * 1.3),
                Qt::AlignHCenter | Qt::AlignTop, axisNumber(value));
        }
    }

    void drawRightAxis(double labelFont)
    {
        // drawOverlay derives its maximum by the same rule; the two must agree for the line to
        // match these numbers.
        const double maximum = m_model.rightAxis.maximum > 0 ? m_model.rightAxis.maximum : 10;
        const int ticks = std::max(m_model.rightAxis.ticks, 1);
        m_painter.drawLine(m_g.plot.bottomRight(), m_g.plot.topRight());
        for (int tick = 0; tick <= ticks; ++tick) {
            const double value = maximum * tick / ticks;
            const double y = m_g.valueY(value, maximum);
            m_painter.drawLine(QPointF(m_g.plot.right(), y), QPointF(m_g.plot.right() + labelFont / 2, y));
            m_painter.drawText(QRectF(m_g.plot.right() + labelFont * 0.8, y - labelFont, labelFont * 6, labelFont * 2),
                               Qt::AlignLeft | Qt::AlignVCenter, axisNumber(value));
        }
    }

    // Scatter points go by their X value, held within the plot as in hitAt; other kinds use the
    // middle position of the point's slot.
    QPointF pointAt(int set, int point, double value) const
    {
        (void)set;
        const double x =
            m_g.kind == ChartKind::Scatter
                ? m_g.plot.left() + std::clamp(m_model.xValue(point) / m_g.xMax, 0.0, 1.0) * m_g.plot.width()
                : m_g.pointX(point);
        return {x, m_g.valueY(value, m_g.leftMax)};
    }

    void drawSeries()
    {
        // Areas are filled opaque in their legend's colours from the last set to the first, so that set 1, in
        // reports the smallest, stays in front.
        const bool area = m_g.kind == ChartKind::Area;
        for (int order = 1; order <= m_model.numSets(); ++order) {
            // With three sets, areas are drawn in the order 3, 2, 1 and lines in the order 1, 2,
            // 3.
            const int set = area ? m_model.numSets() + 1 - order : order;
            const QColor colour = setColour(set, m_settings);
            // Lines take their set's colour; areas show it in their filling and get a foreground
            // outline of half the width.
            m_painter.setPen(QPen(area ? foreground() : colour, penWidth(m_settings.thickLines) / (area ? 2 : 1),
                                  setDash(set, m_settings)));
            if (m_g.kind == ChartKind::Scatter) {
                drawSymbols(set, colour);
                continue;
            }
            // A missing point ends one run of the line (or area) and the next value starts another.
            std::vector<QPointF> run;
            // Runs one step past the last point, where the value counts as missing, so that the
            // final run is drawn too. The values 3, 4, gap, 6 give a run of two points and a run
            // of one.
            for (int point = m_g.first; point <= m_g.last + 1; ++point) {
                const auto value = point <= m_g.last ? m_model.value(set, point) : std::nullopt;
                if (value) {
                    run.push_back(pointAt(set, point, *value));
                    continue;
                }
                drawRun(run, set);
                run.clear();
            }
        }
    }

    void drawRun(const std::vector<QPointF>& run, int set)
    {
        if (run.empty())
            return;
        if (m_g.kind == ChartKind::Area) {
            // The outline goes from the plot's bottom below the first point, along the values, and
            // back down below the last, so a gap leaves an empty strip between two areas.
            QPainterPath path(QPointF(run.front().x(), m_g.plot.bottom()));
            for (const QPointF& at : run)
                path.lineTo(at);
            path.lineTo(run.back().x(), m_g.plot.bottom());
            path.closeSubpath();
            if (monochrome(m_settings))
                m_painter.fillPath(path, Qt::white); // patterns are not opaque by themselves
            m_painter.fillPath(path, setBrush(set, m_settings));
        }
        // A polyline through one point would show nothing, so a value between two gaps is marked
        // by a dot.
        if (run.size() == 1)
            m_painter.drawEllipse(run.front(), penWidth(1), penWidth(1));
        else
            m_painter.drawPolyline(run.data(), int(run.size()));
    }

    void drawSymbols(int set, const QColor& colour)
    {
        const double size = m_g.baseFont / 3;
        // With a symbol per set, circle, square and triangle take turns and set 4 is a circle
        // again; otherwise all sets use circles.
        const int symbol = m_settings.symbolPerSet ? (set - 1) % 3 : 0;
        for (int point = m_g.first; point <= m_g.last; ++point) {
            const auto value = m_model.value(set, point);
            if (!value)
                continue;
            const QPointF at = pointAt(set, point, *value);
            const QRectF box(at.x() - size, at.y() - size, 2 * size, 2 * size);
            m_painter.setBrush(colour);
            if (symbol == 0)
                m_painter.drawEllipse(box);
            else if (symbol == 1)
                m_painter.drawRect(box);
            else
                m_painter.drawPolygon(QPolygonF({QPointF(at.x(), box.top()), box.bottomRight(), box.bottomLeft()}));
        }
        m_painter.setBrush(Qt::NoBrush);
    }

    void drawBars()
    {
        // The sets share the group's width: a slot of 100 with a fraction of 0.8 and two sets
        // gives bars of 40, from 40 left to 40 right of the slot's middle, and leaves 20 between
        // neighbouring groups.
        const double width = m_g.slotWidth() * m_g.barFraction / m_model.numSets();
        m_painter.setPen(QPen(foreground(), penWidth(0) / 2));
        for (int point = m_g.first; point <= m_g.last; ++point) {
            for (int set = 1; set <= m_model.numSets(); ++set) {
                const auto value = m_model.value(set, point);
                if (!value)
                    continue;
                const double left = m_g.pointX(point) - m_g.slotWidth() * m_g.barFraction / 2 + (set - 1) * width;
                const QRectF bar(QPointF(left, m_g.valueY(*value, m_g.leftMax)),
                                 QPointF(left + width, m_g.plot.bottom()));
                const QColor own = m_model.pointColour(point);
                m_painter.fillRect(bar,
                                   own.isValid() && !monochrome(m_settings) ? QBrush(own) : setBrush(set, m_settings));
                m_painter.drawRect(bar);
            }
        }
    }

    void drawOverlay()
    {
        const double maximum = m_model.rightAxis.maximum > 0 ? m_model.rightAxis.maximum : 10;
        const QColor colour =
            monochrome(m_settings) ? QColor(Qt::black) : paletteColour(m_settings.overlayColour, QColor(kPalette[0]));
        // Monochrome uses a dash that is not among the sets' dashes, so the overlay stays
        // recognisable without colour.
        m_painter.setPen(QPen(colour, penWidth(m_settings.overlayThickLines),
                              monochrome(m_settings) ? Qt::DashDotDotLine : Qt::SolidLine));
        std::vector<QPointF> run;
        // Goes one past the end to finish the last run, as in drawSeries.
        for (int point = m_g.first; point <= m_g.last + 1; ++point) {
            const auto value = point <= m_g.last ? m_model.overlayValue(point) : std::nullopt;
            if (value) {
                run.emplace_back(m_g.pointX(point), m_g.valueY(*value, maximum));
                continue;
            }
            // A line needs two points; an overlay value alone between gaps leaves no mark.
            if (run.size() > 1)
                m_painter.drawPolyline(run.data(), int(run.size()));
            run.clear();
        }
    }

    void drawPie()
    {
        const std::vector<PieSlice> slices = pieSlices(m_model, m_g.first, m_g.last);
        double total = 0;
        for (const PieSlice& slice : slices)
            total += slice.value;
        const double radius = std::min(m_g.plot.width(), m_g.plot.height()) / 2;
        // The largest circle that fits the plot, centred in it.
        const QRectF circle(m_g.plot.center().x() - radius, m_g.plot.center().y() - radius, 2 * radius, 2 * radius);
        m_painter.setPen(QPen(foreground(), penWidth(0) / 2));
        if (total <= 0) {
            m_painter.drawEllipse(circle);
            return;
        }
        const double labelFont = fontFor(m_g, m_settings, 2, 1.0);
        m_painter.setFont(chartFont(labelFont, m_settings.fontStyle[2]));
        double start = 0;
        for (const PieSlice& slice : slices) {
            const double share = slice.value / total;
            // Empty slices are skipped, as hitAt does; they would not advance the start anyway.
            if (share <= 0)
                continue;
            m_painter.setBrush(setBrush(slice.colour, m_settings));
            // Qt counts pie angles in sixteenths of a degree, counter-clockwise from three
            // o'clock: a share of 0.25 becomes 1440.
            m_painter.drawPie(circle, int(std::lround(start * 360 * 16)), int(std::lround(share * 360 * 16)));
            if (m_settings.pieLabels) {
                // The percentage is centred on the slice's middle angle, at 65 percent of the
                // radius; a first slice with a share of 0.25 has it at 45 degrees. The sine is
                // subtracted because the painter's Y grows downwards.
                const double middle = (start + share / 2) * 2 * std::numbers::pi;
                const QPointF at(circle.center().x() + std::cos(middle) * radius * 0.65,
                                 circle.center().y() - std::sin(middle) * radius * 0.65);
                m_painter.drawText(QRectF(at.x() - labelFont * 4, at.y() - labelFont, labelFont * 8, labelFont * 2),
                                   Qt::AlignCenter, QString::number(share * 100, 'f', 1) + "%");
            }
            start += share;
        }
        // Without this, drawLegend's drawRect would fill each swatch with the last slice's brush.
        m_painter.setBrush(Qt::NoBrush);
    }

    void drawLegend()
    {
        const std::vector<QString> entries = legendEntries(m_g.kind, m_model);
        if (entries.empty())
            return;
        const double font = fontFor(m_g, m_settings, 3, 1.0);
        m_painter.setFont(chartFont(font, m_settings.fontStyle[3]));
        const double left = m_g.area.right() - m_g.area.width() * 0.18 + font;
        double y = m_g.plot.top();
        for (int entry = 1; entry <= int(entries.size()); ++entry) {
            const QRectF swatch(left, y + font * 0.2, font * 1.2, font);
            // The entry number serves as the set number for the brush, which matches both the sets
            // and the colours given out by pieSlices.
            m_painter.fillRect(swatch, setBrush(entry, m_settings));
            m_painter.setPen(QPen(foreground(), penWidth(0) / 2));
            m_painter.drawRect(swatch);
            m_painter.drawText(QRectF(left + font * 1.6, y, m_g.area.right() - left - font * 1.6, font * 1.4),
                               Qt::AlignLeft | Qt::AlignVCenter, entries[size_t(entry - 1)]);
            y += font * 1.6;
        }
    }

    QPainter& m_painter;
    const ChartGeometry& m_g;
    const ChartModel& m_model;
    const ChartSettings& m_settings;
};

} // namespace

// Leaves the painter as it was, since save and restore enclose all changes to pen, font and clip.
// A caller that wants hit tests keeps the returned geometry and lays out again when the model,
// settings or area change.
ChartGeometry paintChart(QPainter& painter, const QRectF& area, const ChartModel& model, const ChartSettings& settings)
{
    const ChartGeometry geometry = layoutChart(area, model, settings);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    ChartDrawing(painter, geometry, model, settings).draw();
    painter.restore();
    return geometry;
}

} // namespace ui
