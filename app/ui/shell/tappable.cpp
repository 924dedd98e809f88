/*
 * Adds Enter activation and a keyboard-only focus ring to Qt's button, leaving the drawing to
 * subclasses. The focus handlers record how focus arrived, and a subclass calls paintFocus at the
 * end of its own painting to show the ring.
 */
#include "ui/shell/tappable.h"

#include "ui/shell/kit_bridge.h"

#include <QKeyEvent>
#include <QPainter>

namespace ilv::shell {

Tappable::Tappable(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void Tappable::setName(const QString &text)
{
    setText(text);
    setAccessibleName(text);
}

void Tappable::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // The button goes down now and the click follows shortly after, so clicked is not emitted
        // within this call.
        animateClick();
        e->accept();
        return;
    }
    // Space is handled by the base class.
    QAbstractButton::keyPressEvent(e);
}

void Tappable::focusInEvent(QFocusEvent *e)
{
    // Focus gained by a mouse click draws no ring.
    keyboardFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
    update();
}

void Tappable::focusOutEvent(QFocusEvent *e)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(e);
    update();
}

void Tappable::paintFocus(QPainter &p, const QRectF &r, qreal radius) const
{
    if (!hasFocus() || !keyboardFocus_)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alpha(brand(this).ink, 0.55), 1.5));
    // Insetting by half the 1.5-px pen keeps the whole stroke inside `r`.
    p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    p.restore();
}

} // namespace ilv::shell
