/*
 * Constructs the abstract formatter, handing the parent to QObject.
 */
#include "vexilabstractdataformatter.h"

VexilAbstractDataFormatter::VexilAbstractDataFormatter(QObject* parent)
    : QObject(parent)
{
}
