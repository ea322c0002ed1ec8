/*
 * Holds how an axis is drawn (pens, fonts, flags, margin, orientation) and hands two decisions to
 * objects it owns: a labelling algorithm places the ticks and a formatter turns values into label
 * text. Both sit in QPointer fields and are deleted when replaced. Flag, margin, tick-count,
 * formatter and algorithm setters emit drawingUpdateRequested, but the pen and font setters emit
 * nothing. The layout extents return 0 when their flag is off. tickValues reads graphMin and
 * graphMax from the algorithm, then calls calculate(lo, hi) and reads step, so labelText sees the
 * step of the last tick computation.
 */
#include "vexilabstractaxis.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>

namespace {

// More ticks than any axis can show; only guards against a degenerate step.
constexpr int maxTickCount = 10000;
// A tick this close to zero, relative to the step, is zero up to rounding.
constexpr double zeroSnapFraction = 1e-6;

} // namespace

VexilAbstractAxis::VexilAbstractAxis(QObject* parent)
    : VexilAbstractAxis(0, parent)
{
}

VexilAbstractAxis::VexilAbstractAxis(int orientation, QObject* parent)
    : VexilAbstractItem(parent)
    , m_axisPen(QColor(Qt::black))
    , m_gridPen(QColor(Qt::lightGray))
    , m_titleFont(QFontDatabase::systemFont(QFontDatabase::TitleFont))
    , m_labelsFont(QFontDatabase::systemFont(QFontDatabase::FixedFont))
    , m_orientation(orientation)
{
    // Cosmetic pens keep their pixel width under the painter's world transform, so a scaled plot
    // does not thicken the axis or grid lines.
    m_axisPen.setCosmetic(true);
    m_gridPen.setCosmetic(true);
    m_gridPen.setStyle(Qt::DashLine);
    m_titleFont.setPointSizeF(8.0);
    m_titleFont.setWeight(75);
    m_labelsFont.setPointSizeF(7.0);
}

void VexilAbstractAxis::setFlag(const AxisFlag& flag, bool on)
{
    // The flag may carry several bits: or-ing sets them all and and-not clears them all. The
    // signal is emitted even when nothing changed.
    if (on)
        m_flags |= int(flag);
    else
        m_flags &= ~int(flag);
    emit drawingUpdateRequested();
}

bool VexilAbstractAxis::testFlag(AxisFlag flag) const
{
    // With the default 0x1F, testFlag(ShowLabels) gives 0x1F & 0x8 == 0x8, which is true;
    // TicksInside (0x20) is false; and a zero flag is false because some bit is set.
    if (int(flag) == 0)
        return m_flags == 0;
    return (m_flags & int(flag)) == int(flag);
}

void VexilAbstractAxis::setOuterMargin(const double& margin)
{
    // The value is stored and a redraw requested even when the margin is unchanged.
    m_outerMargin = margin;
    emit drawingUpdateRequested();
}

double VexilAbstractAxis::outerMargin() const
{
    return m_outerMargin;
}

void VexilAbstractAxis::setAxisPen(const QPen& pen)
{
    m_axisPen = pen;
    // Cosmetic is forced whatever the caller's pen says, and no redraw signal follows, so the
    // caller has to request a repaint.
    m_axisPen.setCosmetic(true);
}

void VexilAbstractAxis::setGridPen(const QPen& pen)
{
    m_gridPen = pen;
    m_gridPen.setCosmetic(true);
}

QPen VexilAbstractAxis::axisPen() const
{
    return m_axisPen;
}

QPen VexilAbstractAxis::gridPen() const
{
    return m_gridPen;
}

void VexilAbstractAxis::setTitleFont(const QFont& font)
{
    // No signal is emitted, and the height and width queries below measure whichever font is
    // current at the time of the call.
    m_titleFont = font;
}

void VexilAbstractAxis::setLabelsFont(const QFont& font)
{
    m_labelsFont = font;
}

QFont VexilAbstractAxis::titleFont() const
{
    return m_titleFont;
}

QFont VexilAbstractAxis::labelsFont() const
{
    return m_labelsFont;
}

void VexilAbstractAxis::setDataFormatter(VexilAbstractDataFormatter* formatter)
{
    // Deleting the object being set again would leave the axis with a dangling pointer.
    if (formatter == m_formatter)
        return;
    // If the old formatter was destroyed elsewhere, the QPointer is already null and this delete
    // does nothing; passing nullptr leaves the axis without labels.
    delete m_formatter.data();
    m_formatter = formatter;
    emit drawingUpdateRequested();
}

VexilAbstractDataFormatter* VexilAbstractAxis::dataFormatter() const
{
    return m_formatter.data();
}

void VexilAbstractAxis::setLabelingAlgorithm(VexilAxisAbstractLabelingAlgorithm* algorithm)
{
    if (algorithm == m_algorithm)
        return;
    if (m_algorithm) {
        // The old algorithm's precision signal stops reaching axisLabelsSizeChanged before it is
        // deleted; the new one is wired the same way below, so a precision change is announced as
        // a label size change.
        disconnect(m_algorithm.data(), &VexilAxisAbstractLabelingAlgorithm::precisionChanged, this,
                   &VexilAbstractAxis::axisLabelsSizeChanged);
        delete m_algorithm.data();
    }
    m_algorithm = algorithm;
    if (m_algorithm) {
        connect(m_algorithm.data(), &VexilAxisAbstractLabelingAlgorithm::precisionChanged, this,
                &VexilAbstractAxis::axisLabelsSizeChanged);
    }
    emit drawingUpdateRequested();
}

