#pragma once

// project
#include "vexilabstractitem.h"
#include "vexiltitle.h"

// Qt
#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

class QPaintDevice;
class QPainter;

// The interface a plot widget drives: layout, navigation, drawing, values under the mouse and
// point editing, plus the state every renderer shares (margins, colours, title, follow mode).
//
// Screen positions are layout positions (the unrotated frame: x right, y down), except for
// isInsidePlotArea, which takes a widget position. Data coordinates have y pointing up.
class VexilAbstractRenderer : public QObject
{
    Q_OBJECT

public:
    explicit VexilAbstractRenderer(QObject* parent = nullptr);
    ~VexilAbstractRenderer() override;

    // Renames the title (which relayouts through the title's signal) and asks for a repaint.
    virtual void setTitle(const QString& text);
    [[nodiscard]] virtual bool isInsidePlotArea(const QPointF& widgetPos) const = 0;
    [[nodiscard]] virtual bool dataRectContains(const QPointF& dataPos) const = 0;
    [[nodiscard]] virtual bool isTransposed() const = 0;
    // Emits valuesUnderMouseUpdated for a layout position.
    virtual void updateValuesUnderMouse(const QPointF& screenPos) = 0;
    [[nodiscard]] virtual QRectF plotRect() const = 0;
    [[nodiscard]] virtual QPointF mapScreenToData(const QPointF& screenPos) const = 0;
    // Follow mode keeps the newest data at the right edge of the view.
    virtual void setFollowMode(bool on);
    [[nodiscard]] bool followMode() const;

    [[nodiscard]] VexilTitle* title();

    // 1 while the widget painting this renderer is disabled; series then draw disabled.
    void setWidgetDisabled(const int& value);
    [[nodiscard]] int widgetDisabled() const;

    // Position in the series list of the series whose points the mouse edits; -1 for none.
    void setEditableSeriesIndex(int index);
    [[nodiscard]] int editableSeriesIndex() const;

    // Colours are read at the next paint; setting them emits nothing.
    void setBackgroundColor(const QColor& color);
    [[nodiscard]] QColor backgroundColor() const;
    void setForegroundColor(const QColor& color);
    [[nodiscard]] QColor foregroundColor() const;
    void setPlotAreaColor(const QColor& color);
    [[nodiscard]] QColor plotAreaColor() const;
    void setFrameColor(const QColor& color);
    [[nodiscard]] QColor frameColor() const;

signals:
    void repaintNeeded();
    void relayDataRect(QRectF datarect);
    void hasDataItems(bool hasItems);
    void dataTransformUpdated();
    // yValStrings and screenPositions hold one entry more than items: entry 0 is the mouse
    // position's own, entry k + 1 belongs to items[k].
    void valuesUnderMouseUpdated(QString xValString, QList<VexilAbstractItem*> items,
                                 QList<QString> yValStrings, QList<QPointF> screenPositions);
    void referenceLeftPaddingUpdated(double left);
    // itemValue holds the point (QPointF, data units); parentItem is the edited series.
    void dataAdded(int itemID, QVariant itemValue, VexilAbstractItem* parentItem);
    void dataEdited(int itemID, QVariant itemValue, VexilAbstractItem* parentItem);
    void dataDeleted(int itemID, QVariant itemValue, VexilAbstractItem* parentItem);

public slots:
    // Margins take effect at the next layout; they neither relayout nor repaint.
    void setPlotLeftMargin(double value);
    void setPlotRightMargin(double value);
    void setPlotTopMargin(double value);
    void setPlotBottomMargin(double value);

    virtual void renderOn(QPaintDevice* device, QPainter* painter) = 0;
    virtual void renderOnSelectionBuffer(QPainter* painter) = 0;
    // Factors above 1 zoom in, about screenPoint.
    virtual void zoom(double zoomX, double zoomY, QPointF screenPoint, bool cappingOn = true) = 0;
    // Moves the content by dx, dy layout pixels.
    virtual void pan(double dx, double dy) = 0;
    virtual void setupRenderingLayout(double width, double height) = 0;
    virtual void updateLayout() = 0;
    virtual void fitDataToScreen() = 0;
    virtual void fitDataRect(QRectF dataRect) = 0;
    virtual void fitScreenRect(QRectF screenRect) = 0;
    virtual void setDataViewRect(QRectF dataViewRect) = 0;
    virtual void reset() = 0;
    virtual QRectF mapScreenToData(QRectF screenRect) = 0;
    virtual void onReferenceLeftPaddingUpdated(double left) = 0;
    virtual void addData(QPoint screenPos) = 0;
    virtual void editData(int itemID, QPoint screenPos) = 0;
    virtual void deleteData(int itemID) = 0;

protected:
    bool m_followMode = false;
    int m_widgetDisabled = 1;
    VexilTitle m_title;
    double m_leftMargin = 10.0;
    double m_rightMargin = 10.0;
    double m_topMargin = 10.0;
    double m_bottomMargin = 10.0;
    QColor m_backgroundColor = Qt::gray;
    QColor m_foregroundColor = Qt::black;
    QColor m_plotAreaColor = Qt::white;
    QColor m_frameColor = Qt::black;
    int m_editableSeriesIndex = -1;
};
