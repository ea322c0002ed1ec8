/*
 * Stores what a labeling algorithm computes (range, step, precision) and the tick counts it works
 * with. Subclasses write step and precision through updateStep and updatePrecision. These emit
 * stepChanged or precisionChanged only when the value differs, so listeners react only to a real
 * change. setRange and the tick-count setters store their value without signalling.
 */
#include "vexilaxisabstractlabelingalgorithm.h"

VexilAxisAbstractLabelingAlgorithm::VexilAxisAbstractLabelingAlgorithm(QObject* parent)
    : QObject(parent)
{
}

double VexilAxisAbstractLabelingAlgorithm::range() const
{
    return m_range;
}

double VexilAxisAbstractLabelingAlgorithm::step() const
{
    return m_step;
}

double VexilAxisAbstractLabelingAlgorithm::precision() const
{
    return m_precision;
}

int VexilAxisAbstractLabelingAlgorithm::tickCount() const
{
    return m_tickCount;
}

int VexilAxisAbstractLabelingAlgorithm::minorTickCount() const
{
    return m_minorTickCount;
}

void VexilAxisAbstractLabelingAlgorithm::setTickCount(int count)
{
    m_tickCount = count;
}

void VexilAxisAbstractLabelingAlgorithm::setMinorTickCount(int count)
{
    m_minorTickCount = count;
}

void VexilAxisAbstractLabelingAlgorithm::setRange(double range)
{
    // Stored silently; range has no change signal of its own.
    m_range = range;
}

void VexilAxisAbstractLabelingAlgorithm::updateStep(double step)
{
    // Written so that a NaN on either side counts as a change.
    if (step == m_step)
        return;
    m_step = step;
    emit stepChanged();
}

void VexilAxisAbstractLabelingAlgorithm::updatePrecision(double precision)
{
    // The same test as in updateStep: an equal value returns early, while a NaN on either side
    // compares unequal and is stored and signalled.
    if (precision == m_precision)
        return;
    m_precision = precision;
    emit precisionChanged();
}
