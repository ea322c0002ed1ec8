// Loading a file into a tab, its header views, the trace table's cell editor and the field list
// beside the table.

#include "segyfilewidget.h"

#include "expressionrow.h"
#include "filetabfixtures.h"
#include "modalresponder.h"
#include "propertiestreewidget.h"
#include "segyfieldtables.h"
#include "segyfixturewriter.h"
#include "segysamplefolder.h"
#include "segytestfiles.h"

#include <QAbstractItemDelegate>
#include <QBuffer>
#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <cstring>
#include <iterator>
#include <memory>

#include <sys/stat.h>

using namespace TarvelSEG;

namespace {

// Binary-header slots of the fixture writer.
constexpr int slotJobId = 0;
// Slots count the writer's binary-header fields from 0. Slot 5 feeds the 3217-3218 row and slot 42
// the 3513-3520 row, as binaryHeaderRowsAreNeverNegative checks. The major and minor revision take
// two slots that together make the single Version row, "1.0" for 1 and 0.
constexpr int slotSampleInterval = 5;
constexpr int slotMajorRevision = 36;
constexpr int slotMinorRevision = 37;
constexpr int slotTraceCount = 42;

// Maps each top-level row's name (column 0) to its value (column 1). A name that appears twice
// keeps only the last value, because QMap::insert replaces; tests that care about order or
// duplicates use listedRows instead.
QMap<QString, QString> rowsOf(const QTreeWidget* tree)
{
    QMap<QString, QString> rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows.insert(tree->topLevelItem(i)->text(0), tree->topLevelItem(i)->text(1));
    return rows;
}

// Every row of a properties tree as "name = value", in order.
QStringList listedRows(const QTreeWidget* tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows << tree->topLevelItem(i)->text(0) + QStringLiteral(" = ") + tree->topLevelItem(i)->text(1);
    return rows;
}

// The binary-header view's rows: bytes of the file (counted from 1) and description, and how the
// value is written.
enum class Shown { Unsigned, Double, Hex, Version };
// Byte positions of one row, counted from 1 with both ends included: {3217, 3218} covers two
// bytes.
struct BinaryHeaderRow {
    int first;
    int last;
    const char* description;
    Shown shown;
};

// The 45 expected rows in view order. Tests rely on these indices: row 35 and row 44 are the two
// unassigned blocks, and the row count is compared with std::size of this table.
const BinaryHeaderRow binaryHeaderRows[] = {
    {3201, 3204, "Job identification number", Shown::Unsigned},
    {3205, 3208, "Line number", Shown::Unsigned},
    {3209, 3212, "Reel number", Shown::Unsigned},
    {3213, 3214, "Number of data traces per ensemble", Shown::Unsigned},
    {3215, 3216, "Number of auxiliary traces per ensemble", Shown::Unsigned},
    {3217, 3218, "Sample interval in microseconds", Shown::Unsigned},
    {3219, 3220, "Sample interval in microseconds of original field recording", Shown::Unsigned},
    {3221, 3222, "Number of samples", Shown::Unsigned},
    {3223, 3224, "Number of samples of original field recording", Shown::Unsigned},
    {3225, 3226, "Data sample format code", Shown::Unsigned},
    {3227, 3228, "Ensemble fold", Shown::Unsigned},
    {3229, 3230, "Trace sorting code", Shown::Unsigned},
    {3231, 3232, "Vertical sum code", Shown::Unsigned},
    {3233, 3234, "Sweep frequency start", Shown::Unsigned},
    {3235, 3236, "Sweep frequency end", Shown::Unsigned},
    {3237, 3238, "Sweep length", Shown::Unsigned},
    {3239, 3240, "Sweep type code", Shown::Unsigned},
    {3241, 3242, "Trace number of sweep channel", Shown::Unsigned},
    {3243, 3244, "Sweep taper length at start", Shown::Unsigned},
    {3245, 3246, "Sweep taper length at end", Shown::Unsigned},
    {3247, 3248, "Taper type", Shown::Unsigned},
    {3249, 3250, "Correlated data traces", Shown::Unsigned},
    {3251, 3252, "Binary gain recovered", Shown::Unsigned},
    {3253, 3254, "Amplitude recovery method", Shown::Unsigned},
    {3255, 3256, "Measurement system", Shown::Unsigned},
    {3257, 3258, "Impulse signal polarity", Shown::Unsigned},
    {3259, 3260, "Vibratory polarity code", Shown::Unsigned},
    {3261, 3264, "Extended number of data traces per ensemble", Shown::Unsigned},
    {3265, 3268, "Extended number of aux traces per ensemble", Shown::Unsigned},
    {3269, 3272, "Extended number of samples", Shown::Unsigned},
    {3273, 3280, "Extended sample interval in microseconds", Shown::Double},
    {3281, 3288, "Extended sample interval of original field recording", Shown::Double},
    {3289, 3292, "Ensemble number of samples in original field recording", Shown::Unsigned},
    {3293, 3296, "Extended ensemble fold", Shown::Unsigned},
    {3297, 3300, "SEG-Y rev 2 constant", Shown::Unsigned},
    {3301, 3500, "Unassigned bytes", Shown::Hex},
    {3501, 3502, "Version number", Shown::Version},
    {3503, 3504, "Fixed length trace flag", Shown::Unsigned},
    {3505, 3506, "Number of extended text headers", Shown::Unsigned},
    {3507, 3510, "Max number of extended trace headers", Shown::Unsigned},
    {3511, 3512, "Time basis code", Shown::Unsigned},
    {3513, 3520, "Number of traces in this file", Shown::Unsigned},
    {3521, 3528, "Byte offset of first trace", Shown::Unsigned},
    {3529, 3532, "Number of 3200-byte data trailer stanza records following the last trace", Shown::Unsigned},
    {3533, 3600, "Unassigned bytes", Shown::Hex},
};

// Builds the row label as the view shows it: {3217, 3218, "Sample interval in microseconds"} gives
// "3217-3218 - Sample interval in microseconds".
QString binaryHeaderLabel(const BinaryHeaderRow& row)
{
    return QStringLiteral("%1-%2 - %3").arg(row.first).arg(row.last).arg(QLatin1String(row.description));
}

// The row's value read straight from the bytes of a big-endian file.
QString binaryHeaderValue(const QByteArray& file, const BinaryHeaderRow& row)
{
    // Counting from 1 means an offset of first - 1, and including both ends means a length of last
    // - first + 1. For 3217-3218 that is mid(3216, 2).
    const QByteArray bytes = file.mid(row.first - 1, row.last - row.first + 1);
    // Folds the bytes into an integer, most significant first: 0x01 0x02 gives 0x0102 = 258. Only
    // the Unsigned and Double cases use this integer, and their rows are at most 8 bytes, so those
    // rows fit in 64 bits.
    quint64 bigEndian = 0;
    for (const char byte : bytes)
        bigEndian = (bigEndian << 8) | uchar(byte);
    switch (row.shown) {
    case Shown::Unsigned:
        return QString::number(bigEndian);
    case Shown::Double: {
        double value = 0;
        // The assembled 64 bits are copied unchanged into a double, so the 8 file bytes are read
        // as an IEEE value and not converted as an integer. The 'g' format with precision 6 keeps
        // at most six significant digits.
        std::memcpy(&value, &bigEndian, sizeof value);
        return QString::number(value, 'g', 6);
    }
    // Lowercase hex with two characters per byte, so the 200-byte block 3301-3500 becomes 400
    // characters.
    case Shown::Hex:
        return QString::fromLatin1(bytes.toHex());
    case Shown::Version:
        // The two bytes are shown as major.minor: 0x01 0x00 gives "1.0". The uchar casts keep
        // bytes of 0x80 and above from printing as negative numbers.
        return QStringLiteral("%1.%2").arg(uchar(bytes.at(0))).arg(uchar(bytes.at(1)));
    }
    // Reached only if shown holds a value outside the four enumerators.
    return QString();
}

// A real big-endian file whose binary header holds a different value in nearly every field.
QString distinctFieldsSample()
{
    // Resolved inside the sample folder, so the path exists only when that folder is present.
    return SegySampleFolder::filePath(QStringLiteral("segyio/increment.sgy"));
}

// The ways a cell's value changes under the edit row.
enum class CellChange { CellEditor, ExpressionApply, SaveAfterCellEditor };

// Writes `value` into `cell` the way the table's own cell editor does when it is committed.
void commitCellEditor(QTableView* table, const QModelIndex& cell, const QVariant& value)
{
    // Goes through the same delegate steps a committed editor does: create the editor, load it
    // from the model, set the new value through the editor's user property, then let the delegate
    // write it back. Any conversion or checking the delegate applies on commit therefore runs. The
    // unique_ptr deletes the editor when the function returns.
    QAbstractItemDelegate* delegate = table->itemDelegate(cell);
    const std::unique_ptr<QWidget> editor(delegate->createEditor(table->viewport(), QStyleOptionViewItem(), cell));
    delegate->setEditorData(editor.get(), cell);
    editor->metaObject()->userProperty().write(editor.get(), value);
    delegate->setModelData(editor.get(), table->model(), cell);
}

} // namespace

