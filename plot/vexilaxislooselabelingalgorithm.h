#pragma once

#include "vexilaxisabstractlabelingalgorithm.h"

// Ticks on "nice" numbers (1, 2 or 5 times a power of ten) that enclose the visible range.
class VexilAxisLooseLabelingAlgorithm : public VexilAxisAbstractLabelingAlgorithm
{
    Q_OBJECT

public:
    explicit VexilAxisLooseLabelingAlgorithm(QObject* parent = nullptr);

    void calculate(double min, double max) override;
    [[nodiscard]] double graphMin(double min, double max) const override;
    [[nodiscard]] double graphMax(double min, double max) const override;
    [[nodiscard]] double minorTickOffset(double majorStep, int index) const override;

    // A nice number near x (round) or not below x; 0 for x that is not positive and finite.
    [[nodiscard]] virtual double niceNum(double x, bool round) const;

    // Decimals needed to tell ticks step apart; -1 when step is not positive and finite.
    [[nodiscard]] static int precisionForStep(double step);

private:
    [[nodiscard]] double stepFor(double min, double max) const;
};
