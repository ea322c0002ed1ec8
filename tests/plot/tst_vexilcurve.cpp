/*
 * Checks how a data series draws through a VexilCurve style: gray when the series is disabled,
 * nothing when it is hidden, breaks in the line at non-finite values and, with splitting on, at a
 * gap marker, and a reduced drawing of many points that must match a plain polyline within pixel
 * tolerances. The paint helper repeats the renderer's order of base transform, clip to the plot
 * area and data transform, so the tests compare device pixels for upright and transposed layouts.
 * paintPlain draws the reference picture, and the three counting helpers measure ink and the
 * differences between two images.
 */
#include "vexilcurve.h"
#include "vexildataseries.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>

using Points = QVector<QPointF>;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr int imageWidth = 400;
constexpr int imageHeight = 300;
// The plot area in layout coordinates; the transposed layout swaps the image's sides.
const QRectF plotArea(20, 10, 250, 180);

// Deterministic noisy signal with a slow trend, like a header field over many traces.
Points noisySignal(int count, bool ascending)
{
    Points points;
    points.reserve(count);
    // A fixed seed, so every run produces the same points and the pixel counts repeat.
    quint32 state = 12345;
    // Linear congruential step that wraps modulo 2^32; the top 24 bits divided by 2^24 give a
    // value in [0, 1).
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        // Unsorted data takes x at random in [0, count) instead of the index.
        const double x = ascending ? i : next() * count;
        // A sine of amplitude 40 plus noise in [-10, 10) stays inside the -60..60 range the tests
        // fit; at 200000 points the argument reaches 20 radians, about three periods.
        points.append(QPointF(x, 40.0 * std::sin(i * 1e-4) + 20.0 * (next() - 0.5)));
    }
    return points;
}

// Same mapping as in the axis tests: x0..x1 across the plot width, y1 at the top and y0 at the
// bottom.
QTransform fit(const QRectF& plot, double x0, double x1, double y0, double y1)
{
    QTransform t;
    t.translate(plot.x(), plot.y());
    t.scale(plot.width() / (x1 - x0), plot.height() / (y1 - y0));
    t.translate(-x0, y1);
    t.scale(1, -1);
    return t;
}

// Paints as the renderer does: base transform, clip to the plot area, then data units.
template <typename Draw>
QImage paint(bool transposed, const QTransform& dataTransform, Draw draw)
{
    QImage image(imageWidth, imageHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QTransform base;
    if (transposed) {
        base.translate(imageWidth, 0);
        base.rotate(90);
    }
    painter.setWorldTransform(base);
    // The clip is set before the data transform is appended, so it stays in layout units and data
    // outside the plot leaves no ink.
    painter.setClipRect(plotArea, Qt::ReplaceClip);
    painter.setWorldTransform(dataTransform, true);
    draw(painter);
    return image;
}

// Every finite run as one polyline under the painter's transform: the picture to match.
void paintPlain(QPainter& painter, const Points& points, bool antialiased)
{
    QPen pen(QColor(Qt::blue));
    // A cosmetic pen keeps its width in device pixels whatever the scale of the data transform.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    int start = 0;
    // Running the index up to size() flushes the last run. With a NaN at index 2 of 5, points 0..1
    // are drawn, start moves to 3, and points 3..4 are drawn at the end; a run of a single point
    // draws nothing.
    for (int i = 0; i <= points.size(); ++i) {
        if (i == points.size() || !std::isfinite(points[i].y()) || !std::isfinite(points[i].x())) {
            if (i - start > 1)
                painter.drawPolyline(points.constData() + start, i - start);
            start = i + 1;
        }
    }
}

int inkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255);
    }
    return count;
}

// Pixels whose colour differs by more than tolerance in some channel.
int differingPixels(const QImage& a, const QImage& b, int tolerance)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = qMax(qAbs(qRed(p) - qRed(q)), qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))));
            // With a tolerance of 0, any change in any channel counts.
            count += d > tolerance;
        }
    }
    return count;
}

