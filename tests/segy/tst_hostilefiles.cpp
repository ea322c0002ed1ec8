// Broken and hostile files: valid files damaged at random (with a fixed seed, so every run sees the
// same files) must load, give their samples and text, pass the checks and close without a crash, a
// sanitizer report, a hang or an allocation out of proportion to the file.

#include "segyfixturewriter.h"
#include "segyreader.h"
#include "segysamplefolder.h"
#include "segytestfiles.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

using namespace TarvelSEG;

// No allocation made for a file of at most a few hundred kilobytes needs more than this; under the
// address sanitizer a larger one is reported as an error instead of being served.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=64";
}

namespace {

using FixtureMaker = std::function<SegyFixtureWriter()>;

constexpr int MutantsPerFile = 40;

// The places where a damaged value changes how the file is walked: the binary header's counts,
// format, revision, flags and byte-order constant, and each trace's sample count and extension count.
struct HotField {
    qint64 offset;
    int width;
};

const HotField BinaryHotFields[] = {
    {3212, 2}, {3216, 2}, {3220, 2}, {3224, 2}, {3296, 4}, {3500, 1}, {3501, 1}, {3502, 2}, {3504, 2}, {3506, 4},
};

// The count the trace plot asks for: SAMP_N for a fixed-length file, else the trace's own count,
// SAMP_N standing in for a count of 0.
quint64 plottedSampleCount(const SegyBinaryHeader& binary, const SegyTraceHeader& trace)
{
    if (binary.FIXED_LEN == 1)
        return binary.SAMP_N;
    return trace.NSAMPLES != 0 ? trace.NSAMPLES : binary.SAMP_N;
}

// Finds the first traces' headers in the file by their stored bytes, so the hot fields of any file,
// generated or real, can be aimed at without knowing its layout.
QVector<HotField> hotFieldsOf(const QString& path, const QByteArray& bytes)
{
    QVector<HotField> fields(std::begin(BinaryHotFields), std::end(BinaryHotFields));
    SEGYReader reader;
    if (!reader.loadFromFile(path))
        return fields;
    const bool bigEndian = SEGYReader::detectFileByteOrder(path) == BigEndian;
    const bool extended = !reader.traceHeaderExtensions().isEmpty();
    const QVector<SegyTraceHeader*> traces = reader.traceHeaders();
    int from = SegyFirstTraceOffset;
    for (int i = 0; i < traces.size() && i < 8; ++i) {
        SegyTraceHeader stored;
        std::memcpy(&stored, traces[i], sizeof stored);
        if (bigEndian)
            swapTraceHeader(&stored);
        const int at = bytes.indexOf(QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored), from);
        if (at < 0)
            break;
        fields.append({at + qint64(offsetof(SegyTraceHeader, NSAMPLES)), 2});
        if (extended)
            fields.append({at + SegyTraceHeaderSize + SegyExtensionCountOffset, 2});
        from = at + SegyTraceHeaderSize;
    }
    return fields;
}

// Damages a copy of the file in one to three ways and says how, so a failure names its file.
QByteArray mutate(const QByteArray& original, const QVector<HotField>& hot, QRandomGenerator& random,
                  QString* how)
{
    QByteArray bytes = original;
    const int changes = random.bounded(1, 4);
    for (int c = 0; c < changes && !bytes.isEmpty(); ++c) {
        const HotField field = hot[random.bounded(hot.size())];
        const bool inside = field.offset + field.width <= bytes.size();
        switch (random.bounded(5)) {
        case 0: // random bytes in a hot field
            for (int i = 0; inside && i < field.width; ++i)
                bytes[int(field.offset) + i] = char(random.bounded(256));
            *how += QStringLiteral(" random@%1").arg(field.offset);
            break;
        case 1: { // a huge count: all ones, or the largest positive value in either byte order
            static const unsigned char fills[][2] = {{0xFF, 0xFF}, {0x7F, 0xFF}, {0xFF, 0x7F}, {0x80, 0x00}};
            const int fill = random.bounded(4);
            for (int i = 0; inside && i < field.width; ++i)
                bytes[int(field.offset) + i] = char(fills[fill][i == 0 ? 0 : 1]);
            *how += QStringLiteral(" huge%1@%2").arg(fill).arg(field.offset);
            break;
        }
        case 2: // a zero where a count was
            for (int i = 0; inside && i < field.width; ++i)
                bytes[int(field.offset) + i] = '\0';
            *how += QStringLiteral(" zero@%1").arg(field.offset);
            break;
        case 3: { // bit flips anywhere
            const int flips = random.bounded(1, 9);
            for (int i = 0; i < flips; ++i) {
                const int at = random.bounded(bytes.size());
                bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
            }
            *how += QStringLiteral(" flips%1").arg(flips);
            break;
        }
        default: { // cut short anywhere, the file header included
            const int at = random.bounded(bytes.size());
            bytes.truncate(at);
            *how += QStringLiteral(" cut@%1").arg(at);
            break;
        }
        }
    }
    return bytes;
}

