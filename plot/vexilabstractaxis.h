#pragma once

#include "vexilabstractdataformatter.h"
#include "vexilabstractitem.h"
#include "vexilaxisabstractlabelingalgorithm.h"

#include <QFont>
#include <QPen>
#include <QPointer>
#include <QVector>

// An axis along one side of the plot area: title, grid, ticks, labels and axis line.
// Where ticks go is the labelling algorithm's decision, their text the formatter's.
class VexilAbstractAxis : public VexilAbstractItem
{
    Q_OBJECT

public:
    enum AxisFlag {
        ShowTitle = 0x1,
        ShowTicks = 0x2,
        ShowMinorTicks = 0x4,
        ShowLabels = 0x8,
        ShowGrid = 0x10,
        TicksInside = 0x20,
        Transposed = 0x40,     // the painter is rotated by 90 degrees; labels are placed for it
        ReversedLabels = 0x80, // horizontal axis: labels show the visible width minus the tick
    };
    Q_ENUM(AxisFlag)

    explicit VexilAbstractAxis(QObject* parent = nullptr);

    // Sets or clears one or several bits; emits drawingUpdateRequested either way.
    void setFlag(const AxisFlag& flag, bool on);
    // True when every bit of flag is set; a zero flag only when no bit is set.
    [[nodiscard]] bool testFlag(AxisFlag flag) const;

    void setOuterMargin(const double& margin);
    [[nodiscard]] double outerMargin() const;

    // Pens are always made cosmetic.
    void setAxisPen(const QPen& pen);
    void setGridPen(const QPen& pen);
    [[nodiscard]] QPen axisPen() const;
    [[nodiscard]] QPen gridPen() const;

    void setTitleFont(const QFont& font);
    void setLabelsFont(const QFont& font);
    [[nodiscard]] QFont titleFont() const;
    [[nodiscard]] QFont labelsFont() const;

    // Replacing deletes the previous object at once; passing the current one changes nothing.
    void setDataFormatter(VexilAbstractDataFormatter* formatter);
    [[nodiscard]] VexilAbstractDataFormatter* dataFormatter() const;
    void setLabelingAlgorithm(VexilAxisAbstractLabelingAlgorithm* algorithm);
    [[nodiscard]] VexilAxisAbstractLabelingAlgorithm* labelingAlgorithm() const;

    // Passed on to the algorithm only when n > 1.
    void setTickCount(int n);
    void setMinorTickCount(int n);
    [[nodiscard]] int tickCount() const;
    [[nodiscard]] int minorTickCount() const;
    [[nodiscard]] double graphMin(double min, double max) const;
    [[nodiscard]] double graphMax(double min, double max) const;

    [[nodiscard]] double tickLength() const;
    [[nodiscard]] int orientation() const;

    // Extents for the renderer's layout; 0 when the matching part is not shown.
    [[nodiscard]] double labelsHeight() const;
    [[nodiscard]] double labelWidth(const QString& text) const;
    [[nodiscard]] double maxLabelWidth(double min, double max) const;
    [[nodiscard]] double titleHeight() const;
    [[nodiscard]] double titleWidth() const;

signals:
    void axisLabelsSizeChanged();

protected:
    VexilAbstractAxis(int orientation, QObject* parent);

    // Tick values t = start + k * step for the visible values lo to hi, as the draw loops use
    // them. Computed in double and bounded in number, so that no zoom depth can stall a paint
    // or lose every tick; values within a tiny fraction of the step from zero become 0.
    [[nodiscard]] QVector<double> tickValues(double lo, double hi);
    // Text of a tick label, or empty without labels or formatter.
    [[nodiscard]] QString labelText(double value);

private:
    double m_outerMargin = 0.0;
    QPen m_axisPen;
    QPen m_gridPen;
    QFont m_titleFont;
    QFont m_labelsFont;
    int m_flags = 0x1F;
    double m_tickLength = 5.0;
    int m_orientation = 0;
    QPointer<VexilAbstractDataFormatter> m_formatter;
    QPointer<VexilAxisAbstractLabelingAlgorithm> m_algorithm;
};
