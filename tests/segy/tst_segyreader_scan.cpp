// The trace-header scan: trace boundaries, extensions, end of file, progress, large files.

#include "segyfixturewriter.h"
#include "segyreader.h"

#include <QFile>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace TarvelSEG;

using FixtureChange = std::function<void(SegyFixtureWriter&)>;
// Registering the std::function type lets QFETCH move the row's change through QVariant.
Q_DECLARE_METATYPE(FixtureChange)

namespace {

// These name the binaryFields keys used by the rows below. Each inserted value replaces whatever
// the writer would put in that slot.
enum BinarySlot { SlotSampleCount = 7, SlotFixedLength = 38, SlotTextHeaders = 39, SlotAdditionalHeaders = 40 };

// Six traces of four IBM samples (256 bytes each) after the 3600-byte file header.
SegyFixtureWriter sixTraces()
{
    SegyFixtureWriter fixture;
    fixture.traceCount = 6;
    fixture.traceSamples = 4;
    return fixture;
}

// An empty path on write failure makes the following load fail, rather than testing a stale file.
QString writeFixture(const QTemporaryDir& dir, const SegyFixtureWriter& fixture)
{
    const QString path = dir.filePath(QStringLiteral("scan.sgy"));
    return fixture.writeTo(path) ? path : QString();
}

// A file of any size that takes no room: the given leading bytes, then zeros.
class ZeroFilledDevice : public QIODevice
{
public:
    // The reported size can far exceed the stored bytes, since everything after m_head reads as
    // zeros.
    ZeroFilledDevice(QByteArray head, qint64 size) : m_head(std::move(head)), m_size(size) {}
    qint64 size() const override { return m_size; }

protected:
    // Reads are clamped to m_size and filled with zeros, and only the part overlapping m_head is
    // copied. For example, with a 3600-byte head, a 20-byte read at 3590 returns 20 bytes: ten
    // from the head, then ten zeros.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 offset = pos();
        // The floor of 0 makes a read at or past the end return 0 rather than a negative count.
        const qint64 length = std::max<qint64>(0, std::min(maxSize, m_size - offset));
        std::memset(data, 0, std::size_t(length));
        if (offset < m_head.size())
            std::memcpy(data, m_head.constData() + offset, std::size_t(std::min<qint64>(length, m_head.size() - offset)));
        return length;
    }
    // Returning -1 refuses every write, so the device is read-only in practice.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_head;
    qint64 m_size;
};

// The percentages a scan announced, in order.
QList<int> progressValues(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& args : spy)
        values << args.at(0).toInt();
    return values;
}

} // namespace

class TestSegyReaderScan : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void scanFindsEachTraceBoundary_data();
    void scanFindsEachTraceBoundary();
    void traceDataStartsAfterItsExtensions_data();
    void traceDataStartsAfterItsExtensions();
    void extensionCutByTheEndReadsAsZeros();
    void scanAnnouncesStartProgressAndEndInOrder();
    void progressRisesOnceThroughEachPercent();
    void progressPassesHundredForATraceCutShort();
    void progressEndsOnHundredTwiceBeyondTwoGibibytes_data();
    void progressEndsOnHundredTwiceBeyondTwoGibibytes();
    void manyTinyTracesLoadInFull();
    void filesBeyondFourGibibytesKeepTrueOffsets();
};

