/*
 * Lowers the soft RLIMIT_DATA to the data size in use, read from /proc/self/status, plus an
 * allowance, never above the existing soft or hard limit; off Linux it changes nothing and returns
 * false.
 */
#include "datalimit.h"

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
        // mid(7) skips "VmData:" and simplified() collapses the padding, leaving fields such as
        // "1234" and "kB".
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
    return limit == RLIM_INFINITY ? unlimitedData : quint64(limit);
}

} // namespace

bool limitDataSize(quint64 allowance)
{
    quint64 inUse = 0;
    rlimit limit {};
    if (!dataSizeInUse(&inUse) || getrlimit(RLIMIT_DATA, &limit) != 0)
        return false;
    const quint64 cap = dataLimitFor(inUse, allowance, toBytes(limit.rlim_cur), toBytes(limit.rlim_max));
    // Only the soft limit changes; the hard limit goes back as it was read.
    limit.rlim_cur = cap == unlimitedData ? RLIM_INFINITY : rlim_t(cap);
    return setrlimit(RLIMIT_DATA, &limit) == 0;
}

#else

bool limitDataSize(quint64)
{
    return false;
}

#endif

quint64 dataLimitFor(quint64 inUse, quint64 allowance, quint64 soft, quint64 hard)
{
    // Saturates rather than wrapping: a sum past the largest quint64 asks for no cap from this
    // term.
    const quint64 wanted = inUse > unlimitedData - allowance ? unlimitedData : inUse + allowance;
    return std::min({wanted, soft, hard});
}
