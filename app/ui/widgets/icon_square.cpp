/*
 * Paints a fixed-size rounded square with an icon or a letter in its middle. The constructor used
 * decides the content: only the one taking an Icon fills `icon_`, and paintEvent() draws the
 * letter when that is empty.
 */
#include "ui/widgets/icon_square.h"

#include "ui/widgets/box.h"

#include <QPainter>

namespace ilv {

IconSquareStyle accentSquare(int size, qreal icon)
{
    return {
        .size = size, .fill = ColorRole::accent, .line = ColorRole::accent, .icon = icon, .ink = ColorRole::onAccent};
}

IconSquare::IconSquare(Icon icon, const IconSquareStyle &style, QWidget *parent)
    : QWidget(parent), style_(style), icon_(icon)
{
    setFixedSize(style_.size, style_.size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

IconSquare::IconSquare(const QString &letter, const IconSquareStyle &style, QWidget *parent)
    : QWidget(parent), style_(style), letter_(letter)
{
    setFixedSize(style_.size, style_.size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconSquare::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    const IconSquareStyle &s = style_;
    if (s.line)
        paintBox(p, QRectF(rect()), s.radius, b.color(s.fill), b.color(*s.line));
    else
        paintBox(p, QRectF(rect()), s.radius, b.color(s.fill), Qt::transparent, 0);
    const QColor ink = b.color(s.ink);
    if (icon_) {
        // `s.icon` is a qreal, so halves are kept: a 38 px square with an icon of 19 gets a margin
        // of 9.5.
        const QRectF box((width() - s.icon) / 2, (height() - s.icon) / 2, s.icon, s.icon);
        paintIcon(p, *icon_, box, ink);
        return;
    }
    // Reached only when no icon was given; an empty `letter_` leaves the bare square.
    p.setFont(s.letter.font());
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, letter_);
}

} // namespace ilv