void TestSegyReaderScan::scanFindsEachTraceBoundary_data()
{
    QTest::addColumn<FixtureChange>("change");
    QTest::addColumn<int>("traces");
    QTest::addColumn<int>("extensions");

    QTest::newRow("plain") << FixtureChange([](SegyFixtureWriter&) {}) << 6 << 0;
    QTest::newRow("little-endian") << FixtureChange([](SegyFixtureWriter& f) { f.byteOrder = LittleEndian; }) << 6 << 0;
    // Trace k has k+1 samples of 4 bytes, so the scan must use each header's own NSAMPLES to step
    // to the next trace.
    QTest::newRow("lengths differ per trace") << FixtureChange([](SegyFixtureWriter& f) {
        f.traceHeader = [](int trace, SegyTraceHeader& h) { h.NSAMPLES = quint16(trace + 1); };
        f.sampleBytes = [](int trace) { return QByteArray((trace + 1) * 4, '\1'); };
    }) << 6 << 0;
    // Trace 3 has 0 samples and there is no SAMP_N fallback, so the scan stops before it, keeping
    // traces 0 to 2.
    QTest::newRow("zero samples and no SAMP_N stop the scan") << FixtureChange([](SegyFixtureWriter& f) {
        f.binarySamples = 0;
        f.traceHeader = [](int trace, SegyTraceHeader& h) { h.NSAMPLES = trace == 3 ? 0 : 4; };
    }) << 3 << 0;
    QTest::newRow("zero samples take SAMP_N") << FixtureChange([](SegyFixtureWriter& f) {
        f.traceHeader = [](int, SegyTraceHeader& h) { h.NSAMPLES = 0; };
    }) << 6 << 0;
    QTest::newRow("fixed length takes SAMP_N over stale counts") << FixtureChange([](SegyFixtureWriter& f) {
        f.binaryFields.insert(SlotFixedLength, 1);
        f.traceHeader = [](int, SegyTraceHeader& h) { h.NSAMPLES = 462; };
    }) << 6 << 0;
    // 462 four-byte samples make a 240 + 1848 = 2088-byte stride. The second header would start at
    // 3600 + 2088 = 5688, past the file's 5136 bytes, so only one trace is kept.
    QTest::newRow("stale counts without fixed length") << FixtureChange([](SegyFixtureWriter& f) {
        f.traceHeader = [](int, SegyTraceHeader& h) { h.NSAMPLES = 462; };
    }) << 1 << 0;
    // With SAMP_N at 0, the fixed-length flag falls back to each header's count of 4.
    QTest::newRow("fixed length without SAMP_N keeps own counts") << FixtureChange([](SegyFixtureWriter& f) {
        f.binaryFields.insert(SlotFixedLength, 1);
        f.binarySamples = 0;
    }) << 6 << 0;
    // Format 13 has no sample width, so the scan keeps no trace.
    QTest::newRow("format without sample bytes") << FixtureChange([](SegyFixtureWriter& f) { f.format = 13; }) << 0 << 0;
    QTest::newRow("file ends right after a header") << FixtureChange([](SegyFixtureWriter& f) {
        // 3600 + 5 × 256 + 240 = 5120 holds the sixth header complete but no sample byte, and a
        // header with no data after it is dropped.
        f.truncateAt = 3600 + 5 * 256 + 240;
    }) << 5 << 0;
    QTest::newRow("last trace cut inside its samples") << FixtureChange([](SegyFixtureWriter& f) {
        // One sample byte more is enough for the sixth trace to count, even though its samples are
        // cut short.
        f.truncateAt = 3600 + 5 * 256 + 241;
    }) << 6 << 0;
    QTest::newRow("file ends inside a header") << FixtureChange([](SegyFixtureWriter& f) {
        // The third header is only 100 bytes long when the file ends, so two traces remain.
        f.truncateAt = 3600 + 2 * 256 + 100;
    }) << 2 << 0;
    QTest::newRow("rev 2 skips extended textual headers") << FixtureChange([](SegyFixtureWriter& f) {
        f.revision = 2;
        f.extendedTextHeaders = 2;
    }) << 6 << 0;
    QTest::newRow("rev 1 skips extended textual headers") << FixtureChange([](SegyFixtureWriter& f) {
        f.extendedTextHeaders = 1;
    }) << 6 << 0;
    QTest::newRow("rev 0 ignores the textual header count") << FixtureChange([](SegyFixtureWriter& f) {
        f.revision = 0;
        f.binaryFields.insert(SlotTextHeaders, 3);
    }) << 6 << 0;
    QTest::newRow("rev 3 ignores both counts") << FixtureChange([](SegyFixtureWriter& f) {
        f.revision = 3;
        f.binaryFields.insert(SlotTextHeaders, 3);
        f.binaryFields.insert(SlotAdditionalHeaders, 1);
    }) << 6 << 0;
    // A negative textual header count leaves no trace for revision 1 or 2, while the load still
    // succeeds.
    QTest::newRow("rev 2 negative textual header count") << FixtureChange([](SegyFixtureWriter& f) {
        f.revision = 2;
        f.binaryFields.insert(SlotTextHeaders, -1);
    }) << 0 << 0;
    QTest::newRow("rev 1 negative textual header count") << FixtureChange([](SegyFixtureWriter& f) {
        f.binaryFields.insert(SlotTextHeaders, -1);
    }) << 0 << 0;
    QTest::newRow("one extension per trace") << FixtureChange([](SegyFixtureWriter& f) {
        f.revision = 2;
        f.traceExtensions = 1;
    }) << 6 << 6;
    QTest::newRow("two extensions per trace, little-endian") << FixtureChange([](SegyFixtureWriter& f) {
        f.revision = 2;
        f.byteOrder = LittleEndian;
        f.traceExtensions = 2;
    }) << 6 << 6;
    QTest::newRow("negative extension count ends after its trace") << FixtureChange([](SegyFixtureWriter& f) {
        f.revision = 2;
        f.traceExtensions = 1;
        // Trace 2's extension count is -1, so the scan keeps that trace and its extension and then
        // stops: three of each.
        f.extensionCount = [](int trace) { return qint16(trace == 2 ? -1 : 1); };
    }) << 3 << 3;
    // Revision 1 ignores the additional-header count, so no extensions are read.
    QTest::newRow("rev 1 reads no extensions") << FixtureChange([](SegyFixtureWriter& f) {
        f.binaryFields.insert(SlotAdditionalHeaders, 1);
    }) << 6 << 0;
}

