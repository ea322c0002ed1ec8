// The trace-header scan: one sequential pass over the file in large blocks.

#include "segyblockreader.h"
#include "segyreader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace TarvelSEG {

namespace {

constexpr int RecordsPerBlock = 8192;
constexpr qint64 ScanBlockSize = qint64(4) << 20;
// The most traces one pointer list can index.
constexpr qint64 MaxTraces = (qint64(1) << 28) - 64;
// Traces this long or longer are cheaper to visit with one small read each than to read through.
constexpr qint64 LongTraceStride = qint64(64) << 10;

// Records live in zero-filled blocks; a failed allocation ends the scan like a short read.
template <typename Record>
Record* recordSlot(std::vector<std::unique_ptr<Record[]>>& blocks, int used)
{
    const std::size_t block = static_cast<std::size_t>(used / RecordsPerBlock);
    if (block == blocks.size()) {
        std::unique_ptr<Record[]> fresh(new (std::nothrow) Record[RecordsPerBlock]());
        if (!fresh)
            return nullptr;
        try {
            blocks.push_back(std::move(fresh));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return &blocks[block][used % RecordsPerBlock];
}

// Whole percent of the file. Under 2 GiB it is computed as it always was (32-bit position,
// single-precision quotient); beyond, the true percentage in integers, since a floating-point
// quotient can fall just short of 100 at the very end.
int progressPercent(qint64 position, qint64 fileSize)
{
    constexpr qint64 int32Max = std::numeric_limits<qint32>::max();
    if (fileSize <= int32Max && position >= 0 && position <= int32Max) {
        const float quotient = static_cast<float>(static_cast<qint32>(position))
            / static_cast<float>(static_cast<qint32>(fileSize));
        return static_cast<int>(static_cast<double>(quotient) * 100.0);
    }
    return static_cast<int>(std::max<qint64>(position, 0) * 100 / fileSize);
}

} // namespace

void SEGYReader::loadHeaders(int* status)
{
    emit loadHeadersStarted();
    emit loadHeadersProgress(0);
    releaseTraces();

    int lastProgress = 0;
    auto reportProgress = [this, &lastProgress](qint64 position) {
        if (m_fileSize == 0)
            return;
        const int percent = progressPercent(position, m_fileSize);
        if (percent != lastProgress) {
            lastProgress = percent;
            emit loadHeadersProgress(percent);
        }
    };

    // Grows the lists by doubling; running out of memory (or of list size) ends the scan.
    auto grow = [](auto& list) {
        if (list.size() < list.capacity())
            return true;
        const qint64 wanted = std::max<qint64>(1024, qint64(list.capacity()) * 2);
        try {
            list.reserve(int(std::min<qint64>(wanted, MaxTraces)));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return list.size() < list.capacity();
    };
    auto keepTrace = [&](SegyTraceHeader* record, SegyTraceHeaderExtension* extension, qint64 headerOffset,
                         qint64 dataOffset) {
        if (!grow(m_traceHeaders) || (extension != nullptr && !grow(m_traceHeaderExtensions)))
            return false;
        try {
            m_traceHeaderOffsets.reserve(std::size_t(m_traceHeaders.capacity()));
            m_traceDataOffsets.reserve(std::size_t(m_traceHeaders.capacity()));
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_traceHeaders.append(record);
        m_traceHeaderOffsets.push_back(headerOffset);
        m_traceDataOffsets.push_back(dataOffset);
        if (extension != nullptr)
            m_traceHeaderExtensions.append(extension);
        return true;
    };

    auto scan = [&]() -> int {
        if (m_device == nullptr || !m_device->isOpen() || !m_binaryHeader)
            return StatusUnusable;
        const SegyBinaryHeader binary = *m_binaryHeader;
        const int revision = binary.MAJ_REV_N;
        // Extended textual headers arrived with revision 1, additional trace headers with revision 2.
        const int extendedTextHeaders = (revision == 1 || revision == 2) ? static_cast<qint16>(binary.EXT_N_TXT_HDRS) : 0;
        const quint32 additionalHeaders = revision == 2 ? binary.EXT_MAX_N_TXT_HDRS : 0;
        if (extendedTextHeaders < 0)
            return StatusUnusable;
        const qint64 bytesPerSample = sampleSize(static_cast<qint16>(binary.SAMP_FRMT));
        const bool bigEndian = m_byteOrder == BigEndian;

        SegyBlockReader blocks(m_device, ScanBlockSize);
        if (!blocks.isValid())
            return StatusUnusable;
        qint64 position = SegyFirstTraceOffset + qint64(SegyTextHeaderSize) * extendedTextHeaders;
        qint64 readLength = ScanBlockSize;
        for (;;) {
            reportProgress(position);
            const qint64 headerOffset = position;
            qint64 available = 0;
            const char* bytes = blocks.bytesAt(headerOffset, SegyTraceHeaderSize, &available, readLength);
            // A trace is kept only when its header ends before the end of the file.
            if (available < SegyTraceHeaderSize || headerOffset + SegyTraceHeaderSize >= blocks.end())
                return StatusOk;
            SegyTraceHeader* record = recordSlot(m_traceHeaderBlocks, m_traceHeaders.size());
            if (record == nullptr)
                return StatusUnusable;
            std::memcpy(record, bytes, SegyTraceHeaderSize);
            if (bigEndian)
                swapTraceHeader(record);

            qint64 dataOffset = headerOffset + SegyTraceHeaderSize;
            const qint64 sampleBytes = qint64(traceSampleCount(binary, *record)) * bytesPerSample;
            if (sampleBytes == 0)
                return StatusNoSampleBytes;

            SegyTraceHeaderExtension* extension = nullptr;
            bool lastTrace = false;
            if (additionalHeaders != 0) {
                extension = recordSlot(m_extensionBlocks, m_traceHeaderExtensions.size());
                if (extension == nullptr)
                    return StatusUnusable;
                std::memset(extension, 0, sizeof *extension);
                const char* extensionBytes = blocks.bytesAt(dataOffset, SegyTraceHeaderSize, &available, readLength);
                if (extensionBytes != nullptr)
                    std::memcpy(extension->bytes, extensionBytes, available);
                qint16 count = 0;
                std::memcpy(&count, extension->bytes + SegyExtensionCountOffset, sizeof count);
                if (bigEndian)
                    swapBytes(&count, sizeof count, 1);
                // The count includes the extension itself, so 0 (which writers store for one
                // extension) still covers it; a negative one leaves nothing to walk on.
                dataOffset += qint64(SegyTraceHeaderSize) * (count == 0 ? 1 : count);
                lastTrace = count < 0;
            }
            if (!keepTrace(record, extension, headerOffset, dataOffset))
                return StatusUnusable;
            if (lastTrace)
                return StatusOk;
            position = dataOffset + sampleBytes;
            readLength = position - headerOffset >= LongTraceStride ? 2 * SegyTraceHeaderSize : ScanBlockSize;
        }
    };

    *status = scan();
    emit loadHeadersProgress(100);
    emit loadHeadersCompleted();
}

} // namespace TarvelSEG
