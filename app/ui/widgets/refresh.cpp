#include "ui/widgets/refresh.h"

#include "core/async.h"
#include "theme/tokens.h"
#include "ui/widgets/app_filter.h"
#include "ui/widgets/controls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

namespace ilv {

namespace {
// A drag moves the spinner half as far as the pointer.
constexpr qreal kDragFactor = 0.5;
// One notch of a mouse wheel (120 units) pulls this far: three notches refresh.
constexpr qreal kNotchPull = 24;
// Touchpad pixels pull at the drag's rate.
constexpr qreal kPixelFactor = 0.5;
// A pull left alone this long by the wheel springs back.
constexpr int kWheelIdleMs = 350;
// Where the spinner rests while refreshing, below the top edge.
constexpr int kRestTop = 12;
} // namespace

Refresh::Refresh(QAbstractScrollArea *area, Action action)
    : QObject(area), area_(area), viewport_(area->viewport()), bar_(area->verticalScrollBar()),
      action_(std::move(action))
{
    indicator_ = new RefreshIndicator(area);
    indicator_->hide();
    area->viewport()->installEventFilter(this);
    area->installEventFilter(this);
    // Drags start on whatever lies in the viewport (buttons, labels), so
    // mouse events are watched on their way to any of its descendants.
    filter_ = AppFilter::get();
    filter_->listen(AppFilter::Order::refresh, this, [this](QObject *w, QEvent *e) { return eventFilter(w, e); });

    f5_ = new QShortcut(QKeySequence(Qt::Key_F5), area);
    ctrlR_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), area);
    for (QShortcut *s : {f5_, ctrlR_}) {
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this] { trigger(); });
    }

    wheelIdle_ = new QTimer(this);
    wheelIdle_->setSingleShot(true);
    wheelIdle_->setInterval(kWheelIdleMs);
    connect(wheelIdle_, &QTimer::timeout, this, [this] { _release(); });
}

Refresh::~Refresh()
{
    if (filter_)
        filter_->stopListening(this);
}

bool Refresh::_atTop() const { return !bar_ || bar_->value() <= bar_->minimum(); }

bool Refresh::trigger()
{
    if (running_ || !area_ || !area_->isVisible())
        return false;
    running_ = true;
    dragging_ = false;
    wheelIdle_->stop();
    pull_ = 0;
    indicator_->setProgress(1);
    indicator_->setSpinning(true);
    _place();
    indicator_->show();
    indicator_->raise();
    Q_EMIT started();
    ilv::within(this).run(action_(), [this](Outcome<void>) {
        running_ = false;
        indicator_->setSpinning(false);
        indicator_->hide();
        Q_EMIT finished();
    });
    return true;
}

void Refresh::_setPull(qreal pull)
{
    pull_ = qBound<qreal>(0, pull, kThreshold * 1.5);
    if (pull_ <= 0) {
        indicator_->hide();
        return;
    }
    indicator_->setProgress(pull_ / kThreshold);
    _place();
    indicator_->show();
    indicator_->raise();
}

void Refresh::_release()
{
    const bool reached = pull_ >= kThreshold;
    _setPull(0);
    if (reached)
        trigger();
}

void Refresh::_place()
{
    if (!viewport_)
        return;
    const QRect vp = viewport_->geometry();
    // While pulled the spinner comes down from above the edge; at rest it
    // sits just below it.
    const int top =
        running_ ? kRestTop : int(pull_ * (kRestTop + RefreshIndicator::kSize) / kThreshold) - RefreshIndicator::kSize;
    indicator_->setGeometry(vp.x() + (vp.width() - RefreshIndicator::kSize) / 2, vp.y() + top, RefreshIndicator::kSize,
                            RefreshIndicator::kSize);
}

bool Refresh::_wheel(QWheelEvent *e)
{
    if (!_pulling(e)) {
        if (!e->angleDelta().isNull() || !e->pixelDelta().isNull())
            wheelMoved_.start();
        return false;
    }
    return true;
}

