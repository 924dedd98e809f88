// The fees screen with 5,000 accounts against a loopback service, in a
// window of its own (run it under Xvfb): decoding the fee reply, the time
// from its bytes being written to the screen's first painted frame with rows,
// every frame of a full scroll, and a payment's reload (every row replaced,
// one card open, the row heights laid out again), all through the screen's
// own rows and painter.
//
//     xvfb-run -a build/bench/bin/bench_fees [--runs N] [--rows N]
//
// Prints each figure's median over the runs (the scroll's frames pooled).

#include "bench_support.h"
#include "core/api_client.h"
#include "core/json.h"
#include "models/fees.h"
#include "state/app_scope.h"
#include "state/settings_controller.h"
#include "theme/app_theme.h"
#include "ui/institute/fees/fees_page.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/refresh.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <boost/json.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ilv;

namespace {

using bench::median;
using bench::percentile;
using bench::spinUntil;

// Builds the fee reply for `n` accounts from the row index alone, so equal counts give equal bytes
// and runs can be compared. Row i has its first i % 4 terms paid at 6000 each: row 6 has terms 1
// and 2 paid, 12000 paid and a balance of 12000. Names repeat after 24 rows, ids do not.
std::string reply(int n)
{
    static const char *first[] = {"Aarav", "Diya", "Ishaan", "Meera", "Kabir", "Ananya", "Rohan", "Saanvi"};
    static const char *last[] = {"Sharma", "Iyer", "Nair", "Menon", "Reddy", "Gupta", "Banerjee", "Rao"};
    boost::json::array rows;
    for (int i = 0; i < n; ++i) {
        boost::json::array terms;
        for (int t = 1; t <= 4; ++t)
            terms.push_back({{"name", "Term " + std::to_string(t)},
                             {"startDate", "2025-0" + std::to_string(3 * t) + "-01"},
                             {"dueDate", "2025-0" + std::to_string(3 * t) + "-15"},
                             {"amount", 6000},
                             {"paid", t <= i % 4},
                             {"concession", i % 19 == 0 && t == 2 ? "merit" : ""}});
        rows.push_back({{"_id", "st-" + std::to_string(i)},
                        {"fullName", std::string(first[i % 8]) + " " + last[(i / 3) % 8]},
                        {"instituteId", "OAK-" + std::to_string(10000 + i)},
                        {"className", "Grade " + std::to_string(1 + i % 10)},
                        {"section", "A"},
                        {"academicYear", "2025-26"},
                        {"status", i % 4 == 0   ? "overdue"
                                   : i % 4 == 3 ? "paid"
                                                : "pending"},
                        {"net", 24000},
                        {"paid", 6000 * (i % 4)},
                        {"balance", 24000 - 6000 * (i % 4)},
                        {"terms", std::move(terms)},
                        {"payments", boost::json::array()}});
    }
    return boost::json::serialize(boost::json::object{{"rows", std::move(rows)}, {"summary", boost::json::object()}});
}

} // namespace

// Each run decodes the reply on its own, then opens a fresh screen on a fresh server for the first
// frame, the scroll and the reload, in that order.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int runs = 5;
    int rows = 5000;
    // Stops one short of the end so that argv[i + 1] exists; a flag given last without a value is
    // ignored. A value that is not a number reads as 0 and is raised to 1.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0)
            runs = std::max(1, atoi(argv[i + 1]));
        if (qstrcmp(argv[i], "--rows") == 0)
            rows = std::max(1, atoi(argv[i + 1]));
    }
    AppTheme::light().apply();
    const std::string body = reply(rows);
    const QByteArray bytes = QByteArray::fromStdString(body);

    std::vector<double> decode, first, frames, reloads;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // The parsed value is a temporary, so freeing it counts in this figure; the records live
        // until the run ends, so freeing them does not.
        const FeesView decoded = FeesView::fromJson(dec::asObject(dec::parse(bytes)));
        decode.push_back(t.nsecsElapsed() / 1e6);
        // A wrong count is only reported; the run goes on and its times are still used.
        if (decoded.rows.size() != rows)
            std::fprintf(stderr, "decoded %lld rows\n", qlonglong(decoded.rows.size()));

        bench::ReplyServer server(
            {{"/students/fees", bytes}, {"/students/filters", R"({"classes":["Grade 1"],"years":["2025-26"]})"}},
            "/students/fees");
        bench::ScreenHost host(server.baseUrl(), QSize(760, 800));
        auto *page = new FeesPage;
        nav::show(host.frame.home(), page);
        // Waits until the fee request is held at the server and the page is up, so building the
        // page and sending the request stay out of the first-frame time.
        spinUntil([&] { return server.holding() && page->isVisible(); });
        QCoreApplication::processEvents();
        RollView *list = page->list();
        QElapsedTimer clock;
        // Set up before the release so that the first frame with rows cannot be missed; it reads
        // the clock started just below.
        bench::FirstRows painted(list, clock);
        clock.start();
        server.release();
        spinUntil([&] { return painted.at.has_value(); });
        first.push_back(painted.at.value_or(0));

        // Appends to the same list in every run, so the median and percentiles cover the frames of
        // all runs together.
        bench::timeScroll(list, frames);
        list->verticalScrollBar()->setValue(0);

        // A payment's reload: a card open, then every row replaced.
        Q_EMIT list->recordActivated(rows / 2);
        QCoreApplication::processEvents();
        bool done = false;
        // Connected before the trigger, so a refresh that ends quickly is still noticed.
        QObject::connect(page->refresh(), &Refresh::finished, page, [&done] { done = true; });
        t.restart();
        // When no refresh starts, the run adds no reload sample, instead of waiting for an end
        // that would not come.
        if (page->refresh()->trigger()) {
            spinUntil([&] { return done; });
            // repaint() paints at once, where update() would only queue it, so drawing the new
            // rows falls inside the measured time.
            list->viewport()->repaint();
            reloads.push_back(t.nsecsElapsed() / 1e6);
        }

        nav::pop(page);
        // processEvents() alone does not deliver deferred deletes outside a running event loop, so
        // they are sent by hand; otherwise objects from finished runs would pile up and weigh on
        // later ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    std::printf("fees screen, %d rows (%.1f MB reply), %d runs (medians)\n", rows, bytes.size() / 1e6, runs);
    std::printf("decode the reply      %8.2f ms\n", median(decode));
    std::printf("reply to first frame  %8.2f ms\n", median(first));
    std::printf("scroll frame          %8.2f ms   (p99 %.2f ms, max %.2f ms)\n", median(frames),
                percentile(frames, 0.99), percentile(frames, 1.0));
    std::printf("reload, one card open %8.2f ms   (the service's answer included)\n", median(reloads));
    return 0;
}
