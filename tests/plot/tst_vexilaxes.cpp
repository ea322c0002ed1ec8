/*
 * Qt Test cases for the horizontal and vertical axes: flag handling, ownership of the data
 * formatter and labeling algorithm, tick counts, label and title extents, the tick values the draw
 * loops walk, and where ticks, labels and the axis line land in a drawn image. Drawing tests build
 * a data transform with fit, paint the axis into a white 400 by 400 image under the same base
 * transform the renderer uses (a quarter turn when transposed), then read pixels back through
 * inkRuns or direct scans. Most drawing tests first clear every flag and then switch on only the
 * parts they inspect, so any other ink counts as a failure.
 */
#include "vexilaxislooselabelingalgorithm.h"
#include "vexilhorizontalaxis.h"
#include "vexilnumericdataformatter.h"
#include "vexilverticalaxis.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Side of the square test image; baseTransform also uses it as the shift that brings the rotated
// layout back into view.
constexpr int imageSize = 400;
// Layout rectangle of the plot: left 50, top 20, right 350, bottom 220, so horizontal ticks hang
// below row 220 and vertical labels sit in columns left of 50.
const QRectF plotArea(50, 20, 300, 200);
// Every bit of the low byte, so passing it to setFlag with false clears every flag these tests
// use.
constexpr VexilAbstractAxis::AxisFlag allFlags = VexilAbstractAxis::AxisFlag(0xFF);

// Exposes the tick values the draw loops walk through.
class ProbeAxis : public VexilHorizontalAxis
{
public:
    using VexilAbstractAxis::tickValues;
};

// Keeps every label text the axis asks for.
class RecordingFormatter : public VexilNumericDataFormatter
{
public:
    using VexilNumericDataFormatter::VexilNumericDataFormatter;
    // Returns exactly what the base formatter gives and appends it to texts, so a test can check
    // every label string produced during a draw, in call order and with repeats.
    QString format(double value, VexilAxisAbstractLabelingAlgorithm* labAlg, bool higher) override
    {
        const QString text = VexilNumericDataFormatter::format(value, labAlg, higher);
        texts.append(text);
        return text;
    }
    using VexilNumericDataFormatter::format;
    QStringList texts;
};

// Ticks every 0.3 from -0.9: the sum that lands on zero keeps a rounding remainder.
class OddStepAlgorithm : public VexilAxisAbstractLabelingAlgorithm
{
public:
    using VexilAxisAbstractLabelingAlgorithm::VexilAxisAbstractLabelingAlgorithm;
    // Ignores the range: the step is fixed at 0.3 and the precision at one decimal, so labels read
    // like -0.9 and -0.6.
    void calculate(double, double) override
    {
        updateStep(0.3);
        updatePrecision(1);
    }
    double graphMin(double, double) const override { return -0.9; }
    double graphMax(double, double) const override { return 0.9; }
    // No offset for minor ticks, so only the major tick positions matter here.
    double minorTickOffset(double, int) const override { return 0.0; }
};

// Maps data to layout so that x0..x1 spans the plot's width and y1..y0 its height, y growing
// upward. The last call acts first on a point: flip y, shift by (-x0, y1), scale, move to the plot
// corner. Example with plotArea, x 0..97 and y 0..10: x 10 goes to 50 + 10 * 300 / 97, about 80.9,
// and y 0 goes to 20 + (10 - 0) * 20 = 220, the bottom edge.
QTransform fit(const QRectF& plot, double x0, double x1, double y0, double y1)
{
    QTransform t;
    t.translate(plot.x(), plot.y());
    t.scale(plot.width() / (x1 - x0), plot.height() / (y1 - y0));
    t.translate(-x0, y1);
    t.scale(1, -1);
    return t;
}

