#pragma once

// project
#include "vexilwidgetabstractitem.h"

// Qt
#include <QRectF>

// The rectangle of a left-button drag in rectangle-selection mode.
class VexilSelectionRectangle : public VexilWidgetAbstractItem
{
    Q_OBJECT

public:
    explicit VexilSelectionRectangle(QObject* parent = nullptr);

    void draw(QPainter* painter, const QRectF& area) override;

    void setRect(const QRectF& rect);
    [[nodiscard]] QRectF rect() const;
    void clear();

private:
    QRectF m_rect{0.0, 0.0, 0.0, 0.0};
};
