// Writing edited trace headers and the textual header back in place: exact bytes,
// and refusals that leave every file untouched.

#include "namedpipes.h"
#include "segyfieldtables.h"
#include "segyfixturewriter.h"
#include "segyfileidentity.h"
#include "segyreader.h"
#include "segytestfiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace TarvelSEG;

namespace {

// The edit a test makes to a trace, applied alike to the reader's record and
// to the writer that produces the expected file.
void editTrace(SegyTraceHeader& header, int trace)
{
    header.SRC_X = -1000000 - trace;
    header.TR_CODE = qint16(-3);
    header.SHOTPOINT_NUM = 0x01020304;
    const quint8 raw[4] = {0xDE, 0xAD, 0xBE, quint8(trace)};
    std::memcpy(header.UNNASSIGNED_3, raw, sizeof raw);
}

SegyFixtureWriter tracesFile(int byteOrder, int samples)
{
    SegyFixtureWriter writer;
    writer.byteOrder = byteOrder;
    writer.format = SampleFormatIeeeFloat32;
    writer.traceCount = 10;
    writer.traceSamples = samples;
    // Distinct sample bytes, so that bytes written between records show.
    writer.sampleBytes = [samples](int trace) {
        QByteArray bytes(samples * 4, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(trace * 31 + i);
        return bytes;
    };
    return writer;
}

// One row per case for each of the two saves; saveEdit() below makes the save of a row.
void addRowsForBothSaves(const char* caseColumn, std::initializer_list<const char*> cases)
{
    QTest::addColumn<QString>(caseColumn);
    QTest::addColumn<bool>("textHeader");
    for (const char* name : cases) {
        QTest::addRow("%s, textual header", name) << QString(name) << true;
        QTest::addRow("%s, trace headers", name) << QString(name) << false;
    }
}

// Saves the textual header "EDITED", or trace 2 edited by editTrace().
bool saveEdit(SEGYReader& reader, bool textHeader)
{
    return textHeader ? reader.saveTextHeader("EDITED") : reader.saveTraceHeaders({2});
}

#ifdef Q_OS_UNIX
// Sets the file's modification time to the nanosecond, leaving its bytes alone.
bool setModified(const QString& path, qint64 seconds, long nanoseconds)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), nanoseconds}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// A file whose writes can be made to fail, and whose close after writing moves its modification
// time on a second, as QFile writing its buffer once more at close does when that write fails
// part-way on a full disk.
class TimeMovingCloseFile : public QFile
{
public:
    using QFile::QFile;

    bool failWrites = false;

    void close() override
    {
        if (isOpen() && isWritable())
            setFileTime(fileTime(FileModificationTime).addSecs(1), FileModificationTime);
        QFile::close();
    }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        return failWrites ? -1 : QFile::writeData(data, size);
    }
};
#endif

// A buffer that can refuse to be opened for writing or fail after a number of bytes.
class FailingBuffer : public QBuffer
{
public:
    bool refuseWriteOpen = false;
    qint64 writeBudget = -1;

    bool open(OpenMode mode) override
    {
        if (refuseWriteOpen && (mode & WriteOnly))
            return false;
        return QBuffer::open(mode);
    }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        if (writeBudget < 0)
            return QBuffer::writeData(data, size);
        const qint64 allowed = qMin(size, writeBudget);
        writeBudget -= allowed;
        return allowed > 0 ? QBuffer::writeData(data, allowed) : -1;
    }
};

} // namespace

class TestSaveWriteBack : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void savesEditedTraceHeadersByteExact_data();
    void savesEditedTraceHeadersByteExact();
    void refusesAnotherFileAndSavesOnceTheLoadedOneIsBack_data();
    void refusesAnotherFileAndSavesOnceTheLoadedOneIsBack();
#ifdef Q_OS_UNIX
    void lastSeenVersionChangesOnlyWithAnotherWrite_data();
    void lastSeenVersionChangesOnlyWithAnotherWrite();
    void ownFailedWriteIsSeenAsTheCloseLeftIt_data();
    void ownFailedWriteIsSeenAsTheCloseLeftIt();
#endif
    void reportsDeviceFailures_data();
    void reportsDeviceFailures();
    void traceBeyondFourGiBIsReadAndWrittenAtItsTrueOffset();

