// The stand-in's admin panel, activity log, profile and store calls, driven
// through the client's own services over HTTP; the panel, the log and the
// counts tell the same story as the staff and student rolls.

#include "services/admin_service.h"
#include "core/json.h"
#include "services/auth_service.h"
#include "services/batch_service.h"
#include "services/institutes_service.h"
#include "services/logs_service.h"
#include "services/profile_service.h"
#include "services/staff_service.h"
#include "services/student_service.h"
#include "support/fake_service.h"
#include "support/standin_process.h"

#include <QHash>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace ilv;

// Signs in as an institute or a trainer and checks that what one screen's service reports matches
// what the others report, then makes changes and reads them back. One service process is started
// before the first test and shared to the end, so decisions and edits made in one test are still
// there in the next. Qt Test runs the private slots in the order they are declared, and the later
// tests lean on that order. Each test opens its own client through signIn() and builds the
// services it needs on it.
class TestAdminStandin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void panelStaffAreOnTheRoll();
    void demoStudentWhereTheRollHasHim();
    void countsAgreeWithTheRolls();
    // Has to stay above decisionRefusals() and logKeepsDecisionsAndEdits(): the first expects r1
    // to be decided by then, and the second expects the decline of r2 to be the newest admin row.
    void decisionsChangeThePanel();
    void decisionRefusals();
    void logKeepsDecisionsAndEdits();
    void profileEdit();
    void trainerWorkspace();

private:
    std::unique_ptr<ApiClient> signIn(const QString &account);

    // ILV_BIN_DIR must be defined by the build as a string literal, since it is joined to the
    // program's name at compile time.
    ilv::test::StandinProcess standin_{QStringLiteral(ILV_BIN_DIR "/ilvaran_standin")};
};

// When this check fails Qt Test runs none of the test functions, so a service that cannot start
// gives one clear error instead of a failure in each test.
void TestAdminStandin::initTestCase() { QVERIFY2(standin_.start(), qPrintable(standin_.error())); }

void TestAdminStandin::cleanupTestCase()
{
    QVERIFY(standin_.running()); // nothing brought it down
}

// The login's own answer is dropped; what matters is the session the returned client now holds.
// Each call makes a separate client, so a test can keep an institute and a trainer signed in side
// by side. Keep the pointer alive as long as the services built on it.
std::unique_ptr<ApiClient> TestAdminStandin::signIn(const QString &account)
{
    auto api = standin_.client();
    (void)test::await(AuthService(*api).login(account, QStringLiteral("demo1234")));
    return api;
}

namespace {
// The result points into the panel passed in, so it is valid only while that panel lives and its
// list is unchanged. An unknown id gives nullptr.
const AccessRequest *find(const AdminPanel &p, const QString &id)
{
    for (const AccessRequest &r : p.requests.requests)
        if (r.id == id)
            return &r;
    return nullptr;
}

// A missing key or a value that is not a string gives an empty QString, so a comparison fails with
// both values printed, where at() would throw.
QString textAt(const json::object &o, std::string_view key)
{
    const json::value *v = o.if_contains(key);
    return v && v->is_string() ? dec::fromUtf8(v->get_string()) : QString();
}
} // namespace

// Everyone the panel lists, asks or pays is an active member of the roll under
// the same id, name and staff code, and signs in on the platform; the log's
// staff entries carry the roll's code of their author.
void TestAdminStandin::panelStaffAreOnTheRoll()
{
    auto api = signIn("oakvantry");
    // The same active members under two keys: the panel's staff and salary records are looked up
    // by id, while requests and log entries carry only the staff code.
    QHash<QString, Staff> byId, byCode;
    for (const Staff &m : test::await(StaffService(*api).list(QStringLiteral("active")))) {
        byId.insert(m.id, m);
        byCode.insert(m.staffId, m);
    }

    // The panel's records keep no id: read them as sent.
    const json::object raw = test::await(api->get(QStringLiteral("/institute/admin"))).as_object();
    const json::array &staff = raw.at("staff").as_array();
    // An empty list would let the loop below pass without checking anything; the requests and the
    // log's staff rows get the same guard.
    QVERIFY(!staff.empty());
    QStringList names;
    for (const json::value &v : staff) {
        const json::object &m = v.as_object();
        const QString id = textAt(m, "id");
        // Checked before value(), which returns a default Staff for an unknown id and would turn a
        // missing member into a puzzling name mismatch.
        QVERIFY2(byId.contains(id), qPrintable(id));
        const Staff onRoll = byId.value(id);
        QCOMPARE(textAt(m, "name"), onRoll.fullName);
        QCOMPARE(textAt(m, "staffId"), onRoll.staffId);
        QVERIFY2(onRoll.account, qPrintable(onRoll.fullName));
        names << onRoll.fullName;
    }
    // decisionsChangeThePanel() approves a request of hers and then looks for the new area in this
    // same list, so she has to be in it.
    QVERIFY(names.contains(QStringLiteral("Meera Iyer")));
    for (const json::value &v : raw.at("salary").as_object().at("staff").as_array()) {
        const json::object &m = v.as_object();
        QVERIFY2(byId.contains(textAt(m, "id")), qPrintable(textAt(m, "id")));
        QCOMPARE(textAt(m, "staffId"), byId.value(textAt(m, "id")).staffId);
    }

    // Decoded from the body already fetched, so the raw records and the typed requests come from
    // one and the same answer.
    const AdminPanel panel = AdminPanel::fromJson(raw);
    QVERIFY(!panel.requests.requests.isEmpty());
    for (const AccessRequest &r : panel.requests.requests) {
        QVERIFY2(byCode.contains(r.staffId), qPrintable(r.staffId));
        QCOMPARE(r.staff, byCode.value(r.staffId).fullName);
    }

    const LogsData log = test::await(LogsService(*api).load());
    int byStaff = 0;
    for (const auto &group : log.groups)
        for (const LogEntry &e : group.second)
            if (e.actor.isStaff()) {
                ++byStaff;
                QVERIFY2(byCode.contains(e.actor.staffId), qPrintable(e.summary));
                QCOMPARE(e.actor.name, byCode.value(e.actor.staffId).fullName);
            }
    QVERIFY(byStaff > 0);
}

