// The chart control: a widget that draws its graph model with paintChart and reports what the mouse does in
// the chart's own terms (the set and point hit, positions as data coordinates). In zoom-selection mode it shows
// the rectangle being dragged and takes it away on release.
//
// Threading: GUI thread only.
#pragma once

#include "ui/ChartModel.h"
#include "ui/ChartPainter.h"
#include "ui/ChartSettings.h"
#include "ui/Export.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPrinter;
class QPicture;

namespace ui {

enum class ChartMouseMode
{
    Normal = 0,
    ZoomSelection = 3,
    PointReadout = 4,
};

//! The press codes the chart reports.
enum class ChartPress
{
    Release = 0,
    Left = 1,
    Right = 4,
};

class HG_UI_EXPORT ChartWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChartWidget(QWidget* parent = nullptr);

    ChartModel& model() { return m_model; }
    const ChartModel& model() const { return m_model; }
    ChartSettings& settings() { return m_settings; }
    const ChartSettings& settings() const { return m_settings; }

    bool hotHit = false;      //!< clicks report the set and point under them
    bool mouseEvents = false; //!< presses and moves are reported in data coordinates
    ChartMouseMode mouseMode = ChartMouseMode::Normal;

    //! Called after each paint, on the same painter, with the geometry drawn.
    std::function<void(QPainter&, const ChartGeometry&)> afterPaint;
    std::function<void(const ChartHit&)> onHotHit;
    std::function<void(ChartPress, QPointF)> onPress;
    std::function<void(QPointF)> onTrack;

    //! Redraws the widget from the model.
    void redraw() { update(); }
    //! Draws the chart onto a printer page at the given rectangle (in device pixels), with the after-paint hook.
    void printTo(QPrinter& printer, const QRectF& rectangle);
    //! Records the chart as a picture of the widget's size.
    void recordTo(QPicture& picture);

    //! The geometry of the last paint (or of the widget's current size when none was painted).
    ChartGeometry geometryNow() const;
    //! The drag rectangle shown while zoom selection is dragging, in widget coordinates.
    std::optional<QRectF> selection() const { return m_selection; }
    //! Takes away the drag rectangle of a press that the owner does not take as a zoom selection.
    void cancelSelection();
    //! Where the mouse was last pressed, moved or released, in widget coordinates.
    QPointF lastPosition() const { return m_lastPosition; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintOn(QPainter& painter, const QRectF& area);

    ChartModel m_model;
    ChartSettings m_settings;
    std::optional<QPointF> m_dragStart;
    std::optional<QRectF> m_selection;
    QPointF m_lastPosition;
};

} // namespace ui
