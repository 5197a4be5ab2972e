/*
 * Draws the chart and turns mouse events into callbacks in chart terms. Screen, printer and
 * picture share paintOn, so the afterPaint hook runs for all three, while the drag rectangle is
 * added for the screen alone. A drag lives in m_dragStart and m_selection, which press sets, move
 * extends and release or cancelSelection clears.
 */
#include "ui/ChartWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QPrinter>

namespace ui {

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and onTrack and lastPosition
    // would miss the rest.
    setMouseTracking(true);
    setMinimumSize(120, 90);
}

ChartGeometry ChartWidget::geometryNow() const
{
    // Laid out anew on each call, so hits follow the present model, settings and size even before
    // a repaint.
    return layoutChart(QRectF(rect()), m_model, m_settings);
}

void ChartWidget::paintOn(QPainter& painter, const QRectF& area)
{
    const ChartGeometry drawn = paintChart(painter, area, m_model, m_settings);
    if (afterPaint)
        afterPaint(painter, drawn);
}

void ChartWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintOn(painter, QRectF(rect()));
    if (m_selection) {
        // Drawn over the chart and gone with the next paint after release.
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawRect(m_selection->normalized());
    }
}

void ChartWidget::printTo(QPrinter& printer, const QRectF& rectangle)
{
    QPainter painter(&printer);
    paintOn(painter, rectangle);
}

void ChartWidget::recordTo(QPicture& picture)
{
    QPainter painter(&picture);
    paintOn(painter, QRectF(rect()));
}

void ChartWidget::cancelSelection()
{
    m_dragStart.reset();
    if (m_selection) {
        m_selection.reset();
        update();
    }
}

void ChartWidget::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    m_lastPosition = at;
    if (hotHit && event->button() == Qt::LeftButton && onHotHit) {
        if (const auto hit = geometryNow().hitAt(at, m_model))
            onHotHit(*hit);
    }
    // The drag begins before onPress runs, so that its handler can call cancelSelection to refuse
    // it.
    if (mouseMode == ChartMouseMode::ZoomSelection && event->button() == Qt::LeftButton) {
        m_dragStart = at;
        m_selection = QRectF(at, at);
        update();
    }
    if (mouseEvents && onPress) {
        const ChartPress code = event->button() == Qt::RightButton ? ChartPress::Right : ChartPress::Left;
        onPress(code, geometryNow().toData(at));
    }
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    m_lastPosition = at;
    if (m_dragStart) {
        // The start stays the first corner, so dragging from (50, 40) to (20, 10) gives a width
        // and height of -30; paintEvent normalizes that before drawing.
        m_selection = QRectF(*m_dragStart, at);
        update();
    }
    if (mouseEvents && onTrack)
        onTrack(geometryNow().toData(at));
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_lastPosition = event->position();
    const bool dragging = m_dragStart.has_value();
    // Cleared before the callback: during a Release report selection() is already empty, and the
    // handler receives just the end point.
    m_dragStart.reset();
    if (dragging) {
        m_selection.reset();
        update();
    }
    if (mouseEvents && onPress)
        onPress(ChartPress::Release, geometryNow().toData(event->position()));
}

} // namespace ui
