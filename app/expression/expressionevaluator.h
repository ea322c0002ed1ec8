#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

struct ExpressionEngine;

// Compiles an arithmetic expression over named variables and the row index ROWIDX once, then
// evaluates it as often as needed in double precision. Names are matched ignoring case; a name the
// expression library refuses (a reserved word, a built-in function, a duplicate) stays unbound.
// Nothing here throws: a failed compile leaves isValid() false and errorText() filled, and every
// evaluation then gives 0.0. An evaluation that fails gives 0.0 too, and sets evaluationStopped()
// and errorText(). Loops run as the library runs them, as long as they run: bound the time from
// outside, by running the evaluator in a process of its own (orlith-evaluate).
// A compile or an evaluation that runs out of memory (past the data limit of that process) fails
// the same way, with errorText() saying so; the library's objects may then be half updated, so the
// evaluator is only fit to be destroyed.
class ExpressionEvaluator
{
public:
    // What one expression may use beyond its inputs: a 64 MB string or a 100,000,000-element
    // vector fits. The evaluator program sets it as its data limit.
    static constexpr quint64 memoryAllowance = quint64(1) << 30;

    using BinaryFunction = std::function<double(double, double)>;

    ExpressionEvaluator();
    ~ExpressionEvaluator();
    ExpressionEvaluator(const ExpressionEvaluator&) = delete;
    ExpressionEvaluator& operator=(const ExpressionEvaluator&) = delete;

    // Binds name i to value slot i (every slot 0.0), then ROWIDX, pi, epsilon and inf, and
    // compiles text.
    void setExpression(const QString& text, const QStringList& names);
    // Copies values into the slots (at most one per slot) and evaluates.
    double evaluate(const std::vector<double>& values);
    // Whether an evaluation since the last compile was stopped; errorText() says why.
    [[nodiscard]] bool evaluationStopped() const;
    void setRowIndex(double index);

    // Sets slot `index` for the next evaluation; out-of-range indices are ignored.
    void setValue(int index, double value);
    // The slots the compiled expression reads, ascending: only these need filling per row.
    [[nodiscard]] QVector<int> usedVariables() const;

    [[nodiscard]] bool isValid() const;
    [[nodiscard]] QStringList variableNames() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QString expressionText() const;

    [[nodiscard]] static QStringList generalFunctionNames();
    [[nodiscard]] static QStringList trigonometricFunctionNames();

    // Both recompile the stored text against the grown table.
    void addFunction(const QString& name, const BinaryFunction& function);
    void addVariable(const QString& name, double value);
    // Compiles text against the current table.
    void setExpressionText(const QString& text);

    // Compiles text with the given named constants and pi, epsilon and inf; 0.0 when it does not compile.
    [[nodiscard]] static double evaluateOnce(const QString& text, const QList<QPair<QString, double>>& values);

private:
    void compileStoredText();
    void formatErrors();
    void collectUsedVariables();

    std::unique_ptr<double[]> m_values;
    int m_valueCount = 0;
    double m_rowIndex = 0.0;
    std::unique_ptr<ExpressionEngine> m_engine;
    bool m_compiled = false;
    bool m_evaluationStopped = false;
    QString m_text;
    QStringList m_names;
    QString m_errorText;
    QVector<int> m_usedVariables;
};