// The log and the panel's activity place the demo student where the roll does.
void TestAdminStandin::demoStudentWhereTheRollHasHim()
{
    auto api = signIn("oakvantry");
    const QList<Student> found =
        test::await(StudentService(*api).list(QStringLiteral("2025-2026"), {}, QStringLiteral("Arjun Nair"), {}, {}));
    // QCOMPARE leaves the function when it fails, so first() is not reached on an empty list, and
    // two students matching the name would fail here too.
    QCOMPARE(found.size(), 1);
    const Student arjun = found.first();

    const QList<LogEntry> rows = test::await(LogsService(*api).load()).rowsFor("students");
    const auto enrolled = std::find_if(rows.begin(), rows.end(), [](const LogEntry &e) {
        return e.action == QLatin1String("enrolled") && e.targetLabel == QLatin1String("Arjun Nair");
    });
    // Guards the dereferences below; the same check stands before event and current are used.
    QVERIFY(enrolled != rows.end());
    QCOMPARE(textAt(enrolled->details, "grade"), arjun.className);
    QCOMPARE(textAt(enrolled->details, "section"), arjun.section);
    QCOMPARE(textAt(enrolled->details, "rollNo"), arjun.rollNo);

    // The panel's activity is the log's: the enrolment, under the student icon.
    const AdminPanel panel = test::await(AdminService(*api).load());
    const auto event = std::find_if(panel.events.begin(), panel.events.end(), [](const ActivityEvent &e) {
        return e.title == QLatin1String("Enrolled Arjun Nair");
    });
    QVERIFY(event != panel.events.end());
    QCOMPARE(event->kind, QStringLiteral("student"));
    QCOMPARE(event->detail, QStringLiteral("Arjun Nair \u00b7 %1").arg(arjun.className));
}

// The overview and the profile count what the rolls and the year tree hold:
// the staff roll, and the students of the current year.
void TestAdminStandin::countsAgreeWithTheRolls()
{
    auto api = signIn("oakvantry");
    const QList<Staff> staff = test::await(StaffService(*api).list(QString()));
    // The teaching count is taken from the roll itself, and the non-teaching one is the rest: with
    // 10 members of whom 7 teach, the profile must say 7 and 3.
    const qint64 teaching = std::count_if(staff.begin(), staff.end(), [](const Staff &m) { return m.teaching(); });
    const StudentFilters students = test::await(StudentService(*api).filters());
    BatchService batches(*api);
    const BatchTree tree = test::await(batches.tree());
    // The year flagged active is the reference for this test: its name selects the seats and the
    // students below and must equal the profile's academic year.
    const auto current =
        std::find_if(tree.years.begin(), tree.years.end(), [](const BatchYear &y) { return y.active; });
    QVERIFY(current != tree.years.end());
    const SeatData seats = test::await(batches.seats(current->year));

    const qint64 thisYear = test::await(StudentService(*api).list(current->year, {}, {}, {}, {})).size();
    QCOMPARE(current->total, thisYear);

    const AdminOverview overview = test::await(AdminService(*api).load()).overview;
    QCOMPARE(overview.staff, qint64(staff.size()));
    QCOMPARE(overview.students, thisYear);
    QCOMPARE(overview.seats, qint64(seats.seats.size()));

    const InstituteStats stats = test::await(ProfileService(*api).get()).institute;
    QCOMPARE(stats.staff, qint64(staff.size()));
    QCOMPARE(stats.teaching, teaching);
    QCOMPARE(stats.nonTeaching, qint64(staff.size()) - teaching);
    QCOMPARE(stats.students, thisYear);
    // Alumni are the students the filters count in total but not as active: 12 in total with 9
    // active must give 3.
    QCOMPARE(stats.alumni, students.total - students.active);
    QCOMPARE(stats.academicYear, current->year);
    QCOMPARE(stats.grades, qint64(current->grades.size()));
    QCOMPARE(stats.years, qint64(tree.years.size()));
}

