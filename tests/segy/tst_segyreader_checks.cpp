// The file checks appended to the reader's error text after every load.

#include "segyfixturewriter.h"
#include "segyreader.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace TarvelSEG;

using FixtureChange = std::function<void(SegyFixtureWriter&)>;
// Registering the std::function type lets QTest::addColumn and QFETCH carry each row's change
// through QVariant.
Q_DECLARE_METATYPE(FixtureChange)

namespace {

// The expected lines must match the reader's text byte for byte, including the trailing "\r\n",
// because each row compares the whole string at once.
const char* const ShortLine = "- Very short number of trace headers found.\r\n";
const char* const PositionLine = "- No positioning data found in source, receiver or ensamble fields.\r\n";

// A file that passes every check: ten traces, 250 Hz, positions on the first trace.
SegyFixtureWriter cleanFile()
{
    SegyFixtureWriter fixture;
    // Ten is the smallest count these rows treat as enough: the "nine traces" row adds ShortLine.
    fixture.traceCount = 10;
    fixture.traceSamples = 4;
    // 4000 us gives exactly 1,000,000 / 4000 = 250 Hz, so no rounding line appears.
    fixture.sampleInterval = 4000;
    // Only trace 0 carries a position. This shows that one nonzero field on any single trace is
    // enough to keep PositionLine out.
    fixture.traceHeader = [](int trace, SegyTraceHeader& h) { h.SRC_X = trace == 0 ? 5 : 0; };
    return fixture;
}

} // namespace

class TestSegyReaderChecks : public QObject
{
    Q_OBJECT

private slots:
    // Flushing deferred deletes after each test function destroys objects released through
    // deleteLater before the next function starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void checksDescribeEachProblemInOrder_data();
    void checksDescribeEachProblemInOrder();
};

// Each row applies one change to cleanFile() and gives the exact error text expected. Where
// several lines appear, they follow the reader's fixed order, not the order of the changes.
void TestSegyReaderChecks::checksDescribeEachProblemInOrder_data()
{
    QTest::addColumn<FixtureChange>("change");
    QTest::addColumn<QString>("errors");
    auto row = [](const char* name, FixtureChange change, const QString& errors) {
        QTest::newRow(name) << change << errors;
    };
    auto interval = [](int value) { return FixtureChange([value](SegyFixtureWriter& f) { f.sampleInterval = value; }); };
    // %1 is the frequency the reader reports. For example, 3000 us gives 1,000,000 / 3000 = 333.3,
    // which is shown as 333.
    const QString rounded = QStringLiteral(
        "- Sampling interval rounded to the nearest integer. Sampling frequency may be inaccurate (%1 Hz).\r\n");

    row("clean", [](SegyFixtureWriter&) {}, QString());
    row("nine traces", [](SegyFixtureWriter& f) { f.traceCount = 9; }, ShortLine);
    row("250 us", interval(250), QString());
    row("2000 us", interval(2000), QString());
    row("3000 us", interval(3000), rounded.arg(333));
    row("8000 us gives 125 Hz", interval(8000), rounded.arg(125));
    // An interval of 0 gives the unknown-interval line, not the rounding line.
    row("no interval", interval(0), QStringLiteral("- Unknown sample interval.\r\n"));
    row("no SAMP_N", [](SegyFixtureWriter& f) { f.binarySamples = 0; },
        QStringLiteral("- Unknown number of samples per trace.\r\n"));
    // Unknown formats have no sample width, so the scan keeps no trace either.
    row("format 17", [](SegyFixtureWriter& f) { f.format = 17; },
        QStringLiteral("- Unknown data sample format code.\r\n") + ShortLine + PositionLine);
    // (A format code of 0 reads the same in either order, so the probe takes such files as little-endian.)
    row("format 0", [](SegyFixtureWriter& f) {
        f.byteOrder = LittleEndian;
        // No format line is expected here, yet the short-trace and position lines still appear, so
        // the scan keeps no traces.
        f.format = 0;
    }, QString(ShortLine) + PositionLine);
    row("no positions", [](SegyFixtureWriter& f) { f.traceHeader = nullptr; }, PositionLine);
    row("only CDP_Y on the last trace", [](SegyFixtureWriter& f) {
        // Only -1 on the last trace is set. A negative value still counts as a position, and the
        // check reaches trace 9.
        f.traceHeader = [](int trace, SegyTraceHeader& h) { h.CDP_Y = trace == 9 ? -1 : 0; };
    }, QString());
    row("rev 2 with 1000 textual headers", [](SegyFixtureWriter& f) {
        f.revision = 2;
        f.extendedTextHeaders = 1000;
    }, QString());
    // 1000 passes and 1001 is reported for revision 2, while the revision 1 row below with 1001
    // stays clean.
    row("rev 2 with 1001 textual headers", [](SegyFixtureWriter& f) {
        f.revision = 2;
        f.extendedTextHeaders = 1001;
    }, QStringLiteral("- Wrong number of extended text headers.\r\n"));
    row("rev 1 with 1001 textual headers", [](SegyFixtureWriter& f) { f.extendedTextHeaders = 1001; }, QString());
    row("rev 3", [](SegyFixtureWriter& f) { f.revision = 3; }, QStringLiteral("- Unknown SEG-Y version.\r\n"));
    // Four changes yield four lines, in the reader's order: version, short count, rounding, then
    // positions.
    row("several at once", [](SegyFixtureWriter& f) {
        f.revision = 3;
        f.traceCount = 2;
        f.sampleInterval = 3000;
        f.traceHeader = nullptr;
    }, QStringLiteral("- Unknown SEG-Y version.\r\n") + ShortLine + rounded.arg(333) + PositionLine);
}

void TestSegyReaderChecks::checksDescribeEachProblemInOrder()
{
    QFETCH(FixtureChange, change);
    QFETCH(QString, errors);
    SegyFixtureWriter fixture = cleanFile();
    change(fixture);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("checks.sgy"));
    QVERIFY(fixture.writeTo(path));
    SEGYReader reader;
    // Every row loads successfully, so these checks only add text and never fail the load.
    QVERIFY(reader.loadFromFile(path));
    QCOMPARE(reader.errors(), errors);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSegyReaderChecks)
#include "tst_segyreader_checks.moc"
