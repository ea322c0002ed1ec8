// Decoding the stored samples of every format code, in both byte orders, and the
// limits of what a sample read may ask for.

#include "segyfixturewriter.h"
#include "segyreader.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace TarvelSEG;

namespace {

// Expected value wherever a decoded sample lies beyond the float range, with the sign of the
// stored value.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The reader's buffers are allocated with new[], which the array form of unique_ptr releases.
using Samples = std::unique_ptr<float[]>;
using RawBytes = std::unique_ptr<char[]>;

// Samples are compared by bit pattern, so 0.0 and -0.0 count as different and only the exact
// rounded float passes; memcpy reads the bits without breaking aliasing rules.
quint32 bitsOf(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One-trace file of one-byte samples whose bytes are given exactly as stored;
// the format under test is the caller's choice at read time, as in the plot.
SegyFixtureWriter storedBytesFile(int byteOrder, const QByteArray& stored)
{
    // Writes two traces of sixteen one-byte samples, so each trace holds sixteen bytes whatever
    // format the test later asks the reader to decode them as.
    SegyFixtureWriter writer;
    writer.revision = 1;
    writer.byteOrder = byteOrder;
    writer.format = SampleFormatInt8;
    writer.traceCount = 2;
    writer.traceSamples = 16;
    // Each trace gets the given bytes padded with zeros to sixteen: the longest row value is eight
    // bytes, so the sample after it is always all zero bytes, which the test checks decodes as 0.
    writer.sampleBytes = [stored](int) { return stored.leftJustified(16, '\0'); };
    return writer;
}

} // namespace

// Covers decoding of each format code from stored bytes, how the reader's running sample extremes
// change, and which reads must be refused.
class TestSampleDecoding : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void decodesStoredSamplesOfEveryFormat_data();
    void decodesStoredSamplesOfEveryFormat();
    void extremesOnlyWidenAndIgnoreNaN();
    void refusesReadsTheFileCannotSatisfy_data();
    void refusesReadsTheFileCannotSatisfy();
    void formatsWithoutStoredSamplesGiveZeros();

private:
    // Lives as long as the test object, so the default name "f.sgy" is overwritten by each load
    // and all files go away together.
    QTemporaryDir m_dir;
    bool load(SEGYReader& reader, const SegyFixtureWriter& writer, const QString& name = "f.sgy");
};

