/*
 * An icon-only button that draws its own box, icon and focus ring. `spinner_` doubles as the busy
 * state: setBusy() creates or deletes it, and paintEvent() leaves the icon out while it exists.
 * Colours are looked up from the brand at each paint.
 */
#include "ui/widgets/icon_button.h"

#include "ui/widgets/accessible.h"
#include "ui/widgets/box.h"
#include "ui/widgets/button.h"
#include "ui/widgets/spinner.h"

#include <QPainter>

namespace ilv {

IconButton::IconButton(Icon icon, const QString &name, const Options &options, QWidget *parent)
    : Tappable(parent), icon_(icon), options_(options)
{
    setAccessibleName(name);
    setFixedSize(sizeHint());
}

QSize IconButton::sizeHint() const
{
    return options_.side > 0 ? QSize(options_.side, options_.side) : sizeFor(options_.size);
}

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

void IconButton::setBusy(bool busy)
{
    a11y::setBusy(this, busy);
    // A repeated call stops here; a second setBusy(true) would otherwise lay another spinner over
    // the first and lose the pointer to it.
    if (busy == isBusy())
        return;
    if (busy) {
        spinner_ = new Spinner(Spinner::kSmall, options_.color, this);
        spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
        spinner_->setGeometry((width() - Spinner::kSmall) / 2, (height() - Spinner::kSmall) / 2, Spinner::kSmall,
                              Spinner::kSmall);
        spinner_->show();
    } else {
        delete spinner_;
        spinner_ = nullptr;
    }
    setEnabled(!busy);
    update();
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    const Options &o = options_;
    // A filled box shows a press through its own alpha and has no hover look; the ink wash is for
    // bare buttons, and only while they are enabled.
    if (o.fill) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = b.color(*o.fill);
        if (isDown())
            fill.setAlphaF(ButtonMetrics::pressedFill);
        paintBox(p, rect(), o.radius, fill, fill);
    } else if (isEnabled() && (hovered() || isDown())) {
        QColor h = b.ink;
        h.setAlphaF(isDown() ? 0.10 : 0.06);
        paintBox(p, rect(), o.radius, h, Qt::transparent);
    }
    if (!spinner_) {
        if (!isEnabled())
            p.setOpacity(o.disabledOpacity);
        const QColor c = isEnabled() ? b.color(o.color) : b.muted;
        // The default icon of 20 makes a 36 px button, so the box starts at 8.
        const QRectF box((width() - o.size) / 2.0, (height() - o.size) / 2.0, o.size, o.size);
        paintIcon(p, icon_, box, c, rotation_);
        // Back to full opacity, or the focus ring would fade along with a disabled icon.
        p.setOpacity(1);
    }
    paintFocusRing(p, rect(), o.radius);
}

} // namespace ilv
