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

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QTcpServer>

#include <memory>
#include <optional>

namespace ilv::test {

struct Reply {
    int status = 200;
    QByteArray body = "{}";
    QList<QPair<QByteArray, QByteArray>> headers; // e.g. {"Set-Cookie", "sid=1; Path=/"}
    int delayMs = 0;
    bool noAnswer = false; // keep the connection open and never answer
    bool cutBody = false;  // announce the whole body, send half, then close

    Reply &json(int s, const QByteArray &b) { status = s; body = b; return *this; }
    Reply &json(const QByteArray &b) { body = b; return *this; }
    Reply &raw(int s, const QByteArray &b, const QByteArray &contentType = "text/plain")
    {
        status = s;
        body = b;
        headers.push_back({"Content-Type", contentType});
        return *this;
    }
    Reply &header(const QByteArray &name, const QByteArray &value) { headers.push_back({name, value}); return *this; }
    Reply &setCookie(const QByteArray &cookie) { return header("Set-Cookie", cookie); }
    Reply &delay(int ms) { delayMs = ms; return *this; }
    Reply &hang() { noAnswer = true; return *this; }
    Reply &cut() { cutBody = true; return *this; }
};

struct Request {
    QByteArray method;
    QByteArray path;     // below the base: "/auth/me", raw (still percent-encoded)
    QByteArray rawPath;  // as sent: "/api/auth/me"
    QByteArray query;    // raw, without "?"
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray cookie;   // the Cookie header, empty when none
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

    // An ApiClient on this service with its own cookie folder (or `cookieDir`),
    // with short time-outs unless given.
    std::unique_ptr<ApiClient> client(const QString &cookieDir = {}, int connectMs = 2000, int receiveMs = 2000);
    QString cookieDir() const { return dir_.path(); }

    const QList<Request> &requests() const { return requests_; }
    QList<Request> requests(const QByteArray &method, const QByteArray &path) const;
    std::optional<Request> last(const QByteArray &method, const QByteArray &path) const;
    int count(const QByteArray &method, const QByteArray &path) const;
    void clearRequests() { requests_.clear(); }

    // Requests whose client closed the connection before the answer went
    // out (an aborted request), in the order they were dropped.
    const QList<Request> &hangUps() const { return hangUps_; }

    // Spins the event loop until `n` requests in all have arrived.
    bool waitForRequests(int n, int timeoutMs = 5000);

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
template <typename S>
class ServiceFixture {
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
template <typename T>
T await(QCoro::Task<T> &&task);

} // namespace ilv::test

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>

namespace ilv::test {
namespace detail {
template <typename T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error, bool *done,
                       QEventLoop *loop)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
struct Nothing {};
} // namespace detail

template <typename T>
T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    using Slot = std::conditional_t<std::is_void_v<T>, detail::Nothing, T>;
    std::optional<Slot> result;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto runner = [](QCoro::Task<> t, std::exception_ptr *e, bool *d, QEventLoop *l) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                *e = std::current_exception();
            }
            *d = true;
            l->quit();
        };
        auto running = runner(std::move(task), &error, &done, &loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        auto running = detail::runToEnd<T>(std::move(task), &result, &error, &done, &loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}
} // namespace ilv::test