void TestSampleDecoding::cleanup()
{
    // Readers release their files with deferred deletion; no event loop runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns false without loading when writing fails, so a failed fixture write cannot be mistaken
// for a reader fault.
bool TestSampleDecoding::load(SEGYReader& reader, const SegyFixtureWriter& writer, const QString& name)
{
    const QString path = m_dir.filePath(name);
    return writer.writeTo(path) && reader.loadFromFile(path);
}

// Each row gives a format code, the file's byte order, the sample bytes exactly as stored and the
// float the reader must produce.
void TestSampleDecoding::decodesStoredSamplesOfEveryFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<float>("expected");

    const int be = BigEndian;
    const int le = LittleEndian;
    auto row = [](const char* name, int format, int order, const char* hex, float expected) {
        QTest::newRow(name) << format << order << QByteArray::fromHex(hex) << expected;
    };
    // IBM as sign, excess-64 hex exponent and 24-bit fraction: 0x42 gives 16^2, fraction 0x640000
    // = 6553600, and 6553600 / 2^24 × 256 = 100.
    row("ibm 100", 1, be, "42640000", 100.0f);
    row("ibm -100", 1, be, "C2640000", -100.0f);
    row("ibm -118.625", 1, be, "C276A000", -118.625f);
    row("ibm zero", 1, be, "00000000", 0.0f);
    row("ibm negative zero", 1, be, "80000000", -0.0f);
    row("ibm zero fraction, huge exponent", 1, be, "7F000000", 0.0f);
    row("ibm negative zero fraction, huge exponent", 1, be, "FF000000", -0.0f);
    // A leading zero hex digit is still decoded: fraction 1 / 2^24 times 16^1 gives 2^-20.
    row("ibm unnormalised fraction", 1, be, "41000001", std::ldexp(1.0f, -20));
    // Exponent 0x60 is 16^32 = 2^128 and the all-ones fraction is 1 - 2^-24, so the product is
    // exactly FLT_MAX.
    row("ibm largest value below FLT_MAX", 1, be, "60FFFFFF", FLT_MAX);
    row("ibm exponent 0x60 stays finite", 1, be, "60100000", std::ldexp(1.0f, 124));
    // Fraction 1/16 times 16^33 is 2^128, one past the float range, so it must become infinity,
    // keeping the sign.
    row("ibm beyond float range", 1, be, "61100000", kInf);
    row("ibm negative beyond float range", 1, be, "E1100000", -kInf);
    // Exponent 0x1A gives 2^-152, and a fraction below 1 keeps the value under 2^-150, half the
    // smallest subnormal, so it rounds to zero.
    row("ibm underflow", 1, be, "1AFFFFFF", 0.0f);
    row("ibm negative underflow", 1, be, "9AFFFFFF", -0.0f);
    row("ibm smallest subnormal", 1, be, "1B800000", std::ldexp(1.0f, -149));
    // 0.25 × 2^-148 = 2^-150 is exactly halfway between 0 and 2^-149; the tie goes to the even
    // value, zero.
    row("ibm half the smallest subnormal ties to zero", 1, be, "1B400000", 0.0f);
    row("ibm little-endian file uses stored bytes", 1, le, "42640000", 100.0f);
    row("int32 be", 2, be, "FFFFFFFE", -2.0f);
    row("int32 le", 2, le, "FEFFFFFF", -2.0f);
    row("int32 max rounds", 2, be, "7FFFFFFF", 2147483648.0f);
    row("int16 be", 3, be, "FFFE", -2.0f);
    // Bytes FF FE read little-endian are 0xFEFF, which is -257 as a signed 16-bit value.
    row("int16 le", 3, le, "FFFE", -257.0f);
    row("format 4 as int32", 4, be, "00000064", 100.0f);
    row("ieee be", 5, be, "3F800000", 1.0f);
    row("ieee le", 5, le, "0000803F", 1.0f);
    row("ieee nan", 5, be, "7FC00000", std::numeric_limits<float>::quiet_NaN());
    row("double be", 6, be, "3FF0000000000000", 1.0f);
    row("double le", 6, le, "000000000000F03F", 1.0f);
    row("double 1e300", 6, be, "7E37E43C8800759C", kInf);
    row("double -1e300", 6, le, "9C7500883CE437FE", -kInf);
    // A double under FLT_MAX plus half an ulp rounds down to FLT_MAX; at exactly half an ulp (next
    // row) the tie goes to the even neighbour, and since FLT_MAX's mantissa is odd that is
    // infinity.
    row("double just above FLT_MAX rounds to it", 6, be, "47EFFFFFE8000000", FLT_MAX);
    row("double at FLT_MAX plus half ulp", 6, be, "47EFFFFFF0000000", kInf);
    row("int24 be negative", 7, be, "FFFFFE", -2.0f);
    row("int24 be 128", 7, be, "000080", 128.0f);
    // 0x800000 has the 24-bit sign bit set, giving -2^23.
    row("int24 be minimum", 7, be, "800000", -8388608.0f);
    row("int24 le 128", 7, le, "800000", 128.0f);
    row("int24 le negative", 7, le, "FEFFFF", -2.0f);
    row("int8 be", 8, be, "FE", -2.0f);
    row("int8 le", 8, le, "FE", -2.0f);
    row("int64 be negative", 9, be, "FFFFFFFFFFFFFFFE", -2.0f);
    row("int64 max rounds to 2^63", 9, be, "7FFFFFFFFFFFFFFF", 9223372036854775808.0f);
    // Little-endian 0x01000001 is 2^24 + 1, halfway between 16777216 and 16777218; the tie goes to
    // the even 16777216.
    row("int64 tie rounds to even", 9, le, "0100000100000000", 16777216.0f);
    // 0x01000003 is 16777219, whose float is 16777220.
    row("int64 rounds to nearest", 9, le, "0300000100000000", 16777220.0f);
    // 4294967295 has more bits than a float mantissa holds and rounds to 2^32.
    row("uint32 be", 10, be, "FFFFFFFF", 4294967296.0f);
    row("uint32 le", 10, le, "FEFFFFFF", 4294967296.0f);
    row("uint16 be", 11, be, "FFFE", 65534.0f);
    row("uint16 le", 11, le, "FEFF", 65534.0f);
    row("uint64 max rounds to 2^64", 12, be, "FFFFFFFFFFFFFFFF", 18446744073709551616.0f);
    row("uint64 le", 12, le, "0300000100000000", 16777220.0f);
    row("uint24 be", 15, be, "FFFFFF", 16777215.0f);
    row("uint24 le", 15, le, "FFFFFF", 16777215.0f);
    row("uint24 be 128", 15, be, "000080", 128.0f);
    row("uint24 le 128", 15, le, "800000", 128.0f);
    row("uint8", 16, be, "FE", 254.0f);
    // Codes without stored samples give zero whatever the bytes, the same as
    // formatsWithoutStoredSamplesGiveZeros checks.
    row("code 0", 0, be, "7F7F7F7F", 0.0f);
    row("code 13", 13, le, "7F7F7F7F", 0.0f);
    row("code 14", 14, be, "7F7F7F7F", 0.0f);
    row("code 17", 17, le, "7F7F7F7F", 0.0f);
}

