// project
#include "vexilabstractitem.h"
#include "vexilmousetracker.h"
#include "vexilrubberband.h"
#include "vexilselectionrectangle.h"

// Qt
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

// std
#include <memory>
#include <vector>

namespace {

// A legend entry with a colour of its own.
class ColouredItem : public VexilAbstractItem
{
public:
    ColouredItem(const QString& name, const QColor& color, bool visible)
        : m_color(color)
    {
        setName(name);
        setVisible(visible);
    }
    // Painting nothing leaves the legend tests free to look only at what the tracker itself draws;
    // the item supplies just its name, its visibility and the colour returned below.
    void draw(QPainter*, const QTransform&, const QRectF&) override {}
    [[nodiscard]] QColor color() const override { return m_color; }

private:
    QColor m_color;
};

// Reset calls reset() on the band and ignores the step's x and y.
enum class Corner { TopLeft, BottomRight, TopRight, BottomLeft, Reset };
struct Step {
    Corner corner;
    double x;
    double y;
};

// Runs the steps in the given order, and each corner setter acts on whatever rectangle the earlier
// steps left. The same pairs of corners in another order give another rectangle, as the first two
// data rows show.
void apply(VexilRubberBand& band, const QVector<Step>& steps)
{
    for (const Step& step : steps) {
        switch (step.corner) {
        case Corner::TopLeft: band.setTopLeft(step.x, step.y); break;
        case Corner::BottomRight: band.setBottomRight(step.x, step.y); break;
        case Corner::TopRight: band.setTopRight(step.x, step.y); break;
        case Corner::BottomLeft: band.setBottomLeft(step.x, step.y); break;
        case Corner::Reset: band.reset(); break;
        }
    }
}

// The image is 300 x 200, the size that deviceTransform's translation by 300 assumes.
QImage canvas(const QColor& background)
{
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(background);
    return image;
}

// The legend box is the only place where its translucent white lies twice over black.
bool isLegendFill(QRgb pixel)
{
    // The grey band 195..225 leaves out the black canvas (0) and full white (255). The
    // equal-channel check leaves out coloured pixels such as the red, green and blue markers.
    return qRed(pixel) >= 195 && qRed(pixel) <= 225 && qRed(pixel) == qGreen(pixel)
        && qGreen(pixel) == qBlue(pixel);
}

// Returns the bounding box of all legend-fill pixels, or a null QRect when there are none, which
// the tests read as "no legend drawn".
QRect legendBox(const QImage& image)
{
    // Left and top start past the image and right and bottom at -1, so the first match sets all
    // four edges. If nothing matches, right stays -1.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!isLegendFill(image.pixel(x, y)))
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    // QRect built from two points is inclusive, so a single matching pixel at (5, 5) gives a 1 x 1
    // box.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Device of 300 x 200. Transposed, the painter rotates the renderer's frame
// onto it as the renderer does, and the plot area is given in that frame.
QTransform deviceTransform(bool transposed)
{
    QTransform t;
    // translate then rotate(90) maps a renderer point (x, y) to device (300 - y, x). For example,
    // (10, 20) lands at (280, 10), and the renderer's frame becomes 200 wide and 300 tall.
    if (transposed) {
        t.translate(300, 0);
        t.rotate(90);
    }
    return t;
}

QImage drawTracker(VexilMouseTracker& tracker, bool transposed, const QRectF& area)
{
    // The black background is what makes isLegendFill's grey band stand out from the rest of the
    // image.
    QImage image = canvas(Qt::black);
    QPainter painter(&image);
    painter.setWorldTransform(deviceTransform(transposed));
    tracker.draw(&painter, area);
    return image;
}

void feedCursor(VexilMouseTracker& tracker, const QPointF& cursor)
{
    // Gives no items and a single value at the cursor, entry 0 being the cursor's.
    // disabledTrackerKeepsItsLegend treats the box this draws as the one-line legend.
    tracker.updateLegendText(QStringLiteral("1"), {}, {QStringLiteral("2")}, {cursor});
}

} // namespace

// Needed so that QVector<Step> can serve as a QTest data column and go through QFETCH.
Q_DECLARE_METATYPE(QVector<Step>)

class TestVexilTools : public QObject
{
    Q_OBJECT

private slots:
    void rubberBandCornersMoveAgainstTheOppositeCorner_data();
    void rubberBandCornersMoveAgainstTheOppositeCorner();
    void rubberBandAsksForRepaintsOnlyWhileEnabled();
    void rubberBandIsDrawnOnlyInsideTheArea_data();
    void rubberBandIsDrawnOnlyInsideTheArea();
    void selectionRectangleIsDrawnWithItsOwnPen_data();
    void selectionRectangleIsDrawnWithItsOwnPen();
    void legendListsVisibleItemsWithinTheGivenLists_data();
    void legendListsVisibleItemsWithinTheGivenLists();
    void legendStaysBesideTheCursorInsideThePlotArea_data();
    void legendStaysBesideTheCursorInsideThePlotArea();
    void disabledTrackerKeepsItsLegend();
    void trackerRepaintRequestsFollowFlagsAndState();
};

void TestVexilTools::rubberBandCornersMoveAgainstTheOppositeCorner_data()
{
    QTest::addColumn<QVector<Step>>("steps");
    QTest::addColumn<QRectF>("expected");
    // Width is 50 - 10 = 40 and height is 40 - 20 = 20: setting the top left moves only the left
    // and top edges.
    QTest::newRow("top left keeps bottom right")
        << QVector<Step>{{Corner::BottomRight, 50, 40}, {Corner::TopLeft, 10, 20}}
        << QRectF(10, 20, 40, 20);
    // Here the top left is set below and right of the later bottom right. The rect keeps width -40
    // and height -20 rather than being normalised.
    QTest::newRow("band dragged up and left stays unnormalised")
        << QVector<Step>{{Corner::TopLeft, 50, 40}, {Corner::BottomRight, 10, 20}}
        << QRectF(50, 40, -40, -20);
    // After the reset the top left is at the origin with zero width, but the height stays at 70,
    // so the bottom edge is still 70.
    QTest::newRow("reset keeps the bottom edge")
        << QVector<Step>{{Corner::TopLeft, 10, 20}, {Corner::BottomRight, 50, 70}, {Corner::Reset, 0, 0}}
        << QRectF(0, 0, 0, 70);
    // TopRight(60, 30) sets right = 60 and top = 30, and BottomLeft(5, 80) sets left = 5 and
    // bottom = 80. That gives x 5, width 55, y 30 and height 50.
    QTest::newRow("top right and bottom left")
        << QVector<Step>{{Corner::TopLeft, 10, 20}, {Corner::BottomRight, 50, 70},
                         {Corner::TopRight, 60, 30}, {Corner::BottomLeft, 5, 80}}
        << QRectF(5, 30, 55, 50);
}

void TestVexilTools::rubberBandCornersMoveAgainstTheOppositeCorner()
{
    QFETCH(QVector<Step>, steps);
    QFETCH(QRectF, expected);
    VexilRubberBand band;
    apply(band, steps);
    QCOMPARE(band.rect(), expected);
}

void TestVexilTools::rubberBandAsksForRepaintsOnlyWhileEnabled()
{
    VexilRubberBand band;
    QSignalSpy requests(&band, &VexilWidgetAbstractItem::drawRequest);
    band.setTopLeft(1, 2);
    band.setFillColor(Qt::red);
    band.reset();
    band.setMode(1);
    // Of the four calls made while enabled, exactly two are expected to ask for a repaint.
    QCOMPARE(requests.count(), 2);

    band.setEnabled(false);
    band.setEnabled(false);
    // Disabling once asks for one repaint. The second, unchanged setEnabled(false) asks for none.
    QCOMPARE(requests.count(), 3);
    band.setBottomRight(5, 6);
    band.setBorderColor(Qt::blue);
    // While the band is disabled, neither moving a corner nor changing a colour asks for a
    // repaint.
    QCOMPARE(requests.count(), 3);
}

void TestVexilTools::rubberBandIsDrawnOnlyInsideTheArea_data()
{
    QTest::addColumn<QRectF>("band");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<bool>("drawn");
    // The area is (10, 10, 80, 80), so its right edge is 90. The probe at (40, 50) is the centre
    // of the first band.
    const QPoint centre(40, 50);
    QTest::newRow("inside") << QRectF(30, 40, 20, 20) << 0 << true << centre << true;
    QTest::newRow("dragged up and left") << QRectF(50, 60, -20, -20) << 0 << true << centre << true;
    // The band runs from x 30 to 91, one past the area's right edge at 90, and is expected not to
    // be drawn at all.
    QTest::newRow("one pixel past the right edge") << QRectF(30, 40, 61, 20) << 0 << true << centre << false;
    QTest::newRow("zero width") << QRectF(40, 40, 0, 20) << 0 << true << centre << false;
    QTest::newRow("disabled") << QRectF(30, 40, 20, 20) << 0 << false << centre << false;
    // The probe at (40, 85) is below the band's bottom (60) but inside the area. Only mode 1,
    // which stretches the band over the area's height, reaches it.
    QTest::newRow("mode 1 spans the area's height") << QRectF(30, 40, 20, 20) << 1 << true << QPoint(40, 85) << true;
    QTest::newRow("mode 0 keeps its height") << QRectF(30, 40, 20, 20) << 0 << true << QPoint(40, 85) << false;
}

void TestVexilTools::rubberBandIsDrawnOnlyInsideTheArea()
{
    QFETCH(QRectF, band);
    QFETCH(int, mode);
    QFETCH(bool, enabled);
    QFETCH(QPoint, probe);
    QFETCH(bool, drawn);
    VexilRubberBand rubberBand;
    // right() and bottom() are x + width and y + height. So for the negative-size row, (50, 60) is
    // set first and then (30, 40), which repeats an up-and-left drag.
    rubberBand.setTopLeft(band.left(), band.top());
    rubberBand.setBottomRight(band.right(), band.bottom());
    rubberBand.setMode(mode);
    rubberBand.setEnabled(enabled);
    const QRectF area(10, 10, 80, 80);

    QImage image = canvas(Qt::white);
    QPainter painter(&image);
    rubberBand.draw(&painter, area);
    painter.end();

    const QColor seen = image.pixelColor(probe);
    // Yellow over the white canvas needs red and green near full with blue lowered. Plain white
    // fails the blue test.
    const bool yellow = seen.red() > 240 && seen.green() > 240 && seen.blue() < 200;
    QCOMPARE(yellow, drawn);
    // In mode 1 the band keeps its x and width but takes the area's y and height. For example,
    // (30, 40, 20, 20) becomes (30, 10, 20, 80).
    if (mode == 1 && drawn)
        QCOMPARE(rubberBand.rect(), QRectF(band.x(), area.y(), band.width(), area.height()));
}

void TestVexilTools::selectionRectangleIsDrawnWithItsOwnPen_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("inside") << QRectF(30, 40, 40, 30) << true;
    QTest::newRow("dragged up and left") << QRectF(70, 70, -40, -30) << true;
    QTest::newRow("zero height") << QRectF(30, 40, 40, 0) << false;
    QTest::newRow("past the area") << QRectF(30, 40, 40, 60) << false;
}

