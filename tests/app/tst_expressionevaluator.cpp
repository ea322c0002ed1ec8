// The expression evaluator on its own: names, constants, operations and broken expressions.

#include "expression/expressionevaluator.h"

#include "segyfieldtables.h"

#include <QTest>

#include <cmath>
#include <limits>

using TarvelSEG::segyTraceHeaderTrMnemonics;

namespace {

// Slot i holds i + 1, so a result names the slot it was read from.
std::vector<double> numberedValues(int count)
{
    // numberedValues(3) gives {1, 2, 3}.
    std::vector<double> values(count);
    for (int i = 0; i < count; ++i)
        values[i] = i + 1;
    return values;
}

} // namespace

class TestExpressionEvaluator : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldNameCompilesOnItsOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("slot");
        // Every mnemonic is tried as given and in lower case. The row names carry the field index,
        // so a repeated mnemonic still makes unique rows.
        for (int i = 0; i < segyTraceHeaderTrMnemonics.size(); ++i) {
            const QString name = segyTraceHeaderTrMnemonics.at(i);
            // A repeated mnemonic names the first field that has it.
            const int slot = segyTraceHeaderTrMnemonics.indexOf(name);
            QTest::addRow("%s (field %d)", qPrintable(name), i) << name << slot;
            QTest::addRow("%s lower case (field %d)", qPrintable(name.toLower()), i) << name.toLower() << slot;
        }
    }

    void everyFieldNameCompilesOnItsOwn()
    {
        QFETCH(QString, name);
        QFETCH(int, slot);
        ExpressionEvaluator evaluator;
        evaluator.setExpression(name, segyTraceHeaderTrMnemonics);
        QVERIFY2(evaluator.isValid(), qPrintable(evaluator.errorText()));
        // Slot i holds i + 1, so a result of slot + 1 proves which slot the name was bound to.
        // usedVariables must list only that slot.
        QCOMPARE(evaluator.evaluate(numberedValues(segyTraceHeaderTrMnemonics.size())), double(slot + 1));
        QCOMPARE(evaluator.usedVariables(), QVector<int>{slot});
    }

    void evaluatesOperationsOverNamesAndRowIndex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // Slots: a = 1, b = 2, c = 3; ROWIDX = 7.
        QTest::newRow("arithmetic") << "a + b * c - 4 / b" << 5.0;
        // a + b * c - 4 / b is 1 + 6 - 2 = 5. A * b + C is 1 * 2 + 3 = 5.
        QTest::newRow("names in any case") << "A * b + C" << 5.0;
        // With ROWIDX 7, 7 * 2 + 7 = 21.
        QTest::newRow("row index") << "ROWIDX * 2 + rowidx" << 21.0;
        // 3 ^ 2 + 7 % 3 = 9 + 1 = 10.
        QTest::newRow("power and modulo") << "c ^ b + ROWIDX % c" << 10.0;
        // max(1, 3) + hypot(3, 4) + sqrt(16) + trunc(-2.9) = 3 + 5 + 4 - 2 = 10.
        QTest::newRow("functions") << "max(a, c) + hypot(c, 4) + sqrt(16) + trunc(-2.9)" << 10.0;
        QTest::newRow("pi") << "pi" << M_PI;
        QTest::newRow("epsilon") << "epsilon" << 1e-10;
        QTest::newRow("inf") << "inf" << std::numeric_limits<double>::infinity();
        // ROWIDX 7 is above 5, so the value is a, which is 1.
        QTest::newRow("condition") << "if (ROWIDX > 5) a; else b" << 1.0;
        QTest::newRow("string comparison") << "'abc' == 'abc' and 'a' != 'b' and 'a' < 'b'" << 1.0;
        QTest::newRow("string in") << "('b' in 'abc') + ('d' in 'abc')" << 1.0;
        // 'trace' like 't*e' gives 1, the case-blind ilike gives 1, and 'shot' like 't*' gives 0,
        // for 2.
        QTest::newRow("string like") << "('trace' like 't*e') + ('Trace' ilike 'trace') + ('shot' like 't*')" << 2.0;
    }

    void evaluatesOperationsOverNamesAndRowIndex()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        ExpressionEvaluator evaluator;
        evaluator.setExpression(text, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QVERIFY2(evaluator.isValid(), qPrintable(evaluator.errorText()));
        // The row index is set before evaluate() so that ROWIDX reads 7.
        evaluator.setRowIndex(7);
        QCOMPARE(evaluator.evaluate({1.0, 2.0, 3.0}), expected);
    }

    void brokenExpressionGivesZeroAndTheParserError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        // An error about the whole text has no position to show.
        QTest::newRow("empty") << "" << "Error: 0 Type: [";
        // An unbound or unknown name is reported at position 0. A dangling operator has a position
        // after "Position: ".
        QTest::newRow("column index is never bound") << "COLIDX + 1" << "Error: 0 Position: 0 Type: [";
        QTest::newRow("unknown name") << "NO_SUCH_FIELD" << "Error: 0 Position: 0 Type: [";
        QTest::newRow("dangling operator") << "TR_NO +" << "Error: 0 Position: ";
    }

    void brokenExpressionGivesZeroAndTheParserError()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        ExpressionEvaluator evaluator;
        // A good expression first: its compiled tree must not survive the broken one.
        evaluator.setExpression(QStringLiteral("TR_NO + 1"), segyTraceHeaderTrMnemonics);
        QVERIFY(evaluator.isValid());
        evaluator.setExpression(text, segyTraceHeaderTrMnemonics);
        QVERIFY(!evaluator.isValid());
        QVERIFY2(evaluator.errorText().startsWith(start), qPrintable(evaluator.errorText()));
        // The error text must not contain the decimal digits of the largest quint64.
        QVERIFY2(!evaluator.errorText().contains(QString::number(std::numeric_limits<quint64>::max())),
                 qPrintable(evaluator.errorText()));
        QVERIFY(evaluator.errorText().endsWith(QLatin1Char('\n')));
        // A broken expression evaluates to 0. It keeps its text, and the names list still ends
        // with ROWIDX and then COLIDX after the mnemonics.
        QCOMPARE(evaluator.evaluate(numberedValues(segyTraceHeaderTrMnemonics.size())), 0.0);
        QCOMPARE(evaluator.expressionText(), text);
        QCOMPARE(evaluator.variableNames().mid(segyTraceHeaderTrMnemonics.size()),
                 QStringList({QStringLiteral("ROWIDX"), QStringLiteral("COLIDX")}));
    }

    void loopOfAMillionIterationsRuns()
    {
        ExpressionEvaluator evaluator;
        evaluator.setExpression(QStringLiteral("var s := 0; for (var i := 0; i < 1000000; i += 1) { s += a; }; s"),
                                {QStringLiteral("a")});
        QVERIFY2(evaluator.isValid(), qPrintable(evaluator.errorText()));
        // One million passes adding a = 2 give 2000000. evaluationStopped stays false and no error
        // text appears, so nothing cut the loop short.
        QCOMPARE(evaluator.evaluate({2.0}), 2000000.0);
        QVERIFY(!evaluator.evaluationStopped());
        QVERIFY(evaluator.errorText().isEmpty());
    }

    void everyLoopKindGivesItsValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // Slot a = 1.
        QTest::newRow("while") << "var s := 0; var i := 0; while (i < 10) { s += i; i += 1; }; s" << 45.0;
        // The loop sums 0 to 9, which is 45, the same as the while form above.
        QTest::newRow("for") << "var s := 0; for (var i := 0; i < 10; i += 1) { s += i; }; s" << 45.0;
        QTest::newRow("repeat until") << "var s := 0; var i := 0; repeat s += i; i += 1; until (i >= 10); s" << 45.0;
        // The inner loop runs i times for i = 0 to 3, so s = 0 + 1 + 2 + 3 = 6.
        QTest::newRow("nested") << "var s := 0; for (var i := 0; i < 4; i += 1) { var j := 0; while (j < i) { s += 1; j += 1; }; }; s"
                                << 6.0;
        // Breaking at i == 5 leaves s = 0 + 1 + 2 + 3 + 4 = 10.
        QTest::newRow("break") << "var s := 0; for (var i := 0; i < 100; i += 1) { if (i == 5) break; s += i; }; s" << 10.0;
        // Only odd i are added: 1 + 3 + 5 + 7 + 9 = 25.
        QTest::newRow("continue") << "var s := 0; for (var i := 0; i < 10; i += 1) { if (i % 2 == 0) continue; s += i; }; s"
                                  << 25.0;
        // The break returns its bracketed value: i is 3, so 30.
        QTest::newRow("break with a value out of an endless while") << "var i := 0; while (true) { i += 1; if (i >= 3) break[i * 10]; }"
                                                                   << 30.0;
        QTest::newRow("break out of repeat") << "var i := 0; repeat i += 1; if (i == 4) break; until (i > 10); i" << 4.0;
        // With no trailing statement, the loop's value is its last body value, 3 * 2 = 6.
        QTest::newRow("the loop's own value") << "var i := 0; while (i < 3) { i += 1; i * 2 }" << 6.0;
        // The condition increments i on each test. The body runs for i = 1 to 4, so n = 4 and i
        // ends at 5, giving 45.
        QTest::newRow("condition with side effects") << "var i := 0; var n := 0; while ((i += 1) < 5) { n += 1; }; n * 10 + i"
                                                     << 45.0;
        QTest::newRow("brackets and commas in the condition")
            << "var s := 0; for (var i := 0; (i < max(2, 3)) and (a > 0); i += 1) { s += i; }; s" << 3.0;
        // An empty for condition runs the body once, so n is 1.
        QTest::newRow("empty for condition runs the body once") << "var n := 0; for (var i := 0; ; i += 1) { n += 1; }; n"
                                                                << 1.0;
        // NaN counts as true here, so only the break at n == 3 ends the loop.
        QTest::newRow("not-a-number condition is true") << "var n := 0; var x := 0 / 0; while (x) { n += 1; if (n >= 3) break; }; n"
                                                        << 3.0;
        // -a * 0 is negative zero, which counts as false, so the body never runs.
        QTest::newRow("negative zero condition is false") << "var n := 0; var z := -a * 0; while (z) { n += 1; z := 0; }; n"
                                                          << 0.0;
        QTest::newRow("constant false while is left out") << "var n := 0; while (false) { n += 1; }; n + a" << 1.0;
        // QCOMPARE treats two NaNs as equal, so these rows expect a loop with no value.
        QTest::newRow("constant false while has no value") << "while (false) { a }" << std::nan("");
        QTest::newRow("constant false for has no value") << "for (var i := 0; false; i += 1) { a }" << std::nan("");
        QTest::newRow("constant true until with a constant body") << "repeat 5 until (true)" << 5.0;
        QTest::newRow("null until runs the body once") << "var n := 0; repeat n += 1; until (null); n" << 1.0;
        // WHILE leaves i at 3. The Repeat body then runs until i > 5, giving 6.
        QTest::newRow("keywords in any case") << "var i := 0; WHILE (i < 3) { i += 1; }; Repeat i += 1; UNTIL (i > 5); i" << 6.0;
        QTest::newRow("keywords in strings")
            << "var n := 0; while ((n < 2) and ('while (' != 'until (')) { n += 1; }; n + ('for (' == 'for (')" << 3.0;
        QTest::newRow("keywords in comments") << "var i := 0; # while (\n/* for ( */ while (i < 3) { i += 1; }; i // until (\n"
                                              << 3.0;

        // The values below are the ones the expression library gives on its own.
        // Where a condition is null the library builds no loop: it runs the body once.
        QTest::newRow("null while") << "var i := 0; while (null) { i += 1; if (i > 3) break; }; i" << 1.0;
        // As with null, an empty sequence condition runs the body once, so i is 1.
        QTest::newRow("empty sequence as while") << "var i := 0; while (~{}) { i += 1; if (i > 3) break; }; i" << 1.0;
        QTest::newRow("null for") << "var i := 0; for (var k := 0; null; k += 1) { i += 1; if (i > 3) break; }; i" << 1.0;
        QTest::newRow("null sum as while") << "var i := 0; while (null + null) { i += 1; if (i > 3) break; }; i" << 1.0;
        QTest::newRow("negated null while without break") << "var i := 0; while (-null) { i += 1; }; i" << 1.0;
        QTest::newRow("empty sequence as until") << "var i := 0; repeat i += 1; if (i > 3) break; until (~{}); i" << 1.0;
        QTest::newRow("null after a variable in a sequence")
            << "var v[3] := {0, 0, 0}; var i := 0; while (~{v[0]; null}) { i += 1; if (i > 2) break; }; i" << 1.0;
        // Constant conditions: a loop is built only around a break, and a constant false one never
        // runs its body.
        QTest::newRow("true while with break") << "var i := 0; while (true) { i += 1; if (i > 3) break; }; i" << 4.0;
        // The break with a value fires at i = 4 and gives 4 * 2 = 8.
        QTest::newRow("constant while with break and value") << "var i := 0; while (1 == 1) { i += 1; if (i > 3) break[i * 2]; }"
                                                             << 8.0;
        QTest::newRow("true for with break") << "var i := 0; for (var k := 0; true; k += 1) { i += 1; if (i > 3) break; }; i"
                                             << 4.0;
        // A constant false until keeps repeating until the break at i = 4.
        QTest::newRow("false until with break") << "var i := 0; repeat i += 1; if (i > 3) break; until (false); i" << 4.0;
        // A constant true until ends after one pass, so i is 1.
        QTest::newRow("true until with break") << "var i := 0; repeat i += 1; if (i > 7) break; until (true); i" << 1.0;
        // This row expects 0, where a plain constant false while above gives NaN.
        QTest::newRow("false while with break") << "var i := 0; while (false) { i += 1; break; }" << 0.0;
        QTest::newRow("constant true until") << "repeat 5 until (1 == 1)" << 5.0;
        // pi < 3 is a constant false, so the body never runs.
        QTest::newRow("constant false from a named constant") << "var i := 0; while (pi < 3) { i += 1; break; }; i" << 0.0;
        // pi is a named constant but i varies. The loop runs while i is below 3.14..., so i stops
        // at 4.
        QTest::newRow("named constant in a varying condition") << "var i := 0; while (i < pi) { i += 1 }; i" << 4.0;
        // A repeat body ends at a statement that begins with "until", a string included.
        QTest::newRow("string until ends repeat") << "var j := 0; repeat j += 1; 'until' (j >= 10); j" << 10.0;
        QTest::newRow("string UNTIL ends repeat") << "var j := 0; repeat j += 1; 'UNTIL' (j >= 10); j" << 10.0;
        // The repeat has no other statement. Its string-headed until both increments and ends it,
        // at j = 10.
        QTest::newRow("string until ends an empty repeat") << "var j := 0; repeat 'until' ((j += 1) >= 10); j" << 10.0;
        // Each inner repeat counts j to 3, and k gains 3 per outer pass until it reaches 9.
        QTest::newRow("nested repeats ended by strings")
            << "var k := 0; repeat var j := 0; repeat j += 1; 'until' (j >= 3); k += j; 'until' (k >= 9); k" << 9.0;
        // Assigning the string 'until' is not a statement that begins with it, so the real until
        // ends the loop. j is 10, and the equal strings add 1, for 11.
        QTest::newRow("string until as a value in repeat")
            << "var j := 0; var s := ''; repeat s := 'until'; j += 1; until (j >= 10); j + (s == 'until')" << 11.0;
        QTest::newRow("string until as the last value in repeat")
            << "var j := 0; var s := ''; repeat j += 1; s := 'until' until (j >= 10); j" << 10.0;
        // s becomes 'x' plus three 'until's, 16 characters long. s[] is that length, and j is 3,
        // for 19.
        QTest::newRow("string until in the condition")
            << "var j := 0; var s := 'x'; repeat j += 1; s := s + 'until'; until ((j >= 3) and (s != 'until')); s[] + j" << 19.0;
        QTest::newRow("until without a semicolon") << "var j := 0; repeat j += 1 until (j >= 5); j" << 5.0;
        // Bodies keep their values: the last statement's, and not a number for an empty one.
        QTest::newRow("round bracket while body") << "var i := 0; while (i < 3) (i += 1, i * 2)" << 6.0;
        // i gains k for k = 0 to 3, giving 6. The body's last value, i, is also 6.
        QTest::newRow("round bracket for body") << "var i := 0; for (var k := 0; k < 4; k += 1) (i += k, i)" << 6.0;
        QTest::newRow("empty while body") << "var i := 0; while ((i += 1) < 4) {}" << std::nan("");
        QTest::newRow("empty repeat body") << "var i := 0; repeat until ((i += 1) > 5)" << std::nan("");
        // The condition increments i before each test and is true first at i = 6.
        QTest::newRow("empty repeat body counts") << "var i := 0; repeat until ((i += 1) > 5); i" << 6.0;
        // v[] is the vector's length, 3, so s = 1 + 2 + 3 = 6.
        QTest::newRow("vector in the condition")
            << "var v[3] := {1, 2, 3}; var i := 0; var s := 0; while (i < v[]) { s += v[i]; i += 1 }; s" << 6.0;
        // t[] is the string's length, so the loop stops at i = 3.
        QTest::newRow("string in the condition") << "var t := 'abc'; var i := 0; while (i < t[]) { i += 1 }; i" << 3.0;
    }

    void everyLoopKindGivesItsValue()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        ExpressionEvaluator evaluator;
        evaluator.setExpression(text, {QStringLiteral("a")});
        QVERIFY2(evaluator.isValid(), qPrintable(evaluator.errorText()));
        QCOMPARE(evaluator.evaluate({1.0}), expected);
        // evaluationStopped must stay false for every row, so none of these values comes from a
        // cut-short run.
        QVERIFY(!evaluator.evaluationStopped());
    }

    void refusedNamesStayUnbound()
    {
        // A built-in function, an invalid symbol and a repeated name (ignoring case) are refused.
        const QStringList names = {QStringLiteral("sin"), QStringLiteral("1st"), QStringLiteral("depth"),
                                   QStringLiteral("DEPTH")};
        ExpressionEvaluator evaluator;
        // sin stays the built-in and 1st is not bound. DEPTH repeats depth ignoring case, so depth
        // keeps slot 2: 3 * 10 + sin(0) = 30, and only slot 2 is used.
        evaluator.setExpression(QStringLiteral("depth * 10 + sin(0)"), names);
        QVERIFY2(evaluator.isValid(), qPrintable(evaluator.errorText()));
        QCOMPARE(evaluator.evaluate({1.0, 2.0, 3.0, 4.0}), 30.0);
        QCOMPARE(evaluator.usedVariables(), QVector<int>{2});
    }

    void usedVariablesAreTheNamesTheExpressionReads()
    {
        ExpressionEvaluator evaluator;
        // CDP_X is read twice, once as cdp_x, yet it is listed once. ROWIDX and pi are not
        // trace-field slots, so they are not listed.
        evaluator.setExpression(QStringLiteral("CDP_X * 2 + ROWIDX + cdp_x + SP_NUM + pi"), segyTraceHeaderTrMnemonics);
        QVERIFY(evaluator.isValid());
        const QVector<int> expected = {segyTraceHeaderTrMnemonics.indexOf(QStringLiteral("SP_NUM")),
                                       segyTraceHeaderTrMnemonics.indexOf(QStringLiteral("CDP_X"))};
        QCOMPARE(evaluator.usedVariables(), expected);

        // Filling only those slots is enough.
        evaluator.setValue(expected.at(0), 5.0);
        evaluator.setValue(expected.at(1), 100.0);
        evaluator.setRowIndex(2);
        // evaluate() gets an empty vector and uses the values set above: 100 * 2 + 2 + 100 + 5 +
        // pi.
        QCOMPARE(evaluator.evaluate({}), 300.0 + 2.0 + 5.0 + M_PI);
    }

    void addedFunctionsAndConstantsRecompileTheText()
    {
        ExpressionEvaluator evaluator;
        // f and k are unknown, so the text does not compile yet.
        evaluator.setExpression(QStringLiteral("f(a, 3) + k"), {QStringLiteral("a")});
        QVERIFY(!evaluator.isValid());

        // Each added function or variable compiles the stored text again. It stays invalid until k
        // exists too, then f(2, 3) + 1.5 = 7.5.
        evaluator.addFunction(QStringLiteral("f"), [](double x, double y) { return x * y; });
        QVERIFY(!evaluator.isValid()); // k is still unknown
        evaluator.addVariable(QStringLiteral("k"), 1.5);
        QVERIFY2(evaluator.isValid(), qPrintable(evaluator.errorText()));
        QVERIFY(evaluator.errorText().isEmpty());
        QCOMPARE(evaluator.evaluate({2.0}), 7.5);
        QCOMPARE(evaluator.variableNames().last(), QStringLiteral("k"));

        // Replacing only the text keeps f and k: 1.5 * 1.5 = 2.25.
        evaluator.setExpressionText(QStringLiteral("f(k, k)"));
        QCOMPARE(evaluator.evaluate({}), 2.25);
    }

    void throwingFunctionGivesZero()
    {
        ExpressionEvaluator evaluator;
        evaluator.setExpression(QString(), {});
        // A default-constructed BinaryFunction is registered. The expression still compiles, and
        // calling it makes the whole evaluation give 0.
        evaluator.addFunction(QStringLiteral("broken"), ExpressionEvaluator::BinaryFunction());
        evaluator.setExpressionText(QStringLiteral("broken(1, 2) + 1"));
        QVERIFY(evaluator.isValid());
        QCOMPARE(evaluator.evaluate({}), 0.0);
    }

    void evaluateOnceUsesTheGivenConstants_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // evaluateOnce compiles with the given name-value pairs and pi. A broken or unknown
        // expression gives 0.
        QTest::newRow("constants") << "a + b * pi" << 1.0 + 2.0 * M_PI;
        QTest::newRow("any case") << "A - B" << -1.0;
        QTest::newRow("broken") << "a +" << 0.0;
        QTest::newRow("unknown") << "c" << 0.0;
        // s starts at a = 1 and gains b = 2 ten times, for 21.
        QTest::newRow("loop") << "var s := a; for (var i := 0; i < 10; i += 1) { s += b; }; s" << 21.0;
    }

    void evaluateOnceUsesTheGivenConstants()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        const QList<QPair<QString, double>> values = {{QStringLiteral("a"), 1.0}, {QStringLiteral("b"), 2.0}};
        QCOMPARE(ExpressionEvaluator::evaluateOnce(text, values), expected);
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestExpressionEvaluator)
#include "tst_expressionevaluator.moc"
