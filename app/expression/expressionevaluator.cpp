// The one translation unit that compiles the expression library: keep it small and stable.

#include "expressionevaluator.h"

#include "expressionengine.h"
#include "loopbudgetsplicer.h"
#include "memorybudget.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <new>
#include <string>

namespace {

const QString rowIndexName = QStringLiteral("ROWIDX");
// Listed among the variable names but never bound: expressions that use it do not compile.
const QString columnIndexName = QStringLiteral("COLIDX");

std::string toUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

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

// An allocation past the budget the caller holds (or one the system refuses) throws std::bad_alloc.
QString memoryRefusal(const char* consequence)
{
    return QStringLiteral("The expression needs more than %1 GiB of memory; %2.\n")
        .arg(MemoryBudget::expressionBytes >> 30)
        .arg(QLatin1String(consequence));
}

enum class Compiled { Yes, WithErrors, WithoutLoopBudget };

// Whether `text` compiles against the engine's names, leaving the engine's own compiled
// expression and what its parser collected alone.
bool compilesAlone(ExpressionEngine& engine, const std::string& text)
{
    ExpressionEngine::Expression expression;
    expression.register_symbol_table(engine.symbolTable);
    ExpressionEngine::Parser parser;
    return parser.compile(text, expression);
}

// What the library makes of a loop condition, compiled on its own: the names the expression
// declares before it stand in as plain variables, which is what the library makes of them too. A
// condition that does not compile alone (one reading a vector or string declared earlier, say)
// counts as varying: its loop is counted whatever the library makes of it.
LoopBudgetSplicer::Condition classifyCondition(ExpressionEngine& engine, const std::string& condition)
{
    ExpressionEngine::SymbolTable declaredEarlier;
    ExpressionEngine::Expression expression;
    // Names the parser does not know go into the first table.
    expression.register_symbol_table(declaredEarlier);
    expression.register_symbol_table(engine.symbolTable);
    ExpressionEngine::Parser parser;
    parser.enable_unknown_symbol_resolver();
    if (!parser.compile(condition, expression))
        return LoopBudgetSplicer::Condition::Varying;
    using Helper = exprtk::expression_helper<double>;
    if (Helper::is_null(expression))
        return LoopBudgetSplicer::Condition::Null;
    if (!Helper::is_constant(expression))
        return LoopBudgetSplicer::Condition::Varying;
    // The library's truth: not-a-number is true, negative zero false.
    return expression.value() != 0.0 ? LoopBudgetSplicer::Condition::ConstantTrue
                                     : LoopBudgetSplicer::Condition::ConstantFalse;
}

// Keeps the budget's functions in the table for just one compile: the user's own text cannot call
// them.
class BudgetFunctionsInTable
{
public:
    explicit BudgetFunctionsInTable(ExpressionEngine& engine)
        : m_table(engine.symbolTable)
    {
        m_askAdded = m_table.add_function(LoopBudget::askName, engine.loopBudget.askFunction());
        m_enterBodyAdded = m_table.add_function(LoopBudget::enterBodyName, engine.loopBudget.enterBodyFunction());
    }
    ~BudgetFunctionsInTable()
    {
        if (m_askAdded)
            m_table.remove_function(LoopBudget::askName);
        if (m_enterBodyAdded)
            m_table.remove_function(LoopBudget::enterBodyName);
    }
    BudgetFunctionsInTable(const BudgetFunctionsInTable&) = delete;
    BudgetFunctionsInTable& operator=(const BudgetFunctionsInTable&) = delete;

