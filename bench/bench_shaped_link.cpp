// The large screens' replies over a shaped link: a loopback proxy between
// the client and the stand-in delays every byte by half the round trip each
// way and lets the replies through no faster than the bandwidth, with the
// stand-in's compression on (the client's own Accept-Encoding) and off (the
// proxy drops that header).
//
//   build/bench/bin/bench_shaped_link [--runs N] [--rtt MS] [--mbit RATE] [--only NAME]
//   build/bench/bin/bench_shaped_link --endless [--cap MIB] [--rtt MS] [--mbit RATE]
//
// For each screen (staff, students, fees, schedule, grade at 5,000 records,
// the stand-in's --large world) it sends the GETs the screen sends, all at
// once, and times them to the last one parsed; it prints the medians and the
// bytes that crossed the link. The stand-in (ilvaran_standin from the same
// folder) runs as its own process; the proxy runs on a thread of its own.
// With --endless it times a body without end instead (runEndless), from a
// peer on a thread of its own, direct and over the link, with the client's
// size cap or the one given.

#include "bench_support.h"
#include "core/api_client.h"
#include "core/json.h"
#include "core/memory.h"
#include "models/batch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

using namespace ilv;

namespace {

// One direction of the link: bytes leave no faster than `bytesPerMs` and
// arrive half a round trip after they leave.
class Lane {
public:
    Lane(double bytesPerMs, qint64 delayMs) : rate_(bytesPerMs), delay_(delayMs) {}

    void push(const QByteArray &bytes, qint64 now)
    {
        constexpr qsizetype kSlice = 1460;
        for (qsizetype at = 0; at < bytes.size(); at += kSlice) {
            const QByteArray slice = bytes.mid(at, kSlice);
            freeAt_ = std::max(freeAt_, double(now)) + (rate_ > 0 ? double(slice.size()) / rate_ : 0);
            queue_.push_back({qint64(freeAt_) + delay_, slice});
            queued_ += slice.size();
        }
    }
    // What has arrived by `now`.
    QByteArray due(qint64 now)
    {
        QByteArray out;
        while (!queue_.empty() && queue_.front().first <= now) {
            out += queue_.front().second;
            queued_ -= queue_.front().second.size();
            queue_.pop_front();
        }
        return out;
    }
    bool empty() const { return queue_.empty(); }
    qint64 queued() const { return queued_; }

private:
    double rate_;
    qint64 queued_ = 0;
    qint64 delay_;
    double freeAt_ = 0;
    std::deque<std::pair<qint64, QByteArray>> queue_;
};

class ShapingProxy : public QObject {
public:
    ShapingProxy(quint16 target, qint64 rttMs, double mbit) : target_(target), rttMs_(rttMs), mbit_(mbit) {}

    // On the proxy's thread.
    void start()
    {
        clock_.start();
        connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
        server_.listen(QHostAddress::LocalHost, 0);
        port_ = server_.serverPort();
        auto *tick = new QTimer(this);
        tick->setTimerType(Qt::PreciseTimer);
        connect(tick, &QTimer::timeout, this, [this] { flush(); });
        tick->start(1);
    }
    quint16 port() const { return port_; }
    std::atomic<bool> compress{true};
    std::atomic<qint64> downBytes{0};

private:
    struct Pipe {
        QPointer<QTcpSocket> client, service;
        std::unique_ptr<Lane> up, down;
    };

    void accept()
    {
        while (QTcpSocket *c = server_.nextPendingConnection()) {
            auto pipe = std::make_shared<Pipe>();
            pipe->client = c;
            pipe->service = new QTcpSocket(this);
            // The bandwidth is the downlink's; the uplink carries only request heads.
            pipe->up = std::make_unique<Lane>(0, rttMs_ / 2);
            pipe->down = std::make_unique<Lane>(mbit_ * 1e6 / 8 / 1000, rttMs_ / 2);
            pipes_.push_back(pipe);
            pipe->service->connectToHost(QHostAddress::LocalHost, target_);
            connect(c, &QTcpSocket::readyRead, this, [this, pipe] {
                QByteArray bytes = pipe->client->readAll();
                if (!compress)
                    bytes = dropAcceptEncoding(bytes);
                pipe->up->push(bytes, clock_.elapsed());
            });
            // A link holds what is in flight and no more: the service's bytes
            // wait in its socket while the downlink is full.
            pipe->service->setReadBufferSize(kHeldBytes);
            connect(pipe->service, &QTcpSocket::readyRead, this, [this, pipe] { takeDown(*pipe); });
            connect(c, &QTcpSocket::disconnected, this, [pipe] {
                if (pipe->service)
                    pipe->service->disconnectFromHost();
            });
        }
    }

