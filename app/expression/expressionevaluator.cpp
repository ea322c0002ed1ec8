// The one translation unit that compiles the expression library: keep it small and stable.

#include "expressionevaluator.h"

#include "expressionengine.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <new>
#include <string>

namespace {

// ROWIDX is bound to m_rowIndex, which setRowIndex() sets, rather than to one of the value slots,
// so it never appears in usedVariables().
const QString rowIndexName = QStringLiteral("ROWIDX");
// Listed among the variable names but never bound: expressions that use it do not compile.
const QString columnIndexName = QStringLiteral("COLIDX");

// The expression library takes std::string, so names and text cross over as UTF-8.
std::string toUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Turns a parser error mode into the label used in formatErrors(); modes not listed read as
// "Unknown Error".
QString errorModeName(int mode)
{
    switch (mode) {
    case exprtk::parser_error::e_syntax: return QStringLiteral("Syntax Error");
    case exprtk::parser_error::e_token: return QStringLiteral("Token Error");
    case exprtk::parser_error::e_numeric: return QStringLiteral("Numeric Error");
    case exprtk::parser_error::e_symtab: return QStringLiteral("Symbol Error");
    case exprtk::parser_error::e_lexer: return QStringLiteral("Lexer Error");
    case exprtk::parser_error::e_helper: return QStringLiteral("Helper Error");
    default: return QStringLiteral("Unknown Error");
    }
}

// An allocation past the evaluator program's data limit (or one the system refuses) throws
// std::bad_alloc.
QString memoryRefusal(const char* consequence)
{
    // The shift gives whole GiB, truncated: an allowance of 3.5 GiB reads as 3.
    return QStringLiteral("The expression needs more than %1 GiB of memory; %2.\n")
        .arg(ExpressionEvaluator::memoryAllowance >> 30)
        .arg(QLatin1String(consequence));
}

} // namespace

ExpressionEvaluator::ExpressionEvaluator()
    : m_engine(new ExpressionEngine)
{
}

ExpressionEvaluator::~ExpressionEvaluator() = default;

// m_names ends with ROWIDX and COLIDX after the caller's names, but m_valueCount counts only the
// caller's names, so slot i is names[i] and neither extra name is a slot.
void ExpressionEvaluator::setExpression(const QString& text, const QStringList& names)
{
    // Until the new text has compiled nothing may run the old tree: its variables are going away.
    m_compiled = false;
    m_evaluationStopped = false;
    m_usedVariables.clear();
    m_errorText.clear();
    m_names = names;
    m_names << rowIndexName << columnIndexName;
    m_text = text;
    try {
        // The compiled tree refers to the table's variables, so it is released before the table is
        // cleared and before the old value array is freed.
        m_engine->expression.release();
        m_engine->symbolTable.clear();
        m_values.reset();
        m_valueCount = names.size();
        // With no names m_values stays null; evaluate() then allocates slots on its first
        // non-empty call.
        if (m_valueCount > 0)
            m_values.reset(new double[m_valueCount]());
        for (int i = 0; i < m_valueCount; ++i)
            m_engine->symbolTable.add_variable(toUtf8(names.at(i)), m_values[i]);
        m_engine->symbolTable.add_variable(toUtf8(rowIndexName), m_rowIndex);
        // The library's standard constants go in after the variables.
        m_engine->symbolTable.add_constants();
        // A std::bad_alloc leaves a memory message; any other exception leaves m_compiled false
        // with an empty error text.
        compileStoredText();
    } catch (const std::bad_alloc&) {
        m_compiled = false;
        m_errorText = memoryRefusal("it was not compiled");
    } catch (...) {
        m_compiled = false;
    }
}

// Recompiles m_text against the table as it now stands; success refreshes usedVariables(), failure
// replaces the error text with the parser's errors.
void ExpressionEvaluator::compileStoredText()
{
    m_evaluationStopped = false;
    m_compiled = m_engine->parser.compile(toUtf8(m_text), m_engine->expression);
    if (m_compiled)
        collectUsedVariables();
    else
        formatErrors();
}

