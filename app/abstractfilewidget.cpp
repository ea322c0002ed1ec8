/*
 * Default openFile overloads ignore their arguments, so a tab that overrides neither opens
 * nothing.
 */
#include "abstractfilewidget.h"

AbstractFileWidget::AbstractFileWidget(QWidget* parent)
    : QWidget(parent)
{
}

void AbstractFileWidget::openFile(const QString& fileName)
{
    Q_UNUSED(fileName)
}

void AbstractFileWidget::openFile(QIODevice* device, const QString& fileName)
{
    Q_UNUSED(device)
    Q_UNUSED(fileName)
}
