#include "state/app_scope.h"

#include "core/api_client.h"
#include "services/auth_service.h"
#include "state/auth_controller.h"
#include "state/settings_controller.h"

namespace ilv {

namespace {
AppScope *g_current = nullptr;
}

AppScope::AppScope(ApiClient &api, SettingsController &settings) : api_(api), settings_(settings), previous_(g_current)
{
    g_current = this;
}

AppScope::~AppScope()
{
    // The calls in flight end while the services they run in still live.
    api_.shutDown();
    auth_.reset();
    while (!slots_.empty())
        slots_.pop_back();
    if (g_current == this)
        g_current = previous_;
}

AppScope *AppScope::current() { return g_current; }

Drain &AppScope::drain() const { return api_.drain(); }

AuthController &AppScope::auth()
{
    if (!auth_) {
        // Created busy; the sign-in check starts at once and is not awaited.
        auth_ = std::make_unique<AuthController>(service<AuthService>(), &api_.drain());
        auto restoring = auth_->restore();
        Q_UNUSED(restoring); // restore never throws
    }
    return *auth_;
}

namespace detail {
AppScope &scopeFor(const QObject *)
{
    // One application scope per run (tests make their own, which then is
    // the current one).
    Q_ASSERT(g_current);
    return *g_current;
}
} // namespace detail

} // namespace ilv
