#pragma once

// project
#include "vexilcurve.h"
#include "vexildataseries.h"
#include "vexildataseriesrenderer.h"

// Qt
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QVector>

// std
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

inline bool isFiniteAndInvertible(const QTransform& t)
{
    bool invertible = false;
    (void)t.inverted(&invertible);
    return invertible && std::isfinite(t.m11()) && std::isfinite(t.m22())
        && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.dx())
        && std::isfinite(t.dy());
}
