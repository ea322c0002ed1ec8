// Filling a trace-header column from an expression in the file tab: where the results land,
// what each trace sees, and the edits that must write nothing.

#include "segyfilewidget.h"

#include "expression/expressioncolumnedit.h"
#include "expressionrow.h"
#include "fakeevaluator.h"
#include "segyfieldtables.h"
#include "segyfixturewriter.h"
#include "tracerecords.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>

using namespace TarvelSEG;

namespace {

// The fixture reads its per-trace tables at trace % traceCount, so a file with more than five
// traces repeats these values every five traces.
constexpr int traceCount = 5;
// Per trace, in file order: a 16-bit field out of order (for sorting), the energy source point
// (bytes 17-20), the shotpoint (bytes 197-200) and the last raw field.
const int traceCodes[traceCount] = {30, 10, 50, 20, 40};
const int sourcePoints[traceCount] = {100, 110, 120, 130, 140};
const int shotpoints[traceCount] = {-1, -2, -3, -4, -5};
// Each string is eight hex digits, turned into bytes by QByteArray::fromHex. The table shows the
// field as those digits read as a decimal number: the "raw field as shown" row expects "00000012"
// + 1 to give 13.
const char* const lastRawBytes[traceCount] = {"00000012", "00000000", "00000101", "00000009", "00000000"};

// Aborts the whole run with qFatal when a mnemonic is missing. A renamed field then stops the data
// functions at once, instead of feeding index -1 into a test row.
int column(const char* mnemonic)
{
    const int index = segyTraceHeaderMnemonics.indexOf(QString::fromLatin1(mnemonic));
    if (index < 0)
        qFatal("no field %s", mnemonic);
    return index;
}

// Builds a big-endian writer. Its callback fills each trace header from the tables. CDP_X is 1000
// * (trace + 1), so trace 0 holds 1000 and trace 2 holds 3000, the text the "integer field" row
// expects at row 2.
SegyFixtureWriter fixture(int traces)
{
    SegyFixtureWriter writer;
    writer.byteOrder = BigEndian;
    writer.traceCount = traces;
    writer.traceHeader = [](int trace, SegyTraceHeader& header) {
        const int i = trace % traceCount;
        header.TR_CODE = qint16(traceCodes[i]);
        header.SP_NUM = sourcePoints[i];
        header.SHOTPOINT_NUM = shotpoints[i];
        header.CDP_X = 1000 * (trace + 1);
        const QByteArray raw = QByteArray::fromHex(lastRawBytes[i]);
        // Copies sizeof UNNASSIGNED_3 bytes from the decoded string into that header field.
        std::memcpy(header.UNNASSIGNED_3, raw.constData(), sizeof header.UNNASSIGNED_3);
    };
    return writer;
}

// Answers every message box that comes up and keeps its text.
class MessageBoxCatcher : public QObject
{
public:
    // A modal box runs a nested event loop, and this 5 ms timer keeps firing inside it. It looks
    // at the active modal widget and answers only a QMessageBox. Each text is appended in order,
    // so a test can tell one box from two. Build the catcher before the click that raises the box.
    MessageBoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(5);
    }

    QStringList texts;

private:
    // A member of the catcher, so the polling ends when the catcher goes out of scope.
    QTimer m_timer;
};

// A loaded tab, opened before its expression row is looked up.
struct LoadedTab {
    SEGYFileWidget widget;

    // Opens the file as soon as the widget exists, before any derived class looks at its children.
    explicit LoadedTab(const QString& path) { widget.openFile(path); }
};

// Bases are built in the order they are listed, so LoadedTab comes first. ExpressionRow then gets
// a widget whose file is already open.
struct Tab : LoadedTab, ExpressionRow {
    explicit Tab(const QString& path)
        : LoadedTab(path)
        , ExpressionRow(&widget)
    {
    }
};

// The same text in every trace's cell.
QStringList everyTrace(const QString& text)
{
    QStringList texts;
    for (int i = 0; i < traceCount; ++i)
        texts << text;
    return texts;
}

// Copies a five-element fixture table into a QVector so it can be compared with column values.
QVector<int> fromArray(const int (&values)[traceCount])
{
    return QVector<int>(std::begin(values), std::end(values));
}

