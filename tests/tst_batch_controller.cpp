// The year-tree holder: its busy marks, notifications and failures.

#include "core/api_client.h"
#include "services/batch_service.h"
#include "state/batch_controller.h"
#include "support/fake_service.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace ilv;
using ilv::test::await;
using ilv::test::FakeService;

namespace {

// Drives BatchController against a scripted service and checks its tree, its busy keys and the
// moments at which it notifies. Before each test init() builds a fresh service and controller and
// records the running keys at every changed signal, so the list of marks is a history of notices.
// Tests of actions first load one year and clear that history, then start an action, look at the
// marks before the event loop turns, and await the end. Two tests destroy the controller in the
// middle of a request to see that its task still finishes.
const QByteArray oneYear = R"({"years":[{"year":"2024-25","isLatest":true}],"syllabusGrades":["Grade 1"]})";
// Differs from the first tree in its number of years, so a count of 2 or 1 tells whether a reply
// replaced the tree.
const QByteArray twoYears = R"({"years":[{"year":"2024-25"},{"year":"2025-26"}]})";

// One action with the route it must call and the busy key it must hold while it runs, so that one
// test body serves them all.
struct ActionCase {
    const char *name;
    std::function<QCoro::Task<>(BatchController &)> start;
    QByteArray method;
    QByteArray path;
    QString key;
};

// The order matters: data rows refer to an action by its index, and two of them use 0 and 2
// directly.
const QList<ActionCase> &actions()
{
    static const QList<ActionCase> a = {
        {"addYear", [](BatchController &c) { return c.addYear("2025-26"); }, "POST", "/batches/years", "year"},
        {"importGrades", [](BatchController &c) { return c.importGrades("2024-25"); }, "POST", "/batches/import",
         "import:2024-25"},
        {"addGrade", [](BatchController &c) { return c.addGrade("2024-25", "Grade 1"); }, "POST", "/batches/grades",
         "grade:2024-25"},
        {"activate", [](BatchController &c) { return c.activate("2024-25"); }, "POST", "/batches/active",
         "active:2024-25"},
    };
    return a;
}

} // namespace

// QObject has to stay the first base for moc; the fixture supplies the fake service and the
// service object used below.
class TestBatchController : public QObject, ilv::test::ServiceFixture<BatchService> {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        startService();
        controller_ = std::make_unique<BatchController>(*service_);
        marks_.clear();
        // A notice with nothing running is recorded as an empty string, so a list holding one
        // empty string means one notice, while an empty list means none.
        connect(controller_.get(), &BatchController::changed, this,
                [this] { marks_.push_back(controller_->busyKeys().join(QLatin1Char(' '))); });
    }
    void cleanup()
    {
        // The controller was built on the service, so it goes first.
        controller_.reset();
        stopService();
    }

    void loadFailureGivesEmptyTree();
    void actionMarks_data();
    void actionMarks();
    void disposedWhileRunning();
    void disposedWhileLoadingHangsUp();
    void overlappingActionsKeepTheirMarks();

private:
    void loadOneYear()
    {
        fake_->on("GET", "/batches").json(200, oneYear);
        await(controller_->load());
        // The load sends a notice of its own, which would otherwise stand before the marks of the
        // action.
        marks_.clear();
    }

    std::unique_ptr<BatchController> controller_;
    QStringList marks_; // the running keys at each notification
};

void TestBatchController::loadFailureGivesEmptyTree()
{
    QVERIFY(!controller_->tree());
    fake_->on("GET", "/batches").json(500, R"({"message":"down"})");
    await(controller_->load());
    // A load notifies once, at its end, and sets no busy key. The failed first load still leaves a
    // tree, an empty one, where there was none before.
    QCOMPARE(marks_, QStringList{QString()});
    QVERIFY(controller_->tree());
    QVERIFY(controller_->tree()->years.isEmpty());
    QVERIFY(controller_->tree()->syllabusGrades.isEmpty());
    // The service answered: it was reached.
    QCOMPARE(controller_->loadError(), std::optional<QString>(BatchController::loadFailedText()));

    // A later load replaces it.
    fake_->on("GET", "/batches").json(200, oneYear);
    await(controller_->load());
    QCOMPARE(controller_->tree()->years.size(), 1);
    QVERIFY(!controller_->loadError());

    // A refresh that fails keeps the tree and says why.
    fake_->on("GET", "/batches").json(403, R"({"message":"Not yours."})");
    await(controller_->load());
    QCOMPARE(controller_->tree()->years.size(), 1);
    QCOMPARE(controller_->loadError(), std::optional<QString>(QStringLiteral("Not yours.")));
}

