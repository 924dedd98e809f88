// Stand-ins for the application library in the launcher's tests and the
// start-up benchmark. ILV_FAKE_APP selects what the entry does:
//   (unset)  put a label into the host and report what it was given;
//   "fail"   report a failure on stderr and answer 3.
// ILV_FAKE_APP_CLOSE_MS closes the window that long after the entry.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

extern "C" Q_DECL_EXPORT int ilvaran_app_main(QWidget *host)
{
    if (qgetenv("ILV_FAKE_APP") == "fail") {
        std::fprintf(stderr, "fake app: cannot start\n");
        return 3;
    }
    auto *layout = new QVBoxLayout(host);
    layout->addWidget(new QLabel(QStringLiteral("ilvaran"), host));
    QWidget *window = host->window();
    std::printf("entry: title=%s app=%s visible=%d\n", qPrintable(window->windowTitle()),
                qPrintable(QApplication::applicationName()), int(window->isVisible()));
    std::fflush(stdout);
    bool ok = false;
    const int closeMs = qEnvironmentVariableIntValue("ILV_FAKE_APP_CLOSE_MS", &ok);
    if (ok)
        QTimer::singleShot(closeMs, window, [window] {
            std::printf("shown: visible=%d size=%dx%d\n", int(window->isVisible()), window->width(), window->height());
            std::fflush(stdout);
            window->close();
        });
    return 0;
}
