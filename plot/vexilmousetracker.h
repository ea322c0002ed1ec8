#pragma once

// project
#include "vexilwidgetabstractitem.h"

// Qt
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QStringList>

class VexilAbstractItem;

// Cross-hair with a marker on every visible series and a legend box listing
// the values at the cursor, fed by the renderer's read-out under the mouse.
class VexilMouseTracker : public VexilWidgetAbstractItem
{
    Q_OBJECT

public:
    enum TrackerFlag : int {
        ShowHorizontalLine = 0x1,
        ShowVerticalLine = 0x2,
        ShowMarkers = 0x4,
        ShowLegend = 0x8
    };

    explicit VexilMouseTracker(QObject* parent = nullptr);

    void draw(QPainter* painter, const QRectF& area) override;

    void setLinePen(const QPen& pen, bool cosmetic);
    void setLegendPen(const QPen& pen, bool cosmetic);
    void setLegendBrush(const QBrush& brush);
    // Setting bits requests a repaint even while disabled; clearing them does not.
    void setFlag(const TrackerFlag& flag, bool on);

public slots:
    // Hides the cross-hair (cursor to (-1, -1)); the legend lists stay.
    void clear();
    // Entry 0 of yValStrings and screenPositions is the cursor's own (its data y,
    // its position in the unrotated frame); entry i + 1 belongs to items[i].
    void updateLegendText(QString xValString, QList<VexilAbstractItem*> items,
                          QList<QString> yValStrings, QList<QPointF> screenPositions);

private:
    QPen m_linePen;
    QPen m_legendPen;
    QBrush m_legendBrush;
    QStringList m_lines;
    QFont m_legendFont;
    QPointF m_cursor{-1.0, -1.0};
    QList<QPointF> m_markerPositions;
    QList<QColor> m_markerColors;
    double m_markerSize = 8.0;
    double m_legendOffsetX = 10.0;
    double m_legendOffsetY = 10.0;
    double m_legendMargin = 5.0;
    int m_flags = ShowVerticalLine | ShowMarkers | ShowLegend;
};

constexpr VexilMouseTracker::TrackerFlag operator|(VexilMouseTracker::TrackerFlag a,
                                                   VexilMouseTracker::TrackerFlag b)
{
    return VexilMouseTracker::TrackerFlag(int(a) | int(b));
}