private:
    QTemporaryDir m_dir;
};

void TestSaveWriteBack::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestSaveWriteBack::savesEditedTraceHeadersByteExact_data()
{
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QList<int>>("traces");
    QTest::addColumn<bool>("givenAsDevice");

    const QList<int> one{-1, 5, 1000000};
    const QList<int> neighboursAndGaps{0, 1, 2, 5, 9};
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("big-endian, one trace") << int(BigEndian) << 10 << one << false;
    QTest::newRow("little-endian, one trace") << int(LittleEndian) << 10 << one << false;
    QTest::newRow("big-endian, neighbours and gaps") << int(BigEndian) << 10 << neighboursAndGaps << false;
    QTest::newRow("little-endian, every trace") << int(LittleEndian) << 10 << all << false;
    QTest::newRow("big-endian, traces far apart") << int(BigEndian) << 3000 << all << false;
    QTest::newRow("big-endian, file given as a device") << int(BigEndian) << 10 << neighboursAndGaps << true;
    QTest::newRow("little-endian, traces given out of order") << int(LittleEndian) << 10 << QList<int>{9, 2, 0, 5, 1}
                                                              << false;
}

void TestSaveWriteBack::savesEditedTraceHeadersByteExact()
{
    QFETCH(int, byteOrder);
    QFETCH(int, samples);
    QFETCH(QList<int>, traces);
    QFETCH(bool, givenAsDevice);

    const SegyFixtureWriter original = tracesFile(byteOrder, samples);
    const QString path = m_dir.filePath("edit.sgy");
    QVERIFY(original.writeTo(path));
    QSet<int> valid;
    for (const int trace : traces) {
        if (trace >= 0 && trace < original.traceCount)
            valid.insert(trace);
    }
    SegyFixtureWriter expected = original;
    expected.traceHeader = [valid](int trace, SegyTraceHeader& header) {
        if (valid.contains(trace))
            editTrace(header, trace);
    };

    SEGYReader reader;
    if (givenAsDevice) {
        auto* file = new QFile(path);
        QVERIFY(file->open(QIODevice::ReadOnly));
        QVERIFY(reader.loadFromDevice(file, "given.sgy"));
    } else {
        QVERIFY(reader.loadFromFile(path));
    }
    QVERIFY(!reader.saveTraceHeaders({}));
    for (const int trace : valid)
        editTrace(*reader.traceHeaders().at(trace), trace);
    // Saved twice, as a set and as a list: each save reopens the file and leaves it open again for
    // reading.
    for (int save = 0; save < 2; ++save) {
        QVERIFY(save == 0 ? reader.saveTraceHeaders(QSet<int>(traces.begin(), traces.end()))
                          : reader.saveTraceHeaderList(QVector<int>(traces.begin(), traces.end())));
        QCOMPARE(SegyTestFiles::read(path).toHex(), expected.bytes().toHex());
        const std::unique_ptr<float[]> readBack(reader.readTraceSamples(9, SampleFormatIeeeFloat32, quint64(samples)));
        QVERIFY(readBack);
    }
    // The records stay in host order.
    QCOMPARE(reader.traceHeaders().at(traces.at(1))->SRC_X, -1000000 - traces.at(1));
    QCOMPARE(reader.traceHeaders().at(traces.at(1))->SHOTPOINT_NUM, 0x01020304);
}

void TestSaveWriteBack::refusesAnotherFileAndSavesOnceTheLoadedOneIsBack_data()
{
    addRowsForBothSaves("change", {"vanished", "replaced", "moved in", "became a directory", "grew", "shrank",
#ifdef Q_OS_UNIX
                                   "became a named pipe",
#endif
                                  });
}

