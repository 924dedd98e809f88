// The trainer's workspace shell against the scripted service: rail or bar
// by width, one page at a time, the My Space header, and the account page's
// both-or-nothing load.

#include "state/auth_controller.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/profile/store_dashboard_tab.h"
#include "ui/shell/floating_nav.h"
#include "ui/shell/nav_rail.h"
#include "ui/trainer/trainer_profile_view.h"
#include "ui/trainer/trainer_shell.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/common.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// The email appears here and not in kProfile, so when the account page shows it, it came from the
// signed-in user and not from the profile read.
const QByteArray kMe = R"({"user":{"name":"Meera Iyer","email":"meera@oak.example","role":"trainer",
"trainerType":"individual","storeName":"Meera's Maths"}})";
const QByteArray kProfile = R"({"name":"Meera Iyer","headline":"Maths teacher","experienceYears":9,
"storeSlug":"meera","ilvaranId":"ILV-T1","subjects":["Mathematics"]})";
const QByteArray kSettings = R"({"storeName":"Meera's Maths","storeSlug":"meera","upiId":"meera@okaxis",
"categories":["Olympiad"]})";

// Call this before building a TrainerShell that should open with a user: it returns once the
// controller holds one. The reply is scripted first so that the request for it is answered.
void signIn(TestApp &app, const QByteArray &me = kMe)
{
    app.fake.on("GET", "/auth/me").json(me);
    auto &auth = lookup<AuthController>();
    QVERIFY(waitUntil([&] { return auth.user().has_value(); }));
}

// The destination control a person would tap: rail or bar, as shown.
void tap(TrainerShell &shell, const QString &label)
{
    // Both controls exist at any width and only one is visible, so the shell is asked which to
    // use. The casts are needed because the two pointer types have no common type for the
    // conditional.
    QWidget *bar = shell.showsRail() ? static_cast<QWidget *>(shell.findChild<NavRail *>())
                                     : static_cast<QWidget *>(shell.findChild<FloatingNav *>());
    QAbstractButton *b = findButton(bar, label);
    // A missing label stops here with its name in the message, before a null button could be
    // clicked.
    QVERIFY2(b, qPrintable(label));
    QTest::mouseClick(b, Qt::LeftButton);
}

// The label holds its text in capitals, so the wanted text is raised first: "Store settings" is
// looked for as "STORE SETTINGS". Labels that exist but are not visible do not count.
bool showsSection(const QWidget *root, const QString &text)
{
    const auto labels = root->findChildren<SectionLabel *>();
    return std::any_of(labels.begin(), labels.end(),
                       [&](const SectionLabel *l) { return l->isVisible() && l->text() == text.toUpper(); });
}

// The app is declared before the shell, so the shell and its pages are destroyed while the app
// they use is still alive.
struct Shell {
    TestApp app;
    std::unique_ptr<TrainerShell> shell;

    // `scripted`: the account's two reads answer as they should.
    explicit Shell(int width = 900, bool scripted = true)
    {
        // The user has to be there before the shell is built further down, so that the first page
        // opens for a signed-in trainer.
        signIn(app);
        // My Space is the opening page and shows the dashboard, so this reply is needed whatever
        // the test is about.
        app.fake.on("GET", "/store/dashboard").json(R"({"stats":{"visits":3}})");
        // With false, the test scripts the two reads itself, with failures or held replies, and
        // must do so before it taps ACCOUNT.
        if (scripted) {
            app.fake.on("GET", "/profile").json(kProfile);
            app.fake.on("GET", "/store/settings").json(kSettings);
        }
        shell = std::make_unique<TrainerShell>();
        shell->resize(width, 700);
        shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
    }
    // The destructor body runs before the members go, so the screen is audited live, in the state
    // the test left it.
    ~Shell() { auditScreen(shell.get()); }
    // Ask again after every tap: the shell replaces its page, and a pointer kept from before may
    // no longer be valid.
    QWidget *page() const { return shell->page(); }
    bool accountShows(const QString &text) const
    {
        // The page is looked up on each poll, not once, and the result is false if the text has
        // not appeared when the wait ends.
        return waitUntil([&] { return showsText(page(), text); });
    }
};

} // namespace

