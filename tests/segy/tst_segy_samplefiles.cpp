// Real SEG-Y files written by other software: every one loads without harm, and the reader's
// revision, byte order, trace count and trace length agree with the folder's README table except
// where the reader's own rules answer otherwise by design (listed below with the reason).

#include "segyreader.h"
#include "segysamplefolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

using namespace TarvelSEG;

namespace {

struct Listed {
    QString file;      // relative to the samples folder
    int revision = -1; // -1: not a SEG-Y file (no file header)
    QString byteOrder;
    int traces = -1;   // -1: not listed
    int samples = -1;
};

struct ReaderAnswer {
    int traces;
    int samples;
    const char* why;
};

// Files whose traces the reader finds differently from the independent listing.
const QHash<QString, ReaderAnswer>& byDesign()
{
    static const char* const textHeadersRev0 =
        "revision 0: the extended textual header count is a revision 1 and 2 field, so the extended headers "
        "are read as traces";
    static const char* const extensionCountZero =
        "each trace carries more than one additional header but stores 0 as the count at bytes 157-158 of "
        "its first extension; 0 covers only that extension, so the others are taken as samples";
    // Built once, on the first call; keys are paths relative to the samples folder, in the same
    // form as Listed::file, so that a README row and its entry match.
    static const QHash<QString, ReaderAnswer> answers = {
        {"segyio/broken.sgy", {1, 8224, textHeadersRev0}},
        {"segyio/multi-text.sgy", {1, 57920, textHeadersRev0}},
        {"segyio/mapping-default.sgy", {1, 8293, textHeadersRev0}},
        {"segyio/mapping-empty.sgy", {1, 29045, textHeadersRev0}},
        {"segyio/mapping-invalid-attribute.sgy", {1, 8293, textHeadersRev0}},
        {"segyio/mapping-invalid-root.sgy", {1, 8293, textHeadersRev0}},
        {"segyio/mapping-invalid-value.sgy", {1, 8293, textHeadersRev0}},
        {"segyio/mapping-minimal.sgy", {1, 29045, textHeadersRev0}},
        {"segyio/mapping-multiple-stanzas.sgy", {1, 8224, textHeadersRev0}},
        {"segyio/mapping-shifted.sgy", {1, 8293, textHeadersRev0}},
        {"segyio/mapping-unparsable.sgy", {1, 8293, textHeadersRev0}},
        {"segyio/mapping-unsupported-type.sgy", {1, 29045, textHeadersRev0}},
        {"segyio/stanzas-known-count.sgy", {1, 28012, textHeadersRev0}},
        {"segyio/stanzas-unknown-count.sgy", {1, 8224, textHeadersRev0}},
        {"segyio/mapping-encoding-private.sgy", {3, 4, extensionCountZero}},
        {"segyio/mapping-mixed-order.sgy", {4, 4, extensionCountZero}},
        {"segyio/trace-header-extensions.sgy", {3, 4, extensionCountZero}},
        {"segyio/long.sgy", {6, 60000, "FIXED_LEN is 0 and the header at the second trace boundary carries 1975 "
                                       "samples, which the reader honours"}},
        {"segyio/increment.sgy", {4, 38, "revision 36 with FIXED_LEN not 1: each trace keeps its own NSAMPLES"}},
        {"segyio/increment-lsb.sgy", {4, 38, "revision 36 with FIXED_LEN not 1: each trace keeps its own NSAMPLES"}},
        {"segyio/decrement.sgy", {1, 65496, "the first trace header ends before the end of the file, so that "
                                            "trace is kept although its samples are cut short"}},
        {"segyio/decrement-lsb.sgy", {1, 65496, "the first trace header ends before the end of the file, so that "
                                                "trace is kept although its samples are cut short"}},
        {"seisio/test_rev1_1.segy", {1, 32000, "FIXED_LEN is 0, so the trace keeps its own NSAMPLES (32000)"}},
        {"seisio/test_rev1_2.segy", {1, 32000, "FIXED_LEN is 0, so the trace keeps its own NSAMPLES (32000)"}},
        {"seisio/test_rev1_3.segy", {1, 32000, "FIXED_LEN is 0, so the trace keeps its own NSAMPLES (32000)"}},
        {"seisio/test_rev1_4.segy", {1, 32000, "FIXED_LEN is 0, so the trace keeps its own NSAMPLES (32000)"}},
        {"seisio/test_rev1_5.segy", {1, 32000, "FIXED_LEN is 0, so the trace keeps its own NSAMPLES (32000)"}},
        {"seisio/test_rev1_8.segy", {1, 32000, "FIXED_LEN is 0, so the trace keeps its own NSAMPLES (32000)"}},
        {"seisio/04.322.18.06.46.92C3.1.coords1.segy", {0, 1518, "format code 31745 has no sample width"}},
        {"seisio/04.322.18.06.46.92C3.1.coords2.segy", {0, 1518, "format code 31745 has no sample width"}},
    };
    return answers;
}

// The rows of the README's per-folder tables.
QVector<Listed> readListing(const QString& samplesDir)
{
    // An unreadable README gives an empty listing, so only the "no sample folder" row, if any,
    // reaches the data table.
    QVector<Listed> listed;
    QFile readme(samplesDir + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text))
        return listed;
    QString folder;
    const QStringList lines = QString::fromUtf8(readme.readAll()).split('\n');
    for (const QString& line : lines) {
        // A "### " heading names the folder for the table rows that follow it; rows before any
        // heading are skipped.
        if (line.startsWith(QStringLiteral("### ")))
            folder = line.mid(4).trimmed();
        if (folder.isEmpty() || !line.startsWith(QStringLiteral("| ")))
            continue;
        // Splitting "| a | b |" on '|' leaves an empty cells[0] before the first bar, so the first
        // column is cells[1]; at least 9 cells means at least seven columns, of which 1, 3, 4, 6
        // and 7 are read.
        const QStringList cells = line.split('|');
        // Skips the column-title row, whose first cell is "file", the dashed separator row and any
        // row too short to hold all seven columns.
        if (cells.size() < 9 || cells[1].trimmed() == QStringLiteral("file") || cells[1].startsWith(QStringLiteral("---")))
            continue;
        Listed row;
        // The folder name is joined to the file cell as it stands, with no separator added.
        row.file = folder + cells[1].trimmed();
        const QString revision = cells[3].trimmed();
        // "SU" marks a file with no SEG-Y file header and becomes -1; otherwise only the part
        // before the first dot counts, so "1.0" gives 1 and "2.1" gives 2.
        row.revision = revision.startsWith(QStringLiteral("SU")) ? -1 : revision.section('.', 0, 0).toInt();
        row.byteOrder = cells[4].trimmed();
        bool ok = false;
        // A cell that is not a whole number, such as an empty one, becomes -1, which later skips
        // that comparison.
        row.traces = cells[6].trimmed().toInt(&ok);
        if (!ok)
            row.traces = -1;
        row.samples = cells[7].trimmed().toInt(&ok);
        if (!ok)
            row.samples = -1;
        listed.append(row);
    }
    return listed;
}

