// project
#include "vexilrendererfixture.h"
#include "vexilverticalaxis.h"

// Qt
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// std
#include <cmath>
#include <limits>

using R = VexilDataSeriesRenderer;

namespace {

// Data rect (0, 0, 10, 5) on the plot rect (10, 10, 200, 100): (x, y) lands on (10 + 20x, 110 - 20y).
const QVector<QPointF> kPoints{{0, 0}, {2, 5}, {4, 1}, {6, 3}, {8, 2}, {10, 4}};

// Relative tolerance once |b| exceeds 1, absolute below it. For example, near(1000, 1000.0000005)
// passes because the 5e-7 gap is under 1e-9 × 1000.0000005 ≈ 1e-6.
bool near(double a, double b, double tolerance = 1e-9)
{
    return std::abs(a - b) <= tolerance * std::max(1.0, std::abs(b));
}

// Component-wise comparison with the default tolerance, so a tiny floating error in either
// coordinate still passes.
bool near(const QPointF& a, const QPointF& b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y());
}

// Compares origin and size rather than corners, so a rect that is only shifted fails on x or y
// even when its width and height match.
bool near(const QRectF& a, const QRectF& b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width())
        && near(a.height(), b.height());
}

// Formats a rect for QVERIFY2 failure messages, because QRectF has no string conversion of its
// own.
QString show(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Maps the plot rect back through the inverse data transform, giving the data-space window
// currently on screen. mapRect returns the normalised bounding box, so the y flip does not give a
// negative height; at the fitted view this yields (0, 0, 10, 5).
QRectF visibleWindow(const VexilDataSeriesRenderer& renderer)
{
    return renderer.dataTransform().inverted().mapRect(renderer.plotRect());
}

// Builds ten points at x = 0 to 9 with one y, so the extent is 9 wide and 0 high; this exercises
// the zero-height rules of the range calculation.
QVector<QPointF> constantTrace(double y)
{
    QVector<QPointF> points;
    for (int x = 0; x <= 9; ++x)
        points.append(QPointF(x, y));
    return points;
}

} // namespace

// Qt Test runs every private slot as a test; each slot ending in _data supplies the rows that
// QFETCH reads in the slot of the same name without the suffix.
class TestVexilRendererLayout : public QObject
{
    Q_OBJECT

private slots:
    void fitMapsDataRectOntoPlotRect();
    void dataRectFollowsExtentsAndFlags_data();
    void dataRectFollowsExtentsAndFlags();
    void plotRectKeepsMinimumSizeTitleBandAndReferencePadding_data();
    void plotRectKeepsMinimumSizeTitleBandAndReferencePadding();
    void plotRectLeavesRoomForAxesAndTitles_data();
    void plotRectLeavesRoomForAxesAndTitles();
    void relayoutKeepsTheVisibleWindow();
    void zoomKeepsDataPointUnderCursor_data();
    void zoomKeepsDataPointUnderCursor();
    void zoomOutStopsAtWholeDataRect();
    void panMovesContentAndStopsAtDataEdges();
    void navigationWithoutUsableDataRectKeepsTransformFinite_data();
    void navigationWithoutUsableDataRectKeepsTransformFinite();
    void unusableZoomOrFitIsRefused_data();
    void unusableZoomOrFitIsRefused();
    void transposedFlagSwapsStoredSizeOnce();
    void transposedPlotAreaIsTestedInWidgetCoordinates();
    void multiBitFlagChangesActLikeSingleBits_data();
    void multiBitFlagChangesActLikeSingleBits();
    void clearDataSeriesReleasesSeriesWithoutRepaint();
    void removeDataSeriesRemovesEveryOccurrence();
    void followModeKeepsViewWidthAtNewestData();
    void replacingVerticalAxisWithItselfChangesNothing();
    void replacingVerticalAxisHandsOverFormatterAndLayout();
    void screenRectsOutsidePlotAreaAreIgnored();
    void dataViewRectReplacesDataRect();
};