// Identity when upright; when transposed, the quarter turn and the shift by imageSize map layout
// (x, y) to device (400 - y, x), so layout columns become device rows and the layout bottom row
// 220 becomes device column 180.
QTransform baseTransform(bool transposed)
{
    QTransform base;
    if (transposed)
        base.translate(imageSize, 0).rotate(90);
    return base;
}

// Draws the axis as the renderer does: under the base transform, in layout coordinates.
QImage drawAxis(VexilAbstractAxis& axis, const QTransform& dataTransform, const QRectF& plot, bool transposed)
{
    QImage image(imageSize, imageSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setWorldTransform(baseTransform(transposed));
    // The flag must match the base transform so the axis lays its text out for the rotated device.
    axis.setFlag(VexilAbstractAxis::Transposed, transposed);
    axis.draw(&painter, dataTransform, plot);
    return image;
}

// True for any non-white pixel; points outside the image count as blank instead of being read out
// of range.
bool inked(const QImage& image, const QPoint& p)
{
    return image.rect().contains(p) && image.pixel(p) != qRgb(255, 255, 255);
}

// Runs of inked pixels along a horizontal or vertical layout line from a to b, sampled at every
// layout pixel.
QVector<QPair<int, int>> inkRuns(const QImage& image, bool transposed, QPointF a, QPointF b)
{
    const QTransform base = baseTransform(transposed);
    // One sample per whole layout pixel: a line from x 40 to 360 gives 320 steps and 321 samples.
    const int steps = int(QLineF(a, b).length());
    const QPointF direction = (b - a) / steps;
    QVector<QPair<int, int>> runs;
    bool inRun = false;
    for (int i = 0; i <= steps; ++i) {
        const QPointF layout = a + direction * i;
        // For a transposed line at layout y 222.5 the device x is 177.5; taking half a pixel off
        // before flooring picks column 177, just as floor gives row 222 for the same line upright.
        const QPointF device = base.map(layout);
        // Samples the pixel that a line through this layout coordinate fills.
        const bool on = inked(image, QPoint(int(std::floor(device.x() - (transposed ? 0.5 : 0.0))),
                                            int(std::floor(device.y()))));
        // Indices count from a, so inked samples at 3, 4 and 9 give the runs (3, 4) and (9, 9); a
        // run's end grows while the ink continues.
        if (on && !inRun)
            runs.append({i, i});
        if (on)
            runs.last().second = i;
        inRun = on;
    }
    return runs;
}

// Called before drawing so that only the flags a test sets back can produce ink.
void clearAllFlags(VexilAbstractAxis& axis)
{
    axis.setFlag(allFlags, false);
}

} // namespace

// QTest runs the slots in declaration order; each slot ending in _data feeds rows to the slot of
// the same name without it.
class TestVexilAxes : public QObject
{
    Q_OBJECT

private slots:
    void flagsAreSetClearedAndTested();
    void settingTheCurrentFormatterOrAlgorithmKeepsIt();
    void replacingFormatterAndAlgorithmDeletesTheOldOnes();
    void tickCountsArePassedOnOnlyAboveOne();
    void extentsAreZeroWithoutTheirParts();
    void tickValuesCoverTheVisibleRange_data();
    void tickValuesCoverTheVisibleRange();
    void singleTickCountDrawsOnlyZeroOnceAStepExists();
    void tickNearZeroIsLabelledZero();
    void ticksAreDrawnWhereTheirValuesLie_data();
    void ticksAreDrawnWhereTheirValuesLie();
    void crowdedLabelsThinOutFromTheLeft();
    void transposedLabelsStayUprightBesideTheirTicks();
    void verticalLabelsEndTwoTickLengthsLeftOfThePlot();
    void crowdedVerticalLabelsThinOutOnlyWhenTransposed_data();
    void crowdedVerticalLabelsThinOutOnlyWhenTransposed();
    void noFlagsDrawOnlyTheAxisLine_data();
    void noFlagsDrawOnlyTheAxisLine();
};

