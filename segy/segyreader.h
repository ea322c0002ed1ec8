#pragma once

#include "segyfileidentity.h"
#include "segyheaders.h"
#include "segytextcodec.h"

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <array>
#include <memory>
#include <vector>

namespace TarvelSEG {

// Reads one SEG-Y file: byte order, binary header, every trace header (one sequential scan with
// progress signals), the textual header and the file checks; reads samples on demand and writes
// edited textual and trace headers back in place. All work is synchronous on the caller's thread.
//
// Trace lookup: trace i (0-based, file order) exists when 0 <= i < m_traceHeaders.size();
// m_traceHeaderOffsets[i] is the file offset of its 240-byte header and m_traceDataOffsets[i] the
// file offset of its first sample, both 64-bit (a data offset can be negative after a hostile
// extension count: seeking there fails, so treat it as unreadable). Use traceOffsets() to look
// both up with the range check done.
class SEGYReader : public QObject
{
    Q_OBJECT

public:
    // Internal step statuses.
    static constexpr int StatusOk = 0;
    static constexpr int StatusNoSampleBytes = -2;
    static constexpr int StatusUnusable = -4;

    explicit SEGYReader(QObject* parent = nullptr);
    ~SEGYReader() override;

    bool loadFromFile(const QString& path, bool binaryHeaderOnly = false);
    // The device must be open for reading and random-access. When its byte order is recognised the
    // reader takes it over (close() closes it and deletes it later), so it must live on the heap.
    bool loadFromDevice(QIODevice* device, const QString& name, bool binaryHeaderOnly = false);
    void close();

    [[nodiscard]] static int detectFileByteOrder(const QString& path);
    [[nodiscard]] static int detectByteOrder(QIODevice* device);
    [[nodiscard]] static quint8 segyFileRevision(const QString& path);
    [[nodiscard]] static quint8 segyRevision(QIODevice* device);
    [[nodiscard]] static int sampleSize(int code);

    [[nodiscard]] SegyBinaryHeader* binaryHeader() const;
    [[nodiscard]] QVector<SegyTraceHeader*> traceHeaders() const;
    [[nodiscard]] QVector<SegyTraceHeader*>& traceHeadersRef();
    [[nodiscard]] QVector<SegyTraceHeaderExtension*> traceHeaderExtensions() const;
    [[nodiscard]] const QString& errors() const;
    [[nodiscard]] const QString& fileName() const;
    // The file opened by the load, at the size it had then: the only file, at the only size, that
    // the saves write into. Invalid when the file was given as a device that is not a file.
    [[nodiscard]] const SegyFileIdentity& loadedFile() const;
    // The loaded file as this reader last saw it: at load, or as its own last write left it when
    // that write began on the file as last seen. The file now at the path differs from it when
    // another program has written to it or replaced it since, also when this reader has written
    // over that change since. Invalid when the file was given as a device that is not a file.
    [[nodiscard]] const SegyFileIdentity& lastSeenVersion() const;

    // Sample decoding (minSample and maxSample live with the loader in segyreader.cpp).
    // Buffers are allocated with new[] and released by the caller with delete[].
    [[nodiscard]] char* readTraceData(int trace, int format, quint64 count);
    [[nodiscard]] float* readTraceSamples(int trace, int format, quint64 count);
    [[nodiscard]] double minSample() const;
    [[nodiscard]] double maxSample() const;