// The plot rect is 200 × 100 pixels for a 10 × 5 data rect, so both axes scale by 20 px per unit
// and y is flipped; screen (110, 60) therefore maps to data x = (110 − 10) / 20 = 5 and y = (110 −
// 60) / 20 = 2.5.
void TestVexilRendererLayout::fitMapsDataRectOntoPlotRect()
{
    RendererFixture f;
    f.addSeries(kPoints);
    const R& r = f.renderer;

    QCOMPARE(r.plotRect(), QRectF(10, 10, 200, 100));
    QCOMPARE(r.dataRect(), QRectF(0, 0, 10, 5));
    QVERIFY(near(r.dataTransform().map(QPointF(0, 0)), QPointF(10, 110)));
    QVERIFY(near(r.dataTransform().map(QPointF(10, 5)), QPointF(210, 10)));
    QVERIFY(near(r.mapScreenToData(QPointF(110, 60)), QPointF(5, 2.5)));
    QVERIFY(r.isAtFittedScaleX());
    QVERIFY(r.isAtFittedScaleY());
    // Containment includes the edges: the far corner (10, 5) counts as inside, while x = 10.1 is
    // past the right edge.
    QVERIFY(r.dataRectContains(QPointF(10, 5)));
    QVERIFY(!r.dataRectContains(QPointF(10.1, 0)));

    // A relayout must announce the plot rect's left edge (10) exactly once as the reference
    // padding, and it must ask for at least one repaint.
    QSignalSpy padding(&f.renderer, &R::referenceLeftPaddingUpdated);
    QSignalSpy repaint(&f.renderer, &R::repaintNeeded);
    f.renderer.setupRenderingLayout(220, 120);
    QCOMPARE(padding.count(), 1);
    QCOMPARE(padding.at(0).at(0).toDouble(), 10.0);
    QVERIFY(repaint.count() >= 1);
}

// The expected rects follow the range rules. A zero-height trace at y = 3 is padded by a quarter
// of |y|, so 3 ± 0.75 gives 2.25 to 3.75. At y = 0 the padding is 10 on each side. A height of 1
// gains a tenth on each side, so −1.1 to 0.1. Unpadded zero extents become 10 wide or 10 tall from
// the minimum. The symmetric flag spans ±max|y|.
void TestVexilRendererLayout::dataRectFollowsExtentsAndFlags_data()
{
    QTest::addColumn<QVector<QVector<QPointF>>>("series");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QRectF>("expected");

    // Flags are stored as int so that rows can carry 0, which makes the test skip setFlag
    // entirely.
    const int pad = R::PadYRange;
    QTest::newRow("flat 3 padded by a quarter") << QVector<QVector<QPointF>>{constantTrace(3)} << pad
                                               << QRectF(0, 2.25, 9, 1.5);
    QTest::newRow("flat 0 padded by 10") << QVector<QVector<QPointF>>{constantTrace(0)} << pad
                                         << QRectF(0, -10, 9, 20);
    QTest::newRow("-1 to 0 padded by a tenth")
        << QVector<QVector<QPointF>>{{{0, -1}, {9, 0}}} << pad << QRectF(0, -1.1, 9, 1.2);
    QTest::newRow("flat 3 unpadded gets height 10")
        << QVector<QVector<QPointF>>{constantTrace(3)} << 0 << QRectF(0, 3, 9, 10);
    QTest::newRow("single point gets width 10")
        << QVector<QVector<QPointF>>{{{4, 3}}} << 0 << QRectF(4, 3, 10, 10);
    QTest::newRow("symmetric about zero from -100")
        << QVector<QVector<QPointF>>{{{0, -100}, {9, 50}}} << int(R::SymmetricYRange)
        << QRectF(0, -100, 9, 200);
    QTest::newRow("symmetric about zero from 20 to 50")
        << QVector<QVector<QPointF>>{{{0, 20}, {9, 50}}} << int(R::SymmetricYRange)
        << QRectF(0, -50, 9, 100);
    QTest::newRow("union of two series")
        << QVector<QVector<QPointF>>{{{0, 0}, {2, 1}}, {{5, -1}, {6, 4}}} << 0 << QRectF(0, -1, 6, 5);
    QTest::newRow("empty series only is an empty rect")
        << QVector<QVector<QPointF>>{{}, {}} << 0 << QRectF(0, 0, 0, 0);
    QTest::newRow("empty series beside data is skipped")
        << QVector<QVector<QPointF>>{{}, {{1, 1}, {3, 2}}} << 0 << QRectF(1, 1, 2, 1);
}

void TestVexilRendererLayout::dataRectFollowsExtentsAndFlags()
{
    QFETCH(QVector<QVector<QPointF>>, series);
    QFETCH(int, flags);
    QFETCH(QRectF, expected);

    RendererFixture f;
    // Flags are set before the series are added so that the range calculation already sees them;
    // calculateRanges is then called explicitly as well.
    if (flags)
        f.renderer.setFlag(R::RendererFlag(flags), true);
    for (const QVector<QPointF>& points : series)
        f.addSeries(points);
    f.renderer.calculateRanges();

    QVERIFY2(near(f.renderer.dataRect(), expected), qPrintable(show(f.renderer.dataRect())));
    // Even degenerate extents, such as a single point or zero height, must leave a transform that
    // is finite and can be inverted.
    QVERIFY(isFiniteAndInvertible(f.renderer.dataTransform()));
}

