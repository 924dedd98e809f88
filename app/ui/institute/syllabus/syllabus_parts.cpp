#include "ui/institute/syllabus/syllabus_parts.h"

#include <QPainter>
#include <QPainterPath>

namespace ilv::syllabus {

HeaderButton::HeaderButton(QWidget *parent) : Tappable(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void HeaderButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    if (box_)
        paintBox(p, rect(), radius_, b.color(*box_), b.line);
    if (hovered() || isDown()) {
        QColor h = b.ink;
        h.setAlphaF(isDown() ? 0.06f : 0.03f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius_ - 1, radius_ - 1);
        p.fillPath(shape, h);
    }
    paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), radius_ - 1);
}

} // namespace ilv::syllabus
