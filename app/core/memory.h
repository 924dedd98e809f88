#pragma once
// Giving freed memory back to the system. The allocator keeps the pages a
// large screen freed for the process to reuse; after such a screen goes,
// releaseFreedMemorySoon() asks it to return them once the client has had no
// such screen close for a while, so that the next screen opened meanwhile
// reuses them instead of faulting fresh pages in.

#include <QThreadPool>

#include <utility>

namespace ilv::memory {

// Records in a list that leaves enough freed pages behind to give back, and
// takes long enough to free to do it on a worker.
inline constexpr int kLargeList = 500;

// Call once at start: blocks of 256 KiB and more (a reply's bytes, its
// parse's arena, a roll's record array) get pages of their own, given back
// the moment they are freed, instead of staying with the heap after the
// allocator has learnt to keep blocks that size; and every thread shares
// two heaps.
void setUpAllocator();

// Returns the freed pages of every heap to the system, on a worker, once no
// call has come for a few seconds; each call pushes it back. A no-op where
// the allocator cannot do it.
void releaseFreedMemorySoon();

// Returns the freed pages of every heap to the system, at once, on this
// thread.
void releaseFreedMemory();

// Destroys `value` on a worker thread, so that a list of thousands of
// records frees its texts there and not in a turn of this one. Only for
// values that share nothing, or share only through Qt's atomic reference
// counts (its containers and texts), with what stays here.
template <typename T> void releaseOffThread(T value)
{
    QThreadPool::globalInstance()->start([held = std::move(value)]() mutable { T gone = std::move(held); });
}

} // namespace ilv::memory
