/*
 * Exercises the trace-header table model: how it follows an attached reader, how each of the 93
 * columns reads and writes its bytes in a loaded header record, which values each field refuses,
 * how single-cell and whole-column edits mark rows as modified and signal the end of an edit, and
 * how headers, fonts and the item-model contract behave. Files are written by SegyFixtureWriter
 * into a temporary directory and loaded through SEGYReader with the model attached. The tests
 * compare the reader's in-memory records byte for byte through recordBytes. The last test puts the
 * filter proxy over the model under QAbstractItemModelTester.
 */
#include "segyfixturewriter.h"
#include "segyreader.h"
#include "segytraceheaderfilterproxymodel.h"
#include "segytraceheadertablemodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

using TarvelSEG::SegyTraceHeader;


namespace {

// Trace count of every file made by fixture(); the tests that walk all rows rely on it.
constexpr int kTraces = 8;

// The lowest width bytes of value, least significant first; for example littleEndian(-100, 2)
// gives 9c ff. It builds what a field holds in memory, which the writer then stores in the file's
// byte order.
QByteArray littleEndian(qint64 value, int width)
{
    QByteArray bytes(width, '\0');
    std::memcpy(bytes.data(), &value, size_t(width)); // the host is little-endian
    return bytes;
}

// Writes `bytes` at record offset `offset` of every trace's header, in host order; the writer
// stores them in the file's byte order (raw fields as they are).
SegyFixtureWriter fixture(int byteOrder, int offset = -1, const QByteArray& bytes = QByteArray())
{
    // Every trace is 240 header bytes plus 65535 one-byte samples, the size the saved-file offsets
    // are computed from, and NSAMPLES reads 65535 in every trace.
    SegyFixtureWriter writer;
    writer.byteOrder = byteOrder;
    writer.revision = 1;
    writer.format = 8; // one byte per sample keeps a 65535-sample trace small
    writer.traceSamples = 65535;
    writer.traceCount = kTraces;
    writer.traceHeader = [offset, bytes](int trace, SegyTraceHeader& header) {
        // CDP_X of trace n is 1000 + n, so column 71 of row 3 reads 1003; the optional bytes are
        // then copied over the header struct at offset.
        header.CDP_X = 1000 + trace;
        if (offset >= 0)
            std::memcpy(reinterpret_cast<char*>(&header) + offset, bytes.constData(), size_t(bytes.size()));
    };
    return writer;
}

// Copies a record's bytes as they lie in memory, so a test sees exactly which bytes an edit
// changed.
QByteArray recordBytes(const SegyTraceHeader* header)
{
    return QByteArray(reinterpret_cast<const char*>(header), int(sizeof(SegyTraceHeader)));
}

// The proxy tests' set-up without the proxy; members are destroyed as model, reader, then
// directory.
struct LoadedFile {
    QTemporaryDir dir;
    TarvelSEG::SEGYReader reader;
    SegyTraceHeaderTableModel model;

    explicit LoadedFile(const SegyFixtureWriter& writer)
    {
        model.setReader(&reader);
        const QString path = dir.filePath("traces.sgy");
        if (!writer.writeTo(path) || !reader.loadFromFile(path))
            qWarning("fixture did not load");
    }
    // The reader's own record for row: edits through the model land in it, so byte comparisons
    // made after setData see them.
    [[nodiscard]] SegyTraceHeader* record(int row) { return reader.traceHeadersRef().at(row); }
};

} // namespace

class TestSegyTraceHeaderTableModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowTheReaderFromAttachToDestruction();
    void fieldsReadAtTheirOffsets_data();
    void fieldsReadAtTheirOffsets();
    void editsWriteOnlyTheFieldsBytes_data();
    void editsWriteOnlyTheFieldsBytes();
    void savedEditsReachTheFileInItsByteOrder_data();
    void savedEditsReachTheFileInItsByteOrder();
    void valuesTheFieldCannotHoldAreRefused_data();
    void valuesTheFieldCannotHoldAreRefused();
    void setDataRefusesOtherRolesAndIndexesOutsideTheTable();
    void setFieldOnAMissingTraceSignalsAndFails();
    void columnWriteStoresEveryTraceOrNone_data();
    void columnWriteStoresEveryTraceOrNone();
    void editedRowIsItalicUntilModificationsAreCleared();
    void editedRowsAreListedInFileOrderUntilTheNextLoad();
    void headersNameFieldsAndNumberTraces();
    void modelAndProxyPassTheItemModelTester();
};

