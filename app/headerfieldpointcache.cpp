#include "headerfieldpointcache.h"

#include "segyfieldtables.h"
#include "segyreader.h"
#include "segytraceheadertablemodel.h"

#include <QAbstractProxyModel>
#include <QSortFilterProxyModel>
#include <QVariant>

using TarvelSEG::SegyField;
using TarvelSEG::SegyTraceHeader;

HeaderFieldPointCache::HeaderFieldPointCache(SegyTraceHeaderTableModel* model, QAbstractProxyModel* proxy,
                                             QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_proxy(proxy)
{
    // Table edits go straight into the records and announce themselves only through
    // editingCompleted, not through dataChanged.
    connect(model, &SegyTraceHeaderTableModel::editingCompleted, this, &HeaderFieldPointCache::invalidatePoints);
    connect(model, &QAbstractItemModel::dataChanged, this, &HeaderFieldPointCache::invalidatePoints);
    connect(model, &QAbstractItemModel::modelReset, this, &HeaderFieldPointCache::invalidateRows);
    // The proxy relays the source's row changes and adds its own sorting and filtering.
    connect(proxy, &QAbstractItemModel::modelReset, this, &HeaderFieldPointCache::invalidateRows);
    connect(proxy, &QAbstractItemModel::layoutChanged, this, &HeaderFieldPointCache::invalidateRows);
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

void HeaderFieldPointCache::mapRows()
{
    const int rows = m_proxy->rowCount();
    m_sourceRows.resize(rows);
    int* sourceRows = m_sourceRows.data();
    // An unsorted proxy that shows every row keeps the source order; mapping a million rows one
    // by one would cost more than the rest of the refresh.
    const auto* sortProxy = qobject_cast<const QSortFilterProxyModel*>(m_proxy);
    if (sortProxy && sortProxy->sortColumn() < 0 && rows == m_model->rowCount()) {
        for (int i = 0; i < rows; ++i)
            sourceRows[i] = i;
    } else {
        for (int i = 0; i < rows; ++i)
            sourceRows[i] = m_proxy->mapToSource(m_proxy->index(i, 0)).row();
    }
    m_rowsValid = true;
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
    if (!m_rowsValid)
        mapRows();

    // The records are read directly: a QVariant per cell would cost more than everything else.
    // They are the model's own only while its row count matches the reader's list.
    TarvelSEG::SEGYReader* reader = m_model->reader();
    const QVector<SegyTraceHeader*> records = reader ? reader->traceHeaders() : QVector<SegyTraceHeader*>();
    const bool direct = records.size() == m_model->rowCount();
    const SegyField& field = TarvelSEG::segyTraceHeaderFields[column];
    // The unassigned fields are shown as hexadecimal text; the table's own reading of that text
    // as a number is kept for them.
    const bool raw = field.type == TarvelSEG::SegyFieldType::Raw;
    const int modelRows = m_model->rowCount();

    QVector<QPointF> points(m_sourceRows.size());
    QPointF* out = points.data();
    for (int i = 0; i < m_sourceRows.size(); ++i) {
        const int row = m_sourceRows.at(i);
        double value = 0.0;
        if (row >= 0 && row < modelRows) {
            if (!direct)
                value = m_model->data(m_model->index(row, column), Qt::DisplayRole).toDouble();
            else if (raw)
                value = SegyTraceHeaderTableModel::fieldValue(records.at(row), column, Qt::DisplayRole).toDouble();
            else
                value = double(int(TarvelSEG::readField(records.at(row), field)));
        }
        out[i] = QPointF(row, value);
    }
    m_points = points;
    m_pointsColumn = column;
    return m_points;
}