// Covers three cases. A 3 × 3 layout still yields a 5 × 5 plot rect at the 10 px margin. A
// reference padding of 80 moves the left edge to 80 while the right edge stays at 210, leaving a
// width of 130. The title row's expected rect is replaced in the test.
void TestVexilRendererLayout::plotRectKeepsMinimumSizeTitleBandAndReferencePadding_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("referencePadding");
    QTest::addColumn<bool>("title");
    QTest::addColumn<QRectF>("expected"); // y -1 stands for "below the title band"

    QTest::newRow("tiny layout") << QSizeF(3, 3) << 0.0 << false << QRectF(10, 10, 5, 5);
    QTest::newRow("reference padding") << QSizeF(220, 120) << 80.0 << false << QRectF(80, 10, 130, 100);
    QTest::newRow("title band") << QSizeF(220, 120) << 0.0 << true << QRectF(10, -1, 200, 0);
}

void TestVexilRendererLayout::plotRectKeepsMinimumSizeTitleBandAndReferencePadding()
{
    QFETCH(QSizeF, size);
    QFETCH(double, referencePadding);
    QFETCH(bool, title);
    QFETCH(QRectF, expected);

    RendererFixture f;
    f.renderer.onReferenceLeftPaddingUpdated(referencePadding);
    f.renderer.setFlag(R::DrawTitle, title);
    f.renderer.setupRenderingLayout(size.width(), size.height());
    if (title) {
        // The title band takes twice the title's height above the 10 px margin; the plot rect then
        // keeps its bottom at 110, so its height is 120 − 10 − top.
        const double top = 2 * f.renderer.title()->height() + 10;
        QVERIFY(top > 10);
        expected = QRectF(10, top, 200, 120 - 10 - top);
    }
    QCOMPARE(f.renderer.plotRect(), expected);
}

// Each case runs both upright and transposed. The widest labels are the tick texts that the plot
// rect must leave room for, and they match the extreme coordinates of the data corner.
void TestVexilRendererLayout::plotRectLeavesRoomForAxesAndTitles_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<bool>("titles");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("dataCorner"); // the data rect runs from (0, 0) to here
    QTest::addColumn<QString>("widestXLabel");
    QTest::addColumn<QString>("widestYLabel");

    for (bool transposed : {false, true}) {
        const QByteArray frame = transposed ? "transposed: " : "upright: ";
        QTest::newRow(frame + "titles, narrow labels") << transposed << true << QSizeF(400, 300)
                                                       << QPointF(9, 10) << "9" << "10";
        QTest::newRow(frame + "titles, wide labels") << transposed << true << QSizeF(640, 480)
                                                     << QPointF(123456, -100000) << "123456" << "-100000";
        QTest::newRow(frame + "no titles") << transposed << false << QSizeF(300, 400)
                                           << QPointF(2000, 75) << "2000" << "75";
    }
}

void TestVexilRendererLayout::plotRectLeavesRoomForAxesAndTitles()
{
    QFETCH(bool, transposed);
    QFETCH(bool, titles);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, dataCorner);
    QFETCH(QString, widestXLabel);
    QFETCH(QString, widestYLabel);

    RendererFixture f;
    R& r = f.renderer;
    // Both axis flags are combined in a single setFlag call, so the combined flag value must turn
    // on both axes.
    r.setFlag(R::DrawHorizontalAxis | R::DrawVerticalAxis, true);
    r.setFlag(R::DrawTitle, titles);
    r.setFlag(R::Transposed, transposed);
    VexilAbstractAxis* xAxis = r.horizontalAxis();
    VexilAbstractAxis* yAxis = r.verticalAxis();
    xAxis->setFlag(VexilAbstractAxis::ShowTitle, titles);
    yAxis->setFlag(VexilAbstractAxis::ShowTitle, titles);
    // The series runs from the origin to the corner, so the axis ranges and their widest labels
    // come from those two points; for example, −100000 gives the y axis a negative range.
    f.addSeries({{0, 0}, dataCorner});
    r.setupRenderingLayout(size.width(), size.height());

    // The fixture's expectedPlotRect builds the reference rect from the same size, title setting
    // and widest label strings, independently of the renderer.
    const QRectF expected = expectedPlotRect(r, size, titles, widestXLabel, widestYLabel);
    QVERIFY2(near(r.plotRect(), expected), qPrintable(show(r.plotRect()) + " for " + show(expected)));
}

