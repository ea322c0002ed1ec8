#pragma once

// project
#include "vexilabstractaxis.h"
#include "vexilcurve.h"
#include "vexildataseries.h"
#include "vexildataseriesrenderer.h"

// Qt
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QVector>

// std
#include <algorithm>
#include <cmath>

// A renderer without axes and title, so that its plot rect is the layout size less the
// 10-pixel margins: a 220 x 120 layout gives the plot rect (10, 10, 200, 100).
class RendererFixture
{
public:
    explicit RendererFixture(const QSizeF& layoutSize = QSizeF(220, 120))
    {
        renderer.setFlag(VexilDataSeriesRenderer::DrawHorizontalAxis
                             | VexilDataSeriesRenderer::DrawVerticalAxis
                             | VexilDataSeriesRenderer::DrawTitle,
                         false);
        renderer.setupRenderingLayout(layoutSize.width(), layoutSize.height());
    }

    ~RendererFixture()
    {
        renderer.clearDataSeries();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A series drawn by one non-antialiased curve, handed to the renderer.
    VexilDataSeries* addSeries(const QVector<QPointF>& points, const QColor& color = Qt::blue)
    {
        auto* series = new VexilDataSeries;
        if (!points.isEmpty())
            series->setData(points);
        auto* curve = new VexilCurve(series);
        curve->setPen(QPen(color, 1), true);
        curve->setAntialiasing(false);
        series->addStyle(curve, -1);
        renderer.addDataSeries(series);
        return series;
    }

    // The layout pixel a data point lands on, rounded as mouse positions are.
    QPoint screenOf(const QPointF& data) const
    {
        const QPointF p = renderer.dataTransform().map(data);
        return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
    }

    VexilDataSeriesRenderer renderer;
};

// The plot rect that the layout gives a renderer with both axes for a layout size: worked out
// from the fonts and title flags of its axes, the margins of 10, the ticks of 5 and the widest
// label each axis shows, so that a test can hold the renderer's geometry against it.
inline QRectF expectedPlotRect(VexilDataSeriesRenderer& renderer, const QSizeF& size, bool titleBand,
                               const QString& widestXLabel, const QString& widestYLabel)
{
    const VexilAbstractAxis* xAxis = renderer.horizontalAxis();
    const VexilAbstractAxis* yAxis = renderer.verticalAxis();
    const QFontMetricsF xLabels(xAxis->labelsFont());
    const QFontMetricsF yLabels(yAxis->labelsFont());
    // Transposed, the vertical axis needs one label line beside the plot and the horizontal
    // axis its widest label below it.
    const bool transposed = renderer.isTransposed();
    const double yLabelsExtent = transposed ? yLabels.height() : yLabels.horizontalAdvance(widestYLabel);
    const double xLabelsExtent = transposed ? xLabels.horizontalAdvance(widestXLabel) : xLabels.height();
    const bool yTitled = yAxis->testFlag(VexilAbstractAxis::ShowTitle);
    const bool xTitled = xAxis->testFlag(VexilAbstractAxis::ShowTitle);
    const double yTitle = yTitled ? QFontMetricsF(yAxis->titleFont()).height() : 0.0;
    const double xTitle = xTitled ? QFontMetricsF(xAxis->titleFont()).height() : 0.0;
    const double title = titleBand ? QFontMetrics(renderer.title()->font()).height() : 0.0;

    const double left = yLabelsExtent + yTitle + 10 + 5 + (yTitled ? 10 : 0);
    const double top = 2 * title + 10;
    const double usableHeight = xTitled ? size.height() - xTitle - 10 : size.height();
    return QRectF(left, top, std::max(5.0, size.width() - 10 - left),
                  std::max(5.0, usableHeight - 10 - xLabelsExtent - 5 - top));
}

inline bool isFiniteAndInvertible(const QTransform& t)
{
    bool invertible = false;
    (void)t.inverted(&invertible);
    return invertible && std::isfinite(t.m11()) && std::isfinite(t.m22())
        && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.dx())
        && std::isfinite(t.dy());
}
