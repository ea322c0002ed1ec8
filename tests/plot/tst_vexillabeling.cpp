/*
 * Tests VexilAxisLooseLabelingAlgorithm and VexilNumericDataFormatter with Qt Test. niceNum rows
 * cover rounding or ceiling to 1, 2 or 5 times a power of ten and invalid inputs that yield 0.
 * calculate rows cover range, step, precision, which change signals fire, and the first and last
 * tick bounds from graphMin and graphMax; a range with no usable step resets step and range to 0
 * but keeps the precision. Formatter rows combine precision, format letter, offset, scale, suffix
 * and sign, optionally taking precision from an algorithm that calculate(0, 4.5) has set to 1.
 */
#include "vexilaxislooselabelingalgorithm.h"
#include "vexilnumericdataformatter.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Relative tolerance of 1e-9 times the larger magnitude, falling back to an absolute 1e-9 when
// both are below 1; for 1000 the tolerance is 1e-6.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * qMax(1.0, qMax(std::fabs(a), std::fabs(b)));
}

} // namespace

class TestVexilLabeling : public QObject
{
    Q_OBJECT

private slots:
    void niceNumPicksOneTwoOrFiveTimesAPowerOfTen_data();
    void niceNumPicksOneTwoOrFiveTimesAPowerOfTen();
    void calculateGivesRangeStepPrecisionAndTickBounds_data();
    void calculateGivesRangeStepPrecisionAndTickBounds();
    void calculateSignalsOnlyWhatChanged();
    void rangeWithoutStepKeepsThePreviousPrecision_data();
    void rangeWithoutStepKeepsThePreviousPrecision();
    void tickCountOfOneKeepsTheStepAndPutsBoundsAtZero();
    void minorTickOffsetDividesTheStep_data();
    void minorTickOffsetDividesTheStep();
    void formatterAppliesItsOptions_data();
    void formatterAppliesItsOptions();
};

void TestVexilLabeling::niceNumPicksOneTwoOrFiveTimesAPowerOfTen_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("round");
    QTest::addColumn<double>("expected");

    // The rows place the rounding thresholds: a leading fraction below 1.5 gives 1, below 3 gives
    // 2, below 7 gives 5, otherwise 10; 450 is 4.5e2 and becomes 5e2, and 0.034 is 3.4e-2 and
    // becomes 5e-2.
    QTest::newRow("1.4 rounds to 1") << 1.4 << true << 1.0;
    QTest::newRow("1.5 rounds to 2") << 1.5 << true << 2.0;
    QTest::newRow("2.99 rounds to 2") << 2.99 << true << 2.0;
    QTest::newRow("3 rounds to 5") << 3.0 << true << 5.0;
    QTest::newRow("6.99 rounds to 5") << 6.99 << true << 5.0;
    QTest::newRow("7 rounds to 10") << 7.0 << true << 10.0;
    QTest::newRow("450 rounds to 500") << 450.0 << true << 500.0;
    QTest::newRow("0.034 rounds to 0.05") << 0.034 << true << 0.05;
    // Without rounding the fraction is ceiled: 1 stays 1, 2.01 becomes 5 and 5.01 becomes 10.
    QTest::newRow("1 ceils to 1") << 1.0 << false << 1.0;
    QTest::newRow("2 ceils to 2") << 2.0 << false << 2.0;
    QTest::newRow("2.01 ceils to 5") << 2.01 << false << 5.0;
    QTest::newRow("5.01 ceils to 10") << 5.01 << false << 10.0;
    QTest::newRow("tiny") << 1.2e-300 << true << 1e-300;
    // Zero, negative, infinite and NaN inputs all give 0.
    QTest::newRow("zero") << 0.0 << true << 0.0;
    QTest::newRow("negative") << -5.0 << true << 0.0;
    QTest::newRow("infinite") << inf << true << 0.0;
    QTest::newRow("NaN") << notANumber << false << 0.0;
    // The nice value of the largest double would be 2e308, beyond the double range, and the row
    // expects 0.
    QTest::newRow("overflowing") << std::numeric_limits<double>::max() << true << 0.0;
}

void TestVexilLabeling::niceNumPicksOneTwoOrFiveTimesAPowerOfTen()
{
    QFETCH(double, x);
    QFETCH(bool, round);
    QFETCH(double, expected);
    VexilAxisLooseLabelingAlgorithm algorithm;
    const double nice = algorithm.niceNum(x, round);
    QVERIFY2(near(nice, expected), qPrintable(QString::number(nice, 'g', 17)));
}

