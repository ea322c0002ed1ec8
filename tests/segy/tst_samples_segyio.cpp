// Our decoded samples against an independent reader (python3-segyio, with numpy
// for what segyio does not do) on generated files and on real files.

#include "segyfixturewriter.h"
#include "segyreader.h"
#include "segysamplefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>

using namespace TarvelSEG;

namespace {

// Writes the reference samples of every trace as: int32 traces, int32 samples,
// then float32 values, all little-endian. Modes: "segyio" (segyio's own decoding),
// "stored-ibm" (exact IBM from the bytes as stored, first byte sign and
// exponent, as our reader reads IBM in little-endian files), "npy" (the ObsPy
// array stored beside the file). Exit code 3: no segyio.
const char* const kReferenceScript = R"PY(
import sys
try:
    import numpy as np
    import segyio
except ImportError:
    sys.exit(3)
path, endian, mode, out = sys.argv[1:5]
with segyio.open(path, ignore_geometry=True, endian=endian) as f:
    n, ns = f.tracecount, len(f.samples)
    if mode == "segyio":
        data = np.asarray(f.trace.raw[:], dtype=np.float64).reshape(n, ns)
    elif mode == "stored-ibm":
        raw = np.fromfile(path, dtype=np.uint8)[3600:3600 + n * (240 + 4 * ns)]
        b = raw.reshape(n, 240 + 4 * ns)[:, 240:].reshape(n, ns, 4).astype(np.int64)
        fraction = (b[..., 1] << 16) | (b[..., 2] << 8) | b[..., 3]
        value = np.ldexp(fraction.astype(np.float64), 4 * ((b[..., 0] & 0x7F) - 64) - 24)
        data = np.where(b[..., 0] & 0x80, -value, value)
    else:
        data = np.load(path + ".npy").astype(np.float64).reshape(n, ns)
with np.errstate(over="ignore"):
    values = data.astype("<f4")
with open(out, "wb") as o:
    o.write(np.array([n, ns], dtype="<i4").tobytes())
    o.write(values.tobytes())
)PY";

// A reference reader's output: trace and sample counts plus each sample's float32 bits, traces one
// after another.
struct Reference {
    int traces = 0;
    int samples = 0;
    QVector<quint32> bits;
};

quint32 bitsOf(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Equal means the same bits, or NaN on both sides whatever its payload; 0.0 and -0.0 do not match.
bool sameSample(quint32 a, quint32 b)
{
    float fa;
    float fb;
    std::memcpy(&fa, &a, sizeof fa);
    std::memcpy(&fb, &b, sizeof fb);
    return a == b || (std::isnan(fa) && std::isnan(fb));
}

// segyio 1.8.3 decodes unnormalised IBM values (leading hex digit of a non-zero
// fraction 0) wrongly; those samples are checked against the stored-bytes rule instead.
bool unnormalisedIbm(const char* stored)
{
    const auto* b = reinterpret_cast<const unsigned char*>(stored);
    // b[1]'s high nibble is the leading hex digit of the fraction; zero there with a non-zero
    // fraction is unnormalised, as with 41 00 00 01.
    return (b[1] & 0xF0) == 0 && (b[1] | b[2] | b[3]) != 0;
}

// The seed fixes every byte, so each run writes the same file; each sample copies the low width
// bytes of a 32-bit word, which covers only formats at most four bytes wide.
QByteArray randomSamples(int format, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    const int width = SEGYReader::sampleSize(format);
    QByteArray bytes(count * width, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        char* sample = bytes.data() + i * width;
        const quint32 word = random.generate();
        std::memcpy(sample, &word, size_t(width));
        if (format == SampleFormatIbmFloat32) {
            // Normalised values of moderate exponent, either sign.
            sample[0] = char((word & 0x80) | (0x38 + (word >> 8) % 16));
            // Setting bit 4 makes the leading hex digit non-zero, so every generated IBM sample is
            // normalised and none needs skipping.
            sample[1] = char(sample[1] | 0x10);
        } else if (format == SampleFormatIeeeFloat32) {
            float value;
            std::memcpy(&value, sample, sizeof value);
            // Zeroing bytes 0 and 3 leaves at most one exponent bit set in either byte order, so
            // the value is finite whichever end holds the exponent.
            if (!std::isfinite(value))
                sample[0] = sample[3] = 0;
        }
    }
    return bytes;
}

} // namespace

