// The stand-in's demo institute as one world: the seed shows every state, the
// year tree and the roll hold the same students, every count and sum agrees
// across the endpoints that report it, also after writes, and each write is
// in the activity log. Fee accounts add up, seats change hands cleanly, codes
// never repeat, and requests are checked strictly.

#include "core/api_client.h"
#include "core/json.h"
#include "models/syllabus.h"
#include "services/admin_service.h"
#include "services/auth_service.h"
#include "services/batch_service.h"
#include "services/exam_service.h"
#include "services/institutes_service.h"
#include "services/logs_service.h"
#include "services/profile_service.h"
#include "services/staff_service.h"
#include "services/student_service.h"
#include "services/syllabus_service.h"
#include "support/fake_service.h"
#include "support/standin_process.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace ilv;
using ilv::test::await;

namespace {

const QString kYear = QStringLiteral("2025-2026");
const QString kNextYear = QStringLiteral("2026-2027");
// One character over the stand-in's cap on a text field.
constexpr int kLongText = 2001;

json::object obj(const char *text) { return dec::parse(QByteArray(text)).as_object(); }

// "Grade 1|A" -> the students seated there, as "instituteId fullName".
using Places = QHash<QString, QSet<QString>>;

QString place(const QString &grade, const QString &section) { return grade + QLatin1Char('|') + section; }

int slotsTaughtBy(const GradeTimetables &tt, const QString &name)
{
    int n = 0;
    for (const SectionTimetable &sec : tt.sections)
        for (const TtDay &d : sec.days)
            for (const TtSlot &s : d.slotList)
                n += s.teacher == name;
    return n;
}

bool logHas(const LogsData &logs, const QString &summary)
{
    for (const auto &group : logs.groups)
        for (const LogEntry &e : group.second)
            if (e.summary == summary)
                return true;
    return false;
}

// A text detail of a log entry; empty when it has none.
QString textAt(const json::object &details, const char *key)
{
    const json::value *v = details.if_contains(key);
    return v && v->is_string() ? QString::fromUtf8(v->as_string().data(), qsizetype(v->as_string().size())) : QString();
}

// The newest entry of a log class with that summary.
std::optional<LogEntry> logEntry(const LogsData &logs, const QString &area, const QString &summary)
{
    for (const LogEntry &e : logs.rowsFor(area))
        if (e.summary == summary)
            return e;
    return std::nullopt;
}

// Every figure of the current year that more than one endpoint reports.
struct Figures {
    qint64 treeStudents = 0;  // the year tree's total
    qint64 gradeStudents = 0; // the grades' details, summed
    qint64 rollStudents = 0;  // the student roll of the year
    qint64 feeStudents = 0;   // the fee screen's
    qint64 panelStudents = 0; // the admin panel's overview
    qint64 profileStudents = 0;
    FeeSummary fees;        // the fee screen's summary
    FeesSummary feeControl; // the admin panel's
    qint64 staff = 0;       // the staff roll
    qint64 panelStaff = 0;
    qint64 profileStaff = 0;
    qint64 seats = 0; // the seats of the year
    qint64 panelSeats = 0;
};

} // namespace

class TestStandinWorld : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void seedShowsEveryState();
    void seedLogTellsTheRecords();
    void yearsHaveOneName();
    void oneStoryAcrossEndpoints();
    void treeAndRollHoldTheSameStudents();
    void feeAccountsAddUp();
    void payingATermStoresWhatItOffers();
    void seatHandedOverTwice();
    void handoverMovesOnlyThatSeat();
    void handoverToUnknownStaff();
    void codesNeverRepeat();
    void strictRequests_data();
    void strictRequests();
    void staffSubjectsComeFromTheSyllabus();
    void syllabusAndExamWritesAreLogged();

private:
    Figures figures();
    void agree(const Figures &f);
    void sameStudents();
    int teacherSlots(const QString &name);

    ilv::test::StandinProcess standin_{QStringLiteral(ILV_BIN_DIR "/ilvaran_standin")};
    std::unique_ptr<ApiClient> api_;
    std::unique_ptr<BatchService> batches_;
    std::unique_ptr<StaffService> staff_;
    std::unique_ptr<StudentService> students_;
};

void TestStandinWorld::initTestCase()
{
    QVERIFY2(standin_.start(), qPrintable(standin_.error()));
    api_ = standin_.client();
    ilv::test::StandinProcess::signInAsInstitute(*api_);
    batches_ = std::make_unique<BatchService>(*api_);
    staff_ = std::make_unique<StaffService>(*api_);
    students_ = std::make_unique<StudentService>(*api_);
}

void TestStandinWorld::cleanupTestCase()
{
    students_.reset();
    staff_.reset();
    batches_.reset();
    api_.reset();
    QVERIFY(standin_.running()); // nothing brought it down
}

