// Admin panel records and AdminService against the fake service.

#include "models/admin.h"
#include "core/json.h"
#include "services/admin_service.h"
#include "support/fake_service.h"

#include <QTest>

using namespace ilv;

namespace {
// The root is taken as an object, so the literals given to panel() need an outer brace even when
// they test a single section.
json::object obj(const char *text) { return json::parse(text).as_object(); }
AdminPanel panel(const char *text) { return AdminPanel::fromJson(obj(text)); }
} // namespace

// Checks in two layers how the admin panel is decoded and exchanged. The first tests hand JSON
// literals straight to AdminPanel::fromJson through panel(); the later ones register a reply on a
// FakeService, build an AdminService on its client and await the call, so routing, status handling
// and decoding run together. Qt Test runs each private slot as a test and calls a slot ending in
// _data first, to fill the rows its partner then fetches one at a time. No state is shared between
// tests: each one that needs a fake service builds its own.
class TestAdminPanel : public QObject {
    Q_OBJECT
private slots:
    void emptyReply()
    {
        // Every section is missing here, and decoding must still succeed: counts fall to 0, lists
        // are empty and the percentage has no value.
        const AdminPanel p = panel("{}");
        QCOMPARE(p.overview.staff, 0);
        QCOMPARE(p.overview.linked, 0);
        QVERIFY(p.areas.isEmpty());
        QVERIFY(p.staff.isEmpty());
        QVERIFY(p.requests.requests.isEmpty());
        QCOMPARE(p.requests.pending, 0);
        QVERIFY(p.events.isEmpty());
        QVERIFY(!p.fees.pct.has_value());
        QCOMPARE(p.fees.year, QString());
        QCOMPARE(p.salary.month, 0);
    }

