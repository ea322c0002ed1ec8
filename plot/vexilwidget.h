#pragma once

// project
#include "vexilmousetracker.h"
#include "vexilrubberband.h"
#include "vexilselectionrectangle.h"

// Qt
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class VexilAbstractRenderer;

// Shows one renderer and turns mouse and wheel input into its navigation and
// point-editing operations; draws the rubber band, the mouse tracker and the
// selection rectangle over the plot. Results go out as signals in data units.
class VexilWidget : public QWidget
{
    Q_OBJECT

public:
    enum InteractionFlag : int {
        ZoomX = 0x1,
        ZoomY = 0x2,
        RubberBandZoom = 0x4,
        RubberBandSelection = 0x8,
        ZoomCapping = 0x10,
        PanX = 0x20,
        PanY = 0x40,
        CursorSignals = 0x80,
        ValueTracking = 0x100,
        PointEditing = 0x200,
        RectangleSelection = 0x400
    };

    explicit VexilWidget(QWidget* parent = nullptr);
    // The renderer is not deleted here: its owner keeps it.
    ~VexilWidget() override;

    // Sets or clears one or several bits and switches the tools they govern.
    void setFlag(const InteractionFlag& flag, bool on);

    // Deletes a renderer that is replaced by another; setting the current one again does nothing.
    void setRenderer(VexilAbstractRenderer* renderer);
    [[nodiscard]] VexilAbstractRenderer* renderer() const;

    [[nodiscard]] VexilMouseTracker* mouseTracker();
    [[nodiscard]] VexilRubberBand* rubberBand();

    // Id of the editable-series point painted at a widget position, -1 for none.
    [[nodiscard]] int pointIdAt(const QPoint& pos) const;

public slots:
    void onDataUnderMouseChanged();

signals:
    void rubberBandSelectionReady(QRectF dataRect);
    void selectionRectangleReady(QRectF dataRect);
    void twoClickSelectionReady(QRectF dataRect);
    void mouseCursorMoved(QPointF dataPoint);
    void mouseCursorExited();
    void mouseCursorDoubleClicked(QPointF dataPoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] bool testFlag(int flag) const;
    // A widget position in the renderer's unrotated frame.
    [[nodiscard]] QPointF plotPosition(const QPointF& pos) const;
    [[nodiscard]] bool canPan() const;
    void panTo(const QPoint& pos);
    void moveRubberBandCorner(const QPoint& pos, const QPointF& q);
    void finishRubberBand();
    void updateSelectionRectangle(const QPointF& q);
    // The selection rectangle in data units, normalised; all zero outside the plot rect.
    [[nodiscard]] QRectF selectionInData(const QRectF& rect) const;

    VexilAbstractRenderer* m_renderer = nullptr;
    VexilRubberBand m_rubberBand;
    VexilMouseTracker m_mouseTracker;
    VexilSelectionRectangle m_selectionRectangle;
    int m_flags = ZoomX | ZoomY | RubberBandZoom | ZoomCapping | PanX | PanY | CursorSignals;
    bool m_panning = true;
    double m_lastPanX = 0.0;
    double m_lastPanY = 0.0;
    bool m_cursorOutside = true;
    QImage m_selectionBuffer;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_pressedPointId = -1;
};

constexpr VexilWidget::InteractionFlag operator|(VexilWidget::InteractionFlag a,
                                                 VexilWidget::InteractionFlag b)
{
    return VexilWidget::InteractionFlag(int(a) | int(b));
}
