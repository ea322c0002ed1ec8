#pragma once

#include "segyheaders.h"

#include <QString>
#include <QVector>

// The values an expression gives one trace-header column, one per trace in file order. They are
// all computed, and checked against what the field holds, before anything is written: an edit
// either lands whole or not at all.
class ExpressionColumnEdit
{
public:
    enum class Status {
        Computed,     // values() holds one storable value per trace
        NotCompiled,  // errorText() holds the parser's errors
        Stopped,      // the evaluation for refusedTrace() was stopped; errorText() says why
        ValueRefused, // refusedTrace() gave refusedValue(), which the field cannot hold
    };

    // Each trace sees its own displayed field values under their mnemonics (any case) and its
    // file-order index as ROWIDX; see storableValue for how results become integers. The loops of
    // all traces share one iteration budget: past it the edit is Stopped. Compiling and evaluating
    // may take MemoryBudget::expressionBytes beyond what the program holds (on Linux): a compile
    // that needs more is NotCompiled, an evaluation Stopped, and errorText() says so.
    ExpressionColumnEdit(const QString& text, int targetColumn);

    Status compute(const QVector<TarvelSEG::SegyTraceHeader*>& records);

    [[nodiscard]] Status status() const;
    [[nodiscard]] const QVector<int>& values() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] int refusedTrace() const;
    [[nodiscard]] double refusedValue() const;

    // The integer that goes into `column` for `result`: the nearest integer when the result lies
    // within 8 units in the last place of it (a rounding error), otherwise the result truncated
    // toward zero. False for NaN, infinity, an integer outside the 32-bit range, or a value the
    // field cannot store.
    [[nodiscard]] static bool storableValue(double result, int column, int* value);

private:
    QString m_text;
    int m_targetColumn;
    Status m_status = Status::NotCompiled;
    QVector<int> m_values;
    QString m_errorText;
    int m_refusedTrace = -1;
    double m_refusedValue = 0.0;
};