    static constexpr qint64 kHeldBytes = 1024 * 1024;

    void takeDown(Pipe &p)
    {
        if (!p.service || p.down->queued() >= kHeldBytes)
            return;
        const QByteArray bytes = p.service->read(kHeldBytes - p.down->queued());
        downBytes += bytes.size();
        p.down->push(bytes, clock_.elapsed());
    }

    // The request heads without their Accept-Encoding line (the client
    // writes each head in one piece, and the bodies are JSON, which never
    // holds a line break followed by it).
    static QByteArray dropAcceptEncoding(const QByteArray &bytes)
    {
        static const QRegularExpression line(QStringLiteral("\r\nAccept-Encoding:[^\r]*"),
                                             QRegularExpression::CaseInsensitiveOption);
        return QString::fromLatin1(bytes).remove(line).toLatin1();
    }

    void flush()
    {
        const qint64 now = clock_.elapsed();
        for (auto it = pipes_.begin(); it != pipes_.end();) {
            Pipe &p = **it;
            if (!p.client && !p.service) {
                it = pipes_.erase(it);
                continue;
            }
            if (p.service && p.service->state() == QAbstractSocket::ConnectedState) {
                const QByteArray up = p.up->due(now);
                if (!up.isEmpty())
                    p.service->write(up);
            }
            if (p.client) {
                const QByteArray down = p.down->due(now);
                if (!down.isEmpty())
                    p.client->write(down);
                if (p.service && p.service->bytesAvailable() > 0)
                    takeDown(p);
                if (p.down->empty() && p.service && p.service->state() == QAbstractSocket::UnconnectedState &&
                    p.service->bytesAvailable() == 0)
                    p.client->disconnectFromHost();
            }
            ++it;
        }
    }

    QTcpServer server_{this}; // a child, so that it moves to the proxy's thread with it
    QElapsedTimer clock_;
    quint16 target_;
    qint64 rttMs_;
    double mbit_;
    quint16 port_ = 0;
    std::vector<std::shared_ptr<Pipe>> pipes_;
};

// A service that answers every request but "/api/me" with a body without
// a length or an end, written as fast as the connection takes it, on a thread
// of its own; "/api/me" gets a small JSON object.
class EndlessPeer : public QObject {
public:
    static constexpr qint64 kBound = 8LL * 1024 * 1024 * 1024;

    // On the peer's thread.
    void start()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                s->setParent(this);
                open += 1;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    open -= 1;
                    s->deleteLater();
                });
            }
        });
        server_.listen(QHostAddress::LocalHost, 0);
        port_ = server_.serverPort();
    }
    quint16 port() const { return port_; }
    std::atomic<qint64> sent{0};
    std::atomic<int> open{0};

