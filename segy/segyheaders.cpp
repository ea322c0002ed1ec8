/*
 * Byte reordering and sample format lookups for the header records. The header swaps walk the
 * field tables, so each numeric field is reversed as one unit of its own width while raw areas
 * stay.
 */
#include "segyheaders.h"

#include "segyfieldtables.h"

#include <algorithm>

namespace TarvelSEG {

void swapBytes(void* data, std::size_t size, std::size_t count)
{
    // Items of one byte have no order to reverse, so a size below 2 leaves the data as it is.
    if (data == nullptr || size < 2)
        return;
    auto* bytes = static_cast<unsigned char*>(data);
    for (std::size_t i = 0; i < count; ++i, bytes += size)
        std::reverse(bytes, bytes + size);
}

void rotateBytes(void* data, std::size_t length)
{
    if (data == nullptr || length < 2)
        return;
    auto* bytes = static_cast<unsigned char*>(data);
    std::rotate(bytes, bytes + 1, bytes + length);
}

void swapBinaryHeader(SegyBinaryHeader* header)
{
    if (header != nullptr)
        swapRecordFields(header, segyBinaryHeaderFields, SegyBinaryHeaderFieldCount);
}

void swapTraceHeader(SegyTraceHeader* header)
{
    if (header != nullptr)
        swapRecordFields(header, segyTraceHeaderFields, SegyTraceHeaderFieldCount);
}

quint16 traceSampleCount(const SegyBinaryHeader& binary, const SegyTraceHeader& trace)
{
    // A fixed-length file with a nonzero SAMP_N overrides every trace: SAMP_N 1000 gives 1000 even
    // where NSAMPLES reads 500. With FIXED_LEN 0, NSAMPLES 500 gives 500, and NSAMPLES 0 falls
    // back to SAMP_N.
    if (binary.FIXED_LEN == 1 && binary.SAMP_N > 0)
        return binary.SAMP_N;
    return trace.NSAMPLES != 0 ? trace.NSAMPLES : binary.SAMP_N;
}

int sampleFormatBytes(int code)
{
    static const int widths[17] = {0, 4, 4, 2, 4, 4, 8, 3, 1, 8, 4, 2, 8, 0, 0, 3, 1};
    // Codes outside 0-16 read 0 instead of indexing past the table; code 3 gives 2 bytes, code 13
    // gives 0.
    return (code >= 0 && code <= 16) ? widths[code] : 0;
}

QString sampleFormatName(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("IBM FLOATING POINT");
    case 2:
    case 3:
    case 7:
    case 8:
    case 9:
        return QStringLiteral("SIGNED INTEGER");
    case 4:
        return QStringLiteral("UNKNOWN");
    case 5:
        return QStringLiteral("IEEE FLOATING POINT");
    case 6:
        return QStringLiteral("IEEE DOUBLE PRECISION FLOATING POINT");
    case 10:
    case 11:
    case 12:
    case 15:
    case 16:
        return QStringLiteral("UNSIGNED INTEGER");
    default:
        return QString();
    }
}

int sampleFormatWidth(int code)
{
    static const int widths[16] = {1, 4, 4, 2, 2, 4, 8, 3, 1, 8, 4, 2, 8, 1, 1, 3};
    // Codes outside 1-15 give 1, as do 13 and 14.
    return (code >= 1 && code <= 15) ? widths[code] : 1;
}

QString sampleFormatWidthName(int code)
{
    switch (sampleFormatWidth(code)) {
    case 1:
        return QStringLiteral("ONE BYTE");
    case 2:
        return QStringLiteral("TWO BYTE");
    case 3:
        return QStringLiteral("THREE BYTE");
    case 4:
        return QStringLiteral("FOUR BYTE");
    default:
        return QString();
    }
}

} // namespace TarvelSEG