// Loads the file and uses it as the program does; gives the first broken promise, or nothing.
QString exercise(const QString& path, const QByteArray& bytes)
{
    SEGYReader reader;
    const bool loaded = reader.loadFromFile(path);
    const QString errors = reader.errors();
    if (!errors.isEmpty() && !errors.endsWith(QStringLiteral("\r\n")))
        return QStringLiteral("error text not ended by CR LF");
    if (!loaded && !errors.startsWith(QStringLiteral("Error trying to load the file.\r\n")))
        return QStringLiteral("failed load without its error line");

    // Every trace kept costs at least its header and one sample byte of the file.
    const QVector<SegyTraceHeader*> traces = reader.traceHeaders();
    const int extensions = reader.traceHeaderExtensions().size();
    if (qint64(traces.size()) * (SegyTraceHeaderSize + 1) > bytes.size())
        return QStringLiteral("%1 traces in %2 bytes").arg(traces.size()).arg(bytes.size());
    if (extensions != 0 && extensions != traces.size())
        return QStringLiteral("%1 extensions for %2 traces").arg(extensions).arg(traces.size());

    if (const SegyBinaryHeader* binary = reader.binaryHeader()) {
        const int format = binary->SAMP_FRMT;
        const quint64 width = quint64(SEGYReader::sampleSize(format));
        for (int i = 0; i < traces.size(); ++i) {
            const quint64 count = plottedSampleCount(*binary, *traces[i]);
            std::unique_ptr<float[]> samples(reader.readTraceSamples(i, format, count));
            if (samples && count * width > quint64(bytes.size()))
                return QStringLiteral("trace %1 gave %2 samples beyond the file").arg(i).arg(count);
        }
        // Counts no file can hold, and traces the scan never saw.
        for (const quint64 count : {quint64(1) << 40, ~quint64(0)}) {
            std::unique_ptr<float[]> samples(reader.readTraceSamples(0, format, count));
            if (samples)
                return QStringLiteral("a count of %1 was served").arg(count);
        }
        for (const int trace : {-1, int(traces.size())}) {
            std::unique_ptr<char[]> raw(reader.readTraceData(trace, format, 1));
            if (raw)
                return QStringLiteral("trace %1 does not exist but was read").arg(trace);
        }
    }
    if (reader.textHeaderAscii().size() != SegyTextHeaderSize || reader.textHeaderEbcdic().size() != SegyTextHeaderSize)
        return QStringLiteral("textual header not 3200 characters");

    // Writing back what was read, unchanged, must leave every byte of the file as it was: any
    // wrong offset, byte order or stray byte written shows here.
    if (loaded) {
        QVector<int> all;
        for (int i = 0; i < traces.size(); ++i)
            all.append(i);
        const QString ebcdic = reader.textHeaderEbcdic();
        QByteArray text(ebcdic.size(), Qt::Uninitialized);
        for (int i = 0; i < ebcdic.size(); ++i)
            text[i] = char(ebcdic.at(i).unicode());
        if (!reader.saveTextHeader(text))
            return QStringLiteral("unchanged textual header not saved");
        if (!all.isEmpty() && !reader.saveTraceHeaderList(all))
            return QStringLiteral("unchanged trace headers not saved");
        if (SegyTestFiles::read(path) != bytes)
            return QStringLiteral("saving unchanged headers changed the file");
    }
    reader.close();
    return QString();
}

SegyFixtureWriter fixture(int revision, int byteOrder, int format, int traces, int samples)
{
    SegyFixtureWriter writer;
    writer.revision = revision;
    writer.byteOrder = byteOrder;
    writer.format = format;
    writer.traceCount = traces;
    writer.traceSamples = samples;
    writer.textHeader = QByteArray("\xC3\xF0\xF1\x40\xC8\xD6\xE2\xE3\xC9\xD3\xC5");
    writer.traceHeader = [](int trace, SegyTraceHeader& h) {
        h.CDP_X = 1000 + trace;
        h.SHOTPOINT_NUM = -trace;
    };
    writer.sampleBytes = [samples, format](int trace) {
        QByteArray bytes(samples * SEGYReader::sampleSize(format), Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(trace * 37 + i * 11);
        return bytes;
    };
    return writer;
}

} // namespace

