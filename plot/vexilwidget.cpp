/*
 * Connects one renderer to Qt input and painting: mouse and wheel events become pan, zoom,
 * rubber-band, point-editing and selection calls on the renderer, and each paint lets the renderer
 * draw before the overlay tools are drawn on top. When the renderer is transposed, plotPosition
 * turns widget positions into its unrotated frame, (x, y) to (y, width - x), and a resize swaps
 * width and height. A press records its position and, while PointEditing is on, the point under
 * it; later moves and the release work from those fields. pointIdAt reads the selection buffer
 * that each resize sizes and each paint with PointEditing redraws.
 */
#include "vexilwidget.h"

// project
#include "vexilabstractrenderer.h"

// Qt
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWheelEvent>

// std
#include <cstdlib>

namespace {

// One wheel step forward multiplies the zoom by 1.12 and one step back by 1/1.12 (about 0.893), so
// a step each way returns to the same scale.
constexpr double kWheelZoomFactor = 1.12;

// qRound rounds to the nearest integer, so (10.6, 3.4) becomes (11, 3); points are added and moved
// only at whole renderer-frame positions.
QPoint roundedPoint(const QPointF& p)
{
    return QPoint(qRound(p.x()), qRound(p.y()));
}

} // namespace

VexilWidget::VexilWidget(QWidget* parent)
    : QWidget(parent)
{
    // Move events must arrive with no button held, for value tracking, cursor signals and the
    // hover cursor of point editing.
    setAttribute(Qt::WA_MouseTracking, true);
    // The tools paint only inside paintEvent, so their drawRequest must schedule a widget update.
    connect(&m_rubberBand, &VexilWidgetAbstractItem::drawRequest, this,
            QOverload<>::of(&QWidget::update));
    connect(&m_mouseTracker, &VexilWidgetAbstractItem::drawRequest, this,
            QOverload<>::of(&QWidget::update));
}

VexilWidget::~VexilWidget() = default;

// flag may hold several bits joined with operator|; each bit's side effect below runs for both on
// and off.
void VexilWidget::setFlag(const InteractionFlag& flag, bool on)
{
    if (on)
        m_flags |= flag;
    else
        m_flags &= ~flag;

    if (flag & ValueTracking)
        m_mouseTracker.setEnabled(on);
    // Turning PointEditing either on or off points the renderer's editable series at index 0; this
    // is skipped while there is no renderer.
    if ((flag & PointEditing) && m_renderer)
        m_renderer->setEditableSeriesIndex(0);
    if (flag & RectangleSelection)
        m_selectionRectangle.setEnabled(on);
    update();
}

void VexilWidget::setRenderer(VexilAbstractRenderer* renderer)
{
    // Deleting the renderer that is being set again would leave a dangling pointer.
    if (renderer == m_renderer)
        return;

    // The old renderer's signals no longer drive this widget or its tools once it is replaced.
    if (m_renderer) {
        disconnect(m_renderer, &VexilAbstractRenderer::repaintNeeded, this,
                   QOverload<>::of(&QWidget::update));
        disconnect(m_renderer, &VexilAbstractRenderer::valuesUnderMouseUpdated, &m_mouseTracker,
                   &VexilMouseTracker::updateLegendText);
        disconnect(m_renderer, &VexilAbstractRenderer::hasDataItems, &m_mouseTracker,
                   &VexilWidgetAbstractItem::setEnabled);
        disconnect(m_renderer, &VexilAbstractRenderer::hasDataItems, &m_rubberBand,
                   &VexilWidgetAbstractItem::setEnabled);
        delete m_renderer;
    }

    m_renderer = renderer;
    if (!m_renderer)
        return;
    // repaintNeeded repaints the widget, valuesUnderMouseUpdated feeds the tracker's legend, and
    // hasDataItems switches the tracker and rubber band on or off; until the new renderer emits
    // hasDataItems, the tools keep their old enabled state.
    connect(m_renderer, &VexilAbstractRenderer::repaintNeeded, this,
            QOverload<>::of(&QWidget::update));
    connect(m_renderer, &VexilAbstractRenderer::valuesUnderMouseUpdated, &m_mouseTracker,
            &VexilMouseTracker::updateLegendText);
    connect(m_renderer, &VexilAbstractRenderer::hasDataItems, &m_mouseTracker,
            &VexilWidgetAbstractItem::setEnabled);
    connect(m_renderer, &VexilAbstractRenderer::hasDataItems, &m_rubberBand,
            &VexilWidgetAbstractItem::setEnabled);
}

