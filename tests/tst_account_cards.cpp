// The signed-in card, the appearance card and the sign-out button.

#include "state/auth_controller.h"
#include "state/settings_controller.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/shell/account_cards.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {
QByteArray fileOf(const SettingsController &s)
{
    QFile f(s.file());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Only the three names vary between rows. The e-mail, role and trainer type are fixed, because the
// data table expects the same address and the tags "TRAINER" and "COACHING" wherever somebody is
// signed in.
SessionUser user(QString name, std::optional<QString> institution, std::optional<QString> store)
{
    SessionUser u;
    u.name = std::move(name);
    u.email = QStringLiteral("a@b.example");
    u.role = QStringLiteral("trainer");
    u.trainerType = QStringLiteral("coaching");
    u.institutionName = std::move(institution);
    u.storeName = std::move(store);
    return u;
}
} // namespace

// Each test builds its own TestApp before its first widget, so settings and scripted replies start
// fresh, and the widgets, declared later, are destroyed before the app they use.
class TstAccountCards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void signedInCard_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("institution"); // empty: none
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("tags");
        const QStringList tags{"TRAINER", "COACHING"};
        // With both names set the institution's is shown. The initials follow the name on display,
        // not the person: "SC" here, "SS" for the store, "RK" once only Ravi Kumar is left.
        QTest::newRow("institution name wins") << true << "Sunrise Coaching Centre" << "Sunrise Store"
                                               << "Sunrise Coaching Centre" << "SC" << "a@b.example" << tags;
        QTest::newRow("store name next") << true << "" << "Sunrise Store" << "Sunrise Store" << "SS"
                                         << "a@b.example" << tags;
        QTest::newRow("name last") << true << "" << "" << "Ravi Kumar" << "RK" << "a@b.example" << tags;
        // With `present` false the card gets an empty optional and must still draw placeholders: a
        // dash for the name, "?" for the initials and a dash for each tag.
        QTest::newRow("nobody") << false << "" << "" << "—" << "?" << "" << QStringList{"—", "—"};
    }
    // clang-format on
    void signedInCard()
    {
        QFETCH(bool, present);
        QFETCH(QString, institution);
        QFETCH(QString, store);
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QFETCH(QString, email);
        QFETCH(QStringList, tags);
        TestApp app;
        std::optional<SessionUser> u;
        // The table holds plain strings, so an empty one is turned into nullopt here; the card
        // then sees an absent name, not a blank one.
        auto opt = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        if (present)
            u = user("Ravi Kumar", opt(institution), opt(store));
        SignedInCard card(u);
        card.resize(420, 140);
        card.show();
        QVERIFY(showsText(&card, name));
        QVERIFY(findByName(&card, initials));
        // The signed-out row expects no address, so there is nothing to look for.
        if (!email.isEmpty())
            QVERIFY(showsText(&card, email));
        for (const QString &t : tags)
            QVERIFY2(findByName(&card, t), qPrintable(t));
    }

    void currentModeStoresNothing()
    {
        TestApp app;
        AppearanceCard card;
        card.show();
        // Created after the card is shown, so the count covers the click alone and not what
        // building the card might set off.
        QSignalSpy changed(app.settings.get(), &SettingsController::changed);
        QTest::mouseClick(findButton(&card, "SYSTEM"), Qt::LeftButton);
        // The click should change nothing, so there is no condition to wait for; the loop runs for
        // 50 ms to let a late signal or write show itself.
        quietFor(50);
        QCOMPARE(changed.count(), 0);
        // The file must not exist at all: tapping the mode already in force may not write the
        // defaults out either.
        QVERIFY(!QFile::exists(app.settings->file()));
    }

    void darkThenGridOff()
    {
        TestApp app;
        AppearanceCard card;
        card.show();
        auto *dark = findButton(&card, "DARK");
        auto *grid = findButton(&card, "Grid background");
        QVERIFY(dark && grid);
        QVERIFY(grid->isChecked());
        QCOMPARE(dark->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(dark, Qt::LeftButton);
        QCOMPARE(app.settings->themeMode(), ThemeMode::Dark);
        // The switch works from the keyboard too.
        grid->setFocus(Qt::TabFocusReason);
        // Space goes to the switch itself, after it has been given focus as by the Tab key.
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(app.settings->showGrid(), false);
        QVERIFY(!grid->isChecked());
        // The setters take effect at once, but the file is read only after flushed() completes,
        // when both changes must be in it.
        ilv::test::await(app.settings->flushed());
        // A byte comparison, so key order and the lack of white space count as well as the values.
        QCOMPARE(fileOf(*app.settings), QByteArray(R"({"themeMode":"dark","showGrid":false})"));
    }

    void followsSettingsChangedElsewhere()
    {
        TestApp app;
        AppearanceCard card;
        card.show();
        app.settings->setThemeMode(ThemeMode::Light);
        app.settings->setShowGrid(false);
        // Checked straight after the setters with no wait, so the card has to follow the
        // controller's change directly.
        QVERIFY(!findButton(&card, "Grid background")->isChecked());
        // Tapping the now-current LIGHT changes nothing further.
        QSignalSpy changed(app.settings.get(), &SettingsController::changed);
        QTest::mouseClick(findButton(&card, "LIGHT"), Qt::LeftButton);
        QCOMPARE(changed.count(), 0);
    }

    void signOutWhileUnreachable()
    {
        TestApp app;
        app.fake.on("GET", "/auth/me").json(R"({"user":{"name":"R","role":"trainer","trainerType":"institution"}})");
        auto &auth = lookup<AuthController>();
        // The user comes from the scripted reply and has to be there first; otherwise the later
        // wait for "no user" would succeed before anything was signed out.
        QVERIFY(waitUntil([&] { return auth.user().has_value(); }));
        app.fake.on("POST", "/auth/logout").cut();
        SignOutButton button;
        button.show();
        QCOMPARE(button.height(), 48);
        QCOMPARE(button.accessibleName(), QString("SIGN OUT"));
        QTest::mouseClick(&button, Qt::LeftButton);
        // No question asked, and the button stays enabled meanwhile.
        QVERIFY(button.isEnabled());
        // The logout request gets no proper answer, yet the user must still be gone on this side.
        QVERIFY(waitUntil([&] { return !auth.user().has_value(); }));
        QCOMPARE(app.fake.count("POST", "/auth/logout"), 1);
    }

    // Pressed again while the sign-out runs (a double-click, Space): one
    // request; the button is busy meanwhile.
    void signOutOnce()
    {
        TestApp app;
        app.fake.on("GET", "/auth/me").json(R"({"user":{"name":"R","role":"trainer","trainerType":"institution"}})");
        auto &auth = lookup<AuthController>();
        QVERIFY(waitUntil([&] { return auth.user().has_value(); }));
        // The 300 ms delay keeps the first request open while the second click and the Space key
        // arrive; with an instant reply they could land after the sign-out had ended.
        app.fake.on("POST", "/auth/logout").json("{}").delay(300);
        SignOutButton button;
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.isBusy());
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return !auth.user().has_value(); }));
        // Counting waits until the service is idle, so that a second request still on its way
        // would be included.
        QVERIFY(app.fake.waitUntilIdle());
        QCOMPARE(app.fake.count("POST", "/auth/logout"), 1);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstAccountCards)
#include "tst_account_cards.moc"
