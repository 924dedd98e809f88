// The institute shell: rail or floating bar by width, one destination at a
// time, and the account page's profile load.

#include "main/root.h"
#include "state/auth_controller.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/hub_page.h"
#include "ui/shell/account_page.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/floating_nav.h"
#include "ui/shell/nav_rail.h"
#include "ui/widgets/grid_background.h"
#include "ui/widgets/root_frame.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {
const QByteArray kMe =
    R"({"user":{"name":"Meera","email":"m@oak.example","role":"trainer","trainerType":"institution","institutionName":"Oakvantry High"}})";
const QByteArray kProfile = R"({"institutionName":"Oakvantry High","ilvaranId":"ILV-1","storeSlug":"oak",
"institute":{"students":40,"grades":4}})";

void signIn(TestApp &app)
{
    app.fake.on("GET", "/auth/me").json(kMe);
    auto &auth = lookup<AuthController>();
    QVERIFY(waitUntil([&] { return auth.user().has_value(); }));
}

// The destination control the person would tap: rail or bar.
void tap(AppShell &shell, const QString &label)
{
    QWidget *bar = shell.showsRail() ? static_cast<QWidget *>(shell.findChild<NavRail *>())
                                     : static_cast<QWidget *>(shell.findChild<FloatingNav *>());
    QAbstractButton *b = findButton(bar, label);
    QVERIFY2(b, qPrintable(label));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Whether the backdrop shows a grid line where one belongs: the window's
// pixel on a major line against the paper beside it.
bool drawsGrid(RootFrame &frame)
{
    const QImage shot = frame.grab().toImage();
    const int x = GridPainter::kStep * GridPainter::kMajorEvery;
    const int y = frame.height() / 2 - GridPainter::kStep / 2;
    return shot.pixelColor(x, y) != shot.pixelColor(x + GridPainter::kStep / 2, y);
}

// Opens the hub's Logs page on the frame's stack.
QWidget *openLogs(RootFrame &frame, AppShell &shell)
{
    tap(shell, "INSTITUTE");
    QAbstractButton *tile = findButton(shell.page(), "Logs");
    if (!tile)
        return nullptr;
    QTest::mouseClick(tile, Qt::LeftButton);
    return frame.stack()->top();
}
} // namespace

