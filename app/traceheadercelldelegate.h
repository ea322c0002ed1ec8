#pragma once

#include <QStyledItemDelegate>

// Edits the cells of the trace-header table within what each field holds: an integer field's
// editor takes only the values the field reads back as typed, a raw field's only hexadecimal
// digits up to the field's width. A value the model still refuses (too few digits for a raw
// field) is reported through valueRefused rather than dropped in silence. The cells may be shown
// through proxies that hide or move columns.
class TraceHeaderCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    struct IntegerRange {
        int minimum;
        int maximum;
    };
    // The values an integer field reads back as typed: a 16-bit field's signed range, or its
    // unsigned one when the field is unsigned (the sample count); the int range for a 32-bit field.
    [[nodiscard]] static IntegerRange integerRange(int field);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    // The model refused the value edited into a cell of trace-header field `field`; the cell
    // keeps its value.
    void valueRefused(int field) const;
};
