#pragma once
// What the benchmarks share: waiting on the event loop, the figures over
// runs, a full scroll timed frame by frame, a loopback service that holds one
// reply until told, a client with a shown frame for screens, and the first
// painted frame with rows.

#include "core/api_client.h"
#include "state/app_scope.h"
#include "state/settings_controller.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QHostAddress>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

namespace bench {

// Runs the event loop until `cond` holds, for 10 s at the most.
template <typename Cond> void spinUntil(Cond cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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

} // namespace bench
