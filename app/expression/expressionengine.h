#pragma once

// Include only from the evaluator's translation unit (see exprtkfuncwrapper.h).

#include "exprtkfuncwrapper.h"
#include "loopbudget.h"

#include <memory>
#include <vector>

// The library's own loop check, kept as a backstop behind the budget: exprtk calls it when one run
// of a loop exceeds the limit, and its base class then throws, which ends the evaluation. A run
// that long has spent the whole budget first, so it only acts for a loop the budget missed.
struct LoopGuard : exprtk::loop_runtime_check {
    LoopGuard()
    {
        loop_set = e_all_loops;
        max_loop_iterations = LoopBudget::iterationLimit;
    }

    void handle_runtime_violation(const violation_context& context) override
    {
        violated = true;
        exprtk::loop_runtime_check::handle_runtime_violation(context);
    }

    bool violated = false;
};

// The expression library's objects behind one ExpressionEvaluator.
struct ExpressionEngine {
    using SymbolTable = exprtk::symbol_table<double>;
    using Expression = exprtk::expression<double>;
    using Parser = exprtk::parser<double>;

    ExpressionEngine()
        // Collecting the names an expression reads lets callers fill only those variables.
        : parser(Parser::settings_t(Parser::settings_t::compile_all_opts + Parser::settings_t::e_collect_vars))
    {
        // The table is a shared handle: registered once, it follows every later change.
        expression.register_symbol_table(symbolTable);
        // Compiled loops keep a pointer to the guard.
        parser.register_loop_runtime_check(loopGuard);
    }

    // Declared first so that they outlive the table and the compiled expression that call them.
    LoopGuard loopGuard;
    LoopBudget loopBudget;
    std::vector<std::unique_ptr<ExprTkFuncWrapper>> functions;
    SymbolTable symbolTable;
    Expression expression;
    Parser parser;
};
