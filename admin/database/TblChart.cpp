/*
 * Draws table sizes as blue bars and lets the user drag, inspect and print them. The bars live
 * only in the chart widget's model: TBarSeries writes them, and the axis scaling, the shown range,
 * the hint and the printout read them back from there. Showing the form queues measure(), which
 * runs the size dialog modally with a pointer to this chart and the chart's connection; bars come
 * in through addBar. The mouse handlers share m_panFrom, which is zero or more only while a drag
 * is under way.
 */
#include "admin/database/TblChart.h"

#include "admin/database/TableSizeTexts.h"
#include "admin/database/TblSize.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/ChartWidget.h"
#include "ui/Handlers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace arkadmin {

// --- the series -------------------------------------------------------------------------------------------------

void TBarSeries::Clear()
{
    m_chart.model().setNumPoints(0);
    m_chart.redraw();
}

void TBarSeries::Add(double value, const QString& label, const QColor& colour)
{
    ui::ChartModel& model = m_chart.model();
    // Points count from 1 in the model but from 0 in Value and Label: with three bars present the
    // next one becomes point 4, which Value(3) and Label(3) read.
    const int point = model.numPoints() + 1;
    model.setNumPoints(point);
    model.setThisSet(1);
    model.setGraphData(point, value);
    model.setLabelText(point, label);
    model.setPointColour(point, colour);
    m_chart.redraw();
}

int TBarSeries::Count() const
{
    return m_chart.model().numPoints();
}

double TBarSeries::Value(int index) const
{
    // A point without a value reads as 0, so rescale needs no case for a gap.
    return m_chart.model().value(1, index + 1).value_or(0);
}

QString TBarSeries::Label(int index) const
{
    return m_chart.model().labelText(index + 1);
}

// --- the chart --------------------------------------------------------------------------------------------------

namespace {

ui::ChartWidget* sizeChart()
{
    auto* chart = new ui::ChartWidget;
    chart->setObjectName(QStringLiteral("chtSize"));
    chart->setMinimumSize(480, 300);
    chart->setMouseTracking(true);
    chart->mouseEvents = true;
    ui::ChartModel& model = chart->model();
    model.setNumSets(1);
    model.leftTitle = QStringLiteral("Used MB");
    // The scale of an empty chart; the first bar replaces it through rescale unless
    // LeftAxisAutomatic is off.
    model.leftAxis.maximum = 10;
    model.leftAxis.ticks = 5;
    ui::ChartSettings& settings = chart->settings();
    settings.graphType = 3; // bars
    settings.gridStyle = 1;
    settings.labelEveryPoint = true;
    return chart;
}

} // namespace

// chtSize is declared before BarSeries1 in the class and so is initialised first. Swapping the two
// declarations would bind the series through a pointer that is not set yet.
TfrmTblChart::TfrmTblChart(QWidget* owner) : TDatabaseDialog(owner), chtSize(sizeChart()), BarSeries1(*chtSize)
{
    setObjectName(QStringLiteral("frmTblChart"));
    setWindowTitle(QStringLiteral("Table Sizes"));
    chtSize->setParent(this);
    chtSize->settings().barWidth = BarSeries1.BarWidthPercent;
    // No legend: the series has no legend text.
    chtSize->onTrack = [this](QPointF) { chtSizeMouseMove(chtSize->lastPosition()); };
    chtSize->onPress = [this](ui::ChartPress press, QPointF at) {
        // A right press records the position under the mouse and the first bar then shown; the
        // drag is worked out from this pair. A negative position starts no drag, because
        // chtSizeMouseMove tests for zero or more.
        if (press == ui::ChartPress::Right) {
            m_panFrom = int(std::floor(at.x()));
            m_panFirst = chtSize->model().firstShown();
        } else if (press == ui::ChartPress::Release) {
            m_panFrom = -1;
        }
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chtSize, 1);
    lblScroll = new QLabel(QStringLiteral("Right-click and drag mouse on chart to scroll "));
    lblScroll->setObjectName(QStringLiteral("lblScroll"));
    btnPrint = namedButton("btnPrint", "Print");
    btnOK = namedButton("btnOK", "OK");
    btnCancel = namedButton("btnCancel", "Cancel");
    btnCancel->setVisible(false);
    setDefaultButton(btnOK);
    setCancelButton(btnOK);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    ui::connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblScroll);
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(640, 460);
}

void TfrmTblChart::setLeftAxisMaximum(double maximum)
{
    chtSize->model().leftAxis.maximum = maximum;
    chtSize->redraw();
}

namespace {

QString drawnLines(const QStringList& lines)
{
    // Works on a copy, so TitleText and FootText keep their empty lines: "Sizes", "", "Sales" is
    // drawn as two lines but stored as three.
    QStringList drawn = lines;
    drawn.removeAll(QString());
    return drawn.join('\n');
}

} // namespace

