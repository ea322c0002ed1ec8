// Drawing, the selection buffer, the values under the mouse and point editing.
#include "vexildataseriesrenderer.h"

// Qt
#include <QPaintDevice>
#include <QPainter>

// Looks up the series at m_editableSeriesIndex and returns null when that index is negative or
// past the end of m_series, so point picking, adding, editing and deleting all do nothing until a
// valid editable series is chosen.
VexilDataSeries* VexilDataSeriesRenderer::editableSeries() const
{
    if (m_editableSeriesIndex < 0 || m_editableSeriesIndex >= m_series.size())
        return nullptr;
    return m_series.at(m_editableSeriesIndex);
}

void VexilDataSeriesRenderer::renderOn(QPaintDevice* device, QPainter* painter)
{
    if (!device || !painter)
        return;
    // An axis may change its label precision while drawing, which relayouts at once; this
    // paint keeps the geometry it started with.
    const QTransform dataTransform = m_dataTransform;
    const QRectF plotRect = m_plotRect;
    const QRectF widgetRect = m_widgetRect;
    // The lists are copied as well, so a series or item added or removed while drawing does not
    // change the loops below.
    const QList<VexilDataSeries*> series = m_series;
    const QList<VexilAbstractItem*> items = m_items;

    if (testFlag(Antialiasing))
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing, true);
    // The base transform is built from the device width, so a transposed layout lands rotated on
    // this device; the backgrounds, title and items are drawn in that frame.
    const QTransform base = baseTransform(device->width());
    painter->setWorldMatrixEnabled(true);
    painter->setWorldTransform(base);

    painter->fillRect(widgetRect, m_backgroundColor);
    painter->fillRect(plotRect, m_plotAreaColor);
    if (testFlag(DrawTitle))
        m_title.draw(painter, dataTransform, plotRect);

    // Items and series are clipped to the plot rect so nothing they paint spills onto the margins
    // or axes.
    painter->setClipRect(plotRect, Qt::ReplaceClip);
    if (testFlag(DrawItems)) {
        for (VexilAbstractItem* item : items) {
            if (item)
                item->draw(painter, dataTransform, plotRect);
        }
    }
    // Passing true combines the data transform with the base one instead of replacing it, so
    // series draw in data coordinates inside the rotated frame.
    painter->setWorldTransform(dataTransform, true);
    for (VexilDataSeries* s : series) {
        if (!s)
            continue;
        // The enabled state is pushed to each series on every paint; a series is enabled only
        // while m_widgetDisabled is zero.
        s->setEnabled(m_widgetDisabled == 0);
        s->draw(painter, dataTransform, plotRect);
    }
    // Resetting and then setting only the base transform drops the data transform, so the axes and
    // the frame are drawn in layout pixels.
    painter->resetTransform();
    painter->setWorldMatrixEnabled(true);
    painter->setWorldTransform(base);

    // The clip widens to the widget rect because axis labels and titles sit outside the plot rect;
    // the axes are drawn after the series so they lie on top.
    painter->setClipRect(widgetRect, Qt::ReplaceClip);
    if (testFlag(DrawHorizontalAxis))
        m_horizontalAxis->draw(painter, dataTransform, plotRect);
    if (testFlag(DrawVerticalAxis))
        m_verticalAxis->draw(painter, dataTransform, plotRect);

    painter->setPen(QPen(m_frameColor, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(plotRect);
}

// Paints each point of the editable series as a 7 by 7 square whose opaque colour holds the
// point's index, so a pixel read back from the buffer names the point under it; point 5, for
// example, is filled with 0xFF000005.
void VexilDataSeriesRenderer::renderOnSelectionBuffer(QPainter* painter)
{
    VexilDataSeries* series = editableSeries();
    if (!painter || !series || !painter->device())
        return;
    painter->setWorldMatrixEnabled(true);
    painter->setWorldTransform(baseTransform(painter->device()->width()));
    painter->setWorldTransform(m_dataTransform, true);
    // Exact colours: a pixel's value is the id of the point painted there.
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The base and data transforms are captured together and the painter is reset, so points are
    // mapped by hand and the squares keep 7 pixels at any zoom.
    const QTransform toBuffer = painter->worldTransform();
    painter->resetTransform();

    const QVector<QPointF> points = series->points();
    // A pixel holds 24 bits of id: later points would wrap onto early ids, so they stay unpickable.
    const int pickable = qMin(points.size(), 0x1000000);
    for (int i = 0; i < pickable; ++i) {
        const QPointF centre = toBuffer.map(points.at(i));
        painter->fillRect(QRectF(centre.x() - 3.5, centre.y() - 3.5, 7, 7),
                          QColor::fromRgb(QRgb(0xFF000000u | (unsigned(i) & 0xFFFFFFu))));
    }
    painter->setBrush(Qt::NoBrush);
    // The painter ends with the combined base and data transform it had before the reset.
    painter->setWorldTransform(toBuffer);
}

// Emits the formatted values at the cursor: entry 0 of the y strings and positions is the cursor
// itself, and each later entry belongs to the visible series at the same place in items, which is
// therefore one shorter.
void VexilDataSeriesRenderer::updateValuesUnderMouse(const QPointF& screenPos)
{
    if (m_series.isEmpty())
        return;
    const QPointF data = mapScreenToData(screenPos);
    // An axis may have been given no formatter: its values then read as empty text.
    VexilAbstractDataFormatter* xFormatter = m_horizontalAxis->dataFormatter();
    VexilAbstractDataFormatter* yFormatter = m_verticalAxis->dataFormatter();
    VexilAxisAbstractLabelingAlgorithm* xAlgorithm = m_horizontalAxis->labelingAlgorithm();
    VexilAxisAbstractLabelingAlgorithm* yAlgorithm = m_verticalAxis->labelingAlgorithm();
    const auto formatY = [&](double value) {
        return yFormatter ? yFormatter->format(value, yAlgorithm, true) : QString();
    };

    const QString xValString = xFormatter ? xFormatter->format(data.x(), xAlgorithm, true) : QString();
    QList<VexilAbstractItem*> items;
    QList<QString> yValStrings{formatY(data.y())};
    QList<QPointF> screenPositions{screenPos};

    // Data is mapped to widget pixels through the data transform and then the base one, the same
    // chain renderOn paints with.
    const QTransform toWidget = m_dataTransform * baseTransform(m_widgetRect.height());
    for (VexilDataSeries* series : qAsConst(m_series)) {
        if (!series || !series->isSeriesVisible())
            continue;
        bool ok = false;
        const double y = series->valueAt(data.x(), &ok);
        // A series with no value at this x gets no entry, so the lists stay aligned.
        if (!ok)
            continue;
        items.append(series);
        yValStrings.append(formatY(y));
        screenPositions.append(toWidget.map(QPointF(data.x(), y)));
    }
    emit valuesUnderMouseUpdated(xValString, items, yValStrings, screenPositions);
}

// Inserts the mouse position as a point while keeping x ascending: with xs 0, 2, 4, a click at x =
// 3 gives index 2, so the xs become 0, 2, 3, 4. A click left of the first point or right of the
// last finds no index and adds nothing, and so does any click on a single-point series.
void VexilDataSeriesRenderer::addData(QPoint screenPos)
{
    VexilDataSeries* series = editableSeries();
    if (!series)
        return;
    const QPointF point = mapScreenToData(QPointF(screenPos));
    QVector<QPointF> points = series->points();
    const int count = points.size();

    int index = -1;
    // An empty series takes the point at index 0 wherever it lies.
    if (count == 0) {
        index = 0;
    } else if (count >= 2 && point.x() >= points.first().x()) {
        // Points keep ascending x: the new one goes before the first larger x, never in front
        // of the first point and never after the last.
        for (int i = 1; i < count; ++i) {
            if (points.at(i).x() > point.x()) {
                index = i;
                break;
            }
        }
    }
    if (index < 0)
        return;
    points.insert(index, point);
    series->setData(points);
    emit dataAdded(index, QVariant(point), series);
}

// Moves point itemID to the mouse position. An inner point may move only between its neighbours'
// x, bounds included; otherwise the edit is dropped. With xs 0, 2, 4, moving point 1 to x = 4 is
// accepted and moving it to x = 5 is rejected.
void VexilDataSeriesRenderer::editData(int itemID, QPoint screenPos)
{
    VexilDataSeries* series = editableSeries();
    if (!series || itemID < 0 || itemID >= series->pointCount())
        return;
    QPointF point = mapScreenToData(QPointF(screenPos));
    QVector<QPointF> points = series->points();
    const int count = points.size();

    if (itemID == 0 || itemID == count - 1) {
        // The end points fix the x range: only their y moves.
        point.setX(points.at(itemID).x());
    } else if (!(points.at(itemID - 1).x() <= point.x() && point.x() <= points.at(itemID + 1).x())) {
        return;
    }
    points[itemID] = point;
    series->setData(points);
    emit dataEdited(itemID, QVariant(point), series);
}

// Only inner points can be deleted: ids 0 and count - 1 are rejected, so a series never loses its
// end points, and a series of two or fewer points is never changed.
void VexilDataSeriesRenderer::deleteData(int itemID)
{
    VexilDataSeries* series = editableSeries();
    if (!series)
        return;
    QVector<QPointF> points = series->points();
    if (itemID <= 0 || itemID >= points.size() - 1)
        return;
    const QPointF removed = points.takeAt(itemID);
    series->setData(points);
    emit dataDeleted(itemID, QVariant(removed), series);
}
