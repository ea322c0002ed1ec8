// The memory budget of the expression column edit: the data limit it sets and puts back, the
// expressions it refuses and those of ordinary size it lets through. Built without sanitizers:
// under AddressSanitizer an allocation past the data limit ends the program instead of failing.

#include "expression/expressioncolumnedit.h"
#include "expression/memorybudget.h"
#include "segyfieldtables.h"
#include "tracerecords.h"

#include <QFile>
#include <QTest>

#include <new>

#include <sys/resource.h>

using Status = ExpressionColumnEdit::Status;
Q_DECLARE_METATYPE(Status)

namespace {

constexpr quint64 gibibyte = quint64(1) << 30;
constexpr quint64 mebibyte = quint64(1) << 20;
constexpr int traceCount = 3;

// A "<field>: <n> kB" line of /proc/self/status in bytes; 0 when it cannot be read.
quint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).simplified().split(' ').first().toULongLong() * 1024;
    }
    return 0;
}

rlimit dataLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_DATA, &limit) != 0)
        qFatal("getrlimit failed");
    return limit;
}

// Makes VmHWM start again from the resident size now, so that it shows the peak of what follows.
bool restartPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// A function, not a constant: the field tables may not exist yet while constants are made.
int targetColumn()
{
    return TarvelSEG::segyTraceHeaderMnemonics.indexOf(QStringLiteral("CDP_X"));
}

// An eight-byte string doubled `doublings` times by as many statements, no loop among them.
QString straightLineDoublings(int doublings)
{
    QString text = QStringLiteral("var s := 'abcdefgh';");
    for (int i = 0; i < doublings; ++i)
        text += QStringLiteral(" s := s + s;");
    return text + QStringLiteral(" 1");
}

} // namespace

class TestMemoryBudget : public QObject
{
    Q_OBJECT

private slots:
    void capGrantsTheBudgetWithinTheLimitsInPlace_data()
    {
        QTest::addColumn<quint64>("inUse");
        QTest::addColumn<quint64>("soft");
        QTest::addColumn<quint64>("hard");
        QTest::addColumn<quint64>("expected");
        const quint64 none = MemoryBudget::unlimited;
        QTest::newRow("no limits: what is in use plus the budget") << 100 * mebibyte << none << none << 100 * mebibyte + gibibyte;
        QTest::newRow("a higher soft limit comes down to the cap") << 100 * mebibyte << 4 * gibibyte << none << 100 * mebibyte + gibibyte;
        QTest::newRow("a lower soft limit stays") << 100 * mebibyte << 512 * mebibyte << none << 512 * mebibyte;
        QTest::newRow("never above the hard limit") << 100 * mebibyte << 512 * mebibyte << 512 * mebibyte
                                                    << 512 * mebibyte;
        QTest::newRow("no wrap-around at the top") << none - mebibyte << none << none << none;
    }

    void capGrantsTheBudgetWithinTheLimitsInPlace()
    {
        QFETCH(quint64, inUse);
        QFETCH(quint64, soft);
        QFETCH(quint64, hard);
        QFETCH(quint64, expected);
        QCOMPARE(MemoryBudget::capFor(inUse, gibibyte, soft, hard), expected);
    }

    void budgetCapsTheDataSizeWhileItLives()
    {
        const rlimit before = dataLimit();
        {
            const quint64 inUseBefore = statusBytes("VmData");
            const MemoryBudget budget(gibibyte);
            const quint64 inUseAfter = statusBytes("VmData");
            const rlimit capped = dataLimit();
            QVERIFY(capped.rlim_cur >= inUseBefore + gibibyte && capped.rlim_cur <= inUseAfter + gibibyte);
            QCOMPARE(capped.rlim_max, before.rlim_max);
            // Reserved, never touched: without the cap this succeeds at no cost.
            char* past = new (std::nothrow) char[gibibyte + 256 * mebibyte];
            const bool refused = past == nullptr;
            delete[] past;
            QVERIFY(refused);
        }
        QCOMPARE(dataLimit().rlim_cur, before.rlim_cur);
    }

