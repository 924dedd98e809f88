// Trainer records, store settings, ProfileService's trainer calls and
// InstitutesService.

#include "models/my_institute.h"
#include "core/json.h"
#include "models/trainer_profile.h"
#include "services/institutes_service.h"
#include "services/profile_service.h"
#include "support/fake_service.h"

#include <QTest>

using namespace ilv;

namespace {
// The outermost value has to be an object, because as_object() is called on whatever was parsed. A
// body with a list at the top can therefore only be tried through a service, as the "reply list"
// row of mine() does.
json::object obj(const QByteArray &text) { return json::parse(text.toStdString()).as_object(); }
// Decoding happens inside this call, so an exception from fromJson() reaches the caller directly.
// wrongKinds() depends on that when it wraps the call in its throw check.
TrainerProfile trainer(const QByteArray &text) { return TrainerProfile::fromJson(obj(text)); }
} // namespace

// Two kinds of test live here: record tests pass JSON text straight to fromJson(), while service
// tests script replies on a FakeService and await the call. Each slot ending in _data fills the
// rows for the slot it is named after, and the QFETCH names and types there must match the
// columns.
class TestTrainerRecords : public QObject {
    Q_OBJECT
private slots:
    // clang-format off
    void institute_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("current");
        QTest::addColumn<QString>("period");
        // The years arrive in different kinds, a number and a text, and both end up as text in the
        // period, joined by a spaced en dash.
        QTest::newRow("both") << QByteArray(R"({"current":true,"from":2019,"to":"2023"})") << true
                              << QStringLiteral("2019 \u2013 2023");
        // The text "true" is not a JSON true, so current stays false. With one end missing, the
        // period is the other year alone, without a dash.
        QTest::newRow("to only") << QByteArray(R"({"current":"true","to":"2023"})") << false << "2023";
        // The number 1 does not count as true either, and a null "to" is treated like an absent
        // one.
        QTest::newRow("from only") << QByteArray(R"({"current":1,"from":"2019","to":null})") << false << "2019";
        QTest::newRow("neither") << QByteArray("{}") << false << "";
    }
    // clang-format on
    void institute()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, current);
        QFETCH(QString, period);
        const MyInstitute m = MyInstitute::fromJson(obj(body));
        QCOMPARE(m.current, current);
        QCOMPARE(m.period(), period);
    }

    // clang-format off
    void experience_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("years");
        // A fractional number is cut, not rounded: 7.9 gives 7.
        QTest::newRow("fraction") << QByteArray("7.9") << qint64(7);
        QTest::newRow("numeric text") << QByteArray("\"12\"") << qint64(12);
        // Text counts only when it is a whole number. "7.5" gives 0, not the 7 that the bare
        // number would give.
        QTest::newRow("fraction text") << QByteArray("\"7.5\"") << qint64(0);
        QTest::newRow("word") << QByteArray("\"seven\"") << qint64(0);
    }
    // clang-format on
    void experience()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, years);
        // The value is pasted into the JSON as it stands, so the quotes in the row decide its
        // kind: 7.9 is sent as a number and "12" as text.
        QCOMPARE(trainer("{\"experienceYears\":" + value + "}").experienceYears, years);
    }

    // clang-format off
    void derived_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("hiddenButSet");
        // One year takes the singular "yr"; the next row, with 4, takes "yrs".
        QTest::newRow("one year") << QByteArray(R"({"experienceYears":1})") << "1 yr" << "" << false;
        // The subtitle joins headline, years and place with a middle dot, and the place itself
        // joins city and state with a comma.
        QTest::newRow("full") << QByteArray(R"({"headline":"Maths coach","experienceYears":4,"city":"Pune","state":"MH"})")
                              << QStringLiteral("Maths coach \u00b7 4 yrs \u00b7 Pune, MH") << "Pune, MH" << false;
        // "Trainer" is the fallback when no headline, years or place is left to show.
        QTest::newRow("nothing") << QByteArray("{}") << "Trainer" << "" << false;
        // Negative years are left out of the subtitle, and a state without a city stands alone
        // with no comma. The phone is set while showContact is absent, so the contact counts as
        // hidden but set.
        QTest::newRow("negative years") << QByteArray(R"({"experienceYears":-2,"state":"MH","phone":"9"})") << "MH"
                                        << "MH" << true;
        QTest::newRow("shown contact") << QByteArray(R"({"showContact":true,"website":"w"})") << "Trainer" << "" << false;
        // Only a real JSON true shows the contact. The text "true" leaves it hidden, so the
        // website makes the last column true, unlike the row above.
        QTest::newRow("contact text flag") << QByteArray(R"({"showContact":"true","website":"w"})") << "Trainer" << ""
                                           << true;
    }
    // clang-format on
    void derived()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, subtitle);
        QFETCH(QString, place);
        QFETCH(bool, hiddenButSet);
        const TrainerProfile t = trainer(body);
        QCOMPARE(t.subtitle(), subtitle);
        QCOMPARE(t.place(), place);
        QCOMPARE(t.contactHiddenButSet(), hiddenButSet);
    }

    void textLists()
    {
        // One body mixes usable items with empty, null and oddly typed ones, to fix which are
        // dropped, which are turned into text and which leave a default.
        const TrainerProfile t = trainer(R"({"subjects":["Maths","",null,3,true],"languages":null,
            "targetExams":["JEE","JEE"],
            "workExperience":[{"institutionName":"Oak","fromYear":2019,"isCurrent":true,"hidden":"true",
                "subjects":[{"subject":"Physics"},"Chemistry",{"id":1},{"subject":""},{"subject":7}]},
                {"subjects":null}],
            "achievements":[{"title":"Gold","year":2020,"hidden":true},{"category":"Olympiad","level":"State"}]})");
        // Only the empty text is dropped. A null item becomes the word "null", and 3 and true
        // become their text, so five items give four.
        QCOMPARE(t.subjects, QStringList({"Maths", "null", "3", "true"}));
        // A null list reads like an absent one, such as interests below. A text or an object in
        // its place throws instead, as wrongKinds() checks.
        QVERIFY(t.languages.isEmpty());
        QVERIFY(t.interests.isEmpty());
        // Duplicates are kept, in the order they came.
        QCOMPARE(t.targetExams, QStringList({"JEE", "JEE"}));
        QCOMPARE(t.workExperience.size(), 2);
        const WorkEntry &w = t.workExperience[0];
        QCOMPARE(w.fromYear, QStringLiteral("2019"));
        QVERIFY(w.isCurrent);
        // hidden was sent as the text "true" and stays false; the first achievement below has a
        // real true and is hidden.
        QVERIFY(!w.hidden);
        // A subject may be plain or an object with a "subject" key. {"id":1} lacks the key and
        // gives "null", the empty subject is dropped, and 7 becomes "7".
        QCOMPARE(w.subjects, QStringList({"Physics", "Chemistry", "null", "7"}));
        QVERIFY(t.workExperience[1].subjects.isEmpty());
        QCOMPARE(t.achievements[0].meta(), QStringLiteral("2020"));
        QVERIFY(t.achievements[0].hidden);
        // The meta line joins the parts that are present with a middle dot. The first achievement
        // has only a year, so its line is "2020" with no separator.
        QCOMPARE(t.achievements[1].meta(), QStringLiteral("Olympiad \u00b7 State"));
    }

    // clang-format off
    void wrongKinds_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("subjects text") << QByteArray(R"({"subjects":"Maths"})");
        QTest::newRow("interests object") << QByteArray(R"({"interests":{}})");
        QTest::newRow("work object") << QByteArray(R"({"workExperience":{}})");
        // One item of the wrong kind fails the whole record; it is not skipped.
        QTest::newRow("work item text") << QByteArray(R"({"workExperience":["Oak"]})");
        QTest::newRow("work subjects text") << QByteArray(R"({"workExperience":[{"subjects":"Maths"}]})");
        // A null item is text in a list of words but an error here, since an achievement has to be
        // an object.
        QTest::newRow("achievement item") << QByteArray(R"({"achievements":[null]})");
    }
    // clang-format on
    void wrongKinds()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(DecodeError, trainer(body));
    }

    void storeSettings()
    {
        const StoreSettings s = StoreSettings::fromJson(obj(R"({"storeName":"Ria S","storeSlug":"ria","upiId":"ria@upi",
            "categories":["JEE","",null]})"));
        QCOMPARE(s.storeName, QStringLiteral("Ria S"));
        // Categories follow the same rule as subjects: the empty text goes and null becomes
        // "null".
        QCOMPARE(s.categories, QStringList({"JEE", "null"}));
        QVERIFY_THROWS_EXCEPTION(DecodeError, StoreSettings::fromJson(obj(R"({"categories":"JEE"})")));
    }

    void trainerCalls()
    {
        // The fake, the client and the service are declared in this order so that they are
        // destroyed in reverse, the service first and the fake last.
        test::FakeService fake;
        fake.on("GET", "/profile").json(200, R"({"name":"Ria","storeName":"x","email":"e","experienceYears":"3"})");
        fake.on("GET", "/store/settings").json(200, R"({"storeName":"Ria store","categories":["JEE"]})");
        fake.on("PATCH", "/store/settings")
            .json(200, R"({"storeName":"New","upiId":"ria@upi","categories":["A","B"]})");
        auto api = fake.client();
        ProfileService service(*api);

        const TrainerProfile t = test::await(service.trainerProfile());
        QCOMPARE(t.name, QStringLiteral("Ria"));
        // The reply carries the years as the text "3", which decodes to the number.
        QCOMPARE(t.experienceYears, 3);
        QCOMPARE(test::await(service.storeSettings()).categories, QStringList({"JEE"}));

        // The categories come first in the call but last in the body that is sent.
        const StoreSettings s = test::await(service.updateStoreSettings({"A", "B"}, "New", "ria@upi"));
        QCOMPARE(s.storeName, QStringLiteral("New"));
        const auto patch = fake.last("PATCH", "/store/settings");
        // last() may hold no request, so it is checked before the body is read through it.
        QVERIFY(patch);
        // The body is compared byte for byte, so key order and the lack of spaces are part of the
        // check.
        QCOMPARE(patch->body, QByteArray(R"({"storeName":"New","upiId":"ria@upi","categories":["A","B"]})"));

        // Empty values still send all three keys.
        (void)test::await(service.updateStoreSettings({}, "", ""));
        QCOMPARE(fake.last("PATCH", "/store/settings")->body,
                 QByteArray(R"({"storeName":"","upiId":"","categories":[]})"));
    }

    void trainerCallFailures()
    {
        test::FakeService fake;
        fake.on("GET", "/store/settings").json(200, R"({"categories":"JEE"})");
        fake.on("GET", "/profile").json(200, R"({"workExperience":[1]})");
        fake.on("PATCH", "/store/settings").json(400, R"({"message":"Store name is taken."})");
        auto api = fake.client();
        ProfileService service(*api);
        // A 200 reply with an unreadable body ends in DecodeError, while the refused PATCH below
        // ends in ApiException; callers can tell the two apart by type.
        QVERIFY_THROWS_EXCEPTION(DecodeError, test::await(service.storeSettings()));
        QVERIFY_THROWS_EXCEPTION(DecodeError, test::await(service.trainerProfile()));
        QVERIFY_THROWS_EXCEPTION(ApiException, test::await(service.updateStoreSettings({}, "x", "y")));
    }

    // clang-format off
    void mine_data()
    {
        QTest::addColumn<QByteArray>("body");
        // A count of -1 marks a reply that must throw; 0 is a valid, empty list.
        QTest::addColumn<int>("count");
        QTest::newRow("two") << QByteArray(R"({"institutes":[{"name":"Oak","current":true},{"name":"Elm"}]})") << 2;
        QTest::newRow("absent") << QByteArray("{}") << 0;
        // A null list and a missing key both mean no institutes, but an object in the list's place
        // is an error.
        QTest::newRow("null") << QByteArray(R"({"institutes":null})") << 0;
        QTest::newRow("reply list") << QByteArray(R"([{"name":"Oak"}])") << -1;
        QTest::newRow("institutes object") << QByteArray(R"({"institutes":{}})") << -1;
        QTest::newRow("item text") << QByteArray(R"({"institutes":["Oak"]})") << -1;
    }
    // clang-format on
    void mine()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        test::FakeService fake;
        fake.on("GET", "/my-institutes").json(200, body);
        auto api = fake.client();
        InstitutesService service(*api);
        // Nothing is returned to inspect when the call throws, so these rows end here.
        if (count < 0) {
            QVERIFY_THROWS_EXCEPTION(DecodeError, test::await(service.mine()));
            return;
        }
        const QList<MyInstitute> list = test::await(service.mine());
        QCOMPARE(list.size(), count);
        if (count == 2) {
            QCOMPARE(list[0].name, QStringLiteral("Oak"));
            QVERIFY(list[0].current);
            QCOMPARE(list[1].name, QStringLiteral("Elm"));
        }
        // The list is asked for without any query.
        QCOMPARE(fake.last("GET", "/my-institutes")->query, QByteArray());
    }
};

// The guiless main creates a QCoreApplication, enough for the awaited calls but not for widgets.
// The .moc include has to follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTrainerRecords)
#include "tst_trainer_records.moc"
