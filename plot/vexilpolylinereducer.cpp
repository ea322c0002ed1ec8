#include "vexilpolylinereducer.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Points handed to the painter per call; bounds the scratch buffer, not the data.
constexpr int chunkSize = 4096;

bool isFinitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool xAscends(const QPointF* points, int count)
{
    for (int i = 1; i < count; ++i) {
        if (!(points[i - 1].x() <= points[i].x()))
            return false;
    }
    return true;
}

// The data x range the painter can show: its clip, or else its whole device.
bool visibleXRange(QPainter* painter, double* lo, double* hi)
{
    QRectF area;
    if (painter->hasClipping()) {
        area = painter->clipBoundingRect();
    } else {
        const QPaintDevice* device = painter->device();
        if (!device)
            return false;
        bool invertible = false;
        const QTransform inverse = painter->combinedTransform().inverted(&invertible);
        if (!invertible)
            return false;
        area = inverse.mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    if (!std::isfinite(area.left()) || !std::isfinite(area.right()))
        return false;
    *lo = area.left();
    *hi = area.right();
    return true;
}

// Narrows [first, last) to the points whose segments can reach x in [lo, hi]: one point beyond
// each end is kept so that the segments crossing the edges are still drawn.
void clipToVisible(const QPointF* points, int* first, int* last, double lo, double hi)
{
    const QPointF* begin = points + *first;
    const QPointF* end = points + *last;
    const QPointF* from = std::lower_bound(begin, end, lo,
                                           [](const QPointF& p, double x) { return p.x() < x; });
    const QPointF* to = std::upper_bound(begin, end, hi,
                                         [](double x, const QPointF& p) { return x < p.x(); });
    if (from > begin)
        --from;
    if (to < end)
        ++to;
    *first = int(from - points);
    *last = int(to - points);
}

// Collects device points and hands them to the painter in bounded chunks.
class ChunkedPolyline
{
public:
    explicit ChunkedPolyline(QPainter* painter) : m_painter(painter) { m_points.reserve(chunkSize + 4); }
    ~ChunkedPolyline() { finish(); }

    void append(const QPointF& p)
    {
        m_points.append(p);
        if (m_points.size() >= chunkSize) {
            m_painter->drawPolyline(m_points.constData(), m_points.size());
            const QPointF joint = m_points.last();
            m_points.resize(0);
            m_points.append(joint);
        }
    }

    void finish()
    {
        if (m_points.size() > 1)
            m_painter->drawPolyline(m_points.constData(), m_points.size());
        m_points.resize(0);
    }

private:
    QPainter* m_painter;
    QVector<QPointF> m_points;
};

// One device pixel column: its first, lowest, highest and last point in drawing order.
struct Column
{
    double start = 0.0; // left edge in device pixels; the column spans [start, start + 1)
    int count = 0;
    QPointF first, low, high, last;
    double lowV = 0.0, highV = 0.0;
    int lowAt = 0, highAt = 0, firstAt = 0, lastAt = 0;

    void begin(double column, const QPointF& p, double v, int at)
    {
        start = column;
        count = 1;
        first = low = high = last = p;
        lowV = highV = v;
        firstAt = lowAt = highAt = lastAt = at;
    }

    void add(const QPointF& p, double v, int at)
    {
        if (v < lowV) {
            low = p;
            lowV = v;
            lowAt = at;
        } else if (v > highV) {
            high = p;
            highV = v;
            highAt = at;
        }
        last = p;
        lastAt = at;
        ++count;
    }

    // Emits the column in the order the original polyline visits its extremes. A dense column
    // is painted by its many segments across the whole pixel width; its reduced points are put
    // on the pixel centre so that an antialiased pen covers the same pixels.
    void emitTo(ChunkedPolyline& out, bool alongX, double ratio) const
    {
        if (count == 0)
            return;
        const bool dense = count > 4;
        const double centre = (start + 0.5) / ratio;
        auto place = [&](const QPointF& p) {
            if (!dense)
                return p;
            return alongX ? QPointF(centre, p.y()) : QPointF(p.x(), centre);
        };
        out.append(place(first));
        const bool lowFirst = lowAt <= highAt;
        const QPointF& a = lowFirst ? low : high;
        const QPointF& b = lowFirst ? high : low;
        const int aAt = lowFirst ? lowAt : highAt;
        const int bAt = lowFirst ? highAt : lowAt;
        if (aAt != firstAt && aAt != lastAt)
            out.append(place(a));
        if (bAt != firstAt && bAt != lastAt && bAt != aAt)
            out.append(place(b));
        if (lastAt != firstAt)
            out.append(place(last));
    }
};

} // namespace

