// Lists the service can make long, answered through the scripted service:
// the window keeps answering while each one arrives, is shown and is
// scrolled through. A timer ticks every few milliseconds meanwhile, and the
// main thread's longest busy stretch between two ticks (its own processor
// time, not the wall clock) must stay far below the freeze of a list
// built one widget per record (seconds to minutes); the figures themselves
// are the benchmark's business.

#include "core/json.h"
#include "state/auth_controller.h"
#include "state/library_query.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/admin/admin_cards.h"
#include "ui/institute/admin/admin_page.h"
#include "ui/institute/examcell/exam_cell_page.h"
#include "ui/institute/profile/institute_profile_page.h"
#include "ui/institute/profile/store_dashboard_tab.h"
#include "ui/library/library_page.h"
#include "ui/institute/syllabus/syllabus_page.h"
#include "state/syllabus_controller.h"
#include "ui/shell/account_page.h"
#include "ui/trainer/institutes_page.h"
#include "ui/trainer/trainer_profile_view.h"
#include "ui/trainer/trainer_shell.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <functional>

using namespace ilv;
using namespace ilv::test;

namespace {

// Far below the old freezes, with room for a sanitised build on a loaded
// machine; not a speed figure.
constexpr qint64 kLongestGapMs = 3000;
// Pages whose every text is 1 MB decode replies of several MB in one turn,
// which a loaded machine stretches; their freezes were 12 to 17 s.
constexpr qint64 kLongestGapOfHugeTextsMs = 8000;

// The longest stretch of the main thread's own processor time without a
// 5 ms timer running: a turn that builds a list keeps the thread busy for
// all of it, while a loaded machine only stretches the wall clock between
// turns, so the figure does not grow with the machine's load.
class GapWatch {
public:
    // The clock is per thread, so a watch has to be built, ticked and read on the same thread, and
    // that thread must run an event loop for the timer to fire.
    GapWatch()
    {
        // The baseline is read before the timer starts. Left at 0, the first tick would count all
        // the processor time the thread had used so far, including the building of the scripted
        // reply.
        last_ = cpuMs();
        timer_.setInterval(5);
        // The lambda holds `this`, which is sound because the timer is a member: the connection
        // goes when the timer does, and a QTimer member also keeps the watch from being copied.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Each tick closes one stretch and opens the next. With last_ at 1200 and the clock at
            // 1950 the stretch is 750 ms, kept if it beats longest_, and last_ moves to 1950.
            const qint64 now = cpuMs();
            longest_ = qMax(longest_, now - last_);
            last_ = now;
        });
        timer_.start();
    }
    // Counts the stretch still open as well, so a long turn that ended with no tick after it is
    // not missed: longest_ 40, last_ 1000 and a clock of 1600 give 600.
    qint64 longest() const { return qMax(longest_, cpuMs() - last_); }

private:
    // Time the thread spends asleep waiting for events adds nothing here, which is why long waits
    // in the test do not count as gaps.
    static qint64 cpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        // Whole seconds and the rest are joined in milliseconds, the fraction cut off: 2 s and
        // 345678901 ns give 2345. The cast comes before the multiplication so that it is done in
        // 64 bits.
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }
    QTimer timer_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Joins one(0) to one(n - 1) with commas and no brackets, so the caller writes the `[` and `]`
// around the result. With n at 0 the result is empty and the list is still valid JSON.
QByteArray many(int n, const std::function<QByteArray(int)> &one)
{
    QByteArray out;
    // Only a guess at the size, to save regrowing: 10000 records reserve 800000 bytes, and longer
    // records still fit because the array grows.
    out.reserve(n * 80);
    for (int i = 0; i < n; ++i) {
        // The comma goes before every record but the first, as JSON refuses one after the last.
        if (i > 0)
            out += ',';
        out += one(i);
    }
    return out;
}

QByteArray num(int i) { return QByteArray::number(i); }

