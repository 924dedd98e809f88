// Screens at 5,000 records against the stand-in with its large seed, in a
// window of their own (run it under Xvfb):
//
//     xvfb-run -a build/bench/bin/bench_screens [--runs N] [--only NAME] [--coding gzip|identity]
//
// Each screen is measured twice, against a stand-in that sends its large
// replies gzip (as a client that asks for it gets them) and against one
// that sends them uncompressed, and the two are printed side by side; with
// --coding, only the one.
//
// Under callgrind, instructions are collected only from each click to its
// frame, through each reload (the staff and students lists) and from each
// closing through the quiet moment after it, one file per thread and phase
// (the phase is named in the file's head):
//
//     xvfb-run -a valgrind --tool=callgrind --collect-atstart=no --separate-threads=yes
//         build/bench/bin/bench_screens --runs 1 --only staff   (one command line)
//
// For each screen, runs interleaved screen by screen: from the click (the page
// made and shown) to the end of its first painted frame with data, the longest
// time the main thread went without coming back to the event loop meanwhile
// (the longest block of the window) and when it began, a reload's time to its
// frame with the new rows and its longest block, the longest block from
// closing the screen through the quiet moment after it, the bare JSON parse of
// the replies the screen reads (the same bytes, fetched apart), and the
// resident memory grown with the screen shown and still grown after it
// closed. Prints medians. The screens: fees, staff, students, the schedule
// of the latest year (shown once its year and its trainers card, which reads
// the seats and then the active staff, are in), the same of the latest year
// with seats ("seats": its "reload" is the teacher list of its first seat's
// handover, the seat's form opened first and not timed), the latest year's
// largest grade (shown once its detail is in; its "reload" is the tab of its
// largest section, to the frame with the section's roster), and the year's
// auto-generate wizard over the home screen (shown once all it gathers is
// in; its "reload" is the step to the teaching staff), and the admin panel
// (its "reload" is its salary card opened, to the frame with its entries). It also prints the
// time from the client's first reply's first byte read, from the first byte
// of the reply that began last (the one with the rows: fees reads its filters
// first), and from its last reply read, to that frame.
//
// The stand-in (ilvaran_standin from the same folder) runs as its own process
// on a free loopback port, so its work is not the client's.

#include "bench_support.h"
#include "core/api_client.h"
#include "core/json.h"
#include "core/memory.h"
#include "models/batch.h"
#include "state/app_scope.h"
#include "state/settings_controller.h"
#include "theme/app_theme.h"
#include "ui/institute/admin/admin_cards.h"
#include "ui/institute/admin/admin_page.h"
#include "ui/institute/fees/fees_page.h"
#include "ui/institute/grade/grade_page.h"
#include "ui/institute/people/staff_list_page.h"
#include "ui/institute/people/students_list_page.h"
#include "ui/institute/schedule/schedule_page.h"
#include "ui/institute/schedule/trainers_card.h"
#include "ui/institute/schedule/wizard/auto_generate_sheet.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QSet>
#include <QTimer>

#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(pos)
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace ilv;

namespace {

using bench::BlockWatch;
using bench::FirstFrame;
using bench::median;
using bench::Raw;
using bench::shownButton;
using bench::waitFor;

// Resident memory of the process.
size_t rss()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return size_t(fields.value(1).toULongLong()) * size_t(sysconf(_SC_PAGESIZE));
}

// After a screen closes: the quiet moment before the next click, and in a last
// round longer than the client waits before it gives freed memory back.
constexpr qint64 kSettleMs = 700;
constexpr qint64 kGiveBackMs = 7000;

double mib(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

// The first frame painted after the roll's records were replaced: the time on
// `clock` at which it is done.
class NextRows : public QObject {
public:
    NextRows(RollView *view, const QElapsedTimer &clock) : view_(view), clock_(clock)
    {
        view->viewport()->installEventFilter(this);
        connect(view->roll(), &QAbstractItemModel::modelReset, this, [this] { reset_ = true; });
    }
    std::optional<double> at;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && reset_ && !armed_ && view_->roll()->recordCount() > 0) {
            armed_ = true;
            QTimer::singleShot(0, this, [this] { at = double(clock_.nsecsElapsed()) / 1e6; });
        }
        return false;
    }

private:
    RollView *view_;
    const QElapsedTimer &clock_;
    bool reset_ = false;
    bool armed_ = false;
};

