#include "traceheadercelldelegate.h"

#include "segyfieldtables.h"

#include <QAbstractProxyModel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include <limits>

using TarvelSEG::SegyField;
using TarvelSEG::SegyFieldType;

namespace {

// The trace-header field of a cell: its column in the table model under the proxies.
int fieldOf(const QModelIndex& index)
{
    QModelIndex source = index;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model()))
        source = proxy->mapToSource(source);
    return source.column();
}

bool isField(int field)
{
    return field >= 0 && field < TarvelSEG::SegyTraceHeaderFieldCount;
}

} // namespace

TraceHeaderCellDelegate::IntegerRange TraceHeaderCellDelegate::integerRange(int field)
{
    // The model takes both readings of a 16-bit field, but only one of them shows again as typed.
    if (!isField(field) || TarvelSEG::segyTraceHeaderFields[field].width != 2)
        return {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    if (TarvelSEG::segyTraceHeaderFields[field].type == SegyFieldType::Unsigned)
        return {0, std::numeric_limits<quint16>::max()};
    return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
}

QWidget* TraceHeaderCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    // Qt's own editor for the cell's value (a spin box for an integer, a line edit for text),
    // narrowed to the field.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    const int field = fieldOf(index);
    if (!isField(field))
        return editor;
    const SegyField& layout = TarvelSEG::segyTraceHeaderFields[field];
    if (layout.type == SegyFieldType::Raw) {
        if (auto* lineEdit = qobject_cast<QLineEdit*>(editor)) {
            const QRegularExpression hexDigits(QStringLiteral("[0-9A-Fa-f]{0,%1}").arg(2 * layout.width));
            lineEdit->setValidator(new QRegularExpressionValidator(hexDigits, lineEdit));
        }
    } else if (auto* spinBox = qobject_cast<QSpinBox*>(editor)) {
        const IntegerRange range = integerRange(field);
        spinBox->setRange(range.minimum, range.maximum);
    }
    return editor;
}

void TraceHeaderCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The editor's value written as Qt's delegate writes it, but a refusal is passed on.
    const QVariant value = editor->metaObject()->userProperty().read(editor);
    if (!model->setData(index, value, Qt::EditRole))
        emit valueRefused(fieldOf(index));
}
