#pragma once

// Qt
#include <QByteArray>
#include <QString>

namespace TarvelSEG {

// How the textual header's characters are stored: through the EBCDIC table, or as
// their own Latin-1 codes (an "ASCII" header).
enum class SegyTextEncoding { Ebcdic, Latin1 };

// The fixed EBCDIC reading of the textual file header and its exact inverse.
// The table is a permutation of the 256 byte values, so reading a header
// through it and writing it back restores every byte.
class SegyTextCodec
{
public:
    // Latin-1 code shown for an EBCDIC byte.
    [[nodiscard]] static unsigned char ebcdicToLatin1(unsigned char ebcdic);
    // EBCDIC byte written for a Latin-1 code.
    [[nodiscard]] static unsigned char latin1ToEbcdic(unsigned char latin1);

    // Each byte shown as the character of the same Latin-1 code.
    [[nodiscard]] static QString latin1Text(const char* bytes, int length);
    // Each byte shown through the EBCDIC table.
    [[nodiscard]] static QString ebcdicText(const char* bytes, int length);
    // Latin-1 bytes converted to EBCDIC, byte for byte.
    [[nodiscard]] static QByteArray toEbcdic(const QByteArray& latin1);
};

} // namespace TarvelSEG
