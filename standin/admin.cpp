// The admin panel of an institute and its activity log.

#include "admin.h"

#include "domains.h"
#include "seed.h"
#include "world.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <string_view>

namespace standin {

namespace {

// An invalid time (a record without one) is the empty text.
QString iso(const QDateTime &t) { return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString(); }
// The hours may be fractional and are cut to whole seconds, so 2.5 gives a time 9000 seconds back.
// The clock is read afresh on each call, which means two calls with the same argument can differ
// by a few milliseconds.
QDateTime hoursAgo(double h) { return QDateTime::currentDateTimeUtc().addSecs(qint64(-h * 3600)); }

// --- the activity log ---------------------------------------------------------

const QStringList kLogAreas = {QStringLiteral("trainers"), QStringLiteral("batches"), QStringLiteral("students"),
                               QStringLiteral("syllabus"), QStringLiteral("fees"),    QStringLiteral("exams"),
                               QStringLiteral("admin"),    QStringLiteral("profile")};

// One line of the log: the caller's LogChange together with who made it and when. An invalid `at`
// marks an entry without a known time. Such an entry is still counted and listed by logsJson, but
// eventsJson leaves it out.
struct LogEntry {
    QString id;
    LogChange change;
    QDateTime at;
    QString actorName;
    QString actorKind; // "institute" or "staff"
    // Filled only for a staff actor whose code is known; for the institute itself it stays empty.
    QString actorStaffId;
};

// Entries are appended at the end, and the readers walk the list backwards to show the newest
// first. Code that inserts elsewhere has to keep that order, since nothing sorts the list later.
struct Log {
    QList<LogEntry> entries; // oldest first
};

// --- the admin panel --------------------------------------------------------------

struct Area {
    // The key is what StaffLogin::access and AccessRequest::area store; the label and description
    // are for display only. Changing a key therefore cuts the link to grants and requests already
    // held under the old one.
    QString key, label, desc;
    bool sensitive = false;
};

// A member of the staff roll with the areas granted to their login; the
// name, code and role are the roll's.
struct StaffLogin {
    QString id;
    // Area keys, each held once. A key need not be among Panel::areas, so a grant can outlive the
    // area it was made for.
    QStringList access;
};

// A request starts as "pending" and changes once, to "approved" or "declined". Until then
// `decidedAt` is invalid, which requestJson sends as null.
struct AccessRequest {
    QString id, staff, area, reason, status; // staff: the member's id on the roll
    QDateTime at, decidedAt;
};

// The access side of one institute. It holds only ids of staff; names, codes and roles are looked
// up on the roll each time the panel is built, so a change on the roll shows here without any
// copying.
struct Panel {
    QList<Area> areas;
    QList<StaffLogin> staff;
    QList<AccessRequest> requests;
};

// The state this file keeps between requests, stored as a slot of State. Entries appear on first
// use through logOf and panelOf, so other code should go through those two and not read the hashes
// directly, or it may miss the seeding.
struct AdminData {
    QHash<QString, Log> logs;     // by institute user id
    QHash<QString, Panel> panels; // by institute user id
};

// Decides whether an institute starts with the seeded story or with an empty log and panel. It
// goes by the account's e-mail, so it holds only while that e-mail is the seed's.
bool isDemoInstitute(const User &u) { return u.email == QLatin1String(seed::kInstituteEmail); }

// Null when no account answers to the seed's e-mail, so the caller has to check the result.
const User *demoInstitute(State &state) { return state.userByLogin(QString::fromUtf8(seed::kInstituteEmail)); }

// The areas every institute's panel starts with, demo or not. The order here is the order in which
// panelJson sends them, and the last value of each row is the `sensitive` flag.
QList<Area> seedAreas()
{
    return {
        {"staff", "Staff", "Add staff, edit records and roles.", false},
        {"students", "Students", "Enrol students and edit their records.", false},
        {"batches", "Batches", "Years, grades, sections and the timetable.", false},
        {"syllabus", "Syllabus", "The curriculum and the year\u2019s portion.", false},
        {"examcell", "Exam cell", "Plan exams and enter marks.", false},
        {"fees", "Fees", "Collect payments and set fee structures.", true},
        {"store", "Store", "The public profile and the template store.", false},
        {"logs", "Activity log", "Everything that changed, and who changed it.", true},
        {"admin", "Admin panel", "Grant access and see payroll.", true},
    };
}

// --- the demo institute's story ------------------------------------------------------

// The index in seed::kTeachers of the teacher with that id.
constexpr std::size_t teacherIndex(std::string_view id)
{
    // Plain index loop so that the lookup can run at compile time and its result can be used in
    // the static_asserts below.
    std::size_t i = 0;
    while (i < seed::kTeachers.size() && id != seed::kTeachers[i].id)
        ++i;
    // Without a match this is kTeachers.size(), one past the last valid index, and not an error by
    // itself.
    return i;
}

// The staff logins of the demo panel: curriculum teachers who sign in on the
// platform.
constexpr std::size_t kTrainer = teacherIndex("stf-101");
constexpr std::size_t kEnglish = teacherIndex("stf-104");
constexpr std::size_t kSocial = teacherIndex("stf-107");
constexpr std::size_t kSports = teacherIndex("stf-110");
// An id missing from the teacher table would yield the table's size, so this stops the build
// before kSports could index past the end.
static_assert(kSports < seed::kTeachers.size());
// Ties the id to the name of the demo trainer's account. recordChange finds a staff member's code
// by comparing names, so the trainer's own changes get the right code only while these two agree.
static_assert(std::string_view(seed::kTeachers[kTrainer].name) == seed::kTrainerName);

// The name as the seed has it. seedLog prefers the roll's name for the members whose facts it
// reads and falls back to this one.
QString teacherName(std::size_t t) { return QString::fromUtf8(seed::kTeachers[t].name); }

// The staff code the roll gives a teacher: it seeds the curriculum's teachers
// first, in their order, and numbers its members from "OAK-S-001".
QString teacherCode(std::size_t t) { return QStringLiteral("OAK-S-%1").arg(int(t) + 1, 3, 10, QLatin1Char('0')); }

// Only the first subject counts, so a teacher of several subjects is named after the one listed
// first. Each teacher used here needs at least one subject.
QString teacherRole(std::size_t t)
{
    return QString::fromUtf8(seed::kTeachers[t].subjects[0]) + QStringLiteral(" teacher");
}

QString teacherId(std::size_t t) { return QString::fromUtf8(seed::kTeachers[t].id); }

// The index counts from zero. topGradeOf passes `toGrade` less one, so a `toGrade` of 10 reads the
// entry at index 9.
QString gradeName(int index) { return QString::fromUtf8(seed::kGrades[std::size_t(index)]); }

// The highest grade a teacher takes.
QString topGradeOf(std::size_t t) { return gradeName(seed::kTeachers[t].toGrade - 1); }

// Adds up the sections of each grade of the current year; the seeded timetable entry gives the sum
// as its number of sections.
int currentSectionCount()
{
    int n = 0;
    for (int g = 0; g < seed::kCurrentGrades; ++g)
        n += seed::currentSections(g);
    return n;
}

// Builds the demo panel so that grants and requests agree: the approved request r3 asks for
// "students", and that member's access already holds it, while the area of the declined r12 is
// missing from its member's access. Times are relative to now, so the queue looks recent whenever
// the panel is first opened.
Panel seedPanel()
{
    Panel p;
    p.areas = seedAreas();
    // Only ids and area keys are stored. A member who is not on the roll is left out of the staff
    // list by panelJson.
    p.staff = {
        {teacherId(kTrainer), {"syllabus", "examcell"}},
        {teacherId(kEnglish), {"syllabus", "students"}},
        {teacherId(kSocial), {"students", "batches"}},
        // "library": an area that is no longer offered, so no tile shows it.
        {teacherId(kSports), {"library"}},
    };
    // The trailing empty braces leave `decidedAt` invalid for the pending requests. The id "r3" is
    // repeated in the seeded log entry of its approval, and its decision 70 hours ago matches that
    // entry's time, so change them together.
    p.requests = {
        {"r1",
         teacherId(kTrainer),
         "fees",
         QStringLiteral("I collect the %1 term fees on Saturdays.").arg(topGradeOf(kTrainer)),
         "pending",
         hoursAgo(3),
         {}},
        {"r2", teacherId(kSocial), "examcell", "Entering marks for my class.", "pending", hoursAgo(26), {}},
        {"r3", teacherId(kEnglish), "students", "", "approved", hoursAgo(72), hoursAgo(70)},
        {"r12", teacherId(kSports), "admin", "Need to see payroll.", "declined", hoursAgo(120), hoursAgo(118)},
    };
    return p;
}

// The demo institute's log tells what its records hold: the members it
// added with their roles, pay and joining dates from the staff roll, the
// student it enrolled and the payment it recorded from his roll record and
// fee account. A record the roll no longer holds keeps the seed's words.
void seedLog(Standin &s, Log &log, const User &inst)
{
    // A log entry in short form: the age in hours and a flag for the actor stand in for the time
    // and the names, which the last loop fills in.
    struct Seed {
        double hours; // below 0: a record without a time (imported)
        bool staff;   // by the demo trainer
        LogChange c;
    };
    // Reads a member's facts from the roll, or makes them up from the seed when the roll has none.
    // The fallback has no joining date and a salary of 0, and `salaried` omits both in that case.
    const auto facts = [&s, &inst](std::size_t t) {
        return rollStaffFacts(s, inst, teacherId(t))
            .value_or(RollStaffFacts{teacherName(t), teacherCode(t), teacherRole(t), QString(), 0});
    };
    const RollStaffFacts trainerFacts = facts(kTrainer);
    const RollStaffFacts sportsFacts = facts(kSports);
    const QString trainer = trainerFacts.name;
    const QString mathsGrade = topGradeOf(kTrainer);
    const QString english = teacherName(kEnglish);
    const QString studentName = QString::fromUtf8(seed::kStudentName);
    // The starting value is used when no student on the roll has this name. Its id stays empty,
    // and that is what makes the payment lookup below return nothing.
    RollStudent student{{},
                        {},
                        studentName,
                        {},
                        {},
                        {},
                        QString::fromUtf8(seed::kCurrentYear),
                        gradeName(seed::kStudentGrade),
                        QString::fromUtf8(seed::kStudentSection)};
    // The first student with the full name wins; a namesake further down the list is not
    // considered.
    for (const RollStudent &r : rollStudents(s, inst))
        if (r.fullName == studentName) {
            student = r;
            break;
        }
    // Payments are looked up for the year of the record that was found, which need not be the
    // seed's current year.
    const QList<RollPayment> payments =
        student.id.isEmpty() ? QList<RollPayment>() : rollPayments(s, inst, student.id, student.academicYear);
    // Details of the first payment in the list, or an empty object when there is none; the log
    // entry is written in both cases.
    const auto payment = [&payments]() -> json::object {
        if (payments.isEmpty())
            return json::object{};
        const RollPayment &p = payments.first();
        return json::object{
            {"term", str(p.termName)}, {"amount", p.amount}, {"mode", str(p.mode)}, {"dueDate", str(p.dueDate)}};
    };
    // The role goes in first because eventsJson shows the first non-empty text among the details.
    // Unknown facts are left out, so the log doesn't show an empty date or a salary of 0.
    const auto salaried = [](const RollStaffFacts &f) {
        json::object o{{"role", str(f.role)}};
        if (!f.joiningDate.isEmpty())
            o["joiningDate"] = str(f.joiningDate);
        if (f.monthlySalary > 0)
            o["monthlySalary"] = f.monthlySalary;
        return o;
    };
    const QString sports = sportsFacts.name;
    // Takes the first four characters of the current year as a number. If they are 2025, the
    // previous year becomes "2024-2025", and its start date below "2024-06-01".
    const int firstYear = QString::fromUtf8(seed::kCurrentYear).left(4).toInt();
    const QString previousYear = QStringLiteral("%1-%2").arg(firstYear - 1).arg(firstYear);
    // The rows must run from the oldest to the newest, with ages falling from about 19205 hours to
    // 8, because they are copied to the log in this order. The row without a time comes first, and
    // the search for the handovers' place relies on that.
    QList<Seed> seeds = {
        {-1,
         false,
         {"trainers", "added", "Imported the staff roll", "roll", "Staff roll",
          json::object{
              {"source", "spreadsheet"}, {"rows", seed::kStaff}, {"skipped", json::array{}}, {"note", nullptr}}}},
        {24 * 800 + 5.3,
         false,
         {"exams", "unscheduled", "Unscheduled the half-yearly mock", "exam", "Half-yearly mock",
          json::object{{"date", "2024-10-14"}, {"grades", json::array{"Grade 9", "Grade 10"}}}}},
        {24 * 430 + 2.6,
         false,
         {"batches", "added", "Added the " + previousYear + " year", "year", previousYear,
          json::object{{"from", str(previousYear.left(4) + "-06-01")}}}},
        {24 * 400 + 7.9,
         false,
         {"trainers", "added", "Added " + sports + " as " + sportsFacts.role, "staff", sports, salaried(sportsFacts)}},
        {24 * 40 - 4.4,
         false,
         {"trainers", "updated", "Updated " + sports + "\u2019s record", "staff", sports,
          json::object{{"phone", "changed"}}}},
        {96,
         false,
         {"trainers", "added", "Added " + trainer + " as " + trainerFacts.role, "staff", trainer,
          salaried(trainerFacts)}},
        {80,
         false,
         {"batches", "generated",
          QStringLiteral("Generated the %1 timetable").arg(QString::fromUtf8(seed::kCurrentYear)), "year",
          seed::kCurrentYear, json::object{{"grades", seed::kCurrentGrades}, {"sections", currentSectionCount()}}}},
        {70,
         false,
         {"admin", "approved", "Approved Students for " + english, "staff", english,
          json::object{{"area", "Students"}, {"requestId", "r3"}, {"staffId", str(facts(kEnglish).staffId)}}}},
        {48,
         true,
         {"syllabus", "saved", QStringLiteral("Saved the %1 Mathematics syllabus").arg(mathsGrade), "subject",
          "Mathematics", json::object{{"grade", str(mathsGrade)}, {"chapters", 6}}}},
        {30,
         false,
         {"students", "enrolled", "Enrolled " + studentName, "student", studentName,
          json::object{
              {"grade", str(student.className)}, {"section", str(student.section)}, {"rollNo", str(student.rollNo)}}}},
        {20, true, {"fees", "payment", "Recorded a term payment", "student", studentName, payment()}},
        {8,
         true,
         {"exams", "scheduled", "Scheduled Unit Test 1", "exam", "Unit Test 1",
          json::object{
              {"date", "2025-08-04"},
              {"grades", json::array{str(gradeName(seed::kStudentGrade - 1)), str(gradeName(seed::kStudentGrade))}}}}},
    };
    // The seats that changed hands, as the handover that made each one
    // logged it, a week ago: among the entries from the oldest to the newest.
    constexpr double kHandedOver = 24 * 6 + 1.7;
    // The search skips the first row, whose -1 would count as newer than 145.7 hours and match at
    // once. It stops at the row aged 96, so the handovers land between that one and the row aged
    // 955.6.
    auto at = std::find_if(seeds.begin() + 1, seeds.end(), [](const Seed &e) { return e.hours < kHandedOver; });
    for (const SeatHandover &h : seatHandovers(s, inst)) {
        // Inserting can move the list's storage, so the iterator has to be taken from the result;
        // the old one may no longer be valid.
        at = seeds.insert(at, Seed{kHandedOver,
                                   false,
                                   {"batches", "reassigned",
                                    QStringLiteral("Reassigned %1 to %2").arg(h.seatId, h.name), "seat", h.seatId,
                                    json::object{{"year", str(h.year)},
                                                 {"from", str(h.from)},
                                                 {"previous", str(h.previous)},
                                                 {"note", str(h.note)}}}});
        // Steps past the new row, so that several handovers keep the order in which seatHandovers
        // gives them. Without it each would land before the previous one.
        ++at;
    }
    for (const Seed &sd : seeds) {
        LogEntry e;
        // The log is empty when seeding starts, so the ids run from "log-seed-1" upwards in list
        // order.
        e.id = QStringLiteral("log-seed-%1").arg(log.entries.size() + 1);
        e.change = sd.c;
        // A negative age becomes an invalid time, which iso turns into the empty text.
        e.at = sd.hours < 0 ? QDateTime() : hoursAgo(sd.hours);
        e.actorName = sd.staff ? trainer : inst.institutionName;
        e.actorKind = sd.staff ? QStringLiteral("staff") : QStringLiteral("institute");
        e.actorStaffId = sd.staff ? teacherCode(kTrainer) : QString();
        log.entries.push_back(e);
    }
}

// Returns the institute's log and creates it on first use, whether that is a read or a write. As
// the demo log is seeded before it is returned, a change recorded first thing still comes after
// the older story. The reference points into a hash, so don't keep it across a call that may add
// another institute's log.
Log &logOf(Standin &s, const User &inst)
{
    AdminData &d = s.state().slot<AdminData>();
    auto it = d.logs.find(inst.id);
    if (it == d.logs.end()) {
        it = d.logs.insert(inst.id, Log{});
        if (isDemoInstitute(inst))
            seedLog(s, *it, inst);
    }
    return *it;
}

// Works like logOf for the panel. An institute other than the demo one starts with the same areas
// but without staff logins or requests. The reference is good until another panel is added to the
// hash.
Panel &panelOf(Standin &s, const User &inst)
{
    AdminData &d = s.state().slot<AdminData>();
    auto it = d.panels.find(inst.id);
    if (it == d.panels.end())
        it = d.panels.insert(inst.id, isDemoInstitute(inst) ? seedPanel() : Panel{seedAreas(), {}, {}});
    return *it;
}

// Null for a key the panel does not offer; callers then show the key itself as the label. The
// pointer refers into the panel's own list, so it is valid only while that list is unchanged.
const Area *areaByKey(const Panel &p, const QString &key)
{
    for (const Area &a : p.areas)
        if (a.key == key)
            return &a;
    return nullptr;
}

// The active members of the staff roll by id.
using Directory = QHash<QString, RollMember>;

// Uses the payroll list for its members alone: year and month are passed as 0, and callers read
// only id, name, code and role from the result, no pay status. If an id occurred twice, the later
// member would replace the earlier.
Directory directoryOf(Standin &s, const User &inst)
{
    Directory out;
    for (const RollMember &m : payroll(s, inst, 0, 0))
        out.insert(m.id, m);
    return out;
}

// The form in which a request is sent, both in the panel and as the reply to a decision, so the
// two stay alike.
json::object requestJson(const Panel &p, const Directory &roll, const AccessRequest &r)
{
    // A member who has left the roll yields a default record. The request is still listed, with an
    // empty name, code and role, unlike a login, which panelJson skips.
    const RollMember m = roll.value(r.staff);
    const Area *a = areaByKey(p, r.area);
    json::object o;
    o["id"] = str(r.id);
    o["staff"] = str(m.name);
    o["staffId"] = str(m.staffId);
    o["role"] = str(m.role);
    o["area"] = str(r.area);
    o["areaLabel"] = str(a ? a->label : r.area);
    // False for an area that is no longer offered, since the flag is known only from the area
    // list.
    o["sensitive"] = a && a->sensitive;
    o["reason"] = str(r.reason);
    o["status"] = str(r.status);
    o["at"] = str(iso(r.at));
    if (r.decidedAt.isValid())
        o["decidedAt"] = str(iso(r.decidedAt));
    else
        o["decidedAt"] = nullptr;
    return o;
}

// The recent activity: the log's newest entries, each under the icon of
// what it changed.
json::array eventsJson(const Log &log)
{
    // The action is tested before the area, because a few actions have an icon of their own. A
    // "batches" change that is "reassigned" becomes "seat" and one that is "generated" becomes
    // "generate", while one that is "added" falls through and keeps "batches".
    const auto kindOf = [](const LogChange &c) -> QString {
        if (c.action == QLatin1String("reassigned"))
            return QStringLiteral("seat");
        if (c.action == QLatin1String("generated"))
            return QStringLiteral("generate");
        if (c.action == QLatin1String("taught") || c.action == QLatin1String("untaught"))
            return QStringLiteral("taught");
        if (c.area == QLatin1String("trainers") || c.area == QLatin1String("admin"))
            return QStringLiteral("staff");
        if (c.area == QLatin1String("students") || c.area == QLatin1String("fees"))
            return QStringLiteral("student");
        if (c.area == QLatin1String("exams"))
            return QStringLiteral("marks");
        return c.area;
    };
    // The target and the first fact in words: "Arjun Nair \u00b7 UPI".
    const auto detailOf = [](const LogChange &c) {
        QStringList parts;
        if (!c.targetLabel.isEmpty())
            parts << c.targetLabel;
        // Takes the first non-empty text in the order the details were given, so their order in a
        // LogChange matters. The approval of r3 shows the area "Students" and not the request id
        // after it. Numbers, lists and nulls are passed over, so the timetable entry shows just
        // its year.
        for (const auto &kv : c.details)
            if (kv.value().is_string() && !kv.value().as_string().empty()) {
                parts << qstr(kv.value().as_string());
                break;
            }
        return parts.join(QStringLiteral(" \u00b7 "));
    };
    constexpr int kShown = 10;
    json::array events;
    // The limit counts the events taken, not the entries visited, so entries without a time do not
    // use up any of the ten places.
    for (auto it = log.entries.crbegin(); it != log.entries.crend() && events.size() < kShown; ++it)
        if (it->at.isValid())
            events.push_back(json::object{{"kind", str(kindOf(it->change))},
                                          {"title", str(it->change.summary)},
                                          {"detail", str(detailOf(it->change))},
                                          {"at", str(iso(it->at))}});
    return events;
}

// Gathers the whole panel in one reply. Apart from access, requests and events, the figures come
// from the roll, the year tree and the fee records at the time of the call; nothing is cached, so
// it reflects changes made elsewhere.
json::object panelJson(Standin &s, const User &inst)
{
    const Panel &p = panelOf(s, inst);
    const Directory roll = directoryOf(s, inst);
    // One year serves both the student and seat counts and the fee totals, so these parts of the
    // panel describe the same year.
    const QString year = currentYear(s, inst);
    const TreeCounts tree = treeCounts(s, inst, year);
    const StaffCounts staffCount = staffCounts(s, inst);
    json::object o;

    json::object overview;
    overview["staff"] = staffCount.staff;
    overview["students"] = tree.students;
    overview["seats"] = tree.seats;
    overview["linked"] = staffCount.linked;
    o["overview"] = overview;

    json::array areas;
    for (const Area &a : p.areas)
        areas.push_back(json::object{
            {"key", str(a.key)}, {"label", str(a.label)}, {"desc", str(a.desc)}, {"sensitive", a.sensitive}});
    o["areas"] = areas;

    json::array staff;
    for (const StaffLogin &login : p.staff) {
        // A login whose member is not among the active ones is left out here but stays stored, so
        // it shows again if the member returns to the roll.
        const auto m = roll.constFind(login.id);
        if (m == roll.constEnd())
            continue;
        json::array access;
        // Keys go out as stored, including any that the area list does not contain.
        for (const QString &k : login.access)
            access.push_back(str(k));
        staff.push_back(json::object{{"id", str(m->id)},
                                     {"staffId", str(m->staffId)},
                                     {"name", str(m->name)},
                                     {"role", str(m->role)},
                                     {"access", access}});
    }
    o["staff"] = staff;

    json::object queue;
    std::int64_t pending = 0, approved = 0, declined = 0;
    json::array requests;
    // Newest first.
    QList<AccessRequest> sorted = p.requests;
    // Sorts a copy, so the stored requests keep their order. The sort is stable, which leaves
    // requests of the same moment in stored order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.at > b.at; });
    for (const AccessRequest &r : sorted) {
        // Each comparison adds 1 or 0, so a request raises the count of its own status only.
        pending += r.status == QLatin1String("pending");
        approved += r.status == QLatin1String("approved");
        declined += r.status == QLatin1String("declined");
        requests.push_back(requestJson(p, roll, r));
    }
    queue["pending"] = pending;
    queue["approved"] = approved;
    queue["declined"] = declined;
    queue["requests"] = requests;
    o["requests"] = queue;

    // The fee roll of the current year, summed as the fee screen sums it.
    const FeeTotals fee = feeTotals(s, inst, year);
    json::object fees;
    fees["year"] = str(year);
    fees["students"] = fee.students;
    fees["settled"] = fee.paid;
    fees["billed"] = fee.net;
    fees["collected"] = fee.collected;
    fees["outstanding"] = fee.balance;
    // The share collected in percent, to one decimal: 2 collected of 3 billed gives 666.7, rounded
    // to 667, hence 66.7. With nothing billed there is no share, and null also avoids dividing by
    // zero.
    if (fee.net > 0)
        fees["pct"] = double(qRound(double(fee.collected) * 1000.0 / double(fee.net))) / 10.0;
    else
        fees["pct"] = nullptr;
    o["fees"] = fees;

    // The payroll of the latest month the roll has credits for.
    auto [year_, month] = lastPayrollMonth(s, inst);
    // Month 0 means there is no month with credits, so the current calendar month is used. Unlike
    // `year`, `year_` is a calendar year as a number.
    if (month == 0) {
        const QDate today = QDate::currentDate();
        year_ = today.year();
        month = today.month();
    }
    json::object salary;
    std::int64_t payrollTotal = 0, paid = 0, paidCount = 0, pendingCount = 0;
    json::array salaryStaff;
    // Adds up the payroll in one pass over the members. With one salary of 30000 paid and one of
    // 20000 not, the payroll is 50000, paid 30000 and pending 20000, with a count of 1 on each
    // side.
    for (const RollMember &m : payroll(s, inst, year_, month)) {
        payrollTotal += m.monthlySalary;
        json::object e{{"id", str(m.id)},
                       {"name", str(m.name)},
                       {"staffId", str(m.staffId)},
                       {"role", str(m.role)},
                       {"monthlySalary", m.monthlySalary}};
        // Any status other than "paid" counts as pending, including an empty one.
        if (m.monthStatus == QLatin1String("paid")) {
            paid += m.monthlySalary;
            ++paidCount;
        } else {
            ++pendingCount;
        }
        // No status means there is no pay record to show for the month, which is sent as null, not
        // as an object with empty text.
        if (m.monthStatus.isEmpty())
            e["thisMonth"] = nullptr;
        else
            e["thisMonth"] =
                json::object{{"status", str(m.monthStatus)}, {"amount", m.monthlySalary}, {"mode", "bank"}};
        salaryStaff.push_back(e);
    }
    salary["month"] = month;
    salary["year"] = year_;
    salary["payroll"] = payrollTotal;
    salary["paid"] = paid;
    // Derived from the other two, so paid and pending add up to the payroll.
    salary["pending"] = payrollTotal - paid;
    salary["paidCount"] = paidCount;
    salary["pendingCount"] = pendingCount;
    salary["staff"] = salaryStaff;
    o["salary"] = salary;

    // For the demo institute, opening the panel may be the first use of the log and so what seeds
    // it.
    o["events"] = eventsJson(logOf(s, inst));
    return o;
}

// An entry without a time gets an empty text for `at`, not null. The details are passed on as
// recorded, in their order.
json::object entryJson(const LogEntry &e)
{
    json::object o;
    o["id"] = str(e.id);
    o["area"] = str(e.change.area);
    o["action"] = str(e.change.action);
    o["summary"] = str(e.change.summary);
    o["at"] = str(iso(e.at));
    o["actor"] = json::object{{"name", str(e.actorName)}, {"kind", str(e.actorKind)}, {"staffId", str(e.actorStaffId)}};
    o["target"] = json::object{{"kind", str(e.change.targetKind)}, {"label", str(e.change.targetLabel)}};
    o["details"] = e.change.details;
    return o;
}

// Counts and entries are separate: the counts cover the whole log, while `per` limits only the
// entries listed under each area. With 40 fee entries and a `per` of 25, the fees count is 40 and
// its group holds 25.
json::object logsJson(Standin &s, const User &inst, int per)
{
    const Log &log = logOf(s, inst);
    json::object areas, groups;
    // Each known area gets a zero and an empty list up front, so areas without entries appear in
    // the reply too. The loops below depend on this, as they read a number and an array under the
    // key of every entry.
    for (const QString &a : kLogAreas) {
        areas[str(a)] = 0;
        groups[str(a)] = json::array{};
    }
    std::int64_t byInstitute = 0, byStaff = 0;
    QDateTime latest;
    for (auto it = log.entries.crbegin(); it != log.entries.crend(); ++it) {
        const json::string key = str(it->change.area);
        // The stored area must be one of kLogAreas. For any other key there would be no number
        // here to convert, and the reply would fail.
        areas[key] = areas[key].to_number<std::int64_t>() + 1;
        (it->actorKind == QLatin1String("staff") ? byStaff : byInstitute) += 1;
        // Looks for the greatest time instead of taking the last entry's, and ignores entries
        // without one. A log with no dated entry leaves `latest` invalid, sent as null.
        if (it->at.isValid() && (!latest.isValid() || it->at > latest))
            latest = it->at;
    }
    // Newest first, at most `per` a class.
    for (auto it = log.entries.crbegin(); it != log.entries.crend(); ++it) {
        json::array &g = groups[str(it->change.area)].as_array();
        // A full group is passed over but the walk goes on, because older entries may belong to
        // areas that still have room.
        if (int(g.size()) < per)
            g.push_back(entryJson(*it));
    }
    json::object o;
    o["areas"] = areas;
    o["total"] = std::int64_t(log.entries.size());
    o["actors"] = json::object{{"institute", byInstitute}, {"staff", byStaff}};
    if (latest.isValid())
        o["latest"] = str(iso(latest));
    else
        o["latest"] = nullptr;
    o["groups"] = groups;
    return o;
}

} // namespace

// First finds whose log the change belongs to, then who is named as the actor. An account that
// runs an institute writes to its own log in the institute's name; any other account writes to the
// demo institute's log as staff.
void recordChange(Standin &s, const User &by, LogChange change)
{
    // An account that does not manage an institute carries no link to one, so the demo institute
    // stands as its employer.
    const User *inst = by.managesInstitute() ? &by : demoInstitute(s.state());
    // Without a demo institute the change is dropped silently; recording is a side effect and does
    // not make the caller's request fail.
    if (!inst)
        return;
    // Fetched before the entry is added, so that a log not used before is seeded first and the new
    // entry ends up last.
    Log &log = logOf(s, *inst);
    LogEntry e;
    e.id = s.state().newId(QStringLiteral("log-"));
    e.at = QDateTime::currentDateTimeUtc();
    if (by.managesInstitute()) {
        // An institute without a name of its own is shown under its owner's name.
        e.actorName = by.institutionName.isEmpty() ? by.name : by.institutionName;
        e.actorKind = QStringLiteral("institute");
    } else {
        e.actorName = by.name;
        e.actorKind = QStringLiteral("staff");
        // The account holds no staff code, so the teacher is found by exact name and the code
        // worked out from the position in the table. If no name matches, the code stays empty.
        for (std::size_t t = 0; t < seed::kTeachers.size(); ++t)
            if (by.name == QString::fromUtf8(seed::kTeachers[t].name))
                e.actorStaffId = teacherCode(t);
    }
    e.change = std::move(change);
    log.entries.push_back(std::move(e));
}

// The handlers keep a reference to `s`, so it has to outlive its routes. Each one first calls
// requireInstitute, and works only on the log and panel of the account that it returns.
void registerAdminRoutes(Standin &s)
{
    s.get(QStringLiteral("/institute/admin"), [&s](Request &req) {
        const User &inst = s.requireInstitute(req);
        return ok(panelJson(s, inst));
    });

    s.patch(QStringLiteral("/institute/admin/requests/:id"), [&s](Request &req) {
        const User &inst = s.requireInstitute(req);
        const json::object body = bodyObject(req);
        // The input, the request's existence and its status are all checked before anything is
        // changed, so a refused call leaves the request and the grants as they were.
        const QString action = requireText(body, "action");
        if (action != QLatin1String("approve") && action != QLatin1String("decline"))
            fail(400, QStringLiteral("\"action\" must be \"approve\" or \"decline\""));
        Panel &p = panelOf(s, inst);
        const QString id = req.param(QStringLiteral("id"));
        // Searches only the caller's own panel, so the id of another institute's request is not
        // found and gives 404.
        auto r = std::find_if(p.requests.begin(), p.requests.end(), [&](const AccessRequest &x) { return x.id == id; });
        if (r == p.requests.end())
            fail(404, QStringLiteral("Request not found"));
        // A decision is final. Repeating the call gives 409, which also keeps a second entry out
        // of the log.
        if (r->status != QLatin1String("pending"))
            fail(409, QStringLiteral("This request has already been decided"));
        const bool approve = action == QLatin1String("approve");
        r->status = approve ? QStringLiteral("approved") : QStringLiteral("declined");
        r->decidedAt = QDateTime::currentDateTimeUtc();

        const Directory roll = directoryOf(s, inst);
        const RollMember member = roll.value(r->staff);
        // Only an approval touches the grants; declining changes the request and the log, and
        // takes away no access the member already has.
        if (approve) {
            auto login =
                std::find_if(p.staff.begin(), p.staff.end(), [&](const StaffLogin &m) { return m.id == r->staff; });
            // The first grant to a member creates their login entry. `r` points into the separate
            // list of requests, so it stays valid when the staff list grows.
            if (login == p.staff.end())
                login = p.staff.insert(p.staff.end(), StaffLogin{r->staff, {}});
            // Keeps a key from being stored twice when the member already has the area.
            if (!login->access.contains(r->area))
                login->access.push_back(r->area);
        }
        // The log gets the label, such as "Fees", and falls back to the key when the area is not
        // offered. The text is stored, so later changes to labels don't alter old entries.
        const Area *a = areaByKey(p, r->area);
        const QString areaLabel = a ? a->label : r->area;
        // Worded like the seeded approval, with the area first in the details, so eventsJson shows
        // the member's name followed by the area.
        recordChange(
            s, inst,
            {QStringLiteral("admin"), approve ? QStringLiteral("approved") : QStringLiteral("declined"),
             (approve ? QStringLiteral("Approved ") : QStringLiteral("Declined ")) + areaLabel +
                 QStringLiteral(" for ") + member.name,
             QStringLiteral("staff"), member.name,
             json::object{{"area", str(areaLabel)}, {"requestId", str(r->id)}, {"staffId", str(member.staffId)}}});
        return ok(json::object{{"request", requestJson(p, roll, *r)}});
    });

    s.get(QStringLiteral("/institute/logs"), [&s](Request &req) {
        const User &inst = s.requireInstitute(req);
        // The limit for each area when the query does not give one.
        int per = 25;
        if (const auto v = req.queryValue(QStringLiteral("per"))) {
            // The flag is needed because toInt returns 0 both for "0" and for text that is no
            // number. Values such as "abc", "0" and "101" are refused with 400, not pulled into
            // the range.
            bool okNumber = false;
            per = v->toInt(&okNumber);
            if (!okNumber || per < 1 || per > 100)
                fail(400, QStringLiteral("\"per\" must be a number from 1 to 100"));
        }
        return ok(logsJson(s, inst, per));
    });
}

} // namespace standin