class TestSamplesAgainstSegyio : public QObject
{
    Q_OBJECT

private slots:
    // Writes the script once; the QFile closes when this function returns, before any test starts
    // python.
    void initTestCase();
    void cleanup();
    void matchesIndependentReaderOnGeneratedFiles_data();
    void matchesIndependentReaderOnGeneratedFiles();
    void matchesIndependentReaderOnRealFiles_data();
    void matchesIndependentReaderOnRealFiles();

private:
    QTemporaryDir m_dir;
    QString m_script;
    enum class Outcome { Read, NoSegyio, Failed };
    Outcome reference(const QString& path, const QString& endian, const QString& mode, Reference* out);
    void compareWithReader(const QString& path, const Reference& expected, bool skipUnnormalisedIbm);
};

void TestSamplesAgainstSegyio::initTestCase()
{
    m_script = m_dir.filePath("reference.py");
    QFile script(m_script);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(kReferenceScript);
}

void TestSamplesAgainstSegyio::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the script and reads its output file; a result of NoSegyio lets the caller skip, while
// Failed fails the test.
TestSamplesAgainstSegyio::Outcome TestSamplesAgainstSegyio::reference(const QString& path, const QString& endian,
                                                                      const QString& mode, Reference* out)
{
    const QString output = m_dir.filePath("reference.bin");
    QProcess python;
    python.start("/usr/bin/python3", {m_script, path, endian, mode, output});
    // If python3 cannot be started, this is counted the same as missing segyio.
    if (!python.waitForStarted())
        return Outcome::NoSegyio;
    // Two minutes at most; a hung interpreter fails the row and does not block the run.
    if (!python.waitForFinished(120000))
        return Outcome::Failed;
    // Exit code 3 is what the script returns when numpy or segyio cannot be imported.
    if (python.exitStatus() == QProcess::NormalExit && python.exitCode() == 3)
        return Outcome::NoSegyio;
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return Outcome::Failed;
    }
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::Failed;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 8)
        return Outcome::Failed;
    out->traces = qFromLittleEndian<qint32>(bytes.constData());
    out->samples = qFromLittleEndian<qint32>(bytes.constData() + 4);
    // The size check that follows catches output cut short or with counts that do not match the
    // values written.
    out->bits.resize(out->traces * out->samples);
    if (bytes.size() != 8 + out->bits.size() * 4)
        return Outcome::Failed;
    for (int i = 0; i < out->bits.size(); ++i)
        out->bits[i] = qFromLittleEndian<quint32>(bytes.constData() + 8 + 4 * i);
    return Outcome::Read;
}

void TestSamplesAgainstSegyio::compareWithReader(const QString& path, const Reference& expected,
                                                 bool skipUnnormalisedIbm)
{
    SEGYReader reader;
    QVERIFY(reader.loadFromFile(path));
    QCOMPARE(reader.traceHeaders().size(), expected.traces);
    // Decodes with the format the file declares, as the plot does.
    const int format = reader.binaryHeader()->SAMP_FRMT;
    const int width = SEGYReader::sampleSize(format);
    for (int trace = 0; trace < expected.traces; ++trace) {
        float* samples = reader.readTraceSamples(trace, format, quint64(expected.samples));
        // The stored bytes are needed only to spot unnormalised IBM samples when those are
        // skipped.
        char* stored = reader.readTraceData(trace, format, quint64(expected.samples));
        QVERIFY(samples && stored);
        int mismatches = 0;
        QString first;
        for (int i = 0; i < expected.samples; ++i) {
            if (skipUnnormalisedIbm && format == SampleFormatIbmFloat32 && unnormalisedIbm(stored + i * width))
                continue;
            const quint32 want = expected.bits[trace * expected.samples + i];
            // Counts every mismatch but keeps the text of only the first, so one failure report
            // sums up the whole trace.
            if (!sameSample(bitsOf(samples[i]), want) && mismatches++ == 0)
                first = QString("trace %1 sample %2: %3 instead of %4")
                            .arg(trace).arg(i).arg(bitsOf(samples[i]), 8, 16).arg(want, 8, 16);
        }
        // Both buffers come from new[], so they are released with delete[] before the verdict on
        // this trace.
        delete[] samples;
        delete[] stored;
        QVERIFY2(mismatches == 0, qPrintable(QString("%1 mismatches, first %2").arg(mismatches).arg(first)));
    }
}

