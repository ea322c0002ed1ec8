#pragma once

// Small helpers shared by the benchmark programs.

#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>

namespace bench {

[[nodiscard]] inline double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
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
