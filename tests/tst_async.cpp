// Starting work from a screen: outcomes, the callback contract and the
// latest-wins query against a scripted service.

#include "core/async.h"
#include "core/drain.h"
#include "core/json.h"
#include "core/latest_query.h"
#include "core/unsure_writes.h"
#include "core/write_uncertain.h"

#include "support/fake_service.h"
#include "support/waits.h"

#include <QCoro/QCoroTimer>
#include <QTest>

using namespace ilv;
using ilv::test::FakeService;
using ilv::test::quietFor;

namespace {

QCoro::Task<int> answer(int v) { co_return v; }

template <typename E> QCoro::Task<int> failWith(E e)
{
    throw e;
    co_return 0;
}

QString textOf(const json::value &v) { return dec::fromUtf8(v.as_object().at("q").as_string()); }

// A holder that works in steps, as a screen does: a read, then its query's.
class Stepper : public QObject {
public:
    struct Seen {
        QStringList steps;
        bool unwound = false;
    };

    Stepper(ApiClient &api, Seen &seen) : api_(api), seen_(seen) {}

    QCoro::Task<> twoReads()
    {
        struct Unwinds {
            bool *flag;
            ~Unwinds() { *flag = true; }
        } unwinds{&seen_.unwound};
        Outcome<json::value> a = co_await run(this, [this] { return api_.get("/a"); });
        seen_.steps << (a.ok() ? textOf(a.value()) : a.description());
        std::optional<Outcome<json::value>> b = co_await step(this, query_.next([this] { return api_.get("/b"); }));
        seen_.steps << (b && b->ok() ? textOf(b->value()) : QStringLiteral("none"));
    }

private:
    ApiClient &api_;
    Seen &seen_;
    LatestQuery<json::value> query_{this};
};

QCoro::Task<> goesOn(QObject *context, bool *after)
{
    co_await step(context, answer(1));
    *after = true;
}

QCoro::Task<> awaitsAbandoned(QCoro::Task<> task, bool *abandoned)
{
    try {
        co_await std::move(task);
    } catch (const Abandoned &) {
        *abandoned = true;
    }
}

} // namespace