bool VexilPolylineReducer::canReduce(const QTransform& t)
{
    if (t.type() >= QTransform::TxProject)
        return false;
    // Data y must not move a point across columns: either device x or device y follows x alone.
    return (t.m21() == 0.0 && t.m11() != 0.0) || (t.m22() == 0.0 && t.m12() != 0.0);
}

void VexilPolylineReducer::draw(QPainter* painter, const QPointF* points, int count)
{
    if (!painter || !points || count < 2)
        return;

    int first = 0;
    int last = count;
    // Zoomed in on sorted data only a small part is visible; a binary search finds it exactly.
    double lo = 0.0;
    double hi = 0.0;
    const bool ascending = xAscends(points, count);
    if (ascending && visibleXRange(painter, &lo, &hi))
        clipToVisible(points, &first, &last, lo, hi);
    if (last - first < 2)
        return;

    const QPen pen = painter->pen();
    const bool cosmetic = pen.isCosmetic() || pen.widthF() == 0.0;
    // A dash pattern would restart at every removed point, so only solid lines are reduced.
    const QTransform t = painter->combinedTransform();
    if (cosmetic && pen.style() == Qt::SolidLine && canReduce(t)) {
        // Columns along the axis that data x follows, unless x jumps about (rows sorted by
        // their value, say) and the line moves on slower along the other axis.
        bool columnsAlongX = t.m21() == 0.0 && t.m11() != 0.0;
        if (!ascending) {
            const int along = columnChanges(painter, points, count, columnsAlongX);
            if (columnChanges(painter, points, count, !columnsAlongX) < along)
                columnsAlongX = !columnsAlongX;
        }
        drawReduced(painter, points + first, last - first, columnsAlongX);
    } else {
        drawPlain(painter, points + first, last - first);
    }
}

int VexilPolylineReducer::columnChanges(QPainter* painter, const QPointF* points, int count, bool alongX)
{
    const QTransform t = painter->combinedTransform();
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The device coordinate u = a x + b y + c, in device pixels.
    const double a = (alongX ? t.m11() : t.m12()) * ratio;
    const double b = (alongX ? t.m21() : t.m22()) * ratio;
    const double c = (alongX ? t.dx() : t.dy()) * ratio;
    int changes = 0;
    double start = 0.0;
    bool inColumn = false;
    for (int i = 0; i < count; ++i) {
        const double u = a * points[i].x() + b * points[i].y() + c;
        if (!(u - u == 0.0)) {
            inColumn = false;
            continue;
        }
        if (inColumn && u >= start && u < start + 1.0)
            continue;
        ++changes;
        start = std::floor(u);
        inColumn = true;
    }
    return changes;
}

void VexilPolylineReducer::drawPlain(QPainter* painter, const QPointF* points, int count)
{
    int runStart = 0;
    for (int i = 0; i <= count; ++i) {
        if (i == count || !isFinitePoint(points[i])) {
            if (i - runStart > 1)
                painter->drawPolyline(points + runStart, i - runStart);
            runStart = i + 1;
        }
    }
}

void VexilPolylineReducer::drawReduced(QPainter* painter, const QPointF* points, int count, bool columnsAlongX)
{
    const QTransform t = painter->combinedTransform();
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    const double m11 = t.m11(), m12 = t.m12(), m21 = t.m21(), m22 = t.m22(), dx = t.dx(), dy = t.dy();

    // Points are mapped here and stroked untransformed; a cosmetic pen looks the same.
    painter->save();
    painter->setViewTransformEnabled(false);
    painter->setWorldTransform(QTransform());
    {
        ChunkedPolyline out(painter);
        Column column;
        for (int i = 0; i < count; ++i) {
            const double x = points[i].x();
            const double y = points[i].y();
            // x - x is NaN exactly when x is NaN or infinite.
            if (!(x - x == 0.0 && y - y == 0.0)) {
                column.emitTo(out, columnsAlongX, ratio);
                column.count = 0;
                out.finish();
                continue;
            }
            const QPointF p(m11 * x + m21 * y + dx, m12 * x + m22 * y + dy);
            const double u = (columnsAlongX ? p.x() : p.y()) * ratio;
            const double v = columnsAlongX ? p.y() : p.x();
            // Most points stay in the current column; comparing is cheaper than flooring.
            if (column.count > 0 && u >= column.start && u < column.start + 1.0) {
                column.add(p, v, i);
            } else {
                column.emitTo(out, columnsAlongX, ratio);
                column.begin(std::floor(u), p, v, i);
            }
        }
        column.emitTo(out, columnsAlongX, ratio);
    }
    painter->restore();
}
