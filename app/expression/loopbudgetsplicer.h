#pragma once

// Include only from the evaluator's translation unit (see exprtkfuncwrapper.h).

#include "exprtkfuncwrapper.h"
#include "loopbudget.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

// Rewrites an expression so that every loop draws on the LoopBudget:
//   while (c) { b }            ->  while ((c) & ask()) { enter(); b }
//   for (i; c; n) { b }        ->  for (i; (c) & ask(); n) { enter(); b }
//   repeat b until (c)         ->  repeat enter(); b until ((c) | not(ask()))
// A body in round brackets gets "enter()," instead. The short-circuit & and | ask only when the
// loop would go on, so the count is of iterations, and they keep the condition's truth (not-a-number
// is true, negative zero false); the body keeps its value, the value of its last statement.
//
// Loops are found as the library's parser finds them: while, for and repeat are keywords only as
// symbols (in any case), and a repeat body ends at the first statement that begins with a token
// reading "until" in any case, whether a symbol or a string. Whether a string reading "until" ends a
// body or is a value is asked of the parser itself, through `compiles`: put in its place, the
// keyword parses exactly as the string does where it ends a body, and cannot be a value.
//
// The library builds no loop where a condition is null (it keeps the body, run once), nor where a
// while or for condition is a constant false (or, for repeat, a constant true), and builds one with
// a constant condition only when the body holds a break or continue. Such loops are left as they
// are, so that they keep the library's value: `classify` tells what the library makes of a
// condition. Should it misjudge one, the gate of the budget stops that loop at its first iteration,
// and the evaluation is reported as stopped; no loop runs uncounted.
class LoopBudgetSplicer
{
public:
    enum class Condition { Null, ConstantTrue, ConstantFalse, Varying };
    using CompileCheck = std::function<bool(const std::string& text)>;
    using Classifier = std::function<Condition(const std::string& condition)>;

    LoopBudgetSplicer(const std::string& text, CompileCheck compiles, Classifier classify)
        : m_text(text)
        , m_compiles(std::move(compiles))
        , m_classify(std::move(classify))
    {
    }

    // False when the text does not lex, or a loop is not where the library's grammar puts it.
    bool splice(std::string* spliced)
    {
        exprtk::lexer::generator lexer;
        if (!lexer.process(m_text))
            return false;
        for (std::size_t i = 0; i < lexer.size(); ++i)
            m_tokens.push_back(lexer[i]);
        m_depths.resize(m_tokens.size());
        int depth = 0;
        for (std::size_t i = 0; i < m_tokens.size(); ++i) {
            m_depths[i] = depth;
            depth += bracketStep(m_tokens[i]);
        }
        if (!findRepeatEnds())
            return false;
        for (std::size_t i = 0; i < m_tokens.size(); ++i) {
            if (isKeyword(m_tokens[i], "while") && !spliceWhile(i))
                return false;
            if (isKeyword(m_tokens[i], "for") && !spliceFor(i))
                return false;
        }
        for (const RepeatLoop& loop : m_repeatLoops) {
            if (!spliceRepeat(loop))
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

    struct RepeatLoop {
        std::size_t repeat;
        std::size_t until;
    };

    static bool isKeyword(const Token& token, const char* keyword)
    {
        return token.type == Token::e_symbol && exprtk::details::imatch(token.value, std::string(keyword));
    }

    static bool readsUntil(const Token& token)
    {
        return (token.type == Token::e_symbol || token.type == Token::e_string)
            && exprtk::details::imatch(token.value, std::string("until"));
    }

    // Pairs every repeat with the "until" that ends its body: the first one at its own bracket depth
    // after it that ends a body, nested repeats taking theirs first.
    bool findRepeatEnds()
    {
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < m_tokens.size(); ++i) {
            if (isKeyword(m_tokens[i], "repeat")) {
                open.push_back(i);
            } else if (readsUntil(m_tokens[i]) && endsRepeatBody(i)) {
                if (open.empty() || m_depths[open.back()] != m_depths[i])
                    return false;
                m_repeatLoops.push_back({open.back(), i});
                open.pop_back();
            }
        }
        return open.empty();
    }

    // A symbol reading "until" is a reserved word: it can only end a body. A string can also be a
    // value; it ends a body exactly where the keyword in its place still lets the text compile.
    bool endsRepeatBody(std::size_t token)
    {
        if (m_tokens[token].type == Token::e_symbol)
            return true;
        const std::size_t begin = m_tokens[token].position - 1; // the opening quote
        const std::size_t end = stringEnd(m_tokens[token].position);
        if (end == std::string::npos)
            return false;
        std::string asKeyword = m_text;
        asKeyword.replace(begin, end - begin, " until ");
        return m_compiles(asKeyword);
    }

    // One past the closing quote of the string whose characters start at `position`, read as the
    // library's lexer reads escapes.
    std::size_t stringEnd(std::size_t position) const
    {
        bool escaped = false;
        for (std::size_t i = position; i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (escaped) {
                // \0xHH is one escape of four characters.
                if (c == '0' && i + 3 < m_text.size() && std::toupper(static_cast<unsigned char>(m_text[i + 1])) == 'X')
                    i += 3;
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '\'') {
                return i + 1;
            }
        }
        return std::string::npos;
    }

    bool spliceWhile(std::size_t keyword)
    {
        std::size_t open = 0;
        std::size_t close = 0;
        if (!bracketsAfter(keyword, Token::e_rbracket, &open, &close))
            return false;
        const Condition condition = classify(open, close);
        if (condition == Condition::Null || condition == Condition::ConstantFalse)
            return true;
        wrapCondition(open, close, false);
        return enterBodyAt(close + 1);
    }

    // for (initialiser; condition; incrementor) body
    bool spliceFor(std::size_t keyword)
    {
        std::size_t open = 0;
        std::size_t close = 0;
        if (!bracketsAfter(keyword, Token::e_rbracket, &open, &close))
            return false;
        std::size_t first = 0;
        std::size_t second = 0;
        if (!forConditionBounds(open, close, &first, &second))
            return false;
        const std::size_t body = close + 1;
        // Without a condition the library keeps only the body, run once.
        if (second == first + 1)
            return true;
        const Condition condition = classify(first, second);
        if (condition == Condition::Null || condition == Condition::ConstantFalse)
            return true;
        wrapCondition(first, second, false);
        return enterBodyAt(body);
    }

    bool spliceRepeat(const RepeatLoop& loop)
    {
        std::size_t open = 0;
        std::size_t close = 0;
        if (!bracketsAfter(loop.until, Token::e_rbracket, &open, &close))
            return false;
        // A repeat body runs once before its condition is tested: with a constant true condition
        // it never runs again.
        const Condition condition = classify(open, close);
        if (condition == Condition::Null || condition == Condition::ConstantTrue)
            return true;
        wrapCondition(open, close, true);
        const Token& keyword = m_tokens[loop.repeat];
        m_insertions.push_back({keyword.position + keyword.value.size(), std::string(" ") + call(LoopBudget::enterBodyName) + ";"});
        return true;
    }

    // The two semicolons outside any inner bracket that bound the condition of a for loop.
    bool forConditionBounds(std::size_t open, std::size_t close, std::size_t* first, std::size_t* second) const
    {
        std::vector<std::size_t> semicolons;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (m_depths[i] == m_depths[open] + 1 && m_tokens[i].type == Token::e_eof)
                semicolons.push_back(i);
        }
        if (semicolons.size() != 2)
            return false;
        *first = semicolons[0];
        *second = semicolons[1];
        return true;
    }