// The seed lets each state be seen: no clash in the current year's plan, one
// vacant seat, one grade without students, and an overdue and a fully paid
// account in every grade that has fees.
void TestStandinWorld::seedShowsEveryState()
{
    const GenPlan plan = await(batches_->generate(kYear));
    QCOMPARE(plan.teacherClashes, 0);

    const SeatData seats = await(batches_->seats(kYear));
    QCOMPARE(std::count_if(seats.seats.begin(), seats.seats.end(), [](const Seat &s) { return !s.current; }), 1);

    const std::optional<BatchYear> year = await(batches_->tree()).year(kYear);
    QVERIFY(year);
    const auto empty = std::find_if(year->grades.begin(), year->grades.end(),
                                    [](const BatchGrade &g) { return g.total == 0 && !g.sections.isEmpty(); });
    QVERIFY2(empty != year->grades.end(), "a grade with a section and no students");

    for (const QString &y : {kYear, kNextYear}) {
        QHash<QString, QSet<QString>> statuses; // class -> the statuses of its accounts
        for (const FeeRow &r : await(students_->fees(y, {})).rows)
            statuses[r.className].insert(r.status);
        QVERIFY(!statuses.isEmpty());
        for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
            if (it.value() == QSet<QString>{QStringLiteral("no-fee")})
                continue;
            const QString where = y + QLatin1Char(' ') + it.key();
            QVERIFY2(it.value().contains(QStringLiteral("overdue")), qPrintable(where));
            QVERIFY2(it.value().contains(QStringLiteral("paid")), qPrintable(where));
        }
    }
}

// The seeded log says what the records hold: the trainer's role and pay,
// the seats that changed hands, the demo student's enrolment and his first payment. The two stores show
// reviews of their own, a school record names its grade once, and the
// trainer's list of schools agrees with her staff record.
void TestStandinWorld::seedLogTellsTheRecords()
{
    const LogsData log = await(LogsService(*api_).load());
    const QList<Staff> roll = await(staff_->list(QString()));
    const auto meera =
        std::find_if(roll.begin(), roll.end(), [](const Staff &m) { return m.fullName == "Meera Iyer"; });
    QVERIFY(meera != roll.end());
    const std::optional<LogEntry> added = logEntry(log, "trainers", "Added Meera Iyer as " + meera->role);
    QVERIFY2(added, qPrintable(meera->role));
    QCOMPARE(textAt(added->details, "role"), meera->role);
    QCOMPARE(added->details.at("monthlySalary").as_int64(), meera->monthlySalary);

    // Each seat that changed hands is logged as its handover logs one, and
    // no other reassignment is.
    const SeatData seats = await(batches_->seats(kYear));
    QStringList handed, logged;
    for (const Seat &seat : seats.seats)
        for (qsizetype i = 1; i < seat.holders.size(); ++i)
            handed << QStringLiteral("Reassigned %1 to %2 after %3")
                          .arg(seat.seatId, seat.holders.at(i).name, seat.holders.at(i - 1).name);
    for (const auto &group : log.groups)
        for (const LogEntry &e : group.second)
            if (e.action == QLatin1String("reassigned"))
                logged << e.summary + QStringLiteral(" after ") + textAt(e.details, "previous");
    handed.sort();
    logged.sort();
    QVERIFY(!handed.isEmpty());
    QCOMPARE(logged, handed);

    const QList<Student> students = await(students_->list(kYear, {}, QStringLiteral("Arjun Nair"), {}, {}));
    QCOMPARE(students.size(), 1);
    const Student arjun = students.first();
    const std::optional<LogEntry> enrolled = logEntry(log, "students", "Enrolled Arjun Nair");
    QVERIFY(enrolled);
    QCOMPARE(textAt(enrolled->details, "rollNo"), arjun.rollNo);
    QCOMPARE(textAt(enrolled->details, "grade"), arjun.className);

    const std::optional<LogEntry> paid = logEntry(log, "fees", "Recorded a term payment");
    QVERIFY(paid);
    const FeesView fees = await(students_->fees(kYear, {}));
    const auto row =
        std::find_if(fees.rows.begin(), fees.rows.end(), [&](const FeeRow &r) { return r.id == arjun.id; });
    QVERIFY(row != fees.rows.end());
    const QString termName = textAt(paid->details, "term");
    const auto term =
        std::find_if(row->terms.begin(), row->terms.end(), [&](const FeeTerm &t) { return t.name == termName; });
    QVERIFY2(term != row->terms.end(), qPrintable(termName));
    QVERIFY(term->paid);
    QCOMPARE(paid->details.at("amount").as_int64(), term->amount);
    QCOMPARE(textAt(paid->details, "dueDate"), term->dueDate);

    const AcademicHistory history = await(students_->academics(arjun.id));
    QVERIFY(!history.institutions.isEmpty());
    for (const AcademicInstitution &school : history.institutions)
        for (const AcademicRecord &r : school.records)
            QVERIFY2(!r.grade.startsWith(QStringLiteral("Grade"), Qt::CaseInsensitive), qPrintable(r.grade));

    const auto reviewTitles = [](const StoreDashboard &d) {
        QStringList titles;
        for (const Review &r : d.recentReviews)
            titles << r.templateTitle + QLatin1Char('/') + r.userName;
        return titles;
    };
    const QStringList institute = reviewTitles(await(ProfileService(*api_).dashboard()));
    std::unique_ptr<ApiClient> trainerApi = standin_.client();
    await(AuthService(*trainerApi).login(QStringLiteral("meera.iyer@oakvantry.example"), QStringLiteral("demo1234")));
    const QStringList trainer = reviewTitles(await(ProfileService(*trainerApi).dashboard()));
    QVERIFY(!institute.isEmpty() && !trainer.isEmpty());
    for (const QString &t : trainer)
        QVERIFY2(!institute.contains(t), qPrintable(t));

    // The trainer's own list of schools names her role and start there as
    // the school's record does.
    const QList<MyInstitute> mine = await(InstitutesService(*trainerApi).mine());
    const auto school = std::find_if(mine.begin(), mine.end(), [](const MyInstitute &i) { return i.current; });
    QVERIFY(school != mine.end());
    QCOMPARE(school->role, meera->role);
    QCOMPARE(school->from, QLocale::c().toString(QDate::fromString(meera->joiningDate, Qt::ISODate), "MMMM yyyy"));
}