// f(ROWIDX) for every row of `rows`.
QVector<int> perRow(int rows, const std::function<int(int)>& f)
{
    // For example, perRow(3, [](int r) { return r + 1; }) gives {1, 2, 3}.
    QVector<int> values(rows);
    for (int row = 0; row < rows; ++row)
        values[row] = f(row);
    return values;
}

// Runs the edit through the evaluator program and waits for its end.
ExpressionColumnEdit::Status evaluated(ExpressionColumnEdit& edit)
{
    // The spy is made before start(), so a finished signal sent during start() is still counted. A
    // stuck evaluator aborts the run after 120 s instead of hanging it.
    QSignalSpy finished(&edit, &ExpressionColumnEdit::finished);
    edit.start();
    if (!finished.wait(120000))
        qFatal("the column edit did not finish");
    return edit.status();
}

// The double `ulps` representable steps from `value`, up for positive counts.
double stepped(double value, int ulps)
{
    // nextafter moves one representable double per step, so stepped(1.0, -1) is the largest double
    // below 1.0.
    for (; ulps > 0; --ulps)
        value = std::nextafter(value, std::numeric_limits<double>::infinity());
    for (; ulps < 0; ++ulps)
        value = std::nextafter(value, -std::numeric_limits<double>::infinity());
    return value;
}

} // namespace

class TestExpressionColumnEdit : public QObject
{
    Q_OBJECT

private:
    // One temporary directory serves every test function. It is removed when the test object is
    // destroyed.
    QTemporaryDir dir;

    QString writeFixture(int traces = traceCount)
    {
        // The file name holds the trace count, and an existing file is reused. Each count is
        // written once per run, and a failed write aborts the run.
        const QString path = dir.filePath(QStringLiteral("edit-%1.sgy").arg(traces));
        if (!QFile::exists(path) && !fixture(traces).writeTo(path))
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
    }

    void resultsFillTheCurrentColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("target");
        QTest::addColumn<QVector<int>>("expected");

