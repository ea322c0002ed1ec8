#pragma once

#include <QStyledItemDelegate>

// Edits a value as text in a line edit; a positive decimal count under Qt::UserRole restricts the
// text to decimal numbers with at most that many decimals.
class ValueEditDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
