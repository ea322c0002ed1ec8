// Header records, byte reversal, sample format helpers and the field tables.

#include "segyfieldtables.h"
#include "segyfixturewriter.h"
#include "segyheaders.h"
#include "segyreader.h"

#include <QBuffer>
#include <QtTest>

#include <cstring>

using namespace TarvelSEG;

// Each private slot is run as a test function. cleanup runs after every one of them and delivers
// pending DeferredDelete events, so objects scheduled with deleteLater during a test are destroyed
// before the next test starts.
class TestSegyRecords : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void swapBytesReversesEachItem_data();
    void swapBytesReversesEachItem();
    void rotateBytesMovesFirstByteToEnd();
    void bigEndianBinaryHeaderReadsEveryStoredValue();
    void traceHeaderSwapIsItsOwnInverseAndSkipsRawBytes();
    void traceFieldsReadAndWriteByIndex_data();
    void traceFieldsReadAndWriteByIndex();
    void sampleFormatHelpersFollowTheFormatTable_data();
    void sampleFormatHelpersFollowTheFormatTable();
    void fieldTablesCoverEveryByteOnce();
    void fieldTableTextsKeepTheirExactForm();
};

// Six distinct bytes show how items are reversed. With size 3 and count 2, 01 02 03 becomes 03 02
// 01 and 04 05 06 becomes 06 05 04. A size of 0 or 1, or a count of 0, must leave the buffer as it
// was.
void TestSegyRecords::swapBytesReversesEachItem_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray six = QByteArray::fromHex("010203040506");
    QTest::newRow("size 3 count 2") << six << 3 << 2 << QByteArray::fromHex("030201060504");
    QTest::newRow("size 2 count 3") << six << 2 << 3 << QByteArray::fromHex("020104030605");
    QTest::newRow("size 1 unchanged") << six << 1 << 6 << six;
    QTest::newRow("size 0 unchanged") << six << 0 << 6 << six;
    QTest::newRow("count 0 unchanged") << six << 3 << 0 << six;
}

void TestSegyRecords::swapBytesReversesEachItem()
{
    QFETCH(QByteArray, input);
    QFETCH(int, size);
    QFETCH(int, count);
    QFETCH(QByteArray, expected);
    // The swap works in place. data() detaches the fetched copy first, so the shared `six` array
    // used by the other rows stays unchanged.
    swapBytes(input.data(), size, count);
    QCOMPARE(input, expected);
}

void TestSegyRecords::rotateBytesMovesFirstByteToEnd()
{
    // 01 02 03 becomes 02 03 01 after one rotation.
    QByteArray bytes = QByteArray::fromHex("010203");
    rotateBytes(bytes.data(), 3);
    QCOMPARE(bytes, QByteArray::fromHex("020301"));
    // A one-byte rotation and a null pointer must both return without changing anything. The
    // repeated comparison confirms that neither call touched the bytes.
    rotateBytes(bytes.data(), 1);
    rotateBytes(nullptr, 3);
    QCOMPARE(bytes, QByteArray::fromHex("020301"));
}

