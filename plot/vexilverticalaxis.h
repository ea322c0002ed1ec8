#pragma once

#include "vexilabstractaxis.h"

// The axis along the left side of the plot area.
class VexilVerticalAxis : public VexilAbstractAxis
{
    Q_OBJECT

public:
    explicit VexilVerticalAxis(QObject* parent = nullptr);

    void draw(QPainter* painter, const QTransform& dataTransform, const QRectF& plotRect) override;
};
