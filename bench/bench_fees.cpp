// The fee list with 5,000 accounts, in a window of its own (run it under
// Xvfb): decoding the fee reply, the time from handing the rows to the view
// to its first painted frame, every frame of a full scroll, and a reload of
// all rows with one card open (the row heights laid out again).
//
//     xvfb-run -a build/release/bin/bench_fees [--runs N] [--rows N]
//
// Prints each figure's median over the runs (the scroll's frames pooled).

#include "bench_support.h"
#include "core/json.h"
#include "models/fees.h"
#include "theme/app_theme.h"
#include "ui/institute/fees/fee_card.h"
#include "ui/widgets/roll_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QScrollBar>

#include <boost/json.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ilv;

namespace {

using bench::median;
using bench::percentile;
using bench::spinUntil;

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

QString keyOf(const FeeRow &r) { return r.id + QChar(0x1f) + r.academicYear; }

class TimedRoll : public RollView {
public:
    int frames = 0;
    void relayout() { doItemsLayout(); }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        RollView::paintEvent(e);
        ++frames;
    }
};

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
    const std::string body = reply(rows);

    std::vector<double> decode, first, frames, reloads;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        FeesView view = FeesView::fromJson(boost::json::parse(body).as_object());
        decode.push_back(t.nsecsElapsed() / 1e6);

        // As the fees screen does it: painted rows, one taller open row.
        QHash<QString, int> open;
        t.restart();
        auto *list = new TimedRoll;
        auto *roll =
            new Roll<FeeRow>({.key = keyOf, .text = [](const FeeRow &r) { return FeeLine::accessibleText(r); }});
        auto *painter = new RollPainter<FeeRow>(
            *roll, FeeLine::height(),
            [](QPainter &p, const RollCell &cell, const FeeRow &r) {
                FeeLine::paint(p, cell.content, r, 0, cell.tokens);
            },
            [&open](const FeeRow &r) { return open.value(keyOf(r), FeeLine::height()); });
        painter->setShowsChevron(false);
        list->setRoll(roll, painter);
        roll->setRecords(view.rows);
        list->resize(760, 800);
        list->show();
        spinUntil([&] { return list->frames > 0; });
        first.push_back(t.nsecsElapsed() / 1e6);

        bench::timeScroll(list, frames);
        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(0);

        // A payment's reload: every row replaced, one card open.
        open.insert(keyOf(view.rows.at(rows / 2)), 620);
        t.restart();
        roll->setRecords(view.rows);
        list->relayout();
        list->viewport()->repaint();
        reloads.push_back(t.nsecsElapsed() / 1e6);

        delete list;
        QCoreApplication::processEvents();
    }

    std::printf("fee list, %d rows, %d runs (medians)\n", rows, runs);
    std::printf("decode the reply      %8.2f ms\n", median(decode));
    std::printf("first painted frame   %8.2f ms\n", median(first));
    std::printf("scroll frame          %8.2f ms   (p99 %.2f ms, max %.2f ms)\n", median(frames),
                percentile(frames, 0.99), percentile(frames, 1.0));
    std::printf("reload, one card open %8.2f ms\n", median(reloads));
    return 0;
}