// Needed so CellChange can serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(CellChange)

class TestSegyFileWidget : public QObject
{
    Q_OBJECT

private:
    // Every fixture written by this test run goes into this directory, which is removed when the
    // test object is destroyed.
    QTemporaryDir dir;
    // The real sample file loaded once for the rows of its binary-header view.
    std::unique_ptr<SEGYFileWidget> realFileTab;

    // Calls that leave out the name all write test.sgy, so each call overwrites the previous
    // fixture. Each test opens its file right after writing it.
    QString writeFixture(const SegyFixtureWriter& writer, const QString& name = QStringLiteral("test.sgy"))
    {
        return writeFixtureFile(dir, writer, name);
    }

    // Looks a widget up by object name. A missing name ends the whole run with that name in the
    // message, instead of crashing later on a null pointer.
    template <typename T>
    static T* child(SEGYFileWidget& tab, const char* name)
    {
        T* widget = tab.findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }

    // SRC_X falls by 10 per trace, counted from 0: the second trace holds 990 and the third 980.
    // Sorting by SRC_X ascending therefore reverses the file order.
    static SegyFixtureWriter tracesFixture(int traces)
    {
        SegyFixtureWriter writer;
        writer.traceCount = traces;
        writer.traceHeader = [](int trace, SegyTraceHeader& header) {
            header.SRC_X = 1000 - trace * 10;
        };
        return writer;
    }

private slots:
    // The default locale is fixed so that sizes like "4.34 KiB" and dates like "3/5/24 2:07 PM"
    // come out the same on every machine.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Frees the shared real-file tab at the end of the run, not when the test object is destroyed.
    void cleanupTestCase() { realFileTab.reset(); }

