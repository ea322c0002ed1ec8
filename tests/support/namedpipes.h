#pragma once

// Named pipes put where a test's file was, and calls that must not wait on them.

#include <QString>
#include <QtGlobal>

#include <functional>

#ifdef Q_OS_UNIX

class NamedPipes
{
public:
    // Makes a named pipe at path; false when something is there already or it cannot be made.
    static bool make(const QString& path);
    // True when path names a named pipe.
    [[nodiscard]] static bool isPipe(const QString& path);
    // Runs the call on another thread and waits for it. Should it wait for a writer on the pipe at
    // path after all, a writer that comes and goes every ten seconds sets it free: the test then
    // fails instead of hanging. True when the call returned without that help.
    [[nodiscard]] static bool returnsWithoutAWriter(const QString& path, const std::function<void()>& call);
};

#endif