// `reply` with every text 1 MB without a space, but for the values of the
// `kept` names (keys, kinds, times a record needs as they are).
QByteArray everyTextHuge(const QByteArray &reply, const QSet<QString> &kept = {})
{
    // Built once and copied into each text replaced. It is 1048576 letters with no character that
    // JSON would have to escape.
    static const json::string mb(std::size_t(1) << 20, 'w');
    // A std::function, since the lambda has to call itself by name. Numbers, booleans, nulls and
    // the keys themselves stay as they are. A kept name shields its whole value at any depth, so
    // with "access" kept the list ["fees","students"] is left whole.
    const std::function<void(json::value &)> grow = [&](json::value &v) {
        if (v.is_string())
            v = mb;
        else if (v.is_array())
            for (json::value &e : v.get_array())
                grow(e);
        else if (v.is_object())
            for (auto &kv : v.get_object())
                if (!kept.contains(dec::fromUtf8(kv.key())))
                    grow(kv.value());
    };
    // The change is made on the parsed tree and written out again, so `reply` must itself be valid
    // JSON.
    json::value v = dec::parse(reply);
    grow(v);
    return dec::serialize(v);
}

// Scrolls every scroll area under `root` to its end and back to the middle,
// a step per turn of the event loop, as a dragged scroll bar would.
void scrollThrough(QWidget *root)
{
    // Guarded pointers, because the list is taken once up front and a scroll of one area may
    // delete another that is still waiting in it. Areas made during the scrolling are not visited.
    QList<QPointer<QAbstractScrollArea>> areas;
    for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>())
        areas << area;
    // A scroll may make and drop parts that hold scroll areas of their own.
    for (const QPointer<QAbstractScrollArea> &area : std::as_const(areas)) {
        // Skips areas deleted since the list was taken and those hidden at this moment, such as
        // ones on a page not showing.
        if (!area || !area->isVisible())
            continue;
        QScrollBar *bar = area->verticalScrollBar();
        // The three targets are worked out once, before the first step. A maximum of 4000 gives
        // 4000, 2000 and 2500. With 600 the last would be 800, which the bar clamps to its range.
        for (const int to : {bar->maximum(), bar->maximum() / 2, bar->maximum() / 2 + 500}) {
            // Asked again before each step, since the events run after the last one may have
            // deleted the area, and its bar with it.
            if (!area)
                break;
            bar->setValue(to);
            flushPosted();
        }
    }
}

// One screen under test, in two stages: `open` is called first and hands back a factory, and the
// factory is called once the watch runs, so building the widget is measured and scripting is not.
// `shown` is polled until it holds.
struct Case {
    // Scripts the service (before the watch starts: building a long reply
    // takes the test its own while) and returns the screen to show.
    std::function<std::function<QWidget *()>(TestApp &)> open;
    // The long list is shown, as far as the screen shows it.
    std::function<bool(QWidget *)> shown;
    // Used when a case leaves out its third value; cases whose replies are many huge texts give
    // the larger limit instead.
    qint64 gapMs = kLongestGapMs;
};

