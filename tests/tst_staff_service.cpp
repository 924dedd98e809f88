// The staff calls as the service receives them, and how their replies fail.

#include "services/staff_service.h"
#include "core/json.h"
#include "support/fake_service.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace ilv;
using ilv::test::await;
using ilv::test::FakeService;

namespace {

using Items = QList<QPair<QString, QString>>;

// Runs StaffService against a fake HTTP server and checks both directions of the traffic. One
// table of calls, each with the method, path, query and body it must produce, drives two
// data-driven tests: one compares the request received, the other feeds each call a reply of the
// wrong shape. The remaining tests cover single calls, where a missing key, a null, a wrong type
// or a refusal each has its own outcome. A reply is registered on the fake before the call that
// consumes it, and the base fixture supplies the fake and the service.
json::object obj(const char *text) { return dec::parse(QByteArray(text)).as_object(); }

// One row of the table: run makes the call and waits for it, and the other members say what must
// reach the server. An empty list argument still needs a body, as setDepartments shows with
// {"departments":[]}, so an empty body here means that none is sent.
struct CallCase {
    const char *name;
    std::function<void(StaffService &)> run;
    QByteArray method;
    QByteArray path; // as received, still percent-encoded
    // Names and values in decoded form, unlike path: "Maths & Science" is written with its plain
    // ampersand.
    Items query;
    QByteArray body; // exact JSON, keys in order; empty for none
};

// An identifier that must travel as one path segment.
const QString Odd = QStringLiteral("a/b#c d?");
// Written out by hand so that it does not depend on the encoder under test. The slash becomes %2F,
// the hash %23, the space %20 and the question mark %3F; left raw, they would split the segment or
// start a fragment or a query.
const QByteArray OddPath = "a%2Fb%23c%20d%3F";

const QList<CallCase> &cases()
{
    // Built on first use and kept for the whole run, so the references the tests take into it, and
    // the index in each data row, stay valid.
    static const QList<CallCase> c = {
        {"list whole roll", [](StaffService &s) { await(s.list({})); }, "GET", "/staff", {}, {}},
        {"list blank search", [](StaffService &s) { await(s.list({}, {.q = "   "})); }, "GET", "/staff", {}, {}},
        {"list trimmed search",
         [](StaffService &s) { await(s.list({}, {.q = "  Asha Rao "})); },
         "GET",
         "/staff",
         {{"q", "Asha Rao"}},
         {}},
        {"list teachers",
         [](StaffService &s) { await(s.list("active", {.employeeType = "teaching"})); },
         "GET",
         "/staff",
         {{"employeeType", "teaching"}, {"status", "active"}},
         {}},
        {"list every filter",
         [](StaffService &s) {
             // Every filter is set at once, with spaces and an ampersand among the values. An
             // ampersand sent unencoded would end the subject early and begin another query item.
             await(s.list("inactive", {.q = "x",
                                       .role = "Head of Department",
                                       .employeeType = "non-teaching",
                                       .subject = "Maths & Science"}));
         },
         "GET",
         "/staff",
         {{"q", "x"},
          {"role", "Head of Department"},
          {"employeeType", "non-teaching"},
          {"status", "inactive"},
          {"subject", "Maths & Science"}},
         {}},
        {"lookup trimmed",
         [](StaffService &s) { await(s.lookup("  ILV-100200 ")); },
         "GET",
         "/staff/lookup",
         {{"ilvaranId", "ILV-100200"}},
         {}},
        {"create",
         [](StaffService &s) { await(s.create(obj(R"({"fullName":"Asha","experienceYears":5})"))); },
         "POST",
         "/staff",
         {},
         R"({"fullName":"Asha","experienceYears":5})"},
        {"update",
         [](StaffService &s) { await(s.update(Odd, obj(R"({"fullName":"Asha"})"))); },
         "PATCH",
         "/staff/" + OddPath,
         {},
         R"({"fullName":"Asha"})"},
        {"setGrades",
         [](StaffService &s) {
             // Grades go out as JSON strings, not numbers, in the order given.
             await(s.setGrades(Odd, {"9", "10"}));
         },
         "PATCH",
         "/staff/" + OddPath + "/grades",
         {},
         R"({"grades":["9","10"]})"},
        {"setDepartments",
         [](StaffService &s) { await(s.setDepartments("s1", {})); },
         "PATCH",
         "/staff/s1/departments",
         {},
         R"({"departments":[]})"},
        {"setEmployeeType",
         [](StaffService &s) { await(s.setEmployeeType("s1", "non-teaching")); },
         "PATCH",
         "/staff/s1/employee-type",
         {},
         R"({"employeeType":"non-teaching"})"},
        {"assignRole",
         [](StaffService &s) { await(s.assignRole("s1", "Librarian")); },
         "PATCH",
         "/staff/s1/role",
         {},
         R"({"role":"Librarian"})"},
        {"remove", [](StaffService &s) { await(s.remove(Odd)); }, "DELETE", "/staff/" + OddPath, {}, {}},
        {"addAchievement",
         [](StaffService &s) { await(s.addAchievement("s1", obj(R"({"title":"Gold","year":"2021"})"))); },
         "POST",
         "/staff/s1/achievements",
         {},
         R"({"title":"Gold","year":"2021"})"},
        {"removeAchievement",
         [](StaffService &s) { await(s.removeAchievement(Odd, "e/1#")); },
         "DELETE",
         "/staff/" + OddPath + "/achievements/e%2F1%23",
         {},
         {}},
        {"addActivity",
         [](StaffService &s) { await(s.addActivity("s1", obj(R"({"activity":"Chess"})"))); },
         "POST",
         "/staff/s1/activities",
         {},
         R"({"activity":"Chess"})"},
        {"removeActivity",
         [](StaffService &s) { await(s.removeActivity("s1", "e2")); },
         "DELETE",
         "/staff/s1/activities/e2",
         {},
         {}},
        {"addExperience",
         [](StaffService &s) { await(s.addExperience("s1", obj(R"({"institutionName":"Oak","fromYear":"2019"})"))); },
         "POST",
         "/staff/s1/experience",
         {},
         R"({"institutionName":"Oak","fromYear":"2019"})"},
        {"removeExperience",
         [](StaffService &s) { await(s.removeExperience("s1", "w 3")); },
         "DELETE",
         "/staff/s1/experience/w%203",
         {},
         {}},
        {"grades", [](StaffService &s) { await(s.grades()); }, "GET", "/staff/grades", {}, {}},
        {"subjects", [](StaffService &s) { await(s.subjects()); }, "GET", "/staff/subjects", {}, {}},
    };
    return c;
}

// The reply for every case outside the roll list. It has no "grades" or "subjects" key, so those
// two calls must also accept a reply where their key is absent.
const QByteArray Member = R"({"staff":{"_id":"s1","fullName":"Asha Rao","role":"Teacher"}})";

} // namespace

