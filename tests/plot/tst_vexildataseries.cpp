/*
 * Exercises VexilDataSeries with Qt Test. setData and addPoint are checked for gap splitting,
 * extent tracking, capacity trimming and the pointsAdded signal. valueAt is checked for
 * interpolation and bounds, and the style list for ownership, deferred deletion and forwarding
 * style changes as drawingUpdateRequested; VexilTitle must draw nothing and measure zero while its
 * name is empty. Each data-driven slot has a _data method that fills columns with rows, and the
 * test method fetches one row per run; a QSignalSpy only counts emissions made after it is
 * created, so each spy is placed just before the calls it judges.
 */
#include "vexilcurve.h"
#include "vexildataseries.h"
#include "vexiltitle.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using Points = QVector<QPointF>;
using Segments = QVector<Points>;
// Registers Segments with the meta-type system so it can serve as a QTest column type through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(Segments)

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// The y value that breaks a series into segments when splitting on gaps is on, per the rows below;
// with splitting off it is an ordinary y and pulls minY down to -9999.
constexpr double gap = -9999.0;

// Builds count points on the line y = 2x for x from 0 to count - 1, so ramp(11) spans x 0 to 10
// and y 0 to 20 and every interpolated value is exactly 2x.
Points ramp(int count)
{
    Points points;
    for (int i = 0; i < count; ++i)
        points.append(QPointF(i, 2.0 * i));
    return points;
}

} // namespace

class TestVexilDataSeries : public QObject
{
    Q_OBJECT

private slots:
    void setDataSplitsOnGapsAndTakesFinitePointsIntoTheExtent_data();
    void setDataSplitsOnGapsAndTakesFinitePointsIntoTheExtent();
    void setDataOfNothingKeepsTheExtentAndSaysNothing();
    void addPointRefusesXBelowTheMinimum();
    void addPointDropsTheOldestHalfBeyondCapacity();
    void addPointOnHiddenSeriesIsSilent();
    void addPointAcceptsFinitePointsAfterANonFiniteFirstOne();
    void valueAtInterpolatesInsideTheExtent_data();
    void valueAtInterpolatesInsideTheExtent();
    void styleAddedTwiceIsDeletedOnce();
    void removeStyleKeepsAStyleThatIsStillListed();
    void removeStyleOutsideTheListOnlyAnnounces();
    void colorIsTheFirstStylesPenColor();
    void destructorDeletesTheStyles();
    void styleChangesReachTheSeries();
    void emptyTitleTakesNoRoom();
};

void TestVexilDataSeries::setDataSplitsOnGapsAndTakesFinitePointsIntoTheExtent_data()
{
    QTest::addColumn<bool>("split");
    QTest::addColumn<Points>("points");
    QTest::addColumn<Segments>("segments");
    QTest::addColumn<QRectF>("extent"); // minX, minY, maxX - minX, maxY - minY

    // Points x 0 to 3 with finite y 1, 3, 4 give the extent QRectF(0, 1, 3, 3); the gap point is
    // left out of the y range.
    QTest::newRow("gap splits")
        << true << Points{{0, 1}, {1, gap}, {2, 3}, {3, 4}}
        << Segments{{{0, 1}}, {{2, 3}, {3, 4}}} << QRectF(0, 1, 3, 3);
    // Leading, doubled and trailing gaps start no empty segment, and gap points stay out of the
    // extent: x 1 to 4 and y 5 to 6 give QRectF(1, 5, 3, 1).
    QTest::newRow("leading, repeated and trailing gaps make no empty segment")
        << true << Points{{0, gap}, {1, 5}, {2, gap}, {3, gap}, {4, 6}, {5, gap}}
        << Segments{{{1, 5}}, {{4, 6}}} << QRectF(1, 5, 3, 1);
    // Without splitting, segments() is expected to be empty and the gap counts as data, so the
    // extent height is 3 - gap = 10002.
    QTest::newRow("without splitting a gap is an ordinary value")
        << false << Points{{0, 1}, {1, gap}, {2, 3}} << Segments{} << QRectF(0, gap, 2, 3 - gap);
    // A point is left out of the extent when either coordinate is NaN or infinite; only (0, 1) and
    // (4, 2) count here.
    QTest::newRow("NaN and infinite values stay out of the extent")
        << false << Points{{0, 1}, {1, notANumber}, {2, inf}, {inf, 0}, {3, -inf}, {4, 2}}
        << Segments{} << QRectF(0, 1, 4, 1);
    // A NaN y stays inside its segment; only the gap value ends one.
    QTest::newRow("non-finite points are kept in segments")
        << true << Points{{0, 1}, {1, notANumber}, {2, gap}, {3, 2}}
        << Segments{{{0, 1}, {1, notANumber}}, {{3, 2}}} << QRectF(0, 1, 3, 1);
}