// Builds the table afresh on each call, which is cheap because no reply is made until a case's
// `open` runs. The keys must match the row names in windowKeepsAnswering_data(): an unknown name
// yields a Case with empty functions, and calling one throws.
QHash<QString, Case> cases()
{
    QHash<QString, Case> c;
    c.insert("institutes", {[](TestApp &app) {
                                app.fake.on("GET", "/my-institutes")
                                    .json("{\"institutes\":[" +
                                          many(10000,
                                               [](int i) {
                                                   // Every third record is current, from i = 0 on, so
                                                   // both values occur in the list.
                                                   return R"({"name":"Institute )" + num(i) + R"(","slug":"i)" +
                                                          num(i) + R"(","current":)" + (i % 3 ? "false" : "true") +
                                                          R"(,"role":"Teacher","detail":"Grades 1 to 5"})";
                                               }) +
                                          "]}");
                                return [] { return new InstitutesPage; };
                            },
                            [](QWidget *w) {
                                // The static cast relies on this case's own factory having made
                                // the widget; the two must be changed together. The other cases do
                                // the same.
                                auto *page = static_cast<InstitutesPage *>(w);
                                return page->rows()->recordCount() == 10000;
                            }});
    c.insert(
        "store dashboard reviews and categories",
        {[](TestApp &app) {
             app.fake.on("GET", "/store/dashboard")
                 .json(
                     R"({"stats":{"visits":3},"byCategory":[)" +
                     many(10000,
                          [](int i) { return R"({"category":"Category )" + num(i) + R"(","count":)" + num(i) + "}"; }) +
                     R"(],"recentReviews":[)" +
                     many(10000,
                          [](int i) {
                              // Ratings run from 0 to 5, so the lowest value is drawn too.
                              return R"({"user":{"name":"Student )" + num(i) + R"("},"rating":)" + num(i % 6) +
                                     R"(,"template":{"title":"Fractions drill"},"comment":"Clear and short, with )" +
                                     num(i) + R"( worked problems that a class can do in one sitting."})";
                          }) +
                     "]}");
             return [] { return new StoreDashboardTab(28); };
         },
         [](QWidget *w) {
             auto *tab = static_cast<StoreDashboardTab *>(w);
             // The tab has no reviews to give until they are made, hence the null check first. The
             // categories come in the same reply and are not counted here.
             return tab->reviews() && tab->reviews()->roll()->recordCount() == 10000;
         }});
    c.insert("admin access areas",
             {[](TestApp &app) {
                  app.fake.on("GET", "/institute/admin")
                      .json(R"({"overview":{},"areas":[)" +
                            many(30000,
                                 [](int i) {
                                     // Every fourth area is sensitive, 7500 of the 30000. The keys
                                     // run from k0, so the k1, k2 and k3 of the one staff member
                                     // name real areas.
                                     return R"({"key":"k)" + num(i) + R"(","label":"Area )" + num(i) +
                                            R"(","desc":"What this area opens.","sensitive":)" +
                                            (i % 4 ? "false" : "true") + "}";
                                 }) +
                            R"(],"staff":[{"name":"Meera Iyer","access":["k1","k2","k3"]}]})");
                  return [] { return new AdminPage; };
              },
              [](QWidget *w) {
                  auto *page = static_cast<AdminPage *>(w);
                  auto *access = page->findChild<StaffAccess *>();
                  if (!access)
                      return false;
                  // This check also acts: it opens the section, without which the grid is not
                  // there to count. As it is polled, the isOpen() test keeps later rounds from
                  // clicking the header again.
                  if (!access->isOpen())
                      QTest::mouseClick(access->header(), Qt::LeftButton);
                  auto *grid = access->findChild<LazyTileGrid *>("AccessGrid");
                  // Only the tiles near the screen are made.
                  return grid && grid->count() == 30000 && !grid->tiles().isEmpty() && grid->tiles().size() < 1000;
              }});
    c.insert("store settings categories",
             {[](TestApp &app) {
                  app.fake.on("GET", "/profile").json(R"({"name":"Meera Iyer"})");
                  app.fake.on("GET", "/store/settings")
                      .json(R"({"storeName":"Meera","storeSlug":"meera","categories":[)" +
                            many(10000, [](int i) { return "\"Category " + num(i) + "\""; }) + "]}");
                  return [] {
                      auto *shell = new TrainerShell;
                      shell->select(3);
                      return static_cast<QWidget *>(shell);
                  };
              },
              [](QWidget *w) {
                  auto *chips = w->findChild<LazyArea *>("CategoryChips");
                  // Both halves matter: count() shows that all 10000 categories arrived, while the
                  // made items must be some but under 2000, which fails if a chip is built for
                  // each one.
                  return chips && chips->count() == 10000 && !chips->madeItems().isEmpty() &&
                         chips->madeItems().size() < 2000;
              }});
    c.insert("syllabus grades", {[](TestApp &app) {
                                     app.fake.on("GET", "/syllabus")
                                         .json(R"({"grades":[)" +
                                               many(600,
                                                    [](int i) {
                                                        return R"({"id":"g)" + num(i) + R"(","name":"Grade )" + num(i) +
                                                               R"(","subjects":[{"id":"s)" + num(i) +
                                                               R"(","name":"Mathematics","regulations":[]}]})";
                                                    }) +
                                               "]}");
                                     return [] { return new SyllabusPage; };
                                 },
                                 [](QWidget *w) {
                                     auto *page = static_cast<SyllabusPage *>(w);
                                     // A loaded controller is not enough, as the cards are counted
                                     // too: 600 grades must give 600 cards.
                                     return page->controller().loaded() &&
                                            page->findChildren<QWidget *>("GradeCard").size() == 600;
                                 }});
    // Made a slice at a time, not only near the screen: every card comes.
    c.insert("exam years", {[](TestApp &app) {
                                app.fake.on("GET", "/exams/plan")
                                    .json(R"({"years":[)" +
                                          many(3000,
                                               [](int i) {
                                                   // The years run from 2000 to 4999, so no two cards
                                                   // share one.
                                                   return R"({"year":")" + num(2000 + i) +
                                                          R"(","grades":[{"name":"1","exams":[]}]})";
                                               }) +
                                          "]}");
                                // The syllabus is answered with no grades, which leaves the exam
                                // plan as the only long list in this case.
                                app.fake.on("GET", "/syllabus").json(R"({"grades":[]})");
                                return [] { return new ExamCellPage; };
                            },
                            [](QWidget *w) { return w->findChildren<QWidget *>("ExamYearCard").size() == 3000; }});
    // A page whose every text is 1 MB without a space.
    c.insert("store dashboard of 1 MB texts",
             {[](TestApp &app) {
                  // The quotes are part of the value, so it can be set straight into the reply as
                  // a JSON string. Used four times, it makes a reply of just over 4 MB, still held
                  // to the default limit.
                  const QByteArray mb = '"' + QByteArray(1 << 20, 'w') + '"';
                  app.fake.on("GET", "/store/dashboard")
                      .json(R"({"stats":{"visits":3},"byCategory":[{"category":)" + mb + R"(,"count":2}],)" +
                            R"("recentReviews":[{"user":{"name":)" + mb + R"(},"template":{"title":)" + mb +
                            R"(},"comment":)" + mb + R"(,"rating":4}]})");
                  return [] { return new StoreDashboardTab(28); };
              },
              [](QWidget *w) {
                  auto *tab = static_cast<StoreDashboardTab *>(w);
                  return tab->reviews() && tab->reviews()->roll()->recordCount() == 1;
              }});
    c.insert("institute profile of 1 MB texts",
             {[](TestApp &app) {
                  // Thirteen texts grow here, so the reply is about 13 MB.
                  app.fake.on("GET", "/profile")
                      .json(everyTextHuge(R"({"institutionName":"Oakvantry","storeSlug":"oak","ilvaranId":"ILV-4",
"about":"A day school.","board":"CBSE","founded":"1987","address":"14 Temple Road","city":"Kochi","state":"Kerala",
"pincode":"682011","phone":"0484 555","website":"oak.example","showContact":true,
"institute":{"academicYear":"2025-26","grades":12,"years":3,"students":1284,"staff":86,"teaching":61}})"));
                  return [] { return new InstituteProfilePage; };
              },
              [](QWidget *w) { return static_cast<InstituteProfilePage *>(w)->profile().has_value(); },
              kLongestGapOfHugeTextsMs});
    c.insert("account of 1 MB texts",
             {[](TestApp &app) {
                  app.fake.on("GET", "/auth/me")
                      .json(everyTextHuge(R"({"user":{"name":"Meera","email":"m@oak.example","role":"trainer",
"trainerType":"institution","institutionName":"Oakvantry High"}})",
                                          {"role", "trainerType"}));
                  app.fake.on("GET", "/profile")
                      .json(everyTextHuge(R"({"institutionName":"Oakvantry","ilvaranId":"ILV-1","storeSlug":"oak",
"about":"A day school.","city":"Kochi","phone":"0484 555","website":"oak.example","showContact":true,
"institute":{"academicYear":"2025-26","students":40,"grades":4}})"));
                  // Waits for the user before the watch starts, so this part stays out of the
                  // measured time. The result is not checked here because `shown` asks for the
                  // user again.
                  waitUntil([] { return lookup<AuthController>().user().has_value(); });
                  return [] { return new AccountPage; };
              },
              [](QWidget *w) {
                  return lookup<AuthController>().user().has_value() && static_cast<AccountPage *>(w)->profile();
              },
              kLongestGapOfHugeTextsMs});
    c.insert("admin of 1 MB texts",
             {[](TestApp &app) {
                  app.fake.on("GET", "/institute/admin")
                      .json(everyTextHuge(
                          R"({"overview":{"staff":40,"students":300,"seats":31,"linked":4},
"areas":[{"key":"fees","label":"Fees","desc":"Collect payments.","sensitive":true},
         {"key":"students","label":"Students","desc":"Enrol students."}],
"staff":[{"name":"Meera Iyer","access":["fees","students"]},{"name":"Ravi Kumar","access":["fees"]}],
"requests":{"pending":2,"approved":1,"declined":0,"requests":[
  {"id":"r1","staff":"Meera Iyer","staffId":"OAK-S-001","role":"Maths teacher","areaLabel":"Fees",
   "sensitive":true,"reason":"I collect the term fees.","status":"pending","at":"2026-03-01T10:00:00Z"},
  {"id":"r2","staff":"Ravi Kumar","staffId":"OAK-S-007","areaLabel":"Exam cell","reason":"Marks.",
   "status":"approved","at":"2026-03-01T09:00:00Z"}]},
"fees":{"year":"2025-26","students":48,"settled":9,"billed":2016000,"collected":1159500,"outstanding":856500},
"salary":{"month":3,"year":2026,"payroll":204000,"paid":112000,"pending":92000,"paidCount":1,"pendingCount":1,
  "staff":[{"name":"Meera Iyer","staffId":"OAK-S-001","role":"Maths teacher","monthlySalary":58000,
            "thisMonth":{"status":"paid"}},
           {"name":"Ravi Kumar","staffId":"OAK-S-007","role":"Sports","monthlySalary":52000,"thisMonth":null}]},
"events":[{"kind":"student","title":"Student enrolled","detail":"Arjun Nair","at":"2026-03-01T08:00:00Z"},
          {"kind":"holiday","title":"Holiday","detail":"Onam","at":"2026-02-20T08:00:00Z"}]})",
                          {"key", "access", "id", "status", "at", "kind"}));
                  return [] { return new AdminPage; };
              },
              [](QWidget *w) { return static_cast<AdminPage *>(w)->panel().has_value(); }, kLongestGapOfHugeTextsMs});
    c.insert("library of 1 MB texts",
             {[](TestApp &app) {
                  app.fake.on("GET", "/templates/filters").json(everyTextHuge(R"({"exams":["JEE Main","NEET"]})"));
                  // The ids are kept, so the two records stay apart as t0 and t1. Each has four
                  // texts that grow (title, exam and two subjects), about 8 MB in all.
                  app.fake.on("GET", "/templates")
                      .json(everyTextHuge(
                          R"({"templates":[)" +
                              many(2,
                                   [](int i) {
                                       return R"({"_id":"t)" + num(i) +
                                              R"(","title":"Bank","exam":"JEE Main","subjects":["Physics","Maths"],)"
                                              R"("questionCount":120,"price":499,"ratingAverage":4.2,"ratingCount":8})";
                                   }) +
                              R"(],"pagination":{"page":1,"pages":1,"total":2}})",
                          {"_id"}));
                  return [] { return new LibraryPage; };
              },
              [](QWidget *w) {
                  auto *page = static_cast<LibraryPage *>(w);
                  // Asks that loading has ended as well as that both records are in the view.
                  return !page->query().loading() && page->view()->roll()->recordCount() == 2;
              },
              kLongestGapOfHugeTextsMs});
    return c;
}

} // namespace

