#pragma once
// A one-shot answer that a coroutine can await: the navigation stack,
// sheets and dialogs hand one out and complete it when they close.

#include "core/abandoned.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace ilv {

template <typename T> class Completion : public std::enable_shared_from_this<Completion<T>> {
public:
    bool done() const { return value_.has_value() || abandoned_; }

    // Answers once (later answers are ignored). The waiting coroutine goes on
    // at the next turn of the event loop, so it never runs inside the
    // handler that closed the screen.
    void complete(T value)
    {
        if (done())
            return;
        value_.emplace(std::move(value));
        if (!waiter_)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = this->shared_from_this()] {
                if (auto h = std::exchange(self->waiter_, {}))
                    h.resume();
            },
            Qt::QueuedConnection);
    }

    // The frame went before an answer: the waiter resumes at once (there may
    // be no later turn) with Abandoned, so nothing after its co_await runs
    // and no callback hears of it.
    void abandon()
    {
        if (done())
            return;
        abandoned_ = true;
        if (auto h = std::exchange(waiter_, {}))
            h.resume();
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<Completion> c) : c_(std::move(c)) {}
        bool await_ready() const noexcept { return c_->done() && !c_->waiter_; }
        void await_suspend(std::coroutine_handle<> h) noexcept { c_->waiter_ = h; }
        T await_resume()
        {
            if (c_->abandoned_)
                throw Abandoned();
            return std::move(*c_->value_);
        }

    private:
        std::shared_ptr<Completion> c_;
    };

    Awaiter wait() { return Awaiter(this->shared_from_this()); }

private:
    std::optional<T> value_;
    bool abandoned_ = false;
    std::coroutine_handle<> waiter_;
};

} // namespace ilv