void TestSaveWriteBack::refusesAnotherFileAndSavesOnceTheLoadedOneIsBack()
{
    QFETCH(QString, change);
    QFETCH(bool, textHeader);

    QTemporaryDir dir;
    const QString path = dir.filePath("loaded.sgy");
    const QString aside = dir.filePath("aside.sgy");
    const QString other = dir.filePath("other.sgy");
    const SegyFixtureWriter writer = tracesFile(BigEndian, 10);
    QVERIFY(writer.writeTo(path));
    QVERIFY(writer.writeTo(other)); // same size and bytes: only its identity differs
    SegyFixtureWriter expected = writer;
    if (textHeader)
        expected.textHeader = QByteArray::fromHex("c5c4c9e3c5c4"); // EDITED
    else
        expected.traceHeader = [](int trace, SegyTraceHeader& header) {
            if (trace == 2)
                editTrace(header, trace);
        };

    SEGYReader reader;
    QVERIFY(reader.loadFromFile(path));
    editTrace(*reader.traceHeaders().at(2), 2);

    const bool resized = change == "grew" || change == "shrank";
    if (resized) {
        QFile file(path);
        QVERIFY(file.resize(change == "grew" ? file.size() + 1 : file.size() - 1));
    } else {
        QVERIFY(QFile::rename(path, aside));
    }
    if (change == "replaced")
        QVERIFY(QFile::copy(other, path));
    else if (change == "moved in")
        QVERIFY(QFile::rename(other, path));
    else if (change == "became a directory")
        QVERIFY(QDir(dir.path()).mkdir("loaded.sgy"));
#ifdef Q_OS_UNIX
    else if (change == "became a named pipe")
        QVERIFY(NamedPipes::make(path));
#endif
    const QByteArray atPath = QFileInfo(path).isFile() ? SegyTestFiles::read(path) : QByteArray();

    // Refused on every attempt, without waiting for a writer on a pipe, and no other file is read
    // in place of the loaded one: the failed save closed the loaded file, and the path does not
    // name it as it was loaded, so no samples can be read until it is back.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool saved = true;
        std::unique_ptr<float[]> samples;
        const auto refusals = [&] {
            saved = saveEdit(reader, textHeader);
            samples.reset(reader.readTraceSamples(1, SampleFormatIeeeFloat32, 10));
        };
#ifdef Q_OS_UNIX
        QVERIFY2(NamedPipes::returnsWithoutAWriter(path, refusals), "a reopen waited for a writer on a named pipe");
#else
        refusals();
#endif
        QVERIFY(!saved);
        QVERIFY(!samples);
        if (change == "vanished")
            QVERIFY(!QFileInfo::exists(path));
        else if (change == "became a directory")
            QVERIFY(QFileInfo(path).isDir());
#ifdef Q_OS_UNIX
        else if (change == "became a named pipe")
            QVERIFY(NamedPipes::isPipe(path));
#endif
        else
            QCOMPARE(SegyTestFiles::read(path).toHex(), atPath.toHex());
    }

    // The loaded file back as it was: its samples are read again before any save, and the
    // retry writes exactly the edit.
    if (resized)
        QVERIFY(writer.writeTo(path)); // same file, rewritten at its old size
    else if (change == "became a directory")
        QVERIFY(QDir(dir.path()).rmdir("loaded.sgy"));
    else if (change != "vanished")
        QVERIFY(QFile::remove(path));
    if (!resized)
        QVERIFY(QFile::rename(aside, path));
    float* samples = reader.readTraceSamples(1, SampleFormatIeeeFloat32, 10);
    QVERIFY(samples);
    delete[] samples;
    QVERIFY(saveEdit(reader, textHeader));
    QCOMPARE(SegyTestFiles::read(path).toHex(), expected.bytes().toHex());
    samples = reader.readTraceSamples(1, SampleFormatIeeeFloat32, 10);
    QVERIFY(samples);
    delete[] samples;
}

#ifdef Q_OS_UNIX
void TestSaveWriteBack::lastSeenVersionChangesOnlyWithAnotherWrite_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("sameVersion");
    QTest::newRow("none") << "none" << true;
    QTest::newRow("this reader saved the textual header") << "own textual header" << true;
    QTest::newRow("this reader saved trace headers") << "own trace headers" << true;
    QTest::newRow("reached through a hard link") << "hard link" << true;
    QTest::newRow("modified again a microsecond later") << "a microsecond later" << false;
    QTest::newRow("grown by a byte, same time") << "grown" << false;
    QTest::newRow("replaced by a copy of the same size and time") << "replaced" << false;
    QTest::newRow("this reader saved over another program's change") << "own save over another" << false;
}