void TestSegyReaderScan::scanFindsEachTraceBoundary()
{
    QFETCH(FixtureChange, change);
    QFETCH(int, traces);
    QFETCH(int, extensions);
    SegyFixtureWriter fixture = sixTraces();
    change(fixture);
    QTemporaryDir dir;
    const QString path = writeFixture(dir, fixture);
    SEGYReader reader;
    QVERIFY(reader.loadFromFile(path)); // an early end of the scan never fails the load
    const QVector<SegyTraceHeader*> found = reader.traceHeaders();
    QCOMPARE(found.size(), traces);
    for (int i = 0; i < found.size(); ++i)
        QCOMPARE(found[i]->TR_NO, i + 1);
    QCOMPARE(reader.traceHeaderExtensions().size(), extensions);
}

void TestSegyReaderScan::traceDataStartsAfterItsExtensions_data()
{
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstDataByte");
    // The sample bytes start with 0x5A, the extension is zeros apart from its count, and the
    // trace header starts with 0x7A: the byte found shows where the data offset points.
    QTest::newRow("count 1") << int(BigEndian) << 1 << 1 << 0x5A;
    QTest::newRow("count 2") << int(BigEndian) << 2 << 2 << 0x5A;
    QTest::newRow("count 2 little-endian") << int(LittleEndian) << 2 << 2 << 0x5A;
    QTest::newRow("count 0 covers the extension read") << int(BigEndian) << 1 << 0 << 0x5A;
    // Count 0 still skips the one extension that was read. Count -1 leaves the data offset on the
    // trace header itself.
    QTest::newRow("count -1 points at the header") << int(BigEndian) << 1 << -1 << 0x7A;
}