    void summaryDescribesTheFile_data()
    {
        // The byte order is passed as an int so it fits a plain QTest column; it is cast back when
        // assigned to the writer.
        QTest::addColumn<int>("byteOrder");
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("extensions");
        QTest::addColumn<QString>("endianness");

        QTest::newRow("big-endian rev 1") << int(BigEndian) << 1 << 0 << "Big endian";
        QTest::newRow("little-endian rev 1") << int(LittleEndian) << 1 << 0 << "Little endian";
        // With one extension per trace, the expected "Traces header ext." count is 3 × 1, so the
        // test checks a total over all traces.
        QTest::newRow("rev 2 with extensions") << int(LittleEndian) << 2 << 1 << "Little endian";
    }

    void summaryDescribesTheFile()
    {
        QFETCH(int, byteOrder);
        QFETCH(int, revision);
        QFETCH(int, extensions);
        QFETCH(QString, endianness);

        SegyFixtureWriter writer = tracesFixture(3);
        writer.byteOrder = byteOrder;
        writer.revision = revision;
        writer.traceExtensions = extensions;
        const QString path = writeFixture(writer, QStringLiteral("summary.sgy"));

        SEGYFileWidget tab;
        tab.openFile(path);

        QVERIFY(tab.isEnabled());
        const QMap<QString, QString> rows = rowsOf(child<PropertiesTreeWidget>(tab, "summaryTreeWidget"));
        QCOMPARE(rows.value("File name"), QString("summary.sgy"));
        // The expected size is built with the same formatting call and the writer's own size, so
        // the comparison does not depend on the exact byte count.
        QCOMPARE(rows.value("File size"), QLocale().formattedDataSize(writer.fileSize(), 2, QLocale::DataSizeIecFormat));
        QCOMPARE(rows.value("SEG-Y ver."), QString::number(revision));
        QCOMPARE(rows.value("Endianess"), endianness);
        QCOMPARE(rows.value("Traces"), QString("3"));
        QCOMPARE(rows.value("Traces header ext."), QString::number(3 * extensions));
        // The modification time depends on when the file was written, so only its presence is
        // checked here.
        QVERIFY(!rows.value("Last mod.").isEmpty());
    }

    void summaryListsEveryRowInOrder()
    {
        SegyFixtureWriter writer = tracesFixture(3);
        writer.byteOrder = MiddleEndian;
        // 200 does not fit a signed byte and reads back as 200 - 256 = -56. It also triggers the
        // "Unknown SEG-Y version." error.
        writer.revision = 200; // shown as a signed byte
        const QString path = writeFixture(writer, QStringLiteral("middle.sgy"));
        {
            // The file time can be set only on an open file. The enclosing block closes the file
            // before the tab reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7)), QFileDevice::FileModificationTime));
        }
        SEGYFileWidget tab;
        tab.openFile(path);

        // Checks the exact order and text of every summary row. The Errors value is one "- " line
        // per problem, each ending in CRLF.
        QCOMPARE(listedRows(child<PropertiesTreeWidget>(tab, "summaryTreeWidget")),
                 QStringList({"File name = middle.sgy", "File size = 4.34 KiB", "Last mod. = 3/5/24 2:07 PM",
                              "SEG-Y ver. = -56", "Endianess = Middle endian", "Traces = 3",
                              "Traces header ext. = 0",
                              "Errors = - Unknown SEG-Y version.\r\n- Very short number of trace headers found.\r\n"}));
    }

    // Opens from a device instead of a path. The QPointer turns null once the QBuffer is deleted,
    // which shows whether the tab took ownership.
    void deviceIsProbedAndNamedByItsBaseName()
    {
        SegyFixtureWriter writer = tracesFixture(4);
        writer.byteOrder = LittleEndian;
        writer.revision = 0;
        QPointer<QBuffer> device = new QBuffer;
        device->setData(writer.bytes());
        QVERIFY(device->open(QIODevice::ReadOnly));
        {
            SEGYFileWidget tab;
            // No file by that name: what the summary shows must come from the device.
            tab.openFile(device, dir.filePath(QStringLiteral("data.sgy.bak")));
            QVERIFY(tab.isEnabled());
            // Four traces give 3600 + 4 × 280 = 4720 bytes, or 4.61 KiB. The name "data" is
            // "data.sgy.bak" cut at its first dot. "Last mod." is empty because no file exists,
            // and revision 0 adds no version error.
            QCOMPARE(listedRows(child<PropertiesTreeWidget>(tab, "summaryTreeWidget")),
                     QStringList({"File name = data", "File size = 4.61 KiB", "Last mod. = ", "SEG-Y ver. = 0",
                                  "Endianess = Little endian", "Traces = 4", "Traces header ext. = 0",
                                  "Errors = - Very short number of trace headers found.\r\n"}));
            QCOMPARE(child<PropertiesTreeWidget>(tab, "binaryHeaderTreeWidget")->topLevelItemCount(), 45);
            QCOMPARE(child<QTreeWidget>(tab, "textHeaderTreeWidget")->topLevelItemCount(), 40);
            auto* table = child<QTableView>(tab, "tracesTableView");
            QCOMPARE(table->model()->rowCount(), 4);
            // After a load, the first cell is made current so that the edit row has a value to
            // show.
            QCOMPARE(table->currentIndex(), table->model()->index(0, 0));
        }
        QVERIFY(device.isNull()); // the tab's reader took it over
    }

