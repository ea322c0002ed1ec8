/*
 * These helpers are built on Unix only. make creates a FIFO readable and writable by its owner
 * alone. isPipe uses lstat, so a symbolic link to a pipe does not count. returnsWithoutAWriter
 * runs the call on its own thread and, every ten seconds it is still running, briefly opens the
 * pipe for writing so that a call stuck opening it for reading is released.
 */
#include "namedpipes.h"

#ifdef Q_OS_UNIX

#include <QFile>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool NamedPipes::make(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool NamedPipes::isPipe(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

bool NamedPipes::returnsWithoutAWriter(const QString& path, const std::function<void()>& call)
{
    const QByteArray name = QFile::encodeName(path);
    auto done = std::async(std::launch::async, call);
    bool waited = false;
    while (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        waited = true;
        // Creates nothing, and leaves whatever it opens unchanged.
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    // get() rethrows any exception the call threw.
    done.get();
    return !waited;
}

#endif