private:
    void onRead(QTcpSocket *s)
    {
        QByteArray &buffer = heads_[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const bool small = buffer.startsWith("GET /api/me ");
        heads_.remove(s);
        disconnect(s, &QTcpSocket::readyRead, this, nullptr);
        if (small) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                     "Connection: close\r\n\r\n{\"ok\":true}");
            s->disconnectFromHost();
            return;
        }
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n[");
        const QByteArray chunk(64 * 1024, ' ');
        auto more = [this, s, chunk] {
            while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 4 * chunk.size() &&
                   sent < kBound) {
                s->write(chunk);
                sent += chunk.size();
            }
        };
        connect(s, &QTcpSocket::bytesWritten, s, more);
        more();
    }

    QTcpServer server_{this};
    quint16 port_ = 0;
    QHash<QTcpSocket *, QByteArray> heads_;
};

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// What a call failed with, empty when it did not (QCoro::waitFor never
// returns from a task that throws).
QCoro::Task<QString> failureOf(QCoro::Task<json::value> call)
{
    try {
        (void)co_await std::move(call);
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

// The endless body, straight from the peer and over the shaped link: the
// time to give up at the cap and the process's growth meanwhile (its peak
// resident memory above where it stood), what the peer wrote by then and by
// the time the connection closed, and how long the next request and closing
// the client take.
int runEndless(qint64 rtt, double mbit, qint64 capBytes)
{
    QThread peerThread;
    auto *peer = new EndlessPeer;
    peer->moveToThread(&peerThread);
    peerThread.start();
    QMetaObject::invokeMethod(
        peer, [peer] { peer->start(); }, Qt::BlockingQueuedConnection);
    QThread proxyThread;
    auto *proxy = new ShapingProxy(peer->port(), rtt, mbit);
    proxy->moveToThread(&proxyThread);
    proxyThread.start();
    QMetaObject::invokeMethod(
        proxy, [proxy] { proxy->start(); }, Qt::BlockingQueuedConnection);

    std::printf("endless body, cap %.1f MiB; link %lld ms round trip, %.2f Mbit/s down; load %s at the start\n",
                double(capBytes) / (1024 * 1024), (long long)rtt, mbit, qPrintable(bench::load()));
    std::printf("%-8s %10s %10s %12s %12s %10s %10s %10s\n", "path", "give up", "growth", "sent then", "sent closed",
                "to close", "next", "closing");
    for (const bool shaped : {false, true}) {
        ApiClient::Options o;
        o.baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(shaped ? proxy->port() : peer->port());
        o.maxReplyBytes = capBytes;
        auto api = std::make_unique<ApiClient>(o);
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
        refs.close();
        const qint64 residentBefore = statusKb("VmRSS:");
        const qint64 sentBefore = peer->sent;
        QElapsedTimer t;
        t.start();
        const QString outcome = QCoro::waitFor(failureOf(api->get(QStringLiteral("/templates"))));
        const double giveUp = double(t.elapsed());
        const qint64 sentThen = peer->sent - sentBefore;
        const qint64 growthKb = statusKb("VmHWM:") - residentBefore;
        t.restart();
        bench::waitFor([peer] { return peer->open == 0; }, 60000);
        const double toClose = peer->open == 0 ? double(t.elapsed()) : -1;
        const qint64 sentClosed = peer->sent - sentBefore;
        t.restart();
        const bool nextOk = QCoro::waitFor(failureOf(api->get(QStringLiteral("/me")))).isEmpty();
        const double next = double(t.elapsed());
        t.restart();
        api.reset();
        const double closing = double(t.elapsed());
        std::printf("%-8s %8.0f ms %7.1f MB %9.1f MB %9.1f MB %7.0f ms %7.0f ms %7.0f ms  %s%s\n",
                    shaped ? "link" : "direct", giveUp, double(growthKb) / 1024, double(sentThen) / 1e6,
                    double(sentClosed) / 1e6, toClose, next, closing,
                    qPrintable(outcome.isEmpty() ? QStringLiteral("no failure") : outcome),
                    nextOk ? "" : "; the next request failed");
        std::fflush(stdout);
        bench::quiet(500);
    }
    std::printf("load %s at the end\n", qPrintable(bench::load()));
    QMetaObject::invokeMethod(
        proxy, [proxy] { delete proxy; }, Qt::BlockingQueuedConnection);
    proxyThread.quit();
    proxyThread.wait();
    QMetaObject::invokeMethod(
        peer, [peer] { delete peer; }, Qt::BlockingQueuedConnection);
    peerThread.quit();
    peerThread.wait();
    return 0;
}

struct Screen {
    const char *name;
    QStringList gets;
};

QCoro::Task<int> fetchAll(ApiClient &api, QStringList gets)
{
    std::vector<QCoro::Task<json::value>> calls;
    for (const QString &g : gets) {
        const qsizetype q = g.indexOf(QLatin1Char('?'));
        Query query;
        if (q >= 0)
            for (const QString &item : g.mid(q + 1).split(QLatin1Char('&'))) {
                const qsizetype eq = item.indexOf(QLatin1Char('='));
                query.push_back({QUrl::fromPercentEncoding(item.left(eq).toUtf8()),
                                 QUrl::fromPercentEncoding(item.mid(eq + 1).toUtf8())});
            }
        calls.push_back(api.get(q < 0 ? g : g.left(q), query));
    }
    int failed = 0;
    for (auto &c : calls) {
        try {
            (void)co_await std::move(c);
        } catch (...) {
            ++failed;
        }
    }
    co_return failed;
}

using bench::load;
using bench::median;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    memory::setUpAllocator();
    int runs = 3;
    qint64 rtt = 150;
    double mbit = 1.6;
    QString only;
    bool endless = false;
    qint64 cap = ApiClient::kMaxReplyBytes;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--endless") == 0) {
            endless = true;
            continue;
        }
        if (i + 1 >= argc)
            break;
        if (qstrcmp(argv[i], "--cap") == 0)
            cap = qint64(atof(argv[i + 1]) * 1024 * 1024);
        else if (qstrcmp(argv[i], "--runs") == 0)
            runs = std::max(1, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--rtt") == 0)
            rtt = atoll(argv[i + 1]);
        else if (qstrcmp(argv[i], "--mbit") == 0)
            mbit = atof(argv[i + 1]);
        else if (qstrcmp(argv[i], "--only") == 0)
            only = QString::fromLocal8Bit(argv[i + 1]);
        ++i;
    }
    if (endless)
        return runEndless(rtt, mbit, cap);

    bench::Standin standin("bench_shaped_link");
    if (!standin.started())
        return 1;
    const quint16 port = standin.port();

    QThread proxyThread;
    auto *proxy = new ShapingProxy(port, rtt, mbit);
    proxy->moveToThread(&proxyThread);
    proxyThread.start();
    QMetaObject::invokeMethod(
        proxy, [proxy] { proxy->start(); }, Qt::BlockingQueuedConnection);

    ApiClient::Options direct;
    direct.baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
    ApiClient plain(direct);
    const json::value login = dec::parse(R"({"identifier":"oakvantry","password":"demo1234"})");
    (void)QCoro::waitFor(plain.post(QStringLiteral("/auth/login"), login));

    // The fee screen's year, the latest year and its largest grade, as the screens pick them.
    const json::value filters = QCoro::waitFor(plain.get(QStringLiteral("/students/filters")));
    const QString feeYear = dec::texts(dec::asObject(filters), "years").value(0);
    const BatchTree tree = BatchTree::fromJson(dec::asObject(QCoro::waitFor(plain.get(QStringLiteral("/batches")))));
    QString year, grade;
    for (const BatchYear &y : tree.years) {
        if (!year.isEmpty() && !y.isLatest)
            continue;
        year = y.year;
        qint64 most = -1;
        for (const BatchGrade &g : y.grades)
            if (g.total > most) {
                most = g.total;
                grade = g.grade;
            }
    }
    const auto q = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    const std::vector<Screen> screens = {
        {"staff", {QStringLiteral("/staff"), QStringLiteral("/staff/subjects"), QStringLiteral("/staff/grades")}},
        {"students", {QStringLiteral("/students"), QStringLiteral("/students/filters")}},
        {"fees", {QStringLiteral("/students/filters"), QStringLiteral("/students/fees?academicYear=") + q(feeYear)}},
        {"schedule",
         {QStringLiteral("/batches"), QStringLiteral("/seats?year=") + q(year),
          QStringLiteral("/staff?status=active")}},
        {"grade",
         {QStringLiteral("/batches/grade?year=") + q(year) + QStringLiteral("&grade=") + q(grade),
          QStringLiteral("/batches/timetable?year=") + q(year) + QStringLiteral("&grade=") + q(grade)}},
    };

    std::printf("link: %lld ms round trip, %.2f Mbit/s down; %d run(s) each; load %s at the start\n", (long long)rtt,
                mbit, runs, qPrintable(load()));
    std::printf("%-10s %-12s %12s %12s %8s\n", "screen", "compression", "to parsed", "on the link", "failed");
    for (const Screen &s : screens) {
        if (!only.isEmpty() && only != QLatin1String(s.name))
            continue;
        for (const bool compressed : {true, false}) {
            proxy->compress = compressed;
            std::vector<double> times;
            qint64 bytes = 0;
            int failed = 0;
            for (int r = 0; r < runs; ++r) {
                // A fresh client each run: new connections, as a screen opened anew on a cold link.
                ApiClient::Options o;
                o.baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(proxy->port());
                ApiClient api(o);
                (void)QCoro::waitFor(api.post(QStringLiteral("/auth/login"), login));
                const qint64 before = proxy->downBytes;
                QElapsedTimer t;
                t.start();
                failed += QCoro::waitFor(fetchAll(api, s.gets));
                times.push_back(double(t.elapsed()));
                bytes = proxy->downBytes - before;
            }
            std::printf("%-10s %-12s %10.1f s %9.2f MB %8d\n", s.name, compressed ? "gzip" : "none",
                        median(times) / 1000, double(bytes) / 1e6, failed);
            std::fflush(stdout);
        }
    }
    std::printf("load %s at the end\n", qPrintable(load()));

    QMetaObject::invokeMethod(
        proxy, [proxy] { delete proxy; }, Qt::BlockingQueuedConnection);
    proxyThread.quit();
    proxyThread.wait();
    return 0;
}
