#include "state/auth_controller.h"

#include "core/async.h"

#include <QCoro/QCoroSignal>

#include <chrono>

namespace ilv {

AuthController::AuthController(AuthService &service, QObject *parent) : QObject(parent), service_(service) {}

QCoro::Task<> AuthController::restore()
{
    busy_ = true;
    startDemo_.reset();
    // Without a stored session the check finds nobody: the login screen's
    // list is asked for at once.
    demoPending_ = !service_.maySignIn();
    Q_EMIT changed();
    if (demoPending_)
        run(this, service_.demoAccounts(), [this](Outcome<DemoAccounts> r) {
            if (!demoPending_)
                return; // not wanted any more
            demoPending_ = false;
            startDemo_ = r.ok() ? std::optional(std::move(r.value())) : std::nullopt;
            Q_EMIT startDemoLoaded();
        });
    std::optional<SessionUser> user;
    try {
        user = co_await service_.me();
    } catch (...) {
        user.reset(); // any failure: nobody is signed in
    }
    if (!user && demoPending_) {
        const auto loaded =
            co_await qCoro(this, &AuthController::startDemoLoaded, std::chrono::milliseconds(kStartDemoWait));
        Q_UNUSED(loaded);
    }
    if (user) {
        demoPending_ = false;
        startDemo_.reset();
    }
    user_ = std::move(user);
    busy_ = false;
    Q_EMIT changed();
}

template <typename Call> QCoro::Task<bool> AuthController::_signIn(Call call)
{
    error_.reset();
    busy_ = true;
    demoPending_ = false;
    startDemo_.reset();
    Q_EMIT changed();
    std::optional<SessionUser> user;
    std::optional<QString> error;
    try {
        user = co_await call();
    } catch (const ApiException &e) {
        error = e.message();
    } catch (...) {
        error = unreachableText();
    }
    if (user)
        user_ = std::move(user);
    error_ = std::move(error);
    busy_ = false;
    Q_EMIT changed();
    co_return user_.has_value() && !error_;
}

std::optional<std::optional<DemoAccounts>> AuthController::takeStartDemo()
{
    return std::exchange(startDemo_, std::nullopt);
}

QCoro::Task<bool> AuthController::login(QString identifier, QString password)
{
    return _signIn([this, identifier, password] { return service_.login(identifier, password); });
}

QCoro::Task<bool> AuthController::registerUser(Registration r)
{
    return _signIn([this, r] { return service_.registerUser(r); });
}

QCoro::Task<> AuthController::logout()
{
    co_await service_.logout();
    user_.reset();
    Q_EMIT changed();
}

} // namespace ilv
