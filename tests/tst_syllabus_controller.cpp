// The syllabus holder: the delayed save, its ordering, and what loads and
// scope switches do to it. A short save delay stands in for the 600 ms.

#include "services/syllabus_service.h"
#include "core/json.h"
#include "state/syllabus_controller.h"
#include "support/fake_service.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace ilv;
using ilv::test::await;
using ilv::test::FakeService;
using ilv::test::quietFor;
using ilv::test::stall;

namespace {

constexpr int Delay = 150;

using Items = QList<QPair<QString, QString>>;

const QByteArray regulationTree =
    R"({"grades":[{"id":"g1","name":"Grade 1","subjects":[{"id":"s1","name":"Maths",)"
    R"("regulations":[{"id":"r1","name":"Paper I","chapters":[)"
    R"({"id":"c1","name":"Same","topics":[]},{"id":"c2","name":"Same","topics":[]}]}]}]}]})";

// The grade names of a saved body.
QStringList savedNames(const ilv::test::Request &put)
{
    QStringList names;
    const json::value body = put.json();
    for (const json::value &g : body.at("grades").as_array())
        names << dec::text(g.as_object(), "name");
    return names;
}

} // namespace

class TestSyllabusController : public QObject, ilv::test::ServiceFixture<SyllabusService> {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        startService();
        c_ = std::make_unique<SyllabusController>(*service_, Delay);
        notes_ = 0;
        connect(c_.get(), &SyllabusController::changed, this, [this] { ++notes_; });
    }
    void cleanup()
    {
        // Let saves under way end before the client goes.
        if (c_)
            QTRY_VERIFY(!c_->saving());
        c_.reset();
        fake_->waitUntilIdle();
        ilv::test::flushPosted();
        stopService();
    }

    void oneSaveAfterTheLastOfSeveralEdits();
    void togglesSendNothing();
    void switchToTheLoadedScopeDoesNothing();
    void failedLoadIsNeverSaved();
    void closingSendsThePendingSave_data();
    void closingSendsThePendingSave();
    void switchSendsThePendingSaveUnderItsScope();
    void oneSaveAtATime();
    void staleLoadIsDropped();
    void failedSaveThenRecovery();
    void deleteRemovesThatVeryRecord();
    void loadWaitsForTheScopesSave_data();
    void loadWaitsForTheScopesSave();
    void saveEndKeepsAnotherScopesLoadFailure();
    void failedSaveOfAnotherScopeLeavesTheHeldTree();
    void extraEditIsStoredUnderItsScope();

private:
    void loadTree(const QByteArray &reply)
    {
        fake_->on("GET", "/syllabus").json(200, reply);
        await(c_->load());
        QVERIFY(c_->loaded());
        fake_->clearRequests();
        notes_ = 0;
    }

    std::unique_ptr<SyllabusController> c_;
    int notes_ = 0;
};

void TestSyllabusController::oneSaveAfterTheLastOfSeveralEdits()
{
    loadTree(R"({"grades":[]})");
    fake_->on("PUT", "/syllabus").json(200, "{}");
    // Edits Delay / 3 apart, with no turn of the loop between them: each
    // restarts the delay, which then runs whole after the last.
    // The clock starts before each edit, so that it never reads less than
    // the delay; a coarse timer may fire up to 5 % early.
    QElapsedTimer sinceLast;
    for (int i = 0; i < 5; ++i) {
        if (i)
            stall(Delay / 3);
        sinceLast.start();
        c_->addGrade(QStringLiteral("G%1").arg(i));
        QVERIFY(c_->saving());
    }
    QCOMPARE(notes_, 5);
    QCOMPARE(fake_->count("PUT", "/syllabus"), 0);
    QCOMPARE(c_->grades().back().open, true);

    QVERIFY(fake_->waitForRequests(1));
    QVERIFY2(sinceLast.elapsed() >= Delay * 95 / 100, qPrintable(QString::number(sinceLast.elapsed())));
    QTRY_VERIFY(!c_->saving());
    QVERIFY(!c_->error());
    quietFor(Delay * 2);
    QCOMPARE(fake_->count("PUT", "/syllabus"), 1);
    const auto put = fake_->last("PUT", "/syllabus");
    QCOMPARE(put->queryItems(), (Items{{"scope", "curriculum"}}));
    QCOMPARE(savedNames(*put), (QStringList{"G0", "G1", "G2", "G3", "G4"}));
}

