#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QString>

class QPainter;
class QTransform;

// Base of everything the renderer draws in plot coordinates: axes, title and data series.
class VexilAbstractItem : public QObject
{
    Q_OBJECT

public:
    explicit VexilAbstractItem(QObject* parent = nullptr);
    ~VexilAbstractItem() override;

    // Draws the item; dataTransform maps data units to painter pixels, plotRect is the plot area.
    virtual void draw(QPainter* painter, const QTransform& dataTransform, const QRectF& plotRect) = 0;
    virtual void setName(const QString& name);
    [[nodiscard]] virtual QColor color() const;

    [[nodiscard]] QString name() const;

    // Whether the item is listed in the value legend; it does not gate drawing.
    void setVisible(bool visible);
    [[nodiscard]] bool isVisible() const;

    // Whether styles draw the item with their normal or their disabled pen.
    void setEnabled(bool enabled);
    [[nodiscard]] bool isEnabled() const;

    void setUserPointer(void* pointer);
    [[nodiscard]] void* userPointer() const;

signals:
    void drawingUpdateRequested();

private:
    QString m_name;
    void* m_userPointer = nullptr;
    bool m_visible = true;
    bool m_enabled = true;
};
