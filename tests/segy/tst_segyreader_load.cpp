// Byte-order and revision probes, loading by path and from a device, closing.

#include "namedpipes.h"
#include "segyfixturewriter.h"
#include "segyreader.h"

#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace TarvelSEG;

namespace {

// A device that cannot seek back, like a pipe.
class SequentialBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // Reporting itself as sequential makes this buffer look like a pipe, and the probes and
    // loadFromDevice refuse such devices.
    bool isSequential() const override { return true; }
};

// Each trace gets a distinct CDP_X (1000 + index), so a misread offset or byte order shows up. The
// negative 16-bit TR_CODE checks that the sign survives conversion.
SegyFixtureWriter smallFile(int byteOrder, int revision = 1)
{
    SegyFixtureWriter fixture;
    fixture.byteOrder = byteOrder;
    fixture.revision = revision;
    fixture.format = 5;
    fixture.traceCount = 12;
    fixture.traceSamples = 4;
    fixture.traceHeader = [](int trace, SegyTraceHeader& header) {
        header.CDP_X = 1000 + trace;
        header.TR_CODE = -2;
    };
    return fixture;
}

} // namespace

class TestSegyReaderLoad : public QObject
{
    Q_OBJECT

private slots:
    // Flushes deferred deletes, such as a device the reader has released, before the next test
    // function.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void byteOrderProbeRecognisesEachRule_data();
    void byteOrderProbeRecognisesEachRule();
    void byteOrderProbeRestoresDevicePositionAndRefusesSequentialDevices();
    void revisionProbeReadsTheByteOr255();
    void loadReadsRecordsInHostOrderForEveryByteOrder_data();
    void loadReadsRecordsInHostOrderForEveryByteOrder();
    void failedLoadsReportTheErrorLineFirst_data();
    void failedLoadsReportTheErrorLineFirst();
    void namedPipeIsRefusedWithoutWaitingForAWriter();
    void loadFromDeviceTakesOverOnlyRecognisedDevices();
    void binaryHeaderOnlyLoadReadsNoTraces();
    void closeReleasesRecordsAndKeepsErrors();
};

// byPath is what detectFileByteOrder returns for the bytes on disk, and byDevice is what
// detectByteOrder returns for the same bytes in a QBuffer. The two differ only where the path
// probe has a fallback.
void TestSegyReaderLoad::byteOrderProbeRecognisesEachRule_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("byPath");
    QTest::addColumn<int>("byDevice");

    // When constant is 0 or more, slot 34 of the binary header is overwritten with it. The rows
    // pass 0 there to leave the file with no known constant.
    auto file = [](int revision, int order, int format, qint64 constant = -1) {
        SegyFixtureWriter fixture;
        fixture.revision = revision;
        fixture.byteOrder = order;
        fixture.format = format;
        if (constant >= 0)
            fixture.binaryFields.insert(34, constant);
        return fixture.bytes();
    };
    // Revision 0 and 1 rows are decided by the format code; revision 2 and 3 rows are decided by
    // the constant.
    QTest::newRow("rev 1 big, code 1") << file(1, BigEndian, 1) << int(BigEndian) << int(BigEndian);
    QTest::newRow("rev 1 little, code 1") << file(1, LittleEndian, 1) << int(LittleEndian) << int(LittleEndian);
    QTest::newRow("rev 0 little, code 8") << file(0, LittleEndian, 8) << int(LittleEndian) << int(LittleEndian);
    // Codes 9 to 16 read in host order still make a little-endian file.
    QTest::newRow("rev 0 little, code 9") << file(0, LittleEndian, 9) << int(LittleEndian) << int(LittleEndian);
    QTest::newRow("rev 0 little, code 16") << file(0, LittleEndian, 16) << int(LittleEndian) << int(LittleEndian);
    QTest::newRow("rev 0 big, code 16") << file(0, BigEndian, 16) << int(BigEndian) << int(BigEndian);
    // Code 17 written little-endian is reported as big-endian by both probes, because it is
    // outside the codes the probe accepts when read in host order.
    QTest::newRow("rev 0 little, code 17") << file(0, LittleEndian, 17) << int(BigEndian) << int(BigEndian);
    QTest::newRow("rev 2 big constant") << file(2, BigEndian, 1) << int(BigEndian) << int(BigEndian);
    QTest::newRow("rev 2 little constant") << file(2, LittleEndian, 1) << int(LittleEndian) << int(LittleEndian);
    QTest::newRow("rev 2 middle constant") << file(2, MiddleEndian, 1) << int(MiddleEndian) << int(MiddleEndian);
    QTest::newRow("rev 3 big constant") << file(3, BigEndian, 1) << int(BigEndian) << int(BigEndian);
    // Without a known constant only the path probe falls back to the format code.
    QTest::newRow("rev 2 little, no constant") << file(2, LittleEndian, 5, 0) << int(LittleEndian) << int(UndefinedByteOrder);
    QTest::newRow("rev 2 big, no constant") << file(2, BigEndian, 5, 0) << int(BigEndian) << int(UndefinedByteOrder);
    // 3500 bytes is too short for either probe, while 3501 bytes, ending at offset 3500, is
    // enough.
    QTest::newRow("3500 bytes") << file(1, BigEndian, 1).left(3500) << int(UndefinedByteOrder) << int(UndefinedByteOrder);
    QTest::newRow("3501 bytes") << file(1, BigEndian, 1).left(3501) << int(BigEndian) << int(BigEndian);
    // Empty input, including an empty file on disk, gives UndefinedByteOrder from both probes.
    QTest::newRow("empty") << QByteArray() << int(UndefinedByteOrder) << int(UndefinedByteOrder);
}