void TestSyllabusController::togglesSendNothing()
{
    loadTree(regulationTree);
    Grade &g = c_->grades().front();
    QVERIFY(!g.open);
    c_->toggleGrade(g);
    c_->toggleSubject(g.subjects.front());
    QVERIFY(g.open);
    QVERIFY(g.subjects.front().open);
    QCOMPARE(notes_, 2);
    QVERIFY(!c_->saving());
    quietFor(Delay * 2);
    QCOMPARE(fake_->requests().size(), 0);
}

void TestSyllabusController::switchToTheLoadedScopeDoesNothing()
{
    // While the first load runs, a switch to the same scope loads again.
    fake_->on("GET", "/syllabus").json(200, R"({"grades":[]})").delay(100);
    auto first = c_->load();
    QVERIFY(fake_->waitForRequests(1));
    await(c_->switchScope(SyllabusScope::curriculum));
    QCOMPARE(fake_->count("GET", "/syllabus"), 2);
    QVERIFY(first.isReady()); // the older load was aborted

    await(c_->switchScope(SyllabusScope::curriculum));
    QCOMPARE(fake_->count("GET", "/syllabus"), 2);
}

// An empty, unloaded tree must not replace the stored one.
void TestSyllabusController::failedLoadIsNeverSaved()
{
    fake_->on("GET", "/syllabus").json(500, "{}");
    fake_->on("PUT", "/syllabus").json(200, "{}");
    await(c_->load());
    QVERIFY(c_->loaded());
    QVERIFY(c_->grades().empty());
    QCOMPARE(c_->error(), std::optional(SyllabusController::loadErrorText()));

    QVERIFY(c_->loadFailed());
    QVERIFY(!c_->editable());
    c_->addGrade("Grade 1"); // refused: the screen hides its add rows
    QVERIFY(c_->grades().empty());
    QVERIFY(!c_->saving());
    quietFor(Delay * 2);
    QCOMPARE(fake_->count("PUT", "/syllabus"), 0);
}

void TestSyllabusController::closingSendsThePendingSave_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("disposed") << false;
    QTest::newRow("destroyed") << true;
}

// An edit made just before the editor closes is stored, not dropped.
void TestSyllabusController::closingSendsThePendingSave()
{
    QFETCH(bool, destroy);
    loadTree(R"({"grades":[{"id":"g1","name":"Old"}]})");
    fake_->on("PUT", "/syllabus").json(200, "{}").delay(50);
    c_->addGrade("New");
    QCOMPARE(fake_->count("PUT", "/syllabus"), 0);
    notes_ = 0;
    if (destroy)
        c_.reset();
    else
        c_->dispose();
    QVERIFY(fake_->waitForRequests(1));
    QCOMPARE(savedNames(*fake_->last("PUT", "/syllabus")), (QStringList{"Old", "New"}));
    quietFor(Delay * 2);
    QCOMPARE(notes_, 0); // no notification after closing
    QCOMPARE(fake_->count("PUT", "/syllabus"), 1);
    c_.reset();
}

void TestSyllabusController::switchSendsThePendingSaveUnderItsScope()
{
    loadTree(R"({"grades":[]})");
    fake_->on("PUT", "/syllabus").json(200, "{}");
    fake_->on("GET", "/syllabus").json(200, R"({"grades":[{"name":"Karate"}]})");
    c_->addGrade("Grade 1");
    await(c_->switchScope(SyllabusScope::extra));

    // The save went out at the switch, not after the delay.
    QTRY_COMPARE_WITH_TIMEOUT(fake_->count("PUT", "/syllabus"), 1, Delay / 2);
    const auto put = fake_->last("PUT", "/syllabus");
    QCOMPARE(put->queryItems(), (Items{{"scope", "curriculum"}}));
    QCOMPARE(savedNames(*put), QStringList{"Grade 1"});
    QCOMPARE(fake_->last("GET", "/syllabus")->queryItems(), (Items{{"scope", "extra"}}));

    QCOMPARE(c_->scope(), SyllabusScope::extra);
    QCOMPARE(c_->grades().front().name, QStringLiteral("Karate"));
    QTRY_VERIFY(!c_->saving());
    quietFor(Delay * 2);
    QCOMPARE(fake_->count("PUT", "/syllabus"), 1);
}

// Edits made while a save runs go out after it, and "saved" shows only when
// the last edit is stored.
void TestSyllabusController::oneSaveAtATime()
{
    loadTree(R"({"grades":[]})");
    fake_->on("PUT", "/syllabus").json(200, "{}").held();
    c_->addGrade("A");
    QVERIFY(fake_->waitForRequests(1));
    c_->addGrade("B");
    quietFor(Delay + 150); // B is due, A still under way
    QCOMPARE(fake_->count("PUT", "/syllabus"), 1);
    QVERIFY(c_->saving());

    fake_->release();
    QVERIFY(fake_->waitForRequests(2, 10000));
    QVERIFY(c_->saving()); // A has been stored, B not yet
    QVERIFY(!c_->error());
    QCOMPARE(savedNames(fake_->requests()[1]), (QStringList{"A", "B"}));
    fake_->release();
    QTRY_VERIFY_WITH_TIMEOUT(!c_->saving(), 10000);
    QCOMPARE(fake_->count("PUT", "/syllabus"), 2);
}