class TstBigReplies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void windowKeepsAnswering_data()
    {
        QTest::addColumn<QString>("screen");
        // Each name is a key of cases(), and a case added there runs only once it is named here
        // too.
        for (const char *name :
             {"institutes", "store dashboard reviews and categories", "admin access areas", "store settings categories",
              "syllabus grades", "exam years",
              "store dashboard of 1 MB texts", "institute profile of 1 MB texts", "account of 1 MB texts",
              "admin of 1 MB texts", "library of 1 MB texts"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // clang-format on

    void windowKeepsAnswering()
    {
        QFETCH(QString, screen);
        const Case c = cases().value(screen);
        TestApp app;
        // Scripting has to come before the watch is made, or the building of the long reply would
        // count as a gap.
        const auto make = c.open(app);
        GapWatch watch;
        QWidget *page = make();
        // A Page is shown through nav::show over a blank home; any other widget gives a null here
        // and becomes the home itself.
        auto *pushed = qobject_cast<Page *>(page);
        // Declared after `app`, whose settings it is given, so it is destroyed before them.
        RootFrame frame(*app.settings);
        frame.setHome(new QWidget);
        // The size bounds how much is near the screen, and so how many tiles and chips the lazy
        // cases may make; a much larger window would call for new limits there.
        frame.resize(1000, 900);
        frame.show();
        if (pushed)
            nav::show(frame.home(), pushed);
        else
            frame.setHome(page);
        // A ceiling for a loaded machine (3000 cards under the sanitizers);
        // the window's answering is judged by the gaps, in processor time.
        QVERIFY(waitUntil([&] { return c.shown(page); }, 240000));
        // Scrolled only once the list is shown, and with the watch still running, so parts made
        // while scrolling count towards the longest gap.
        scrollThrough(page);
        QVERIFY(settle(&frame));
        // The limit itself fails: a default case must stay at 2999 ms or less.
        QVERIFY2(watch.longest() < c.gapMs, qPrintable(QString::number(watch.longest()) + " ms"));
    }
};

QTEST_MAIN(TstBigReplies)
#include "tst_big_replies.moc"
