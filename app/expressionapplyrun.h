#ifndef EXPRESSIONAPPLYRUN_H
#define EXPRESSIONAPPLYRUN_H

#include <QObject>
#include <QPointer>
#include <QTimer>

class ExpressionColumnEdit;
class QEventLoop;
class QProgressBar;
class QProgressDialog;
class QWidget;

// Runs one column edit to its end while the window keeps answering, as a modal dialog's exec()
// does: the evaluation goes on in its own process while a local event loop paints the window,
// holds back the user's input to it, and after a moment shows a progress dialog above the window
// whose Cancel (or Escape) ends the evaluation at once. An edit that ends quickly shows nothing.
// The dialog is not modal: the window's input is held back already, and the window system's
// close request never reaches a window under a modal dialog, which would leave the window's close
// button dead for as long as the evaluation runs.
class ExpressionApplyRun : public QObject
{
    Q_OBJECT

public:
    // Both must outlive the run.
    ExpressionApplyRun(ExpressionColumnEdit* edit, QWidget* window);
    ~ExpressionApplyRun() override;

    // Starts the edit and returns once it has ended, also when the program is told to quit.
    void exec();
    // Ends the evaluation at once; nothing it computed may be written. Does nothing once ended.
    void cancel();
    // Whether the user, the window or the program's end stopped the edit: its values, if it has
    // any, must not be written.
    [[nodiscard]] bool wasCancelled() const;

    // How long an edit runs before its progress is shown.
    static constexpr int progressDelayMs = 500;

private:
    void showProgress();
    void showTracesDone(int tracesDone);
    void hideProgress();

    ExpressionColumnEdit* edit = nullptr;
    QPointer<QWidget> window;
    QTimer progressDelay;
    QEventLoop* loop = nullptr;
    QProgressDialog* progress = nullptr;
    // The dialog's bar, owned by the dialog.
    QProgressBar* progressBar = nullptr;
    bool ended = false;
    bool cancelled = false;
    // The dialog had the keyboard when it was hidden: the window gets it back at the end.
    bool progressHadActivation = false;
};

#endif // EXPRESSIONAPPLYRUN_H
