/*
 * On Linux, reads the data size the process uses from /proc and its RLIMIT_DATA limits, lowers the
 * soft limit to that size plus the requested bytes, and restores the previous soft limit on
 * destruction if it was changed; any failure leaves the limits as they were. Elsewhere both do
 * nothing.
 */
#include "memorybudget.h"

#include <algorithm>

#ifdef Q_OS_LINUX
#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

namespace {

// The process's data size as the kernel counts it against RLIMIT_DATA: VmData of /proc/self/status.
bool dataSizeInUse(quint64* bytes)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // readAll, not atEnd: /proc files report a size of 0.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmData:"))
            continue;
        // Skips the 7-character tag: "   123 kB" simplifies to fields "123" and "kB"; a line with
        // no unit makes value(1) empty and fails.
        const QList<QByteArray> fields = line.mid(7).simplified().split(' ');
        bool ok = false;
        const quint64 kibibytes = fields.first().toULongLong(&ok);
        if (!ok || fields.value(1) != "kB")
            return false;
        *bytes = kibibytes * 1024;
        return true;
    }
    return false;
}

quint64 toBytes(rlim_t limit)
{
    return limit == RLIM_INFINITY ? MemoryBudget::unlimited : quint64(limit);
}

rlim_t toLimit(quint64 bytes)
{
    return bytes == MemoryBudget::unlimited ? RLIM_INFINITY : rlim_t(bytes);
}

} // namespace

MemoryBudget::MemoryBudget(quint64 bytes)
{
    quint64 inUse = 0;
    rlimit limit {};
    if (!dataSizeInUse(&inUse) || getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    const quint64 soft = toBytes(limit.rlim_cur);
    const quint64 cap = capFor(inUse, bytes, soft, toBytes(limit.rlim_max));
    // Nothing to change, so m_capped stays false and the destructor leaves the limit alone.
    if (cap == soft)
        return;
    limit.rlim_cur = toLimit(cap);
    if (setrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    m_previousSoft = soft;
    m_capped = true;
}

MemoryBudget::~MemoryBudget()
{
    rlimit limit {};
    if (!m_capped || getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    limit.rlim_cur = toLimit(m_previousSoft);
    setrlimit(RLIMIT_DATA, &limit);
}

#else

MemoryBudget::MemoryBudget(quint64)
{
}

MemoryBudget::~MemoryBudget() = default;

#endif

quint64 MemoryBudget::capFor(quint64 inUse, quint64 bytes, quint64 soft, quint64 hard)
{
    // Saturates instead of wrapping; with 200 MiB in use, 1 GiB asked and no limits, the cap is
    // 1.2 GiB.
    const quint64 wanted = inUse > unlimited - bytes ? unlimited : inUse + bytes;
    return std::min({wanted, soft, hard});
}
