// Stand-ins for the application library in the launcher's tests and the
// start-up benchmark. ILV_FAKE_APP selects what the entry does:
//   (unset)  put a label into the host and report what it was given;
//   "fail"   report a failure on stderr and answer 3;
//   "form"   build a sign-in form of plain widgets like the client's first
//            screen (header, fields, button, three account rows), the
//            benchmark's baseline; its last part is named "TestAccounts".
// ILV_FAKE_APP_CLOSE_MS closes the window that long after the entry.

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    if (qgetenv("ILV_FAKE_APP") == "form") {
        auto *card = new QFrame;
        card->setFrameShape(QFrame::StyledPanel);
        auto *cl = new QVBoxLayout(card);
        cl->addWidget(new QLabel(QStringLiteral("ilvaran  QUORVEL  SERVER 127.0.0.1")));
        cl->addWidget(new QLabel(QStringLiteral("<b>Sign in</b>")));
        cl->addWidget(new QLabel(QStringLiteral("Run your institute from one console.")));
        cl->addWidget(new QLabel(QStringLiteral("EMAIL OR USERNAME")));
        auto *id = new QLineEdit;
        id->setPlaceholderText(QStringLiteral("you@institute.in"));
        cl->addWidget(id);
        cl->addWidget(new QLabel(QStringLiteral("PASSWORD")));
        auto *pw = new QLineEdit;
        pw->setEchoMode(QLineEdit::Password);
        cl->addWidget(pw);
        cl->addWidget(new QPushButton(QStringLiteral("SIGN IN")));
        cl->addWidget(new QLabel(QStringLiteral("New here? Create an account")));
        layout->addWidget(card);
        auto *demo = new QWidget;
        demo->setObjectName(QStringLiteral("TestAccounts"));
        auto *dl = new QVBoxLayout(demo);
        dl->addWidget(new QLabel(QStringLiteral("TEST ACCOUNTS")));
        dl->addWidget(new QLabel(QStringLiteral("One tap signs in. All use the demo password.")));
        for (const char *row : {"INSTITUTE  Oakvantry Public School", "TRAINER  A trainer", "STUDENT  A student"})
            dl->addWidget(new QPushButton(QString::fromLatin1(row)));
        layout->addWidget(demo);
        layout->addStretch();
        return 0;
    }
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