// Differing pixels that lie inside a band of the reference, away from its edges, where an
// antialiased picture must not change.
int differingInsideBands(const QImage& image, const QImage& reference, int tolerance)
{
    const QRgb full = QColor(Qt::blue).rgb();
    int count = 0;
    // Border pixels are skipped so that the 3 by 3 neighbourhood stays inside the image.
    for (int y = 1; y + 1 < image.height(); ++y) {
        for (int x = 1; x + 1 < image.width(); ++x) {
            bool inside = true;
            for (int dy = -1; dy <= 1 && inside; ++dy) {
                for (int dx = -1; dx <= 1 && inside; ++dx)
                    inside = reference.pixel(x + dx, y + dy) == full;
            }
            if (!inside)
                continue;
            const QRgb p = image.pixel(x, y);
            count += qAbs(qRed(p) - qRed(full)) > tolerance || qAbs(qGreen(p) - qGreen(full)) > tolerance
                || qAbs(qBlue(p) - qBlue(full)) > tolerance;
        }
    }
    return count;
}

} // namespace

class TestVexilCurve : public QObject
{
    Q_OBJECT

private slots:
    void disabledSeriesIsDrawnGray();
    void lineBreaksAtGapsAndNonFinitePoints_data();
    void lineBreaksAtGapsAndNonFinitePoints();
    void reducedDrawingMatchesThePlainPolyline_data();
    void reducedDrawingMatchesThePlainPolyline();
};

void TestVexilCurve::disabledSeriesIsDrawnGray()
{
    VexilDataSeries series;
    QVERIFY(series.setData({{0, 0}, {10, 0}}));
    auto* curve = new VexilCurve;
    curve->setAntialiasing(false);
    series.addStyle(curve);
    const QTransform t = fit(plotArea, 0, 10, -1, 1);
    // The point (5, 0) is the middle of the line: it must be gray while the series is disabled,
    // blue once enabled, and the whole image must be blank when the series is hidden.
    const QPoint middle = (t.map(QPointF(5, 0))).toPoint();

    series.setEnabled(false);
    QImage image = paint(false, t, [&](QPainter& p) { series.draw(&p, t, plotArea); });
    QCOMPARE(QColor(image.pixel(middle)), QColor(Qt::gray));

    series.setEnabled(true);
    image = paint(false, t, [&](QPainter& p) { series.draw(&p, t, plotArea); });
    QCOMPARE(QColor(image.pixel(middle)), QColor(Qt::blue));

    series.setSeriesVisible(false);
    image = paint(false, t, [&](QPainter& p) { series.draw(&p, t, plotArea); });
    QCOMPARE(inkedPixels(image), 0);
}

void TestVexilCurve::lineBreaksAtGapsAndNonFinitePoints_data()
{
    QTest::addColumn<bool>("split");
    QTest::addColumn<Points>("points");
    // bridged tells whether ink is expected at (5, 1), between the halves ending at x 4 and
    // starting at x 6; NaN and infinity break the line with splitting off, and the -9999 row
    // breaks it with splitting on.
    QTest::addColumn<bool>("bridged"); // whether the line crosses x = 5

    QTest::newRow("plain line") << false << Points{{0, 1}, {4, 1}, {6, 1}, {10, 1}} << true;
    QTest::newRow("NaN breaks the line") << false << Points{{0, 1}, {4, 1}, {5, notANumber}, {6, 1}, {10, 1}} << false;
    QTest::newRow("infinity breaks the line")
        << false << Points{{0, 1}, {4, 1}, {5, std::numeric_limits<double>::infinity()}, {6, 1}, {10, 1}} << false;
    QTest::newRow("gap marker breaks the line") << true << Points{{0, 1}, {4, 1}, {5, -9999}, {6, 1}, {10, 1}} << false;
    QTest::newRow("NaN inside a segment") << true << Points{{0, 1}, {4, 1}, {5, notANumber}, {6, 1}, {10, 1}} << false;
}

