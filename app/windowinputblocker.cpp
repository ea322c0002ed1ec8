#include "windowinputblocker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Text typed through an input method (ibus and the like) comes as this, not as keys.
    case QEvent::InputMethod:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

WindowInputBlocker::WindowInputBlocker(QWidget* window, QObject* parent)
    : QObject(parent)
    , blocked(window)
{
    qApp->installEventFilter(this);
}

WindowInputBlocker::~WindowInputBlocker()
{
    qApp->removeEventFilter(this);
}

bool WindowInputBlocker::isInBlockedWindow(QObject* object) const
{
    // Dialogs and message boxes are windows of their own, so they stay usable.
    return blocked && object->isWidgetType() && static_cast<QWidget*>(object)->window() == blocked;
}

bool WindowInputBlocker::eventFilter(QObject* watched, QEvent* event)
{
    if (!isUserInput(event->type()) || !isInBlockedWindow(watched))
        return QObject::eventFilter(watched, event);
    // An accepted override keeps a key from triggering the window's shortcuts; the key press that
    // follows is then dropped here as well.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    else
        event->ignore();
    return true;
}