// Calls `read` after each readyRead of every reply made under the manager
// it filters.
class LastRead : public QObject {
public:
    explicit LastRead(std::function<void(QNetworkReply *)> read) : read_(std::move(read)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // Added from the reply's own constructor: not a reply yet.
            QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
            QTimer::singleShot(0, this, [this, child] {
                if (auto *reply = qobject_cast<QNetworkReply *>(child.data()))
                    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { read_(reply); });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QNetworkReply *)> read_;
};

struct Screen {
    const char *name;
    std::function<Page *()> make;
    std::function<RollView *(Page *)> rows; // the view that shows its data
    QStringList replies;                    // the GETs it reads before its data is shown
    std::function<void(QWidget *)> reload;  // reads its roll again, or shows its next part, if it can
    // For a screen without a roll: its data is shown once this holds.
    std::function<bool(QWidget *)> shown;
    // After `reload`, for a screen without a roll: its next part is shown
    // once `next` holds, in the paint of a widget under `nextIn` (the
    // screen itself when none), after `prepare` (not timed) has led to it.
    std::function<bool(QWidget *)> next;
    std::function<QWidget *()> nextIn;
    std::function<void(QWidget *)> prepare;
    // A sheet: opened over the home screen in place of a pushed page, and
    // closed.
    std::function<QWidget *()> open;
    std::function<void(QWidget *)> close;
    std::vector<double> click, afterFirst, afterNewest, afterReply, block, blockAt, reloadTime, reloadBlock, closeBlock,
        memShown, memAfter;
    double parse = 0;   // median bare parse of all its replies
    double service = 0; // median time to fetch them, one after the other
    qint64 bytes = 0;
    double firstShown = 0, firstAfter = 0; // memory grown at the first visit
    // The first visit's longest blocks (fonts loaded, caches filled) and when the click's began.
    double firstBlock = 0, firstAt = 0, firstClose = 0;
    double idleAfter = 0; // memory grown since before the first screen, after a last visit and the client's wait
};

double bareParse(const QList<QByteArray> &bodies)
{
    std::vector<double> t;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer c;
        c.start();
        for (const QByteArray &b : bodies) {
            boost::system::error_code ec;
            (void)json::parse(json::string_view(b.constData(), size_t(b.size())), ec);
            if (ec && i == 0)
                std::fprintf(stderr, "bench_screens: a reply of %lld bytes is not JSON: %s\n", qlonglong(b.size()),
                             ec.message().c_str());
        }
        t.push_back(double(c.nsecsElapsed()) / 1e6);
    }
    return median(t);
}

} // namespace

