/*
 * Paints a card in layers, from surface and band to border, caption and the ring behind the
 * avatar, which is a child widget and so draws itself on top.
 */
#include "ui/widgets/cover_card.h"

#include "theme/spacing.h"
#include "ui/widgets/common.h"

#include <QPainter>
#include <QPainterPath>

namespace ilv {

CoverCard::CoverCard(const QString &name, const CoverStyle &style, QWidget *parent)
    : QWidget(parent), style_(style), avatar_(new Avatar(name, style.avatar, this))
{
    // With the defaults the avatar starts at 64 - 22 = 42 and contentTop() is 42 + 56 = 98.
    avatar_->move(kInset, style_.band - kOverlap);
}

void CoverCard::paintEvent(QPaintEvent *)
{
    const BrandTokens &b = BrandContext::brand(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half pixel centres the 1-px border on whole pixels, so it stays sharp.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::panel, Radius::panel);
    p.fillPath(frame, b.surface);
    p.save();
    // Rounds the band's top corners with the card.
    p.setClipPath(frame);
    p.fillRect(QRectF(0, 0, width(), style_.band), b.accent);
    p.restore();
    p.setPen(QPen(b.line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    QColor caption = b.onAccent;
    caption.setAlphaF(float(style_.captionOpacity));
    p.setFont(T::label(caption, style_.captionSize).font());
    p.setPen(caption);
    p.drawText(QRectF(0, 0, width() - 10, style_.band), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("COVER · WEB"));
    // A ring of the card's colour where the avatar crosses the band.
    paintBox(p, QRectF(avatar_->geometry()).adjusted(-3, -3, 3, 3), Radius::box, b.surface, Qt::transparent);
}

} // namespace ilv