// Academic years are named in full ("2025-2026") by the tree, the rolls, the
// fees and the exam plan alike.
void TestStandinWorld::yearsHaveOneName()
{
    const QRegularExpression full(QStringLiteral("^(\\d{4})-(\\d{4})$"));
    QStringList names;
    for (const BatchYear &y : await(batches_->tree()).years)
        names << y.year;
    names << await(students_->filters()).years;
    for (const Student &s : await(students_->list({}, {}, {}, {}, {})))
        names << s.academicYear;
    for (const FeeRow &r : await(students_->fees({}, {})).rows)
        names << r.academicYear;
    for (const ExamYear &y : await(ExamService(*api_).load()))
        names << y.year;
    names.removeDuplicates();
    names.removeAll(QString());
    QVERIFY(names.contains(kYear) && names.contains(kNextYear));
    for (const QString &n : std::as_const(names)) {
        const QRegularExpressionMatch m = full.match(n);
        QVERIFY2(m.hasMatch() && m.captured(2).toInt() == m.captured(1).toInt() + 1, qPrintable(n));
    }
}

Figures TestStandinWorld::figures()
{
    Figures f;
    const std::optional<BatchYear> year = await(batches_->tree()).year(kYear);
    if (!year)
        return f;
    f.treeStudents = year->total;
    for (const BatchGrade &g : year->grades)
        f.gradeStudents += await(batches_->grade(kYear, g.grade)).total;
    f.rollStudents = await(students_->list(kYear, {}, {}, {}, {})).size();
    const FeesView fees = await(students_->fees(kYear, {}));
    f.feeStudents = fees.rows.size();
    f.fees = fees.summary;
    const AdminPanel panel = await(AdminService(*api_).load());
    f.panelStudents = panel.overview.students;
    f.feeControl = panel.fees;
    f.panelStaff = panel.overview.staff;
    f.panelSeats = panel.overview.seats;
    const InstituteProfile profile = await(ProfileService(*api_).get());
    f.profileStudents = profile.institute.students;
    f.profileStaff = profile.institute.staff;
    f.staff = await(staff_->list({})).size();
    f.seats = await(batches_->seats(kYear)).seats.size();
    return f;
}

void TestStandinWorld::agree(const Figures &f)
{
    QVERIFY(f.treeStudents > 0);
    QCOMPARE(f.gradeStudents, f.treeStudents);
    QCOMPARE(f.rollStudents, f.treeStudents);
    QCOMPARE(f.feeStudents, f.treeStudents);
    QCOMPARE(f.fees.students, f.treeStudents);
    QCOMPARE(f.panelStudents, f.treeStudents);
    QCOMPARE(f.profileStudents, f.treeStudents);
    // The admin panel's fee control is the fee screen's year.
    QCOMPARE(f.feeControl.year, kYear);
    QCOMPARE(f.feeControl.students, f.fees.students);
    QCOMPARE(f.feeControl.settled, f.fees.paid);
    QCOMPARE(f.feeControl.billed, f.fees.net);
    QCOMPARE(f.feeControl.collected, f.fees.collected);
    QCOMPARE(f.feeControl.outstanding, f.fees.balance);
    QCOMPARE(f.fees.collected + f.fees.balance, f.fees.net);
    QCOMPARE(f.panelStaff, f.staff);
    QCOMPARE(f.profileStaff, f.staff);
    QCOMPARE(f.panelSeats, f.seats);
}