// QObject has to stay the first base, because moc requires it. The fixture is a private base and
// brings fake_, service_ and the start and stop calls.
class TstStaffService : public QObject, ilv::test::ServiceFixture<StaffService> {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row as well as each plain test, so every row
    // goes through its own start and stop.
    void init() { startService(); }
    void cleanup() { stopService(); }

    // clang-format off
    void request_data()
    {
        // A row carries only an index into cases(), which keeps the struct and its std::function
        // out of Qt Test's data table.
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << i;
    }
    // clang-format on
    void request()
    {
        QFETCH(int, index);
        const CallCase &c = cases()[index];
        // The list calls need an array under "staff" and the member calls need an object there;
        // either shape given to the other kind is a decoding error. The path must match in full,
        // so GET /staff/lookup still receives Member.
        const bool roll = c.method == "GET" && c.path == "/staff";
        fake_->on(c.method, c.path).json(200, roll ? QByteArray(R"({"staff":[]})") : Member);
        c.run(*service_);
        ilv::test::verifySoleRequest(*fake_, c.method, c.path, c.query, c.body);
    }

    // Every call but remove needs an object reply.
    // clang-format off
    void listReplyFails_data() { request_data(); }
    // clang-format on
    void listReplyFails()
    {
        QFETCH(int, index);
        const CallCase &c = cases()[index];
        // Valid JSON with a success status, so only the type of the outermost value can make the
        // call fail.
        fake_->on(c.method, c.path).json(200, "[]");
        // The exemption goes by the whole case name, so renaming that row would send it to the
        // throwing check. removeAchievement, removeActivity and removeExperience do not match and
        // must fail on an array.
        if (QByteArray(c.name) == "remove") {
            c.run(*service_); // remove does not read the body
            return;
        }
        QVERIFY_THROWS_EXCEPTION(DecodeError, c.run(*service_));
    }

