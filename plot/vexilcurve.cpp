/*
 * A curve style that draws a series as polylines in the painter's current coordinates, passing
 * each run of points to VexilPolylineReducer. With gap splitting on, each stored segment is drawn
 * on its own so gaps are not bridged.
 */
#include "vexilcurve.h"

#include "vexildataseries.h"
#include "vexilpolylinereducer.h"

#include <QPainter>

VexilCurve::VexilCurve(QObject* parent)
    : VexilAbstractDataSeriesStyle(parent)
{
    QPen p = pen();
    p.setColor(Qt::blue);
    setPen(p, true);
}

void VexilCurve::draw(QPainter* painter, VexilDataSeries* series)
{
    if (!painter || !series)
        return;
    painter->setRenderHint(QPainter::Antialiasing, antialiasing());
    // A disabled series is drawn with the style's disabled pen.
    painter->setPen(series->isEnabled() ? pen() : disabledPen());

    if (series->splitOnGaps()) {
        for (const QVector<QPointF>& segment : series->segments())
            VexilPolylineReducer::draw(painter, segment.constData(), segment.size());
    } else {
        // A shared copy: no point is copied.
        const QVector<QPointF> points = series->points();
        VexilPolylineReducer::draw(painter, points.constData(), points.size());
    }

    // Leaves the painter with no pen and no brush, so whatever draws next does not inherit the
    // curve's pen.
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::NoBrush);
}