// A payment, a paid term, a new student, a seat handover and an approval:
// before and after, every endpoint that counts students, staff or seats, or
// sums the fees, agrees with the others; each change moves them all, and the
// log tells each one with its actor, target and details.
void TestStandinWorld::oneStoryAcrossEndpoints()
{
    const Figures before = figures();
    agree(before);
    if (QTest::currentTestFailed())
        return;

    // A payment and a paid term on an overdue account.
    const FeesView fees = await(students_->fees(kYear, {}));
    const auto overdue = std::find_if(fees.rows.begin(), fees.rows.end(), [](const FeeRow &r) {
        return r.status == QLatin1String("overdue") && r.balance > 500;
    });
    QVERIFY(overdue != fees.rows.end());
    QVERIFY(await(students_->recordPayment(overdue->id, kYear, 500, QStringLiteral("UPI"), {})));
    const FeesView paidOnce = await(students_->fees(kYear, {}));
    const FeeRow row =
        *std::find_if(paidOnce.rows.begin(), paidOnce.rows.end(), [&](const FeeRow &r) { return r.id == overdue->id; });
    const auto open = std::find_if(row.terms.begin(), row.terms.end(),
                                   [&](const FeeTerm &t) { return !t.paid && t.amount <= row.balance; });
    QVERIFY(open != row.terms.end());
    const std::optional<FeeRow> termPaid = await(students_->payTerm(row.id, kYear, open->name));
    QVERIFY(termPaid);
    const qint64 paidIn = termPaid->paid - overdue->paid;
    QCOMPARE(paidIn, 500 + open->amount);

    // A new student in the grade that had none.
    const Student added = await(students_->create(
        obj(R"({"fullName":"Kavya Story","academicYear":"2025-2026","className":"Grade 6","section":"A"})")));

    // The vacant seat handed to a teacher of the roll.
    const SeatData seats = await(batches_->seats(kYear));
    const auto vacant = std::find_if(seats.seats.begin(), seats.seats.end(), [](const Seat &s) { return !s.current; });
    QVERIFY(vacant != seats.seats.end());
    const Handover handed = await(batches_->handover(vacant->id, QStringLiteral("stf-107"),
                                                     QStringLiteral("2026-02-02"), QStringLiteral("Cover")));
    QCOMPARE(handed.name, QStringLiteral("Sneha Patil"));

    // An access request approved.
    AdminService admin(*api_);
    AdminPanel panel = await(admin.load());
    const RequestQueue queue = panel.requests;
    const auto pending = std::find_if(panel.requests.requests.begin(), panel.requests.requests.end(),
                                      [](const AccessRequest &r) { return r.isPending(); });
    QVERIFY(pending != panel.requests.requests.end());
    const AccessRequest request = *pending;
    await(admin.decide(request.id, QStringLiteral("approve")));

    const Figures after = figures();
    agree(after);
    QCOMPARE(after.treeStudents, before.treeStudents + 1);
    QCOMPARE(after.fees.collected, before.fees.collected + paidIn);
    // The new student owes the class's fee, and nothing is paid yet.
    const FeesView newFees = await(students_->fees(kYear, {}));
    const FeeRow fresh =
        *std::find_if(newFees.rows.begin(), newFees.rows.end(), [&](const FeeRow &r) { return r.id == added.id; });
    QVERIFY(fresh.net > 0);
    QCOMPARE(fresh.paid, qint64(0));
    QCOMPARE(after.fees.net, before.fees.net + fresh.net);
    QCOMPARE(after.fees.balance, before.fees.balance - paidIn + fresh.net);
    QCOMPARE(after.seats, before.seats);
    const SeatData seatsAfter = await(batches_->seats(kYear));
    QVERIFY(std::all_of(seatsAfter.seats.begin(), seatsAfter.seats.end(), [](const Seat &s) { return s.current; }));
    panel = await(admin.load());
    QCOMPARE(panel.requests.pending, queue.pending - 1);
    QCOMPARE(panel.requests.approved, queue.approved + 1);
    const auto decided = std::find_if(panel.requests.requests.begin(), panel.requests.requests.end(),
                                      [&](const AccessRequest &r) { return r.id == request.id; });
    QCOMPARE(decided->status, QStringLiteral("approved"));

    // The log tells each change: who, on what, and the facts.
    const LogsData log = await(LogsService(*api_).load());
    const std::optional<LogEntry> payment =
        logEntry(log, QStringLiteral("fees"), QStringLiteral("Recorded a payment of \u20b9500"));
    QVERIFY(payment);
    QCOMPARE(payment->action, QStringLiteral("payment"));
    QCOMPARE(payment->actor.kind, QStringLiteral("institute"));
    QCOMPARE(payment->targetLabel, overdue->fullName);
    QCOMPARE(dec::text(payment->details, "mode"), QStringLiteral("UPI"));
    const std::optional<LogEntry> term =
        logEntry(log, QStringLiteral("fees"), QStringLiteral("Marked %1 paid").arg(open->name));
    QVERIFY(term);
    QCOMPARE(term->targetLabel, overdue->fullName);
    const std::optional<LogEntry> enrolled =
        logEntry(log, QStringLiteral("students"), QStringLiteral("Enrolled Kavya Story"));
    QVERIFY(enrolled);
    QCOMPARE(enrolled->targetKind, QStringLiteral("student"));
    QCOMPARE(dec::text(enrolled->details, "className"), QStringLiteral("Grade 6"));
    QCOMPARE(dec::text(enrolled->details, "instituteId"), added.instituteId);
    const std::optional<LogEntry> seat =
        logEntry(log, QStringLiteral("batches"), QStringLiteral("Reassigned %1 to Sneha Patil").arg(vacant->seatId));
    QVERIFY(seat);
    QCOMPARE(seat->action, QStringLiteral("reassigned"));
    QCOMPARE(seat->targetLabel, vacant->seatId);
    QCOMPARE(dec::text(seat->details, "from"), QStringLiteral("2026-02-02"));
    const std::optional<LogEntry> approved = logEntry(
        log, QStringLiteral("admin"), QStringLiteral("Approved %1 for %2").arg(request.areaLabel, request.staff));
    QVERIFY(approved);
    QCOMPARE(approved->targetLabel, request.staff);
    // The admin panel's recent activity is the log's newest.
    QVERIFY(!panel.events.isEmpty());
    QCOMPARE(panel.events.first().title, approved->summary);
}

