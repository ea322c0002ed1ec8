/*
 * Keeps the pen, brush and antialiasing switch that a subclass's draw uses, plus a fixed grey pen
 * and brush for disabled series. Each setter emits styleChanged, even when the value is unchanged.
 */
#include "vexilabstractdataseriesstyle.h"

VexilAbstractDataSeriesStyle::VexilAbstractDataSeriesStyle(QObject* parent)
    : QObject(parent)
    , m_pen(QColor(Qt::black))
    , m_brush(Qt::NoBrush)
    , m_disabledPen(QColor(Qt::gray), 1)
    , m_disabledBrush(QColor(Qt::gray), Qt::SolidPattern)
{
    // A width of 1 with cosmetic on keeps disabled outlines one pixel wide at any zoom.
    m_disabledPen.setCosmetic(true);
}

void VexilAbstractDataSeriesStyle::setPen(const QPen& pen, bool cosmetic)
{
    m_pen = pen;
    // The cosmetic argument overrides whatever the given pen had.
    m_pen.setCosmetic(cosmetic);
    emit styleChanged();
}

void VexilAbstractDataSeriesStyle::setBrush(const QBrush& brush, bool solid)
{
    m_brush = brush;
    // Solid replaces only the brush's style and keeps its colour; otherwise the given style
    // stands, including NoBrush.
    if (solid)
        m_brush.setStyle(Qt::SolidPattern);
    emit styleChanged();
}

void VexilAbstractDataSeriesStyle::setPenColor(const QColor& color)
{
    // Only the colour changes; width, style and cosmetic flag stay as they were.
    m_pen.setColor(color);
    emit styleChanged();
}

void VexilAbstractDataSeriesStyle::setAntialiasing(bool on)
{
    m_antialiasing = on;
    emit styleChanged();
}

QPen VexilAbstractDataSeriesStyle::pen() const
{
    return m_pen;
}

QBrush VexilAbstractDataSeriesStyle::brush() const
{
    return m_brush;
}

QColor VexilAbstractDataSeriesStyle::penColor() const
{
    return m_pen.color();
}

bool VexilAbstractDataSeriesStyle::antialiasing() const
{
    return m_antialiasing;
}

QPen VexilAbstractDataSeriesStyle::disabledPen() const
{
    return m_disabledPen;
}

QBrush VexilAbstractDataSeriesStyle::disabledBrush() const
{
    return m_disabledBrush;
}