void TestVexilRendererLayout::relayoutKeepsTheVisibleWindow()
{
    RendererFixture f;
    f.addSeries(kPoints);
    // A 2× zoom about data (5, 2.5) halves the window to 5 × 2.5 around that point, giving (2.5,
    // 1.25, 5, 2.5).
    f.renderer.zoom(2, 2, QPointF(110, 60), true);
    const QRectF before = visibleWindow(f.renderer);
    QVERIFY(near(before, QRectF(2.5, 1.25, 5, 2.5)));

    // Doubling the layout doubles the plot rect to 400 × 200. The same data window must then stay
    // visible, which means the scale rises to 80 px per unit instead of the view widening.
    f.renderer.setupRenderingLayout(420, 220);
    QCOMPARE(f.renderer.plotRect(), QRectF(10, 10, 400, 200));
    QVERIFY(near(visibleWindow(f.renderer), before));
}

void TestVexilRendererLayout::zoomKeepsDataPointUnderCursor_data()
{
    QTest::addColumn<double>("zoomX");
    QTest::addColumn<double>("zoomY");
    QTest::addColumn<QPointF>("cursor");

    // 1.12 is the factor used for a single wheel step; the other rows zoom one axis only or each
    // axis differently, with the cursor away from the centre.
    QTest::newRow("wheel step at the centre") << 1.12 << 1.12 << QPointF(110, 60);
    QTest::newRow("x only near the left") << 2.0 << 1.0 << QPointF(30, 40);
    QTest::newRow("uneven near the bottom right") << 1.5 << 3.0 << QPointF(200, 105);
}

// The scale starts at m11 = 20 and m22 = −20, with y negative because the axis is flipped, and
// each zoom multiplies it by its factor. The translation is then chosen so that the cursor keeps
// its data point. For example, a 2× x zoom at screen x 30, which is data x 1, gives m11 = 40 and a
// translation of 30 − 40 × 1 = −10.
void TestVexilRendererLayout::zoomKeepsDataPointUnderCursor()
{
    QFETCH(double, zoomX);
    QFETCH(double, zoomY);
    QFETCH(QPointF, cursor);

    RendererFixture f;
    f.addSeries(kPoints);
    const QPointF anchor = f.renderer.mapScreenToData(cursor);
    QSignalSpy repaint(&f.renderer, &R::repaintNeeded);
    f.renderer.zoom(zoomX, zoomY, cursor, true);

    // Each zoom call must emit exactly one repaint.
    QCOMPARE(repaint.count(), 1);
    QVERIFY(near(f.renderer.mapScreenToData(cursor), anchor));
    QVERIFY(near(f.renderer.dataTransform().m11(), 20 * zoomX));
    QVERIFY(near(f.renderer.dataTransform().m22(), -20 * zoomY));
}

void TestVexilRendererLayout::zoomOutStopsAtWholeDataRect()
{
    RendererFixture f;
    f.addSeries(kPoints);
    // Zooming out from the fitted view is clamped, so the scale stays fitted and the window stays
    // the whole data rect.
    f.renderer.zoom(1 / 1.12, 1 / 1.12, QPointF(50, 30), true);
    QVERIFY(f.renderer.isAtFittedScaleX());
    QVERIFY(f.renderer.isAtFittedScaleY());
    QVERIFY(near(visibleWindow(f.renderer), QRectF(0, 0, 10, 5)));

    f.renderer.zoom(4, 4, QPointF(50, 30), true);
    QVERIFY(!f.renderer.isAtFittedScaleX());
    // A 4× zoom followed by a 0.1× zoom nets 0.4×, which is below fitted. It snaps back to the
    // full data rect rather than staying off-centre around the cursor at (200, 100).
    f.renderer.zoom(0.1, 0.1, QPointF(200, 100), true);
    QVERIFY(f.renderer.isAtFittedScaleX());
    QVERIFY(f.renderer.isAtFittedScaleY());
    QVERIFY(near(visibleWindow(f.renderer), QRectF(0, 0, 10, 5)));
}

void TestVexilRendererLayout::panMovesContentAndStopsAtDataEdges()
{
    RendererFixture f;
    f.addSeries(kPoints);
    // At the fitted scale the whole data rect is already visible, so a pan has nowhere to go and
    // is clamped away.
    f.renderer.pan(30, 20);
    QVERIFY(near(visibleWindow(f.renderer), QRectF(0, 0, 10, 5))); // the outermost zoom does not pan

    f.renderer.zoom(2, 2, QPointF(110, 60), true);
    f.renderer.pan(30, 0); // content right by 30 px = 0.75 data units at 40 px per unit
    QVERIFY(near(visibleWindow(f.renderer), QRectF(1.75, 1.25, 5, 2.5)));

    // Large pans stop at the data edges in each direction. A positive dy moves the content down,
    // which moves the data window towards larger y, so the top of the data (y = 5) ends up as the
    // window's bottom(). The width stays 5 because panning never changes the scale.
    f.renderer.pan(1000, 0);
    QVERIFY(near(visibleWindow(f.renderer).x(), 0));
    f.renderer.pan(-1000, 0);
    QVERIFY(near(visibleWindow(f.renderer).right(), 10));
    f.renderer.pan(0, 1000);
    QVERIFY(near(visibleWindow(f.renderer).bottom(), 5));
    QVERIFY(near(visibleWindow(f.renderer).width(), 5));

    // With CapY cleared, the vertical pan is no longer clamped: 40 px at 40 px per unit moves the
    // window one unit past the data top, to y = 6.
    f.renderer.setFlag(R::CapY, false);
    f.renderer.pan(0, 40);
    QVERIFY(near(visibleWindow(f.renderer).bottom(), 6)); // free to leave the data vertically
}