void TestVexilTools::selectionRectangleIsDrawnWithItsOwnPen()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, drawn);
    VexilSelectionRectangle selection;
    selection.setRect(rect);
    QImage image = canvas(Qt::white);
    QPainter painter(&image);
    // The mouse tracker, drawn just before, leaves no pen and no brush behind.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    selection.draw(&painter, QRectF(10, 10, 80, 80));
    painter.end();

    int marked = 0;
    // normalized() turns the up-and-left row's (70, 70, -40, -30) into (30, 40, 40, 30), so every
    // row scans from the rectangle's true top-left.
    const QRect outline = rect.normalized().toRect();
    // Counts non-white pixels in the outline's left column, from its top to one row past its
    // bottom. The zero-height and out-of-area rows must leave that column white.
    for (int y = outline.top(); y <= outline.bottom() + 1; ++y)
        marked += image.pixel(outline.left(), y) != qRgb(255, 255, 255);
    QCOMPARE(marked > 0, drawn);
    // Only the outline: the inside stays as it was.
    QCOMPARE(image.pixel(outline.center()), qRgb(255, 255, 255));
}

void TestVexilTools::legendListsVisibleItemsWithinTheGivenLists_data()
{
    QTest::addColumn<QVector<bool>>("visible"); // one entry per item; no entry for a null item
    QTest::addColumn<bool>("nullFirst");
    QTest::addColumn<int>("values"); // entries of yValStrings and screenPositions
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("markers");
    // Values entry 0 is the cursor, so three values with two visible items give three lines and
    // two markers.
    QTest::newRow("two visible items") << QVector<bool>{true, true} << false << 3 << 3 << 2;
    QTest::newRow("an invisible item is left out") << QVector<bool>{false, true} << false << 3 << 2 << 1;
    QTest::newRow("all invisible: only the cursor line") << QVector<bool>{false, false} << false << 3 << 1 << 0;
    QTest::newRow("a null item is left out") << QVector<bool>{true} << true << 3 << 2 << 1;
    // With only two values there is a marker entry for items[0] alone; the third item has no value
    // and adds neither a line nor a marker.
    QTest::newRow("lists shorter than the items") << QVector<bool>{true, true, true} << false << 2 << 2 << 1;
    // With no values, no legend is expected at all, so legendBox comes back null.
    QTest::newRow("no values at all") << QVector<bool>{true, true} << false << 0 << 0 << 0;
}