// Every numeric slot gets a distinct value whose bytes differ, so a wrong offset, width or
// missing reversal shows; the raw areas and revision bytes must arrive exactly as stored.
void TestSegyRecords::bigEndianBinaryHeaderReadsEveryStoredValue()
{
    SegyFixtureWriter fixture;
    fixture.revision = 2;
    fixture.byteOrder = BigEndian;
    QMap<int, qint64> expected;
    for (int slot = 0; slot < SegyBinaryHeaderFieldCount; ++slot) {
        const SegyField& field = segyBinaryHeaderFields[slot];
        // Raw areas and one-byte fields get no generated value. The two one-byte revision fields
        // are checked separately at the end.
        if (field.type == SegyFieldType::Raw || field.width == 1)
            continue;
        qint64 value = 0;
        // Byte b of slot s holds 0x11 + s + b, so no two neighbouring bytes are equal. For
        // example, slot 2 with width 2 stores 0x13 and 0x14, which gives the value 0x1413.
        for (int b = 0; b < field.width; ++b)
            value |= qint64(0x11 + slot + b) << (8 * b);
        // Float fields get a small whole number instead, which survives the conversion to double
        // exactly.
        if (field.type == SegyFieldType::Float)
            value = 1000 + slot;
        expected.insert(slot, value);
    }
    expected[34] = 0x01020304; // the byte-order constant itself
    expected[38] = 1;          // FIXED_LEN
    expected[39] = 0;          // no extended textual headers to skip
    expected[40] = 0;
    fixture.binaryFields = expected;
    QByteArray file = fixture.bytes();
    // File offset 3300 is byte 100 of the binary header, because the text header takes the first
    // 3200 bytes. The raw area there gets 0 to 199, written straight into the file with no byte
    // reversal.
    for (int i = 0; i < 200; ++i)
        file[3300 + i] = char(i);
    // Offset 3532 is byte 332 of the binary header. Its 68 raw bytes get 0x80 upward, so they
    // differ from the first raw area.
    for (int i = 0; i < 68; ++i)
        file[3532 + i] = char(0x80 + i);
    // Offset 3501 is byte 301 of the binary header. It is overwritten with 7, which the test
    // expects back as MIN_REV_N.
    file[3501] = char(7);

    auto* buffer = new QBuffer;
    buffer->setData(file);
    buffer->open(QIODevice::ReadOnly);
    SEGYReader reader;
    QVERIFY(reader.loadFromDevice(buffer, QStringLiteral("binary"), true));
    const SegyBinaryHeader* header = reader.binaryHeader();
    QVERIFY(header);
    // Float slots are read through readFieldDouble, and every other slot through binaryHeaderField
    // by slot index. Both must undo the big-endian storage.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const SegyField& field = segyBinaryHeaderFields[it.key()];
        if (field.type == SegyFieldType::Float)
            QCOMPARE(readFieldDouble(header, field), double(it.value()));
        else
            QCOMPARE(binaryHeaderField(*header, it.key()), it.value());
    }
    QCOMPARE(int(header->MAJ_REV_N), 2);
    QCOMPARE(int(header->MIN_REV_N), 7);
    QCOMPARE(header->FIXED_LEN, quint16(1));
    // Raw areas must match the file byte for byte. If they had been byte-reversed like the numeric
    // fields, these comparisons would fail.
    QVERIFY(std::memcmp(header->UNASSIGNED_1, file.constData() + 3300, 200) == 0);
    QVERIFY(std::memcmp(header->UNASSIGNED_2, file.constData() + 3532, 68) == 0);
    QCOMPARE(header->EXT_MAX_N_TXT_HDRS, quint32(0));
}

void TestSegyRecords::traceHeaderSwapIsItsOwnInverseAndSkipsRawBytes()
{
    SegyTraceHeader header;
    auto* bytes = reinterpret_cast<unsigned char*>(&header);
    // i * 7 + 3 gives each of the 240 bytes a different value, because 7 is odd. A moved byte
    // therefore shows up wherever it lands.
    for (int i = 0; i < 240; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    const QByteArray before(reinterpret_cast<const char*>(bytes), 240);

    swapTraceHeader(&header);
    // The last 8 bytes must come through the swap unchanged.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes) + 232, 8), before.mid(232));
    // Byte 114 receiving the old byte 115 shows a two-byte field there being reversed. Byte 180
    // receiving byte 183 shows a four-byte field at 180.
    QCOMPARE(bytes[114], static_cast<unsigned char>(before[115]));
    QCOMPARE(bytes[180], static_cast<unsigned char>(before[183]));
    // A second swap must restore every byte, so the swap is its own inverse.
    swapTraceHeader(&header);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes), 240), before);
    // Null headers are passed only to show that both swaps return without touching memory.
    swapTraceHeader(nullptr);
    swapBinaryHeader(nullptr);
}

void TestSegyRecords::traceFieldsReadAndWriteByIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("written");
    QTest::addColumn<qint64>("read");
    // Each row writes a value to a field index and states what reading it back must give. TR_CODE
    // keeps only its low 16 bits and reads them as signed, so 0x12345 gives 0x2345 and 0xFFFF
    // gives -1. NSAMPLES reads 65535 as unsigned. The last field, index 92, returns a value with
    // its top bit set as a positive qint64.
    QTest::newRow("TR_NO negative") << 0 << qint64(-5) << qint64(-5);
    QTest::newRow("TR_CODE cut to 16 bits") << 7 << qint64(0x12345) << qint64(0x2345);
    QTest::newRow("TR_CODE sign") << 7 << qint64(0xFFFF) << qint64(-1);
    QTest::newRow("NSAMPLES unsigned") << 38 << qint64(65535) << qint64(65535);
    QTest::newRow("CDP_Y") << 72 << qint64(-2147483648LL) << qint64(-2147483648LL);
    QTest::newRow("raw 4 bytes") << 92 << qint64(0xDEADBEEF) << qint64(0xDEADBEEF);
}