VexilAbstractRenderer* VexilWidget::renderer() const
{
    return m_renderer;
}

VexilMouseTracker* VexilWidget::mouseTracker()
{
    return &m_mouseTracker;
}

VexilRubberBand* VexilWidget::rubberBand()
{
    return &m_rubberBand;
}

int VexilWidget::pointIdAt(const QPoint& pos) const
{
    // Outside the buffer QImage::pixel answers with a made-up value, which
    // would name an arbitrary point; a release off the widget must find none.
    if (m_selectionBuffer.isNull() || !m_selectionBuffer.valid(pos))
        return -1;
    // Each painted point fills its pixels with its id in the low 24 bits, and the paint clears the
    // buffer to 0 first, so a zero pixel means no point; a pixel of 0xFF00002A gives id 42.
    const QRgb pixel = m_selectionBuffer.pixel(pos);
    if (pixel == 0)
        return -1;
    return int(pixel & 0xFFFFFFu);
}

void VexilWidget::onDataUnderMouseChanged()
{
    if (!m_renderer)
        return;
    // The slot carries no event, so the position comes from the global cursor mapped into the
    // widget.
    const QPoint pos = mapFromGlobal(QCursor::pos());
    m_renderer->updateValuesUnderMouse(plotPosition(pos));
}

void VexilWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->pos();
    // The press position is stored before the renderer check, because the release compares against
    // it to tell a click from a drag.
    m_pressX = pos.x();
    m_pressY = pos.y();
    if (!m_renderer)
        return;

    // The point under the press is kept, so a left drag goes on moving it after the cursor leaves
    // its pixels.
    if (testFlag(PointEditing))
        m_pressedPointId = pointIdAt(pos);
    // A press in the margin starts neither panning nor a band, though the point id above is still
    // taken.
    if (!m_renderer->isInsidePlotArea(pos))
        return;

    // Left or middle starts panning from this position as the baseline for panTo; when left and
    // right are both held, panning wins and no band starts.
    if (event->buttons() & (Qt::LeftButton | Qt::MiddleButton)) {
        m_panning = true;
        m_lastPanX = pos.x();
        m_lastPanY = pos.y();
        event->accept();
        return;
    }
    if ((event->buttons() & Qt::RightButton) && testFlag(RubberBandZoom)) {
        // The band spans the press point and the current point in the renderer's
        // frame; the move handler sets the opposite corner.
        m_rubberBand.reset();
        // Transposed, the press sets the band's bottom-right in the renderer frame; with width
        // 200, a press at (50, 30) stores (30, 150). Otherwise the press sets the top-left in
        // widget coordinates.
        if (m_renderer->isTransposed()) {
            const QPointF q = plotPosition(pos);
            m_rubberBand.setBottomRight(q.x(), q.y());
        } else {
            m_rubberBand.setTopLeft(pos.x(), pos.y());
        }
    }
}

void VexilWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared first, so a point drag ends on any release, even with no renderer.
    m_pressedPointId = -1;
    if (!m_renderer) {
        event->ignore();
        return;
    }
    const QPoint pos = event->pos();
    const QPointF q = plotPosition(pos);
    const Qt::MouseButton button = event->button();

    // A left release on empty space at exactly the press pixel adds a point at the rounded
    // renderer-frame position; moving one pixel in between adds nothing. A right release over a
    // point deletes it.
    if (testFlag(PointEditing)) {
        const int id = pointIdAt(pos);
        if (id == -1) {
            if (button == Qt::LeftButton && pos == QPoint(m_pressX, m_pressY)) {
                m_renderer->addData(roundedPoint(q));
                update();
            }
        } else if (button == Qt::RightButton) {
            m_renderer->deleteData(id);
            update();
        }
    }

    // Outside the plot area panning stops and a right release still finishes the band, so a band
    // dragged into the margin still zooms or selects.
    if (!m_renderer->isInsidePlotArea(pos)) {
        m_panning = false;
        if (button == Qt::RightButton && testFlag(RubberBandZoom))
            finishRubberBand();
    } else if (button == Qt::MiddleButton) {
        m_panning = false;
    } else if (button == Qt::RightButton && testFlag(RubberBandZoom)) {
        finishRubberBand();
    }

    if (testFlag(RectangleSelection)) {
        // On a release Qt leaves the released button out of buttons(), so this runs only when left
        // is still held while another button comes up.
        if (event->buttons() & Qt::LeftButton)
            updateSelectionRectangle(q);
        const QRectF r = selectionInData(m_selectionRectangle.rect());
        // A click without a drag gives a zero rectangle and no signal; a drag along one axis still
        // emits, since one nonzero side is enough.
        if (r.width() != 0.0 || r.height() != 0.0)
            emit selectionRectangleReady(r);
        m_selectionRectangle.clear();
        update();
    }
    event->accept();
}

void VexilWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is deliberately not handled as a press.
    if (!m_renderer)
        return;
    const QPoint pos = event->pos();
    // The position goes to the renderer frame first, then to data units.
    if (m_renderer->isInsidePlotArea(pos) && testFlag(CursorSignals))
        emit mouseCursorDoubleClicked(m_renderer->mapScreenToData(plotPosition(pos)));
}

void VexilWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_renderer)
        return;
    const QPoint pos = event->pos();
    const QPointF q = plotPosition(pos);
    const Qt::MouseButtons buttons = event->buttons();

    // In the margin the tracker is hidden and every drag action (pan, band, point move, selection)
    // pauses until the cursor is back over the plot.
    if (!m_renderer->isInsidePlotArea(pos)) {
        m_cursorOutside = true;
        m_mouseTracker.clear();
        return;
    }
    m_cursorOutside = false;

    // q is already in the renderer frame, as mapScreenToData and updateValuesUnderMouse take it.
    if (testFlag(CursorSignals))
        emit mouseCursorMoved(m_renderer->mapScreenToData(q));
    if (testFlag(ValueTracking))
        m_renderer->updateValuesUnderMouse(q);

    // While editing points, this branch handles the hover cursor, point dragging, middle panning
    // and the right-button band, then returns, so left-button panning and the selection rectangle
    // never run.
    if (testFlag(PointEditing)) {
        if (!(buttons & Qt::LeftButton)) {
            setCursor(pointIdAt(pos) == -1 ? Qt::CrossCursor : Qt::SizeAllCursor);
        } else if (m_pressedPointId != -1) {
            setCursor(Qt::SizeAllCursor);
            m_renderer->editData(m_pressedPointId, roundedPoint(q));
            update();
        }
        if (buttons & Qt::MiddleButton) {
            if (canPan())
                panTo(pos);
        } else if ((buttons & Qt::RightButton) && testFlag(RubberBandZoom)) {
            moveRubberBandCorner(pos, q);
        }
        return;
    }

    // Resets the cross or size-all cursor left behind by point editing.
    setCursor(Qt::ArrowCursor);
    // With RectangleSelection on, the left button draws the selection rectangle instead of
    // panning; canPan also needs ZoomX or ZoomY set.
    if (!testFlag(RectangleSelection) && (buttons & Qt::LeftButton)) {
        if (!canPan())
            return;
        panTo(pos);
    } else if (buttons & Qt::MiddleButton) {
        if (canPan())
            panTo(pos);
    } else if ((buttons & Qt::RightButton) && testFlag(RubberBandZoom)) {
        moveRubberBandCorner(pos, q);
    }

    if (testFlag(RectangleSelection) && (buttons & Qt::LeftButton)) {
        updateSelectionRectangle(q);
        update();
    }
}

