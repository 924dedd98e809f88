// Laying out long unbroken texts (no spaces, as a hostile or careless service
// may send them) the way the kit's text label does, for a label with a
// two-line limit, a one-line label and one without a limit.
//
//   bench_text_layout [rounds]
//
// Each case prints the median, min and max time of one layout at a 340 px
// width, the median processor time of the thread (what a loaded machine
// does not stretch) and how many characters the layout shows. Goal: every
// case under 5 ms, the time following the shown text, not the text's length.

#include "theme/tokens.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ilv;

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QString unbroken(qsizetype bytes)
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString s;
    s.reserve(bytes);
    for (qsizetype i = 0; i < bytes; ++i)
        s.append(alphabet.at(i % alphabet.size()));
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QFont font = T::body(ColorRole::ink).font();
    constexpr qreal kWidth = 340;

    struct Case {
        const char *name;
        int maxLines;
        bool wrap;
    };
    const Case cases[] = {{"two lines", 2, true}, {"one line", 1, false}, {"no limit", 0, true}};
    const std::pair<const char *, qsizetype> sizes[] = {{"1 KB", 1024}, {"100 KB", 100 * 1024}, {"1 MB", 1024 * 1024}};

    std::printf("layout of unbroken text at %.0f px, %d rounds (goal: every case under 5 ms)\n", kWidth, rounds);
    std::printf("  %-10s %-7s %9s %9s %9s %9s %8s %12s\n", "label", "text", "median", "min", "max", "cpu", "shown",
                "us/1k shown");
    for (const Case &c : cases) {
        for (const auto &[label, bytes] : sizes) {
            const QString text = unbroken(bytes);
            std::vector<double> ms, cpu;
            qsizetype shown = 0;
            layoutText(text, font, kWidth, c.maxLines, c.wrap); // warm the font caches
            for (int r = 0; r < rounds; ++r) {
                QElapsedTimer t;
                const double c0 = cpuMs();
                t.start();
                const QStringList lines = layoutText(text, font, kWidth, c.maxLines, c.wrap);
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
                cpu.push_back(cpuMs() - c0);
                shown = 0;
                for (const QString &l : lines)
                    shown += l.size();
            }
            std::sort(ms.begin(), ms.end());
            std::sort(cpu.begin(), cpu.end());
            const double med = ms[ms.size() / 2];
            const double cmed = cpu[cpu.size() / 2];
            std::printf("  %-10s %-7s %6.3f ms %6.3f ms %6.3f ms %6.3f ms %8lld %12.1f\n", c.name, label, med,
                        ms.front(), ms.back(), cmed, static_cast<long long>(shown),
                        shown ? cmed * 1e6 / double(shown) : 0.0);
        }
    }
    return 0;
}
