// The drain: what it waits for (writes, not reads; a write sent from the
// callback of one that ended; a delayed write it asks for) and its cap.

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
        run(context, drain.finish(capMs), [this](Outcome<bool> r) { drained = r.value(); });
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
        run(&context, api->get("/slow"), [](Outcome<json::value>) {});
        run(&context, api->post("/save", json::object{}), [&](Outcome<json::value> r) { saved = std::move(r); });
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
        run(&context, api->post("/first", json::object{}), [&](Outcome<json::value>) {
            run(&context, api->post("/second", json::object{}), [&](Outcome<json::value>) { secondEnded = true; });
        });
        // A holder keeping a write back for a minute sends it when asked.
        QTimer delayed;
        delayed.setSingleShot(true);
        bool delayedEnded = false;
        const auto sendDelayed = [&] {
            delayed.stop();
            run(&context, api->post("/delayed", json::object{}), [&](Outcome<json::value>) { delayedEnded = true; });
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
        run(&context, api->del("/stuck"), [](Outcome<json::value>) {});
        Finishing f(api->drain(), &context, 200);
        QTRY_COMPARE(f.drained, std::optional(false));
        QCOMPARE(api->drain().holds(), 1);
        api->shutDown();
        QTRY_COMPARE(api->drain().holds(), 0);
        fake.waitUntilIdle();
    }
};

QTEST_MAIN(TstDrain)
#include "tst_drain.moc"
