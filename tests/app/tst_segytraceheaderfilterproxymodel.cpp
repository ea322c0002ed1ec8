/*
 * Checks the sorting and column-hiding proxy over the trace-header table model against small files
 * written on the fly. Each test builds a SortedTable, which writes a big-endian file, loads it
 * through the reader into the table model and puts the proxy on top with the model's SortRole. The
 * tests then drive the proxy through sort, setColumnVisible, setColumnsVisible, hideAllColumns or
 * showAllColumns. They read back the row order as source row indices, so {4, 2, 1, 0, 5, 3} means
 * trace 4 is shown first, and read the visible header names from left to right.
 */
#include "segyfixturewriter.h"
#include "segyreader.h"
#include "segytraceheaderfilterproxymodel.h"
#include "segytraceheadertablemodel.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using TarvelSEG::SegyTraceHeader;

namespace {

// Source column indices of the fields the tests sort by: the 32-bit CDP_X, the 16-bit TR_CODE and
// the four-byte raw UNNASSIGNED_3, which is the last of the 93 columns.
constexpr int kCdpX = 71;
constexpr int kTraceCode = 7;
constexpr int kRaw3 = 92;

// A loaded file under a table model and the proxy, set up as the file tab sets them up.
struct SortedTable {
    // Declared first so it is destroyed last: members go in reverse order, so the proxy, the model
    // and the reader are gone before the temporary directory and its file.
    QTemporaryDir dir;
    TarvelSEG::SEGYReader reader;
    SegyTraceHeaderTableModel model;
    SegyTraceHeaderFilterProxyModel proxy;

    // cdpX gives one CDP_X per trace and so also sets the trace count.
    explicit SortedTable(const QVector<qint32>& cdpX)
    {
        SegyFixtureWriter writer;
        writer.byteOrder = TarvelSEG::BigEndian;
        writer.traceCount = cdpX.size();
        // TR_CODE alternates 0, 1, 0, ... so there are ties, and the raw field gets four different
        // bytes in each trace, so a sort that looked at those bytes would move rows.
        writer.traceHeader = [cdpX](int trace, SegyTraceHeader& header) {
            header.CDP_X = cdpX.at(trace);
            header.TR_CODE = qint16(trace % 2);
            const quint32 raw = 0xA0000000u - quint32(trace);
            std::memcpy(header.UNNASSIGNED_3, &raw, sizeof raw);
        };
        // The reader is attached before the load so the model takes in the load's reset; a fixture
        // that fails to write or load only warns, and the row-count checks then fail.
        model.setReader(&reader);
        const QString path = dir.filePath("sorted.sgy");
        if (!writer.writeTo(path) || !reader.loadFromFile(path))
            qWarning("fixture did not load");
        // With SortRole the proxy compares integers for number fields and the same empty text for
        // every raw field, so raw columns sort as all ties instead of by their hex display text.
        proxy.setSortRole(SegyTraceHeaderTableModel::SortRole);
        proxy.setSourceModel(&model);
    }

    // Source rows (trace indices) in the order the proxy shows them.
    [[nodiscard]] QVector<int> order() const
    {
        QVector<int> rows;
        for (int row = 0; row < proxy.rowCount(); ++row)
            rows.append(proxy.mapToSource(proxy.index(row, 0)).row());
        return rows;
    }

    // Header names of the proxy's columns from left to right, so a hidden field is simply absent
    // and a field shown again is back at its place.
    [[nodiscard]] QStringList visibleColumns() const
    {
        QStringList names;
        for (int column = 0; column < proxy.columnCount(); ++column)
            names.append(proxy.headerData(column, Qt::Horizontal).toString());
        return names;
    }
};

using VisibilityChanges = QVector<QHash<int, bool>>;

// Values around 2^24 = 16777216, above which single precision skips odd integers, plus both 32-bit
// extremes; exact integer comparison orders them INT_MIN, -5, 16777216, 16777217, 16777218,
// 2147483647, which is traces 4, 2, 1, 0, 5, 3.
const QVector<qint32> kAboveSinglePrecision{16777217, 16777216, -5, 2147483647, -2147483647 - 1, 16777218};

} // namespace

class TestSegyTraceHeaderFilterProxyModel : public QObject
{
    Q_OBJECT

private slots:
    void sortsByExactFieldValue_data();
    void sortsByExactFieldValue();
    void resortAfterAnEditUsesTheEditedValue();
    void sortStaysOnItsFieldWhenColumnsComeAndGo_data();
    void sortStaysOnItsFieldWhenColumnsComeAndGo();
    void uncheckedColumnsAreHiddenAndComeBackInPlace();
    void bulkVisibilityChangesInvalidateOnce();
    void showAndHideAllColumns();
    void newRowOrderIsAnnouncedOnceItStands_data();
    void newRowOrderIsAnnouncedOnceItStands();
};