// The length of the first trace as the scan takes it.
int firstTraceSamples(const SEGYReader& reader)
{
    const SegyBinaryHeader* binary = reader.binaryHeader();
    // With no trace headers the binary header's SAMP_N is the answer; otherwise the length comes
    // from traceSampleCount() on the binary header and the first trace's header.
    if (reader.traceHeaders().isEmpty())
        return binary->SAMP_N;
    return traceSampleCount(*binary, *reader.traceHeaders().first());
}

} // namespace

class TestSegySampleFiles : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and deletes objects queued with deleteLater(), so they do not
    // outlive the function that made them.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void everyFileLoadsWithoutHarm();
    void listedFilesMatchTheirListing_data();
    void listedFilesMatchTheirListing();
};

void TestSegySampleFiles::everyFileLoadsWithoutHarm()
{
    // Every file under the folder, at any depth, is loaded, whether or not it is SEG-Y:
    // loadFromFile()'s result is ignored, and only that it returns and records the path is
    // checked.
    ORLITH_REQUIRE_SAMPLE_FOLDER();
    const QString root = SegySampleFolder::path();
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        SEGYReader reader;
        reader.loadFromFile(path);
        QCOMPARE(reader.fileName(), path);
        ++files;
    }
    // Guards against a folder that is present but nearly empty, which would otherwise let the loop
    // pass with little checked.
    QVERIFY(files > 100);
}

void TestSegySampleFiles::listedFilesMatchTheirListing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("byteOrder");
    QTest::addColumn<int>("traces");
    QTest::addColumn<int>("samples");
    const QString root = SegySampleFolder::path();
    // One row even without the folder, so that the test itself says so.
    if (!SegySampleFolder::present())
        QTest::newRow("no sample folder") << QString() << 0 << QString() << 0 << 0;
    // Rows with revision -1 (SU files) get no data row, because revision and byte order are
    // checked only for SEG-Y files.
    for (const Listed& row : readListing(root)) {
        if (row.revision >= 0)
            QTest::newRow(qPrintable(row.file)) << row.file << row.revision << row.byteOrder << row.traces << row.samples;
    }
}

void TestSegySampleFiles::listedFilesMatchTheirListing()
{
    ORLITH_REQUIRE_SAMPLE_FOLDER();
    const QString root = SegySampleFolder::path();
    QFETCH(QString, file);
    QFETCH(int, revision);
    QFETCH(QString, byteOrder);
    QFETCH(int, traces);
    QFETCH(int, samples);
    const QString path = root + '/' + file;

    // Revision and byte order are taken from the path by the static checks, before any reader is
    // made.
    QCOMPARE(int(SEGYReader::segyFileRevision(path)), revision);
    const int expectedOrder = byteOrder == QStringLiteral("big") ? BigEndian : LittleEndian;
    QCOMPARE(SEGYReader::detectFileByteOrder(path), expectedOrder);

    SEGYReader reader;
    QVERIFY(reader.loadFromFile(path));
    // An entry in byDesign() replaces the listed trace and sample counts, and its reason is
    // logged, so that each departure from the README shows in the output.
    const auto answer = byDesign().constFind(file);
    if (answer != byDesign().constEnd()) {
        qInfo("%s: %s", qPrintable(file), answer->why);
        traces = answer->traces;
        samples = answer->samples;
    }
    // A count of -1, meaning the README left the cell blank or not a number and no byDesign()
    // entry replaced it, is not compared.
    if (traces >= 0)
        QCOMPARE(reader.traceHeaders().size(), traces);
    if (samples >= 0)
        QCOMPARE(firstTraceSamples(reader), samples);
}

QTEST_GUILESS_MAIN(TestSegySampleFiles)
#include "tst_segy_samplefiles.moc"
