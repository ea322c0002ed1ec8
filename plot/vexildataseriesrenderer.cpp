/*
 * A renderer that lays out a plot area inside its margins, axes and title, and keeps
 * m_dataTransform mapping data units (y up) to layout pixels. calculateRanges merges the series'
 * extents into m_dataRect. setupRenderingLayout sizes m_plotRect and refits the previously visible
 * window. Zoom and pan change the transform; outside follow mode capView holds the view inside the
 * data rect, and a result that is not invertible and finite, or a zoom-in too narrow to label, is
 * refused. The fitted scales from the last layout are the outermost zoom. baseTransform turns the
 * transposed layout frame into device coordinates.
 */
#include "vexildataseriesrenderer.h"

// project
#include "vexilaxislooselabelingalgorithm.h"
#include "vexilhorizontalaxis.h"
#include "vexilnumericdataformatter.h"
#include "vexilverticalaxis.h"

// std
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isFiniteRect(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

bool isFiniteTransform(const QTransform& t)
{
    const double entries[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(),
                              t.m23(), t.m31(), t.m32(), t.m33()};
    return std::all_of(std::begin(entries), std::end(entries),
                       [](double v) { return std::isfinite(v); });
}

// Every view the renderer keeps must map both ways: a transform that cannot be inverted, or
// that holds an infinity or a NaN, would break mapping the mouse and drawing the axes.
bool isUsableTransform(const QTransform& t)
{
    if (!isFiniteTransform(t))
        return false;
    bool invertible = false;
    // A zero determinant makes the transform not invertible.
    const QTransform inverse = t.inverted(&invertible);
    return invertible && isFiniteTransform(inverse);
}

} // namespace

VexilDataSeriesRenderer::VexilDataSeriesRenderer(QObject* parent)
    : VexilAbstractRenderer(parent)
{
    auto* xFormatter = new VexilNumericDataFormatter(this);
    // Both formatters are children of the renderer and start with two decimals.
    xFormatter->setPrecision(2);
    m_xFormatter = xFormatter;
    auto* yFormatter = new VexilNumericDataFormatter(this);
    yFormatter->setPrecision(2);
    m_yFormatter = yFormatter;

    m_horizontalAxis = new VexilHorizontalAxis(this);
    m_horizontalAxis->setName(tr("Horizontal axis label"));
    m_horizontalAxis->setDataFormatter(m_xFormatter);
    // The labeling algorithm is parented to the axis, so it goes when the axis goes.
    m_horizontalAxis->setLabelingAlgorithm(new VexilAxisLooseLabelingAlgorithm(m_horizontalAxis));
    m_horizontalAxis->setOuterMargin(m_bottomMargin);
    // Label size changes move the plot rect, so they trigger a full relayout, not just a repaint.
    connect(m_horizontalAxis, &VexilAbstractAxis::axisLabelsSizeChanged, this,
            &VexilDataSeriesRenderer::updateLayout);
    connect(m_horizontalAxis, &VexilAbstractItem::drawingUpdateRequested, this,
            &VexilDataSeriesRenderer::updateLayout);

    m_verticalAxis = new VexilVerticalAxis(this);
    m_verticalAxis->setName(tr("Vertical axis label"));
    // Shares its wiring with setVerticalAxis so a replacement axis is set up the same way.
    attachVerticalAxis(m_verticalAxis);
}

VexilDataSeriesRenderer::~VexilDataSeriesRenderer() = default;

void VexilDataSeriesRenderer::setFlag(const RendererFlag& flag, bool on)
{
    const int bits = int(flag);
    // The frame is swapped only when Transposed actually changes. Example: an 800 x 600 frame
    // becomes 600 x 800.
    if ((bits & Transposed) && testFlag(Transposed) != on) {
        // The layout works in the rotated frame: what was the width is now the height.
        m_widgetRect = QRectF(0, 0, m_widgetRect.height(), m_widgetRect.width());
        m_horizontalAxis->setFlag(VexilAbstractAxis::Transposed, on);
        m_verticalAxis->setFlag(VexilAbstractAxis::Transposed, on);
    }
    if (on)
        m_flags |= bits;
    else
        m_flags &= ~bits;
    // Padding and symmetry change the data rect itself, so it is recomputed and refitted.
    if (bits & (PadYRange | SymmetricYRange)) {
        calculateRanges();
        fitDataToScreen();
    }
    relayoutAtStoredSize();
}

