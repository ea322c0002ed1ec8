/*
 * Holds the enabled state shared by the overlay tools and asks for a repaint only when it changes.
 */
#include "vexilwidgetabstractitem.h"

VexilWidgetAbstractItem::VexilWidgetAbstractItem(QObject* parent)
    : QObject(parent)
{
}

bool VexilWidgetAbstractItem::isEnabled() const
{
    return m_enabled;
}

void VexilWidgetAbstractItem::setEnabled(bool value)
{
    if (m_enabled == value)
        return;
    m_enabled = value;
    emit drawRequest();
}
