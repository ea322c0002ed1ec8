// The column edit's evaluation in the evaluator program: the library's own values, memory bounded
// in the evaluator and never in this process, cancelling a runaway, and evaluators that fail.

#include "expression/datalimit.h"
#include "expression/evaluatorprotocol.h"
#include "expression/expressioncolumnedit.h"
#include "expression/expressionevaluator.h"
#include "fakeevaluator.h"
#include "segyfieldtables.h"
#include "segytraceheadertablemodel.h"
#include "tracerecords.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include <unistd.h>

using Status = ExpressionColumnEdit::Status;
// Lets QTest data columns and QFETCH carry the column edit's status, as the refusal rows below do.
Q_DECLARE_METATYPE(Status)

namespace {

// 2^20 = 1,048,576 bytes; each growth check below allows 64 of these.
constexpr quint64 mebibyte = quint64(1) << 20;
// The expected values below assume three traces with TR_NO 1, 2, 3 and ROWIDX 0, 1, 2. For
// example, TR_NO * 2 gives {2, 4, 6}.
constexpr int traceCount = 3;

// A "<field>: <n> kB" line of /proc/self/status in bytes; 0 when it cannot be read.
quint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    // Takes the first line that starts with the field and its colon. "VmRSS:   12345 kB" becomes
    // "12345 kB" after simplified(), then 12345 × 1024 = 12,641,280 bytes. A field that is absent
    // or has no number gives 0.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).simplified().split(' ').first().toULongLong() * 1024;
    }
    return 0;
}

// Makes VmHWM start again from the resident size now, so that it shows the peak of what follows.
bool restartPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs is the Linux way to reset the peak resident size. This returns
    // true only when the file opened and the single byte was written.
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Processes whose parent is this one and that have not ended.
int runningChildren()
{
    const QByteArray self = QByteArray::number(qint64(getpid()));
    int count = 0;
    // Entries that are not process directories have no readable stat file and are skipped below.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its last bracket.
        const QByteArray line = stat.readAll();
        // For "1234 (a b) S 999 ...", the text after ") " splits into "S", "999", and so on. Field
        // 0 is the state and field 1 is the parent pid.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // A zombie ("Z") has ended but has not yet been reaped, so it does not count as running.
        if (fields.size() > 1 && fields.at(1) == self && fields.at(0) != "Z")
            ++count;
    }
    return count;
}

// A function, not a constant: the field tables may not exist yet while constants are made.
int targetColumn()
{
    // This is -1 if the mnemonic is missing, and the column edits below would then target no
    // field.
    return TarvelSEG::segyTraceHeaderMnemonics.indexOf(QStringLiteral("CDP_X"));
}

Status evaluated(ExpressionColumnEdit& edit)
{
    // The spy is made before start(), so a finished signal sent during start() is still caught.
    QSignalSpy finished(&edit, &ExpressionColumnEdit::finished);
    edit.start();
    // A missing or repeated finished signal ends the whole test program, since no later check
    // would mean anything.
    if (!finished.wait(300000))
        qFatal("the column edit did not finish");
    if (finished.count() != 1)
        qFatal("finished %d times", finished.count());
    return edit.status();
}

// What the expression library gives in this process for each trace, made storable as the column
// edit makes it; empty when a trace's result is not storable.
QVector<int> libraryValues(const QString& text, const TraceRecords& records)
{
    // This is an in-process reference for the evaluator program's output. Only the variables the
    // expression uses are set, and they are set again for each row.
    ExpressionEvaluator evaluator;
    evaluator.setExpression(text, TarvelSEG::segyTraceHeaderTrMnemonics);
    QVector<int> values(records.pointers.size());
    for (int row = 0; row < records.pointers.size(); ++row) {
        for (const int column : evaluator.usedVariables())
            evaluator.setValue(column, SegyTraceHeaderTableModel::fieldValue(records.pointers.at(row), column,
                                                                             Qt::DisplayRole).toDouble());
        evaluator.setRowIndex(row);
        // Each result goes through the column edit's own conversion into values[row]. One result
        // that cannot be stored gives an empty vector, and the caller's isEmpty check then fails.
        if (!ExpressionColumnEdit::storableValue(evaluator.evaluate({}), targetColumn(), &values[row]))
            return {};
    }
    return values;
}