void TestSamplesAgainstSegyio::matchesIndependentReaderOnGeneratedFiles_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<QString>("mode");
    // Formats 1, 2, 3, 5 and 8 are at most four bytes wide, as randomSamples requires.
    for (const int format : {1, 2, 3, 5, 8}) {
        QTest::addRow("format %d, big-endian", format) << format << int(BigEndian) << "segyio";
        // IBM in a little-endian file is read from the stored bytes, unlike segyio.
        QTest::addRow("format %d, little-endian", format)
            << format << int(LittleEndian) << (format == 1 ? "stored-ibm" : "segyio");
    }
}

void TestSamplesAgainstSegyio::matchesIndependentReaderOnGeneratedFiles()
{
    QFETCH(int, format);
    QFETCH(int, byteOrder);
    QFETCH(QString, mode);

    SegyFixtureWriter writer;
    writer.revision = 1;
    writer.byteOrder = byteOrder;
    writer.format = format;
    writer.traceCount = 4;
    writer.traceSamples = 50;
    // Seed format × 100 + trace gives each trace of each format its own samples, the same on every
    // run.
    writer.sampleBytes = [format](int trace) { return randomSamples(format, 50, quint32(format * 100 + trace)); };
    const QString path = m_dir.filePath(QString("generated-%1-%2.sgy").arg(format).arg(byteOrder));
    QVERIFY(writer.writeTo(path));

    Reference expected;
    const Outcome outcome = reference(path, byteOrder == BigEndian ? "big" : "little", mode, &expected);
    if (outcome == Outcome::NoSegyio)
        ORLITH_SKIP_OR_FAIL_UNDER_CI("python3-segyio is not available");
    QVERIFY(outcome == Outcome::Read);
    // No samples are skipped: every generated IBM sample is normalised.
    compareWithReader(path, expected, false);
}

void TestSamplesAgainstSegyio::matchesIndependentReaderOnRealFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("endian");
    QTest::addColumn<QString>("mode");

    auto row = [](const char* file, const char* endian, const char* mode) {
        QTest::addRow("%s (%s)", file, mode) << QString(file) << QString(endian) << QString(mode);
    };
    row("segyio/small.sgy", "big", "segyio");
    row("segyio/f3.sgy", "big", "segyio");
    row("segyio/f3-lsb.sgy", "little", "segyio");
    for (const char* name : {"Format1msb", "Format2msb", "Format3msb", "Format5msb", "Format8msb"})
        row(qPrintable(QString("segyio/multiformats/%1.sgy").arg(name)), "big", "segyio");
    for (const char* name : {"Format2lsb", "Format3lsb", "Format5lsb", "Format8lsb"})
        row(qPrintable(QString("segyio/multiformats/%1.sgy").arg(name)), "little", "segyio");
    row("obspy/ld0042_file_00018.sgy_first_trace", "big", "segyio");
    // The same file is checked against segyio and against the stored ObsPy array.
    row("obspy/ld0042_file_00018.sgy_first_trace", "big", "npy");
    row("obspy/1.sgy_first_trace", "big", "npy");
    row("obspy/one_trace_year_11.sgy", "big", "npy");
    // IBM in little-endian files: our rule reads the stored bytes, unlike segyio and ObsPy.
    row("segyio/small-lsb.sgy", "little", "stored-ibm");
    row("segyio/multiformats/Format1lsb.sgy", "little", "stored-ibm");
    row("obspy/00001034.sgy_first_trace", "little", "stored-ibm");
    row("obspy/planes.segy_first_trace", "little", "stored-ibm");
}

void TestSamplesAgainstSegyio::matchesIndependentReaderOnRealFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, endian);
    QFETCH(QString, mode);

    ORLITH_REQUIRE_SAMPLE_FOLDER();
    const QString path = SegySampleFolder::filePath(file);
    Reference expected;
    const Outcome outcome = reference(path, endian, mode, &expected);
    if (outcome == Outcome::NoSegyio)
        ORLITH_SKIP_OR_FAIL_UNDER_CI("python3-segyio is not available");
    QVERIFY(outcome == Outcome::Read);
    // Unnormalised IBM samples are skipped only against segyio; stored-ibm and npy references are
    // compared on every sample.
    compareWithReader(path, expected, mode == "segyio");
}

QTEST_GUILESS_MAIN(TestSamplesAgainstSegyio)
#include "tst_samples_segyio.moc"
