/*
 * Paints a rounded, bordered box from theme colours. Box stores colour roles and resolves them at
 * each paint, so a change of brand needs just a repaint.
 */
#include "ui/widgets/box.h"

#include <QPainter>

namespace ilv {

void paintBox(QPainter &p, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border,
              qreal borderWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the path moves in by half the border: a 1-px line on a box
    // 100 wide runs from 0.5 to 99.5 and stays inside. The inset applies even when the border is
    // transparent.
    const qreal half = borderWidth / 2;
    const QRectF r = rect.adjusted(half, half, -half, -half);
    p.setPen(border.alpha() ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    p.setBrush(fill.alpha() ? QBrush(fill) : QBrush(Qt::NoBrush));
    // The radius shrinks by the same half, so the outer edge keeps the radius asked for.
    p.drawRoundedRect(r, qMax<qreal>(0, radius - half), qMax<qreal>(0, radius - half));
    p.restore();
}

Box::Box(ColorRole fill, qreal radius, ColorRole border, QWidget *parent)
    : QWidget(parent), fill_(fill), border_(border), radius_(radius)
{
}

void Box::setFill(ColorRole fill)
{
    fill_ = fill;
    update();
}

void Box::setBorder(ColorRole border)
{
    border_ = border;
    update();
}

void Box::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, QRectF(rect()), radius_, b.color(fill_), b.color(border_));
}

} // namespace ilv
