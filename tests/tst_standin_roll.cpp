// The staff and student calls against the stand-in service: the roll's
// teachers are the schedule's, its current students sit in the year tree's
// sections, look-ups, and a student from enrolment to removal with a payment.

#include "core/api_client.h"
#include "core/json.h"
#include "services/batch_service.h"
#include "services/staff_service.h"
#include "services/student_service.h"
#include "support/fake_service.h"
#include "support/standin_process.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace ilv;
using ilv::test::await;

namespace {

const QString kYear = QStringLiteral("2025-2026");

// Returns a copy of the first matching row, so the result outlives a temporary view passed
// straight from await(). An id without a row gives nullopt, which callers test before reading the
// fields.
std::optional<FeeRow> feeRowOf(const FeesView &view, const QString &id)
{
    for (const FeeRow &r : view.rows)
        if (r.id == id)
            return r;
    return std::nullopt;
}

} // namespace

// Qt Test runs the private slots in the order they are declared here, with initTestCase first and
// cleanupTestCase last. The enrolment test stands last, so the checks on seeded data run before
// anything is written.
class TestStandinRoll : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void scheduleTeachersAreOnTheRoll();
    void currentStudentsSitInTheTree();
    // Not a test of its own: Qt pairs it with lookup() by the _data suffix and runs lookup() once
    // per row.
    void lookup_data();
    void lookup();
    void studentFromEnrolmentToRemoval();

private:
    // Declared first and so destroyed last, after the client and services that talk to this
    // process.
    ilv::test::StandinProcess standin_{QStringLiteral(ILV_BIN_DIR "/ilvaran_standin")};
    std::unique_ptr<ApiClient> api_;
    std::unique_ptr<StaffService> staff_;
    std::unique_ptr<StudentService> students_;
    std::unique_ptr<BatchService> batches_;
};

void TestStandinRoll::initTestCase()
{
    // A failure here or in the checks below makes Qt skip the test functions, so they can rely on
    // the client and the services being set.
    QVERIFY2(standin_.start(), qPrintable(standin_.error()));
    api_ = standin_.client();
    const SessionUser me = ilv::test::StandinProcess::signInAsInstitute(*api_);
    QCOMPARE(me.institutionName.value_or(QString()), QStringLiteral("Oakvantry Public School"));
    staff_ = std::make_unique<StaffService>(*api_);
    students_ = std::make_unique<StudentService>(*api_);
    batches_ = std::make_unique<BatchService>(*api_);
}

void TestStandinRoll::cleanupTestCase()
{
    // The services were built on *api_, so they are released before it.
    batches_.reset();
    students_.reset();
    staff_.reset();
    api_.reset();
    QVERIFY(standin_.running()); // nothing brought it down
}

// Every teacher the schedule names is an active teaching member of the roll,
// under the same id and name, teaching that subject in that grade.
void TestStandinRoll::scheduleTeachersAreOnTheRoll()
{
    const QList<Staff> teaching =
        await(staff_->list(QStringLiteral("active"), {.employeeType = QStringLiteral("teaching")}));
    // Active teaching staff by id. Current seat holders and timetable teachers are looked up here,
    // so one who has left or does not teach fails the test.
    QHash<QString, Staff> byId;
    for (const Staff &m : teaching) {
        QVERIFY(m.active() && m.teaching());
        byId.insert(m.id, m);
    }
    QVERIFY(teaching.size() > 11);
    // The whole roll holds support staff too.
    const QList<Staff> all = await(staff_->list(QString()));
    QVERIFY(std::any_of(all.begin(), all.end(), [](const Staff &m) { return !m.teaching(); }));

    // A seat's holders are on the roll; its current holder is active, a
    // past one may have left.
    QHash<QString, Staff> everyone;
    for (const Staff &m : all)
        everyone.insert(m.id, m);
    const SeatData seats = await(batches_->seats(kYear));
    QVERIFY(!seats.seats.isEmpty());
    QSet<QString> named;
    for (const Seat &seat : seats.seats) {
        // A vacant seat has no current holder, so the check is skipped for it, while its past
        // holders are still checked below.
        if (seat.current)
            QVERIFY2(byId.contains(seat.current->staff), qPrintable(seat.current->staff));
        for (const SeatHolder &h : seat.holders) {
            QVERIFY2(everyone.contains(h.staff), qPrintable(h.staff));
            QCOMPARE(everyone.value(h.staff).fullName, h.name);
            named.insert(h.staff);
        }
    }

    const BatchTree tree = await(batches_->tree());
    const std::optional<BatchYear> year = tree.year(kYear);
    QVERIFY(year);
    for (const BatchGrade &g : year->grades) {
        const GradeTimetables tt = await(batches_->timetables(kYear, g.grade));
        QVERIFY(tt.generated());
        for (const SectionTimetable &sec : tt.sections)
            for (const TtTeacher &t : sec.teachers) {
                // This must come before value(): QHash returns a default-constructed Staff for a
                // missing id, and the failure would then show up as a name mismatch instead of an
                // unknown id.
                QVERIFY2(byId.contains(t.staff), qPrintable(t.staff));
                const Staff m = byId.value(t.staff);
                QCOMPARE(m.fullName, t.name);
                QVERIFY2(m.subjects.contains(t.subject), qPrintable(m.fullName + QLatin1Char(' ') + t.subject));
                QVERIFY2(m.grades.contains(g.grade), qPrintable(m.fullName + QLatin1Char(' ') + g.grade));
                named.insert(t.staff);
            }
    }
    // The set joins seat holders, past ones included, with timetable teachers, and counts a person
    // once however many seats or sections they have. Changing who holds seats or teaches in the
    // seed changes this number.
    QCOMPARE(named.size(), 14);
    // The demo trainer is one of them and signs in on the platform.
    const auto meera = std::find_if(teaching.begin(), teaching.end(),
                                    [](const Staff &m) { return m.fullName == QLatin1String("Meera Iyer"); });
    QVERIFY(meera != teaching.end());
    QVERIFY(named.contains(meera->id));
    QVERIFY(meera->account);
}