void TestSegyReaderScan::traceDataStartsAfterItsExtensions()
{
    QFETCH(int, byteOrder);
    QFETCH(int, written);
    QFETCH(int, count);
    QFETCH(int, firstDataByte);
    SegyFixtureWriter fixture;
    fixture.revision = 2;
    fixture.byteOrder = byteOrder;
    fixture.format = 16;
    fixture.traceCount = 1;
    fixture.traceSamples = 8;
    fixture.traceExtensions = written;
    fixture.extensionCount = [count](int) { return qint16(count); };
    // The value is chosen so the header's first byte is 0x7A in either byte order: 0x7A000000
    // big-endian, 0x7A little-endian.
    fixture.traceHeader = [byteOrder](int, SegyTraceHeader& h) { h.TR_NO = byteOrder == BigEndian ? 0x7A000000 : 0x7A; };
    fixture.sampleBytes = [](int) { return QByteArray("\x5A\1\2\3\4\5\6\7", 8); };
    QTemporaryDir dir;
    SEGYReader reader;
    QVERIFY(reader.loadFromFile(writeFixture(dir, fixture)));
    QCOMPARE(reader.traceHeaders().size(), 1);
    // The returned buffer is held in unique_ptr<char[]>, so the test frees it with delete[].
    std::unique_ptr<char[]> data(reader.readTraceData(0, 16, 1));
    QVERIFY(data);
    QCOMPARE(int(static_cast<unsigned char>(data[0])), firstDataByte);
}

void TestSegyReaderScan::extensionCutByTheEndReadsAsZeros()
{
    SegyFixtureWriter fixture;
    fixture.revision = 2;
    fixture.traceCount = 1;
    fixture.traceExtensions = 1;
    // 0x0101 has equal bytes, so byte order makes no difference to what lands in the file.
    fixture.extensionCount = [](int) { return qint16(0x0101); };
    // 3600 + 240 + 157 keeps extension bytes 0 to 156, which includes the count's first byte at
    // 156. The read must zero-fill the other 83 bytes of the 240 rather than drop the extension.
    fixture.truncateAt = 3600 + 240 + 157; // half of the count's two bytes
    QTemporaryDir dir;
    SEGYReader reader;
    QVERIFY(reader.loadFromFile(writeFixture(dir, fixture)));
    QCOMPARE(reader.traceHeaders().size(), 1);
    QCOMPARE(reader.traceHeaderExtensions().size(), 1);
    const SegyTraceHeaderExtension* extension = reader.traceHeaderExtensions().first();
    QCOMPARE(int(extension->bytes[156]), 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(extension->bytes) + 157, 83), QByteArray(83, '\0'));
}

void TestSegyReaderScan::scanAnnouncesStartProgressAndEndInOrder()
{
    SegyFixtureWriter fixture; // headers only: 3600 bytes
    QTemporaryDir dir;
    const QString path = writeFixture(dir, fixture);
    SEGYReader reader;
    QStringList events;
    connect(&reader, &SEGYReader::loadHeadersStarted, [&] { events << QStringLiteral("started"); });
    connect(&reader, &SEGYReader::loadHeadersProgress, [&](int p) { events << QString::number(p); });
    connect(&reader, &SEGYReader::loadHeadersCompleted, [&] { events << QStringLiteral("completed"); });
    QVERIFY(reader.loadFromFile(path));
    // Even a file with no traces announces 0 first, then 100 twice, before completion.
    QCOMPARE(events, QStringList({"started", "0", "100", "100", "completed"}));
    QVERIFY(reader.traceHeaders().isEmpty());
    QCOMPARE(reader.errors(),
             QStringLiteral("- Very short number of trace headers found.\r\n"
                            "- No positioning data found in source, receiver or ensamble fields.\r\n"));
}

void TestSegyReaderScan::progressRisesOnceThroughEachPercent()
{
    // 996 traces of 1000 bytes: 999,600 bytes.
    SegyFixtureWriter fixture;
    // 190 four-byte samples plus the 240-byte header make exactly 1000 bytes per trace.
    fixture.format = 5;
    fixture.traceCount = 996;
    fixture.traceSamples = 190;
    QTemporaryDir dir;
    SEGYReader reader;
    QSignalSpy progress(&reader, &SEGYReader::loadHeadersProgress);
    QVERIFY(reader.loadFromFile(writeFixture(dir, fixture)));
    QCOMPARE(reader.traceHeaders().size(), 996);
    const QList<int> values = progressValues(progress);
    // Between 50 and 103 values are allowed: a leading 0, strictly rising percentages, and a final
    // 100 twice. A percentage repeated in the middle would fail the loop below.
    QVERIFY(values.size() >= 50 && values.size() <= 103);
    QCOMPARE(values.first(), 0);
    QCOMPARE(values.mid(values.size() - 2), QList<int>({100, 100}));
    for (int i = 1; i < values.size() - 1; ++i)
        QVERIFY2(values[i] > values[i - 1], qPrintable(QString::number(i)));
}

