// "Report Tools": the property dialog of a chart. Its pages hold the graph type and style, the four titles, the
// overlay graph with its style, grid and labels, colours, and font sizes and styles. OK writes them into the
// chart and redraws it; Cancel leaves the chart as it was.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"
#include "ui/Form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace ui {

class ChartWidget;

class HG_UI_EXPORT ChartToolsForm : public TForm
{
public:
    //! The pages start from the chart's present settings.
    ChartToolsForm(QWidget* owner, const ChartWidget& chart);

    //! Writes the pages' values into the chart's settings and titles.
    void applyTo(ChartWidget& chart) const;

    QTabWidget* pages;
    QComboBox* cbGraphType;
    QSpinBox* seGraphStyle;
    QLineEdit* edGraphTitle;
    QLineEdit* edLeftTitle;
    QLineEdit* edBottomTitle;
    QLineEdit* edRightTitle;
    QCheckBox* cbOverlay;
    QSpinBox* seOverlayStyle;
    QComboBox* cbGridStyle;
    QComboBox* cbLabelStyle;
    QCheckBox* cbEveryLabel;
    QComboBox* cbBackground;
    QComboBox* cbForeground;
    QComboBox* cbCage;
    QSpinBox* seFontSize[4];
    QComboBox* cbFontStyle[4];

private:
    int m_overlayOn = 2; //!< the overlay value written when the box is ticked (the chart's own when it had one)
};

//! Shows the chart's "Report Tools" modally; true when OK applied the pages. The chart may be gone when it
//! returns (then false).
HG_UI_EXPORT bool showChartTools(QWidget* owner, ChartWidget& chart);

} // namespace ui