void TestVexilCurve::lineBreaksAtGapsAndNonFinitePoints()
{
    QFETCH(bool, split);
    QFETCH(Points, points);
    QFETCH(bool, bridged);

    VexilDataSeries series;
    series.setSplitOnGaps(split);
    QVERIFY(series.setData(points));
    auto* curve = new VexilCurve;
    curve->setAntialiasing(false);
    series.addStyle(curve);
    const QTransform t = fit(plotArea, 0, 10, 0, 2);
    for (const bool transposed : {false, true}) {
        const QImage image = paint(transposed, t, [&](QPainter& p) { series.draw(&p, t, plotArea); });
        QTransform base;
        if (transposed)
            base.translate(imageWidth, 0).rotate(90);
        // t is applied first and then the base, giving a data point's device pixel in either
        // layout.
        const QTransform toDevice = t * base;
        QCOMPARE(QColor(image.pixel(toDevice.map(QPointF(2, 1)).toPoint())), QColor(Qt::blue));
        QCOMPARE(QColor(image.pixel(toDevice.map(QPointF(8, 1)).toPoint())), QColor(Qt::blue));
        QCOMPARE(image.pixel(toDevice.map(QPointF(5, 1)).toPoint()) != qRgb(255, 255, 255), bridged);
    }
}

void TestVexilCurve::reducedDrawingMatchesThePlainPolyline_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<double>("zoom"); // visible fraction of the x range

    for (const bool transposed : {false, true}) {
        for (const bool antialiased : {false, true}) {
            const QByteArray name = QByteArray(transposed ? "transposed" : "upright") + (antialiased ? ", antialiased" : "");
            QTest::newRow(name + ", whole range") << transposed << antialiased << true << 1.0;
            QTest::newRow(name + ", zoomed in") << transposed << antialiased << true << 0.0002;
            QTest::newRow(name + ", unsorted x") << transposed << antialiased << false << 1.0;
        }
    }
}

void TestVexilCurve::reducedDrawingMatchesThePlainPolyline()
{
    QFETCH(bool, transposed);
    QFETCH(bool, antialiased);
    QFETCH(bool, ascending);
    QFETCH(double, zoom);

    const int count = ascending ? 200000 : 5000;
    Points points = noisySignal(count, ascending);
    // A NaN and a negative NaN cut the data into three runs, and both pictures must break at them.
    points[count / 3].setY(notANumber);
    points[count / 2 + 1].setY(-notANumber);

    VexilDataSeries series;
    QVERIFY(series.setData(points));
    auto* curve = new VexilCurve;
    curve->setAntialiasing(antialiased);
    series.addStyle(curve);

    // For 200000 points x0 is 80000.5, halfway between sample x values, and zoom 0.0002 shows 40
    // units of x.
    const double x0 = count * 0.4 + 0.5;
    const double x1 = x0 + count * zoom;
    const QTransform t = zoom < 1 ? fit(plotArea, x0, x1, -60, 60) : fit(plotArea, 0, count, -60, 60);
    const QImage reduced = paint(transposed, t, [&](QPainter& p) { series.draw(&p, t, plotArea); });
    // Both pictures use the same transform and clip, so any difference comes from how the series
    // draws its points.
    const QImage plain = paint(transposed, t, [&](QPainter& p) { paintPlain(p, points, antialiased); });

    const int ink = inkedPixels(plain);
    QVERIFY(ink > 200);
    // Antialiased edges may shift by up to 64 in a channel while aliased pixels must match
    // exactly; outside the dense antialiased view, at most 1% of the ink may differ.
    const int differing = differingPixels(reduced, plain, antialiased ? 64 : 0);
    if (antialiased && zoom == 1.0) {
        // Dense bands may differ faintly at their edges; inside them the picture is the same.
        QCOMPARE(differingInsideBands(reduced, plain, 64), 0);
        QVERIFY2(differing <= ink / 10, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(ink)));
    } else {
        QVERIFY2(differing <= ink / 100, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(ink)));
    }
}

QTEST_MAIN(TestVexilCurve)
#include "tst_vexilcurve.moc"