// A load of the scope switched away from is aborted, and never applied.
void TestSyllabusController::staleLoadIsDropped()
{
    fake_->on("GET", "/syllabus").json(200, R"({"grades":[{"name":"Old curriculum"}]})").delay(400);
    fake_->on("GET", "/syllabus").json(200, R"({"grades":[{"name":"Karate"}]})");
    auto first = c_->load();
    QVERIFY(fake_->waitForRequests(1));
    await(c_->switchScope(SyllabusScope::extra));
    QCOMPARE(c_->grades().front().name, QStringLiteral("Karate"));
    QVERIFY(first.isReady()); // aborted by the switch
    QTRY_COMPARE(fake_->hangUps().size(), 1);
    QCOMPARE(c_->scope(), SyllabusScope::extra);
    QCOMPARE(c_->grades().size(), std::size_t(1));
    QCOMPARE(c_->grades().front().name, QStringLiteral("Karate"));
    const auto gets = fake_->requests("GET", "/syllabus");
    QCOMPARE(gets[0].queryItems(), (Items{{"scope", "curriculum"}}));
    QCOMPARE(gets[1].queryItems(), (Items{{"scope", "extra"}}));
}

void TestSyllabusController::failedSaveThenRecovery()
{
    loadTree(R"({"grades":[]})");
    fake_->on("PUT", "/syllabus").json(400, R"({"message":"Nope"})");
    c_->addGrade("A");
    QTRY_VERIFY(fake_->count("PUT", "/syllabus") == 1 && !c_->saving());
    QCOMPARE(c_->error(), std::optional(SyllabusController::saveErrorText()));
    QCOMPARE(c_->grades().size(), std::size_t(1)); // kept in memory

    fake_->on("PUT", "/syllabus").json(200, "{}");
    c_->addGrade("B");
    QTRY_VERIFY(fake_->count("PUT", "/syllabus") == 2 && !c_->saving());
    QVERIFY(!c_->error());
    QCOMPARE(savedNames(*fake_->last("PUT", "/syllabus")), (QStringList{"A", "B"}));
}

void TestSyllabusController::deleteRemovesThatVeryRecord()
{
    loadTree(regulationTree);
    fake_->on("PUT", "/syllabus").json(200, "{}");
    Regulation &r = c_->grades().front().subjects.front().regulations.front();

    // A chapter that is not in the regulation: nothing goes, a save follows.
    const Chapter stray = r.chapters.front();
    c_->deleteChapter(r, stray);
    QCOMPARE(r.chapters.size(), std::size_t(2));
    QVERIFY(c_->saving());

    // Of two chapters with the same name, the one handed back goes.
    c_->deleteChapter(r, r.chapters.back());
    QCOMPARE(r.chapters.size(), std::size_t(1));
    QCOMPARE(r.chapters.front().id, QStringLiteral("c1"));

    Chapter &kept = r.chapters.front();
    c_->addTopic(kept, "Counting", 3);
    c_->addTopic(kept, "Adding", 2);
    c_->deleteTopic(kept, kept.topics.front());
    QCOMPARE(kept.topics.size(), std::size_t(1));
    QCOMPARE(kept.topics.front().name, QStringLiteral("Adding"));
    QCOMPARE(kept.hours(), qint64(2));

    QTRY_VERIFY(fake_->count("PUT", "/syllabus") == 1 && !c_->saving());
    const json::value body = fake_->last("PUT", "/syllabus")->json();
    const auto &chapters =
        body.at("grades").at(0).at("subjects").at(0).at("regulations").at(0).at("chapters").as_array();
    QCOMPARE(chapters.size(), std::size_t(1));
    QCOMPARE(dec::serialize(chapters.at(0).at("topics").at(0).at("hours")), QByteArray("2"));
}

void TestSyllabusController::loadWaitsForTheScopesSave_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::newRow("scope switched away and back") << false;
    QTest::newRow("editor closed and opened again") << true;
}

