// The academic calls as the service receives them, and how their replies fail.

#include "services/batch_service.h"
#include "support/fake_service.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace ilv;
using ilv::test::await;
using ilv::test::FakeService;

namespace {

using Items = QList<QPair<QString, QString>>;

// One row of the table: run makes the call, and the other fields say what the fake service must
// have received. The same rows serve request(), which checks what was sent, and
// replyMustBeObject(), which checks how a bad reply ends, so a new row is covered by both.
struct CallCase {
    const char *name;
    // Has to await the call inside the lambda, so that the request is finished when run returns
    // and a failure is thrown out of run, where replyMustBeObject() catches it.
    std::function<void(BatchService &)> run;
    QByteArray method;
    QByteArray path; // as received, still percent-encoded
    // Arguments travel in the query for the GET rows and in the body for the others; no row fills
    // both.
    Items query;
    QByteArray body; // exact JSON, keys in order; empty for none
};

// The JSON bodies below spell these two values out as literals, so changing Y or G means changing
// those bodies as well.
const QString Y = QStringLiteral("2024-25");
const QString G = QStringLiteral("Grade 1");

// The table is built on the first call and then kept, so the references that the tests take into
// it stay valid.
const QList<CallCase> &cases()
{
    // Empty arguments are not all treated alike. An empty grade leaves the "grade" key out of a
    // holiday body, while an empty section list, note or topic is still sent as [] or "". The odd
    // seat id a/b#c?d must arrive as a%2Fb%23c%3Fd: left raw, its slash would split the path
    // segment, and # or ? would end the path.
    static const QList<CallCase> c = {
        {"tree", [](BatchService &s) { await(s.tree()); }, "GET", "/batches", {}, {}},
        {"addYear",
         [](BatchService &s) { await(s.addYear("2027-28")); },
         "POST",
         "/batches/years",
         {},
         R"({"name":"2027-28"})"},
        {"importGrades",
         [](BatchService &s) { await(s.importGrades(Y)); },
         "POST",
         "/batches/import",
         {},
         R"({"year":"2024-25"})"},
        {"addGrade",
         [](BatchService &s) { await(s.addGrade(Y, G)); },
         "POST",
         "/batches/grades",
         {},
         R"({"year":"2024-25","grade":"Grade 1"})"},
        {"activateYear",
         [](BatchService &s) { await(s.activateYear(Y)); },
         "POST",
         "/batches/active",
         {},
         R"({"year":"2024-25","active":true})"},
        {"removeGrade",
         [](BatchService &s) { await(s.removeGrade(Y, G)); },
         "DELETE",
         "/batches/grades",
         {},
         R"({"year":"2024-25","grade":"Grade 1"})"},
        {"grade",
         [](BatchService &s) { await(s.grade(Y, G)); },
         "GET",
         "/batches/grade",
         {{"year", Y}, {"grade", G}},
         {}},
        {"timetables",
         [](BatchService &s) { await(s.timetables(Y, G)); },
         "GET",
         "/batches/timetable",
         {{"year", Y}, {"grade", G}},
         {}},
        {"saveSections",
         [](BatchService &s) { await(s.saveSections(Y, G)); },
         "POST",
         "/batches/save-sections",
         {},
         R"({"year":"2024-25","grade":"Grade 1"})"},
        {"addSection",
         [](BatchService &s) { await(s.addSection(Y, G, "d")); },
         "POST",
         "/batches/sections",
         {},
         R"({"year":"2024-25","grade":"Grade 1","section":"d"})"},
        {"shuffle",
         [](BatchService &s) { await(s.shuffle(Y, G, "even")); },
         "POST",
         "/batches/shuffle",
         {},
         R"({"year":"2024-25","grade":"Grade 1","mode":"even"})"},
        {"importStudents one section",
         [](BatchService &s) { await(s.importStudents("2023-24", "Grade 2", {"B"}, Y, G, false)); },
         "POST",
         "/batches/import-students",
         {},
         R"({"fromYear":"2023-24","fromGrade":"Grade 2","sections":["B"],"toYear":"2024-25","toGrade":"Grade 1","shuffle":false})"},
        {"importStudents no section",
         [](BatchService &s) { await(s.importStudents("2023-24", "Grade 2", {}, Y, G, true)); },
         "POST",
         "/batches/import-students",
         {},
         R"({"fromYear":"2023-24","fromGrade":"Grade 2","sections":[],"toYear":"2024-25","toGrade":"Grade 1","shuffle":true})"},
        {"holidays of the year", [](BatchService &s) { await(s.holidays(Y)); }, "GET", "/holidays", {{"year", Y}}, {}},
        {"holidays of a grade",
         [](BatchService &s) { await(s.holidays(Y, G)); },
         "GET",
         "/holidays",
         {{"year", Y}, {"grade", G}},
         {}},
        {"addHoliday for the year",
         [](BatchService &s) { await(s.addHoliday(Y, "Diwali", "Festival", "2024-11-01", "2024-11-01", "")); },
         "POST",
         "/holidays",
         {},
         R"({"year":"2024-25","name":"Diwali","category":"Festival","from":"2024-11-01","to":"2024-11-01","allGrades":true})"},
        {"addHoliday for a grade",
         [](BatchService &s) { await(s.addHoliday(Y, "Trip", "Other", "2024-12-02", "2024-12-03", G)); },
         "POST",
         "/holidays",
         {},
         R"({"year":"2024-25","name":"Trip","category":"Other","from":"2024-12-02","to":"2024-12-03","allGrades":true,"grade":"Grade 1"})"},
        {"removeHoliday for the year",
         [](BatchService &s) { await(s.removeHoliday(Y, "h1", "")); },
         "DELETE",
         "/holidays",
         {},
         R"({"year":"2024-25","id":"h1"})"},
        {"removeHoliday for a grade",
         [](BatchService &s) { await(s.removeHoliday(Y, "h1", G)); },
         "DELETE",
         "/holidays",
         {},
         R"({"year":"2024-25","id":"h1","grade":"Grade 1"})"},
        {"exams",
         [](BatchService &s) { await(s.exams(Y, G)); },
         "GET",
         "/exams/grade",
         {{"year", Y}, {"grade", G}},
         {}},
        {"generate", [](BatchService &s) { await(s.generate(Y)); }, "GET", "/batches/generate", {{"year", Y}}, {}},
        {"commit",
         [](BatchService &s) { await(s.commit(Y)); },
         "POST",
         "/batches/generate/commit",
         {},
         R"({"year":"2024-25"})"},
        {"seats", [](BatchService &s) { await(s.seats(Y)); }, "GET", "/seats", {{"year", Y}}, {}},
        {"handover",
         [](BatchService &s) { await(s.handover("seat-7", "st2", "2024-09-01", "Resigned")); },
         "POST",
         "/seats/seat-7/handover",
         {},
         R"({"staff":"st2","from":"2024-09-01","note":"Resigned"})"},
        {"handover of an odd seat id",
         [](BatchService &s) { await(s.handover("a/b#c?d", "st2", "2024-09-01", "")); },
         "POST",
         "/seats/a%2Fb%23c%3Fd/handover",
         {},
         R"({"staff":"st2","from":"2024-09-01","note":""})"},
        {"diary",
         [](BatchService &s) { await(s.diary(Y, G, "A", "2024-07-01")); },
         "GET",
         "/batches/diary",
         {{"year", Y}, {"grade", G}, {"section", "A"}, {"date", "2024-07-01"}},
         {}},
        {"setPeriodTopic cleared",
         [](BatchService &s) { await(s.setPeriodTopic(Y, G, "A", "2024-07-01", 3, "")); },
         "PATCH",
         "/batches/diary",
         {},
         R"({"year":"2024-25","grade":"Grade 1","section":"A","date":"2024-07-01","period":3,"topic":""})"},
        {"scope",
         [](BatchService &s) { await(s.scope(Y, G)); },
         "GET",
         "/batches/scope",
         {{"year", Y}, {"grade", G}},
         {}},
        {"setChapterIncluded",
         [](BatchService &s) { await(s.setChapterIncluded(Y, G, "subject", "Maths", "CBSE", "Algebra", false)); },
         "PATCH",
         "/batches/scope",
         {},
         R"({"year":"2024-25","grade":"Grade 1","kind":"subject","subject":"Maths","regulation":"CBSE","name":"Algebra","included":false})"},
    };
    return c;
}

// Turns /seats/a%2Fb%23c%3Fd/handover into /seats/a/b#c?d/handover. A path without percent escapes
// comes back unchanged.
QByteArray routePath(const QByteArray &path) { return QByteArray::fromPercentEncoding(path); }

} // namespace

