#pragma once

#include "vexilabstractdataformatter.h"

// Formats (value + offset) * scale with QString::number and an optional suffix.
class VexilNumericDataFormatter : public VexilAbstractDataFormatter
{
    Q_OBJECT

public:
    explicit VexilNumericDataFormatter(QObject* parent = nullptr);

    void setPrecision(int precision);
    // The QString::number format character ('f', 'e', 'g', ...).
    void setFormat(char format);
    void setSuffix(const QString& suffix);
    void setScale(double scale);
    void setOffset(const double& offset);
    // When false, the magnitude is shown without its sign.
    void setKeepSign(bool keep);

public slots:
    QString format(double value) override;
    QString format(double value, VexilAxisAbstractLabelingAlgorithm* labAlg,
                   bool useHigherPrecision = false) override;

private:
    int m_precision = 0;
    char m_format = 'f';
    double m_scale = 1.0;
    double m_offset = 0.0;
    QString m_suffix;
    bool m_keepSign = true;
};