        // TR_NO holds 1 to 5 in file order, so adding 1 gives 2 to 6.
        QTest::newRow("the target's old value") << "TR_NO + 1" << column("TR_NO") << QVector<int>{2, 3, 4, 5, 6};
        QTest::newRow("upper-case name") << "TR_NO * 2" << column("CDP_Y") << QVector<int>{2, 4, 6, 8, 10};
        QTest::newRow("lower-case name") << "tr_no * 2" << column("CDP_Y") << QVector<int>{2, 4, 6, 8, 10};
        // Trace 0 gives 1000 * 2 + 0 = 2000 and trace 1 gives 2000 * 2 + 1 = 4001: the old CDP_X
        // is read before the new one is written.
        QTest::newRow("row index") << "CDP_X * 2 + ROWIDX" << column("CDP_X")
                                   << QVector<int>{2000, 4001, 6002, 8003, 10004};
        QTest::newRow("two fields, each its own value") << "SP_NUM * 1000 + TR_NO" << column("CDP_Y")
                                                        << QVector<int>{100001, 110002, 120003, 130004, 140005};
        // Column 75 is given by index. The name SP_NUM reads bytes 17-20, so this column gets 100
        // to 140 from sourcePoints.
        QTest::newRow("SP_NUM is bytes 17-20 also into the shotpoint") << "SP_NUM" << 75 << fromArray(sourcePoints);
        QTest::newRow("raw field as shown") << "UNNASSIGNED_3 + 1" << column("CDP_Y")
                                            << QVector<int>{13, 1, 102, 10, 1};
        // pi * 1000 is 3141.59..., stored as 3141.
        QTest::newRow("constant") << "pi * 1000" << column("CDP_Y") << QVector<int>(traceCount, 3141);
        QTest::newRow("2.9 truncates to 2") << "2.9" << column("TR_CODE") << QVector<int>(traceCount, 2);
        QTest::newRow("-2.9 truncates to -2") << "-2.9" << column("TR_CODE") << QVector<int>(traceCount, -2);
        // Even rows truncate 2147483647.9 to the largest qint32, and odd rows truncate
        // -2147483648.9 to the smallest. Both fit.
        QTest::newRow("32-bit limits") << "ROWIDX % 2 == 0 ? 2147483647.9 : -2147483648.9" << column("CDP_X")
                                       << QVector<int>{2147483647, -2147483647 - 1, 2147483647, -2147483647 - 1, 2147483647};
        // Each trace allocates a ten-million-element vector, and the result still comes from
        // TR_NO: 2 * TR_NO.
        QTest::newRow("a vector of 10,000,000 elements") << "var v[10000000]; v[9999999] := TR_NO; v[9999999] * 2"
                                                          << column("CDP_Y") << QVector<int>{2, 4, 6, 8, 10};
    }

    // Runs the whole apply through the widget. It checks that editingCompleted fires exactly once,
    // that the tab is marked modified, and that the edit row closes.
    void resultsFillTheCurrentColumn()
    {
        QFETCH(QString, text);
        QFETCH(int, target);
        QFETCH(QVector<int>, expected);

        Tab tab(writeFixture());
        QSignalSpy completed(&tab.widget, &SEGYFileWidget::editingCompleted);
        tab.openEdit(target, text);
        tab.apply->click();

        QCOMPARE(tab.values(target), expected);
        QCOMPARE(completed.count(), 1);
        QVERIFY(tab.widget.isModified());
        // The edit is closed again: the next one needs Edit pressed first.
        QVERIFY(!tab.edit->isChecked());
        QVERIFY(!tab.field->isEnabled());
        QVERIFY(!tab.apply->isEnabled());
    }

    void resultsARoundingErrorFromAnIntegerAreThatInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<int>>("expected");
        constexpr int rows = 2000;
        // ROWIDX * 0.7 / 0.7 can land a few ulps away from ROWIDX. Each row expects the exact
        // integer, not one less after truncation, across 2000 rows.
        QTest::newRow("times and over 0.7") << "ROWIDX * 0.7 / 0.7" << perRow(rows, [](int r) { return r; });
        QTest::newRow("percent and back") << "TR_NO * 0.01 * 100" << perRow(rows, [](int r) { return r + 1; });
        // ROWIDX / 0.1 * 0.3 is expected to give exactly 3 * ROWIDX for every row.
        QTest::newRow("constants the optimiser regroups") << "ROWIDX / 0.1 * 0.3" << perRow(rows, [](int r) { return 3 * r; });
        QTest::newRow("thirds") << "ROWIDX / 3 * 3" << perRow(rows, [](int r) { return r; });
        QTest::newRow("negative") << "-ROWIDX * 0.7 / 0.7" << perRow(rows, [](int r) { return -r; });
        // Rows 0 to 999 give negative results, so the snapping to integers is checked on both
        // sides of zero.
        QTest::newRow("through zero") << "(ROWIDX - 1000) * 0.1 * 10" << perRow(rows, [](int r) { return r - 1000; });
        QTest::newRow("beside the 32-bit limits")
            << "ROWIDX % 2 == 0 ? 2147483647 - ROWIDX * 0.7 / 0.7 : -2147483648 + ROWIDX * 0.7 / 0.7"
            << perRow(rows, [](int r) { return r % 2 == 0 ? 2147483647 - r : -2147483647 - 1 + r; });
        // TR_NO is ROWIDX + 1 here. Row 0 gives (1 + 1874) / 2 = 937.5, an exact half rather than
        // a rounding error, so it truncates to 937.
        QTest::newRow("halves still truncate") << "(TR_NO + 1874) / 2" << perRow(rows, [](int r) { return (r + 1875) / 2; });
        // Row 0 gives -(0 + 7) / 2 = -3.5, truncated toward zero to -3.
        QTest::newRow("negative halves still truncate toward zero")
            << "-(ROWIDX + 7) / 2" << perRow(rows, [](int r) { return -((r + 7) / 2); });
    }

    void resultsARoundingErrorFromAnIntegerAreThatInteger()
    {
        QFETCH(QString, text);
        QFETCH(QVector<int>, expected);
        // Uses the edit object directly, without a widget. It runs on generated trace records
        // whose count is the number of expected values.
        const TraceRecords records(expected.size());
        ExpressionColumnEdit edit(text, column("CDP_X"), records.pointers);
        QCOMPARE(evaluated(edit), ExpressionColumnEdit::Status::Computed);
        QCOMPARE(edit.values(), expected);
    }

    void storableValueOfResultsBesideIntegersAndLimits_data()
    {
        QTest::addColumn<double>("result");
        QTest::addColumn<bool>("storable");
        QTest::addColumn<int>("expected");
        const double maximum = std::numeric_limits<qint32>::max();
        const double minimum = std::numeric_limits<qint32>::min();
        QTest::newRow("zero") << 0.0 << true << 0;
        QTest::newRow("negative zero") << -0.0 << true << 0;
        // The smallest positive subnormal is far inside the tolerance, and it truncates to 0.
        QTest::newRow("smallest positive") << stepped(0.0, 1) << true << 0;
        QTest::newRow("smallest negative") << stepped(0.0, -1) << true << 0;
        QTest::newRow("one ulp below 1") << stepped(1.0, -1) << true << 1;
        QTest::newRow("one ulp above -1") << stepped(-1.0, 1) << true << -1;
        // Results up to 8 ulps from an integer count as that integer, so 3 - 8 ulps gives 3.
        QTest::newRow("8 ulps below 3") << stepped(3.0, -8) << true << 3;
        QTest::newRow("8 ulps above 3") << stepped(3.0, 8) << true << 3;
        // At 9 ulps below 3 the value is no longer treated as 3, and plain truncation gives 2.
        QTest::newRow("9 ulps below 3 truncates") << stepped(3.0, -9) << true << 2;
        QTest::newRow("8 ulps above -3") << stepped(-3.0, 8) << true << -3;
        QTest::newRow("9 ulps above -3 truncates") << stepped(-3.0, 9) << true << -2;
        QTest::newRow("937.5") << 937.5 << true << 937;
        QTest::newRow("-3.5") << -3.5 << true << -3;
        QTest::newRow("just above the maximum") << stepped(maximum, 1) << true << 2147483647;
        // This value is a rounding error of 2^31 and would snap to it, but 2^31 does not fit in
        // qint32, so it is refused. A value just above the maximum instead truncates to
        // 2147483647.
        QTest::newRow("a rounding error below 2^31") << stepped(maximum + 1, -1) << false << 0;
        QTest::newRow("just below the minimum") << stepped(minimum, -1) << true << -2147483647 - 1;
        // On the negative side, a rounding error of -2^31 - 1 is refused for the same reason.
        QTest::newRow("a rounding error above -2^31 - 1") << stepped(minimum - 1, 1) << false << 0;
        QTest::newRow("not a number") << std::nan("") << false << 0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << 0;
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << false << 0;
    }

    void storableValueOfResultsBesideIntegersAndLimits()
    {
        QFETCH(double, result);
        QFETCH(bool, storable);
        QFETCH(int, expected);
        // The output starts at 12345, so a refused result must leave it untouched.
        int value = 12345;
        QCOMPARE(ExpressionColumnEdit::storableValue(result, column("CDP_X"), &value), storable);
        QCOMPARE(value, storable ? expected : 12345);
    }

    void shortLoopsOverManyTracesGiveEachTraceItsResult()
    {
        // 100000 traces each run a ten-pass loop. Trace r gets 10 * TR_NO = 10 * (r + 1), which
        // shows no loop state carries over between traces.
        const TraceRecords records(100000);
        ExpressionColumnEdit edit(QStringLiteral("var s := 0; for (var i := 0; i < 10; i += 1) { s += TR_NO; }; s"),
                                  column("CDP_X"), records.pointers);
        QCOMPARE(evaluated(edit), ExpressionColumnEdit::Status::Computed);
        QCOMPARE(edit.values(), perRow(records.headers.size(), [](int r) { return 10 * (r + 1); }));
    }

    void applyingTheCellsOwnTextFillsTheColumnWithIt_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer field") << 2 << column("CDP_X") << "3000";
        QTest::newRow("2-byte raw field of zeros") << 0 << column("UNNASSIGNED_1") << "0000";
        // The digits "00000101" are evaluated as the number 101. They are written back zero-padded
        // to eight digits, giving the same text.
        QTest::newRow("4-byte raw field") << 2 << column("UNNASSIGNED_3") << "00000101";
    }

    // Selecting a cell copies its text into the field. Edit then Apply with that text unchanged
    // must fill the column with it, and raise no message box.
    void applyingTheCellsOwnTextFillsTheColumnWithIt()
    {
        QFETCH(int, row);
        QFETCH(int, target);
        QFETCH(QString, text);
        Tab tab(writeFixture());
        tab.table->setCurrentIndex(tab.proxy->index(row, target));
        QCOMPARE(tab.field->text(), text);
        tab.edit->click();
        MessageBoxCatcher boxes;
        tab.apply->click();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
        QCOMPARE(tab.texts(target), everyTrace(text));
    }

    // Results go into raw fields as zero-padded decimal digits: four for 2 bytes, eight for 4
    // bytes.
    void rawFieldsTakeTheResultsDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("expected");
        const QStringList lastRaw = {lastRawBytes[0], lastRawBytes[1], lastRawBytes[2], lastRawBytes[3], lastRawBytes[4]};
        QTest::newRow("0 into 2 bytes") << "0" << column("UNNASSIGNED_1") << everyTrace("0000");
        // Row 3 gives 3 * 1001 = 3003, stored as "3003".
        QTest::newRow("row index into 2 bytes") << "ROWIDX * 1001" << column("UNNASSIGNED_2")
                                                << QStringList{"0000", "1001", "2002", "3003", "4004"};
        QTest::newRow("0 into 4 bytes") << "0" << column("UNNASSIGNED_3") << everyTrace("00000000");
        QTest::newRow("8 digits into 4 bytes") << "12345678" << column("UNNASSIGNED_3")
                                               << everyTrace("12345678");
        // Reading a raw field and writing the result back into it gives its original digits.
        QTest::newRow("the field's own digits") << "UNNASSIGNED_3" << column("UNNASSIGNED_3") << lastRaw;
    }

    void rawFieldsTakeTheResultsDigits()
    {
        QFETCH(QString, text);
        QFETCH(int, target);
        QFETCH(QStringList, expected);
        Tab tab(writeFixture());
        tab.openEdit(target, text);
        MessageBoxCatcher boxes;
        tab.apply->click();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
        QCOMPARE(tab.texts(target), expected);
    }

    void rowIndexIsFileOrderWhenTheTableIsSorted()
    {
        Tab tab(writeFixture());
        // Sorting descending by TR_CODE puts file row 2 (code 50) first in the view.
        tab.table->sortByColumn(column("TR_CODE"), Qt::DescendingOrder);
        QCOMPARE(tab.proxy->mapToSource(tab.proxy->index(0, 0)).row(), 2); // trace code 50 on top

        tab.openEdit(column("CDP_Y"), QStringLiteral("ROWIDX * 1000 + TR_CODE"));
        tab.apply->click();
        // ROWIDX still follows file order, not view order. Trace 2 gets 2 * 1000 + 50 = 2050
        // although it is shown first.
        QCOMPARE(tab.values(column("CDP_Y")), (QVector<int>{30, 1010, 2050, 3020, 4040}));
    }

    void hiddenColumnsLeaveTheTargetOnTheCurrentField()
    {
        Tab tab(writeFixture());
        auto* fields = tab.widget.findChild<QTreeWidget*>(QStringLiteral("traceHeadersList"));
        // Unchecking the first four fields in the tree hides their columns. The view column of
        // every later field moves four places left.
        for (int i = 0; i < 4; ++i)
            fields->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        const int target = column("CDP_X");
        const QVector<int> shiftedColumn = tab.values(target - 4);

        tab.openEdit(target, QStringLiteral("7"));
        // The current view column is target - 4, yet the write must land in the field itself. The
        // source column target - 4 must keep its values.
        QCOMPARE(tab.table->currentIndex().column(), target - 4);
        tab.apply->click();

        QCOMPARE(tab.values(target), QVector<int>(traceCount, 7));
        QCOMPARE(tab.values(target - 4), shiftedColumn);
    }

    void fileWithOneTraceReportsItsEdit()
    {
        // ROWIDX is 0 for the only trace, so the column gets 5.
        Tab tab(writeFixture(1));
        QSignalSpy completed(&tab.widget, &SEGYFileWidget::editingCompleted);
        tab.openEdit(column("CDP_X"), QStringLiteral("ROWIDX + 5"));
        tab.apply->click();
        QCOMPARE(tab.values(column("CDP_X")), QVector<int>{5});
        QCOMPARE(completed.count(), 1);
        QVERIFY(tab.widget.isModified());
    }

    void refusedEditWritesNothingAndSaysWhy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("message");

        QTest::newRow("empty") << "" << column("CDP_X") << "Empty expression";
        // The "Error: 0" text comes from the parser error. COLIDX is declared but never given a
        // value, so the edit refuses it.
        QTest::newRow("column index") << "COLIDX + 1" << column("CDP_X") << "Error: 0";
        QTest::newRow("syntax error") << "TR_NO +" << column("CDP_X") << "Error: 0";
        // Trace numbers in the message count from 1. ROWIDX 3 makes 0 / 0, so "trace 4" is named.
        QTest::newRow("not a number") << "ROWIDX == 3 ? 0 / 0 : 1" << column("CDP_X") << "trace 4";
        // ROWIDX 2 divides by zero and gives infinity, so "trace 3" is named.
        QTest::newRow("infinite") << "1 / (ROWIDX - 2)" << column("CDP_X") << "trace 3";
        // CDP_X * 1000000 gives 1e9 and 2e9 for the first two traces, which fit. Trace 3 gives
        // 3e9, beyond the largest qint32.
        QTest::newRow("beyond 32 bits") << "CDP_X * 1000000" << column("CDP_X") << "trace 3";
        // ROWIDX * 20000 gives 0, 20000, 40000, 60000 and 80000. The message is expected to name
        // trace 5 only.
        QTest::newRow("beyond a 16-bit field") << "ROWIDX * 20000" << column("TR_CODE") << "trace 5";
        // ROWIDX * 5000 gives 0, 5000 and then 10000. That needs five digits where 2 raw bytes
        // hold four, so trace 3 is named.
        QTest::newRow("more digits than 2 raw bytes hold") << "ROWIDX * 5000" << column("UNNASSIGNED_1") << "trace 3";
        // Nine digits do not fit in the eight a 4-byte raw field holds, so the very first trace
        // fails.
        QTest::newRow("more digits than 4 raw bytes hold") << "123456789" << column("UNNASSIGNED_3") << "trace 1";
        QTest::newRow("negative into raw bytes") << "-1" << column("UNNASSIGNED_2") << "trace 1";
    }

    // A refused edit shows exactly one message. Values, editingCompleted and the modified flag
    // stay as before, and Edit stays checked.
    void refusedEditWritesNothingAndSaysWhy()
    {
        QFETCH(QString, text);
        QFETCH(int, target);
        QFETCH(QString, message);

        Tab tab(writeFixture());
        const QVector<int> before = tab.values(target);
        QSignalSpy completed(&tab.widget, &SEGYFileWidget::editingCompleted);
        tab.openEdit(target, text);
        MessageBoxCatcher boxes;
        tab.apply->click();

        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(message), qPrintable(boxes.texts.first()));
        QCOMPARE(tab.values(target), before);
        QCOMPARE(completed.count(), 0);
        QVERIFY(!tab.widget.isModified());
        // Left open so that the expression can be corrected.
        QVERIFY(tab.edit->isChecked());
    }

    void failingEvaluatorWritesNothingAndSaysHowItEnded()
    {
        Tab tab(writeFixture());
        const int target = column("CDP_X");
        const QVector<int> before = tab.values(target);
        QSignalSpy completed(&tab.widget, &SEGYFileWidget::editingCompleted);
        // While this object lives, the evaluator runs a shell script that sends SIGSEGV to its own
        // shell ($$ is the shell's process id). The message must say the expression could not be
        // evaluated and name signal 11.
        const FakeEvaluator crashing(dir.filePath(QStringLiteral("crashing.sh")), QStringLiteral("kill -SEGV $$"));
        tab.openEdit(target, QStringLiteral("CDP_X + 1"));
        MessageBoxCatcher boxes;
        tab.apply->click();
        // The box comes after the evaluator process ends, so the test polls for up to 30 s rather
        // than checking right after the click.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 30000);

        QVERIFY2(boxes.texts.first().contains(QStringLiteral("could not be evaluated")), qPrintable(boxes.texts.first()));
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("signal 11")), qPrintable(boxes.texts.first()));
        QCOMPARE(tab.values(target), before);
        QCOMPARE(completed.count(), 0);
        QVERIFY(!tab.widget.isModified());
    }

    void oneApplyAppliesOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Return") << "return";
        QTest::newRow("click on Apply") << "click";
        QTest::newRow("leaving the field") << "leave";
    }

    // Return, a click on Apply and moving focus off the field each apply. Whichever comes first
    // must write once, so a later focus change must not apply again.
    void oneApplyAppliesOnce()
    {
        QFETCH(QString, how);
        Tab tab(writeFixture());
        // The window must be shown and active, or the field cannot take keyboard focus.
        tab.widget.show();
        QApplication::setActiveWindow(&tab.widget);
        QVERIFY(QTest::qWaitForWindowActive(&tab.widget));
        QSignalSpy completed(&tab.widget, &SEGYFileWidget::editingCompleted);

        tab.openEdit(column("TR_NO"), QStringLiteral("TR_NO + 1"));
        QVERIFY(tab.field->hasFocus());
        if (how == QLatin1String("return"))
            QTest::keyClick(tab.field, Qt::Key_Return);
        else if (how == QLatin1String("click"))
            QTest::mouseClick(tab.apply, Qt::LeftButton);
        else
            tab.table->setFocus(Qt::MouseFocusReason);
        // The short wait lets queued events run, so a second apply would appear in the values or
        // the signal count.
        QTest::qWait(20);

        // Once the apply is done, focus is expected back on the table.
        QCOMPARE(tab.values(column("TR_NO")), (QVector<int>{2, 3, 4, 5, 6}));
        QCOMPARE(completed.count(), 1);
        QVERIFY(tab.table->hasFocus());
    }

    void brokenExpressionShowsOneMessage()
    {
        Tab tab(writeFixture());
        tab.widget.show();
        QApplication::setActiveWindow(&tab.widget);
        QVERIFY(QTest::qWaitForWindowActive(&tab.widget));

        tab.openEdit(column("CDP_X"), QStringLiteral("CDP_X +"));
        QVERIFY(tab.field->hasFocus());
        MessageBoxCatcher boxes;
        // The message box takes focus from the field. Any second apply started by that focus
        // change would show as a second caught text.
        QTest::keyClick(tab.field, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(boxes.texts.size(), 1);
    }

    void tableShowsTheNewValuesAtOnce()
    {
        Tab tab(writeFixture());
        // The trace-header table must be visible for its viewport to be painted at all.
        tab.widget.findChild<QTabWidget*>(QStringLiteral("tabWidget_2"))->setCurrentIndex(3); // trace headers
        tab.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab.widget));
        // Another window holds the focus, so nothing but the edit itself repaints the table.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        tab.openEdit(column("CDP_X"), QStringLiteral("ROWIDX"));
        QTest::qWait(20);

        // The counter is attached only after the earlier wait, so only paints caused by the apply
        // are counted.
        PaintCounter paints(tab.table->viewport());
        tab.apply->click();
        QTest::qWait(50);
        QVERIFY(paints.count > 0);
    }

    void uncheckingEditCancelsTheEdit()
    {
        Tab tab(writeFixture());
        tab.widget.show();
        QApplication::setActiveWindow(&tab.widget);
        QVERIFY(QTest::qWaitForWindowActive(&tab.widget));

        tab.openEdit(column("TR_NO"), QStringLiteral("TR_NO + 1"));
        QVERIFY(tab.field->hasFocus());
        // Clicking the checked Edit button closes the row without applying. The values stay 1 to
        // 5, the tab stays unmodified, and the field keeps its text.
        QTest::mouseClick(tab.edit, Qt::LeftButton);
        QTest::qWait(20);

        QVERIFY(!tab.edit->isChecked());
        QCOMPARE(tab.values(column("TR_NO")), (QVector<int>{1, 2, 3, 4, 5}));
        QVERIFY(!tab.widget.isModified());
        QCOMPARE(tab.field->text(), QStringLiteral("TR_NO + 1"));
    }
};

// QTEST_MAIN builds a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestExpressionColumnEdit)
#include "tst_expressioncolumnedit.moc"