Q_DECLARE_METATYPE(FixtureMaker)

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void damagedFilesLoadReadAndCloseWithoutHarm_data();
    void damagedFilesLoadReadAndCloseWithoutHarm();
};

void TestHostileFiles::damagedFilesLoadReadAndCloseWithoutHarm_data()
{
    QTest::addColumn<FixtureMaker>("make");
    QTest::addColumn<QString>("sample");

    QTest::newRow("revision 0, big-endian, IBM") << FixtureMaker([] { return fixture(0, BigEndian, 1, 12, 16); })
                                                 << QString();
    QTest::newRow("revision 1, little-endian, extended text") << FixtureMaker([] {
        SegyFixtureWriter f = fixture(1, LittleEndian, 3, 10, 20);
        f.extendedTextHeaders = 1;
        return f;
    }) << QString();
    QTest::newRow("revision 2, big-endian, extended text and an extension") << FixtureMaker([] {
        SegyFixtureWriter f = fixture(2, BigEndian, 5, 6, 8);
        f.extendedTextHeaders = 2;
        f.traceExtensions = 1;
        return f;
    }) << QString();
    QTest::newRow("revision 2, little-endian, two extensions, lengths differ") << FixtureMaker([] {
        SegyFixtureWriter f = fixture(2, LittleEndian, 7, 5, 0);
        f.traceExtensions = 2;
        f.traceHeader = [](int trace, SegyTraceHeader& h) { h.NSAMPLES = quint16(3 + trace); };
        f.sampleBytes = [](int trace) { return QByteArray((3 + trace) * 3, char(0x80 + trace)); };
        return f;
    }) << QString();
    QTest::newRow("revision 2, middle-endian, one-byte samples") << FixtureMaker([] {
        return fixture(2, MiddleEndian, 16, 4, 9);
    }) << QString();
    QTest::newRow("revision 1, big-endian, fixed length, stale trace counts") << FixtureMaker([] {
        SegyFixtureWriter f = fixture(1, BigEndian, 6, 6, 5);
        f.binaryFields.insert(38, 1); // FIXED_LEN
        f.traceHeader = [](int, SegyTraceHeader& h) { h.NSAMPLES = 77; };
        return f;
    }) << QString();

    for (const char* sample : {"segyio/small.sgy", "segyio/f3-lsb.sgy", "segyio/trace-header-extensions.sgy",
                               "segyio/mapping-mixed-order.sgy", "segyio/multiformats/Format15msb.sgy",
                               "obspy/00001034.sgy_first_trace", "seisio/test_rev1_4.segy"})
        QTest::newRow(sample) << FixtureMaker() << QString::fromLatin1(sample);
}

void TestHostileFiles::damagedFilesLoadReadAndCloseWithoutHarm()
{
    QFETCH(FixtureMaker, make);
    QFETCH(QString, sample);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString basePath = dir.filePath(QStringLiteral("base.sgy"));
    QByteArray base;
    if (make) {
        base = make().bytes();
    } else {
        ORLITH_REQUIRE_SAMPLE_FOLDER();
        base = SegyTestFiles::read(SegySampleFolder::filePath(sample));
        QVERIFY2(!base.isEmpty(), qPrintable(SegySampleFolder::filePath(sample)));
    }
    QVERIFY(SegyTestFiles::write(basePath, base));
    QCOMPARE(exercise(basePath, base), QString());
    const QVector<HotField> hot = hotFieldsOf(basePath, base);
    QVERIFY(hot.size() > int(std::size(BinaryHotFields)));

    // One seed per file: the damage depends on nothing but the row.
    QRandomGenerator random(qHash(QString::fromLatin1(QTest::currentDataTag())));
    const QString path = dir.filePath(QStringLiteral("damaged.sgy"));
    for (int m = 0; m < MutantsPerFile; ++m) {
        QString how;
        const QByteArray damaged = mutate(base, hot, random, &how);
        QVERIFY(SegyTestFiles::write(path, damaged));
        const QString problem = exercise(path, damaged);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("damage %1:%2: %3").arg(m).arg(how, problem)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