// Each row sorts kAboveSinglePrecision by one column, optionally after a descending CDP_X sort,
// and lists the source rows expected from top to bottom.
void TestSegyTraceHeaderFilterProxyModel::sortsByExactFieldValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("sortedBefore"); // by the coordinates, descending: {3, 5, 0, 1, 2, 4}
    QTest::addColumn<QVector<int>>("expected");

    // 16777216 and 16777217 are one float apart from nothing: single precision cannot tell them.
    QTest::newRow("coordinates ascending")
        << kCdpX << int(Qt::AscendingOrder) << false << QVector<int>{4, 2, 1, 0, 5, 3};
    QTest::newRow("coordinates descending")
        << kCdpX << int(Qt::DescendingOrder) << false << QVector<int>{3, 5, 0, 1, 2, 4};
    // Equal keys keep file order in both directions.
    QTest::newRow("16-bit with ties ascending")
        << kTraceCode << int(Qt::AscendingOrder) << false << QVector<int>{0, 2, 4, 1, 3, 5};
    // TR_CODE is trace % 2, so traces 0, 2, 4 hold 0 and traces 1, 3, 5 hold 1; descending puts
    // the 1s first but keeps each group in file order, so this is not the ascending list reversed.
    QTest::newRow("16-bit with ties descending")
        << kTraceCode << int(Qt::DescendingOrder) << false << QVector<int>{1, 3, 5, 0, 2, 4};
    // Raw fields all compare equal, whatever their bytes.
    QTest::newRow("raw ascending") << kRaw3 << int(Qt::AscendingOrder) << false << QVector<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("raw descending") << kRaw3 << int(Qt::DescendingOrder) << false << QVector<int>{0, 1, 2, 3, 4, 5};
    // After an earlier sort, equal keys keep the order that sort gave them.
    QTest::newRow("ties after an earlier sort, ascending")
        << kTraceCode << int(Qt::AscendingOrder) << true << QVector<int>{0, 2, 4, 3, 5, 1};
    // From {3, 5, 0, 1, 2, 4} a stable sort keeps 0, 2, 4 and 3, 5, 1 in that earlier order;
    // descending puts 3, 5, 1 first.
    QTest::newRow("ties after an earlier sort, descending")
        << kTraceCode << int(Qt::DescendingOrder) << true << QVector<int>{3, 5, 1, 0, 2, 4};
    // Raw keys all tie, so the earlier descending CDP_X order comes through unchanged.
    QTest::newRow("raw after an earlier sort")
        << kRaw3 << int(Qt::AscendingOrder) << true << QVector<int>{3, 5, 0, 1, 2, 4};
}

void TestSegyTraceHeaderFilterProxyModel::sortsByExactFieldValue()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(bool, sortedBefore);
    QFETCH(QVector<int>, expected);

    SortedTable table(kAboveSinglePrecision);
    QCOMPARE(table.proxy.rowCount(), kAboveSinglePrecision.size());
    if (sortedBefore)
        table.proxy.sort(kCdpX, Qt::DescendingOrder);
    table.proxy.sort(column, Qt::SortOrder(order));
    QCOMPARE(table.order(), expected);
    // Each trace keeps its number in the vertical header.
    QCOMPARE(table.proxy.headerData(0, Qt::Vertical), QVariant(expected.first() + 1));
}

void TestSegyTraceHeaderFilterProxyModel::resortAfterAnEditUsesTheEditedValue()
{
    SortedTable table({30, 10, 20});
    table.proxy.sort(kCdpX, Qt::AscendingOrder);
    QCOMPARE(table.order(), (QVector<int>{1, 2, 0}));

    // An edit announces nothing, so the rows stay where they are...
    QVERIFY(table.model.setData(table.model.index(2, kCdpX), 5));
    QCOMPARE(table.order(), (QVector<int>{1, 2, 0}));
    // ...until the next re-sort, which must see the new value, not a remembered one.
    table.proxy.setColumnVisible(80, false);
    // Hiding column 80, not the sorted one, makes the proxy sort again: with row 2 now 5 the
    // ascending values are 5, 10, 30, which is rows 2, 1, 0.
    QCOMPARE(table.order(), (QVector<int>{2, 1, 0}));

    QVERIFY(table.model.setData(table.model.index(1, kCdpX), 40));
    table.proxy.sort(kCdpX, Qt::DescendingOrder);
    // With row 1 now 40, descending gives 40, 30, 5, which is rows 1, 0, 2.
    QCOMPARE(table.order(), (QVector<int>{1, 0, 2}));
}

