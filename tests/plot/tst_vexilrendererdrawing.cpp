// project
#include "vexilrendererfixture.h"
#include "vexiltraceplotsetup.h"

// Qt
#include <QImage>
#include <QFontMetricsF>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

// std
#include <cmath>
#include <functional>

using R = VexilDataSeriesRenderer;

namespace {

const QColor kSentinel(255, 0, 255);

// An extra item that runs a callback when it is drawn.
class CallbackItem : public VexilAbstractItem
{
public:
    std::function<void()> onDraw;
    void draw(QPainter*, const QTransform&, const QRectF&) override
    {
        if (onDraw)
            onDraw();
    }
};

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(kSentinel);
    return image;
}

void render(R& renderer, QImage& image)
{
    QPainter painter(&image);
    renderer.renderOn(&image, &painter);
}

// Whether a pixel within one pixel of pos has the colour; aliased lines may land on either side
// of a coordinate that is whole only up to rounding.
bool hasColorNear(const QImage& image, const QPoint& pos, const QColor& color)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = pos + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixelColor(p) == color)
                return true;
        }
    }
    return false;
}

// x 0 to 3 and y 0 to 5 on the plot rect (10, 10, 300, 100): (x, y) lands on (10 + 100x, 110 - 20y).
const QVector<QPointF> kEditPoints{{0, 0}, {1, 5}, {2, 1}, {3, 4}};

bool near(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

} // namespace

class TestVexilRendererDrawing : public QObject
{
    Q_OBJECT

private slots:
    void renderOnWithoutPainterOrDevicePaintsNothing();
    void tracePlotDrawsGridTicksCurveAndTitle_data();
    void tracePlotDrawsGridTicksCurveAndTitle();
    void renderOnPaintsBackgroundPlotAreaCurveAndFrame();
    void transposedPaintLandsOnRotatedDevicePoints();
    void seriesDrawnDisabledUntilWidgetIsEnabled();
    void paintKeepsTheGeometryItStartedWith();
    void destroyedItemLeavesTheItemList();
    void selectionBufferHoldsPointIds_data();
    void selectionBufferHoldsPointIds();
    void valuesUnderMouseListSeriesWithAValue_data();
    void valuesUnderMouseListSeriesWithAValue();
    void valuesUnderMouseNeedSeriesButNoFormatter();
    void addDataInsertsInAscendingX_data();
    void addDataInsertsInAscendingX();
    void editDataMovesBetweenNeighbours_data();
    void editDataMovesBetweenNeighbours();
    void deleteDataKeepsEndPoints_data();
    void deleteDataKeepsEndPoints();
    void editingNeedsAnEditableSeries_data();
    void editingNeedsAnEditableSeries();
};

void TestVexilRendererDrawing::renderOnWithoutPainterOrDevicePaintsNothing()
{
    RendererFixture f;
    f.addSeries(kEditPoints);
    QImage image = blankImage(220, 120);
    {
        QPainter painter(&image);
        f.renderer.renderOn(nullptr, &painter);
        f.renderer.renderOn(&image, nullptr);
    }
    QImage untouched = blankImage(220, 120);
    QCOMPARE(image, untouched);
}

void TestVexilRendererDrawing::tracePlotDrawsGridTicksCurveAndTitle_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light theme") << false;
    QTest::newRow("dark theme") << true;
}

