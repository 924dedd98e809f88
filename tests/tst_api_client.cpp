// The REST client against the scripted service over real HTTP.

#include "core/api_client.h"
#include "core/api_records.h"
#include "core/cookie_store.h"
#include "core/json.h"
#include "support/fake_service.h"
#include "support/file_faults.h"
#include "support/waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

using namespace ilv;
using namespace ilv::test;

namespace {

// A bare HTTP peer on loopback for what the scripted service cannot do. On
// each connection it reads one request (head and declared body), counts it,
// then misbehaves as told. Every loop is bounded.
class RawPeer : public QObject {
public:
    enum class Mode {
        Drop,    // close the connection, without a word unless told one
        Trickle, // a long body, one byte every 50 ms
        Flood,   // a body sent as fast as the client reads it
    };
    static constexpr int kMaxConnections = 8;
    static constexpr qint64 kMaxFlood = 256LL * 1024 * 1024;
    static constexpr int kMaxTrickle = 400;

    explicit RawPeer(Mode mode, QByteArray head = {}) : mode_(mode), head_(std::move(head))
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                if (++connections_ > kMaxConnections) {
                    s->abort();
                    s->deleteLater();
                    continue;
                }
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(server_.serverPort()); }
    quint16 port() const { return server_.serverPort(); }
    // What Drop writes before it closes.
    void answerWith(QByteArray answer) { answer_ = std::move(answer); }
    ApiClient::Options options() const
    {
        ApiClient::Options o;
        o.baseUrl = baseUrl();
        o.connectTimeoutMs = 2000;
        o.receiveTimeoutMs = 2000;
        return o;
    }
    // Request lines ("POST /api/auth/login HTTP/1.1"), one per request read.
    const QList<QByteArray> &requests() const { return requests_; }
    qint64 bodyBytesSent() const { return sent_; }

private:
    void onRead(QTcpSocket *s)
    {
        QByteArray &buffer = buffers_[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qint64 length = 0;
        for (const QByteArray &line : buffer.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        requests_.push_back(buffer.left(buffer.indexOf("\r\n")));
        buffers_.remove(s);
        disconnect(s, &QTcpSocket::readyRead, this, nullptr);
        switch (mode_) {
        case Mode::Drop:
            s->write(answer_);
            s->disconnectFromHost();
            break;
        case Mode::Trickle: {
            s->write(head_);
            auto *timer = new QTimer(s);
            connect(timer, &QTimer::timeout, s, [this, s, timer] {
                if (sent_ >= kMaxTrickle) {
                    timer->stop();
                    return;
                }
                s->write("x");
                ++sent_;
            });
            timer->start(50);
            break;
        }
        case Mode::Flood: {
            s->write(head_);
            const QByteArray chunk(64 * 1024, ' ');
            auto more = [this, s, chunk] {
                if (sent_ < kMaxFlood && s->bytesToWrite() < 4 * chunk.size()) {
                    s->write(chunk);
                    sent_ += chunk.size();
                }
            };
            connect(s, &QTcpSocket::bytesWritten, s, more);
            more();
            break;
        }
        }
    }

    Mode mode_;
    QByteArray head_;
    QByteArray answer_;
    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QList<QByteArray> requests_;
    int connections_ = 0;
    qint64 sent_ = 0;
};

// Certificates made for the run with the openssl tool, in a folder of their
// own: a test authority with a good and an expired certificate for
// 127.0.0.1, and one from an authority nobody trusts.
struct TestCertificates {
    QTemporaryDir dir;
    QString error;

    bool make()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
            error = QStringLiteral("no openssl tool");
            return false;
        }
        QFile ext(dir.filePath("ext"));
        if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\n") < 0)
            return false;
        ext.close();
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        auto authority = [&](const QString &name) {
            return run(QStringList{"req", "-x509"} + ec +
                       QStringList{"-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj",
                                   "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                   "keyUsage=critical,keyCertSign,cRLSign"});
        };
        auto sign = [&](const QString &ca, const QString &out, const QString &days) {
            return run({"x509", "-req", "-in", "server.csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                        "-CAcreateserial", "-days", days, "-extfile", "ext", "-out", out + ".pem"});
        };
        return authority("trusted") && authority("stranger") &&
               run(QStringList{"req", "-new"} + ec +
                   QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}) &&
               sign("trusted", "good", "2") && sign("trusted", "expired", "-1") && sign("stranger", "untrusted", "2");
    }
    QSslCertificate certificate(const QString &name) const
    {
        QFile f(dir.filePath(name + ".pem"));
        return f.open(QIODevice::ReadOnly) ? QSslCertificate(f.readAll()) : QSslCertificate();
    }
    QSslKey serverKey() const
    {
        QFile f(dir.filePath("server.key"));
        return f.open(QIODevice::ReadOnly) ? QSslKey(f.readAll(), QSsl::Ec) : QSslKey();
    }

private:
    bool run(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            error = QString::fromUtf8(p.readAllStandardError());
            return false;
        }
        return true;
    }
};

// An HTTPS peer with the given certificate, answering every request {}.
class TlsPeer : public QObject {
public:
    TlsPeer(const QSslCertificate &cert, const QSslKey &key)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(cert);
        tls.setPrivateKey(key);
        server_.setSslConfiguration(tls);
        connect(&server_, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    buffers_[s] += s->readAll();
                    if (!buffers_[s].contains("\r\n\r\n"))
                        return;
                    buffers_.remove(s);
                    ++requests_;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                             "Connection: close\r\n\r\n{}");
                    s->disconnectFromHost();
                });
            }
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }
    QString baseUrl() const { return QStringLiteral("https://127.0.0.1:%1/api").arg(server_.serverPort()); }
    int requests() const { return requests_; }

private:
    QSslServer server_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    int requests_ = 0;
};

