// The admin panel screen against the scripted service: the request queue in
// its order, decisions and their busy marks, refusals and failed loads, the
// grids' column breaks, and screenshots in both themes.

#include "core/clock.h"
#include "core/unsure_writes.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/admin/admin_cards.h"
#include "ui/institute/admin/admin_page.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/lazy_tile_grid.h"
#include "ui/widgets/refresh.h"
#include "ui/widgets/root_frame.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

QByteArray iso(qint64 secondsAgo) { return Clock::now().addSecs(-secondsAgo).toUTC().toString(Qt::ISODate).toUtf8(); }

QByteArray panelJson(const QByteArray &requests = {})
{
    const QByteArray queue = requests.isEmpty() ? QByteArray(R"({"pending":2,"approved":1,"declined":1,"requests":[
   {"id":"r12","staff":"Dev Rao","staffId":"OAK-S-012","role":"Sports teacher","areaLabel":"Admin panel",
    "sensitive":true,"reason":"Need to see payroll.","status":"declined","at":")" +
                                                             iso(5 * 86400) + R"("},
   {"id":"r1","staff":"Meera Iyer","staffId":"OAK-S-001","role":"Maths teacher","areaLabel":"Fees",
    "sensitive":true,"reason":"I collect the term fees.","status":"pending","at":")" +
                                                             iso(3 * 3600) + R"("},
   {"id":"r3","staff":"Anu Thomas","areaLabel":"Students","reason":"","status":"approved"},
   {"id":"r2","staff":"Ravi Kumar","staffId":"OAK-S-007","areaLabel":"Exam cell","reason":"Marks.",
    "status":"pending","at":")" + iso(26 * 3600) + R"("},
   {"id":"r9","staff":"Lata Menon","areaLabel":"Store","reason":"Old grant.","status":"revoked","at":"soon"}]})")
                                                : requests;
    return R"({"overview":{"staff":40,"students":300,"seats":31,"linked":4},
 "areas":[{"key":"fees","label":"Fees","desc":"Collect payments and set fee structures.","sensitive":true},
          {"key":"students","label":"Students","desc":"Enrol students and edit their records."},
          {"key":"store","label":"Store","desc":"The public profile and the template store."}],
 "staff":[{"name":"Meera Iyer","access":["fees","students"]},{"name":"Ravi Kumar","access":["Fees","nowhere"]}],
 "requests":)" +
           queue + R"(,
 "fees":{"year":"2025-26","students":48,"settled":9,"billed":2016000,"collected":1159500,"outstanding":856500,"pct":57.5},
 "salary":{"month":3,"year":2026,"payroll":204000,"paid":112000,"pending":92000,"paidCount":2,"pendingCount":2,
   "staff":[{"name":"Meera Iyer","staffId":"OAK-S-001","role":"Maths teacher","monthlySalary":58000,"thisMonth":{"status":"paid"}},
            {"name":"Ravi Kumar","staffId":"OAK-S-007","role":"","monthlySalary":52000,"thisMonth":null}]},
 "events":[{"kind":"student","title":"Student enrolled","detail":"Arjun Nair · Grade 6 A","at":")" +
           iso(7200) + R"("},
           {"kind":"generate","title":"Timetable generated","detail":"Grades 1–10","at":")" +
           iso(50 * 3600) + R"("},
           {"kind":"holiday","title":"Something else","detail":"","at":""}]})";
}

// A sensitive pending request without a time among the queue: GRANTS
// ACCESS starts its line.
QByteArray timelessQueue()
{
    return R"({"pending":2,"approved":1,"declined":0,"requests":[
   {"id":"r1","staff":"Meera Iyer","staffId":"OAK-S-001","role":"Maths teacher","areaLabel":"Fees",
    "sensitive":true,"reason":"I collect the term fees.","status":"pending","at":")" +
           iso(3 * 3600) + R"("},
   {"id":"r4","staff":"Kavya Shah","staffId":"OAK-S-019","areaLabel":"Salary","sensitive":true,
    "reason":"Payroll this month.","status":"pending"},
   {"id":"r3","staff":"Anu Thomas","areaLabel":"Students","reason":"","status":"approved"}]})";
}