void VexilWidget::wheelEvent(QWheelEvent* event)
{
    if (!m_renderer) {
        event->ignore();
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    // Kept fractional so the zoom centre follows high-resolution pointer positions.
    const QPointF exact = event->position();
#else
    const QPointF exact = event->posF();
#endif
    if (!m_renderer->isInsidePlotArea(exact.toPoint()))
        return;

    // The dominant direction of the angle delta, as QWheelEvent::delta reports it.
    const QPoint angle = event->angleDelta();
    // Takes the larger of the two deltas: (0, 120) gives 120 and a factor of 1.12, (-240, 30)
    // gives -240 and 1/1.12; a delta of 0 counts as zooming in.
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    const double factor = delta >= 0 ? kWheelZoomFactor : 1.0 / kWheelZoomFactor;
    double zoomX = 1.0;
    double zoomY = 1.0;
    // ZoomX alone gives (f, 1), ZoomY alone (1, f), both (f, f); with neither set the event is
    // left unaccepted.
    if (testFlag(ZoomX)) {
        zoomX = factor;
        zoomY = testFlag(ZoomY) ? factor : 1.0;
    } else if (testFlag(ZoomY)) {
        zoomY = factor;
    } else {
        return;
    }

    QPointF p = exact;
    if (m_renderer->isTransposed())
        p = QPointF(int(exact.y()), width() - int(exact.x()));

    // The renderer zooms about p, in its own frame, and gets the ZoomCapping bit as its last
    // argument.
    m_renderer->zoom(zoomX, zoomY, p, testFlag(ZoomCapping));
    if (testFlag(ValueTracking))
        m_renderer->updateValuesUnderMouse(p);
    if (testFlag(CursorSignals))
        emit mouseCursorMoved(m_renderer->mapScreenToData(p));
    event->accept();
}

void VexilWidget::leaveEvent(QEvent*)
{
    // A fast exit sends no move in the margin first; the tracker must not stay painted.
    m_cursorOutside = true;
    m_mouseTracker.clear();
    // A null point goes out before the exit signal, so listeners showing the cursor value can
    // clear it.
    emit mouseCursorMoved(QPointF());
    emit mouseCursorExited();
}

void VexilWidget::paintEvent(QPaintEvent*)
{
    if (!m_renderer)
        return;

    QPainter painter(this);
    // The renderer gets the disabled state again on each paint, so it follows setEnabled without a
    // separate call.
    m_renderer->setWidgetDisabled(testAttribute(Qt::WA_Disabled) ? 1 : 0);
    m_renderer->renderOn(this, &painter);

    // The renderer leaves the painter in its unrotated frame, where the tools live.
    const QRectF area = m_renderer->plotRect();
    m_rubberBand.draw(&painter, area);
    // The tracker is drawn only while the cursor is over the plot area; the band and selection
    // rectangle are drawn whatever the cursor does.
    if (!m_cursorOutside && testFlag(ValueTracking))
        m_mouseTracker.draw(&painter, area);
    if (testFlag(RectangleSelection))
        m_selectionRectangle.draw(&painter, area);

    // The buffer is null until the first resize, so pointIdAt finds no point before then; after
    // that it is redrawn from zero on each paint while editing.
    if (!m_selectionBuffer.isNull() && testFlag(PointEditing)) {
        m_selectionBuffer.fill(0);
        QPainter bufferPainter(&m_selectionBuffer);
        m_renderer->renderOnSelectionBuffer(&bufferPainter);
    }
}

void VexilWidget::resizeEvent(QResizeEvent*)
{
    if (m_renderer) {
        // A resize only lays out; Qt repaints afterwards anyway.
        const bool wasBlocked = m_renderer->blockSignals(true);
        // The renderer lays out in its unrotated frame, so a transposed renderer gets height as
        // its width.
        if (m_renderer->isTransposed())
            m_renderer->setupRenderingLayout(height(), width());
        else
            m_renderer->setupRenderingLayout(width(), height());
        m_renderer->blockSignals(wasBlocked);
    }
    // A fresh image on each resize holds no defined pixels until the next paint with PointEditing
    // fills it.
    m_selectionBuffer = QImage(width(), height(), QImage::Format_ARGB32);
}

bool VexilWidget::testFlag(int flag) const
{
    // True when any bit of flag is set, so canPan's ZoomX | ZoomY means either one.
    return (m_flags & flag) != 0;
}

QPointF VexilWidget::plotPosition(const QPointF& pos) const
{
    // With width 400, widget (100, 30) becomes (30, 300).
    if (m_renderer && m_renderer->isTransposed())
        return QPointF(pos.y(), width() - pos.x());
    return pos;
}

bool VexilWidget::canPan() const
{
    return m_panning && testFlag(ZoomX | ZoomY);
}

void VexilWidget::panTo(const QPoint& pos)
{
    // A disabled axis moves by 0; the baseline below is still updated so enabling it later causes
    // no jump.
    const double dx = testFlag(PanX) ? pos.x() - m_lastPanX : 0.0;
    const double dy = testFlag(PanY) ? pos.y() - m_lastPanY : 0.0;
    // Transposed, widget x runs against the renderer's y, so dragging right by 10 pans by (0,
    // -10).
    if (m_renderer->isTransposed())
        m_renderer->pan(dy, -dx);
    else
        m_renderer->pan(dx, dy);
    m_lastPanX = pos.x();
    m_lastPanY = pos.y();
}

void VexilWidget::moveRubberBandCorner(const QPoint& pos, const QPointF& q)
{
    // The mirror of the press: transposed moves set the top-left in the renderer frame, unrotated
    // ones the bottom-right in widget coordinates.
    if (m_renderer->isTransposed())
        m_rubberBand.setTopLeft(q.x(), q.y());
    else
        m_rubberBand.setBottomRight(pos.x(), pos.y());
}

void VexilWidget::finishRubberBand()
{
    const QRectF band = m_rubberBand.rect();
    // Selection needs both sides nonzero (their product), unlike the selection rectangle, which
    // needs one; without RubberBandSelection the band is handed to fitScreenRect instead.
    if (testFlag(RubberBandSelection)) {
        const QRectF r = m_renderer->mapScreenToData(band);
        if (r.width() * r.height() != 0.0)
            emit rubberBandSelectionReady(r);
    } else {
        m_renderer->fitScreenRect(band);
    }
    // Cleared after either outcome, so the next right press starts a fresh band.
    m_rubberBand.reset();
}

QRectF VexilWidget::selectionInData(const QRectF& rect) const
{
    // Mapped corner by corner: the renderer's rectangle mapping refuses a
    // rectangle with a zero side, and a drag along a straight line still counts.
    const QRectF plot = m_renderer->plotRect();
    // If either corner leaves the plot rect, the zero rectangle keeps the release from emitting
    // anything.
    if (!plot.contains(rect.topLeft()) || !plot.contains(rect.bottomRight()))
        return QRectF(0.0, 0.0, 0.0, 0.0);
    return QRectF(m_renderer->mapScreenToData(rect.topLeft()),
                  m_renderer->mapScreenToData(rect.bottomRight()))
        .normalized();
}

void VexilWidget::updateSelectionRectangle(const QPointF& q)
{
    // Both corners in the renderer's frame, also when it is transposed.
    const QPointF press = plotPosition(QPointF(m_pressX, m_pressY));
    // The width and height are negative for a drag up or left; selectionInData normalises the
    // result.
    m_selectionRectangle.setRect(QRectF(press, QSizeF(q.x() - press.x(), q.y() - press.y())));
}