// QObject has to stay the first base, as moc requires. fake_ and service_ are not declared here;
// they come from the fixture, which is a private base.
class TestBatchService : public QObject, ilv::test::ServiceFixture<BatchService> {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, which is what
    // lets a row expect its request to be the sole one.
    void init() { startService(); }
    // Runs after each function or row, also when it failed.
    void cleanup() { stopService(); }

    void request_data();
    void request();
    // clang-format off
    void replyMustBeObject_data() { request_data(); }
    // clang-format on
    void replyMustBeObject();

    void examsList();
    void refusalIsApiException();
    void badElementFailsWholeReply();

private:
};

// Qt Test finds this by the _data suffix. replyMustBeObject_data() forwards here, so both tests
// walk the whole table.
void TestBatchService::request_data()
{
    // Only the row number travels as test data, which avoids making CallCase a type that Qt's
    // meta-type system must handle. The column name and type have to match the QFETCH in both
    // tests.
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name) << i;
}

// Sends each call once and compares method, path, query and body with its row.
void TestBatchService::request()
{
    QFETCH(int, index);
    const CallCase &c = cases()[index];
    // The reply is registered under the encoded path and the decoded one, so the call is answered
    // whichever form the fake matches on. For a path without escapes both lines name the same
    // route.
    fake_->on(c.method, c.path).json(200, "{}");
    fake_->on(c.method, routePath(c.path)).json(200, "{}");
    // The reply is an empty object, so each call must also decode one without throwing; a throw
    // here fails the row before the request is checked.
    c.run(*service_);

    // Compares with the encoded path, so escaping is still checked although the decoded route was
    // registered too.
    ilv::test::verifySoleRequest(*fake_, c.method, c.path, c.query, c.body);
}

