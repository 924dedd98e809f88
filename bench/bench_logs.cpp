// The activity log with 5,000 entries over about two years (run it under
// Xvfb): decoding the reply, the time from handing the entries to the list
// to its first painted frame (day grouping included), opening one entry to
// its details, and every frame of a full scroll from top to bottom.
//
//     xvfb-run -a build/bench/bin/bench_logs [--runs N] [--rows N]
//
// Prints each figure's median over the runs (the scroll's frames pooled).

#include "bench_support.h"
#include "core/json.h"
#include "models/log_entry.h"
#include "theme/app_theme.h"
#include "ui/institute/admin/logs_page.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ilv;

namespace {

using bench::median;
using bench::spinUntil;

// Counts the frames the list paints.
class TimedLog : public LogRoll {
public:
    int frames = 0;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        LogRoll::paintEvent(e);
        ++frames;
    }
};

// One class of `n` entries, newest first, a few an hour apart, with details.
QByteArray logReply(int n)
{
    static const char *const actions[] = {"added", "updated", "removed", "generated", "payment", "noted"};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    json::array rows;
    rows.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const auto s = [](const QString &t) { return json::string(t.toStdString()); };
        json::object e{
            {"id", s(QStringLiteral("log-%1").arg(i))},
            {"area", "trainers"},
            {"action", actions[i % 6]},
            {"summary", s(QStringLiteral("Changed the record of staff member %1").arg(i))},
            {"at", s(now.addSecs(-qint64(i) * 4 * 3600).toString(Qt::ISODate))},
            {"actor", json::object{{"name", i % 3 ? "Oakvantry Public School" : "Meera Iyer"},
                                   {"kind", i % 3 ? "institute" : "staff"},
                                   {"staffId", "OAK-S-001"}}},
            {"target", json::object{{"kind", "staff"}, {"label", s(QStringLiteral("Staff %1").arg(i))}}},
            {"details", json::object{{"role", "Teacher"},
                                     {"joiningDate", "2021-06-01"},
                                     {"monthlySalary", 58000 + i},
                                     {"subjects", json::array{"Maths", "Physics"}}}},
        };
        rows.push_back(std::move(e));
    }
    json::object o{{"areas", json::object{{"trainers", n}}},
                   {"total", n},
                   {"actors", json::object{{"institute", n}, {"staff", 0}}},
                   {"latest", json::string(now.toString(Qt::ISODate).toStdString())},
                   {"groups", json::object{{"trainers", std::move(rows)}}}};
    return dec::serialize(o);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppTheme::light().apply();
    int runs = 3;
    int rows = 5000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--rows"))
            rows = qMax(1, args[i + 1].toInt());
    }

    const QByteArray reply = logReply(rows);
    std::vector<double> decode, first, open, scroll;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const LogsData data = LogsData::fromJson(dec::parse(reply).as_object());
        decode.push_back(double(t.nsecsElapsed()) / 1e6);
        const QList<LogEntry> entries = data.rowsFor(QStringLiteral("trainers"));

        TimedLog view;
        view.resize(900, 800);
        view.show();
        spinUntil([&] { return view.frames > 0; });
        int before = view.frames;
        t.restart();
        view.setEntries(entries);
        spinUntil([&] { return view.frames > before; });
        first.push_back(double(t.nsecsElapsed()) / 1e6);

        before = view.frames;
        t.restart();
        view.toggle(0);
        spinUntil([&] { return view.frames > before; });
        open.push_back(double(t.nsecsElapsed()) / 1e6);

        bench::timeScroll(&view, scroll);
    }
    std::printf("log of %d entries, medians of %d runs\n", rows, runs);
    std::printf("  decode reply      %8.2f ms (%lld KiB)\n", median(decode), qlonglong(reply.size() / 1024));
    std::printf("  first frame       %8.2f ms\n", median(first));
    std::printf("  open one entry    %8.2f ms\n", median(open));
    std::printf("  scroll frame      %8.2f ms (%zu frames)\n", median(scroll), scroll.size());
    return 0;
}
