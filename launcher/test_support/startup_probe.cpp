// Preloaded into a program (LD_PRELOAD) by the start-up benchmark. It reports
// on stdout:
//   "probe: frame"            once the first frame of a visible window is painted;
//   "probe: complete <kB>"    once a visible widget whose class or object name
//                             contains ILV_PROBE_READY has been painted (with
//                             the first frame when that is empty), with the
//                             peak resident memory until then;
//   "probe: timeout <kB>"     when no such widget was painted within 20 s;
//   "probe: shown"            after "complete", once the X server has taken
//                             every request up to that screen's flush (a round
//                             trip; at once on another platform);
// then it closes all windows.

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#ifdef ILV_PROBE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace {

long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Waits until the X server has handled every request sent so far, such as
// the last frame's image: until then it is not on the screen.
void roundTrip()
{
#ifdef ILV_PROBE_XCB
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t *c = x11->connection();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
#endif
}

class Probe : public QObject {
public:
    Probe() : ready_(qgetenv("ILV_PROBE_READY")) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (done_ || e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (!w->window()->isVisible())
            return false;
        if (!framed_) {
            framed_ = true;
            waited_.start();
            // After this turn: the frame is on screen once its paints are flushed.
            QTimer::singleShot(0, this, [this] {
                std::printf("probe: frame\n");
                std::fflush(stdout);
                if (ready_.isEmpty())
                    finish("complete");
            });
            QTimer::singleShot(20000, this, [this] { finish("timeout"); });
        }
        if (!ready_.isEmpty() && !seen_ && w->isVisible() &&
            (QByteArray(w->metaObject()->className()).contains(ready_) || w->objectName().toUtf8().contains(ready_))) {
            seen_ = true;
            QTimer::singleShot(0, this, [this] { finish("complete"); });
        }
        return false;
    }

private:
    void finish(const char *what)
    {
        if (done_)
            return;
        done_ = true;
        std::printf("probe: %s %ld\n", what, peakKb());
        std::fflush(stdout);
        roundTrip();
        std::printf("probe: shown\n");
        std::fflush(stdout);
        QTimer::singleShot(0, [] { QApplication::closeAllWindows(); });
    }

    QByteArray ready_;
    bool framed_ = false;
    bool seen_ = false;
    bool done_ = false;
    QElapsedTimer waited_;
};

void install()
{
    auto *probe = new Probe;
    probe->moveToThread(QCoreApplication::instance()->thread());
    QCoreApplication::instance()->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