namespace {

// One screen's medians at one encoding of the replies, for the comparison.
struct Figures {
    const char *name;
    double click, block, afterFirst, afterNewest, afterReply;
};

// Every screen, `runs` times, against a stand-in started with `standinArgs`;
// prints the figures and returns the comparison's.
std::vector<Figures> measure(const char *coding, const QStringList &standinArgs, int runs, const QString &only)
{
    bench::Standin standin("bench_screens", standinArgs);
    if (!standin.started())
        return {};
    const QString base = standin.baseUrl();
    const QByteArray login = R"({"identifier":"oakvantry","password":"demo1234"})";

    AppTheme::light().apply();
    bench::ScreenHost host(base, QSize(480, 800));
    {
        auto signIn = host.api.post(QStringLiteral("/auth/login"), dec::parse(login));
        (void)QCoro::waitFor(signIn);
    }

    // The first year the service offers, as the fee screen picks it.
    Raw raw(base);
    raw.post(QStringLiteral("/auth/login"), login);
    const json::value filters = dec::parse(raw.get(QStringLiteral("/students/filters")));
    const QStringList years = dec::texts(dec::asObject(filters), "years");
    const QString feeYear = years.value(0);

    std::vector<Screen> screens;
    screens.push_back({"fees",
                       [] { return new FeesPage; },
                       [](Page *p) { return static_cast<FeesPage *>(p)->list(); },
                       {QStringLiteral("/students/filters"),
                        QStringLiteral("/students/fees") +
                            (feeYear.isEmpty() ? QString() : QStringLiteral("?academicYear=") + feeYear)}});
    screens.push_back({"staff",
                       [] { return new StaffListPage; },
                       [](Page *p) { return static_cast<StaffListPage *>(p)->view(); },
                       {QStringLiteral("/staff"), QStringLiteral("/staff/subjects"), QStringLiteral("/staff/grades")},
                       [](QWidget *p) { static_cast<StaffListPage *>(p)->reload(); }});
    screens.push_back({"students",
                       [] { return new StudentsListPage; },
                       [](Page *p) { return static_cast<StudentsListPage *>(p)->view(); },
                       {QStringLiteral("/students"), QStringLiteral("/students/filters")},
                       [](QWidget *p) { static_cast<StudentsListPage *>(p)->reload(); }});
    // The latest year and its largest grade, as an institute opens them.
    const BatchTree tree = BatchTree::fromJson(dec::asObject(dec::parse(raw.get(QStringLiteral("/batches")))));
    QString year, grade, section;
    QStringList grades;
    for (const BatchYear &y : tree.years) {
        if (!year.isEmpty() && !y.isLatest)
            continue;
        year = y.year;
        grades.clear();
        qint64 most = -1;
        for (const BatchGrade &g : y.grades) {
            grades << g.grade;
            if (g.total > most) {
                most = g.total;
                grade = g.grade;
                qint64 biggest = -1;
                for (const BatchSection &c : g.sections)
                    if (c.count > biggest) {
                        biggest = c.count;
                        section = c.section;
                    }
            }
        }
    }
    const auto q = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    const auto schedule = [&q](const char *name, const QString &of) {
        return Screen{name,
                      [of] { return new SchedulePage(of); },
                      {},
                      {QStringLiteral("/batches"), QStringLiteral("/seats?year=") + q(of),
                       QStringLiteral("/staff?status=active")},
                      {},
                      // Asked at each paint until it holds: the card is looked for once,
                      // when the year is in.
                      [card = QPointer<TrainersCard>()](QWidget *p) mutable {
                          auto *page = static_cast<SchedulePage *>(p);
                          if (page->isLoading() || !page->year())
                              return false;
                          if (!card)
                              card = page->findChild<TrainersCard *>();
                          return card && card->isLoaded();
                      }};
    };
    screens.push_back(schedule("schedule", year));
    // The latest year with seats, and its next part: the teacher list of its
    // first seat's handover (the year's teaching staff), the seat's form
    // opened first.
    QString seatsYear;
    for (auto y = tree.years.crbegin(); y != tree.years.crend() && seatsYear.isEmpty(); ++y) {
        const json::value seats = dec::parse(raw.get(QStringLiteral("/seats?year=") + q(y->year)));
        if (seats.is_object() && !dec::list(dec::field(seats.as_object(), "seats"), "seats").empty())
            seatsYear = y->year;
    }
    if (!seatsYear.isEmpty()) {
        Screen seats = schedule("seats", seatsYear);
        seats.prepare = [](QWidget *p) {
            auto *card = p->findChild<TrainersCard *>();
            card->header()->click();
            waitFor([&] { return !card->rows().isEmpty(); });
            SeatRow *row = card->rows().first();
            shownButton(row, row->seat().seatId)->click();
            shownButton(row, QStringLiteral("Reassign this seat"))->click();
            waitFor([&] { return row->form() != nullptr; });
        };
        seats.reload = [](QWidget *p) {
            shownButton(p->findChild<TrainersCard *>()->rows().first()->form(), QStringLiteral("Taking over"))->click();
        };
        seats.nextIn = [&host]() -> QWidget * { return &host.frame; };
        seats.next = [&host](QWidget *) {
            QWidget *sheet = host.frame.topOverlayContent();
            const auto *list = sheet ? sheet->findChild<LazyColumn *>() : nullptr;
            return list && list->isVisible() && !list->madeItems().isEmpty();
        };
        seats.close = [&host](QWidget *p) {
            if (QWidget *sheet = host.frame.topOverlayContent())
                dismissOverlay(sheet);
            nav::pop(static_cast<Page *>(p));
        };
        screens.push_back(std::move(seats));
    }
    screens.push_back({"grade",
                       [year, grade] { return new GradePage(year, grade); },
                       {},
                       {QStringLiteral("/batches/grade?year=") + q(year) + QStringLiteral("&grade=") + q(grade),
                        QStringLiteral("/batches/timetable?year=") + q(year) + QStringLiteral("&grade=") + q(grade)},
                       // Its largest section's tab: the section's week and roster.
                       [section](QWidget *p) { shownButton(p, QStringLiteral("Section ") + section)->click(); },
                       [](QWidget *p) { return static_cast<GradePage *>(p)->detail().has_value(); }});
    screens.back().next = [](QWidget *p) {
        const auto *roster = p->findChild<LazyColumn *>();
        return roster && roster->isVisible() && roster->count() > 0;
    };
    // The year's auto-generate wizard over the home screen, shown once all it
    // gathers is in; its next step is the teaching staff.
    QStringList wizardReads{QStringLiteral("/staff?status=active"), QStringLiteral("/holidays?year=") + q(year)};
    for (const QString &g : grades)
        wizardReads << QStringLiteral("/batches/scope?year=") + q(year) + QStringLiteral("&grade=") + q(g);
    for (const QString &g : grades)
        wizardReads << QStringLiteral("/exams/grade?year=") + q(year) + QStringLiteral("&grade=") + q(g);
    Screen wizard{"wizard", {}, {}, wizardReads};
    wizard.open = [&host, year, grades]() -> QWidget * {
        openAutoGenerate(host.frame.home(), year, grades, {});
        return host.frame.findChild<AutoGenerateSheet *>();
    };
    wizard.shown = [](QWidget *w) { return !static_cast<AutoGenerateSheet *>(w)->isLoading(); };
    wizard.reload = [](QWidget *w) { shownButton(w, QStringLiteral("NEXT \u2192"))->click(); };
    wizard.next = [](QWidget *w) { return static_cast<AutoGenerateSheet *>(w)->step() == 1; };
    wizard.close = [](QWidget *w) { dismissOverlay(w); };
    screens.push_back(std::move(wizard));
    // The admin panel, shown once its reply is in; its next part is the
    // salary card opened, to the frame with its first entries.
    Screen admin{"admin", [] { return new AdminPage; }, {}, {QStringLiteral("/institute/admin")}};
    admin.shown = [](QWidget *p) { return static_cast<AdminPage *>(p)->panel().has_value(); };
    // The card's header brought into view first, as a person scrolls to it
    // before clicking it: its rows are made once near the screen.
    admin.prepare = [](QWidget *p) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto *salary = p->findChild<SalaryControl *>();
        for (QScrollArea *area : p->findChildren<QScrollArea *>())
            if (salary && area->widget() && area->widget()->isAncestorOf(salary))
                area->verticalScrollBar()->setValue(salary->mapTo(area->widget(), QPoint(0, 0)).y());
        bench::quiet(200);
    };
    admin.reload = [](QWidget *p) { p->findChild<SalaryControl *>()->toggle(); };
    admin.next = [](QWidget *p) {
        for (QWidget *w : p->findChildren<QWidget *>(QStringLiteral("SalaryEntry")))
            if (w->isVisible())
                return true;
        return false;
    };
    screens.push_back(std::move(admin));
    if (!only.isEmpty())
        screens.erase(std::remove_if(screens.begin(), screens.end(),
                                     [&](const Screen &s) { return only != QLatin1String(s.name); }),
                      screens.end());

