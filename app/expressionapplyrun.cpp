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
    // The dialog comes later and is window-modal; until then, and for the whole run, nothing the
    // user does may change the window's tabs.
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
    // Deleted here rather than in its own Cancel handler, which is done by now.
    delete progress;
    progress = nullptr;
    progressBar = nullptr;
}

void ExpressionApplyRun::cancel()
{
    if (ended || cancelled)
        return;
    cancelled = true;
    edit->cancel();
    progressDelay.stop();
    // Hidden at once, so that a question asked next (closing the window) is not stacked over it;
    // the dialog's own cancel also keeps it from showing itself again.
    if (progress)
        progress->cancel();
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
    progress = new QProgressDialog(window);
    progress->setWindowModality(Qt::WindowModal);
    progress->setWindowTitle(tr("Expression"));
    progress->setLabelText(tr("Computing the expression for every trace..."));
    // A bar of its own, set directly: the dialog's setValue() runs a nested event loop of its
    // own while modal, from inside the evaluation's signals.
    progressBar = new QProgressBar;
    progressBar->setFormat(tr("%v of %m traces"));
    progress->setBar(progressBar);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progressBar->setRange(0, edit->traceCount());
    progressBar->setValue(edit->tracesDone());
    connect(progress, &QProgressDialog::canceled, this, &ExpressionApplyRun::cancel);
    progress->show();
}

void ExpressionApplyRun::showTracesDone(int tracesDone)
{
    if (progressBar)
        progressBar->setValue(tracesDone);
}
