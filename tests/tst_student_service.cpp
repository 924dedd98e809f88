// The student and fee calls as the service receives them, and how their
// replies fail.

#include "services/student_service.h"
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

// Parses a literal into the object a call takes as its body. The create case expects the text's
// key order back out unchanged.
json::object obj(const char *text) { return dec::parse(QByteArray(text)).as_object(); }

// One call and the request it must produce. `run` awaits the call itself, so whatever the reply
// makes the call throw comes out of `run`; wholeRepliesMustBeObjects() depends on that.
struct CallCase {
    const char *name;
    std::function<void(StudentService &)> run;
    QByteArray method;
    QByteArray path; // as received, still percent-encoded
    Items query;
    QByteArray body; // exact JSON, keys in order; empty for none
    QByteArray reply = "{}";
};

// An id with two characters that would change the path if put in raw: the slash would add a
// segment and the hash would start a fragment. Encoded they become %2F and %23, so st/1#2 must
// arrive as st%2F1%232.
const QString Odd = QStringLiteral("st/1#2");
const QByteArray OddPath = "st%2F1%232";
const QByteArray OneStudent = R"({"student":{"_id":"st1","fullName":"Asha"}})";
const QByteArray OneFee = R"({"fee":{"_id":"st1","paid":500}})";

// The table is shared by request(), which checks what is sent, and wholeRepliesMustBeObjects(),
// which feeds the same calls a wrong reply. A case added here runs in both unless its name is
// skipped there.
const QList<CallCase> &cases()
{
    // Built once on first use and constant afterwards, so references into it stay valid while a
    // call runs. Query values are trimmed and blank ones left out: list() with " " as its search
    // sends no q. Bodies differ, as an empty note or academicYear is still sent. The query order
    // is the service's, not that of the arguments: year is passed before class but className goes
    // first.
    static const QList<CallCase> c = {
        {"list everything", [](StudentService &s) { await(s.list("", "", "", "", "")); }, "GET", "/students", {}, {}},
        {"list class, year, status",
         [](StudentService &s) { await(s.list("2024-2025", "10", " ", "", "active")); },
         "GET",
         "/students",
         {{"className", "10"}, {"academicYear", "2024-2025"}, {"status", "active"}},
         {}},
        {"list every key",
         [](StudentService &s) { await(s.list("2024-2025", "10", "  Asha  ", "A", "inactive")); },
         "GET",
         "/students",
         {{"q", "Asha"}, {"className", "10"}, {"academicYear", "2024-2025"}, {"section", "A"}, {"status", "inactive"}},
         {}},
        {"lookup trimmed",
         [](StudentService &s) { await(s.lookup(" asha.rao1001\t")); },
         "GET",
         "/students/lookup",
         {{"ilvaranId", "asha.rao1001"}},
         {}},
        {"filters", [](StudentService &s) { await(s.filters()); }, "GET", "/students/filters", {}, {}},
        {"create",
         [](StudentService &s) { await(s.create(obj(R"({"fullName":"Asha","aadhaar":"123456789012"})"))); },
         "POST",
         "/students",
         {},
         R"({"fullName":"Asha","aadhaar":"123456789012"})",
         OneStudent},
        {"update",
         [](StudentService &s) { await(s.update(Odd, obj(R"({"fullName":"Asha"})"))); },
         "PATCH",
         "/students/" + OddPath,
         {},
         R"({"fullName":"Asha"})",
         OneStudent},
        {"remove", [](StudentService &s) { await(s.remove(Odd)); }, "DELETE", "/students/" + OddPath, {}, {}},
        {"academics",
         [](StudentService &s) { await(s.academics(Odd)); },
         "GET",
         "/students/" + OddPath + "/academics",
         {},
         {}},
        {"bulkActivate",
         [](StudentService &s) {
             // The ids are deliberately unsorted: they must go out in the order given.
             await(s.bulkActivate({"c", "a", "b"}));
         },
         "POST",
         "/students/bulk-activate",
         {},
         R"({"ids":["c","a","b"]})"},
        {"bulkExit",
         [](StudentService &s) {
             await(s.bulkExit({"b", "a"}, "2025-04-30"));
         },
         "POST",
         "/students/bulk-exit",
         {},
         R"({"ids":["b","a"],"exitDate":"2025-04-30"})"},
        {"bulkActivate without empty ids",
         [](StudentService &s) {
             // Empty ids are dropped and the rest keep their order, so four entries become
             // ["c","a"].
             await(s.bulkActivate({"", "c", "", "a"}));
         },
         "POST",
         "/students/bulk-activate",
         {},
         R"({"ids":["c","a"]})"},
        {"bulkExit without empty ids",
         [](StudentService &s) {
             // A single id left after the empty one is dropped still goes out as a list.
             await(s.bulkExit({"b", ""}, "2025-04-30"));
         },
         "POST",
         "/students/bulk-exit",
         {},
         R"({"ids":["b"],"exitDate":"2025-04-30"})"},
        {"fees of a profile",
         [](StudentService &s) { await(s.fees("2024-2025", "10", {}, "A")); },
         "GET",
         "/students/fees",
         {{"className", "10"}, {"academicYear", "2024-2025"}, {"section", "A"}},
         {}},
        {"fees of the fees screen",
         [](StudentService &s) { await(s.fees("2024-2025", "", " ravi ")); },
         "GET",
         "/students/fees",
         {{"academicYear", "2024-2025"}, {"q", "ravi"}},
         {}},
        {"fees of all years", [](StudentService &s) { await(s.fees("", "", "  ")); }, "GET", "/students/fees", {}, {}},
        {"recordPayment",
         [](StudentService &s) { await(s.recordPayment(Odd, "2024-2025", 2500, "Cash", "")); },
         "POST",
         "/students/" + OddPath + "/fees/payment",
         {},
         R"({"amount":2500,"mode":"Cash","note":"","academicYear":"2024-2025"})",
         OneFee},
        {"payTerm",
         [](StudentService &s) { await(s.payTerm("st1", "", "Term 1")); },
         "POST",
         "/students/st1/fees/pay-term",
         {},
         R"({"termName":"Term 1","academicYear":""})",
         OneFee},
    };
    return c;
}

} // namespace