    // Textual header: the 3200 stored bytes, read as Latin-1 or through the EBCDIC table.
    [[nodiscard]] QString textHeaderAscii() const;
    [[nodiscard]] QString textHeaderEbcdic() const;
    [[nodiscard]] QByteArray textHeaderBytes() const;
    // Write-back in place; the device is reopened read-write only while writing, and only when the
    // path still names the file loaded (same file, same size). When that fails the file is read
    // again as soon as it is back, and a later save tries again.
    // The text is stored in the given encoding, cut or padded with spaces to 3200 bytes; after a
    // successful write the stored header is the bytes written.
    bool saveTextHeader(const QByteArray& text, SegyTextEncoding encoding = SegyTextEncoding::Ebcdic);
    // Writes the records of `traces` back where they were read, in file order; traces the scan did
    // not record are skipped. False for an empty set.
    bool saveTraceHeaders(const QSet<int>& traces);
    // The same for a list, which needs no sort when it is ascending (file order), as the table
    // model's modifiedRowsInOrder() gives it: no set of a million entries for a million edits.
    bool saveTraceHeaderList(const QVector<int>& traces);

signals:
    void loadHeadersStarted();
    void loadHeadersProgress(int percent);
    void loadHeadersCompleted();

private:
    void readBinaryHeader(int* status);
    void loadHeaders(int* status);
    void readTextHeader(int* status);
    void validate();

    bool loadOpenedDevice(bool binaryHeaderOnly);
    bool failLoad();
    void releaseTraces();
    void closeDevice(bool deferDeletion);
    // False when the trace was not recorded by the scan.
    bool traceOffsets(int trace, qint64* headerOffset, qint64* dataOffset) const;

    // --- helpers of sample decoding and write-back (kept by their own sources) ---
    // Reopens the device read-write, refusing a file that is no longer the loaded one, and notes
    // whether it is still as last seen; when that fails, the device is reopened read-only where it
    // can be.
    bool openDeviceForWriting();
    // The device open for reading, reopened when a failed save left it closed.
    bool openDeviceForReading();
    // Closes the device and opens it again in the given mode on the loaded file; false, with the
    // device closed, when it does not open or the path now names another file.
    bool reopenDevice(QIODevice::OpenMode mode);
    // Opens the closed device in the given mode; a QFile only on the loaded path's regular file.
    bool openDevice(QIODevice::OpenMode mode);
    bool writeAt(qint64 offset, const char* data, qint64 size);
    // Both trace-header saves: skips the traces the scan did not record, writes the rest in file order.
    bool writeTraceHeaders(std::vector<int> traces);
    // Flushes the writes and reopens the file read-only; a write that began on the file as last
    // seen notes it as the close left it. False when `written` is false or the flush fails.
    bool endWrites(bool written);
    // Writes the records of traces[first..last], neighbours in the file, in one write put together
    // in `block`, which keeps its size from one run to the next.
    bool writeTraceHeaderRun(const std::vector<int>& traces, std::size_t first, std::size_t last,
                             std::vector<char>* block);
    // --- end of those helpers ---

    QString m_fileName;
    QIODevice* m_device = nullptr;
    // The file opened by the load, which every reopen of m_device must find again.
    SegyFileIdentity m_loadedFile;
    // Its path, by which a QFile device is reopened (a QFile opened from a handle has no name).
    QString m_loadedPath;
    // The same file as last seen, its size and time taken again after each write of this reader
    // that began on it.
    SegyFileIdentity m_lastSeenVersion;
    // The file was as last seen when it was opened for the current write: what that write leaves
    // is then all this reader's own, and nothing another program wrote goes unseen.
    bool m_writingOverLastSeen = false;
    int m_byteOrder = UndefinedByteOrder;
    qint64 m_fileSize = 0;
    QString m_errors;
    double m_minSample = -1.0;
    double m_maxSample = 1.0;
    std::array<char, SegyTextHeaderSize> m_textHeader{};
    std::unique_ptr<SegyBinaryHeader> m_binaryHeader;
    QVector<SegyTraceHeader*> m_traceHeaders;
    QVector<SegyTraceHeaderExtension*> m_traceHeaderExtensions;
    std::vector<qint64> m_traceDataOffsets;
    std::vector<qint64> m_traceHeaderOffsets;
    // Records live in a few large zero-filled blocks so a million traces cost no million allocations.
    std::vector<std::unique_ptr<SegyTraceHeader[]>> m_traceHeaderBlocks;
    std::vector<std::unique_ptr<SegyTraceHeaderExtension[]>> m_extensionBlocks;
};

} // namespace TarvelSEG