void TestVexilTools::legendListsVisibleItemsWithinTheGivenLists()
{
    QFETCH(QVector<bool>, visible);
    QFETCH(bool, nullFirst);
    QFETCH(int, values);
    QFETCH(int, lines);
    QFETCH(int, markers);

    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    std::vector<std::unique_ptr<ColouredItem>> owned;
    QList<VexilAbstractItem*> items;
    // A leading null takes items[0], so value 1 goes to it and is dropped, and value 2 goes to the
    // single real item.
    if (nullFirst)
        items.append(nullptr);
    for (int i = 0; i < visible.size(); ++i) {
        owned.push_back(std::make_unique<ColouredItem>(QStringLiteral("s%1").arg(i), colours.at(i),
                                                       visible.at(i)));
        items.append(owned.back().get());
    }
    // Entry 0 is the cursor's, entry i + 1 the marker of items[i], 40 pixels apart.
    QList<QString> yValues;
    QList<QPointF> positions;
    for (int k = 0; k < values; ++k) {
        yValues.append(QString::number(k));
        // The cursor sits at (40, 40), and the markers sit at (100, 160), (140, 160) and so on
        // along y = 160.
        positions.append(k == 0 ? QPointF(40, 40) : QPointF(60 + 40 * k, 160));
    }

    VexilMouseTracker tracker;
    tracker.updateLegendText(QStringLiteral("7"), items, yValues, positions);
    const QImage image = drawTracker(tracker, false, QRectF(10, 10, 280, 180));

    const QRect box = legendBox(image);
    QCOMPARE(box.isNull(), lines == 0);
    if (lines > 0) {
        // Box height: the lines at the legend font's line spacing, plus a margin of 5 each side.
        QFont legendFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        legendFont.setPointSizeF(7.5);
        // For example, if lineSpacing() were 12, three lines would give a box 3 * 12 + 10 = 46
        // pixels high, with 2 pixels of slack allowed.
        const int expected = lines * QFontMetrics(legendFont).lineSpacing() + 10;
        QVERIFY2(qAbs(box.height() - expected) <= 2,
                 qPrintable(QStringLiteral("%1 instead of %2").arg(box.height()).arg(expected)));
    }
    int drawnMarkers = 0;
    // Reads the pixel at each marker position. Any non-black pixel counts as a drawn marker and
    // must be one of the items' colours.
    for (int k = 1; k < values; ++k) {
        const QColor seen = image.pixelColor(positions.at(k).toPoint());
        drawnMarkers += seen != QColor(Qt::black);
        if (seen != QColor(Qt::black))
            QVERIFY(colours.contains(seen));
    }
    QCOMPARE(drawnMarkers, markers);
}