void TestSegyRecords::traceFieldsReadAndWriteByIndex()
{
    QFETCH(int, index);
    QFETCH(qint64, written);
    QFETCH(qint64, read);
    SegyTraceHeader header;
    // Zeroing the header first lets the neighbour checks below expect 0.
    std::memset(&header, 0, sizeof header);
    QVERIFY(setTraceHeaderField(header, index, written));
    QCOMPARE(traceHeaderField(header, index), read);
    // Neighbouring fields are untouched.
    if (index > 0)
        QCOMPARE(traceHeaderField(header, index - 1), qint64(0));
    if (index < 92)
        QCOMPARE(traceHeaderField(header, index + 1), qint64(0));
    // 93 is one past the last field index and -1 is below the first. Both are refused, and reading
    // index 93 gives 0.
    QVERIFY(!setTraceHeaderField(header, 93, 1));
    QVERIFY(!setTraceHeaderField(header, -1, 1));
    QCOMPARE(traceHeaderField(header, 93), qint64(0));
}

void TestSegyRecords::sampleFormatHelpersFollowTheFormatTable_data()
{
    // The row name is the format code. bytes is what SEGYReader::sampleSize reports, and width is
    // what sampleFormatWidth reports; for code 4 the two differ. Codes 0, 13, 14, 17 and -1 get
    // size 0, an empty name and width 1.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::newRow("0") << 0 << 0 << QString() << 1;
    QTest::newRow("1") << 1 << 4 << "IBM FLOATING POINT" << 4;
    QTest::newRow("3") << 3 << 2 << "SIGNED INTEGER" << 2;
    QTest::newRow("4") << 4 << 4 << "UNKNOWN" << 2;
    QTest::newRow("5") << 5 << 4 << "IEEE FLOATING POINT" << 4;
    QTest::newRow("6") << 6 << 8 << "IEEE DOUBLE PRECISION FLOATING POINT" << 8;
    QTest::newRow("7") << 7 << 3 << "SIGNED INTEGER" << 3;
    QTest::newRow("9") << 9 << 8 << "SIGNED INTEGER" << 8;
    QTest::newRow("11") << 11 << 2 << "UNSIGNED INTEGER" << 2;
    QTest::newRow("12") << 12 << 8 << "UNSIGNED INTEGER" << 8;
    QTest::newRow("13") << 13 << 0 << QString() << 1;
    QTest::newRow("14") << 14 << 0 << QString() << 1;
    QTest::newRow("15") << 15 << 3 << "UNSIGNED INTEGER" << 3;
    QTest::newRow("16") << 16 << 1 << "UNSIGNED INTEGER" << 1;
    QTest::newRow("17") << 17 << 0 << QString() << 1;
    QTest::newRow("-1") << -1 << 0 << QString() << 1;
}

void TestSegyRecords::sampleFormatHelpersFollowTheFormatTable()
{
    QFETCH(int, code);
    QFETCH(int, bytes);
    QFETCH(QString, name);
    QFETCH(int, width);
    QCOMPARE(SEGYReader::sampleSize(code), bytes);
    QCOMPARE(sampleFormatName(code), name);
    QCOMPARE(sampleFormatWidth(code), width);
    // The expected width name is looked up by width. Width 1 therefore gives "ONE BYTE", even for
    // the unknown codes. Width 8 is past the table, so its expected name is an empty string.
    const char* widthNames[] = {"", "ONE BYTE", "TWO BYTE", "THREE BYTE", "FOUR BYTE"};
    QCOMPARE(sampleFormatWidthName(code), QString(width <= 4 ? widthNames[width] : ""));
}

