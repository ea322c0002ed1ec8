/*
 * Holds a series' points, their finite extent and, with gap splitting on, its gap-free segments,
 * and hands drawing to its styles. setData rebuilds points, segments and extent together. addPoint
 * appends and widens the extent but adds nothing to the segments. pointData, pointAt, lastPoint
 * and removeFirstPoint change points without touching the extent or the segments. The extent
 * starts inverted (min at the largest double, max at its negative), and only finite points widen
 * it. Styles are owned: clearStyles deletes them at once, removeStyle deletes them later.
 */
#include "vexildataseries.h"

#include "vexilabstractdataseriesstyle.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace {

constexpr double gapMarkerY = -9999.0;
constexpr int initialCapacity = 10000;

bool isFinitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

VexilDataSeries::VexilDataSeries(QObject* parent)
    : VexilAbstractItem(parent)
{
    // Reserved to the default capacity, so appends up to the trim threshold need not reallocate.
    m_points.reserve(initialCapacity);
    resetExtent();
}

VexilDataSeries::~VexilDataSeries()
{
    clearData();
    clearStyles();
}

void VexilDataSeries::draw(QPainter* painter, const QTransform& dataTransform, const QRectF& plotRect)
{
    Q_UNUSED(dataTransform)
    Q_UNUSED(plotRect)
    if (!m_seriesVisible)
        return;
    for (VexilAbstractDataSeriesStyle* s : qAsConst(m_styles)) {
        if (s)
            s->draw(painter, this);
    }
}

QColor VexilDataSeries::color() const
{
    // The series colour is the pen colour of its first style, or black when there is none.
    if (m_styles.isEmpty() || !m_styles.first())
        return QColor(Qt::black);
    return m_styles.first()->penColor();
}

bool VexilDataSeries::setData(const QVector<QPointF>& points)
{
    // Cleared before the empty check: an empty input leaves points and segments empty but the
    // extent as it was.
    m_points.clear();
    m_segments.clear();
    if (points.isEmpty())
        return false;

    resetExtent();
    QVector<QPointF> run;
    for (const QPointF& p : points) {
        if (m_splitOnGaps) {
            // Exact equality with the marker. Example with splitting on: (0,1), (1,-9999), (2,3)
            // gives segments [(0,1)] and [(2,3)] and a y extent of 1 to 3. The marker skips
            // extendBy but stays in m_points. With splitting off, a marker is an ordinary point.
            if (p.y() == gapMarkerY) {
                if (!run.isEmpty())
                    m_segments.append(run);
                run.clear();
                continue;
            }
            run.append(p);
        }
        extendBy(p);
    }
    if (m_splitOnGaps && !run.isEmpty())
        m_segments.append(run);

    m_points = points;
    emit pointsAdded();
    return true;
}

bool VexilDataSeries::addPoint(const QPointF& point)
{
    // Compared with the extent only once a finite point has entered it, so that a series whose
    // first point was not finite can still take points.
    const bool hasExtent = m_minX <= m_maxX;
    if (!m_points.isEmpty() && hasExtent && !(point.x() >= m_minX))
        return false;

    // The trim runs once the stored count exceeds capacity. Example: capacity 10000 and 10001
    // points drops the 5000 oldest, and the append then leaves 5002. The extent still spans the
    // dropped points.
    if (m_points.size() > m_capacity) {
        const int drop = m_points.size() / 2;
        m_points.remove(0, drop);
        m_points.squeeze();
        // squeeze releases the freed memory, then room is reserved again up to capacity.
        m_points.reserve(qMax(m_capacity, m_points.size() + 1));
    }
    m_points.append(point);
    extendBy(point);
    // A hidden series still stores the point but does not announce it.
    if (m_seriesVisible)
        emit pointsAdded();
    return true;
}

void VexilDataSeries::clearData()
{
    m_points.clear();
    m_segments.clear();
    resetExtent();
}

void VexilDataSeries::clearStyles()
{
    // A style added twice is listed twice but must be deleted once.
    QSet<VexilAbstractDataSeriesStyle*> deleted;
    // The member list is emptied before any delete runs, so it never holds a pointer to a deleted
    // style.
    const QList<VexilAbstractDataSeriesStyle*> styles = m_styles;
    m_styles.clear();
    for (VexilAbstractDataSeriesStyle* s : styles) {
        if (!s || deleted.contains(s))
            continue;
        deleted.insert(s);
        delete s;
    }
}

int VexilDataSeries::pointCount() const
{
    return m_points.size();
}

QVector<QPointF> VexilDataSeries::points() const
{
    return m_points;
}

const QVector<QVector<QPointF>>& VexilDataSeries::segments() const
{
    return m_segments;
}

QPointF* VexilDataSeries::pointData()
{
    return m_points.data();
}

QPointF& VexilDataSeries::pointAt(int index)
{
    // Checked only in debug builds.
    Q_ASSERT(index >= 0 && index < m_points.size());
    return m_points[index];
}

QPointF& VexilDataSeries::lastPoint()
{
    Q_ASSERT(!m_points.isEmpty());
    return m_points.last();
}

bool VexilDataSeries::removeFirstPoint()
{
    if (m_points.isEmpty())
        return false;
    // The extent still covers the removed point.
    m_points.removeFirst();
    return true;
}