void TestVexilTools::legendStaysBesideTheCursorInsideThePlotArea_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<bool>("nearRight");
    QTest::addColumn<bool>("nearBottom");
    for (bool transposed : {false, true}) {
        const QByteArray frame = transposed ? "transposed: " : "upright: ";
        QTest::newRow(frame + "room below right") << transposed << false << false;
        QTest::newRow(frame + "near the right edge") << transposed << true << false;
        QTest::newRow(frame + "near the bottom edge") << transposed << false << true;
        QTest::newRow(frame + "near the corner") << transposed << true << true;
    }
}

void TestVexilTools::legendStaysBesideTheCursorInsideThePlotArea()
{
    QFETCH(bool, transposed);
    QFETCH(bool, nearRight);
    QFETCH(bool, nearBottom);
    // On the device the plot area is x 20..200, y 10..190, with unequal margins,
    // so that a transposed legend has to find the device's edges.
    const QRect onDevice(QPoint(20, 10), QPoint(200, 190));
    const QTransform toDevice = deviceTransform(transposed);
    // Transposed, device (X, Y) maps back to renderer (Y, 300 - X). The device rect x 20..200, y
    // 10..190 therefore becomes the renderer area x 10..190, y 100..280.
    const QRectF area = toDevice.inverted().mapRect(QRectF(20, 10, 180, 180));
    const auto cursorAt = [&](const QPointF& device) { return toDevice.inverted().map(device); };

    VexilMouseTracker tracker;
    // With the cursor at device (30, 30), the legend is expected 10 pixels right of it and 10
    // below, at device (40, 40), in both frames.
    feedCursor(tracker, cursorAt(QPointF(30, 30)));
    const QRect free = legendBox(drawTracker(tracker, transposed, area));
    QVERIFY(!free.isNull());
    QVERIFY2(qAbs(free.left() - 40) <= 1 && qAbs(free.top() - 40) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(free.left()).arg(free.top())));

    // A cursor that leaves room for less than the box (but more than half of it).
    const QPointF cursor(nearRight ? onDevice.right() - 10 - free.width() / 2 : 60,
                         nearBottom ? onDevice.bottom() - 10 - free.height() / 2 : 60);
    feedCursor(tracker, cursorAt(cursor));
    const QRect box = legendBox(drawTracker(tracker, transposed, area));

    // Moving the cursor must shift the legend without resizing it.
    QCOMPARE(box.size(), free.size());
    QVERIFY2(onDevice.contains(box), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    // Flipped to the left of the cursor, the box starts at cursor - 10 - width - 1. In the example
    // above that is 160 - 10 - 60 - 1 = 89. Unflipped, it starts 10 past the cursor.
    const int expectedLeft = int(nearRight ? cursor.x() - 10 - free.width() - 1 : cursor.x() + 10);
    const int expectedTop = int(nearBottom ? cursor.y() - 10 - free.height() - 1 : cursor.y() + 10);
    QVERIFY2(qAbs(box.left() - expectedLeft) <= 2, qPrintable(QString::number(box.left())));
    QVERIFY2(qAbs(box.top() - expectedTop) <= 2, qPrintable(QString::number(box.top())));
}