    // The bracket right after `token` and the one that closes it, which must be of `closeType`.
    bool bracketsAfter(std::size_t token, Token::token_type closeType, std::size_t* open, std::size_t* close) const
    {
        *open = token + 1;
        if (*open >= m_tokens.size() || bracketStep(m_tokens[*open]) != 1)
            return false;
        for (std::size_t i = *open + 1; i < m_tokens.size(); ++i) {
            if (m_depths[i] == m_depths[*open] + 1 && bracketStep(m_tokens[i]) == -1) {
                *close = i;
                return m_tokens[i].type == closeType && m_tokens[*open].type == Token::e_lbracket;
            }
        }
        return false;
    }

    // The text strictly between two tokens, as the library reads the condition.
    Condition classify(std::size_t before, std::size_t after) const
    {
        const std::size_t begin = m_tokens[before].position + 1;
        return m_classify(m_text.substr(begin, m_tokens[after].position - begin));
    }

    void wrapCondition(std::size_t before, std::size_t after, bool until)
    {
        const std::string ask = call(LoopBudget::askName);
        // A while or for loop goes on while its condition is true, a repeat loop until it is.
        m_insertions.push_back({m_tokens[before].position + 1, "("});
        m_insertions.push_back({m_tokens[after].position, until ? ") | not(" + ask + ")" : ") & " + ask});
    }

    // The body of a while or for loop is a sequence in curly brackets, or in round brackets with
    // commas between its parts.
    bool enterBodyAt(std::size_t body)
    {
        if (body >= m_tokens.size())
            return false;
        const Token& open = m_tokens[body];
        if (open.type != Token::e_lcrlbracket && open.type != Token::e_lbracket)
            return false;
        const char* separator = open.type == Token::e_lcrlbracket ? ";" : ",";
        m_insertions.push_back({open.position + 1, call(LoopBudget::enterBodyName) + separator + " "});
        return true;
    }

    static std::string call(const char* function)
    {
        return std::string(function) + "()";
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
    CompileCheck m_compiles;
    Classifier m_classify;
    std::vector<Token> m_tokens;
    // The bracket depth before each token.
    std::vector<int> m_depths;
    std::vector<RepeatLoop> m_repeatLoops;
    std::vector<Insertion> m_insertions;
};
