// A call that names a record by an identifier in its path refuses an empty
// one before sending anything: "/staff/" with no id would name the roll.

#include "services/admin_service.h"
#include "core/json.h"
#include "services/batch_service.h"
#include "services/staff_service.h"
#include "services/student_service.h"
#include "support/fake_service.h"

#include <QTest>

#include <functional>
#include <stdexcept>

using namespace ilv;
using ilv::test::await;
using ilv::test::FakeService;

namespace {

// Each data row stores one service call as a function, and a single test body runs it against a
// fresh fake service, expecting std::invalid_argument and an empty request log. The struct puts
// four services on one ApiClient, so a row can pick whichever it needs. The rows are built before
// a client exists, which is why they take the services as an argument instead of capturing them.
// The last test is the counterpart: an ordinary id must still reach the service.
struct Services {
    explicit Services(ApiClient &api) : admin(api), batches(api), staff(api), students(api) {}
    AdminService admin;
    BatchService batches;
    StaffService staff;
    StudentService students;
};

using Call = std::function<void(Services &)>;

} // namespace

// Test columns keep their values in the meta-type system, so the function type is declared to it.
// The macro specialises a template of Qt's and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)

class TestServiceIds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void emptyIdIsRefused_data()
    {
        QTest::addColumn<Call>("call");
        const json::object body{{"fullName", "A"}};
        // The body is captured by copy, because the row runs after this data function has returned
        // and its locals are gone.
        QTest::newRow("staff update") << Call([=](Services &s) { await(s.staff.update({}, body)); });
        QTest::newRow("staff remove") << Call([](Services &s) { await(s.staff.remove({})); });
        QTest::newRow("staff grades") << Call([](Services &s) { await(s.staff.setGrades({}, {"Grade 1"})); });
        QTest::newRow("staff role") << Call([](Services &s) { await(s.staff.assignRole({}, "Teacher")); });
        // This call takes two ids. This row leaves the first one empty and the next row leaves the
        // second, so a check on just one of them would be caught.
        QTest::newRow("staff entry without member")
            << Call([](Services &s) { await(s.staff.removeAchievement({}, "ac1")); });
        QTest::newRow("staff member without entry")
            << Call([](Services &s) { await(s.staff.removeExperience("stf-1", {})); });
        QTest::newRow("student update") << Call([=](Services &s) { await(s.students.update({}, body)); });
        QTest::newRow("student remove") << Call([](Services &s) { await(s.students.remove({})); });
        QTest::newRow("student academics") << Call([](Services &s) { await(s.students.academics({})); });
        QTest::newRow("student payment")
            << Call([](Services &s) { await(s.students.recordPayment({}, "2025-26", 500, "Cash", {})); });
        QTest::newRow("student term") << Call([](Services &s) { await(s.students.payTerm({}, "2025-26", "Term 1")); });
        QTest::newRow("seat handover")
            << Call([](Services &s) { await(s.batches.handover({}, "stf-1", "2026-01-05", {})); });
        QTest::newRow("access decision") << Call([](Services &s) { await(s.admin.decide({}, "approve")); });
    }
    // clang-format on
    void emptyIdIsRefused()
    {
        QFETCH(Call, call);
        FakeService fake;
        fake.on("PATCH", "/staff").json(200, "{}");
        auto api = fake.client();
        Services services(*api);
        // The await sits inside the stored call, so the refusal counts whether it is thrown at
        // once or comes out of the wait.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, call(services));
        // Nothing left: not even a request on the collection's path.
        QCOMPARE(fake.requests().size(), 0);
    }

    // An ordinary identifier still goes out, as one segment.
    void idIsSent()
    {
        FakeService fake;
        fake.on("DELETE", "/staff/stf-1").json(200, R"({"ok":true})");
        auto api = fake.client();
        StaffService staff(*api);
        await(staff.remove("stf-1"));
        QCOMPARE(fake.count("DELETE", "/staff/stf-1"), 1);
    }
};

QTEST_GUILESS_MAIN(TestServiceIds)
#include "tst_service_ids.moc"