// A list is valid JSON with a success status, so only the decoding step can object to it. The call
// must end in DecodeError, not in a result and not in ApiException, which stands for a refusal by
// the service.
void TestBatchService::replyMustBeObject()
{
    QFETCH(int, index);
    const CallCase &c = cases()[index];
    fake_->on(c.method, c.path).json(200, "[]");
    fake_->on(c.method, routePath(c.path)).json(200, "[]");
    try {
        c.run(*service_);
        QFAIL("a list reply was accepted");
    } catch (const DecodeError &) {
    } catch (const ApiException &) {
        QFAIL("a list reply read as a refusal");
    }
}

// Separates an absent list from a broken one: without the "exams" key the result is empty, but a
// key of the wrong type, or one wrong element, throws. The route is registered again before each
// call to set the next reply.
void TestBatchService::examsList()
{
    fake_->on("GET", "/exams/grade").json(200, R"({"total":2})");
    QVERIFY(await(service_->exams(Y, G)).isEmpty());

    fake_->on("GET", "/exams/grade").json(200, R"({"exams":[{"name":"Unit 1"},{"name":"Mid-term"}]})");
    const auto exams = await(service_->exams(Y, G));
    QCOMPARE(exams.size(), 2);
    QCOMPARE(exams[1].name, QStringLiteral("Mid-term"));

    fake_->on("GET", "/exams/grade").json(200, R"({"exams":{"name":"Unit 1"}})");
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->exams(Y, G)));
    // The valid first exam must not be returned alone; the string after it fails the whole list.
    fake_->on("GET", "/exams/grade").json(200, R"({"exams":[{"name":"Unit 1"},"Mid-term"]})");
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->exams(Y, G)));
}

// An error status must surface as ApiException carrying the service's own message and the status
// code, so callers can show the one and branch on the other.
void TestBatchService::refusalIsApiException()
{
    fake_->on("POST", "/batches/years").json(409, R"({"message":"That year already exists."})");
    try {
        await(service_->addYear(Y));
        QFAIL("a refusal was accepted");
    } catch (const ApiException &e) {
        QCOMPARE(e.message(), QStringLiteral("That year already exists."));
        QCOMPARE(e.statusCode(), 409);
    }
}

// Three shapes of damage inside a reply that is an object: a number among the years, a string for
// "session", and a list for "backup". Each must throw rather than give a partly filled result.
void TestBatchService::badElementFailsWholeReply()
{
    fake_->on("GET", "/batches").json(200, R"({"years":[{"year":"2024-25"},7]})");
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->tree()));
    fake_->on("GET", "/seats").json(200, R"({"seats":[],"session":"2024"})");
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->seats(Y)));
    fake_->on("POST", "/batches/generate/commit").json(200, R"({"timetables":3,"backup":[1]})");
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->commit(Y)));
}

// Runs the tests under a QCoreApplication, without a GUI. The .moc include that follows is needed
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBatchService)
#include "tst_batch_service.moc"