void TestSaveWriteBack::lastSeenVersionChangesOnlyWithAnotherWrite()
{
    QFETCH(QString, change);
    QFETCH(bool, sameVersion);
    // A time long past, with a fraction that a millisecond clock would cut: every write moves it,
    // and a change within its millisecond shows only to the nanosecond.
    constexpr qint64 seconds = 1600000000;
    constexpr long nanoseconds = 123456789;
    QTemporaryDir dir;
    const QString path = dir.filePath("seen.sgy");
    QVERIFY(tracesFile(BigEndian, 10).writeTo(path));
    QVERIFY(setModified(path, seconds, nanoseconds));

    SEGYReader reader;
    QVERIFY(reader.loadFromFile(path));
    const SegyFileIdentity loaded = reader.lastSeenVersion();
    QVERIFY(SegyFileIdentity::atPath(path).sameVersionAs(loaded));

    QString looked = path;
    if (change == "own textual header" || change == "own trace headers") {
        editTrace(*reader.traceHeaders().at(2), 2);
        QVERIFY(saveEdit(reader, change == "own textual header"));
        // The write did move the file's time: only the reader's note of it keeps the two alike.
        QVERIFY(!SegyFileIdentity::atPath(path).sameVersionAs(loaded));
    } else if (change == "hard link") {
        looked = dir.filePath("link.sgy");
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(looked).constData()), 0);
    } else if (change == "own save over another") {
        // The records read at load do not show that change, and a save of them does not either.
        QVERIFY(setModified(path, seconds, nanoseconds + 1000));
        editTrace(*reader.traceHeaders().at(2), 2);
        QVERIFY(saveEdit(reader, false));
    } else if (change == "a microsecond later") {
        QVERIFY(setModified(path, seconds, nanoseconds + 1000));
    } else if (change == "grown") {
        QFile file(path);
        QVERIFY(file.resize(file.size() + 1));
        QVERIFY(setModified(path, seconds, nanoseconds));
    } else if (change == "replaced") {
        const QString copy = dir.filePath("copy.sgy");
        QVERIFY(QFile::copy(path, copy));
        QVERIFY(setModified(copy, seconds, nanoseconds));
        QCOMPARE(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
    }

    QCOMPARE(SegyFileIdentity::atPath(looked).sameVersionAs(reader.lastSeenVersion()), sameVersion);
}

void TestSaveWriteBack::ownFailedWriteIsSeenAsTheCloseLeftIt_data()
{
    QTest::addColumn<bool>("textHeader");
    QTest::newRow("textual header") << true;
    QTest::newRow("trace headers") << false;
}

void TestSaveWriteBack::ownFailedWriteIsSeenAsTheCloseLeftIt()
{
    QFETCH(bool, textHeader);
    QTemporaryDir dir;
    const QString path = dir.filePath("closing.sgy");
    QVERIFY(tracesFile(BigEndian, 10).writeTo(path));
    auto* file = new TimeMovingCloseFile(path);
    QVERIFY(file->open(QIODevice::ReadOnly));
    SEGYReader reader;
    QVERIFY(reader.loadFromDevice(file, path));
    editTrace(*reader.traceHeaders().at(2), 2);

    // A failed save, then its retry, which starts from the file as the failed one left it.
    file->failWrites = true;
    QVERIFY(!saveEdit(reader, textHeader));
    QVERIFY(SegyFileIdentity::atPath(path).sameVersionAs(reader.lastSeenVersion()));
    file->failWrites = false;
    QVERIFY(saveEdit(reader, textHeader));
    QVERIFY(SegyFileIdentity::atPath(path).sameVersionAs(reader.lastSeenVersion()));
}
#endif

void TestSaveWriteBack::reportsDeviceFailures_data()
{
    QTest::addColumn<bool>("refuseWriteOpen");
    QTest::addColumn<qint64>("writeBudget");
    QTest::addColumn<bool>("textHeader");
    QTest::addColumn<bool>("result");

    QTest::newRow("refuses to open, textual header") << true << qint64(-1) << true << false;
    QTest::newRow("refuses to open, trace headers") << true << qint64(-1) << false << false;
    QTest::newRow("write fails, textual header") << false << qint64(100) << true << false;
    QTest::newRow("write fails, trace headers") << false << qint64(300) << false << false;
    QTest::newRow("healthy, textual header") << false << qint64(-1) << true << true;
    QTest::newRow("healthy, trace headers") << false << qint64(-1) << false << true;
}

