// The graph model that the chart layer draws: sets (series) of points with values or gaps, X and overlay values,
// point labels, set legends, four titles, three axes and the displayed range. Points and sets count from 1, as
// the report builders write them; a write outside the model's counts is dropped, so a builder's longer input
// never reaches past the storage.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace ui {

struct ChartAxis
{
    double maximum = 10;
    int ticks = 10;
    int style = 0; //!< kept as set; any value draws with the maximum and ticks above
};

class HG_UI_EXPORT ChartModel
{
public:
    int numPoints() const { return m_numPoints; }
    int numSets() const { return m_numSets; }
    //! Changing a count keeps the values of the points and sets that remain.
    void setNumPoints(int count);
    void setNumSets(int count);

    int thisSet() const { return m_thisSet; }
    void setThisSet(int set) { m_thisSet = set; }

    //! The value of a point of the current set; NaN marks the point as missing.
    void setGraphData(int point, double value);
    void setMissing(int point);
    //! The value of a point, none when it is missing, not finite or outside the model.
    std::optional<double> value(int set, int point) const;

    void setXValue(int point, double value);
    double xValue(int point) const;
    void setOverlayValue(int point, double value);
    std::optional<double> overlayValue(int point) const;

    void setLabelText(int point, const QString& text);
    QString labelText(int point) const;
    //! A bar's own colour, for the bars of every set at that point; an invalid colour (the default) leaves them
    //! in their sets' colours. Charts printed in monochrome keep their sets' greys.
    void setPointColour(int point, const QColor& colour);
    QColor pointColour(int point) const;
    void setLegendText(int set, const QString& text);
    QString legendText(int set) const;

    QString graphTitle, leftTitle, bottomTitle, rightTitle;
    ChartAxis leftAxis, rightAxis, xAxis;
    int labelEvery = 1; //!< every n-th point label is shown
    int labelStyle = 0;

    //! The displayed range, 1-based; 0 and 0 show every point.
    int firstPoint = 0;
    int lastPoint = 0;
    int firstShown() const;
    int lastShown() const;

private:
    bool validPoint(int point) const { return point >= 1 && point <= m_numPoints; }
    bool validSet(int set) const { return set >= 1 && set <= m_numSets; }
    size_t index(int set, int point) const { return size_t(set - 1) * size_t(m_numPoints) + size_t(point - 1); }
    void resize(int sets, int points);

    int m_numPoints = 0;
    int m_numSets = 0;
    int m_thisSet = 1;
    std::vector<double> m_values; //!< set-major, NaN where missing
    std::vector<double> m_xValues;
    std::vector<double> m_overlay;
    std::vector<QString> m_labels;
    std::vector<QColor> m_pointColours;
    std::vector<QString> m_legends;
};

} // namespace ui