void TestVexilAxes::flagsAreSetClearedAndTested()
{
    VexilHorizontalAxis axis;
    QSignalSpy update(&axis, &VexilAbstractAxis::drawingUpdateRequested);
    // A fresh axis must hold every bit of 0x1F, and testFlag with a mask passes only when all its
    // bits are set; a zero mask passes only once no flag is left, as the checks below show.
    QVERIFY(axis.testFlag(VexilAbstractAxis::AxisFlag(0x1F)));
    QVERIFY(!axis.testFlag(VexilAbstractAxis::AxisFlag(0)));

    axis.setFlag(VexilAbstractAxis::AxisFlag(VexilAbstractAxis::ShowGrid | VexilAbstractAxis::ShowTicks), false);
    QVERIFY(axis.testFlag(VexilAbstractAxis::ShowTitle));
    QVERIFY(!axis.testFlag(VexilAbstractAxis::ShowGrid));
    QVERIFY(!axis.testFlag(VexilAbstractAxis::AxisFlag(VexilAbstractAxis::ShowTitle | VexilAbstractAxis::ShowGrid)));
    axis.setFlag(VexilAbstractAxis::ShowGrid, false);
    // Both setFlag calls emit drawingUpdateRequested, including the second, which clears a bit
    // already clear.
    QCOMPARE(update.count(), 2);

    clearAllFlags(axis);
    QVERIFY(axis.testFlag(VexilAbstractAxis::AxisFlag(0)));
    // orientation returns the Qt::Orientation value as an int.
    QCOMPARE(axis.orientation(), int(Qt::Horizontal));
    QCOMPARE(VexilVerticalAxis().orientation(), int(Qt::Vertical));
}

// Handing the axis the formatter and algorithm it already holds must neither delete nor replace
// them. The formatter has no parent, so the test deletes it at the end; the algorithm is parented
// to the axis.
void TestVexilAxes::settingTheCurrentFormatterOrAlgorithmKeepsIt()
{
    VexilHorizontalAxis axis;
    QPointer<VexilNumericDataFormatter> formatter = new VexilNumericDataFormatter;
    QPointer<VexilAxisLooseLabelingAlgorithm> algorithm = new VexilAxisLooseLabelingAlgorithm(&axis);
    axis.setDataFormatter(formatter);
    axis.setLabelingAlgorithm(algorithm);
    // Created after the first setters, so it counts only the signals that follow the repeated
    // calls.
    QSignalSpy labels(&axis, &VexilAbstractAxis::axisLabelsSizeChanged);

    axis.setDataFormatter(formatter);
    axis.setLabelingAlgorithm(algorithm);
    QVERIFY(!formatter.isNull());
    QVERIFY(!algorithm.isNull());
    QCOMPARE(axis.dataFormatter(), formatter.data());
    QCOMPARE(axis.labelingAlgorithm(), algorithm.data());

    algorithm->calculate(0, 4.5); // precision 0 -> 1, announced once
    QCOMPARE(labels.count(), 1);
    delete formatter.data();
}

// Replacing either part deletes the previous one, even one created without a parent, which the
// QPointers show by becoming null.
void TestVexilAxes::replacingFormatterAndAlgorithmDeletesTheOldOnes()
{
    VexilHorizontalAxis axis;
    QPointer<VexilNumericDataFormatter> oldFormatter = new VexilNumericDataFormatter;
    QPointer<VexilAxisLooseLabelingAlgorithm> oldAlgorithm = new VexilAxisLooseLabelingAlgorithm;
    axis.setDataFormatter(oldFormatter);
    axis.setLabelingAlgorithm(oldAlgorithm);

    auto* algorithm = new VexilAxisLooseLabelingAlgorithm(&axis);
    axis.setDataFormatter(new VexilNumericDataFormatter(&axis));
    axis.setLabelingAlgorithm(algorithm);
    QVERIFY(oldFormatter.isNull());
    QVERIFY(oldAlgorithm.isNull());

    // The replacement algorithm still reports label size changes through the axis.
    QSignalSpy labels(&axis, &VexilAbstractAxis::axisLabelsSizeChanged);
    algorithm->calculate(0, 4.5);
    QCOMPARE(labels.count(), 1);

    // With both removed, the axis answers with zero tick count and zero label width.
    axis.setLabelingAlgorithm(nullptr);
    axis.setDataFormatter(nullptr);
    QCOMPARE(axis.tickCount(), 0);
    QCOMPARE(axis.maxLabelWidth(0, 100), 0.0);
}