void TestVexilRendererDrawing::tracePlotDrawsGridTicksCurveAndTitle()
{
    QFETCH(bool, dark);
    const TracePlotColours colours = tracePlotColours(dark);
    R renderer;
    const auto releaseSeries = qScopeGuard([&] {
        renderer.clearDataSeries();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    setUpAsTracePlot(renderer, dark);
    // Samples 0 to 10 (a tick on every sample); the values 0.765 to 8.765 padded by a tenth put
    // the value tick 0 less than a pixel above the plot's lower edge, where no grid line may go.
    // From sample 1 to 9 the curve runs straight across the sample grid at the value 6.5.
    QVector<QPointF> samples{{0, 0.765}};
    for (int x = 1; x <= 9; ++x)
        samples.append(QPointF(x, 6.5));
    samples.append(QPointF(10, 8.765));
    addTracePlotSeries(renderer, samples, QStringLiteral("Trace 1"), colours.curve, false);
    renderer.setWidgetDisabled(0);

    // Transposed, the layout frame is the device turned on its side: the layout point (u, v)
    // is the device pixel (width - v, u). The samples run down the device, the values across.
    const QSize device(260, 360);
    const QSizeF layout(device.height(), device.width());
    renderer.setupRenderingLayout(layout.width(), layout.height());
    QImage image = blankImage(device.width(), device.height());
    render(renderer, image); // the first paint settles the label precision and the layout
    render(renderer, image);
    const QRectF P = expectedPlotRect(renderer, layout, false, "10", "9");
    const auto column = [&](double v) { return device.width() - int(v); };
    const double bottom = P.y() + P.height();
    const int sampleAxis = column(bottom);
    const int valueAxis = int(P.x());
    const QColor background = image.pixelColor(2, 2);
    const auto is = [&](int x, int y, const QColor& colour) { return image.pixelColor(x, y) == colour; };

    // The plot area, framed, where the layout puts it.
    QVERIFY(is(device.width() / 2, device.height() / 2, colours.plotArea));
    QVERIFY(is(sampleAxis, device.height() / 2 + 3, colours.axis));
    QVERIFY(is(device.width() / 2 + 3, valueAxis, colours.axis));

    // Sample grid lines run across the plot on every inner sample tick; value grid lines down
    // it on every value tick but the one just above the lower edge.
    const auto gridShare = [&](int x0, int y0, int dx, int dy, int count) {
        int grid = 0;
        for (int i = 0; i < count; ++i)
            grid += is(x0 + i * dx, y0 + i * dy, colours.grid) ? 1 : 0;
        return double(grid) / count;
    };
    QVector<int> sampleGridRows;
    for (int y = valueAxis + 1; y < int(P.right()); ++y) {
        if (gridShare(sampleAxis + 2, y, 1, 0, column(P.y()) - sampleAxis - 4) > 0.4)
            sampleGridRows.append(y);
    }
    QCOMPARE(sampleGridRows.size(), 9);
    for (int k = 1; k <= 9; ++k)
        QVERIFY2(std::abs(sampleGridRows.at(k - 1) - (P.x() + k * P.width() / 10)) <= 1,
                 qPrintable(QStringLiteral("sample %1 at row %2").arg(k).arg(sampleGridRows.at(k - 1))));
    QVector<int> valueGridColumns;
    for (int x = sampleAxis + 1; x < column(P.y()); ++x) {
        if (gridShare(x, valueAxis + 2, 0, 1, int(P.width()) - 4) > 0.4)
            valueGridColumns.append(x);
    }
    QCOMPARE(valueGridColumns.size(), 9);
    QVERIFY(gridShare(sampleAxis + 1, valueAxis + 2, 0, 1, int(P.width()) - 4) < 0.4);

    // Major ticks point away from the plot, a tick length beyond the axis line; three minor
    // ticks of half that length and one pixel more sit between two majors (the value axis's
    // minor ticks lack the extra pixel).
    const int sampleMajorEnd = column(bottom + 5);
    const int sampleMinorEnd = column(bottom + 2.5 + 1);
    QVector<int> majorRows;
    QVector<int> minorRows;
    for (int y = valueAxis + 1; y < int(P.right()); ++y) {
        // A tick ends where the axis colour gives way, one pixel further out.
        const auto endsAt = [&](int x) { return is(x, y, colours.axis) && !is(x - 1, y, colours.axis); };
        if (endsAt(sampleMajorEnd) && is(sampleMinorEnd, y, colours.axis))
            majorRows.append(y);
        else if (endsAt(sampleMinorEnd))
            minorRows.append(y);
    }
    QCOMPARE(majorRows, sampleGridRows);
    QCOMPARE(minorRows.size(), 3 * 10); // samples 0 to 10
    const int valueMajorEnd = int(P.x() - 5);
    const int valueMinorEnd = int(P.x() - 2.5);
    int valueMajors = 0;
    int valueMinors = 0;
    for (int x = sampleAxis + 1; x < column(P.y()); ++x) {
        if (is(x, valueMajorEnd, colours.axis) && !is(x, valueMajorEnd - 1, colours.axis))
            ++valueMajors;
        else if (is(x, valueMinorEnd, colours.axis) && !is(x, valueMinorEnd - 1, colours.axis))
            ++valueMinors;
    }
    // Values 0 to 9 carry majors and the quarters between 0 and 9.565 minors.
    QVERIFY2(valueMajors == 10 && valueMinors == 3 * 9 + 2,
             qPrintable(QStringLiteral("%1 majors, %2 minors").arg(valueMajors).arg(valueMinors)));

    // The curve goes under the grid: where it crosses a sample grid line the grid shows
    // (on the light theme's dashed grid, at least where a dash passes).
    int curveColumn = -1;
    for (int x = sampleAxis + 1; x < column(P.y()) && curveColumn < 0; ++x) {
        if (is(x, (sampleGridRows.at(3) + sampleGridRows.at(4)) / 2, colours.curve))
            curveColumn = x;
    }
    QVERIFY(curveColumn > 0);
    int gridOverCurve = 0;
    for (int k = 2; k <= 7; ++k) {
        const int row = sampleGridRows.at(k - 1);
        QVERIFY(is(curveColumn, row - 2, colours.curve) && is(curveColumn, row + 2, colours.curve));
        gridOverCurve += is(curveColumn, row, colours.grid) ? 1 : 0;
    }
    QVERIFY(gridOverCurve > 0);

    // The vertical axis title stands above the plot, centred on it, its baseline half a title
    // height below the outer margin.
    int titleTop = -1;
    int titleBottom = -1;
    int titleLeft = device.width();
    int titleRight = -1;
    for (int y = 0; y < valueAxis && (titleTop < 0 || titleBottom < 0); ++y) {
        bool ink = false;
        for (int x = 0; x < device.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                ink = true;
                titleLeft = std::min(titleLeft, x);
                titleRight = std::max(titleRight, x);
            }
        }
        if (ink && titleTop < 0)
            titleTop = y;
        else if (!ink && titleTop >= 0)
            titleBottom = y - 1;
    }
    const double baseline = 10 + QFontMetricsF(renderer.verticalAxis()->titleFont()).height() / 2;
    QVERIFY2(titleTop >= 0 && titleBottom <= baseline && titleBottom >= baseline - 3,
             qPrintable(QStringLiteral("title ink rows %1 to %2, baseline %3")
                            .arg(titleTop)
                            .arg(titleBottom)
                            .arg(baseline)));
    const double plotMiddle = device.width() - (P.y() + P.height() / 2);
    QVERIFY2(std::abs((titleLeft + titleRight) / 2.0 - plotMiddle) <= 2,
             qPrintable(QStringLiteral("title ink columns %1 to %2").arg(titleLeft).arg(titleRight)));
}

void TestVexilRendererDrawing::renderOnPaintsBackgroundPlotAreaCurveAndFrame()
{
    RendererFixture f;
    f.addSeries({{0, 2.5}, {10, 2.5}}, Qt::red); // across the middle, y pixel 60
    f.addSeries({{0, 0}, {10, 5}}, Qt::blue);
    f.renderer.setWidgetDisabled(0);
    f.renderer.setFrameColor(Qt::darkGreen);
    QImage image = blankImage(220, 120);
    render(f.renderer, image);

    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::gray));
    QCOMPARE(image.pixelColor(5, 60), QColor(Qt::gray));
    QCOMPARE(image.pixelColor(150, 30), QColor(Qt::white));
    QVERIFY(hasColorNear(image, QPoint(50, 60), Qt::red));
    QVERIFY(hasColorNear(image, QPoint(50, 90), Qt::blue)); // (2, 1)
    QVERIFY(hasColorNear(image, QPoint(10, 30), Qt::darkGreen));
    QVERIFY(hasColorNear(image, QPoint(210, 30), Qt::darkGreen));
}

