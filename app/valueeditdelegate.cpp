/*
 * Provides the line-edit editor for the value delegate. createEditor builds the editor and, when
 * the item carries a positive decimal count, attaches a number validator. setEditorData copies the
 * item's edit text into the editor, and setModelData writes the typed text back under both the
 * edit and display roles.
 */
#include "valueeditdelegate.h"

#include <QDoubleValidator>
#include <QLineEdit>

QWidget* ValueEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const
{
    auto* lineEdit = new QLineEdit(parent);
    // A missing or non-numeric Qt::UserRole value converts to 0, so such items get free text with
    // no validator.
    const int decimals = index.data(Qt::UserRole).toInt();
    if (decimals > 0) {
        auto* validator = new QDoubleValidator(lineEdit);
        validator->setDecimals(decimals);
        validator->setNotation(QDoubleValidator::StandardNotation);
        lineEdit->setValidator(validator);
    }
    return lineEdit;
}

void ValueEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* lineEdit = qobject_cast<QLineEdit*>(editor))
        lineEdit->setText(index.data(Qt::EditRole).toString());
}

void ValueEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit || !model)
        return;
    const QVariant text(lineEdit->text());
    model->setData(index, text, Qt::EditRole);
    // The same text is also set under the display role, so a model that keeps the two roles apart
    // shows what was typed.
    model->setData(index, text, Qt::DisplayRole);
}
