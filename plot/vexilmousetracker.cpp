/*
 * Draws a mouse tracker over the plot area: optional lines through the cursor, a legend box beside
 * it with one text line for the cursor's x and y and one per item, and a coloured square for each
 * item both at its point and beside its legend line. updateLegendText fills the cursor, text
 * lines, marker positions and colours from lists whose entry 0 is the cursor and whose entry i + 1
 * belongs to item i, and draw then reads that state. The pen and brush setters and clear emit
 * drawRequest only while the tracker is enabled.
 */
#include "vexilmousetracker.h"

// project
#include "vexilabstractitem.h"

// Qt
#include <QFontDatabase>
#include <QPainter>

VexilMouseTracker::VexilMouseTracker(QObject* parent)
    : VexilWidgetAbstractItem(parent)
    , m_linePen(Qt::black)
    , m_legendPen(Qt::black)
    , m_legendBrush(QColor(255, 255, 255, 148), Qt::SolidPattern)
    , m_legendFont(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    // Cosmetic pens keep their width in device pixels whatever world transform the painter has.
    m_linePen.setCosmetic(true);
    m_legendPen.setCosmetic(true);
    m_legendFont.setPointSizeF(7.5);
}

void VexilMouseTracker::draw(QPainter* painter, const QRectF& area)
{
    if (!painter || !isEnabled())
        return;

    painter->setPen(m_linePen);
    if (m_flags & ShowVerticalLine)
        painter->drawLine(int(m_cursor.x()), int(area.y()), int(m_cursor.x()),
                          int(area.y() + area.height()));
    if (m_flags & ShowHorizontalLine)
        painter->drawLine(int(area.x()), int(m_cursor.y()), int(area.x() + area.width()),
                          int(m_cursor.y()));

    const QFontMetrics metrics(m_legendFont);
    const int lineStep = metrics.lineSpacing();
    const int textHeight = metrics.height();
    double textWidth = 0.0;
    // The legend is as wide as its widest line; every line after the first is widened by the
    // marker size plus the margin to leave room for its marker square.
    for (int k = 0; k < m_lines.size(); ++k) {
        double width = metrics.horizontalAdvance(m_lines.at(k));
        if (k > 0)
            width += m_markerSize + m_legendMargin;
        textWidth = qMax(textWidth, width);
    }

    // The legend is laid out in device pixels, beside the cursor as it appears
    // on the device, and flips to the other side of the cursor where it would
    // pass the plot area's right or bottom edge on the device.
    const QTransform world = painter->worldTransform();
    const QPointF cursorOnDevice = world.map(m_cursor);
    const QRectF areaOnDevice = world.mapRect(area);
    // Under a transform of type TxRotate the x and y offsets are swapped, so the legend keeps its
    // distance from the cursor on the device.
    const bool rotated = world.type() == QTransform::TxRotate;
    const double offsetX = rotated ? m_legendOffsetY : m_legendOffsetX;
    const double offsetY = rotated ? m_legendOffsetX : m_legendOffsetY;
    QRectF legend(cursorOnDevice.x() + offsetX, cursorOnDevice.y() + offsetY,
                  textWidth + 2.0 * m_legendMargin,
                  m_lines.size() * lineStep + 2.0 * m_legendMargin);
    // Example: cursor at device x 400, offset 10, legend 120 wide, area edge at 500. Since 410 +
    // 120 > 500, the legend moves to 410 - 20 - 120 = 270 and ends 10 pixels left of the cursor.
    if (legend.x() + legend.width() > areaOnDevice.x() + areaOnDevice.width())
        legend.moveLeft(legend.x() - 2.0 * offsetX - legend.width());
    if (legend.y() + legend.height() > areaOnDevice.y() + areaOnDevice.height())
        legend.moveTop(legend.y() - 2.0 * offsetY - legend.height());

    // The clip is set in the area's own frame before the reset and stays in place afterwards,
    // while the legend and markers are drawn in device pixels.
    painter->setClipRect(area, Qt::ReplaceClip);
    painter->resetTransform();

    if ((m_flags & ShowLegend) && !m_lines.isEmpty()) {
        painter->setPen(m_legendPen);
        painter->setBrush(m_legendBrush);
        painter->drawRect(legend);
        painter->fillRect(legend, m_legendBrush.color());
        painter->setPen(m_legendPen);
        painter->setFont(m_legendFont);
        // The first line has no marker and starts at the margin; lines from k = 1 on are indented
        // past the marker square, each with its baseline at textHeight plus the margin below its
        // row.
        painter->drawText(QPointF(legend.x() + m_legendMargin,
                                  legend.y() + textHeight + m_legendMargin),
                          m_lines.at(0));
        for (int k = 1; k < m_lines.size(); ++k)
            painter->drawText(QPointF(legend.x() + 2.0 * m_legendMargin + m_markerSize,
                                      legend.y() + k * lineStep + textHeight + m_legendMargin),
                              m_lines.at(k));
    }

    QPen markerPen(Qt::black);
    markerPen.setCosmetic(true);
    painter->setPen(markerPen);
    QBrush markerBrush(Qt::SolidPattern);
    const int side = int(m_markerSize);
    // Only pairs present in both lists get a marker.
    const int markers = qMin(m_markerPositions.size(), m_markerColors.size());
    for (int i = 0; i < markers; ++i) {
        markerBrush.setColor(m_markerColors.at(i));
        painter->setBrush(markerBrush);
        const QPointF p = m_markerPositions.at(i);
        // Each marker is a side by side square centred on its stored position, read as device
        // pixels because the transform was reset.
        if (m_flags & ShowMarkers)
            painter->drawRect(QRect(int(p.x() - m_markerSize / 2.0), int(p.y() - m_markerSize / 2.0),
                                    side, side));
        // The legend marker for item i sits at the left margin beside text line i + 1.
        if (m_flags & ShowLegend)
            painter->drawRect(QRect(int(m_legendMargin + legend.x()),
                                    int((i + 1) * lineStep + legend.y() + m_legendMargin
                                        + m_markerSize / 2.0),
                                    side, side));
    }

    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::NoBrush);
    // Pen and brush are left empty, and the saved world transform is restored for whatever the
    // painter draws next.
    painter->setWorldTransform(world);
}

