#include "main/ilvaran_app.h"

#include "core/api_client.h"
#include "state/app_scope.h"
#include "main/root.h"
#include "state/settings_controller.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QStackedLayout>
#include <QWidget>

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
}

IlvaranApp::~IlvaranApp()
{
    // Screens, pushed pages and open sheets go before the shared objects
    // they use.
    delete frame_;
}

} // namespace ilv
