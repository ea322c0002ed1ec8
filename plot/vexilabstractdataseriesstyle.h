#pragma once

#include <QBrush>
#include <QColor>
#include <QObject>
#include <QPen>

class QPainter;
class VexilDataSeries;

// Base of the ways a data series is drawn: pen, brush and antialiasing.
class VexilAbstractDataSeriesStyle : public QObject
{
    Q_OBJECT

public:
    explicit VexilAbstractDataSeriesStyle(QObject* parent = nullptr);

    // Draws the series in data units; the painter's world transform maps them to the screen.
    virtual void draw(QPainter* painter, VexilDataSeries* series) = 0;

    void setPen(const QPen& pen, bool cosmetic);
    void setBrush(const QBrush& brush, bool solid);
    void setPenColor(const QColor& color);
    void setAntialiasing(bool on);

    [[nodiscard]] QPen pen() const;
    [[nodiscard]] QBrush brush() const;
    [[nodiscard]] QColor penColor() const;
    [[nodiscard]] bool antialiasing() const;
    // Used while the series is disabled; fixed.
    [[nodiscard]] QPen disabledPen() const;
    [[nodiscard]] QBrush disabledBrush() const;

signals:
    void styleChanged();

private:
    QPen m_pen;
    QBrush m_brush;
    QPen m_disabledPen;
    QBrush m_disabledBrush;
    bool m_antialiasing = true;
};
