// Repaint time of the trace plot: one noisy series drawn by one curve on an 800 x 600 widget,
// configured as the file tab configures its plot (transposed, padded y range, auto fit).

// project
#include "benchsupport.h"

#include "vexilabstractaxis.h"
#include "vexilcurve.h"
#include "vexildataseries.h"
#include "vexildataseriesrenderer.h"

// Qt
#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRandomGenerator>
#include <QVector>

// std
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidgetWidth = 800;
constexpr int kWidgetHeight = 600;

struct Scenario
{
    const char* name;
    int points;
    bool transposed;
    bool antialiased;
    double zoomX; // wheel zoom applied before timing, 1 for the whole trace
    double targetMs; // 0: no target, shown for comparison
};

QVector<QPointF> noisyTrace(int count)
{
    QRandomGenerator random(42);
    QVector<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double wave = 1000.0 * std::sin(i * 6.283185307179586 / 50000.0);
        points.append(QPointF(i, wave + random.bounded(400.0) - 200.0));
    }
    return points;
}

// Median of repeated repaints, in milliseconds.
double measure(const Scenario& scenario)
{
    using R = VexilDataSeriesRenderer;
    R renderer;
    renderer.setFlag(R::Transposed, scenario.transposed);
    renderer.setFlag(R::AutoFitData, true);
    renderer.setFlag(R::DrawTitle, false);
    renderer.setFlag(R::DrawItems, false);
    renderer.setFlag(R::PadYRange, true);
    renderer.horizontalAxis()->setFlag(VexilAbstractAxis::ShowTitle, false);
    renderer.verticalAxis()->setFlag(VexilAbstractAxis::ShowTitle, true);
    // The widget lays out with its sides swapped when the plot is transposed.
    if (scenario.transposed)
        renderer.setupRenderingLayout(kWidgetHeight, kWidgetWidth);
    else
        renderer.setupRenderingLayout(kWidgetWidth, kWidgetHeight);

    auto* series = new VexilDataSeries;
    series->setData(noisyTrace(scenario.points));
    series->setName(QStringLiteral("Noise"));
    auto* curve = new VexilCurve(series);
    curve->setPen(QPen(QColor(Qt::green), 1), true);
    curve->setAntialiasing(scenario.antialiased);
    series->addStyle(curve, -1);
    renderer.addDataSeries(series);
    renderer.setWidgetDisabled(0);
    if (scenario.zoomX != 1.0)
        renderer.zoom(scenario.zoomX, 1.0, renderer.plotRect().center(), true);

    QImage image(kWidgetWidth, kWidgetHeight, QImage::Format_ARGB32_Premultiplied);
    const auto repaint = [&]() {
        QPainter painter(&image);
        renderer.renderOn(&image, &painter);
    };
    repaint(); // the first paint settles the axes' label precision
    repaint();

    std::vector<double> times;
    QElapsedTimer total;
    total.start();
    while (times.size() < 5 || (times.size() < 200 && total.elapsed() < 1500)) {
        QElapsedTimer timer;
        timer.start();
        repaint();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    renderer.clearDataSeries();
    delete series; // deleteLater has no event loop to run in here
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    QGuiApplication app(argc, argv);

    const Scenario scenarios[] = {
        {"1,000,000 points, transposed, antialiased", 1000000, true, true, 1.0, 30.0},
        {"10,000 points, transposed, antialiased", 10000, true, true, 1.0, 5.0},
        {"1,000,000 points, transposed, antialiased, zoomed x8", 1000000, true, true, 8.0, 30.0},
        {"1,000,000 points, upright, antialiased", 1000000, false, true, 1.0, 0.0},
        {"1,000,000 points, transposed, aliased", 1000000, true, false, 1.0, 0.0},
    };
    std::printf("Repaint of an %d x %d plot (median):\n", kWidgetWidth, kWidgetHeight);
    bool allMet = true;
    for (const Scenario& scenario : scenarios) {
        const double ms = measure(scenario);
        if (scenario.targetMs > 0.0) {
            const bool met = ms <= scenario.targetMs;
            allMet = allMet && met;
            std::printf("  %-55s %8.2f ms  (target %.0f ms: %s)\n", scenario.name, ms,
                        scenario.targetMs, met ? "met" : "MISSED");
        } else {
            std::printf("  %-55s %8.2f ms\n", scenario.name, ms);
        }
    }
    return allMet ? 0 : 1;
}