void TestVexilRendererDrawing::transposedPaintLandsOnRotatedDevicePoints()
{
    // A 300 x 200 widget lays out as 200 x 300: plot rect (10, 10, 180, 280), data rect
    // (0, 0, 10, 5), so data (2, 2.5) is the layout point (46, 150) and the device point (150, 46).
    RendererFixture f(QSizeF(300, 200));
    f.renderer.setFlag(R::Transposed, true);
    f.addSeries({{0, 2.5}, {10, 2.5}}, Qt::red);
    f.addSeries({{0, 0}, {10, 5}}, Qt::blue);
    f.renderer.setWidgetDisabled(0);
    QCOMPARE(f.renderer.plotRect(), QRectF(10, 10, 180, 280));

    QImage image = blankImage(300, 200);
    QPainter painter(&image);
    f.renderer.renderOn(&image, &painter);
    // The painter is left on the rotated layout frame and clipped to the widget.
    QCOMPARE(painter.worldTransform().map(QPointF(10, 20)), QPointF(280, 10));
    QVERIFY(painter.hasClipping());
    QCOMPARE(painter.clipBoundingRect(), QRectF(0, 0, 200, 300));
    painter.end();

    QVERIFY(hasColorNear(image, QPoint(150, 46), Qt::red));
    QVERIFY(!hasColorNear(image, QPoint(46, 150), Qt::red));
    QCOMPARE(image.pixelColor(100, 100), QColor(Qt::white));
    QCOMPARE(image.pixelColor(295, 100), QColor(Qt::gray));
}

