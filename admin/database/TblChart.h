// TfrmTblChart, caption "Table Sizes": the storage sizes of the tables selected in the browser's table list, one
// bar per table in megabytes, measured by the progress dialog TfrmTblSize that the chart opens when it shows. The
// chart is the chart layer's bar chart, drawn by one routine on screen and on the printer; the right mouse button
// drags it sideways when it holds more bars than it shows at once, and the hint over a bar gives its size.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <QColor>
#include <QStringList>

class QLabel;
class QPushButton;

namespace ui {
class ChartWidget;
} // namespace ui

namespace arkadmin {

//! The chart's one series: bars with their labels and colours, written into the chart's model.
class TBarSeries
{
public:
    explicit TBarSeries(ui::ChartWidget& chart) : m_chart(chart) {}

    int BarWidthPercent = 40;
    bool Marks = false;
    bool ShowInLegend = false;
    QColor SeriesColor{128, 255, 255};

    void Clear();
    //! Appends a bar of the value, labelled, in its own colour.
    void Add(double value, const QString& label, const QColor& colour);
    int Count() const;
    double Value(int index) const;
    QString Label(int index) const;

private:
    ui::ChartWidget& m_chart;
};

class TfrmTblChart : public TDatabaseDialog
{
public:
    //! The bars the chart shows at once; more are reached by dragging.
    static constexpr int kBarsShown = 12;

    explicit TfrmTblChart(QWidget* owner);

    ui::ChartWidget* chtSize;
    TBarSeries BarSeries1;
    QLabel* lblScroll;
    QPushButton* btnPrint;
    QPushButton* btnOK;
    //! Hidden: Escape closes the chart as OK does.
    QPushButton* btnCancel;

    //! The left axis: scaled to the largest bar unless fixed.
    bool LeftAxisAutomatic = true;
    void setLeftAxisMaximum(double maximum);
    //! The title and foot, line by line; the chart draws their lines that are not empty (the empty ones are the
    //! space the chart keeps around its titles anyway).
    QStringList TitleText;
    QStringList FootText;
    void setTitle(const QStringList& lines);
    void setFoot(const QStringList& lines);
    //! The hint the mouse last gave (empty when not over a bar).
    QString hintText() const;

    void chtSizeMouseMove(QPointF at);
    void btnPrintClick();
    //! Runs the size dialog; the chart's FormShow starts it once shown.
    void measure();

    //! A table's bar (pure blue), the axis scaled to it unless fixed.
    void addBar(double megabytes, const QString& table);

    void FormShow() override;
    void Reply(uint8_t, std::span<const uint8_t>) override {}

private:
    void showRange(int first);
    void rescale();

    int m_panFrom = -1;
    int m_panFirst = 1;
};

} // namespace arkadmin