bool VexilDataSeriesRenderer::isTransposed() const
{
    return testFlag(Transposed);
}

bool VexilDataSeriesRenderer::isAutoFitData() const
{
    return testFlag(AutoFitData);
}

bool VexilDataSeriesRenderer::isSymmetricYRange() const
{
    return testFlag(SymmetricYRange);
}

VexilAbstractAxis* VexilDataSeriesRenderer::horizontalAxis() const
{
    return m_horizontalAxis;
}

VexilAbstractAxis* VexilDataSeriesRenderer::verticalAxis() const
{
    return m_verticalAxis;
}

void VexilDataSeriesRenderer::setVerticalAxis(VexilAbstractAxis* axis)
{
    if (!axis || axis == m_verticalAxis)
        return;
    // Every connection from the old axis to this renderer goes before it is deleted later.
    disconnect(m_verticalAxis, nullptr, this, nullptr);
    m_verticalAxis->deleteLater();
    m_verticalAxis = axis;
    axis->setParent(this);
    axis->setFlag(VexilAbstractAxis::Transposed, isTransposed());
    attachVerticalAxis(axis);
    updateLayout();
}

void VexilDataSeriesRenderer::attachVerticalAxis(VexilAbstractAxis* axis)
{
    axis->setDataFormatter(m_yFormatter);
    axis->setLabelingAlgorithm(new VexilAxisLooseLabelingAlgorithm(axis));
    axis->setOuterMargin(m_leftMargin);
    connect(axis, &VexilAbstractAxis::axisLabelsSizeChanged, this,
            &VexilDataSeriesRenderer::updateLayout);
    connect(axis, &VexilAbstractItem::drawingUpdateRequested, this,
            &VexilDataSeriesRenderer::updateLayout);
}

QList<VexilDataSeries*> VexilDataSeriesRenderer::dataSeries() const
{
    return m_series;
}

QRectF VexilDataSeriesRenderer::dataRect() const
{
    return m_dataRect;
}

QRectF VexilDataSeriesRenderer::plotRect() const
{
    return m_plotRect;
}

QTransform VexilDataSeriesRenderer::dataTransform() const
{
    return m_dataTransform;
}

void VexilDataSeriesRenderer::setDataTransform(const QTransform& transform)
{
    m_dataTransform = transform;
    emit dataTransformUpdated();
}

bool VexilDataSeriesRenderer::isAtFittedScaleX() const
{
    // Exact equality: any zoom away from the fitted scale makes this false.
    return m_dataTransform.m11() == m_fittedScaleX;
}

bool VexilDataSeriesRenderer::isAtFittedScaleY() const
{
    // m22 is negative because of the y flip, so its magnitude is compared.
    return std::abs(m_dataTransform.m22()) == m_fittedScaleY;
}

void VexilDataSeriesRenderer::addDataSeries(VexilDataSeries* series)
{
    if (!series)
        return;
    // The renderer does not parent the series, but clearDataSeries deletes every listed one.
    m_series.append(series);
    emit hasDataItems(true);
    connect(series, &VexilAbstractItem::drawingUpdateRequested, this,
            &VexilAbstractRenderer::repaintNeeded);
    // New points only recompute the data rect; style and visibility changes only repaint.
    connect(series, &VexilDataSeries::pointsAdded, this, &VexilDataSeriesRenderer::calculateRanges);
    // A single point still gets a data rect around it, so it is fitted like any other series.
    if (series->pointCount() > 0) {
        calculateRanges();
        if (!m_followMode)
            fitDataToScreen();
        relayoutAtStoredSize();
        reset();
        emit repaintNeeded();
    }
}

void VexilDataSeriesRenderer::removeDataSeries(VexilDataSeries* series)
{
    if (!series)
        return;
    // Removes every entry of the series; the series itself is not deleted.
    m_series.removeAll(series);
    disconnect(series, nullptr, this, nullptr);
    calculateRanges();
    relayoutAtStoredSize();
    reset();
    emit repaintNeeded();
}