void TestBatchController::actionMarks_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("replaces");
    // Gives two rows for each of the four actions; the two rows after the loop add an undecodable
    // success and a server error.
    for (int i = 0; i < actions().size(); ++i) {
        const QByteArray n = actions()[i].name;
        QTest::newRow(n + " succeeds") << i << 200 << twoYears << true;
        QTest::newRow(n + " refused") << i << 400 << QByteArray(R"({"message":"no"})") << false;
    }
    QTest::newRow("addYear undecodable") << 0 << 200 << QByteArray("[]") << false;
    QTest::newRow("addGrade server error") << 2 << 503 << QByteArray("{}") << false;
}

void TestBatchController::actionMarks()
{
    QFETCH(int, index);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, replaces);
    const ActionCase &a = actions()[index];
    loadOneYear();

    fake_->on(a.method, a.path).json(status, reply).delay(50);
    // A QCoro task runs at once up to its first suspension, so the key is already marked when this
    // call returns.
    auto task = a.start(*controller_);
    // Marked at once, before the reply.
    QCOMPARE(marks_, QStringList{a.key});
    QVERIFY(controller_->isBusy(a.key));
    await(std::move(task));

    QCOMPARE(marks_, (QStringList{a.key, QString()}));
    QVERIFY(!controller_->isBusy(a.key));
    QCOMPARE(controller_->tree()->years.size(), replaces ? 2 : 1);
    // One call makes one request, also after a failure: the 503 row would show a silent retry
    // here.
    QCOMPARE(fake_->count(a.method, a.path), 1);
}

void TestBatchController::disposedWhileRunning()
{
    loadOneYear();
    fake_->on("POST", "/batches/years").json(200, twoYears).delay(100);
    auto task = controller_->addYear("2025-26");
    controller_.reset();
    QTRY_VERIFY(task.isReady()); // it ends and touches nothing
    // Only the mark from the start is there; the reply that comes after the controller is gone
    // adds none.
    QCOMPARE(marks_, QStringList{"year"});
}

// A load still out when the holder goes is hung up at the service (on a
// client that would wait for it for minutes), and ends without a word.
void TestBatchController::disposedWhileLoadingHangsUp()
{
    ApiClient::Options o;
    o.baseUrl = fake_->baseUrl();
    o.cookieDir = fake_->cookieDir() + QStringLiteral("/.cookies");
    // Ten minutes, 600000 ms, is far beyond what the test waits, so a hang-up seen below cannot
    // come from a timeout.
    o.receiveTimeoutMs = o.progressWindowMs = 10 * 60 * 1000;
    ApiClient api(o);
    BatchService service(api);
    auto holder = std::make_unique<BatchController>(service);
    int notes = 0;
    connect(holder.get(), &BatchController::changed, this, [&] { ++notes; });
    fake_->on("GET", "/batches").json(200, twoYears).held();
    auto task = holder->load();
    // The request must have reached the service before the holder goes, or there would be no open
    // connection to hang up.
    QVERIFY(fake_->waitForRequests(1));
    holder.reset();
    QTRY_VERIFY(task.isReady());
    QVERIFY(QTest::qWaitFor([&] { return !fake_->hangUps().isEmpty(); }, test::kWaitMs));
    QCOMPARE(fake_->hangUps().constLast().path, QByteArray("/batches"));
    QCOMPARE(notes, 0);
}

// A control is busy exactly while its own action runs: the first action to
// end leaves the other's mark in place.
void TestBatchController::overlappingActionsKeepTheirMarks()
{
    loadOneYear();
    fake_->on("POST", "/batches/import").json(200, twoYears);
    // Held back until release(), so the import started second is sure to end first.
    fake_->on("POST", "/batches/active").json(200, twoYears).held();
    auto slow = controller_->activate("2024-25");
    auto fast = controller_->importGrades("2024-25");
    await(std::move(fast));
    QVERIFY(!controller_->isBusy(BatchController::importKey("2024-25")));
    QVERIFY(controller_->isBusy(BatchController::activateKey("2024-25")));
    // The import may end before the held request has arrived, so the test waits for it before
    // releasing.
    QTRY_COMPARE(fake_->heldCount(), 1);
    fake_->release();
    await(std::move(slow));
    QVERIFY(controller_->busyKeys().isEmpty());
}

QTEST_GUILESS_MAIN(TestBatchController)
#include "tst_batch_controller.moc"
