// The stand-in's admin panel, activity log, profile and store calls, driven
// through the client's own services over HTTP.

#include "services/admin_service.h"
#include "services/institutes_service.h"
#include "services/logs_service.h"
#include "services/profile_service.h"
#include "support/fake_service.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ilv;

class TestAdminStandin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void decisionsChangeThePanel();
    void decisionRefusals();
    void logKeepsDecisionsAndEdits();
    void profileEdit();
    void trainerWorkspace();

private:
    std::unique_ptr<ApiClient> signIn(const QString &account);

    QProcess standin_;
    QString base_;
    QTemporaryDir cookies_;
    int clients_ = 0;
};

void TestAdminStandin::initTestCase()
{
    standin_.setProgram(QStringLiteral(ILV_BIN_DIR "/ilvaran_standin"));
    standin_.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
    standin_.start();
    QVERIFY(standin_.waitForStarted());
    QVERIFY(standin_.waitForReadyRead(10000));
    const QByteArray line = standin_.readLine().trimmed();
    QVERIFY2(line.startsWith("listening on "), line.constData());
    base_ = QStringLiteral("http://127.0.0.1:%1/api").arg(QString::fromLatin1(line.mid(13)));
}

void TestAdminStandin::cleanupTestCase()
{
    QCOMPARE(standin_.state(), QProcess::Running);
    standin_.terminate();
    standin_.waitForFinished();
}

std::unique_ptr<ApiClient> TestAdminStandin::signIn(const QString &account)
{
    ApiClient::Options o;
    o.baseUrl = base_;
    o.cookieDir = cookies_.filePath(QString::number(++clients_));
    o.connectTimeoutMs = 5000;
    o.receiveTimeoutMs = 5000;
    auto api = std::make_unique<ApiClient>(o);
    json::object body{{"identifier", dec::toJson(account)}, {"password", "demo1234"}};
    (void)test::await(api->post(QStringLiteral("/auth/login"), json::value(std::move(body))));
    return api;
}

namespace {
const AccessRequest *find(const AdminPanel &p, const QString &id)
{
    for (const AccessRequest &r : p.requests.requests)
        if (r.id == id)
            return &r;
    return nullptr;
}
} // namespace

void TestAdminStandin::decisionsChangeThePanel()
{
    auto api = signIn("oakvantry");
    AdminService admin(*api);
    const AdminPanel before = test::await(admin.load());
    QCOMPARE(before.areas.size(), 9);
    QVERIFY(before.requests.pending >= 2);
    const AccessRequest *r1 = find(before, "r1");
    QVERIFY(r1 && r1->isPending() && r1->sensitive && r1->at);
    QVERIFY(find(before, "r12"));
    QVERIFY(before.fees.pct);
    QVERIFY(!before.events.isEmpty());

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
    for (const AccessStaff &m : after.staff)
        granted |= m.name == find(after, "r1")->staff && m.access.contains("fees");
    QVERIFY(granted);
    QCOMPARE(after.events.size(), before.events.size() + 2);
    QCOMPARE(after.events.first().title, QStringLiteral("Access declined"));
}

void TestAdminStandin::decisionRefusals()
{
    auto api = signIn("oakvantry");
    AdminService admin(*api);
    const auto refusal = [&](QString id, QString action) {
        try {
            test::await(admin.decide(id, action));
        } catch (const ApiException &e) {
            return e.statusCode();
        }
        return 0;
    };
    QCOMPARE(refusal("r12", "approve"), 409); // decided already
    QCOMPARE(refusal("r", "approve"), 404);
    QCOMPARE(refusal("r1/x", "approve"), 404); // one segment, not a sub-path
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
    QCOMPARE(d.byInstitute + d.byStaff, d.total);
    QVERIFY(d.latest);
    const QList<LogEntry> admin = d.rowsFor("admin");
    QVERIFY(admin.size() >= 3);
    QCOMPARE(admin.first().action, QStringLiteral("declined"));
    QCOMPARE(toneOf(admin.first().action), LogTone::removed);
    QStringList keys;
    for (const auto &kv : admin.first().details)
        keys << dec::fromUtf8(kv.key());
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
    body["about"] = "  A day school.  ";
    for (const auto &[key, value] : {std::pair{"board", before.board}, {"founded", before.founded},
                                     {"address", before.address}, {"city", before.city}, {"state", before.state}})
        body[key] = dec::toJson(value);
    body["pincode"] = "411002";
    body["phone"] = dec::toJson(before.phone);
    body["website"] = dec::toJson(before.website);
    body["showContact"] = false;
    QVERIFY_THROWS_EXCEPTION(ApiException, test::await(profile.update(json::object{{"pincode", "12"}})));
    const InstituteProfile after = test::await(profile.update(body));
    QCOMPARE(after.about, QStringLiteral("A day school."));
    QCOMPARE(after.pincode, QStringLiteral("411002"));
    QVERIFY(after.contactHiddenButSet());
    QCOMPARE(test::await(profile.get()).about, after.about);

    LogsService logs(*api);
    const QList<LogEntry> rows = test::await(logs.load()).rowsFor("profile");
    QCOMPARE(rows.size(), 1);
    QStringList keys;
    for (const auto &kv : rows.first().details)
        keys << dec::fromUtf8(kv.key());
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
    const StoreSettings saved = test::await(profile.updateStoreSettings({"Algebra", "Geometry"}, "Meera's Desk", "meera@okaxis"));
    QCOMPARE(saved.storeName, QStringLiteral("Meera's Desk"));
    QCOMPARE(saved.categories, QStringList({"Algebra", "Geometry"}));
    QCOMPARE(test::await(profile.storeSettings()).upiId, QStringLiteral("meera@okaxis"));
    QVERIFY_THROWS_EXCEPTION(ApiException, test::await(profile.updateStoreSettings({}, "x", "not a upi")));

    InstitutesService institutes(*api);
    const QList<MyInstitute> mine = test::await(institutes.mine());
    QCOMPARE(mine.size(), 2);
    QVERIFY(mine.first().current);
    QCOMPARE(mine.last().period(), QStringLiteral("2016 \u2013 2021"));

    auto inst = signIn("oakvantry");
    QVERIFY(test::await(InstitutesService(*inst).mine()).isEmpty());
}

QTEST_GUILESS_MAIN(TestAdminStandin)
#include "tst_admin_standin.moc"
