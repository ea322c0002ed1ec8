/*
 * Implements loose labeling. niceNum rounds a width to 1, 2 or 5 times a power of ten. calculate
 * derives the range, then a step of range / (tickCount - 1), then the decimals that step needs.
 * graphMin and graphMax recompute the same step without storing it and snap min down and max up to
 * multiples of it. The constructor sets ten major ticks and three minor ticks per interval.
 */
#include "vexilaxislooselabelingalgorithm.h"

#include <cmath>

VexilAxisLooseLabelingAlgorithm::VexilAxisLooseLabelingAlgorithm(QObject* parent)
    : VexilAxisAbstractLabelingAlgorithm(parent)
{
    setTickCount(10);
    setMinorTickCount(3);
}

double VexilAxisLooseLabelingAlgorithm::niceNum(double x, bool round) const
{
    // Zero, negative and non-finite widths have no nice step; 0 means "no ticks".
    if (!(x > 0.0) || !std::isfinite(x))
        return 0.0;
    const double exponent = std::floor(std::log(x) / 2.302585092994046);
    const double power = std::pow(10.0, exponent);
    const double fraction = x / power;
    if (!(power > 0.0) || !std::isfinite(fraction))
        return 0.0;

    double factor = 10.0;
    // Worked examples with round on: fraction 3.7 gives 5, and fraction 8.7 gives 10 times the
    // power. With round off, the smallest factor not below the fraction is taken: fraction 2.1
    // gives 5.
    if (round) {
        if (fraction < 1.5)
            factor = 1.0;
        else if (fraction < 3.0)
            factor = 2.0;
        else if (fraction < 7.0)
            factor = 5.0;
    } else {
        if (fraction <= 1.0)
            factor = 1.0;
        else if (fraction <= 2.0)
            factor = 2.0;
        else if (fraction <= 5.0)
            factor = 5.0;
    }
    const double nice = factor * power;
    return std::isfinite(nice) ? nice : 0.0;
}

int VexilAxisLooseLabelingAlgorithm::precisionForStep(double step)
{
    if (!(step > 0.0) || !std::isfinite(step))
        return -1;
    // A finite positive double has a decimal exponent between -324 and 308.
    const int exponent = int(std::floor(std::log10(step)));
    // Examples: step 0.05 gives floor(-1.3) = -2, so 2 decimals. Step 1 and step 20 both give 0
    // decimals.
    return exponent > 0 ? 0 : -exponent;
}

double VexilAxisLooseLabelingAlgorithm::stepFor(double min, double max) const
{
    // Repeats the range-then-step chain of calculate without storing it. graphMin and graphMax
    // call it only when tickCount exceeds one.
    return niceNum(niceNum(max - min, true) / (tickCount() - 1), true);
}

void VexilAxisLooseLabelingAlgorithm::calculate(double min, double max)
{
    setRange(niceNum(max - min, true));
    // Worked example: min 0, max 87 gives range niceNum(87) = 100 and step niceNum(100 / 9 = 11.1)
    // = 10. The precision is then 0. With one tick or none, the step keeps its previous value.
    if (tickCount() > 1)
        updateStep(niceNum(range() / (tickCount() - 1), true));
    // Without a usable step the labels keep the decimals they had.
    const int precision = precisionForStep(step());
    if (precision >= 0)
        updatePrecision(precision);
}

double VexilAxisLooseLabelingAlgorithm::graphMin(double min, double max) const
{
    if (tickCount() <= 1)
        return 0.0;
    // Example: min 3.2, max 87 gives s = 10, so graphMin is 0 and graphMax is 90.
    const double s = stepFor(min, max);
    if (s == 0.0)
        return 0.0;
    // In double: a 32-bit quotient overflows on deep zoom into large values.
    return s * std::floor(min / s);
}

double VexilAxisLooseLabelingAlgorithm::graphMax(double min, double max) const
{
    if (tickCount() <= 1)
        return 0.0;
    const double s = stepFor(min, max);
    if (s == 0.0)
        return 0.0;
    return s * std::ceil(max / s);
}

double VexilAxisLooseLabelingAlgorithm::minorTickOffset(double majorStep, int index) const
{
    if (minorTickCount() <= 1)
        return 0.0;
    // Example: majorStep 10 with three minor ticks gives offsets 2.5, 5 and 7.5 for indexes 1 to
    // 3. A count of one or none yields offset 0.
    return index * (majorStep / (minorTickCount() + 1));
}
