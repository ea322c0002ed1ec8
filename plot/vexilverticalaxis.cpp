#include "vexilverticalaxis.h"

#include <QFontMetricsF>
#include <QLine>
#include <QPainter>

#include <cmath>

VexilVerticalAxis::VexilVerticalAxis(QObject* parent)
    : VexilAbstractAxis(Qt::Vertical, parent)
{
}

void VexilVerticalAxis::draw(QPainter* painter, const QTransform& dataTransform, const QRectF& plotRect)
{
    if (!painter)
        return;
    const QRectF& P = plotRect;
    const double bottom = P.y() + P.height();
    const double right = P.x() + P.width();
    const bool transposed = testFlag(Transposed);

    if (testFlag(ShowTitle) && !name().isEmpty()) {
        // Reads upwards, centred on the plot's vertical middle.
        painter->save();
        painter->setPen(axisPen());
        painter->setFont(titleFont());
        painter->translate(outerMargin() + titleHeight() / 2, P.y() + P.height() / 2 + titleWidth() / 2);
        painter->rotate(-90);
        painter->drawText(QPoint(0, 0), name());
        painter->restore();
    }

    VexilAxisAbstractLabelingAlgorithm* algorithm = labelingAlgorithm();
    if (!algorithm)
        return;

    if (!testFlag(AxisFlag(0))) {
        painter->setFont(labelsFont());
        const QRectF visible = dataTransform.inverted().mapRect(P);
        const double lo = visible.y();
        const double hi = visible.y() + visible.height();
        // Ticks point left, away from the plot, unless asked inside.
        const double tick = testFlag(TicksInside) ? tickLength() : -tickLength();
        const double labelRight = P.x() - std::fabs(tick);

        const QVector<double> ticks = tickValues(lo, hi);
        const double step = algorithm->step();
        // Transposed, the labels lie side by side along the device's x axis and would run into
        // each other; the device extent of the last drawn one decides whether the next fits.
        bool labelDrawn = false;
        double lastLabelStart = 0.0;
        double lastLabelEnd = 0.0;
        for (const double t : ticks) {
            const double sy = dataTransform.map(QPointF(0.0, t)).y();
            if (testFlag(ShowGrid) && P.y() + 1 < sy && sy < bottom - 1) {
                painter->setPen(gridPen());
                painter->drawLine(QLine(int(P.x()), int(sy), int(right), int(sy)));
            }
            painter->setPen(axisPen());
            if (P.y() <= sy && sy <= bottom) {
                if (testFlag(ShowLabels) && dataFormatter()) {
                    const QString text = labelText(t);
                    const QTransform world = painter->worldTransform();
                    painter->setWorldTransform(QTransform());
                    const double width = labelWidth(text);
                    if (transposed) {
                        const QPointF at = world.map(QPointF(labelRight - std::fabs(tick), sy + width / 2));
                        // Ticks may run either way along the device; keep more than 10 px clear
                        // of the previous drawn label on whichever side this one lies.
                        const double start = at.x();
                        const double end = start + width;
                        if (!labelDrawn || start > lastLabelEnd + 10 || end + 10 < lastLabelStart) {
                            painter->drawText(at, text);
                            labelDrawn = true;
                            lastLabelStart = start;
                            lastLabelEnd = end;
                        }
                    } else {
                        // Upright labels are stacked one per line: every one is drawn.
                        const double h = QFontMetricsF(labelsFont()).boundingRect(text).height();
                        painter->drawText(world.map(QPointF(labelRight - width - std::fabs(tick), sy + h / 2)), text);
                    }
                    painter->setWorldTransform(world);
                }
                if (testFlag(ShowTicks))
                    painter->drawLine(QLine(int(P.x() + tick), int(sy), int(P.x()), int(sy)));
            }
            if (testFlag(ShowMinorTicks)) {
                const double pixelStep = dataTransform.m22() * step;
                for (int i = 1; i <= algorithm->minorTickCount(); ++i) {
                    const double y = sy - algorithm->minorTickOffset(pixelStep, i);
                    if (P.y() <= y && y <= bottom)
                        painter->drawLine(QLine(int(P.x()), int(y), int(P.x() + tick / 2), int(y)));
                }
            }
        }
    }

    painter->setPen(axisPen());
    painter->drawLine(QLine(int(P.x()), int(bottom), int(P.x()), int(P.y())));
}
