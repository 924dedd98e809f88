// The stand-in's demo institute as one world: the year tree and the roll hold
// the same students, fee accounts add up, seats change hands cleanly, codes
// never repeat, and requests are checked strictly. Writes the other domains
// see (the syllabus, the exam plan) reach them and the activity log.

#include "core/api_client.h"
#include "core/json.h"
#include "models/syllabus.h"
#include "services/batch_service.h"
#include "services/exam_service.h"
#include "services/logs_service.h"
#include "services/staff_service.h"
#include "services/student_service.h"
#include "services/syllabus_service.h"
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

const QString kYear = QStringLiteral("2025-26");
const QString kNextYear = QStringLiteral("2026-27");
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

} // namespace

class TestStandinWorld : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void treeAndRollHoldTheSameStudents();
    void feeAccountsAddUp();
    void payingATermRecordsItsDue();
    void seatHandedOverTwice();
    void handoverMovesOnlyThatSeat();
    void handoverToUnknownStaff();
    void codesNeverRepeat();
    void strictRequests_data();
    void strictRequests();
    void staffSubjectsComeFromTheSyllabus();
    void syllabusAndExamWritesAreLogged();

private:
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

// Paying a concession term records what it asks, also after an ad-hoc
// payment: the account never ends up paid beyond its net.
void TestStandinWorld::payingATermRecordsItsDue()
{
    const FeesView view = await(students_->fees(kYear, {}));
    const auto it = std::find_if(view.rows.begin(), view.rows.end(), [](const FeeRow &r) {
        return std::any_of(r.terms.begin(), r.terms.end(),
                           [](const FeeTerm &t) { return !t.concession.isEmpty() && !t.paid; });
    });
    QVERIFY2(it != view.rows.end(), "a seeded account with an unpaid concession term");
    const FeeRow before = *it;
    const FeeTerm term = *std::find_if(before.terms.begin(), before.terms.end(),
                                       [](const FeeTerm &t) { return !t.concession.isEmpty() && !t.paid; });

    const std::optional<FeeRow> partly = await(students_->recordPayment(before.id, kYear, 100, "UPI", {}));
    QVERIFY(partly);
    QCOMPARE(partly->paid, before.paid + 100);
    const std::optional<FeeRow> after = await(students_->payTerm(before.id, kYear, term.name));
    QVERIFY(after);
    QCOMPARE(after->paid, before.paid + term.amount);
    QCOMPARE(after->balance, before.balance - term.amount);
    QCOMPARE(after->paid + after->balance, after->net);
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
    const Seat seat = seats.seats.last();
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

    const Student a = await(students_->create(obj(R"({"fullName":"Pupil One","academicYear":"2025-26"})")));
    const QList<Student> pupils = await(students_->list(kYear, {}, {}, {}, {}));
    const auto older = std::find_if(pupils.begin(), pupils.end(), [&](const Student &s) { return s.id != a.id; });
    await(students_->remove(older->id));
    const Student b = await(students_->create(obj(R"({"fullName":"Pupil Two","academicYear":"2025-26"})")));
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
        << QByteArray("POST") << "/holidays" << QByteArray(R"({"year":"2025-26","name":"Fete","from":"2025/02/03"})")
        << 400 << "date";
    QTest::newRow("holiday without leading zeros")
        << QByteArray("POST") << "/holidays" << QByteArray(R"({"year":"2025-26","name":"Fete","from":"2025-2-3"})")
        << 400 << "date";
    QTest::newRow("holiday on a day that does not exist")
        << QByteArray("POST") << "/holidays" << QByteArray(R"({"year":"2025-26","name":"Fete","from":"2025-02-30"})")
        << 400 << "date";
    QTest::newRow("holiday as written") << QByteArray("POST") << "/holidays"
                                        << QByteArray(R"({"year":"2025-26","name":"Fete","from":"2026-02-03"})") << 0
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