void TestVexilRendererLayout::navigationWithoutUsableDataRectKeepsTransformFinite_data()
{
    QTest::addColumn<QVector<QVector<QPointF>>>("series");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("navigable");

    // With no series, or only empty ones, there is nothing to navigate. A single point or a
    // zero-height trace is widened by the range rules and can still be navigated.
    QTest::newRow("no series") << QVector<QVector<QPointF>>{} << 0 << false;
    QTest::newRow("empty series only") << QVector<QVector<QPointF>>{{}} << 0 << false;
    QTest::newRow("single point") << QVector<QVector<QPointF>>{{{4, 3}}} << 0 << true;
    QTest::newRow("constant trace") << QVector<QVector<QPointF>>{constantTrace(3)} << 0 << true;
    QTest::newRow("constant zero trace padded")
        << QVector<QVector<QPointF>>{constantTrace(0)} << int(R::PadYRange | R::AutoFitData) << true;
}

void TestVexilRendererLayout::navigationWithoutUsableDataRectKeepsTransformFinite()
{
    QFETCH(QVector<QVector<QPointF>>, series);
    QFETCH(int, flags);
    QFETCH(bool, navigable);

    RendererFixture f;
    if (flags)
        f.renderer.setFlag(R::RendererFlag(flags), true);
    for (const QVector<QPointF>& points : series)
        f.addSeries(points);
    R& r = f.renderer;
    QVERIFY(isFiniteAndInvertible(r.dataTransform()));
    if (navigable) {
        // The data is shown: every point lies in the plot area.
        const QRectF area = r.plotRect().adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
        for (const QPointF& p : series.first())
            QVERIFY(area.contains(r.dataTransform().map(p)));
    }

    // Each zoom and pan step must keep the transform finite. Without usable data, the whole
    // sequence must leave the transform untouched and emit no repaint.
    const QTransform before = r.dataTransform();
    QSignalSpy repaint(&r, &R::repaintNeeded);
    r.zoom(1.12, 1.12, QPointF(110, 60), true);
    QVERIFY(isFiniteAndInvertible(r.dataTransform()));
    r.zoom(1 / 1.12, 1 / 1.12, QPointF(110, 60), true);
    QVERIFY(isFiniteAndInvertible(r.dataTransform()));
    r.zoom(1 / 1.12, 1 / 1.12, QPointF(110, 60), false);
    QVERIFY(isFiniteAndInvertible(r.dataTransform()));
    r.pan(30, -30);
    QVERIFY(isFiniteAndInvertible(r.dataTransform()));
    if (!navigable) {
        QCOMPARE(r.dataTransform(), before);
        QCOMPARE(repaint.count(), 0);
    }
    // Fitting, resetting and a new layout must also cope with the unusable data rect without
    // producing a degenerate transform.
    r.fitDataToScreen();
    r.reset();
    r.setupRenderingLayout(300, 200);
    QVERIFY(isFiniteAndInvertible(r.dataTransform()));
}

void TestVexilRendererLayout::unusableZoomOrFitIsRefused_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("zoomX");
    QTest::addColumn<double>("zoomY");
    QTest::addColumn<QRectF>("fitRect");

    // Each row pairs exactly one unusable zoom factor (zero, NaN or infinite) with an unusable fit
    // rect (zero width, zero height, infinite width or NaN origin).
    QTest::newRow("zero factor, zero-width rect") << 0.0 << 1.0 << QRectF(2, 1, 0, 3);
    QTest::newRow("NaN factor, zero-height rect") << nan << 1.0 << QRectF(2, 1, 3, 0);
    QTest::newRow("infinite factor, infinite rect") << 1.0 << inf << QRectF(2, 1, inf, 3);
    QTest::newRow("NaN factor, NaN rect") << 1.0 << nan << QRectF(nan, 1, 3, 3);
}