// Without an algorithm, setTickCount is dropped: no signal, and tickCount stays 0. With one, a
// tick count of 1 and a minor count of 0 are refused, keeping 10 and 3, yet each of the three
// calls still emits an update.
void TestVexilAxes::tickCountsArePassedOnOnlyAboveOne()
{
    VexilHorizontalAxis bare;
    QSignalSpy bareUpdate(&bare, &VexilAbstractAxis::drawingUpdateRequested);
    bare.setTickCount(5);
    QCOMPARE(bareUpdate.count(), 0);
    QCOMPARE(bare.tickCount(), 0);

    VexilHorizontalAxis axis;
    axis.setLabelingAlgorithm(new VexilAxisLooseLabelingAlgorithm(&axis));
    QSignalSpy update(&axis, &VexilAbstractAxis::drawingUpdateRequested);
    axis.setTickCount(1);
    axis.setMinorTickCount(0);
    QCOMPARE(axis.tickCount(), 10);
    QCOMPARE(axis.minorTickCount(), 3);
    axis.setTickCount(5);
    QCOMPARE(axis.tickCount(), 5);
    QCOMPARE(update.count(), 3);
}

// A named vertical axis with a formatter has nonzero label and title extents, and a wider maximum
// label for a range up to 1000 than up to 1; once labels and title are off, every extent reads 0,
// even for explicit text.
void TestVexilAxes::extentsAreZeroWithoutTheirParts()
{
    VexilVerticalAxis axis;
    axis.setName(QStringLiteral("Trace 1"));
    axis.setDataFormatter(new VexilNumericDataFormatter(&axis));
    QVERIFY(axis.labelsHeight() > 0.0);
    QVERIFY(axis.titleHeight() > 0.0);
    QVERIFY(axis.titleWidth() > 0.0);
    QVERIFY(axis.maxLabelWidth(0, 1000) > axis.maxLabelWidth(0, 1));

    axis.setFlag(VexilAbstractAxis::AxisFlag(VexilAbstractAxis::ShowLabels | VexilAbstractAxis::ShowTitle), false);
    QCOMPARE(axis.labelsHeight(), 0.0);
    QCOMPARE(axis.labelWidth(QStringLiteral("123")), 0.0);
    QCOMPARE(axis.maxLabelWidth(0, 1000), 0.0);
    QCOMPARE(axis.titleHeight(), 0.0);
    QCOMPARE(axis.titleWidth(), 0.0);
}

// Rows give the range, the tick count the loose algorithm should yield and the outer tick values.
// 0 to 97 rounds out to 0..100 in steps of 10, 11 ticks; 0 to 45 gives 0..45 in steps of 5, 10
// ticks. An empty range, a NaN bound and a span whose width overflows a double must all yield no
// ticks.
void TestVexilAxes::tickValuesCoverTheVisibleRange_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");

    const double max = std::numeric_limits<double>::max();
    QTest::newRow("0 to 97") << 0.0 << 97.0 << 11 << 0.0 << 100.0;
    QTest::newRow("0 to 45") << 0.0 << 45.0 << 10 << 0.0 << 45.0;
    QTest::newRow("straddling zero") << -1.0 << 1.0 << 11 << -1.0 << 1.0;
    QTest::newRow("negative") << -0.7 << -0.2 << 11 << -0.7 << -0.2;
    QTest::newRow("narrow far from zero") << 1000.0 << 1000.05 << 11 << 1000.0 << 1000.05;
    QTest::newRow("beyond 32-bit quotients") << 3e12 << 3e12 + 5e-3 << 11 << 3e12 << 3e12 + 5e-3;
    QTest::newRow("width 0") << 5.0 << 5.0 << 0 << 0.0 << 0.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 0 << 0.0 << 0.0;
    QTest::newRow("whole double range") << -max << max << 0 << 0.0 << 0.0;
}

