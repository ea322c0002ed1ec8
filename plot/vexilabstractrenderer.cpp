/*
 * Implements the state every renderer shares: the title item and its offset, follow mode, the
 * disabled flag, the editable series index, four colours and four margins. The setters only store
 * their value. Of them, only setTitle asks for a repaint, and only setPlotTopMargin passes its
 * value on, to the title's offset. Subclasses read the protected fields when they lay out and
 * paint.
 */
#include "vexilabstractrenderer.h"

VexilAbstractRenderer::VexilAbstractRenderer(QObject* parent)
    : QObject(parent)
{
    m_title.setName(tr("A beautiful plot widget"));
    // The title's offset starts equal to the top margin; setPlotTopMargin keeps the two equal
    // afterwards.
    m_title.setOffset(m_topMargin);
    // A new title text changes the room reserved above the plot area.
    connect(&m_title, &VexilAbstractItem::drawingUpdateRequested, this,
            &VexilAbstractRenderer::updateLayout);
}

VexilAbstractRenderer::~VexilAbstractRenderer() = default;

void VexilAbstractRenderer::setTitle(const QString& text)
{
    m_title.setName(text);
    // The repaint is asked for here. Any relayout comes only from the title's own signal,
    // connected in the constructor.
    emit repaintNeeded();
}

void VexilAbstractRenderer::setFollowMode(bool on)
{
    m_followMode = on;
}

bool VexilAbstractRenderer::followMode() const
{
    return m_followMode;
}

VexilTitle* VexilAbstractRenderer::title()
{
    return &m_title;
}

void VexilAbstractRenderer::setWidgetDisabled(const int& value)
{
    m_widgetDisabled = value;
}

int VexilAbstractRenderer::widgetDisabled() const
{
    return m_widgetDisabled;
}

void VexilAbstractRenderer::setEditableSeriesIndex(int index)
{
    m_editableSeriesIndex = index;
}

int VexilAbstractRenderer::editableSeriesIndex() const
{
    return m_editableSeriesIndex;
}

void VexilAbstractRenderer::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
}

QColor VexilAbstractRenderer::backgroundColor() const
{
    return m_backgroundColor;
}

void VexilAbstractRenderer::setForegroundColor(const QColor& color)
{
    m_foregroundColor = color;
}

QColor VexilAbstractRenderer::foregroundColor() const
{
    return m_foregroundColor;
}

void VexilAbstractRenderer::setPlotAreaColor(const QColor& color)
{
    m_plotAreaColor = color;
}

QColor VexilAbstractRenderer::plotAreaColor() const
{
    return m_plotAreaColor;
}

void VexilAbstractRenderer::setFrameColor(const QColor& color)
{
    m_frameColor = color;
}

QColor VexilAbstractRenderer::frameColor() const
{
    return m_frameColor;
}

void VexilAbstractRenderer::setPlotLeftMargin(double value)
{
    m_leftMargin = value;
}

void VexilAbstractRenderer::setPlotRightMargin(double value)
{
    m_rightMargin = value;
}

void VexilAbstractRenderer::setPlotTopMargin(double value)
{
    m_topMargin = value;
    // Keeps the title offset equal to the top margin, as the constructor set it.
    m_title.setOffset(value);
}

void VexilAbstractRenderer::setPlotBottomMargin(double value)
{
    m_bottomMargin = value;
}