void TestVexilRendererLayout::unusableZoomOrFitIsRefused()
{
    QFETCH(double, zoomX);
    QFETCH(double, zoomY);
    QFETCH(QRectF, fitRect);

    RendererFixture f;
    f.addSeries(kPoints);
    const QTransform before = f.renderer.dataTransform();
    QSignalSpy repaint(&f.renderer, &R::repaintNeeded);

    // Both calls must be refused outright: the transform is compared exactly, not with tolerance,
    // and no repaint may be emitted.
    f.renderer.zoom(zoomX, zoomY, QPointF(110, 60), false);
    f.renderer.fitDataRect(fitRect);
    QCOMPARE(f.renderer.dataTransform(), before);
    QCOMPARE(repaint.count(), 0);
}

void TestVexilRendererLayout::transposedFlagSwapsStoredSizeOnce()
{
    RendererFixture f;
    f.addSeries(kPoints);
    R& r = f.renderer;

    // Clearing a flag that is already clear leaves the 200 × 100 plot rect and the axis flags as
    // they were.
    r.setFlag(R::Transposed, false);
    QCOMPARE(r.plotRect(), QRectF(10, 10, 200, 100));
    QVERIFY(!r.verticalAxis()->testFlag(VexilAbstractAxis::Transposed));

    // Setting the flag twice must swap the stored size only once; a second swap would return the
    // plot rect to 200 × 100 while the renderer still reported itself transposed.
    r.setFlag(R::Transposed, true);
    r.setFlag(R::Transposed, true);
    QVERIFY(r.isTransposed());
    QCOMPARE(r.plotRect(), QRectF(10, 10, 100, 200));
    QVERIFY(r.horizontalAxis()->testFlag(VexilAbstractAxis::Transposed));
    QVERIFY(r.verticalAxis()->testFlag(VexilAbstractAxis::Transposed));
    // The view is kept across the swap.
    QVERIFY(near(visibleWindow(r), QRectF(0, 0, 10, 5)));

    r.setFlag(R::Transposed, false);
    QCOMPARE(r.plotRect(), QRectF(10, 10, 200, 100));
    QVERIFY(!r.horizontalAxis()->testFlag(VexilAbstractAxis::Transposed));
}

void TestVexilRendererLayout::transposedPlotAreaIsTestedInWidgetCoordinates()
{
    // A 120 x 220 widget lays out as 220 x 120; the plot rect (10, 10, 200, 100) in layout
    // coordinates covers widget x 10 to 110 and y 10 to 210.
    RendererFixture f(QSizeF(120, 220));
    f.renderer.setFlag(R::Transposed, true);
    f.addSeries(kPoints);
    QCOMPARE(f.renderer.plotRect(), QRectF(10, 10, 200, 100));

    // (105, 200) and (15, 15) lie inside the widget-space area of x 10 to 110 and y 10 to 210.
    // (115, 100) is past x 110, and (60, 215) is below y 210.
    QVERIFY(f.renderer.isInsidePlotArea(QPointF(105, 200)));
    QVERIFY(f.renderer.isInsidePlotArea(QPointF(15, 15)));
    QVERIFY(!f.renderer.isInsidePlotArea(QPointF(115, 100)));
    QVERIFY(!f.renderer.isInsidePlotArea(QPointF(60, 215)));
    QVERIFY(!f.renderer.isInsidePlotArea(QPointF(200, 60))); // inside only in layout coordinates
}

// Each flag is set together with unrelated bits (CapY, Antialiasing) in one setFlag call. The
// result must match setting that flag alone, so the flag's handling must still run when other bits
// come with it.
void TestVexilRendererLayout::multiBitFlagChangesActLikeSingleBits_data()
{
    QTest::addColumn<int>("flag");
    QTest::newRow("Transposed") << int(R::Transposed);
    QTest::newRow("PadYRange") << int(R::PadYRange);
    QTest::newRow("SymmetricYRange") << int(R::SymmetricYRange);
}

void TestVexilRendererLayout::multiBitFlagChangesActLikeSingleBits()
{
    QFETCH(int, flag);
    const QVector<QPointF> points{{0, 1}, {5, 4}, {10, 2}};
    RendererFixture alone;
    RendererFixture combined;
    alone.addSeries(points);
    combined.addSeries(points);

    alone.renderer.setFlag(R::RendererFlag(flag), true);
    combined.renderer.setFlag(R::RendererFlag(flag | R::CapY | R::Antialiasing), true);

    QCOMPARE(combined.renderer.plotRect(), alone.renderer.plotRect());
    QCOMPARE(combined.renderer.dataRect(), alone.renderer.dataRect());
    QCOMPARE(combined.renderer.dataTransform(), alone.renderer.dataTransform());
    QCOMPARE(combined.renderer.verticalAxis()->testFlag(VexilAbstractAxis::Transposed),
             alone.renderer.verticalAxis()->testFlag(VexilAbstractAxis::Transposed));
    // The flag did change something.
    QVERIFY(alone.renderer.dataRect() != QRectF(0, 1, 10, 3)
            || alone.renderer.plotRect() != QRectF(10, 10, 200, 100));
}

