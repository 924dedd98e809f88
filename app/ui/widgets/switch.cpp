/*
 * Paints a track and a knob whose place, knob_, runs from 0 (off) to 1 (on). A state set by code
 * puts the knob at its end at once through checkStateSet(), while a click goes through
 * nextCheckState() and slides it there.
 */
#include "ui/widgets/switch.h"

#include "theme/tokens.h"
#include "ui/widgets/box.h"

#include <QPainter>
#include <QVariantAnimation>

namespace ilv {

Switch::Switch(const QString &name, QWidget *parent) : Tappable(parent)
{
    setCheckable(true);
    setAccessibleName(name);
    setFixedSize(sizeHint());
}

void Switch::checkStateSet()
{
    Tappable::checkStateSet();
    knob_ = isChecked() ? 1 : 0;
    update();
}

void Switch::nextCheckState()
{
    Tappable::nextCheckState();
    _animate();
}

void Switch::_animate()
{
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(150);
        animation_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            knob_ = v.toDouble();
            update();
        });
    }
    animation_->stop();
    // Starting from where the knob stands lets a click in mid-slide turn it back without a jump,
    // say from 0.4 to 0.
    animation_->setStartValue(knob_);
    animation_->setEndValue(isChecked() ? 1.0 : 0.0);
    animation_->start();
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
    const bool on = isChecked();
    QColor fill = on ? b.accent : b.sunken;
    QColor border = on ? b.accent : b.line;
    if (!isEnabled()) {
        fill.setAlphaF(0.4);
        border.setAlphaF(0.4);
    }
    paintBox(p, track, track.height() / 2, fill, border);
    const qreal d = track.height() - 6;
    // The knob keeps 3 px from the track at both ends. In a track 40 by 20 it is 14 across and
    // travels 20, from 3 to 23 past the left edge.
    const qreal x = track.left() + 3 + knob_ * (track.width() - 6 - d);
    p.setPen(Qt::NoPen);
    // The knob changes colour halfway along its slide; the track has already changed with the
    // checked state.
    p.setBrush(knob_ > 0.5 ? b.onAccent : b.muted);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
    paintFocusRing(p, QRectF(rect()).adjusted(-0.5, 0.5, 0.5, -0.5), track.height() / 2 + 1);
}

} // namespace ilv
