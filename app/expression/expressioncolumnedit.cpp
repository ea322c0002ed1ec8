#include "expressioncolumnedit.h"

#include "expressionevaluator.h"
#include "segyfieldtables.h"
#include "segytraceheadertablemodel.h"

#include <cmath>
#include <limits>
#include <vector>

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
    QVector<int> values(records.size());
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
    const double truncated = std::trunc(result);
    if (truncated < double(std::numeric_limits<qint32>::min()) || truncated > double(std::numeric_limits<qint32>::max()))
        return false;
    const int number = int(truncated);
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
