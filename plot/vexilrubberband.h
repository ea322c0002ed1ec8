#pragma once

// project
#include "vexilwidgetabstractitem.h"

// Qt
#include <QColor>
#include <QRectF>

// The band a right-button drag stretches out, for zooming or selecting. The
// rectangle is kept unnormalised: one corner follows the press, the other the mouse.
class VexilRubberBand : public VexilWidgetAbstractItem
{
    Q_OBJECT

public:
    explicit VexilRubberBand(QObject* parent = nullptr);

    void draw(QPainter* painter, const QRectF& area) override;

    // Left, top and width become 0; the bottom edge stays where it was.
    void reset();
    [[nodiscard]] QRectF rect() const;

    // Mode 1 stretches the band over the full height of the area when drawn.
    void setMode(const int& mode);
    void setFillColor(const QColor& color);
    void setBorderColor(const QColor& color);

public slots:
    void setTopLeft(double x, double y);
    void setBottomRight(double x, double y);
    void setTopRight(double x, double y);
    void setBottomLeft(double x, double y);

private:
    void requestDrawIfEnabled();

    QRectF m_rect{0.0, 0.0, 0.0, 0.0};
    int m_mode = 0;
    QColor m_fillColor{255, 255, 0, 96};
    QColor m_borderColor{Qt::gray};
};
