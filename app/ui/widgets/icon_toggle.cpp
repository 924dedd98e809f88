/*
 * A checkable button that paints a hover fill, its icon in the colour of its checked state, and a
 * focus ring.
 */
#include "ui/widgets/icon_toggle.h"

#include "ui/widgets/box.h"

#include <QPainter>

namespace ilv {

IconToggle::IconToggle(Icon icon, const QString &name, const IconToggleStyle &style, QWidget *parent)
    : Tappable(parent), icon_(icon), style_(style)
{
    setText(name);
    setCheckable(true);
}

void IconToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    if (hovered())
        paintBox(p, QRectF(rect()), style_.radius, b.color(style_.hoverFill), Qt::transparent, 0);
    // The margin comes from the style, not from the widget's actual size: 32 and 18 put the icon 7
    // px in from the top left.
    const qreal inset = (style_.size - style_.icon) / 2.0;
    paintIcon(p, icon_, QRectF(inset, inset, style_.icon, style_.icon), b.color(isChecked() ? style_.on : style_.off));
    paintFocusRing(p, QRectF(rect()), style_.radius);
}

} // namespace ilv
