// Preloaded into a program (LD_PRELOAD) by the start-up benchmark. It reports
// on stdout:
//   "probe: frame"        once the first frame of a visible window is painted;
//   "probe: ready <kB>"   once a visible widget whose class name contains
//                         ILV_PROBE_READY exists (at once when that is empty),
//                         with the peak resident memory; then it closes all windows.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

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

class Probe : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!framed_ && e->type() == QEvent::Paint && o->isWidgetType()
            && static_cast<QWidget *>(o)->window()->isVisible()) {
            framed_ = true;
            QTimer::singleShot(0, this, [this] { frame(); });
        }
        return false;
    }

private:
    void frame()
    {
        std::printf("probe: frame\n");
        std::fflush(stdout);
        readyClass_ = qgetenv("ILV_PROBE_READY");
        waited_.start();
        poll();
    }

    void poll()
    {
        bool ready = readyClass_.isEmpty();
        for (QWidget *w : QApplication::allWidgets())
            if (!ready && w->isVisible() && QByteArray(w->metaObject()->className()).contains(readyClass_))
                ready = true;
        if (!ready && waited_.elapsed() < 20000) {
            QTimer::singleShot(10, this, [this] { poll(); });
            return;
        }
        // Let the screen settle (its first paint) before the reading.
        QTimer::singleShot(100, this, [ready] {
            std::printf("probe: %s %ld\n", ready ? "ready" : "timeout", peakKb());
            std::fflush(stdout);
            QApplication::closeAllWindows();
        });
    }

    bool framed_ = false;
    QByteArray readyClass_;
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
