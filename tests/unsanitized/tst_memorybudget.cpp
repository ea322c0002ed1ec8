// The memory budget: the data limit it sets and puts back. Built without sanitizers: under
// AddressSanitizer an allocation past the data limit ends the program instead of failing.

#include "expression/memorybudget.h"

#include <QFile>
#include <QTest>

#include <new>

#include <sys/resource.h>

namespace {

constexpr quint64 gibibyte = quint64(1) << 30;
constexpr quint64 mebibyte = quint64(1) << 20;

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
};

QTEST_GUILESS_MAIN(TestMemoryBudget)
#include "tst_memorybudget.moc"
