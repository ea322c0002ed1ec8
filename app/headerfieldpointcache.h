#pragma once

#include <QObject>
#include <QPointF>
#include <QVector>

class SegyTraceHeaderFilterProxyModel;
class SegyTraceHeaderTableModel;

// The points of the Headers plot: for every table row in display order, (the trace's 0-based
// number in file order, the field's value as the table shows it). Building them walks every
// trace, which is far slower than drawing them, so they are kept until a value or the row order
// changes; the row order itself is kept apart, so that moving to another column only re-reads
// the fields.
class HeaderFieldPointCache : public QObject
{
    Q_OBJECT

public:
    HeaderFieldPointCache(SegyTraceHeaderTableModel* model, SegyTraceHeaderFilterProxyModel* proxy,
                          QObject* parent = nullptr);

    // The points of source column `column`; empty when the column is out of range or the proxy
    // shows no column through which its rows could be mapped.
    [[nodiscard]] QVector<QPointF> points(int column);
    // Whether points(column) would hand out the points it handed out last, unchanged.
    [[nodiscard]] bool holds(int column) const;

public slots:
    // Forget the points (a value changed).
    void invalidatePoints();
    // Forget the points and the row order (rows were reordered, added, removed or reset).
    void invalidateRows();

private:
    SegyTraceHeaderTableModel* m_model = nullptr;
    SegyTraceHeaderFilterProxyModel* m_proxy = nullptr;
    // Source row of every proxy row.
    QVector<int> m_sourceRows;
    bool m_rowsValid = false;
    QVector<QPointF> m_points;
    int m_pointsColumn = -1;
};
