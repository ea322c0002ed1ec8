#include "vexilselectionrectangle.h"

// Qt
#include <QPainter>
#include <QPen>

VexilSelectionRectangle::VexilSelectionRectangle(QObject* parent)
    : VexilWidgetAbstractItem(parent)
{
}

void VexilSelectionRectangle::draw(QPainter* painter, const QRectF& area)
{
    if (!painter || !area.contains(m_rect) || !isEnabled())
        return;
    if (m_rect.width() == 0.0 && m_rect.height() == 0.0)
        return;
    // A pen of its own: the tool drawn before leaves no pen and no brush behind,
    // which would make the rectangle invisible.
    QPen pen(Qt::darkGray, 1.0, Qt::DashLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_rect.normalized());
}

void VexilSelectionRectangle::setRect(const QRectF& rect)
{
    m_rect = rect;
}

QRectF VexilSelectionRectangle::rect() const
{
    return m_rect;
}

void VexilSelectionRectangle::clear()
{
    m_rect = QRectF(0.0, 0.0, 0.0, 0.0);
}