void TestSegyTraceHeaderTableModel::rowsFollowTheReaderFromAttachToDestruction()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("traces.sgy");
    QVERIFY(fixture(TarvelSEG::LittleEndian).writeTo(path));

    SegyTraceHeaderTableModel model;
    // Without a reader the model has no rows but still has all 93 columns.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 93);

    auto reader = std::make_unique<TarvelSEG::SEGYReader>();
    model.setReader(reader.get());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.reader(), reader.get());

    QVector<int> rowsDuringScan;
    // Samples the row count at each progress signal of the header scan: the model must stay empty
    // until the load ends, then reset exactly once.
    connect(reader.get(), &TarvelSEG::SEGYReader::loadHeadersProgress, this,
            [&] { rowsDuringScan.append(model.rowCount()); });
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QVERIFY(reader->loadFromFile(path));
    QVERIFY(!rowsDuringScan.isEmpty());
    QCOMPARE(rowsDuringScan, QVector<int>(rowsDuringScan.size(), 0));
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), kTraces);
    QCOMPARE(model.columnCount(), 93);
    // Row 3, column 71 is CDP_X = 1000 + 3.
    QCOMPARE(model.data(model.index(3, 71)), QVariant(1003));

    // An edit is forgotten with the records when the reader goes.
    QVERIFY(model.setData(model.index(2, 0), 7));
    // Destroying the reader makes the model drop its pointer and reset a second time, losing the
    // rows and the edit of row 2; data then returns an invalid QVariant.
    reader.reset();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.reader(), nullptr);
    QVERIFY(model.modifiedRows().isEmpty());
    QCOMPARE(reset.count(), 2);
    QVERIFY(!model.data(model.index(0, 0)).isValid());
}

// Every field case runs for both file byte orders with the same expected value: the bytes are
// given in host order and the writer converts them, while raw bytes are written and shown as they
// are.
void TestSegyTraceHeaderTableModel::fieldsReadAtTheirOffsets_data()
{
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QVariant>("shown");

    // Four raw bytes for UNNASSIGNED_3, shown as their lowercase hex digits 00abcdef.
    const QByteArray raw4("\x00\xab\xcd\xef", 4);
    for (const int order : {int(TarvelSEG::BigEndian), int(TarvelSEG::LittleEndian)}) {
        const char* name = order == TarvelSEG::BigEndian ? "big" : "little";
        QTest::addRow("%s: TR_NO_F negative 32-bit", name) << order << 1 << 4 << littleEndian(-123456789, 4) << QVariant(-123456789);
        // 0xFFFE in a signed 16-bit field reads -2, not 65534.
        QTest::addRow("%s: TR_CODE sign-extended", name) << order << 7 << 28 << littleEndian(0xFFFE, 2) << QVariant(-2);
        QTest::addRow("%s: SCALAR_COORD", name) << order << 20 << 70 << littleEndian(-100, 2) << QVariant(-100);
        // NSAMPLES is not overwritten: it keeps the writer's 65535, which only an unsigned read
        // shows as 65535.
        QTest::addRow("%s: NSAMPLES unsigned", name) << order << 38 << -1 << QByteArray() << QVariant(65535);
        // 16777217 is above 2^24, where a float would round it; it must come back exact.
        QTest::addRow("%s: CDP_Y above 2^24", name) << order << 72 << 184 << littleEndian(16777217, 4) << QVariant(16777217);
        QTest::addRow("%s: second SP_NUM", name) << order << 75 << 196 << littleEndian(-42, 4) << QVariant(-42);
        QTest::addRow("%s: TRASD_MAN", name) << order << 78 << 204 << littleEndian(0x7FFFFFFF, 4) << QVariant(0x7FFFFFFF);
        // 0x8000 is the 16-bit minimum, -32768.
        QTest::addRow("%s: SRC_MES_UNIT", name) << order << 89 << 230 << littleEndian(0x8000, 2) << QVariant(-32768);
        QTest::addRow("%s: UNNASSIGNED_1 in file order", name) << order << 90 << 232 << QByteArray("\x12\x34", 2) << QVariant("1234");
        // Zero bytes still show all four hex digits.
        QTest::addRow("%s: UNNASSIGNED_2 zero", name) << order << 91 << 234 << QByteArray(2, '\0') << QVariant("0000");
        QTest::addRow("%s: UNNASSIGNED_3", name) << order << 92 << 236 << raw4 << QVariant("00abcdef");
    }
}

