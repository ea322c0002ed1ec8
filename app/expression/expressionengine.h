#pragma once

// Include only from the evaluator's translation unit (see exprtkfuncwrapper.h).

#include "exprtkfuncwrapper.h"

#include <memory>
#include <vector>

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
    }

    // Declared first so that they outlive the table and the compiled expression that call them.
    std::vector<std::unique_ptr<ExprTkFuncWrapper>> functions;
    SymbolTable symbolTable;
    Expression expression;
    Parser parser;
};
