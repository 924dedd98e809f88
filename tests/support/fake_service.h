#pragma once
// A scripted HTTP service on loopback for the tests. Each test says what a
// method and path get, and reads back what was requested.
//
//   FakeService fake;
//   fake.on("GET", "/auth/me").json(401, R"({"message":"no"})");
//   auto api = fake.client();            // ApiClient on fake.baseUrl()
//   ...
//   QCOMPARE(fake.last("GET", "/auth/me")->cookie, "sid=1");

#include "core/api_client.h"
#include "support/waits.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QTcpServer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ilv::test {

struct Reply {
    int status = 200;
    QByteArray body = "{}";
    QList<QPair<QByteArray, QByteArray>> headers; // e.g. {"Set-Cookie", "sid=1; Path=/"}
    int delayMs = 0;
    bool noAnswer = false;    // keep the connection open and never answer
    bool cutBody = false;     // announce the whole body, send half, then close
    bool heldBack = false;    // answer only once the test calls release() after the request came
    bool endlessBody = false; // a body without a length or an end, sent as fast as the client reads
    bool dropped = false;     // take the whole request, then close the connection without answering

    Reply &json(int s, const QByteArray &b)
    {
        status = s;
        body = b;
        return *this;
    }
    Reply &json(const QByteArray &b)
    {
        body = b;
        return *this;
    }
    Reply &raw(int s, const QByteArray &b, const QByteArray &contentType = "text/plain")
    {
        status = s;
        body = b;
        headers.push_back({"Content-Type", contentType});
        return *this;
    }
    Reply &header(const QByteArray &name, const QByteArray &value)
    {
        headers.push_back({name, value});
        return *this;
    }
    Reply &setCookie(const QByteArray &cookie) { return header("Set-Cookie", cookie); }
    Reply &delay(int ms)
    {
        delayMs = ms;
        return *this;
    }
    Reply &hang()
    {
        noAnswer = true;
        return *this;
    }
    Reply &cut()
    {
        cutBody = true;
        return *this;
    }
    Reply &held()
    {
        heldBack = true;
        return *this;
    }
    Reply &endless()
    {
        endlessBody = true;
        return *this;
    }
    // A write the service stored whose answer was lost: the request is
    // taken whole (and counted) and the connection closed without a reply.
    // With held(), the connection closes at the release.
    Reply &drop()
    {
        dropped = true;
        return *this;
    }
};

struct Request {
    QByteArray method;
    QByteArray path;                       // below the base: "/auth/me", raw (still percent-encoded)
    QByteArray rawPath;                    // as sent: "/api/auth/me"
    QByteArray query;                      // raw, without "?"
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray cookie;                     // the Cookie header, empty when none
    QByteArray body;

    // The decoded query, in order.
    QList<QPair<QString, QString>> queryItems() const;
    // The body parsed as JSON (throws on bad JSON).
    json::value json() const;
    // The body's object keys, in the order sent.
    QStringList bodyKeys() const;
};

class FakeService : public QObject {
    Q_OBJECT
public:
    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    // "http://127.0.0.1:<port>/api"
    QString baseUrl() const;
    quint16 port() const;

    // The reply for a method and path (below "/api", without the query).
    // Several calls for the same route queue replies, used in turn; the last
    // one keeps answering until a later call replaces it.
    Reply &on(const QByteArray &method, const QByteArray &path);

    // An ApiClient on this service with its own cookie folder (or `cookieDir`).
    // The time-outs leave room for a loaded machine (a sanitised test among
    // many can wait seconds for its turn); tests of time-outs give their own.
    std::unique_ptr<ApiClient> client(const QString &cookieDir = {}, int connectMs = 10000, int receiveMs = 10000);
    QString cookieDir() const { return dir_.path(); }

    const QList<Request> &requests() const { return requests_; }
    QList<Request> requests(const QByteArray &method, const QByteArray &path) const;
    std::optional<Request> last(const QByteArray &method, const QByteArray &path) const;
    int count(const QByteArray &method, const QByteArray &path) const;
    void clearRequests() { requests_.clear(); }

