// The first screen after the sign-in check: the demo list is asked for beside
// the check, so a login screen comes up whole, with its demo panel.

#include "main/root.h"
#include "state/auth_controller.h"
#include "support/test_app.h"
#include "support/waits.h"

#include <QApplication>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

constexpr auto kDemo = R"J({"password":"pw-1",
  "institutions":[{"label":"Oakvantry Public School","identifier":"admin@oak.in"}],
  "trainers":[{"label":"Meena · Oakvantry Public School","identifier":"meena@oak.in"}],
  "students":[]})J";

// Whether the login screen already held its demo panel when the root screen
// first switched to it.
struct FirstLogin {
    bool seen = false;
    bool withPanel = false;
};

} // namespace

class TstStartScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void loginScreenComesWhole_data()
    {
        QTest::addColumn<int>("meDelay");
        QTest::addColumn<int>("demoDelay");
        QTest::newRow("list in first") << 300 << 100;
        QTest::newRow("check in first") << 0 << 300;
    }
    // clang-format on

    void loginScreenComesWhole()
    {
        QFETCH(int, meDelay);
        QFETCH(int, demoDelay);
        TestApp app;
        app.fake.on("GET", "/auth/me").json(R"({"user":null})").delay(meDelay);
        app.fake.on("GET", "/auth/demo-accounts").json(kDemo).delay(demoDelay);
        Root root;
        root.resize(480, 900);
        root.show();
        QCOMPARE(root.row(), Root::Row::Spinner);
        FirstLogin first;
        connect(&lookup<AuthController>(), &AuthController::changed, &root, [&] {
            if (first.seen || root.row() != Root::Row::Login)
                return;
            first.seen = true;
            first.withPanel = root.current()->findChild<QWidget *>(QStringLiteral("TestAccounts")) != nullptr;
        });
        // Both asked for before either answer.
        QVERIFY(waitUntil([&] { return app.fake.count("GET", "/auth/me") == 1; }));
        QVERIFY(waitUntil([&] { return app.fake.count("GET", "/auth/demo-accounts") == 1; }));
        QCOMPARE(root.row(), Root::Row::Spinner);
        QVERIFY(waitUntil([&] { return first.seen; }));
        QVERIFY(first.withPanel);
        QVERIFY(showsText(root.current(), QStringLiteral("Oakvantry Public School")));
        quietFor(100);
        QCOMPARE(app.fake.count("GET", "/auth/demo-accounts"), 1); // not asked again
    }

    // A list that fails leaves the screen without a panel, asked once.
    void failedListShowsNoPanel()
    {
        TestApp app;
        app.fake.on("GET", "/auth/me").json(R"({"user":null})");
        app.fake.on("GET", "/auth/demo-accounts").json(500, "{}");
        Root root;
        root.show();
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::Login; }));
        quietFor(100);
        QVERIFY(!root.current()->findChild<QWidget *>(QStringLiteral("TestAccounts")));
        QCOMPARE(app.fake.count("GET", "/auth/demo-accounts"), 1);
    }

    // A signed-in user goes straight to the workspace: no waiting for the list.
    void signedInDoesNotWaitForTheList()
    {
        TestApp app;
        app.fake.on("GET", "/auth/me")
            .json(R"({"user":{"_id":"u1","email":"a@oak.in","username":"a","role":"student","name":"Asha"}})");
        app.fake.on("GET", "/auth/demo-accounts").json(kDemo).delay(3000);
        Root root;
        root.show();
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::NotAvailable; }, 10000));
    }
};

QTEST_MAIN(TstStartScreen)
#include "tst_start_screen.moc"
