#include "core/memory.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ilv::memory {

namespace {

// Long enough for a closing screen's deferred deletions and the repaint of
// what it uncovers.
constexpr int kQuietMs = 400;

bool g_pending = false;

} // namespace

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseFreedMemorySoon()
{
    auto *app = QCoreApplication::instance();
    if (!app || g_pending)
        return;
    g_pending = true;
    QTimer::singleShot(kQuietMs, app, [] {
        g_pending = false;
        releaseFreedMemory();
    });
}

} // namespace ilv::memory
