#pragma once

#include <QHash>
#include <QSortFilterProxyModel>
#include <QVector>

// Stands between the trace-header table model and its view: hides the columns of unchecked fields
// and sorts the traces by field value. Every trace is shown.
class SegyTraceHeaderFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SegyTraceHeaderFilterProxyModel(QObject* parent = nullptr);
    ~SegyTraceHeaderFilterProxyModel() override;

    void setSourceModel(QAbstractItemModel* model) override;
    // Sorts as Qt's own sort does (stable, from the order shown), a million rows several times faster.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setColumnVisible(int column, bool visible);
    // Applies many visibility changes with a single re-filter and re-sort.
    void setColumnsVisible(const QHash<int, bool>& visibility);
    // The source row shown in each row, in display order. Rows are mapped through a cell, so
    // without any shown column they are listed in file order.
    [[nodiscard]] QVector<int> sourceRows() const;

    // count > 0: columns 0 to count - 1; count 0: every column that has a stored entry.
    void showAllColumns(int count);
    void hideAllColumns(int count);

signals:
    // The rows may stand in another order. Emitted once per sort or column change, however many
    // layout changes it takes (a sort from a sorted table takes two), when the last one has reached
    // every receiver; a layout change Qt makes by itself is announced as the proxy hears of it.
    // A reset is announced as a reset only.
    void rowOrderChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // Holds back rowOrderChanged until the outermost of the operations it spans has ended.
    class ReorderScope;

    void noteLayoutChanged();
    void setAllColumns(int count, bool visible);
    // Writes the entries and re-filters, keeping the sort on the field it was on.
    void applyVisibility(const QHash<int, bool>& visibility);
    // The source column shown at proxy column `column`, or -1.
    [[nodiscard]] int sourceColumnAt(int column) const;
    // The proxy column that shows source column `sourceColumn`, or -1 when it is hidden.
    [[nodiscard]] int proxyColumnOf(int sourceColumn) const;
    void dropSortKeys();
    void releaseSortKeys() const;
    void buildSortKeys(int sourceColumn) const;
    // Each source row's place in the order a stable sort by the keys, from the rows' current
    // order, gives; false when some row is not shown.
    [[nodiscard]] bool buildSortRanks(int sourceColumn, Qt::SortOrder order);
    template <typename Key>
    void rankRows(const QVector<Key>& keys, const QVector<int>& shown, Qt::SortOrder order);

    // Source column -> visible; a column without an entry is visible. Entries are never removed.
    QHash<int, bool> columnVisibility;

    // One exact integer key per source row for the column being sorted, so that a sort of a
    // million traces compares plain numbers instead of fetching two QVariants per comparison.
    // Dropped whenever a sort or re-sort may begin (every one is announced by a layout change or a
    // reset) or the sort role changes, and rebuilt from the model's current values by the first
    // comparison.
    // The comparisons jump between rows at random, so the keys are kept as narrow as the values
    // allow (32 bits for every field of the table model) to stay in the processor's caches.
    mutable QVector<qint32> narrowSortKeys;
    mutable QVector<qint64> wideSortKeys;
    mutable bool wideKeys = false;
    mutable int sortKeysColumn = -1;
    mutable bool sortKeysValid = false;
    // While set, lessThan compares these ranks, which leave no two rows equal.
    QVector<int> sortRanks;
    bool rankedSort = false;

    int reorderDepth = 0;
    bool reorderPending = false;
};