void TestSegyTraceHeaderTableModel::fieldsReadAtTheirOffsets()
{
    QFETCH(int, byteOrder);
    QFETCH(int, column);
    QFETCH(int, offset);
    QFETCH(QByteArray, stored);
    QFETCH(QVariant, shown);

    LoadedFile file(fixture(byteOrder, offset, stored));
    QCOMPARE(file.model.rowCount(), kTraces);
    const QModelIndex index = file.model.index(kTraces - 1, column);
    QCOMPARE(file.model.data(index, Qt::DisplayRole), shown);
    QCOMPARE(file.model.data(index, Qt::EditRole), shown);
    // Integers sort by value; raw fields all sort as the same empty text.
    const QVariant sortValue = file.model.data(index, SegyTraceHeaderTableModel::SortRole);
    // Raw columns start at FirstRawColumn; the type check below takes that to be 90, giving
    // QString for columns 90 to 92 and Int for the rest.
    if (column >= SegyTraceHeaderTableModel::FirstRawColumn)
        QCOMPARE(sortValue, QVariant(QString()));
    else
        QCOMPARE(sortValue, shown);
    QCOMPARE(sortValue.userType(), column >= 90 ? int(QMetaType::QString) : int(QMetaType::Int));
}

// Each row edits row 4 of a big-endian file and gives the bytes the field must then hold in
// memory, in host order for numbers and as given for raw fields, plus what the cell then shows.
void TestSegyTraceHeaderTableModel::editsWriteOnlyTheFieldsBytes_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("shown");

    QTest::newRow("32-bit maximum") << 73 << 188 << QVariant(2147483647) << littleEndian(2147483647, 4) << QVariant(2147483647);
    // littleEndian(0x80000000, 4) gives 00 00 00 80, the bytes of INT_MIN.
    QTest::newRow("32-bit minimum") << 0 << 0 << QVariant(-2147483647 - 1) << littleEndian(0x80000000, 4) << QVariant(-2147483647 - 1);
    QTest::newRow("32-bit from text") << 5 << 20 << QVariant("123") << littleEndian(123, 4) << QVariant(123);
    QTest::newRow("16-bit -1") << 7 << 28 << QVariant(-1) << littleEndian(0xFFFF, 2) << QVariant(-1);
    // 65535 is accepted into a signed 16-bit field and stored as ffff, so it reads back as -1; the
    // NSAMPLES row is the reverse, -1 stored and read back unsigned as 65535.
    QTest::newRow("16-bit 65535 reads signed") << 7 << 28 << QVariant(65535) << littleEndian(0xFFFF, 2) << QVariant(-1);
    QTest::newRow("16-bit minimum") << 20 << 70 << QVariant(-32768) << littleEndian(0x8000, 2) << QVariant(-32768);
    QTest::newRow("NSAMPLES -1 reads unsigned") << 38 << 114 << QVariant(-1) << littleEndian(0xFFFF, 2) << QVariant(65535);
    // 2.6 is stored as 3, rounded to nearest.
    QTest::newRow("rounded like toInt") << 41 << 120 << QVariant(2.6) << littleEndian(3, 2) << QVariant(3);
    QTest::newRow("raw 90 00ff") << 90 << 232 << QVariant("00ff") << QByteArray("\x00\xff", 2) << QVariant("00ff");
    QTest::newRow("raw 91 00ff") << 91 << 234 << QVariant("00ff") << QByteArray("\x00\xff", 2) << QVariant("00ff");
    // An odd count of hex digits is padded on the left: abc becomes 0abc, bytes 0a bc.
    QTest::newRow("raw 91 odd digits") << 91 << 234 << QVariant("abc") << QByteArray("\x0a\xbc", 2) << QVariant("0abc");
    // Hex digits are taken in either case and shown in lowercase.
    QTest::newRow("raw 92 mixed case") << 92 << 236 << QVariant("DEADbeef") << QByteArray("\xde\xad\xbe\xef", 4) << QVariant("deadbeef");
    QTest::newRow("raw 92 00ff00ff") << 92 << 236 << QVariant("00ff00ff") << QByteArray("\x00\xff\x00\xff", 4) << QVariant("00ff00ff");
    // A number (an expression's result) gives its digits, zero-padded to the field's width.
    QTest::newRow("raw 90 number 0") << 90 << 232 << QVariant(0) << QByteArray(2, '\0') << QVariant("0000");
    QTest::newRow("raw 90 number 5") << 90 << 232 << QVariant(5) << QByteArray("\x00\x05", 2) << QVariant("0005");
    QTest::newRow("raw 91 number 1234") << 91 << 234 << QVariant(1234) << QByteArray("\x12\x34", 2) << QVariant("1234");
    QTest::newRow("raw 92 number 0") << 92 << 236 << QVariant(0) << QByteArray(4, '\0') << QVariant("00000000");
    // The number's decimal digits become hex digits: 101 pads to 00000101, bytes 00 00 01 01, not
    // the binary bytes of the value 101.
    QTest::newRow("raw 92 number 101") << 92 << 236 << QVariant(101) << QByteArray("\x00\x00\x01\x01", 4) << QVariant("00000101");
    QTest::newRow("raw 92 number 12345678") << 92 << 236 << QVariant(12345678) << QByteArray("\x12\x34\x56\x78", 4) << QVariant("12345678");
}