void VexilDataSeriesRenderer::clearDataSeries()
{
    for (VexilDataSeries* series : qAsConst(m_series)) {
        disconnect(series, nullptr, this, nullptr);
        series->deleteLater();
    }
    m_series.clear();
    m_dataRect = QRectF(0, 0, 0, 0);
    // Reset to identity. The fitted scales remain until the next layout, but hasNavigableDataRect
    // fails on the empty data rect.
    m_dataTransform.reset();
    emit hasDataItems(false);
}

void VexilDataSeriesRenderer::addItem(VexilAbstractItem* item)
{
    if (!item)
        return;
    m_items.append(item);
    connect(item, &VexilAbstractItem::drawingUpdateRequested, this,
            &VexilAbstractRenderer::repaintNeeded);
    // Compares the stored pointer only: the item is half destroyed when this runs.
    connect(item, &QObject::destroyed, this, [this, item]() { m_items.removeAll(item); });
    emit repaintNeeded();
}

void VexilDataSeriesRenderer::clearItems()
{
    // Deleted later: each item's destroyed handler then removes it from an already empty list.
    for (VexilAbstractItem* item : qAsConst(m_items))
        item->deleteLater();
    m_items.clear();
    emit repaintNeeded();
}

void VexilDataSeriesRenderer::setFollowMode(bool on)
{
    VexilAbstractRenderer::setFollowMode(on);
    // Turning follow mode off keeps the current view.
    if (!on)
        return;
    calculateRanges();
    relayoutAtStoredSize();
    reset();
    emit repaintNeeded();
}

QPointF VexilDataSeriesRenderer::mapScreenToData(const QPointF& screenPos) const
{
    // QTransform::inverted returns the identity for a singular matrix; fitDataRect, zoom, pan and
    // the follow shift store only invertible transforms.
    return m_dataTransform.inverted().map(screenPos);
}

QRectF VexilDataSeriesRenderer::mapScreenToData(QRectF screenRect)
{
    // A rect reaching outside the plot area maps to an empty rect.
    if (!m_plotRect.contains(screenRect))
        return QRectF(0, 0, 0, 0);
    return m_dataTransform.inverted().mapRect(screenRect);
}

bool VexilDataSeriesRenderer::isInsidePlotArea(const QPointF& widgetPos) const
{
    // In transposed mode m_widgetRect is the swapped frame, so its height is the device width.
    // Example: an 800 x 600 device has an 800-high layout frame.
    return baseTransform(m_widgetRect.height()).mapRect(m_plotRect).contains(widgetPos);
}

bool VexilDataSeriesRenderer::dataRectContains(const QPointF& dataPos) const
{
    return m_dataRect.contains(dataPos);
}

void VexilDataSeriesRenderer::calculateRanges()
{
    if (m_series.isEmpty()) {
        m_dataRect = QRectF(0, 0, 0, 0);
        return;
    }
    // Kept so AutoFitData in follow mode can tell whether the data grew taller.
    const QRectF previous = m_dataRect;

    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    bool anyExtent = false;
    for (const VexilDataSeries* series : qAsConst(m_series)) {
        // A series without (finite) points keeps its reset extent, which encloses nothing.
        if (!(series->minX() <= series->maxX() && series->minY() <= series->maxY()))
            continue;
        anyExtent = true;
        minX = std::min(minX, series->minX());
        maxX = std::max(maxX, series->maxX());
        minY = std::min(minY, series->minY());
        maxY = std::max(maxY, series->maxY());
    }
    if (!anyExtent) {
        m_dataRect = QRectF(0, 0, 0, 0);
        return;
    }

    if (testFlag(PadYRange)) {
        const bool flat = std::abs(maxY - minY) < 1e-9;
        // Examples: y 2..12 pads by 1 to 1..13; flat y 4 pads by 1 to 3..5; flat y 0 gets the
        // fallback of 10, giving -10..10.
        double padding = flat ? std::abs(0.25 * maxY) : (maxY - minY) / 10.0;
        if (padding == 0.0)
            padding = 10.0;
        maxY += padding;
        minY -= padding;
    }
    if (testFlag(SymmetricYRange)) {
        // Example: -3..8 becomes -8..8.
        const double m = std::max(std::abs(minY), std::abs(maxY));
        minY = -m;
        maxY = m;
    }
    double width = maxX - minX;
    double height = maxY - minY;
    // A zero side is widened upward from the minimum: a single point at x = 5 gives x 5..15.
    if (width == 0.0)
        width = 10.0;
    if (height == 0.0)
        height = 10.0;
    m_dataRect = QRectF(minX, minY, width, height);

    if (m_followMode) {
        // Refits only when the new data rect is taller than the previous one.
        if (testFlag(AutoFitData) && m_dataRect.height() > previous.height())
            fitDataToScreen();
        // Keep the zoom and bring the right edge of the view onto the newest data.
        const QRectF window = visibleWindow(m_dataTransform);
        QTransform shifted = m_dataTransform;
        // translate works in data units. Example: window right 100, data right 120 gives
        // translate(-20), so x = 120 lands where 100 was.
        shifted.translate(window.right() - m_dataRect.right(), 0);
        if (isUsableTransform(shifted))
            m_dataTransform = shifted;
    }
    // The view rect overrides the data rect after the follow shift has used the merged extent.
    if (testFlag(UseDataViewRect))
        m_dataRect = m_dataViewRect;
}

