#pragma once

// project
#include "vexilabstractaxis.h"
#include "vexilabstractdataformatter.h"
#include "vexilabstractitem.h"
#include "vexilabstractrenderer.h"
#include "vexildataseries.h"

// Qt
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QTransform>

// The renderer of x/y data series: keeps the series, computes the data rect around them,
// lays out the plot area between margins, title and axes, and maps data onto it through the
// data transform (a scale and a translation, y flipped) that fitting, zoom and pan change.
class VexilDataSeriesRenderer : public VexilAbstractRenderer
{
    Q_OBJECT

public:
    enum RendererFlag : int {
        DrawHorizontalAxis = 0x1,
        DrawVerticalAxis = 0x2,
        DrawTitle = 0x4,
        Antialiasing = 0x8,
        Transposed = 0x10,      // drawn rotated by 90 degrees; the layout works in the rotated frame
        AutoFitData = 0x20,     // reset always fits the whole data rect
        DrawItems = 0x40,
        UseDataViewRect = 0x80, // the data view rect replaces the computed data rect
        PadYRange = 0x100,
        SymmetricYRange = 0x200,
        CapY = 0x400            // capping keeps the view inside the data rect vertically too
    };

    explicit VexilDataSeriesRenderer(QObject* parent = nullptr);
    // Frees only the lists: series and items are released by clearDataSeries and clearItems.
    ~VexilDataSeriesRenderer() override;

    // Sets or clears one or several bits, then relayouts.
    void setFlag(const RendererFlag& flag, bool on);
    [[nodiscard]] bool isTransposed() const override;
    [[nodiscard]] bool isAutoFitData() const;
    [[nodiscard]] bool isSymmetricYRange() const;

    [[nodiscard]] VexilAbstractAxis* horizontalAxis() const;
    [[nodiscard]] VexilAbstractAxis* verticalAxis() const;
    // Takes the axis as a child; the old one is released with deferred deletion.
    void setVerticalAxis(VexilAbstractAxis* axis);

    [[nodiscard]] QList<VexilDataSeries*> dataSeries() const;
    [[nodiscard]] QRectF dataRect() const;
    [[nodiscard]] QRectF plotRect() const override;

    [[nodiscard]] QTransform dataTransform() const;
    void setDataTransform(const QTransform& transform);
    // Whether the view is zoomed out to the whole data rect on that axis.
    [[nodiscard]] bool isAtFittedScaleX() const;
    [[nodiscard]] bool isAtFittedScaleY() const;

    // The renderer keeps the series until clearDataSeries releases them; removeDataSeries
    // hands a series back to the caller.
    void addDataSeries(VexilDataSeries* series);
    void removeDataSeries(VexilDataSeries* series);
    void clearDataSeries();

    void addItem(VexilAbstractItem* item);
    void clearItems();

    void setFollowMode(bool on) override;

    [[nodiscard]] QPointF mapScreenToData(const QPointF& screenPos) const override;
    [[nodiscard]] bool isInsidePlotArea(const QPointF& widgetPos) const override;
    [[nodiscard]] bool dataRectContains(const QPointF& dataPos) const override;
    void updateValuesUnderMouse(const QPointF& screenPos) override;

public slots:
    void renderOn(QPaintDevice* device, QPainter* painter) override;
    void renderOnSelectionBuffer(QPainter* painter) override;
    void updateLayout() override;
    void zoom(double zoomX, double zoomY, QPointF screenPoint, bool cappingOn = true) override;
    void pan(double dx, double dy) override;
    void setupRenderingLayout(double width, double height) override;
    void fitDataRect(QRectF dataRect) override;
    void fitDataToScreen() override;
    void fitScreenRect(QRectF screenRect) override;
    void setDataViewRect(QRectF dataViewRect) override;
    void reset() override;
    QRectF mapScreenToData(QRectF screenRect) override;
    void onReferenceLeftPaddingUpdated(double left) override;
    void addData(QPoint screenPos) override;
    void editData(int itemID, QPoint screenPos) override;
    void deleteData(int itemID) override;

    // Recomputes the data rect from the series' extents; emits nothing and does not relayout.
    void calculateRanges();

private:
    [[nodiscard]] bool testFlag(int flag) const;
    // The plot rect mapped to data through the inverse of transform.
    [[nodiscard]] QRectF visibleWindow(const QTransform& transform) const;
    // Moves the view of transform back inside the data rect, never scaling it.
    void capView(QTransform& transform) const;
    // Whether a zoom step that narrows the window to [lo, hi] goes deeper than doubles and the
    // axis labels can tell ticks apart.
    [[nodiscard]] static bool isTooNarrowToLabel(double lo, double hi, double dataSide);
    // A data rect with a zero or non-finite side has no outermost zoom to navigate against.
    [[nodiscard]] bool hasNavigableDataRect() const;
    // Rotates the layout frame onto a device of the given width when transposed.
    [[nodiscard]] QTransform baseTransform(double deviceWidth) const;
    [[nodiscard]] VexilDataSeries* editableSeries() const;
    void attachVerticalAxis(VexilAbstractAxis* axis);
    void relayoutAtStoredSize();

    QTransform m_dataTransform;
    QRectF m_dataRect = QRectF(0, 0, 0, 0);
    QRectF m_dataViewRect = QRectF(0, 0, 0, 0);
    double m_fittedScaleX = 0.0;
    double m_fittedScaleY = 0.0;
    double m_referenceLeftPadding = 0.0;
    QRectF m_widgetRect = QRectF(0, 0, 0, 0);
    QRectF m_plotRect = QRectF(0, 0, 0, 0);
    int m_flags = DrawHorizontalAxis | DrawVerticalAxis | DrawTitle | CapY;
    QList<VexilDataSeries*> m_series;
    VexilAbstractAxis* m_horizontalAxis = nullptr;
    VexilAbstractAxis* m_verticalAxis = nullptr;
    // An axis deletes a formatter it is given another one for; the pointers must notice.
    QPointer<VexilAbstractDataFormatter> m_xFormatter;
    QPointer<VexilAbstractDataFormatter> m_yFormatter;
    QList<VexilAbstractItem*> m_items;
};

constexpr VexilDataSeriesRenderer::RendererFlag operator|(VexilDataSeriesRenderer::RendererFlag a,
                                                          VexilDataSeriesRenderer::RendererFlag b)
{
    return VexilDataSeriesRenderer::RendererFlag(int(a) | int(b));
}