void TestSaveWriteBack::reportsDeviceFailures()
{
    QFETCH(bool, refuseWriteOpen);
    QFETCH(qint64, writeBudget);
    QFETCH(bool, textHeader);
    QFETCH(bool, result);

    const SegyFixtureWriter writer = tracesFile(LittleEndian, 10);
    const QByteArray original = writer.bytes();
    auto* device = new FailingBuffer;
    device->setData(original);
    device->refuseWriteOpen = refuseWriteOpen;
    QVERIFY(device->open(QIODevice::ReadOnly));

    SEGYReader reader;
    QVERIFY(reader.loadFromDevice(device, "buffer"));
    device->writeBudget = writeBudget;
    editTrace(*reader.traceHeaders().at(1), 1);
    editTrace(*reader.traceHeaders().at(7), 7);

    const bool saved = textHeader ? reader.saveTextHeader("A") : reader.saveTraceHeaders({1, 7});
    QCOMPARE(saved, result);
    if (result) {
        SegyFixtureWriter expected = writer;
        if (textHeader)
            expected.textHeader = QByteArray::fromHex("C1");
        else
            expected.traceHeader = [](int trace, SegyTraceHeader& header) {
                if (trace == 1 || trace == 7)
                    editTrace(header, trace);
            };
        QCOMPARE(device->data().toHex(), expected.bytes().toHex());
        QVERIFY(device->isOpen() && !device->isWritable());
    }
}

void TestSaveWriteBack::traceBeyondFourGiBIsReadAndWrittenAtItsTrueOffset()
{
    // Fixed-length traces of 65535 eight-byte samples in a sparse file: every
    // header but the one written below reads as zeros.
    SegyFixtureWriter writer;
    writer.format = SampleFormatUInt64;
    writer.traceCount = 0;
    writer.binarySamples = 65535;
    writer.binaryFields.insert(38, 1); // FIXED_LEN
    const QString path = m_dir.filePath("huge.sgy");
    QVERIFY(writer.writeTo(path));

    const qint64 stride = 240 + 65535 * 8;
    const int trace = int((Q_INT64_C(1) << 32) / stride) + 1;
    const qint64 headerOffset = 3600 + trace * stride;
    QVERIFY(headerOffset > (Q_INT64_C(1) << 32));
    {
        SegyTraceHeader header;
        std::memset(&header, 0, sizeof header);
        header.SRC_X = 77;
        header.NSAMPLES = 65535;
        swapTraceHeader(&header);
        const QByteArray firstSample = QByteArray::fromHex("0000000000000005");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(headerOffset));
        QCOMPARE(file.write(reinterpret_cast<const char*>(&header), sizeof header), qint64(sizeof header));
        QCOMPARE(file.write(firstSample), qint64(8));
        QVERIFY(file.resize(headerOffset + stride));
    }

    SEGYReader reader;
    QVERIFY(reader.loadFromFile(path));
    QCOMPARE(reader.traceHeaders().size(), trace + 1);
    QCOMPARE(reader.traceHeaders().at(trace)->SRC_X, 77);
    float* samples = reader.readTraceSamples(trace, SampleFormatUInt64, 65535);
    QVERIFY(samples);
    QCOMPARE(samples[0], 5.0f);
    delete[] samples;

    reader.traceHeaders().at(trace)->SRC_X = 99;
    QVERIFY(reader.saveTraceHeaders({trace}));
    const QByteArray srcX = SegyTestFiles::read(path, headerOffset + 72, 4);
    QCOMPARE(qFromBigEndian<qint32>(srcX.constData()), 99);
    // Nothing lands where an offset cut to 32 bits would point.
    const qint64 wrapped = headerOffset & 0xFFFFFFFF;
    QCOMPARE(SegyTestFiles::read(path, wrapped, 240), QByteArray(240, '\0'));
    QCOMPARE(QFileInfo(path).size(), headerOffset + stride);
}

QTEST_GUILESS_MAIN(TestSaveWriteBack)
#include "tst_save_write_back.moc"
