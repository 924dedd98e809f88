#pragma once
// Starting service work from a screen: the task is awaited by a detached
// coroutine, every exception becomes a failure value, and the outcome reaches
// the callback only while the context object still exists.

#include "core/api_client.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace ilv {

class OutcomeBase {
public:
    bool ok() const { return !error_; }
    std::exception_ptr error() const { return error_; }
    void setError(std::exception_ptr e) { error_ = std::move(e); }

    // The refusal, when the failure is one.
    std::optional<ApiException> api() const;
    bool isDecodeError() const;
    // The refusal's message, or `fixed` for any other failure.
    QString message(const QString &fixed) const;
    // The failure's own description (its what()).
    QString description() const;

private:
    std::exception_ptr error_;
};

template <typename T>
class Outcome : public OutcomeBase {
public:
    T &value() { return *value_; }
    const T &value() const { return *value_; }
    void setValue(T v) { value_.emplace(std::move(v)); }

private:
    std::optional<T> value_;
};

template <>
class Outcome<void> : public OutcomeBase {};

namespace detail {
template <typename T, typename Fn>
QCoro::Task<> drive(QPointer<QObject> context, QCoro::Task<T> task, Fn done)
{
    Outcome<T> out;
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            out.setValue(co_await std::move(task));
    } catch (...) {
        out.setError(std::current_exception());
    }
    if (context)
        done(std::move(out));
}
} // namespace detail

// run(this, service.load(), [this](Outcome<Panel> r) { ... });
// The callback runs on the event loop only if `context` is still alive.
template <typename T, typename Fn>
void run(QObject *context, QCoro::Task<T> &&task, Fn done)
{
    // The driver catches everything, so dropping its task loses nothing.
    auto driver = detail::drive<T, Fn>(QPointer<QObject>(context), std::move(task), std::move(done));
    Q_UNUSED(driver);
}

} // namespace ilv
