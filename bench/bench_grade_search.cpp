// The instant search of a grade's student list: the time to pick the
// visible students out of a grade of N (the all-students tab and one
// section's tab) for a few typed queries, as each keystroke does.
//
//     build/bench/bin/bench_grade_search [--runs N] [--students N]
//
// Prints each figure's median over the runs.

#include "bench_support.h"
#include "ui/institute/grade/students_page.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ilv;

namespace {

using bench::median;

QList<BatchSection> grade(int students)
{
    static const QStringList first{"Aarav", "Diya", "Ishaan", "Meera", "Kabir", "Ananya", "Rohan", "Saanvi"};
    static const QStringList last{"Sharma", "Iyer", "Nair", "Menon", "Reddy", "Gupta", "Banerjee", "Rao"};
    QList<BatchSection> out;
    for (const char *name : {"A", "B", "C", "D"})
        out.append({QString::fromLatin1(name), 0, {}});
    for (int i = 0; i < students; ++i) {
        BatchSection &s = out[i % out.size()];
        s.students.append({QStringLiteral("OAK-%1").arg(10000 + i, 5, 10, QLatin1Char('0')),
                           first.at(i % first.size()) + QLatin1Char(' ') + last.at((i / 3) % last.size()),
                           QString::number(1 + i / 4), s.section, QStringLiteral("active")});
        ++s.count;
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int runs = 21;
    int students = 5000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--students"))
            students = std::max(1, args[i + 1].toInt());
    }
    const QList<BatchSection> sections = grade(students);
    for (const char *tab : {"all", "B"}) {
        for (const char *query : {"", "a", "an", "ann", "oak-12", "zzz"}) {
            std::vector<double> ms;
            qsizetype shown = 0;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                t.start();
                shown = StudentsPage::visibleStudents(sections, QString::fromLatin1(tab), QString::fromLatin1(query))
                            .size();
                ms.push_back(t.nsecsElapsed() / 1e6);
            }
            std::printf("tab %-3s query %-8s shown %6lld  median %.3f ms\n", tab, query, static_cast<long long>(shown),
                        median(ms));
        }
    }
    return 0;
}
