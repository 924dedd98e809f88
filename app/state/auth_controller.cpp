#include "state/auth_controller.h"

#include "core/async.h"
#include "core/drain.h"

#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

namespace ilv {

namespace {

// Resumes the awaiting call at startDemoLoaded() or after `ms`, whichever
// comes first. It resumes inside the emission, where QCoro's signal
// awaiter would resume a turn later: that turn would repaint the spinner
// first, and the repaint waits for the display server to take the first
// frame, while the login screen could be built meanwhile.
class StartDemoWait {
public:
    StartDemoWait(AuthController *controller, int ms) : controller_(controller), ms_(ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = std::make_shared<State>();
        state->handle = handle;
        state->timer = new QTimer(controller_); // goes with the controller, and the wait with it
        state->timer->setSingleShot(true);
        state->loaded = QObject::connect(controller_, &AuthController::startDemoLoaded, controller_,
                                         [state] { State::fire(state); });
        QObject::connect(state->timer, &QTimer::timeout, controller_, [state] { State::fire(state); });
        state->timer->start(ms_);
    }
    void await_resume() const noexcept {}

private:
    struct State {
        std::coroutine_handle<> handle;
        QMetaObject::Connection loaded;
        QTimer *timer = nullptr;
        bool done = false;
        // By value: disconnecting drops the slot that holds the caller's copy.
        static void fire(std::shared_ptr<State> self)
        {
            if (std::exchange(self->done, true))
                return;
            QObject::disconnect(self->loaded);
            self->timer->stop();
            self->timer->deleteLater();
            self->handle.resume();
        }
    };
    AuthController *controller_;
    int ms_;
};

} // namespace

AuthController::AuthController(AuthService &service, Drain *drain, QObject *parent)
    : QObject(parent), service_(service), drain_(drain)
{
}

QCoro::Task<> AuthController::restore()
{
    busy_ = true;
    startDemo_.reset();
    // Without a stored session the check finds nobody: the login screen's
    // list is asked for at once.
    demoPending_ = !service_.maySignIn();
    Q_EMIT changed();
    if (demoPending_)
        within(this).run(service_.demoAccounts(), [this](Outcome<DemoAccounts> r) {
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
        co_await StartDemoWait(this, kStartDemoWait);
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
        // An empty message would leave the refusal unsaid.
        error = e.message().isEmpty() ? QStringLiteral("Request failed (%1).").arg(e.statusCode()) : e.message();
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
    // Writes still under way (a save sent as its editor closed) end first,
    // inside the session they were made in.
    if (drain_)
        (void)co_await drain_->finish();
    co_await service_.logout();
    user_.reset();
    Q_EMIT changed();
}

} // namespace ilv