void TestVexilDataSeries::setDataSplitsOnGapsAndTakesFinitePointsIntoTheExtent()
{
    QFETCH(bool, split);
    QFETCH(Points, points);
    QFETCH(Segments, segments);
    QFETCH(QRectF, extent);

    VexilDataSeries series;
    series.setSplitOnGaps(split);
    QSignalSpy added(&series, &VexilDataSeries::pointsAdded);
    QVERIFY(series.setData(points));
    QCOMPARE(added.count(), 1);
    QCOMPARE(series.pointCount(), points.size());

    QCOMPARE(series.segments().size(), segments.size());
    for (int s = 0; s < segments.size(); ++s) {
        QCOMPARE(series.segments().at(s).size(), segments.at(s).size());
        for (int i = 0; i < segments.at(s).size(); ++i) {
            const QPointF a = series.segments().at(s).at(i);
            const QPointF b = segments.at(s).at(i);
            QCOMPARE(a.x(), b.x());
            // NaN never compares equal to itself, so NaN y values are matched with isnan on both
            // sides.
            QVERIFY(a.y() == b.y() || (std::isnan(a.y()) && std::isnan(b.y())));
        }
    }
    QCOMPARE(series.minX(), extent.x());
    QCOMPARE(series.minY(), extent.y());
    QCOMPARE(series.maxX(), extent.x() + extent.width());
    QCOMPARE(series.maxY(), extent.y() + extent.height());
}

void TestVexilDataSeries::setDataOfNothingKeepsTheExtentAndSaysNothing()
{
    VexilDataSeries series;
    series.setSplitOnGaps(true);
    QVERIFY(series.setData({{1, 2}, {3, gap}, {5, 6}}));
    // The spy is created after the first setData so that only emissions from the empty call are
    // counted.
    QSignalSpy added(&series, &VexilDataSeries::pointsAdded);

    // An empty setData returns false and clears points and segments, yet keeps the old extent
    // (minX 1, maxY 6) and emits nothing.
    QVERIFY(!series.setData({}));
    QCOMPARE(series.pointCount(), 0);
    QVERIFY(series.segments().isEmpty());
    QCOMPARE(series.minX(), 1.0);
    QCOMPARE(series.maxY(), 6.0);
    QCOMPARE(added.count(), 0);
}

void TestVexilDataSeries::addPointRefusesXBelowTheMinimum()
{
    VexilDataSeries series;
    QVERIFY(series.addPoint({5, 1}));
    // An x equal to the current minimum is accepted; 4.9 and a NaN x are refused and leave the y
    // extent at 1 to 2.
    QVERIFY(series.addPoint({5, 2}));
    QVERIFY(!series.addPoint({4.9, 3}));
    QVERIFY(!series.addPoint({notANumber, 3}));
    QCOMPARE(series.pointCount(), 2);
    QCOMPARE(series.minY(), 1.0);
    QCOMPARE(series.maxY(), 2.0);
}

void TestVexilDataSeries::addPointDropsTheOldestHalfBeyondCapacity()
{
    VexilDataSeries series;
    // 10001 points fit; adding the 10002nd trims the oldest 5000, leaving 5002 points from x 5000
    // to 10001.
    for (int i = 0; i < 10001; ++i)
        QVERIFY(series.addPoint(QPointF(i, i)));
    QCOMPARE(series.pointCount(), 10001);
    QVERIFY(series.addPoint({10001, 0}));
    QCOMPARE(series.pointCount(), 5002);
    QCOMPARE(series.pointAt(0).x(), 5000.0);
    QCOMPARE(series.lastPoint().x(), 10001.0);
    QCOMPARE(series.minX(), 0.0); // the extent keeps covering the dropped points
}