void TestVexilRendererLayout::clearDataSeriesReleasesSeriesWithoutRepaint()
{
    RendererFixture f;
    QSignalSpy hasItems(&f.renderer, &R::hasDataItems);
    // QPointer turns null once the series is deleted, which lets the test see its release without
    // holding a dangling pointer.
    QPointer<VexilDataSeries> series = f.addSeries(kPoints);
    QCOMPARE(hasItems.count(), 1);
    QCOMPARE(hasItems.at(0).at(0).toBool(), true);

    QSignalSpy repaint(&f.renderer, &R::repaintNeeded);
    // Clearing must report "no items" through hasDataItems but must not request a repaint. It
    // returns the data rect and transform to their empty state: an all-zero rect and the identity
    // transform.
    f.renderer.clearDataSeries();
    QCOMPARE(hasItems.count(), 2);
    QCOMPARE(hasItems.at(1).at(0).toBool(), false);
    QCOMPARE(repaint.count(), 0);
    QVERIFY(f.renderer.dataSeries().isEmpty());
    QCOMPARE(f.renderer.dataRect(), QRectF(0, 0, 0, 0));
    QVERIFY(f.renderer.dataTransform().isIdentity());

    // The series is released by deferred deletion, so it still exists until the posted
    // DeferredDelete events are delivered.
    QVERIFY(series);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!series);
}

void TestVexilRendererLayout::removeDataSeriesRemovesEveryOccurrence()
{
    RendererFixture f;
    VexilDataSeries* kept = f.addSeries({{0, 0}, {4, 2}});
    auto* twice = new VexilDataSeries;
    twice->setData(kPoints);
    // The same pointer is added twice. The data rect is the union with kPoints, (0, 0, 10, 5).
    f.renderer.addDataSeries(twice);
    f.renderer.addDataSeries(twice);
    QCOMPARE(f.renderer.dataRect(), QRectF(0, 0, 10, 5));

    QSignalSpy hasItems(&f.renderer, &R::hasDataItems);
    // Every copy of the pointer is removed, leaving only the first series. Because the list never
    // becomes empty, hasDataItems is not emitted, and the data rect shrinks to the kept series'
    // (0, 0, 4, 2).
    f.renderer.removeDataSeries(twice);
    QVERIFY(f.renderer.dataSeries() == QList<VexilDataSeries*>{kept});
    QCOMPARE(f.renderer.dataRect(), QRectF(0, 0, 4, 2));
    QCOMPARE(hasItems.count(), 0);

    // The removed series is the caller's again: its new points no longer reach the renderer.
    twice->setData({{0, 0}, {50, 50}});
    QCOMPARE(f.renderer.dataRect(), QRectF(0, 0, 4, 2));
    // The renderer no longer owns the removed series, so the test deletes it itself.
    delete twice;
}

void TestVexilRendererLayout::followModeKeepsViewWidthAtNewestData()
{
    RendererFixture f;
    VexilDataSeries* series = f.addSeries(kPoints);
    f.renderer.setFollowMode(true);
    // Zooming x only by 2 halves the visible width from 10 to 5.
    f.renderer.zoom(2, 1, QPointF(110, 60), true);
    QVERIFY(near(visibleWindow(f.renderer).width(), 5));

    // With the new point at x = 12, follow mode keeps the 5-unit width and moves the right edge to
    // the newest data, so the window spans 7 to 12.
    QVERIFY(series->addPoint(QPointF(12, 3)));
    const QRectF window = visibleWindow(f.renderer);
    QVERIFY(near(window.width(), 5));
    QVERIFY(near(window.right(), 12));
}

