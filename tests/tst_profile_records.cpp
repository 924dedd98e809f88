// Institute profile and store dashboard records, and ProfileService.

#include "models/profile.h"
#include "core/json.h"
#include "services/profile_service.h"
#include "support/fake_service.h"

#include <QTest>

using namespace ilv;

namespace {
// These helpers turn JSON text straight into records, so the decoding rules are tested without a
// service or a client.
json::object obj(const QByteArray &text) { return json::parse(text.toStdString()).as_object(); }
InstituteProfile profile(const QByteArray &text) { return InstituteProfile::fromJson(obj(text)); }
StoreDashboard dashboard(const QByteArray &text) { return StoreDashboard::fromJson(obj(text)); }
} // namespace

// Covers the records in two steps. Most tests decode JSON literals directly and pin down how loose
// values are read: scalars of an unexpected kind are converted or fall back to a default, while a
// list or object of the wrong kind throws DecodeError. The last two run ProfileService against a
// fake service with canned replies, to show that the same decoding and errors come through its
// asynchronous calls and that an update sends exactly the body it was given.
class TestProfileRecords : public QObject {
    Q_OBJECT
private slots:
    // clang-format off
    void nameRule_data()
    {
        // Bodies are wrapped in QByteArray because a bare literal is stored in a test row as a
        // QString, which would not match this column's type.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::newRow("institution") << QByteArray(R"({"institutionName":"Oak","storeName":"S","name":"N"})") << "Oak";
        // The name is the first of institutionName, storeName and name that is neither missing,
        // null nor empty. Here the first is empty, so "S" wins over "N".
        QTest::newRow("empty institution") << QByteArray(R"({"institutionName":"","storeName":"S","name":"N"})") << "S";
        QTest::newRow("null institution") << QByteArray(R"({"institutionName":null,"storeName":"S"})") << "S";
        QTest::newRow("name last") << QByteArray(R"({"storeName":"","name":"N"})") << "N";
        QTest::newRow("none") << QByteArray(R"({"institutionName":"","storeName":""})") << "";
        // A number counts as a value and is taken as text, so it wins over storeName.
        QTest::newRow("number") << QByteArray(R"({"institutionName":42,"storeName":"S"})") << "42";
        // Text is not trimmed before the test for empty, so two spaces are kept as the name.
        QTest::newRow("blanks count") << QByteArray(R"({"institutionName":"  ","storeName":"S"})") << "  ";
        // The number keeps its decimal part as text: "5.0", not "5".
        QTest::newRow("name number") << QByteArray(R"({"name":5.0})") << "5.0";
    }
    // clang-format on
    void nameRule()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QCOMPARE(profile(body).name, name);
    }

    void fieldsAndCounters()
    {
        // The counters mix kinds on purpose. Numbers lose their fraction (12.9 gives 12), whole
        // numbers in text are read ("12" gives 12, "-7" gives -7), and text with a fraction,
        // booleans and null give 0. Negative counts are not clamped.
        const InstituteProfile p = profile(R"({"storeSlug":"oak","ilvaranId":"IL-9","about":"a","board":"CBSE",
            "founded":1998,"address":"1 Road","city":"Pune","state":"MH","pincode":411001,"phone":"9",
            "website":"w","showContact":"true","email":"x","institute":{"academicYear":"2024-25","grades":"12",
            "years":"12.5","students":12.9,"staff":-3,"teaching":true,"nonTeaching":null,"alumni":"-7"}})");
        QCOMPARE(p.founded, QStringLiteral("1998"));
        QCOMPARE(p.pincode, QStringLiteral("411001"));
        // Only a JSON boolean switches this on; the text "true" leaves it off.
        QVERIFY(!p.showContact);
        QCOMPARE(p.institute.academicYear, QStringLiteral("2024-25"));
        QCOMPARE(p.institute.grades, 12);
        QCOMPARE(p.institute.years, 0);
        QCOMPARE(p.institute.students, 12);
        QCOMPARE(p.institute.staff, -3);
        QCOMPARE(p.institute.teaching, 0);
        QCOMPARE(p.institute.nonTeaching, 0);
        QCOMPARE(p.institute.alumni, -7);
        // Phone and website are both set while showContact came out false.
        QVERIFY(p.contactHiddenButSet());

        const InstituteProfile empty = profile("{}");
        QCOMPARE(empty.institute.students, 0);
        QCOMPARE(empty.institute.academicYear, QString());
        QVERIFY(!empty.showContact);
        // A wrong kind for the whole group is an error, unlike a wrong kind for one counter inside
        // it, which gives 0.
        QVERIFY_THROWS_EXCEPTION(DecodeError, profile(R"({"institute":[]})"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, profile(R"({"institute":"x"})"));
    }

    // clang-format off
    void derivedTexts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("fullAddress");
        QTest::addColumn<bool>("hiddenButSet");
        // The subtitle joins board, founding year and place with middle dots, and "Institution"
        // stands in when all are missing. The full address joins address, city, state and pincode
        // with commas. Missing parts leave no separator behind.
        QTest::newRow("nothing") << QByteArray("{}") << "Institution" << "" << false;
        QTest::newRow("founded only") << QByteArray(R"({"founded":"1998"})") << "est. 1998" << "" << false;
        // The phone is set but also shown, so nothing counts as hidden.
        QTest::newRow("board and place")
            << QByteArray(R"({"board":"CBSE","city":"Pune","state":"MH","phone":"9","showContact":true})")
            << QStringLiteral("CBSE \u00b7 Pune, MH") << "Pune, MH" << false;
        // There is no city, so the place is just "MH" and the address "A, MH, 1". The website
        // alone is enough for hiddenButSet, as showContact is absent and so false.
        QTest::newRow("all") << QByteArray(R"({"board":"B","founded":"1990","state":"MH","address":"A","pincode":"1","website":"w"})")
                             << QStringLiteral("B \u00b7 est. 1990 \u00b7 MH") << "A, MH, 1" << true;
        // As with names, a blank counts as set: the subtitle is that space and not the fallback.
        QTest::newRow("blank city is set") << QByteArray(R"({"city":" "})") << " " << " " << false;
    }
    // clang-format on
    void derivedTexts()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, subtitle);
        QFETCH(QString, fullAddress);
        QFETCH(bool, hiddenButSet);
        const InstituteProfile p = profile(body);
        QCOMPARE(p.subtitle(), subtitle);
        QCOMPARE(p.fullAddress(), fullAddress);
        QCOMPARE(p.contactHiddenButSet(), hiddenButSet);
    }

    void dashboardRecords()
    {
        // Whole-number stats follow the profile counters' rules: 2.9 gives 2, 1234.99 gives 1234
        // and the text "1.5" gives 0. avgRating is a real number, so the text "4.5" is read in
        // full.
        const StoreDashboard d = dashboard(R"({"stats":{"visits":"10","templates":3,"published":2.9,"sold":"1.5",
            "earnings":1234.99,"ratingCount":4,"avgRating":"4.5","drafts":1},
            "recentReviews":[{"template":{"title":"Algebra"},"user":{"name":"Ravi"},"comment":"Good","rating":"5"},
                             {"template":null,"comment":7}],
            "byCategory":[{"category":"Maths","count":"3"}]})");
        QCOMPARE(d.stats.visits, 10);
        QCOMPARE(d.stats.published, 2);
        QCOMPARE(d.stats.sold, 0);
        QCOMPARE(d.stats.earnings, 1234);
        QCOMPARE(d.stats.avgRating, 4.5);
        QCOMPARE(d.recentReviews.size(), 2);
        QCOMPARE(d.recentReviews[0].templateTitle, QStringLiteral("Algebra"));
        QCOMPARE(d.recentReviews[0].userName, QStringLiteral("Ravi"));
        QCOMPARE(d.recentReviews[0].rating, 5);
        // A null template and a missing user are both accepted and leave the texts empty; the
        // review itself is kept.
        QCOMPARE(d.recentReviews[1].templateTitle, QString());
        QCOMPARE(d.recentReviews[1].userName, QString());
        QCOMPARE(d.recentReviews[1].comment, QStringLiteral("7"));
        QCOMPARE(d.byCategory[0].count, 3);

        // A null list reads as an empty one, and missing stats as zeros.
        const StoreDashboard empty = dashboard(R"({"recentReviews":null})");
        QCOMPARE(empty.stats.avgRating, 0.0);
        QVERIFY(empty.recentReviews.isEmpty());
        // Text that is not a number falls back to 0 and does not throw.
        QCOMPARE(dashboard(R"({"stats":{"avgRating":"high"}})").stats.avgRating, 0.0);
    }

    // clang-format off
    void dashboardWrongKinds_data()
    {
        // Each row puts the wrong kind where an object or a list belongs, at the top level or
        // inside a list entry. One bad entry fails the whole dashboard and is not skipped.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("stats list") << QByteArray(R"({"stats":[]})");
        QTest::newRow("reviews object") << QByteArray(R"({"recentReviews":{}})");
        QTest::newRow("review text") << QByteArray(R"({"recentReviews":["great"]})");
        QTest::newRow("review user text") << QByteArray(R"({"recentReviews":[{"user":"Ravi"}]})");
        QTest::newRow("review template list") << QByteArray(R"({"recentReviews":[{"template":[]}]})");
        QTest::newRow("category number") << QByteArray(R"({"byCategory":[3]})");
    }
    // clang-format on
    void dashboardWrongKinds()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(DecodeError, dashboard(body));
    }

    void instituteCalls()
    {
        // Locals are destroyed in reverse order, so the service goes before the client it refers
        // to, and the client before the fake.
        test::FakeService fake;
        fake.on("GET", "/profile").json(200, R"({"institutionName":"Oakvantry","institute":{"students":5}})");
        fake.on("PATCH", "/profile").json(200, R"({"institutionName":"Oakvantry","about":"New"})");
        fake.on("GET", "/store/dashboard").json(200, R"({"stats":{"visits":9}})");
        auto api = fake.client();
        ProfileService service(*api);

        const InstituteProfile p = test::await(service.get());
        QCOMPARE(p.name, QStringLiteral("Oakvantry"));
        QCOMPARE(p.institute.students, 5);

        json::object body;
        body["about"] = "New";
        body["board"] = "";
        body["showContact"] = true;
        const InstituteProfile updated = test::await(service.update(body));
        QCOMPARE(updated.about, QStringLiteral("New"));
        const auto patch = fake.last("PATCH", "/profile");
        // Checked before the dereference below, as no such request may have been recorded.
        QVERIFY(patch);
        // Compared byte for byte: the keys go out in the order they were added, and the empty
        // board is sent, not dropped.
        QCOMPARE(patch->body, QByteArray(R"({"about":"New","board":"","showContact":true})"));

        QCOMPARE(test::await(service.dashboard()).stats.visits, 9);
        QVERIFY(fake.last("GET", "/store/dashboard"));
    }

    void failures()
    {
        test::FakeService fake;
        auto api = fake.client();
        ProfileService service(*api);
        // Valid JSON with a success status, but a list where the profile object belongs, so the
        // failure comes from decoding and not from the transport.
        fake.on("GET", "/profile").json(200, "[1]");
        QVERIFY_THROWS_EXCEPTION(DecodeError, test::await(service.get()));
        fake.on("GET", "/store/dashboard").json(200, R"({"recentReviews":[1]})");
        QVERIFY_THROWS_EXCEPTION(DecodeError, test::await(service.dashboard()));
        fake.on("PATCH", "/profile").json(422, R"({"message":"Pincode is not valid."})");
        // Caught by hand and not with the macro used above, because the exception's message is
        // checked too. It must be the text from the reply's "message" field.
        try {
            (void)test::await(service.update(json::object{}));
            QFAIL("no refusal");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), QStringLiteral("Pincode is not valid."));
        }
    }
};

// Records and service need no widgets, so this runs without a GUI application.
QTEST_GUILESS_MAIN(TestProfileRecords)
#include "tst_profile_records.moc"
