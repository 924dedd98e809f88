#pragma once
// The observable sign-in state that the root screen follows.

#include "models/session.h"
#include "services/auth_service.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace ilv {

class AuthController : public QObject {
    Q_OBJECT
public:
    explicit AuthController(AuthService &service, QObject *parent = nullptr);

    const std::optional<SessionUser> &user() const { return user_; }
    bool busy() const { return busy_; }
    const std::optional<QString> &error() const { return error_; }

    [[nodiscard]] QCoro::Task<> restore();
    [[nodiscard]] QCoro::Task<bool> login(QString identifier, QString password);
    [[nodiscard]] QCoro::Task<bool> registerUser(Registration r);
    [[nodiscard]] QCoro::Task<> logout();

    static QString unreachableText() { return QStringLiteral("Could not reach ilvaran. Is the server running?"); }

Q_SIGNALS:
    void changed();

private:
    template <typename Call>
    QCoro::Task<bool> _signIn(Call call);

    AuthService &service_;
    std::optional<SessionUser> user_;
    bool busy_ = true;
    std::optional<QString> error_;
};

} // namespace ilv