void TestVexilRendererLayout::replacingVerticalAxisWithItselfChangesNothing()
{
    RendererFixture f;
    f.addSeries(kPoints);
    QPointer<VexilAbstractAxis> axis = f.renderer.verticalAxis();
    VexilAbstractDataFormatter* formatter = axis->dataFormatter();
    VexilAxisAbstractLabelingAlgorithm* algorithm = axis->labelingAlgorithm();
    QSignalSpy repaint(&f.renderer, &R::repaintNeeded);

    // Passing the current axis and then nullptr must both leave the axis in place. Delivering
    // deferred deletes afterwards proves that neither call scheduled the axis for deletion.
    f.renderer.setVerticalAxis(axis);
    f.renderer.setVerticalAxis(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(axis);
    QCOMPARE(f.renderer.verticalAxis(), axis.data());
    QCOMPARE(axis->dataFormatter(), formatter);
    QCOMPARE(axis->labelingAlgorithm(), algorithm);
    QCOMPARE(repaint.count(), 0);

    // A margin change on the kept axis still triggers a repaint, which shows its connections to
    // the renderer survived both calls.
    axis->setOuterMargin(4); // still wired to the layout
    QVERIFY(repaint.count() > 0);
}

void TestVexilRendererLayout::replacingVerticalAxisHandsOverFormatterAndLayout()
{
    RendererFixture f;
    f.renderer.setFlag(R::Transposed, true);
    QPointer<VexilAbstractAxis> old = f.renderer.verticalAxis();
    VexilAbstractDataFormatter* formatter = old->dataFormatter();
    // The new axis starts without a parent; the renderer takes it over below.
    auto* axis = new VexilVerticalAxis;

    // The replacement takes the renderer as parent and inherits the old axis's formatter. It
    // receives a labeling algorithm parented to the axis and picks up Transposed because the
    // renderer is already transposed.
    f.renderer.setVerticalAxis(axis);
    QCOMPARE(f.renderer.verticalAxis(), axis);
    QCOMPARE(axis->parent(), &f.renderer);
    QCOMPARE(axis->dataFormatter(), formatter);
    QVERIFY(axis->labelingAlgorithm());
    QCOMPARE(axis->labelingAlgorithm()->parent(), axis);
    QVERIFY(axis->testFlag(VexilAbstractAxis::Transposed));

    QSignalSpy repaint(&f.renderer, &R::repaintNeeded);
    // The released axis is disconnected, so changing it must not reach the renderer, while the
    // same change on the new axis must.
    old->setOuterMargin(3); // the old axis is no longer wired
    QCOMPARE(repaint.count(), 0);
    axis->setOuterMargin(3);
    QVERIFY(repaint.count() > 0);

    // The old axis goes away on deferred deletion, and the handed-over formatter must still be
    // present on the new axis afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);
    QVERIFY(axis->dataFormatter()); // the formatter outlives the released axis
}

void TestVexilRendererLayout::screenRectsOutsidePlotAreaAreIgnored()
{
    RendererFixture f;
    f.addSeries(kPoints);
    const QTransform before = f.renderer.dataTransform();

    // The rect starts at (5, 5), left of and above the plot rect at (10, 10). It maps to an
    // all-zero rect, and fitting to it leaves the transform unchanged.
    QCOMPARE(f.renderer.mapScreenToData(QRectF(5, 5, 50, 50)), QRectF(0, 0, 0, 0));
    f.renderer.fitScreenRect(QRectF(5, 5, 50, 50));
    QCOMPARE(f.renderer.dataTransform(), before);

    const QRectF inside(60, 30, 100, 50);
    // Screen x 60 to 160 maps to data (60 − 10) / 20 = 2.5 up to 7.5. Screen y 30 to 80 maps to
    // (110 − 80) / 20 = 1.5 up to 4, giving (2.5, 1.5, 5, 2.5).
    QVERIFY(near(f.renderer.mapScreenToData(inside), QRectF(2.5, 1.5, 5, 2.5)));
    f.renderer.fitScreenRect(inside);
    QVERIFY(near(visibleWindow(f.renderer), QRectF(2.5, 1.5, 5, 2.5)));
}

void TestVexilRendererLayout::dataViewRectReplacesDataRect()
{
    RendererFixture f;
    f.addSeries(kPoints);
    // With UseDataViewRect set, the given rect replaces the extent computed from the points and
    // becomes the visible window.
    f.renderer.setFlag(R::UseDataViewRect, true);
    f.renderer.setDataViewRect(QRectF(2, 1, 4, 2));
    QCOMPARE(f.renderer.dataRect(), QRectF(2, 1, 4, 2));
    QVERIFY(near(visibleWindow(f.renderer), QRectF(2, 1, 4, 2)));

    // Recalculating ranges must not overwrite the view rect, and reset after a zoom must return to
    // the view rect rather than to the series' extent.
    f.renderer.calculateRanges();
    QCOMPARE(f.renderer.dataRect(), QRectF(2, 1, 4, 2));
    f.renderer.zoom(2, 2, QPointF(110, 60), true);
    f.renderer.reset();
    QVERIFY(near(visibleWindow(f.renderer), QRectF(2, 1, 4, 2)));
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT test class is
// declared in this .cpp file.
QTEST_MAIN(TestVexilRendererLayout)
#include "tst_vexilrendererlayout.moc"