class TstShellNav : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void railOrBar_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::newRow("720 rail") << 720 << true;
        QTest::newRow("719 bar") << 719 << false;
        QTest::newRow("1280 rail") << 1280 << true;
        QTest::newRow("360 bar") << 360 << false;
    }
    // clang-format on
    void railOrBar()
    {
        QFETCH(int, width);
        QFETCH(bool, rail);
        TestApp app;
        signIn(app);
        AppShell shell;
        shell.resize(width, 600);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        auto *navRail = shell.findChild<NavRail *>();
        auto *bar = shell.findChild<FloatingNav *>();
        QCOMPARE(navRail->isVisible(), rail);
        QCOMPARE(bar->isVisible(), !rail);
        QVERIFY(qobject_cast<HubPage *>(shell.page()));
        if (rail) {
            QCOMPARE(shell.page()->geometry(), QRect(NavRail::railWidth + 1, 0, width - NavRail::railWidth - 1, 600));
        } else {
            // The screen runs under the bar, which floats 22 px in and 12 px up.
            QCOMPARE(shell.page()->geometry(), QRect(0, 0, width, 600));
            QCOMPARE(bar->geometry(), QRect(22, 600 - 12 - FloatingNav::barHeight, width - 44, FloatingNav::barHeight));
        }
        // Every destination is reachable and only the selected one exists.
        tap(shell, "LIBRARY");
        QCOMPARE(shell.index(), 1);
        QCOMPARE(shell.page()->objectName(), QString("LibraryPage"));
        tap(shell, "ACCOUNT");
        QCOMPARE(shell.index(), 2);
        QVERIFY(waitUntil(
            [&] { return shell.findChildren<HubPage *>().isEmpty() && !shell.findChild<QWidget *>("LibraryPage"); }));
        QCOMPARE(shell.findChildren<AccountPage *>().size(), 1);
    }

    void resizeKeepsDestination()
    {
        TestApp app;
        signIn(app);
        app.fake.on("GET", "/profile").json(kProfile);
        AppShell shell;
        shell.resize(900, 700);
        shell.show();
        tap(shell, "ACCOUNT");
        QPointer<QWidget> page = shell.page();
        QVERIFY(waitUntil([&] { return app.fake.count("GET", "/profile") == 1; }));
        shell.resize(719, 700);
        QVERIFY(!shell.showsRail());
        QCOMPARE(shell.index(), 2);
        QCOMPARE(shell.page(), page.data());
        shell.resize(720, 700);
        QVERIFY(shell.showsRail());
        QCOMPARE(shell.index(), 2);
        QCOMPARE(shell.page(), page.data());
        // The bar's selection followed too: tapping the hub there works.
        shell.resize(500, 700);
        tap(shell, "INSTITUTE");
        QCOMPARE(shell.index(), 0);
        quietFor(50);
        QCOMPARE(app.fake.count("GET", "/profile"), 1);
    }

    void accountLoadsAnewEachTime()
    {
        TestApp app;
        signIn(app);
        app.fake.on("GET", "/profile").json(kProfile);
        AppShell shell;
        shell.resize(800, 700);
        shell.show();
        tap(shell, "ACCOUNT");
        QVERIFY(waitUntil([&] {
            auto *p = qobject_cast<AccountPage *>(shell.page());
            return p && p->profile().has_value();
        }));
        QVERIFY(showsText(shell.page(), "Oakvantry High"));
        tap(shell, "INSTITUTE");
        tap(shell, "ACCOUNT");
        QVERIFY(waitUntil([&] { return qobject_cast<AccountPage *>(shell.page())->profile().has_value(); }));
        QCOMPARE(app.fake.count("GET", "/profile"), 2);
    }

    void accountStates()
    {
        TestApp app;
        signIn(app);
        app.fake.on("GET", "/profile").json(500, R"({"message":"down"})").delay(150);
        AccountPage page;
        page.resize(460, 900);
        page.show();
        // While loading: the spinner box, 96 px high.
        QWidget *box = page.findChild<QWidget *>("ProfileLoading");
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->height(), 96);
        QVERIFY(waitUntil([&] { return page.failed(); }));
        QTRY_VERIFY(showsText(&page, "Could not load your profile."));
        QVERIFY(!page.findChild<QWidget *>("ProfileView"));
        // The rest of the page stands in any case.
        QVERIFY(showsText(&page, "Oakvantry High"));
        QVERIFY(findButton(&page, "SIGN OUT"));
        QVERIFY(findButton(&page, "DARK"));
        QCOMPARE(app.fake.count("GET", "/profile"), 1);
    }

    void refusedProfileShowsTheSameNote()
    {
        TestApp app;
        signIn(app);
        app.fake.on("GET", "/profile").json(403, R"({"message":"Not yours"})");
        AccountPage page;
        page.show();
        QVERIFY(waitUntil([&] { return page.failed(); }));
        QTRY_VERIFY(showsText(&page, "Could not load your profile."));
        QVERIFY(!showsText(&page, "Not yours"));
    }

    void closedWhileLoading()
    {
        TestApp app;
        signIn(app);
        app.fake.on("GET", "/profile").json(kProfile).delay(200);
        auto *shell = new AppShell;
        shell->resize(800, 600);
        shell->show();
        tap(*shell, "ACCOUNT");
        QVERIFY(waitUntil([&] { return app.fake.count("GET", "/profile") == 1; }));
        delete shell;
        // The late answer goes out and finds no screen: it is not asked again.
        QVERIFY(app.fake.waitUntilIdle());
        quietFor(100);
        QCOMPARE(app.fake.count("GET", "/profile"), 1);
    }

    // From the home screen: an institute lands on the hub; SIGN OUT on the
    // account page leads back to the login screen.
    void signOutFromAccount()
    {
        TestApp app;
        app.fake.on("GET", "/auth/me").json(kMe);
        app.fake.on("GET", "/profile").json(kProfile);
        app.fake.on("POST", "/auth/logout").json("{}");
        app.fake.on("GET", "/auth/demo-accounts").json("{}");
        Root root;
        root.resize(760, 700);
        root.show();
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::Institute; }));
        auto *shell = qobject_cast<AppShell *>(root.current());
        QVERIFY(shell);
        QVERIFY(qobject_cast<HubPage *>(shell->page()));
        tap(*shell, "ACCOUNT");
        QAbstractButton *signOut = findButton(shell->page(), "SIGN OUT");
        QVERIFY(signOut);
        QTest::mouseClick(signOut, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::Login; }));
        QCOMPARE(app.fake.count("POST", "/auth/logout"), 1);
    }

    // In the application's frame the grid switched off on the account page
    // is gone from the one backdrop, under a page pushed from the hub too.
    void gridOffUnderPushedPage()
    {
        FramedPage s;
        signIn(s.app);
        s.app.fake.on("GET", "/profile").json(kProfile);
        auto &shell = *s.showHome<AppShell>({900, 700});
        TestFrame &frame = *s.frame;
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QWidget *logs = openLogs(frame, shell);
        QCOMPARE(logs ? logs->objectName() : QString(), QString("LogsPage"));
        QVERIFY(drawsGrid(frame));
        QTest::mouseClick(findButton(logs, "Back"), Qt::LeftButton);
        QCOMPARE(frame.stack()->top(), &shell);

        tap(shell, "ACCOUNT");
        QAbstractButton *grid = findButton(shell.page(), "Grid background");
        QVERIFY(grid);
        QTest::mouseClick(grid, Qt::LeftButton);
        QCOMPARE(s.app.settings->showGrid(), false);

        logs = openLogs(frame, shell);
        QCOMPARE(logs ? logs->objectName() : QString(), QString("LogsPage"));
        QVERIFY(!frame.background()->showGrid());
        QVERIFY(!drawsGrid(frame));
    }

    // clang-format off
    void lastContentClearsTheBar_data()
    {
        QTest::addColumn<int>("destination");
        QTest::newRow("hub") << 0;
        QTest::newRow("account") << 2;
    }
    // clang-format on
    void lastContentClearsTheBar()
    {
        QFETCH(int, destination);
        TestApp app;
        signIn(app);
        app.fake.on("GET", "/profile").json(kProfile);
        AppShell shell;
        shell.resize(500, 500);
        shell.show();
        shell.select(destination);
        if (auto *account = qobject_cast<AccountPage *>(shell.page()))
            QVERIFY(waitUntil([&] { return account->profile().has_value(); }));
        auto *scroll = shell.page()->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // The last control (a tile, or SIGN OUT) ends above the floating bar
        // once the column is scrolled to its end.
        QWidget *last = destination == 0 ? static_cast<QWidget *>(findButton(shell.page(), "Logs"))
                                         : static_cast<QWidget *>(findButton(shell.page(), "SIGN OUT"));
        QVERIFY(last);
        const auto clears = [&] {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            const QRect inShell(last->mapTo(&shell, QPoint(0, 0)), last->size());
            return inShell.bottom() < shell.findChild<FloatingNav *>()->geometry().top();
        };
        QTRY_VERIFY(clears());
    }
};

QTEST_MAIN(TstShellNav)
#include "tst_shell_nav.moc"
