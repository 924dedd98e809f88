/*
 * Draws a name's initials centred in a rounded, sunken square. The widget keeps just the initials
 * and its size, and its paintEvent hands them to the static AvatarPainter::paint, so a change to
 * the look reaches both uses.
 */
#include "ui/widgets/avatar.h"

#include "ui/widgets/controls.h"
#include "ui/widgets/text_functions.h"
#include "ui/widgets/text_line.h"

#include <QPainter>

namespace ilv {

void AvatarPainter::paint(QPainter &p, const QRectF &box, const QString &initials, const BrandTokens &tokens)
{
    ilv::paintBox(p, box, kRadius, tokens.sunken, tokens.line);
    // The text size follows the box: a box 40 high gets 12.
    p.setFont(T::mono(ColorRole::ink2, kTextScale * box.height(), 700).font());
    p.setPen(tokens.ink2);
    p.drawText(box, Qt::AlignCenter, initials);
}

Avatar::Avatar(const QString &name, int size, QWidget *parent) : QWidget(parent), size_(size)
{
    setFixedSize(size, size);
    setName(name);
}

void Avatar::setName(const QString &name)
{
    initials_ = initialsOf(name);
    setAccessibleName(initials_);
    update();
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    AvatarPainter::paint(p, rect(), initials_, BrandContext::brand(this));
}

} // namespace ilv