void TestSegyTraceHeaderTableModel::editsWriteOnlyTheFieldsBytes()
{
    QFETCH(int, column);
    QFETCH(int, offset);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, shown);

    LoadedFile file(fixture(TarvelSEG::BigEndian));
    QSignalSpy completed(&file.model, &SegyTraceHeaderTableModel::editingCompleted);
    // The expected record is the old row 4 with only the field's bytes replaced, so any write
    // outside the field fails the comparison; row 3 must not change at all.
    QByteArray expected = recordBytes(file.record(4));
    expected.replace(offset, bytes.size(), bytes);
    const QByteArray otherRow = recordBytes(file.record(3));

    QVERIFY(file.model.setData(file.model.index(4, column), value, Qt::EditRole));
    QCOMPARE(recordBytes(file.record(4)).toHex(), expected.toHex());
    QCOMPARE(recordBytes(file.record(3)), otherRow);
    QCOMPARE(file.model.data(file.model.index(4, column)), shown);
    // One edited row, and one editingCompleted for the single setData.
    QCOMPARE(file.model.modifiedRows(), QSet<int>{4});
    QCOMPARE(completed.count(), 1);
}

// 16777218 is 0x01000002 and -2 is 0xfffe: a big-endian file holds them most significant byte
// first, a little-endian file last.
void TestSegyTraceHeaderTableModel::savedEditsReachTheFileInItsByteOrder_data()
{
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<QByteArray>("cdpY");
    QTest::addColumn<QByteArray>("traceCode");

    QTest::newRow("big endian") << int(TarvelSEG::BigEndian) << QByteArray("\x01\x00\x00\x02", 4) << QByteArray("\xff\xfe", 2);
    QTest::newRow("little endian") << int(TarvelSEG::LittleEndian) << QByteArray("\x02\x00\x00\x01", 4) << QByteArray("\xfe\xff", 2);
}

void TestSegyTraceHeaderTableModel::savedEditsReachTheFileInItsByteOrder()
{
    QFETCH(int, byteOrder);
    QFETCH(QByteArray, cdpY);
    QFETCH(QByteArray, traceCode);

    const int row = 3;
    // Start of trace 3's header in the file: 3600 bytes before the first trace, then 3 traces of
    // 240 + 65535 bytes, so 3600 + 3 × 65775 = 200925.
    const qint64 header = 3600 + row * qint64(240 + 65535);
    LoadedFile file(fixture(byteOrder));
    QVERIFY(file.model.setData(file.model.index(row, 72), 16777218));
    QVERIFY(file.model.setData(file.model.index(row, 7), -2));
    QVERIFY(file.model.setData(file.model.index(row, 92), "DEADbeef"));
    // Only the rows the model marked as modified are passed to the reader to write back.
    QVERIFY(file.reader.saveTraceHeaders(file.model.modifiedRows()));

    QFile saved(file.reader.fileName());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // CDP_Y is at record offset 184 and TR_CODE at 28.
    QCOMPARE(bytes.mid(header + 184, 4).toHex(), cdpY.toHex());
    QCOMPARE(bytes.mid(header + 28, 2).toHex(), traceCode.toHex());
    QCOMPARE(bytes.mid(header + 236, 4).toHex(), QByteArray("deadbeef")); // raw bytes never reordered
    // header - 240 - 65535 is the start of trace 2's header; its CDP_Y was never set and must
    // still be zero.
    QCOMPARE(bytes.mid(header - 240 - 65535 + 184, 4), QByteArray(4, '\0')); // the trace before is untouched

    // A fresh reader and model over the saved file must read back the edited values.
    TarvelSEG::SEGYReader reread;
    SegyTraceHeaderTableModel model;
    model.setReader(&reread);
    QVERIFY(reread.loadFromFile(file.reader.fileName()));
    QCOMPARE(model.data(model.index(row, 72)), QVariant(16777218));
    QCOMPARE(model.data(model.index(row, 7)), QVariant(-2));
    QCOMPARE(model.data(model.index(row, 92)), QVariant("deadbeef"));
}

