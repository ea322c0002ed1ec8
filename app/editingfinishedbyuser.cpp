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
    connect(field, &QLineEdit::returnPressed, this, &EditingFinishedByUser::finish);
}

void EditingFinishedByUser::startAfresh(QLineEdit* field)
{
    // The line edit's modified flag is what tells the user's edits from the program's setText().
    // setModified(false) alone would tie it to a step of the undo history: an undo past that step
    // and as many edits anew would clear the flag again, on a text the user changed. setText() also
    // forgets the history.
    const int cursor = field->cursorPosition();
    const int start = field->selectionStart();
    const int end = field->selectionEnd();
    field->setText(field->text());
    if (start < 0) {
        field->setCursorPosition(cursor);
    } else {
        // The cursor stays at whichever end of the selection it was.
        const int anchor = cursor == start ? end : start;
        field->setSelection(anchor, cursor - anchor);
    }
}

bool EditingFinishedByUser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && field->isModified()
        && !goesWithTheWindow(static_cast<QFocusEvent*>(event)->reason()))
        finish();
    return QObject::eventFilter(watched, event);
}

void EditingFinishedByUser::finish()
{
    if (field->signalsBlocked())
        return;
    startAfresh(field);
    emit editingFinished();
}
