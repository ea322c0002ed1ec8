#pragma once

// The SEG-Y field vocabulary as data: one table per header of {offset, width, type, mnemonic,
// description}. The same tables drive byte swapping, field access, table columns and exports.

#include "segyheaders.h"

#include <QString>
#include <QStringList>

namespace TarvelSEG {

enum class SegyFieldType : quint8 {
    Unsigned, // unsigned integer of 1, 2, 4 or 8 bytes
    Signed,   // two's-complement integer of 2 or 4 bytes
    Float,    // IEEE double (binary header only)
    Raw,      // bytes never reordered
};

struct SegyField {
    quint16 offset;
    quint16 width;
    SegyFieldType type;
    const char* mnemonic;
    const char* description;
};

constexpr int SegyBinaryHeaderFieldCount = 46;
constexpr int SegyTraceHeaderFieldCount = 93;

extern const SegyField segyBinaryHeaderFields[SegyBinaryHeaderFieldCount];
extern const SegyField segyTraceHeaderFields[SegyTraceHeaderFieldCount];

// Indexed by slot (0-45) and field (0-92).
extern const QStringList segyBinaryHeaderMnemonics;
extern const QStringList segyBinaryHeaderDescriptions;
extern const QStringList segyTraceHeaderMnemonics;
extern const QStringList segyTraceHeaderDescriptions;
// Translated in the context "SegyTraceHeaderTableModel"; byte ranges read "1-4" ... "237-240".
extern const QStringList segyTraceHeaderTrMnemonics;
extern const QStringList segyTraceHeaderByteRanges;

// Field values in host terms. Raw fields of up to 8 bytes read as the stored bytes taken
// little-endian (so a write of the same value restores them); wider raw areas read as 0.
// Float fields are read truncated toward zero. Out-of-range indices read 0.
[[nodiscard]] qint64 readField(const void* record, const SegyField& field);
void writeField(void* record, const SegyField& field, qint64 value);
[[nodiscard]] double readFieldDouble(const void* record, const SegyField& field);

[[nodiscard]] qint64 traceHeaderField(const SegyTraceHeader& header, int index);
// False (and nothing written) for an index outside 0-92. The value is cut to the field's width.
bool setTraceHeaderField(SegyTraceHeader& header, int index, qint64 value);
[[nodiscard]] qint64 binaryHeaderField(const SegyBinaryHeader& header, int index);

// Reverses every numeric field of a record as one unit of its width.
void swapRecordFields(void* record, const SegyField* fields, int count);

} // namespace TarvelSEG