// Together with the accepted edits these fix the ranges: 16-bit fields take -32768 to 65535,
// 32-bit fields the int range, and integer text must parse whole as decimal; raw text that is too
// short for the field, such as ff for two bytes or 1234 for four, is refused, as are negative
// numbers and numbers with too many digits.
void TestSegyTraceHeaderTableModel::valuesTheFieldCannotHoldAreRefused_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("16-bit 65536") << 7 << QVariant(65536);
    QTest::newRow("16-bit 65537 would wrap to 1") << 41 << QVariant(65537);
    QTest::newRow("16-bit -32769") << 20 << QVariant(-32769);
    QTest::newRow("NSAMPLES 65536") << 38 << QVariant(65536);
    QTest::newRow("32-bit 2^31") << 71 << QVariant(qint64(2147483648LL));
    QTest::newRow("32-bit below int") << 71 << QVariant(qint64(-2147483649LL));
    QTest::newRow("32-bit text out of range") << 0 << QVariant("3000000000");
    QTest::newRow("not a number") << 0 << QVariant("12abc");
    QTest::newRow("hex text in an integer column") << 5 << QVariant("00ff");
    QTest::newRow("NaN") << 5 << QVariant(qQNaN());
    QTest::newRow("infinity") << 5 << QVariant(qInf());
    QTest::newRow("invalid value") << 5 << QVariant();
    QTest::newRow("raw one byte") << 91 << QVariant("ff");
    QTest::newRow("raw two bytes in a four-byte field") << 92 << QVariant("1234");
    QTest::newRow("raw too long") << 90 << QVariant("12345");
    QTest::newRow("raw not hex") << 91 << QVariant("zz");
    QTest::newRow("raw non-hex among digits") << 91 << QVariant("0g12");
    QTest::newRow("raw with a space") << 92 << QVariant("00ff 00ff");
    QTest::newRow("raw empty") << 90 << QVariant("");
    QTest::newRow("raw number with too many digits") << 90 << QVariant(12345);
    QTest::newRow("raw number with too many digits, 4 bytes") << 92 << QVariant(123456789);
    QTest::newRow("raw negative number") << 91 << QVariant(-1);
}

void TestSegyTraceHeaderTableModel::valuesTheFieldCannotHoldAreRefused()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);

    // Eight known bytes cover record offsets 232 to 239, all three raw fields, so a refused raw
    // write that touched them would show in the byte comparison.
    const QByteArray raw("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
    LoadedFile file(fixture(TarvelSEG::LittleEndian, 232, raw));
    QSignalSpy completed(&file.model, &SegyTraceHeaderTableModel::editingCompleted);
    const QByteArray before = recordBytes(file.record(2));

    // A refused setData emits no editingCompleted.
    QVERIFY(!file.model.setData(file.model.index(2, column), value, Qt::EditRole));
    QCOMPARE(completed.count(), 0);
    // Called directly it refuses too, and still announces the end of the edit.
    QVERIFY(!file.model.setField(2, column, value));
    QCOMPARE(completed.count(), 1);

    QCOMPARE(recordBytes(file.record(2)).toHex(), before.toHex());
    QVERIFY(file.model.modifiedRows().isEmpty());
}