// The screen pushed over a home page in a frame of `size`.
struct Screen : FramedPage {
    QPointer<AdminPage> page;

    explicit Screen(const QByteArray &panel = panelJson(), QSize size = {1000, 1400}, bool dark = false)
    {
        if (dark)
            app.settings->setThemeMode(ThemeMode::Dark);
        if (!panel.isEmpty())
            app.fake.on("GET", "/institute/admin").json(panel);
        page = showPage<AdminPage>(size);
    }
    bool loaded()
    {
        return exposedUntil([&] { return page && page->panel(); });
    }
    RequestApproval *approval() const { return page->findChild<RequestApproval *>(); }
    RequestRow *row(const QString &id) const
    {
        for (RequestRow *r : approval()->rows())
            if (r->id() == id)
                return r;
        return nullptr;
    }
    QStringList order() const
    {
        QStringList out;
        for (RequestRow *r : approval()->rows())
            out << r->accessibleName();
        return out;
    }
    QString inlineError() const
    {
        auto *c = page->findChild<Callout *>("PanelError");
        return c && c->isVisibleTo(page) ? c->text() : QString();
    }
};

QString labelText(const QWidget *in, const char *name)
{
    auto *l = in->findChild<QLabel *>(name);
    return l ? l->text() : QStringLiteral("<none>");
}

bool busy(RequestRow *r) { return r->approve()->isBusy() && !r->decline()->isAvailable(); }
bool idle(RequestRow *r)
{
    return !r->approve()->isBusy() && r->approve()->isAvailable() && r->decline()->isAvailable();
}

} // namespace

class TstAdminPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pending requests first, then the others in the service's order, each
    // row showing what it is and offering buttons only while pending.
    void requestQueue()
    {
        Screen s;
        QVERIFY(s.loaded());
        QVERIFY(showsText(s.page, "LIVE"));
        QCOMPARE(s.order(), (QStringList{"Meera Iyer", "Ravi Kumar", "Dev Rao", "Anu Thomas", "Lata Menon"}));
        QCOMPARE(s.approval()->badgeTag()->text(), "2");

        RequestRow *meera = s.row("r1");
        QCOMPARE(labelText(meera, "RequestLine"), "OAK-S-001 \u00b7 Maths teacher");
        QCOMPARE(meera->findChild<Tag *>("RequestArea")->tone(), TagTone::outline);
        QCOMPARE(labelText(meera, "RequestAge"), "3H AGO");
        QVERIFY(meera->findChild<QLabel *>("GrantsAccess"));
        QVERIFY(idle(meera));

        RequestRow *ravi = s.row("r2");
        QCOMPARE(labelText(ravi, "RequestLine"), "OAK-S-007");
        QCOMPARE(ravi->findChild<Tag *>("RequestArea")->tone(), TagTone::quiet);
        QVERIFY(!ravi->findChild<QLabel *>("GrantsAccess"));

        // Decided: a status tag and no buttons; sensitive but decided grants nothing.
        RequestRow *dev = s.row("r12");
        QVERIFY(!dev->approve() && !dev->decline());
        QVERIFY(!dev->findChild<QLabel *>("GrantsAccess"));
        QCOMPARE(dev->findChild<Tag *>("RequestStatus")->tone(), TagTone::strike);
        RequestRow *anu = s.row("r3");
        QCOMPARE(anu->findChild<Tag *>("RequestStatus")->text(), "APPROVED");
        QCOMPARE(anu->findChild<Tag *>("RequestStatus")->tone(), TagTone::solid);
        QCOMPARE(labelText(anu, "RequestReason"), "\u2014");
        QCOMPARE(labelText(anu, "RequestLine"), "");
        RequestRow *lata = s.row("r9");
        QCOMPARE(lata->findChild<Tag *>("RequestStatus")->text(), "REVOKED");
        QCOMPARE(lata->findChild<Tag *>("RequestStatus")->tone(), TagTone::strike);
        QCOMPARE(labelText(lata, "RequestAge"), "");
    }

    // Counts are shown as sent, never recounted from the list.
    void emptyQueueKeepsCounts()
    {
        Screen s(panelJson(R"({"pending":3,"approved":0,"declined":0,"requests":[]})"));
        QVERIFY(s.loaded());
        QTRY_VERIFY(showsText(s.approval(), "Nothing to approve. A request appears here when a staff member asks for a "
                                            "section from their own ilvaran account."));
        QStringList values;
        for (StatTile *t : s.approval()->findChildren<StatTile *>())
            values << t->value();
        QCOMPARE(values, (QStringList{"3", "0", "0"}));
        QCOMPARE(s.approval()->badgeTag()->text(), "3");
    }

    // Two decisions at once: each row is busy exactly while its own decision
    // and the reload after it run; a second press sends nothing more.
    void twoDecisionsInFlight()
    {
        Screen s;
        QVERIFY(s.loaded());
        s.app.fake.on("PATCH", "/institute/admin/requests/r1").json("{}").held();
        s.app.fake.on("PATCH", "/institute/admin/requests/r2").json("{}").delay(200);
        s.app.fake.on("GET", "/institute/admin").json(panelJson()).delay(300);

        s.row("r1")->approve()->setFocus();
        QTest::mouseClick(s.row("r1")->approve(), Qt::LeftButton);
        QVERIFY(busy(s.row("r1")));
        QVERIFY(idle(s.row("r2")));
        s.row("r2")->decline()->setFocus();
        QTest::mouseClick(s.row("r2")->decline(), Qt::LeftButton);
        // The spinner stands on APPROVE whichever action runs.
        QVERIFY(busy(s.row("r2")));
        QVERIFY(busy(s.row("r1")));
        // Pressed again: nothing more is sent, and the focus stays put.
        QTest::keyClick(s.row("r2")->decline(), Qt::Key_Space);
        QTest::keyClick(s.row("r2")->decline(), Qt::Key_Return);
        QVERIFY(s.frame->focusWidget() == s.row("r2")->decline());

        // r2's decision and reload end first; r1 stays busy.
        QVERIFY(waitUntil(
            [&] { return s.app.fake.count("GET", "/institute/admin") == 2 && s.row("r2") && idle(s.row("r2")); }));
        QVERIFY(busy(s.row("r1")));
        s.app.fake.release();
        QVERIFY(waitUntil([&] { return s.row("r1") && idle(s.row("r1")); }));
        QCOMPARE(s.app.fake.count("GET", "/institute/admin"), 3);
        QCOMPARE(s.app.fake.count("PATCH", "/institute/admin/requests/r1"), 1);
        QCOMPARE(s.app.fake.count("PATCH", "/institute/admin/requests/r2"), 1);
        QCOMPARE(s.app.fake.last("PATCH", "/institute/admin/requests/r1")->body, R"({"action":"approve"})");
        QCOMPARE(s.app.fake.last("PATCH", "/institute/admin/requests/r2")->body, R"({"action":"decline"})");
        QVERIFY(s.page->busy().isEmpty());
        // The rows were made anew: the focus is on r2's new DECLINE.
        QCOMPARE(s.frame->focusWidget(), s.row("r2")->decline());
    }

    // A decision whose answer was lost: the panel says it may have gone
    // through and keeps the buttons busy until it has been read back. Read
    // back as decided, a note says it was recorded; still pending, the
    // buttons return, and a retry refused with 409 counts as done.
    // clang-format off
    void decisionAnswerLost_data()
    {
        QTest::addColumn<bool>("decidedOnReload");
        QTest::newRow("read back as decided") << true;
        QTest::newRow("still pending, retry answered 409") << false;
    }
    // clang-format on
    void decisionAnswerLost()
    {
        QFETCH(bool, decidedOnReload);
        Screen s;
        QVERIFY(s.loaded());
        QByteArray after = panelJson();
        after.replace(R"("I collect the term fees.","status":"pending")",
                      R"("I collect the term fees.","status":"approved")");
        s.app.fake.on("PATCH", "/institute/admin/requests/r1").drop();
        s.app.fake.on("PATCH", "/institute/admin/requests/r1").json(409, R"({"message":"Already decided."})");
        s.app.fake.on("GET", "/institute/admin").json(decidedOnReload ? after : panelJson()).held();
        s.app.fake.on("GET", "/institute/admin").json(after);
        QTest::mouseClick(s.row("r1")->approve(), Qt::LeftButton);
        QTRY_COMPARE(s.app.fake.heldCount(), 1);
        QTRY_COMPARE(s.inlineError(), unsure::text());
        QVERIFY(busy(s.row("r1")));
        s.app.fake.release();
        if (decidedOnReload) {
            QVERIFY(waitUntil([&] { return s.message() == unsure::recordedText(); }));
        } else {
            QVERIFY(waitUntil([&] { return s.page->busy().isEmpty() && s.row("r1") && s.row("r1")->approve(); }));
            QVERIFY(idle(s.row("r1")));
            QCOMPARE(s.inlineError(), unsure::notShownText());
            QTest::mouseClick(s.row("r1")->approve(), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/institute/admin") == 3; }));
        }
        QVERIFY(waitUntil([&] { return s.page->busy().isEmpty() && s.row("r1") && !s.row("r1")->approve(); }));
        QCOMPARE(s.inlineError(), QString());
        QCOMPARE(s.app.fake.count("PATCH", "/institute/admin/requests/r1"), decidedOnReload ? 1 : 2);
    }

    // A decision's reload makes the rows anew: the focused control is found
    // again by its request with its keyboard reason, or, when the request
    // was decided, its row takes the focus; the view stays.
    // clang-format off
    void decisionKeepsPlace_data()
    {
        QTest::addColumn<bool>("decided");
        QTest::newRow("still pending") << false;
        QTest::newRow("decided") << true;
    }
    // clang-format on
    void decisionKeepsPlace()
    {
        QFETCH(bool, decided);
        Screen s(panelJson(), {1000, 520});
        QVERIFY(s.loaded());
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        QByteArray after = panelJson();
        if (decided)
            after.replace(R"("reason":"Marks.",
    "status":"pending")",
                          R"("reason":"Marks.",
    "status":"approved")");
        QCOMPARE(after.count(R"("status":"pending")"), decided ? 1 : 2);
        s.app.fake.on("PATCH", "/institute/admin/requests/r2").json("{}").delay(100);
        s.app.fake.on("GET", "/institute/admin").json(after).delay(100);
        QScrollArea *scroll = nullptr;
        for (QScrollArea *a : s.page->findChildren<QScrollArea *>())
            if (a->widget() && a->widget()->isAncestorOf(s.approval()))
                scroll = a;
        QVERIFY(scroll);
        QPointer<Button> approve = s.row("r2")->approve();
        // The row at the top of the view, the cards above scrolled away.
        QVERIFY(settle(s.frame.get()));
        scroll->verticalScrollBar()->setValue(s.row("r2")->mapTo(scroll->widget(), QPoint()).y() - 20);
        QVERIFY(settle(s.frame.get()));
        const int value = scroll->verticalScrollBar()->value();
        QVERIFY(value > 0);
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        approve->setFocus(Qt::TabFocusReason);
        QTest::keyClick(approve, Qt::Key_Space);
        QVERIFY(
            waitUntil([&] { return s.app.fake.count("GET", "/institute/admin") == 2 && s.page->busy().isEmpty(); }));
        QVERIFY(settle(s.frame.get()));
        QVERIFY(approve.isNull() || !approve->isVisible());
        QWidget *focus = s.frame->focusWidget();
        QCOMPARE(focus, decided ? static_cast<QWidget *>(s.row("r2")) : s.row("r2")->approve());
        QCOMPARE(focusReasonOf(focus), Qt::TabFocusReason);
        QCOMPARE(scroll->verticalScrollBar()->value(), value);
    }

    // Approved from the keyboard: the focus stays on the decided request's
    // row, where the next Return neither closes the card nor decides
    // anything.
    void keyboardApprovalKeepsPlace()
    {
        Screen s;
        QVERIFY(s.loaded());
        s.app.fake.on("PATCH", "/institute/admin/requests/r1").json("{}");
        QByteArray after = panelJson();
        after.replace(R"("I collect the term fees.","status":"pending")",
                      R"("I collect the term fees.","status":"approved")");
        s.app.fake.on("GET", "/institute/admin").json(after);

        s.row("r1")->approve()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(s.row("r1")->approve(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return s.row("r1") && !s.row("r1")->approve(); }));
        QTRY_COMPARE(s.frame->focusWidget(), static_cast<QWidget *>(s.row("r1")));
        QTest::keyClick(s.frame->focusWidget(), Qt::Key_Return);
        quietFor(200);
        QVERIFY(s.approval()->isOpen());
        QCOMPARE(s.app.fake.count("PATCH", "/institute/admin/requests/r1"), 1);
        QCOMPARE(s.app.fake.count("PATCH", "/institute/admin/requests/r2"), 0);
        // Tab goes on from there to what follows the row on the screen, and
        // Shift+Tab back to the pending request above it; never to Back.
        QWidget *row = s.row("r1");
        const int rowBottom = row->mapToGlobal(QPoint(0, row->height())).y();
        QTest::keyClick(row, Qt::Key_Tab);
        QWidget *next = s.frame->focusWidget();
        QVERIFY(next && next != row);
        QVERIFY(!s.page->titleBar()->isAncestorOf(next));
        QVERIFY(next->mapToGlobal(QPoint(0, 0)).y() >= rowBottom);
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Backtab);
        QCOMPARE(s.frame->focusWidget(), static_cast<QWidget *>(s.row("r2")->approve()));
    }

    // A refused decision shows the service's message above "Control", loads
    // nothing and leaves the request decidable.
    // clang-format off
    void refusedDecision_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << 409 << QByteArray(R"({"message":"This request has already been decided"})")
                                 << "This request has already been decided";
        QTest::newRow("server error") << 500 << QByteArray("{}") << "Could not reach ilvaran.";
    }
    // clang-format on
    void refusedDecision()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        Screen s;
        QVERIFY(s.loaded());
        s.app.fake.on("PATCH", "/institute/admin/requests/r2").json(status, body);
        QTest::mouseClick(s.row("r2")->approve(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !s.inlineError().isEmpty(); }));
        QCOMPARE(s.inlineError(), shown);
        QVERIFY(waitUntil([&] { return idle(s.row("r2")); }));
        quietFor(100);
        QCOMPARE(s.app.fake.count("GET", "/institute/admin"), 1);
        QVERIFY(s.page->panel());
        // The next decision clears the message.
        s.app.fake.on("PATCH", "/institute/admin/requests/r2").json("{}").delay(300);
        QTest::mouseClick(s.row("r2")->approve(), Qt::LeftButton);
        QCOMPARE(s.inlineError(), QString());
        QTRY_VERIFY(s.page->busy().isEmpty());
    }

    // A request without an id can never be named in a decision.
    void requestWithoutId()
    {
        Screen s(panelJson(R"({"pending":1,"requests":[{"staff":"No Id","status":"pending"}]})"));
        QVERIFY(s.loaded());
        RequestRow *r = s.approval()->rows().value(0);
        QVERIFY(r && r->approve());
        QVERIFY(!r->approve()->isAvailable());
        QVERIFY(!r->decline()->isAvailable());
        QTest::mouseClick(r->approve(), Qt::LeftButton);
        quietFor(100);
        QCOMPARE(s.app.fake.requests().size(), 1);
    }

    // The first load's failure is the whole screen; the fixed text covers
    // everything that is not a refusal.
    // clang-format off
    void firstLoadFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << 403 << QByteArray(R"({"message":"Institute accounts only"})")
                                 << "Institute accounts only";
        QTest::newRow("server error") << 503 << QByteArray("{}") << "Could not reach ilvaran.";
        QTest::newRow("not an object") << 200 << QByteArray("[]") << "Could not reach ilvaran.";
        QTest::newRow("nested kind") << 200 << QByteArray(R"({"overview":[]})") << "Could not reach ilvaran.";
    }
    // clang-format on
    void firstLoadFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        Screen s{QByteArray()};
        s.app.fake.on("GET", "/institute/admin").json(status, body);
        QVERIFY(waitUntil([&] { return s.page->error().has_value(); }));
        auto *failure = s.page->findChild<Callout *>("LoadFailure");
        QVERIFY(failure->isVisibleTo(s.page));
        QCOMPARE(failure->text(), shown);
        QVERIFY(!showsText(s.page, "LIVE"));
        QVERIFY(!showsText(s.page, "CONTROL"));
        QVERIFY(!s.page->refresh()->trigger());
    }

    // A later load that fails keeps the panel and shows the message above
    // "Control"; the next good load removes it.
    void refreshKeepsPanel()
    {
        Screen s;
        QVERIFY(s.loaded());
        s.app.fake.on("GET", "/institute/admin").json(500, "{}");
        QVERIFY(s.page->refresh()->trigger());
        QVERIFY(waitUntil([&] { return !s.inlineError().isEmpty(); }));
        QCOMPARE(s.inlineError(), "Could not reach ilvaran.");
        QVERIFY(s.row("r1"));
        QVERIFY(waitUntil([&] { return !s.page->refresh()->isRefreshing(); }));
        s.app.fake.on("GET", "/institute/admin").json(panelJson(R"({"pending":0,"requests":[]})"));
        QVERIFY(s.page->refresh()->trigger());
        QVERIFY(waitUntil([&] { return s.approval()->rows().isEmpty(); }));
        QCOMPARE(s.inlineError(), QString());
    }

    // Cards keep whether they are open across a reload.
    void reloadKeepsCardsOpen()
    {
        Screen s;
        QVERIFY(s.loaded());
        auto *access = s.page->findChild<StaffAccess *>();
        QVERIFY(!access->isOpen());
        QTest::mouseClick(access->header(), Qt::LeftButton);
        QVERIFY(access->isOpen());
        QVERIFY(s.page->refresh()->trigger());
        QVERIFY(waitUntil(
            [&] { return s.app.fake.count("GET", "/institute/admin") == 2 && !s.page->refresh()->isRefreshing(); }));
        QVERIFY(s.page->findChild<StaffAccess *>()->isOpen());
        QVERIFY(s.page->findChild<FeesControl *>()->isOpen());
        QVERIFY(s.approval()->isOpen());
    }

    // Closing the screen while its reply is out changes nothing afterwards.
    void closeWhileLoading()
    {
        Screen s{QByteArray()};
        s.app.fake.on("GET", "/institute/admin").json(panelJson()).delay(300);
        QVERIFY(s.app.fake.waitForRequests(1));
        QVERIFY(s.closeWhileLoading(s.page));
    }

    // Leaving after a decision: the decision has its answer, the reload
    // after it is hung up.
    void leaveDuringReloadHangsUp()
    {
        Screen s;
        QVERIFY(s.loaded());
        s.app.fake.on("PATCH", "/institute/admin/requests/r1").json("{}");
        s.app.fake.on("GET", "/institute/admin").json(panelJson()).held();
        QTest::mouseClick(s.row("r1")->approve(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.app.fake.heldCount() == 1; }));
        QVERIFY(s.leaveMidRead(s.page, "/institute/admin"));
        QCOMPARE(s.app.fake.count("PATCH", "/institute/admin/requests/r1"), 1);
        QCOMPARE(s.app.fake.hangUps().size(), 1);
    }

    // Column breaks of the overview, fee and access grids.
    // clang-format off
    void gridColumns_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("overview 560") << "overview" << 560 << 2;
        QTest::newRow("overview 561") << "overview" << 561 << 4;
        QTest::newRow("fees 560") << "fees" << 560 << 2;
        QTest::newRow("fees 561") << "fees" << 561 << 4;
        QTest::newRow("access 460") << "access" << 460 << 1;
        QTest::newRow("access 461") << "access" << 461 << 2;
        QTest::newRow("access 720") << "access" << 720 << 2;
        QTest::newRow("access 721") << "access" << 721 << 3;
    }
    // clang-format on
    void gridColumns()
    {
        QFETCH(QString, grid);
        QFETCH(int, width);
        QFETCH(int, columns);
        std::unique_ptr<QWidget> owner;
        LazyTileGrid *g = nullptr;
        if (grid == "overview") {
            auto *o = new Overview;
            owner.reset(o);
            g = o->grid();
        } else if (grid == "fees") {
            owner.reset(new FeesControl({}));
            g = owner->findChild<LazyTileGrid *>("FeesTiles");
        } else {
            owner.reset(new StaffAccess({AccessArea{"a", "A", "", false}, AccessArea{"b", "B", "", false}}, {}));
            g = owner->findChild<LazyTileGrid *>("AccessGrid");
        }
        QVERIFY(g);
        g->setParent(nullptr);
        std::unique_ptr<QWidget> grid_(g);
        g->resize(width, g->heightForWidth(width));
        g->show();
        QCOMPARE(g->columns(), columns);
        // Tiles keep their aspect: 2.2, 2.1, 3.6 with one column, 1.55 with more.
        const QWidget *tile = g->tiles().first();
        const double aspect = grid == "overview" ? 2.2 : grid == "fees" ? 2.1 : columns == 1 ? 3.6 : 1.55;
        QVERIFY(qAbs(tile->width() / double(tile->height()) - aspect) < 0.05);
    }

    // clang-format off
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light") << false << 1000;
        QTest::newRow("dark") << true << 1000;
        QTest::newRow("light narrow") << false << 520;
        QTest::newRow("dark narrow") << true << 520;
        QTest::newRow("light 360") << false << 360;
        QTest::newRow("light 400") << false << 400;
        QTest::newRow("dark 400") << true << 400;
        QTest::newRow("light 2400") << false << 2400;
        QTest::newRow("dark 2400") << true << 2400;
    }
    // clang-format on
    // The salary tiles draw their values at one size, however narrow.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        Screen s(panelJson(timelessQueue()), {width, 2600}, dark);
        QVERIFY(s.loaded());
        for (auto *card : s.page->findChildren<CollapseCard *>())
            if (!card->isOpen())
                QTest::mouseClick(card->header(), Qt::LeftButton);
        s.app.fake.on("PATCH", "/institute/admin/requests/r1").json("{}").delay(1200);
        QTest::mouseClick(s.row("r1")->approve(), Qt::LeftButton);
        QVERIFY(settle(s.frame.get()));
        const auto *salary = s.page->findChild<SalaryControl *>();
        QVERIFY(salary);
        const QList<StatTile *> tiles = salary->findChildren<StatTile *>();
        QCOMPARE(tiles.size(), 3);
        for (StatTile *t : tiles)
            QCOMPARE(t->valueScale(), tiles.front()->valueScale());
        const QString name = QStringLiteral("admin_%1_%2.png").arg(width).arg(dark ? "dark" : "light");
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/admin/") + name));
        QTRY_VERIFY(s.page->busy().isEmpty());
    }
};

QTEST_MAIN(TstAdminPage)
#include "tst_admin_page.moc"