    void budgetKeepsALowerLimitInPlace()
    {
        rlimit limit = dataLimit();
        const rlim_t original = limit.rlim_cur;
        limit.rlim_cur = statusBytes("VmData") + 512 * mebibyte;
        QCOMPARE(setrlimit(RLIMIT_DATA, &limit), 0);
        {
            const MemoryBudget budget(gibibyte);
            QCOMPARE(dataLimit().rlim_cur, limit.rlim_cur);
        }
        QCOMPARE(dataLimit().rlim_cur, limit.rlim_cur);
        limit.rlim_cur = original;
        QCOMPARE(setrlimit(RLIMIT_DATA, &limit), 0);
    }

    void expressionsPastTheBudgetAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("message");
        const QString stopped = QStringLiteral("The expression needs more than 1 GiB of memory; the evaluation was stopped.\n");
        // 8 bytes doubled 30 times would be 8 GiB, and twice that while the last doubling runs.
        QTest::newRow("a string doubled in a loop")
            << "var s := 'abcdefgh'; for (var i := 0; i < 30; i += 1) { s := s + s }; 1" << Status::Stopped << stopped;
        QTest::newRow("a string doubled without a loop") << straightLineDoublings(30)
                                                         << Status::Stopped << stopped;
        // The library allocates a vector while it compiles.
        QTest::newRow("a vector of 400,000,000 elements")
            << "var v[400000000]; v[0] := ROWIDX; v[0]" << Status::NotCompiled
            << "The expression needs more than 1 GiB of memory; it was not compiled.\n";
    }

    void expressionsPastTheBudgetAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(Status, status);
        QFETCH(QString, message);
        const TraceRecords records(traceCount);
        const rlimit before = dataLimit();
        QVERIFY(restartPeak());
        const quint64 resident = statusBytes("VmRSS");

        ExpressionColumnEdit edit(text, targetColumn());
        QCOMPARE(edit.compute(records.pointers), status);

        const quint64 growth = statusBytes("VmHWM") - resident;
        qInfo("peak growth: %.2f GiB", double(growth) / gibibyte);
        QCOMPARE(edit.errorText(), message);
        QVERIFY(edit.values().isEmpty());
        QVERIFY2(growth < 2 * gibibyte, qPrintable(QString::number(growth)));
        QCOMPARE(dataLimit().rlim_cur, before.rlim_cur);

        // The program goes on: the next edit compiles and runs.
        ExpressionColumnEdit next(QStringLiteral("TR_NO * 10 + ROWIDX"), targetColumn());
        QCOMPARE(next.compute(records.pointers), Status::Computed);
        QCOMPARE(next.values(), (QVector<int>{10, 21, 32}));
    }

    void expressionsOfOrdinarySizeRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a vector of 10,000,000 elements")
            << "var v[10000000]; v[9999999] := TR_NO; v[0] + v[9999999] * 10 + ROWIDX";
        // 8 bytes doubled 23 times: 64 MiB.
        QTest::newRow("a string of 64 MiB")
            << "var s := 'abcdefgh'; for (var i := 0; i < 23; i += 1) { s := s + s }; (s[] == 67108864) * TR_NO * 10 + ROWIDX";
    }

    void expressionsOfOrdinarySizeRun()
    {
        QFETCH(QString, text);
        const TraceRecords records(traceCount);
        const rlimit before = dataLimit();
        ExpressionColumnEdit edit(text, targetColumn());
        QCOMPARE(edit.compute(records.pointers), Status::Computed);
        QCOMPARE(edit.values(), (QVector<int>{10, 21, 32}));
        QCOMPARE(dataLimit().rlim_cur, before.rlim_cur);
    }

    void limitIsBackAfterEveryOutcome_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Status>("status");
        QTest::newRow("computed") << "TR_NO" << Status::Computed;
        QTest::newRow("not compiled") << "TR_NO +" << Status::NotCompiled;
        QTest::newRow("value refused") << "1 / 0" << Status::ValueRefused;
    }

    void limitIsBackAfterEveryOutcome()
    {
        QFETCH(QString, text);
        QFETCH(Status, status);
        const TraceRecords records(traceCount);
        const rlimit before = dataLimit();
        ExpressionColumnEdit edit(text, targetColumn());
        QCOMPARE(edit.compute(records.pointers), status);
        QCOMPARE(dataLimit().rlim_cur, before.rlim_cur);
    }
};

QTEST_GUILESS_MAIN(TestMemoryBudget)
#include "tst_memorybudget.moc"