    void staffReply()
    {
        fake_->on("PATCH", "/staff/s1/role").json(200, Member);
        const Staff s = await(service_->assignRole("s1", "Teacher"));
        QCOMPARE(s.fullName, QString("Asha Rao"));

        // The key is absent, null, or holds an array. For a single member none of these can mean
        // "nothing there", whereas list() reads the first two as an empty roll.
        for (const char *body : {"{}", R"({"staff":null})", R"({"staff":[]})", R"({"ok":true})"}) {
            fake_->on("PATCH", "/staff/s1/role").json(200, body);
            QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->assignRole("s1", "Teacher")));
        }
    }

    // An accepted create without a readable member may have stored one: the
    // failure says so, and is still a decoding failure.
    // clang-format off
    void createWithoutMember_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("no staff") << QByteArray(R"({"ok":true})") << QByteArray("application/json");
        QTest::newRow("staff null") << QByteArray(R"({"staff":null})") << QByteArray("application/json");
        // Here the staff object is present, but its achievements are an object where a list
        // belongs, so decoding fails inside the member instead of at the missing key.
        QTest::newRow("bad history") << QByteArray(R"({"staff":{"achievements":{}}})")
                                     << QByteArray("application/json");
        QTest::newRow("not JSON") << QByteArray("Created") << QByteArray("text/plain");
    }
    // clang-format on
    void createWithoutMember()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        fake_->on("POST", "/staff").raw(201, body, contentType);
        QVERIFY_THROWS_EXCEPTION(WriteUncertain, await(service_->create(obj(R"({"fullName":"Asha"})"))));
        // The macro tests for one exception type per run, so the same reply is set up and the
        // create made again. Both checks hold only while WriteUncertain can also be caught as a
        // DecodeError.
        fake_->on("POST", "/staff").raw(201, body, contentType);
        QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->create(obj(R"({"fullName":"Asha"})"))));
        // A refusal is no uncertainty.
        fake_->on("POST", "/staff").json(409, R"({"message":"Already on the roll."})");
        // Caught by hand because the server's message has to be compared too, beyond the type of
        // the exception.
        try {
            (void)await(service_->create(obj("{}")));
            QFAIL("a refusal was accepted");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), QString("Already on the roll."));
        }
    }

    void list()
    {
        // The second row has no fullName: an absent name does not make a row unreadable.
        fake_->on("GET", "/staff").json(200, R"({"staff":[{"_id":"a","fullName":"A"},{"_id":"b"}]})");
        const auto rows = await(service_->list("active"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].id, QString("b"));

        for (const char *body : {"{}", R"({"staff":null})"}) {
            fake_->on("GET", "/staff").json(200, body);
            QVERIFY(await(service_->list({})).isEmpty());
        }
        // An object in place of the array fails, and so does one bad entry among good ones. The
        // entry "b" is not skipped, since that would show a shortened roll as if it were complete.
        for (const char *body : {R"({"staff":{"_id":"a"}})", R"({"staff":[{"_id":"a"},"b"]})"}) {
            fake_->on("GET", "/staff").json(200, body);
            QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->list({})));
        }
    }

    void lookupRefused()
    {
        fake_->on("GET", "/staff/lookup").json(404, R"({"message":"No account with that ilvaran id."})");
        try {
            (void)await(service_->lookup("ILV-000000"));
            QFAIL("a 404 was accepted");
        } catch (const ApiException &e) {
            // The exception must keep both the HTTP status and the text from the reply's
            // "message".
            QCOMPARE(e.statusCode(), 404);
            QCOMPARE(e.message(), QString("No account with that ilvaran id."));
        }
    }

    void removeIgnoresBody()
    {
        // Neither plain text nor an empty 204 reply may cause an error, but the status still
        // counts: the 403 below must throw.
        fake_->on("DELETE", "/staff/s1").raw(200, "Deleted");
        await(service_->remove("s1"));
        fake_->on("DELETE", "/staff/s1").raw(204, "");
        await(service_->remove("s1"));
        fake_->on("DELETE", "/staff/s1").json(403, R"({"message":"Not yours."})");
        QVERIFY_THROWS_EXCEPTION(ApiException, await(service_->remove("s1")));
    }

    void choiceTexts()
    {
        fake_->on("GET", "/staff/grades").json(200, R"({"grades":["9","",10]})");
        // The empty text keeps its place and the number 10 becomes "10". Null in place of the list
        // means no choices, while a bare string is an error.
        QCOMPARE(await(service_->grades()), (QStringList{"9", "", "10"}));
        fake_->on("GET", "/staff/subjects").json(200, R"({"subjects":null})");
        QVERIFY(await(service_->subjects()).isEmpty());
        fake_->on("GET", "/staff/subjects").json(200, R"({"subjects":"Maths"})");
        QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->subjects()));
    }

private:
};

// A core application is enough, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstStaffService)
#include "tst_staff_service.moc"