void TfrmTblChart::setTitle(const QStringList& lines)
{
    TitleText = lines;
    chtSize->model().graphTitle = drawnLines(lines);
    chtSize->redraw();
}

void TfrmTblChart::setFoot(const QStringList& lines)
{
    FootText = lines;
    chtSize->model().bottomTitle = drawnLines(lines);
    chtSize->redraw();
}

QString TfrmTblChart::hintText() const
{
    return chtSize->toolTip();
}

// Adding a bar brings the view back to the first bars, even if the user had dragged it further.
void TfrmTblChart::addBar(double megabytes, const QString& table)
{
    BarSeries1.Add(megabytes, table, QColor(0, 0, 255));
    rescale();
    showRange(1);
}

void TfrmTblChart::rescale()
{
    if (!LeftAxisAutomatic)
        return;
    // Starts at 0, so a chart without bars asks axisMaximum for the scale of 0.
    double largest = 0;
    for (int index = 0; index < BarSeries1.Count(); ++index)
        largest = std::max(largest, BarSeries1.Value(index));
    setLeftAxisMaximum(database::tablesize::axisMaximum(largest));
}

void TfrmTblChart::showRange(int first)
{
    ui::ChartModel& model = chtSize->model();
    const int count = model.numPoints();
    if (count <= kBarsShown) {
        model.firstPoint = 0;
        model.lastPoint = 0;
    } else {
        // There are more than kBarsShown bars here, so the upper bound is at least 2 and the
        // clamp's range is valid. With 20 bars first is held to 1..9: asking for 15 gives 9 and
        // shows bars 9 to 20.
        first = std::clamp(first, 1, count - kBarsShown + 1);
        model.firstPoint = first;
        model.lastPoint = first + kBarsShown - 1;
    }
    chtSize->redraw();
}

void TfrmTblChart::chtSizeMouseMove(QPointF at)
{
    if (m_panFrom >= 0) {
        // Dragging with the right button moves the bars under the mouse with it.
        const int now = int(std::floor(chtSize->geometryNow().toData(at).x()));
        showRange(m_panFirst - (now - m_panFrom));
        return;
    }
    // Cleared before the hit test, so moving off a bar also empties hintText().
    chtSize->setToolTip(QString());
    const std::optional<ui::ChartHit> hit = chtSize->geometryNow().hitAt(at, chtSize->model());
    if (!hit)
        return;
    const double value = chtSize->model().value(1, hit->point).value_or(0);
    chtSize->setToolTip(QString::fromStdString(database::tablesize::barHint(value, olderBuild())));
    // Only the popup needs a visible chart; the hint text is set either way.
    if (chtSize->isVisible())
        QToolTip::showText(chtSize->mapToGlobal(at.toPoint()), chtSize->toolTip(), chtSize);
}

void TfrmTblChart::btnPrintClick()
{
    if (!frmMain || !frmMain->ChoosePrinter())
        return;
    QPrinter& printer = frmMain->printer();
    QPainter painter;
    if (!painter.begin(&printer)) {
        GenFuncs::ShowErrorBox("A printer-related error has occurred. Check to see that there is a printer attached "
                               "to, or available via the network to, this workstation.");
        return;
    }
    // Only the size of this rectangle is used; drawing starts at the painter's origin. The chart
    // fills the width and the upper half, so 4800 by 6800 pixels gives a chart of 4800 by 3400.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF area(0, 0, page.width(), page.height() / 2);
    ui::paintChart(painter, area, chtSize->model(), chtSize->settings());
    painter.end();
}

void TfrmTblChart::FormShow()
{
    TDatabaseDialog::FormShow();
    // The measuring starts once the chart is on the screen, behind its progress dialog.
    QTimer::singleShot(0, this, [self = QPointer<TfrmTblChart>(this)] {
        if (self)
            self->measure();
    });
}

void TfrmTblChart::measure()
{
    if (!frmMain || frmMain->Closing())
        return;
    // The modal dialog runs an event loop in which the chart itself can be destroyed, so no member
    // may be touched afterwards until this pointer has been tested.
    const QPointer<TfrmTblChart> self(this);
    const QPointer<TfrmTblSize> sizes(new TfrmTblSize(this)); // the chart's child until released below
    sizes->frmMain = frmMain;
    sizes->Chart = this;
    sizes->ConnId = ConnId;
    frmMain->CentreForm(sizes);
    frmMain->ShowModalForm(*sizes);
    if (!self)
        return; // the progress dialog went with the chart
    // As a child of the chart the dialog would otherwise stay until the chart is destroyed. If it
    // is already gone, the pointer is null and the delete does nothing.
    delete sizes.data();
    rescale();
    showRange(1);
}

} // namespace arkadmin