// Each row applies a list of visibility batches after a descending CDP_X sort and names the source
// field the sort must still be on, or -1 when the table ends unsorted.
void TestSegyTraceHeaderFilterProxyModel::sortStaysOnItsFieldWhenColumnsComeAndGo_data()
{
    QTest::addColumn<VisibilityChanges>("changes");
    QTest::addColumn<int>("sortedField");
    QTest::addColumn<QVector<int>>("expected");

    const QVector<int> byCdpXDescending{3, 5, 0, 1, 2, 4};
    const QVector<int> fileOrder{0, 1, 2, 3, 4, 5};
    // The fields next to CDP_X hold the same value in every trace: a sort that slipped onto one
    // of them would show file order.
    QTest::newRow("field to its left hidden") << VisibilityChanges{{{3, false}}} << kCdpX << byCdpXDescending;
    QTest::newRow("field to its left hidden and shown again")
        << VisibilityChanges{{{3, false}}, {{3, true}}} << kCdpX << byCdpXDescending;
    QTest::newRow("field to its right hidden") << VisibilityChanges{{{80, false}}} << kCdpX << byCdpXDescending;
    // Columns 0, 1 and 40 lie left of CDP_X and 72 and 92 right of it; hiding those on the left
    // shifts CDP_X to a lower proxy column, and the sort has to follow it there.
    QTest::newRow("many at once on both sides")
        << VisibilityChanges{{{0, false}, {1, false}, {40, false}, {72, false}, {92, false}}} << kCdpX
        << byCdpXDescending;
    // With its field gone the table has nothing to be sorted by: back to file order, unsorted,
    // and it stays so when the field comes back.
    QTest::newRow("sorted field hidden") << VisibilityChanges{{{kCdpX, false}}} << -1 << fileOrder;
    QTest::newRow("sorted field hidden and shown again")
        << VisibilityChanges{{{kCdpX, false}}, {{kCdpX, true}}} << -1 << fileOrder;
}

void TestSegyTraceHeaderFilterProxyModel::sortStaysOnItsFieldWhenColumnsComeAndGo()
{
    QFETCH(VisibilityChanges, changes);
    QFETCH(int, sortedField);
    QFETCH(QVector<int>, expected);

    SortedTable table(kAboveSinglePrecision);
    table.proxy.sort(kCdpX, Qt::DescendingOrder);
    for (const QHash<int, bool>& change : changes)
        table.proxy.setColumnsVisible(change);

    QCOMPARE(table.order(), expected);
    const int sortColumn = table.proxy.sortColumn();
    // sortColumn is a proxy column; mapping row 0 of it back to the source gives the field
    // actually sorted by.
    QCOMPARE(sortColumn < 0 ? -1 : table.proxy.mapToSource(table.proxy.index(0, sortColumn)).column(), sortedField);
    // The sort order is checked only while a sort is still in force.
    if (sortedField >= 0)
        QCOMPARE(table.proxy.sortOrder(), Qt::DescendingOrder);
}

void TestSegyTraceHeaderFilterProxyModel::uncheckedColumnsAreHiddenAndComeBackInPlace()
{
    SortedTable table({1, 2});
    // One proxy column per header field before anything is hidden.
    QCOMPARE(table.proxy.columnCount(), 93);

    table.proxy.setColumnVisible(3, false);
    QCOMPARE(table.proxy.columnCount(), 92);
    QVERIFY(!table.visibleColumns().contains("TR_NO_ORIG"));
    QCOMPARE(table.visibleColumns().at(3), QString("SP_NUM"));

    table.proxy.setColumnVisible(3, true);
    QCOMPARE(table.visibleColumns().at(3), QString("TR_NO_ORIG"));
    QCOMPARE(table.proxy.columnCount(), 93);

    // Visibility belongs to the proxy and outlives a reset of the model.
    table.proxy.setColumnVisible(92, false);
    // clearModified resets the model while the file stays loaded, so both rows are still there
    // afterwards.
    table.model.clearModified();
    QCOMPARE(table.proxy.columnCount(), 92);
    QCOMPARE(table.proxy.rowCount(), 2);
}

void TestSegyTraceHeaderFilterProxyModel::bulkVisibilityChangesInvalidateOnce()
{
    SortedTable table({1, 2});
    int layoutChanges = 0;
    // Counts the proxy's layoutChanged signals: three entries in one call must give one signal,
    // not one per column.
    connect(&table.proxy, &QAbstractItemModel::layoutChanged, this, [&] { ++layoutChanges; });
    table.proxy.setColumnsVisible({{0, false}, {1, false}, {2, false}});
    QCOMPARE(layoutChanges, 1);
    // 93 - 3 = 90 columns, and source column 3 becomes the first one shown.
    QCOMPARE(table.proxy.columnCount(), 90);
    QCOMPARE(table.visibleColumns().first(), QString("TR_NO_ORIG"));

    // Entries not named stay as they were.
    table.proxy.setColumnsVisible({{1, true}});
    // Only column 1 changes, so columns 0 and 2 stay hidden: 91 columns with TR_NO_F first.
    QCOMPARE(table.proxy.columnCount(), 91);
    QCOMPARE(table.visibleColumns().first(), QString("TR_NO_F"));
}

