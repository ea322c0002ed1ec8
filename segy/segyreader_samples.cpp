// Reading and decoding the samples of one trace on demand.

#include "segyreader.h"
#include "segysampledecoder.h"

// Qt
#include <QIODevice>

// std
#include <limits>
#include <new>

namespace TarvelSEG {

namespace {

// The number of bytes a trace can hold from its data offset to the end of the
// device; negative offsets and offsets past the end hold nothing.
qint64 bytesAfter(const QIODevice& device, qint64 dataOffset)
{
    const qint64 size = device.size();
    if (dataOffset < 0 || dataOffset > size)
        return -1;
    return size - dataOffset;
}

} // namespace

char* SEGYReader::readTraceData(int trace, int format, quint64 count)
{
    if (!openDeviceForReading())
        return nullptr;
    const quint64 width = quint64(sampleSize(format));
    qint64 headerOffset = 0;
    qint64 dataOffset = 0;
    if (!traceOffsets(trace, &headerOffset, &dataOffset))
        return nullptr;
    if (width == 0)
        return new (std::nothrow) char[0]; // nothing is stored for these codes

    // Every size is checked before anything is allocated: a count whose byte size
    // overflows, or that asks for more than the file holds, can never be read.
    const qint64 available = bytesAfter(*m_device, dataOffset);
    if (available < 0 || count > quint64(available) / width)
        return nullptr;
    const qint64 size = qint64(count * width);

    char* buffer = new (std::nothrow) char[size_t(size)];
    if (!buffer)
        return nullptr;
    if (!m_device->seek(dataOffset)) {
        delete[] buffer;
        return nullptr;
    }
    qint64 done = 0;
    while (done < size) {
        const qint64 got = m_device->read(buffer + done, size - done);
        if (got <= 0)
            break;
        done += got;
    }
    if (done != size) {
        delete[] buffer;
        return nullptr;
    }
    // IBM floating point is always decoded from the bytes as stored.
    if (m_byteOrder == BigEndian && format != SampleFormatIbmFloat32)
        swapBytes(buffer, size_t(width), size_t(count));
    return buffer;
}

float* SEGYReader::readTraceSamples(int trace, int format, quint64 count)
{
    char* raw = readTraceData(trace, format, count);
    if (!raw)
        return nullptr;
    if (count == 0) {
        delete[] raw;
        return nullptr;
    }
    // Formats without stored samples read nothing, so their count is bounded
    // here: no trace holds more samples than bytes left after its start.
    qint64 headerOffset = 0;
    qint64 dataOffset = 0;
    const bool known = traceOffsets(trace, &headerOffset, &dataOffset);
    const qint64 available = known ? bytesAfter(*m_device, dataOffset) : -1;
    if (sampleSize(format) == 0 && (available < 0 || count > quint64(available))) {
        delete[] raw;
        return nullptr;
    }
    if (count > std::numeric_limits<size_t>::max() / sizeof(float)) {
        delete[] raw;
        return nullptr;
    }

    float* samples = new (std::nothrow) float[size_t(count)]();
    if (samples)
        SegySampleDecoder::decode(raw, format, size_t(count), samples, m_minSample, m_maxSample);
    delete[] raw;
    return samples;
}

} // namespace TarvelSEG