void VexilMouseTracker::setLinePen(const QPen& pen, bool cosmetic)
{
    m_linePen = pen;
    m_linePen.setCosmetic(cosmetic);
    if (isEnabled())
        emit drawRequest();
}

void VexilMouseTracker::setLegendPen(const QPen& pen, bool cosmetic)
{
    m_legendPen = pen;
    m_legendPen.setCosmetic(cosmetic);
    if (isEnabled())
        emit drawRequest();
}

void VexilMouseTracker::setLegendBrush(const QBrush& brush)
{
    m_legendBrush = brush;
    if (isEnabled())
        emit drawRequest();
}

// A redraw is requested only when bits are set, even while disabled; clearing bits requests none.
void VexilMouseTracker::setFlag(const TrackerFlag& flag, bool on)
{
    if (on) {
        m_flags |= flag;
        emit drawRequest();
    } else {
        m_flags &= ~flag;
    }
}

void VexilMouseTracker::clear()
{
    // Only the cursor moves; the legend lines and markers keep their last values.
    m_cursor = QPointF(-1.0, -1.0);
    if (isEnabled())
        emit drawRequest();
}

void VexilMouseTracker::updateLegendText(QString xValString, QList<VexilAbstractItem*> items,
                                         QList<QString> yValStrings, QList<QPointF> screenPositions)
{
    // Returning before the lists are cleared leaves a disabled tracker with its last legend.
    if (!isEnabled())
        return;

    m_lines.clear();
    m_markerPositions.clear();
    m_markerColors.clear();
    // Entry 0 of the positions and of the y strings belongs to the cursor, not to an item.
    if (!screenPositions.isEmpty())
        m_cursor = screenPositions.at(0);
    if (!yValStrings.isEmpty())
        m_lines.append(tr("X: %1 Y: %2").arg(xValString, yValStrings.at(0)));

    // An item without its value and position in both lists is left out rather
    // than read past their ends.
    for (int i = 0; i < items.size(); ++i) {
        // A hidden item is skipped without shifting the others: item i always reads entry i + 1.
        const VexilAbstractItem* item = items.at(i);
        if (!item || !item->isVisible())
            continue;
        if (i + 1 >= yValStrings.size() || i + 1 >= screenPositions.size())
            break;
        m_lines.append(tr("%1: %2").arg(item->name(), yValStrings.at(i + 1)));
        m_markerColors.append(item->color());
        m_markerPositions.append(screenPositions.at(i + 1));
    }
    emit drawRequest();
}
