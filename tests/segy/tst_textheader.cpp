// The textual header in its two readings and written back as EBCDIC.

#include "segyfixturewriter.h"
#include "segyreader.h"
#include "segytestfiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace TarvelSEG;

namespace {

// Every byte value, over and over: the header a round trip must restore.
QByteArray everyByteValue()
{
    // Within each run of 256 bytes, i * 7 hits every value once, because 7 is odd. The i / 256
    // term shifts each following run. For example, i = 256 gives (1792 + 1) & 0xFF = 1.
    QByteArray bytes(3200, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}

} // namespace

// All test functions write their fixtures into the single temporary folder m_dir. Each uses its
// own file name and overwrites that file on every data row.
class TestTextHeader : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void showsHeaderAsLatin1AndThroughEbcdic();
    void ebcdicReadingMapsKnownCharacters_data();
    void ebcdicReadingMapsKnownCharacters();
    void savingTheEbcdicReadingRestoresEveryByte_data();
    void savingTheEbcdicReadingRestoresEveryByte();
    void savePadsShortTextAndCutsLongText_data();
    void savePadsShortTextAndCutsLongText();

private:
    QTemporaryDir m_dir;
};

// Delivers deferred deletes after each test function, so objects scheduled for deletion during a
// test are gone before the next one starts.
void TestTextHeader::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestTextHeader::showsHeaderAsLatin1AndThroughEbcdic()
{
    SegyFixtureWriter writer;
    writer.traceCount = 1;
    // The fixture holds the three bytes C1 C2 C3, a zero byte, and then 3196 copies of 0x40.
    writer.textHeader = QByteArray::fromHex("C1C2C300") + QByteArray(3196, char(0x40));
    const QString path = m_dir.filePath("text.sgy");
    QVERIFY(writer.writeTo(path));

    SEGYReader reader;
    // Before anything is loaded, the raw header is 3200 zero bytes.
    QCOMPARE(reader.textHeaderBytes(), QByteArray(3200, '\0'));
    QVERIFY(reader.loadFromFile(path));

    const QString ascii = reader.textHeaderAscii();
    const QString ebcdic = reader.textHeaderEbcdic();
    QCOMPARE(ascii.size(), 3200);
    QCOMPARE(ebcdic.size(), 3200);
    // The Latin-1 reading turns each byte into the code point with the same number, so C1 becomes
    // U+00C1. The EBCDIC reading gives "ABC", keeps the zero byte and turns 0x40 into spaces.
    QCOMPARE(ascii.left(4), QString::fromUtf16(u"\u00C1\u00C2\u00C3") + QChar(0));
    QCOMPARE(ebcdic.left(4), QStringLiteral("ABC") + QChar(0));
    QCOMPARE(ebcdic.mid(4), QString(3196, ' '));
    QCOMPARE(reader.textHeaderBytes(), writer.textHeader);
}

void TestTextHeader::ebcdicReadingMapsKnownCharacters_data()
{
    // The writer pads these short headers to 3200 bytes with 0x40. Only the leading shown.size()
    // characters are therefore compared.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("space and full stop") << QByteArray::fromHex("404B") << QStringLiteral(" .");
    QTest::newRow("small letters") << QByteArray::fromHex("818283848586878889") << QStringLiteral("abcdefghi");
    QTest::newRow("capital letters") << QByteArray::fromHex("C1C2C3C4C5C6C7C8C9D1E9")
                                     << QStringLiteral("ABCDEFGHIJZ");
    QTest::newRow("digits") << QByteArray::fromHex("F0F1F2F3F4F5F6F7F8F9") << QStringLiteral("0123456789");
    QTest::newRow("brackets and signs") << QByteArray::fromHex("4A4F5A5F6A") << QStringLiteral("[!]^|");
    // Controls and 0xFF also map to single characters. The round-trip test below depends on the
    // EBCDIC reading giving every byte value a character.
    QTest::newRow("controls and high codes") << QByteArray::fromHex("0425FF")
                                             << QString(QChar(0x9C)) + QChar(0x0A) + QChar(0xFF);
}

void TestTextHeader::ebcdicReadingMapsKnownCharacters()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);

    SegyFixtureWriter writer;
    writer.traceCount = 1;
    writer.textHeader = stored;
    const QString path = m_dir.filePath("known.sgy");
    QVERIFY(writer.writeTo(path));
    SEGYReader reader;
    QVERIFY(reader.loadFromFile(path));
    QCOMPARE(reader.textHeaderEbcdic().left(shown.size()), shown);
}