    void binaryHeaderViewShowsEveryFieldOfARealFile_data()
    {
        // Expected values come straight from the file's bytes through binaryHeaderValue,
        // independent of the widget's own parsing. Each row is named by its byte range, for
        // example "3217-3218".
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        const QByteArray file = SegyTestFiles::read(distinctFieldsSample());
        // One row even without the file, so that the test itself says so.
        if (file.size() < 3600) {
            QTest::newRow("no sample file") << 0 << QString() << QString();
            return;
        }
        for (int i = 0; i < int(std::size(binaryHeaderRows)); ++i) {
            const BinaryHeaderRow& row = binaryHeaderRows[i];
            QTest::addRow("%d-%d", row.first, row.last)
                << i << binaryHeaderLabel(row) << binaryHeaderValue(file, row);
        }
    }

    void binaryHeaderViewShowsEveryFieldOfARealFile()
    {
        ORLITH_REQUIRE_SAMPLE_FOLDER();
        QFETCH(int, row);
        QFETCH(QString, label);
        QFETCH(QString, value);
        // The tab is created and loaded only on the first data row, then reused for all 45 rows,
        // so the file is read once per run.
        if (!realFileTab) {
            realFileTab = std::make_unique<SEGYFileWidget>();
            realFileTab->openFile(distinctFieldsSample());
        }
        const auto* tree = child<PropertiesTreeWidget>(*realFileTab, "binaryHeaderTreeWidget");
        QCOMPARE(tree->topLevelItemCount(), int(std::size(binaryHeaderRows)));
        QCOMPARE(tree->topLevelItem(row)->text(0), label);
        QCOMPARE(tree->topLevelItem(row)->text(1), value);
    }

    void binaryHeaderCsvOfARealFileByteForByte()
    {
        ORLITH_REQUIRE_SAMPLE_FOLDER();
        const QByteArray file = SegyTestFiles::read(distinctFieldsSample());
        // Expected CSV layout: "# " and then every label, then every value, each item followed by
        // ';' (including the last one) and each line ending in CRLF.
        QByteArray expected = "# ";
        for (const BinaryHeaderRow& row : binaryHeaderRows)
            expected += binaryHeaderLabel(row).toLatin1() + ';';
        expected += "\r\n";
        for (const BinaryHeaderRow& row : binaryHeaderRows)
            expected += binaryHeaderValue(file, row).toLatin1() + ';';
        expected += "\r\n";

        SEGYFileWidget tab;
        tab.openFile(distinctFieldsSample());
        QBuffer out;
        QVERIFY(tab.writeBinaryHeaderCsv(&out));
        QCOMPARE(out.data(), expected);
    }

    void fileSizeUsesBinaryUnits()
    {
        // 3600 header bytes + 3 traces of 240 + 40 bytes: 4440 bytes = 4.34 KiB.
        const QString path = writeFixture(tracesFixture(3));
        SEGYFileWidget tab;
        tab.openFile(path);
        QCOMPARE(rowsOf(child<PropertiesTreeWidget>(tab, "summaryTreeWidget")).value("File size"),
                 QString("4.34 KiB"));
    }

    // Each set field has its top bit set. The view must show them as unsigned: 0xFFFFFFFF reads
    // 4294967295, 0xFFFF reads 65535, and 0x8000000000000001 reads 9223372036854775809, none as a
    // negative number.
    void binaryHeaderRowsAreNeverNegative()
    {
        SegyFixtureWriter writer = tracesFixture(1);
        writer.binaryFields.insert(slotJobId, 0xFFFFFFFFLL);
        writer.binaryFields.insert(slotSampleInterval, 0xFFFF);
        writer.binaryFields.insert(slotMajorRevision, 1);
        writer.binaryFields.insert(slotMinorRevision, 0);
        writer.binaryFields.insert(slotTraceCount, 0x8000000000000001LL);
        SEGYFileWidget tab;
        tab.openFile(writeFixture(writer));

        const auto* tree = child<PropertiesTreeWidget>(tab, "binaryHeaderTreeWidget");
        QCOMPARE(tree->topLevelItemCount(), 45);
        const QMap<QString, QString> rows = rowsOf(tree);
        QCOMPARE(rows.value("3201-3204 - Job identification number"), QString("4294967295"));
        QCOMPARE(rows.value("3217-3218 - Sample interval in microseconds"), QString("65535"));
        QCOMPARE(rows.value("3501-3502 - Version number"), QString("1.0"));
        QCOMPARE(rows.value("3513-3520 - Number of traces in this file"), QString("9223372036854775809"));
        // The unassigned rows are found by position (indices 35 and 44 of binaryHeaderRows). The
        // zero bytes show as two hex digits each: 200 bytes give 400 characters and 68 bytes give
        // 136.
        QCOMPARE(tree->topLevelItem(35)->text(0), QString("3301-3500 - Unassigned bytes"));
        QCOMPARE(tree->topLevelItem(35)->text(1), QString(400, QLatin1Char('0')));
        QCOMPARE(tree->topLevelItem(44)->text(1), QString(136, QLatin1Char('0')));
    }

