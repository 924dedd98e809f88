// The roll view with 5,000 records, in a window of its own (run it under
// Xvfb): the time from handing the records to the view to its first painted
// frame, every frame of a full scroll from top to bottom, a theme switch
// with the list shown, and the heap the rows take.
//
//     xvfb-run -a build/release/bin/bench_roll [--runs N] [--rows N]
//
// Prints each figure's median over the runs (the scroll's frames pooled).

#include "theme/app_theme.h"
#include "ui/widgets/common.h"
#include "ui/widgets/roll_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ilv;

namespace {

struct Member {
    QString id;
    QString name;
    QString line;
    bool active;
    bool teaching;
};

QList<Member> members(int n)
{
    static const QStringList first{"Aarav", "Diya", "Ishaan", "Meera", "Kabir", "Ananya", "Rohan", "Saanvi"};
    static const QStringList last{"Sharma", "Iyer", "Nair", "Menon", "Reddy", "Gupta", "Banerjee", "Rao"};
    QList<Member> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("st-%1").arg(i), first.at(i % first.size()) + QLatin1Char(' ') + last.at((i / 3) % last.size()),
                    QStringLiteral("OAK-%1 · %2-A · 2024-2025 · R%3").arg(10000 + i).arg(1 + i / 250).arg(1 + i % 250),
                    i % 7 != 3, i % 3 != 0});
    return out;
}

PersonRow personRow(const Member &m)
{
    return {m.name, m.active ? QString() : QStringLiteral("inactive"), TagTone::strike, m.line,
            {{QStringLiteral("Teacher"), TagTone::quiet},
             {m.teaching ? QStringLiteral("teaching") : QStringLiteral("non-teaching"),
              m.teaching ? TagTone::outline : TagTone::quiet}}};
}

// Counts the frames the view paints.
class TimedRoll : public RollView {
public:
    int frames = 0;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        RollView::paintEvent(e);
        ++frames;
    }
};

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

template <typename Cond>
void spinUntil(Cond cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int runs = 5;
    int rows = 5000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0)
            runs = std::max(1, atoi(argv[i + 1]));
        if (qstrcmp(argv[i], "--rows") == 0)
            rows = std::max(1, atoi(argv[i + 1]));
    }
    AppTheme::light().apply();

    std::vector<double> first, frames, switches, heap, framesPerRun;
    for (int run = 0; run < runs; ++run) {
        AppTheme::light().apply();
        const size_t before = heapInUse();
        QList<Member> records = members(rows);

        QElapsedTimer t;
        t.start();
        auto *view = new TimedRoll;
        auto *roll = new Roll<Member>({[](const Member &m) { return m.id; },
                                       [](const Member &m) { return personRow(m).accessibleText(); }});
        auto *painter = new RollPainter<Member>(*roll, PersonRow::height(true), [](QPainter &p, const RollCell &cell,
                                                                                   const Member &m) {
            personRow(m).paint(p, cell);
        });
        view->setRoll(roll, painter);
        roll->setRecords(std::move(records));
        view->resize(480, 800);
        view->show();
        spinUntil([&] { return view->frames > 0; });
        first.push_back(t.nsecsElapsed() / 1e6);
        heap.push_back(double(heapInUse() - before) / (1024.0 * 1024.0));

        // A full scroll, one frame per 40 px, each painted at once.
        QScrollBar *bar = view->verticalScrollBar();
        int count = 0;
        for (int y = 0; y <= bar->maximum(); y += 40) {
            QElapsedTimer f;
            f.start();
            bar->setValue(y);
            view->viewport()->repaint();
            frames.push_back(f.nsecsElapsed() / 1e6);
            ++count;
        }
        framesPerRun.push_back(count);

        // Back to the top, then light to dark with the list shown.
        bar->setValue(0);
        QCoreApplication::processEvents();
        const int painted = view->frames;
        t.restart();
        AppTheme::dark().apply();
        spinUntil([&] { return view->frames > painted; });
        switches.push_back(t.nsecsElapsed() / 1e6);

        delete view;
        QCoreApplication::processEvents();
    }

    std::printf("roll view, %d rows, %d runs (medians)\n", rows, runs);
    std::printf("first painted frame   %8.2f ms\n", median(first));
    std::printf("scroll frame          %8.2f ms   (p99 %.2f ms, max %.2f ms, %d frames a scroll)\n", median(frames),
                percentile(frames, 0.99), percentile(frames, 1.0), int(median(framesPerRun)));
    const auto over = std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 8.0; });
    std::printf("scroll frames > 8 ms  %8lld of %zu\n", static_cast<long long>(over), frames.size());
    std::printf("theme switch          %8.2f ms\n", median(switches));
    std::printf("heap for the rows     %8.2f MiB  (records, model and view)\n", median(heap));
    return 0;
}
