#pragma once

// Pulls in the expression library: include only from the evaluator's one translation unit, the
// library takes minutes and gigabytes to compile.

// Column edits compute numbers only: strings, vectors and file I/O are left out of the library, and
// so is its operator-fusion optimiser, which only speeds up evaluation a little but doubles the
// compile time. Every function, operator and constant an expression may use stays available.
#define exprtk_disable_string_capabilities
#define exprtk_disable_rtl_io
#define exprtk_disable_rtl_io_file
#define exprtk_disable_rtl_vecops
#define exprtk_disable_enhanced_features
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