// Every student seated in the tree is on the roll in that year, class and
// section, and every roll student of a place the tree has is seated there;
// also after a shuffle has moved students between sections.
void TestStandinWorld::treeAndRollHoldTheSameStudents()
{
    sameStudents();
    if (QTest::currentTestFailed())
        return;
    const GradeDetail before = await(batches_->grade(kYear, QStringLiteral("Grade 1")));
    const GradeDetail after = await(batches_->shuffle(kYear, QStringLiteral("Grade 1"), QStringLiteral("even")));
    QCOMPARE(after.total, before.total);
    sameStudents();
}

void TestStandinWorld::sameStudents()
{
    const BatchTree tree = await(batches_->tree());
    for (const QString &yearName : {kYear, kNextYear}) {
        const std::optional<BatchYear> year = tree.year(yearName);
        QVERIFY(year);
        Places inTree;
        for (const BatchGrade &g : year->grades) {
            for (const BatchSection &s : g.sections) {
                QSet<QString> &here = inTree[place(g.grade, s.section)];
                for (const BatchStudent &st : s.students)
                    here.insert(st.instituteId + QLatin1Char(' ') + st.fullName);
            }
        }
        Places onRoll;
        for (const Student &s : await(students_->list(yearName, {}, {}, {}, {})))
            onRoll[place(s.className, s.section)].insert(s.instituteId + QLatin1Char(' ') + s.fullName);

        qsizetype seated = 0;
        for (auto it = inTree.cbegin(); it != inTree.cend(); ++it) {
            QVERIFY2(it.value() == onRoll.value(it.key()), qPrintable(yearName + QLatin1Char(' ') + it.key()));
            seated += it.value().size();
        }
        QVERIFY(seated > 0);
        if (yearName == kYear) {
            // The current year is set up in full: the roll has nobody elsewhere.
            QCOMPARE(QSet<QString>(onRoll.keyBegin(), onRoll.keyEnd()),
                     QSet<QString>(inTree.keyBegin(), inTree.keyEnd()));
            QCOMPARE(year->total, qint64(seated));
        }
    }
}

// Over the whole seed, in both years: nothing is paid beyond the net, the
// balance is what is left of it, a concession lowers its term, and the
// summary adds up the same way.
void TestStandinWorld::feeAccountsAddUp()
{
    int concessions = 0;
    for (const QString &year : {kYear, kNextYear}) {
        const FeesView view = await(students_->fees(year, {}));
        QVERIFY(!view.rows.isEmpty());
        qint64 net = 0, collected = 0, balance = 0;
        for (const FeeRow &r : view.rows) {
            const QString who = year + QLatin1Char(' ') + r.fullName;
            QVERIFY2(r.paid >= 0 && r.paid <= r.net, qPrintable(who));
            QVERIFY2(r.paid + r.balance == r.net, qPrintable(who));
            qint64 terms = 0, gross = 0;
            for (const FeeTerm &t : r.terms)
                terms += t.amount;
            QVERIFY2(terms == r.net, qPrintable(who));
            for (const FeeTerm &t : r.terms)
                if (t.concession.isEmpty())
                    gross = std::max(gross, t.amount);
            if (!r.concession().isEmpty()) {
                ++concessions;
                QVERIFY2(r.discount > 0, qPrintable(who));
                for (const FeeTerm &t : r.terms)
                    if (!t.concession.isEmpty())
                        QVERIFY2(t.amount == gross - r.discount, qPrintable(who));
            } else {
                QCOMPARE(r.discount, qint64(0));
            }
            net += r.net;
            collected += r.paid;
            balance += r.balance;
        }
        QCOMPARE(view.summary.net, net);
        QCOMPARE(view.summary.collected, collected);
        QCOMPARE(view.summary.balance, balance);
        QCOMPARE(view.summary.collected + view.summary.balance, view.summary.net);
    }
    QVERIFY(concessions > 0);
}