void TestSampleDecoding::decodesStoredSamplesOfEveryFormat()
{
    QFETCH(int, format);
    QFETCH(int, byteOrder);
    QFETCH(QByteArray, stored);
    QFETCH(float, expected);

    SEGYReader reader;
    QVERIFY(load(reader, storedBytesFile(byteOrder, stored)));
    // Confirms the fixture's byte order is detected as written, so a wrong value here points at
    // decoding, not at order detection.
    QCOMPARE(SEGYReader::detectFileByteOrder(reader.fileName()), byteOrder);

    // Two samples: the one under test and the zero padding after it.
    const Samples samples(reader.readTraceSamples(0, format, 2));
    QVERIFY(samples);
    // NaN never compares equal, even to itself, so only NaN-ness is checked; otherwise the bits
    // are compared as hex strings, which shows both patterns on failure.
    if (std::isnan(expected))
        QVERIFY(std::isnan(samples[0]));
    else
        QCOMPARE(QString::number(bitsOf(samples[0]), 16), QString::number(bitsOf(expected), 16));
    // The padding sample must decode to zero, so a read of the wrong width or offset shows here.
    QCOMPARE(samples[1], 0.0f);
}

void TestSampleDecoding::extremesOnlyWidenAndIgnoreNaN()
{
    SegyFixtureWriter writer;
    writer.format = SampleFormatIeeeFloat32;
    writer.traceCount = 3;
    writer.traceSamples = 2;
    writer.sampleBytes = [](int trace) {
        const char* hex[] = {"40A00000C0400000", "3F80000040000000", "7FC00000FF800000"};
        return QByteArray::fromHex(hex[trace]); // {5, -3}, {1, 2}, {NaN, -inf}
    };
    SEGYReader reader;
    QVERIFY(load(reader, writer));
    // Right after load the extremes are -1 and 1, before any sample is read.
    QCOMPARE(reader.minSample(), -1.0);
    QCOMPARE(reader.maxSample(), 1.0);

    // The buffer is freed at the end of the statement; only the read's effect on the extremes is
    // tested.
    Samples(reader.readTraceSamples(0, SampleFormatIeeeFloat32, 2));
    QCOMPARE(reader.minSample(), -3.0);
    QCOMPARE(reader.maxSample(), 5.0);
    // Trace 1's values lie inside the range so far, so neither extreme moves.
    Samples(reader.readTraceSamples(1, SampleFormatIeeeFloat32, 2));
    QCOMPARE(reader.minSample(), -3.0);
    QCOMPARE(reader.maxSample(), 5.0);
    // The NaN leaves both extremes alone, while minus infinity widens the minimum.
    Samples(reader.readTraceSamples(2, SampleFormatIeeeFloat32, 2));
    QCOMPARE(reader.minSample(), -double(kInf));
    QCOMPARE(reader.maxSample(), 5.0);

    // A later load does not reset them.
    QVERIFY(load(reader, writer, "second.sgy"));
    // Loading a second file on the same reader keeps the maximum from the earlier reads.
    QCOMPARE(reader.maxSample(), 5.0);
}

