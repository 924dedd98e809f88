/*
 * Counts the holds out on running work and lets coroutines wait until that count stays at zero.
 * finish() queues a waiter and posts a check, and the release of the last hold posts another. The
 * check asks once more for delayed work and completes all waiters together after two quiet turns.
 * A waiter's own timer can end it sooner with false. The counters have no lock, so holds belong on
 * the drain's thread.
 */
#include "core/drain.h"

#include "core/completion.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace ilv {

Drain::Hold::Hold(Hold &&other) noexcept
    : drain_(std::exchange(other.drain_, nullptr)), ok_(std::exchange(other.ok_, false)),
      answered_(std::exchange(other.answered_, false))
{
}

Drain::Hold &Drain::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        release();
        drain_ = std::exchange(other.drain_, nullptr);
        ok_ = std::exchange(other.ok_, false);
        answered_ = std::exchange(other.answered_, false);
    }
    return *this;
}

void Drain::Hold::release()
{
    // drain_ is emptied before the call, so a second release() does nothing; it is already null
    // when the drain went first.
    if (Drain *d = std::exchange(drain_, nullptr).data())
        d->_released(std::exchange(ok_, false), std::exchange(answered_, false));
}

Drain::Drain(QObject *parent) : QObject(parent) {}

Drain::~Drain()
{
    // The list is emptied first because abandon() resumes the waiting coroutine on the spot.
    for (const Waiter &w : std::exchange(waiters_, {}))
        w.done->abandon();
}

Drain::Hold Drain::hold()
{
    ++holds_;
    quietTurns_ = 0;
    Q_EMIT holdsChanged(holds_);
    return Hold(this);
}

void Drain::_released(bool ok, bool answered)
{
    if (!ok) {
        ++failures_;
        if (answered)
            ++refusals_;
    }
    --holds_;
    Q_EMIT holdsChanged(holds_);
    if (holds_ == 0)
        _scheduleCheck();
}

QCoro::Task<bool> Drain::finish(int capMs)
{
    auto done = std::make_shared<Completion<bool>>();
    QTimer *cap = nullptr;
    if (capMs != kNoCap) {
        cap = new QTimer(this);
        cap->setSingleShot(true);
        connect(cap, &QTimer::timeout, this, [this, done] { _end(done, false); });
        cap->start(capMs);
    }
    waiters_.push_back({done, cap});
    // A new waiter restarts the count for those already queued too.
    quietTurns_ = 0;
    Q_EMIT leaveRequested();
    Q_EMIT flushRequested();
    _scheduleCheck();
    co_return co_await done->wait();
}

void Drain::_scheduleCheck()
{
    if (checkPosted_ || waiters_.empty())
        return;
    checkPosted_ = true;
    QMetaObject::invokeMethod(this, &Drain::_check, Qt::QueuedConnection);
}

void Drain::_check()
{
    checkPosted_ = false;
    if (waiters_.empty() || holds_ > 0)
        return; // the last hold to go checks again
    // A delay started meanwhile (an edit in the last moment) is sent too.
    Q_EMIT flushRequested();
    if (holds_ > 0)
        return;
    // After the last release the first check counts 1 and posts another, which counts 2 and
    // completes; a hold taken between them resets the count to 0.
    if (++quietTurns_ < 2) {
        _scheduleCheck();
        return;
    }
    for (const Waiter &w : std::exchange(waiters_, {})) {
        delete w.cap;
        w.done->complete(true);
    }
}

void Drain::_end(const std::shared_ptr<Completion<bool>> &done, bool drained)
{
    auto it = std::find_if(waiters_.begin(), waiters_.end(), [&](const Waiter &w) { return w.done == done; });
    // The waiter was already completed, so a late timeout changes nothing.
    if (it == waiters_.end())
        return;
    if (it->cap)
        it->cap->deleteLater(); // its own timeout is running
    waiters_.erase(it);
    done->complete(drained);
}

} // namespace ilv