void TestAdminStandin::decisionsChangeThePanel()
{
    auto api = signIn("oakvantry");
    AdminService admin(*api);
    const AdminPanel before = test::await(admin.load());
    QCOMPARE(before.areas.size(), 9);
    // Two requests are decided below, so at least two must be waiting. The counts are then
    // compared with this first reading, so adding requests to the service's data does not break
    // them: 5 pending would become 3.
    QVERIFY(before.requests.pending >= 2);
    const AccessRequest *r1 = find(before, "r1");
    QVERIFY(r1 && r1->isPending() && r1->sensitive && r1->at);
    // decisionRefusals() needs this request to exist, as its example of one decided already.
    QVERIFY(find(before, "r12"));
    QVERIFY(before.fees.pct);
    QVERIFY(!before.events.isEmpty());

    // The order matters: the decline comes last, so it must head the activity here and the admin
    // rows in logKeepsDecisionsAndEdits().
    test::await(admin.decide("r1", "approve"));
    test::await(admin.decide("r2", "decline"));
    const AdminPanel after = test::await(admin.load());
    QCOMPARE(after.requests.pending, before.requests.pending - 2);
    QCOMPARE(after.requests.approved, before.requests.approved + 1);
    QCOMPARE(after.requests.declined, before.requests.declined + 1);
    QCOMPARE(find(after, "r1")->status, QStringLiteral("approved"));
    QCOMPARE(find(after, "r2")->status, QStringLiteral("declined"));
    // The grant reaches the staff member's areas.
    bool granted = false;
    // The match is by name, since a request names its staff member; one matching record that holds
    // the fees area is enough.
    for (const AccessStaff &m : after.staff)
        granted |= m.name == find(after, "r1")->staff && m.access.contains("fees");
    QVERIFY(granted);
    // The activity shows both decisions, newest first.
    QVERIFY(after.events.size() >= 2);
    QCOMPARE(after.events[0].title, QStringLiteral("Declined Exam cell for Sneha Patil"));
    QCOMPARE(after.events[0].kind, QStringLiteral("staff"));
    QCOMPARE(after.events[1].title, QStringLiteral("Approved Fees for Meera Iyer"));
}

void TestAdminStandin::decisionRefusals()
{
    auto api = signIn("oakvantry");
    AdminService admin(*api);
    // Gives the status the service refused with, or 0 when it accepted the decision, which matches
    // none of the expected codes. Only ApiException is caught: a 500 arrives as TransportError and
    // so is not taken for a refusal.
    const auto refusal = [&](QString id, QString action) {
        try {
            test::await(admin.decide(id, action));
        } catch (const ApiException &e) {
            return e.statusCode();
        }
        return 0;
    };
    QCOMPARE(refusal("r12", "approve"), 409); // decided already
    // The ids in use start with this letter, so a lookup by prefix would wrongly find one.
    QCOMPARE(refusal("r", "approve"), 404);
    QCOMPARE(refusal("r1/x", "approve"), 404); // one segment, not a sub-path
    // r1 was approved in the test before, yet the answer is 400 and not 409: the action word is
    // checked before the request's state.
    QCOMPARE(refusal("r1", "grant"), 400);

    auto trainer = signIn("meera.iyer");
    AdminService notInstitute(*trainer);
    QVERIFY_THROWS_EXCEPTION(ApiException, test::await(notInstitute.load()));
}

void TestAdminStandin::logKeepsDecisionsAndEdits()
{
    auto api = signIn("oakvantry");
    LogsService logs(*api);
    const LogsData d = test::await(logs.load());
    QCOMPARE(d.areas.size(), 8);
    QVERIFY(d.total >= 7);
    // Each entry must count for exactly one kind of author, so none is missed or counted twice.
    QCOMPARE(d.byInstitute + d.byStaff, d.total);
    QVERIFY(d.latest);
    const QList<LogEntry> admin = d.rowsFor("admin");
    QVERIFY(admin.size() >= 3);
    // Rows come newest first, and this is the decline of r2. The refused decisions sent since then
    // must not have put a row above it.
    QCOMPARE(admin.first().action, QStringLiteral("declined"));
    QCOMPARE(toneOf(admin.first().action), LogTone::removed);
    QStringList keys;
    for (const auto &kv : admin.first().details)
        keys << dec::fromUtf8(kv.key());
    // The list comparison is strict about order as well as content, so an added, missing or moved
    // key fails.
    QCOMPARE(keys, QStringList({"area", "requestId", "staffId"}));
    QVERIFY(admin.first().hasMore());
    QCOMPARE(admin.first().actor.kind, QStringLiteral("institute"));
}