VexilAxisAbstractLabelingAlgorithm* VexilAbstractAxis::labelingAlgorithm() const
{
    return m_algorithm.data();
}

void VexilAbstractAxis::setTickCount(int n)
{
    // Without an algorithm nothing happens, not even a redraw; an n of 1 or less still emits a
    // redraw while the count stays unchanged.
    if (!m_algorithm)
        return;
    if (n > 1)
        m_algorithm->setTickCount(n);
    emit drawingUpdateRequested();
}

void VexilAbstractAxis::setMinorTickCount(int n)
{
    if (!m_algorithm)
        return;
    if (n > 1)
        m_algorithm->setMinorTickCount(n);
    emit drawingUpdateRequested();
}

int VexilAbstractAxis::tickCount() const
{
    return m_algorithm ? m_algorithm->tickCount() : 0;
}

int VexilAbstractAxis::minorTickCount() const
{
    return m_algorithm ? m_algorithm->minorTickCount() : 0;
}

double VexilAbstractAxis::graphMin(double min, double max) const
{
    return m_algorithm ? m_algorithm->graphMin(min, max) : 0.0;
}

double VexilAbstractAxis::graphMax(double min, double max) const
{
    return m_algorithm ? m_algorithm->graphMax(min, max) : 0.0;
}

double VexilAbstractAxis::tickLength() const
{
    return m_tickLength;
}

int VexilAbstractAxis::orientation() const
{
    return m_orientation;
}

double VexilAbstractAxis::labelsHeight() const
{
    return testFlag(ShowLabels) ? QFontMetricsF(m_labelsFont).height() : 0.0;
}

double VexilAbstractAxis::labelWidth(const QString& text) const
{
    return testFlag(ShowLabels) ? QFontMetricsF(m_labelsFont).horizontalAdvance(text) : 0.0;
}

double VexilAbstractAxis::maxLabelWidth(double min, double max) const
{
    // Only the formatted min and max are measured, not the values between them.
    if (!testFlag(ShowLabels) || !m_formatter)
        return 0.0;
    VexilAxisAbstractLabelingAlgorithm* algorithm = m_algorithm.data();
    return qMax(labelWidth(m_formatter->format(min, algorithm, false)),
                labelWidth(m_formatter->format(max, algorithm, false)));
}

double VexilAbstractAxis::titleHeight() const
{
    return testFlag(ShowTitle) ? QFontMetricsF(m_titleFont).height() : 0.0;
}

double VexilAbstractAxis::titleWidth() const
{
    return testFlag(ShowTitle) ? QFontMetricsF(m_titleFont).horizontalAdvance(name()) : 0.0;
}

QVector<double> VexilAbstractAxis::tickValues(double lo, double hi)
{
    QVector<double> ticks;
    if (!m_algorithm)
        return ticks;
    // Both ends are read before calculate; the step is read after calculate(lo, hi) has run.
    const double start = m_algorithm->graphMin(lo, hi);
    const double last = m_algorithm->graphMax(lo, hi);
    m_algorithm->calculate(lo, hi);
    const double step = m_algorithm->step();
    // The negated comparison also rejects a NaN step, which no plain comparison with 0 would
    // catch.
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(start) || !std::isfinite(last))
        return ticks;

    // Half a step of slack keeps the last tick when rounding puts it just above last. For start 0,
    // last 10 and step 2.5: end is 11.25, span is ceil(4.5) = 5 and count is 6, giving 0, 2.5, 5,
    // 7.5 and 10; k = 5 gives 12.5 and breaks.
    const double end = last + step / 2;
    // Each tick is start + k * step rather than a running sum: a step below the resolution of
    // the values can then neither stall the loop nor pile up rounding errors.
    const double span = std::ceil((end - start) / step);
    // A span at or above the cap becomes maxTickCount without casting a huge double to int; a
    // negative span gives one pass, which breaks at once when start is not below end.
    const int count = span < maxTickCount ? int(qMax(span, 0.0)) + 1 : maxTickCount;
    for (int k = 0; k < count; ++k) {
        const double t = start + k * step;
        if (!(t < end))
            break;
        // For start -0.3 and step 0.1, k = 3 yields about 5.6e-17, which is below 1e-7 and so
        // becomes exactly 0.
        ticks.append(std::fabs(t) < step * zeroSnapFraction ? 0.0 : t);
    }
    return ticks;
}

QString VexilAbstractAxis::labelText(double value)
{
    if (!testFlag(ShowLabels) || !m_formatter)
        return QString();
    // A rounding remainder must not turn a zero label into "-0.0".
    const double step = m_algorithm ? m_algorithm->step() : 0.0;
    // With no algorithm the step is 0 and the test can never pass, so the value is formatted
    // unchanged.
    if (std::fabs(value) < std::fabs(step) * zeroSnapFraction)
        value = 0.0;
    return m_formatter->format(value, m_algorithm.data(), false);
}
