/*
 * Runs a small HTTP server on the local host that answers a client with scripted replies and
 * records what it was asked. A test scripts a route, points a client at the base address, then
 * waits and inspects the recorded requests. Each connection gathers bytes until one request is
 * complete, picks the route's reply and sends it at once, after a delay or on release. Except for
 * endless bodies, which have writer threads, this all runs on the event loop, so a wait has to
 * keep that loop turning.
 */
#include "support/fake_service.h"

#include "core/json.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ilv::test {

// Keeps the order sent and any repeated keys: "a=1&b&a=x%20y" gives (a, 1), (b, empty), (a, "x
// y"). A plus sign stays a plus, as only percent escapes are decoded.
QList<QPair<QString, QString>> Request::queryItems() const
{
    QList<QPair<QString, QString>> out;
    if (query.isEmpty())
        return out;
    for (const QByteArray &part : query.split('&')) {
        const int eq = int(part.indexOf('='));
        const QByteArray k = eq < 0 ? part : part.left(eq);
        const QByteArray v = eq < 0 ? QByteArray() : part.mid(eq + 1);
        out.push_back({QUrl::fromPercentEncoding(k), QUrl::fromPercentEncoding(v)});
    }
    return out;
}

json::value Request::json() const { return dec::parse(body); }

// A body that is not a JSON object gives an empty list.
QStringList Request::bodyKeys() const
{
    QStringList keys;
    const json::value v = json();
    if (v.is_object())
        for (const auto &kv : v.get_object())
            keys << dec::fromUtf8(kv.key());
    return keys;
}

// One client connection: reads a request, answers it, and closes.
struct FakeService::Conn : QObject {
    FakeService *owner;
    QTcpSocket *socket;
    QByteArray buffer;
    // Set once the whole request has been read and counted in open_; sent marks a reply given, and
    // ended keeps the count from dropping twice.
    bool answered = false;
    bool sent = false;
    bool ended = false;
    Request request;

    // Reached both after a reply and when the socket disconnects, so only the first call for a
    // complete request lowers open_.
    void end()
    {
        if (answered && !ended) {
            ended = true;
            --owner->open_;
        }
    }

    // The socket is the parent, so deleting it deletes this object too. A client that leaves
    // before its request is complete is not recorded as a hang-up.
    Conn(FakeService *o, QTcpSocket *s) : QObject(s), owner(o), socket(s)
    {
        connect(s, &QTcpSocket::readyRead, this, &Conn::onRead);
        connect(s, &QTcpSocket::disconnected, this, [this] {
            if (answered && !sent)
                owner->hangUps_.push_back(request);
            end();
            socket->deleteLater();
        });
    }