void TestSegyTraceHeaderTableModel::setDataRefusesOtherRolesAndIndexesOutsideTheTable()
{
    LoadedFile file(fixture(TarvelSEG::LittleEndian));
    QSignalSpy completed(&file.model, &SegyTraceHeaderTableModel::editingCompleted);
    // A second model of the same shape, so its index is in range yet belongs to another model; the
    // warning this causes is declared expected.
    QStandardItemModel otherModel(kTraces, 93);
    const QByteArray before = recordBytes(file.record(0));

    QVERIFY(!file.model.setData(file.model.index(0, 0), 5, Qt::DisplayRole));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("which is different from this model"));
    QVERIFY(!file.model.setData(otherModel.index(0, 0), 5, Qt::EditRole));
    // Row kTraces and column 93 are one past the last row and column.
    QVERIFY(!file.model.setData(file.model.index(kTraces, 0), 5, Qt::EditRole));
    QVERIFY(!file.model.setData(file.model.index(0, 93), 5, Qt::EditRole));
    // The invalid root index is refused too.
    QVERIFY(!file.model.setData(QModelIndex(), 5, Qt::EditRole));

    QCOMPARE(recordBytes(file.record(0)), before);
    QVERIFY(file.model.modifiedRows().isEmpty());
    QCOMPARE(completed.count(), 0);
    // Every cell, the raw ones included, offers an editor.
    QVERIFY(file.model.flags(file.model.index(0, 92)).testFlag(Qt::ItemIsEditable));
    QVERIFY(file.model.flags(file.model.index(0, 0)).testFlag(Qt::ItemIsSelectable));
}

void TestSegyTraceHeaderTableModel::setFieldOnAMissingTraceSignalsAndFails()
{
    LoadedFile file(fixture(TarvelSEG::LittleEndian));
    QSignalSpy completed(&file.model, &SegyTraceHeaderTableModel::editingCompleted);
    // Rows -1 and kTraces lie outside the file: setField fails and still emits editingCompleted,
    // once per call.
    QVERIFY(!file.model.setField(-1, 0, 1));
    QVERIFY(!file.model.setField(kTraces, 0, 1));
    QCOMPARE(completed.count(), 2);
    QVERIFY(file.model.modifiedRows().isEmpty());
}

void TestSegyTraceHeaderTableModel::columnWriteStoresEveryTraceOrNone_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVector<int>>("values");
    // What each trace shows afterwards; empty when the column must be refused whole.
    QTest::addColumn<QVariantList>("shown");

    // Row i gets -1000000 × i, down to -7000000 for row 7; all fit in 32 bits and all differ, so a
    // value stored in the wrong trace would show.
    QVector<int> ramp(kTraces);
    QVariantList rampShown;
    for (int i = 0; i < kTraces; ++i) {
        ramp[i] = -1000000 * i;
        rampShown << ramp[i];
    }
    QVector<int> unsignedMax(kTraces, 65535);
    QVector<int> digits(kTraces, 101);
    QVector<int> oneTooLarge(kTraces, 7);
    // Only the last of eight values is out of 16-bit range, yet the whole column must be refused
    // and the first seven traces left unchanged.
    oneTooLarge.last() = 65536;
    QVector<int> rawTooLong(kTraces, 1);
    // 12345 has five digits, one too many for a two-byte raw field.
    rawTooLong[3] = 12345;

    QTest::newRow("32-bit") << 71 << ramp << rampShown;
    const auto everyTrace = [](const QVariant& value) { return QVector<QVariant>(kTraces, value).toList(); };
    QTest::newRow("NSAMPLES unsigned") << 38 << unsignedMax << everyTrace(65535);
    QTest::newRow("raw field takes the digits") << 92 << digits << everyTrace(QStringLiteral("00000101"));
    QTest::newRow("last trace's value too large") << 7 << oneTooLarge << QVariantList();
    QTest::newRow("one raw value too long") << 90 << rawTooLong << QVariantList();
    // Seven values for eight traces are refused.
    QTest::newRow("one value short") << 71 << QVector<int>(kTraces - 1, 5) << QVariantList();
    QTest::newRow("no such column") << 93 << QVector<int>(kTraces, 5) << QVariantList();
}