    waitFor([&] { return host.frame.isVisible(); });

    BlockWatch watch;
    // When the client's first and last replies of a visit were read from (on
    // `*visit`'s clock): the frame's time after the first byte is what the
    // client spent once the service began to answer; after the last, what it
    // took once the service was done.
    const QElapsedTimer *visit = nullptr;
    double firstReplyAt = -1, lastReplyAt = -1, newestReplyAt = -1;
    QSet<QNetworkReply *> begun; // the visit's replies that have begun to answer
    // The last byte is read in a reply's last readyRead: each reply the
    // client makes is found as it joins the manager, and watched from the
    // next turn (once it is whole), after the client's own reading.
    LastRead lastRead([&](QNetworkReply *reply) {
        if (!visit)
            return;
        lastReplyAt = double(visit->nsecsElapsed()) / 1e6;
        if (firstReplyAt < 0)
            firstReplyAt = lastReplyAt;
        if (!begun.contains(reply)) {
            begun.insert(reply);
            newestReplyAt = lastReplyAt;
        }
    });
    if (auto *manager = host.api.findChild<QNetworkAccessManager *>())
        manager->installEventFilter(&lastRead);
    QCoreApplication::processEvents();
    const size_t start = rss();
    // One round not counted: file caches, fonts, the stand-in's first answers;
    // and a last one for the memory left once the client has given it back.
    for (int run = -1; run <= runs; ++run) {
        const bool last = run == runs;
        for (Screen &s : screens) {
            QCoreApplication::processEvents();
            const size_t before = rss();
            QElapsedTimer clock;
            clock.start();
            visit = &clock;
            firstReplyAt = lastReplyAt = newestReplyAt = -1;
            begun.clear();
            watch.start();
            CALLGRIND_TOGGLE_COLLECT;
            Page *made = s.open ? nullptr : s.make();
            std::optional<bench::FirstRows> rows;
            std::optional<FirstFrame> frame;
            if (s.rows)
                rows.emplace(s.rows(made), clock);
            QWidget *page = made;
            if (s.open)
                page = s.open();
            if (!s.rows)
                frame.emplace(
                    page, [&] { return s.shown(page); }, clock);
            const auto shownAt = [&] { return rows ? rows->at : frame->at; };
            if (made)
                nav::show(host.frame.home(), made);
            waitFor([&] { return shownAt().has_value(); });
            const double replyAt = lastReplyAt, firstAt = firstReplyAt, newestAt = newestReplyAt;
            visit = nullptr;
            CALLGRIND_TOGGLE_COLLECT;
            CALLGRIND_DUMP_STATS_AT((std::string("click ") + s.name).c_str());
            const double block = watch.stop();
            const double blockAt = watch.longestAt();
            const size_t shown = rss();
            std::optional<double> reloaded;
            double reloadBlock = 0;
            if (s.prepare)
                s.prepare(page);
            if (s.reload) {
                // The roll read again over the one shown, or the next step.
                QElapsedTimer again;
                std::optional<NextRows> nextRows;
                std::optional<FirstFrame> nextStep;
                if (s.rows)
                    nextRows.emplace(s.rows(made), again);
                else
                    nextStep.emplace(
                        s.nextIn ? s.nextIn() : page, [&] { return s.next(page); }, again);
                const auto nextAt = [&] { return nextRows ? nextRows->at : nextStep->at; };
                again.start();
                watch.start();
                CALLGRIND_TOGGLE_COLLECT;
                s.reload(page);
                waitFor([&] { return nextAt().has_value(); });
                CALLGRIND_TOGGLE_COLLECT;
                CALLGRIND_DUMP_STATS_AT((std::string("reload ") + s.name).c_str());
                reloadBlock = watch.stop();
                reloaded = nextAt();
            }
            // Closing: the page goes, then the quiet moment after which freed
            // pages go back to the system.
            watch.start();
            CALLGRIND_TOGGLE_COLLECT;
            if (s.close)
                s.close(page);
            else
                nav::pop(made);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QElapsedTimer quiet;
            quiet.start();
            waitFor([&] { return quiet.elapsed() >= (last ? kGiveBackMs : kSettleMs); });
            CALLGRIND_TOGGLE_COLLECT;
            CALLGRIND_DUMP_STATS_AT((std::string("closing ") + s.name).c_str());
            const double closeBlock = watch.stop();
            const size_t after = rss();
            if (last) {
                s.idleAfter = mib(after - std::min(after, start));
                continue;
            }
            if (run < 0) {
                s.firstShown = mib(shown - std::min(shown, before));
                s.firstAfter = mib(after - std::min(after, before));
                s.firstBlock = block;
                s.firstAt = blockAt;
                s.firstClose = closeBlock;
                continue;
            }
            s.click.push_back(shownAt().value_or(-1));
            if (replyAt >= 0)
                s.afterReply.push_back(*shownAt() - replyAt);
            if (firstAt >= 0)
                s.afterFirst.push_back(*shownAt() - firstAt);
            if (newestAt >= 0)
                s.afterNewest.push_back(*shownAt() - newestAt);
            s.block.push_back(block);
            s.blockAt.push_back(blockAt);
            s.closeBlock.push_back(closeBlock);
            if (reloaded) {
                s.reloadTime.push_back(*reloaded);
                s.reloadBlock.push_back(reloadBlock);
            }
            s.memShown.push_back(mib(shown - std::min(shown, before)));
            s.memAfter.push_back(mib(after - std::min(after, before)));
        }
    }

