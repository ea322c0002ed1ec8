#pragma once

// Qt
#include <QString>
#include <QtGlobal>

class QFileDevice;

#ifdef Q_OS_UNIX
struct stat;
#endif

namespace TarvelSEG {

// Which file an open handle or a path refers to, how large it is and when it was last modified, so
// that a handle reopened by path can be told apart from the one opened at load time (the file may
// have been replaced, moved away or resized in between), and a file changed by another program
// since it was last seen can be told from one left alone.
class SegyFileIdentity
{
public:
    // The identity of the file behind an open handle; invalid when it cannot be told.
    [[nodiscard]] static SegyFileIdentity of(const QFileDevice& file);
    // The identity of the file the path names now, links followed; invalid when the path names no
    // regular file.
    [[nodiscard]] static SegyFileIdentity atPath(const QString& path);

    [[nodiscard]] bool isValid() const { return m_valid; }
    // Both identities are known and name the same file, whatever its size.
    [[nodiscard]] bool sameFileAtAnySizeAs(const SegyFileIdentity& other) const;
    // Both identities are known and name the same file at the same size.
    [[nodiscard]] bool sameFileAs(const SegyFileIdentity& other) const;
    // The same file at the same size, and last modified at the same moment: nobody wrote to it in between.
    [[nodiscard]] bool sameVersionAs(const SegyFileIdentity& other) const;

private:
#ifdef Q_OS_UNIX
    [[nodiscard]] static SegyFileIdentity fromStatus(const struct stat& info);
#endif

    bool m_valid = false;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    // Where the system tells no inode, the canonical path stands for the file; empty on Unix.
    QString m_canonicalPath;
    qint64 m_size = -1;
    // As precise as the system keeps it: a write within the same millisecond still moves it.
    qint64 m_modifiedSeconds = 0;
    qint64 m_modifiedNanoseconds = 0;
};

} // namespace TarvelSEG
