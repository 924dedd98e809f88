#pragma once
// What the benchmarks share: waiting on the event loop, the figures over
// runs, and a full scroll timed frame by frame.

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace bench {

// Runs the event loop until `cond` holds, for 10 s at the most.
template <typename Cond> void spinUntil(Cond cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value at fraction `q` of the sorted figures (1.0 is the maximum).
inline double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// Scrolls `area` from the top to the end, 40 px a frame, each frame painted
// at once; appends each frame's milliseconds to `frames` and returns how
// many there were.
inline int timeScroll(QAbstractScrollArea *area, std::vector<double> &frames)
{
    QScrollBar *bar = area->verticalScrollBar();
    int count = 0;
    for (int y = 0; y <= bar->maximum(); y += 40) {
        QElapsedTimer f;
        f.start();
        bar->setValue(y);
        area->viewport()->repaint();
        frames.push_back(double(f.nsecsElapsed()) / 1e6);
        ++count;
    }
    return count;
}

} // namespace bench