    // Numbers only: a numeric text reads 0 everywhere in the panel.
    // clang-format off
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("whole") << QByteArray("12") << qint64(12);
        QTest::newRow("numeric text") << QByteArray("\"12\"") << qint64(0);
        // Fractions are cut toward zero, not rounded or floored: 12.9 gives 12, and -2.9 gives -2
        // where a floor would give -3.
        QTest::newRow("fraction") << QByteArray("12.9") << qint64(12);
        QTest::newRow("negative fraction") << QByteArray("-2.9") << qint64(-2);
        // A JSON true is not a number, so it reads 0 and not 1.
        QTest::newRow("flag") << QByteArray("true") << qint64(0);
        // 1e300 is far beyond the 64-bit range and must clamp to the largest value, since a plain
        // cast of such a double is undefined.
        QTest::newRow("huge") << QByteArray("1e300") << qint64(std::numeric_limits<qint64>::max());
    }
    // clang-format on
    void numbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        // The value is spliced in as a raw JSON token, so the quotes of the numeric text row
        // survive. One row thus checks the same rule in five places, from the top sections down to
        // a salary staff element.
        const QByteArray body = R"({"overview":{"students":)" + value + R"(},"requests":{"pending":)" + value +
                                R"(},"fees":{"billed":)" + value + R"(},"salary":{"month":)" + value +
                                R"(,"staff":[{"monthlySalary":)" + value + "}]}}";
        const AdminPanel p = panel(body.constData());
        QCOMPARE(p.overview.students, expected);
        QCOMPARE(p.requests.pending, expected);
        QCOMPARE(p.fees.billed, expected);
        QCOMPARE(p.salary.month, expected);
        QCOMPARE(p.salary.staff.at(0).monthlySalary, expected);
    }

    // clang-format off
    void percent_data()
    {
        QTest::addColumn<QByteArray>("fees");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("expected");
        QTest::newRow("whole") << QByteArray(R"({"pct":45})") << true << 45.0;
        QTest::newRow("fraction") << QByteArray(R"({"pct":62.5})") << true << 62.5;
        // Unlike the counts, a percentage of the wrong kind becomes absent, not 0, so a real 0
        // stays distinct from no figure. In the rows marked false the expected number is only
        // filler.
        QTest::newRow("text") << QByteArray(R"({"pct":"45"})") << false << 0.0;
        QTest::newRow("absent") << QByteArray("{}") << false << 0.0;
        QTest::newRow("null") << QByteArray(R"({"pct":null})") << false << 0.0;
    }
    // clang-format on
    void percent()
    {
        QFETCH(QByteArray, fees);
        QFETCH(bool, present);
        QFETCH(double, expected);
        const AdminPanel p = panel(("{\"fees\":" + fees + "}").constData());
        QCOMPARE(p.fees.pct.has_value(), present);
        // Dereferencing an empty optional is undefined, so the value is compared only in rows that
        // promise one.
        if (present)
            QCOMPARE(*p.fees.pct, expected);
    }

    void recordsAndFlags()
    {
        // Each record mixes a well-formed entry with near misses. Wrong scalars inside a record
        // must not reject the whole panel.
        const AdminPanel p = panel(R"({
            "areas":[{"key":"fees","label":"Fees","desc":"d","sensitive":"true"},{"key":5.0,"sensitive":true}],
            "staff":[{"id":"x","name":"Asha","access":[3,"fees",null,""]}],
            "requests":{"requests":[
                {"id":"r1","staff":"Asha","status":"Pending","at":"2024-05-01T10:00:00Z"},
                {"id":"r2","status":"pending","at":"yesterday"},
                {"id":"r3","status":"pending","at":""}]},
            "salary":{"staff":[{"name":"A","thisMonth":{"status":"paid"}},{"thisMonth":[]},
                               {"thisMonth":"paid"},{"thisMonth":{"status":"Paid"}}]},
            "events":[{"kind":"staff","title":"t","detail":"d","at":"2024-05-01T10:00:00+05:30"},{"kind":"x"}]})");
        QCOMPARE(p.areas.size(), 2);
        // The text "true" does not count as a flag; only a JSON true sets it.
        QVERIFY(!p.areas[0].sensitive);
        // A numeric key becomes text with its spelling kept, "5.0" and not "5".
        QCOMPARE(p.areas[1].key, QStringLiteral("5.0"));
        QVERIFY(p.areas[1].sensitive);
        // Access entries are turned into text one by one with none dropped: 3 becomes "3", null
        // becomes "null" and the empty string stays.
        QCOMPARE(p.staff[0].access, QStringList({"3", "fees", "null", ""}));

        const auto &rq = p.requests.requests;
        // The status match is case-sensitive, so "Pending" is not pending.
        QVERIFY(!rq[0].isPending());
        QVERIFY(rq[1].isPending());
        QVERIFY(rq[0].at.has_value());
        // Comparing in UTC keeps the result independent of the machine's time zone, while the next
        // check pins that the stored time is local.
        QCOMPARE(rq[0].at->toUTC(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(rq[0].at->timeSpec(), Qt::LocalTime);
        // Unreadable or empty times leave the field without a value instead of failing the decode.
        QVERIFY(!rq[1].at.has_value());
        QVERIFY(!rq[2].at.has_value());

        const auto &st = p.salary.staff;
        QVERIFY(st[0].paid());
        // A thisMonth that is a list or a text is treated as absent, and paid() can still be
        // called and answers false.
        QVERIFY(!st[1].thisMonth.has_value());
        QVERIFY(!st[2].thisMonth.has_value());
        QVERIFY(!st[2].paid());
        QVERIFY(!st[3].paid());

        // The offset is honoured: 10:00 at +05:30 is 04:30 UTC.
        QCOMPARE(p.events[0].at->toUTC(), QDateTime(QDate(2024, 5, 1), QTime(4, 30), Qt::UTC));
        QVERIFY(!p.events[1].at.has_value());
    }

    // clang-format off
    void wrongKinds_data()
    {
        // Sections and lists are strict where scalars are lenient: a container of the wrong kind,
        // or a list element that is not an object, must throw rather than decode as empty.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("overview list") << QByteArray(R"({"overview":[]})");
        QTest::newRow("areas object") << QByteArray(R"({"areas":{}})");
        QTest::newRow("area not object") << QByteArray(R"({"areas":["fees"]})");
        // A lone text is not accepted as a list of one.
        QTest::newRow("access text") << QByteArray(R"({"staff":[{"access":"fees"}]})");
        QTest::newRow("requests text") << QByteArray(R"({"requests":"none"})");
        QTest::newRow("request list text") << QByteArray(R"({"requests":{"requests":"none"}})");
        QTest::newRow("salary staff element") << QByteArray(R"({"salary":{"staff":[1]}})");
        QTest::newRow("events object") << QByteArray(R"({"events":{}})");
    }
    // clang-format on
    void wrongKinds()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(DecodeError, panel(body.constData()));
    }

    void loadAsked()
    {
        // The fake is declared first and so destroyed last, after the client and the service built
        // on it. The route is registered before the call that needs it.
        test::FakeService fake;
        fake.on("GET", "/institute/admin").json(200, R"({"overview":{"staff":4},"requests":{"pending":3}})");
        auto api = fake.client();
        AdminService service(*api);
        const AdminPanel p = test::await(service.load());
        QCOMPARE(p.overview.staff, 4);
        QCOMPARE(p.requests.pending, 3);
        // The pending count of 3 comes from the reply itself and is not derived from the list,
        // which is absent here.
        QVERIFY(p.requests.requests.isEmpty());
        const auto req = fake.last("GET", "/institute/admin");
        // This check leaves the test on failure, so the dereference below never meets an empty
        // result.
        QVERIFY(req);
        QCOMPARE(req->query, QByteArray());
    }

    // clang-format off
    void loadFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refusal");
        // A 200 status is not enough: a body whose root is a list fails with the same DecodeError
        // as a bad section.
        QTest::newRow("list reply") << 200 << QByteArray("[]") << false;
        QTest::newRow("overview list") << 200 << QByteArray(R"({"overview":[]})") << false;
        QTest::newRow("refused") << 403 << QByteArray(R"({"message":"Institutes only."})") << true;
    }
    // clang-format on
    void loadFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, refusal);
        test::FakeService fake;
        fake.on("GET", "/institute/admin").json(status, body);
        auto api = fake.client();
        AdminService service(*api);
        if (!refusal) {
            QVERIFY_THROWS_EXCEPTION(DecodeError, test::await(service.load()));
            return;
        }
        // Caught by hand because the message and status must be inspected, and the throw macro
        // checks only the type.
        try {
            (void)test::await(service.load());
            // Reached only when load() returns normally; it records the failure and leaves the
            // test.
            QFAIL("no refusal");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), QStringLiteral("Institutes only."));
            QCOMPARE(e.statusCode(), 403);
        }
    }

    // The request id is one path segment, whatever it holds.
    // clang-format off
    void decideSent_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("plain") << "r12" << "approve" << QByteArray("/institute/admin/requests/r12");
        // Left raw, the slash would split the id into two segments and the hash would start a
        // fragment, so they are sent as %2F and %23.
        QTest::newRow("slash and hash") << "a/b#c" << "decline" << QByteArray("/institute/admin/requests/a%2Fb%23c");
        QTest::newRow("query") << "x?y=1" << "approve" << QByteArray("/institute/admin/requests/x%3Fy%3D1");
    }
    // clang-format on
    void decideSent()
    {
        QFETCH(QString, id);
        QFETCH(QString, action);
        QFETCH(QByteArray, path);
        test::FakeService fake;
        // The route is registered under the encoded path, so the rows state what goes over the
        // wire and not the decoded id.
        fake.on("PATCH", path).json(200, R"({"ok":true})");
        auto api = fake.client();
        AdminService service(*api);
        test::await(service.decide(id, action));
        QCOMPARE(fake.requests().size(), 1);
        const auto &req = fake.requests().at(0);
        QCOMPARE(req.method, QByteArray("PATCH"));
        QCOMPARE(req.path, path);
        // For the id x?y=1 an unescaped question mark would move y=1 into the query, so the query
        // must be empty.
        QCOMPARE(req.query, QByteArray());
        // The body holds the action alone, for example {"action":"approve"}; the id travels only
        // in the path.
        QCOMPARE(dec::serialize(req.json()), QByteArray("{\"action\":\"" + action.toUtf8() + "\"}"));
    }

    void decideRefused()
    {
        test::FakeService fake;
        // A 409 must surface from decide() as an ApiException, so a caller cannot take a refused
        // decision for a completed one.
        fake.on("PATCH", "/institute/admin/requests/r1").json(409, R"({"message":"Already decided."})");
        auto api = fake.client();
        AdminService service(*api);
        QVERIFY_THROWS_EXCEPTION(ApiException, test::await(service.decide("r1", "approve")));
    }
};

// Runs with a core application and no GUI, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestAdminPanel)
#include "tst_admin_panel.moc"
