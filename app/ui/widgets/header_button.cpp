/*
 * Draws a tappable row and builds a card's header from one. cardHeader() lays title, count and
 * chevron out in the button's own layout, so HeaderButton paints only what lies under and around
 * them: the optional box, then the hover or press wash, and the focus ring last, over both.
 */
#include "ui/widgets/header_button.h"

#include "ui/widgets/accessible.h"
#include "ui/widgets/box.h"
#include "ui/widgets/chevron.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace ilv {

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
        const qreal r = radius_ - 1;
        if (cardTop_) {
            const QRectF box = rect();
            // An open card needs square bottom corners, so the rounded rect is made `r` taller and
            // then cut back to the row. With a radius of 12, `r` is 11 and the bottom curves lie
            // wholly in the 11 px cut away.
            shape.addRoundedRect(box.adjusted(0, 0, 0, openBelow_ ? r : 0), r, r);
            QPainterPath clip;
            clip.addRect(box);
            shape = shape.intersected(clip);
        } else {
            shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
        }
        p.fillPath(shape, h);
    }
    paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), cardTop_ ? radius_ - 2 : radius_ - 1);
}

// The header is returned without a parent, so the caller must give it one. The layout makes
// `count` its child, to be deleted with it.
HeaderButton *cardHeader(const QString &title, const TextStyle &style, QWidget *count, bool open, int chevron)
{
    auto *h = new HeaderButton;
    h->setText(title);
    a11y::setExpanded(h, open);
    auto *l = new QHBoxLayout(h);
    l->setContentsMargins(Space::ml, Space::m, Space::m, Space::m);
    l->setSpacing(Space::sm);
    auto *name = new TextLabel(title, style);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    name->setMaxLines(2);
    l->addWidget(name, 1);
    if (count) {
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(count, 0, Qt::AlignVCenter);
    }
    auto *chev = new IlvChevron(open, chevron, ColorRole::muted);
    chev->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(chev, 0, Qt::AlignVCenter);
    return h;
}

} // namespace ilv