// The parser was built with e_collect_vars, so dec() lists the symbols the last compile read. Each
// is matched case-insensitively against the slot names only, so ROWIDX and names added by
// addVariable() never become slots.
void ExpressionEvaluator::collectUsedVariables()
{
    m_usedVariables.clear();
    std::deque<ExpressionEngine::Parser::dependent_entity_collector::symbol_t> symbols;
    m_engine->parser.dec().symbols(symbols);
    for (const auto& symbol : symbols) {
        const QString name = QString::fromStdString(symbol.first);
        // The table binds the first of equal names, so the first slot of that name is the one read.
        for (int i = 0; i < m_valueCount; ++i) {
            if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
                m_usedVariables.append(i);
                break;
            }
        }
    }
    // Sorted ascending, the order in which the slots' values are expected for each trace.
    std::sort(m_usedVariables.begin(), m_usedVariables.end());
}

void ExpressionEvaluator::formatErrors()
{
    m_errorText.clear();
    // Each error becomes one line, for example "Error: 0 Position: 12 Type: [Syntax Error] Msg:
    // ..." with the library's diagnostic.
    const std::size_t count = m_engine->parser.error_count();
    for (std::size_t i = 0; i < count; ++i) {
        const auto error = m_engine->parser.get_error(i);
        // Errors about the whole text, such as an empty one, have no position.
        const bool hasPosition = error.token.position != std::numeric_limits<std::size_t>::max();
        const QString position =
            hasPosition ? QStringLiteral(" Position: %1").arg(quint64(error.token.position)) : QString();
        m_errorText += QStringLiteral("Error: %1%2 Type: [%3] Msg: %4\n")
                           .arg(QString::number(i), position, errorModeName(error.mode),
                                QString::fromStdString(error.diagnostic));
    }
}

// Copies the first min(slot count, values.size()) values into the slots: with 5 slots and 3
// values, slots 3 and 4 keep what they held before.
double ExpressionEvaluator::evaluate(const std::vector<double>& values)
{
    if (!values.empty()) {
        if (!m_values) {
            m_valueCount = int(values.size());
            m_values.reset(new double[m_valueCount]());
        }
        const int count = std::min(m_valueCount, int(values.size()));
        std::copy(values.begin(), values.begin() + count, m_values.get());
    }
    // 0.0 is also returned for an uncompiled expression or a failed evaluation; only isValid() and
    // evaluationStopped() tell these apart from a real zero.
    if (!m_compiled)
        return 0.0;
    double result = 0.0;
    bool failed = false;
    bool outOfMemory = false;
    try {
        result = m_engine->expression.value();
    } catch (const std::bad_alloc&) {
        failed = true;
        outOfMemory = true;
    } catch (...) {
        failed = true;
    }
    if (!failed)
        return result;
    // Stays set until the next compile resets it.
    m_evaluationStopped = true;
    if (outOfMemory)
        m_errorText = memoryRefusal("the evaluation was stopped");
    else
        m_errorText = QStringLiteral("A function of the expression failed; the evaluation was stopped.\n");
    return 0.0;
}

bool ExpressionEvaluator::evaluationStopped() const
{
    return m_evaluationStopped;
}

void ExpressionEvaluator::setRowIndex(double index)
{
    m_rowIndex = index;
}

// An index outside the slots is ignored.
void ExpressionEvaluator::setValue(int index, double value)
{
    if (index >= 0 && index < m_valueCount)
        m_values[index] = value;
}

QVector<int> ExpressionEvaluator::usedVariables() const
{
    return m_usedVariables;
}

bool ExpressionEvaluator::isValid() const
{
    return m_compiled;
}

QStringList ExpressionEvaluator::variableNames() const
{
    return m_names;
}

QString ExpressionEvaluator::errorText() const
{
    return m_errorText;
}

