#pragma once
// The observable sign-in state that the root screen follows.

#include "models/session.h"
#include "services/auth_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace ilv {

class Drain;

class AuthController : public QObject {
    Q_OBJECT
public:
    // `drain`, when given, is finished before a sign-out, so the writes it
    // waits for are not cut off by the session's end.
    explicit AuthController(AuthService &service, Drain *drain = nullptr, QObject *parent = nullptr);

    const std::optional<SessionUser> &user() const { return user_; }
    bool busy() const { return busy_; }
    const std::optional<QString> &error() const { return error_; }

    [[nodiscard]] QCoro::Task<> restore();
    [[nodiscard]] QCoro::Task<bool> login(QString identifier, QString password);
    [[nodiscard]] QCoro::Task<bool> registerUser(Registration r);
    [[nodiscard]] QCoro::Task<> logout();

    static QString unreachableText() { return QStringLiteral("Could not reach ilvaran. Is the server running?"); }

    // Without a stored session, `restore` asks for the login screen's demo
    // list beside the sign-in check and, when it finds nobody, notifies only once the list is in (or
    // after kStartDemoWait), so the first login screen is complete in its
    // first frame. That screen takes the answer once: the list, or none when
    // it failed; nothing when there is none to take. While the answer is
    // still on its way (pending), startDemoLoaded() tells when to take it;
    // otherwise the screen asks itself. A sign-in attempt drops it.
    std::optional<std::optional<DemoAccounts>> takeStartDemo();
    bool startDemoPending() const { return demoPending_; }
    static constexpr int kStartDemoWait = 1500; // ms

Q_SIGNALS:
    void changed();
    void startDemoLoaded();

private:
    template <typename Call> QCoro::Task<bool> _signIn(Call call);

    AuthService &service_;
    QPointer<Drain> drain_;
    std::optional<SessionUser> user_;
    bool busy_ = true;
    std::optional<QString> error_;
    std::optional<std::optional<DemoAccounts>> startDemo_;
    bool demoPending_ = false;
};

} // namespace ilv
