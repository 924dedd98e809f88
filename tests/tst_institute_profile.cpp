// The institute profile screen against the scripted service: one profile
// load, the dashboard made anew at each switch, the dashboard's contents and
// failures, the editor's body and the update of the view, and screenshots.

#include "core/json.h"
#include "state/auth_controller.h"
#include "support/alert_checks.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/profile/institute_profile_page.h"
#include "ui/institute/profile/profile_edit_page.h"
#include "ui/institute/profile/store_dashboard_tab.h"
#include "ui/shell/account_page.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/segmented.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// The default profile reply. Many expected texts below are taken from it, such as "CBSE" and the
// pincode 682011, and saveKeepsPlace() replaces "A day school." in it, so a change here must be
// followed there.
const QByteArray kProfile =
    R"({"institutionName":"Oakvantry High School","storeSlug":"oakvantry","ilvaranId":"ILV-48213",
"about":"A day school.","board":"CBSE","founded":"1987","address":"14 Temple Road","city":"Kochi","state":"Kerala",
"pincode":"682011","phone":"0484 555","website":"oak.example","showContact":true,
"institute":{"academicYear":"2025-26","grades":12,"years":3,"students":1284,"staff":86,"teaching":61,"nonTeaching":25,"alumni":4310}})";

// The default dashboard reply. Its single rating tests the singular wording, and the second
// review, with a zero rating and nothing else, tests what stands in for missing fields.
const QByteArray kDashboard = R"({"stats":{"visits":1520,"templates":14,"published":9,"sold":37,"earnings":125000,
"ratingCount":1,"avgRating":4.25,"drafts":5},
"byCategory":[{"category":"Worksheets","count":6},{"category":"Exams","count":3}],
"recentReviews":[{"template":{"title":"Fractions drill"},"user":{"name":"Asha Verma"},"comment":"Clear and short.","rating":4},
 {"rating":0}]})";

// The fixture for most tests: a framed profile page over scripted replies, with helpers that look
// widgets up anew at each call, because views are replaced while a test runs.
struct Screen : FramedPage {
    QPointer<InstituteProfilePage> page;

    // An empty reply leaves its route unscripted, so that a test can set its own status, delay or
    // body for it. The theme and the replies are set before the page is made, as the page may use
    // them from the start.
    explicit Screen(const QByteArray &profile = kProfile, const QByteArray &dashboard = kDashboard,
                    QSize size = {900, 1000}, bool dark = false)
    {
        if (dark)
            app.settings->setThemeMode(ThemeMode::Dark);
        if (!profile.isEmpty())
            app.fake.on("GET", "/profile").json(profile);
        if (!dashboard.isEmpty())
            app.fake.on("GET", "/store/dashboard").json(dashboard);
        page = showPage<InstituteProfilePage>(size);
    }
    // Tests that read the profile or tap EDIT call this first. The page pointer is checked as
    // well, since it turns null if the page is destroyed.
    bool loaded()
    {
        return exposedUntil([&] { return page && page->profile(); });
    }
    void tap(const QString &text) { QTest::mouseClick(findButton(page, text), Qt::LeftButton); }
    // Null while PROFILE is the current segment, because the tab exists only as long as it is
    // shown.
    StoreDashboardTab *dashboard() const { return page->findChild<StoreDashboardTab *>(); }
    bool dashboardLoaded() const
    {
        // Ends on either outcome, data or error, so the failure tests can use it too. True means
        // that the load has finished, not that it succeeded.
        return waitUntil([&] { return dashboard() && (dashboard()->dashboard() || dashboard()->error()); });
    }
    // Searched from the frame, not from the page: the editor is opened over the page and is not
    // looked for among its children.
    ProfileEditPage *editor() const { return frame->findChild<ProfileEditPage *>(); }
    bool openEditor()
    {
        QAbstractButton *edit = findButton(page, "EDIT");
        // Without the button there is nothing to click; the caller's QVERIFY then reports the
        // failure.
        if (!edit)
            return false;
        QTest::mouseClick(edit, Qt::LeftButton);
        // The click alone is not enough: the editor has to exist and be visible before a test
        // types into it.
        return waitUntil([&] { return editor() && editor()->isVisible(); });
    }
};

