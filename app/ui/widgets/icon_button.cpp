#include "ui/widgets/icon_button.h"

#include "theme/spacing.h"
#include "ui/widgets/box.h"

#include <QPainter>

namespace ilv {

IconButton::IconButton(Icon icon, const QString &name, const Options &options, QWidget *parent)
    : Tappable(parent), icon_(icon), size_(options.size), role_(options.color)
{
    setAccessibleName(name);
    setFixedSize(sizeHint());
}

QSize IconButton::sizeHint() const { return sizeFor(size_); }

void IconButton::setGlyph(Icon icon, const QString &name)
{
    icon_ = icon;
    setAccessibleName(name);
    update();
}

void IconButton::setRotation(qreal degrees)
{
    rotation_ = degrees;
    update();
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    if (hovered() || isDown()) {
        QColor h = b.ink;
        h.setAlphaF(isDown() ? 0.10 : 0.06);
        paintBox(p, rect(), Radius::box, h, Qt::transparent);
    }
    QColor c = b.color(role_);
    if (!isEnabled())
        c = b.muted;
    paintIcon(p, icon_, QRectF(rect()).adjusted(8, 8, -8, -8), c, rotation_);
    paintFocusRing(p, rect(), Radius::box);
}

} // namespace ilv
