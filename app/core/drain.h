#pragma once
// The work that quitting or signing out must not cut short: the writes in
// flight and the edits a holder keeps back for a moment before sending them.
//
// - ApiClient holds the drain for every request other than a GET, from its
//   start to its end.
// - A holder that delays a write (the syllabus editor's save) sends it at
//   once on flushRequested(), so that it becomes a write in flight.
// - finish() asks for that and completes when nothing holds the drain any
//   more, or when its cap (if any) has passed. Every write ends by itself,
//   at its answer or at its own time-outs, so a wait without a cap ends too.
// - A hold that goes without having been marked done() counts as a failed
//   write (failures()), so a closing window can tell that something did not
//   reach the service; one marked answered() was refused by the service
//   (answered(), of the failures), any other got no answer.
//
//     const int failedBefore = drain.failures();
//     const bool drained = co_await lookup<Drain>(this).finish(Drain::kNoCap);
//     if (drain.failures() > failedBefore) ...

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
    // The cap of a sign-out: long enough for a save on a slow connection,
    // short enough that signing out does not seem to hang (a write cut off
    // by it still goes on).
    static constexpr int kCapMs = 5000;
    // Waits for every write to end by itself.
    static constexpr int kNoCap = 0;

    // One piece of work under way; it ends when the hold goes (or release()).
    class Hold {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold() { release(); }
        // The work succeeded; without this its release counts as a failure.
        void done() { ok_ = true; }
        // The service answered, refusing it (an error status).
        void answered() { answered_ = true; }
        void release();

    private:
        friend class Drain;
        explicit Hold(Drain *drain) : drain_(drain) {}
        QPointer<Drain> drain_;
        bool ok_ = false;
        bool answered_ = false;
    };

    explicit Drain(QObject *parent = nullptr);
    // Waiters still waiting resume at once with Abandoned.
    ~Drain() override;

    [[nodiscard]] Hold hold();
    // How many holds are out.
    int holds() const { return holds_; }
    // How many holds have gone without being marked done, in all.
    int failures() const { return failures_; }
    // Of those, how many the service answered with a refusal.
    int refusals() const { return refusals_; }

    // Emits flushRequested() and completes with true once no hold is left
    // and none was taken in the two turns of the event loop after the last
    // one went (a finished write's callback runs on a later turn and may
    // send the next write), or with false when `capMs` (unless kNoCap)
    // passes first.
    [[nodiscard]] QCoro::Task<bool> finish(int capMs = kCapMs);

Q_SIGNALS:
    // Send every delayed write now.
    void flushRequested();
    // Once per finish(), before its first flushRequested(): the user leaves
    // (quits, closes the window, signs out). A holder sends then what it
    // keeps for the user's leave, such as a tree whose save failed.
    void leaveRequested();
    // The number of holds out changed.
    void holdsChanged(int holds);

private:
    struct Waiter {
        std::shared_ptr<Completion<bool>> done;
        QTimer *cap; // none without a cap
    };
    void _released(bool ok, bool answered);
    void _scheduleCheck();
    void _check();
    void _end(const std::shared_ptr<Completion<bool>> &done, bool drained);

    int holds_ = 0;
    int failures_ = 0;
    int refusals_ = 0;
    int quietTurns_ = 0;
    bool checkPosted_ = false;
    std::vector<Waiter> waiters_;
};

} // namespace ilv