    void failedLoadLeavesDisabledTabWithOnlyErrors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("cut inside the binary header") << "truncated";
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
    }

    void failedLoadLeavesDisabledTabWithOnlyErrors()
    {
        QFETCH(QString, kind);
        // By default the path is a file named after the case inside the temporary directory. The
        // folder and fifo cases create something of that name there; the truncated case writes its
        // own file.
        QString path = dir.filePath(kind);
        if (kind == "truncated") {
            SegyFixtureWriter writer = tracesFixture(2);
            // Cutting at byte 3300 stops the file inside the binary header, which runs from 3201
            // to 3600.
            writer.truncateAt = 3300;
            path = writeFixture(writer, "truncated.sgy");
        } else if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkpath(kind));
        } else {
            // Opening a FIFO for reading would block until a writer comes.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }

        SEGYFileWidget tab;
        tab.openFile(path);

        // A failed load disables the whole tab. The summary then holds a single Errors row, and
        // both header views stay empty.
        QVERIFY(!tab.isEnabled());
        const auto* summary = child<PropertiesTreeWidget>(tab, "summaryTreeWidget");
        QCOMPARE(summary->topLevelItemCount(), 1);
        QCOMPARE(summary->topLevelItem(0)->text(0), QString("Errors"));
        QVERIFY(summary->topLevelItem(0)->text(1).startsWith("Error trying to load the file.\r\n"));
        QCOMPARE(child<PropertiesTreeWidget>(tab, "binaryHeaderTreeWidget")->topLevelItemCount(), 0);
        QCOMPARE(child<QTreeWidget>(tab, "textHeaderTreeWidget")->topLevelItemCount(), 0);
    }

    // Unlike a failed load, a path that does not exist leaves the tab enabled and the summary
    // without even an Errors row.
    void missingFileLeavesTabEmptyAndEnabled()
    {
        SEGYFileWidget tab;
        tab.openFile(dir.filePath("nothing-here.sgy"));
        QVERIFY(tab.isEnabled());
        QCOMPARE(child<PropertiesTreeWidget>(tab, "summaryTreeWidget")->topLevelItemCount(), 0);
    }

    void textHeaderShowsFortyLinesWithNulsAsSpaces()
    {
        SegyFixtureWriter writer = tracesFixture(1);
        // The first 80-byte line is padded with 0x40, which the view shows as spaces. The NUL
        // bytes that follow bring the header to 80 + 3120 = 3200 bytes, which is 40 lines.
        writer.textHeader = ebcdicText("C 1 CLIENT").leftJustified(80, char(0x40));
        writer.textHeader += QByteArray(3120, '\0');
        SEGYFileWidget tab;
        tab.openFile(writeFixture(writer));

        const auto* view = child<QTreeWidget>(tab, "textHeaderTreeWidget");
        QCOMPARE(view->topLevelItemCount(), 40);
        QCOMPARE(view->topLevelItem(0)->text(0), QString("C 1 CLIENT").leftJustified(80));
        QCOMPARE(view->topLevelItem(39)->text(0), QString(80, QLatin1Char(' ')));
        const QString lines = tab.textHeaderLines();
        // textHeaderLines gives each of the 40 lines as 80 characters plus CRLF: 40 × 82 = 3280.
        QCOMPARE(lines.size(), 3280);
        QCOMPARE(lines.mid(80, 2), QString("\r\n"));
        QVERIFY(lines.endsWith(QString(80, QLatin1Char(' ')) + "\r\n"));
    }

    void editedTextLineIsCutToEightyCharacters()
    {
        SEGYFileWidget tab;
        tab.openFile(writeFixture(tracesFixture(1)));
        QSignalSpy edits(&tab, &SEGYFileWidget::editingCompleted);
        QVERIFY(!tab.isModified());

        QTreeWidgetItem* line = child<QTreeWidget>(tab, "textHeaderTreeWidget")->topLevelItem(3);
        // Typing 95 characters must be cut back to 80 in the view and in the stored text.
        const QString typed = QString(95, QLatin1Char('x'));
        line->setText(0, typed);

        QCOMPARE(line->text(0), typed.left(80));
        QVERIFY(tab.isModified());
        // Once from the nested change that cut the line, once from the typed change itself.
        QCOMPARE(edits.count(), 2);
        QCOMPARE(tab.textHeaderLines().mid(3 * 82, 82), typed.left(80) + "\r\n");
    }

    void charsetToggleShowsTheStoredTextAgain()
    {
        SegyFixtureWriter writer = tracesFixture(1);
        writer.textHeader = ebcdicText("ABC");
        SEGYFileWidget tab;
        tab.openFile(writeFixture(writer));
        auto* view = child<QTreeWidget>(tab, "textHeaderTreeWidget");
        view->topLevelItem(0)->setText(0, "edited");

        // After the edit, switching charset shows the file's bytes again. In ASCII they are the
        // raw bytes of the stored "ABC" read as Latin-1, and in EBCDIC they read "ABC ". The edit
        // stays out of the view, but the tab remains modified.
        child<QRadioButton>(tab, "asciiRadioButton")->setChecked(true);
        QCOMPARE(view->topLevelItem(0)->text(0).left(3), QString::fromLatin1("\xC1\xC2\xC3"));
        child<QRadioButton>(tab, "ebcdicRadioButton")->setChecked(true);
        QCOMPARE(view->topLevelItem(0)->text(0).left(4), QString("ABC "));
        QVERIFY(tab.isModified());
    }

    void currentCellFollowsTheTable()
    {
        SEGYFileWidget tab;
        tab.openFile(writeFixture(tracesFixture(3)));
        auto* table = child<QTableView>(tab, "tracesTableView");
        auto* frame = child<QFrame>(tab, "traceEditFrame");
        auto* expression = child<QLineEdit>(tab, "traceEditExpressionLineEdit");

        // On load, the first cell is current, the edit row is enabled, and the expression field
        // holds that cell's value.
        QCOMPARE(table->currentIndex(), table->model()->index(0, 0));
        QVERIFY(frame->isEnabled());
        QCOMPARE(expression->text(), QString("1"));

        table->setCurrentIndex(table->model()->index(2, 21)); // SRC_X of the third trace
        QCOMPARE(expression->text(), QString("980"));
        // The whole value is selected, so text the user types replaces it instead of adding to it.
        QCOMPARE(expression->selectedText(), QString("980"));

        // With no current cell, the edit row is disabled.
        table->setCurrentIndex(QModelIndex());
        QVERIFY(!frame->isEnabled());
    }

    void editRowShowsTheCurrentCellAfterAnEdit_data()
    {
        QTest::addColumn<CellChange>("change");
        QTest::addColumn<bool>("expressionTyped");
        QTest::addColumn<QString>("shown");

        // Only the "cell editor while an expression is typed" row expects the expression to stay
        // visible. The other three expect the new cell value, 777.
        const QString expression = QStringLiteral("SRC_X * 2");
        QTest::newRow("cell editor") << CellChange::CellEditor << false << QStringLiteral("777");
        QTest::newRow("cell editor while an expression is typed") << CellChange::CellEditor << true << expression;
        QTest::newRow("expression applied") << CellChange::ExpressionApply << true << QStringLiteral("777");
        QTest::newRow("save") << CellChange::SaveAfterCellEditor << false << QStringLiteral("777");
    }

    void editRowShowsTheCurrentCellAfterAnEdit()
    {
        QFETCH(CellChange, change);
        QFETCH(bool, expressionTyped);
        QFETCH(QString, shown);

        SEGYFileWidget tab;
        tab.openFile(writeFixture(tracesFixture(3)));
        auto* table = child<QTableView>(tab, "tracesTableView");
        auto* field = child<QLineEdit>(tab, "traceEditExpressionLineEdit");
        auto* edit = child<QToolButton>(tab, "traceEditButton");
        // Column 21 is SRC_X while every field is shown; row 1 is the second trace, holding 1000 -
        // 10 = 990.
        const QModelIndex cell = table->model()->index(1, 21); // SRC_X of the second trace
        table->setCurrentIndex(cell);
        QCOMPARE(field->text(), QString("990"));

        // Clicking the edit button checks it, which puts the row into expression mode before the
        // text is typed.
        const auto typeExpression = [&](const QString& text) {
            edit->click();
            QVERIFY(edit->isChecked());
            typeInto(field, text);
        };
        if (change == CellChange::ExpressionApply) {
            // Applying evaluates "700 + 77" = 777, writes it into the cell and unchecks the edit
            // button.
            typeExpression(QStringLiteral("700 + 77"));
            child<QToolButton>(tab, "traceEditApplyButton")->click();
            QVERIFY(!edit->isChecked());
        } else {
            if (change == CellChange::CellEditor && expressionTyped)
                typeExpression(QStringLiteral("SRC_X * 2"));
            commitCellEditor(table, cell, 777);
            if (change == CellChange::SaveAfterCellEditor)
                tab.saveChanges();
        }

        // A Save resets the model: the cell is looked up again.
        const QModelIndex after = table->model()->index(1, 21);
        QCOMPARE(after.data().toInt(), 777);
        QCOMPARE(table->currentIndex(), after);
        QVERIFY(child<QFrame>(tab, "traceEditFrame")->isEnabled());
        // The button stays checked only when an expression was typed and not applied. Otherwise
        // the field falls back to the cell's value.
        QCOMPARE(edit->isChecked(), expressionTyped && change != CellChange::ExpressionApply);
        QCOMPARE(field->text(), shown);
    }

    void cellEditorKeepsToWhatTheFieldHolds_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("warning");

        // A digit that would push the value past the field's range is refused as it is typed. For
        // TR_CODE, "70000" keeps "7000", while 32767 is accepted.
        QTest::newRow("a 16-bit field takes no digit past its range")
            << "TR_CODE" << "70000" << "7000" << QString();
        QTest::newRow("a 16-bit field takes its largest value") << "TR_CODE" << "32767" << "32767" << QString();
        QTest::newRow("the sample count takes its unsigned largest value")
            << "NSAMPLES" << "65535" << "65535" << QString();
        // A raw field takes two hex digits per byte. The ninth digit of "abcdef012" does not fit 4
        // bytes and is dropped.
        QTest::newRow("a raw field takes no hex digit past its width")
            << "UNNASSIGNED_3" << "abcdef012" << "abcdef01" << QString();
        // A raw field given too few digits leaves the cell at its old value and shows the warning
        // text given here.
        QTest::newRow("too few hex digits for a raw field are refused, and told")
            << "UNNASSIGNED_2" << "ff" << "0000"
            << "UNNASSIGNED_2 holds 2 bytes: type 3 or 4 hexadecimal digits. The cell keeps its value.";
    }

    void cellEditorKeepsToWhatTheFieldHolds()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, warning);

        SEGYFileWidget tab;
        tab.openFile(writeFixture(tracesFixture(2)));
        // The window is shown and made active because the editor receives real key events, which
        // need focus.
        tab.show();
        QVERIFY(QTest::qWaitForWindowActive(&tab));
        // With a field hidden, the view's column numbers are no longer the fields'.
        child<QTreeWidget>(tab, "traceHeadersList")->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        auto* table = child<QTableView>(tab, "tracesTableView");
        // Hiding field 1 shifts every later field one column left, so the column is the field's
        // mnemonic index minus one. The header check confirms the mapping for each data row.
        const QModelIndex cell = table->model()->index(1, segyTraceHeaderMnemonics.indexOf(field) - 1);
        QCOMPARE(table->model()->headerData(cell.column(), Qt::Horizontal).toString(), field);

        // Answers any message box that opens and records its text, so an unexpected warning fails
        // the comparison instead of blocking the test.
        ModalResponder responder;
        table->setCurrentIndex(cell);
        table->edit(cell);
        QWidget* editor = table->indexWidget(cell);
        QVERIFY(editor);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Return commits and closes the editor. QTRY_VERIFY keeps processing events until the
        // index widget is gone.
        QTRY_VERIFY(!table->indexWidget(cell));
        // A warning comes queued after the editor has closed; a message box has been answered
        // once the events are through.
        QCoreApplication::processEvents();

        QCOMPARE(cell.data().toString(), stored);
        QCOMPARE(responder.messages, warning.isEmpty() ? QStringList() : QStringList(warning));
    }

    // A file with no traces still loads and enables the tab, but with no cell to make current the
    // edit row stays disabled.
    void fileWithoutTracesLeavesTheEditRowDisabled()
    {
        SEGYFileWidget tab;
        tab.openFile(writeFixture(tracesFixture(0)));
        QVERIFY(tab.isEnabled());
        QVERIFY(!child<QTableView>(tab, "tracesTableView")->currentIndex().isValid());
        QVERIFY(!child<QFrame>(tab, "traceEditFrame")->isEnabled());
    }

    void tableEditMarksTheTabModified()
    {
        SEGYFileWidget tab;
        tab.openFile(writeFixture(tracesFixture(2)));
        QSignalSpy edits(&tab, &SEGYFileWidget::editingCompleted);
        QAbstractItemModel* model = child<QTableView>(tab, "tracesTableView")->model();

        // A write straight to the model, without the view, must still mark the tab modified and
        // emit editingCompleted exactly once.
        QVERIFY(model->setData(model->index(1, 21), 77, Qt::EditRole));
        QVERIFY(tab.isModified());
        QCOMPARE(edits.count(), 1);
        QCOMPARE(model->index(1, 21).data().toInt(), 77);
    }

    void uncheckingAFieldHidesItsColumn()
    {
        SEGYFileWidget tab;
        tab.openFile(writeFixture(tracesFixture(2)));
        auto* list = child<QTreeWidget>(tab, "traceHeadersList");
        QAbstractItemModel* model = child<QTableView>(tab, "tracesTableView")->model();
        // The list holds one entry per trace-header field, and the table starts with one column
        // for each.
        QCOMPARE(list->topLevelItemCount(), 93);
        QCOMPARE(model->columnCount(), 93);

        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(model->columnCount(), 92);
        // Once field 1 is hidden, column 1 shows field 2. Checking field 1 again puts it back in
        // its own position, not at the end.
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), segyTraceHeaderMnemonics.at(2));

        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        QCOMPARE(model->columnCount(), 93);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), segyTraceHeaderMnemonics.at(1));
    }

    void sortIndicatorStaysOnTheSortedField()
    {
        SEGYFileWidget tab;
        tab.openFile(writeFixture(tracesFixture(3)));
        auto* list = child<QTreeWidget>(tab, "traceHeadersList");
        auto* table = child<QTableView>(tab, "tracesTableView");
        QHeaderView* header = table->horizontalHeader();
        const int srcX = segyTraceHeaderMnemonics.indexOf("SRC_X");
        // Returns the mnemonic of the column carrying the sort indicator, or an empty string when
        // the indicator section is -1.
        const auto sortedField = [&]() {
            const int section = header->sortIndicatorSection();
            return section < 0 ? QString() : table->model()->headerData(section, Qt::Horizontal).toString();
        };
        // The vertical header shows the file's trace number, counted from 1.
        const auto firstTrace = [&]() { return table->model()->headerData(0, Qt::Vertical).toInt(); };

        // Unsorted at first, and the header says so.
        QCOMPARE(sortedField(), QString());
        // Sorting by SRC_X ascending puts trace 3 (SRC_X 980) first. Hiding or restoring another
        // column must leave both the indicator and that order unchanged.
        table->sortByColumn(srcX, Qt::AscendingOrder);
        QCOMPARE(firstTrace(), 3);
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(sortedField(), QString("SRC_X"));
        QCOMPARE(firstTrace(), 3);

        child<QToolButton>(tab, "checkAllButton")->click();
        QCOMPARE(sortedField(), QString("SRC_X"));
        QCOMPARE(firstTrace(), 3);

        // Hiding the sorted field itself clears the indicator and brings back file order, so trace
        // 1 is first again.
        list->topLevelItem(srcX)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(sortedField(), QString());
        QCOMPARE(firstTrace(), 1);
    }

    void searchFiltersTheFieldList_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expectedShown");

        QTest::newRow("mnemonic, any case") << "src_x" << "SRC_X,SRC_XLINE_DIR";
        QTest::newRow("description") << "within SEG-Y file" << "TR_NO_F";
        // Column 2 of the list holds the mnemonic. A byte range in the search text also matches,
        // as "235-" finds UNNASSIGNED_2.
        QTest::newRow("byte range") << "235-" << "UNNASSIGNED_2";
        QTest::newRow("nothing") << "no such field at all" << "";
    }

    void searchFiltersTheFieldList()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expectedShown);
        // No file is opened: the field list and its filter work on an empty tab.
        SEGYFileWidget tab;
        auto* list = child<QTreeWidget>(tab, "traceHeadersList");
        auto* search = child<QLineEdit>(tab, "headerSearchLineEdit");

        search->setText(filter);
        QStringList shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (!list->topLevelItem(i)->isHidden())
                shown << list->topLevelItem(i)->text(2);
        }
        QCOMPARE(shown.join(','), expectedShown);

        search->clear();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            QVERIFY(!list->topLevelItem(i)->isHidden());
    }

    void allAndNoneChangeOnlyTheShownFields()
    {
        SEGYFileWidget tab;
        tab.openFile(writeFixture(tracesFixture(2)));
        auto* list = child<QTreeWidget>(tab, "traceHeadersList");
        QAbstractItemModel* model = child<QTableView>(tab, "tracesTableView")->model();

        // "SRC_" shows more than one field but not all 93. The count taken here is used to predict
        // the column count after unchecking.
        child<QLineEdit>(tab, "headerSearchLineEdit")->setText("SRC_");
        int shown = 0;
        for (int i = 0; i < 93; ++i)
            shown += list->topLevelItem(i)->isHidden() ? 0 : 1;
        QVERIFY(shown > 1 && shown < 93);

        // Uncheck-all touches only the fields the filter shows. The hidden fields stay checked, so
        // 93 - shown columns remain.
        child<QToolButton>(tab, "uncheckAllButton")->click();
        QCOMPARE(model->columnCount(), 93 - shown);
        for (int i = 0; i < 93; ++i) {
            const bool hidden = list->topLevelItem(i)->isHidden();
            QCOMPARE(list->topLevelItem(i)->checkState(0), hidden ? Qt::Checked : Qt::Unchecked);
        }

        child<QLineEdit>(tab, "headerSearchLineEdit")->clear();
        child<QToolButton>(tab, "uncheckAllButton")->click();
        QCOMPARE(model->columnCount(), 0);
        child<QToolButton>(tab, "checkAllButton")->click();
        QCOMPARE(model->columnCount(), 93);
    }

    void selectingAFieldJumpsToItsColumn()
    {
        SEGYFileWidget tab;
        // A fixed size and 50 traces give the table room to scroll, so the topmost visible row can
        // be checked.
        tab.resize(900, 600);
        tab.openFile(writeFixture(tracesFixture(50)));
        auto* list = child<QTreeWidget>(tab, "traceHeadersList");
        auto* table = child<QTableView>(tab, "tracesTableView");
        QAbstractItemModel* model = table->model();

        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        table->scrollTo(model->index(20, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(table->indexAt(QPoint(0, 0)).row(), 20);
        list->topLevelItem(21)->setSelected(true);
        // Field 21 is proxy column 20 once field 1 is hidden; the topmost visible trace stays.
        QCOMPARE(table->currentIndex(), model->index(20, 20));
        QCOMPARE(table->indexAt(QPoint(0, 0)).row(), 20);
        QCOMPARE(child<QLineEdit>(tab, "traceEditExpressionLineEdit")->text(), QString("800"));

        list->clearSelection();
        // Selecting a field whose column is hidden clears the current cell, which disables the
        // edit row.
        list->topLevelItem(1)->setSelected(true);
        QVERIFY(!table->currentIndex().isValid());
        QVERIFY(!child<QFrame>(tab, "traceEditFrame")->isEnabled());
    }

    void collapseAndExpandSwapTheFieldGroup()
    {
        SEGYFileWidget tab;
        auto* group = child<QGroupBox>(tab, "traceheaderFieldsGroupBox");
        auto* expand = child<QToolButton>(tab, "expandButton");
        // Only one of the two buttons is visible at a time. The expand button starts hidden
        // because the group starts shown.
        QVERIFY(expand->isHidden());

        child<QToolButton>(tab, "collapseButton")->click();
        QVERIFY(group->isHidden());
        QVERIFY(!expand->isHidden());

        expand->click();
        QVERIFY(!group->isHidden());
        QVERIFY(expand->isHidden());
    }
};

// The test object is declared in this .cpp file, so its moc output is included below for Q_OBJECT
// to build.
QTEST_MAIN(TestSegyFileWidget)
#include "tst_segyfilewidget.moc"
