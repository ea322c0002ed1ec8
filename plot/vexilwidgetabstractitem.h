#pragma once

// Qt
#include <QObject>
#include <QRectF>

class QPainter;

// Base of the tools the plot widget draws over the rendered plot. Each tool
// keeps its own geometry and style and asks for a repaint through drawRequest.
class VexilWidgetAbstractItem : public QObject
{
    Q_OBJECT

public:
    explicit VexilWidgetAbstractItem(QObject* parent = nullptr);

    // Draws the tool on the painter as the renderer left it; area is the
    // renderer's plot rectangle in the renderer's unrotated frame.
    virtual void draw(QPainter* painter, const QRectF& area) = 0;

    [[nodiscard]] bool isEnabled() const;

public slots:
    void setEnabled(bool value);

signals:
    void drawRequest();

private:
    bool m_enabled = true;
};
