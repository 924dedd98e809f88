// The REST client against the scripted service over real HTTP.

#include "core/api_client.h"
#include "core/cookie_store.h"
#include "support/fake_service.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace ilv;
using ilv::test::await;
using ilv::test::FakeService;

class TstApiClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorBodies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("400 text message") << 400 << QByteArray(R"({"message":"Wrong password"})")
                                          << QString("Wrong password");
        QTest::newRow("422 numeric message") << 422 << QByteArray(R"({"message":12})")
                                             << QString("Request failed (422).");
        QTest::newRow("422 list body") << 422 << QByteArray(R"(["a"])") << QString("Request failed (422).");
        QTest::newRow("422 text body") << 422 << QByteArray(R"("bad")") << QString("Request failed (422).");
        QTest::newRow("422 not json") << 422 << QByteArray("<html>") << QString("Request failed (422).");
        QTest::newRow("409 empty message") << 409 << QByteArray(R"({"message":""})") << QString("");
        QTest::newRow("401 no body") << 401 << QByteArray() << QString("Request failed (401).");
    }
    void errorBodies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        FakeService fake;
        fake.on("GET", "/x").json(status, body);
        auto api = fake.client();
        try {
            (void)await(api->get("/x"));
            QFAIL("no exception");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.statusCode(), status);
        }
    }

    void successBodies()
    {
        FakeService fake;
        fake.on("POST", "/created").json(201, R"({"id":"a1"})");
        fake.on("DELETE", "/gone").json(204, "");
        fake.on("GET", "/list").json(200, "[1,2]");
        fake.on("GET", "/broken").json(200, "{oops");
        auto api = fake.client();
        QCOMPARE(json::serialize(await(api->post("/created"))), std::string(R"({"id":"a1"})"));
        QVERIFY(await(api->del("/gone")).is_null());
        QVERIFY(await(api->get("/list")).is_array());
        QVERIFY_THROWS_EXCEPTION(DecodeError, await(api->get("/broken")));
    }

    void transportFailures()
    {
        FakeService fake;
        fake.on("GET", "/boom").json(500, R"({"message":"down"})");
        fake.on("GET", "/hang").hang();
        fake.on("GET", "/cut").json(200, R"({"a":"0123456789012345678901234567890"})").cut();
        auto api = fake.client({}, 2000, 300);
        try {
            (void)await(api->get("/boom"));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::Server);
            QCOMPARE(e.status(), 500);
        }
        try {
            (void)await(api->get("/hang"));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::Timeout);
        }
        QVERIFY_THROWS_EXCEPTION(TransportError, await(api->get("/cut")));

        // Nobody listening.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        ApiClient::Options o;
        o.baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
        ApiClient dead(o);
        try {
            (void)await(dead.get("/auth/me"));
            QFAIL("no exception");
        } catch (const ApiException &) {
            QFAIL("a refused connection is not a refusal by the service");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::Connection);
        }
    }

    void pathsAndQueries()
    {
        FakeService fake;
        fake.on("GET", "/auth/me").json(R"({"user":null})");
        fake.on("GET", "/search").json("{}");
        fake.on("GET", "/staff/a%2Fb%23c").json("{}");
        auto api = fake.client();
        (void)await(api->get("/auth/me"));
        QCOMPARE(fake.last("GET", "/auth/me")->rawPath, QByteArray("/api/auth/me"));
        (void)await(api->get("/search", {{"q", "a+b&c=d"}, {"z", "1 2"}, {"a", "ü"}}));
        const auto r = fake.last("GET", "/search");
        QVERIFY(r);
        QCOMPARE(r->query, QByteArray("q=a%2Bb%26c%3Dd&z=1%202&a=%C3%BC"));
        const QList<QPair<QString, QString>> items{{"q", "a+b&c=d"}, {"z", "1 2"}, {"a", "ü"}};
        QCOMPARE(r->queryItems(), items);
        (void)await(api->get("/staff/" + ApiClient::segment("a/b#c")));
        QCOMPARE(fake.count("GET", "/staff/a%2Fb%23c"), 1);
        QCOMPARE(ApiClient::segment("s12"), QString("s12"));
        // A dot segment would be normalised onto another resource.
        for (const QString &id : {QString(".."), QString(".")})
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, await(api->get("/staff/" + ApiClient::segment(id))));
        QCOMPARE(fake.requests().size(), 3);
    }

    void bodies()
    {
        FakeService fake;
        fake.on("PATCH", "/p").json("{}");
        fake.on("DELETE", "/d").json("{}");
        fake.on("PUT", "/syllabus").json("{}");
        auto api = fake.client();
        json::object body;
        body["b"] = 1;
        body["a"] = "x";
        (void)await(api->patch("/p", body));
        QCOMPARE(fake.last("PATCH", "/p")->body, QByteArray(R"({"b":1,"a":"x"})"));
        QCOMPARE(fake.last("PATCH", "/p")->headers.value("content-type"), QByteArray("application/json"));
        (void)await(api->del("/d", json::value(body)));
        QCOMPARE(fake.last("DELETE", "/d")->body, QByteArray(R"({"b":1,"a":"x"})"));
        (void)await(api->put("/syllabus", body, {{"scope", "curriculum"}}));
        QCOMPARE(fake.last("PUT", "/syllabus")->query, QByteArray("scope=curriculum"));
    }

    void cookiesPersist()
    {
        FakeService fake;
        fake.on("POST", "/auth/login").json(R"({"user":{}})").setCookie("sid=abc; Path=/; HttpOnly");
        fake.on("GET", "/auth/me").json(R"({"user":null})");
        {
            auto api = fake.client();
            (void)await(api->post("/auth/login"));
            (void)await(api->get("/auth/me"));
            QCOMPARE(fake.last("GET", "/auth/me")->cookie, QByteArray("sid=abc"));
        }
        const QString jar = fake.cookieDir() + "/.cookies/jar";
        QVERIFY(QFile::exists(jar));
        QCOMPARE(QFile::permissions(jar) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(fake.cookieDir() + "/.cookies") & 0x0077, QFileDevice::Permissions());
        {
            // A new client on the same folder: the session cookie survived.
            auto api = fake.client();
            (void)await(api->get("/auth/me"));
            QCOMPARE(fake.last("GET", "/auth/me")->cookie, QByteArray("sid=abc"));
            await(api->clearCookies());
            (void)await(api->get("/auth/me"));
            QCOMPARE(fake.last("GET", "/auth/me")->cookie, QByteArray());
        }
        auto api = fake.client();
        (void)await(api->get("/auth/me"));
        QCOMPARE(fake.last("GET", "/auth/me")->cookie, QByteArray());
    }

    void cookieExpiryAndCorruption()
    {
        FakeService fake;
        fake.on("GET", "/set").json("{}").setCookie("old=1; Max-Age=1; Path=/").setCookie("keep=2; Path=/");
        fake.on("GET", "/clear").json("{}").setCookie("keep=; Max-Age=0; Path=/");
        fake.on("GET", "/me").json("{}");
        QTemporaryDir dir;
        {
            auto api = fake.client(dir.path());
            (void)await(api->get("/set"));
        }
        QTest::qWait(1100);
        {
            auto api = fake.client(dir.path());
            (void)await(api->get("/me"));
            QCOMPARE(fake.last("GET", "/me")->cookie, QByteArray("keep=2"));
            (void)await(api->get("/clear"));
        }
        {
            auto api = fake.client(dir.path());
            (void)await(api->get("/me"));
            QCOMPARE(fake.last("GET", "/me")->cookie, QByteArray());
        }
        QFile garbage(dir.path() + "/jar");
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("\x01\x02 not cookies\n=;=;\n");
        garbage.close();
        auto api = fake.client(dir.path());
        (void)await(api->get("/me"));
        QCOMPARE(fake.last("GET", "/me")->cookie, QByteArray());
    }

    void redirects()
    {
        FakeService fake;
        FakeService other;
        fake.on("GET", "/here").json(302, "").header("Location", "/api/there");
        fake.on("GET", "/there").json(R"({"ok":true})");
        fake.on("GET", "/away").json(302, "").header("Location", other.baseUrl().toUtf8() + "/steal");
        fake.on("POST", "/auth/login").json("{}").setCookie("sid=s; Path=/");
        other.on("GET", "/steal").json("{}");
        auto api = fake.client();
        (void)await(api->post("/auth/login"));
        QVERIFY(await(api->get("/here")).is_object());
        QCOMPARE(fake.last("GET", "/there")->cookie, QByteArray("sid=s"));
        QVERIFY_THROWS_EXCEPTION(TransportError, await(api->get("/away")));
        QCOMPARE(other.count("GET", "/steal"), 0);
    }
};

QTEST_GUILESS_MAIN(TstApiClient)
#include "tst_api_client.moc"