// An eight-byte string doubled `doublings` times by as many statements, no loop among them.
QString straightLineDoublings(int doublings)
{
    // For two doublings the text is "var s := 'abcdefgh'; s := s + s; s := s + s; 1", leaving a
    // 32-byte string. The trailing 1 is the result, so only the memory matters.
    QString text = QStringLiteral("var s := 'abcdefgh';");
    for (int i = 0; i < doublings; ++i)
        text += QStringLiteral(" s := s + s;");
    return text + QStringLiteral(" 1");
}

} // namespace

class TestEvaluatorProgram : public QObject
{
    Q_OBJECT

private:
    // Holds the fake evaluator scripts. It is removed with the test object.
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Every test below starts the evaluator program, so a missing one fails here and reports
        // its path.
        QVERIFY2(QFile::exists(ExpressionColumnEdit::evaluatorProgram()), qPrintable(ExpressionColumnEdit::evaluatorProgram()));
    }

    void dataLimitGrantsTheAllowanceWithinTheLimitsInPlace_data()
    {
        QTest::addColumn<quint64>("inUse");
        QTest::addColumn<quint64>("soft");
        QTest::addColumn<quint64>("hard");
        QTest::addColumn<quint64>("expected");
        constexpr quint64 gibibyte = quint64(1) << 30;
        // The rows imply a 1 GiB allowance: the expected value is the smaller of in-use plus
        // allowance, the soft limit and the hard limit.
        const quint64 none = unlimitedData;
        QTest::newRow("no limits: what is in use plus the allowance") << 100 * mebibyte << none << none
                                                                     << 100 * mebibyte + gibibyte;
        QTest::newRow("a higher soft limit comes down") << 100 * mebibyte << 4 * gibibyte << none << 100 * mebibyte + gibibyte;
        QTest::newRow("a user's lower soft limit stays") << 100 * mebibyte << 512 * mebibyte << none << 512 * mebibyte;
        QTest::newRow("never above the hard limit") << 100 * mebibyte << none << 512 * mebibyte << 512 * mebibyte;
        // 1 MiB below the top plus the allowance would wrap past the largest quint64, so the
        // result must stay at the top instead.
        QTest::newRow("no wrap-around at the top") << none - mebibyte << none << none << none;
    }

    void dataLimitGrantsTheAllowanceWithinTheLimitsInPlace()
    {
        QFETCH(quint64, inUse);
        QFETCH(quint64, soft);
        QFETCH(quint64, hard);
        QFETCH(quint64, expected);
        // Each row's inputs go through dataLimitFor together with the allowance the evaluator
        // uses, and the result must equal the row's expected limit.
        QCOMPARE(dataLimitFor(inUse, ExpressionEvaluator::memoryAllowance, soft, hard), expected);
    }

    void loopFormsGiveTheLibrarysOwnValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("while ended by a null condition")
            << "var v[3]; var i := 0; while (v[] == 3 ? null : 1) { i += 1; if (i > 3) break; }; i";
        QTest::newRow("for ended by a null condition")
            << "var v[3]; var i := 0; for (var k := 0; v[] == 3 ? null : 1; k += 1) { i += 1; if (i > 3) break; }; i";
        QTest::newRow("repeat as a value") << "var v[3]; (repeat 5 until (v[] > 1)) + ROWIDX";
        // The body's value is thrown away and i never changes, so the loop runs until the
        // library's own handling ends it. The 7 after it is the result.
        QTest::newRow("a loop whose body changes nothing") << "var i := 0; while (i < 3) { i + 1 }; 7";
        QTest::newRow("while (null)") << "var i := 0; while (null) { i += 1; if (i > 3) break; }; i + ROWIDX";
        QTest::newRow("repeat ended by a quoted until") << "var j := 0; repeat j += 1; 'until' (j >= 10); j + ROWIDX";
        QTest::newRow("nested repeats ended by quoted untils")
            << "var k := 0; repeat var j := 0; repeat j += 1; 'until' (j >= 3); k += j; 'until' (k >= 9); k * TR_NO";
        QTest::newRow("nested loops")
            << "var s := 0; for (var i := 0; i < 4; i += 1) { var j := 0; while (j < i) { s += 1; j += 1; }; }; s + TR_NO";
        // That is 33,333,333 iterations with integer division as the library does it. This checks
        // that long but finite loops are not cut short.
        QTest::newRow("a hundred million iterations")
            << "var s := 0; for (var i := 0; i < 100000000 / 3; i += 1) { s += 1 }; s + ROWIDX";
        // 3,600 copies of an eight-character statement give 28,800 characters before the final
        // ROWIDX.
        QTest::newRow("3,600 quoted untils") << QString("'until';").repeated(3600) + "ROWIDX";
    }

    void loopFormsGiveTheLibrarysOwnValues()
    {
        QFETCH(QString, text);
        const TraceRecords records(traceCount);
        const QVector<int> expected = libraryValues(text, records);
        // An empty reference means a result could not be stored, and the comparison would then
        // prove nothing.
        QVERIFY(!expected.isEmpty());
        ExpressionColumnEdit edit(text, targetColumn(), records.pointers);
        QCOMPARE(evaluated(edit), Status::Computed);
        QCOMPARE(edit.values(), expected);
        // tracesDone must reach all three traces, not just match the values.
        QCOMPARE(edit.tracesDone(), traceCount);
    }

    void expressionsPastTheLimitAreRefusedAndThisProcessStaysSmall_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("message");
        // The message of a refusal made at run time. The compile-time refusal in the first row has
        // its own message.
        const QString stopped = QStringLiteral("The expression needs more than 1 GiB of memory; the evaluation was stopped.\n");
        // The library allocates a vector while it compiles: 1.6 GB.
        QTest::newRow("a vector of 200,000,000 elements")
            << "var v[200000000]; ROWIDX + v[0]" << Status::NotCompiled
            << "The expression needs more than 1 GiB of memory; it was not compiled.\n";
        // 8 bytes doubled 30 times would be 8 GiB.
        QTest::newRow("a string doubled in a loop")
            << "var s := 'abcdefgh'; for (var i := 0; i < 30; i += 1) { s := s + s }; 1" << Status::Stopped << stopped;
        // This is 8 × 2^30 = 8 GiB built by thirty plain statements. It must be stopped just as
        // the looping form is.
        QTest::newRow("a string doubled without a loop") << straightLineDoublings(30) << Status::Stopped << stopped;
    }

    void expressionsPastTheLimitAreRefusedAndThisProcessStaysSmall()
    {
        QFETCH(QString, text);
        QFETCH(Status, status);
        QFETCH(QString, message);
        const TraceRecords records(traceCount);
        // The peak is reset just before the resident size is read, so VmHWM minus VmRSS is this
        // process's growth during the edit alone.
        QVERIFY(restartPeak());
        const quint64 resident = statusBytes("VmRSS");

        ExpressionColumnEdit edit(text, targetColumn(), records.pointers);
        QCOMPARE(evaluated(edit), status);

        const quint64 growth = statusBytes("VmHWM") - resident;
        QCOMPARE(edit.errorText(), message);
        QVERIFY(edit.values().isEmpty());
        // Only a refusal during evaluation names a trace, and here it is the first one, index 0.
        if (status == Status::Stopped)
            QCOMPARE(edit.refusedTrace(), 0);
        // The expressions try to use gigabytes, so growth under 64 MiB shows the attempt happened
        // in the evaluator and not in this process.
        QVERIFY2(growth < 64 * mebibyte, qPrintable(QString::number(growth)));
    }

    void expressionsOfOrdinarySizeRun_data()
    {
        QTest::addColumn<QString>("text");
        // v[0] is 0 and the last element is TR_NO, so each value is TR_NO × 10 + ROWIDX: trace 1
        // at row 0 gives 10, trace 2 at row 1 gives 21, and trace 3 at row 2 gives 32.
        QTest::newRow("a vector of 10,000,000 elements")
            << "var v[10000000]; v[9999999] := TR_NO; v[0] + v[9999999] * 10 + ROWIDX";
        // Going by the 1.6 GB noted for 200,000,000 elements, this is about 800 MB, still under
        // the allowance.
        QTest::newRow("a vector of 100,000,000 elements")
            << "var v[100000000]; v[99999999] := TR_NO; v[0] + v[99999999] * 10 + ROWIDX";
        // 8 bytes doubled 23 times: 64 MiB.
        QTest::newRow("a string of 64 MiB")
            << "var s := 'abcdefgh'; for (var i := 0; i < 23; i += 1) { s := s + s }; (s[] == 67108864) * TR_NO * 10 + ROWIDX";
    }

    void expressionsOfOrdinarySizeRun()
    {
        QFETCH(QString, text);
        const TraceRecords records(traceCount);
        QVERIFY(restartPeak());
        const quint64 resident = statusBytes("VmRSS");
        ExpressionColumnEdit edit(text, targetColumn(), records.pointers);
        QCOMPARE(evaluated(edit), Status::Computed);
        // The string row gives the same values because s[] == 67108864 is 1 when the doubling
        // reached 64 MiB.
        QCOMPARE(edit.values(), (QVector<int>{10, 21, 32}));
        const quint64 growth = statusBytes("VmHWM") - resident;
        QVERIFY2(growth < 64 * mebibyte, qPrintable(QString::number(growth)));
    }

    void anotherThreadAllocatesWhileAnEvaluationNearTheLimitRuns()
    {
        const TraceRecords records(traceCount);
        // 960 MB in the evaluator, and a loop that keeps it busy for a while.
        ExpressionColumnEdit edit(
            QStringLiteral("var v[120000000]; var s := 0; for (var i := 0; i < 20000000; i += 1) { s += 1 }; v[0] + s + ROWIDX"),
            targetColumn(), records.pointers);
        QSignalSpy finished(&edit, &ExpressionColumnEdit::finished);
        edit.start();
        // Time for the evaluator to make its vector.
        QTest::qWait(300);

        // 536,870,912 bytes allocated in this process while the evaluator holds its 960 MB.
        constexpr size_t bytes = 512 * mebibyte;
        bool allocated = false;
        std::thread other([&allocated]() {
            // std::nothrow turns a failed allocation into a null pointer instead of an exception
            // escaping the thread.
            std::unique_ptr<char[]> block(new (std::nothrow) char[bytes]);
            if (block) {
                // Writing every byte makes the pages resident, so the allocation is really used
                // and not only reserved.
                std::memset(block.get(), 1, bytes);
                allocated = block[bytes - 1] == 1;
            }
        });
        other.join();
        QVERIFY(allocated);

        // The evaluation may already have finished during the allocation, and waiting then would
        // time out.
        if (finished.count() == 0)
            QVERIFY(finished.wait(300000));
        QCOMPARE(edit.status(), Status::Computed);
        // v[0] is 0 and s counts to 20,000,000, so each value is 20,000,000 + ROWIDX.
        QCOMPARE(edit.values(), (QVector<int>{20000000, 20000001, 20000002}));
    }

    void cancelEndsARunawayEvaluationAtOnce()
    {
        const TraceRecords records(traceCount);
        ExpressionColumnEdit edit(QStringLiteral("var i := 0; while (i >= 0) { i += 1 }; i"), targetColumn(),
                                  records.pointers);
        QSignalSpy finished(&edit, &ExpressionColumnEdit::finished);
        edit.start();
        // One running child means the evaluator has started; the wait below lets it get into its
        // endless loop.
        QTRY_VERIFY_WITH_TIMEOUT(runningChildren() == 1, 30000);
        QTest::qWait(300);
        QCOMPARE(edit.status(), Status::Running);
        QCOMPARE(finished.count(), 0);

        edit.cancel();
        // Cancel takes effect before it returns: the status changes and the child is already gone
        // by the next line.
        QCOMPARE(edit.status(), Status::Cancelled);
        QCOMPARE(runningChildren(), 0);
        // finished still arrives afterwards, exactly once. The 50 ms pause gives a second emission
        // time to show up.
        QVERIFY(finished.wait(10000));
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QVERIFY(edit.values().isEmpty());
        // Once finished, cancel does nothing.
        edit.cancel();
        QCOMPARE(edit.status(), Status::Cancelled);
    }

    void destroyingARunningEditEndsTheEvaluator()
    {
        const TraceRecords records(traceCount);
        {
            ExpressionColumnEdit edit(QStringLiteral("var i := 0; while (i >= 0) { i += 1 }; i"), targetColumn(),
                                      records.pointers);
            edit.start();
            QTRY_VERIFY_WITH_TIMEOUT(runningChildren() == 1, 30000);
        }
        // Leaving the block destroys the edit, and its destructor must leave no evaluator running.
        QCOMPARE(runningChildren(), 0);
    }

    void evaluatorThatFailsWritesNothingAndSaysHowItEnded_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        const QString fieldsNone = FakeEvaluator::frameHeader(1, 0);
        const QString end = FakeEvaluator::frameHeader(5, 0);
        const QString one = FakeEvaluator::one();
        // $$ is the shell's own pid, so each kill sends the signal to the fake evaluator itself.
        QTest::newRow("crash") << "kill -SEGV $$" << "crashed with signal 11";
        QTest::newRow("killed") << "kill -KILL $$" << "was killed (signal 9)";
        QTest::newRow("exit code") << "exit 3" << "exited with code 3";
        QTest::newRow("garbage") << "echo 'this is not what the program asked for'" << "malformed or short output";
        QTest::newRow("too few results, then the end")
            << "printf '" + fieldsNone + FakeEvaluator::frameHeader(3, 16) + one + one + end + "'" << "malformed or short output";
        QTest::newRow("too few results, then exit")
            << "printf '" + fieldsNone + FakeEvaluator::frameHeader(3, 16) + one + one + "'" << "malformed or short output";
        QTest::newRow("bytes after the end")
            << "printf '" + fieldsNone + FakeEvaluator::frameHeader(3, 24) + one + one + one + end + "x'" << "malformed or short output";
        QTest::newRow("a results frame of absurd size")
            << "printf '" + fieldsNone + FakeEvaluator::frameHeader(3, 0x7ffffff8) + "'; exec sleep 30" << "malformed or short output";
        QTest::newRow("an error text of absurd size")
            << "printf '" + FakeEvaluator::frameHeader(2, 0x10000000) + "'; exec sleep 30" << "malformed or short output";
        QTest::newRow("a field that does not exist")
            << "printf '" + FakeEvaluator::frameHeader(1, 4) + "\\377\\000\\000\\000'; exec sleep 30" << "malformed or short output";
        QTest::newRow("the end before the fields") << "printf '" + end + "'" << "malformed or short output";
        // Refused at its header, not after waiting for a payload that never comes.
        QTest::newRow("a request, which only the program sends")
            << "printf '" + FakeEvaluator::frameHeader(int(EvaluatorProtocol::FrameType::Request), 1 << 20) + "'; exec sleep 30"
            << "malformed or short output";
    }

    void evaluatorThatFailsWritesNothingAndSaysHowItEnded()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        // The script is named after the data tag with dashes for spaces, for example
        // "too-few-results,-then-exit.sh".
        const FakeEvaluator fake(dir.filePath(QStringLiteral("%1.sh").arg(QTest::currentDataTag()).replace(' ', '-')), script);
        const TraceRecords records(traceCount);
        QElapsedTimer timer;
        timer.start();
        ExpressionColumnEdit edit(QStringLiteral("TR_NO"), targetColumn(), records.pointers);
        QCOMPARE(evaluated(edit), Status::EvaluatorFailed);
        QVERIFY2(edit.errorText().contains(message), qPrintable(edit.errorText()));
        QVERIFY(edit.values().isEmpty());
        // Malformed output ends the evaluator at once, without waiting for it to exit.
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
        // No failure mode may leave the fake running or unreaped.
        QCOMPARE(runningChildren(), 0);
    }

    void evaluatorRefusesAtItsHeaderAFrameOnlyItSends_data()
    {
        using EvaluatorProtocol::FrameType;
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("payloadBytes");
        QTest::newRow("fields") << int(FrameType::Fields) << 4;
        QTest::newRow("not compiled") << int(FrameType::NotCompiled) << 100;
        QTest::newRow("results") << int(FrameType::Results) << 8 * 1024;
        QTest::newRow("stopped") << int(FrameType::Stopped) << 100;
        QTest::newRow("end") << int(FrameType::End) << 0;
    }

    void evaluatorRefusesAtItsHeaderAFrameOnlyItSends()
    {
        QFETCH(int, type);
        QFETCH(int, payloadBytes);
        QProcess evaluator;
        evaluator.start(ExpressionColumnEdit::evaluatorProgram(), QStringList());
        QVERIFY(evaluator.waitForStarted());
        // A frame header is two quint32 values in this process's byte order, the type and then the
        // payload size. No payload follows.
        const quint32 header[2] = {quint32(type), quint32(payloadBytes)};
        evaluator.write(reinterpret_cast<const char*>(header), sizeof header);
        // Its input stays open: only a refusal at the header ends it.
        QVERIFY(evaluator.waitForFinished(20000));
        QCOMPARE(evaluator.exitStatus(), QProcess::NormalExit);
        // Exit code 2 is the evaluator's answer to malformed input.
        QCOMPARE(evaluator.exitCode(), 2); // malformed input
    }

    void wellFormedOutputOfAFakeIsTaken()
    {
        // The framing the failing fakes above break.
        const QString one = FakeEvaluator::one();
        // Three results split across two frames, 16 bytes and then 8, must be joined into one
        // value per trace.
        const FakeEvaluator fake(dir.filePath(QStringLiteral("well-formed.sh")),
                                 "printf '" + FakeEvaluator::frameHeader(1, 0) + FakeEvaluator::frameHeader(3, 16) + one + one
                                     + FakeEvaluator::frameHeader(3, 8) + one + FakeEvaluator::frameHeader(5, 0) + "'");
        const TraceRecords records(traceCount);
        ExpressionColumnEdit edit(QStringLiteral("TR_NO"), targetColumn(), records.pointers);
        QCOMPARE(evaluated(edit), Status::Computed);
        QCOMPARE(edit.values(), (QVector<int>{1, 1, 1}));
    }

    void installedProgramFindsItsEvaluatorWithNoVariableSet()
    {
        const QTemporaryDir prefix;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        // Installs the build into a temporary prefix with CMake, so the lookup below sees an
        // installed layout rather than the build tree.
        install.start(QStringLiteral(ORLITH_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(ORLITH_BINARY_DIR), QStringLiteral("--prefix"), prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAll().constData());

        const QString programFolder = QDir(prefix.path()).filePath(QStringLiteral("bin"));
        QVERIFY(QFileInfo(QDir(programFolder).filePath(QStringLiteral("orlith"))).isExecutable());
        // The lookup is given only the installed program's folder and must find an evaluator
        // inside the prefix.
        const QString found = ExpressionColumnEdit::evaluatorProgramFor(programFolder);
        QVERIFY2(found.startsWith(prefix.path() + QLatin1Char('/')), qPrintable(found));
        QVERIFY2(QFileInfo(found).isExecutable(), qPrintable(found));

        // What the installed program would run evaluates.
        const EvaluatorOverride installed(found);
        const TraceRecords records(traceCount);
        ExpressionColumnEdit edit(QStringLiteral("TR_NO * 2"), targetColumn(), records.pointers);
        QCOMPARE(evaluated(edit), Status::Computed);
        QCOMPARE(edit.values(), (QVector<int>{2, 4, 6}));
    }

    void missingEvaluatorNamesThePathLookedFor()
    {
        const QString path = dir.filePath(QStringLiteral("no-such-evaluator"));
        const EvaluatorOverride missing(path);
        QCOMPARE(ExpressionColumnEdit::evaluatorProgram(), path);
        const TraceRecords records(traceCount);
        ExpressionColumnEdit edit(QStringLiteral("TR_NO"), targetColumn(), records.pointers);
        QCOMPARE(evaluated(edit), Status::EvaluatorFailed);
        // The error must name the path that was looked for, so a user can see where the evaluator
        // was expected.
        QVERIFY2(edit.errorText().contains(path), qPrintable(edit.errorText()));
        QVERIFY(edit.values().isEmpty());
    }

    void resultsArriveAsTheEvaluatorGoes()
    {
        // With 200,000 traces the run is long enough to report progress more than once.
        const TraceRecords records(200000);
        ExpressionColumnEdit edit(QStringLiteral("var s := 0; for (var i := 0; i < 20; i += 1) { s += TR_NO }; s"),
                                  targetColumn(), records.pointers);
        QSignalSpy progressed(&edit, &ExpressionColumnEdit::progressed);
        QCOMPARE(evaluated(edit), Status::Computed);
        QVERIFY(progressed.count() > 1);
        int previous = 0;
        for (const QList<QVariant>& signal : progressed) {
            // Progress counts must rise strictly, and the last one must equal the trace count.
            QVERIFY(signal.at(0).toInt() > previous);
            previous = signal.at(0).toInt();
        }
        QCOMPARE(previous, records.pointers.size());
        // s adds TR_NO twenty times, so the last trace gives 20 × 200,000 = 4,000,000.
        QCOMPARE(edit.values().last(), 20 * records.pointers.size());
    }
};

// These tests need no widgets, so they run with a core application only.
QTEST_GUILESS_MAIN(TestEvaluatorProgram)
#include "tst_evaluatorprogram.moc"
