// The expression row of the file tab: fills the current column from an expression per trace.

#include "segyfilewidget.h"

#include "expression/expressioncolumnedit.h"
#include "forms/segyfilewidgetform.h"
#include "segyfieldtables.h"
#include "segytraceheaderfilterproxymodel.h"
#include "segytraceheadertablemodel.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

void SEGYFileWidget::on_traceEditApplyButton_clicked()
{
    // Leaving the field clicks Apply just as Return does, and unchecking Edit takes the focus out
    // of the field: only an edit that is still open may run.
    if (!ui->traceEditButton->isChecked())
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
    QEventLoop loop;
    connect(&edit, &ExpressionColumnEdit::finished, &loop, &QEventLoop::quit);
    edit.start();
    loop.exec();
    switch (edit.status()) {
    case ExpressionColumnEdit::Status::Running:
    case ExpressionColumnEdit::Status::Cancelled:
        return;
    case ExpressionColumnEdit::Status::EvaluatorFailed:
        QMessageBox::warning(this, tr("Expression"),
                             tr("The expression could not be evaluated: %1\nNothing was changed.").arg(edit.errorText()));
        return;
    case ExpressionColumnEdit::Status::NotCompiled:
    case ExpressionColumnEdit::Status::Stopped:
        QMessageBox::warning(this, tr("Expression"),
                             tr("The expression cannot be computed; nothing was changed.\n\n%1")
                                 .arg(edit.errorText().trimmed()));
        return;
    case ExpressionColumnEdit::Status::ValueRefused:
        QMessageBox::warning(this, tr("Expression"),
                             tr("For trace %1 the expression gives %2, which %3 cannot hold; nothing was changed.")
                                 .arg(edit.refusedTrace() + 1)
                                 .arg(edit.refusedValue(), 0, 'g', 17)
                                 .arg(TarvelSEG::segyTraceHeaderMnemonics.value(target)));
        return;
    case ExpressionColumnEdit::Status::Computed:
        break;
    }

    // Every write reports a completed edit; only the last one is passed on to the window and the plot.
    const QVector<int>& values = edit.values();
    batchEditing = rows > 1;
    for (int row = 0; row < rows; ++row) {
        if (row == rows - 1)
            batchEditing = false;
        tableModel->setData(tableModel->index(row, target), values.at(row), Qt::EditRole);
    }
    batchEditing = false;
    // The model announces no data change (so the sorted rows stay put): repaint to show the values.
    ui->tracesTableView->viewport()->update();

    // Closed before the focus moves, so the field's editing-finished finds no open edit.
    ui->traceEditButton->setChecked(false);
    ui->tracesTableView->setFocus(Qt::OtherFocusReason);
    // The field held the expression until now; it shows the current cell's new value again.
    showCellInEditRow(ui->tracesTableView->currentIndex());
}
