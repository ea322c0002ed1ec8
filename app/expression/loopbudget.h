#pragma once

// Include only from the evaluator's translation unit (see exprtkfuncwrapper.h).

#include "exprtkfuncwrapper.h"

#include <limits>

// One budget of loop iterations for every evaluation of a compiled expression: nested loops and
// loops run once per trace all draw on it, so every column edit ends. The library's own loop check
// counts each run of each loop apart, which lets nested loops, or one long loop per trace of a
// large file, run for hours.
//
// The text is rewritten (see LoopBudgetSplicer) so that every loop asks the budget from its
// condition before each further iteration, and closes the gate first thing in its body. Once the
// budget is spent it answers 0, which ends every loop at its next test.
//
// The gate is the library's own loop check, which every loop the library builds consults before
// each further iteration against one limit it reads afresh every time. The gate keeps that limit at
// 0, so a loop may go on only right after its condition has been granted an iteration: a loop that
// the rewriting missed cannot iterate at all, and the evaluation is then reported as stopped
// instead of running that loop uncounted.
class LoopBudget
{
public:
    // Ten iterations per trace of a million traces use a tenth of it; going past it takes a few
    // seconds.
    static constexpr unsigned long long iterationLimit = 100000000;
    // Registered only while the rewritten text compiles, so the user's text cannot name them.
    static constexpr const char* askName = "orlith_loop_iteration_budget";
    static constexpr const char* enterBodyName = "orlith_loop_body_entry";

    LoopBudget()
        : m_ask(*this)
        , m_enterBody(*this)
    {
    }
    LoopBudget(const LoopBudget&) = delete;
    LoopBudget& operator=(const LoopBudget&) = delete;

    // A full budget for a new compile.
    void reset()
    {
        m_iterations = 0;
        m_spent = false;
        startEvaluation();
    }

    // Before each evaluation: the gate shut, as an evaluation that was stopped may have left it.
    void startEvaluation()
    {
        m_gate.close();
        m_gate.violated = false;
    }

    // Whether a loop asked for more iterations than the budget holds.
    [[nodiscard]] bool spent() const
    {
        return m_spent;
    }

    // Whether a loop tried to go on without asking the budget.
    [[nodiscard]] bool uncountedLoopStopped() const
    {
        return m_gate.violated;
    }

    [[nodiscard]] exprtk::loop_runtime_check& gate()
    {
        return m_gate;
    }
    [[nodiscard]] exprtk::ifunction<double>& askFunction()
    {
        return m_ask;
    }
    [[nodiscard]] exprtk::ifunction<double>& enterBodyFunction()
    {
        return m_enterBody;
    }

private:
    struct Gate : exprtk::loop_runtime_check {
        Gate()
        {
            loop_set = e_all_loops;
            close();
        }

        void open()
        {
            max_loop_iterations = std::numeric_limits<exprtk::details::_uint64_t>::max();
        }
        void close()
        {
            max_loop_iterations = 0;
        }

        // The library's handler throws, which ends the evaluation at once.
        void handle_runtime_violation(const violation_context& context) override
        {
            violated = true;
            exprtk::loop_runtime_check::handle_runtime_violation(context);
        }

        bool violated = false;
    };

    // A function counts as having side effects unless told otherwise, so the optimiser keeps every
    // call instead of folding it into a constant.
    struct Ask : exprtk::ifunction<double> {
        explicit Ask(LoopBudget& budget)
            : exprtk::ifunction<double>(0)
            , budget(budget)
        {
        }
        // 1, with the gate open for the loop's next check, while the budget holds another
        // iteration; 0 from then on.
        double operator()() override
        {
            return budget.grantIteration() ? 1.0 : 0.0;
        }
        LoopBudget& budget;
    };

    struct EnterBody : exprtk::ifunction<double> {
        explicit EnterBody(LoopBudget& budget)
            : exprtk::ifunction<double>(0)
            , budget(budget)
        {
        }
        // Not a number, the value of an empty body, so that a body holding nothing else keeps its
        // value.
        double operator()() override
        {
            budget.m_gate.close();
            return std::numeric_limits<double>::quiet_NaN();
        }
        LoopBudget& budget;
    };

    bool grantIteration()
    {
        if (m_iterations >= iterationLimit) {
            m_spent = true;
            return false;
        }
        ++m_iterations;
        m_gate.open();
        return true;
    }

    unsigned long long m_iterations = 0;
    bool m_spent = false;
    Gate m_gate;
    Ask m_ask;
    EnterBody m_enterBody;
};