// QObject has to stay the first base, as moc requires. The fixture supplies fake_ and service_,
// which the tests below use directly.
class TstStudentService : public QObject, ilv::test::ServiceFixture<StudentService> {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs init() and cleanup() around each data row as well as each plain test. The request
    // count of 1 in paymentWithoutAccount() needs this, since it must not include the requests of
    // earlier rows.
    void init() { startService(); }
    void cleanup() { stopService(); }

    // clang-format off
    void request_data()
    {
        // Only the position in cases() goes through QTest's data table; the test looks the case up
        // again.
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << i;
    }
    // clang-format on
    void request()
    {
        QFETCH(int, index);
        const CallCase &c = cases()[index];
        // The reply has to be scripted before the call is made. The default {} will not do for
        // create and update, which throw without a student, so their cases carry OneStudent.
        fake_->on(c.method, c.path).json(200, c.reply);
        c.run(*service_);
        ilv::test::verifySoleRequest(*fake_, c.method, c.path, c.query, c.body);
    }

    // A bulk call left without an id sends nothing and succeeds.
    // clang-format off
    void bulkWithoutIdsSendsNothing_data()
    {
        QTest::addColumn<bool>("exit");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("activate, one empty id") << false << QStringList{""};
        QTest::newRow("activate, none") << false << QStringList{};
        QTest::newRow("exit, two empty ids") << true << QStringList{"", ""};
    }
    // clang-format on
    void bulkWithoutIdsSendsNothing()
    {
        QFETCH(bool, exit);
        QFETCH(QStringList, ids);
        // Both routes would answer with success, so a request sent by mistake shows up in the
        // check on requests() and not as a failed call.
        fake_->on("POST", "/students/bulk-activate").json(200, "{}");
        fake_->on("POST", "/students/bulk-exit").json(200, "{}");
        // A request would be answered before the call ends.
        if (exit)
            await(service_->bulkExit(ids, "2025-04-30"));
        else
            await(service_->bulkActivate(ids));
        QVERIFY(fake_->requests().isEmpty());
    }

