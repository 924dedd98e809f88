#include "ui/widgets/box.h"

#include "ui/widgets/controls.h"

#include <QPainter>

namespace ilv {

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