double VexilDataSeries::minX() const
{
    return m_minX;
}

double VexilDataSeries::maxX() const
{
    return m_maxX;
}

double VexilDataSeries::minY() const
{
    return m_minY;
}

double VexilDataSeries::maxY() const
{
    return m_maxY;
}

double VexilDataSeries::valueAt(double x, bool* ok) const
{
    if (ok)
        *ok = false;
    const int n = m_points.size();
    // An empty series, an inverted extent or a NaN x fails here with ok false and 0 returned.
    if (n == 0 || !(x >= m_minX && x <= m_maxX))
        return 0.0;

    const QPointF* p = m_points.constData();
    // A start proportional to x makes evenly spaced data constant-time.
    int i = 0;
    if (m_maxX != m_minX) {
        // Example: 101 points at x = 0..100 and x = 42.5 gives guess 42.925, so i = 42.
        const double guess = (x - m_minX) / (m_maxX - m_minX) * n;
        i = guess >= n - 1 ? n - 1 : (guess > 0.0 ? int(guess) : 0);
    }
    if (p[i].x() == x) {
        if (ok)
            *ok = true;
        return p[i].y();
    }
    // The walk is bounded by the array, so unsorted or non-finite x cannot run past it.
    while (i > 0 && !(p[i].x() < x)) {
        if (p[i].x() == x) {
            if (ok)
                *ok = true;
            return p[i].y();
        }
        --i;
    }
    // Walks forward to the last point still left of x; for 42.5, p[43].x = 43 stops it at 42.
    while (i + 1 < n && p[i + 1].x() < x)
        ++i;
    for (int k = i; k <= i + 1 && k < n; ++k) {
        if (p[k].x() == x) {
            if (ok)
                *ok = true;
            return p[k].y();
        }
    }
    if (i + 1 >= n)
        return 0.0;
    // Neighbours out of order fail here instead of extrapolating.
    if (!(p[i].x() < x && x < p[i + 1].x()))
        return 0.0;
    if (ok)
        *ok = true;
    const QPointF& a = p[i];
    const QPointF& b = p[i + 1];
    // Linear interpolation: a = (42, 1), b = (43, 3), x = 42.5 gives 1 + 0.5 * 2 = 2.
    return a.y() + (x - a.x()) / (b.x() - a.x()) * (b.y() - a.y());
}

void VexilDataSeries::setCapacity(int capacity)
{
    // Only stored; the trim happens at the next addPoint that exceeds it.
    m_capacity = capacity;
}

int VexilDataSeries::capacity() const
{
    return m_capacity;
}

void VexilDataSeries::setSplitOnGaps(bool split)
{
    // Takes effect at the next setData; the current segments stay as they are.
    m_splitOnGaps = split;
}

bool VexilDataSeries::splitOnGaps() const
{
    return m_splitOnGaps;
}

void VexilDataSeries::setSeriesVisible(bool visible)
{
    m_seriesVisible = visible;
    emit drawingUpdateRequested();
}

bool VexilDataSeries::isSeriesVisible() const
{
    return m_seriesVisible;
}

void VexilDataSeries::addStyle(VexilAbstractDataSeriesStyle* style, int index)
{
    if (!style)
        return;
    // An index outside the list appends.
    if (index < 0 || index >= m_styles.size())
        m_styles.append(style);
    else
        m_styles[index] = style;
    // UniqueConnection keeps one connection when the same style is added twice.
    connect(style, &VexilAbstractDataSeriesStyle::styleChanged, this,
            &VexilDataSeries::drawingUpdateRequested, Qt::UniqueConnection);
    emit drawingUpdateRequested();
}

void VexilDataSeries::removeStyle(int index)
{
    if (index >= 0 && index < m_styles.size()) {
        VexilAbstractDataSeriesStyle* s = m_styles.takeAt(index);
        // A style listed again further on stays alive and connected for that entry.
        if (s && !m_styles.contains(s)) {
            disconnect(s, &VexilAbstractDataSeriesStyle::styleChanged, this,
                       &VexilDataSeries::drawingUpdateRequested);
            s->deleteLater();
        }
    }
    emit drawingUpdateRequested();
}

VexilAbstractDataSeriesStyle* VexilDataSeries::style(int index) const
{
    // An out-of-range index returns nullptr.
    return m_styles.value(index, nullptr);
}

int VexilDataSeries::styleCount() const
{
    return m_styles.size();
}

void VexilDataSeries::resetExtent()
{
    // Min above max marks an empty extent; addPoint, valueAt and the renderer's range merge test
    // for it.
    m_minX = m_minY = std::numeric_limits<double>::max();
    m_maxX = m_maxY = -std::numeric_limits<double>::max();
}

void VexilDataSeries::extendBy(const QPointF& point)
{
    // Broken files hold NaN and infinite values; they must not stretch the plot's range.
    if (!isFinitePoint(point))
        return;
    // Each bound only ever moves outward.
    m_minX = qMin(m_minX, point.x());
    m_maxX = qMax(m_maxX, point.x());
    m_minY = qMin(m_minY, point.y());
    m_maxY = qMax(m_maxY, point.y());
}
