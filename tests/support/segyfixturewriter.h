#pragma once

// Writes small SEG-Y files for tests and benchmarks. A plain description of a file: set the
// members, then take bytes() or writeTo(). Header values are given in host terms; the writer
// stores them in the file's byte order.

#include "segyheaders.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

class QIODevice;

struct SegyFixtureWriter {
    // MAJ_REV_N: 0, 1, 2 or 3 (any byte is written as given).
    int revision = 1;
    // TarvelSEG::BigEndian, LittleEndian or MiddleEndian. Middle-endian files store their headers
    // as little-endian ones do and carry the byte-order constant as the bytes 03 04 01 02; the
    // constant (0x01020304 in file order) is written for revision 2 and above and for
    // middle-endian files, and is what makes a file middle-endian to the probe.
    int byteOrder = TarvelSEG::BigEndian;
    // SAMP_FRMT; also sets the width of the default sample bytes.
    int format = 1;
    int traceCount = 0;
    // Samples per trace as stored and as written in each trace header's NSAMPLES.
    int traceSamples = 10;
    // SAMP_N of the binary header; -1 writes traceSamples.
    int binarySamples = -1;
    // SAMP_INT of the binary header and of each trace header.
    int sampleInterval = 4000;
    // The 3200-byte textual header; shorter text is padded with EBCDIC spaces (0x40).
    QByteArray textHeader;
    // Binary-header slot (0-45) to value, applied after every default above.
    QMap<int, qint64> binaryFields;
    // Called for every trace with its header prefilled (TR_NO and TR_NO_F = trace + 1, NSAMPLES,
    // SAMP_INT); set fields by index with TarvelSEG::setTraceHeaderField or by member.
    std::function<void(int trace, TarvelSEG::SegyTraceHeader& header)> traceHeader;
    // Sample bytes exactly as stored in the file; default: traceSamples zero samples of `format`.
    std::function<QByteArray(int trace)> sampleBytes;
    // Number of 3200-byte extended textual headers: stored in EXT_N_TXT_HDRS and, when positive,
    // written (EBCDIC spaces) after the binary header.
    int extendedTextHeaders = 0;
    // Number of 240-byte trace header extensions written after each trace header; also stored in
    // EXT_MAX_N_TXT_HDRS and as the count at offset 156 of each trace's first extension.
    int traceExtensions = 0;
    // When set, the count stored at offset 156 of a trace's first extension instead.
    std::function<qint16(int trace)> extensionCount;
    // Cut the file after this many bytes; -1 keeps it whole.
    qint64 truncateAt = -1;

    [[nodiscard]] QByteArray bytes() const;
    // Streams the file, so large benchmark files need no memory of their size.
    bool writeTo(const QString& path) const;
    bool writeTo(QIODevice* device) const;
    // Size of the whole file before truncation.
    [[nodiscard]] qint64 fileSize() const;
};