void TestVexilAxes::tickValuesCoverTheVisibleRange()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(int, count);
    QFETCH(double, first);
    QFETCH(double, last);

    ProbeAxis axis;
    axis.setLabelingAlgorithm(new VexilAxisLooseLabelingAlgorithm(&axis));
    const QVector<double> ticks = axis.tickValues(lo, hi);
    QCOMPARE(ticks.size(), count);
    if (count == 0)
        return;
    const double step = axis.labelingAlgorithm()->step();
    // Ends are compared within a millionth of a step, so summation rounding passes but a wrong
    // tick does not.
    QVERIFY(std::fabs(ticks.first() - first) < step * 1e-6);
    QVERIFY(std::fabs(ticks.last() - last) < step * 1e-6);
    // Far from zero the values are only as fine as the doubles there.
    const double resolution = 4 * std::numeric_limits<double>::epsilon() * std::fabs(last);
    for (int i = 1; i < ticks.size(); ++i)
        QVERIFY(std::fabs(ticks[i] - ticks[i - 1] - step) <= step * 1e-3 + resolution);
}

// Before any calculate, the algorithm has no step and a single-tick axis yields nothing. Once a
// 10-tick pass has set a step, a tick count of 1 yields only 0, even for 3..7, a range that does
// not contain it.
void TestVexilAxes::singleTickCountDrawsOnlyZeroOnceAStepExists()
{
    ProbeAxis axis;
    auto* algorithm = new VexilAxisLooseLabelingAlgorithm(&axis);
    algorithm->setTickCount(1);
    axis.setLabelingAlgorithm(algorithm);
    QVERIFY(axis.tickValues(0, 97).isEmpty());

    algorithm->setTickCount(10);
    algorithm->calculate(0, 97);
    algorithm->setTickCount(1);
    QCOMPARE(axis.tickValues(3, 7), QVector<double>{0.0});
}

void TestVexilAxes::tickNearZeroIsLabelledZero()
{
    // Deep zoom far from zero must still end and label its ticks; the odd step must give "0.0".
    ProbeAxis deep;
    deep.setLabelingAlgorithm(new VexilAxisLooseLabelingAlgorithm(&deep));
    // The upper bound rounds to the next double above 1e9, about 1.19e-7 away, so the range is a
    // single double spacing wide and the tick loop must still end.
    const QVector<double> ticks = deep.tickValues(1e9, 1e9 + 1e-7);
    QVERIFY(!ticks.isEmpty());
    QVERIFY(ticks.size() < 100);

    VexilHorizontalAxis axis;
    auto* formatter = new RecordingFormatter(&axis);
    axis.setDataFormatter(formatter);
    axis.setLabelingAlgorithm(new OddStepAlgorithm(&axis));
    // x -1..1 puts every tick from -0.9 to 0.9 inside the plot, so each is labelled, including the
    // one the summation lands near zero.
    const QImage image = drawAxis(axis, fit(plotArea, -1, 1, 0, 1), plotArea, false);
    QVERIFY(formatter->texts.contains(QStringLiteral("0.0")));
    QVERIFY(!formatter->texts.contains(QStringLiteral("-0.0")));
}