void TestSegyReaderLoad::byteOrderProbeRecognisesEachRule()
{
    QFETCH(QByteArray, file);
    QFETCH(int, byPath);
    QFETCH(int, byDevice);
    QTemporaryDir dir;
    QFile out(dir.filePath("probe.sgy"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    // The same bytes are probed twice, once as a file by name and once as an open QBuffer, so both
    // entry points are held to each rule.
    QCOMPARE(SEGYReader::detectFileByteOrder(out.fileName()), byPath);
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(SEGYReader::detectByteOrder(&buffer), byDevice);
}

void TestSegyReaderLoad::byteOrderProbeRestoresDevicePositionAndRefusesSequentialDevices()
{
    QByteArray file = smallFile(BigEndian).bytes();
    QBuffer buffer(&file);
    // The buffer is not yet open, so the probe returns UndefinedByteOrder rather than opening the
    // device itself.
    QCOMPARE(SEGYReader::detectByteOrder(&buffer), int(UndefinedByteOrder)); // not open
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    buffer.seek(1234);
    // Probing from position 1234 must still find the header at the start of the device and then
    // leave the position at 1234.
    QCOMPARE(SEGYReader::detectByteOrder(&buffer), int(BigEndian));
    QCOMPARE(buffer.pos(), qint64(1234));
    QCOMPARE(SEGYReader::detectByteOrder(nullptr), int(UndefinedByteOrder));

    SequentialBuffer pipe;
    pipe.setData(file);
    QVERIFY(pipe.open(QIODevice::ReadOnly));
    // A sequential device cannot be rewound, so both probes give up: byte order is undefined and
    // the revision is 255.
    QCOMPARE(SEGYReader::detectByteOrder(&pipe), int(UndefinedByteOrder));
    QCOMPARE(int(SEGYReader::segyRevision(&pipe)), 255);
    SEGYReader reader;
    // The failed load leaves the pipe open: a refused device stays with the caller, and the error
    // text starts with the general load-failure line.
    QVERIFY(!reader.loadFromDevice(&pipe, QStringLiteral("pipe")));
    QVERIFY(pipe.isOpen()); // still the caller's
    QVERIFY(reader.errors().startsWith(QStringLiteral("Error trying to load the file.\r\n")));
}

void TestSegyReaderLoad::revisionProbeReadsTheByteOr255()
{
    QTemporaryDir dir;
    SegyFixtureWriter fixture;
    fixture.revision = 2;
    QVERIFY(fixture.writeTo(dir.filePath("rev2.sgy")));
    // 200 comes back unchanged, so the revision probe reports the stored byte without checking its
    // range.
    fixture.revision = 200;
    QVERIFY(fixture.writeTo(dir.filePath("rev200.sgy")));
    // Cutting the file to 3500 bytes makes the revision unreadable, and a short file gives 255,
    // the same as a missing one.
    fixture.truncateAt = 3500;
    QVERIFY(fixture.writeTo(dir.filePath("short.sgy")));
    QCOMPARE(int(SEGYReader::segyFileRevision(dir.filePath("rev2.sgy"))), 2);
    QCOMPARE(int(SEGYReader::segyFileRevision(dir.filePath("rev200.sgy"))), 200);
    QCOMPARE(int(SEGYReader::segyFileRevision(dir.filePath("short.sgy"))), 255);
    QCOMPARE(int(SEGYReader::segyFileRevision(dir.filePath("missing.sgy"))), 255);

    QFile file(dir.filePath("rev2.sgy"));
    // A device that is not open gives 255. Once it is open, the probe reads revision 2 and
    // restores position 77.
    QCOMPARE(int(SEGYReader::segyRevision(&file)), 255); // not open
    QVERIFY(file.open(QIODevice::ReadOnly));
    file.seek(77);
    QCOMPARE(int(SEGYReader::segyRevision(&file)), 2);
    QCOMPARE(file.pos(), qint64(77));
}

void TestSegyReaderLoad::loadReadsRecordsInHostOrderForEveryByteOrder_data()
{
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<int>("revision");
    QTest::newRow("big") << int(BigEndian) << 1;
    QTest::newRow("little") << int(LittleEndian) << 1;
    // MiddleEndian is paired with revision 2, because in the rows above it is recognised only
    // through the revision-2 constant.
    QTest::newRow("middle") << int(MiddleEndian) << 2;
}

void TestSegyReaderLoad::loadReadsRecordsInHostOrderForEveryByteOrder()
{
    QFETCH(int, byteOrder);
    QFETCH(int, revision);
    QTemporaryDir dir;
    const QString path = dir.filePath("file.sgy");
    SegyFixtureWriter fixture = smallFile(byteOrder, revision);
    // Non-ASCII bytes in the textual header come back raw from textHeaderBytes, with no character
    // conversion.
    fixture.textHeader = QByteArray("\xC3\xF1 TEXT");
    QVERIFY(fixture.writeTo(path));

    SEGYReader reader;
    QVERIFY(reader.loadFromFile(path));
    QCOMPARE(reader.fileName(), path);
    QCOMPARE(reader.errors(), QString());
    QVERIFY(reader.binaryHeader());
    QCOMPARE(reader.binaryHeader()->SAMP_FRMT, quint16(5));
    QCOMPARE(reader.binaryHeader()->SAMP_N, quint16(4));
    // The binary field written as 0 is read as 1, while the others come back exactly as written,
    // in host order.
    QCOMPARE(reader.binaryHeader()->TR_ENS_N, quint16(1)); // 0 in the file is read as 1
    const QVector<SegyTraceHeader*> traces = reader.traceHeaders();
    QCOMPARE(traces.size(), 12);
    for (int i = 0; i < traces.size(); ++i) {
        // TR_NO runs 1..12 and CDP_X runs 1000..1011, in host order for every byte order written.
        QCOMPARE(traces[i]->TR_NO, i + 1);
        QCOMPARE(traces[i]->CDP_X, 1000 + i);
        QCOMPARE(traces[i]->TR_CODE, qint16(-2));
        QCOMPARE(traces[i]->NSAMPLES, quint16(4));
    }
    // No trace header extensions are written here, so none are read.
    QVERIFY(reader.traceHeaderExtensions().isEmpty());
    QCOMPARE(reader.textHeaderBytes().left(7), QByteArray("\xC3\xF1 TEXT"));

    // traceHeadersRef is the reader's own list, not a copy: it empties when the reader closes.
    const QVector<SegyTraceHeader*>& own = reader.traceHeadersRef();
    // The reference and the copy hold the same pointers. After close() the reference is empty,
    // while `traces` still holds the old, now dangling, pointers and must not be dereferenced.
    QCOMPARE(own, traces);
    reader.close();
    QVERIFY(own.isEmpty());
}

void TestSegyReaderLoad::failedLoadsReportTheErrorLineFirst_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("errors");
    const QString failed = QStringLiteral("Error trying to load the file.\r\n");
    SegyFixtureWriter fixture;
    // An empty row means no file is written at all, so the path does not exist.
    QTest::newRow("missing") << QByteArray() << failed + "- Unable to read the binary file header.\r\n";
    // 3500 bytes fails the probe, so the binary header is never read.
    QTest::newRow("3500 bytes") << fixture.bytes().left(3500) << failed + "- Unable to read the binary file header.\r\n";
    // The probe works but the binary header comes short: the partial header is still checked.
    QTest::newRow("3550 bytes") << fixture.bytes().left(3550)
                                << failed + "- File is too small to be a vaild SEG-Y file.\r\n"
                                       "- Very short number of trace headers found.\r\n"
                                       "- No positioning data found in source, receiver or ensamble fields.\r\n";
}

// A failed load still records the path, never emits loadHeadersStarted, and leaves no trace
// headers.
void TestSegyReaderLoad::failedLoadsReportTheErrorLineFirst()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, errors);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.sgy");
    // Nothing is written for the "missing" row, so loadFromFile meets a path that does not exist.
    if (!file.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    SEGYReader reader;
    // The spy shows that a failed load stops before the trace-header scan begins.
    QSignalSpy started(&reader, &SEGYReader::loadHeadersStarted);
    QVERIFY(!reader.loadFromFile(path));
    QCOMPARE(reader.errors(), errors);
    QCOMPARE(reader.fileName(), path);
    QCOMPARE(started.count(), 0);
    QVERIFY(reader.traceHeaders().isEmpty());
}