// Types into the input named `name` as a person would, replacing its text.
void type(QWidget *root, const QString &name, const QString &text)
{
    QWidget *w = findByName(root, name);
    QVERIFY2(w, qPrintable(name));
    w->setFocus(Qt::TabFocusReason);
    // Cleared first so that the typed keys replace the old text instead of adding to it.
    form::setTextOf(w, QString());
    QTest::keyClicks(w, text);
}

} // namespace

class TstInstituteProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One profile read; each switch to DASHBOARD reads the dashboard again.
    void segments()
    {
        Screen s;
        QVERIFY(s.loaded());
        QCOMPARE(s.page->titleBar()->title(), QString("Institute profile"));
        QVERIFY(findButton(s.page, "PROFILE"));
        QVERIFY(showsText(s.page, "Oakvantry High School"));
        s.tap("DASHBOARD");
        QVERIFY(s.dashboardLoaded());
        // The dashboard takes the place of the profile view; the two are not shown together.
        QVERIFY(!showsText(s.page, "Oakvantry High School"));
        s.tap("DASHBOARD"); // the current segment: nothing new
        s.tap("PROFILE");
        // Retried because the old tab may go a little after the tap.
        QTRY_VERIFY(!s.dashboard());
        QVERIFY(showsText(s.page, "Oakvantry High School"));
        s.tap("DASHBOARD");
        QVERIFY(s.dashboardLoaded());
        // Three taps on DASHBOARD give two reads: the second came while that segment was already
        // current. The profile is still the one read at the start.
        QCOMPARE(s.app.fake.count("GET", "/store/dashboard"), 2);
        QCOMPARE(s.app.fake.count("GET", "/profile"), 1);
    }

    // The error stands for both segments; nothing else is asked for.
    // clang-format off
    void loadFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        // A message from the service is shown as it stands. A failure without one gets the page's
        // own text, and so does a reply with status 200 whose "institute" is a list instead of an
        // object.
        QTest::newRow("refused") << 403 << QByteArray(R"({"message":"Institute accounts only"})")
                                 << "Institute accounts only";
        QTest::newRow("server error") << 502 << QByteArray("{}") << "Could not load the profile.";
        QTest::newRow("bad stats") << 200 << QByteArray(R"({"name":"X","institute":[]})")
                                   << "Could not load the profile.";
    }
    // clang-format on
    void loadFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        // The braces matter: with parentheses, Screen s(QByteArray()) would declare a function
        // instead of making a fixture. The empty profile leaves the route to the reply scripted
        // next.
        Screen s{QByteArray()};
        s.app.fake.on("GET", "/profile").json(status, body);
        QVERIFY(waitUntil([&] { return s.page->error().has_value(); }));
        for (const char *segment : {"PROFILE", "DASHBOARD"}) {
            s.tap(segment);
            auto *failure = s.page->findChild<Callout *>("LoadFailure");
            QVERIFY(waitUntil([&] {
                // Looks the callout up again at each poll, since a tap may rebuild the view and
                // leave an older pointer dangling. The comma operator then yields the visibility
                // test as the result.
                return failure = s.page->findChild<Callout *>("LoadFailure"), failure && failure->isVisible();
            }));
            QCOMPARE(failure->text(), shown);
        }
        // Gives a stray dashboard request time to arrive, so that the count of zero means
        // something.
        quietFor(100);
        QCOMPARE(s.app.fake.count("GET", "/store/dashboard"), 0);
    }

    // Closes the page while its first read is out. The delay keeps the reply away, and waiting for
    // the request makes sure that it has been sent before the page goes.
    void closeWhileLoading()
    {
        Screen s{QByteArray()};
        s.app.fake.on("GET", "/profile").json(kProfile).delay(300);
        QVERIFY(s.app.fake.waitForRequests(1));
        QVERIFY(s.closeWhileLoading(s.page));
    }

    // Leaving the editor while its save is out: the save is not cut off,
    // it reaches its answer at the service.
    void leaveWhileSavingKeepsTheWrite()
    {
        Screen s;
        QVERIFY(s.loaded());
        QVERIFY(s.openEditor());
        QPointer<ProfileEditPage> e = s.editor();
        type(e, "Board", "ICSE");
        // The reply is held until release(), so the order is fixed without timing: the save
        // arrives, the editor is destroyed, and then the answer goes out.
        s.app.fake.on("PATCH", "/profile").json(R"({"institutionName":"Oakvantry High School","board":"ICSE"})").held();
        QTest::mouseClick(findButton(e, "SAVE PROFILE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.app.fake.heldCount() == 1; }));
        nav::pop(e);
        // Waits for the editor to be destroyed, not just hidden, since its destruction is the
        // moment at which the request could be cut off.
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return e.isNull();
        }));
        nextTurn();
        s.app.fake.release();
        QVERIFY(s.app.fake.waitUntilIdle());
        // No hang-up recorded means that the client kept the connection until the answer, although
        // the editor that had sent the save was gone.
        QVERIFY(s.app.fake.hangUps().isEmpty());
        QCOMPARE(s.app.fake.count("PATCH", "/profile"), 1);
    }

    // clang-format off
    void ratingTexts_data()
    {
        QTest::addColumn<double>("rating");
        QTest::addColumn<QString>("shown");
        // Zero and below read as a dash. A whole number gets one decimal, 5 as "5.0", and other
        // values keep their digits, so 4.333 is not cut to 4.33.
        QTest::newRow("none") << 0.0 << "—";
        QTest::newRow("below zero") << -1.0 << "—";
        QTest::newRow("whole") << 5.0 << "5.0";
        QTest::newRow("two places") << 4.25 << "4.25";
        QTest::newRow("no rounding") << 4.333 << "4.333";
    }
    // clang-format on
    void ratingTexts()
    {
        QFETCH(double, rating);
        QFETCH(QString, shown);
        QCOMPARE(ratingText(rating), shown);
    }

    // Checks the figures of kDashboard where they appear: the tiles, the rating line, the
    // categories and the reviews.
    void dashboardShows()
    {
        Screen s;
        QVERIFY(s.loaded());
        s.tap("DASHBOARD");
        QVERIFY(s.dashboardLoaded());
        StoreDashboardTab *d = s.dashboard();
        // A tile's name joins its figures and caption: "14 9 PUBLISHED" holds the 14 templates and
        // the 9 published ones.
        for (const char *tile : {"1520 STORE VISITORS", "14 9 PUBLISHED", "37 TEMPLATES SOLD"})
            QVERIFY2(findByName(d, tile), tile);
        QVERIFY(showsText(d, "4.25"));
        // A count of one takes the singular; dashboardBare() checks that zero takes the plural.
        QVERIFY(showsText(d, "· 1 rating"));
        QVERIFY(findByName(d, "WORKSHEETS · 6"));
        QVERIFY(findByName(d, "EXAMS · 3"));
        // The reviews are the roll's rows, in the service's order; one with
        // nothing but a rating reads its first row only.
        const RollModel *reviews = d->reviews()->roll();
        QStringList rows;
        // rowOf() turns a record's number into its row in the model, so the loop steps through
        // reviews and not through rows.
        for (int i = 0; i < reviews->recordCount(); ++i)
            rows << reviews->index(reviews->rowOf(i)).data(Qt::AccessibleTextRole).toString();
        // The second review has no user, so it reads "A student"; its missing title and comment
        // are left out instead of leaving empty parts between commas.
        QCOMPARE(rows, QStringList({"Asha Verma, 4 of 5 stars, on “Fractions drill”, Clear and short.",
                                    "A student, 0 of 5 stars"}));
        // The heading may be found as shown text or, in capitals, by name; either will do.
        QVERIFY(showsText(d, "Recent reviews · 2") || findByName(d, "RECENT REVIEWS · 2"));
    }

    // A reply with nothing but a rating count must still load: the average becomes a dash, the
    // category block is not built at all, and the review list stays in place with its empty text.
    void dashboardBare()
    {
        Screen s(kProfile, R"({"stats":{"ratingCount":0}})");
        QVERIFY(s.loaded());
        s.tap("DASHBOARD");
        QVERIFY(s.dashboardLoaded());
        StoreDashboardTab *d = s.dashboard();
        QVERIFY(showsText(d, "—"));
        QVERIFY(showsText(d, "· 0 ratings"));
        QVERIFY(!d->findChild<QWidget *>("Categories"));
        QVERIFY(!findByName(d, "BY CATEGORY") && !showsText(d, "By category"));
        QCOMPARE(d->reviews()->emptyText(), QString("No reviews yet."));
        QCOMPARE(d->reviews()->roll()->recordCount(), 0);
    }

    // clang-format off
    void dashboardColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        // 520 is the last width with the tiles in two rows; one pixel more puts them in a single
        // row.
        QTest::newRow("at the break") << 520 << 2;
        QTest::newRow("above it") << 521 << 1;
    }
    // clang-format on
    void dashboardColumns()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        TestApp app;
        app.fake.on("GET", "/store/dashboard").json(kDashboard);
        StoreDashboardTab tab(28);
        // The break depends on the width of the grid, not of the tab. The tab is made 32 wider,
        // 552 for a grid of 520, and the check below confirms that the grid gets the width meant.
        tab.resize(width + 32, 2000);
        tab.show();
        QVERIFY(waitUntil([&] { return tab.dashboard().has_value(); }));
        auto *grid = tab.findChild<QWidget *>("StoreTiles");
        QTRY_COMPARE(grid->width(), width);
        // Distinct top edges count the rows, as tiles in one row share their y.
        QSet<int> ys;
        for (QWidget *w : grid->findChildren<QWidget *>("StatTile", Qt::FindDirectChildrenOnly)) {
            ys.insert(w->y());
            // The tolerance allows for whole-pixel sizes: 190 by 99 gives 1.919 instead of 1.9.
            QVERIFY(qAbs(w->width() / qreal(w->height()) - 1.9) < 0.05);
        }
        QCOMPARE(ys.size(), rows);
    }

    // clang-format off
    void dashboardFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << 403 << QByteArray(R"({"message":"No store yet"})") << "No store yet";
        // One review that is not an object fails the whole load, even with status 200; the
        // dashboard is not shown in part.
        QTest::newRow("unreadable") << 200 << QByteArray(R"({"recentReviews":["x"]})")
                                    << "Could not load the dashboard.";
    }
    // clang-format on
    void dashboardFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        // The empty second reply leaves the dashboard route to this test, while the profile loads
        // as usual.
        Screen s(kProfile, QByteArray());
        s.app.fake.on("GET", "/store/dashboard").json(status, body);
        QVERIFY(s.loaded());
        s.tap("DASHBOARD");
        QVERIFY(s.dashboardLoaded());
        auto *failure = s.dashboard()->findChild<Callout *>("LoadFailure");
        QVERIFY(failure && failure->isVisible());
        QCOMPARE(failure->text(), shown);
    }

    // The body's ten keys in order, trimmed; the reply replaces the whole
    // profile the screen shows, derived texts included.
    void editSaves()
    {
        Screen s;
        QVERIFY(s.loaded());
        QVERIFY(s.openEditor());
        ProfileEditPage *e = s.editor();
        QCOMPARE(form::textOf(findByName(e, "Board")), QString("CBSE"));
        // Only the outer spaces go: the two between "ICSE" and "Board" must reach the service.
        // "Founded" takes a word, so it is sent as text and not as a number.
        type(e, "Board", "  ICSE  Board ");
        type(e, "Founded", " nineteen ");
        // Nothing but spaces is sent as an empty string; the key is not left out of the body.
        type(e, "Phone", "   ");
        QAbstractButton *sw = findButton(e, "Show on public page");
        QVERIFY(sw && sw->isChecked());
        QTest::mouseClick(sw, Qt::LeftButton);
        // The delay keeps the save out long enough for the second click and the Return key below
        // to arrive while the form is busy.
        s.app.fake.on("PATCH", "/profile")
            .json(R"({"institutionName":"Oakvantry High School","board":"ICSE  Board","phone":"0484 555",
                      "showContact":false,"about":"Now with a lab."})")
            .delay(200);
        QAbstractButton *save = findButton(e, "SAVE PROFILE");
        QTest::mouseClick(save, Qt::LeftButton);
        // Checked right after the click, so the busy state must be set at once and not when the
        // reply comes.
        QVERIFY(e->isSaving());
        QTest::mouseClick(save, Qt::LeftButton); // busy: sends nothing more
        QTest::keyClick(findByName(e, "Website"), Qt::Key_Return);
        QTRY_VERIFY(!s.editor());
        QCOMPARE(s.app.fake.count("PATCH", "/profile"), 1);
        const std::optional<Request> sent = s.app.fake.last("PATCH", "/profile");
        // Compared as a list, so the order of the keys counts as well as their presence.
        QCOMPARE(sent->bodyKeys(), QStringList({"about", "board", "founded", "address", "city", "state", "pincode",
                                                "phone", "website", "showContact"}));
        const json::object body = sent->json().as_object();
        QCOMPARE(dec::fromUtf8(body.at("board").as_string()), QString("ICSE  Board"));
        QCOMPARE(dec::fromUtf8(body.at("founded").as_string()), QString("nineteen"));
        QCOMPARE(dec::fromUtf8(body.at("phone").as_string()), QString(""));
        // A field nobody touched is sent too, with the value it was loaded with.
        QCOMPARE(dec::fromUtf8(body.at("about").as_string()), QString("A day school."));
        QCOMPARE(body.at("showContact").as_bool(), false);
        QVERIFY(waitUntil([&] { return showsText(s.page, "Now with a lab."); }));
        QVERIFY(showsText(s.page, "ICSE  Board"));
        // This note follows from "showContact" being false in the reply, so it shows that derived
        // texts were made again.
        QVERIFY(showsText(s.page, "Your phone and website are saved but kept off your public page."));
        QCOMPARE(s.page->profile()->board, QString("ICSE  Board"));
        // Still the first read: the new view comes from the reply to the save, not from loading
        // the profile again.
        QCOMPARE(s.app.fake.count("GET", "/profile"), 1);
    }

    // Saved from a profile scrolled down to EDIT: back on the profile the
    // list stays where it was and EDIT, in the new view, has the focus.
    void saveKeepsPlace()
    {
        // The low window makes the profile scroll; the test needs a position other than zero to
        // return to.
        Screen s(kProfile, kDashboard, {900, 520});
        QVERIFY(s.loaded());
        QVERIFY(s.activate());
        auto *scroll = s.page->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Guarded, because the button may be replaced when the view is made again; after the save
        // it is looked up anew.
        QPointer<QAbstractButton> edit = findButton(s.page, "EDIT");
        scroll->ensureWidgetVisible(edit);
        // The position is read only after the layout has come to rest, otherwise the later
        // comparison could be against a passing value.
        QVERIFY(settle(s.frame.get()));
        const int value = scroll->verticalScrollBar()->value();
        QVERIFY(value > 0);
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return s.editor() && s.editor()->isVisible(); }));
        type(s.editor(), "About", "Now with a lab.");
        // Works on a copy, as replace() changes the array in place. The rest of the profile stays
        // the same, so the view keeps its other contents.
        s.app.fake.on("PATCH", "/profile").json(QByteArray(kProfile).replace("A day school.", "Now with a lab."));
        QTest::mouseClick(findButton(s.editor(), "SAVE PROFILE"), Qt::LeftButton);
        QTRY_VERIFY(!s.editor());
        QVERIFY(waitUntil([&] { return showsText(s.page, "Now with a lab."); }));
        QVERIFY(settle(s.frame.get()));
        // The scroll area itself must survive the save; only then is its position still
        // meaningful.
        QCOMPARE(scroll, s.page->findChild<QScrollArea *>());
        QCOMPARE(scroll->verticalScrollBar()->value(), value);
        QWidget *focus = QApplication::focusWidget();
        // QCOMPARE wants both sides of one type, hence the cast from the button to QWidget.
        QCOMPARE(focus, static_cast<QWidget *>(findButton(s.page, "EDIT")));
        QVERIFY(inView(focus));
    }

    // clang-format off
    void editFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << 400 << QByteArray(R"({"message":"The pincode must have 6 digits"})")
                                 << "The pincode must have 6 digits";
        QTest::newRow("server error") << 500 << QByteArray("{}") << "Could not save.";
    }
    // clang-format on
    void editFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        Screen s;
        QVERIFY(s.loaded());
        QVERIFY(s.openEditor());
        ProfileEditPage *e = s.editor();
        // A value the service refuses; the form sends it on without stopping it. The checks below
        // expect it still in the field, so the user can correct it and save again.
        type(e, "Pincode", "68");
        s.app.fake.on("PATCH", "/profile").json(status, body);
        QTest::mouseClick(findButton(e, "SAVE PROFILE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !e->isSaving(); }));
        auto *failure = e->findChild<Callout *>("SaveFailure");
        QVERIFY(failure && failure->isVisible());
        QCOMPARE(failure->text(), shown);
        QCOMPARE(form::textOf(findByName(e, "Pincode")), QString("68"));
        QVERIFY(qobject_cast<Button *>(findButton(e, "SAVE PROFILE"))->isAvailable());
        // A full-screen dialog: no back arrow; its cross closes it without a
        // save, and the view stays as it was.
        QVERIFY(!findButton(e, "Back"));
        QTest::mouseClick(findButton(e, "Close"), Qt::LeftButton);
        QTRY_VERIFY(!s.editor());
        // The refused "68" has not reached the page's own copy of the profile, which changes only
        // with a successful reply.
        QCOMPARE(s.page->profile()->pincode, QString("682011"));
        QVERIFY(showsText(s.page, "14 Temple Road, Kochi, Kerala, 682011"));
    }

    // A reply that comes after the editor closed changes nothing.
    void closeWhileSaving()
    {
        Screen s;
        QVERIFY(s.loaded());
        QVERIFY(s.openEditor());
        ProfileEditPage *e = s.editor();
        type(e, "City", "Ernakulam");
        s.app.fake.on("PATCH", "/profile").json(R"({"name":"X","city":"Ernakulam"})").delay(300);
        QTest::mouseClick(findButton(e, "SAVE PROFILE"), Qt::LeftButton);
        // Two requests: the page's first read and the save. Leaving before the second had arrived
        // would test a different case.
        QVERIFY(s.app.fake.waitForRequests(2));
        e->back();
        QTRY_VERIFY(!s.editor());
        // Longer than the 300 ms delay, so the reply has had time to come by when the city is
        // checked.
        quietFor(500);
        QCOMPARE(s.page->profile()->city, QString("Kochi"));
        QVERIFY(showsText(s.page, "Oakvantry High School"));
    }

    // clang-format off
    void escGoesBack_data()
    {
        QTest::addColumn<QString>("before");
        // The empty value takes neither branch below: Esc is pressed on the freshly loaded page.
        QTest::newRow("profile") << "";
        QTest::newRow("dashboard") << "dashboard";
        QTest::newRow("after a saved edit") << "saved edit";
        QTest::newRow("editor after a failed save") << "failed edit";
    }
    // clang-format on
    // Esc as the window gets it: wherever focus was, the page goes back (the
    // editor first, when it is open).
    void escGoesBack()
    {
        QFETCH(QString, before);
        Screen s;
        QVERIFY(s.loaded());
        s.frame->activateWindow();
        // Key events sent to a window reach the focused widget only if the window is active.
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        if (before == "dashboard") {
            s.tap("DASHBOARD");
            QVERIFY(s.dashboardLoaded());
        } else if (!before.isEmpty()) {
            // One flag picks both the reply and the path after it: a saved edit closes the editor
            // by itself, while a failed one leaves it open for Esc to close.
            const bool saves = before == "saved edit";
            s.app.fake.on("PATCH", "/profile")
                .json(saves ? 200 : 400,
                      saves ? QByteArray(R"({"institutionName":"Oakvantry High School","about":"Now with a lab."})")
                            : QByteArray(R"({"message":"No"})"));
            QVERIFY(s.openEditor());
            ProfileEditPage *e = s.editor();
            QTest::mouseClick(findButton(e, "SAVE PROFILE"), Qt::LeftButton);
            if (saves) {
                QTRY_VERIFY(!s.editor());
                QVERIFY(waitUntil([&] { return showsText(s.page, "Now with a lab."); }));
            } else {
                QVERIFY(waitUntil([&] { return !e->isSaving(); }));
                // Sent to the window and not to a chosen widget, so the key takes the usual way
                // through whatever has the focus. It may close only the editor, which the depth
                // check below confirms.
                QTest::keyClick(s.frame->windowHandle(), Qt::Key_Escape);
                QTRY_VERIFY(!s.editor());
            }
        }
        // Home and the profile page. The next Esc must take exactly one off and leave home alone.
        QCOMPARE(nav::depth(s.page), 2);
        QTest::keyClick(s.frame->windowHandle(), Qt::Key_Escape);
        // The page may be destroyed or just hidden at this point; the guarded pointer makes both
        // safe to ask about.
        QTRY_VERIFY(!s.page || !s.page->isVisible());
        QCOMPARE(nav::depth(s.frame->home()), 1);
    }

    // The account page's profile has EDIT too; a saved edit shows there
    // without a second read.
    void accountEdit()
    {
        FramedPage s;
        s.app.fake.on("GET", "/auth/me")
            .json(R"({"user":{"name":"Meera","email":"m@oak.example","role":"trainer","trainerType":"institution"}})");
        auto &auth = lookup<AuthController>();
        // The signed-in user must be known before the account page is made, as the test expects an
        // institution's profile on it.
        QVERIFY(waitUntil([&] { return auth.user().has_value(); }));
        s.app.fake.on("GET", "/profile").json(kProfile);
        auto *account = s.showHome<AccountPage>({700, 1000});
        QVERIFY(s.activate());
        TestFrame &frame = *s.frame;
        QVERIFY(waitUntil([&] { return findButton(account, "EDIT"); }));
        QTest::mouseClick(findButton(account, "EDIT"), Qt::LeftButton);
        ProfileEditPage *e = nullptr;
        // Assigns the editor and tests it in one step, so e is set once the wait succeeds.
        QVERIFY(waitUntil([&] { return (e = frame.findChild<ProfileEditPage *>()) && e->isVisible(); }));
        type(e, "About", "Now with a lab.");
        s.app.fake.on("PATCH", "/profile")
            .json(R"({"institutionName":"Oakvantry High School","about":"Now with a lab."})");
        QTest::mouseClick(findButton(e, "SAVE PROFILE"), Qt::LeftButton);
        QTRY_VERIFY(!frame.findChild<ProfileEditPage *>());
        QVERIFY(waitUntil([&] { return showsText(account, "Now with a lab."); }));
        QCOMPARE(s.app.fake.count("GET", "/profile"), 1);
        // EDIT, made anew with the profile, has the focus it gave the form.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(findButton(account, "EDIT")));
    }

    // clang-format off
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light") << false << 900;
        QTest::newRow("dark") << true << 900;
        QTest::newRow("light narrow") << false << 440;
        QTest::newRow("dark narrow") << true << 440;
    }
    // clang-format on
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        Screen s(kProfile, kDashboard, {width, 1100}, dark);
        QVERIFY(s.loaded());
        QVERIFY(settle(s.frame.get()));
        // Width and theme go into the name so that the four rows do not overwrite each other, as
        // in "profile_900_light.png".
        const QString name = QStringLiteral("%1_%2.png").arg(width).arg(dark ? "dark" : "light");
        // ILV_SCREENSHOTS must be a string literal, because it is joined with the text after it at
        // compile time.
        const QString dir = QStringLiteral(ILV_SCREENSHOTS "/profile/");
        QVERIFY(renderShot(s.frame.get(), dir + "profile_" + name));
        s.tap("DASHBOARD");
        QVERIFY(s.dashboardLoaded());
        // Each picture waits for the screen to come to rest, so that it does not catch a view
        // halfway through a change.
        QVERIFY(settle(s.frame.get()));
        QVERIFY(renderShot(s.frame.get(), dir + "dashboard_" + name));
        s.tap("PROFILE");
        // EDIT belongs to the profile view, so that has to be back first; openEditor() gives up at
        // once if the button is missing.
        QVERIFY(waitUntil([&] { return findButton(s.page, "EDIT"); }));
        QVERIFY(s.openEditor());
        QVERIFY(settle(s.frame.get()));
        QVERIFY(renderShot(s.frame.get(), dir + "edit_" + name));
    }
};

// Supplies main() with a QApplication, which the widgets and the focus checks need.
QTEST_MAIN(TstInstituteProfile)
#include "tst_institute_profile.moc"