    // The replies apart, after the screens (their memory is not the screens').
    for (Screen &s : screens) {
        QList<QByteArray> bodies;
        std::vector<double> fetch;
        for (int i = 0; i < 5; ++i) {
            bodies.clear();
            QElapsedTimer c;
            c.start();
            for (const QString &target : s.replies)
                bodies << raw.get(target);
            fetch.push_back(double(c.nsecsElapsed()) / 1e6);
        }
        for (const QByteArray &b : bodies)
            s.bytes += b.size();
        s.service = median(fetch);
        s.parse = bareParse(bodies);
    }

    std::printf("screens against the stand-in's large seed, replies %s, %d runs each (medians), 480 by 800\n", coding,
                runs);
    std::printf("%-9s %9s %9s %9s %9s %9s %9s %9s %9s %9s %19s %19s\n", "screen", "click", "service", "block", "at",
                "reload", "block", "closing", "parse", "replies", "memory (first)", "after (first)");
    for (const Screen &s : screens)
        std::printf("%-9s %6.1f ms %6.1f ms %6.1f ms %6.1f ms %6.1f ms %6.1f ms %6.1f ms %6.1f ms %6.2f MB "
                    "%5.1f (%5.1f) MiB %5.1f (%5.1f) MiB\n",
                    s.name, median(s.click), s.service, median(s.block), median(s.blockAt), median(s.reloadTime),
                    median(s.reloadBlock), median(s.closeBlock), s.parse, double(s.bytes) / 1e6, median(s.memShown),
                    s.firstShown, median(s.memAfter), s.firstAfter);
    std::printf("from the first reply's first byte read to the frame with data: ");
    for (const Screen &s : screens)
        std::printf("%s %.1f ms; ", s.name, median(s.afterFirst));
    std::printf("\nfrom the first byte of the reply that began last to the frame with data: ");
    for (const Screen &s : screens)
        std::printf("%s %.1f ms; ", s.name, median(s.afterNewest));
    std::printf("\nfrom the last reply read to the frame with data: ");
    for (const Screen &s : screens)
        std::printf("%s %.1f ms; ", s.name, median(s.afterReply));
    std::printf("\n");
    std::printf("first visit (not counted above): ");
    for (const Screen &s : screens)
        std::printf("%s block %.1f ms at %.1f ms, closing %.1f ms; ", s.name, s.firstBlock, s.firstAt, s.firstClose);
    std::printf("\nmemory grown since before the first screen, %.0f s after a last visit closed: ",
                double(kGiveBackMs) / 1000);
    for (const Screen &s : screens)
        std::printf("%s %.1f MiB; ", s.name, s.idleAfter);
    std::printf("\n");
    std::printf("click: to the first painted frame with data; service: fetching the screen's replies one after\n"
                "the other with a plain client (the stand-in's work and the transfer); block: the longest time\n"
                "the event loop did not come round meanwhile, at: when it began after the click; reload: the\n"
                "roll read again, to the frame with its new rows, and its longest block; closing: the longest\n"
                "block from closing the screen through the quiet moment after it; parse: the bare JSON parse of\n"
                "the replies;\n"
                "memory: resident growth while shown and after the screen closed, beside before the click\n"
                "(in brackets the first visit; later visits reuse what the first one left)\n\n");

