#pragma once
// What the benchmarks share: waiting on the event loop, the figures over
// runs, the machine's load, the stand-in as a process of its own, plain
// requests beside the client, the longest block of the event loop, a full
// scroll timed frame by frame, a loopback service that holds one reply until
// told, a client with a shown frame for screens, and the first painted frame
// with rows or with a screen's data.

#include "core/api_client.h"
#include "state/app_scope.h"
#include "state/settings_controller.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace bench {

// The grades of the syllabus tree the benchmarks send, as a JSON array:
// "Large" (a chapter of 2,000 topics, a regulation of 200 chapters of 10
// topics), then 40 grades of 12 subjects of 4 regulations.
inline QByteArray largeSyllabusGrades()
{
    auto topics = [](int n, const QByteArray &prefix) {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += (i ? "," : "") + QByteArray(R"({"name":")") + prefix + QByteArray::number(i) + R"(","hours":2})";
        return out;
    };
    QByteArray wide;
    for (int c = 0; c < 200; ++c)
        wide += (c ? "," : "") + QByteArray(R"({"name":"Chapter )") + QByteArray::number(c) + R"(","topics":[)" +
                topics(10, "Topic " + QByteArray::number(c) + ".") + "]}";
    QByteArray grades = R"([{"name":"Large","subjects":[{"name":"Physics","regulations":[)"
                        R"({"name":"Long chapter","chapters":[{"name":"Mechanics","topics":[)" +
                        topics(2000, "Topic ") + R"(]}]},{"name":"Many chapters","chapters":[)" + wide + "]}]}]}";
    for (int g = 0; g < 40; ++g) {
        grades += R"(,{"name":"Grade )" + QByteArray::number(g + 1) + R"(","subjects":[)";
        for (int s = 0; s < 12; ++s) {
            grades += (s ? "," : "") + QByteArray(R"({"name":"Subject )") + QByteArray::number(s + 1) +
                      R"(","regulations":[)";
            for (int r = 0; r < 4; ++r)
                grades += (r ? "," : "") + QByteArray(R"({"name":"Paper )") + QByteArray::number(r + 1) +
                          R"(","chapters":[{"name":"One","topics":[{"name":"t","hours":1}]}]})";
            grades += "]}";
        }
        grades += "]}";
    }
    return grades + "]";
}

// Runs the event loop until `cond` holds, for 10 s at the most.
template <typename Cond> void spinUntil(Cond cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop, waiting for events as the application's does, until
// `cond` holds, `limitMs` at the most.
inline void waitFor(const std::function<bool()> &cond, int limitMs = 30000)
{
    if (cond())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (cond())
            loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
}

// The event loop left to run for `ms`.
inline void quiet(int ms)
{
    QElapsedTimer t;
    t.start();
    waitFor([&] { return t.elapsed() >= ms; });
}

// The one-minute load average, as uptime prints it.
inline QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').first()) : QStringLiteral("?");
}

// The stand-in (ilvaran_standin beside the benchmark) as a process of its
// own on a free loopback port, by default with its large seed; stopped when
// this goes. `who` names the benchmark in the message when it cannot start.
class Standin {
public:
    explicit Standin(const char *who, QStringList args = {QStringLiteral("--large")})
    {
        const QDir bin(QCoreApplication::applicationDirPath());
        process_.start(bin.filePath(QStringLiteral("ilvaran_standin")),
                       QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
        QByteArray first;
        if (process_.waitForReadyRead(20000))
            first = process_.readLine().trimmed();
        if (first.startsWith("listening on"))
            port_ = quint16(first.mid(13).toUInt());
        if (!port_)
            std::fprintf(stderr, "%s: the stand-in did not start\n", who);
    }
    ~Standin()
    {
        if (port_)
            process_.terminate();
        else
            process_.kill();
        process_.waitForFinished();
    }
    Standin(const Standin &) = delete;
    Standin &operator=(const Standin &) = delete;

    bool started() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port_); }

private:
    QProcess process_;
    quint16 port_ = 0;
};

// Plain requests beside the client, each awaited on the event loop, for the
// bytes of a screen's replies or to shape the stand-in's world.
class Raw {
public:
    explicit Raw(QString base) : base_(std::move(base)) {}
    QByteArray get(const QString &target) { return _wait(nam_.get(QNetworkRequest(QUrl(base_ + target)))); }
    QByteArray post(const QString &target, const QByteArray &body) { return send("POST", target, body); }
    QByteArray send(const QByteArray &verb, const QString &target, const QByteArray &body = {})
    {
        QNetworkRequest r(QUrl(base_ + target));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        return _wait(nam_.sendCustomRequest(r, verb, body));
    }

private:
    // The whole body once the reply has finished; a reply that fails or
    // does not finish in two minutes (a loaded machine) says so and gives
    // nothing, never the part that had come.
    static QByteArray _wait(QNetworkReply *reply)
    {
        waitFor([reply] { return reply->isFinished(); }, 120000);
        QByteArray out;
        if (!reply->isFinished()) {
            std::fprintf(stderr, "bench: no whole reply to %s\n", qPrintable(reply->url().path()));
            reply->abort();
        } else if (reply->error() != QNetworkReply::NoError) {
            std::fprintf(stderr, "bench: %s failed: %s\n", qPrintable(reply->url().path()),
                         qPrintable(reply->errorString()));
        } else {
            out = reply->readAll();
        }
        reply->deleteLater();
        return out;
    }
    QString base_;
    QNetworkAccessManager nam_;
};