    // Runs for each piece that arrives and parses again from the start of the buffer until headers
    // and body are whole. Bytes after the first request are ignored.
    void onRead()
    {
        buffer += socket->readAll();
        if (answered)
            return;
        const int headerEnd = int(buffer.indexOf("\r\n\r\n"));
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Request r;
        r.method = first.value(0);
        const QByteArray target = first.value(1);
        const int q = int(target.indexOf('?'));
        r.rawPath = q < 0 ? target : target.left(q);
        r.query = q < 0 ? QByteArray() : target.mid(q + 1);
        // Routes are matched without the prefix: "/api/users" becomes "/users", while rawPath
        // keeps what was sent.
        r.path = r.rawPath.startsWith("/api") ? r.rawPath.mid(4) : r.rawPath;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = int(line.indexOf(':'));
            if (colon > 0)
                r.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        r.cookie = r.headers.value("cookie");
        // A missing length reads as 0, so a request without a body is complete at the blank line.
        const int length = r.headers.value("content-length").toInt();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        r.body = buffer.mid(headerEnd + 4, length);
        answered = true;
        request = r;
        owner->requests_.push_back(r);
        ++owner->open_;

        const QByteArray key = r.method + ' ' + r.path;
        Reply reply;
        auto it = owner->routes_.find(key);
        if (it == owner->routes_.end() || it->replies.isEmpty()) {
            reply.status = 404;
            reply.body = R"({"message":"Not scripted: )" + key + "\"}";
        } else {
            // The last reply is kept and repeats: with A and B scripted, the first request gets A
            // and all later ones B. lastServed then tells on() that B may be replaced.
            reply = it->replies.size() > 1 ? it->replies.takeFirst() : it->replies.first();
            it->lastServed = it->replies.size() == 1;
        }
        // The request stays counted as open until the client disconnects, which records a hang-up.
        if (reply.noAnswer)
            return;
        // The send may run long after this call, when the client has gone and the socket is
        // deleted, so it holds guarded pointers.
        QPointer<QTcpSocket> s(socket);
        QPointer<Conn> self(this);
        auto send = [s, self, reply] {
            if (!s || !self || s->state() != QAbstractSocket::ConnectedState)
                return;
            if (reply.endlessBody) {
                self->sendEndless(reply);
                return;
            }
            if (reply.dropped) {
                self->sent = true; // an answer of its kind, not a hang-up
                self->end();
                s->disconnectFromHost();
                return;
            }
            self->sent = true;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
            bool hasType = false;
            for (const auto &h : reply.headers) {
                out += h.first + ": " + h.second + "\r\n";
                hasType = hasType || h.first.toLower() == "content-type";
            }
            if (!hasType && !reply.body.isEmpty())
                out += "Content-Type: application/json\r\n";
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            // The length above is that of the full body even when it is cut: for 10 bytes, 10 are
            // announced and 5 sent before the connection closes.
            out += reply.cutBody ? reply.body.left(reply.body.size() / 2) : reply.body;
            s->write(out);
            s->flush();
            self->end();
            s->disconnectFromHost();
        };
        // Holding back wins over a delay: a reply with both set waits for release().
        if (reply.heldBack)
            owner->held_.push_back({key, send});
        else if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, send);
        else
            send();
    }

    // Never sent whole, so the client's going is a hang-up. Written by a
    // thread of its own as fast as the connection takes it, so that only the
    // client's reading holds it back; it ends when the connection fails (the
    // client gone) or at a bound that stops a client that never stops.
    void sendEndless(const Reply &reply)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        for (const auto &h : reply.headers)
            head += h.first + ": " + h.second + "\r\n";
        head += "Content-Type: application/json\r\nConnection: close\r\n\r\n[";
        // The thread gets a descriptor of its own, which stays valid if the socket object is
        // deleted, and closes it when done.
        const int fd = ::dup(int(socket->socketDescriptor()));
        if (fd < 0)
            return;
        auto stop = std::make_shared<std::atomic<bool>>(false);
        connect(socket, &QTcpSocket::disconnected, this, [stop] { *stop = true; });
        // Raised before the thread starts, so the count already includes a writer that has yet to
        // run.
        owner->endless_->writing += 1;
        owner->writers_.emplace_back([fd, head, stop, state = owner->endless_] {
            static constexpr qint64 kBound = 2LL * 1024 * 1024 * 1024;
            const QByteArray chunk(64 * 1024, ' ');
            bool inHead = true;
            qsizetype at = 0;
            while (!*stop && !state->stopAll && state->sent < kBound) {
                pollfd p{fd, POLLOUT, 0};
                // The 50 ms limit lets the loop look at its stop flags even while the client reads
                // nothing.
                const int ready = ::poll(&p, 1, 50);
                if (ready < 0 && errno != EINTR)
                    break;
                if (ready <= 0)
                    continue;
                if (p.revents & (POLLERR | POLLHUP))
                    break;
                const QByteArray &out = inHead ? head : chunk;
                // A send may take only part of the block, so the next goes on from there.
                // MSG_NOSIGNAL turns a closed connection into an error instead of a signal that
                // would end the process.
                const ssize_t n = ::send(fd, out.constData() + at, size_t(out.size() - at), MSG_NOSIGNAL);
                if (n < 0) {
                    if (errno == EAGAIN || errno == EINTR)
                        continue;
                    break;
                }
                // Header bytes are left out, so sent counts body filler only.
                if (!inHead)
                    state->sent += n;
                at += n;
                if (at == out.size()) {
                    at = 0;
                    inHead = false;
                }
            }
            ::close(fd);
            state->writing -= 1;
        });
    }
};

