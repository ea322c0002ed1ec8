// Save in place and the three exports of a file tab, checked byte for byte.

#include "segyfilewidget.h"

#include "filetabfixtures.h"
#include "modalresponder.h"
#include "segyfieldtables.h"
#include "segyfixturewriter.h"
#include "segytraceheadertablemodel.h"
#include "vexildataseries.h"
#include "vexildataseriesrenderer.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <type_traits>
#include <sys/resource.h>
#include <unistd.h>

using namespace TarvelSEG;

namespace {

// Column indices into the trace table as the tests address it; fixtureCell() shows what each of
// these columns holds for the threeTraces() fixture.
constexpr int srcXColumn = 21;
constexpr int traceCodeColumn = 7;
constexpr int unassigned2Column = 91;
constexpr int unassigned3Column = 92;

// An unreadable or missing file yields an empty array, so comparing it with expected bytes fails
// instead of aborting the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies the bytes verbatim at a byte offset into the header struct, with no byte swapping. The
// raw-field tests then expect the same hex in either byte order.
void setRawField(SegyTraceHeader& header, int offset, const QByteArray& bytes)
{
    std::memcpy(reinterpret_cast<char*>(&header) + offset, bytes.constData(), size_t(bytes.size()));
}

// Trace t gets SRC_X 1000 - 10t and TR_CODE -t, so traces 0, 1 and 2 hold 1000, 990, 980 and 0,
// -1, -2. An ascending SRC_X sort therefore lists them as 2, 1, 0. Only trace 0 gets the four raw
// bytes at offset 236.
SegyFixtureWriter threeTraces(int byteOrder = BigEndian)
{
    SegyFixtureWriter writer;
    writer.byteOrder = byteOrder;
    writer.traceCount = 3;
    writer.traceHeader = [](int trace, SegyTraceHeader& header) {
        header.SRC_X = 1000 - 10 * trace;
        header.TR_CODE = qint16(-trace);
        if (trace == 0)
            setRawField(header, 236, QByteArray::fromHex("0a0b0c0d"));
    };
    return writer;
}

// The value a cell of threeTraces() shows, worked out from how the fixture was written.
QString fixtureCell(int trace, int column)
{
    // Columns 0 and 1 both show the 1-based trace number, and columns 38 and 39 are the same for
    // every trace.
    switch (column) {
    case 0:
    case 1: return QString::number(trace + 1);
    case traceCodeColumn: return QString::number(-trace);
    case srcXColumn: return QString::number(1000 - 10 * trace);
    case 38: return QStringLiteral("10");
    case 39: return QStringLiteral("4000");
    case 90:
    case unassigned2Column: return QStringLiteral("0000");
    // Only trace 0 was given the raw bytes at offset 236. The other traces show eight hex zeros,
    // twice the four zeros of the two-byte fields in columns 90 and 91.
    case unassigned3Column: return trace == 0 ? QStringLiteral("0a0b0c0d") : QStringLiteral("00000000");
    // Every other field was left zero by the fixture.
    default: return QStringLiteral("0");
    }
}

} // namespace

// A QtTest suite: each private slot is one test, and a slot ending in _data supplies the rows of
// the test with the same name. The tests open fixture files in a SEGYFileWidget, edit through its
// table and text view, then compare the saved file or exported text with bytes built
// independently.
class TestSegyFileWidgetSave : public QObject
{
    Q_OBJECT

private:
    // Shared by every test and deleted with the test object, so fixtures and export targets never
    // outlive the run.
    QTemporaryDir dir;

    // Tests that give no name all write to the same save.sgy in the shared directory.
    QString writeFixture(const SegyFixtureWriter& writer, const QString& name = QStringLiteral("save.sgy"))
    {
        return writeFixtureFile(dir, writer, name);
    }

    // findChild returns the first match or null; callers dereference it directly.
    static SegyTraceHeaderTableModel* modelOf(SEGYFileWidget& tab)
    {
        return tab.findChild<SegyTraceHeaderTableModel*>();
    }

    // The model the view shows, used for edits. Row numbers follow the view's current order, which
    // differs from file order once the table is sorted.
    static QAbstractItemModel* tableOf(SEGYFileWidget& tab)
    {
        return tab.findChild<QTableView*>(QStringLiteral("tracesTableView"))->model();
    }