// Marking a term paid stores the amount the confirmation offers (the term's
// amount as the fee list shows it), also after ad-hoc money that settled no
// term: that money stays credit towards the later terms. A term asking more
// than the balance is refused, and the account stays as it was.
void TestStandinWorld::payingATermStoresWhatItOffers()
{
    const auto unpaidConcession = [](const FeeTerm &t) { return !t.concession.isEmpty() && !t.paid; };
    const FeesView view = await(students_->fees(kYear, {}));
    const auto it = std::find_if(view.rows.begin(), view.rows.end(), [&](const FeeRow &r) {
        return std::any_of(r.terms.begin(), r.terms.end(),
                           [&](const FeeTerm &t) { return unpaidConcession(t) && t.amount + 100 <= r.balance; });
    });
    QVERIFY2(it != view.rows.end(), "a seeded account with an unpaid concession term below its balance");
    const FeeRow before = *it;
    const FeeTerm term = *std::find_if(before.terms.begin(), before.terms.end(), [&](const FeeTerm &t) {
        return unpaidConcession(t) && t.amount + 100 <= before.balance;
    });

    const std::optional<FeeRow> partly = await(students_->recordPayment(before.id, kYear, 100, "UPI", {}));
    QVERIFY(partly);
    QCOMPARE(partly->paid, before.paid + 100);
    // What the card offers: the term's amount in the row it shows.
    const FeeTerm shown = *std::find_if(partly->terms.begin(), partly->terms.end(),
                                        [&](const FeeTerm &t) { return t.name == term.name; });
    QVERIFY(!shown.paid);
    const qint64 offered = shown.amount;
    QCOMPARE(offered, term.amount);

    QVERIFY(await(students_->payTerm(before.id, kYear, term.name)));
    // Read back: the stored payment, the totals and the log all say `offered`.
    const FeesView reread = await(students_->fees(kYear, {}));
    const FeeRow after =
        *std::find_if(reread.rows.begin(), reread.rows.end(), [&](const FeeRow &r) { return r.id == before.id; });
    QCOMPARE(after.paid - partly->paid, offered);
    QCOMPARE(after.balance, partly->balance - offered);
    QCOMPARE(after.paid + after.balance, after.net);
    QVERIFY(after.paymentFor(term.name));
    const std::optional<LogEntry> logged = logEntry(await(LogsService(*api_).load()), QStringLiteral("fees"),
                                                    QStringLiteral("Marked %1 paid").arg(term.name));
    QVERIFY(logged);
    const json::value *amount = logged->details.if_contains("amount");
    QVERIFY(amount && amount->is_int64());
    QCOMPARE(amount->as_int64(), offered);

    // One rupee left: a term asking more is refused, nothing stored.
    QVERIFY(after.balance > 1);
    const std::optional<FeeRow> nearly =
        await(students_->recordPayment(before.id, kYear, after.balance - 1, "UPI", {}));
    QVERIFY(nearly);
    QCOMPARE(nearly->balance, 1);
    const auto open = std::find_if(nearly->terms.begin(), nearly->terms.end(),
                                   [](const FeeTerm &t) { return !t.paid && t.started() && t.amount > 1; });
    QVERIFY(open != nearly->terms.end());
    try {
        await(students_->payTerm(before.id, kYear, open->name));
        QFAIL("a term above the balance was taken");
    } catch (const ApiException &e) {
        QCOMPARE(e.statusCode(), 409);
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("balance")), e.what());
    }
    const FeesView unchanged = await(students_->fees(kYear, {}));
    const FeeRow same =
        *std::find_if(unchanged.rows.begin(), unchanged.rows.end(), [&](const FeeRow &r) { return r.id == before.id; });
    QCOMPARE(same.paid, nearly->paid);
    QCOMPARE(same.balance, 1);
}

// The same seat changes hands twice; each handover closes the holding it
// ends, on the day before the new one starts.
void TestStandinWorld::seatHandedOverTwice()
{
    const SeatData seats = await(batches_->seats(kYear));
    const auto seat = std::find_if(seats.seats.begin(), seats.seats.end(), [](const Seat &s) {
        return s.current && s.current->staff == QLatin1String("stf-110");
    });
    QVERIFY(seat != seats.seats.end());
    const QString path = QStringLiteral("/seats/") + ApiClient::segment(seat->id) + QStringLiteral("/handover");

    const struct {
        const char *staff, *name, *from, *closedName, *closedTo;
    } steps[] = {{"stf-109", "Lakshmi Pillai", "2025-11-03", "Devendra Singh", "2025-11-02"},
                 {"stf-108", "Farhan Shaikh", "2026-01-12", "Lakshmi Pillai", "2026-01-11"}};
    for (const auto &step : steps) {
        const json::value reply =
            await(api_->post(path, json::object{{"staff", step.staff}, {"from", step.from}, {"note", "Rota"}}));
        const json::object &closed = reply.at("closed").as_object();
        QCOMPARE(dec::text(closed, "name"), QString::fromUtf8(step.closedName));
        QCOMPARE(dec::text(closed, "to"), QString::fromUtf8(step.closedTo));
        QCOMPARE(dec::text(reply.at("handedTo").as_object(), "name"), QString::fromUtf8(step.name));
    }
    QVERIFY(standin_.running());

    const SeatData after = await(batches_->seats(kYear));
    const auto again =
        std::find_if(after.seats.begin(), after.seats.end(), [&](const Seat &s) { return s.id == seat->id; });
    QVERIFY(again != after.seats.end());
    QCOMPARE(again->holders.size(), seat->holders.size() + 2);
    QCOMPARE(again->current->staff, QStringLiteral("stf-108"));
    const QList<SeatHolder> &h = again->holders;
    QCOMPARE(h[h.size() - 3].to, QStringLiteral("2025-11-02"));
    QCOMPARE(h[h.size() - 2].from, QStringLiteral("2025-11-03"));
    QCOMPARE(h[h.size() - 2].to, QStringLiteral("2026-01-11"));
    QVERIFY(h.last().to.isEmpty());
}