void TestSampleDecoding::refusesReadsTheFileCannotSatisfy_data()
{
    QTest::addColumn<int>("trace");
    QTest::addColumn<int>("format");
    QTest::addColumn<quint64>("count");
    QTest::addColumn<bool>("closeFirst");

    // Three traces of 4 four-byte samples.
    QTest::newRow("negative trace") << -1 << 5 << quint64(4) << false;
    QTest::newRow("trace past the last") << 3 << 5 << quint64(4) << false;
    // Trace 2 is the last; five 4-byte samples need 20 bytes where the trace holds 16.
    QTest::newRow("more than the file holds") << 2 << 5 << quint64(5) << false;
    QTest::newRow("more than the file holds, 8-byte format") << 2 << 6 << quint64(3) << false;
    // (2^61 + 1) × 8 = 2^64 + 8, which wraps to 8 in 64 bits and would look small enough to read.
    QTest::newRow("byte size overflows") << 0 << 6 << (quint64(1) << 61) + 1 << false;
    QTest::newRow("largest count") << 0 << 5 << std::numeric_limits<quint64>::max() << false;
    // A zero-width format makes the byte size 0 for any count, yet the read is still refused.
    QTest::newRow("zero-width format, huge count") << 0 << 0 << std::numeric_limits<quint64>::max() << false;
    QTest::newRow("zero count") << 0 << 5 << quint64(0) << false;
    QTest::newRow("closed reader") << 0 << 5 << quint64(4) << true;
}

void TestSampleDecoding::refusesReadsTheFileCannotSatisfy()
{
    QFETCH(int, trace);
    QFETCH(int, format);
    QFETCH(quint64, count);
    QFETCH(bool, closeFirst);

    SegyFixtureWriter writer;
    writer.format = SampleFormatIeeeFloat32;
    writer.traceCount = 3;
    writer.traceSamples = 4;
    // If a refused read decoded these samples anyway, the extremes would move off ±1, which the
    // test checks below.
    writer.sampleBytes = [](int) { return QByteArray::fromHex("C2C80000C2C8000042C8000042C80000"); };
    SEGYReader reader;
    QVERIFY(load(reader, writer));
    if (closeFirst)
        reader.close();

    const Samples samples(reader.readTraceSamples(trace, format, count));
    QVERIFY(!samples);
    QCOMPARE(reader.minSample(), -1.0);
    QCOMPARE(reader.maxSample(), 1.0);
    // The raw read is checked only for non-zero formats and counts; format 0 gives a non-null
    // buffer (see formatsWithoutStoredSamplesGiveZeros), so it is not part of this check.
    if (format != 0 && count != 0)
        QVERIFY(!RawBytes(reader.readTraceData(trace, format, count)));
}

void TestSampleDecoding::formatsWithoutStoredSamplesGiveZeros()
{
    SegyFixtureWriter writer;
    writer.traceCount = 1;
    SEGYReader reader;
    QVERIFY(load(reader, writer));
    for (const int format : {0, 13, 14, 17}) {
        // Nothing is read for these codes: an empty buffer, not a failure.
        QVERIFY(RawBytes(reader.readTraceData(0, format, 5)));
        const Samples samples(reader.readTraceSamples(0, format, 5));
        QVERIFY(samples);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(bitsOf(samples[i]), 0u);
    }
    // Reads with these codes leave the extremes at their values after load.
    QCOMPARE(reader.minSample(), -1.0);
    QCOMPARE(reader.maxSample(), 1.0);
}

QTEST_GUILESS_MAIN(TestSampleDecoding)
#include "tst_samples_decoding.moc"