    // False when a name of the caller's already holds one of them.
    [[nodiscard]] bool added() const
    {
        return m_askAdded && m_enterBodyAdded;
    }

private:
    ExpressionEngine::SymbolTable& m_table;
    bool m_askAdded = false;
    bool m_enterBodyAdded = false;
};

// Compiles the text whose loops draw on the budget.
bool compileBudgetedText(ExpressionEngine& engine, const std::string& budgeted)
{
    const BudgetFunctionsInTable functions(engine);
    return functions.added() && engine.parser.compile(budgeted, engine.expression);
}

// Compiles text so that all its loops draw on the engine's loop budget, which starts full. The
// user's own text is compiled first, so that its errors and their positions are the ones reported;
// the text with every loop asking the budget then takes its place. A text whose loops cannot be
// found where the library's grammar puts them, or that compiles only without the budget, is not run
// at all. Should a loop still be missed, the budget's gate stops it at its first iteration.
Compiled compileWithLoopBudget(ExpressionEngine& engine, const std::string& text)
{
    engine.loopBudget.reset();
    if (!engine.parser.compile(text, engine.expression))
        return Compiled::WithErrors;
    // Compiled again below with its loops counted: until then its memory (vectors) is let go.
    engine.expression.release();
    LoopBudgetSplicer splicer(
        text, [&engine](const std::string& variant) { return compilesAlone(engine, variant); },
        [&engine](const std::string& condition) { return classifyCondition(engine, condition); });
    std::string budgeted;
    if (!splicer.splice(&budgeted))
        return Compiled::WithoutLoopBudget;
    // Nothing to count: the budget's names stay out of the table.
    if (budgeted == text ? engine.parser.compile(text, engine.expression) : compileBudgetedText(engine, budgeted))
        return Compiled::Yes;
    engine.expression.release();
    return Compiled::WithoutLoopBudget;
}

} // namespace

ExpressionEvaluator::ExpressionEvaluator()
    : m_engine(new ExpressionEngine)
{
}

ExpressionEvaluator::~ExpressionEvaluator() = default;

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
        m_engine->expression.release();
        m_engine->symbolTable.clear();
        m_values.reset();
        m_valueCount = names.size();
        if (m_valueCount > 0)
            m_values.reset(new double[m_valueCount]());
        for (int i = 0; i < m_valueCount; ++i)
            m_engine->symbolTable.add_variable(toUtf8(names.at(i)), m_values[i]);
        m_engine->symbolTable.add_variable(toUtf8(rowIndexName), m_rowIndex);
        m_engine->symbolTable.add_constants();
        compileStoredText();
    } catch (const std::bad_alloc&) {
        m_compiled = false;
        m_errorText = memoryRefusal("it was not compiled");
    } catch (...) {
        m_compiled = false;
    }
}

void ExpressionEvaluator::compileStoredText()
{
    m_evaluationStopped = false;
    const Compiled compiled = compileWithLoopBudget(*m_engine, toUtf8(m_text));
    m_compiled = compiled == Compiled::Yes;
    if (m_compiled)
        collectUsedVariables();
    else if (compiled == Compiled::WithErrors)
        formatErrors();
    else
        m_errorText = QStringLiteral("The loops of the expression cannot be counted, so it is not evaluated.\n");
}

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
    std::sort(m_usedVariables.begin(), m_usedVariables.end());
}

void ExpressionEvaluator::formatErrors()
{
    m_errorText.clear();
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
    if (!m_compiled)
        return 0.0;
    LoopBudget& budget = m_engine->loopBudget;
    budget.startEvaluation();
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
    // A spent budget ends the loops without an exception; the value they leave is not the result.
    if (!failed && !budget.spent() && !budget.uncountedLoopStopped())
        return result;
    m_evaluationStopped = true;
    if (outOfMemory)
        m_errorText = memoryRefusal("the evaluation was stopped");
    else if (budget.spent())
        m_errorText = QStringLiteral("The loops ran more than %1 times in all; the evaluation was stopped.\n")
                          .arg(LoopBudget::iterationLimit);
    else if (budget.uncountedLoopStopped())
        m_errorText = QStringLiteral("A loop of the expression could not be counted; the evaluation was stopped.\n");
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

double ExpressionEvaluator::evaluateOnce(const QString& text, const QList<QPair<QString, double>>& values)
{
    try {
        ExpressionEngine engine;
        for (const auto& value : values)
            engine.symbolTable.add_constant(toUtf8(value.first), value.second);
        engine.symbolTable.add_constants();
        if (compileWithLoopBudget(engine, toUtf8(text)) != Compiled::Yes)
            return 0.0;
        const double result = engine.expression.value();
        return engine.loopBudget.spent() || engine.loopBudget.uncountedLoopStopped() ? 0.0 : result;
    } catch (...) {
        return 0.0;
    }
}