void TestSegyReaderLoad::namedPipeIsRefusedWithoutWaitingForAWriter()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString path = dir.filePath("pipe.sgy");
    // NamedPipes::make creates a FIFO at the path; no writer ever opens it.
    QVERIFY(NamedPipes::make(path));
    bool loaded = true;
    QString errors;
    int byteOrder = 0;
    int revision = 0;
    // Every call that takes a path runs inside the helper. As the failure message says, returned
    // is false if any of them waited for a writer.
    const bool returned = NamedPipes::returnsWithoutAWriter(path, [&] {
        SEGYReader reader;
        loaded = reader.loadFromFile(path);
        errors = reader.errors();
        byteOrder = SEGYReader::detectFileByteOrder(path);
        revision = int(SEGYReader::segyFileRevision(path));
    });
    QVERIFY2(returned, "a call by path waited for a writer on a named pipe");
    QVERIFY(!loaded);
    // A refused pipe gives the same two lines as a missing file, with an undefined byte order and
    // revision 255.
    QCOMPARE(errors, QStringLiteral("Error trying to load the file.\r\n- Unable to read the binary file header.\r\n"));
    QCOMPARE(byteOrder, int(UndefinedByteOrder));
    QCOMPARE(revision, 255);
#else
    QSKIP("named pipes are made with mkfifo");