int TestStandinWorld::teacherSlots(const QString &name)
{
    int n = 0;
    const std::optional<BatchYear> year = await(batches_->tree()).year(kYear);
    for (const BatchGrade &g : year->grades)
        n += slotsTaughtBy(await(batches_->timetables(kYear, g.grade)), name);
    return n;
}

// The seed gave Priya Kulkarni a second seat (Rahul Joshi's). Handing that
// seat on moves its periods only: she keeps the periods of her own seat.
void TestStandinWorld::handoverMovesOnlyThatSeat()
{
    const QString priya = QStringLiteral("Priya Kulkarni");
    const SeatData seats = await(batches_->seats(kYear));
    QList<Seat> hers;
    for (const Seat &s : seats.seats)
        if (s.current && s.current->staff == QLatin1String("stf-105"))
            hers.push_back(s);
    QCOMPARE(hers.size(), 2);
    const auto second = std::find_if(hers.begin(), hers.end(), [](const Seat &s) { return s.holders.size() > 1; });
    QVERIFY(second != hers.end());

    const int before = teacherSlots(priya);
    QVERIFY(before > 0);
    const Handover h = await(batches_->handover(second->id, QStringLiteral("stf-102"), QStringLiteral("2026-02-02"),
                                                QStringLiteral("Timetable")));
    QCOMPARE(h.name, QStringLiteral("Karan Malhotra"));
    QVERIFY(h.periods > 0);
    const int after = teacherSlots(priya);
    QVERIFY2(after > 0 && after < before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
}

void TestStandinWorld::handoverToUnknownStaff()
{
    const SeatData seats = await(batches_->seats(kYear));
    const auto held = std::find_if(seats.seats.rbegin(), seats.seats.rend(), [](const Seat &s) { return s.current; });
    QVERIFY(held != seats.seats.rend());
    const Seat seat = *held;
    try {
        await(batches_->handover(seat.id, QStringLiteral("stf-nobody"), QStringLiteral("2026-03-02"), {}));
        QFAIL("a seat was handed to an unknown id");
    } catch (const ApiException &e) {
        QCOMPARE(e.statusCode(), 404);
    }
    const SeatData after = await(batches_->seats(kYear));
    const auto same =
        std::find_if(after.seats.begin(), after.seats.end(), [&](const Seat &s) { return s.id == seat.id; });
    QCOMPARE(same->holders.size(), seat.holders.size());
    QCOMPARE(same->current->staff, seat.current->staff);
}

// Staff and student codes run on: a removal never lets a code come back.
void TestStandinWorld::codesNeverRepeat()
{
    const Staff first = await(staff_->create(obj(R"({"fullName":"Code One"})")));
    const QList<Staff> roll = await(staff_->list({}));
    const auto other = std::find_if(roll.begin(), roll.end(), [&](const Staff &m) {
        return m.id != first.id && !m.fullName.startsWith(QLatin1String("Code"));
    });
    QVERIFY(other != roll.end());
    await(staff_->remove(other->id));
    const Staff second = await(staff_->create(obj(R"({"fullName":"Code Two"})")));
    QSet<QString> codes;
    for (const Staff &m : await(staff_->list({}))) {
        QVERIFY2(!codes.contains(m.staffId), qPrintable(m.staffId));
        codes.insert(m.staffId);
    }
    QVERIFY(first.staffId != second.staffId);

    const Student a = await(students_->create(obj(R"({"fullName":"Pupil One","academicYear":"2025-2026"})")));
    const QList<Student> pupils = await(students_->list(kYear, {}, {}, {}, {}));
    const auto older = std::find_if(pupils.begin(), pupils.end(), [&](const Student &s) { return s.id != a.id; });
    await(students_->remove(older->id));
    const Student b = await(students_->create(obj(R"({"fullName":"Pupil Two","academicYear":"2025-2026"})")));
    QVERIFY(a.instituteId != b.instituteId);
    QSet<QString> ids;
    for (const Student &s : await(students_->list({}, {}, {}, {}, {}))) {
        QVERIFY2(!ids.contains(s.instituteId), qPrintable(s.instituteId));
        ids.insert(s.instituteId);
    }
}

// Dates are read exactly as "YYYY-MM-DD"; texts have a length cap. A refusal
// says which field and why.
void TestStandinWorld::strictRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // 0: accepted
    QTest::addColumn<QString>("says");

    const QByteArray longName = "\"" + QByteArray(kLongText, 'x') + "\"";
    QTest::newRow("holiday with slashes")
        << QByteArray("POST") << "/holidays" << QByteArray(R"({"year":"2025-2026","name":"Fete","from":"2025/02/03"})")
        << 400 << "date";
    QTest::newRow("holiday without leading zeros")
        << QByteArray("POST") << "/holidays" << QByteArray(R"({"year":"2025-2026","name":"Fete","from":"2025-2-3"})")
        << 400 << "date";
    QTest::newRow("holiday on a day that does not exist")
        << QByteArray("POST") << "/holidays" << QByteArray(R"({"year":"2025-2026","name":"Fete","from":"2025-02-30"})")
        << 400 << "date";
    QTest::newRow("holiday as written") << QByteArray("POST") << "/holidays"
                                        << QByteArray(R"({"year":"2025-2026","name":"Fete","from":"2026-02-03"})") << 0
                                        << "";
    QTest::newRow("exit date with slashes")
        << QByteArray("POST") << "/students/bulk-exit" << QByteArray(R"({"ids":["stu1"],"exitDate":"2026/03/31"})")
        << 400 << "date";
    QTest::newRow("birth date with slashes")
        << QByteArray("POST") << "/students" << QByteArray(R"({"fullName":"Dated Pupil","dateOfBirth":"2015/04/09"})")
        << 400 << "dateOfBirth";
    QTest::newRow("birth date as a date-time")
        << QByteArray("POST") << "/students"
        << QByteArray(R"({"fullName":"Dated Pupil","dateOfBirth":"2015-04-09T00:00:00.000Z"})") << 0 << "";
    QTest::newRow("joining date with slashes")
        << QByteArray("POST") << "/staff" << QByteArray(R"({"fullName":"Dated Member","joiningDate":"03/06/2024"})")
        << 400 << "joiningDate";
    QTest::newRow("name at the cap") << QByteArray("POST") << "/staff"
                                     << QByteArray(R"({"fullName":)" + QByteArray("\"") +
                                                   QByteArray(kLongText - 1, 'y') + "\"}")
                                     << 0 << "";
    QTest::newRow("name over the cap") << QByteArray("POST") << "/staff"
                                       << QByteArray(R"({"fullName":)" + longName + "}") << 400 << "too long";
    QTest::newRow("notes over the cap") << QByteArray("POST") << "/students"
                                        << QByteArray(R"({"fullName":"Long Notes","notes":)" + longName + "}") << 400
                                        << "too long";
    QTest::newRow("syllabus name over the cap")
        << QByteArray("PUT") << "/syllabus?scope=extra"
        << QByteArray(R"({"grades":[{"id":"g","name":)" + longName + "}]}") << 400 << "too long";
}