void TestVexilRendererDrawing::seriesDrawnDisabledUntilWidgetIsEnabled()
{
    RendererFixture f;
    VexilDataSeries* series = f.addSeries({{0, 2.5}, {10, 2.5}}, Qt::red);
    f.addSeries({{0, 0}, {10, 5}}, Qt::blue);
    QImage image = blankImage(220, 120);

    QCOMPARE(f.renderer.widgetDisabled(), 1); // until the widget's first paint
    render(f.renderer, image);
    QVERIFY(!series->isEnabled());
    QVERIFY(hasColorNear(image, QPoint(50, 60), Qt::gray));
    QVERIFY(!hasColorNear(image, QPoint(50, 60), Qt::red));

    f.renderer.setWidgetDisabled(0);
    render(f.renderer, image);
    QVERIFY(series->isEnabled());
    QVERIFY(hasColorNear(image, QPoint(50, 60), Qt::red));
}

void TestVexilRendererDrawing::paintKeepsTheGeometryItStartedWith()
{
    RendererFixture f;
    f.addSeries({{0, 2.5}, {10, 2.5}}, Qt::red);
    f.addSeries({{0, 0}, {10, 5}}, Qt::blue);
    f.renderer.setWidgetDisabled(0);
    f.renderer.setFlag(R::DrawItems, true);
    // An item that relayouts mid-paint, as an axis does when its label precision changes.
    CallbackItem item;
    item.onDraw = [&f]() { f.renderer.setupRenderingLayout(420, 220); };
    f.renderer.addItem(&item);

    QImage image = blankImage(220, 120);
    render(f.renderer, image);
    QCOMPARE(f.renderer.plotRect(), QRectF(10, 10, 400, 200));
    QVERIFY(hasColorNear(image, QPoint(50, 60), Qt::red));   // where the paint began
    QVERIFY(!hasColorNear(image, QPoint(90, 110), Qt::red)); // where the new layout would put it
    QVERIFY(hasColorNear(image, QPoint(210, 30), Qt::black)); // the frame of the old plot rect
}