// The longest time the event loop did not come round: a precise 1 ms timer
// notes each of its turns, and a block is the gap between two.
class BlockWatch : public QObject {
public:
    BlockWatch()
    {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(1);
        connect(&tick_, &QTimer::timeout, this, [this] { _turn(); });
    }
    // The caller is busy from here on (the click).
    void start()
    {
        longest_ = 0;
        longestAt_ = 0;
        clock_.start();
        last_ = 0;
        tick_.start();
    }
    double stop()
    {
        _turn();
        tick_.stop();
        return longest_;
    }
    // When the longest block began, after start().
    double longestAt() const { return longestAt_; }

private:
    void _turn()
    {
        const double now = double(clock_.nsecsElapsed()) / 1e6;
        if (now - last_ > longest_) {
            longest_ = now - last_;
            longestAt_ = last_;
        }
        last_ = now;
    }
    QTimer tick_;
    QElapsedTimer clock_;
    double last_ = 0;
    double longest_ = 0;
    double longestAt_ = 0;
};

// The button under `root` whose text or accessible name is `text`, once it
// shows; null after `limitMs`.
inline QAbstractButton *shownButton(QWidget *root, const QString &text, int limitMs = 30000)
{
    QAbstractButton *found = nullptr;
    if (!root)
        return nullptr;
    waitFor(
        [&] {
            for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
                if (b->isVisible() && (b->text() == text || b->accessibleName() == text))
                    return (found = b) != nullptr;
            return false;
        },
        limitMs);
    return found;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value at fraction `q` of the sorted figures (1.0 is the maximum).
inline double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// Scrolls `area` from the top to the end, 40 px a frame, each frame painted
// at once; appends each frame's milliseconds to `frames` and returns how
// many there were.
inline int timeScroll(QAbstractScrollArea *area, std::vector<double> &frames)
{
    QScrollBar *bar = area->verticalScrollBar();
    int count = 0;
    for (int y = 0; y <= bar->maximum(); y += 40) {
        QElapsedTimer f;
        f.start();
        bar->setValue(y);
        area->viewport()->repaint();
        frames.push_back(double(f.nsecsElapsed()) / 1e6);
        ++count;
    }
    return count;
}

// Answers the GETs of `bodies` (paths below /api) at once, others 404, and
// holds the first request for `held` until release() sends its body; the
// moment those bytes are written starts a reply-to-frame figure. Later
// requests for `held` are answered at once.
class ReplyServer : public QObject {
public:
    ReplyServer(QHash<QByteArray, QByteArray> bodies, QByteArray held)
        : bodies_(std::move(bodies)), heldPath_(std::move(held))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { _read(s); });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(server_.serverPort()); }
    bool holding() const { return held_ != nullptr; }
    // Writes the held reply; returns when its bytes are with the system.
    void release()
    {
        _answer(held_, bodies_.value(heldPath_));
        held_ = nullptr;
        released_ = true;
    }

private:
    void _read(QTcpSocket *s)
    {
        QByteArray &in = buffers_[s];
        in += s->readAll();
        if (in.indexOf("\r\n\r\n") < 0)
            return;
        const QByteArray line = in.left(in.indexOf("\r\n"));
        in.clear();
        const QByteArray target = line.split(' ').value(1);
        const qsizetype q = target.indexOf('?');
        const QByteArray path = target.left(q < 0 ? target.size() : q).mid(4); // below /api
        if (path == heldPath_ && !released_)
            held_ = s;
        else if (bodies_.contains(path))
            _answer(s, bodies_.value(path));
        else
            _answer(s, "{}", 404);
    }
    static void _answer(QTcpSocket *s, const QByteArray &body, int status = 200)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n";
        s->write(head + body);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QByteArray, QByteArray> bodies_;
    QByteArray heldPath_;
    QTcpSocket *held_ = nullptr;
    bool released_ = false;
    QHash<QTcpSocket *, QByteArray> buffers_;
};

// A client on `baseUrl` in the application's scope and a shown root frame of
// `size`, for screens to be pushed onto its home.
struct ScreenHost {
    ScreenHost(const QString &baseUrl, QSize size)
        : api({.baseUrl = baseUrl, .cookieDir = {}}), settings(dir.path()), scope(api, settings), frame(settings)
    {
        frame.setHome(new QWidget);
        frame.resize(size);
        frame.show();
    }
    QTemporaryDir dir;
    ilv::ApiClient api;
    ilv::SettingsController settings;
    ilv::AppScope scope;
    ilv::RootFrame frame;
};

// The roll view paints a frame holding rows: the time on `clock` at which
// that frame is done (its flush included).
class FirstRows : public QObject {
public:
    FirstRows(ilv::RollView *view, const QElapsedTimer &clock) : view_(view), clock_(clock)
    {
        view->viewport()->installEventFilter(this);
    }
    std::optional<double> at;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !at && !armed_ && view_->roll() && view_->roll()->recordCount() > 0) {
            armed_ = true;
            // Runs once the paint (and the window's flush) is done.
            QTimer::singleShot(0, this, [this] { at = double(clock_.nsecsElapsed()) / 1e6; });
        }
        return false;
    }

private:
    ilv::RollView *view_;
    const QElapsedTimer &clock_;
    bool armed_ = false;
};

// The end of the first frame painted in `page` once `ready` holds, for a
// screen whose data is not one roll: the time on `clock` at which it is done.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget *page, std::function<bool()> ready, const QElapsedTimer &clock)
        : page_(page), ready_(std::move(ready)), clock_(clock)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    std::optional<double> at;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !armed_ && o->isWidgetType() && page_ &&
            (o == page_ || page_->isAncestorOf(static_cast<QWidget *>(o))) && ready_()) {
            armed_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { at = double(clock_.nsecsElapsed()) / 1e6; });
        }
        return false;
    }

private:
    QPointer<QWidget> page_;
    std::function<bool()> ready_;
    const QElapsedTimer &clock_;
    bool armed_ = false;
};

} // namespace bench
