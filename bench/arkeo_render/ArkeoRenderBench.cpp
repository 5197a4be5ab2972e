// The chart layer drawing the largest charts a report gives: 3,000 points (the selection's most for a Trend) by
// 16 sets (a per-library report) and by 336 sets (the user-defined report with 21 per-library measures over 16
// libraries), as a line chart with labels every 100th point and a legend, onto a 1600 x 1000 image and onto a
// PDF page. Each round pairs the chart's paint with a baseline that draws the same polylines with plain QPainter
// calls on the same device (same pen width and antialiasing, no axes, texts or legend), the chart first in the
// even rounds; the ratio is the median and spread over the rounds of the chart's time against the same round's
// baseline (bench/PairedRounds.h). Above 3 the paint recomputes what it could keep.
//
// Usage: arkeo_render [--rounds N]
#include "bench/PairedRounds.h"
#include "ui/ChartModel.h"
#include "ui/ChartPainter.h"
#include "ui/ChartSettings.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPoints = 3000;
const QSize kImageSize(1600, 1000);

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

//! Sets of slowly rising values with a little wave each, a gap now and then, a label on each point.
ui::ChartModel reportModel(int sets)
{
    ui::ChartModel model;
    model.setNumSets(sets);
    model.setNumPoints(kPoints);
    for (int set = 1; set <= sets; ++set) {
        model.setThisSet(set);
        model.setLegendText(set, QStringLiteral("Series %1 - L%2").arg(set).arg(set % 16, 2, 10, QLatin1Char('0')));
        for (int point = 1; point <= kPoints; ++point) {
            if (point % 997 == 0)
                model.setMissing(point);
            else
                model.setGraphData(point, 100 + set * 3 + point * 0.2 + 20 * std::sin(point / 40.0 + set));
        }
    }
    for (int point = 1; point <= kPoints; ++point)
        model.setLabelText(point, QStringLiteral("%1:00").arg(point % 24, 2, 10, QLatin1Char('0')));
    model.labelEvery = 100;
    model.leftAxis = {2000, 10, 2};
    model.graphTitle = QStringLiteral("Benchmark Trend");
    model.leftTitle = QStringLiteral("Value");
    model.bottomTitle = QStringLiteral("Time");
    return model;
}

//! The baseline: the same runs of points as polylines, placed as the chart places them, with the same pens.
void plainPolylines(QPainter& painter, const QRectF& area, const ui::ChartModel& model,
                    const ui::ChartSettings& settings)
{
    const ui::ChartGeometry geometry = ui::layoutChart(area, model, settings);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    std::vector<QPointF> run;
    for (int set = 1; set <= model.numSets(); ++set) {
        painter.setPen(QPen(ui::setColour(set, settings), std::max(1.0, geometry.baseFont / 8)));
        run.clear();
        for (int point = geometry.first; point <= geometry.last + 1; ++point) {
            const auto value = point <= geometry.last ? model.value(set, point) : std::nullopt;
            if (value) {
                run.emplace_back(geometry.pointX(point), geometry.valueY(*value, geometry.leftMax));
                continue;
            }
            if (!run.empty())
                painter.drawPolyline(run.data(), int(run.size()));
            run.clear();
        }
    }
    painter.restore();
}

using Draw = std::function<void(QPainter&, const QRectF&)>;

//! One drawing onto a fresh image; its time.
double onImage(const Draw& draw)
{
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    const auto start = Clock::now();
    QPainter painter(&image);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    painter.end();
    return secondsSince(start);
}

//! One drawing onto a PDF page written to the folder; its time, the file's writing included.
double onPdf(const Draw& draw, const QString& file)
{
    const auto start = Clock::now();
    QPdfWriter writer(file);
    writer.setResolution(300);
    QPainter painter(&writer);
    const QRectF page(0, 0, writer.width(), writer.height() * 0.6);
    draw(painter, page);
    painter.end();
    return secondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication application(argc, argv);
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: arkeo_render [--rounds N]\n");
            return 2;
        }
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    ui::ChartSettings settings;
    settings.graphType = 6;
    settings.gridStyle = 1;
    std::printf("arkeo_render: %d points, %d rounds; ratio = chart paint / plain polylines, median (low-high)\n",
                kPoints, rounds);
    bool allWithin = true;
    for (const int sets : {16, 336}) {
        const ui::ChartModel model = reportModel(sets);
        const Draw chart = [&](QPainter& painter, const QRectF& area) {
            ui::paintChart(painter, area, model, settings);
        };
        const Draw plain = [&](QPainter& painter, const QRectF& area) {
            plainPolylines(painter, area, model, settings);
        };
        const QString pdf = folder.filePath(QStringLiteral("chart.pdf"));
        const struct
        {
            const char* device;
            std::function<double(const Draw&)> run;
        } devices[] = {
            {"image", [](const Draw& draw) { return onImage(draw); }},
            {"pdf", [&](const Draw& draw) { return onPdf(draw, pdf); }},
        };
        for (const auto& device : devices) {
            const bench::PairedRuns runs = bench::runPairs(
                rounds, [&] { return device.run(chart); }, [&] { return device.run(plain); });
            const bench::Spread ratio = bench::spreadOf(runs.timeRatios());
            const bench::Spread chartTime = bench::spreadOf(runs.library);
            allWithin = allWithin && ratio.median <= 3;
            std::printf("%4d sets, %-5s: chart %8.1f ms, plain %8.1f ms, ratio %s\n", sets, device.device,
                        chartTime.median * 1000, bench::spreadOf(runs.baseline).median * 1000,
                        bench::describe(ratio).c_str());
        }
    }
    bench::printBars({{"first bar", "chart paint <= 3 x plain polylines for every size and device", allWithin}});
    return 0;
}
