// The exam-plan calls as the service receives them.

#include "services/exam_service.h"
#include "support/fake_service.h"

#include <QTest>

#include <functional>

using namespace ilv;
using ilv::test::await;
using ilv::test::FakeService;

namespace {

// Runs each listed ExamService call against a scripted service and checks both the request that
// went out and the plan decoded from the reply. The table pairs a call with the method, path and
// body it must send; calls_data() turns it into one row per index, and calls() scripts the route,
// awaits the call and reads back the request. failures() puts four replies on one fake service and
// checks how each reaches the caller.
struct CallCase {
    const char *name;
    // Takes the service as an argument, so the table is built once while calls() hands in a fresh
    // service for each row.
    std::function<QCoro::Task<QList<ExamYear>>(ExamService &)> call;
    QByteArray method;
    QByteArray path;
    QByteArray body; // exact JSON, keys in order; empty for none
};

const QList<CallCase> &cases()
{
    // Built on first use and then shared, so an index stored by calls_data() means the same case
    // in calls(). The exam id "e/1" holds a slash to show that ids travel in the body and leave
    // the path alone.
    static const QList<CallCase> c = {
        {"load", [](ExamService &s) { return s.load(); }, "GET", "/exams/plan", {}},
        {"addExam", [](ExamService &s) { return s.addExam("2024-25", "7", "Unit Test 1"); }, "POST", "/exams/exams",
         R"({"year":"2024-25","grade":"7","name":"Unit Test 1"})"},
        {"removeExam", [](ExamService &s) { return s.removeExam("2024-25", "7", "e/1"); }, "DELETE", "/exams/exams",
         R"({"year":"2024-25","grade":"7","examId":"e/1"})"},
        {"setDate", [](ExamService &s) { return s.setDate("2024-25", "7", "e1", "2026-09-07"); }, "PATCH",
         "/exams/exams", R"({"year":"2024-25","grade":"7","examId":"e1","date":"2026-09-07"})"},
        {"addChapter", [](ExamService &s) { return s.addChapter("2024-25", "7", "e1", "Maths", "Paper I", "Numbers"); },
         "POST", "/exams/chapters",
         R"({"year":"2024-25","grade":"7","examId":"e1","subject":"Maths","regulation":"Paper I","chapter":"Numbers"})"},
        {"removeChapter",
         [](ExamService &s) { return s.removeChapter("2024-25", "7", "e1", "Maths", "Paper I", "Numbers"); }, "DELETE",
         "/exams/chapters",
         R"({"year":"2024-25","grade":"7","examId":"e1","subject":"Maths","regulation":"Paper I","chapter":"Numbers"})"},
    };
    return c;
}

const QByteArray onePlan = R"({"years":[{"year":"2024-25","grades":[{"name":"7","exams":[{"id":"e1"}]}]}]})";

} // namespace

class TestExamService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void calls_data()
    {
        QTest::addColumn<int>("index");
        // The row carries only the index, which keeps the function object out of the test data.
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << i;
    }
    // clang-format on
    void calls()
    {
        QFETCH(int, index);
        const CallCase &c = cases()[index];
        FakeService fake;
        // The route is scripted before the call, since the request is sent while await() runs.
        fake.on(c.method, c.path).json(200, onePlan);
        // The service is built on *api, so api is declared first and is destroyed after it.
        auto api = fake.client();
        ExamService service(*api);
        const QList<ExamYear> years = await(c.call(service));
        const auto sent = fake.last(c.method, c.path);
        // Checked before it is dereferenced below; it is empty when the call used another method
        // or path.
        QVERIFY(sent);
        QCOMPARE(sent->query, QByteArray());
        // Compares raw bytes, so a changed key order fails as well as a changed value.
        QCOMPARE(sent->body, c.body);
        QCOMPARE(years.size(), 1);
        QCOMPARE(years.first().grades.first().exams.first().id, QStringLiteral("e1"));
    }

    void failures()
    {
        FakeService fake;
        fake.on("GET", "/exams/plan").json(200, "[]");
        fake.on("POST", "/exams/exams").json(409, R"({"message":"Exists"})");
        fake.on("PATCH", "/exams/exams").json(200, R"({"years":{}})");
        fake.on("DELETE", "/exams/exams").json(502, "{}");
        auto api = fake.client();
        ExamService service(*api);
        QVERIFY(await(service.load()).isEmpty()); // a list body is an empty plan
        // Written out instead of using the throw macro because the message of the exception is
        // checked too. QFAIL is reached only when nothing was thrown.
        try {
            await(service.addExam("y", "g", "n"));
            QFAIL("refusal expected");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), QStringLiteral("Exists"));
        }
        // The status is 200, but "years" is an object, so the failure comes from decoding the
        // reply.
        QVERIFY_THROWS_EXCEPTION(DecodeError, await(service.setDate("y", "g", "e", "2025-01-01")));
        // A 502 arrives as TransportError, whereas the 409 above arrives as ApiException with the
        // service's own message.
        QVERIFY_THROWS_EXCEPTION(TransportError, await(service.removeExam("y", "g", "e")));
    }
};

QTEST_GUILESS_MAIN(TestExamService)
#include "tst_exam_service.moc"