#endif
}

void TestSegyReaderLoad::loadFromDeviceTakesOverOnlyRecognisedDevices()
{
    SEGYReader reader;
    // A null device fails with the same two lines as an unreadable file.
    QVERIFY(!reader.loadFromDevice(nullptr, QStringLiteral("none")));
    QCOMPARE(reader.errors(), QStringLiteral("Error trying to load the file.\r\n- Unable to read the binary file header.\r\n"));

    // A revision-2 file without a known constant is refused on a device.
    SegyFixtureWriter unknown;
    unknown.revision = 2;
    // With slot 34 zeroed there is no constant, and the device probe has no fallback, so the load
    // is refused and the buffer stays open for its owner.
    unknown.binaryFields.insert(34, 0);
    QBuffer kept;
    kept.setData(unknown.bytes());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(!reader.loadFromDevice(&kept, QStringLiteral("unknown")));
    QVERIFY(kept.isOpen());

    // The buffer has no parent, and QPointer clears itself when the object is deleted. That lets
    // the test see whether the reader destroyed the device.
    QPointer<QBuffer> taken = new QBuffer;
    taken->setData(smallFile(LittleEndian).bytes());
    QVERIFY(taken->open(QIODevice::ReadOnly));
    // After a successful load the reader holds the device, and the given name becomes fileName().
    QVERIFY(reader.loadFromDevice(taken, QStringLiteral("memory")));
    QCOMPARE(reader.fileName(), QStringLiteral("memory"));
    QCOMPARE(reader.traceHeaders().size(), 12);
    reader.close();
    // close() releases the device through deferred deletion, so the posted events must be sent
    // before the QPointer goes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(taken.isNull());
}