// A peer that sends a reply's body at a pace set on a clock the test
// drives: every turn it writes `bytesPerStep` bytes and moves the clock
// `stepMs` on, so a link of minutes runs in moments.
class PacedPeer : public QObject {
public:
    PacedPeer(qint64 total, qint64 bytesPerStep, qint64 stepMs, int turnMs)
        : total_(total), perStep_(bytesPerStep), stepMs_(stepMs)
    {
        connect(&server_, &QTcpServer::newConnection, this, [this, turnMs] {
            QTcpSocket *s = server_.nextPendingConnection();
            if (!s)
                return;
            s->setParent(this);
            connect(s, &QTcpSocket::readyRead, this, [this, s, turnMs] {
                buffer_ += s->readAll();
                if (started_ || !buffer_.contains("\r\n\r\n"))
                    return;
                started_ = true;
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(total_) + "\r\n\r\n[");
                sent_ = 1;
                auto *timer = new QTimer(s);
                connect(timer, &QTimer::timeout, s, [this, s, timer] {
                    if (sent_ >= total_ || s->state() != QAbstractSocket::ConnectedState) {
                        timer->stop();
                        return;
                    }
                    const qint64 n = qMin(perStep_, total_ - sent_);
                    // Spaces, closed by "]" at the end: a valid list.
                    QByteArray bytes(n, ' ');
                    if (sent_ + n == total_)
                        bytes[n - 1] = ']';
                    s->write(bytes);
                    sent_ += n;
                    now_ += stepMs_;
                });
                timer->start(turnMs);
            });
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }
    ApiClient::Options options() const
    {
        ApiClient::Options o;
        o.baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(server_.serverPort());
        o.connectTimeoutMs = 10000;
        o.receiveTimeoutMs = 10000;
        o.progressCheckMs = 1;
        o.clockMs = [this] { return now_; };
        return o;
    }
    qint64 sent() const { return sent_; }
    qint64 now() const { return now_; }

private:
    QTcpServer server_;
    QByteArray buffer_;
    bool started_ = false;
    qint64 total_, perStep_, stepMs_;
    qint64 sent_ = 0;
    qint64 now_ = 0;
};

// The process's peak resident memory since the last reset, in bytes; -1
// where the system cannot tell.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}
bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A gzip member of `bytes` (Qt writes zlib streams only: its deflate data
// is rewrapped with a gzip header and trailer).
QByteArray gzip(const QByteArray &bytes)
{
    const QByteArray zlib = qCompress(bytes, 6).mid(4); // after Qt's length prefix
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    auto le32 = [](quint32 v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((v >> (8 * i)) & 0xff);
        return out;
    };
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10) + zlib.mid(2, zlib.size() - 6) + le32(crc) +
           le32(quint32(bytes.size()));
}

QCoro::Task<json::value> call(ApiClient &api, const QByteArray &verb, bool withBody)
{
    json::object body;
    body["username"] = "u";
    if (verb == "GET")
        return api.get("/auth/me");
    if (verb == "POST")
        return withBody ? api.post("/auth/login", json::value(body)) : api.post("/auth/logout");
    if (verb == "PUT")
        return api.put("/syllabus", body, {{"scope", "curriculum"}});
    if (verb == "PATCH")
        return api.patch("/staff/s1", body);
    return withBody ? api.del("/exams/chapters", json::value(body)) : api.del("/holidays/h1");
}

} // namespace

class TstApiClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void errorBodies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("400 text message") << 400 << QByteArray(R"({"message":"Wrong password"})")
                                          << QString("Wrong password");
        QTest::newRow("422 numeric message") << 422 << QByteArray(R"({"message":12})")
                                             << QString("Request failed (422).");
        QTest::newRow("422 list body") << 422 << QByteArray(R"(["a"])") << QString("Request failed (422).");
        QTest::newRow("422 text body") << 422 << QByteArray(R"("bad")") << QString("Request failed (422).");
        QTest::newRow("422 not json") << 422 << QByteArray("<html>") << QString("Request failed (422).");
        QTest::newRow("409 empty message") << 409 << QByteArray(R"({"message":""})") << QString("");
        QTest::newRow("401 no body") << 401 << QByteArray() << QString("Request failed (401).");
    }
    // clang-format on
    void errorBodies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        FakeService fake;
        fake.on("GET", "/x").json(status, body);
        auto api = fake.client();
        try {
            (void)await(api->get("/x"));
            QFAIL("no exception");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.statusCode(), status);
        }
    }

    void successBodies()
    {
        FakeService fake;
        fake.on("POST", "/created").json(201, R"({"id":"a1"})");
        fake.on("DELETE", "/gone").json(204, "");
        fake.on("GET", "/list").json(200, "[1,2]");
        fake.on("GET", "/broken").json(200, "{oops");
        auto api = fake.client();
        QCOMPARE(json::serialize(await(api->post("/created"))), std::string(R"({"id":"a1"})"));
        QVERIFY(await(api->del("/gone")).is_null());
        QVERIFY(await(api->get("/list")).is_array());
        QVERIFY_THROWS_EXCEPTION(DecodeError, await(api->get("/broken")));
    }

    // An answer slower than the connect time-out but within the receive
    // time-out is taken, whatever the verb and with or without a body; only
    // silence past the receive time-out is refused. The limits stand for
    // 15 s and 30 s at a tenth.
    // clang-format off
    void slowAnswers_data()
    {
        QTest::addColumn<int>("delayMs"); // -1: no answer at all
        QTest::addColumn<bool>("taken");
        QTest::newRow("14 s: before the connect time-out") << 1400 << true;
        QTest::newRow("20 s: after it") << 2000 << true;
        QTest::newRow("26 s: late in the receive time-out") << 2600 << true;
        QTest::newRow("31 s of silence") << -1 << false;
    }
    // clang-format on
    void slowAnswers()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, taken);
        FakeService fake;
        const QList<QPair<QByteArray, bool>> verbs = {
            {"GET", false}, {"POST", true}, {"POST", false}, {"PUT", true}, {"DELETE", false}};
        const QList<QPair<QByteArray, QByteArray>> routes = {{"GET", "/auth/me"},
                                                             {"POST", "/auth/login"},
                                                             {"POST", "/auth/logout"},
                                                             {"PUT", "/syllabus"},
                                                             {"DELETE", "/holidays/h1"}};
        for (const auto &[method, path] : routes) {
            Reply &r = fake.on(method, path);
            r.json(200, R"({"ok":true})");
            if (delayMs < 0)
                r.hang();
            else
                r.delay(delayMs);
        }
        auto api = fake.client({}, 1500, 3000);
        // All at once, each on its own connection.
        std::vector<QCoro::Task<json::value>> calls;
        for (const auto &[verb, withBody] : verbs)
            calls.push_back(call(*api, verb, withBody));
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const QByteArray name = verbs[i].first + (verbs[i].second ? " with a body" : "");
            try {
                const json::value v = await(std::move(calls[i]));
                QVERIFY2(taken, name.constData());
                QVERIFY2(v.is_object(), name.constData());
            } catch (const TransportError &e) {
                QVERIFY2(!taken, name + ": " + e.what());
                QCOMPARE(e.kind(), TransportError::Kind::Timeout);
            }
        }
        QCOMPARE(fake.requests().size(), verbs.size());
    }

    // What the client's own failures arrive as. Any other ending, another
    // exception or none, fails its row and lets the others run.
    // clang-format off
    void transportFailures_data()
    {
        QTest::addColumn<QByteArray>("path"); // empty: nobody listening
        QTest::addColumn<int>("kind");        // -1: any kind
        QTest::addColumn<int>("status");
        QTest::newRow("500") << QByteArray("/boom") << int(TransportError::Kind::Server) << 500;
        QTest::newRow("no answer") << QByteArray("/hang") << int(TransportError::Kind::Timeout) << 0;
        QTest::newRow("body cut short") << QByteArray("/cut") << -1 << -1;
        QTest::newRow("nobody listening") << QByteArray() << int(TransportError::Kind::Connection) << 0;
    }
    // clang-format on
    void transportFailures()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, kind);
        QFETCH(int, status);
        FakeService fake;
        fake.on("GET", "/boom").json(500, R"({"message":"down"})");
        fake.on("GET", "/hang").hang();
        fake.on("GET", "/cut").json(200, R"({"a":"0123456789012345678901234567890"})").cut();
        std::unique_ptr<ApiClient> api;
        if (path.isEmpty()) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            const quint16 port = probe.serverPort();
            probe.close();
            ApiClient::Options o;
            o.baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
            api = std::make_unique<ApiClient>(o);
            path = "/auth/me";
        } else {
            // Only the silent one meets the short receive time-out: the
            // others' answers come however late a loaded machine gets to them.
            api = path == "/hang" ? fake.client({}, 2000, 300) : fake.client();
        }
        std::optional<TransportError> failed;
        QString other;
        try {
            (void)await(api->get(QString::fromLatin1(path)));
            other = QStringLiteral("no exception");
        } catch (const TransportError &e) {
            failed = e;
        } catch (const ApiException &e) {
            other = QStringLiteral("a refusal by the service: ") + e.message();
        } catch (const std::exception &e) {
            other = QString::fromUtf8(e.what());
        } catch (...) {
            other = QStringLiteral("an unknown exception");
        }
        QVERIFY2(failed, qPrintable(other));
        if (kind >= 0)
            QCOMPARE(int(failed->kind()), kind);
        if (status >= 0)
            QCOMPARE(failed->status(), status);
    }

    // A write's failure tells whether it may have reached the service: not
    // when nobody took the connection, nor when the service answered 500;
    // yes when it went out and the service fell silent.
    // clang-format off
    void writeFailuresTellWhetherSent_data()
    {
        QTest::addColumn<QByteArray>("path"); // empty: nobody listening
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("unanswered");
        QTest::newRow("nobody listening") << QByteArray() << int(TransportError::Kind::Connection) << false;
        QTest::newRow("500") << QByteArray("/boom") << int(TransportError::Kind::Server) << false;
        QTest::newRow("silent") << QByteArray("/hang") << int(TransportError::Kind::Timeout) << true;
    }
    // clang-format on
    void writeFailuresTellWhetherSent()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, kind);
        QFETCH(bool, unanswered);
        FakeService fake;
        fake.on("POST", "/boom").json(500, R"({"message":"down"})");
        fake.on("POST", "/hang").hang();
        std::unique_ptr<ApiClient> api;
        if (path.isEmpty()) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            const quint16 port = probe.serverPort();
            probe.close();
            ApiClient::Options o;
            o.baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
            api = std::make_unique<ApiClient>(o);
            path = "/x";
        } else {
            api = path == "/hang" ? fake.client({}, 2000, 300) : fake.client();
        }
        try {
            (void)await(api->post(QString::fromLatin1(path), json::object{{"a", 1}}));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(int(e.kind()), kind);
            QCOMPARE(e.unanswered(), unanswered);
            QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
        }
    }

    void pathsAndQueries()
    {
        FakeService fake;
        fake.on("GET", "/auth/me").json(R"({"user":null})");
        fake.on("GET", "/search").json("{}");
        fake.on("GET", "/staff/a%2Fb%23c").json("{}");
        auto api = fake.client();
        (void)await(api->get("/auth/me"));
        QCOMPARE(fake.last("GET", "/auth/me")->rawPath, QByteArray("/api/auth/me"));
        (void)await(api->get("/search", {{"q", "a+b&c=d"}, {"z", "1 2"}, {"a", "ü"}}));
        const auto r = fake.last("GET", "/search");
        QVERIFY(r);
        QCOMPARE(r->query, QByteArray("q=a%2Bb%26c%3Dd&z=1%202&a=%C3%BC"));
        const QList<QPair<QString, QString>> items{{"q", "a+b&c=d"}, {"z", "1 2"}, {"a", "ü"}};
        QCOMPARE(r->queryItems(), items);
        (void)await(api->get("/staff/" + ApiClient::segment("a/b#c")));
        QCOMPARE(fake.count("GET", "/staff/a%2Fb%23c"), 1);
        QCOMPARE(ApiClient::segment("s12"), QString("s12"));
        // A dot segment would be normalised onto another resource.
        for (const QString &id : {QString(".."), QString(".")})
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, await(api->get("/staff/" + ApiClient::segment(id))));
        QCOMPARE(fake.requests().size(), 3);
    }

    void bodies()
    {
        FakeService fake;
        fake.on("PATCH", "/p").json("{}");
        fake.on("DELETE", "/d").json("{}");
        fake.on("PUT", "/syllabus").json("{}");
        auto api = fake.client();
        json::object body;
        body["b"] = 1;
        body["a"] = "x";
        (void)await(api->patch("/p", body));
        QCOMPARE(fake.last("PATCH", "/p")->body, QByteArray(R"({"b":1,"a":"x"})"));
        QCOMPARE(fake.last("PATCH", "/p")->headers.value("content-type"), QByteArray("application/json"));
        (void)await(api->del("/d", json::value(body)));
        QCOMPARE(fake.last("DELETE", "/d")->body, QByteArray(R"({"b":1,"a":"x"})"));
        (void)await(api->put("/syllabus", body, {{"scope", "curriculum"}}));
        QCOMPARE(fake.last("PUT", "/syllabus")->query, QByteArray("scope=curriculum"));
    }

    void cookiesPersist()
    {
        FakeService fake;
        fake.on("POST", "/auth/login").json(R"({"user":{}})").setCookie("sid=abc; Path=/; HttpOnly");
        fake.on("GET", "/auth/me").json(R"({"user":null})");
        {
            auto api = fake.client();
            (void)await(api->post("/auth/login"));
            (void)await(api->get("/auth/me"));
            QCOMPARE(fake.last("GET", "/auth/me")->cookie, QByteArray("sid=abc"));
        }
        const QString jar = fake.cookieDir() + "/.cookies/jar";
        QVERIFY(QFile::exists(jar));
        QCOMPARE(QFile::permissions(jar) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(fake.cookieDir() + "/.cookies") & 0x0077, QFileDevice::Permissions());
        {
            // A new client on the same folder: the session cookie survived.
            auto api = fake.client();
            (void)await(api->get("/auth/me"));
            QCOMPARE(fake.last("GET", "/auth/me")->cookie, QByteArray("sid=abc"));
            await(api->clearCookies());
            (void)await(api->get("/auth/me"));
            QCOMPARE(fake.last("GET", "/auth/me")->cookie, QByteArray());
        }
        auto api = fake.client();
        (void)await(api->get("/auth/me"));
        QCOMPARE(fake.last("GET", "/auth/me")->cookie, QByteArray());
    }

    void cookieExpiryAndCorruption()
    {
        FakeService fake;
        fake.on("GET", "/set").json("{}").setCookie("old=1; Max-Age=1; Path=/").setCookie("keep=2; Path=/");
        fake.on("GET", "/clear").json("{}").setCookie("keep=; Max-Age=0; Path=/");
        fake.on("GET", "/me").json("{}");
        QTemporaryDir dir;
        {
            auto api = fake.client(dir.path());
            (void)await(api->get("/set"));
        }
        pauseFor(1100);
        {
            auto api = fake.client(dir.path());
            (void)await(api->get("/me"));
            QCOMPARE(fake.last("GET", "/me")->cookie, QByteArray("keep=2"));
            (void)await(api->get("/clear"));
        }
        {
            auto api = fake.client(dir.path());
            (void)await(api->get("/me"));
            QCOMPARE(fake.last("GET", "/me")->cookie, QByteArray());
        }
        QFile garbage(dir.path() + "/jar");
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("\x01\x02 not cookies\n=;=;\n");
        garbage.close();
        auto api = fake.client(dir.path());
        (void)await(api->get("/me"));
        QCOMPARE(fake.last("GET", "/me")->cookie, QByteArray());
    }

    // The peer reads the request and hangs up before any reply: the call
    // fails as a transport error with a text of its own and the request went
    // out exactly once; a write's outcome is unknown, a read's is not.
    // clang-format off
    void droppedConnectionIsNotResent_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<bool>("withBody");
        QTest::newRow("GET") << QByteArray("GET") << false;
        QTest::newRow("POST") << QByteArray("POST") << true;
        QTest::newRow("POST without body") << QByteArray("POST") << false;
        QTest::newRow("PUT") << QByteArray("PUT") << true;
        QTest::newRow("PATCH") << QByteArray("PATCH") << true;
        QTest::newRow("DELETE") << QByteArray("DELETE") << false;
        QTest::newRow("DELETE with body") << QByteArray("DELETE") << true;
    }
    // clang-format on
    void droppedConnectionIsNotResent()
    {
        QFETCH(QByteArray, verb);
        QFETCH(bool, withBody);
        RawPeer peer(RawPeer::Mode::Drop);
        ApiClient api(peer.options());
        try {
            (void)await(call(api, verb, withBody));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::Connection);
            QCOMPARE(e.unanswered(), verb != "GET");
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("The connection closed before the service answered."));
        }
        QCOMPARE(peer.requests().size(), 1);
        QVERIFY(peer.requests().first().startsWith(verb + ' '));
    }

    // A reply past the size limit is aborted as soon as that is known: from
    // its announced length, or as it arrives when it announces none or lies.
    // clang-format off
    void oversizedReplies_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("announced") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                 "Content-Length: 1073741824\r\n\r\n");
        QTest::newRow("endless") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                               "Connection: close\r\n\r\n");
        QTest::newRow("refusal") << QByteArray("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
    }
    // clang-format on
    void oversizedReplies()
    {
        QFETCH(QByteArray, head);
        RawPeer peer(RawPeer::Mode::Flood, head);
        auto o = peer.options();
        o.maxReplyBytes = 1024 * 1024;
        ApiClient api(o);
        try {
            (void)await(api.get("/templates"));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::TooLarge);
            QCOMPARE(QString::fromUtf8(e.what()), QString("The reply was too large."));
        }
        QVERIFY2(peer.bodyBytesSent() < 16 * o.maxReplyBytes, QByteArray::number(peer.bodyBytesSent()));
        QVERIFY(ApiClient::kMaxReplyBytes >= 64LL * 1024 * 1024);
    }

    // The progress rule on a clock the peer drives: a large list at a slow
    // but steady 20 KB/s for 90 s arrives whole; a trickle of one byte per
    // 20 s (never silent for the receive time-out) is still given up about a
    // minute in.
    void progressRule()
    {
        {
            PacedPeer peer(90 * 20000, 20000, 1000, 2);
            ApiClient api(peer.options());
            const json::value v = await(api.get("/staff"), std::chrono::minutes(4));
            QVERIFY(v.is_array());
            QCOMPARE(peer.sent(), 90 * 20000);
            QVERIFY(peer.now() >= 89000);
        }
        {
            PacedPeer peer(1000, 1, 20000, 20);
            ApiClient api(peer.options());
            try {
                (void)await(api.get("/staff"), std::chrono::minutes(2));
                QFAIL("no exception");
            } catch (const TransportError &e) {
                QCOMPARE(e.kind(), TransportError::Kind::Timeout);
            }
            // Stopped at the first full window, give or take a turn.
            QVERIFY2(peer.now() >= 60000 && peer.now() <= 120000, QByteArray::number(peer.now()));
        }
    }

    // The receive time-out counts silence in real time, started again by
    // every byte: a reply that comes in small steps, each well within the
    // limit, is taken however long it takes in all; one step late is refused.
    // clang-format off
    void silenceInRealTime_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a byte every 0.5 s for 5 s") << 10 << 500 << true;
        QTest::newRow("a stall of 3.5 s") << 2 << 3500 << false;
    }
    // clang-format on
    void silenceInRealTime()
    {
        QFETCH(int, steps);
        QFETCH(int, stepMs);
        QFETCH(bool, taken);
        PacedPeer peer(steps + 1, 1, stepMs, stepMs);
        ApiClient::Options o = peer.options();
        o.clockMs = {};
        o.receiveTimeoutMs = 2000;
        ApiClient api(o);
        QElapsedTimer clock;
        clock.start();
        try {
            const json::value v = await(api.get("/staff"), std::chrono::seconds(30));
            QVERIFY(taken);
            QVERIFY(v.is_array());
            // Well past the limit in all (the peer's coarse timer may fire a
            // little early, so not the exact sum of its steps).
            QVERIFY2(clock.elapsed() >= 2 * o.receiveTimeoutMs, QByteArray::number(clock.elapsed()));
        } catch (const TransportError &e) {
            QVERIFY2(!taken, e.what());
            QCOMPARE(e.kind(), TransportError::Kind::Timeout);
            QCOMPARE(QString::fromUtf8(e.what()), QString("The service did not answer in time."));
            QCOMPARE(peer.sent(), qint64(1));
        }
    }

    // A body without end, written by a thread of its own as fast as the
    // connection takes it, is stopped just past the cap: what the process
    // holds meanwhile stays within the cap and a few read buffers, the
    // connection is closed rather than read on (the peer's writing ends, a
    // little past the cap), the next call is answered and the client closes.
    // Half the real cap here: the sanitiser keeps freed buffers resident for
    // a while.
    // clang-format off
    void endlessBodyHeldToTheCap_data()
    {
        QTest::addColumn<bool>("decoded");
        QTest::newRow("read whole") << false;
        QTest::newRow("parsed as it arrives") << true;
    }
    // clang-format on
    void endlessBodyHeldToTheCap()
    {
        QFETCH(bool, decoded);
        if (!resetPeakResident())
            QSKIP("the system does not tell the peak resident memory");
        FakeService fake;
        fake.on("GET", "/templates").endless();
        fake.on("GET", "/me").json(R"({"ok":true})");
        ApiClient::Options o;
        o.baseUrl = fake.baseUrl();
        o.maxReplyBytes = ApiClient::kMaxReplyBytes / 2;
        auto api = std::make_unique<ApiClient>(o);
        const qint64 before = peakResidentBytes();
        try {
            if (decoded)
                (void)await(api->getDecoded<json::value>("/templates", {}, [](const json::value &v) { return v; }),
                            std::chrono::minutes(2));
            else
                (void)await(api->get("/templates"), std::chrono::minutes(2));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::TooLarge);
        }
        // The writer ends when the connection fails under it.
        QTRY_COMPARE_WITH_TIMEOUT(fake.endlessWriting(), 0, kWaitMs);
        const qint64 grown = peakResidentBytes() - before;
        QVERIFY2(grown < 100LL * 1024 * 1024, QByteArray::number(grown));
        QVERIFY2(fake.endlessBytesSent() < o.maxReplyBytes + 32LL * 1024 * 1024,
                 QByteArray::number(fake.endlessBytesSent()));
        QTRY_COMPARE(fake.hangUps().size(), 1);
        const json::value me = await(api->get("/me"));
        QCOMPARE(me.at("ok").as_bool(), true);
    }

    // A reply given up while its body still flows ends its connection: the
    // service sees the client hang up, and the next call is answered on a
    // connection of its own.
    // clang-format off
    void givenUpReplyHangsUp_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("past the cap") << "cap" << false;
        QTest::newRow("past the cap, decoded") << "cap" << true;
        QTest::newRow("cancelled") << "cancel" << false;
        QTest::newRow("cancelled, decoded") << "cancel" << true;
        QTest::newRow("shut down") << "shutDown" << false;
    }
    // clang-format on
    void givenUpReplyHangsUp()
    {
        QFETCH(QString, how);
        QFETCH(bool, decoded);
        FakeService fake;
        fake.on("GET", "/templates").endless();
        fake.on("GET", "/me").json(R"({"ok":true})");
        ApiClient::Options o;
        o.baseUrl = fake.baseUrl();
        o.maxReplyBytes = how == "cap" ? 4 * 1024 * 1024 : ApiClient::kMaxReplyBytes;
        ApiClient api(o);
        auto token = std::make_shared<AbortToken>();
        QCoro::Task<json::value> call = AbortScope::within(token, [&] {
            if (!decoded)
                return api.get("/templates");
            return api.getDecoded<json::value>("/templates", {}, [](const json::value &v) { return v; });
        });
        if (how != "cap") {
            // Once the body flows, the call is ended from outside.
            auto *reply = api.findChild<QNetworkReply *>();
            QVERIFY(reply);
            QObject::connect(reply, &QNetworkReply::downloadProgress, &api,
                             [&, done = false](qint64 got, qint64) mutable {
                                 if (done || got < 2 * 1024 * 1024)
                                     return;
                                 done = true;
                                 if (how == "cancel")
                                     token->abort();
                                 else
                                     api.shutDown();
                             });
        }
        try {
            (void)await(std::move(call));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), how == "cap" ? TransportError::Kind::TooLarge : TransportError::Kind::Aborted);
        }
        QTRY_COMPARE(fake.hangUps().size(), 1);
        QCOMPARE(fake.hangUps().first().path, QByteArray("/templates"));
        if (how == "shutDown")
            return;
        const json::value me = await(api.get("/me"));
        QCOMPARE(me.at("ok").as_bool(), true);
    }

    // The client asks for compressed replies and unpacks them itself, read
    // whole or parsed as they arrive; the size limit counts the unpacked
    // bytes, however small the compressed body.
    // clang-format off
    void compressedReplies_data()
    {
        QTest::addColumn<bool>("decoded");
        QTest::newRow("read whole") << false;
        QTest::newRow("parsed as it arrives") << true;
    }
    // clang-format on
    void compressedReplies()
    {
        QFETCH(bool, decoded);
        FakeService fake;
        QByteArray list = "[";
        for (int i = 0; i < 2000; ++i)
            list += "{\"name\":\"Staff member " + QByteArray::number(i) + "\"},";
        list.back() = ']';
        // Two members, as a service that compresses in steps may send.
        const QByteArray packed = gzip(list.left(1000)) + gzip(list.mid(1000));
        fake.on("GET", "/staff").raw(200, packed, "application/json").header("Content-Encoding", "gzip");
        auto api = fake.client();
        const json::value v =
            decoded ? await(api->getDecoded<json::value>(
                          "/staff", {},
                          [](const json::value &body) {
                              return json::value(body, json::make_shared_resource<json::monotonic_resource>());
                          }))
                    : await(api->get("/staff"));
        QVERIFY(v.is_array());
        QCOMPARE(v.get_array().size(), size_t(2000));
        QCOMPARE(v.get_array().back().at("name").get_string(), "Staff member 1999");
        QCOMPARE(fake.last("GET", "/staff")->headers.value("accept-encoding"), QByteArray("gzip"));
    }

    // A reply that cannot be unpacked is a failure, never an empty success:
    // a damaged or cut compressed body, one in an encoding not asked for, and
    // a small body that unpacks past the size limit (ended as soon as that
    // is known). Reads and writes alike; a refusal's unreadable body is as
    // good as none.
    // clang-format off
    void undecodableReplies_data()
    {
        QTest::addColumn<QString>("how");    // get, decoded or patch
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("coding");
        QTest::addColumn<QString>("outcome");
        const QByteArray json = R"({"rows":[1,2,3],"name":"a longer text that compresses well well well"})";
        QByteArray damaged = gzip(json);
        damaged[14] = char(damaged[14] ^ 0x5a);
        const QByteArray bomb = gzip(QByteArray(8 * 1024 * 1024, ' '));
        const QByteArray damagedText = "DecodeError The reply could not be read: its compressed body is damaged.";
        for (const QString how : {"get", "decoded", "patch"}) {
            const QByteArray h = how.toUtf8();
            QTest::newRow(h + ": not gzip") << how << 200 << QByteArray("{\"rows\":[]}") << QByteArray("gzip")
                                            << QString(damagedText);
            QTest::newRow(h + ": damaged") << how << 200 << damaged << QByteArray("gzip") << QString(damagedText);
            QTest::newRow(h + ": cut short") << how << 200 << gzip(json).left(20) << QByteArray("gzip")
                                             << QString(damagedText);
            QTest::newRow(h + ": bomb") << how << 200 << bomb << QByteArray("gzip")
                                        << "TransportError The reply was too large.";
            QTest::newRow(h + ": unknown encoding") << how << 200 << gzip(json) << QByteArray("br")
                << "DecodeError The reply could not be read: it came in an encoding that was not asked for.";
        }
        QTest::newRow("refusal, damaged") << "get" << 422 << damaged << QByteArray("gzip")
                                          << "ApiException Request failed (422).";
        QTest::newRow("identity") << "get" << 200 << json << QByteArray("identity") << "ok";
    }
    // clang-format on
    void undecodableReplies()
    {
        QFETCH(QString, how);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, coding);
        QFETCH(QString, outcome);
        FakeService fake;
        const QByteArray verb = how == "patch" ? "PATCH" : "GET";
        fake.on(verb, "/rows").raw(status, body, "application/json").header("Content-Encoding", coding);
        fake.on("GET", "/me").json(R"({"ok":true})");
        ApiClient::Options o;
        o.baseUrl = fake.baseUrl();
        o.maxReplyBytes = 1024 * 1024;
        ApiClient api(o);
        QString got;
        try {
            json::value v;
            if (how == "decoded")
                v = await(api.getDecoded<json::value>("/rows", {}, [](const json::value &body) {
                    return json::value(body, json::make_shared_resource<json::monotonic_resource>());
                }));
            else if (how == "patch")
                v = await(api.patch("/rows", json::object{{"name", "x"}}));
            else
                v = await(api.get("/rows"));
            got = v.is_object() && v.as_object().contains("rows") ? "ok" : "success without the body";
        } catch (const DecodeError &e) {
            got = QStringLiteral("DecodeError ") + e.what();
        } catch (const ApiException &e) {
            got = "ApiException " + e.message();
        } catch (const TransportError &e) {
            got = QStringLiteral("TransportError ") + e.what();
        }
        QCOMPARE(got, outcome);
        // The client reads on.
        QCOMPARE(await(api.get("/me")).at("ok").as_bool(), true);
    }

    // A long list's records are made in runs while its reply parses: all of
    // them, in order, beside the rest of the reply, whether the body comes
    // plain or compressed; a list that is not one is read as before, and a
    // bad record fails the call.
    // clang-format off
    void recordsWhileParsing_data()
    {
        QTest::addColumn<QByteArray>("rows"); // the reply's "rows"; "" for none
        QTest::addColumn<bool>("packed");
        QTest::addColumn<QString>("outcome"); // the records' numbers joined, or the failure

        QByteArray many = "[";
        QStringList numbers;
        for (int i = 0; i < 1000; ++i) {
            many += "{\"n\":" + QByteArray::number(i) + "},";
            numbers << QString::number(i);
        }
        many.back() = ']';
        QByteArray notObject = many;
        notObject.replace("{\"n\":700}", "7");
        QByteArray refused = many;
        refused.replace("{\"n\":300}", "{\"n\":-300}").replace("{\"n\":900}", "{\"n\":-900}");
        QTest::newRow("many") << many << false << numbers.join(',');
        QTest::newRow("many, compressed") << many << true << numbers.join(',');
        QTest::newRow("none") << QByteArray("[]") << false << "";
        QTest::newRow("absent") << QByteArray() << false << "";
        QTest::newRow("a row not an object") << notObject << false << "DecodeError";
        // The first in the list's order, whichever run failed first.
        QTest::newRow("records refused") << refused << false << "DecodeError record -300";
        QTest::newRow("not a list") << QByteArray("{}") << false << "DecodeError";
    }
    // clang-format on
    void recordsWhileParsing()
    {
        QFETCH(QByteArray, rows);
        QFETCH(bool, packed);
        QFETCH(QString, outcome);
        struct Rec {
            qint64 n = 0;
            static Rec fromJson(const json::object &o)
            {
                const qint64 n = dec::integer(o, "n");
                if (n < 0)
                    throw DecodeError("record " + std::to_string(n));
                return {n};
            }
        };
        const QByteArray body = "{\"total\":" + QByteArray::number(rows.count("{")) +
                                (rows.isEmpty() ? QByteArray() : ",\"rows\":" + rows) + "}";
        FakeService fake;
        if (packed)
            fake.on("GET", "/rows").raw(200, gzip(body), "application/json").header("Content-Encoding", "gzip");
        else
            fake.on("GET", "/rows").json(200, body);
        auto api = fake.client();
        QString got;
        try {
            std::function<QStringList(const json::object &, QList<Rec>)> decode = [](const json::object &reply,
                                                                                     QList<Rec> records) {
                QStringList out;
                for (const Rec &r : records)
                    out << QString::number(r.n);
                // The rest of the reply is there; the list made is not kept twice.
                if (dec::integer(reply, "total") != records.size() || !dec::list(reply, "rows").empty())
                    out << "the reply beside the records is wrong";
                return out;
            };
            got = await(api->getRecords<Rec, QStringList>("/rows", {}, "rows", std::move(decode))).join(',');
        } catch (const DecodeError &e) {
            got = QString::fromLatin1(e.what()).startsWith("record") ? QStringLiteral("DecodeError ") + e.what()
                                                                     : QStringLiteral("DecodeError");
        }
        QCOMPARE(got, outcome);
        // Without a decode, the records are the result.
        if (outcome.count(',') == 999)
            QCOMPARE(await(api->getRecords<Rec>("/rows", {}, "rows")).size(), 1000);
    }

    // thread and the result comes back here; refusals, bodies that are not
    // JSON and the decoder's own failures end the call as get() does.
    // clang-format off
    void decodedGets_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // the decoded count, or the failure's kind
        QTest::newRow("records") << 200 << QByteArray(R"({"rows":[1,2,3]})") << "3";
        QTest::newRow("empty accepted body") << 200 << QByteArray() << "DecodeError";
        QTest::newRow("not JSON") << 200 << QByteArray("{oops") << "DecodeError";
        QTest::newRow("wrong shape") << 200 << QByteArray(R"({"rows":"x"})") << "DecodeError";
        QTest::newRow("refusal") << 422 << QByteArray(R"({"message":"No"})") << "ApiException No";
        QTest::newRow("server error") << 503 << QByteArray() << "TransportError";
    }
    // clang-format on
    void decodedGets()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        FakeService fake;
        fake.on("GET", "/rows").json(status, body);
        auto api = fake.client();
        std::atomic<QThread *> decodedOn = nullptr;
        QString got;
        try {
            const qsizetype n = await(api->getDecoded<qsizetype>("/rows", {}, [&decodedOn](const json::value &v) {
                decodedOn = QThread::currentThread();
                return qsizetype(dec::list(dec::asObject(v), "rows").size());
            }));
            got = QString::number(n);
            QVERIFY(decodedOn.load() != nullptr);
            QVERIFY(decodedOn.load() != QThread::currentThread());
        } catch (const DecodeError &) {
            got = "DecodeError";
        } catch (const ApiException &e) {
            got = "ApiException " + e.message();
        } catch (const TransportError &) {
            got = "TransportError";
        }
        QCOMPARE(got, outcome);
        if (status != 200)
            QCOMPARE(decodedOn.load(), nullptr);
    }

    // The parse memory a decoded reply leaves for the next one is given back
    // once no decoded reply has come for a while.
    void parseMemoryGivenBack()
    {
        QByteArray list = "[";
        for (int i = 0; i < 20000; ++i)
            list += "{\"name\":\"Staff member " + QByteArray::number(i) + "\"},";
        list.back() = ']';
        FakeService fake;
        fake.on("GET", "/rows").json(list);
        ApiClient::Options o;
        o.baseUrl = fake.baseUrl();
        o.keepParseMemoryMs = 3000;
        ApiClient api(o);
        auto count = [&] {
            return await(api.getDecoded<size_t>("/rows", {}, [](const json::value &v) { return v.as_array().size(); }));
        };
        QCOMPARE(count(), size_t(20000));
        QVERIFY(api.keptParseBytes() >= list.size());
        QTRY_COMPARE(api.keptParseBytes(), 0);
        QCOMPARE(count(), size_t(20000));
    }

    // The call cancelled, or its client gone, while the worker decodes (held
    // there until the test lets it go): the call ends Aborted, what the
    // decoder made is dropped, and the gone client is not touched (ASan).
    // The wait is on a flag: QTRY_* evaluates its condition again once it
    // holds, which a semaphore's tryAcquire() would already have spent.
    // clang-format off
    void decodedGetAbortedWhileDecoding_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("left alone") << "nothing"
                                    << "1";
        QTest::newRow("cancelled") << "cancel"
                                   << "aborted";
        QTest::newRow("client gone") << "client"
                                     << "aborted";
    }
    // clang-format on
    void decodedGetAbortedWhileDecoding()
    {
        QFETCH(QString, what);
        QFETCH(QString, outcome);
        using Made = std::shared_ptr<int>;
        FakeService fake;
        fake.on("GET", "/rows").json(R"({"rows":[1]})");
        auto api = fake.client();
        auto token = std::make_shared<AbortToken>();
        QSemaphore gate;
        std::atomic<bool> decoding = false, decoded = false;
        std::weak_ptr<int> made;
        std::function<Made(const json::value &)> decode = [&](const json::value &v) {
            decoding = true;
            gate.acquire();
            auto out = std::make_shared<int>(int(dec::list(dec::asObject(v), "rows").size()));
            made = out;
            decoded = true;
            return out;
        };
        // The worker never waits past the test, whatever fails.
        const auto open = qScopeGuard([&gate] { gate.release(); });
        std::optional<QString> ended;
        Made kept;
        auto call = [](ApiClient &api, std::function<Made(const json::value &)> decode, std::optional<QString> &ended,
                       Made &kept) -> QCoro::Task<> {
            try {
                QCoro::Task<Made> decoding = api.getDecoded("/rows", {}, std::move(decode));
                kept = co_await std::move(decoding);
                ended = QString::number(*kept);
            } catch (const TransportError &e) {
                ended = e.kind() == TransportError::Kind::Aborted ? "aborted" : "transport";
            }
        };
        auto running = AbortScope::within(token, [&] { return call(*api, std::move(decode), ended, kept); });
        QTRY_VERIFY_WITH_TIMEOUT(decoding.load(), 20000);
        QVERIFY(!ended);
        if (what == "cancel") {
            token->abort();
            gate.release();
        } else if (what == "client") {
            // Let go while the client is being destroyed: its destructor
            // waits for the worker.
            std::thread opener([&gate] {
                QThread::msleep(50);
                gate.release();
            });
            api.reset();
            opener.join();
            QVERIFY(decoded.load());
        } else {
            gate.release();
        }
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 20000);
        QCOMPARE(*ended, outcome);
        QVERIFY(decoded.load());
        QCOMPARE(made.expired(), outcome == "aborted");
    }

    // A request in flight at shut-down ends at once with Aborted, its reply
    // unread, and a later one is refused unsent.
    void shutDownEndsRequestsInFlight()
    {
        RawPeer peer(RawPeer::Mode::Trickle, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        ApiClient api(peer.options());
        std::optional<TransportError::Kind> ended;
        auto call = [](ApiClient &api, std::optional<TransportError::Kind> &ended) -> QCoro::Task<> {
            try {
                (void)co_await api.get("/auth/me");
            } catch (const TransportError &e) {
                ended = e.kind();
            }
        };
        auto running = call(api, ended);
        QTRY_COMPARE(peer.requests().size(), 1);
        api.shutDown();
        QCOMPARE(ended, std::optional(TransportError::Kind::Aborted));
        try {
            (void)await(api.get("/auth/me"));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::Aborted);
        }
        quietFor(100);
        QCOMPARE(peer.requests().size(), 1);
    }

    // Whatever sits at the cookie file's name is read only when it is a
    // regular file we may read, never waited on, and replaced by the next
    // save (a link is replaced, its target left alone).
    // clang-format off
    void oddCookieFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("unreadable") << "unreadable";
        QTest::newRow("read-only") << "read-only";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link") << "link";
        QTest::newRow("empty folder") << "folder";
    }
    // clang-format on
    void oddCookieFiles()
    {
        QFETCH(QString, kind);
        FakeService fake;
        fake.on("POST", "/auth/login").json("{}").setCookie("sid=new; Path=/");
        fake.on("GET", "/auth/me").json("{}");
        QTemporaryDir dir;
        AsOrdinaryUser user(dir.path());
        QVERIFY(user.ok());
        const QString jar = dir.path() + "/jar";
        const QString target = dir.path() + "/elsewhere";
        if (kind == "unreadable" || kind == "read-only") {
            QVERIFY(writeBytes(jar, "old=1; domain=127.0.0.1; path=/\n"));
            QVERIFY(
                QFile::setPermissions(jar, kind == "unreadable" ? QFileDevice::Permissions() : QFileDevice::ReadOwner));
        } else if (kind == "fifo") {
            QVERIFY(makeFifo(jar));
        } else if (kind == "link") {
            QVERIFY(writeBytes(target, "planted=1; domain=127.0.0.1; path=/\n"));
            QVERIFY(QFile::link(target, jar));
        } else {
            QVERIFY(QDir().mkdir(jar));
        }
        {
            auto api = fake.client(dir.path());
            QSignalSpy failed(api.get(), &ApiClient::cookieSaveFailed);
            (void)await(api->get("/auth/me"));
            const QByteArray expected = kind == "read-only" ? "old=1" : "";
            QCOMPARE(fake.last("GET", "/auth/me")->cookie, expected);
            (void)await(api->post("/auth/login"));
            QCOMPARE(failed.count(), 0);
        }
        QVERIFY(isRegularFile(jar));
        QCOMPARE(modeOf(jar), 0600);
        if (kind == "link")
            QCOMPARE(readBytes(target), QByteArray("planted=1; domain=127.0.0.1; path=/\n"));
        auto api = fake.client(dir.path());
        (void)await(api->get("/auth/me"));
        QVERIFY(fake.last("GET", "/auth/me")->cookie.contains("sid=new"));
    }

    // A cookie file that can be neither replaced nor erased is reported at
    // each failure; a sign-out in a folder we may not change still empties
    // the file, so the next start finds nobody signed in.
    void cookieFileFailures()
    {
        FakeService fake;
        fake.on("POST", "/auth/login").json("{}").setCookie("sid=abc; Path=/");
        fake.on("GET", "/auth/me").json("{}");
        {
            QTemporaryDir dir;
            QVERIFY(QDir().mkdir(dir.path() + "/jar"));
            QVERIFY(writeBytes(dir.path() + "/jar/inside", "x"));
            auto api = fake.client(dir.path());
            QSignalSpy failed(api.get(), &ApiClient::cookieSaveFailed);
            QVERIFY(!api->hasFailedToSaveCookies());
            (void)await(api->post("/auth/login"));
            QCOMPARE(failed.count(), 1);
            QVERIFY(api->hasFailedToSaveCookies());
            (void)await(api->get("/auth/me"));
            QCOMPARE(fake.last("GET", "/auth/me")->cookie, QByteArray("sid=abc")); // kept for the run
        }
        QTemporaryDir dir;
        AsOrdinaryUser user(dir.path());
        QVERIFY(user.ok());
        {
            auto api = fake.client(dir.path());
            (void)await(api->post("/auth/login"));
            QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            QSignalSpy failed(api.get(), &ApiClient::cookieSaveFailed);
            await(api->clearCookies());
            QCOMPARE(failed.count(), 0);
        }
        auto api = fake.client(dir.path());
        (void)await(api->get("/auth/me"));
        QCOMPARE(fake.last("GET", "/auth/me")->cookie, QByteArray());
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // A save killed midway leaves "jar.XXXXXX"; the next start removes it.
    void cookieLeftoversRemovedAtStart()
    {
        FakeService fake;
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.path() + "/jar.Q7x2Lm", "sid=half"));
        QVERIFY(writeBytes(dir.path() + "/jar.keep", "x"));
        auto api = fake.client(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"jar.keep"});
    }

    // HTTPS with the test authority given to the client: its certificate
    // is taken; an expired one, one from an authority the client does not
    // trust, or the system's trust alone, is refused as a certificate
    // problem before any request is written.
    // clang-format off
    void certificates_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<bool>("trustTestAuthority");
        QTest::addColumn<bool>("taken");
        QTest::newRow("trusted") << "good" << true << true;
        QTest::newRow("expired") << "expired" << true << false;
        QTest::newRow("untrusted authority") << "untrusted" << true << false;
        QTest::newRow("system trust only") << "good" << false << false;
    }
    // clang-format on
    void certificates()
    {
        QFETCH(QString, certificate);
        QFETCH(bool, trustTestAuthority);
        QFETCH(bool, taken);
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        static TestCertificates certs;
        static const bool made = certs.make();
        if (!made)
            QSKIP(qPrintable("certificates could not be made: " + certs.error));
        TlsPeer peer(certs.certificate(certificate), certs.serverKey());
        ApiClient::Options o;
        o.baseUrl = peer.baseUrl();
        if (trustTestAuthority)
            o.extraCaCertificates = {certs.certificate("trusted")};
        ApiClient api(o);
        try {
            const json::value v = await(api.post("/auth/login", json::object{{"identifier", "a"}}));
            QVERIFY(taken);
            QVERIFY(v.is_object());
            QCOMPARE(peer.requests(), 1);
        } catch (const TransportError &e) {
            QVERIFY2(!taken, e.what());
            QCOMPARE(e.kind(), TransportError::Kind::Certificate);
            QVERIFY2(QString::fromUtf8(e.what()).contains("certificate"), e.what());
            QCOMPARE(peer.requests(), 0);
        }
    }

    // A proxy that asks for credentials reads as such, not as a refusal by
    // the service.
    void proxyAsksForCredentials()
    {
        RawPeer proxy(RawPeer::Mode::Drop);
        proxy.answerWith("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"office\"\r\n"
                         "Content-Length: 0\r\nConnection: close\r\n\r\n");
        ApiClient::Options o;
        o.baseUrl = QStringLiteral("http://127.0.0.1:9/api");
        o.proxy = QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port());
        ApiClient api(o);
        try {
            (void)await(api.get("/auth/me"));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::Proxy);
            QCOMPARE(QString::fromUtf8(e.what()),
                     QString("The network's proxy asks for a sign-in that ilvaran cannot give."));
        }
        QCOMPARE(proxy.requests().size(), 1);
    }

    void redirects()
    {
        FakeService fake;
        FakeService other;
        fake.on("GET", "/here").json(302, "").header("Location", "/api/there");
        fake.on("GET", "/there").json(R"({"ok":true})");
        fake.on("GET", "/away").json(302, "").header("Location", other.baseUrl().toUtf8() + "/steal");
        fake.on("GET", "/loop").json(302, "").header("Location", "/api/loop");
        fake.on("POST", "/auth/login").json("{}").setCookie("sid=s; Path=/");
        other.on("GET", "/steal").json("{}");
        auto api = fake.client();
        (void)await(api->post("/auth/login"));
        QVERIFY(await(api->get("/here")).is_object());
        QCOMPARE(fake.last("GET", "/there")->cookie, QByteArray("sid=s"));
        QVERIFY_THROWS_EXCEPTION(TransportError, await(api->get("/away")));
        QCOMPARE(other.count("GET", "/steal"), 0);
        try {
            (void)await(api->get("/loop"));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::Redirect);
            QCOMPARE(QString::fromUtf8(e.what()), QString("The service kept redirecting the request."));
        }
        // Ended after a handful (Qt sometimes sends a redirect's request again
        // on a new connection before the count reaches it).
        QVERIFY2(fake.count("GET", "/loop") < 16, QByteArray::number(fake.count("GET", "/loop")));
    }

    // A redirected write is not followed: Qt would send a 301, 302 or 303
    // on as a GET without the body (whose 200 would read as saved), and
    // cannot send the body again for a 307 or 308. The call fails as a
    // refusal with its own message; nothing else is requested.
    // clang-format off
    void redirectedWrites_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<int>("status");
        for (const QByteArray verb : {"POST", "PUT", "PATCH", "DELETE"})
            for (int status : {301, 302, 303, 307, 308})
                QTest::addRow("%s %d", verb.constData(), status) << verb << status;
    }
    // clang-format on
    void redirectedWrites()
    {
        QFETCH(QByteArray, verb);
        QFETCH(int, status);
        FakeService fake;
        const QList<QPair<QByteArray, QByteArray>> routes = {
            {"POST", "/auth/login"}, {"PUT", "/syllabus"}, {"PATCH", "/staff/s1"}, {"DELETE", "/exams/chapters"}};
        for (const auto &[method, path] : routes) {
            fake.on(method, path).json(status, "").header("Location", "/api" + path);
            fake.on("GET", path).json(R"({"ok":true})");
        }
        auto api = fake.client();
        try {
            (void)await(call(*api, verb, true));
            QFAIL("no exception");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode(), status);
            QCOMPARE(e.message(),
                     QString("The service redirected this request to another address, so it was not completed."));
        }
        QCOMPARE(fake.requests().size(), 1);
        QCOMPARE(fake.requests().first().method, verb);
    }
};

QTEST_GUILESS_MAIN(TstApiClient)
#include "tst_api_client.moc"
