#pragma once

// project
#include "vexilabstractaxis.h"
#include "vexilcurve.h"
#include "vexildataseries.h"
#include "vexildataseriesrenderer.h"
#include "vexilmousetracker.h"
#include "vexilwidget.h"

// Qt
#include <QColor>
#include <QPen>
#include <QVector>

// The application's trace plot as its file tab sets it up (the tests cannot link the application):
// transposed, fitted to the data with a padded y range, no renderer title, a vertical axis title
// and no horizontal one; the wheel zooms along the samples only, with capping, and a drag pans.
struct TracePlotColours {
    QColor plotArea;
    QColor frame;
    QColor axis;
    QColor grid;
    QColor curve;
};

inline TracePlotColours tracePlotColours(bool dark)
{
    if (dark)
        return {QColor(25, 25, 25), QColor(181, 211, 226), QColor(181, 211, 226), QColor(44, 44, 44),
                QColor(Qt::green)};
    return {QColor(Qt::white), QColor(Qt::black), QColor(Qt::black), QColor(Qt::lightGray),
            QColor(Qt::darkGreen)};
}

// The renderer's part of the set-up; the background stands for the palette's window colour.
inline void setUpAsTracePlot(VexilDataSeriesRenderer& renderer, bool dark)
{
    using R = VexilDataSeriesRenderer;
    renderer.setFlag(R::Transposed, true);
    renderer.setFlag(R::AutoFitData, true);
    renderer.setFlag(R::DrawTitle, false);
    renderer.setFlag(R::DrawItems, false);
    renderer.setFlag(R::PadYRange, true);
    renderer.setFlag(R::SymmetricYRange, false);
    renderer.horizontalAxis()->setFlag(VexilAbstractAxis::ShowTitle, false);
    renderer.verticalAxis()->setFlag(VexilAbstractAxis::ShowTitle, true);
    renderer.setBackgroundColor(dark ? QColor(53, 53, 53) : QColor(239, 239, 239));
    if (!dark)
        return;
    const TracePlotColours colours = tracePlotColours(true);
    renderer.setPlotAreaColor(colours.plotArea);
    renderer.setFrameColor(colours.frame);
    for (VexilAbstractAxis* axis : {renderer.horizontalAxis(), renderer.verticalAxis()}) {
        axis->setAxisPen(QPen(colours.axis));
        axis->setGridPen(QPen(colours.grid));
    }
}

// The widget's part: no rubber band, y zoom, cursor signals or value tracking; then the renderer.
inline void setUpAsTracePlot(VexilWidget& widget, VexilDataSeriesRenderer* renderer, bool dark)
{
    widget.setFlag(VexilWidget::RubberBandZoom | VexilWidget::RubberBandSelection, false);
    widget.setFlag(VexilWidget::ZoomY | VexilWidget::CursorSignals | VexilWidget::ValueTracking, false);
    widget.setRenderer(renderer);
    if (dark)
        widget.mouseTracker()->setLinePen(QPen(tracePlotColours(true).axis), true);
}

// One series named like the vertical axis title, drawn by one one-pixel curve. The application
// keeps the curve antialiased; aliased, every pixel of a drawing shows a single colour.
inline void addTracePlotSeries(VexilDataSeriesRenderer& renderer, const QVector<QPointF>& points,
                               const QString& name, const QColor& colour, bool antialiased = true)
{
    auto* series = new VexilDataSeries;
    series->setData(points);
    series->setName(name);
    series->setVisible(true);
    auto* curve = new VexilCurve(series);
    curve->setPen(QPen(colour, 1), true);
    curve->setAntialiasing(antialiased);
    series->addStyle(curve, -1);
    renderer.setTitle(name);
    renderer.verticalAxis()->setName(name);
    renderer.addDataSeries(series);
}