void TestVexilRendererDrawing::destroyedItemLeavesTheItemList()
{
    RendererFixture f;
    f.addSeries(kEditPoints);
    f.renderer.setFlag(R::DrawItems, true);
    int draws = 0;
    auto* kept = new CallbackItem;
    kept->onDraw = [&draws]() { ++draws; };
    auto* gone = new CallbackItem;
    f.renderer.addItem(kept);
    f.renderer.addItem(gone);
    delete gone;

    QImage image = blankImage(220, 120);
    render(f.renderer, image); // would touch the deleted item otherwise
    QCOMPARE(draws, 1);

    QPointer<CallbackItem> released = kept;
    f.renderer.clearItems();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!released);
}

void TestVexilRendererDrawing::selectionBufferHoldsPointIds_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::newRow("upright") << false;
    QTest::newRow("transposed") << true;
}

void TestVexilRendererDrawing::selectionBufferHoldsPointIds()
{
    QFETCH(bool, transposed);
    // Layout 320 x 120 either way; the transposed widget is 120 x 320.
    RendererFixture f(transposed ? QSizeF(120, 320) : QSizeF(320, 120));
    if (transposed)
        f.renderer.setFlag(R::Transposed, true);
    const QVector<QPointF> points{{0, 1}, {1, 4}, {2, 2}, {3, 5}, {4, 0}, {5, 3}, {6, 1}};
    f.addSeries(points);
    const QSize device = transposed ? QSize(120, 320) : QSize(320, 120);
    const auto deviceOf = [&](const QPointF& data) {
        const QPointF p = f.renderer.dataTransform().map(data);
        const QPointF d = transposed ? QPointF(device.width() - p.y(), p.x()) : p;
        return QPoint(int(std::floor(d.x())), int(std::floor(d.y())));
    };
    const auto paintBuffer = [&]() {
        QImage buffer(device, QImage::Format_ARGB32);
        buffer.fill(0);
        QPainter painter(&buffer);
        f.renderer.renderOnSelectionBuffer(&painter);
        return buffer;
    };

    const QImage none = paintBuffer(); // no editable series yet
    QImage zero(device, QImage::Format_ARGB32);
    zero.fill(0);
    QCOMPARE(none, zero);

    f.renderer.setEditableSeriesIndex(0);
    const QImage buffer = paintBuffer();
    QCOMPARE(buffer.pixel(deviceOf(points.at(0))), 0xFF000000u);
    QCOMPARE(buffer.pixel(deviceOf(points.at(5))), 0xFF000005u);
    QCOMPARE(buffer.pixel(deviceOf(points.at(5)) + QPoint(2, 2)), 0xFF000005u);
    QCOMPARE(buffer.pixel(deviceOf(QPointF(0.5, 3))), 0u); // between points
}

void TestVexilRendererDrawing::valuesUnderMouseListSeriesWithAValue_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<QPointF>("marker"); // where series A's value lies in widget coordinates

    QTest::newRow("upright") << false << QPointF(110, 60);
    QTest::newRow("transposed") << true << QPointF(60, 110); // (widget width 120 - 60, 110)
}