void TestSegyReaderLoad::binaryHeaderOnlyLoadReadsNoTraces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("file.sgy");
    SegyFixtureWriter fixture = smallFile(BigEndian);
    // The header-only load below returns 3200 zero bytes from textHeaderBytes, not these 'x'
    // bytes, so the textual header is not kept.
    fixture.textHeader = QByteArray(3200, 'x');
    QVERIFY(fixture.writeTo(path));
    SEGYReader reader;
    QSignalSpy started(&reader, &SEGYReader::loadHeadersStarted);
    QSignalSpy progress(&reader, &SEGYReader::loadHeadersProgress);
    // Passing true reads only the file headers: no trace is scanned and no load signals fire.
    QVERIFY(reader.loadFromFile(path, true));
    QVERIFY(reader.binaryHeader());
    QVERIFY(reader.traceHeaders().isEmpty());
    QCOMPARE(started.count() + progress.count(), 0);
    QCOMPARE(reader.textHeaderBytes(), QByteArray(3200, '\0'));
    // The checks still run, and with no traces they report a short count and no positions.
    QCOMPARE(reader.errors(),
             QStringLiteral("- Very short number of trace headers found.\r\n"
                            "- No positioning data found in source, receiver or ensamble fields.\r\n"));
}

void TestSegyReaderLoad::closeReleasesRecordsAndKeepsErrors()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("file.sgy");
    SegyFixtureWriter fixture = smallFile(BigEndian);
    // Three traces trigger the short-count line, so there is error text for close() to keep.
    fixture.traceCount = 3;
    QVERIFY(fixture.writeTo(path));
    SEGYReader reader;
    QVERIFY(reader.loadFromFile(path));
    const QString errors = reader.errors();
    QVERIFY(!errors.isEmpty());
    reader.close();
    // close() clears the name, the binary header and the traces, but the error text from the last
    // load survives.
    QCOMPARE(reader.fileName(), QString());
    QVERIFY(!reader.binaryHeader());
    QVERIFY(reader.traceHeaders().isEmpty());
    QCOMPARE(reader.errors(), errors);
    // A second load on the same reader starts afresh.
    QVERIFY(reader.loadFromFile(path));
    QCOMPARE(reader.traceHeaders().size(), 3);
}

QTEST_GUILESS_MAIN(TestSegyReaderLoad)
#include "tst_segyreader_load.moc"
