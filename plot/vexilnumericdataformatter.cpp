/*
 * Turns numbers into label text by adding the offset, multiplying by the scale and writing the
 * result with QString::number in the chosen format. The one-argument format uses the stored
 * precision and never adds the suffix. The labelled variant takes its digit count from the
 * labelling algorithm and can drop the sign.
 */
#include "vexilnumericdataformatter.h"

#include "vexilaxisabstractlabelingalgorithm.h"

#include <cmath>

VexilNumericDataFormatter::VexilNumericDataFormatter(QObject* parent)
    : VexilAbstractDataFormatter(parent)
{
}

void VexilNumericDataFormatter::setPrecision(int precision)
{
    m_precision = precision;
}

void VexilNumericDataFormatter::setFormat(char format)
{
    m_format = format;
}

void VexilNumericDataFormatter::setSuffix(const QString& suffix)
{
    m_suffix = suffix;
}

void VexilNumericDataFormatter::setScale(double scale)
{
    m_scale = scale;
}

void VexilNumericDataFormatter::setOffset(const double& offset)
{
    m_offset = offset;
}

void VexilNumericDataFormatter::setKeepSign(bool keep)
{
    m_keepSign = keep;
}

QString VexilNumericDataFormatter::format(double value)
{
    return QString::number((m_offset + value) * m_scale, m_format, m_precision);
}

QString VexilNumericDataFormatter::format(double value, VexilAxisAbstractLabelingAlgorithm* labAlg,
                                          bool useHigherPrecision)
{
    int precision = 0;
    if (labAlg) {
        const double p = labAlg->precision();
        // A non-finite precision gives 0 digits. Otherwise it is clamped to 0..400 and truncated,
        // so 2.7 gives 2.
        precision = std::isfinite(p) ? int(qBound(0.0, p, 400.0)) : 0;
    }
    // This only raises the digit count: with the algorithm at 1 and m_precision at 3, labels show
    // 3 digits.
    if (useHigherPrecision)
        precision = qMax(precision, m_precision);

    double v = (value + m_offset) * m_scale;
    if (!m_keepSign)
        v = std::fabs(v);
    const QString number = QString::number(v, m_format, precision);
    if (m_suffix.isEmpty())
        return number;
    return QStringLiteral("%1%2").arg(number, m_suffix);
}