void TestAdminStandin::profileEdit()
{
    auto api = signIn("oakvantry");
    ProfileService profile(*api);
    const InstituteProfile before = test::await(profile.get());
    QCOMPARE(before.name, QStringLiteral("Oakvantry Public School"));
    QVERIFY(before.institute.students > 0);

    json::object body;
    // The outer spaces are there on purpose: the saved text must come back trimmed.
    body["about"] = "  A day school.  ";
    // These go back with the values just read, so the log entry checked below must leave them out.
    // The first pair is spelled out because it fixes the element type for the braced ones after
    // it.
    for (const auto &[key, value] : {std::pair{"board", before.board},
                                     {"founded", before.founded},
                                     {"address", before.address},
                                     {"city", before.city},
                                     {"state", before.state}})
        body[key] = dec::toJson(value);
    body["pincode"] = "411002";
    body["phone"] = dec::toJson(before.phone);
    body["website"] = dec::toJson(before.website);
    body["showContact"] = false;
    // Sent before the valid edit, so the single log row expected below also shows that a refused
    // edit is not logged.
    QVERIFY_THROWS_EXCEPTION(ApiException, test::await(profile.update(json::object{{"pincode", "12"}})));
    const InstituteProfile after = test::await(profile.update(body));
    QCOMPARE(after.about, QStringLiteral("A day school."));
    QCOMPARE(after.pincode, QStringLiteral("411002"));
    QVERIFY(after.contactHiddenButSet());
    // Read again from the service, so the edit is known to be kept and not just echoed in the
    // update's answer.
    QCOMPARE(test::await(profile.get()).about, after.about);

    LogsService logs(*api);
    const QList<LogEntry> rows = test::await(logs.load()).rowsFor("profile");
    // Exactly one row, so another test that edits this profile earlier in the run would break
    // this.
    QCOMPARE(rows.size(), 1);
    QStringList keys;
    for (const auto &kv : rows.first().details)
        keys << dec::fromUtf8(kv.key());
    // Phone and website were sent too, but unchanged, so only the three fields that differ are
    // named.
    QCOMPARE(keys, QStringList({"about", "pincode", "showContact"}));

    const StoreDashboard dash = test::await(profile.dashboard());
    QVERIFY(dash.stats.visits > 0);
    QVERIFY(!dash.recentReviews.isEmpty());
}

void TestAdminStandin::trainerWorkspace()
{
    auto api = signIn("meera.iyer");
    ProfileService profile(*api);
    const TrainerProfile t = test::await(profile.trainerProfile());
    QCOMPARE(t.name, QStringLiteral("Meera Iyer"));
    QVERIFY(t.experienceYears > 0);
    QVERIFY(!t.workExperience.isEmpty());
    QCOMPARE(t.workExperience.first().subjects.first(), QStringLiteral("Mathematics"));
    QVERIFY(!t.achievements.first().meta().isEmpty());

    const StoreSettings s = test::await(profile.storeSettings());
    QVERIFY(!s.storeName.isEmpty());
    const StoreSettings saved =
        test::await(profile.updateStoreSettings({"Algebra", "Geometry"}, "Meera's Desk", "meera@okaxis"));
    QCOMPARE(saved.storeName, QStringLiteral("Meera's Desk"));
    QCOMPARE(saved.categories, QStringList({"Algebra", "Geometry"}));
    // Asks for the settings anew, to show that the update was stored.
    QCOMPARE(test::await(profile.storeSettings()).upiId, QStringLiteral("meera@okaxis"));
    QVERIFY_THROWS_EXCEPTION(ApiException, test::await(profile.updateStoreSettings({}, "x", "not a upi")));

    InstitutesService institutes(*api);
    const QList<MyInstitute> mine = test::await(institutes.mine());
    QCOMPARE(mine.size(), 2);
    QVERIFY(mine.first().current);
    // The current institute comes first and the one already left comes last, with its years joined
    // by an en dash.
    QCOMPARE(mine.last().period(), QStringLiteral("2016 \u2013 2021"));

    auto inst = signIn("oakvantry");
    // The same call from an institute's account must succeed with an empty list, not be refused.
    QVERIFY(test::await(InstitutesService(*inst).mine()).isEmpty());
}

// Runs on a QCoreApplication, so no display is needed. The .moc include below must stay, because a
// Q_OBJECT class defined in a .cpp file gets its meta-object code from there.
QTEST_GUILESS_MAIN(TestAdminStandin)
#include "tst_admin_standin.moc"
