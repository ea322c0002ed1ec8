#pragma once

#include <QPointF>
#include <QTransform>

class QPainter;

// Strokes a long polyline through a painter with a cosmetic solid pen. Consecutive points that
// fall into one device pixel column (along the axis that data x maps to, or along the other one
// when the line crosses fewer columns there, as points in order of their y do) are reduced to
// that column's first, minimum, maximum and last point, which paints the same pixels, and when
// x ascends only the visible part is visited. Non-finite points break the line.
class VexilPolylineReducer
{
public:
    // Draws points[0 .. count) as the painter would draw them as one polyline under its
    // current world transform, except that the line breaks at non-finite points.
    static void draw(QPainter* painter, const QPointF* points, int count);

    // Whether draw may reduce under this data-to-device transform: no shear or perspective,
    // data x alone picking the pixel column.
    [[nodiscard]] static bool canReduce(const QTransform& transform);

private:
    static void drawPlain(QPainter* painter, const QPointF* points, int count);
    // Pixel columns are cut along device x when columnsAlongX, else along device y.
    static void drawReduced(QPainter* painter, const QPointF* points, int count, bool columnsAlongX);
    // How often the polyline enters another pixel column along device x or y.
    [[nodiscard]] static int columnChanges(QPainter* painter, const QPointF* points, int count, bool alongX);
};
