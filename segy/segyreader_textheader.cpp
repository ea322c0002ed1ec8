// The textual header in its two readings, and the write-back of edited headers.

#include "segyfileidentity.h"
#include "segyreader.h"
#include "segyregularfile.h"
#include "segytextcodec.h"

// Qt
#include <QFile>
#include <QFileDevice>
#include <QIODevice>

// std
#include <algorithm>
#include <cstring>
#include <vector>

namespace TarvelSEG {

namespace {

// Neighbouring trace headers closer than this are written in one block together
// with the sample bytes between them (read back unchanged): one write instead of
// one per record, and the same pages are dirtied either way.
constexpr qint64 kMaxCoalescedGap = 4096;
constexpr qint64 kMaxRunBytes = 8 * 1024 * 1024;

} // namespace

QString SEGYReader::textHeaderAscii() const
{
    return SegyTextCodec::latin1Text(m_textHeader.data(), SegyTextHeaderSize);
}

QString SEGYReader::textHeaderEbcdic() const
{
    return SegyTextCodec::ebcdicText(m_textHeader.data(), SegyTextHeaderSize);
}

QByteArray SEGYReader::textHeaderBytes() const
{
    return QByteArray(m_textHeader.data(), SegyTextHeaderSize);
}

bool SEGYReader::openDevice(QIODevice::OpenMode mode)
{
    // A loaded file is opened by the same rule as at load: only a regular file, never waiting.
    if (auto* file = qobject_cast<QFile*>(m_device))
        return SegyRegularFile::open(*file, m_loadedPath, mode);
    // A file that vanished must not be created anew by the reopen.
    const bool isFile = qobject_cast<QFileDevice*>(m_device) != nullptr;
    return m_device->open(mode | (isFile ? QIODevice::ExistingOnly : QIODevice::NotOpen));
}

bool SEGYReader::reopenDevice(QIODevice::OpenMode mode)
{
    auto* file = qobject_cast<QFileDevice*>(m_device);
    m_device->close();
    if (!openDevice(mode))
        return false;
    // The path may now name another file (replaced, moved into place) or a file of another size,
    // which the offsets read at load time no longer describe. Comparing with the record taken at
    // load, not with the handle just closed, lets the loaded file be used again once it is back.
    if (file && !SegyFileIdentity::of(*file).sameFileAs(m_loadedFile)) {
        m_device->close();
        return false;
    }
    return true;
}

bool SEGYReader::openDeviceForWriting()
{
    if (!m_device)
        return false;
    const bool writable = (m_device->isOpen() && m_device->isWritable())
                          || (reopenDevice(QIODevice::ReadWrite) && m_device->isWritable());
    if (!writable) {
        // Samples stay readable while the loaded file can still be read.
        reopenDevice(QIODevice::ReadOnly);
        return false;
    }
    // Looked at on the handle about to be written through: the file as this write finds it.
    auto* file = qobject_cast<QFileDevice*>(m_device);
    m_writingOverLastSeen = file && SegyFileIdentity::of(*file).sameVersionAs(m_lastSeenVersion);
    return true;
}

bool SEGYReader::openDeviceForReading()
{
    if (!m_device)
        return false;
    return m_device->isOpen() || reopenDevice(QIODevice::ReadOnly);
}

bool SEGYReader::writeAt(qint64 offset, const char* data, qint64 size)
{
    if (!m_device->seek(offset))
        return false;
    qint64 done = 0;
    while (done < size) {
        const qint64 wrote = m_device->write(data + done, size - done);
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

bool SEGYReader::endWrites(bool written)
{
    bool ok = written;
    auto* file = qobject_cast<QFileDevice*>(m_device);
    if (file)
        ok = file->flush() && ok;
    // Closing writes what a failed flush left in the buffer once more, and even a write that fails
    // may move the file's time: the file as this reader's writes left it is known only once it is
    // closed, so it is taken from the handle that the reopen checked to be the loaded file. Over a
    // change it had not seen, it keeps the older record: its records still lack that change.
    if (reopenDevice(QIODevice::ReadOnly) && file && m_writingOverLastSeen)
        m_lastSeenVersion = SegyFileIdentity::of(*file);
    return ok;
}

bool SEGYReader::saveTextHeader(const QByteArray& text, SegyTextEncoding encoding)
{
    if (!openDeviceForWriting())
        return false;
    // Text shorter than the header is padded with spaces; longer text is cut.
    const QByteArray latin1 = text.left(SegyTextHeaderSize).leftJustified(SegyTextHeaderSize, ' ');
    const QByteArray block = encoding == SegyTextEncoding::Ebcdic ? SegyTextCodec::toEbcdic(latin1) : latin1;

    const bool ok = endWrites(writeAt(0, block.constData(), block.size()));
    // Both readings of the header now show what the file holds.
    if (ok)
        std::memcpy(m_textHeader.data(), block.constData(), size_t(block.size()));
    return ok;
}

bool SEGYReader::writeTraceHeaderRun(const std::vector<int>& traces, std::size_t first, std::size_t last,
                                     std::vector<char>* block)
{
    const qint64 start = m_traceHeaderOffsets[size_t(traces[first])];
    const qint64 end = m_traceHeaderOffsets[size_t(traces[last])] + SegyTraceHeaderSize;
    const qint64 size = end - start;
    block->resize(size_t(size));
    if (last > first) {
        // The bytes between the records are written back as they are now.
        if (!m_device->seek(start) || m_device->read(block->data(), size) != size)
            return false;
    }
    for (std::size_t i = first; i <= last; ++i) {
        const int trace = traces[i];
        // A copy is put in file order, so the record in memory never leaves host order.
        SegyTraceHeader record;
        // Read through at(): the table model shares the list, which a write access would copy.
        std::memcpy(&record, m_traceHeaders.at(trace), sizeof record);
        if (m_byteOrder == BigEndian)
            swapTraceHeader(&record);
        std::memcpy(block->data() + (m_traceHeaderOffsets[size_t(trace)] - start), &record, sizeof record);
    }
    return writeAt(start, block->data(), size);
}

bool SEGYReader::saveTraceHeaders(const QSet<int>& traces)
{
    return writeTraceHeaders(std::vector<int>(traces.cbegin(), traces.cend()));
}

bool SEGYReader::saveTraceHeaderList(const QVector<int>& traces)
{
    return writeTraceHeaders(std::vector<int>(traces.cbegin(), traces.cend()));
}

bool SEGYReader::writeTraceHeaders(std::vector<int> traces)
{
    if (traces.empty())
        return false;
    // Indices the scan did not record are skipped; the rest are written in file
    // order, which keeps the writes sequential and lets neighbours share one write.
    const auto unrecorded = [this](int trace) {
        qint64 headerOffset = 0;
        qint64 dataOffset = 0;
        return !traceOffsets(trace, &headerOffset, &dataOffset) || headerOffset < 0;
    };
    traces.erase(std::remove_if(traces.begin(), traces.end(), unrecorded), traces.end());
    // The scan records traces in file order, so ascending indices need no sort.
    const auto inFileOrder = [this](int a, int b) {
        return m_traceHeaderOffsets[size_t(a)] < m_traceHeaderOffsets[size_t(b)];
    };
    if (!std::is_sorted(traces.begin(), traces.end(), inFileOrder))
        std::sort(traces.begin(), traces.end(), inFileOrder);

    if (!openDeviceForWriting())
        return false;
    bool ok = true;
    // One block for every run, so that its pages are brought in once.
    std::vector<char> block;
    std::size_t first = 0;
    while (ok && first < traces.size()) {
        std::size_t last = first;
        const qint64 runStart = m_traceHeaderOffsets[size_t(traces[first])];
        while (last + 1 < traces.size()) {
            const qint64 previousEnd = m_traceHeaderOffsets[size_t(traces[last])] + SegyTraceHeaderSize;
            const qint64 next = m_traceHeaderOffsets[size_t(traces[last + 1])];
            if (next < previousEnd || next - previousEnd > kMaxCoalescedGap
                || next + SegyTraceHeaderSize - runStart > kMaxRunBytes)
                break;
            ++last;
        }
        ok = writeTraceHeaderRun(traces, first, last, &block);
        first = last + 1;
    }
    return endWrites(ok);
}

} // namespace TarvelSEG
