// The drain: what it waits for (writes, not reads; a write sent from the
// callback of one that ended; a delayed write it asks for), its cap, and
// the writes it counts as failed.

#include "core/api_client.h"
#include "core/async.h"
#include "core/drain.h"
#include "core/json.h"
#include "support/fake_service.h"
#include "support/test_app.h"
#include "support/waits.h"

#include <QTest>
#include <QTimer>

using namespace ilv;
using namespace ilv::test;

namespace {

// Runs `finish` and records whether it ended and how.
struct Finishing {
    std::optional<bool> drained;
    explicit Finishing(Drain &drain, QObject *context, int capMs = Drain::kCapMs)
    {
        within(context).run(drain.finish(capMs), [this](Outcome<bool> r) { drained = r.value(); });
    }
};

} // namespace

class TstDrain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A write holds the drain until its reply; a read in flight does not.
    void waitsForWritesNotReads()
    {
        FakeService fake;
        fake.on("GET", "/slow").json("{}").hang();
        fake.on("POST", "/save").json("{}").delay(300);
        auto api = fake.client();
        QObject context;
        std::optional<Outcome<json::value>> saved;
        within(&context).run(api->get("/slow"), [](Outcome<json::value>) {});
        within(&context).run(api->post("/save", json::object{}), [&](Outcome<json::value> r) { saved = std::move(r); });
        QCOMPARE(api->drain().holds(), 1);
        Finishing f(api->drain(), &context);
        QVERIFY(holdsUntil([&] { return !f.drained || saved; }, [&] { return f.drained.has_value(); }));
        QCOMPARE(f.drained, std::optional(true));
        QVERIFY(saved->ok());
        api->shutDown();
        fake.waitUntilIdle();
    }

    // A write that a finished write's callback sends, and a delayed write
    // sent when the drain asks, are waited for too.
    void waitsForFollowUpsAndDelayedWrites()
    {
        FakeService fake;
        fake.on("POST", "/first").json("{}").delay(100);
        fake.on("POST", "/second").json("{}").delay(100);
        fake.on("POST", "/delayed").json("{}").delay(100);
        auto api = fake.client();
        QObject context;
        bool secondEnded = false;
        within(&context).run(api->post("/first", json::object{}), [&](Outcome<json::value>) {
            within(&context).run(api->post("/second", json::object{}),
                                 [&](Outcome<json::value>) { secondEnded = true; });
        });
        // A holder keeping a write back for a minute sends it when asked.
        QTimer delayed;
        delayed.setSingleShot(true);
        bool delayedEnded = false;
        const auto sendDelayed = [&] {
            delayed.stop();
            within(&context).run(api->post("/delayed", json::object{}),
                                 [&](Outcome<json::value>) { delayedEnded = true; });
        };
        connect(&delayed, &QTimer::timeout, &context, sendDelayed);
        delayed.start(60000);
        connect(&api->drain(), &Drain::flushRequested, &context, [&] {
            if (delayed.isActive())
                sendDelayed();
        });
        Finishing f(api->drain(), &context);
        QVERIFY(holdsUntil([&] { return !f.drained || (secondEnded && delayedEnded); },
                           [&] { return f.drained.has_value(); }));
        QCOMPARE(f.drained, std::optional(true));
        QCOMPARE(fake.count("POST", "/second"), 1);
        QCOMPARE(fake.count("POST", "/delayed"), 1);
    }

    // A write that never ends holds the drain only until the cap.
    void capEndsTheWait()
    {
        FakeService fake;
        fake.on("DELETE", "/stuck").hang();
        auto api = fake.client();
        QObject context;
        within(&context).run(api->del("/stuck"), [](Outcome<json::value>) {});
        Finishing f(api->drain(), &context, 200);
        QTRY_COMPARE(f.drained, std::optional(false));
        QCOMPARE(api->drain().holds(), 1);
        api->shutDown();
        QTRY_COMPARE(api->drain().holds(), 0);
        fake.waitUntilIdle();
    }

    // Every write's end that did not store it counts as a failure (a
    // refusal, a server error, a time-out); accepted writes and reads do
    // not. Without a cap the wait lasts until the last write's own
    // time-out.
    void countsFailedWritesAndWaitsWithoutACap()
    {
        FakeService fake;
        fake.on("POST", "/ok").json("{}");
        fake.on("GET", "/read").json(500, "{}");
        fake.on("POST", "/refused").json(409, R"({"message":"no"})");
        fake.on("PUT", "/server").json(503, "{}");
        fake.on("PATCH", "/silent").hang();
        auto api = fake.client({}, 10000, 600);
        QObject context;
        int ended = 0;
        const auto count = [&](Outcome<json::value>) { ++ended; };
        within(&context).run(api->post("/ok", json::object{}), count);
        within(&context).run(api->get("/read"), count);
        QTRY_COMPARE(ended, 2);
        QCOMPARE(api->drain().failures(), 0);
        within(&context).run(api->post("/refused", json::object{}), count);
        within(&context).run(api->put("/server", json::object{}), count);
        within(&context).run(api->patch("/silent", json::object{}), count);
        Finishing f(api->drain(), &context, Drain::kNoCap);
        QVERIFY(holdsUntil([&] { return !f.drained || ended == 5; }, [&] { return f.drained.has_value(); }));
        QCOMPARE(f.drained, std::optional(true));
        QCOMPARE(api->drain().failures(), 3);
        fake.waitUntilIdle();
    }
};

QTEST_MAIN(TstDrain)
#include "tst_drain.moc"