void VexilDataSeriesRenderer::setupRenderingLayout(double width, double height)
{
    // Taken from the old transform and plot rect, before m_plotRect is replaced below.
    const QRectF window = visibleWindow(m_dataTransform);
    const bool transposed = testFlag(Transposed);
    const double titleBand = testFlag(DrawTitle) ? m_title.height() : 0.0;

    double labelsExtentV = 0.0;
    double titleV = 0.0;
    double tickV = 0.0;
    if (testFlag(DrawVerticalAxis)) {
        // Transposed, each axis's labels run along the other dimension.
        labelsExtentV = transposed ? m_verticalAxis->labelsHeight()
                                   : m_verticalAxis->maxLabelWidth(window.y(), window.bottom());
        titleV = m_verticalAxis->titleHeight();
        if (m_verticalAxis->testFlag(VexilAbstractAxis::ShowTicks))
            tickV = m_verticalAxis->tickLength();
    }
    double labelsExtentH = 0.0;
    double tickH = 0.0;
    double usableHeight = height;
    if (testFlag(DrawHorizontalAxis)) {
        labelsExtentH = transposed ? m_horizontalAxis->maxLabelWidth(window.x(), window.right())
                                   : m_horizontalAxis->labelsHeight();
        const double titleH = m_horizontalAxis->titleHeight();
        if (m_horizontalAxis->testFlag(VexilAbstractAxis::ShowTicks))
            tickH = m_horizontalAxis->tickLength();
        usableHeight = titleH > 0.0 ? height - (titleH + m_bottomMargin) : height - titleH;
    }

    // A non-zero reference padding from another renderer lines the plot areas up; 0 means compute
    // this renderer's own.
    double left = m_referenceLeftPadding;
    if (left == 0.0) {
        // Example: labels 40, title 12, margin 10, tick 5 gives 67, plus a second margin for the
        // title: 77.
        left = labelsExtentV + titleV + m_leftMargin + tickV;
        if (titleV > 0.0)
            left += m_leftMargin;
    }
    m_widgetRect = QRectF(0, 0, width, height);
    // The title band is counted twice. Example: title 14 and margin 10 give a top of 38.
    const double top = 2.0 * titleBand + m_topMargin;
    // Each side of the plot rect keeps at least 5 pixels.
    m_plotRect = QRectF(left, top, std::max(5.0, width - m_rightMargin - left),
                        std::max(5.0, usableHeight - m_bottomMargin - labelsExtentH - tickH - top));

    // What was visible stays visible in the new plot rect (nothing to keep at the first layout).
    fitDataRect(window);

    if (isFiniteRect(m_dataRect) && m_dataRect.width() > 0.0 && m_dataRect.height() > 0.0) {
        // Pixels per data unit that show the whole data rect; zoom capping and pan compare against
        // them.
        m_fittedScaleX = m_plotRect.width() / m_dataRect.width();
        m_fittedScaleY = m_plotRect.height() / m_dataRect.height();
    } else {
        // Without a data rect there is no outermost zoom; zoom and pan stand still.
        m_fittedScaleX = 0.0;
        m_fittedScaleY = 0.0;
    }
    // Announces this renderer's left edge so others can align to it.
    emit referenceLeftPaddingUpdated(m_plotRect.x());
    emit repaintNeeded();
}