void TestVexilRendererDrawing::valuesUnderMouseListSeriesWithAValue()
{
    QFETCH(bool, transposed);
    QFETCH(QPointF, marker);

    RendererFixture f(transposed ? QSizeF(120, 220) : QSizeF(220, 120));
    if (transposed)
        f.renderer.setFlag(R::Transposed, true);
    VexilDataSeries* a = f.addSeries({{0, 0}, {10, 5}});   // y = x / 2
    f.addSeries({{6, 1}, {10, 2}});                         // no value left of x 6
    VexilDataSeries* hidden = f.addSeries({{0, 5}, {10, 5}});
    hidden->setSeriesVisible(false);

    QSignalSpy spy(&f.renderer, &R::valuesUnderMouseUpdated);
    f.renderer.updateValuesUnderMouse(QPointF(110, 60)); // data (5, 2.5)
    QCOMPARE(spy.count(), 1);
    const QList<QVariant> args = spy.at(0);
    QCOMPARE(args.at(0).toString(), QStringLiteral("5.00"));
    const auto items = args.at(1).value<QList<VexilAbstractItem*>>();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.at(0), a);
    QCOMPARE(args.at(2).value<QList<QString>>(), (QList<QString>{"2.50", "2.50"}));
    const auto positions = args.at(3).value<QList<QPointF>>();
    QCOMPARE(positions.size(), 2);
    QCOMPARE(positions.at(0), QPointF(110, 60));
    QVERIFY(near(positions.at(1), marker));
}

void TestVexilRendererDrawing::valuesUnderMouseNeedSeriesButNoFormatter()
{
    RendererFixture f;
    QSignalSpy spy(&f.renderer, &R::valuesUnderMouseUpdated);
    f.renderer.updateValuesUnderMouse(QPointF(110, 60));
    QCOMPARE(spy.count(), 0); // nothing to read without series

    f.addSeries({{0, 0}, {10, 5}});
    f.renderer.horizontalAxis()->setDataFormatter(nullptr);
    f.renderer.verticalAxis()->setDataFormatter(nullptr);
    f.renderer.updateValuesUnderMouse(QPointF(110, 60));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString());
    QCOMPARE(spy.at(0).at(2).value<QList<QString>>(), (QList<QString>{QString(), QString()}));
}

void TestVexilRendererDrawing::addDataInsertsInAscendingX_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index"); // -1: refused

    QTest::newRow("between the last two") << kEditPoints << 2.5 << 3;
    QTest::newRow("after the first") << kEditPoints << 0.5 << 1;
    QTest::newRow("at the last x") << kEditPoints << 3.0 << -1;
    QTest::newRow("beyond the last") << kEditPoints << 3.5 << -1;
    QTest::newRow("before the first") << kEditPoints << -0.5 << -1;
    QTest::newRow("into an empty series") << QVector<QPointF>{} << 1.0 << 0;
    QTest::newRow("beside a single point") << QVector<QPointF>{{1, 1}} << 2.0 << -1;
}

void TestVexilRendererDrawing::addDataInsertsInAscendingX()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, x);
    QFETCH(int, index);

    RendererFixture f(QSizeF(320, 120));
    VexilDataSeries* series = f.addSeries(points);
    f.renderer.setEditableSeriesIndex(0);
    const QTransform view = f.renderer.dataTransform();
    const QPoint screen = f.screenOf(QPointF(x, 2));
    const QPointF expected = f.renderer.mapScreenToData(QPointF(screen));
    QSignalSpy spy(&f.renderer, &R::dataAdded);

    f.renderer.addData(screen);
    if (index < 0) {
        QCOMPARE(spy.count(), 0);
        QCOMPARE(series->points(), points);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), index);
    QVERIFY(near(spy.at(0).at(1).toPointF(), expected));
    QCOMPARE(spy.at(0).at(2).value<VexilAbstractItem*>(), series);
    QCOMPARE(series->pointCount(), points.size() + 1);
    QVERIFY(near(series->points().at(index), expected));
    QCOMPARE(f.renderer.dataTransform(), view); // the view is not refitted
}

