// Sign-in records, calls and state against the scripted service.

#include "core/config.h"
#include "core/json.h"
#include "services/auth_service.h"
#include "state/auth_controller.h"
#include "support/fake_service.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace ilv;
using ilv::test::await;
using ilv::test::FakeService;

namespace {
// Runs the sign-in code at three levels against a scripted HTTP service: records decoded straight
// from JSON, AuthService calls checked by the requests they send, and AuthController state checked
// by its notices. A service test scripts the routes, takes a client from the fake, builds the
// service on it and, where state matters, the controller on the service. await() drives a task to
// its end and lets its exception through, which is how a test sees a DecodeError. The controller
// starts busy, so the test that records sign-in notices calls restore() first to bring it to rest.
json::object obj(const char *text) { return dec::parse(QByteArray(text)).as_object(); }
// The reply shared by the scripted login, register and session routes. It holds both a name and an
// institution name, so a display name of "Oakvantry Public School" instead of "Asha" shows which
// one won.
constexpr auto kUser = R"({"user":{"name":"Asha","email":"a@x.in","role":"trainer","trainerType":"institution",
  "institutionName":"Oakvantry Public School","id":"u1","storeSlug":"oak"}})";
} // namespace

class TstAuth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void sessionUser_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("manages");
        QTest::newRow("institution") << QByteArray(R"({"name":"N","trainerType":"institution","institutionName":"I"})")
                                     << false << QString("I") << true;
        // A present but empty institution name still wins: the step down to the store name depends
        // on null or absence, not on emptiness. The display name is therefore empty although "S"
        // and "N" are both there.
        QTest::newRow("empty institution name wins")
            << QByteArray(R"({"name":"N","institutionName":"","storeName":"S"})") << false << QString() << false;
        QTest::newRow("store name") << QByteArray(R"({"name":"N","storeName":"S","institutionName":null})") << false
                                    << QString("S") << false;
        QTest::newRow("name") << QByteArray(R"({"name":"N"})") << false << QString("N") << false;
        // The right to manage follows trainerType, even beside the role of a student. Without a
        // name of any kind the display name is empty, which is not an error.
        QTest::newRow("student coaching") << QByteArray(R"({"role":"student","trainerType":"coaching"})") << false
                                          << QString() << true;
        // The text fields tried here are strict: a number, a flag or a list fails the whole record
        // and is not turned into text.
        QTest::newRow("numeric name fails") << QByteArray(R"({"name":5})") << true << QString() << false;
        QTest::newRow("flag role fails") << QByteArray(R"({"role":true})") << true << QString() << false;
        QTest::newRow("list store fails") << QByteArray(R"({"storeName":[]})") << true << QString() << false;
        QTest::newRow("numeric slug fails") << QByteArray(R"({"storeSlug":1})") << true << QString() << false;
        // A null slug counts as absent, and the id is looser than the name: the number 5 passes
        // here but fails as a name above.
        QTest::newRow("null slug") << QByteArray(R"({"storeSlug":null,"id":5})") << false << QString() << false;
    }
    // clang-format on
    void sessionUser()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, fails);
        QFETCH(QString, displayName);
        QFETCH(bool, manages);
        const auto o = dec::parse(body).as_object();
        // A failing row has no record to compare, so it ends here; the decode further down would
        // throw out of the test.
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(DecodeError, SessionUser::fromJson(o));
            return;
        }
        const SessionUser u = SessionUser::fromJson(o);
        QCOMPARE(u.displayName(), displayName);
        QCOMPARE(u.canManageInstitute(), manages);
    }

    void demoAndUsernameRecords()
    {
        const auto d = DemoAccounts::fromJson(obj(R"({"institutions":[{"label":"Oak","identifier":7}]})"));
        // The reply has no password key, so the configured one fills in. The numeric identifier 7
        // becomes the text "7", as the password 1234 does below.
        QCOMPARE(d.password, AppConfig::demoPassword());
        QCOMPARE(d.institutions.size(), 1);
        QCOMPARE(d.institutions[0].identifier, QString("7"));
        QCOMPARE(DemoAccounts::fromJson(obj(R"({"password":1234})")).password, QString("1234"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, DemoAccounts::fromJson(obj(R"({"trainers":{}})")));
        QVERIFY_THROWS_EXCEPTION(DecodeError, DemoAccounts::fromJson(obj(R"({"students":[1]})")));

        // The answer has three states. Text or a number in place of a flag leaves it unset, so
        // "yes" is not read as available.
        QVERIFY(!UsernameCheck::fromJson(obj(R"({"available":"yes"})")).available);
        QVERIFY(!UsernameCheck::fromJson(obj(R"({"available":1})")).available);
        // A real false is a set value, so it is compared as an optional; testing it with ! would
        // ask whether it is set, not what it says.
        QCOMPARE(UsernameCheck::fromJson(obj(R"({"available":false})")).available, std::optional<bool>(false));
        const auto c = UsernameCheck::fromJson(obj(R"({"invalid":true,"message":null,"suggestions":["a",2]})"));
        QVERIFY(c.invalid);
        QCOMPARE(c.message, QString());
        QCOMPARE(c.suggestions, QStringList({"a", "2"}));
    }

    void loginAndRegisterBodies()
    {
        FakeService fake;
        fake.on("POST", "/auth/login").json(kUser);
        fake.on("POST", "/auth/register").json(kUser);
        auto api = fake.client();
        AuthService auth(*api);
        const SessionUser u = await(auth.login("  asha@x.in ", " pw "));
        QCOMPARE(u.displayName(), QString("Oakvantry Public School"));
        // The identifier is trimmed but the password keeps its spaces, since they may belong to
        // it. Comparing the raw body also fixes the order of the keys.
        QCOMPARE(fake.last("POST", "/auth/login")->body, QByteArray(R"({"identifier":"asha@x.in","password":" pw "})"));

        // The institution and store are filled in on purpose: for a student they must not reach
        // the body, and neither must the unset trainer type.
        Registration student{" Ravi ", " r@x.in ", " p ", "student", " ravi ", "Inst", "Store", std::nullopt};
        (void)await(auth.registerUser(student));
        QCOMPARE(fake.last("POST", "/auth/register")->body,
                 QByteArray(R"({"name":"Ravi","email":"r@x.in","password":" p ","role":"student","username":"ravi"})"));

        // A username of blanks is empty once trimmed, so its key is left out altogether. An
        // individual trainer sends the store name but not the institution name.
        Registration individual{"T", "t@x.in", "p", "trainer", "  ", " Inst ", " My Store ", QString("individual")};
        (void)await(auth.registerUser(individual));
        QCOMPARE(fake.last("POST", "/auth/register")->bodyKeys(),
                 QStringList({"name", "email", "password", "role", "trainerType", "storeName"}));

        // A coaching trainer sends both names, trimmed, which the individual one above does not.
        Registration coaching{"C", "c@x.in", "p", "trainer", "coach", " Inst ", " S ", QString("coaching")};
        (void)await(auth.registerUser(coaching));
        QCOMPARE(fake.last("POST", "/auth/register")->body,
                 QByteArray(R"({"name":"C","email":"c@x.in","password":"p","role":"trainer","username":"coach",)"
                            R"("trainerType":"coaching","institutionName":"Inst","storeName":"S"})"));
    }

    void loginReplyWithoutUserFails()
    {
        FakeService fake;
        fake.on("POST", "/auth/login").json(R"({"ok":true})");
        fake.on("GET", "/auth/check-username").json("[]");
        auto api = fake.client();
        AuthService auth(*api);
        QVERIFY_THROWS_EXCEPTION(DecodeError, await(auth.login("a", "b")));
        // The request goes out before the list in the reply fails to decode, so the fake has still
        // recorded the query, with both values trimmed.
        QVERIFY_THROWS_EXCEPTION(DecodeError, await(auth.checkUsername(" ab ", " N ")));
        QCOMPARE(fake.last("GET", "/auth/check-username")->query, QByteArray("username=ab&name=N"));
    }

    // clang-format off
    void restore_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("user") << 200 << QByteArray(kUser) << true;
        QTest::newRow("null user") << 200 << QByteArray(R"({"user":null})") << false;
        QTest::newRow("no user") << 200 << QByteArray("{}") << false;
        QTest::newRow("401") << 401 << QByteArray(R"({"message":"no"})") << false;
        QTest::newRow("403") << 403 << QByteArray(R"({"message":"no"})") << false;
        QTest::newRow("500") << 500 << QByteArray("{}") << false;
        // A user that cannot be decoded ends as signed out, like a refusal or a server error; at
        // start none of these rows may leave an error text.
        QTest::newRow("bad user") << 200 << QByteArray(R"({"user":{"name":1}})") << false;
        QTest::newRow("list") << 200 << QByteArray("[]") << false;
    }
    // clang-format on
    void restore()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        FakeService fake;
        fake.on("GET", "/auth/me").json(status, body);
        auto api = fake.client();
        AuthService service(*api);
        AuthController auth(service);
        // Busy holds from construction, before restore() is called, so that the time before the
        // check is not mistaken for being signed out.
        QVERIFY(auth.busy());
        QSignalSpy spy(&auth, &AuthController::changed);
        await(auth.restore());
        QCOMPARE(auth.user().has_value(), signedIn);
        QVERIFY(!auth.busy());
        QVERIFY(!auth.error());
        // One restore gives two notices whatever the reply. The spy is attached after
        // construction, so a notice from the constructor would not be counted.
        QCOMPARE(spy.count(), 2);
    }

    void restoreWithDeadServer()
    {
        ApiClient::Options o;
        // Nothing is expected to listen on this port, so the connection itself fails and there is
        // no status to go by. restore() must swallow that, because await() would pass an exception
        // on.
        o.baseUrl = "http://127.0.0.1:1/api";
        ApiClient api(o);
        AuthService service(api);
        AuthController auth(service);
        await(auth.restore());
        QVERIFY(!auth.user());
        QVERIFY(!auth.busy());
    }

    // Without a stored session the first notice waits for the demo list, so
    // the first login screen is built with it; and it is built at once, before
    // anything queued meanwhile (a repaint of the spinner) runs.
    // clang-format off
    void startList_data()
    {
        QTest::addColumn<int>("meDelay");
        QTest::addColumn<int>("listDelay");
        QTest::addColumn<bool>("withList");
        QTest::newRow("list after the check") << 0 << 200 << true;
        QTest::newRow("list before the check") << 200 << 0 << true;
        // The delay is derived from the controller's own wait, so the list stays 400 ms too late
        // even if that constant changes.
        QTest::newRow("list later than the wait") << 0 << AuthController::kStartDemoWait + 400 << false;
    }
    // clang-format on
    void startList()
    {
        QFETCH(int, meDelay);
        QFETCH(int, listDelay);
        QFETCH(bool, withList);
        FakeService fake;
        fake.on("GET", "/auth/me").json(401, "{}").delay(meDelay);
        fake.on("GET", "/auth/demo-accounts")
            .json(R"({"institutions":[{"label":"Oak","identifier":"oak@x.in"}],"password":"pw"})")
            .delay(listDelay);
        auto api = fake.client();
        AuthService service(*api);
        AuthController auth(service);
        // Tells whether the event loop turned between the arrival of the list and the first
        // notice. The zero timer can fire only after control returns to the loop, so the flag
        // stays false if both happen in one go.
        bool queuedRan = false;
        connect(&auth, &AuthController::startDemoLoaded, this,
                [&] { QTimer::singleShot(0, this, [&] { queuedRan = true; }); });
        std::optional<bool> queuedRanFirst;
        // The outer optional says whether the controller had an answer to hand over, the inner one
        // whether that answer holds a list; they are checked separately below.
        std::optional<std::optional<DemoAccounts>> taken;
        connect(&auth, &AuthController::changed, this, [&] {
            // A notice sent while still busy does not build the login screen, so the list must not
            // be taken there.
            if (auth.busy())
                return;
            queuedRanFirst = queuedRan;
            taken = auth.takeStartDemo();
        });
        await(auth.restore());
        // This checks that a notice with busy cleared came at all; the flag inside is read further
        // down.
        QVERIFY(queuedRanFirst);
        QCOMPARE(taken.has_value(), withList);
        if (withList) {
            QVERIFY(*taken);
            QCOMPARE((*taken)->institutions.size(), 1);
            QCOMPARE((*taken)->password, QString("pw"));
            // The order is checked just when the list comes last (200 > 0). In the row where it
            // comes 200 ms early, the queued timer may rightly have run before the notice.
            if (listDelay > meDelay)
                QVERIFY(!*queuedRanFirst);
            return;
        }
        // Too late for the first screen: that screen takes it when it comes.
        QVERIFY(auth.startDemoPending());
        // The list is still pending here, so its signal lies ahead and the spy cannot miss it. The
        // earlier empty take must not have used up the later answer.
        QSignalSpy loaded(&auth, &AuthController::startDemoLoaded);
        QVERIFY(loaded.wait(5000));
        const auto late = auth.takeStartDemo();
        QVERIFY(late && *late);
        QCOMPARE((*late)->institutions.size(), 1);
    }

    // clang-format off
    void signInOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("signed in") << 200 << QByteArray(kUser) << true << QString();
        QTest::newRow("refused with message") << 401 << QByteArray(R"({"message":"Invalid credentials"})") << false
                                              << QString("Invalid credentials");
        // A refusal without a usable message, missing or empty, falls back to a text with the
        // status in it.
        QTest::newRow("refused without message") << 401 << QByteArray("{}") << false
                                                 << QString("Request failed (401).");
        QTest::newRow("refused with an empty message") << 409 << QByteArray(R"({"message":""})") << false
                                                       << QString("Request failed (409).");
        // A success reply that lacks the user is shown as if the service was not reached, the same
        // as a 502.
        QTest::newRow("no user object") << 200 << QByteArray("{}") << false << AuthController::unreachableText();
        QTest::newRow("server error") << 502 << QByteArray("{}") << false << AuthController::unreachableText();
    }
    // clang-format on
    void signInOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        FakeService fake;
        fake.on("GET", "/auth/me").json(401, "{}");
        fake.on("POST", "/auth/login").json(status, body);
        auto api = fake.client();
        AuthService service(*api);
        AuthController auth(service);
        // Brings the controller to rest, so that the marks recorded from here on belong to the
        // login alone.
        await(auth.restore());
        QList<bool> busyMarks;
        connect(&auth, &AuthController::changed, this, [&] { busyMarks << auth.busy(); });
        QCOMPARE(await(auth.login("a", "b")), ok);
        QCOMPARE(busyMarks, QList<bool>({true, false}));
        QCOMPARE(auth.user().has_value(), ok);
        // An unset error and an empty text compare equal here, which is why the signed-in row
        // expects an empty string.
        QCOMPARE(auth.error().value_or(QString()), error);
    }

    void logoutIgnoresFailures()
    {
        FakeService fake;
        // The login has to set a cookie first; without it the check for an empty cookie at the end
        // would prove nothing.
        fake.on("POST", "/auth/login").json(kUser).setCookie("sid=1; Path=/");
        fake.on("POST", "/auth/logout").json(500, "{}");
        fake.on("GET", "/auth/me").json(401, "{}");
        auto api = fake.client();
        AuthService service(*api);
        AuthController auth(service);
        QVERIFY(await(auth.login("a", "b")));
        await(auth.logout());
        QVERIFY(!auth.user());
        QCOMPARE(fake.last("POST", "/auth/logout")->body, QByteArray());
        (void)await(service.me());
        // The service answered the logout with 500, yet the next request carries no cookie: the
        // client drops its session itself and does not rely on the reply.
        QCOMPARE(fake.last("GET", "/auth/me")->cookie, QByteArray());
    }
};

// A core application is enough, since the tests need an event loop for timers and replies but no
// window. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstAuth)
#include "tst_auth.moc"
