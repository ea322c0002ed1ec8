/*
 * Refuses editing outright: createEditor returns null for every index.
 */
#include "readonlydelegate.h"

QWidget* ReadOnlyDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return nullptr;
}