    // clang-format off
    void wholeRepliesMustBeObjects_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i) {
            // Held as a QByteArray so that == compares the text; on the bare const char pointers
            // it would compare addresses. The skip goes by name, so renaming one of these cases
            // puts it back into the test.
            const QByteArray name = cases()[i].name;
            // Calls that do not read their reply, and payments, which are recorded anyway.
            if (name == "remove" || name.startsWith("bulk") || name == "recordPayment" || name == "payTerm")
                continue;
            // The index is the position in cases(), not the row number, so skipped cases leave
            // gaps.
            QTest::newRow(cases()[i].name) << i;
        }
    }
    // clang-format on
    void wholeRepliesMustBeObjects()
    {
        QFETCH(int, index);
        const CallCase &c = cases()[index];
        // Valid JSON of the wrong kind: it parses, and fails only where an object is required.
        fake_->on(c.method, c.path).json(200, "[]");
        // The macro catches by reference, so a type derived from DecodeError passes too; any other
        // exception fails the row.
        QVERIFY_THROWS_EXCEPTION(DecodeError, c.run(*service_));
    }

    void studentReply()
    {
        fake_->on("PATCH", "/students/st1").json(200, OneStudent);
        QCOMPARE(await(service_->update("st1", {})).fullName, QString("Asha"));
        // A missing, null or non-object student is an error alike, unlike the null list in list(),
        // which reads as empty.
        for (const char *body : {"{}", R"({"student":null})", R"({"student":"st1"})"}) {
            fake_->on("PATCH", "/students/st1").json(200, body);
            QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->update("st1", {})));
        }
    }

    // clang-format off
    void createWithoutStudent_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("no student") << QByteArray(R"({"ok":true})") << QByteArray("application/json");
        QTest::newRow("student a list") << QByteArray(R"({"student":[]})") << QByteArray("application/json");
        QTest::newRow("not JSON") << QByteArray("Created") << QByteArray("text/plain");
    }
    // clang-format on
    void createWithoutStudent()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        // Status 201 says the service accepted the student, so an unreadable reply must not look
        // like a plain failure. WriteUncertain lets the caller tell the two apart.
        fake_->on("POST", "/students").raw(201, body, contentType);
        QVERIFY_THROWS_EXCEPTION(WriteUncertain, await(service_->create(obj(R"({"fullName":"Asha"})"))));
    }

    void list()
    {
        fake_->on("GET", "/students").json(200, R"({"students":[{"_id":"a"},{"_id":"b"}]})");
        QCOMPARE(await(service_->list("", "", "", "", "")).size(), 2);
        // Null reads as nobody, but an object in place of the list throws, so a malformed answer
        // cannot pass for an empty roll.
        fake_->on("GET", "/students").json(200, R"({"students":null})");
        QVERIFY(await(service_->list("", "", "", "", "")).isEmpty());
        fake_->on("GET", "/students").json(200, R"({"students":{"_id":"a"}})");
        QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->list("", "", "", "", "")));
    }

    void lookupRefused()
    {
        fake_->on("GET", "/students/lookup").json(404, R"({"message":"No account with that ilvaran id."})");
        try {
            (void)await(service_->lookup("nobody"));
            // Without this, a call that returned normally would skip the catch and the test would
            // pass.
            QFAIL("a 404 was accepted");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), QString("No account with that ilvaran id."));
        }
    }

    void unreadRepliesAccepted()
    {
        // Three replies that would fail if they were decoded: plain text, a list and no content at
        // all.
        fake_->on("DELETE", "/students/st1").raw(200, "Deleted");
        await(service_->remove("st1"));
        fake_->on("POST", "/students/bulk-activate").json(200, "[]");
        await(service_->bulkActivate({"a"}));
        fake_->on("POST", "/students/bulk-exit").raw(204, "");
        await(service_->bulkExit({"a"}, "2025-04-30"));
        // Only the body goes unread; a refusing status still throws.
        fake_->on("POST", "/students/bulk-exit").json(400, R"({"message":"Pick a date."})");
        QVERIFY_THROWS_EXCEPTION(ApiException, await(service_->bulkExit({"a"}, "")));
    }

    void paymentAnswersAccount()
    {
        fake_->on("POST", "/students/st1/fees/payment").json(200, OneFee);
        // The result may hold no account, so it is checked before fee->paid is read; QVERIFY
        // leaves the test if it is empty.
        const auto fee = await(service_->recordPayment("st1", "2024-2025", 500, "UPI", "April"));
        QVERIFY(fee);
        QCOMPARE(fee->paid, qint64(500));
    }

    // The service has recorded the payment once it accepts it: an answer
    // without a readable account is success without one, never a failure that
    // invites paying again.
    // clang-format off
    void paymentWithoutAccount_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("no fee") << QByteArray(R"({"ok":true})") << QByteArray("application/json");
        QTest::newRow("fee null") << QByteArray(R"({"fee":null})") << QByteArray("application/json");
        QTest::newRow("fee a list") << QByteArray(R"({"fee":[]})") << QByteArray("application/json");
        // Here fee is an object, but its terms are not a list, so decoding fails one level further
        // down. That too must end as a payment without an account.
        QTest::newRow("bad terms") << QByteArray(R"({"fee":{"terms":{}}})") << QByteArray("application/json");
        QTest::newRow("a list") << QByteArray("[]") << QByteArray("application/json");
        // An empty body labelled as JSON does not parse at all, whereas the rows above parse and
        // then have the wrong shape.
        QTest::newRow("empty") << QByteArray("") << QByteArray("application/json");
        QTest::newRow("not JSON") << QByteArray("Recorded") << QByteArray("text/plain");
    }
    // clang-format on
    void paymentWithoutAccount()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        fake_->on("POST", "/students/st1/fees/payment").raw(200, body, contentType);
        QVERIFY(!await(service_->recordPayment("st1", "2024-2025", 500, "Cash", "")));
        // The second call answers 201, so success is not tied to status 200.
        fake_->on("POST", "/students/st1/fees/pay-term").raw(201, body, contentType);
        QVERIFY(!await(service_->payTerm("st1", "2024-2025", "Term 1")));
        // The unreadable answer must not make the service call send the payment a second time.
        QCOMPARE(fake_->count("POST", "/students/st1/fees/payment"), 1);
    }

    // The counterpart of paymentWithoutAccount(): a 409 means the payment was not accepted, so
    // here the call must throw and pass on the service's message.
    void paymentRefused()
    {
        fake_->on("POST", "/students/st1/fees/pay-term").json(409, R"({"message":"Term already paid."})");
        try {
            (void)await(service_->payTerm("st1", "2024-2025", "Term 1"));
            QFAIL("a refusal was accepted");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), QString("Term already paid."));
        }
    }

private:
};

// Runs with a QCoreApplication, which gives the awaited calls an event loop without needing a
// display.
QTEST_GUILESS_MAIN(TstStudentService)
#include "tst_student_service.moc"