void FakeService::release()
{
    // What a send does may bring new requests; those wait for the next call.
    const QList<Held> now = std::exchange(held_, {});
    for (const Held &h : now)
        h.send();
}

// Matching replies leave the list before any is sent, since a send may change held_; other routes
// stay held, and the order is kept.
void FakeService::release(const QByteArray &method, const QByteArray &path)
{
    const QByteArray route = method + ' ' + path;
    QList<Held> now;
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->route == route) {
            now.push_back(std::move(*it));
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Held &h : now)
        h.send();
}

int FakeService::heldCount() const { return int(held_.size()); }

FakeService::FakeService(QObject *parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &FakeService::onConnection);
    // Port 0 lets the system pick a free port, which port() reports.
    server_.listen(QHostAddress::LocalHost, 0);
}

FakeService::~FakeService()
{
    // Has to come before the joins, or a writer with a reading client would run on to its bound.
    endless_->stopAll = true;
    for (std::thread &t : writers_)
        t.join();
    // Connections go first: closing them must not record into a list that
    // is already gone.
    for (QTcpSocket *s : server_.findChildren<QTcpSocket *>()) {
        QObject::disconnect(s, nullptr, nullptr, nullptr);
        delete s;
    }
}

void FakeService::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *s = server_.nextPendingConnection())
        new Conn(this, s);
}

QString FakeService::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port()); }

quint16 FakeService::port() const { return server_.serverPort(); }

// Fill in the returned reply before scripting the route again, as that changes the list it lives
// in. A second call before any request queues behind the first; after the last reply was served,
// it starts the list afresh.
Reply &FakeService::on(const QByteArray &method, const QByteArray &path)
{
    Route &route = routes_[method + ' ' + path];
    // A reply that has already answered gives way to the new one.
    if (route.lastServed)
        route.replies.clear();
    route.lastServed = false;
    route.replies.push_back(Reply{});
    return route.replies.last();
}

std::unique_ptr<ApiClient> FakeService::client(const QString &cookieDir, int connectMs, int receiveMs)
{
    ApiClient::Options o;
    o.baseUrl = baseUrl();
    o.cookieDir = cookieDir.isEmpty() ? dir_.path() + QStringLiteral("/.cookies") : cookieDir;
    o.connectTimeoutMs = connectMs;
    o.receiveTimeoutMs = receiveMs;
    // Raised to at least the receive timeout, so a long receiveMs is not cut short by a smaller
    // progress window.
    o.progressWindowMs = std::max(o.progressWindowMs, receiveMs);
    return std::make_unique<ApiClient>(o);
}

QList<Request> FakeService::requests(const QByteArray &method, const QByteArray &path) const
{
    QList<Request> out;
    for (const Request &r : requests_)
        if (r.method == method && r.path == path)
            out.push_back(r);
    return out;
}

std::optional<Request> FakeService::last(const QByteArray &method, const QByteArray &path) const
{
    for (auto it = requests_.crbegin(); it != requests_.crend(); ++it)
        if (it->method == method && it->path == path)
            return *it;
    return std::nullopt;
}

int FakeService::count(const QByteArray &method, const QByteArray &path) const
{
    return int(requests(method, path).size());
}

// Counts requests already recorded: with two in, waiting for 3 needs just one more.
bool FakeService::waitForRequests(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (requests_.size() < n && !deadline.hasExpired())
        nextTurn();
    return requests_.size() >= n;
}

// True at once when nothing is open, so a request still on its way is not waited for. A held reply
// keeps it waiting.
bool FakeService::waitUntilIdle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (open_ > 0 && !deadline.hasExpired())
        nextTurn();
    return open_ == 0;
}

void verifySoleRequest(const FakeService &fake, const QByteArray &method, const QByteArray &path,
                       const QList<QPair<QString, QString>> &query, const QByteArray &body)
{
    // Checked first, as first() needs an element. A failed check returns from this function only,
    // and the calling test runs on.
    QCOMPARE(fake.requests().size(), 1);
    const Request &r = fake.requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.path, path);
    QCOMPARE(r.queryItems(), query);
    if (body.isEmpty())
        QVERIFY(r.body.isEmpty());
    else
        QCOMPARE(dec::serialize(r.json()), body);
}

} // namespace ilv::test
