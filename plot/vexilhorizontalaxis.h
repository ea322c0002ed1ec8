#pragma once

#include "vexilabstractaxis.h"

// The axis along the bottom of the plot area.
class VexilHorizontalAxis : public VexilAbstractAxis
{
    Q_OBJECT

public:
    explicit VexilHorizontalAxis(QObject* parent = nullptr);

    void draw(QPainter* painter, const QTransform& dataTransform, const QRectF& plotRect) override;
};
