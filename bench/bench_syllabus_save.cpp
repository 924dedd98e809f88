// What a syllabus save costs the window's thread before the request goes:
// the body of the whole tree written, for the tree bench_trees sends (a
// chapter of 2,000 topics, a regulation of 200 chapters of 10 topics, 40
// grades of 12 subjects of 4 regulations), the way the save writes it and,
// beside it, as a value tree then serialised (the tree copied first, as it
// was passed by value). No service is needed:
//
//     build/bench/bin/bench_syllabus_save [--runs N]
//
// Prints the median and the longest of N runs (100 unless told) and the
// machine's load.

#include "bench_support.h"
#include "core/json.h"
#include "models/syllabus.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

using namespace ilv;

namespace {

QByteArray asValueTree(SyllabusTree grades)
{
    json::object body;
    body["grades"] = syllabusToJson(grades);
    return dec::serialize(body);
}

template <typename F> void timeIt(const char *name, int runs, F f)
{
    std::vector<double> ms;
    qsizetype bytes = 0;
    for (int i = 0; i < runs + 1; ++i) {
        QElapsedTimer t;
        t.start();
        const QByteArray body = f();
        const double took = double(t.nsecsElapsed()) / 1e6;
        bytes = body.size();
        if (i > 0) // the first warms the heap
            ms.push_back(took);
    }
    std::printf("%-34s median %7.2f ms, longest %7.2f ms (%lld bytes)\n", name, bench::median(ms),
                *std::max_element(ms.begin(), ms.end()), static_cast<long long>(bytes));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 100;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i >= 0 && i + 1 < args.size())
        runs = std::max(1, args.at(i + 1).toInt());

    const json::value v = dec::parse(bench::largeSyllabusGrades());
    const SyllabusTree grades = syllabusFromJson(&v);
    if (syllabusSaveBody(grades) != asValueTree(grades)) {
        std::fprintf(stderr, "bench_syllabus_save: the two bodies differ\n");
        return 1;
    }
    std::printf("load %s, %d runs\n", qPrintable(bench::load()), runs);
    timeIt("written as text", runs, [&] { return syllabusSaveBody(grades); });
    timeIt("copied, value tree, serialised", runs, [&] { return asValueTree(grades); });
    return 0;
}