void TestVexilAxes::ticksAreDrawnWhereTheirValuesLie_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("transposed");

    QTest::newRow("horizontal") << true << false;
    QTest::newRow("vertical") << false << false;
    QTest::newRow("horizontal, transposed") << true << true;
    QTest::newRow("vertical, transposed") << false << true;
}

void TestVexilAxes::ticksAreDrawnWhereTheirValuesLie()
{
    QFETCH(bool, horizontal);
    QFETCH(bool, transposed);

    VexilHorizontalAxis horizontalAxis;
    VexilVerticalAxis verticalAxis;
    VexilAbstractAxis& axis = horizontal ? static_cast<VexilAbstractAxis&>(horizontalAxis) : verticalAxis;
    axis.setLabelingAlgorithm(new VexilAxisLooseLabelingAlgorithm(&axis));
    clearAllFlags(axis);
    axis.setFlag(VexilAbstractAxis::ShowTicks, true);

    // x 0 to 97: ticks 0 to 90 inside, 100 beyond the right edge; y 0 to 10: ticks 0 to 10.
    const QTransform t = fit(plotArea, 0, 97, 0, 10);
    const QImage image = drawAxis(axis, t, plotArea, transposed);
    const double bottom = plotArea.bottom();
    QVector<double> expected;
    QVector<QPair<int, int>> runs;
    if (horizontal) {
        for (int v = 0; v <= 90; v += 10)
            expected.append(int(t.map(QPointF(v, 0)).x()) - (plotArea.left() - 10));
        runs = inkRuns(image, transposed, {plotArea.left() - 10, bottom + 2.5}, {plotArea.right() + 10, bottom + 2.5});
    } else {
        for (int v = 10; v >= 0; --v)
            expected.append(int(t.map(QPointF(0, v)).y()) - (plotArea.top() - 10));
        runs = inkRuns(image, transposed, {plotArea.left() - 2.5, plotArea.top() - 10},
                       {plotArea.left() - 2.5, bottom + 10});
    }
    QCOMPARE(runs.size(), expected.size());
    for (int i = 0; i < runs.size(); ++i) {
        // A tick must start within one sample of its mapped position and be at most two samples
        // thick.
        QVERIFY2(qAbs(runs[i].first - expected[i]) <= 1 && runs[i].second - runs[i].first <= 1,
                 qPrintable(QStringLiteral("tick %1 at %2, expected %3").arg(i).arg(runs[i].first).arg(expected[i])));
    }
}

void TestVexilAxes::crowdedLabelsThinOutFromTheLeft()
{
    // The spacing of 12 pixels comes from 120 pixels over a range of 100 with a step of 10; the ms
    // suffix widens each label so that neighbours would overlap.
    VexilHorizontalAxis axis;
    axis.setLabelingAlgorithm(new VexilAxisLooseLabelingAlgorithm(&axis));
    auto* formatter = new RecordingFormatter(&axis);
    formatter->setSuffix(QStringLiteral("ms"));
    axis.setDataFormatter(formatter);
    clearAllFlags(axis);
    axis.setFlag(VexilAbstractAxis::AxisFlag(VexilAbstractAxis::ShowTicks | VexilAbstractAxis::ShowLabels), true);

    // Ticks 12 pixels apart, labels about twice as wide; the first label would start left of 10.
    const QRectF narrow(5, 20, 120, 200);
    const QImage image = drawAxis(axis, fit(narrow, 0, 100, 0, 1), narrow, false);
    const double labelRow = narrow.bottom() + 5 + axis.labelsHeight() * 0.6;
    const QVector<QPair<int, int>> ticks = inkRuns(image, false, {0, narrow.bottom() + 2.5}, {200, narrow.bottom() + 2.5});
    QCOMPARE(ticks.size(), 11);

    // Group the label glyphs into labels: glyphs of one label are closer than 4 pixels.
    QVector<QPair<int, int>> labels;
    for (const auto& run : inkRuns(image, false, {0, labelRow}, {200, labelRow})) {
        if (!labels.isEmpty() && run.first - labels.last().second < 4)
            labels.last().second = run.second;
        else
            labels.append(run);
    }
    // At least 3 labels remain but fewer than 9; the first must start right of x 10, which rules
    // out the label for 0, and the labels that remain must be more than 10 pixels apart.
    QVERIFY(labels.size() >= 3);
    QVERIFY(labels.size() < ticks.size() - 2);
    QVERIFY(labels.first().first > 10);
    for (int i = 1; i < labels.size(); ++i)
        QVERIFY(labels[i].first - labels[i - 1].second > 10);
}