QString ExpressionEvaluator::expressionText() const
{
    return m_text;
}

// A fixed list, not read from the library's function table.
QStringList ExpressionEvaluator::generalFunctionNames()
{
    return {QStringLiteral("abs"),   QStringLiteral("avg"),   QStringLiteral("ceil"),   QStringLiteral("clamp"),
            QStringLiteral("equal"), QStringLiteral("erf"),   QStringLiteral("erfc"),   QStringLiteral("exp"),
            QStringLiteral("expm1"), QStringLiteral("floor"), QStringLiteral("frac"),   QStringLiteral("log"),
            QStringLiteral("log10"), QStringLiteral("log1p"), QStringLiteral("log2"),   QStringLiteral("logn"),
            QStringLiteral("max"),   QStringLiteral("min"),   QStringLiteral("mul"),    QStringLiteral("ncdf"),
            QStringLiteral("nequal"), QStringLiteral("root"), QStringLiteral("round"),  QStringLiteral("roundn"),
            QStringLiteral("sgn"),   QStringLiteral("sqrt"),  QStringLiteral("sum"),    QStringLiteral("swap"),
            QStringLiteral("trunc")};
}

QStringList ExpressionEvaluator::trigonometricFunctionNames()
{
    return {QStringLiteral("acos"),    QStringLiteral("acosh"),   QStringLiteral("asin"),
            QStringLiteral("asinh"),   QStringLiteral("atan"),    QStringLiteral("atanh"),
            QStringLiteral("atan2"),   QStringLiteral("cos"),     QStringLiteral("cosh"),
            QStringLiteral("cot"),     QStringLiteral("csc"),     QStringLiteral("sec"),
            QStringLiteral("sin"),     QStringLiteral("sinc"),    QStringLiteral("sinh"),
            QStringLiteral("tan"),     QStringLiteral("tanh"),    QStringLiteral("hypot"),
            QStringLiteral("rad2deg"), QStringLiteral("deg2grad"), QStringLiteral("deg2rad"),
            QStringLiteral("grad2deg")};
}

// The wrapper is kept in the engine's list so it outlives the table and tree that call it; the
// stored text is recompiled because the new name may be what it lacked.
void ExpressionEvaluator::addFunction(const QString& name, const BinaryFunction& function)
{
    m_errorText.clear();
    try {
        m_engine->functions.push_back(std::make_unique<ExprTkFuncWrapper>(function));
        m_engine->symbolTable.add_function(toUtf8(name), *m_engine->functions.back());
        compileStoredText();
    } catch (...) {
        m_compiled = false;
    }
}

// The name is registered as a constant and appended after ROWIDX and COLIDX, beyond m_valueCount,
// so it is never reported among the used slots.
void ExpressionEvaluator::addVariable(const QString& name, double value)
{
    m_errorText.clear();
    m_names.append(name);
    try {
        m_engine->symbolTable.add_constant(toUtf8(name), value);
        compileStoredText();
    } catch (...) {
        m_compiled = false;
    }
}

void ExpressionEvaluator::setExpressionText(const QString& text)
{
    m_text = text;
    try {
        compileStoredText();
    } catch (...) {
        m_compiled = false;
    }
}

// Uses an engine of its own, with every value bound as a constant and a parser with default
// settings, leaving this evaluator's expression and table untouched.
double ExpressionEvaluator::evaluateOnce(const QString& text, const QList<QPair<QString, double>>& values)
{
    try {
        ExpressionEngine engine;
        for (const auto& value : values)
            engine.symbolTable.add_constant(toUtf8(value.first), value.second);
        engine.symbolTable.add_constants();
        ExpressionEngine::Parser parser;
        // A text that does not compile, like any exception, gives 0.0, which a caller cannot tell
        // from a result of zero.
        if (!parser.compile(toUtf8(text), engine.expression))
            return 0.0;
        return engine.expression.value();
    } catch (...) {
        return 0.0;
    }
}