void TestSegyTraceHeaderTableModel::columnWriteStoresEveryTraceOrNone()
{
    QFETCH(int, column);
    QFETCH(QVector<int>, values);
    QFETCH(QVariantList, shown);

    LoadedFile file(fixture(TarvelSEG::BigEndian));
    QSignalSpy completed(&file.model, &SegyTraceHeaderTableModel::editingCompleted);
    QVector<QByteArray> before;
    for (int row = 0; row < kTraces; ++row)
        before << recordBytes(file.record(row));

    // setColumn must succeed exactly when the row expects values to be shown.
    QCOMPARE(file.model.setColumn(column, values), !shown.isEmpty());
    if (shown.isEmpty()) {
        for (int row = 0; row < kTraces; ++row)
            QCOMPARE(recordBytes(file.record(row)), before.at(row));
        QVERIFY(file.model.modifiedRows().isEmpty());
        QCOMPARE(completed.count(), 0);
        return;
    }
    // A stored column emits one editingCompleted in all, not one per trace, and marks every row in
    // file order.
    QCOMPARE(completed.count(), 1);
    QVector<int> everyRow;
    for (int row = 0; row < kTraces; ++row) {
        // Each trace's value lands in that trace.
        QCOMPARE(file.model.data(file.model.index(row, column)), shown.at(row));
        everyRow.append(row);
    }
    QCOMPARE(file.model.modifiedRowsInOrder(), everyRow);
}

void TestSegyTraceHeaderTableModel::editedRowIsItalicUntilModificationsAreCleared()
{
    LoadedFile file(fixture(TarvelSEG::LittleEndian));
    // A bold font set on the model must come back from FontRole for every cell, with italic added
    // only on the edited row 5.
    QFont tableFont("Monospace", 10);
    tableFont.setBold(true);
    file.model.setFont(tableFont);
    QVERIFY(file.model.setData(file.model.index(5, 3), 99));

    for (int row = 0; row < kTraces; ++row) {
        for (int column = 0; column < 93; ++column) {
            const auto font = file.model.data(file.model.index(row, column), Qt::FontRole).value<QFont>();
            QCOMPARE(font.italic(), row == 5);
            QCOMPARE(font.family(), tableFont.family());
            QCOMPARE(font.pointSize(), 10);
            QVERIFY(font.bold());
        }
    }
    QCOMPARE(file.model.modifiedRows(), QSet<int>{5});

    QSignalSpy reset(&file.model, &QAbstractItemModel::modelReset);
    // clearModified resets the model once and forgets which rows were edited, but the edited value
    // stays in the record.
    file.model.clearModified();
    QCOMPARE(reset.count(), 1);
    QVERIFY(file.model.modifiedRows().isEmpty());
    QVERIFY(!file.model.data(file.model.index(5, 0), Qt::FontRole).value<QFont>().italic());
    QCOMPARE(file.model.data(file.model.index(5, 3)), QVariant(99)); // the value stays
}

void TestSegyTraceHeaderTableModel::editedRowsAreListedInFileOrderUntilTheNextLoad()
{
    QTemporaryDir dir;
    // Writes a file with count traces under its own name, using the writer's defaults; an empty
    // path makes the load checks fail.
    const auto writeTraces = [&dir](int count) {
        SegyFixtureWriter writer;
        writer.traceCount = count;
        const QString path = dir.filePath(QStringLiteral("%1.sgy").arg(count));
        return writer.writeTo(path) ? path : QString();
    };
    const QString twenty = writeTraces(20);
    const QString thirty = writeTraces(30);
    const QString five = writeTraces(5);
    TarvelSEG::SEGYReader reader;
    SegyTraceHeaderTableModel model;
    model.setReader(&reader);
    model.setFont(QFont());
    // The edited rows as a set and in file order, and the rows shown in italics: all the same rows.
    const QSet<int>& editedRows = model.modifiedRows();
    const auto checkEdited = [&model, &editedRows](const QVector<int>& rows) {
        QCOMPARE(model.modifiedRowsInOrder(), rows);
        QCOMPARE(model.modifiedRows(), QSet<int>(rows.cbegin(), rows.cend()));
        // The set kept by reference is the one the model gives.
        QCOMPARE(editedRows.size(), rows.size());
    };
    // Rows whose column 0 is italic, from top to bottom.
    const auto italicRows = [&model] {
        QVector<int> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.data(model.index(row, 0), Qt::FontRole).value<QFont>().italic())
                rows << row;
        }
        return rows;
    };

    // Edited out of order, a row twice, a raw field among them.
    QVERIFY(reader.loadFromFile(twenty));
    // Rows 17, 3, 9, then 3 again: each is listed once, in ascending order, whatever the order of
    // the edits.
    QVERIFY(model.setData(model.index(17, 0), 1));
    QVERIFY(model.setData(model.index(3, 0), 2));
    QVERIFY(model.setData(model.index(9, 92), "0000abcd"));
    QVERIFY(model.setData(model.index(3, 1), 4));
    checkEdited({3, 9, 17});
    QCOMPARE(italicRows(), (QVector<int>{3, 9, 17}));

    // A new scan forgets them, also when it brings more rows or fewer.
    QVERIFY(reader.loadFromFile(thirty));
    checkEdited({});
    QVERIFY(italicRows().isEmpty());
    QVERIFY(model.setData(model.index(29, 0), 5));
    QVERIFY(model.setData(model.index(8, 0), 5));
    checkEdited({8, 29});
    // Loading a shorter file clears it too, so rows 8 and 29 cannot stay listed past its five
    // rows.
    QVERIFY(reader.loadFromFile(five));
    checkEdited({});
    QVERIFY(italicRows().isEmpty());

    // A column write marks every row.
    QVector<int> everyRow;
    for (int row = 0; row < 5; ++row)
        everyRow << row;
    // Writing 6 into column 21 of all five traces marks rows 0 to 4.
    QVERIFY(model.setColumn(21, QVector<int>(5, 6)));
    checkEdited(everyRow);
    QCOMPARE(italicRows(), everyRow);
    // Loading the same file again clears them as well.
    QVERIFY(reader.loadFromFile(five));
    checkEdited({});
}