void TestSegyReaderScan::progressPassesHundredForATraceCutShort()
{
    // One trace of 4000 sample bytes cut to 10: the position after it lies far beyond the end.
    SegyFixtureWriter fixture;
    fixture.format = 5;
    fixture.traceCount = 1;
    fixture.traceSamples = 1000;
    // The header ends at 3840, followed by 10 of the 4000 sample bytes.
    fixture.truncateAt = 3850;
    QTemporaryDir dir;
    SEGYReader reader;
    QSignalSpy progress(&reader, &SEGYReader::loadHeadersProgress);
    QVERIFY(reader.loadFromFile(writeFixture(dir, fixture)));
    QCOMPARE(reader.traceHeaders().size(), 1);
    const QList<int> values = progressValues(progress);
    // The values are positions over the 3850-byte size: 3600 × 100 / 3850 gives 93, and the next
    // trace start at 7840 gives 203. A closing 100 follows.
    QCOMPARE(values, QList<int>({0, 93, 203, 100}));
}

void TestSegyReaderScan::progressEndsOnHundredTwiceBeyondTwoGibibytes_data()
{
    QTest::addColumn<qint64>("size");
    // Traces of 524,520 bytes (65535 double samples) fill both sizes exactly.
    QTest::newRow("6400 traces") << qint64(3356931600);
    QTest::newRow("6401 traces") << qint64(3357456120);
}

void TestSegyReaderScan::progressEndsOnHundredTwiceBeyondTwoGibibytes()
{
    QFETCH(qint64, size);
    SegyFixtureWriter fixture;
    fixture.format = 6;
    // SAMP_N 65535 with the fixed-length flag and format 6 gives every all-zero trace a 240 +
    // 65535 × 8 = 524,520-byte stride.
    fixture.binarySamples = 65535;
    fixture.binaryFields.insert(SlotFixedLength, 1);
    auto* device = new ZeroFilledDevice(fixture.bytes(), size);
    QVERIFY(device->open(QIODevice::ReadOnly));
    SEGYReader reader;
    QSignalSpy progress(&reader, &SEGYReader::loadHeadersProgress);
    QVERIFY(reader.loadFromDevice(device, QStringLiteral("large.sgy"))); // the reader now owns it
    // The traces fill the device exactly, so the count is (size - 3600) / 524,520: 6400 or 6401.
    QCOMPARE(qint64(reader.traceHeaders().size()), (size - 3600) / (240 + 65535 * 8));
    const QList<int> values = progressValues(progress);
    // The ending 99, 100, 100 shows the percentage does not overflow or go negative past 2 GiB.
    QCOMPARE(values.mid(values.size() - 3), QList<int>({99, 100, 100}));
}

void TestSegyReaderScan::manyTinyTracesLoadInFull()
{
    // 200,000 traces of a single byte: a hostile shape that must neither crash nor stall.
    SegyFixtureWriter fixture;
    // One one-byte sample per trace gives a 241-byte stride: 3600 + 200,000 × 241 = 48,203,600
    // bytes.
    fixture.format = 8;
    fixture.traceCount = 200000;
    fixture.traceSamples = 1;
    QTemporaryDir dir;
    SEGYReader reader;
    QVERIFY(reader.loadFromFile(writeFixture(dir, fixture)));
    QCOMPARE(reader.traceHeaders().size(), 200000);
    QCOMPARE(reader.traceHeaders().last()->TR_NO, 200000);
    // Reading the last trace shows its data offset is still valid after 200,000 scan steps.
    std::unique_ptr<char[]> data(reader.readTraceData(199999, 8, 1));
    QVERIFY(data);
}

