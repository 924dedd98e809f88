/*
 * Fills the widget's fixed one-pixel height with the colour of its role, looked up again at each
 * paint.
 */
#include "ui/widgets/rule.h"

#include <QPainter>

namespace ilv {

Rule::Rule(ColorRole color, QWidget *parent) : QWidget(parent), role_(color)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Rule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BrandContext::brand(this).color(role_));
}

} // namespace ilv