void TestVexilAxes::transposedLabelsStayUprightBesideTheirTicks()
{
    VexilHorizontalAxis axis;
    axis.setLabelingAlgorithm(new VexilAxisLooseLabelingAlgorithm(&axis));
    axis.setDataFormatter(new VexilNumericDataFormatter(&axis));
    clearAllFlags(axis);
    axis.setFlag(VexilAbstractAxis::AxisFlag(VexilAbstractAxis::ShowTicks | VexilAbstractAxis::ShowLabels), true);

    // Three-digit labels, upright wider than tall, far enough apart not to be thinned.
    const QTransform t = fit(plotArea, 100, 197, 0, 10);
    // In device the transposed axis runs down column 180; for each value the scan covers rows
    // within 15 of its position and columns left of 174, and expects ink wider than tall, centred
    // within 3 rows.
    const QImage image = drawAxis(axis, t, plotArea, true);
    // Device: the layout's bottom edge is the column imageSize - bottom; labels lie left of it.
    const int edge = imageSize - int(plotArea.bottom());
    for (int v = 100; v <= 190; v += 10) {
        // Layout x becomes device y under the quarter turn, so the mapped x is the label's device
        // row: value 100 gives row 50.
        const int row = int(t.map(QPointF(v, 0)).x());
        QRect ink;
        for (int y = row - 15; y <= row + 15; ++y) {
            for (int x = 0; x < edge - 6; ++x) {
                if (inked(image, QPoint(x, y)))
                    ink |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY2(!ink.isEmpty(), qPrintable(QString::number(v)));
        QVERIFY(ink.width() > ink.height());
        QVERIFY(qAbs(ink.center().y() - row) <= 3);
    }
}

void TestVexilAxes::verticalLabelsEndTwoTickLengthsLeftOfThePlot()
{
    VexilVerticalAxis axis;
    axis.setLabelingAlgorithm(new VexilAxisLooseLabelingAlgorithm(&axis));
    axis.setDataFormatter(new VexilNumericDataFormatter(&axis));
    clearAllFlags(axis);
    axis.setFlag(VexilAbstractAxis::ShowLabels, true);

    const QTransform t = fit(plotArea, 0, 97, 0, 1000);
    const QImage image = drawAxis(axis, t, plotArea, false);
    // Only labels are on, so there are no ticks; the axis line lies on column 50, which the scan
    // stops short of.
    int rightmost = -1;
    for (int y = 0; y < imageSize; ++y) {
        for (int x = 0; x < int(plotArea.left()); ++x) {
            if (inked(image, QPoint(x, y)))
                rightmost = qMax(rightmost, x);
        }
    }
    const int labelEnd = int(plotArea.left() - 2 * axis.tickLength());
    // The rightmost ink must fall in the 3 pixels ending at the left edge minus twice the tick
    // length.
    QVERIFY2(rightmost <= labelEnd && rightmost >= labelEnd - 3, qPrintable(QString::number(rightmost)));
}

void TestVexilAxes::crowdedVerticalLabelsThinOutOnlyWhenTransposed_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::newRow("transposed: side by side along the top") << true;
    QTest::newRow("upright: stacked, every label drawn") << false;
}

void TestVexilAxes::crowdedVerticalLabelsThinOutOnlyWhenTransposed()
{
    QFETCH(bool, transposed);
    VexilVerticalAxis axis;
    axis.setLabelingAlgorithm(new VexilAxisLooseLabelingAlgorithm(&axis));
    axis.setDataFormatter(new VexilNumericDataFormatter(&axis));
    clearAllFlags(axis);
    axis.setFlag(VexilAbstractAxis::ShowLabels, true);

    // Ticks -8000 to 8000 every 2000, 22 pixels apart; five-character labels are wider than that.
    const int tickCount = 9;
    // Range -9000..9000 over 200 pixels puts ticks 2000 units, about 22.2 pixels, apart. Upright,
    // the labels stack vertically and need no thinning; transposed, they run along one device row
    // and must thin out.
    const QImage image = drawAxis(axis, fit(plotArea, 0, 10, -9000, 9000), plotArea, transposed);
    QVERIFY(axis.labelWidth(QStringLiteral("-8000")) > 200.0 / tickCount);

    // The labels' ink outside the plot, projected onto the device direction the labels follow.
    const int outside = int(plotArea.left()) - 3;
    QVector<bool> inkAlong(imageSize, false);
    for (int a = 0; a < imageSize; ++a) {
        for (int b = 0; b < outside; ++b)
            inkAlong[a] = inkAlong[a] || inked(image, transposed ? QPoint(a, b) : QPoint(b, a));
    }
    // Group glyphs into labels: glyphs of one label are closer than 4 pixels.
    QVector<QPair<int, int>> labels;
    for (int a = 0; a < imageSize; ++a) {
        if (!inkAlong[a])
            continue;
        if (!labels.isEmpty() && a - labels.last().second < 4)
            labels.last().second = a;
        else
            labels.append({a, a});
    }

    if (!transposed) {
        // Upright, each of the nine labels must appear as its own group.
        QCOMPARE(labels.size(), tickCount);
        return;
    }
    // Transposed, between 3 and 8 labels remain, at least 10 pixels apart.
    QVERIFY2(labels.size() >= 3 && labels.size() < tickCount, qPrintable(QString::number(labels.size())));
    for (int i = 1; i < labels.size(); ++i)
        QVERIFY2(labels[i].first - labels[i - 1].second >= 10, qPrintable(QString::number(i)));
}

void TestVexilAxes::noFlagsDrawOnlyTheAxisLine_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("horizontal") << true;
    QTest::newRow("vertical") << false;
}

