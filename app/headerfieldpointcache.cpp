#include "headerfieldpointcache.h"

#include "segytraceheaderfilterproxymodel.h"
#include "segytraceheadertablemodel.h"

using TarvelSEG::SegyTraceHeader;

HeaderFieldPointCache::HeaderFieldPointCache(SegyTraceHeaderTableModel* model,
                                             SegyTraceHeaderFilterProxyModel* proxy, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_proxy(proxy)
{
    // Table edits go straight into the records and announce themselves only through
    // editingCompleted, not through dataChanged.
    connect(model, &SegyTraceHeaderTableModel::editingCompleted, this, &HeaderFieldPointCache::invalidatePoints);
    connect(model, &QAbstractItemModel::dataChanged, this, &HeaderFieldPointCache::invalidatePoints);
    connect(model, &QAbstractItemModel::modelReset, this, &HeaderFieldPointCache::invalidateRows);
    // The proxy relays the source's row changes and adds its own sorting and filtering; a sort or
    // re-filter is taken from its announcement of a new row order, made once however many layout
    // changes the proxy goes through.
    connect(proxy, &QAbstractItemModel::modelReset, this, &HeaderFieldPointCache::invalidateRows);
    connect(proxy, &SegyTraceHeaderFilterProxyModel::rowOrderChanged, this, &HeaderFieldPointCache::invalidateRows);
    connect(proxy, &QAbstractItemModel::rowsInserted, this, &HeaderFieldPointCache::invalidateRows);
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, &HeaderFieldPointCache::invalidateRows);
    connect(proxy, &QAbstractItemModel::rowsMoved, this, &HeaderFieldPointCache::invalidateRows);
    connect(proxy, &QAbstractItemModel::dataChanged, this, &HeaderFieldPointCache::invalidatePoints);
}

void HeaderFieldPointCache::invalidatePoints()
{
    m_points = QVector<QPointF>();
    m_pointsColumn = -1;
}

void HeaderFieldPointCache::invalidateRows()
{
    invalidatePoints();
    m_sourceRows = QVector<int>();
    m_rowsValid = false;
}

bool HeaderFieldPointCache::holds(int column) const
{
    return column >= 0 && column == m_pointsColumn;
}

QVector<QPointF> HeaderFieldPointCache::points(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return {};
    // A proxy row can only be mapped through one of its cells.
    if (m_proxy->columnCount() == 0)
        return {};
    if (column == m_pointsColumn)
        return m_points;
    if (!m_rowsValid) {
        m_sourceRows = m_proxy->sourceRows();
        m_rowsValid = true;
    }

    const QVector<SegyTraceHeader*>& records = m_model->records();
    const int* sourceRows = m_sourceRows.constData();
    const int rows = m_sourceRows.size();
    QVector<QPointF> points(rows);
    QPointF* out = points.data();
    for (int i = 0; i < rows; ++i) {
        const int row = sourceRows[i];
        const SegyTraceHeader* record = row >= 0 && row < records.size() ? records.at(row) : nullptr;
        out[i] = QPointF(row, SegyTraceHeaderTableModel::fieldNumber(record, column));
    }
    m_points = points;
    m_pointsColumn = column;
    return m_points;
}
