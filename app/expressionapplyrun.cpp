#include "expressionapplyrun.h"

#include "expression/expressioncolumnedit.h"
#include "windowinputblocker.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QWidget>

ExpressionApplyRun::ExpressionApplyRun(ExpressionColumnEdit* edit, QWidget* window)
    : edit(edit)
    , window(window)
{
    progressDelay.setSingleShot(true);
    progressDelay.setInterval(progressDelayMs);
    connect(&progressDelay, &QTimer::timeout, this, &ExpressionApplyRun::showProgress);
    connect(edit, &ExpressionColumnEdit::progressed, this, &ExpressionApplyRun::showTracesDone);
}

ExpressionApplyRun::~ExpressionApplyRun()
{
    delete progress;
}

void ExpressionApplyRun::exec()
{
    QEventLoop localLoop;
    loop = &localLoop;
    connect(edit, &ExpressionColumnEdit::finished, &localLoop, &QEventLoop::quit);
    // For the whole run, dialog or not, nothing the user does may change the window's tabs.
    const WindowInputBlocker inputBlocker(window);
    progressDelay.start();
    edit->start();
    // finished() always comes from the event loop, never from start().
    localLoop.exec();
    loop = nullptr;
    progressDelay.stop();
    // The loop also returns when the program is told to quit: the evaluation must not outlive it.
    if (edit->status() == ExpressionColumnEdit::Status::Running)
        cancel();
    ended = true;
    hideProgress();
    // Deleted here rather than in its own Cancel handler, which is done by now.
    delete progress;
    progress = nullptr;
    progressBar = nullptr;
    // Once the dialog has gone, the window system gives the activation to whichever window it
    // likes, or (offscreen) to none. The window had it before the dialog took it; had the user
    // gone to another program meanwhile, the dialog would not have it to give back.
    if (progressHadActivation && window && window->isVisible())
        window->activateWindow();
}

void ExpressionApplyRun::cancel()
{
    if (ended || cancelled)
        return;
    cancelled = true;
    edit->cancel();
    progressDelay.stop();
    // Hidden at once, so that a question asked next (closing the window) is not stacked over it.
    hideProgress();
    if (loop)
        loop->quit();
}

bool ExpressionApplyRun::wasCancelled() const
{
    return cancelled || edit->status() == ExpressionColumnEdit::Status::Cancelled;
}

void ExpressionApplyRun::showProgress()
{
    // The timer may come in the same pass of the loop as the end of the edit.
    if (!window || cancelled || edit->status() != ExpressionColumnEdit::Status::Running)
        return;
    // A child of the window, so that the window system keeps it above the window.
    progress = new QProgressDialog(window);
    progress->setWindowTitle(tr("Expression"));
    progress->setLabelText(tr("Computing the expression for every trace..."));
    // A bar of its own, set directly: the dialog's setValue() shows the dialog by timing of its
    // own, and while modal runs a nested event loop from inside the evaluation's signals.
    progressBar = new QProgressBar;
    progressBar->setFormat(tr("%v of %m traces"));
    progress->setBar(progressBar);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progressBar->setRange(0, edit->traceCount());
    progressBar->setValue(edit->tracesDone());
    // In place of the dialog's own cancel, which would hide it before the run could note that it
    // had the keyboard. The dialog connects the two by name, which only a disconnect by name undoes.
    disconnect(progress, SIGNAL(canceled()), progress, SLOT(cancel()));
    connect(progress, &QProgressDialog::canceled, this, &ExpressionApplyRun::cancel);
    progress->show();
}

void ExpressionApplyRun::showTracesDone(int tracesDone)
{
    if (progressBar)
        progressBar->setValue(tracesDone);
}

void ExpressionApplyRun::hideProgress()
{
    if (!progress || !progress->isVisible())
        return;
    progressHadActivation = progress->isActiveWindow();
    // The dialog's own cancel also keeps it from showing itself again.
    progress->cancel();
}