void TestVexilDataSeries::addPointOnHiddenSeriesIsSilent()
{
    VexilDataSeries series;
    series.setSeriesVisible(false);
    QSignalSpy added(&series, &VexilDataSeries::pointsAdded);
    QVERIFY(series.addPoint({1, 1}));
    // A hidden series emits nothing from addPoint, but setData still emits once.
    QCOMPARE(added.count(), 0);
    QVERIFY(series.setData({{1, 1}, {2, 2}}));
    QCOMPARE(added.count(), 1);
}

void TestVexilDataSeries::addPointAcceptsFinitePointsAfterANonFiniteFirstOne()
{
    VexilDataSeries series;
    // A first point with NaN x is accepted without setting a minimum; the first finite point (3,
    // 4) then sets minX to 3, so x 2 is refused.
    QVERIFY(series.addPoint({notANumber, 1}));
    QVERIFY(series.addPoint({3, 4}));
    QCOMPARE(series.minX(), 3.0);
    QVERIFY(!series.addPoint({2, 4}));
}

void TestVexilDataSeries::valueAtInterpolatesInsideTheExtent_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("y");

    const Points even = ramp(11);
    QTest::newRow("at the minimum") << even << 0.0 << true << 0.0;
    QTest::newRow("at the maximum") << even << 10.0 << true << 20.0;
    QTest::newRow("on a point") << even << 7.0 << true << 14.0;
    QTest::newRow("halfway") << even << 3.5 << true << 7.0;
    // -1e-9 and 10.000001 lie just outside x 0 to 10, so found is false and the value returned is
    // 0.
    QTest::newRow("just below") << even << -1e-9 << false << 0.0;
    QTest::newRow("just above") << even << 10.000001 << false << 0.0;
    QTest::newRow("NaN") << even << notANumber << false << 0.0;
    QTest::newRow("one point") << Points{{4, 3}} << 4.0 << true << 3.0;
    const Points uneven{{0, 0}, {0.1, 1}, {0.2, 2}, {0.3, 3}, {9, 10}, {10, 0}};
    // x 8 falls between (0.3, 3) and (9, 10): 3 + 7 * (8 - 0.3) / (9 - 0.3), far from where even
    // spacing would place it.
    QTest::newRow("walks up from a low guess") << uneven << 8.0 << true << 3.0 + 7.0 * 7.7 / 8.7;
    // x 4.5 falls between (0, 0) and (9, 9), so y is 4.5.
    QTest::newRow("walks down from a high guess") << Points{{0, 0}, {9, 9}, {9.5, 5}, {10, 10}} << 4.5 << true << 4.5;
    // With x in the order 5, 0, 10 the expected 1.7 is the line from (0, 1) to (10, 2) at x 7,
    // that is 1 + 0.7.
    QTest::newRow("stops at the ends of unsorted data") << Points{{5, 0}, {0, 1}, {10, 2}} << 7.0 << true << 1.7;
}

void TestVexilDataSeries::valueAtInterpolatesInsideTheExtent()
{
    QFETCH(Points, points);
    QFETCH(double, x);
    QFETCH(bool, ok);
    QFETCH(double, y);

    VexilDataSeries series;
    QVERIFY(series.setData(points));
    // found starts as the opposite of the expected flag, so the comparison proves valueAt wrote
    // it.
    bool found = !ok;
    const double value = series.valueAt(x, &found);
    QCOMPARE(found, ok);
    QVERIFY2(std::fabs(value - y) < 1e-12, qPrintable(QString::number(value, 'g', 17)));
    // The overload without a flag must return the same value.
    QCOMPARE(series.valueAt(x), value);
}