class TstAsync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void outcomeFailures_data()
    {
        using F = OutcomeBase::Failure;
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("unanswered"); // a write sent that got no answer
        QTest::newRow("refusal") << int(F::Refused) << false;
        QTest::newRow("write accepted, reply unreadable") << int(F::WriteUncertain) << false;
        QTest::newRow("write sent, no answer") << int(F::WriteUncertain) << true;
        QTest::newRow("unreadable reply") << int(F::Unreadable) << false;
        QTest::newRow("transport") << int(F::Transport) << false;
        QTest::newRow("other") << int(F::Other) << false;
    }
    // clang-format on
    void outcomeFailures()
    {
        using F = OutcomeBase::Failure;
        QFETCH(int, failure);
        QFETCH(bool, unanswered);
        std::exception_ptr error;
        switch (F(failure)) {
        case F::Refused: error = std::make_exception_ptr(ApiException("No", 409)); break;
        case F::WriteUncertain:
            error = unanswered
                        ? std::make_exception_ptr(TransportError(TransportError::Kind::Connection, "cut", 0, true))
                        : std::make_exception_ptr(WriteUncertain("no record"));
            break;
        case F::Unreadable: error = std::make_exception_ptr(DecodeError("not an object")); break;
        case F::Transport: error = std::make_exception_ptr(TransportError(TransportError::Kind::Server, "5xx")); break;
        default: error = std::make_exception_ptr(std::invalid_argument("empty id")); break;
        }
        Outcome<int> out;
        out.setError(error);
        QVERIFY(!out.ok());
        QCOMPARE(int(out.failure()), failure);
        QCOMPARE(out.writeUncertain(), F(failure) == F::WriteUncertain);
        QCOMPARE(out.isDecodeError(), F(failure) == F::Unreadable);
        QCOMPARE(out.message("fixed"), F(failure) == F::Refused          ? QStringLiteral("No")
                                       : F(failure) == F::WriteUncertain ? unsure::text()
                                                                         : QStringLiteral("fixed"));
        QCOMPARE(out.description() == unsure::text(), F(failure) == F::WriteUncertain);
        // No value on a failure: reading one throws the failure itself.
        Outcome<int> rethrown;
        try {
            (void)out.value();
        } catch (...) {
            rethrown.setError(std::current_exception());
        }
        QCOMPARE(int(rethrown.failure()), failure);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)Outcome<int>().value());
    }

    void runDeliversLaterAndOnlyToALiveContext()
    {
        auto context = std::make_unique<QObject>();
        std::optional<int> got;
        within(context.get()).run(answer(4), [&](Outcome<int> r) { got = r.value(); });
        QVERIFY(!got); // the task ended already, yet nothing ran inside run()
        QTRY_COMPARE(got, std::optional<int>(4));

        got.reset();
        bool called = false;
        within(context.get()).run(answer(5), [&](Outcome<int>) { called = true; });
        context.reset();
        quietFor(20);
        QVERIFY(!called);

        // A failure arrives as a failed outcome; the frame going, as nothing.
        QObject alive;
        std::optional<bool> failed;
        within(&alive).run(failWith(ApiException("No", 400)), [&](Outcome<int> r) { failed = !r.ok(); });
        within(&alive).run(failWith(Abandoned()), [&](Outcome<int>) { called = true; });
        QTRY_COMPARE(failed, std::optional<bool>(true));
        quietFor(20);
        QVERIFY(!called);
    }

    void guardedCallback()
    {
        auto list = std::make_unique<QObject>();
        QStringList seen;
        auto tell = guard(list.get(), [&](QString changed) { seen << changed; });
        QString name = QStringLiteral("Asha");
        tell(name);
        name = QStringLiteral("changed after the call");
        QVERIFY(seen.isEmpty());
        QTRY_COMPARE(seen, QStringList{"Asha"}); // a copy, on a later turn
        tell(QStringLiteral("Ravi"));
        list.reset(); // the list went before the turn came
        quietFor(20);
        QCOMPARE(seen, QStringList{"Asha"});
        tell(QStringLiteral("Mira"));
        quietFor(20);
        QCOMPARE(seen, QStringList{"Asha"});
    }

    // The heart of latest wins: an older request answering slowly after a
    // newer one is dropped, and was aborted at the network.
    void olderAnswerDroppedAndAborted()
    {
        FakeService fake;
        fake.on("GET", "/search").json(R"({"q":"old"})").delay(800);
        fake.on("GET", "/search").json(R"({"q":"new"})");
        auto api = fake.client();
        QObject screen;
        LatestQuery<json::value> query(&screen);
        QStringList applied;
        auto apply = [&](Outcome<json::value> r) { applied << (r.ok() ? textOf(r.value()) : r.description()); };
        query.start([&] { return api->get("/search", {{"q", "o"}}); }, apply);
        QVERIFY(fake.waitForRequests(1));
        QVERIFY(query.busy());
        query.start([&] { return api->get("/search", {{"q", "ne"}}); }, apply);
        QTRY_COMPARE(applied, QStringList{"new"});
        QTRY_COMPARE(fake.hangUps().size(), 1);
        QCOMPARE(fake.hangUps().first().queryItems().value(0).second, QStringLiteral("o"));
        QVERIFY(!query.busy());
        quietFor(900); // past the older answer's delay
        QCOMPARE(applied, QStringList{"new"});
    }

    void scheduledSearchSendsOnlyTheLast()
    {
        FakeService fake;
        fake.on("GET", "/search").json(R"({"q":"x"})");
        auto api = fake.client();
        QObject screen;
        LatestQuery<json::value> query(&screen, 100);
        int answers = 0;
        for (const QString text : {"a", "ab", "abc"})
            query.schedule(
                [&api, text] {
                    return api->get("/search", {{"q", text}});
                },
                [&](Outcome<json::value>) { ++answers; });
        QVERIFY(query.waiting());
        QTRY_COMPARE(answers, 1);
        QCOMPARE(fake.requests().size(), 1);
        QCOMPARE(fake.requests().first().queryItems().value(0).second, QStringLiteral("abc"));

        // A keystroke while a request runs drops that request at once.
        fake.on("GET", "/search").json(R"({"q":"slow"})").delay(800);
        query.start([&] { return api->get("/search", {{"q", "abcd"}}); }, [&](Outcome<json::value>) { ++answers; });
        QVERIFY(fake.waitForRequests(2));
        query.schedule([&] { return api->get("/search", {{"q", "abcde"}}); }, [&](Outcome<json::value>) { ++answers; });
        QTRY_COMPARE(fake.hangUps().size(), 1);
        QTRY_COMPARE(answers, 2);
        QCOMPARE(fake.requests().size(), 3);
    }

    // Closing: a waiting request is never sent, a running one is aborted,
    // and nothing is handed on.
    void cancelledWhenItsOwnerGoes()
    {
        FakeService fake;
        fake.on("GET", "/slow").json("{}").held();
        auto api = fake.client();
        bool called = false;
        {
            QObject screen;
            LatestQuery<json::value> running(&screen);
            LatestQuery<json::value> waiting(&screen, 50);
            running.start([&] { return api->get("/slow"); }, [&](Outcome<json::value>) { called = true; });
            waiting.schedule([&] { return api->get("/never"); }, [&](Outcome<json::value>) { called = true; });
            QVERIFY(fake.waitForRequests(1));
        }
        QTRY_COMPARE(fake.hangUps().size(), 1);
        quietFor(600);
        QVERIFY(!called);
        QCOMPARE(fake.count("GET", "/never"), 0);
    }

    // A context going hangs up the reads started in its scope, on the next
    // turn; its writes run to their answer (heard by nobody).
    void contextGoingAbortsItsReads()
    {
        FakeService fake;
        fake.on("GET", "/read").json("{}").held();
        fake.on("POST", "/write").json("{}").held();
        auto api = fake.client();
        bool called = false;
        {
            auto *screen = new QObject;
            within(screen).run(api->get("/read"), [&](Outcome<json::value>) { called = true; });
            within(screen).run(api->post("/write", json::object{}), [&](Outcome<json::value>) { called = true; });
            QVERIFY(fake.waitForRequests(2));
            delete screen;
        }
        QTRY_COMPARE(fake.hangUps().size(), 1);
        QCOMPARE(fake.hangUps().first().path, QByteArray("/read"));
        fake.release();
        bool drained = false;
        within(&fake).run(api->drain().finish(Drain::kNoCap), [&](Outcome<bool> r) { drained = r.ok() && r.value(); });
        QTRY_VERIFY(drained);
        QCOMPARE(fake.hangUps().size(), 1);
        QCOMPARE(fake.count("POST", "/write"), 1);
        QVERIFY(!called);
    }

    void awaitedRequestAnswersNoneWhenSuperseded()
    {
        FakeService fake;
        fake.on("GET", "/plan").json(R"({"q":"first"})").delay(500);
        fake.on("GET", "/plan").json(R"({"q":"second"})");
        auto api = fake.client();
        QObject holder;
        LatestQuery<json::value> query(&holder);
        std::optional<std::optional<Outcome<json::value>>> first, second;
        auto keep = [](QCoro::Task<std::optional<Outcome<json::value>>> t,
                       std::optional<std::optional<Outcome<json::value>>> *out) -> QCoro::Task<> {
            *out = co_await std::move(t);
        };
        auto a = keep(query.next([&] { return api->get("/plan"); }), &first);
        QVERIFY(fake.waitForRequests(1));
        auto b = keep(query.next([&] { return api->get("/plan"); }), &second);
        QVERIFY(first.has_value()); // ended at once, by the abort
        QVERIFY(!first->has_value());
        QTRY_VERIFY(second.has_value());
        QVERIFY(second->has_value());
        QCOMPARE(textOf((*second)->value()), QStringLiteral("second"));
        // A request started under an aborted token is never sent.
        auto token = std::make_shared<AbortToken>();
        token->abort();
        QCoro::Task<json::value> never = [&] {
            AbortScope scope(token);
            return api->get("/plan");
        }();
        QVERIFY_THROWS_EXCEPTION(TransportError, ilv::test::await(std::move(never)));
        QCOMPARE(fake.requests().size(), 2);
    }

    // Each step of a coroutine goes on on a later turn, even after a task
    // that had ended already.
    void stepsGoOnLater()
    {
        FakeService fake;
        fake.on("GET", "/a").json(R"({"q":"a"})");
        fake.on("GET", "/b").json(R"({"q":"b"})");
        auto api = fake.client();
        Stepper::Seen seen;
        Stepper holder(*api, seen);
        bool done = false;
        within(&holder).run(holder.twoReads(), [&](Outcome<void> r) { done = r.ok(); });
        QTRY_VERIFY(done);
        QCOMPARE(seen.steps, (QStringList{"a", "b"}));
        QVERIFY(seen.unwound);

        bool after = false;
        auto task = goesOn(&holder, &after);
        QVERIFY(!after);
        QTRY_VERIFY(after);
    }

    // The holder going mid-step: the coroutine unwinds without going on,
    // its awaiter hears Abandoned and the read is hung up. A query member
    // cancelled by the holder's own teardown ends its step there and then;
    // the coroutine still must not go on inside the destructor.
    // clang-format off
    void holderGoingMidStep_data()
    {
        QTest::addColumn<bool>("inQuery");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("a read of its scope") << false << QStringList{};
        QTest::newRow("its query's read") << true << QStringList{"a"};
    }
    // clang-format on
    void holderGoingMidStep()
    {
        QFETCH(bool, inQuery);
        QFETCH(QStringList, steps);
        FakeService fake;
        auto &first = fake.on("GET", "/a").json(R"({"q":"a"})");
        if (!inQuery)
            first.held();
        fake.on("GET", "/b").json(R"({"q":"b"})").held();
        auto api = fake.client();
        Stepper::Seen seen;
        auto *holder = new Stepper(*api, seen);
        bool abandoned = false;
        auto outer = awaitsAbandoned(holder->twoReads(), &abandoned);
        QVERIFY(fake.waitForRequests(inQuery ? 2 : 1));
        delete holder;
        QCOMPARE(seen.steps, steps);
        QTRY_VERIFY(abandoned);
        QVERIFY(seen.unwound);
        QCOMPARE(seen.steps, steps);
        QTRY_COMPARE(fake.hangUps().size(), 1);
        QCOMPARE(fake.hangUps().first().path, inQuery ? QByteArray("/b") : QByteArray("/a"));
    }

    // The tests' await gives up at its deadline instead of hanging the run;
    // the task it leaves may still end, without harm.
    void awaitGivesUpAtItsDeadline()
    {
        bool ended = false;
        auto late = [&]() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(300));
            ended = true;
            co_return 1;
        };
        QVERIFY_THROWS_EXCEPTION(ilv::test::AwaitTimeout, ilv::test::await(late(), std::chrono::milliseconds(30)));
        QVERIFY(!ended);
        QTRY_VERIFY(ended);
        QCOMPARE(ilv::test::await(answer(7), std::chrono::milliseconds(30)), 7);
    }
};

QTEST_GUILESS_MAIN(TstAsync)
#include "tst_async.moc"
