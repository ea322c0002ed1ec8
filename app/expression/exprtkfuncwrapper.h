#pragma once

// Pulls in the expression library: include only from the evaluator's one translation unit, the
// library takes minutes and gigabytes to compile.

// The library's defaults, strings and the optimiser included, less its run-time packages for console
// and file input and output and for vector operations: an expression reaches those only once the
// program registers them with a symbol table, which this one never does, and leaving them out keeps
// file access out of expressions for good. Every function, operator and constant an expression can
// use by default stays available.
#define exprtk_disable_rtl_io
#define exprtk_disable_rtl_io_file
#define exprtk_disable_rtl_vecops
#include <mrpt/3rdparty/exprtk.hpp>

#include <functional>
#include <utility>

// A two-argument function of the caller's, callable from expressions by name.
class ExprTkFuncWrapper : public exprtk::ifunction<double>
{
public:
    using Function = std::function<double(double, double)>;

    explicit ExprTkFuncWrapper(Function function)
        : exprtk::ifunction<double>(2)
        , m_function(std::move(function))
    {
    }

    // An empty function object throws std::bad_function_call; the evaluator catches it.
    double operator()(const double& first, const double& second) override
    {
        return m_function(first, second);
    }

private:
    Function m_function;
};
