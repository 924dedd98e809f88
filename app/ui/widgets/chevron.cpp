/*
 * Draws a chevron that turns between closed and open, and tells the control around it whether that
 * part is expanded. setOpen changes open_ at once and reports it, while turn_ follows through the
 * animation and is what gets painted.
 */
#include "ui/widgets/chevron.h"

#include "ui/widgets/accessible.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/tappable.h"

#include <QEvent>

#include <QPainter>
#include <QVariantAnimation>

namespace ilv {

IlvChevron::IlvChevron(bool open, int size, ColorRole color, QWidget *parent)
    : QWidget(parent), open_(open), size_(size), role_(color), turn_(open ? 1.0 : 0.0)
{
    setFixedSize(size, size);
    // Clicks pass through to the control the chevron lies in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _tell();
}

void IlvChevron::setOpen(bool open)
{
    if (open == open_)
        return;
    open_ = open;
    _tell();
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(kTurnMs);
        animation_->setEasingCurve(QEasingCurve::Linear);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            turn_ = v.toDouble();
            update();
        });
    }
    animation_->stop();
    // From wherever the turn stands, at the same even pace.
    const qreal target = open ? 1.0 : 0.0;
    // A change in mid-turn starts from the present angle, so the chevron does not jump.
    animation_->setStartValue(turn_);
    animation_->setEndValue(target);
    // The time shrinks with the distance left: closing from 0.4 takes 150 * 0.4 = 60 ms. It is
    // kept to at least 1 ms.
    animation_->setDuration(qMax(1, qRound(kTurnMs * qAbs(target - turn_))));
    animation_->start();
}

void IlvChevron::setColor(ColorRole role)
{
    role_ = role;
    update();
}

bool IlvChevron::animating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

bool IlvChevron::event(QEvent *e)
{
    // A chevron made without a parent finds no control in its constructor, so it reports again
    // when it is put into one.
    if (e->type() == QEvent::ParentChange)
        _tell();
    return QWidget::event(e);
}

void IlvChevron::_tell()
{
    // Goes up through the parents and stops at the nearest Tappable, so an outer control around
    // that one is not marked as expandable.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *t = qobject_cast<Tappable *>(p)) {
            a11y::setExpanded(t, open_);
            return;
        }
}

void IlvChevron::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintIcon(p, Icon::chevronDown, QRectF(0, 0, size_, size_), BrandContext::brand(this).color(role_), 180.0 * turn_);
}

} // namespace ilv
