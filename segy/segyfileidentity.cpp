#include "segyfileidentity.h"

// Qt
#include <QFileDevice>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace TarvelSEG {

SegyFileIdentity SegyFileIdentity::of(const QFileDevice& file)
{
    SegyFileIdentity identity;
#ifdef Q_OS_UNIX
    const int handle = file.handle();
    struct stat info;
    if (handle >= 0 && ::fstat(handle, &info) == 0) {
        identity.m_valid = true;
        identity.m_device = quint64(info.st_dev);
        identity.m_inode = quint64(info.st_ino);
        identity.m_size = qint64(info.st_size);
    }
#else
    // Elsewhere an open QFile cannot be renamed or deleted (no share-delete),
    // so the file at the path stays the loaded one while the reader holds it:
    // every open handle counts as the same file, and only its size tells a change.
    identity.m_valid = file.isOpen();
    identity.m_size = file.size();
#endif
    return identity;
}

bool SegyFileIdentity::sameFileAs(const SegyFileIdentity& other) const
{
    return m_valid && other.m_valid && m_device == other.m_device && m_inode == other.m_inode
           && m_size == other.m_size;
}

} // namespace TarvelSEG
