#pragma once

// Small helpers shared by the benchmark programs.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace bench {

[[nodiscard]] inline double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The middle value (the upper one of an even count); 0 for none.
[[nodiscard]] inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The system's 1-minute load average, to print beside figures taken on a shared machine; -1 when unknown.
[[nodiscard]] inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    bool ok = false;
    const double load = file.readLine().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1.0;
}

// The benchmarks need no screen; an explicit QT_QPA_PLATFORM still wins.
inline void preferOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The evaluator program of this build, unless ORLITH_EVALUATOR names another.
inline void useBuiltEvaluator()
{
#ifdef ORLITH_EVALUATOR_PATH
    if (qEnvironmentVariableIsEmpty("ORLITH_EVALUATOR"))
        qputenv("ORLITH_EVALUATOR", ORLITH_EVALUATOR_PATH);
#endif
}

} // namespace bench
