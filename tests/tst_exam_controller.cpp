// The exam-plan holder: loads, changes, busy keys and the order of answers.

#include "core/unsure_writes.h"
#include "services/exam_service.h"
#include "state/exam_controller.h"
#include "support/fake_service.h"
#include "support/waits.h"

#include <QTest>

#include <memory>

using namespace ilv;
using ilv::test::await;
using ilv::test::FakeService;
using ilv::test::quietFor;

namespace {

// A plan of one year and grade whose exams carry these ids.
QByteArray planWith(const QByteArray &ids)
{
    QByteArray exams;
    for (const QByteArray &id : ids.split(','))
        if (!id.isEmpty())
            exams += (exams.isEmpty() ? "" : ",") + QByteArray(R"({"id":")") + id + R"(","name":"Exam )" + id + "\"}";
    return R"({"years":[{"year":"2024-25","grades":[{"name":"7","exams":[)" + exams + "]}]}]}";
}

QStringList examIds(const ExamController &c)
{
    QStringList ids;
    if (c.years())
        for (const ExamYear &y : *c.years())
            for (const ExamGrade &g : y.grades)
                for (const Exam &e : g.exams)
                    ids << e.id;
    return ids;
}

} // namespace

class TestExamController : public QObject, ilv::test::ServiceFixture<ExamService> {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        startService();
        c_ = std::make_unique<ExamController>(*service_);
        notes_ = 0;
        connect(c_.get(), &ExamController::changed, this, [this] { ++notes_; });
    }
    void cleanup()
    {
        QTRY_VERIFY(c_->busyKeys().isEmpty());
        c_.reset();
        stopService();
    }

    void failedLoadThenChange();
    void refusedChangeKeepsThePlan();
    void busyKeys();
    void eachChangeClearsOnlyItsOwnMark();
    void olderPlanNeverReplacesNewer();
    void failedLoadDoesNotOutrankEarlierChange();
    void newerLoadAbortsOlder();
    void olderLoadFailureKeepsNewerPlan();
    void findExam();
    void disposedHolderIsQuiet();
    void lostAnswers_data();
    void lostAnswers();

private:
    std::unique_ptr<ExamController> c_;
    int notes_ = 0;
};

void TestExamController::failedLoadThenChange()
{
    QVERIFY(!c_->years());
    fake_->on("GET", "/exams/plan").json(401, R"({"message":"Sign in"})");
    await(c_->load());
    QCOMPARE(notes_, 1);
    QVERIFY(c_->years() && c_->years()->isEmpty());
    QCOMPARE(c_->error(), std::optional(ExamController::loadErrorText()));

    fake_->on("POST", "/exams/exams").json(200, planWith("e1"));
    auto task = c_->addExam("2024-25", "7", "Unit Test 1");
    QVERIFY(!c_->error()); // cleared as the change starts
    QVERIFY(c_->isBusy(ExamController::addExamKey("2024-25", "7")));
    await(std::move(task));
    QCOMPARE(examIds(*c_), QStringList{"e1"});
    QVERIFY(!c_->error());
    QCOMPARE(notes_, 3);
}

void TestExamController::refusedChangeKeepsThePlan()
{
    fake_->on("GET", "/exams/plan").json(200, planWith("e1"));
    await(c_->load());
    fake_->on("PATCH", "/exams/exams").json(400, R"({"message":"Bad date"})");
    await(c_->setDate("2024-25", "7", "e1", "2025-02-30"));
    QCOMPARE(c_->error(), std::optional(QStringLiteral("That change didn\u2019t save.")));
    QCOMPARE(examIds(*c_), QStringList{"e1"});
    QVERIFY(c_->busyKeys().isEmpty());
}

void TestExamController::busyKeys()
{
    QCOMPARE(ExamController::addExamKey("2024-25", "7"), QStringLiteral("add:2024-25:7"));
    QCOMPARE(ExamController::examKey("e1"), QStringLiteral("exam:e1"));
    QCOMPARE(ExamController::dateKey("e1"), QStringLiteral("date:e1"));
    QCOMPARE(ExamController::chapterKey("e1", "Paper I", "Numbers"), QStringLiteral("ch:e1:Paper I:Numbers"));

    fake_->on("POST", "/exams/chapters").json(200, planWith("e1")).delay(100);
    auto tag = c_->addChapter("2024-25", "7", "e1", "Maths", "Paper I", "Numbers");
    QCOMPARE(c_->busyKeys(), QStringList{"ch:e1:Paper I:Numbers"});
    await(std::move(tag));
    QVERIFY(c_->busyKeys().isEmpty());
}