void TestSegyRecords::fieldTablesCoverEveryByteOnce()
{
    // Each field must start exactly where the previous one ended, and the widths must add up to
    // the record size. A gap, an overlap or a missing field makes the check false.
    auto check = [](const SegyField* fields, int count, int recordSize) {
        int next = 0;
        for (int i = 0; i < count; ++i) {
            if (fields[i].offset != next)
                return false;
            next += fields[i].width;
        }
        return next == recordSize;
    };
    QVERIFY(check(segyBinaryHeaderFields, SegyBinaryHeaderFieldCount, 400));
    QVERIFY(check(segyTraceHeaderFields, SegyTraceHeaderFieldCount, 240));
    // These offsetof comparisons tie the table entries to the struct layout. The byte-walk alone
    // could not catch a struct member that drifts away from its table entry.
    QCOMPARE(segyTraceHeaderFields[38].offset, quint16(offsetof(SegyTraceHeader, NSAMPLES)));
    QCOMPARE(segyTraceHeaderFields[75].offset, quint16(offsetof(SegyTraceHeader, SHOTPOINT_NUM)));
    QCOMPARE(segyBinaryHeaderFields[40].offset, quint16(offsetof(SegyBinaryHeader, EXT_MAX_N_TXT_HDRS)));
    QCOMPARE(segyBinaryHeaderFields[43].offset, quint16(offsetof(SegyBinaryHeader, STRM_BYTE_OFF)));
}

void TestSegyRecords::fieldTableTextsKeepTheirExactForm()
{
    QCOMPARE(segyBinaryHeaderMnemonics.size(), 46);
    QCOMPARE(segyBinaryHeaderDescriptions.size(), 46);
    QCOMPARE(segyTraceHeaderMnemonics.size(), 93);
    QCOMPARE(segyTraceHeaderDescriptions.size(), 93);
    // The Tr mnemonic list must equal the plain mnemonic list entry for entry.
    QCOMPARE(segyTraceHeaderTrMnemonics, segyTraceHeaderMnemonics);
    QCOMPARE(segyTraceHeaderByteRanges.size(), 93);

    // The texts are compared character for character, including the trailing space in description
    // 71. Byte ranges are one-based and inclusive: entry 7, "29-30", covers the two bytes of
    // TR_CODE.
    QCOMPARE(segyTraceHeaderMnemonics.first(), QStringLiteral("TR_NO"));
    QCOMPARE(segyTraceHeaderDescriptions.first(), QStringLiteral("Trace sequence number within line"));
    QCOMPARE(segyTraceHeaderMnemonics[92], QStringLiteral("UNNASSIGNED_3"));
    QCOMPARE(segyTraceHeaderDescriptions[92], QStringLiteral("Unassigned field 3 - 32 bit"));
    QCOMPARE(segyTraceHeaderByteRanges[0], QStringLiteral("1-4"));
    QCOMPARE(segyTraceHeaderByteRanges[7], QStringLiteral("29-30"));
    QCOMPARE(segyTraceHeaderByteRanges[11], QStringLiteral("37-40"));
    QCOMPARE(segyTraceHeaderByteRanges[92], QStringLiteral("237-240"));
    // Entries 4 and 75 share a mnemonic, so a field is identified only by its index, not by its
    // name.
    QCOMPARE(segyTraceHeaderMnemonics[4], QStringLiteral("SP_NUM"));
    QCOMPARE(segyTraceHeaderMnemonics[75], QStringLiteral("SP_NUM"));
    QCOMPARE(segyTraceHeaderDescriptions[71], QStringLiteral("X coordinate of ensemble (CDP) position of this trace "));
    QCOMPARE(segyTraceHeaderDescriptions[24 + 0], QStringLiteral("Group coordinate Y"));
    QCOMPARE(segyBinaryHeaderMnemonics[35], QStringLiteral("UNASSIGNED"));
    QCOMPARE(segyBinaryHeaderMnemonics[45], QStringLiteral("UNASSIGNED"));
    QCOMPARE(segyBinaryHeaderDescriptions[45], QStringLiteral("Unassigned"));
    QCOMPARE(segyBinaryHeaderDescriptions[24], QStringLiteral("Measurment system"));
    QCOMPARE(segyBinaryHeaderDescriptions[40], QStringLiteral("Maximum number of additional 240 byte trace headers"));
}

QTEST_GUILESS_MAIN(TestSegyRecords)
#include "tst_segyrecords.moc"
