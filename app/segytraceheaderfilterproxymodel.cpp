#include "segytraceheaderfilterproxymodel.h"

SegyTraceHeaderFilterProxyModel::SegyTraceHeaderFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // Every full sort starts after one of these announcements, so a key list built before it may
    // hold values that have been edited since.
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &SegyTraceHeaderFilterProxyModel::dropSortKeys);
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this,
            &SegyTraceHeaderFilterProxyModel::dropSortKeys);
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

void SegyTraceHeaderFilterProxyModel::setColumnVisible(int column, bool visible)
{
    columnVisibility.insert(column, visible);
    invalidate();
}

void SegyTraceHeaderFilterProxyModel::setColumnsVisible(const QHash<int, bool>& visibility)
{
    for (auto it = visibility.cbegin(); it != visibility.cend(); ++it)
        columnVisibility.insert(it.key(), it.value());
    invalidate();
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
    if (count > 0) {
        for (int column = 0; column < count; ++column)
            columnVisibility.insert(column, visible);
    } else if (count == 0) {
        for (auto it = columnVisibility.begin(); it != columnVisibility.end(); ++it)
            it.value() = visible;
    }
    invalidate();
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
    sortKeysRole = role;
    sortKeysValid = true;
}

bool SegyTraceHeaderFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Field values are compared exactly as 64-bit integers: 32-bit coordinates and ensemble numbers
    // would collide if rounded to single precision. Anything that is not a number (the raw fields'
    // empty text) counts as 0, so those rows all compare equal and keep their order.
    if (!sourceModel())
        return false;
    const int column = left.column();
    if (!sortKeysValid || sortKeysColumn != column || sortKeysRole != sortRole())
        buildSortKeys(column);
    const int l = left.row();
    const int r = right.row();
    const int keyCount = wideKeys ? wideSortKeys.size() : narrowSortKeys.size();
    if (l < 0 || l >= keyCount || r < 0 || r >= keyCount)
        return left.data(sortRole()).toLongLong() < right.data(sortRole()).toLongLong();
    if (wideKeys)
        return wideSortKeys.at(l) < wideSortKeys.at(r);
    return narrowSortKeys.at(l) < narrowSortKeys.at(r);
}
