/*
 * Builds a SEG-Y file from the writer's settings, in order: a 3200-byte text header padded with
 * EBCDIC spaces, the binary header, any extended text headers, and then for each trace a 240-byte
 * header, its extension headers and its sample bytes. Headers are filled in native order and
 * byte-reversed only when writing big-endian. Every write goes through LimitedSink, so truncateAt
 * can cut the output at any byte. fileSize and bytes reuse writeTo with a QBuffer.
 */
#include "segyfixturewriter.h"

#include "segyfieldtables.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cstring>

using namespace TarvelSEG;

namespace {

constexpr char EbcdicSpace = 0x40;

// Writes through a byte budget so any file can be cut at any byte.
class LimitedSink
{
public:
    LimitedSink(QIODevice* device, qint64 limit) : m_device(device), m_limit(limit) {}

    // A negative limit means no budget. Otherwise size is clipped to what remains. Once the budget
    // is used up, writes report success while writing nothing, so a cut file is not treated as a
    // failed one. For example, with a limit of 3300, only 100 of the 400 binary-header bytes are
    // written.
    bool write(const char* data, qint64 size)
    {
        if (m_limit >= 0)
            size = std::min(size, m_limit - m_written);
        if (size <= 0)
            return true;
        m_written += size;
        return m_device->write(data, size) == size;
    }
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    [[nodiscard]] bool full() const { return m_limit >= 0 && m_written >= m_limit; }

private:
    QIODevice* m_device;
    qint64 m_limit;
    qint64 m_written = 0;
};

} // namespace

qint64 SegyFixtureWriter::fileSize() const
{
    QBuffer counter;
    counter.open(QIODevice::WriteOnly);
    // Cheap enough for fixtures; benchmarks know their own sizes.
    writeTo(&counter);
    return counter.size();
}

QByteArray SegyFixtureWriter::bytes() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    writeTo(&buffer);
    return data;
}

bool SegyFixtureWriter::writeTo(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return writeTo(&file);
}

bool SegyFixtureWriter::writeTo(QIODevice* device) const
{
    LimitedSink sink(device, truncateAt);
    const bool bigEndian = byteOrder == BigEndian;

    QByteArray text = textHeader.left(SegyTextHeaderSize);
    text.append(SegyTextHeaderSize - text.size(), EbcdicSpace);
    bool ok = sink.write(text);

    SegyBinaryHeader binary;
    std::memset(&binary, 0, sizeof binary);
    binary.SAMP_INT = static_cast<quint16>(sampleInterval);
    // A negative binarySamples means the binary header repeats traceSamples.
    binary.SAMP_N = static_cast<quint16>(binarySamples >= 0 ? binarySamples : traceSamples);
    binary.SAMP_FRMT = static_cast<quint16>(format);
    binary.MAJ_REV_N = static_cast<quint8>(revision);
    binary.EXT_N_TXT_HDRS = static_cast<quint16>(extendedTextHeaders);
    binary.EXT_MAX_N_TXT_HDRS = static_cast<quint32>(traceExtensions);
    if (revision >= 2 || byteOrder == MiddleEndian) {
        // Stored as 01 02 03 04 big-endian, 04 03 02 01 little-endian, 03 04 01 02 middle-endian.
        binary.BYTE_ORDER_CONST = byteOrder == MiddleEndian ? 0x02010403u : 0x01020304u;
    }
    // The explicit fields are applied after the defaults, so they override them. Keys outside the
    // table's range are ignored.
    for (auto it = binaryFields.constBegin(); it != binaryFields.constEnd(); ++it) {
        if (it.key() >= 0 && it.key() < SegyBinaryHeaderFieldCount)
            writeField(&binary, segyBinaryHeaderFields[it.key()], it.value());
    }
    // The reversal comes after every field is set, so the callers and the field table always work
    // in native order.
    if (bigEndian)
        swapBinaryHeader(&binary);
    ok = ok && sink.write(reinterpret_cast<const char*>(&binary), sizeof binary);

    if (extendedTextHeaders > 0)
        ok = ok && sink.write(QByteArray(SegyTextHeaderSize * extendedTextHeaders, EbcdicSpace));

    const int width = sampleFormatBytes(format);
    const QByteArray defaultSamples(qMax(0, traceSamples) * width, '\0');
    // The loop stops at the first failed write, or as soon as the byte budget is spent.
    for (int trace = 0; trace < traceCount && ok && !sink.full(); ++trace) {
        SegyTraceHeader header;
        std::memset(&header, 0, sizeof header);
        header.TR_NO = trace + 1;
        header.TR_NO_F = trace + 1;
        header.NSAMPLES = static_cast<quint16>(traceSamples);
        header.SAMP_INT = static_cast<qint16>(sampleInterval);
        // The callback edits each header in native order before any reversal.
        if (traceHeader)
            traceHeader(trace, header);
        if (bigEndian)
            swapTraceHeader(&header);
        ok = sink.write(reinterpret_cast<const char*>(&header), sizeof header);

        for (int e = 0; e < traceExtensions && ok; ++e) {
            char extension[SegyTraceHeaderSize] = {};
            // Only the first extension header carries a count, at SegyExtensionCountOffset. By
            // default the count is traceExtensions.
            if (e == 0) {
                qint16 count = extensionCount ? extensionCount(trace) : static_cast<qint16>(traceExtensions);
                if (bigEndian)
                    swapBytes(&count, sizeof count, 1);
                std::memcpy(extension + SegyExtensionCountOffset, &count, sizeof count);
            }
            ok = sink.write(extension, sizeof extension);
        }
        // Without a sampleBytes callback, each trace gets traceSamples zeroed samples of the
        // format's width. A negative traceSamples gives none.
        ok = ok && sink.write(sampleBytes ? sampleBytes(trace) : defaultSamples);
    }
    return ok;
}