// With two changes running, the first to end leaves the other's mark.
void TestExamController::eachChangeClearsOnlyItsOwnMark()
{
    fake_->on("GET", "/exams/plan").json(200, planWith("e1,e2"));
    await(c_->load());
    fake_->on("DELETE", "/exams/exams").json(200, planWith("e2")).held();
    fake_->on("PATCH", "/exams/exams").json(200, planWith("e1,e2"));
    const QString removing = ExamController::examKey("e1");
    const QString dating = ExamController::dateKey("e2");
    auto remove = c_->removeExam("2024-25", "7", "e1");
    auto date = c_->setDate("2024-25", "7", "e2", "2025-03-05");
    QVERIFY(c_->isBusy(removing) && c_->isBusy(dating));
    QTRY_VERIFY(date.isReady());
    QVERIFY(!c_->isBusy(dating));
    QVERIFY(c_->isBusy(removing));
    QTRY_COMPARE(fake_->heldCount(), 1);
    fake_->release();
    QTRY_VERIFY_WITH_TIMEOUT(remove.isReady(), 10000);
    QVERIFY(!c_->isBusy(removing));

    // Two changes under one key: the mark stays until both have ended.
    fake_->on("POST", "/exams/chapters").json(200, planWith("e2")).held();
    fake_->on("DELETE", "/exams/chapters").json(200, planWith("e2"));
    const QString key = ExamController::chapterKey("e2", "P", "C");
    auto tag = c_->addChapter("2024-25", "7", "e2", "S", "P", "C");
    auto untag = c_->removeChapter("2024-25", "7", "e2", "S", "P", "C");
    QTRY_VERIFY(untag.isReady());
    QVERIFY(c_->isBusy(key));
    QTRY_COMPARE(fake_->heldCount(), 1);
    fake_->release();
    QTRY_VERIFY_WITH_TIMEOUT(tag.isReady(), 10000);
    QVERIFY(!c_->isBusy(key));
}

// A change started later answers first: the earlier change's answer, which
// arrives last, is older and is not shown; but it may hold a write that
// committed last, so the plan is read again once no change runs.
void TestExamController::olderPlanNeverReplacesNewer()
{
    fake_->on("GET", "/exams/plan").json(200, planWith("e1"));
    await(c_->load());
    fake_->on("POST", "/exams/exams").json(200, planWith("e1,e2")).held();
    fake_->on("PATCH", "/exams/exams").json(200, planWith("e1"));
    auto add = c_->addExam("2024-25", "7", "Unit Test 2");
    QVERIFY(fake_->waitForRequests(2));
    auto later = c_->setDate("2024-25", "7", "e1", "2025-03-05");
    QTRY_VERIFY(later.isReady());
    QCOMPARE(examIds(*c_), QStringList{"e1"});
    QCOMPARE(fake_->count("GET", "/exams/plan"), 1); // a change still runs

    fake_->on("GET", "/exams/plan").json(200, planWith("e1,e2")).delay(200);
    fake_->release();
    QTRY_VERIFY_WITH_TIMEOUT(add.isReady(), 10000);
    QCOMPARE(examIds(*c_), QStringList{"e1"}); // the older answer itself is not shown
    QTRY_COMPARE(fake_->count("GET", "/exams/plan"), 2);
    QTRY_COMPARE(examIds(*c_), (QStringList{"e1", "e2"}));
    QVERIFY(!c_->error());
}

// A load that fails while an earlier change runs shows its failure, and the
// change's answer still replaces the empty plan when it comes.
void TestExamController::failedLoadDoesNotOutrankEarlierChange()
{
    fake_->on("POST", "/exams/exams").json(200, planWith("e1")).held();
    fake_->on("GET", "/exams/plan").json(503, "{}");
    auto add = c_->addExam("2024-25", "7", "Unit Test 1");
    await(c_->load());
    QVERIFY(c_->years() && c_->years()->isEmpty());
    QCOMPARE(c_->error(), std::optional(ExamController::loadErrorText()));
    QTRY_COMPARE(fake_->heldCount(), 1);
    fake_->release();
    QTRY_VERIFY_WITH_TIMEOUT(add.isReady(), 10000);
    QCOMPARE(examIds(*c_), QStringList{"e1"});
}

// Only the latest load counts: an older one still running is aborted.
void TestExamController::newerLoadAbortsOlder()
{
    fake_->on("GET", "/exams/plan").json(200, planWith("old")).delay(500);
    fake_->on("GET", "/exams/plan").json(200, planWith("e1"));
    auto first = c_->load();
    QVERIFY(fake_->waitForRequests(1));
    await(c_->load());
    QVERIFY(first.isReady());
    QCOMPARE(examIds(*c_), QStringList{"e1"});
    QTRY_COMPARE(fake_->hangUps().size(), 1);
    quietFor(600);
    QCOMPARE(examIds(*c_), QStringList{"e1"});
}