void TestVexilDataSeries::styleAddedTwiceIsDeletedOnce()
{
    VexilDataSeries series;
    QPointer<VexilCurve> curve = new VexilCurve;
    series.addStyle(curve);
    series.addStyle(curve);
    // The same curve added twice counts as two styles.
    QCOMPARE(series.styleCount(), 2);
    series.clearStyles(); // a double delete would trip the address sanitizer
    // QPointer becomes null on deletion, so this shows clearStyles deleted the curve.
    QVERIFY(curve.isNull());
    QCOMPARE(series.styleCount(), 0);
}

void TestVexilDataSeries::removeStyleKeepsAStyleThatIsStillListed()
{
    VexilDataSeries series;
    QPointer<VexilCurve> curve = new VexilCurve;
    series.addStyle(curve);
    series.addStyle(curve);
    series.removeStyle(0);
    // removeStyle defers deletion, so posted DeferredDelete events are flushed first; the curve
    // must survive while it is still listed once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!curve.isNull());
    QCOMPARE(series.style(0), curve.data());

    QSignalSpy update(&series, &VexilDataSeries::drawingUpdateRequested);
    curve->setPenColor(Qt::red);
    // The remaining listing still forwards a pen change as exactly one drawingUpdateRequested.
    QCOMPARE(update.count(), 1);

    series.removeStyle(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(curve.isNull());
}

void TestVexilDataSeries::removeStyleOutsideTheListOnlyAnnounces()
{
    VexilDataSeries series;
    series.addStyle(new VexilCurve);
    QSignalSpy update(&series, &VexilDataSeries::drawingUpdateRequested);
    series.removeStyle(5);
    series.removeStyle(-1);
    // Indices 5 and -1 remove nothing, yet each call still emits drawingUpdateRequested; style(5)
    // returns null.
    QCOMPARE(update.count(), 2);
    QCOMPARE(series.styleCount(), 1);
    QVERIFY(series.style(5) == nullptr);
}

void TestVexilDataSeries::colorIsTheFirstStylesPenColor()
{
    VexilDataSeries series;
    // With no styles the colour is black.
    QCOMPARE(series.color(), QColor(Qt::black));
    auto* curve = new VexilCurve;
    curve->setPen(QPen(QColor(Qt::yellow)), true);
    series.addStyle(curve);
    series.addStyle(new VexilCurve);
    QCOMPARE(series.color(), QColor(Qt::yellow));
    // A default curve's pen is blue, so the yellow result comes from the first style and not the
    // second.
    QCOMPARE(VexilCurve().penColor(), QColor(Qt::blue));
}

void TestVexilDataSeries::destructorDeletesTheStyles()
{
    auto* series = new VexilDataSeries;
    QPointer<VexilCurve> owned = new VexilCurve;
    // The application also makes the curve a child of its series.
    QPointer<VexilCurve> child = new VexilCurve(series);
    series->addStyle(owned);
    series->addStyle(child);
    // Deleting the series must delete both listed curves, including the one that is also its
    // QObject child.
    delete series;
    QVERIFY(owned.isNull());
    QVERIFY(child.isNull());
}

void TestVexilDataSeries::styleChangesReachTheSeries()
{
    VexilDataSeries series;
    auto* curve = new VexilCurve;
    series.addStyle(curve);
    QSignalSpy update(&series, &VexilDataSeries::drawingUpdateRequested);
    curve->setAntialiasing(false);
    curve->setBrush(QBrush(Qt::red, Qt::Dense4Pattern), true);
    QCOMPARE(update.count(), 2);
    // The brush read back has SolidPattern, not the Dense4Pattern passed in, and the two setters
    // gave two update requests.
    QCOMPARE(curve->brush().style(), Qt::SolidPattern);
    QVERIFY(!curve->antialiasing());
}

void TestVexilDataSeries::emptyTitleTakesNoRoom()
{
    VexilTitle title;
    QCOMPARE(title.height(), 0.0);
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        title.draw(&painter, QTransform(), QRectF(10, 50, 180, 40));
    }
    // Every pixel must still be white after an unnamed title draws.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
    }

    // Once named, the title reports a positive height and width.
    title.setName(QStringLiteral("Trace 1"));
    QVERIFY(title.height() > 0.0);
    QVERIFY(title.width() > 0.0);
}

QTEST_MAIN(TestVexilDataSeries)
#include "tst_vexildataseries.moc"
