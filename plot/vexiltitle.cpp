/*
 * Draws the item's name as a title, centred horizontally on the plot rectangle and raised above
 * its top edge. width and height measure that name in the title font, so that layout can reserve
 * room for it.
 */
#include "vexiltitle.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

VexilTitle::VexilTitle(QObject* parent)
    : VexilAbstractItem(parent)
    , m_font(QFontDatabase::systemFont(QFontDatabase::TitleFont))
    , m_pen(QColor(Qt::black))
{
    m_font.setWeight(75);
    m_font.setPointSize(10);
}

void VexilTitle::draw(QPainter* painter, const QTransform& dataTransform, const QRectF& plotRect)
{
    Q_UNUSED(dataTransform)
    if (!painter)
        return;
    painter->setPen(m_pen);
    painter->setFont(m_font);
    const QString text = name();
    const double x = plotRect.x() + 0.5 * plotRect.width() - 0.5 * width();
    double y = plotRect.y();
    // Half a line height plus the offset lifts the baseline: with a 16 px line and an offset of 4,
    // the text sits 12 px above the plot top.
    if (!text.isEmpty())
        y -= 0.5 * QFontMetrics(m_font).height();
    y -= m_offset;
    // Both coordinates are truncated to whole pixels.
    painter->drawText(QPoint(int(x), int(y)), text);
}

void VexilTitle::setFont(const QFont& font)
{
    m_font = font;
}

QFont VexilTitle::font() const
{
    return m_font;
}

void VexilTitle::setPen(const QPen& pen)
{
    m_pen = pen;
}

QPen VexilTitle::pen() const
{
    return m_pen;
}

void VexilTitle::setOffset(const double& offset)
{
    m_offset = offset;
}

double VexilTitle::offset() const
{
    return m_offset;
}

double VexilTitle::width() const
{
    return QFontMetrics(m_font).horizontalAdvance(name());
}

double VexilTitle::height() const
{
    if (name().isEmpty())
        return 0.0;
    return QFontMetrics(m_font).height();
}
