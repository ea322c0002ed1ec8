/*
 * Loads a SEG-Y file into memory. The byte order is probed first, then the device is adopted, the
 * binary header read and swapped to host order, the trace headers scanned and the textual header
 * read. validate() runs on success and failure alike. Static probes read the revision byte, format
 * code and byte-order constant at fixed offsets and leave a caller's device where they found it.
 * close() and the destructor release the device, the header and the trace blocks, and reset the
 * file identities kept for later writes.
 */
#include "segyreader.h"
#include "segyregularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cstring>
#include <new>

namespace TarvelSEG {

namespace {

constexpr qint64 RevisionOffset = 3500;
constexpr qint64 FormatCodeOffset = 3224;
constexpr qint64 ByteOrderConstantOffset = 3296;

bool readAt(QIODevice* device, qint64 offset, void* out, qint64 size)
{
    // A short read counts as failure, though the bytes that did arrive stay in out.
    return device->seek(offset) && device->read(static_cast<char*>(out), size) == size;
}

// Revisions 0 and 1 carry no byte-order constant: a format code that reads as a valid code
// (at most 16) in host order means the file is little-endian.
int byteOrderFromFormatCode(QIODevice* device)
{
    qint16 code = 0;
    if (!readAt(device, FormatCodeOffset, &code, sizeof code))
        return UndefinedByteOrder;
    // Read in host order, a big-endian code 1 (bytes 00 01) comes out as 256, above 16, so the
    // file is taken as big-endian.
    return code <= 16 ? LittleEndian : BigEndian;
}

int byteOrderFromConstant(QIODevice* device)
{
    quint32 constant = 0;
    if (!readAt(device, ByteOrderConstantOffset, &constant, sizeof constant))
        return UndefinedByteOrder;
    // The constant, read in host order, tells the file's order by how its bytes come back; any
    // other value leaves the order undefined.
    switch (constant) {
    case 0x01020304u:
        return LittleEndian;
    case 0x04030201u:
        return BigEndian;
    case 0x02010403u:
        return MiddleEndian;
    default:
        return UndefinedByteOrder;
    }
}

int probeByteOrder(QIODevice* device, bool fallBackToFormatCode)
{
    quint8 revision = 0;
    if (!readAt(device, RevisionOffset, &revision, sizeof revision))
        return UndefinedByteOrder;
    // Revisions 0 and 1 go straight to the format code. Later revisions try the constant and fall
    // back to the format code only when asked, which detectFileByteOrder does and detectByteOrder
    // does not.
    if (revision <= 1)
        return byteOrderFromFormatCode(device);
    const int order = byteOrderFromConstant(device);
    if (order != UndefinedByteOrder || !fallBackToFormatCode)
        return order;
    return byteOrderFromFormatCode(device);
}

// The probes must leave a caller's device where it was, which a sequential device cannot do.
bool probeable(QIODevice* device)
{
    return device != nullptr && device->isOpen() && !device->isSequential();
}

} // namespace

SEGYReader::SEGYReader(QObject* parent) : QObject(parent) {}

SEGYReader::~SEGYReader()
{
    // No event loop may follow the owner's destruction, so the device goes now rather than later.
    closeDevice(false);
}

bool SEGYReader::loadFromFile(const QString& path, bool binaryHeaderOnly)
{
    // close() first drops the previous file, so a failed load leaves no stale headers or traces
    // behind.
    close();
    m_errors.clear();
    m_fileName = path;
    m_fileSize = QFileInfo(path).size();
    m_byteOrder = detectFileByteOrder(path);
    if (m_byteOrder == UndefinedByteOrder)
        return failLoad();
    auto* file = new QFile(path);
    // The QFile is owned before it is opened, so a failed open still leaves it to be closed and
    // deleted by the next close() or the destructor.
    m_device = file;
    m_loadedPath = path;
    if (!SegyRegularFile::open(*file, path, QIODevice::ReadOnly))
        return failLoad();
    return loadOpenedDevice(binaryHeaderOnly);
}

bool SEGYReader::loadFromDevice(QIODevice* device, const QString& name, bool binaryHeaderOnly)
{
    close();
    m_errors.clear();
    m_fileName = name;
    if (device == nullptr)
        return failLoad();
    m_fileSize = device->size();
    m_byteOrder = detectByteOrder(device);
    // Up to here the caller keeps the device; it is taken over only once its byte order is known.
    if (m_byteOrder == UndefinedByteOrder)
        return failLoad();
    m_device = device;
    if (auto* file = qobject_cast<QFile*>(device))
        m_loadedPath = file->fileName();
    return loadOpenedDevice(binaryHeaderOnly);
}

bool SEGYReader::loadOpenedDevice(bool binaryHeaderOnly)
{
    if (auto* file = qobject_cast<QFileDevice*>(m_device))
        m_loadedFile = SegyFileIdentity::of(*file);
    m_lastSeenVersion = m_loadedFile;
    int status = StatusOk;
    readBinaryHeader(&status);
    if (status != StatusOk)
        return failLoad();
    if (binaryHeaderOnly) {
        validate();
        return true;
    }
    // A scan that ends early still leaves a usable file with the traces found so far.
    loadHeaders(&status);
    // readTextHeader overwrites status, so only the text header read decides failure here.
    readTextHeader(&status);
    if (status != StatusOk)
        return failLoad();
    validate();
    return true;
}

bool SEGYReader::failLoad()
{
    m_errors += tr("Error trying to load the file.\r\n");
    validate();
    return false;
}

void SEGYReader::close()
{
    m_fileName.clear();
    closeDevice(true);
    m_binaryHeader.reset();
    releaseTraces();
}

void SEGYReader::closeDevice(bool deferDeletion)
{
    if (m_device == nullptr)
        return;
    m_device->close();
    if (deferDeletion)
        m_device->deleteLater();
    else
        delete m_device;
    m_device = nullptr;
    m_loadedFile = SegyFileIdentity();
    m_lastSeenVersion = SegyFileIdentity();
    m_loadedPath.clear();
}

void SEGYReader::releaseTraces()
{
    // Assigning empty containers and swapping with empty vectors frees their storage, where
    // clear() would keep the capacity of a large file's trace lists.
    m_traceHeaders = QVector<SegyTraceHeader*>();
    m_traceHeaderExtensions = QVector<SegyTraceHeaderExtension*>();
    std::vector<qint64>().swap(m_traceDataOffsets);
    std::vector<qint64>().swap(m_traceHeaderOffsets);
    m_traceHeaderBlocks.clear();
    m_extensionBlocks.clear();
}

int SEGYReader::detectFileByteOrder(const QString& path)
{
    QFile file;
    if (!SegyRegularFile::open(file, path, QIODevice::ReadOnly))
        return UndefinedByteOrder;
    return probeByteOrder(&file, true);
}

int SEGYReader::detectByteOrder(QIODevice* device)
{
    if (!probeable(device))
        return UndefinedByteOrder;
    const qint64 position = device->pos();
    const int order = probeByteOrder(device, false);
    // The position is restored whether or not the probe succeeded.
    device->seek(position);
    return order;
}

quint8 SEGYReader::segyFileRevision(const QString& path)
{
    QFile file;
    quint8 revision = SegyRevisionUnreadable;
    // The temporary QFile closes itself when it goes out of scope.
    if (!SegyRegularFile::open(file, path, QIODevice::ReadOnly)
        || !readAt(&file, RevisionOffset, &revision, sizeof revision))
        return SegyRevisionUnreadable;
    return revision;
}

quint8 SEGYReader::segyRevision(QIODevice* device)
{
    if (!probeable(device))
        return SegyRevisionUnreadable;
    const qint64 position = device->pos();
    quint8 revision = SegyRevisionUnreadable;
    if (!readAt(device, RevisionOffset, &revision, sizeof revision))
        revision = SegyRevisionUnreadable;
    device->seek(position);
    return revision;
}

int SEGYReader::sampleSize(int code)
{
    return sampleFormatBytes(code);
}

void SEGYReader::readBinaryHeader(int* status)
{
    m_binaryHeader.reset();
    if (m_device == nullptr || !m_device->isOpen()) {
        *status = StatusUnusable;
        return;
    }
    m_binaryHeader.reset(new (std::nothrow) SegyBinaryHeader());
    if (!m_binaryHeader) {
        *status = StatusUnusable;
        return;
    }
    // A short read keeps what came, the tail staying zero.
    const bool complete = readAt(m_device, SegyBinaryHeaderOffset, m_binaryHeader.get(), SegyBinaryHeaderSize);
    // Only a big-endian file is reordered here; little-endian fields already match the host.
    if (m_byteOrder == BigEndian)
        swapBinaryHeader(m_binaryHeader.get());
    // After the swap, so the check sees the host-order value.
    if (m_binaryHeader->TR_ENS_N == 0)
        m_binaryHeader->TR_ENS_N = 1;
    *status = complete ? StatusOk : StatusUnusable;
}

void SEGYReader::readTextHeader(int* status)
{
    // Zeroed first so a failed read leaves no bytes of an earlier file.
    m_textHeader.fill(0);
    if (m_device == nullptr || !m_device->isOpen()) {
        *status = StatusUnusable;
        return;
    }
    *status = readAt(m_device, 0, m_textHeader.data(), SegyTextHeaderSize) ? StatusOk : StatusUnusable;
}

bool SEGYReader::traceOffsets(int trace, qint64* headerOffset, qint64* dataOffset) const
{
    // A trace counts only when both the header list and the data offsets reach it.
    if (trace < 0 || trace >= m_traceHeaders.size() || static_cast<std::size_t>(trace) >= m_traceDataOffsets.size())
        return false;
    if (headerOffset != nullptr)
        *headerOffset = m_traceHeaderOffsets[trace];
    if (dataOffset != nullptr)
        *dataOffset = m_traceDataOffsets[trace];
    return true;
}

SegyBinaryHeader* SEGYReader::binaryHeader() const
{
    return m_binaryHeader.get();
}

QVector<SegyTraceHeader*> SEGYReader::traceHeaders() const
{
    return m_traceHeaders;
}

QVector<SegyTraceHeader*>& SEGYReader::traceHeadersRef()
{
    return m_traceHeaders;
}

QVector<SegyTraceHeaderExtension*> SEGYReader::traceHeaderExtensions() const
{
    return m_traceHeaderExtensions;
}

const QString& SEGYReader::errors() const
{
    return m_errors;
}

const QString& SEGYReader::fileName() const
{
    return m_fileName;
}

const SegyFileIdentity& SEGYReader::loadedFile() const
{
    return m_loadedFile;
}

const SegyFileIdentity& SEGYReader::lastSeenVersion() const
{
    return m_lastSeenVersion;
}

double SEGYReader::minSample() const
{
    return m_minSample;
}

double SEGYReader::maxSample() const
{
    return m_maxSample;
}

} // namespace TarvelSEG
