#include "segytraceheaderfilterproxymodel.h"

#include <algorithm>
#include <utility>
#include <vector>

class SegyTraceHeaderFilterProxyModel::ReorderScope
{
public:
    explicit ReorderScope(SegyTraceHeaderFilterProxyModel* proxy)
        : m_proxy(proxy)
    {
        ++m_proxy->reorderDepth;
    }
    ~ReorderScope()
    {
        if (--m_proxy->reorderDepth > 0 || !m_proxy->reorderPending)
            return;
        m_proxy->reorderPending = false;
        emit m_proxy->rowOrderChanged();
    }
    ReorderScope(const ReorderScope&) = delete;
    ReorderScope& operator=(const ReorderScope&) = delete;

private:
    SegyTraceHeaderFilterProxyModel* m_proxy;
};

SegyTraceHeaderFilterProxyModel::SegyTraceHeaderFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // Every full sort starts after one of these announcements, so a key list built before it may
    // hold values that have been edited since.
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &SegyTraceHeaderFilterProxyModel::dropSortKeys);
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this,
            &SegyTraceHeaderFilterProxyModel::dropSortKeys);
    connect(this, &QSortFilterProxyModel::sortRoleChanged, this, &SegyTraceHeaderFilterProxyModel::dropSortKeys);
    connect(this, &QAbstractItemModel::layoutChanged, this, &SegyTraceHeaderFilterProxyModel::noteLayoutChanged);
}

void SegyTraceHeaderFilterProxyModel::noteLayoutChanged()
{
    // A layout change of Qt's own making (a re-sort after a source change) has no scope around it.
    const ReorderScope scope(this);
    reorderPending = true;
}

SegyTraceHeaderFilterProxyModel::~SegyTraceHeaderFilterProxyModel() = default;

void SegyTraceHeaderFilterProxyModel::setSourceModel(QAbstractItemModel* model)
{
    const auto watch = [this](QAbstractItemModel* source, bool on) {
        if (on) {
            connect(source, &QAbstractItemModel::dataChanged, this, &SegyTraceHeaderFilterProxyModel::dropSortKeys);
            connect(source, &QAbstractItemModel::rowsInserted, this, &SegyTraceHeaderFilterProxyModel::dropSortKeys);
            connect(source, &QAbstractItemModel::rowsRemoved, this, &SegyTraceHeaderFilterProxyModel::dropSortKeys);
        } else {
            disconnect(source, &QAbstractItemModel::dataChanged, this, &SegyTraceHeaderFilterProxyModel::dropSortKeys);
            disconnect(source, &QAbstractItemModel::rowsInserted, this, &SegyTraceHeaderFilterProxyModel::dropSortKeys);
            disconnect(source, &QAbstractItemModel::rowsRemoved, this, &SegyTraceHeaderFilterProxyModel::dropSortKeys);
        }
    };
    if (QAbstractItemModel* previous = sourceModel())
        watch(previous, false);
    dropSortKeys();
    // Connected before the base class connects its own handlers, so that the keys are dropped
    // before it moves changed or inserted rows into place.
    if (model)
        watch(model, true);
    QSortFilterProxyModel::setSourceModel(model);
}

void SegyTraceHeaderFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    // Qt's sort makes three virtual calls per comparison, and its comparisons cost several times
    // more when the rows come in an earlier sort's order than in file order. So the new order is
    // worked out first on plain (key, row) pairs, stably from the order shown, as Qt's sort would
    // work it out; the rows go back to file order, and Qt's sort then follows each row's rank.
    const ReorderScope scope(this);
    const int sourceColumn = sourceColumnAt(column);
    if (sourceColumn < 0 || !buildSortRanks(sourceColumn, order)) {
        QSortFilterProxyModel::sort(column, order);
        return;
    }
    if (sortColumn() >= 0)
        QSortFilterProxyModel::sort(-1, order);
    rankedSort = true;
    QSortFilterProxyModel::sort(column, order);
    rankedSort = false;

    sortRanks = QVector<int>();
}

bool SegyTraceHeaderFilterProxyModel::buildSortRanks(int sourceColumn, Qt::SortOrder order)
{
    const QVector<int> shown = sourceRows();
    if (!sourceModel() || shown.size() != sourceModel()->rowCount())
        return false;
    buildSortKeys(sourceColumn);
    if (wideKeys)
        rankRows(wideSortKeys, shown, order);
    else
        rankRows(narrowSortKeys, shown, order);
    return true;
}

template <typename Key>
void SegyTraceHeaderFilterProxyModel::rankRows(const QVector<Key>& keys, const QVector<int>& shown,
                                               Qt::SortOrder order)
{
    using Pair = std::pair<Key, int>;
    std::vector<Pair> pairs;
    pairs.reserve(std::size_t(shown.size()));
    for (int row : shown)
        pairs.emplace_back(keys.at(row), row);
    // Qt sorts descending by comparing with the operands exchanged; equal rows keep their order.
    if (order == Qt::AscendingOrder)
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
    else
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return b.first < a.first; });
    // Qt's descending sort puts the greatest rank first.
    const int count = int(pairs.size());
    sortRanks.resize(count);
    int* ranks = sortRanks.data();
    for (int place = 0; place < count; ++place)
        ranks[pairs[std::size_t(place)].second] = order == Qt::AscendingOrder ? place : count - 1 - place;
}

void SegyTraceHeaderFilterProxyModel::setColumnVisible(int column, bool visible)
{
    applyVisibility({{column, visible}});
}

void SegyTraceHeaderFilterProxyModel::setColumnsVisible(const QHash<int, bool>& visibility)
{
    applyVisibility(visibility);
}

