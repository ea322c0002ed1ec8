/*
 * Keeps a drag band as a rectangle whose corners the slots set one at a time, each slot asking for
 * a repaint only while the item is enabled. draw paints the band filled and outlined only when it
 * lies inside the area and has no zero side.
 */
#include "vexilrubberband.h"

// Qt
#include <QPainter>

VexilRubberBand::VexilRubberBand(QObject* parent)
    : VexilWidgetAbstractItem(parent)
{
}

void VexilRubberBand::draw(QPainter* painter, const QRectF& area)
{
    // QRectF::contains also refuses a band or an area with a zero side.
    if (!painter || !area.contains(m_rect) || !isEnabled())
        return;
    if (m_rect.width() == 0.0 || m_rect.height() == 0.0)
        return;
    // The widened rectangle is written back into m_rect, so rect() afterwards reports the area's
    // top and height, not the dragged ones.
    if (m_mode == 1)
        m_rect = QRectF(m_rect.x(), area.y(), m_rect.width(), area.height());

    // The stored band keeps its orientation; painting wants positive sides.
    const QRectF band = m_rect.normalized();
    painter->fillRect(band, m_fillColor);
    painter->setPen(m_borderColor);
    painter->drawRect(band);
}

void VexilRubberBand::reset()
{
    // The height becomes the old bottom, so the bottom edge keeps its place: a band at y 20 with
    // height 30 becomes y 0 with height 50.
    m_rect = QRectF(0.0, 0.0, 0.0, m_rect.y() + m_rect.height());
}

QRectF VexilRubberBand::rect() const
{
    return m_rect;
}

void VexilRubberBand::setMode(const int& mode)
{
    m_mode = mode;
}

void VexilRubberBand::setFillColor(const QColor& color)
{
    m_fillColor = color;
    requestDrawIfEnabled();
}

void VexilRubberBand::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    requestDrawIfEnabled();
}

void VexilRubberBand::setTopLeft(double x, double y)
{
    m_rect.setTopLeft(QPointF(x, y));
    requestDrawIfEnabled();
}

void VexilRubberBand::setBottomRight(double x, double y)
{
    m_rect.setBottomRight(QPointF(x, y));
    requestDrawIfEnabled();
}

void VexilRubberBand::setTopRight(double x, double y)
{
    m_rect.setTopRight(QPointF(x, y));
    requestDrawIfEnabled();
}

void VexilRubberBand::setBottomLeft(double x, double y)
{
    m_rect.setBottomLeft(QPointF(x, y));
    requestDrawIfEnabled();
}

void VexilRubberBand::requestDrawIfEnabled()
{
    if (isEnabled())
        emit drawRequest();
}
