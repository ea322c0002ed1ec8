#pragma once

#include <QtGlobal>

#include <memory>

class QIODevice;

namespace TarvelSEG {

// A window over a random-access device that moves forward in large blocks, so a scan that
// visits many small pieces of a file costs one large read per block instead of a seek and a
// read per piece. The end of the device is its size, lowered when a read comes short.
class SegyBlockReader
{
public:
    SegyBlockReader(QIODevice* device, qint64 blockSize);

    [[nodiscard]] bool isValid() const;
    // Bytes at offset: sets *available to how many of size bytes could be had (0 at or past the
    // end) and returns a pointer to them, valid until the next call. When the window has to move,
    // readLength bytes (at least size, at most the block size) are read from offset.
    const char* bytesAt(qint64 offset, qint64 size, qint64* available, qint64 readLength);
    [[nodiscard]] qint64 end() const;

private:
    QIODevice* m_device;
    qint64 m_blockSize;
    std::unique_ptr<char[]> m_block;
    qint64 m_blockStart = 0;
    qint64 m_blockLength = 0;
    qint64 m_end = 0;
};

} // namespace TarvelSEG
