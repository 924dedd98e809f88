#pragma once
// Starting work from a screen, and the one callback contract.
//
// within(context).run(task, done) makes the task inside the work scope
// that `context` owns: every read it starts there is aborted when the
// context goes, so leaving a screen stops its reads and nobody hears of
// them (a write runs to its answer). A callback given to run() (and to
// nav::push, a sheet or a dialog, which are built on it):
// - runs on a later turn of the event loop, never before its call returns;
// - runs only while its context object lives;
// - never runs for an answer cut off by the frame going (Abandoned).
//
//     within(this).run(service.load(), [this](Outcome<Panel> r) { ... });
//
// guard(context, fn) gives the same contract to a callback handed from one
// page to another (a pager telling its list):
//
//     new StaffPager(rows, guard(this, [this](Staff changed) { replace(changed); }));
//
// Work in steps is a member coroutine whose every await is tied to its
// object (run(this, make), step(this, task) below): it goes on only while
// the object lives.

#include "core/abandoned.h"
#include "core/api_client.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace ilv {

class OutcomeBase {
public:
    // What kind of failure it is, for callers that act on it.
    enum class Failure {
        None,           // succeeded
        Refused,        // an ApiException: the service said no
        WriteUncertain, // a write sent but unanswered, or accepted with an unreadable reply: it may have happened
        Unreadable,     // a reply that is not what the record needs
        Transport,      // connection, time-out, 5xx
        Other,
    };

    bool ok() const { return !error_; }
    std::exception_ptr error() const { return error_; }
    void setError(std::exception_ptr e) { error_ = std::move(e); }
    Failure failure() const;

    // The refusal, when the failure is one.
    std::optional<ApiException> api() const;
    // An unreadable reply to a read (a write that may have happened is not one).
    bool isDecodeError() const { return failure() == Failure::Unreadable; }
    // A write whose effect is unknown: reload rather than send it again.
    bool writeUncertain() const { return failure() == Failure::WriteUncertain; }
    // The refusal's message, unsure::text() for a write that may have
    // happened, a refused certificate's or a proxy's own text, or `fixed`
    // for any other failure.
    QString message(const QString &fixed) const;
    // The failure's own text: a refusal's message, unsure::text() for a
    // write that may have happened, else its what().
    QString description() const;

protected:
    // Throws the failure itself (or std::logic_error for an empty outcome).
    [[noreturn]] void _throwNoValue() const;

private:
    std::exception_ptr error_;
};

template <typename T> class Outcome : public OutcomeBase {
public:
    // The answer; on a failure it throws that failure (a checked error).
    T &value()
    {
        if (!value_)
            _throwNoValue();
        return *value_;
    }
    const T &value() const
    {
        if (!value_)
            _throwNoValue();
        return *value_;
    }
    void setValue(T v) { value_.emplace(std::move(v)); }

private:
    std::optional<T> value_;
};

template <> class Outcome<void> : public OutcomeBase {
};

namespace detail {

bool isAbandoned(const std::exception_ptr &e);

// Calls fn(args...) on a later turn of the event loop while `context` lives.
template <typename Fn, typename... Args> void later(QObject *context, Fn fn, Args... args)
{
    if (!context)
        return;
    // shared_ptr: the queued functor must be copyable even when fn is not.
    auto call = std::make_shared<std::tuple<Fn, Args...>>(std::move(fn), std::move(args)...);
    QMetaObject::invokeMethod(
        context, [call] { std::apply([](auto &f, auto &...a) { f(std::move(a)...); }, *call); }, Qt::QueuedConnection);
}

template <typename T> QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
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
    co_return out;
}

template <typename T, typename Fn> QCoro::Task<> drive(QPointer<QObject> context, QCoro::Task<T> task, Fn done)
{
    Outcome<T> out = co_await settle(std::move(task));
    if (!context || isAbandoned(out.error()))
        co_return;
    later(context.data(), std::move(done), std::move(out));
}

} // namespace detail

// The work scope `context` owns (made at its first use): the token of every
// read started inside it. It is aborted on the turn after the context
// went, when no pointer to the context answers any more.
std::shared_ptr<AbortToken> workScope(QObject *context);

// `context`'s work scope, open until the end of the full expression that
// within() is written in: the task given to run() is made inside it, since
// the object expression of a call is evaluated before its arguments. Never
// write one in an expression that suspends (co_await): the scope would stay
// open across the suspension.
class Within {
public:
    explicit Within(QObject *context) : context_(context), scope_(workScope(context)) {}
    Within(const Within &) = delete;
    Within &operator=(const Within &) = delete;

