/*
 * Paints a frame as a rounded box, looking up its colour roles in the current brand at each paint.
 */
#include "ui/widgets/card.h"

#include "ui/widgets/box.h"

#include <QPainter>

namespace ilv {

Card::Card(QWidget *parent) : QFrame(parent) {}

void Card::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, rect(), radius_, b.color(fill_), b.color(border_));
}

} // namespace ilv
