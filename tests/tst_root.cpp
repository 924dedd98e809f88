// The home screen's rows as the sign-in state moves.

#include "main/root.h"
#include "state/auth_controller.h"
#include "support/test_app.h"

#include <QPointer>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {
// Runs the Root widget against a scripted HTTP service and checks which row it shows for each
// sign-in answer. A test scripts its replies first, because Root asks for /auth/me on its own,
// then waits for the row to change before it touches a button. Signing out posts /auth/logout and
// leads back to the Login row, whichever signed-in row it began on. The later tests cover the
// sign-out button's geometry, where the keyboard focus lands, and a Root deleted while its logout
// is pending.
QByteArray userJson(const char *role, const char *type)
{
    // Both arguments go in unescaped, so they must hold no quotes or backslashes. With "trainer"
    // and "coaching" the tail reads "role":"trainer","trainerType":"coaching"}}.
    return QByteArray(R"({"user":{"name":"Ravi","role":")") + role + R"(","trainerType":")" + type + R"("}})";
}
} // namespace

class TstRoot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void rows_data()
    {
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("page");
        QTest::newRow("nobody") << QByteArray(R"({"user":null})") << int(Root::Row::Login) << QString("LoginPage");
        QTest::newRow("institution") << userJson("trainer", "institution") << int(Root::Row::Institute)
                                     << QString("AppShell");
        // The role alone doesn't pick the row: a coaching trainer shares the institution's
        // AppShell, and only the individual type gets TrainerShell.
        QTest::newRow("coaching trainer") << userJson("trainer", "coaching") << int(Root::Row::Institute)
                                          << QString("AppShell");
        QTest::newRow("individual trainer") << userJson("trainer", "individual") << int(Root::Row::Trainer)
                                            << QString("TrainerShell");
        QTest::newRow("student") << userJson("student", "") << int(Root::Row::NotAvailable)
                                 << QString("NotAvailablePage");
    }
    // clang-format on
    void rows()
    {
        QFETCH(QByteArray, me);
        QFETCH(int, row);
        QFETCH(QString, page);
        TestApp app;
        // The delay holds the answer back so that the Spinner row is still there to be compared
        // after show().
        app.fake.on("GET", "/auth/me").json(me).delay(100);
        app.fake.on("GET", "/auth/demo-accounts").json("{}");
        Root root;
        root.resize(800, 600);
        root.show();
        // The first frame is the spinner while the sign-in check runs.
        QCOMPARE(root.row(), Root::Row::Spinner);
        // Waits for any row but Spinner, so a wrong row fails in the compare below with both
        // values printed, not as a bare timeout.
        QVERIFY(waitUntil([&] { return root.row() != Root::Row::Spinner; }));
        QCOMPARE(int(root.row()), row);
        QCOMPARE(root.current()->objectName(), page);
        auditScreen(&root);
    }

    void studentSignsOut()
    {
        TestApp app;
        app.fake.on("GET", "/auth/me").json(userJson("student", ""));
        app.fake.on("POST", "/auth/logout").json("{}");
        app.fake.on("GET", "/auth/demo-accounts").json("{}");
        Root root;
        root.show();
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::NotAvailable; }));
        QVERIFY(showsText(root.current(), "Not available yet"));
        QVERIFY(showsText(root.current(), "This build covers institutes and trainers. Signed in as Ravi (student)."));
        QAbstractButton *signOut = findButton(&root, "SIGN OUT");
        QVERIFY(signOut);
        QTest::mouseClick(signOut, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::Login; }));
        QCOMPARE(app.fake.count("POST", "/auth/logout"), 1);
    }

    void trainerSignsOut()
    {
        TestApp app;
        app.fake.on("GET", "/auth/me").json(userJson("trainer", "individual"));
        app.fake.on("POST", "/auth/logout").json("{}");
        app.fake.on("GET", "/auth/demo-accounts").json("{}");
        Root root;
        root.resize(800, 700);
        root.show();
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::Trainer; }));
        // The workspace opens on My Space; signing out is on ACCOUNT.
        QTest::mouseClick(findButton(root.current(), "ACCOUNT"), Qt::LeftButton);
        // The ACCOUNT page is looked up afresh on each poll, since its cards need not exist right
        // after the click.
        QVERIFY(waitUntil([&] { return root.current()->findChild<QWidget *>("SignedInCard"); }));
        QVERIFY(root.current()->findChild<QWidget *>("AppearanceCard"));
        QVERIFY(showsText(root.current(), "Ravi"));
        QTest::mouseClick(findButton(&root, "SIGN OUT"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::Login; }));
        QCOMPARE(app.fake.count("POST", "/auth/logout"), 1);
    }

    // clang-format off
    void notAvailableButtonIsWhole_data()
    {
        // The widths lie on either side of the button's 340 limit: at 300 the window is the
        // tighter bound, at 1000 the limit is.
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 300;
        QTest::newRow("wide") << 1000;
    }
    // clang-format on
    void notAvailableButtonIsWhole()
    {
        QFETCH(int, width);
        TestApp app;
        app.fake.on("GET", "/auth/me")
            .json(R"({"user":{"name":"Ravi Shankar Venkataraman Iyer","role":"student","trainerType":""}})");
        Root root;
        root.resize(width, 600);
        root.show();
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::NotAvailable; }));
        QAbstractButton *signOut = findButton(&root, "SIGN OUT");
        QVERIFY(signOut);
        QTRY_COMPARE(signOut->height(), 42);
        // Nothing of it is clipped, at most 340 wide and centred.
        QCOMPARE(signOut->visibleRegion().boundingRect(), signOut->rect());
        QVERIFY(signOut->width() <= 340);
        const QRect r(signOut->mapTo(&root, QPoint(0, 0)), signOut->size());
        QVERIFY(root.rect().contains(r));
        // QRect::right() is left + width - 1, hence the extra 1 for the right-hand gap. A 340 wide
        // button centred in 1000 has left 330 and right 669, so both gaps are 330; an odd
        // remainder may leave them one apart.
        QVERIFY(qAbs((r.left() - 0) - (root.width() - r.right() - 1)) <= 1);
    }

    void focusFollowsTheScreen()
    {
        TestApp app;
        app.fake.on("GET", "/auth/me").json(userJson("student", ""));
        app.fake.on("POST", "/auth/logout").json("{}");
        app.fake.on("GET", "/auth/demo-accounts").json("{}");
        Root root;
        root.show();
        QVERIFY(QTest::qWaitForWindowActive(&root));
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::NotAvailable; }));
        QAbstractButton *signOut = findButton(&root, "SIGN OUT");
        // Nothing has been clicked yet, so the screen itself must have given its button the focus.
        QCOMPARE(root.focusWidget(), signOut);
        QTest::keyClick(signOut, Qt::Key_Return);
        // The login screen starts in its first field.
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::Login; }));
        QTRY_COMPARE(root.focusWidget(), findByName(&root, "Email or username"));
    }

    void closedWhileSigningOut()
    {
        TestApp app;
        app.fake.on("GET", "/auth/me").json(userJson("student", ""));
        // The answer has to come after the delete below, while no Root is left to receive it.
        app.fake.on("POST", "/auth/logout").json("{}").delay(200);
        auto *root = new Root;
        root->show();
        QVERIFY(waitUntil([&] { return root->row() == Root::Row::NotAvailable; }));
        QTest::mouseClick(findButton(root, "SIGN OUT"), Qt::LeftButton);
        delete root;
        // The two requests are /auth/me and /auth/logout; deleting Root must not take back the
        // logout.
        QVERIFY(app.fake.waitForRequests(2));
        // The user is cleared in AuthController, which is reached through lookup and not through
        // Root, so the sign-out completes without a screen.
        QVERIFY(waitUntil([&] { return !lookup<AuthController>().user(); }));
    }
};

QTEST_MAIN(TstRoot)
#include "tst_root.moc"