// The roll's students of the current year use the grade and section names of
// its year tree, every place but the empty grade's, and the demo student is
// where the tree has it.
void TestStandinRoll::currentStudentsSitInTheTree()
{
    const BatchTree tree = await(batches_->tree());
    QSet<QString> places;
    const std::optional<BatchYear> year = tree.year(kYear);
    QVERIFY(year);
    // Places come from the sections, not from the students in them, so a section with nobody
    // seated is still in the set.
    for (const BatchGrade &g : year->grades)
        for (const BatchSection &s : g.sections)
            places.insert(g.grade + QLatin1Char('|') + s.section);
    QVERIFY(!places.isEmpty());

    // The arguments are year, class, search text, section and status; an empty one leaves that
    // filter out.
    const QList<Student> current = await(students_->list(kYear, {}, {}, {}, {}));
    QVERIFY(!current.isEmpty());
    QSet<QString> used;
    for (const Student &s : current) {
        const QString place = s.className + QLatin1Char('|') + s.section;
        QVERIFY2(places.contains(place), qPrintable(s.fullName + QLatin1Char(' ') + place));
        used.insert(place);
    }
    // Used places were shown above to be a subset of the tree's, so this difference is exactly the
    // sections without a student. A second empty section, or a student placed in Grade 6 A, would
    // break the match.
    QCOMPARE(places - used, QSet<QString>{QStringLiteral("Grade 6|A")});

    const QList<Student> arjun = await(students_->list(kYear, {}, QStringLiteral("Arjun Nair"), {}, {}));
    QCOMPARE(arjun.size(), 1);
    QCOMPARE(arjun[0].className, QStringLiteral("Grade 5"));
    QCOMPARE(arjun[0].section, QStringLiteral("A"));
    const GradeDetail grade5 = await(batches_->grade(kYear, QStringLiteral("Grade 5")));
    const QList<BatchStudent> inTree = grade5.allStudents();
    QVERIFY(std::any_of(inTree.begin(), inTree.end(), [](const BatchStudent &s) {
        return s.fullName == QLatin1String("Arjun Nair") && s.section == QLatin1String("A");
    }));

    // The filter choices offer the tree's grade names in grade order.
    const StudentFilters f = await(students_->filters());
    // Guards the indexing below. The loop maps index 0 to "Grade 1" and index 4 to "Grade 5";
    // later entries are not checked.
    QVERIFY(f.classes.size() >= 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(f.classes[i], QStringLiteral("Grade %1").arg(i + 1));
}

void TestStandinRoll::lookup_data()
{
    QTest::addColumn<bool>("staff"); // the staff roll, else the student roll
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status"); // 0 when found
    QTest::addColumn<bool>("already");
    QTest::addColumn<QString>("name"); // empty: any

    QTest::newRow("staff: a platform trainer") << true << QStringLiteral("ILV-TR-20002") << 0 << false << QString();
    QTest::newRow("staff: already on the roll, typed with blanks")
        << true << QStringLiteral("  ilv-tr-20001 ") << 0 << true << QStringLiteral("Meera Iyer");
    QTest::newRow("staff: nobody") << true << QStringLiteral("ILV-TR-99999") << 404 << false << QString();
    QTest::newRow("student: a platform student") << false << QStringLiteral("ILV-ST-30002") << 0 << false << QString();
    QTest::newRow("student: already enrolled")
        << false << QStringLiteral("ILV-ST-30001") << 0 << true << QStringLiteral("Arjun Nair");
    QTest::newRow("student: nobody") << false << QStringLiteral("ILV-ST-99999") << 404 << false << QString();
}

void TestStandinRoll::lookup()
{
    QFETCH(bool, staff);
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(bool, already);
    QFETCH(QString, name);

    // Both outcomes run through one body. A lookup that succeeds where 404 was expected fails on
    // comparing 404 with 0, and one that throws where success was expected fails in the handler.
    try {
        QString found, ilvaranId;
        bool on = false;
        if (staff) {
            const StaffPreview p = await(staff_->lookup(typed));
            found = p.name;
            ilvaranId = p.ilvaranId;
            on = p.alreadyStaff;
        } else {
            const StudentPreview p = await(students_->lookup(typed));
            found = p.name;
            ilvaranId = p.ilvaranId;
            on = p.alreadyStudent;
        }
        QCOMPARE(status, 0);
        // The reply carries the normalised id: "  ilv-tr-20001 " comes back as "ILV-TR-20001".
        QCOMPARE(ilvaranId, typed.trimmed().toUpper());
        QVERIFY(!found.isEmpty());
        if (!name.isEmpty())
            QCOMPARE(found, name);
        QCOMPARE(on, already);
    } catch (const ApiException &e) {
        QCOMPARE(e.statusCode(), status);
        // The message quotes the id without its outer blanks; upper case is not applied here, so a
        // lower-case row expecting an error would need the message to keep the typed case.
        QVERIFY(e.message().contains(typed.trimmed()));
    }
}

void TestStandinRoll::studentFromEnrolmentToRemoval()
{
    const StudentFilters before = await(students_->filters());
    // The year literal has to equal kYear, since the list and fee calls below look for the pupil
    // in that year. The blanks around the name are there to show that it is stored trimmed.
    const Student made = await(students_->create(json::object{{"fullName", " Test Pupil "},
                                                              {"className", "Grade 2"},
                                                              {"section", "B"},
                                                              {"academicYear", "2025-2026"},
                                                              {"rollNo", "41"},
                                                              {"aadhaar", "1234 5678 9012"}}));
    QVERIFY(!made.id.isEmpty());
    QCOMPARE(made.fullName, QStringLiteral("Test Pupil"));
    QVERIFY(made.active());
    QCOMPARE(made.aadhaarMasked(), QStringLiteral("XXXX XXXX 9012"));
    // Compared with the total taken at the start, so the test does not depend on how many students
    // the seed has.
    QCOMPARE(await(students_->filters()).total, before.total + 1);

    // An edit changes what it names and keeps the rest.
    const Student edited =
        await(students_->update(made.id, json::object{{"phone", "+91 90000 12345"}, {"section", "A"}}));
    QCOMPARE(edited.id, made.id);
    QCOMPARE(edited.phone, QStringLiteral("+91 90000 12345"));
    QCOMPARE(edited.section, QStringLiteral("A"));
    QCOMPARE(edited.className, QStringLiteral("Grade 2"));
    QCOMPARE(edited.aadhaar, made.aadhaar);
    // Searching in section A shows that the edit was stored, as the pupil was created in B.
    const QList<Student> found = await(students_->list(kYear, QStringLiteral("Grade 2"), QStringLiteral("Test Pupil"),
                                                       QStringLiteral("A"), QStringLiteral("active")));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].id, made.id);

    // A new student owes the class's whole fee; a payment lowers the balance.
    const auto fresh = feeRowOf(await(students_->fees(kYear, QStringLiteral("Grade 2"))), made.id);
    QVERIFY(fresh);
    // Must exceed 5000 strictly, so that the payment below leaves something owed. With a net of
    // 12000, the balance goes from 12000 to 7000, and a further 7001 is refused.
    QVERIFY(fresh->net > 5000);
    QCOMPARE(fresh->paid, 0);
    QCOMPARE(fresh->balance, fresh->net);
    const auto paid = await(students_->recordPayment(made.id, kYear, 5000, QStringLiteral("UPI"), QString()));
    QVERIFY(paid);
    QCOMPARE(paid->paid, 5000);
    QCOMPARE(paid->balance, fresh->balance - 5000);
    QCOMPARE(paid->payments.size(), 1);
    QCOMPARE(paid->payments[0].mode, QStringLiteral("UPI"));
    // Fetched anew, to show that the payment was stored and not just echoed in the reply.
    const auto reread = feeRowOf(await(students_->fees(kYear, QStringLiteral("Grade 2"))), made.id);
    QVERIFY(reread);
    QCOMPARE(reread->balance, paid->balance);
    // More than the balance is refused and changes nothing.
    QVERIFY_THROWS_EXCEPTION(ApiException,
                             await(students_->recordPayment(made.id, kYear, reread->balance + 1, {}, {})));
    QCOMPARE(feeRowOf(await(students_->fees(kYear, QStringLiteral("Grade 2"))), made.id)->balance, paid->balance);

    await(students_->remove(made.id));
    QVERIFY(await(students_->list(kYear, {}, QStringLiteral("Test Pupil"), {}, {})).isEmpty());
    // Back at the starting total, so the pupil leaves no trace in the count.
    QCOMPARE(await(students_->filters()).total, before.total);
    try {
        await(students_->update(made.id, json::object{{"phone", "1"}}));
        // Reached if the update does not throw; without it, an accepted edit would let the test
        // pass silently.
        QFAIL("a removed student was edited");
    } catch (const ApiException &e) {
        QCOMPARE(e.statusCode(), 404);
    }
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestStandinRoll)
#include "tst_standin_roll.moc"
