/*
 * Turns an arc by a timer that runs only while the widget is shown, each tick moving the angle
 * that paintEvent draws from.
 */
#include "ui/widgets/spinner.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace ilv {

Spinner::Spinner(int size, ColorRole color, QWidget *parent)
    : QWidget(parent), size_(size), role_(color), timer_(new QTimer(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Loading"));
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        // At 6 degrees a tick, 60 ticks of 16 ms make a turn, a little under a second; the
        // remainder keeps the angle below 360.
        angle_ = std::fmod(angle_ + 6, 360);
        update();
    });
}

void Spinner::showEvent(QShowEvent *) { timer_->start(); }
void Spinner::hideEvent(QHideEvent *) { timer_->stop(); }

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = size_ >= 24 ? 3.5 : 2;
    // The pen straddles its path, so half its width is taken off each side: at size 32 the 3.5
    // stroke leaves a circle 28.5 across, uncut at the edges.
    const QRectF r = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor c = BrandContext::brand(this).color(role_);
    QColor trough = c;
    trough.setAlphaF(0.12);
    p.setPen(QPen(trough, stroke));
    p.drawEllipse(r);
    p.setPen(QPen(c, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the negated angle turns the
    // arc clockwise.
    p.drawArc(r, int(-angle_ * 16), 100 * 16);
}

FullScreenSpinner::FullScreenSpinner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Spinner"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(new Spinner(Spinner::kLarge), 0, Qt::AlignCenter);
}

} // namespace ilv