void TestStandinWorld::strictRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, says);

    const json::value value = dec::parse(body);
    try {
        if (method == "POST")
            await(api_->post(path, value));
        else
            await(api_->put(path.section(QLatin1Char('?'), 0, 0), value,
                            {{QStringLiteral("scope"), path.section(QLatin1Char('='), 1)}}));
        QCOMPARE(status, 0);
    } catch (const ApiException &e) {
        QCOMPARE(e.statusCode(), status);
        QVERIFY2(e.message().contains(says), qPrintable(e.message()));
    }
}

// The subjects offered for staff are the syllabus's, and follow its edits.
void TestStandinWorld::staffSubjectsComeFromTheSyllabus()
{
    SyllabusService syllabus(*api_);
    SyllabusTree tree = await(syllabus.load(SyllabusScope::curriculum));
    QStringList names;
    for (const Grade &g : tree)
        for (const Subject &s : g.subjects)
            if (!names.contains(s.name))
                names << s.name;
    QVERIFY(!names.isEmpty());
    QCOMPARE(await(staff_->subjects()), names);

    Subject added;
    added.id = newId();
    added.name = QStringLiteral("Computer Applications");
    tree.front().subjects.push_back(added);
    await(syllabus.save(SyllabusScope::curriculum, tree));
    QCOMPARE(await(staff_->subjects()), names << added.name);
}

void TestStandinWorld::syllabusAndExamWritesAreLogged()
{
    SyllabusService syllabus(*api_);
    await(syllabus.save(SyllabusScope::extra, await(syllabus.load(SyllabusScope::extra))));
    ExamService exams(*api_);
    await(exams.addExam(kYear, QStringLiteral("Grade 2"), QStringLiteral("Quiz Week")));

    LogsService logs(*api_);
    const LogsData data = await(logs.load());
    QVERIFY(logHas(data, QStringLiteral("Saved the extra-curricular syllabus")));
    QVERIFY(logHas(data, QStringLiteral("Added Quiz Week")));
}

QTEST_GUILESS_MAIN(TestStandinWorld)
#include "tst_standin_world.moc"
