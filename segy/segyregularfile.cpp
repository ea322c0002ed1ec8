#include "segyregularfile.h"

// Qt
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace TarvelSEG {

#ifdef Q_OS_UNIX

namespace {

// Opening without blocking returns at once whatever the path names; the handle blocks again
// once it is known to be a regular file, as QFile expects.
bool isBlockingRegularFile(int handle)
{
    struct stat info;
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int flags = ::fcntl(handle, F_GETFL);
    return flags != -1 && ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

} // namespace

bool SegyRegularFile::open(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    if (file.isOpen())
        return false;
    // Never O_CREAT nor O_TRUNC: a file that vanished must not be created anew, nor emptied.
    const int access = (mode & QIODevice::WriteOnly) ? O_RDWR : O_RDONLY;
    const int handle = ::open(QFile::encodeName(path).constData(), access | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return false;
    if (isBlockingRegularFile(handle) && file.open(handle, mode, QFileDevice::AutoCloseHandle))
        return true;
    // A QFile that did take the handle closes it itself.
    if (file.isOpen())
        file.close();
    else
        ::close(handle);
    return false;
}

#else

// Elsewhere what the path names is checked by its name, before the open.
bool SegyRegularFile::open(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    file.setFileName(path);
    return QFileInfo(path).isFile() && file.open(mode | QIODevice::ExistingOnly);
}

#endif

} // namespace TarvelSEG