void TestSegyTraceHeaderTableModel::headersNameFieldsAndNumberTraces()
{
    SegyTraceHeaderTableModel model;
    // Vertical headers number traces from 1 and need no reader: row 41 is 42.
    QCOMPARE(model.headerData(0, Qt::Vertical), QVariant(1));
    QCOMPARE(model.headerData(41, Qt::Vertical), QVariant(42));
    QCOMPARE(model.headerData(0, Qt::Horizontal), QVariant("TR_NO"));
    QCOMPARE(model.headerData(38, Qt::Horizontal), QVariant("NSAMPLES"));
    QCOMPARE(model.headerData(92, Qt::Horizontal), QVariant("UNNASSIGNED_3"));
    // Columns 93 and -1 are outside the 93 fields.
    QVERIFY(!model.headerData(93, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(-1, Qt::Horizontal).isValid());
    // A tooltip on a field header and a font on a trace number return nothing.
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical, Qt::FontRole).isValid());
}

void TestSegyTraceHeaderTableModel::modelAndProxyPassTheItemModelTester()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("traces.sgy");
    QVERIFY(fixture(TarvelSEG::BigEndian).writeTo(path));
    TarvelSEG::SEGYReader reader;
    SegyTraceHeaderTableModel model;
    model.setReader(&reader);
    SegyTraceHeaderFilterProxyModel proxy;
    proxy.setSortRole(SegyTraceHeaderTableModel::SortRole);
    proxy.setSourceModel(&model);
    // The testers are built before the load so they see every signal from the start; they report
    // through QtTest, so a broken model contract fails this test.
    const QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The testers check every step: the load's reset, sorting, hiding columns, edits, clearing.
    QVERIFY(reader.loadFromFile(path));
    QCOMPARE(proxy.rowCount(), kTraces);
    proxy.sort(71, Qt::DescendingOrder);
    proxy.setColumnVisible(3, false);
    QVERIFY(model.setData(model.index(2, 0), 7));
    model.clearModified();
    // Leaves as soon as a tester has reported a failure.
    if (QTest::currentTestFailed())
        return;

    // A table: cells have no children, and the invalid index (the root) has no flags.
    const QModelIndex cell = model.index(1, 2);
    QCOMPARE(model.rowCount(cell), 0);
    QCOMPARE(model.columnCount(cell), 0);
    QVERIFY(!static_cast<const QAbstractItemModel&>(model).hasChildren(cell));
    QCOMPARE(model.flags(QModelIndex()), Qt::ItemFlags());
    // Every cell is selectable, enabled, editable and never has children.
    QCOMPARE(model.flags(cell), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsEditable);
}

QTEST_MAIN(TestSegyTraceHeaderTableModel)
#include "tst_segytraceheadertablemodel.moc"