    static QTreeWidget* textViewOf(SEGYFileWidget& tab)
    {
        return tab.findChild<QTreeWidget*>(QStringLiteral("textHeaderTreeWidget"));
    }

private slots:
    // Runs once before all tests. Qt's own dialogs replace the platform's, so message boxes and
    // file dialogs are ordinary widgets inside the application.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    // Six rows: each byte order crossed with a 32-bit signed field, a 16-bit signed field and a
    // two-byte raw field given as hex.
    void saveWritesEditedTraceHeadersInPlace_data()
    {
        QTest::addColumn<int>("byteOrder");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");

        for (int order : {int(BigEndian), int(LittleEndian)}) {
            const char* name = order == BigEndian ? "big-endian" : "little-endian";
            // A large negative value exercises sign handling in the 32-bit field; -2 does the same
            // in the 16-bit TR_CODE.
            QTest::newRow(qPrintable(QString("%1 32-bit").arg(name))) << order << srcXColumn << QVariant(-123456789);
            QTest::newRow(qPrintable(QString("%1 16-bit").arg(name))) << order << traceCodeColumn << QVariant(-2);
            QTest::newRow(qPrintable(QString("%1 raw").arg(name))) << order << unassigned2Column << QVariant("00ff");
        }
    }

    void saveWritesEditedTraceHeadersInPlace()
    {
        QFETCH(int, byteOrder);
        QFETCH(int, column);
        QFETCH(QVariant, value);

        // The file on disk and the expected bytes come from the same fixture. They differ only
        // where the lambda below changes trace 1.
        const QString path = writeFixture(threeTraces(byteOrder));
        SegyFixtureWriter expected = threeTraces(byteOrder);
        const auto base = expected.traceHeader;
        // Captures column and value by reference; this is safe because expected.bytes() is called
        // within this scope.
        expected.traceHeader = [&](int trace, SegyTraceHeader& header) {
            base(trace, header);
            if (trace != 1)
                return;
            // The raw column's hex text lands at byte 234 as two bytes; numeric columns go through
            // the field setter, which handles width and sign.
            if (column == unassigned2Column)
                setRawField(header, 234, QByteArray::fromHex(value.toByteArray()));
            else
                setTraceHeaderField(header, column, value.toInt());
        };

        SEGYFileWidget tab;
        tab.openFile(path);
        QAbstractItemModel* table = tableOf(tab);
        // Row 1 is the second trace, so only that row should become modified.
        QVERIFY(table->setData(table->index(1, column), value, Qt::EditRole));
        QCOMPARE(modelOf(tab)->modifiedRows(), QSet<int>{1});

        QVERIFY(tab.saveChanges());

        // The whole file is compared, proving the other traces and both file headers were left
        // alone.
        QCOMPARE(readAll(path), expected.bytes());
        QVERIFY(modelOf(tab)->modifiedRows().isEmpty());
        // Everything is written: closing the tab has nothing left to ask about.
        QVERIFY(!tab.isModified());
    }

    // The set of edited rows through a cell edit, an Apply and a Save, and the reader's save given a
    // set and a braced list: calls written as any caller of the model and the reader writes them.
    void editedRowsFollowACellEditAnApplyAndASave()
    {
        // One function of each name, of exactly these types: no overload beside them.
        static_assert(std::is_same_v<decltype(&SEGYReader::saveTraceHeaders), bool (SEGYReader::*)(const QSet<int>&)>);
        // Taking the address of an overloaded member would not compile, so these asserts also pin
        // the return type the reference below relies on.
        static_assert(std::is_same_v<decltype(&SegyTraceHeaderTableModel::modifiedRows),
                                     const QSet<int>& (SegyTraceHeaderTableModel::*)() const>);

        const QString path = writeFixture(threeTraces());
        SEGYFileWidget tab;
        tab.openFile(path);
        const SegyTraceHeaderTableModel& model = *modelOf(tab);
        // A reference into the model's own set, valid while the tab lives.
        const QSet<int>& rows = model.modifiedRows();
        QVERIFY(rows.isEmpty());

        QAbstractItemModel* table = tableOf(tab);
        // SRC_X of row 1 becomes 5; the later expected file keeps this value for trace 1.
        QVERIFY(table->setData(table->index(1, srcXColumn), 5, Qt::EditRole));
        QCOMPARE(model.modifiedRows(), QSet<int>{1});

        // ROWIDX + 7 into TR_CODE, typed and applied with Return.
        tab.findChild<QTableView*>(QStringLiteral("tracesTableView"))->setCurrentIndex(table->index(0, traceCodeColumn));
        // Opens the edit row for the current cell's column, TR_CODE of row 0.
        tab.findChild<QToolButton*>(QStringLiteral("traceEditButton"))->click();
        auto* field = tab.findChild<QLineEdit*>(QStringLiteral("traceEditExpressionLineEdit"));
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("ROWIDX + 7"));
        QTest::keyClick(field, Qt::Key_Return);
        // ROWIDX is the row index, so row 2 gets 2 + 7 = 9. The expression therefore reached every
        // row, not just the current one.
        QCOMPARE(table->index(2, traceCodeColumn).data().toInt(), 9);
        // Row 1 was already in the set; the Apply adds rows 0 and 2.
        QCOMPARE(model.modifiedRows(), (QSet<int>{0, 1, 2}));