void VexilDataSeriesRenderer::updateLayout()
{
    relayoutAtStoredSize();
    emit repaintNeeded();
}

void VexilDataSeriesRenderer::relayoutAtStoredSize()
{
    // m_widgetRect holds the last layout size in the layout frame; before the first layout it is 0
    // x 0.
    setupRenderingLayout(m_widgetRect.width(), m_widgetRect.height());
}

void VexilDataSeriesRenderer::onReferenceLeftPaddingUpdated(double left)
{
    m_referenceLeftPadding = left;
}

void VexilDataSeriesRenderer::fitDataRect(QRectF dataRect)
{
    // A zero or non-finite rect is rejected; a negative height is taken by magnitude.
    if (dataRect.width() == 0.0 || dataRect.height() == 0.0 || !isFiniteRect(dataRect))
        return;
    QTransform fitted;
    // Example: plot rect (50, 20, 400, 300) and data (0, 0, 100, 10) give scales 4 and 30. Data
    // (0, 10) maps to (50, 20) and (100, 0) to (450, 320).
    fitted.translate(m_plotRect.x(), m_plotRect.y());
    fitted.scale(m_plotRect.width() / dataRect.width(),
                 m_plotRect.height() / std::abs(dataRect.height()));
    fitted.translate(-dataRect.x(), dataRect.y() + dataRect.height());
    fitted.scale(1, -1);
    // A rect far beyond double's resolution, or no plot area yet, gives no usable view.
    if (!isUsableTransform(fitted))
        return;
    m_dataTransform = fitted;
    emit repaintNeeded();
}

void VexilDataSeriesRenderer::fitDataToScreen()
{
    fitDataRect(m_dataRect);
}

void VexilDataSeriesRenderer::fitScreenRect(QRectF screenRect)
{
    // Only a rect wholly inside the plot area is fitted.
    if (m_plotRect.contains(screenRect))
        fitDataRect(m_dataTransform.inverted().mapRect(screenRect));
}

void VexilDataSeriesRenderer::setDataViewRect(QRectF dataViewRect)
{
    m_dataViewRect = dataViewRect;
    if (testFlag(UseDataViewRect))
        m_dataRect = dataViewRect;
    // Fitted whether or not UseDataViewRect is set.
    fitDataRect(dataViewRect);
}

void VexilDataSeriesRenderer::reset()
{
    if (testFlag(AutoFitData)) {
        fitDataToScreen();
        return;
    }
    // A stored non-empty view rect wins over the whole data rect.
    if (m_dataViewRect.width() > 0.0 && m_dataViewRect.height() > 0.0)
        fitDataRect(m_dataViewRect);
    else
        fitDataToScreen();
    // Follow mode re-aligns the right edge with the newest data.
    if (m_followMode)
        calculateRanges();
}

void VexilDataSeriesRenderer::zoom(double zoomX, double zoomY, QPointF screenPoint, bool cappingOn)
{
    if (!hasNavigableDataRect())
        return;
    // The anchor is taken in data units before scaling.
    const QPointF anchor = mapScreenToData(screenPoint);
    if (cappingOn && !m_followMode) {
        // Never further out than the whole data rect.
        if (std::abs(m_dataTransform.m11() * zoomX) < std::abs(m_fittedScaleX))
            zoomX = m_fittedScaleX / m_dataTransform.m11();
        if (std::abs(m_dataTransform.m22() * zoomY) < std::abs(m_fittedScaleY))
            zoomY = -m_fittedScaleY / m_dataTransform.m22();
    }
    QTransform zoomed = m_dataTransform;
    zoomed.scale(zoomX, zoomY);
    // Put the data point that was under the cursor back under it.
    const QPointF moved = zoomed.map(anchor);
    // The pixel offset is divided by the scale because translate works in data units.
    zoomed.translate(-(moved.x() - screenPoint.x()) / zoomed.m11(),
                     -(moved.y() - screenPoint.y()) / zoomed.m22());
    // Follow mode skips capping so the view may run past the data.
    if (!m_followMode)
        capView(zoomed);
    if (!isUsableTransform(zoomed))
        return;
    const QRectF window = visibleWindow(zoomed);
    // Only zooming in is refused for narrowness; zooming out is always taken.
    if ((zoomX > 1.0 && isTooNarrowToLabel(window.left(), window.right(), m_dataRect.width()))
        || (zoomY > 1.0 && isTooNarrowToLabel(window.top(), window.bottom(), m_dataRect.height())))
        return;
    m_dataTransform = zoomed;
    emit repaintNeeded();
}