    std::vector<Figures> out;
    for (const Screen &s : screens)
        out.push_back({s.name, median(s.click), median(s.block), median(s.afterFirst), median(s.afterNewest),
                       median(s.afterReply)});
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // As the application's entry does.
    memory::setUpAllocator();
    int runs = 5;
    QString only, coding;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0)
            runs = std::max(1, atoi(argv[i + 1]));
        if (qstrcmp(argv[i], "--only") == 0)
            only = QString::fromLocal8Bit(argv[i + 1]);
        if (qstrcmp(argv[i], "--coding") == 0)
            coding = QString::fromLocal8Bit(argv[i + 1]);
    }
    // The large replies as the stand-in sends them to a client that accepts
    // gzip, then the same uncompressed.
    std::vector<Figures> gzip, identity;
    if (coding.isEmpty() || coding == QLatin1String("gzip"))
        gzip = measure("gzip", {QStringLiteral("--large")}, runs, only);
    if (coding.isEmpty() || coding == QLatin1String("identity"))
        identity = measure("identity", {QStringLiteral("--large"), QStringLiteral("--identity")}, runs, only);
    if (gzip.empty() && identity.empty())
        return 1;
    if (gzip.size() == identity.size()) {
        std::printf("gzip beside identity (medians, ms): click, longest block, first byte -> frame, the last "
                    "reply's first byte -> frame, last reply -> frame\n");
        for (size_t i = 0; i < gzip.size(); ++i) {
            const Figures &g = gzip[i], &d = identity[i];
            std::printf("%-9s click %6.1f / %6.1f  block %6.1f / %6.1f (%.2fx)  first byte %6.1f / %6.1f  its "
                        "reply %6.1f / %6.1f  last reply %6.1f / %6.1f\n",
                        g.name, g.click, d.click, g.block, d.block, d.block > 0 ? g.block / d.block : 0.0, g.afterFirst,
                        d.afterFirst, g.afterNewest, d.afterNewest, g.afterReply, d.afterReply);
        }
    }
    return 0;
}
