#include "main/ilvaran_app.h"

#include "core/api_client.h"
#include "core/async.h"
#include "core/drain.h"
#include "state/app_scope.h"
#include "main/root.h"
#include "state/settings_controller.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStackedLayout>
#include <QWidget>

#include <utility>

namespace ilv {

namespace {

bool isInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: return true;
    default: return false;
    }
}

// Before the window goes: the delayed saves are sent and the writes in
// flight end (or the cap passes), the settings file is written, and then
// whatever is still in flight is cut off while the loop still runs, so every
// call ends (and every coroutine awaiting one) before the program does.
QCoro::Task<> drainForClose(ApiClient *api, SettingsController *settings, int capMs)
{
    (void)co_await api->drain().finish(capMs);
    co_await settings->flushed();
    api->shutDown();
}

} // namespace

IlvaranApp::IlvaranApp(QWidget *host, std::unique_ptr<ApiClient> api, std::unique_ptr<SettingsController> settings)
    : QObject(host), api_(std::move(api)), settings_(std::move(settings)),
      scope_(std::make_unique<AppScope>(*api_, *settings_)), window_(host->window()), closeCap_(Drain::kCapMs)
{
    window_->installEventFilter(this);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // FRAME: the window's content: the backdrop with the navigation stack
    // (the home screen at its bottom), sheets, dialogs and messages; the
    // frame drives the theme from the settings.
    auto *layout = new QStackedLayout(host);
    layout->setContentsMargins({});
    frame_ = new RootFrame(*settings_, host);
    layout->addWidget(frame_);
    root_ = new Root;
    frame_->setHome(root_);

    // A file of ours that cannot be written is said once per run.
    auto told = std::make_shared<bool>(false);
    auto tell = [frame = frame_, told](const QString &text) {
        if (!std::exchange(*told, true))
            frame->messageBar()->showText(text);
    };
    const QString cookies = QStringLiteral("Your sign-in could not be saved on this computer.");
    const QString settingsText = QStringLiteral("Your appearance settings could not be saved.");
    connect(api_.get(), &ApiClient::cookieSaveFailed, frame_, [tell, cookies] { tell(cookies); });
    connect(settings_.get(), &SettingsController::saveFailed, frame_, [tell, settingsText] { tell(settingsText); });
    if (!api_->canKeepFiles())
        tell(QStringLiteral("Settings and sign-in cannot be kept: this computer's application data folder cannot be "
                            "written."));
    if (api_->hasFailedToSaveCookies())
        tell(cookies);
}

bool IlvaranApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Close && !mayClose_) {
        event->ignore();
        _closeAfterDrain();
        return true;
    }
    // While the window waits to close, what is typed or clicked in it goes
    // nowhere: an edit then could not be kept.
    if (closing() && isInput(event->type()) && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == window_)
        return true;
    return QObject::eventFilter(watched, event);
}

void IlvaranApp::_closeAfterDrain()
{
    if (closing_)
        return;
    closing_ = true;
    qApp->installEventFilter(this);
    run(this, drainForClose(api_.get(), settings_.get(), closeCap_), [this](Outcome<void>) {
        mayClose_ = true;
        qApp->removeEventFilter(this);
        if (window_)
            window_->close();
    });
}

IlvaranApp::~IlvaranApp()
{
    // Screens, pushed pages and open sheets go before the shared objects
    // they use.
    delete frame_;
}

} // namespace ilv
