#include "core/memory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ilv::memory {

namespace {

// Long enough for the next screen a person opens after closing one to reuse
// the closed one's pages; giving them back sooner makes that screen fault
// every page of its records in anew.
constexpr int kQuietMs = 5000;

constexpr int kOwnPagesFrom = 256 * 1024;

} // namespace

void setUpAllocator()
{
#if defined(__GLIBC__)
    // A fixed threshold also stops glibc from raising it to the size of each
    // large block freed.
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
    // Two heaps in all: records made on the decoders and freed on other
    // threads otherwise leave a heap of their own per thread half used, which
    // trimming cannot give back.
    mallopt(M_ARENA_MAX, 2);
#endif
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseFreedMemorySoon()
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    // One timer for the application, restarted by each call.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(kQuietMs);
        QObject::connect(timer, &QTimer::timeout, app,
                         [] { QThreadPool::globalInstance()->start([] { releaseFreedMemory(); }); });
    }
    timer->start();
}

} // namespace ilv::memory
