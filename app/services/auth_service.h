#pragma once
// The sign-in calls.

#include "core/api_client.h"
#include "models/session.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ilv {

struct DemoAccount {
    QString label;
    QString identifier;
    static DemoAccount fromJson(const json::object &o);
};

struct DemoAccounts {
    QString password;
    QList<DemoAccount> institutions;
    QList<DemoAccount> trainers;
    QList<DemoAccount> students;
    static DemoAccounts fromJson(const json::object &o);
};

struct UsernameCheck {
    std::optional<bool> available;
    bool invalid = false;
    QString message;
    QStringList suggestions;
    static UsernameCheck fromJson(const json::object &o);
};

struct Registration {
    QString name;
    QString email;
    QString password;
    QString role;
    QString username;
    QString institutionName;
    QString storeName;
    std::optional<QString> trainerType; // none unless the role is "trainer"
};

class AuthService {
public:
    explicit AuthService(ApiClient &api) : api_(api) {}

    [[nodiscard]] QCoro::Task<SessionUser> login(QString identifier, QString password);
    [[nodiscard]] QCoro::Task<SessionUser> registerUser(Registration r);
    // None when nobody is signed in ("user" null or absent, or a 401).
    [[nodiscard]] QCoro::Task<std::optional<SessionUser>> me();
    [[nodiscard]] QCoro::Task<> logout();
    [[nodiscard]] QCoro::Task<DemoAccounts> demoAccounts();
    [[nodiscard]] QCoro::Task<UsernameCheck> checkUsername(QString username, QString name);
    // False when no stored session can go with the sign-in check, which then
    // surely finds nobody.
    bool maySignIn() const { return api_.hasCookies(); }

    // The body of a registration, keys in the order the service expects.
    static json::object registrationBody(const Registration &r);

private:
    ApiClient &api_;
};

} // namespace ilv