// With every flag cleared, an axis with a name, algorithm and formatter must draw no ticks,
// labels, grid or title. Every inked pixel must lie on row 220 for a horizontal axis or column 50
// for a vertical one, and at least 200 such pixels show that the line itself is drawn.
void TestVexilAxes::noFlagsDrawOnlyTheAxisLine()
{
    QFETCH(bool, horizontal);
    VexilHorizontalAxis horizontalAxis;
    VexilVerticalAxis verticalAxis;
    VexilAbstractAxis& axis = horizontal ? static_cast<VexilAbstractAxis&>(horizontalAxis) : verticalAxis;
    axis.setName(QStringLiteral("Title"));
    axis.setLabelingAlgorithm(new VexilAxisLooseLabelingAlgorithm(&axis));
    axis.setDataFormatter(new VexilNumericDataFormatter(&axis));
    clearAllFlags(axis);

    const QImage image = drawAxis(axis, fit(plotArea, 0, 97, 0, 10), plotArea, false);
    int ink = 0;
    for (int y = 0; y < imageSize; ++y) {
        for (int x = 0; x < imageSize; ++x) {
            if (!inked(image, QPoint(x, y)))
                continue;
            ++ink;
            QCOMPARE(horizontal ? y : x, horizontal ? int(plotArea.bottom()) : int(plotArea.left()));
        }
    }
    QVERIFY(ink >= 200);
}

QTEST_MAIN(TestVexilAxes)
#include "tst_vexilaxes.moc"
