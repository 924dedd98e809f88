#pragma once
// Latest wins: each request supersedes the one before it. Only the newest
// answer is handed on; a superseded request is aborted at the network (its
// reply is never read) and its answer dropped. Requests may wait for a
// delay restarted by every new one (searches as the user types). Cancelled
// when the query goes, so a screen or holder that owns one as a member stops
// its requests by closing.
//
//     LatestQuery<TemplatePage> page_{this};                    // `this`: the callbacks' context
//     LatestQuery<UsernameCheck> check_{this, 450};
//
//     page_.start([this] { return service_.templates(exam_, 1, q_, sort_); },
//                 [this](Outcome<TemplatePage> r) { ... });   // at once
//     check_.schedule([name] { ... }, [this](Outcome<UsernameCheck> r) { ... }); // after the delay
//     std::optional<Outcome<Plan>> r = co_await plan_.next([this] { return service_.load(); });
//
// The callback of start() and schedule() follows the contract of
// core/async.h: a later turn of the event loop, while the context lives,
// and only for the newest request. next() answers none when the request was
// superseded or cancelled.

#include "core/api_client.h"
#include "core/async.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace ilv {

template <typename T> class LatestQuery {
public:
    using Make = std::function<QCoro::Task<T>()>;
    using Done = std::function<void(Outcome<T>)>;

    // `delayMs` is the wait of schedule(); start() never waits.
    explicit LatestQuery(QObject *context, int delayMs = 0) : context_(context), state_(std::make_shared<State>())
    {
        timer_.setSingleShot(true);
        timer_.setInterval(delayMs);
        QObject::connect(&timer_, &QTimer::timeout, context, [this] {
            Make make = std::move(pendingMake_);
            Done done = std::move(pendingDone_);
            start(std::move(make), std::move(done));
        });
    }
    ~LatestQuery() { cancel(); }
    LatestQuery(const LatestQuery &) = delete;
    LatestQuery &operator=(const LatestQuery &) = delete;

    // Starts a request now, superseding any running or waiting one.
    void start(Make make, Done done)
    {
        timer_.stop();
        pendingMake_ = {};
        pendingDone_ = {};
        auto ticket = std::make_shared<quint64>(0);
        auto task = next(std::move(make), ticket);
        within(context_).run(std::move(task),
                             [state = state_, ticket, done = std::move(done)](Outcome<std::optional<Outcome<T>>> r) {
                                 // Delivered a turn after it ended: still the newest?
                                 if (!r.ok() || !r.value() || state->current != *ticket)
                                     return;
                                 if (done)
                                     done(std::move(*r.value()));
                             });
    }

    // Supersedes any running request at once, and starts this one after the
    // delay unless another call comes first.
    void schedule(Make make, Done done)
    {
        _supersede();
        pendingMake_ = std::move(make);
        pendingDone_ = std::move(done);
        timer_.start();
    }

    // Starts a request now and awaits it: its outcome, or none when it was
    // superseded or cancelled before it ended.
    [[nodiscard]] QCoro::Task<std::optional<Outcome<T>>> next(Make make) { return next(std::move(make), nullptr); }

    // Stops everything: a waiting request is not sent, a running one is
    // aborted, and no answer is handed on.
    void cancel()
    {
        timer_.stop();
        pendingMake_ = {};
        pendingDone_ = {};
        _supersede();
    }

    // A request is waiting for its delay or has not been answered yet.
    bool busy() const { return timer_.isActive() || state_->running; }
    bool waiting() const { return timer_.isActive(); }

private:
    struct State {
        quint64 current = 0; // the newest request's number
        bool running = false;
        std::shared_ptr<AbortToken> token;
    };

    void _supersede()
    {
        ++state_->current;
        state_->running = false;
        if (auto token = std::exchange(state_->token, {}))
            token->abort(); // may end the superseded request right here
    }

    QCoro::Task<std::optional<Outcome<T>>> next(Make make, std::shared_ptr<quint64> ticket)
    {
        _supersede();
        const quint64 n = state_->current;
        if (ticket)
            *ticket = n;
        state_->running = true;
        auto token = std::make_shared<AbortToken>();
        state_->token = token;
        std::optional<QCoro::Task<T>> task;
        std::exception_ptr failed;
        try {
            task.emplace(AbortScope::within(token, make));
        } catch (...) {
            failed = std::current_exception();
        }
        return await(state_, n, std::move(task), failed);
    }

    static QCoro::Task<std::optional<Outcome<T>>> await(std::shared_ptr<State> state, quint64 n,
                                                        std::optional<QCoro::Task<T>> task, std::exception_ptr failed)
    {
        Outcome<T> out;
        if (task)
            out = co_await detail::settle(std::move(*task));
        else
            out.setError(failed);
        if (state->current != n)
            co_return std::nullopt;
        state->token.reset();
        state->running = false;
        co_return std::optional<Outcome<T>>(std::move(out));
    }

    QPointer<QObject> context_;
    std::shared_ptr<State> state_;
    QTimer timer_;
    Make pendingMake_;
    Done pendingDone_;
};

// Latest wins among calls that all run to their answer (writes, which are
// never superseded, beside the loads of the same record): each call takes its
// place as it starts, and its answer is taken unless one of a call started
// later was taken already.
//
//     const Newest::Place place = plan_.place();   // as the call starts
//     ...
//     if (!plan_.take(place))                      // its answer came after a newer one's
//         stale_ = true;
class Newest {
public:
    class Place {
        friend class Newest;
        quint64 n_ = 0;
    };

    Place place()
    {
        Place p;
        p.n_ = ++started_;
        return p;
    }
    // No answer of a call started later was taken.
    bool current(const Place &p) const { return p.n_ > taken_; }
    // Takes the answer of `p` when it is current (false: it is older).
    bool take(const Place &p)
    {
        if (!current(p))
            return false;
        taken_ = p.n_;
        return true;
    }

private:
    quint64 started_ = 0;
    quint64 taken_ = 0;
};

} // namespace ilv
