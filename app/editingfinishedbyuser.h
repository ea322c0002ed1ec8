#ifndef EDITINGFINISHEDBYUSER_H
#define EDITINGFINISHEDBYUSER_H

#include <QObject>

class QLineEdit;

// A line edit's editingFinished() as the user gives it: Return, or the focus moved on to another
// widget of the same window after the text changed. The line edit's own signal also comes when its
// window merely loses the activation (another window, a dialog of the program, a menu) and, once
// given, not again until the text changes, so the user's leaving the field later would go unseen.
class EditingFinishedByUser : public QObject
{
    Q_OBJECT

public:
    // A child of the field, which it watches; nothing comes while the field's signals are blocked.
    explicit EditingFinishedByUser(QLineEdit* field);

signals:
    void editingFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();

    QLineEdit* field = nullptr;
    // The text changed since the editing last finished.
    bool unfinished = false;
};

#endif // EDITINGFINISHEDBYUSER_H
