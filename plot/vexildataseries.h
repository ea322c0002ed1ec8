#pragma once

#include "vexilabstractitem.h"

#include <QList>
#include <QPointF>
#include <QVector>

class VexilAbstractDataSeriesStyle;

// A list of x/y points with their extent, drawn by the styles it owns.
// A point whose y is exactly -9999.0 marks a gap when gap splitting is on.
class VexilDataSeries : public VexilAbstractItem
{
    Q_OBJECT

public:
    explicit VexilDataSeries(QObject* parent = nullptr);
    ~VexilDataSeries() override;

    void draw(QPainter* painter, const QTransform& dataTransform, const QRectF& plotRect) override;
    [[nodiscard]] QColor color() const override;

    // Replaces all points; false (and nothing but the points emptied) for an empty vector.
    bool setData(const QVector<QPointF>& points);
    // Appends one point; false when x lies below the series' minimum x.
    bool addPoint(const QPointF& point);

    [[nodiscard]] int pointCount() const;
    [[nodiscard]] QVector<QPointF> points() const;
    [[nodiscard]] const QVector<QVector<QPointF>>& segments() const;

    // Writable access to the stored points; the extent is not updated and nothing is emitted.
    [[nodiscard]] QPointF* pointData();
    [[nodiscard]] QPointF& pointAt(int index);
    [[nodiscard]] QPointF& lastPoint();
    bool removeFirstPoint();

    [[nodiscard]] double minX() const;
    [[nodiscard]] double maxX() const;
    [[nodiscard]] double minY() const;
    [[nodiscard]] double maxY() const;

    // y at x, interpolated between the neighbouring points; ok is false outside the extent.
    [[nodiscard]] double valueAt(double x, bool* ok = nullptr) const;

    void setCapacity(int capacity);
    [[nodiscard]] int capacity() const;

    void setSplitOnGaps(bool split);
    [[nodiscard]] bool splitOnGaps() const;

    // Gates drawing, the value read-out and the pointsAdded signal of addPoint.
    void setSeriesVisible(bool visible);
    [[nodiscard]] bool isSeriesVisible() const;

    // The series takes ownership; index -1 appends, another index replaces that entry.
    void addStyle(VexilAbstractDataSeriesStyle* style, int index = -1);
    void removeStyle(int index);
    [[nodiscard]] VexilAbstractDataSeriesStyle* style(int index) const;
    [[nodiscard]] int styleCount() const;

public slots:
    void clearData();
    void clearStyles();

signals:
    void pointsAdded();

private:
    void resetExtent();
    void extendBy(const QPointF& point);

    QVector<QPointF> m_points;
    QVector<QVector<QPointF>> m_segments;
    double m_minX = 0.0;
    double m_maxX = 0.0;
    double m_minY = 0.0;
    double m_maxY = 0.0;
    int m_capacity = 10000;
    bool m_seriesVisible = true;
    QList<VexilAbstractDataSeriesStyle*> m_styles;
    bool m_splitOnGaps = false;
};