void TestExamController::olderLoadFailureKeepsNewerPlan()
{
    fake_->on("GET", "/exams/plan").json(503, "{}").held();
    fake_->on("POST", "/exams/exams").json(200, planWith("e1"));
    auto load = c_->load();
    await(c_->addExam("2024-25", "7", "Unit Test 1"));
    QCOMPARE(examIds(*c_), QStringList{"e1"});
    QTRY_COMPARE(fake_->heldCount(), 1);
    fake_->release();
    QTRY_VERIFY_WITH_TIMEOUT(load.isReady(), 10000);
    QCOMPARE(examIds(*c_), QStringList{"e1"});
    QVERIFY(!c_->error());
}

void TestExamController::findExam()
{
    QVERIFY(!c_->findExam("2024-25", "7", "e1"));
    fake_->on("GET", "/exams/plan")
        .json(200, R"({"years":[{"year":"2024-25","grades":[{"name":"7","exams":[{"id":"e1","name":"First"},)"
                   R"({"id":"e1","name":"Second"}]},{"name":"8","exams":[{"id":"e9"}]}]}]})");
    await(c_->load());
    QCOMPARE(c_->findExam("2024-25", "7", "e1")->name, QStringLiteral("First"));
    QVERIFY(c_->findExam("2024-25", "8", "e9"));
    QVERIFY(!c_->findExam("2024-25", "7", "e9"));
    QVERIFY(!c_->findExam("2024-25", "7 ", "e1"));
    QVERIFY(!c_->findExam("2025-26", "7", "e1"));

    // A reply that no longer holds the exam.
    fake_->on("DELETE", "/exams/exams").json(200, R"({"years":[]})");
    await(c_->removeExam("2024-25", "7", "e1"));
    QVERIFY(!c_->findExam("2024-25", "7", "e1"));
}

void TestExamController::disposedHolderIsQuiet()
{
    fake_->on("GET", "/exams/plan").json(200, planWith("e1"));
    c_->dispose();
    await(c_->load());
    QCOMPARE(notes_, 0);
    QCOMPARE(examIds(*c_), QStringList{"e1"});

    // Destroyed while a change runs: the call ends quietly.
    fake_->on("POST", "/exams/exams").json(200, planWith("e1")).delay(100);
    auto add = c_->addExam("2024-25", "7", "X");
    c_ = std::make_unique<ExamController>(*service_);
    QTRY_VERIFY(add.isReady());
}

// A change whose answer was lost says it may have gone through and reads the
// plan again, once. A plan that shows it gives a note in the error's place;
// one that does not says so and leaves the change to be made again, and a
// retry refused as done already (a removal's 404, an add's 409) counts as
// done: the plan is read once more.
void TestExamController::lostAnswers_data()
{
    QTest::addColumn<bool>("removal");
    QTest::addColumn<bool>("shownOnReload");
    QTest::newRow("removal, read back as gone") << true << true;
    QTest::newRow("removal, still there, retry answered 404") << true << false;
    QTest::newRow("add, read back") << false << true;
    QTest::newRow("add, not there, retry answered 409") << false << false;
}

void TestExamController::lostAnswers()
{
    QFETCH(bool, removal);
    QFETCH(bool, shownOnReload);
    fake_->on("GET", "/exams/plan").json(200, planWith("e1"));
    await(c_->load());
    const QByteArray method = removal ? "DELETE" : "POST";
    const QByteArray after = removal ? planWith("") : planWith("e1,e2");
    fake_->on(method, "/exams/exams").drop();
    fake_->on(method, "/exams/exams").json(removal ? 404 : 409, R"({"message":"Already so."})");
    fake_->on("GET", "/exams/plan").json(200, shownOnReload ? after : planWith("e1")).held();
    fake_->on("GET", "/exams/plan").json(200, after);
    auto change = [this, removal] {
        return removal ? c_->removeExam("2024-25", "7", "e1") : c_->addExam("2024-25", "7", "Exam e2");
    };
    await(change());
    QCOMPARE(c_->error(), std::optional(unsure::text()));
    QTRY_COMPARE(fake_->heldCount(), 1);
    fake_->release();
    QTRY_VERIFY(fake_->waitUntilIdle() && fake_->count("GET", "/exams/plan") == 2 && c_->busyKeys().isEmpty() &&
                c_->error() != unsure::text());
    QCOMPARE(c_->notice(), shownOnReload ? std::optional(unsure::recordedText()) : std::nullopt);
    QCOMPARE(c_->error(), shownOnReload ? std::nullopt : std::optional(unsure::notShownText()));
    if (!shownOnReload) {
        QCOMPARE(examIds(*c_), QStringList{"e1"});
        await(change());
        QCOMPARE(c_->error(), std::nullopt);
        QTRY_VERIFY(fake_->waitUntilIdle() && fake_->count("GET", "/exams/plan") == 3);
    }
    QTRY_COMPARE(examIds(*c_), removal ? QStringList() : QStringList({"e1", "e2"}));
    QCOMPARE(c_->error(), std::nullopt);
    QCOMPARE(fake_->count(method, "/exams/exams"), shownOnReload ? 1 : 2);
}
QTEST_GUILESS_MAIN(TestExamController)
#include "tst_exam_controller.moc"
