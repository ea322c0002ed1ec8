#pragma once

#include "vexilabstractitem.h"

#include <QFont>
#include <QPen>

// The plot title: its name centred above the plot area.
class VexilTitle : public VexilAbstractItem
{
    Q_OBJECT

public:
    explicit VexilTitle(QObject* parent = nullptr);

    void draw(QPainter* painter, const QTransform& dataTransform, const QRectF& plotRect) override;

    void setFont(const QFont& font);
    [[nodiscard]] QFont font() const;
    void setPen(const QPen& pen);
    [[nodiscard]] QPen pen() const;
    // How far above the plot area the title's reference line is moved.
    void setOffset(const double& offset);
    [[nodiscard]] double offset() const;

    [[nodiscard]] double width() const;
    // 0 for an empty title, so that no room is reserved for it.
    [[nodiscard]] double height() const;

private:
    QFont m_font;
    QPen m_pen;
    double m_offset = 0.0;
};