// A sparse file of 4.5 GiB whose traces are all 524,520 bytes long: the traces past 4 GiB must
// be found where they are, progress must stay a true percentage, and a write-back must land on
// the trace it belongs to.
void TestSegyReaderScan::filesBeyondFourGibibytesKeepTrueOffsets()
{
    QTemporaryDir dir;
    // 9 << 29 is 4,831,838,208 bytes, which is 4.5 GiB.
    const qint64 size = qint64(9) << 29;
    // Requires the file size plus 1 GiB of free space, in case the file system stores the zeros.
    if (QStorageInfo(dir.path()).bytesAvailable() < size + (qint64(1) << 30))
        QSKIP("not enough room should the file system not keep the file sparse");
    SegyFixtureWriter fixture;
    fixture.format = 6;
    fixture.binarySamples = 65535;
    fixture.binaryFields.insert(SlotFixedLength, 1);
    fixture.traceCount = 1;
    fixture.traceSamples = 65535;
    fixture.traceHeader = [](int, SegyTraceHeader& h) { h.CDP_X = 1; };
    const QString path = writeFixture(dir, fixture);
    const qint64 stride = 240 + 65535 * 8;
    // (2^32 - 3600) / 524,520 = 8188, so target 8189 starts at 3600 + 8189 × 524,520 =
    // 4,295,297,880, just past 4 GiB.
    const qint64 target = ((qint64(1) << 32) - 3600) / stride + 1; // first trace past 4 GiB
    const qint64 targetOffset = 3600 + target * stride;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Resizing pads the file with zeros, so every other header reads as zeros with 0 samples
        // and takes the fixed SAMP_N stride.
        QVERIFY(file.resize(size));
        QVERIFY(file.seek(targetOffset));
        // Big-endian 0x01020304 at the header's start becomes the target's TR_NO.
        file.write(QByteArray::fromHex("01020304"));
        QVERIFY(file.seek(targetOffset + 240));
        // 0x5A is the target's first sample byte, which readTraceData must return.
        file.write("\x5A", 1);
    }
    QVERIFY(targetOffset > (qint64(1) << 32));

    SEGYReader reader;
    QSignalSpy progress(&reader, &SEGYReader::loadHeadersProgress);
    QVERIFY(reader.loadFromFile(path));
    const QVector<SegyTraceHeader*> traces = reader.traceHeaders();
    // A trace counts once its header and one sample byte fit: (4,831,834,608 - 241) / 524,520 + 1
    // = 9212 traces, the last one cut short.
    QCOMPARE(traces.size(), int((size - 3600 - 241) / stride + 1));
    QCOMPARE(traces[int(target)]->TR_NO, 0x01020304);
    // The neighbour still reads 0, so the target's bytes were not read into the wrong trace.
    QCOMPARE(traces[int(target) - 1]->TR_NO, 0);
    std::unique_ptr<char[]> data(reader.readTraceData(int(target), 16, 1));
    QVERIFY(data);
    QCOMPARE(data[0], '\x5A');

    int last = 0;
    bool sawMiddle = false;
    for (const int value : progressValues(progress)) {
        QVERIFY(value >= last && value <= 100);
        sawMiddle = sawMiddle || value == 50;
        last = value;
    }
    // Rising steadily and hitting 50 exactly shows the percentage is computed on 64-bit offsets.
    QVERIFY(sawMiddle);

    traces[int(target)]->CDP_Y = 4242;
    // 4242 is 0x1092. Its big-endian bytes must land at offset 184 of the target header, and the
    // same offset truncated to 32 bits must stay zero.
    QVERIFY(reader.saveTraceHeaders({int(target)}));
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QVERIFY(check.seek(targetOffset + 184));
    QCOMPARE(check.read(4), QByteArray::fromHex("00001092"));
    QVERIFY(check.seek((targetOffset + 184) & 0xFFFFFFFF));
    QCOMPARE(check.read(4), QByteArray(4, '\0'));
}

QTEST_GUILESS_MAIN(TestSegyReaderScan)
#include "tst_segyreader_scan.moc"