void TestVexilLabeling::calculateGivesRangeStepPrecisionAndTickBounds_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("range");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("precision");
    QTest::addColumn<double>("graphMin");
    QTest::addColumn<double>("graphMax");

    // In every row the range is the width ceiled to a nice number and the step a tenth of it:
    // width 97 gives range 100 and step 10, and the last tick bound 100 is the first step multiple
    // at or above 97.
    QTest::newRow("0 to 97") << 0.0 << 97.0 << 100.0 << 10.0 << 0.0 << 0.0 << 100.0;
    QTest::newRow("0 to 45") << 0.0 << 45.0 << 50.0 << 5.0 << 0.0 << 0.0 << 45.0;
    QTest::newRow("0 to 4.5") << 0.0 << 4.5 << 5.0 << 0.5 << 1.0 << 0.0 << 4.5;
    // Width 1.7 gives range 2 and step 0.2; the last tick bound 1.8 is the first multiple of 0.2
    // at or above 1.7.
    QTest::newRow("0 to 1.7") << 0.0 << 1.7 << 2.0 << 0.2 << 1.0 << 0.0 << 1.8;
    QTest::newRow("straddling zero") << -3.0 << 7.0 << 10.0 << 1.0 << 0.0 << -3.0 << 7.0;
    // Precision is the number of decimals the step needs: 0.5 needs 1, 0.05 needs 2, 5e-4 needs 4,
    // and steps of 1 or more need 0.
    QTest::newRow("negative") << -0.7 << -0.2 << 0.5 << 0.05 << 2.0 << -0.7 << -0.2;
    QTest::newRow("narrow far from zero") << 1000.0 << 1000.05 << 0.05 << 0.005 << 3.0 << 1000.0 << 1000.05;
    // floor(min / step) is far beyond 32 bits here.
    QTest::newRow("deep zoom on large values") << 3e12 << 3e12 + 5e-3 << 5e-3 << 5e-4 << 4.0 << 3e12 << 3e12 + 5e-3;
    QTest::newRow("large range") << -2e9 << 7e9 << 1e10 << 1e9 << 0.0 << -2e9 << 7e9;
}

void TestVexilLabeling::calculateGivesRangeStepPrecisionAndTickBounds()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, range);
    QFETCH(double, step);
    QFETCH(double, precision);
    QFETCH(double, graphMin);
    QFETCH(double, graphMax);

    VexilAxisLooseLabelingAlgorithm algorithm;
    // The tick bounds are taken on a fresh algorithm before calculate runs.
    const double first = algorithm.graphMin(min, max);
    const double last = algorithm.graphMax(min, max);
    algorithm.calculate(min, max);
    QVERIFY(near(algorithm.range(), range));
    QVERIFY(near(algorithm.step(), step));
    QCOMPARE(algorithm.precision(), precision);
    QVERIFY2(near(first, graphMin), qPrintable(QString::number(first, 'g', 17)));
    QVERIFY2(near(last, graphMax), qPrintable(QString::number(last, 'g', 17)));
}

void TestVexilLabeling::calculateSignalsOnlyWhatChanged()
{
    VexilAxisLooseLabelingAlgorithm algorithm;
    QSignalSpy steps(&algorithm, &VexilAxisLooseLabelingAlgorithm::stepChanged);
    QSignalSpy precisions(&algorithm, &VexilAxisLooseLabelingAlgorithm::precisionChanged);

    algorithm.calculate(0, 97); // step 10, precision stays 0
    QCOMPARE(steps.count(), 1);
    QCOMPARE(precisions.count(), 0);
    // Width 4.5 gives step 0.5 and precision 1, so both signals fire; repeating the same range
    // changes nothing and emits nothing.
    algorithm.calculate(0, 4.5);
    QCOMPARE(steps.count(), 2);
    QCOMPARE(precisions.count(), 1);
    algorithm.calculate(0, 4.5);
    QCOMPARE(steps.count(), 2);
    QCOMPARE(precisions.count(), 1);
}

void TestVexilLabeling::rangeWithoutStepKeepsThePreviousPrecision_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");

    // Zero width, reversed ends, a width that overflows to infinity and a NaN end all leave no
    // usable step.
    QTest::newRow("width 0") << 5.0 << 5.0;
    QTest::newRow("reversed") << 5.0 << 1.0;
    QTest::newRow("infinite width") << -std::numeric_limits<double>::max() << std::numeric_limits<double>::max();
    QTest::newRow("NaN") << notANumber << 1.0;
}

void TestVexilLabeling::rangeWithoutStepKeepsThePreviousPrecision()
{
    QFETCH(double, min);
    QFETCH(double, max);

    VexilAxisLooseLabelingAlgorithm algorithm;
    // Width 0.045 gives step 0.005 and precision 3 as the prior state.
    algorithm.calculate(0, 0.045);
    QCOMPARE(algorithm.precision(), 3.0);
    QSignalSpy precisions(&algorithm, &VexilAxisLooseLabelingAlgorithm::precisionChanged);

    // After each bad range, step and range are 0, precision stays 3 without precisionChanged, and
    // both tick bounds are 0.
    algorithm.calculate(min, max);
    QCOMPARE(algorithm.step(), 0.0);
    QCOMPARE(algorithm.range(), 0.0);
    QCOMPARE(algorithm.precision(), 3.0);
    QCOMPARE(precisions.count(), 0);
    QCOMPARE(algorithm.graphMin(min, max), 0.0);
    QCOMPARE(algorithm.graphMax(min, max), 0.0);
}