void TestTextHeader::savingTheEbcdicReadingRestoresEveryByte_data()
{
    QTest::addColumn<int>("byteOrder");
    // Both byte orders are run to show that the text-header save leaves the binary and trace data
    // intact in either order.
    QTest::newRow("big-endian") << int(BigEndian);
    QTest::newRow("little-endian") << int(LittleEndian);
}

void TestTextHeader::savingTheEbcdicReadingRestoresEveryByte()
{
    QFETCH(int, byteOrder);

    SegyFixtureWriter writer;
    writer.byteOrder = byteOrder;
    writer.traceCount = 3;
    writer.textHeader = everyByteValue();
    const QString path = m_dir.filePath("roundtrip.sgy");
    QVERIFY(writer.writeTo(path));
    const QByteArray before = SegyTestFiles::read(path);

    SEGYReader reader;
    QVERIFY(reader.loadFromFile(path));
    // The EBCDIC reading is turned back into Latin-1 bytes and saved with the default encoding.
    // The file only comes back byte for byte if the reading maps all 256 values one to one, every
    // character is at most U+00FF, and the default encodes back to EBCDIC.
    QVERIFY(reader.saveTextHeader(reader.textHeaderEbcdic().toLatin1()));
    QCOMPARE(SegyTestFiles::read(path), before);

    // The device is read-only again and still serves samples.
    float* samples = reader.readTraceSamples(0, writer.format, 10);
    // The samples come back in an array allocated with new[], which the caller owns and frees with
    // delete[].
    QVERIFY(samples);
    delete[] samples;
}

void TestTextHeader::savePadsShortTextAndCutsLongText_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written");

    const int ebcdic = int(SegyTextEncoding::Ebcdic);
    const int latin1 = int(SegyTextEncoding::Latin1);
    // EBCDIC rows are padded with 0x40, and text longer than 3200 bytes is cut to 3200. "A"
    // becomes C1, and 'a' becomes 0x81. The 80-character line, followed by 3120 pad bytes, fills
    // the header exactly.
    const QByteArray spaces(3200, char(0x40));
    QTest::newRow("empty") << ebcdic << QByteArray() << spaces;
    QTest::newRow("single capital A") << ebcdic << QByteArray("A") << QByteArray::fromHex("C1") + spaces.left(3199);
    const QByteArray line = QByteArray("C 1 CLIENT 0123456789").leftJustified(80, ' ');
    QByteArray lineEbcdic = QByteArray::fromHex("C340F140C3D3C9C5D5E340F0F1F2F3F4F5F6F7F8F9");
    lineEbcdic = lineEbcdic.leftJustified(80, char(0x40));
    QTest::newRow("one line") << ebcdic << line << lineEbcdic + spaces.left(3120);
    QTest::newRow("longer than the header") << ebcdic << QByteArray(4000, 'a') << QByteArray(3200, char(0x81));
    // Latin-1 rows are written unchanged and padded with ASCII spaces, 0x20, rather than 0x40.
    QTest::newRow("Latin-1, one line") << latin1 << line << line.leftJustified(3200, ' ');
    QTest::newRow("Latin-1, longer than the header") << latin1 << QByteArray(4000, '\xe9') << QByteArray(3200, '\xe9');
}

void TestTextHeader::savePadsShortTextAndCutsLongText()
{
    QFETCH(int, encoding);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);

    SegyFixtureWriter writer;
    writer.traceCount = 2;
    const QString path = m_dir.filePath("pad.sgy");
    QVERIFY(writer.writeTo(path));
    const QByteArray before = SegyTestFiles::read(path);

    SEGYReader reader;
    QVERIFY(reader.loadFromFile(path));
    QVERIFY(reader.saveTextHeader(text, SegyTextEncoding(encoding)));
    const QByteArray after = SegyTestFiles::read(path);
    // Only the first 3200 bytes may change. The file size and every byte after the header must
    // stay as they were.
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.left(3200).toHex(), written.toHex());
    QCOMPARE(after.mid(3200), before.mid(3200));
    // Both readings now show what the file holds, not what was loaded.
    QCOMPARE(reader.textHeaderBytes().toHex(), written.toHex());
    // The Latin-1 reading must equal the written bytes read as Latin-1.
    QCOMPARE(reader.textHeaderAscii(), QString::fromLatin1(written));
}

QTEST_GUILESS_MAIN(TestTextHeader)
#include "tst_textheader.moc"
