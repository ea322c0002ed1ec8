#ifndef WINDOWINPUTBLOCKER_H
#define WINDOWINPUTBLOCKER_H

#include <QObject>
#include <QPointer>

class QWidget;

// Holds back the user's input to one window while it lives: clicks, keys, input-method text,
// shortcuts, the wheel, context menus and drops aimed at any widget of the window are dropped,
// while everything else (painting, timers, the window's dialogs and other windows) goes on. Unlike
// disabling the window, nothing changes on screen, so an operation that ends at once shows no
// flicker.
class WindowInputBlocker : public QObject
{
    Q_OBJECT

public:
    explicit WindowInputBlocker(QWidget* window, QObject* parent = nullptr);
    ~WindowInputBlocker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool isInBlockedWindow(QObject* object) const;

    QPointer<QWidget> blocked;
};

#endif // WINDOWINPUTBLOCKER_H
