/*
 * Base item state: a name, visible and enabled switches, and an untyped user pointer. Only setName
 * emits drawingUpdateRequested; the visibility and enabled setters emit nothing.
 */
#include "vexilabstractitem.h"

VexilAbstractItem::VexilAbstractItem(QObject* parent)
    : QObject(parent)
{
}

VexilAbstractItem::~VexilAbstractItem() = default;

void VexilAbstractItem::setName(const QString& name)
{
    m_name = name;
    emit drawingUpdateRequested();
}

QColor VexilAbstractItem::color() const
{
    // This base implementation returns black for every item.
    return QColor(Qt::black);
}

QString VexilAbstractItem::name() const
{
    return m_name;
}

void VexilAbstractItem::setVisible(bool visible)
{
    m_visible = visible;
}

bool VexilAbstractItem::isVisible() const
{
    return m_visible;
}

void VexilAbstractItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

bool VexilAbstractItem::isEnabled() const
{
    return m_enabled;
}

void VexilAbstractItem::setUserPointer(void* pointer)
{
    // The item only stores the pointer; its destructor is defaulted and never frees it.
    m_userPointer = pointer;
}

void* VexilAbstractItem::userPointer() const
{
    return m_userPointer;
}