// While a save of a scope is slow, a load of that scope waits for it, so the
// tree read (and later stored again) holds the last edit.
void TestSyllabusController::loadWaitsForTheScopesSave()
{
    QFETCH(bool, reopen);
    loadTree(R"({"grades":[{"id":"g1","name":"Old"}]})");
    fake_->on("PUT", "/syllabus").json(200, "{}").held();
    fake_->on("GET", "/syllabus").json(200, R"({"grades":[{"id":"g1","name":"Old"},{"id":"g2","name":"New"}]})");
    c_->addGrade("New");
    QCoro::Task<> back;
    if (reopen) {
        c_ = std::make_unique<SyllabusController>(*service_, Delay); // the old one sends its pending save
        back = c_->load();
    } else {
        await(c_->switchScope(SyllabusScope::extra));
        back = c_->switchScope(SyllabusScope::curriculum);
    }
    QVERIFY(service_->saving(SyllabusScope::curriculum));
    quietFor(250);
    QCOMPARE(fake_->count("PUT", "/syllabus"), 1);
    const auto curriculumLoads = [this] {
        int n = 0;
        for (const auto &r : fake_->requests("GET", "/syllabus"))
            n += r.queryItems() == Items{{"scope", "curriculum"}};
        return n;
    };
    QCOMPARE(curriculumLoads(), 0); // not while the save runs
    QVERIFY(!c_->loaded());
    fake_->release();
    QTRY_VERIFY_WITH_TIMEOUT(back.isReady(), 10000);
    QCOMPARE(curriculumLoads(), 1);
    QVERIFY(!service_->saving(SyllabusScope::curriculum));
    QCOMPARE(c_->scope(), SyllabusScope::curriculum);
    QCOMPARE(c_->grades().size(), std::size_t(2));
    QVERIFY(c_->editable());
}

// A load failure stands while the save of the scope switched away from ends.
void TestSyllabusController::saveEndKeepsAnotherScopesLoadFailure()
{
    loadTree(R"({"grades":[]})");
    QSignalSpy replaced(c_.get(), &SyllabusController::treeReplaced);
    fake_->on("PUT", "/syllabus").json(200, "{}").held();
    fake_->on("GET", "/syllabus").json(500, "{}");
    c_->addGrade("Grade 1");
    auto toExtra = c_->switchScope(SyllabusScope::extra);
    QVERIFY(!c_->editable());
    QTRY_VERIFY(toExtra.isReady());
    QVERIFY(c_->loadFailed());
    QCOMPARE(replaced.count(), 1);
    QVERIFY(c_->saving());
    QTRY_COMPARE(fake_->count("PUT", "/syllabus"), 1);
    fake_->release(); // the save ends after the load failed
    QTRY_VERIFY(!c_->saving());
    QCOMPARE(c_->error(), std::optional(SyllabusController::loadErrorText()));
    QVERIFY(!c_->editable());
    QCOMPARE(replaced.count(), 1); // the save's end replaced nothing
}

// A save of the scope switched away from that fails after the switch says
// nothing about the tree held now: it is not marked unsaved, so leaving it
// neither sends it nor asks.
void TestSyllabusController::failedSaveOfAnotherScopeLeavesTheHeldTree()
{
    loadTree(R"({"grades":[]})");
    fake_->on("PUT", "/syllabus").json(500, "{}").held();
    fake_->on("GET", "/syllabus").json(200, R"({"grades":[{"id":"a1","name":"Karate"}]})");
    c_->addGrade("Grade 1");
    await(c_->switchScope(SyllabusScope::extra));
    QVERIFY(c_->editable());
    QTRY_COMPARE(fake_->count("PUT", "/syllabus"), 1);
    fake_->release();
    QTRY_VERIFY(!c_->saving());
    QVERIFY(!c_->saveFailed());
    QVERIFY(!c_->unstored());
    QCOMPARE(c_->error(), std::nullopt);
    c_->leave();
    quietFor(Delay);
    QCOMPARE(fake_->count("PUT", "/syllabus"), 1);
}

void TestSyllabusController::extraEditIsStoredUnderItsScope()
{
    fake_->on("GET", "/syllabus").json(200, R"({"grades":[{"id":"a1","name":"Karate"}]})");
    await(c_->switchScope(SyllabusScope::extra));
    fake_->on("PUT", "/syllabus").json(200, "{}");
    c_->addSubject(c_->grades().front(), "Belts");
    QTRY_VERIFY(fake_->count("PUT", "/syllabus") == 1 && !c_->saving());
    const auto put = fake_->last("PUT", "/syllabus");
    QCOMPARE(put->queryItems(), (Items{{"scope", "extra"}}));
    QCOMPARE(savedNames(*put), QStringList{"Karate"});
}

QTEST_GUILESS_MAIN(TestSyllabusController)
#include "tst_syllabus_controller.moc"
