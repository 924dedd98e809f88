#pragma once
// The work that quitting or signing out must not cut short: the writes in
// flight and the edits a holder keeps back for a moment before sending them.
//
// - ApiClient holds the drain for every request other than a GET, from its
//   start to its end.
// - A holder that delays a write (the syllabus editor's save) sends it at
//   once on flushRequested(), so that it becomes a write in flight.
// - finish() asks for that and completes when nothing holds the drain any
//   more, or when its cap has passed.
//
//     const bool drained = co_await lookup<Drain>(this).finish();

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QTimer;

namespace ilv {

template <typename T> class Completion;

class Drain : public QObject {
    Q_OBJECT
public:
    // Long enough for a save on a slow connection, short enough that a
    // closed window does not seem to hang.
    static constexpr int kCapMs = 5000;

    // One piece of work under way; it ends when the hold goes (or release()).
    class Hold {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold() { release(); }
        void release();

    private:
        friend class Drain;
        explicit Hold(Drain *drain) : drain_(drain) {}
        QPointer<Drain> drain_;
    };

    explicit Drain(QObject *parent = nullptr);
    // Waiters still waiting resume at once with Abandoned.
    ~Drain() override;

    [[nodiscard]] Hold hold();
    // How many holds are out.
    int holds() const { return holds_; }

    // Emits flushRequested() and completes with true once no hold is left
    // and none was taken in the two turns of the event loop after the last
    // one went (a finished write's callback runs on a later turn and may
    // send the next write), or with false when `capMs` passes first.
    [[nodiscard]] QCoro::Task<bool> finish(int capMs = kCapMs);

Q_SIGNALS:
    // Send every delayed write now.
    void flushRequested();

private:
    struct Waiter {
        std::shared_ptr<Completion<bool>> done;
        QTimer *cap;
    };
    void _released();
    void _scheduleCheck();
    void _check();
    void _end(const std::shared_ptr<Completion<bool>> &done, bool drained);

    int holds_ = 0;
    int quietTurns_ = 0;
    bool checkPosted_ = false;
    std::vector<Waiter> waiters_;
};

} // namespace ilv