    // Sends every held reply whose request has arrived, in the order the
    // requests came; a held reply whose request comes later waits for the
    // next release. With a method and path, only the replies of that route.
    // A test holds a reply to look at what the client shows while it waits,
    // however long the machine takes to get there.
    void release();
    void release(const QByteArray &method, const QByteArray &path);
    // How many held replies wait for a release.
    int heldCount() const;

    // Requests whose client closed the connection before the answer went
    // out (an aborted request), in the order they were dropped.
    const QList<Request> &hangUps() const { return hangUps_; }
    // The bytes of endless bodies written so far, heads not counted.
    qint64 endlessBytesSent() const { return endless_->sent; }
    // How many endless bodies are still being written (each stops when its
    // client has gone).
    int endlessWriting() const { return endless_->writing; }

    // Spins the event loop until `n` requests in all have arrived.
    bool waitForRequests(int n, int timeoutMs = kWaitMs);
    // Spins the event loop until every request that arrived has ended: its
    // answer sent, or the client gone first (a hang-up). A request scripted
    // to hang ends only when its client goes.
    bool waitUntilIdle(int timeoutMs = kWaitMs);

private:
    void onConnection();
    struct Route {
        QList<Reply> replies;
        bool lastServed = false; // the only queued reply has answered already
    };
    QTcpServer server_;
    QHash<QByteArray, Route> routes_;
    QList<Request> requests_;
    QList<Request> hangUps_;
    int open_ = 0; // requests not yet answered or hung up
    // Shared with the threads that write endless bodies.
    struct Endless {
        std::atomic<qint64> sent = 0;
        std::atomic<int> writing = 0;
        std::atomic<bool> stopAll = false;
    };
    std::shared_ptr<Endless> endless_ = std::make_shared<Endless>();
    std::vector<std::thread> writers_;
    struct Held {
        QByteArray route; // "GET /auth/me"
        std::function<void()> send;
    };
    QList<Held> held_;
    QTemporaryDir dir_;
    struct Conn;
};

// Checks that exactly one request arrived and that it was this call: method,
// path (still percent-encoded), decoded query in order, and the body as
// compact JSON (empty: no body). Call it last, or check
// QTest::currentTestFailed() after it.
void verifySoleRequest(const FakeService &fake, const QByteArray &method, const QByteArray &path,
                       const QList<QPair<QString, QString>> &query, const QByteArray &body);

// A fresh scripted service, a client on it and the service under test, for
// a test class to build in init() and drop in cleanup():
//
//   class TstStaffService : public QObject, ServiceFixture<StaffService> { ... };
template <typename S> class ServiceFixture {
protected:
    void startService()
    {
        fake_ = std::make_unique<FakeService>();
        api_ = fake_->client();
        service_ = std::make_unique<S>(*api_);
    }
    void stopService()
    {
        service_.reset();
        api_.reset();
        fake_.reset();
    }

    std::unique_ptr<FakeService> fake_;
    std::unique_ptr<ApiClient> api_;
    std::unique_ptr<S> service_;
};

// Runs a task to its end on a nested event loop and returns its result, or
// rethrows its exception (QCoro::waitFor would lose it and never return).
// A task still running at the deadline fails the test with AwaitTimeout; it
// may end later without harm.
struct AwaitTimeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};
template <typename T> T await(QCoro::Task<T> &&task, std::chrono::milliseconds deadline = std::chrono::seconds(30));

} // namespace ilv::test

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <memory>
#include <string>

namespace ilv::test {
namespace detail {
struct Nothing {};
// Shared with the runner, which may outlive the wait after a time-out.
template <typename T> struct AwaitState {
    std::optional<std::conditional_t<std::is_void_v<T>, Nothing, T>> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};
template <typename T> QCoro::Task<> runToEnd(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->result.emplace();
        } else {
            state->result.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}
} // namespace detail

template <typename T> T await(QCoro::Task<T> &&task, std::chrono::milliseconds deadline)
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    auto running = detail::runToEnd<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(deadline);
        state->loop = &loop;
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        throw AwaitTimeout("the awaited task did not end within " + std::to_string(deadline.count()) + " ms");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}
} // namespace ilv::test
