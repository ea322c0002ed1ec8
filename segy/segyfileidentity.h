#pragma once

// Qt
#include <QtGlobal>

class QFileDevice;

namespace TarvelSEG {

// Which file an open handle refers to, and how large it is, so that a handle reopened by
// path can be told apart from the one opened at load time (the file may have been
// replaced, moved away or resized in between).
class SegyFileIdentity
{
public:
    // The identity of the file behind an open handle; invalid when it cannot be told.
    [[nodiscard]] static SegyFileIdentity of(const QFileDevice& file);

    [[nodiscard]] bool isValid() const { return m_valid; }
    // Both identities are known and name the same file at the same size.
    [[nodiscard]] bool sameFileAs(const SegyFileIdentity& other) const;

private:
    bool m_valid = false;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_size = -1;
};

} // namespace TarvelSEG