        QVERIFY(tab.saveChanges());
        QVERIFY(model.modifiedRows().isEmpty());

        // A separate reader on the same file, after the tab's save, checks saveTraceHeaders on its
        // own.
        SEGYReader reader;
        QVERIFY(reader.loadFromFile(path));
        // Both traces change in memory, but only the rows named in each save call should reach the
        // file.
        reader.traceHeaders().at(0)->SRC_X = 43;
        reader.traceHeaders().at(2)->SRC_X = 42;
        const QSet<int> lastTrace{2};
        // Writes trace 2 only, so SRC_X 42 reaches disk while trace 0 still holds its saved value.
        QVERIFY(reader.saveTraceHeaders(lastTrace));
        // The out-of-range entries -1 and 1000000 do not make the call fail, and the valid 0
        // writes trace 0's 43.
        QVERIFY(reader.saveTraceHeaders({-1, 0, 1000000}));
        // An empty set writes nothing and reports false.
        QVERIFY(!reader.saveTraceHeaders({}));

        // Expected file: TR_CODE is trace + 7 in every trace from the Apply, and SRC_X is 43, 5,
        // 42 from the three saves.
        SegyFixtureWriter expected = threeTraces();
        const auto base = expected.traceHeader;
        expected.traceHeader = [&base](int trace, SegyTraceHeader& header) {
            base(trace, header);
            header.TR_CODE = qint16(trace + 7);
            header.SRC_X = QVector<int>{43, 5, 42}.at(trace);
        };
        // Comparing hex makes a failure message show readable bytes.
        QCOMPARE(readAll(path).toHex(), expected.bytes().toHex());
    }

    // After the ascending sort, row 1 is trace 1 (990). Setting it to 970, below trace 2's 980,
    // should move it to the top.
    void saveKeepsTheTableOnTheCurrentCell()
    {
        SEGYFileWidget tab;
        tab.openFile(writeFixture(threeTraces()));
        auto* table = tab.findChild<QTableView*>(QStringLiteral("tracesTableView"));
        table->sortByColumn(srcXColumn, Qt::AscendingOrder);
        const QModelIndex cell = table->model()->index(1, srcXColumn);
        table->setCurrentIndex(cell);
        QVERIFY(table->model()->setData(cell, 970, Qt::EditRole));

        // The re-sort after the save has to keep the selection on the edited cell, not on whatever
        // row now sits at row 1.
        tab.saveChanges();

        // Still trace 2's SRC_X, re-sorted to the top, and the edit row still works on it.
        QCOMPARE(table->currentIndex(), table->model()->index(0, srcXColumn));
        // The vertical header is 1-based, so 2 is the file's second trace, the one edited.
        QCOMPARE(table->model()->headerData(0, Qt::Vertical).toInt(), 2);
        QVERIFY(tab.findChild<QFrame*>(QStringLiteral("traceEditFrame"))->isEnabled());
        QCOMPARE(tab.findChild<QLineEdit*>(QStringLiteral("traceEditExpressionLineEdit"))->text(), QString("970"));
    }

    // One row saves a pristine text header; the other edits a line, then clicks the charset
    // button, after which the edit must not be saved.
    void saveKeepsAnUneditedTextHeaderByteForByte_data()
    {
        QTest::addColumn<bool>("editThenToggle");
        QTest::newRow("never edited") << false;
        QTest::newRow("edit discarded by the charset toggle") << true;
    }

    void saveKeepsAnUneditedTextHeaderByteForByte()
    {
        QFETCH(bool, editThenToggle);
        // An ASCII header with NULs and CR LF pairs: rewriting it from the view would change it.
        SegyFixtureWriter writer = threeTraces();
        // The NULs and CR LF pairs would not survive a round trip through the line view, so a
        // byte-for-byte match shows the header was not rewritten.
        writer.textHeader = QByteArray("C 1 ASCII HEADER\r\n") + QByteArray(100, '\0') + QByteArray("C 2 MORE\r\n");
        // Pads the header to its 3200-byte size with NULs.
        writer.textHeader = writer.textHeader.leftJustified(3200, '\0');
        const QString path = writeFixture(writer);
        const QByteArray before = readAll(path);

        SEGYFileWidget tab;
        tab.openFile(path);
        if (editThenToggle) {
            // Item 2 is the third 80-byte line of the header.
            textViewOf(tab)->topLevelItem(2)->setText(0, "EDITED");
            tab.findChild<QAbstractButton*>(QStringLiteral("asciiRadioButton"))->click();
        }
        QAbstractItemModel* table = tableOf(tab);
        // A trace edit gives the save something to write, so the headers' fate is tested on a real
        // save.
        QVERIFY(table->setData(table->index(0, srcXColumn), 5, Qt::EditRole));
        tab.saveChanges();

        const QByteArray after = readAll(path);
        // The first 3200 bytes are the text header and the next 400 the binary header; neither may
        // change.
        QCOMPARE(after.left(3200), before.left(3200));
        QCOMPARE(after.mid(3200, 400), before.mid(3200, 400));
    }

    void saveWritesAnEditedTextHeaderWithoutShiftingLines()
    {
        // Line 0 holds an EBCDIC CR LF pair (0D 25) in its middle; it must survive untouched.
        SegyFixtureWriter writer = threeTraces();
        QByteArray header = ebcdicText("C 1 CLIENT").leftJustified(40, char(0x40)) + QByteArray::fromHex("0d25");
        header = header.leftJustified(80, char(0x40)) + ebcdicText("C 2 LINE");
        writer.textHeader = header.leftJustified(3200, char(0x40));
        const QString path = writeFixture(writer);
        const QByteArray before = readAll(path);

        SEGYFileWidget tab;
        tab.openFile(path);
        // Item 5 maps to bytes 400 to 479 (5 × 80). The text has é, which EBCDIC can encode, and
        // €, which it cannot.
        textViewOf(tab)->topLevelItem(5)->setText(0, QString::fromUtf8("HELLO \u00e9\u20ac"));
        tab.saveChanges();

        QByteArray expected = before;
        // The euro sign becomes a question mark, and the line is padded with EBCDIC spaces to 80
        // bytes.
        expected.replace(400, 80, ebcdicText("HELLO \xe9?").leftJustified(80, char(0x40)));
        QCOMPARE(readAll(path), expected);
    }

    void failedSaveKeepsTheEditsForARetry()
    {
        // Its own file name keeps the rename and mkdir below away from other tests' fixtures.
        const QString path = writeFixture(threeTraces(), "moved.sgy");
        SegyFixtureWriter expected = threeTraces();
        expected.textHeader = QByteArray(160, char(0x40)) + ebcdicText("C 3 EDITED");
        const auto base = expected.traceHeader;
        expected.traceHeader = [base](int trace, SegyTraceHeader& header) {
            base(trace, header);
            if (trace == 2)
                header.SRC_X = 42;
        };

        SEGYFileWidget tab;
        tab.openFile(path);
        textViewOf(tab)->topLevelItem(2)->setText(0, "C 3 EDITED");
        QAbstractItemModel* table = tableOf(tab);
        QVERIFY(table->setData(table->index(2, srcXColumn), 42, Qt::EditRole));

        // A folder where the file was: reopening it for writing fails, even as root.
        const QString aside = path + ".aside";
        // The original file is kept aside so it can be restored for the retry.
        QVERIFY(QFile::rename(path, aside));
        QVERIFY(QDir().mkdir(path));
        {
            // Collects the text of each message box while it lives.
            ModalResponder responder;
            // The failed save reports false and shows exactly one warning.
            QVERIFY(!tab.saveChanges());
            QCOMPARE(responder.messages.size(), 1);
            QVERIFY(responder.messages.first().contains("could not be written"));
        }
        // Both the trace edit and the tab's modified state survive the failure, so nothing is lost
        // before the retry.
        QCOMPARE(modelOf(tab)->modifiedRows(), QSet<int>{2});
        QVERIFY(tab.isModified());

        // Once the file is back the plot reads its samples again and the same Save writes every edit.
        QVERIFY(QDir().rmdir(path));
        // The original file returns under its name before the retry.
        QVERIFY(QFile::rename(aside, path));
        auto* renderer = tab.findChild<VexilDataSeriesRenderer*>();
        // Selecting a row makes the plot load that trace's samples from the file again; the
        // fixture's traces have 10 samples.
        tab.findChild<QTableView*>(QStringLiteral("tracesTableView"))->setCurrentIndex(table->index(1, 0));
        QCOMPARE(renderer->dataSeries().size(), 1);
        QCOMPARE(renderer->dataSeries().first()->pointCount(), 10);
        {
            ModalResponder responder;
            // The same save, unchanged, now succeeds with no message.
            QVERIFY(tab.saveChanges());
            QVERIFY(responder.messages.isEmpty());
        }
        // The retry writes both the text header line and trace 2's SRC_X.
        QCOMPARE(readAll(path).toHex(), expected.bytes().toHex());
        QVERIFY(modelOf(tab)->modifiedRows().isEmpty());
        QVERIFY(!tab.isModified());
    }

    // Two rows swap what the path names for another file of the same size; the third keeps the
    // file but changes its size.
    void saveThatCannotReachTheLoadedFileSaysWhy_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("another file of the same size renamed over it")
            << "renamed over" << "now names another file";
        QTest::newRow("the link it was opened through turned to another file of the same size")
            << "link turned" << "now names another file";
        QTest::newRow("100 bytes appended") << "appended" << "has changed since it was loaded";
    }

    void saveThatCannotReachTheLoadedFileSaysWhy()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        // The other file has the same trace count as the loaded one, so it has the same size and
        // only its SRC_X values differ.
        const QString loaded = writeFixture(threeTraces(), "loaded.sgy");
        SegyFixtureWriter otherWriter = threeTraces();
        otherWriter.traceHeader = [](int, SegyTraceHeader& header) { header.SRC_X = 5; };
        const QString other = writeFixture(otherWriter, "other.sgy");
        // A second name keeps the loaded file within reach when another is renamed over it.
        const QString kept = dir.filePath("kept.sgy");
        QFile::remove(kept);
        // A hard link keeps the loaded file's data reachable under kept.sgy after another file is
        // renamed over loaded.sgy.
        QCOMPARE(::link(QFile::encodeName(loaded).constData(), QFile::encodeName(kept).constData()), 0);
        QString opened = loaded;
        if (change == "link turned") {
            // For this row the tab opens the file through a symbolic link.
            opened = dir.filePath("through.sgy");
            QFile::remove(opened);
            QVERIFY(QFile::link(loaded, opened));
        }

        SEGYFileWidget tab;
        tab.openFile(opened);
        textViewOf(tab)->topLevelItem(2)->setText(0, "C 3 EDITED");
        QAbstractItemModel* table = tableOf(tab);
        QVERIFY(table->setData(table->index(1, srcXColumn), 42, Qt::EditRole));

        if (change == "renamed over") {
            // The loaded name now names the other file, while kept.sgy still names the original
            // data.
            QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(loaded).constData()), 0);
        } else if (change == "link turned") {
            // The link is replaced by one pointing at the other file.
            QVERIFY(QFile::remove(opened));
            QVERIFY(QFile::link(other, opened));
        } else {
            // Appending 100 bytes leaves the same file under the same name but changes its size.
            QFile file(loaded);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(QByteArray(100, 'x')), qint64(100));
        }
        // Snapshots of the original data and of what the opened path now names; the save must
        // change neither.
        const QStringList files = {kept, opened};
        QList<QByteArray> before;
        for (const QString& file : files)
            before << readAll(file);

        // Told to save over it anyway, the old question would only lead to a second warning.
        ModalResponder responder(QString(), {QMessageBox::Save});
        QVERIFY(!tab.saveChanges());

        // The single warning names the opened path in native form, gives the reason, and says the
        // edits are kept.
        QCOMPARE(responder.messages.size(), 1);
        const QString warning = responder.messages.first();
        QVERIFY2(warning.contains(QDir::toNativeSeparators(opened)) && warning.contains(reason)
                     && warning.contains("They are kept"),
                 qPrintable(warning));
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(readAll(files.at(i)).toHex(), before.at(i).toHex());
        // The edit to row 1 and the modified flag remain for a later save.
        QCOMPARE(modelOf(tab)->modifiedRows(), QSet<int>{1});
        QVERIFY(tab.isModified());
    }

    void savedTextHeaderEditSurvivesACharsetToggle()
    {
        SegyFixtureWriter writer = threeTraces();
        // Forty EBCDIC lines of 80 bytes each, "C1 OLD" through "C40 OLD".
        for (int line = 0; line < 40; ++line)
            writer.textHeader += ebcdicText("C" + QByteArray::number(line + 1) + " OLD").leftJustified(80, char(0x40));
        const QString path = writeFixture(writer);
        QByteArray expected = readAll(path);
        // Item 2 starts at byte 160 and item 4 at byte 320; only these two lines may change.
        expected.replace(160, 80, ebcdicText("C3 NEW").leftJustified(80, char(0x40)));
        expected.replace(320, 80, ebcdicText("C5 NEW").leftJustified(80, char(0x40)));

        SEGYFileWidget tab;
        tab.openFile(path);
        textViewOf(tab)->topLevelItem(2)->setText(0, "C3 NEW");
        tab.saveChanges();
        // Switching to ASCII and back decodes the header again. Item 2 must then show the saved
        // text, padded to 80.
        tab.findChild<QAbstractButton*>(QStringLiteral("asciiRadioButton"))->click();
        tab.findChild<QAbstractButton*>(QStringLiteral("ebcdicRadioButton"))->click();
        QCOMPARE(textViewOf(tab)->topLevelItem(2)->text(0), QString("C3 NEW").leftJustified(80));
        textViewOf(tab)->topLevelItem(4)->setText(0, "C5 NEW");
        tab.saveChanges();

        QCOMPARE(readAll(path).toHex(), expected.toHex());
    }

    // Three of the four pairings of stored charset and view charset.
    void textHeaderIsSavedInTheCharacterSetOfTheViewEdited_data()
    {
        QTest::addColumn<bool>("ebcdicHeader");
        QTest::addColumn<bool>("ebcdicView");
        QTest::newRow("EBCDIC header, ASCII view") << true << false;
        QTest::newRow("ASCII header, ASCII view") << false << false;
        QTest::newRow("ASCII header, EBCDIC view") << false << true;
    }

    void textHeaderIsSavedInTheCharacterSetOfTheViewEdited()
    {
        QFETCH(bool, ebcdicHeader);
        QFETCH(bool, ebcdicView);
        // Twenty lines of text and twenty of every byte value but NUL, which the view shows as a space.
        SegyFixtureWriter writer = threeTraces();
        // Twenty text lines fill the first 1600 bytes.
        for (int line = 0; line < 20; ++line) {
            const QByteArray text = "C" + QByteArray::number(line + 1) + " CLIENT";
            writer.textHeader += ebcdicHeader ? ebcdicText(text).leftJustified(80, char(0x40)) : text.leftJustified(80);
        }
        // 1 + i % 255 cycles through 1 to 255, so every byte but NUL appears. These lines must
        // survive the save unchanged.
        for (int i = 0; i < 1600; ++i)
            writer.textHeader += char(1 + i % 255);
        const QString path = writeFixture(writer);
        QByteArray expected = readAll(path);
        // The edited line is encoded in the view's charset, whatever the header held; for example,
        // an EBCDIC header edited in the ASCII view gets an ASCII line.
        expected.replace(320, 80, ebcdicView ? ebcdicText("C5 EDITED").leftJustified(80, char(0x40))
                                             : QByteArray("C5 EDITED").leftJustified(80));

        SEGYFileWidget tab;
        tab.openFile(path);
        // The ASCII button is clicked only for the ASCII view; the EBCDIC rows use the view as it
        // opens.
        if (!ebcdicView)
            tab.findChild<QAbstractButton*>(QStringLiteral("asciiRadioButton"))->click();
        textViewOf(tab)->topLevelItem(4)->setText(0, "C5 EDITED");
        tab.saveChanges();

        // The whole file is compared, so the 1600 binary-valued bytes must come back unchanged as
        // well.
        QCOMPARE(readAll(path).toHex(), expected.toHex());
    }

    void textHeaderExportIsFortyLinesOfEighty()
    {
        SegyFixtureWriter writer = threeTraces();
        // One EBCDIC line, then 3190 NULs to reach 3200 bytes; the export shows the NULs as
        // spaces.
        writer.textHeader = ebcdicText("C 1 CLIENT") + QByteArray(3190, '\0');
        SEGYFileWidget tab;
        tab.openFile(writeFixture(writer));
        // An edit that is never saved still appears in the export.
        textViewOf(tab)->topLevelItem(1)->setText(0, "C 2 SHORT");

        QBuffer out;
        QVERIFY(tab.writeTextHeader(&out));
        // Each of the 40 lines is 80 ASCII characters plus CR LF, 3280 bytes in all.
        QByteArray expected = QByteArray("C 1 CLIENT").leftJustified(80) + "\r\n"
                              + QByteArray("C 2 SHORT").leftJustified(80) + "\r\n";
        for (int line = 2; line < 40; ++line)
            expected += QByteArray(80, ' ') + "\r\n";
        QCOMPARE(out.data(), expected);
        // The export opens the device itself and closes it when done.
        QVERIFY(!out.isOpen());
    }

    void binaryHeaderExportIsTwoSemicolonLines()
    {
        SegyFixtureWriter writer = threeTraces();
        // A four-byte field holding all ones is exported unsigned, as 4294967295, not as -1.
        writer.binaryFields.insert(0, 0xFFFFFFFFLL);
        SEGYFileWidget tab;
        tab.openFile(writeFixture(writer));

        QBuffer out;
        QVERIFY(tab.writeBinaryHeaderCsv(&out));
        // Both lines end in CR LF, so splitting on LF yields two lines ending in CR and an empty
        // third.
        const QList<QByteArray> lines = out.data().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(2).isEmpty());
        QVERIFY(lines.at(0).startsWith("# 3201-3204 - Job identification number;3205-3208 - Line number;"));
        QVERIFY(lines.at(0).endsWith("3533-3600 - Unassigned bytes;\r"));
        QVERIFY(lines.at(1).startsWith("4294967295;0;0;"));
        QVERIFY(lines.at(1).contains(";1.0;"));
        // The last field spans bytes 3533 to 3600, 68 bytes, exported as 136 hex digits.
        QVERIFY(lines.at(1).endsWith(QByteArray(136, '0') + ";\r"));
        // Every one of the 45 fields is followed by a semicolon, in the heading line and the value
        // line alike.
        QCOMPARE(lines.at(0).count(';'), 45);
        QCOMPARE(lines.at(1).count(';'), 45);
    }

    void traceHeaderExportShowsTheTableAsItStands_data()
    {
        QTest::addColumn<int>("traces");
        QTest::addColumn<QList<int>>("hiddenFields");
        QTest::addColumn<bool>("sortBySrcX");
        QTest::addColumn<QList<int>>("expectedOrder");

        // The second row sorts by SRC_X, which reverses the file order; the third has no traces,
        // so only the heading line is expected.
        QTest::newRow("every column, file order") << 3 << QList<int>{} << false << QList<int>{0, 1, 2};
        QTest::newRow("hidden columns, sorted") << 3 << QList<int>{1, 38, 92} << true << QList<int>{2, 1, 0};
        QTest::newRow("no traces") << 0 << QList<int>{5} << false << QList<int>{};
    }

    void traceHeaderExportShowsTheTableAsItStands()
    {
        QFETCH(int, traces);
        QFETCH(QList<int>, hiddenFields);
        QFETCH(bool, sortBySrcX);
        QFETCH(QList<int>, expectedOrder);

        SegyFixtureWriter writer = threeTraces();
        // Overrides the fixture's trace count; zero gives a file with headers only.
        writer.traceCount = traces;
        SEGYFileWidget tab;
        tab.openFile(writeFixture(writer));
        // One checkable item per field, in field order; unchecking an item hides that field's
        // column.
        auto* list = tab.findChild<QTreeWidget*>(QStringLiteral("traceHeadersList"));
        for (int field : hiddenFields)
            list->topLevelItem(field)->setCheckState(0, Qt::Unchecked);
        if (sortBySrcX)
            tab.findChild<QTableView*>(QStringLiteral("tracesTableView"))->sortByColumn(srcXColumn - 1, Qt::AscendingOrder);

        QBuffer out;
        QVERIFY(tab.writeTraceHeadersCsv(&out));

        // The heading line is "# " followed by each visible field's description and a semicolon.
        QString expected = QStringLiteral("# ");
        for (int field = 0; field < 93; ++field) {
            if (!hiddenFields.contains(field))
                expected += segyTraceHeaderDescriptions.at(field) + ';';
        }
        expected += "\r\n";
        // Rows follow the table's current order, with the same column hiding as the heading.
        for (int trace : expectedOrder) {
            for (int field = 0; field < 93; ++field) {
                if (!hiddenFields.contains(field))
                    expected += fixtureCell(trace, field) + ';';
            }
            expected += "\r\n";
        }
        QCOMPARE(QString::fromLocal8Bit(out.data()), expected);
    }

    void traceHeaderExportIncludesUnsavedEdits()
    {
        SEGYFileWidget tab;
        tab.openFile(writeFixture(threeTraces()));
        QAbstractItemModel* table = tableOf(tab);
        // An unsaved raw edit to row 1's last field.
        QVERIFY(table->setData(table->index(1, unassigned3Column), "ffeeddcc", Qt::EditRole));

        QBuffer out;
        QVERIFY(tab.writeTraceHeadersCsv(&out));
        QCOMPARE(out.data().split('\n').at(2).right(11), QByteArray(";ffeeddcc;\r"));
    }

    void exportReplacesAnExistingFile()
    {
        SEGYFileWidget tab;
        tab.openFile(writeFixture(threeTraces()));
        const QString target = dir.filePath("traces.csv");
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // A large existing file: replacing it in place without truncating would leave its tail
            // behind.
            old.write(QByteArray(100000, 'x'));
        }

        // The responder supplies this path to the file dialog.
        ModalResponder responder(target);
        tab.exportTraceHeaders();

        QBuffer expected;
        QVERIFY(tab.writeTraceHeadersCsv(&expected));
        // An exact match proves none of the 100000 old bytes remain.
        QCOMPARE(readAll(target), expected.data());
        // Other messages are allowed, but none may report a write failure.
        for (const QString& message : responder.messages)
            QVERIFY(!message.contains("could not be written"));
    }

    void failedExportKeepsWhatWasThere_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("a new file") << false;
        QTest::newRow("over a file, out of space") << true;
    }

    // One row exports to a new name; the other writes over an existing file that must survive the
    // failure.
    void failedExportKeepsWhatWasThere()
    {
        QFETCH(bool, existing);
        SEGYFileWidget tab;
        tab.openFile(writeFixture(threeTraces()));
        const QString target = dir.filePath(existing ? "kept.csv" : "new.csv");
        if (existing) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("keep me");
        }

        ModalResponder responder(target);
        // A file-size limit makes the writes fail for real, whoever runs the test.
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Ignoring SIGXFSZ makes writes past the limit fail with an error rather than end the
        // process.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved;
        // 64 bytes is less than the CSV needs, so the export's writes fail partway.
        limited.rlim_cur = 64;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        tab.exportTraceHeaders();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // The limit and the signal handler are restored before any check, so a failing check
        // cannot leave them set.
        std::signal(SIGXFSZ, previousHandler);

        // The failure is reported to the user.
        QVERIFY(std::any_of(responder.messages.cbegin(), responder.messages.cend(),
                            [](const QString& m) { return m.contains("could not be written"); }));
        // A failed export leaves an existing file as it was and creates no new one.
        if (existing)
            QCOMPARE(readAll(target), QByteArray("keep me"));
        else
            QVERIFY(!QFile::exists(target));
        // No leftover files beside the target, hidden ones included, may remain after the failure.
        QCOMPARE(QDir(dir.path()).entryList({"*.csv.*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void cancelledExportWritesNothing()
    {
        SEGYFileWidget tab;
        tab.openFile(writeFixture(threeTraces()));
        // Files present before the export, to compare against afterwards.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        // The responder gets no file name, and the test expects nothing written and no message.
        ModalResponder responder;
        tab.exportTextHeader();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        QVERIFY(responder.messages.isEmpty());
    }
};

// Builds a main that creates the application object and runs every test slot.
QTEST_MAIN(TestSegyFileWidgetSave)
#include "tst_segyfilewidget_save.moc"
