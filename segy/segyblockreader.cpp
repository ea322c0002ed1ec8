/*
 * Keeps one buffer of up to blockSize bytes and refills it only when the requested piece is not
 * wholly inside; every call returns a pointer into that buffer. The end is read once from the
 * device size and lowered when a read comes short.
 */
#include "segyblockreader.h"

#include <QIODevice>

#include <algorithm>
#include <new>

namespace TarvelSEG {

SegyBlockReader::SegyBlockReader(QIODevice* device, qint64 blockSize)
    : m_device(device), m_blockSize(blockSize), m_block(new (std::nothrow) char[blockSize]),
      m_end(device != nullptr ? device->size() : 0)
{
}

bool SegyBlockReader::isValid() const
{
    return m_device != nullptr && m_block != nullptr;
}

qint64 SegyBlockReader::end() const
{
    return m_end;
}

const char* SegyBlockReader::bytesAt(qint64 offset, qint64 size, qint64* available, qint64 readLength)
{
    *available = 0;
    if (offset < 0 || offset >= m_end || size <= 0 || size > m_blockSize)
        return nullptr;
    const qint64 wanted = std::min(size, m_end - offset);
    if (offset < m_blockStart || offset + wanted > m_blockStart + m_blockLength) {
        m_blockStart = offset;
        m_blockLength = 0;
        // size is at most m_blockSize here, which std::clamp needs. With end 5000, offset 1000,
        // size 240, readLength 1000000 and block 65536, the clamp gives 65536 and the end limit
        // cuts it to 4000.
        const qint64 length = std::min(std::clamp(readLength, size, m_blockSize), m_end - offset);
        const qint64 got = m_device->seek(offset) ? m_device->read(m_block.get(), length) : -1;
        // A failed seek or read gives -1, kept as an empty window, so the call reports 0 bytes
        // available.
        m_blockLength = std::max<qint64>(got, 0);
        // The file is shorter than its size said (truncated meanwhile, or unreadable past here).
        if (m_blockLength < length)
            m_end = offset + m_blockLength;
    }
    *available = std::max<qint64>(0, std::min(size, m_blockStart + m_blockLength - offset));
    return *available > 0 ? m_block.get() + (offset - m_blockStart) : nullptr;
}

} // namespace TarvelSEG
