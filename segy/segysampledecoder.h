#pragma once

// Qt
#include <QtGlobal>

// std
#include <cstddef>

namespace TarvelSEG {

// Decodes stored trace samples to single precision. The input buffer holds
// the samples in host (little-endian) order, except IBM floating point
// (code 1), which is always taken from the bytes exactly as stored.
class SegySampleDecoder
{
public:
    // Decodes count samples of the given format from raw into out and widens the
    // running extremes with every value (a NaN moves neither). Formats without
    // stored samples give 0.0 for every sample and read nothing.
    static void decode(const char* raw, int format, std::size_t count, float* out,
                       double& minimum, double& maximum);

    // One IBM hexadecimal floating-point value from its four stored bytes, b0 first.
    [[nodiscard]] static float ibmToFloat(const unsigned char* bytes);

    // A double rounded to the nearest float, overflowing to the signed infinity
    // instead of the undefined narrowing conversion.
    [[nodiscard]] static float doubleToFloat(double value);
};

} // namespace TarvelSEG
