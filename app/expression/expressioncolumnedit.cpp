#include "expressioncolumnedit.h"

#include "expressionevaluator.h"
#include "memorybudget.h"
#include "segyfieldtables.h"
#include "segytraceheadertablemodel.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A result this many representable doubles or fewer from an integer is that integer: a few
// roundings, such as ROWIDX * 0.7 / 0.7 or the optimiser turning x / 0.1 * 0.3 into
// x * 2.9999999999999996, land just beside it, and truncation would then lose one.
constexpr quint64 integerToleranceUlps = 8;

// How many representable doubles lie between two finite numbers of the same sign.
quint64 ulpsApart(double a, double b)
{
    // The bit patterns of non-negative doubles count up in order.
    const double magnitudes[2] = {std::abs(a), std::abs(b)};
    quint64 bits[2];
    std::memcpy(bits, magnitudes, sizeof bits);
    return bits[0] > bits[1] ? bits[0] - bits[1] : bits[1] - bits[0];
}

// The integer a finite result stands for: the nearest one when the result is a rounding error
// away from it, otherwise the result truncated toward zero.
double intendedInteger(double result)
{
    // Rounding keeps the sign, so the two are never of opposite signs.
    const double nearest = std::round(result);
    return ulpsApart(result, nearest) <= integerToleranceUlps ? nearest : std::trunc(result);
}

} // namespace

ExpressionColumnEdit::ExpressionColumnEdit(const QString& text, int targetColumn)
    : m_text(text)
    , m_targetColumn(targetColumn)
{
}

ExpressionColumnEdit::Status ExpressionColumnEdit::compute(const QVector<TarvelSEG::SegyTraceHeader*>& records)
{
    m_values.clear();
    m_errorText.clear();
    m_refusedTrace = -1;
    m_refusedValue = 0.0;
    // Allocated before the budget is taken: the budget is the expression's alone.
    QVector<int> values(records.size());

    // Declared before the evaluator, so that the evaluator's memory is freed before the cap is lifted.
    const MemoryBudget budget(MemoryBudget::expressionBytes);
    ExpressionEvaluator evaluator;
    evaluator.setExpression(m_text, TarvelSEG::segyTraceHeaderTrMnemonics);
    if (!evaluator.isValid()) {
        m_errorText = evaluator.errorText();
        m_status = Status::NotCompiled;
        return m_status;
    }

    // Only the fields the expression names are read: a million traces stay quick.
    const QVector<int> used = evaluator.usedVariables();
    const std::vector<double> noValues;
    for (int row = 0; row < records.size(); ++row) {
        const TarvelSEG::SegyTraceHeader* record = records.at(row);
        for (const int column : used) {
            // The value the table shows, raw fields' hexadecimal text included.
            const QVariant shown = SegyTraceHeaderTableModel::fieldValue(record, column, Qt::DisplayRole);
            evaluator.setValue(column, shown.toDouble());
        }
        evaluator.setRowIndex(row);
        const double result = evaluator.evaluate(noValues);
        if (evaluator.evaluationStopped()) {
            m_errorText = evaluator.errorText();
            m_refusedTrace = row;
            m_status = Status::Stopped;
            return m_status;
        }
        if (!storableValue(result, m_targetColumn, &values[row])) {
            m_refusedTrace = row;
            m_refusedValue = result;
            m_status = Status::ValueRefused;
            return m_status;
        }
    }
    m_values = values;
    m_status = Status::Computed;
    return m_status;
}

bool ExpressionColumnEdit::storableValue(double result, int column, int* value)
{
    if (!std::isfinite(result))
        return false;
    const double integer = intendedInteger(result);
    if (integer < double(std::numeric_limits<qint32>::min()) || integer > double(std::numeric_limits<qint32>::max()))
        return false;
    const int number = int(integer);
    if (!SegyTraceHeaderTableModel::acceptsValue(column, number))
        return false;
    *value = number;
    return true;
}

ExpressionColumnEdit::Status ExpressionColumnEdit::status() const
{
    return m_status;
}

const QVector<int>& ExpressionColumnEdit::values() const
{
    return m_values;
}

QString ExpressionColumnEdit::errorText() const
{
    return m_errorText;
}

int ExpressionColumnEdit::refusedTrace() const
{
    return m_refusedTrace;
}

double ExpressionColumnEdit::refusedValue() const
{
    return m_refusedValue;
}
