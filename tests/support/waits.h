#pragma once
// Letting time pass in a test. Whatever is to happen is waited for on its
// condition (QTRY_*, waitUntil, FakeService::waitForRequests); these name the
// other reasons a test runs the event loop for a while, so that no bare
// sleep is left for a reader to guess at.

#include <QTest>

class QWidget;

namespace ilv::test {

// How long a wait for a condition holds out before it fails: long enough for
// one step of a sanitised test among many on a loaded machine (seconds), and
// only a failing test ever waits it out. The QTRY_ macros below get the same.
inline constexpr int kWaitMs = 20000;

// A window in which something must NOT happen (a request sent, a callback
// run, a stale answer applied): runs the event loop, deferred deletions
// included, for `ms`; the caller then checks that nothing did. Longer than
// what it rules out (a debounce, a scripted reply's delay).
void quietFor(int ms);

// A user's pause between two steps (typing pace, a second tap within a
// mark's span), where the behaviour under test depends on the time between
// them: runs the event loop for `ms`.
void pauseFor(int ms);

// Lets `ms` pass without running the event loop, as while the window is
// busy: no timer fires meanwhile, and one that came due fires at the next
// turn. Gives steps a pace that no timer can race, whatever the machine's
// load: keys typed `stall` apart each restart a debounce before it can fire,
// and a test then checks, once it fires, that at least the delay went by
// after the last key.
void stall(int ms);

// One turn of a loop that waits on a condition: sleeps until an event
// arrives, at most about 2 ms (for a condition no event announces), instead
// of spinning on the processor, then handles everything pending.
void nextTurn();

// Handles what is posted now (layout requests, zero timers, deferred
// deletions), a few turns deep.
void flushPosted();

// Until no animation under `root` runs (a sheet rising, a card opening) and
// what was posted meanwhile (layout requests, zero timers, deferred
// deletions) is handled: the state a screenshot or a geometry check should
// see. False when an animation still runs after `timeoutMs`.
[[nodiscard]] bool settle(const QWidget *root, int timeoutMs = kWaitMs);

} // namespace ilv::test

// Qt's QTRY_ macros, with kWaitMs in place of their 5 s.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::ilv::test::kWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, ::ilv::test::kWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ::ilv::test::kWaitMs)
