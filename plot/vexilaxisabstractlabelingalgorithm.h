#pragma once

#include <QObject>

// Decides where an axis puts its ticks and how many decimals its labels need.
class VexilAxisAbstractLabelingAlgorithm : public QObject
{
    Q_OBJECT

public:
    explicit VexilAxisAbstractLabelingAlgorithm(QObject* parent = nullptr);

    // Computes range, step and precision for the visible values min to max.
    virtual void calculate(double min, double max) = 0;
    // First and last tick value for min to max, without changing the stored values.
    [[nodiscard]] virtual double graphMin(double min, double max) const = 0;
    [[nodiscard]] virtual double graphMax(double min, double max) const = 0;
    // Offset of minor tick index (1-based) from its major tick, in the units of majorStep.
    [[nodiscard]] virtual double minorTickOffset(double majorStep, int index) const = 0;

    [[nodiscard]] double range() const;
    [[nodiscard]] double step() const;
    // A whole number of decimals, held in a double.
    [[nodiscard]] double precision() const;

    [[nodiscard]] int tickCount() const;
    [[nodiscard]] int minorTickCount() const;
    void setTickCount(int count);
    void setMinorTickCount(int count);

signals:
    void precisionChanged();
    void stepChanged();

protected:
    void setRange(double range);
    // Store and emit the matching signal when the value changes.
    void updateStep(double step);
    void updatePrecision(double precision);

private:
    double m_range = 0.0;
    double m_step = 0.0;
    double m_precision = 0.0;
    int m_tickCount = 0;
    int m_minorTickCount = 0;
};