void TestVexilTools::disabledTrackerKeepsItsLegend()
{
    ColouredItem item(QStringLiteral("s"), Qt::red, true);
    VexilMouseTracker tracker;
    feedCursor(tracker, QPointF(40, 40));
    // Recorded while enabled, from feedCursor's one-value legend.
    const QRect oneLine = legendBox(drawTracker(tracker, false, QRectF(10, 10, 280, 180)));

    tracker.setEnabled(false);
    QSignalSpy requests(&tracker, &VexilWidgetAbstractItem::drawRequest);
    // This text would draw a two-line legend with a red marker if the tracker took it.
    tracker.updateLegendText(QStringLiteral("1"), {&item}, {QStringLiteral("2"), QStringLiteral("3")},
                             {QPointF(100, 100), QPointF(150, 150)});
    // A disabled tracker asks for no repaint when its legend text is updated, and it draws no
    // legend box.
    QCOMPARE(requests.count(), 0);
    QVERIFY(legendBox(drawTracker(tracker, false, QRectF(10, 10, 280, 180))).isNull());

    tracker.setEnabled(true);
    // Once re-enabled, the box is the same as before, so the text sent while disabled has left the
    // earlier legend in place.
    QCOMPARE(legendBox(drawTracker(tracker, false, QRectF(10, 10, 280, 180))), oneLine);
}

void TestVexilTools::trackerRepaintRequestsFollowFlagsAndState()
{
    VexilMouseTracker tracker;
    QSignalSpy requests(&tracker, &VexilWidgetAbstractItem::drawRequest);
    tracker.clear();
    tracker.setLinePen(QPen(Qt::red), true);
    tracker.setFlag(VexilMouseTracker::ShowLegend, false);
    // Of the three calls made while enabled, two are expected to ask for a repaint.
    QCOMPARE(requests.count(), 2);

    tracker.setEnabled(false);
    // Disabling the tracker asks for one repaint.
    QCOMPARE(requests.count(), 3);
    tracker.clear();
    tracker.setLegendBrush(QBrush(Qt::white));
    tracker.setFlag(VexilMouseTracker::ShowMarkers, false);
    // While the tracker is disabled, clearing it, changing its legend brush and dropping a flag
    // ask for no repaint.
    QCOMPARE(requests.count(), 3);
    tracker.setFlag(VexilMouseTracker::ShowHorizontalLine | VexilMouseTracker::ShowLegend, true);
    // Setting two flags at once in a single call asks for exactly one repaint, even while the
    // tracker is disabled.
    QCOMPARE(requests.count(), 4);
}

QTEST_MAIN(TestVexilTools)
#include "tst_vexiltools.moc"
