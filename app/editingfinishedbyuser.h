#ifndef EDITINGFINISHEDBYUSER_H
#define EDITINGFINISHEDBYUSER_H

#include <QObject>

class QLineEdit;

// A line edit's editingFinished() as the user gives it: Return, or the focus moved on to another
// widget of the same window after the user edited the text (typing, paste, cut, undo, an input
// method). A text the program sets is no edit, so a field it filled finishes nothing when left. The
// line edit's own signal also comes when its window merely loses the activation (another window, a
// dialog of the program, a menu) and, once given, not again until the text changes, so the user's
// leaving the field later would go unseen.
class EditingFinishedByUser : public QObject
{
    Q_OBJECT

public:
    // A child of the field, which it watches; nothing comes while the field's signals are blocked.
    explicit EditingFinishedByUser(QLineEdit* field);

    // Makes the field's text count as the program's own, as setText() does, keeping the cursor and
    // the selection: leaving the field finishes nothing until the user edits it again.
    static void startAfresh(QLineEdit* field);

signals:
    void editingFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();

    QLineEdit* field = nullptr;
};

#endif // EDITINGFINISHEDBYUSER_H
