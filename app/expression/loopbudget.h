#pragma once

// Include only from the evaluator's translation unit (see exprtkfuncwrapper.h).

#include "exprtkfuncwrapper.h"

#include <algorithm>
#include <string>
#include <vector>

// One budget of loop iterations for every evaluation of a compiled expression: nested loops and
// loops run once per trace all draw on it, so every column edit ends. The library's own loop check
// counts each run of each loop apart, which lets nested loops, or one long loop per trace of a
// large file, run for hours.
//
// Loops call the budget from their conditions (see LoopBudgetSplicer). Once it is spent it answers
// 0, which ends every loop at its next test, and the evaluation is then reported as stopped.
class LoopBudget : public exprtk::ifunction<double>
{
public:
    // Ten iterations per trace of a million traces use a tenth of it; going past it takes a few
    // seconds.
    static constexpr unsigned long long iterationLimit = 100000000;
    // Registered only while the spliced text compiles, so the user's text cannot name it.
    static constexpr const char* functionName = "orlith_loop_iteration_budget";

    // A function counts as having side effects unless told otherwise, so the optimiser keeps every
    // call instead of folding it into a constant.
    LoopBudget()
        : exprtk::ifunction<double>(0)
    {
    }

    // 1 while the iteration it is asked for is within the budget, 0 from then on.
    double operator()() override
    {
        if (m_iterations >= iterationLimit) {
            m_spent = true;
            return 0.0;
        }
        ++m_iterations;
        return 1.0;
    }

    void reset()
    {
        m_iterations = 0;
        m_spent = false;
    }

    // Whether a loop asked for more iterations than the budget holds.
    [[nodiscard]] bool spent() const
    {
        return m_spent;
    }

private:
    unsigned long long m_iterations = 0;
    bool m_spent = false;
};

// Rewrites an expression so that each loop asks the budget before every iteration:
//   while (c)             ->  while ((c) & budget())
//   for (i; c; n)         ->  for (i; (c) & budget(); n)
//   repeat ... until (c)  ->  repeat ... until ((c) | not(budget()))
// The short-circuit & and | ask only when the loop would go on, so the count is of iterations, and
// they keep what the library decides while compiling: a constant false while or for condition still
// drops its loop, a constant true until still ends its loop, a for loop without a condition still
// runs its body once. A loop asks nothing of the condition's value but its truth, which & and | keep
// (not-a-number is true, negative zero false). The text is read with the library's own lexer, so
// comments and string literals are left alone.
class LoopBudgetSplicer
{
public:
    explicit LoopBudgetSplicer(const std::string& text)
        : m_text(text)
    {
    }

    // False when the text does not lex or a loop's brackets are not where the library wants them.
    bool splice(std::string* spliced)
    {
        exprtk::lexer::generator lexer;
        if (!lexer.process(m_text))
            return false;
        for (std::size_t i = 0; i < lexer.size(); ++i)
            m_tokens.push_back(lexer[i]);
        for (std::size_t i = 0; i < m_tokens.size(); ++i) {
            if (isLoopKeyword(m_tokens[i]) && !spliceLoop(i))
                return false;
        }
        *spliced = withInsertions();
        return true;
    }

private:
    using Token = exprtk::lexer::token;

    struct Insertion {
        std::size_t position;
        std::string text;
    };

    static bool isLoopKeyword(const Token& token)
    {
        return token.type == Token::e_symbol
            && (exprtk::details::imatch(token.value, std::string("while"))
                || exprtk::details::imatch(token.value, std::string("for"))
                || exprtk::details::imatch(token.value, std::string("until")));
    }

    bool spliceLoop(std::size_t keyword)
    {
        std::size_t open = 0;
        std::size_t close = 0;
        if (!conditionBrackets(keyword, &open, &close))
            return false;
        if (exprtk::details::imatch(m_tokens[keyword].value, std::string("for"))) {
            if (!forConditionBounds(&open, &close))
                return false;
            // Without a condition the library runs the body once: there is no loop to count.
            if (close == open + 1)
                return true;
        }
        const std::string budgetCall = std::string(LoopBudget::functionName) + "()";
        // A while or for loop goes on while its condition is true, a repeat loop until it is.
        const bool until = exprtk::details::imatch(m_tokens[keyword].value, std::string("until"));
        wrap(open, close, "(", until ? ") | not(" + budgetCall + ")" : ") & " + budgetCall);
        return true;
    }

    // for (initialiser; condition; incrementor): narrows the brackets to the two semicolons around
    // the condition, the ones outside any inner bracket.
    bool forConditionBounds(std::size_t* open, std::size_t* close) const
    {
        std::vector<std::size_t> semicolons;
        int depth = 0;
        for (std::size_t i = *open + 1; i < *close; ++i) {
            depth += bracketStep(m_tokens[i]);
            if (depth == 0 && m_tokens[i].type == Token::e_eof)
                semicolons.push_back(i);
        }
        if (semicolons.size() != 2)
            return false;
        *open = semicolons[0];
        *close = semicolons[1];
        return true;
    }

    // The bracket right after the keyword and the one that closes it.
    bool conditionBrackets(std::size_t keyword, std::size_t* open, std::size_t* close) const
    {
        *open = keyword + 1;
        if (*open >= m_tokens.size() || m_tokens[*open].type != Token::e_lbracket)
            return false;
        int depth = 0;
        for (std::size_t i = *open; i < m_tokens.size(); ++i) {
            depth += bracketStep(m_tokens[i]);
            if (depth == 0) {
                *close = i;
                return m_tokens[i].type == Token::e_rbracket;
            }
        }
        return false;
    }

    static int bracketStep(const Token& token)
    {
        switch (token.type) {
        case Token::e_lbracket:
        case Token::e_lsqrbracket:
        case Token::e_lcrlbracket: return 1;
        case Token::e_rbracket:
        case Token::e_rsqrbracket:
        case Token::e_rcrlbracket: return -1;
        default: return 0;
        }
    }

    // Puts `before` right after token `open` and `after` right before token `close`.
    void wrap(std::size_t open, std::size_t close, const std::string& before, const std::string& after)
    {
        m_insertions.push_back({m_tokens[open].position + 1, before});
        m_insertions.push_back({m_tokens[close].position, after});
    }

    std::string withInsertions()
    {
        std::stable_sort(m_insertions.begin(), m_insertions.end(),
                         [](const Insertion& a, const Insertion& b) { return a.position < b.position; });
        std::string result;
        std::size_t copied = 0;
        for (const Insertion& insertion : m_insertions) {
            result.append(m_text, copied, insertion.position - copied);
            result += insertion.text;
            copied = insertion.position;
        }
        result.append(m_text, copied, std::string::npos);
        return result;
    }

    const std::string m_text;
    std::vector<Token> m_tokens;
    std::vector<Insertion> m_insertions;
};
