// The syllabus calls as the service receives them.

#include "services/syllabus_service.h"
#include "support/fake_service.h"

#include <QTest>

using namespace ilv;
using ilv::test::await;
using ilv::test::FakeService;

using Items = QList<QPair<QString, QString>>;

// Checks the requests that SyllabusService sends and what it makes of the replies, using a fake
// server inside the test. Each slot sets the fake's answers first, takes a client from it and
// builds the service on that client, so nothing carries over between slots. await() runs a call to
// its end and hands back its result or throws its failure. After that the fake's record of the
// last request shows the scope and the body that were really sent.
class TestSyllabusService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadAsksForTheScope()
    {
        FakeService fake;
        fake.on("GET", "/syllabus").json(200, R"({"grades":[{"id":"g1","name":"Karate"}]})");
        auto api = fake.client();
        SyllabusService service(*api);
        const SyllabusTree grades = await(service.load(SyllabusScope::extra));
        QCOMPARE(fake.last("GET", "/syllabus")->queryItems(), (Items{{"scope", "extra"}}));
        QCOMPARE(grades.size(), std::size_t(1));
        QCOMPARE(grades.front().name, QStringLiteral("Karate"));
    }

    // clang-format off
    void loadReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("fails");
        // Missing or null grades mean an empty syllabus, not a failure. The reply itself must be
        // an object, and grades, when given, must be a list.
        QTest::newRow("grades missing") << QByteArray("{}") << false;
        QTest::newRow("grades null") << QByteArray(R"({"grades":null})") << false;
        QTest::newRow("reply is a list") << QByteArray("[]") << true;
        QTest::newRow("grades is an object") << QByteArray(R"({"grades":{}})") << true;
    }
    // clang-format on
    void loadReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, fails);
        FakeService fake;
        fake.on("GET", "/syllabus").json(200, reply);
        auto api = fake.client();
        SyllabusService service(*api);
        // Both ways out check the flag: a reply that should fail but loads stops at
        // QVERIFY(!fails), and one that should load but throws stops in the handler.
        try {
            const SyllabusTree grades = await(service.load(SyllabusScope::curriculum));
            QVERIFY(!fails);
            QVERIFY(grades.empty());
        } catch (const DecodeError &) {
            QVERIFY(fails);
        }
    }

    void saveSendsTheWholeTree()
    {
        FakeService fake;
        fake.on("PUT", "/syllabus").json(200, "{}");
        auto api = fake.client();
        SyllabusService service(*api);

        // An empty tree still sends its grades key with an empty list, so the stored syllabus can
        // be emptied.
        await(service.save(SyllabusScope::curriculum, {}));
        auto put = fake.last("PUT", "/syllabus");
        QCOMPARE(put->queryItems(), (Items{{"scope", "curriculum"}}));
        QCOMPARE(put->body, QByteArray(R"({"grades":[]})"));

        Grade g;
        g.id = "g1";
        g.name = "Grade 1";
        // The open flag is set here and is missing from the expected body, since it is not part of
        // what is stored. The subject's empty regulations, by contrast, are written out as a list.
        g.open = true;
        Subject s;
        s.id = "s1";
        s.name = "Maths";
        g.subjects.push_back(s);
        SyllabusTree grades{g};
        await(service.save(SyllabusScope::extra, grades));
        put = fake.last("PUT", "/syllabus");
        QCOMPARE(put->queryItems(), (Items{{"scope", "extra"}}));
        QCOMPARE(put->body, QByteArray(R"({"grades":[{"id":"g1","name":"Grade 1","subjects":)"
                                       R"([{"id":"s1","name":"Maths","regulations":[]}]}]})"));
    }

    // An edit of the extra-curricular tree goes back under its own scope,
    // with the edit in it, and never under the curriculum.
    void extraEditIsStoredUnderItsScope()
    {
        FakeService fake;
        fake.on("GET", "/syllabus")
            .json(200, R"({"grades":[{"id":"g1","name":"Grade 1","subjects":)"
                       R"([{"id":"s1","name":"Karate","regulations":[{"id":"r1",)"
                       R"("name":"Belts","chapters":[]}]}]}]})");
        fake.on("PUT", "/syllabus").json(200, R"({"ok":true,"scope":"extra"})");
        auto api = fake.client();
        SyllabusService service(*api);

        SyllabusTree tree = await(service.load(SyllabusScope::extra));
        Chapter belt;
        belt.id = "c1";
        belt.name = "Green belt";
        // The chapter goes into the tree that was loaded, so the save carries the edit together
        // with the records around it.
        tree.front().subjects.front().regulations.front().chapters.push_back(belt);
        await(service.save(SyllabusScope::extra, tree));

        // With exactly one PUT, the scope checked below belongs to the only save, which rules out
        // a second one under the curriculum.
        QCOMPARE(fake.count("PUT", "/syllabus"), 1);
        const auto put = fake.last("PUT", "/syllabus");
        QCOMPARE(put->queryItems(), (Items{{"scope", "extra"}}));
        QVERIFY(put->body.contains(R"({"id":"c1","name":"Green belt","topics":[]})"));
    }

    void failuresPassUnchanged()
    {
        FakeService fake;
        fake.on("GET", "/syllabus").json(403, R"({"message":"Not yours"})");
        fake.on("PUT", "/syllabus").json(503, "{}");
        auto api = fake.client();
        SyllabusService service(*api);
        try {
            await(service.load(SyllabusScope::curriculum));
            // Reached only when load() returns normally, since the exception would have skipped
            // it.
            QFAIL("load should fail");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), QStringLiteral("Not yours"));
            QCOMPARE(e.statusCode(), 403);
        }
        // The two failures arrive as different types: the 403 as an ApiException with the server's
        // message and status, the 503 as a TransportError.
        QVERIFY_THROWS_EXCEPTION(TransportError, await(service.save(SyllabusScope::curriculum, {})));
    }
};

QTEST_GUILESS_MAIN(TestSyllabusService)
#include "tst_syllabus_service.moc"