void VexilDataSeriesRenderer::pan(double dx, double dy)
{
    if (!hasNavigableDataRect())
        return;
    // At the outermost zoom an axis does not pan.
    const double stepX = m_dataTransform.m11() == m_fittedScaleX ? 0.0 : dx / m_dataTransform.m11();
    const double stepY =
        std::abs(m_dataTransform.m22()) == m_fittedScaleY ? 0.0 : dy / m_dataTransform.m22();
    QTransform panned = m_dataTransform;
    // Dividing dy by the negative m22 makes a downward drag move the content down.
    panned.translate(stepX, stepY);
    if (!m_followMode)
        capView(panned);
    if (!isUsableTransform(panned))
        return;
    m_dataTransform = panned;
    emit repaintNeeded();
}

void VexilDataSeriesRenderer::capView(QTransform& transform) const
{
    const QRectF view = visibleWindow(transform);
    const QRectF data = m_dataRect;
    if (data.contains(view))
        return;
    // Example: view 5..50 within data 10..100 gives translate(-5), so the view becomes 10..55.
    if (view.x() < data.x())
        transform.translate(view.x() - data.x(), 0);
    if (view.right() > data.right())
        transform.translate(view.right() - data.right(), 0);
    // Y is held inside the data rect only with CapY.
    if (testFlag(CapY)) {
        if (view.y() < data.y())
            transform.translate(0, view.y() - data.y());
        if (view.bottom() > data.bottom())
            transform.translate(0, view.bottom() - data.bottom());
    }
}

bool VexilDataSeriesRenderer::isTooNarrowToLabel(double lo, double hi, double dataSide)
{
    // The axis puts about ten ticks across its window and labels them with the decimals of
    // their step. A zoom step in is refused when the window would be narrower than either
    // - 4096 doubles at its distance from zero: neighbouring ticks then still lie some 400
    //   doubles apart, so each rounds to its own, ordered label and maps onto the screen well
    //   within a pixel, however far from zero the data lie;
    // - a billionth of the data's side: near zero the labels would otherwise gain decimals
    //   without end.
    constexpr double minDoublesAcross = 4096.0;
    constexpr double minFractionOfDataSide = 1e-9;
    const double reach = std::max(std::abs(lo), std::abs(hi));
    const double resolution = std::nextafter(reach, std::numeric_limits<double>::infinity()) - reach;
    const double width = hi - lo;
    // Example: reach 1e6 has resolution 2^-33, giving a minimum width of about 4.8e-7. With a data
    // side of 1000, the 1e-6 bound is larger and decides.
    return width < minDoublesAcross * resolution || width < minFractionOfDataSide * std::abs(dataSide);
}

bool VexilDataSeriesRenderer::hasNavigableDataRect() const
{
    // Fails until a layout has run with a non-empty data rect, since only then are the fitted
    // scales positive.
    return isFiniteRect(m_dataRect) && m_dataRect.width() > 0.0 && m_dataRect.height() > 0.0
        && std::isfinite(m_fittedScaleX) && m_fittedScaleX > 0.0
        && std::isfinite(m_fittedScaleY) && m_fittedScaleY > 0.0;
}

QRectF VexilDataSeriesRenderer::visibleWindow(const QTransform& transform) const
{
    return transform.inverted().mapRect(m_plotRect);
}

QTransform VexilDataSeriesRenderer::baseTransform(double deviceWidth) const
{
    QTransform base;
    if (testFlag(Transposed)) {
        // Layout point (u, v) lands on device point (deviceWidth - v, u).
        base.translate(deviceWidth, 0);
        base.rotate(90);
    }
    return base;
}

bool VexilDataSeriesRenderer::testFlag(int flag) const
{
    // Every bit of flag must be set, so testFlag(0) is true.
    return (m_flags & flag) == flag;
}
