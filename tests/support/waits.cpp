#include "support/waits.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace ilv::test {

namespace {
bool animating(const QWidget *root)
{
    for (const QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
        if (a->state() == QAbstractAnimation::Running)
            return true;
    return false;
}
} // namespace

void flushPosted()
{
    // A few turns, so what one posted event posts in turn is handled too.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void nextTurn()
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(2);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Then what that posted, as deep as it goes, before the caller looks.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void quietFor(int ms) { QTest::qWait(ms); }

void pauseFor(int ms) { QTest::qWait(ms); }

void stall(int ms) { QTest::qSleep(ms); }

bool settle(const QWidget *root, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    flushPosted();
    while (root && animating(root)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
        flushPosted();
    }
    return true;
}

} // namespace ilv::test
