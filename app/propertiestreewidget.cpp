/*
 * Fills a two-column tree from a name/value list and reads it back. setProperties empties the
 * tree, applies the view settings again and adds one top-level row per property in the given
 * order. values() and properties() walk those rows in order and return column 1's edit-role data,
 * so whatever an editor stored there is what callers get back.
 */
#include "propertiestreewidget.h"

#include "readonlydelegate.h"
#include "valueeditdelegate.h"

PropertiesTreeWidget::PropertiesTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    // Applied here and again at every fill.
    applyViewSettings();
    // Column 0 never gets an editor, even on rows that carry ItemIsEditable.
    setItemDelegateForColumn(0, new ReadOnlyDelegate(this));
    setItemDelegateForColumn(1, new ValueEditDelegate(this));
}

PropertiesTreeWidget::~PropertiesTreeWidget() = default;

void PropertiesTreeWidget::applyViewSettings()
{
    setColumnCount(2);
    setIndentation(0);
    setHeaderLabels({tr("Name"), tr("Value")});
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void PropertiesTreeWidget::setProperties(const PropertyList& properties, const QList<int>& decimals)
{
    clear();
    applyViewSettings();

    // Decided once per fill: trees whose edit triggers are off get rows that cannot even be selected.
    const bool editable = editTriggers().testFlag(QAbstractItemView::DoubleClicked);
    QList<QTreeWidgetItem*> items;
    items.reserve(properties.size());
    for (int i = 0; i < properties.size(); ++i) {
        auto* item = new QTreeWidgetItem();
        if (editable)
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        else
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);

        item->setData(0, Qt::DisplayRole, properties.at(i).first);

        // A decimals list shorter than the property list leaves the later rows at -1, shown as
        // given: with decimals {2}, row 0's 3.14159 becomes "3.14" and row 1 keeps its value.
        const int decimalCount = i < decimals.size() ? decimals.at(i) : -1;
        QVariant value = properties.at(i).second;
        if (decimalCount != -1)
            value = QString::number(value.toDouble(), 'f', decimalCount);
        item->setData(1, Qt::EditRole, value);
        item->setData(1, Qt::DisplayRole, value);
        // The decimal count, or -1, is kept with each value so it stays attached to its row.
        item->setData(1, Qt::UserRole, decimalCount);
        items.append(item);
    }
    // All rows go in with one call once they are built.
    addTopLevelItems(items);
}

QList<QVariant> PropertiesTreeWidget::values() const
{
    QList<QVariant> result;
    const int count = topLevelItemCount();
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(topLevelItem(i)->data(1, Qt::EditRole));
    return result;
}

PropertiesTreeWidget::PropertyList PropertiesTreeWidget::properties() const
{
    PropertyList result;
    const int count = topLevelItemCount();
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        result.append({item->data(0, Qt::DisplayRole).toString(), item->data(1, Qt::EditRole)});
    }
    return result;
}