// Most tests build a Shell, move with tap() and look at the current page. Requests are counted at
// the fake service, which is how loading once, loading again and keeping a page are told apart.
class TstTrainerShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void railOrBar_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        // 720 and 719 sit on either side of the limit: 720 is the narrowest width that gets the
        // rail.
        QTest::newRow("720 rail") << 720 << true;
        QTest::newRow("719 bar") << 719 << false;
        QTest::newRow("1280 rail") << 1280 << true;
    }
    // clang-format on
    void railOrBar()
    {
        QFETCH(int, width);
        QFETCH(bool, rail);
        Shell s(width);
        QVERIFY(QTest::qWaitForWindowExposed(s.shell.get()));
        TrainerShell &shell = *s.shell;
        QCOMPARE(shell.findChild<NavRail *>()->isVisible(), rail);
        QCOMPARE(shell.findChild<FloatingNav *>()->isVisible(), !rail);
        // Beside the rail one pixel column is left free, so the page starts at railWidth + 1 and
        // still ends at the window's right edge. With the bar, the page takes the whole window and
        // the bar lies over it.
        const QRect pageArea =
            rail ? QRect(NavRail::railWidth + 1, 0, width - NavRail::railWidth - 1, 700) : QRect(0, 0, width, 700);
        QCOMPARE(shell.page()->geometry(), pageArea);
        // It opens on My Space with its dashboard.
        QCOMPARE(shell.index(), 0);
        QCOMPARE(shell.page()->objectName(), QString("MySpacePage"));
        QVERIFY(shell.page()->findChild<StoreDashboardTab *>());
        // MY SPACE comes last because the shell already shows it: this way every tap in the loop
        // changes the page.
        const QList<QPair<QString, QString>> pages = {{"INSTITUTES", "InstitutesPage"},
                                                      {"LIBRARY", "LibraryPage"},
                                                      {"ACCOUNT", "TrainerAccountPage"},
                                                      {"MY SPACE", "MySpacePage"}};
        for (const auto &[label, name] : pages) {
            tap(shell, label);
            // The new page must be current as soon as the tap returns, so there is no wait here.
            // Only the removal of the old one below may take longer.
            QCOMPARE(shell.page()->objectName(), name);
            // Only the selected page is left once the old one is gone.
            QVERIFY(waitUntil([&] {
                int pagesAlive = 0;
                // Matches are summed over all four names, so a leftover of any page keeps the
                // count above 1.
                for (const auto &[l, n] : pages)
                    pagesAlive += shell.findChildren<QWidget *>(n).size();
                return pagesAlive == 1;
            }));
        }
    }

    // Crossing 720 px keeps the destination and its page as they are.
    void resizeKeepsPage()
    {
        Shell s(900);
        tap(*s.shell, "ACCOUNT");
        QVERIFY(s.accountShows("Meera Iyer"));
        // A QPointer turns null when its widget is deleted. If the page were rebuilt, the
        // comparisons below would fail even if the new one landed at the same address.
        QPointer<QWidget> page = s.page();
        s.shell->resize(719, 700);
        QVERIFY(!s.shell->showsRail());
        QCOMPARE(s.page(), page.data());
        s.shell->resize(720, 700);
        QVERIFY(s.shell->showsRail());
        QCOMPARE(s.page(), page.data());
        // The count is still the one from the first opening, so neither crossing loaded the
        // profile again.
        QCOMPARE(s.app.fake.count("GET", "/profile"), 1);
        // The bar follows the selection.
        s.shell->resize(500, 700);
        // The tap at 900 px went to the rail, yet the bar has the choice too: 3 is ACCOUNT,
        // counting from My Space at 0.
        QCOMPARE(s.shell->findChild<FloatingNav *>()->index(), 3);
    }

    // clang-format off
    void storeName_data()
    {
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<QString>("shown");
        QTest::newRow("store name") << kMe << "Meera's Maths";
        // Without a store name the header falls back to the user's name, and with no user at all
        // to "Your store".
        QTest::newRow("name only") << QByteArray(R"({"user":{"name":"Ravi","role":"trainer"}})") << "Ravi";
        QTest::newRow("nobody") << QByteArray() << "Your store";
    }
    // clang-format on
    void storeName()
    {
        QFETCH(QByteArray, me);
        QFETCH(QString, shown);
        TestApp app;
        // The struct Shell always signs in, so this test builds its own app and shell and skips
        // the sign-in for the empty body.
        if (!me.isEmpty())
            signIn(app, me);
        TrainerShell shell;
        shell.resize(800, 600);
        shell.show();
        QVERIFY(showsText(shell.page(), "My Space"));
        QVERIFY(showsText(shell.page(), shown));
        QVERIFY(showsText(shell.page(), "Create & sell question banks."));
        // The restore that found nobody ends before the test does.
        QVERIFY(waitUntil([] { return !lookup<AuthController>().busy(); }));
    }

    // Profile and settings both, or the note and no store section.
    // clang-format off
    void accountBothOrNothing_data()
    {
        QTest::addColumn<int>("profileStatus");
        QTest::addColumn<int>("settingsStatus");
        QTest::addColumn<QByteArray>("settingsBody");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("both") << 200 << 200 << kSettings << true;
        // Each read fails on its own in these rows, so neither one alone is enough to show a
        // profile or a store section.
        QTest::newRow("settings refused") << 200 << 403 << QByteArray(R"({"message":"No store"})") << false;
        QTest::newRow("profile fails") << 500 << 200 << kSettings << false;
        // The status is 200 but the categories are text, so decoding fails; the page treats that
        // like a refusal.
        QTest::newRow("settings unreadable") << 200 << 200 << QByteArray(R"({"categories":"Maths"})") << false;
    }
    // clang-format on
    void accountBothOrNothing()
    {
        QFETCH(int, profileStatus);
        QFETCH(int, settingsStatus);
        QFETCH(QByteArray, settingsBody);
        QFETCH(bool, loaded);
        Shell s(900, false);
        s.app.fake.on("GET", "/profile").json(profileStatus, kProfile);
        s.app.fake.on("GET", "/store/settings").json(settingsStatus, settingsBody);
        tap(*s.shell, "ACCOUNT");
        // The replies need the event loop, which has not run since the tap, so the loading mark
        // must be there already.
        QVERIFY(s.page()->findChild<QWidget *>("ProfileLoading"));
        QVERIFY(waitUntil([&] { return !s.page()->findChild<QWidget *>("ProfileLoading"); }));
        QCOMPARE(s.app.fake.count("GET", "/profile"), 1);
        // One request each, in the failing rows too: a failure is not retried.
        QCOMPARE(s.app.fake.count("GET", "/store/settings"), 1);
        QTRY_COMPARE(showsText(s.page(), "Could not load your profile."), !loaded);
        QCOMPARE(s.page()->findChildren<TrainerProfileView *>().size(), loaded ? 1 : 0);
        QTRY_COMPARE(showsSection(s.page(), "Store settings"), loaded);
        QCOMPARE(bool(s.page()->findChild<StoreSettingsCard *>()), loaded);
        // The rest of the page stays usable.
        QVERIFY(showsSection(s.page(), "Appearance"));
        QVERIFY(findButton(s.page(), "SIGN OUT"));
        QVERIFY(showsText(s.page(), "meera@oak.example"));
    }

    // A quick failure waits for the other read; the page decides once.
    void accountWaitsForBoth()
    {
        Shell s(900, false);
        s.app.fake.on("GET", "/profile").json(500, "{}");
        // The settings reply is held back until release(), which leaves the profile's failure as
        // the only result the page has.
        s.app.fake.on("GET", "/store/settings").json(kSettings).held();
        tap(*s.shell, "ACCOUNT");
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/store/settings") == 1; }));
        // Both went out together; the profile's failure alone changes nothing.
        QCOMPARE(s.app.fake.count("GET", "/profile"), 1);
        // There is no event to wait for when nothing should change, so a fixed pause gives the
        // failure time to have an effect if it had one.
        quietFor(250);
        QVERIFY(s.page()->findChild<QWidget *>("ProfileLoading"));
        s.app.fake.release();
        QVERIFY(s.accountShows("Could not load your profile."));
        // The settings did arrive in good order, and are still not shown without the profile.
        QVERIFY(!s.page()->findChild<StoreSettingsCard *>());
    }

    // Leaving ACCOUNT and coming back loads both again.
    void accountLoadsAnew()
    {
        Shell s;
        tap(*s.shell, "ACCOUNT");
        QVERIFY(waitUntil([&] { return s.page()->findChild<StoreSettingsCard *>(); }));
        tap(*s.shell, "LIBRARY");
        tap(*s.shell, "ACCOUNT");
        // The loading mark is back, so nothing from the first visit is shown in place of a fresh
        // read.
        QVERIFY(s.page()->findChild<QWidget *>("ProfileLoading"));
        QVERIFY(waitUntil([&] { return s.page()->findChild<StoreSettingsCard *>(); }));
        QCOMPARE(s.app.fake.count("GET", "/profile"), 2);
        QCOMPARE(s.app.fake.count("GET", "/store/settings"), 2);
    }

    // A reply after the page went is dropped without harm.
    void accountReplyAfterLeaving()
    {
        Shell s(900, false);
        s.app.fake.on("GET", "/profile").json(kProfile).held();
        // The settings are answered while the profile is held, so the page is left halfway through
        // its load.
        s.app.fake.on("GET", "/store/settings").json(kSettings);
        tap(*s.shell, "ACCOUNT");
        // The request must be out before the page is left, or there would be no late reply to
        // test.
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/profile") == 1; }));
        tap(*s.shell, "INSTITUTES");
        s.app.fake.release();
        QVERIFY(s.app.fake.waitUntilIdle());
        // The service being idle says only that the replies were sent; the pause lets the
        // application deal with them.
        quietFor(200);
        QCOMPARE(s.page()->objectName(), QString("InstitutesPage"));
        // The whole shell is searched, so a profile view built outside the current page would be
        // found too.
        QVERIFY(!s.shell->findChild<TrainerProfileView *>());
    }

    // Shift+Tab from the bar's first destination reaches the page's last
    // control, SIGN OUT, below the fold: the page scrolls it into view,
    // clear of the bar over it.
    void backTabIntoPageScrolls()
    {
        // 400 is under the 720 limit, so the bar is shown and covers the foot of the page.
        Shell s(400);
        tap(*s.shell, "ACCOUNT");
        QVERIFY(waitUntil([&] { return s.page()->findChild<StoreSettingsCard *>(); }));
        auto *nav = s.shell->findChild<FloatingNav *>();
        QAbstractButton *mySpace = findButton(nav, "MY SPACE");
        QAbstractButton *signOut = findButton(s.page(), "SIGN OUT");
        QVERIFY(mySpace && signOut);
        // This is the precondition: if the button were already in view, the last check would pass
        // without any scrolling.
        QTRY_VERIFY(!isInView(signOut));
        mySpace->setFocus(Qt::TabFocusReason);
        // Qt reports Shift+Tab as Key_Backtab with the shift modifier. The key goes to whatever
        // holds the focus, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), signOut);
        const auto clear = [&] {
            // The button's place is mapped to the shell, to be compared with the bar's.
            // QRect::bottom() is the last row inside, top + height - 1, so a button at 100 with
            // height 40 ends at 139 and clears a bar starting at 140.
            const QRect r(signOut->mapTo(s.shell.get(), QPoint()), signOut->size());
            return isInView(signOut) && r.bottom() < nav->geometry().top();
        };
        // The focus moves at once, but the scrolling may take time, so only this check polls.
        QTRY_VERIFY(clear());
    }
};

QTEST_MAIN(TstTrainerShell)
#include "tst_trainer_shell.moc"