void TestVexilRendererDrawing::editDataMovesBetweenNeighbours_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QPointF>("target");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QPointF>("expected");

    QTest::newRow("first keeps its x") << 0 << QPointF(0.5, 2) << true << QPointF(0, 2);
    QTest::newRow("last keeps its x") << 3 << QPointF(2, 1) << true << QPointF(3, 1);
    QTest::newRow("interior onto the next x") << 2 << QPointF(3, 2) << true << QPointF(3, 2);
    QTest::newRow("interior beyond the next") << 2 << QPointF(3.5, 2) << false << QPointF();
    QTest::newRow("interior before the previous") << 2 << QPointF(0.9, 2) << false << QPointF();
    QTest::newRow("id past the end") << 4 << QPointF(1, 1) << false << QPointF();
    QTest::newRow("negative id") << -1 << QPointF(1, 1) << false << QPointF();
}

void TestVexilRendererDrawing::editDataMovesBetweenNeighbours()
{
    QFETCH(int, id);
    QFETCH(QPointF, target);
    QFETCH(bool, accepted);
    QFETCH(QPointF, expected);

    RendererFixture f(QSizeF(320, 120));
    VexilDataSeries* series = f.addSeries(kEditPoints);
    f.renderer.setEditableSeriesIndex(0);
    QSignalSpy spy(&f.renderer, &R::dataEdited);

    f.renderer.editData(id, f.screenOf(target));
    if (!accepted) {
        QCOMPARE(spy.count(), 0);
        QCOMPARE(series->points(), kEditPoints);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), id);
    QVERIFY(near(spy.at(0).at(1).toPointF(), expected));
    QVERIFY(near(series->points().at(id), expected));
    QCOMPARE(series->pointCount(), kEditPoints.size());
}

void TestVexilRendererDrawing::deleteDataKeepsEndPoints_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("first") << 0 << false;
    QTest::newRow("last") << 3 << false;
    QTest::newRow("past the end") << 7 << false;
    QTest::newRow("negative") << -1 << false;
    QTest::newRow("interior") << 1 << true;
}

void TestVexilRendererDrawing::deleteDataKeepsEndPoints()
{
    QFETCH(int, id);
    QFETCH(bool, deleted);

    RendererFixture f(QSizeF(320, 120));
    VexilDataSeries* series = f.addSeries(kEditPoints);
    f.renderer.setEditableSeriesIndex(0);
    QSignalSpy spy(&f.renderer, &R::dataDeleted);

    f.renderer.deleteData(id);
    if (!deleted) {
        QCOMPARE(spy.count(), 0);
        QCOMPARE(series->points(), kEditPoints);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), id);
    QCOMPARE(spy.at(0).at(1).toPointF(), kEditPoints.at(id));
    QCOMPARE(spy.at(0).at(2).value<VexilAbstractItem*>(), series);
    QCOMPARE(series->points(), (QVector<QPointF>{{0, 0}, {2, 1}, {3, 4}}));
    QCOMPARE(f.renderer.dataRect(), QRectF(0, 0, 3, 4)); // recomputed from the remaining points
}

void TestVexilRendererDrawing::editingNeedsAnEditableSeries_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("none") << -1;
    QTest::newRow("past the list") << 1;
}

void TestVexilRendererDrawing::editingNeedsAnEditableSeries()
{
    QFETCH(int, index);
    RendererFixture f(QSizeF(320, 120));
    VexilDataSeries* series = f.addSeries(kEditPoints);
    f.renderer.setEditableSeriesIndex(index);
    QSignalSpy added(&f.renderer, &R::dataAdded);
    QSignalSpy edited(&f.renderer, &R::dataEdited);
    QSignalSpy deleted(&f.renderer, &R::dataDeleted);

    f.renderer.addData(f.screenOf(QPointF(2.5, 2)));
    f.renderer.editData(1, f.screenOf(QPointF(1, 2)));
    f.renderer.deleteData(1);
    QCOMPARE(added.count() + edited.count() + deleted.count(), 0);
    QCOMPARE(series->points(), kEditPoints);
}

QTEST_MAIN(TestVexilRendererDrawing)
#include "tst_vexilrendererdrawing.moc"
