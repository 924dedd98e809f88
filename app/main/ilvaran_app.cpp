#include "main/ilvaran_app.h"

#include "core/api_client.h"
#include "main/app_scope.h"
#include "main/root.h"
#include "state/settings_controller.h"

#include <QApplication>
#include <QStackedLayout>
#include <QWidget>

namespace ilv {

IlvaranApp::IlvaranApp(QWidget *host, std::unique_ptr<ApiClient> api, std::unique_ptr<SettingsController> settings)
    : QObject(host), api_(std::move(api)), settings_(std::move(settings)),
      scope_(std::make_unique<AppScope>(*api_, *settings_))
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // FRAME: the window's content: the home screen on the navigation stack.
    auto *layout = new QStackedLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    root_ = new Root(host);
    layout->addWidget(root_);
}

IlvaranApp::~IlvaranApp()
{
    // Screens go before the shared objects they use.
    delete root_;
}

} // namespace ilv
