#pragma once

#include "vexilabstractdataseriesstyle.h"

// Draws a data series as a polyline, broken at gaps and at non-finite points.
class VexilCurve : public VexilAbstractDataSeriesStyle
{
    Q_OBJECT

public:
    explicit VexilCurve(QObject* parent = nullptr);

    void draw(QPainter* painter, VexilDataSeries* series) override;
};
