#include "editingfinishedbyuser.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

namespace {

// The focus goes with the window losing the activation, or to a menu for as long as it is open:
// the user has not moved on from the field.
bool goesWithTheWindow(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
        || reason == Qt::MenuBarFocusReason;
}

} // namespace

EditingFinishedByUser::EditingFinishedByUser(QLineEdit* field)
    : QObject(field)
    , field(field)
{
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, [this] { unfinished = true; });
    connect(field, &QLineEdit::returnPressed, this, &EditingFinishedByUser::finish);
}

bool EditingFinishedByUser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && unfinished
        && !goesWithTheWindow(static_cast<QFocusEvent*>(event)->reason()))
        finish();
    return QObject::eventFilter(watched, event);
}

void EditingFinishedByUser::finish()
{
    if (field->signalsBlocked())
        return;
    unfinished = false;
    emit editingFinished();
}