void TestSegyTraceHeaderFilterProxyModel::showAndHideAllColumns()
{
    SortedTable table({1});
    // 93 - 5 = 88 columns with ENSEMBLE_NO first, so the first five fields are hidden.
    table.proxy.hideAllColumns(5);
    QCOMPARE(table.proxy.columnCount(), 88);
    QCOMPARE(table.visibleColumns().first(), QString("ENSEMBLE_NO"));

    table.proxy.setColumnVisible(50, false);
    table.proxy.hideAllColumns(-1); // nothing
    // 87 is 88 minus column 50; the negative argument changed nothing.
    QCOMPARE(table.proxy.columnCount(), 87);

    table.proxy.showAllColumns(0); // every stored entry
    QCOMPARE(table.proxy.columnCount(), 93);

    table.proxy.hideAllColumns(0);
    // Hiding with 0 hides the six columns that have a stored entry again, the first five and
    // column 50: back to 87.
    QCOMPARE(table.proxy.columnCount(), 87);
    table.proxy.showAllColumns(3);
    // Showing with 3 brings back three of them, 87 + 3 = 90, and TR_NO is first again, so these
    // are the first three fields.
    QCOMPARE(table.proxy.columnCount(), 90);
    QCOMPARE(table.visibleColumns().first(), QString("TR_NO"));
}

// The four ways the tests make the proxy arrive at a row order; declared as a metatype so a QTest
// data column can hold it.
enum class Reorder { Sort, ColumnHidden, QtInvalidate, Reset };
Q_DECLARE_METATYPE(Reorder)

void TestSegyTraceHeaderFilterProxyModel::newRowOrderIsAnnouncedOnceItStands_data()
{
    QTest::addColumn<bool>("sortedBefore"); // by the coordinates, descending: {3, 5, 0, 1, 2, 4}
    QTest::addColumn<Reorder>("reorder");
    QTest::addColumn<int>("announcements");
    QTest::addColumn<QVector<int>>("announcedOrder");

    // Ascending and descending CDP_X orders of kAboveSinglePrecision.
    const QVector<int> ascending{4, 2, 1, 0, 5, 3};
    const QVector<int> descending{3, 5, 0, 1, 2, 4};
    QTest::newRow("first sort") << false << Reorder::Sort << 1 << ascending;
    // Two layout changes: back to file order, then the new order.
    QTest::newRow("sort of a sorted table") << true << Reorder::Sort << 1 << ascending;
    // Three layout changes: the sort dropped, the columns re-filtered, the sort put back.
    QTest::newRow("column hidden in a sorted table") << true << Reorder::ColumnHidden << 1 << descending;
    QTest::newRow("re-sort made by Qt itself") << true << Reorder::QtInvalidate << 1 << descending;
    // A model reset brings no rowOrderChanged at all, so no order is compared.
    QTest::newRow("reset") << true << Reorder::Reset << 0 << QVector<int>();
}

void TestSegyTraceHeaderFilterProxyModel::newRowOrderIsAnnouncedOnceItStands()
{
    QFETCH(bool, sortedBefore);
    QFETCH(Reorder, reorder);
    QFETCH(int, announcements);
    QFETCH(QVector<int>, announcedOrder);

    SortedTable table(kAboveSinglePrecision);
    if (sortedBefore)
        table.proxy.sort(kCdpX, Qt::DescendingOrder);
    QVector<QVector<int>> announced;
    // Each rowOrderChanged records the order seen at that moment, so a signal sent in the middle
    // of a multi-step re-sort would raise the count and record a passing order.
    connect(&table.proxy, &SegyTraceHeaderFilterProxyModel::rowOrderChanged, this,
            [&] { announced.append(table.order()); });

    switch (reorder) {
    case Reorder::Sort: table.proxy.sort(kCdpX, Qt::AscendingOrder); break;
    case Reorder::ColumnHidden: table.proxy.setColumnVisible(3, false); break;
    case Reorder::QtInvalidate: table.proxy.invalidate(); break;
    case Reorder::Reset: table.model.clearModified(); break;
    }

    QCOMPARE(announced.size(), announcements);
    // Only the first recorded order is compared, since the count check already requires exactly
    // one.
    if (announcements > 0)
        QCOMPARE(announced.first(), announcedOrder);
}

QTEST_MAIN(TestSegyTraceHeaderFilterProxyModel)
#include "tst_segytraceheaderfilterproxymodel.moc"
