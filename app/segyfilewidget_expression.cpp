// The expression row of the file tab: fills the current column from an expression per trace.

#include "segyfilewidget.h"

#include "editingfinishedbyuser.h"
#include "expression/expressioncolumnedit.h"
#include "expressionapplyrun.h"
#include "forms/segyfilewidgetform.h"
#include "segyfieldtables.h"
#include "segytraceheaderfilterproxymodel.h"
#include "segytraceheadertablemodel.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

bool SEGYFileWidget::isApplyingExpression() const
{
    return runningApply != nullptr;
}

void SEGYFileWidget::cancelExpressionApply()
{
    if (runningApply)
        runningApply->cancel();
}

void SEGYFileWidget::on_traceEditApplyButton_clicked()
{
    // Every Apply ends the user's edit, also one refused, cancelled or not run: leaving the field
    // afterwards must not run the same text again.
    EditingFinishedByUser::startAfresh(ui->traceEditExpressionLineEdit);
    // Leaving the field clicks Apply just as Return does, and unchecking Edit takes the focus out
    // of the field: only an edit that is still open may run, and only one at a time.
    if (!ui->traceEditButton->isChecked() || runningApply)
        return;
    // The field loses the focus while the edit runs and while a message box is up; that must not
    // click Apply a second time.
    const QSignalBlocker fieldSignals(ui->traceEditExpressionLineEdit);

    const QModelIndex current = ui->tracesTableView->currentIndex();
    if (current.column() < 0 || proxyModel->columnCount() == 0)
        return;
    const int columns = tableModel->columnCount();
    const int rows = tableModel->rowCount();
    // The source column: hidden columns make the proxy's column number another field.
    const int target = std::clamp(proxyModel->mapToSource(current).column(), 0, columns - 1);

    const QVector<TarvelSEG::SegyTraceHeader*> records = reader.traceHeaders();
    if (records.size() != rows)
        return;

    ExpressionColumnEdit edit(ui->traceEditExpressionLineEdit->text(), target, records);
    ExpressionApplyRun run(&edit, window());
    // Until this slot returns, the tab stays open and nothing but this edit changes it.
    runningApply = &run;
    const auto runEnded = qScopeGuard([this] { runningApply = nullptr; });
    run.exec();

    if (run.wasCancelled()) {
        // Cancel ends the edit: the row closes so that leaving the field cannot start the same
        // evaluation again, and the expression stays in the field for the next Edit.
        ui->traceEditButton->setChecked(false);
        ui->tracesTableView->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!showRefusal(edit, target))
        writeColumn(target, edit.values());
}

bool SEGYFileWidget::showRefusal(const ExpressionColumnEdit& edit, int target)
{
    QString text;
    switch (edit.status()) {
    case ExpressionColumnEdit::Status::Computed:
        return false;
    case ExpressionColumnEdit::Status::NotCompiled:
    case ExpressionColumnEdit::Status::Stopped:
        text = tr("The expression cannot be computed; nothing was changed.\n\n%1").arg(edit.errorText().trimmed());
        break;
    case ExpressionColumnEdit::Status::ValueRefused:
        text = tr("For trace %1 the expression gives %2, which %3 cannot hold; nothing was changed.")
                   .arg(edit.refusedTrace() + 1)
                   .arg(edit.refusedValue(), 0, 'g', 17)
                   .arg(TarvelSEG::segyTraceHeaderMnemonics.value(target));
        break;
    case ExpressionColumnEdit::Status::EvaluatorFailed:
    // A run that ends leaves neither of these uncancelled; if one came here, it is a failure too.
    case ExpressionColumnEdit::Status::Running:
    case ExpressionColumnEdit::Status::Cancelled:
        text = tr("The expression could not be evaluated; nothing was changed.\n\n%1").arg(edit.errorText().trimmed());
        break;
    }
    QMessageBox::warning(this, tr("Expression"), text);
    return true;
}

void SEGYFileWidget::writeColumn(int target, const QVector<int>& values)
{
    // One completed edit for the whole column, passed on to the window and the plot once. The
    // values were checked against the field as they came; should the model still refuse them, it
    // has written none.
    if (!tableModel->setColumn(target, values)) {
        QMessageBox::warning(this, tr("Expression"), tr("The results could not be stored; nothing was changed."));
        return;
    }
    // The model announces no data change (so the sorted rows stay put): repaint to show the values.
    ui->tracesTableView->viewport()->update();

    // Closed before the focus moves, so the field's editing-finished finds no open edit.
    ui->traceEditButton->setChecked(false);
    ui->tracesTableView->setFocus(Qt::OtherFocusReason);
    // The field held the expression until now; it shows the current cell's new value again.
    showCellInEditRow(ui->tracesTableView->currentIndex());
}
