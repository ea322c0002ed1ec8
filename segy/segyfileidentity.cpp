/*
 * Records which file a handle or path refers to, with its size and modification time, so later
 * checks can tell a replaced, resized or rewritten file from the one loaded. On Unix the file is
 * named by device and inode from fstat or stat, with nanosecond times. Elsewhere it is named by
 * canonical path, with Qt's millisecond times. Each platform leaves the other's keys at their
 * defaults, which compare equal, so the comparisons need no platform branch. The three comparisons
 * nest: same file, then also same size, then also same modification time.
 */
#include "segyfileidentity.h"

// Qt
#include <QDateTime>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace TarvelSEG {

#ifdef Q_OS_UNIX

// Shared by of() and atPath(), so both take the same fields from a stat result; Darwin keeps the
// modification time in st_mtimespec, other Unix systems in st_mtim.
SegyFileIdentity SegyFileIdentity::fromStatus(const struct stat& info)
{
#ifdef Q_OS_DARWIN
    const struct timespec& modified = info.st_mtimespec;
#else
    const struct timespec& modified = info.st_mtim;
#endif
    SegyFileIdentity identity;
    identity.m_valid = true;
    identity.m_device = quint64(info.st_dev);
    identity.m_inode = quint64(info.st_ino);
    identity.m_size = qint64(info.st_size);
    identity.m_modifiedSeconds = qint64(modified.tv_sec);
    identity.m_modifiedNanoseconds = qint64(modified.tv_nsec);
    return identity;
}

SegyFileIdentity SegyFileIdentity::of(const QFileDevice& file)
{
    const int handle = file.handle();
    struct stat info;
    // fstat asks about the open handle itself, so a file renamed or replaced at the path after
    // opening still gives the opened file's identity.
    if (handle < 0 || ::fstat(handle, &info) != 0)
        return SegyFileIdentity();
    return fromStatus(info);
}

SegyFileIdentity SegyFileIdentity::atPath(const QString& path)
{
    struct stat info;
    // stat follows symbolic links, and S_ISREG turns away directories and devices, which leave the
    // identity invalid.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return SegyFileIdentity();
    return fromStatus(info);
}

#else

namespace {

void splitMilliseconds(const QDateTime& time, qint64* seconds, qint64* nanoseconds)
{
    // For example 1500 ms becomes 1 s and 500000000 ns, the same split the Unix timespec uses.
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    *seconds = milliseconds / 1000;
    *nanoseconds = (milliseconds % 1000) * 1000000;
}

} // namespace

// Elsewhere an open QFile cannot be renamed or deleted (no share-delete), so the file at the path
// stays the loaded one while the reader holds it: its canonical path names it, and only its size
// and time tell a change.
SegyFileIdentity SegyFileIdentity::of(const QFileDevice& file)
{
    SegyFileIdentity identity;
    if (!file.isOpen())
        return identity;
    identity.m_valid = true;
    identity.m_canonicalPath = QFileInfo(file.fileName()).canonicalFilePath();
    identity.m_size = file.size();
    splitMilliseconds(file.fileTime(QFileDevice::FileModificationTime), &identity.m_modifiedSeconds,
                      &identity.m_modifiedNanoseconds);
    return identity;
}

SegyFileIdentity SegyFileIdentity::atPath(const QString& path)
{
    SegyFileIdentity identity;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return identity;
    identity.m_valid = true;
    identity.m_canonicalPath = info.canonicalFilePath();
    identity.m_size = info.size();
    splitMilliseconds(info.lastModified(), &identity.m_modifiedSeconds, &identity.m_modifiedNanoseconds);
    return identity;
}

#endif

bool SegyFileIdentity::sameFileAtAnySizeAs(const SegyFileIdentity& other) const
{
    // Invalid identities never match, not even two invalid ones.
    return m_valid && other.m_valid && m_device == other.m_device && m_inode == other.m_inode
           && m_canonicalPath == other.m_canonicalPath;
}

bool SegyFileIdentity::sameFileAs(const SegyFileIdentity& other) const
{
    return sameFileAtAnySizeAs(other) && m_size == other.m_size;
}

bool SegyFileIdentity::sameVersionAs(const SegyFileIdentity& other) const
{
    return sameFileAs(other) && m_modifiedSeconds == other.m_modifiedSeconds
           && m_modifiedNanoseconds == other.m_modifiedNanoseconds;
}

} // namespace TarvelSEG
