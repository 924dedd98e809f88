#include "main/ilvaran_app.h"

#include "core/api_client.h"
#include "state/app_scope.h"
#include "main/root.h"
#include "state/settings_controller.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QStackedLayout>
#include <QWidget>

#include <utility>

namespace ilv {

IlvaranApp::IlvaranApp(QWidget *host, std::unique_ptr<ApiClient> api, std::unique_ptr<SettingsController> settings)
    : QObject(host), api_(std::move(api)), settings_(std::move(settings)),
      scope_(std::make_unique<AppScope>(*api_, *settings_))
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // FRAME: the window's content: the backdrop with the navigation stack
    // (the home screen at its bottom), sheets, dialogs and messages; the
    // frame drives the theme from the settings.
    auto *layout = new QStackedLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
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
    if (api_->hasFailedToSaveCookies())
        tell(cookies);
}

IlvaranApp::~IlvaranApp()
{
    // Screens, pushed pages and open sheets go before the shared objects
    // they use.
    delete frame_;
}

} // namespace ilv
