#include "segysampledecoder.h"

// Qt
#include <QtEndian>

// std
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace TarvelSEG {

namespace {

struct Extremes {
    double& minimum;
    double& maximum;
};

inline void widen(Extremes& extremes, float value)
{
    const double v = value;
    if (v > extremes.maximum)
        extremes.maximum = v;
    if (v < extremes.minimum)
        extremes.minimum = v;
}

// Decodes fixed-width samples through one conversion; the switch on the format
// stays outside the per-sample loop.
template <int Width, typename Convert>
void decodeBlock(const unsigned char* raw, std::size_t count, float* out, Extremes& extremes,
                 Convert convert)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float value = convert(raw + i * Width);
        out[i] = value;
        widen(extremes, value);
    }
}

template <typename T>
inline T loadLittle(const unsigned char* p)
{
    return qFromLittleEndian<T>(p);
}

inline quint32 load24(const unsigned char* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16);
}

} // namespace

float SegySampleDecoder::doubleToFloat(double value)
{
    // Round to nearest, ties to even: only values at or past FLT_MAX plus half
    // its last place overflow; those just above FLT_MAX still round down to it.
    constexpr double halfUlpAboveMax = double(FLT_MAX) + 0x1p103;
    const double magnitude = std::fabs(value);
    if (magnitude >= halfUlpAboveMax)
        return std::signbit(value) ? -std::numeric_limits<float>::infinity()
                                   : std::numeric_limits<float>::infinity();
    if (magnitude > double(FLT_MAX))
        return std::signbit(value) ? -FLT_MAX : FLT_MAX;
    return static_cast<float>(value); // NaN passes through unchanged
}

float SegySampleDecoder::ibmToFloat(const unsigned char* bytes)
{
    const bool negative = (bytes[0] & 0x80) != 0;
    const int exponent = bytes[0] & 0x7F;
    const quint32 fraction = (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
    // A zero fraction is a zero of its sign whatever the exponent (never 0 * inf).
    if (fraction == 0)
        return negative ? -0.0f : 0.0f;
    // fraction * 16^(exponent - 64) / 2^24 is exact in double precision for every
    // stored value, so rounding it once gives the nearest float: values up to
    // FLT_MAX (exponent 0x60 included) stay finite, tiny ones become zeros.
    const double magnitude = std::ldexp(double(fraction), 4 * (exponent - 64) - 24);
    return doubleToFloat(negative ? -magnitude : magnitude);
}

void SegySampleDecoder::decode(const char* rawBytes, int format, std::size_t count, float* out,
                               double& minimum, double& maximum)
{
    Extremes extremes{minimum, maximum};
    const auto* raw = reinterpret_cast<const unsigned char*>(rawBytes);
    switch (format) {
    case 1:
        decodeBlock<4>(raw, count, out, extremes, [](const unsigned char* p) { return ibmToFloat(p); });
        return;
    case 2:
    case 4:
        decodeBlock<4>(raw, count, out, extremes,
                       [](const unsigned char* p) { return float(loadLittle<qint32>(p)); });
        return;
    case 3:
        decodeBlock<2>(raw, count, out, extremes,
                       [](const unsigned char* p) { return float(loadLittle<qint16>(p)); });
        return;
    case 5:
        decodeBlock<4>(raw, count, out, extremes, [](const unsigned char* p) {
            float value;
            const quint32 bits = loadLittle<quint32>(p);
            std::memcpy(&value, &bits, sizeof value);
            return value;
        });
        return;
    case 6:
        decodeBlock<8>(raw, count, out, extremes, [](const unsigned char* p) {
            double value;
            const quint64 bits = loadLittle<quint64>(p);
            std::memcpy(&value, &bits, sizeof value);
            return doubleToFloat(value);
        });
        return;
    case 7:
        decodeBlock<3>(raw, count, out, extremes, [](const unsigned char* p) {
            const quint32 bits = load24(p);
            const qint32 value = (bits & 0x800000u) ? qint32(bits) - 0x1000000 : qint32(bits);
            return float(value);
        });
        return;
    case 8:
        decodeBlock<1>(raw, count, out, extremes,
                       [](const unsigned char* p) { return float(qint8(p[0])); });
        return;
    case 9:
        decodeBlock<8>(raw, count, out, extremes,
                       [](const unsigned char* p) { return float(loadLittle<qint64>(p)); });
        return;
    case 10:
        decodeBlock<4>(raw, count, out, extremes,
                       [](const unsigned char* p) { return float(loadLittle<quint32>(p)); });
        return;
    case 11:
        decodeBlock<2>(raw, count, out, extremes,
                       [](const unsigned char* p) { return float(loadLittle<quint16>(p)); });
        return;
    case 12:
        decodeBlock<8>(raw, count, out, extremes,
                       [](const unsigned char* p) { return float(loadLittle<quint64>(p)); });
        return;
    case 15:
        decodeBlock<3>(raw, count, out, extremes,
                       [](const unsigned char* p) { return float(load24(p)); });
        return;
    case 16:
        decodeBlock<1>(raw, count, out, extremes, [](const unsigned char* p) { return float(p[0]); });
        return;
    default:
        // No samples are stored for these codes: zeros, which lie inside the
        // extremes' starting range but are still compared like any value.
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = 0.0f;
            widen(extremes, 0.0f);
        }
        return;
    }
}

} // namespace TarvelSEG