    // Awaits `task` and hands its outcome to `done` under the contract above.
    template <typename T, typename Fn> void run(QCoro::Task<T> &&task, Fn done) const
    {
        // The driver catches everything, so dropping its task loses nothing.
        auto driver = detail::drive<T, Fn>(QPointer<QObject>(context_), std::move(task), std::move(done));
        Q_UNUSED(driver);
    }

private:
    QObject *context_;
    AbortScope scope_;
};

[[nodiscard]] inline Within within(QObject *context) { return Within(context); }

namespace detail {

// Resumes `h` on a later turn while `context` lives. When the context goes
// first (or is none) it sets `*gone` and resumes `h` on a later turn of the
// application instead.
void resumeLater(QObject *context, std::coroutine_handle<> h, bool *gone);

// One step of a coroutine tied to `context`: awaits `task`, then goes on
// under resumeLater.
template <typename T> class Step {
public:
    Step(QObject *context, QCoro::Task<T> &&task) : context_(context), task_(std::move(task)) {}
    Step(Step &&) = default; // only before it is awaited
    Step &operator=(Step &&) = delete;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        // Catches everything and ends by resuming `h`, so dropping it loses nothing.
        auto pump = _pump(std::move(task_), h);
        Q_UNUSED(pump);
    }
    T await_resume()
    {
        if (gone_)
            throw Abandoned();
        if (error_)
            std::rethrow_exception(error_);
        if constexpr (!std::is_void_v<T>)
            return std::move(*value_);
    }

private:
    QCoro::Task<> _pump(QCoro::Task<T> task, std::coroutine_handle<> h)
    {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                value_.emplace(co_await std::move(task));
        } catch (...) {
            error_ = std::current_exception();
        }
        resumeLater(context_.data(), h, &gone_);
    }

    struct None {};
    QPointer<QObject> context_;
    QCoro::Task<T> task_;
    std::optional<std::conditional_t<std::is_void_v<T>, None, T>> value_;
    std::exception_ptr error_;
    bool gone_ = false;
};

} // namespace detail

// A coroutine that works in steps (a member coroutine of a screen or holder,
// itself started with within(this).run) ties each await to its object:
//
//     QCoro::Task<> AdminPage::_decideThenLoad(QString id, QString action)
//     {
//         Outcome<void> d = co_await run(this, [&] { return service_.decide(id, action); });
//         if (d.ok())
//             co_await _load();       // a coroutine written this way is a step too
//         busy_.unmark(id, action);
//     }
//
// After each step the coroutine goes on on a later turn of the event loop,
// and only while the object lives: once it has gone, the step throws
// Abandoned instead, so the coroutine unwinds without touching it and
// whoever awaits it hears nothing (run delivers Abandoned to nobody).
//
// run(context, make) makes the task (make()) in the context's work scope and
// answers its outcome, never throwing but Abandoned. (The scope closes before
// the await: a Within written in a co_await expression would stay open
// across the suspension.)
template <typename Make>
requires std::is_invocable_v<Make &>
[[nodiscard]] auto run(QObject *context, Make &&make)
{
    auto task = [&] {
        const Within scope(context);
        return make();
    }();
    using Made = typename decltype(task)::value_type;
    return detail::Step<Outcome<Made>>(context, detail::settle(std::move(task)));
}

// The same for a task already made (its requests belong to the scope that
// was open when it was made).
template <typename T> [[nodiscard]] detail::Step<Outcome<T>> run(QObject *context, QCoro::Task<T> &&task)
{
    return detail::Step<Outcome<T>>(context, detail::settle(std::move(task)));
}

// A step awaiting a task that does not fail (a LatestQuery's next()): its
// answer, or Abandoned once the context has gone.
template <typename T> [[nodiscard]] detail::Step<T> step(QObject *context, QCoro::Task<T> &&task)
{
    return detail::Step<T>(context, std::move(task));
}

// Awaits a task already made and answers its outcome, never throwing (its
// requests belong to the scope that was open when it was made).
template <typename T> [[nodiscard]] QCoro::Task<Outcome<T>> run(QCoro::Task<T> &&task)
{
    return detail::settle(std::move(task));
}

// A callable that runs `fn` with copies of its arguments on a later turn of
// the event loop, and only while `context` lives.
template <typename Fn> auto guard(QObject *context, Fn fn)
{
    return [ctx = QPointer<QObject>(context), fn = std::make_shared<Fn>(std::move(fn))](auto &&...args) {
        detail::later(
            ctx.data(), [fn](auto... a) { (*fn)(std::move(a)...); },
            std::decay_t<decltype(args)>(std::forward<decltype(args)>(args))...);
    };
}

} // namespace ilv
