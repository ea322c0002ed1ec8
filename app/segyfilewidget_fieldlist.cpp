#include "segyfilewidget.h"

#include "forms/segyfilewidgetform.h"
#include "segytraceheaderfilterproxymodel.h"
#include "segytraceheadertablemodel.h"

#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The proxy keeps the sort on its field while columns come and go; the header's sort indicator
// stays on a section number and has to be moved to the field's new section (or taken away).
void showColumns(SegyTraceHeaderFilterProxyModel* proxy, QTableView* table, const QHash<int, bool>& visibility)
{
    proxy->setColumnsVisible(visibility);
    table->horizontalHeader()->setSortIndicator(proxy->sortColumn(), proxy->sortOrder());
}

} // namespace

void SEGYFileWidget::on_traceHeadersList_itemChanged(QTreeWidgetItem* item, int column)
{
    if (column != 0)
        return;
    const QVariant field = item->data(0, Qt::UserRole);
    if (!field.isValid())
        return;
    showColumns(proxyModel, ui->tracesTableView, {{field.toInt(), item->checkState(0) == Qt::Checked}});
}

void SEGYFileWidget::on_headerSearchLineEdit_textChanged(const QString& filter)
{
    QTreeWidget* list = ui->traceHeadersList;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        bool matches = false;
        for (int column = 0; column < item->columnCount() && !matches; ++column)
            matches = item->text(column).indexOf(filter, 0, Qt::CaseInsensitive) != -1;
        item->setHidden(!matches);
    }
}

void SEGYFileWidget::setShownFieldsChecked(bool checked)
{
    QTreeWidget* list = ui->traceHeadersList;
    // One re-filter for all fields instead of one per item through itemChanged.
    const QSignalBlocker blocker(list);
    QHash<int, bool> visibility;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->isHidden())
            continue;
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        visibility.insert(i, checked);
    }
    showColumns(proxyModel, ui->tracesTableView, visibility);
    // The blocked list missed its own repaint request for the new check states.
    list->viewport()->update();
}

void SEGYFileWidget::on_checkAllButton_clicked()
{
    setShownFieldsChecked(true);
}

void SEGYFileWidget::on_uncheckAllButton_clicked()
{
    setShownFieldsChecked(false);
}

void SEGYFileWidget::on_traceHeadersList_itemSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = ui->traceHeadersList->selectedItems();
    if (selected.size() != 1)
        return;
    const QVariant field = selected.first()->data(0, Qt::UserRole);
    if (!field.isValid())
        return;

    QTableView* table = ui->tracesTableView;
    // Keep the topmost visible trace and move sideways to the field's column.
    const int targetRow = proxyModel->mapToSource(table->indexAt(QPoint(0, 0))).row();
    const QModelIndex target = proxyModel->mapFromSource(tableModel->index(targetRow, field.toInt()));
    table->scrollTo(target, QAbstractItemView::EnsureVisible);
    table->setCurrentIndex(target);
    updatePlot();
}

void SEGYFileWidget::on_collapseButton_clicked()
{
    ui->expandButton->show();
    ui->traceheaderFieldsGroupBox->hide();
}

void SEGYFileWidget::on_expandButton_clicked()
{
    ui->expandButton->hide();
    ui->traceheaderFieldsGroupBox->show();
}
