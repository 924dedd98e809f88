// Lists the service can make long, answered through the scripted service:
// the window keeps answering while each one arrives, is shown and is
// scrolled through. A timer ticks every few milliseconds meanwhile, and the
// longest gap between two ticks must stay far below the freeze of a list
// built one widget per record (seconds to minutes); the figures themselves
// are the benchmark's business.

#include "state/auth_controller.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/admin/admin_cards.h"
#include "ui/institute/admin/admin_page.h"
#include "ui/institute/profile/store_dashboard.h"
#include "ui/trainer/institutes_page.h"
#include "ui/trainer/trainer_profile_view.h"
#include "ui/trainer/trainer_shell.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace ilv;
using namespace ilv::test;

namespace {

// Far below the old freezes, with room for a sanitised build on a loaded
// machine; not a speed figure.
constexpr qint64 kLongestGapMs = 3000;

// The longest time the event loop went without running a 5 ms timer.
class GapWatch {
public:
    GapWatch()
    {
        clock_.start();
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = qMax(longest_, now - last_);
            last_ = now;
        });
        timer_.start();
    }
    qint64 longest() const { return qMax(longest_, clock_.elapsed() - last_); }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

QByteArray many(int n, const std::function<QByteArray(int)> &one)
{
    QByteArray out;
    out.reserve(n * 80);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            out += ',';
        out += one(i);
    }
    return out;
}

QByteArray num(int i) { return QByteArray::number(i); }

// Scrolls every scroll area under `root` to its end and back to the middle,
// a step per turn of the event loop, as a dragged scroll bar would.
void scrollThrough(QWidget *root)
{
    QList<QPointer<QAbstractScrollArea>> areas;
    for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>())
        areas << area;
    // A scroll may make and drop parts that hold scroll areas of their own.
    for (const QPointer<QAbstractScrollArea> &area : std::as_const(areas)) {
        if (!area || !area->isVisible())
            continue;
        QScrollBar *bar = area->verticalScrollBar();
        for (const int to : {bar->maximum(), bar->maximum() / 2, bar->maximum() / 2 + 500}) {
            if (!area)
                break;
            bar->setValue(to);
            flushPosted();
        }
    }
}

struct Case {
    // Scripts the service (before the watch starts: building a long reply
    // takes the test its own while) and returns the screen to show.
    std::function<std::function<QWidget *()>(TestApp &)> open;
    // The long list is shown, as far as the screen shows it.
    std::function<bool(QWidget *)> shown;
};

QHash<QString, Case> cases()
{
    QHash<QString, Case> c;
    c.insert("institutes", {[](TestApp &app) {
                                app.fake.on("GET", "/my-institutes")
                                    .json("{\"institutes\":[" +
                                          many(10000,
                                               [](int i) {
                                                   return R"({"name":"Institute )" + num(i) + R"(","slug":"i)" +
                                                          num(i) + R"(","current":)" + (i % 3 ? "false" : "true") +
                                                          R"(,"role":"Teacher","detail":"Grades 1 to 5"})";
                                               }) +
                                          "]}");
                                return [] { return new InstitutesPage; };
                            },
                            [](QWidget *w) {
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
                              return R"({"user":{"name":"Student )" + num(i) + R"("},"rating":)" + num(i % 6) +
                                     R"(,"template":{"title":"Fractions drill"},"comment":"Clear and short, with )" +
                                     num(i) + R"( worked problems that a class can do in one sitting."})";
                          }) +
                     "]}");
             return [] { return new StoreDashboardTab(28); };
         },
         [](QWidget *w) {
             auto *tab = static_cast<StoreDashboardTab *>(w);
             return tab->reviews() && tab->reviews()->roll()->recordCount() == 10000;
         }});
    c.insert("admin access areas",
             {[](TestApp &app) {
                  app.fake.on("GET", "/institute/admin")
                      .json(R"({"overview":{},"areas":[)" +
                            many(30000,
                                 [](int i) {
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
                  if (!access->isOpen())
                      QTest::mouseClick(access->header(), Qt::LeftButton);
                  auto *grid = access->findChild<AspectGrid *>("AccessGrid");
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
                  return chips && chips->count() == 10000 && !chips->madeItems().isEmpty() &&
                         chips->madeItems().size() < 2000;
              }});
    // A page whose every text is 1 MB without a space.
    c.insert("store dashboard of 1 MB texts",
             {[](TestApp &app) {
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
        for (const char *name :
             {"institutes", "store dashboard reviews and categories", "admin access areas", "store settings categories",
              "store dashboard of 1 MB texts"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // clang-format on

    void windowKeepsAnswering()
    {
        QFETCH(QString, screen);
        const Case c = cases().value(screen);
        TestApp app;
        const auto make = c.open(app);
        GapWatch watch;
        QWidget *page = make();
        auto *pushed = qobject_cast<Page *>(page);
        RootFrame frame(*app.settings);
        frame.setHome(pushed ? new QWidget : page);
        frame.resize(1000, 900);
        frame.show();
        if (pushed)
            nav::show(frame.home(), pushed);
        QVERIFY(waitUntil([&] { return c.shown(page); }, 60000));
        scrollThrough(page);
        QVERIFY(settle(&frame));
        QVERIFY2(watch.longest() < kLongestGapMs, qPrintable(QString::number(watch.longest()) + " ms"));
    }
};

QTEST_MAIN(TstBigReplies)
#include "tst_big_replies.moc"