void TestVexilLabeling::tickCountOfOneKeepsTheStepAndPutsBoundsAtZero()
{
    VexilAxisLooseLabelingAlgorithm algorithm;
    algorithm.calculate(0, 97);
    // With one tick, calculate(0, 4.5) still sets the range to 5 but keeps the step of 10 from the
    // earlier run, and both tick bounds are 0.
    algorithm.setTickCount(1);
    algorithm.calculate(0, 4.5);
    QCOMPARE(algorithm.step(), 10.0);
    QCOMPARE(algorithm.range(), 5.0);
    QCOMPARE(algorithm.graphMin(0, 4.5), 0.0);
    QCOMPARE(algorithm.graphMax(0, 4.5), 0.0);
}

void TestVexilLabeling::minorTickOffsetDividesTheStep_data()
{
    QTest::addColumn<int>("minorCount");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("offset");

    // Three minor ticks split a step of 40 into four gaps of 10, so minor index 2 lies at 20.
    QTest::newRow("default 3 divides into four") << 3 << 2 << 20.0;
    // A single minor tick, or none, gives offset 0.
    QTest::newRow("one sits on the major tick") << 1 << 1 << 0.0;
    QTest::newRow("none") << 0 << 1 << 0.0;
}

void TestVexilLabeling::minorTickOffsetDividesTheStep()
{
    QFETCH(int, minorCount);
    QFETCH(int, index);
    QFETCH(double, offset);
    VexilAxisLooseLabelingAlgorithm algorithm;
    algorithm.setMinorTickCount(minorCount);
    QCOMPARE(algorithm.minorTickOffset(40.0, index), offset);
}

void TestVexilLabeling::formatterAppliesItsOptions_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("keepSign");
    QTest::addColumn<bool>("withAlgorithm"); // an algorithm at precision 1
    QTest::addColumn<bool>("higher");
    QTest::addColumn<bool>("oneArgument");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Without the higher flag the algorithm's precision 1 replaces the formatter's 2, giving
    // "1.5".
    QTest::newRow("tick label uses the algorithm's precision")
        << 2 << "f" << 1.0 << 0.0 << "" << true << true << false << false << 1.5 << "1.5";
    // With the higher flag the larger of 2 and 1 is used, giving "1.50"; in the next row the
    // larger of 0 and 1 gives "1.2".
    QTest::newRow("read-out takes the higher precision")
        << 2 << "f" << 1.0 << 0.0 << "" << true << true << true << false << 1.5 << "1.50";
    QTest::newRow("algorithm's precision when higher")
        << 0 << "f" << 1.0 << 0.0 << "" << true << true << true << false << 1.24 << "1.2";
    // The offset is added before scaling: (1 + 10) * 2 = 22.
    QTest::newRow("offset then scale") << 0 << "f" << 2.0 << 10.0 << "" << true << false << false << false << 1.0 << "22";
    QTest::newRow("sign dropped") << 0 << "f" << 1.0 << 0.0 << "" << false << false << false << false << -3.0 << "3";
    QTest::newRow("suffix follows directly") << 0 << "f" << 1.0 << 0.0 << "ms" << true << false << false << false << 5.0 << "5ms";
    // Without an algorithm and without the higher flag, the formatter's precision 3 is not used,
    // and 2.7 prints as "3".
    QTest::newRow("no algorithm, no precision") << 3 << "f" << 1.0 << 0.0 << "" << true << false << false << false << 2.7 << "3";
    // With the higher flag but no algorithm, the formatter's own precision 2 applies in exponent
    // format.
    QTest::newRow("exponent format") << 2 << "e" << 1.0 << 0.0 << "" << true << false << true << false << 1234.0 << "1.23e+03";
    // The one-argument overload gives (-3 + 1) * 2 = -4 with one decimal, keeps the sign despite
    // keepSign being false, and adds no suffix.
    QTest::newRow("one argument ignores suffix and sign")
        << 1 << "f" << 2.0 << 1.0 << "s" << false << false << false << true << -3.0 << "-4.0";
}

void TestVexilLabeling::formatterAppliesItsOptions()
{
    QFETCH(int, precision);
    QFETCH(QString, format);
    QFETCH(double, scale);
    QFETCH(double, offset);
    QFETCH(QString, suffix);
    QFETCH(bool, keepSign);
    QFETCH(bool, withAlgorithm);
    QFETCH(bool, higher);
    QFETCH(bool, oneArgument);
    QFETCH(double, value);
    QFETCH(QString, expected);

    VexilAxisLooseLabelingAlgorithm algorithm;
    // The algorithm is prepared the same way for every row; width 4.5 yields precision 1.
    algorithm.calculate(0, 4.5);
    QCOMPARE(algorithm.precision(), 1.0);

    VexilNumericDataFormatter formatter;
    formatter.setPrecision(precision);
    // The format letter is passed as the first character of the column string.
    formatter.setFormat(format.at(0).toLatin1());
    formatter.setScale(scale);
    formatter.setOffset(offset);
    formatter.setSuffix(suffix);
    formatter.setKeepSign(keepSign);
    const QString text = oneArgument ? formatter.format(value)
                                     : formatter.format(value, withAlgorithm ? &algorithm : nullptr, higher);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestVexilLabeling)
#include "tst_vexillabeling.moc"
