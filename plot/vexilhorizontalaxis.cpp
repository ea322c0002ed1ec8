/*
 * Draws the horizontal axis below the plot rect: its title, grid lines, labels, major and minor
 * ticks for the visible data range, and then the axis line along the bottom edge. The visible
 * range comes from mapping the plot rect back through the inverse data transform, and each tick
 * goes forward through the same transform, so the axis follows every zoom and pan. When Transposed
 * is set, the label extent is measured from label widths instead of the label height, and each
 * label's anchor is computed so the text stays upright on the device.
 */
#include "vexilhorizontalaxis.h"

#include <QFontMetricsF>
#include <QLine>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

VexilHorizontalAxis::VexilHorizontalAxis(QObject* parent)
    : VexilAbstractAxis(Qt::Horizontal, parent)
{
}

void VexilHorizontalAxis::draw(QPainter* painter, const QTransform& dataTransform, const QRectF& plotRect)
{
    if (!painter)
        return;
    const QRectF& P = plotRect;
    const double bottom = P.y() + P.height();
    const double right = P.x() + P.width();
    // Only the x span of the inverse-mapped rect is used. With an x scale of 2, a translation of
    // 100 and a plot rect spanning x = 100 to 300, the visible data runs from 0 to 100.
    const QRectF visible = dataTransform.inverted().mapRect(P);
    const double lo = visible.x();
    const double hi = visible.x() + visible.width();
    const bool transposed = testFlag(Transposed);

    const double labelExtent = transposed ? maxLabelWidth(lo, hi) : labelsHeight();
    const QPaintDevice* device = painter->device();
    const int deviceExtent = device ? (transposed ? device->width() : device->height()) : 0;

    if (testFlag(ShowTitle) && !name().isEmpty()) {
        painter->setPen(axisPen());
        painter->setFont(titleFont());
        painter->drawText(QPoint(int(P.x() + P.width() / 2 - titleWidth() / 2),
                                 int(deviceExtent - titleHeight())),
                          name());
    }

    VexilAxisAbstractLabelingAlgorithm* algorithm = labelingAlgorithm();
    if (!algorithm)
        return;

    if (!testFlag(AxisFlag(0))) {
        painter->setFont(labelsFont());
        const int lh = int(labelsHeight());
        // With TicksInside the tick length is negated so ticks point up into the plot, while
        // labelY uses its magnitude so labels stay below in both cases.
        const double tick = testFlag(TicksInside) ? -tickLength() : tickLength();
        const double labelY = bottom + labelExtent + std::fabs(tick);

        const QVector<double> ticks = tickValues(lo, hi);
        const double step = algorithm->step();
        // Right end of the last drawn label; a label must start more than 10 pixels past it to be
        // drawn.
        int lastLabelEnd = 0;
        for (const double t : ticks) {
            const double sx = dataTransform.map(QPointF(t, 0.0)).x();
            if (testFlag(ShowGrid) && P.x() < sx && sx < right) {
                painter->setPen(gridPen());
                painter->drawLine(QLine(int(sx), int(bottom), int(sx), int(P.y())));
            }
            painter->setPen(axisPen());
            if (P.x() <= sx && sx <= right) {
                if (testFlag(ShowLabels) && dataFormatter()) {
                    const QString text = labelText(testFlag(ReversedLabels) ? visible.width() - t : t);
                    const double width = labelWidth(text);
                    const QTransform world = painter->worldTransform();
                    // The world transform is cleared while the label is drawn, its anchor is
                    // mapped through the saved transform by hand, and the saved transform is then
                    // restored.
                    painter->setWorldTransform(QTransform());
                    // Labels stay upright even when the renderer rotates the painter.
                    const QPointF p = transposed ? QPointF(sx + lh / 2, labelY + outerMargin() / 2)
                                                 : QPointF(sx - width / 2, labelY);
                    // Crowded labels thin out from left to right.
                    if (p.x() > lastLabelEnd + 10) {
                        painter->drawText(world.map(p), text);
                        lastLabelEnd = int(p.x() + width);
                    }
                    painter->setWorldTransform(world);
                }
                if (testFlag(ShowTicks))
                    painter->drawLine(QLine(int(sx), int(bottom), int(sx), int(bottom + tick)));
            }
            if (testFlag(ShowMinorTicks)) {
                // m11 is the x scale, so pixelStep is one major step in pixels. Minor ticks are
                // tried even for a major tick outside the plot rect, since some of them may still
                // fall inside it, and they are half the tick length plus one.
                const double pixelStep = dataTransform.m11() * step;
                for (int i = 1; i <= algorithm->minorTickCount(); ++i) {
                    const double x = sx + algorithm->minorTickOffset(pixelStep, i);
                    if (P.x() <= x && x <= right)
                        painter->drawLine(QLine(int(x), int(bottom), int(x), int(bottom + tick / 2 + 1)));
                }
            }
        }
    }

    painter->setPen(axisPen());
    // The axis line is drawn last, over the tick bases.
    painter->drawLine(QLine(int(P.x()), int(bottom), int(right), int(bottom)));
}