void SegyTraceHeaderFilterProxyModel::showAllColumns(int count)
{
    setAllColumns(count, true);
}

void SegyTraceHeaderFilterProxyModel::hideAllColumns(int count)
{
    setAllColumns(count, false);
}

void SegyTraceHeaderFilterProxyModel::setAllColumns(int count, bool visible)
{
    QHash<int, bool> visibility;
    if (count > 0) {
        for (int column = 0; column < count; ++column)
            visibility.insert(column, visible);
    } else if (count == 0) {
        for (auto it = columnVisibility.cbegin(); it != columnVisibility.cend(); ++it)
            visibility.insert(it.key(), visible);
    }
    applyVisibility(visibility);
}

void SegyTraceHeaderFilterProxyModel::applyVisibility(const QHash<int, bool>& visibility)
{
    // Qt keeps the sort on a column position, so showing or hiding a column left of the sorted
    // one would hand the sort to a neighbouring field. The sort is dropped while the columns
    // change (which only restores file order, without a comparison) and put back on the field's
    // new position. A sorted field that is hidden leaves the table unsorted, in file order, as
    // its header then shows no sort indicator.
    const ReorderScope scope(this);
    const int sortedField = sourceColumnAt(sortColumn());
    const Qt::SortOrder order = sortOrder();
    if (sortedField >= 0)
        QSortFilterProxyModel::sort(-1, order);
    for (auto it = visibility.cbegin(); it != visibility.cend(); ++it)
        columnVisibility.insert(it.key(), it.value());
    invalidate();
    const int column = proxyColumnOf(sortedField);
    if (column >= 0)
        QSortFilterProxyModel::sort(column, order);
}

QVector<int> SegyTraceHeaderFilterProxyModel::sourceRows() const
{
    const int rows = rowCount();
    QVector<int> result(rows);
    int* out = result.data();
    // Unsorted, every row stands where it stands in the source; mapping a million rows one by
    // one would cost more than what the caller then does with them.
    if (sortColumn() < 0 || columnCount() == 0) {
        for (int row = 0; row < rows; ++row)
            out[row] = row;
        return result;
    }
    for (int row = 0; row < rows; ++row)
        out[row] = mapToSource(index(row, 0)).row();
    return result;
}

int SegyTraceHeaderFilterProxyModel::sourceColumnAt(int column) const
{
    const QAbstractItemModel* model = sourceModel();
    if (!model || column < 0)
        return -1;
    int shown = -1;
    for (int source = 0; source < model->columnCount(); ++source) {
        if (columnVisibility.value(source, true) && ++shown == column)
            return source;
    }
    return -1;
}

int SegyTraceHeaderFilterProxyModel::proxyColumnOf(int sourceColumn) const
{
    if (sourceColumn < 0 || !columnVisibility.value(sourceColumn, true))
        return -1;
    int column = 0;
    for (int source = 0; source < sourceColumn; ++source)
        column += columnVisibility.value(source, true) ? 1 : 0;
    return column;
}

bool SegyTraceHeaderFilterProxyModel::filterAcceptsRow(int, const QModelIndex&) const
{
    return true;
}

bool SegyTraceHeaderFilterProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    return columnVisibility.value(sourceColumn, true);
}

void SegyTraceHeaderFilterProxyModel::dropSortKeys()
{
    releaseSortKeys();
}

void SegyTraceHeaderFilterProxyModel::releaseSortKeys() const
{
    sortKeysValid = false;
    narrowSortKeys = QVector<qint32>();
    wideSortKeys = QVector<qint64>();
}

void SegyTraceHeaderFilterProxyModel::buildSortKeys(int sourceColumn) const
{
    const QAbstractItemModel* model = sourceModel();
    const int rows = model->rowCount();
    const int role = sortRole();
    releaseSortKeys();
    wideKeys = false;
    narrowSortKeys.resize(rows);
    for (int row = 0; row < rows; ++row) {
        const qint64 key = model->data(model->index(row, sourceColumn), role).toLongLong();
        if (key != qint32(key)) {
            wideKeys = true;
            break;
        }
        narrowSortKeys[row] = qint32(key);
    }
    if (wideKeys) {
        narrowSortKeys = QVector<qint32>();
        wideSortKeys.resize(rows);
        for (int row = 0; row < rows; ++row)
            wideSortKeys[row] = model->data(model->index(row, sourceColumn), role).toLongLong();
    }
    sortKeysColumn = sourceColumn;
    sortKeysValid = true;
}

bool SegyTraceHeaderFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Field values are compared exactly as 64-bit integers: 32-bit coordinates and ensemble numbers
    // would collide if rounded to single precision. Anything that is not a number (the raw fields'
    // empty text) counts as 0, so those rows all compare equal and keep their order.
    // A sort compares millions of times: the usual case costs two loads from the key list.
    const int l = left.row();
    const int r = right.row();
    if (rankedSort && l >= 0 && l < sortRanks.size() && r >= 0 && r < sortRanks.size())
        return sortRanks.constData()[l] < sortRanks.constData()[r];
    const int column = left.column();
    if (!sortKeysValid || sortKeysColumn != column) {
        if (!sourceModel())
            return false;
        buildSortKeys(column);
    }
    if (wideKeys) {
        if (l >= 0 && l < wideSortKeys.size() && r >= 0 && r < wideSortKeys.size())
            return wideSortKeys.constData()[l] < wideSortKeys.constData()[r];
    } else if (l >= 0 && l < narrowSortKeys.size() && r >= 0 && r < narrowSortKeys.size()) {
        return narrowSortKeys.constData()[l] < narrowSortKeys.constData()[r];
    }
    return left.data(sortRole()).toLongLong() < right.data(sortRole()).toLongLong();
}