bool Refresh::_pulling(QWheelEvent *e)
{
    if (running_ || e->modifiers() != Qt::NoModifier)
        return false;
    const Qt::ScrollPhase phase = e->phase();
    if (phase == Qt::ScrollMomentum)
        return pull_ > 0; // the fling after a touchpad pull moves nothing
    if (phase == Qt::ScrollEnd) {
        if (pull_ > 0)
            _release();
        return false;
    }
    qreal delta = 0;
    if (!e->pixelDelta().isNull())
        delta = e->pixelDelta().y() * kPixelFactor;
    else
        delta = e->angleDelta().y() / 120.0 * kNotchPull;
    if (delta == 0)
        return pull_ > 0;
    // Only a pull from the top, where the view has rested, starts one; a
    // pull under way also takes the way back, so the list does not scroll
    // until the spinner is gone.
    const bool rested = !wheelMoved_.isValid() || wheelMoved_.hasExpired(kRestMs);
    if (pull_ <= 0 && (delta < 0 || !_atTop() || !rested))
        return false;
    _setPull(pull_ + delta);
    if (phase == Qt::NoScrollPhase) {
        // A wheel has no end: it refreshes as soon as the pull is far enough.
        if (pull_ >= kThreshold)
            _release();
        else
            wheelIdle_->start();
    }
    return true;
}

bool Refresh::eventFilter(QObject *watched, QEvent *e)
{
    if (!area_ || !viewport_)
        return false;
    switch (e->type()) {
    case QEvent::Wheel:
        if (watched == viewport_.data())
            return _wheel(static_cast<QWheelEvent *>(e));
        return false;
    case QEvent::Resize:
        if (watched == area_.data() && indicator_->isVisible())
            _place();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *w = qobject_cast<QWidget *>(watched);
        QWidget *vp = viewport_;
        if (!w || (w != vp && !vp->isAncestorOf(w)))
            return false;
        auto *me = static_cast<QMouseEvent *>(e);
        // A press that propagates up the parents is seen once per widget;
        // each sight carries the same global position, so it counts once.
        if (e->type() == QEvent::MouseButtonPress) {
            if (!dragging_ && !running_ && me->button() == Qt::LeftButton && _atTop()) {
                dragging_ = true;
                dragStart_ = me->globalPosition();
            }
        } else if (e->type() == QEvent::MouseMove) {
            if (dragging_) {
                if (!(me->buttons() & Qt::LeftButton)) {
                    dragging_ = false;
                    _setPull(0);
                } else {
                    _setPull((me->globalPosition().y() - dragStart_.y()) * kDragFactor);
                }
            }
        } else if (dragging_ && me->button() == Qt::LeftButton) {
            dragging_ = false;
            _release();
        }
        return false;
    }
    default: return false;
    }
}

// RefreshIndicator

RefreshIndicator::RefreshIndicator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RefreshIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Refreshing"));
    timer_ = new QTimer(this);
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = std::fmod(angle_ + 9, 360);
        update();
    });
}

void RefreshIndicator::setProgress(qreal progress)
{
    progress_ = qBound<qreal>(0, progress, 1);
    update();
}

void RefreshIndicator::setSpinning(bool on)
{
    spinning_ = on;
    if (on)
        timer_->start();
    else
        timer_->stop();
    update();
}

void RefreshIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    // A soft shadow under a `surface` disc with a `line` ring.
    QColor shadow = b.ink;
    shadow.setAlphaF(b.dark ? 0.35f : 0.10f);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QRectF(rect()).adjusted(1, 2, -1, 0));
    paintBox(p, QRectF(rect()).adjusted(1, 1, -1, -2), (kSize - 3) / 2.0, b.surface, b.line);
    const QRectF arc = QRectF(rect()).adjusted(10, 9.5, -10, -10.5);
    QColor ink = b.ink;
    if (!spinning_)
        ink.setAlphaF(float(0.35 + 0.65 * progress_));
    p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    if (spinning_)
        p.drawArc(arc, int(-angle_ * 16), 270 * 16);
    else
        p.drawArc(arc, 90 * 16, int(-progress_ * 300 * 16));
}

} // namespace ilv
