/*
 * Runs the session calls: signing in and out, registering, asking who is signed in, and the helper
 * lookups of the sign-in forms. Login and registration share userOf, which insists on a user in
 * the reply, while me() accepts its absence as a normal answer. The session itself lives in the
 * API client's cookies, which logout clears and maySignIn looks at.
 */
#include "services/auth_service.h"

#include "core/json.h"

namespace ilv {

namespace {

json::value str(const QString &s) { return dec::toJson(s); }

// For replies that must name a user: a missing one is a DecodeError here, unlike in me(). The
// pointer refers into `reply`, so the user is decoded before the reply goes away.
SessionUser userOf(const json::value &reply)
{
    const json::object &o = dec::asObject(reply);
    const json::object *user = dec::optObject(o, "user");
    if (!user)
        throw DecodeError("the reply has no user");
    return SessionUser::fromJson(*user);
}

} // namespace

json::object AuthService::registrationBody(const Registration &r)
{
    json::object body;
    body["name"] = str(r.name.trimmed());
    body["email"] = str(r.email.trimmed());
    // Sent exactly as typed, unlike the trimmed name and email, since spaces may belong to a
    // password.
    body["password"] = str(r.password);
    body["role"] = str(r.role);
    // A username of spaces only counts as none, and the key is then left out.
    if (!r.username.trimmed().isEmpty())
        body["username"] = str(r.username.trimmed());
    if (r.role == QLatin1String("trainer")) {
        // Without a trainerType this stays empty, so neither comparison below matches and
        // institutionName is left out. The trainerType key is still sent, as null.
        const QString type = r.trainerType.value_or(QString());
        if (r.trainerType)
            body["trainerType"] = str(type);
        else
            body["trainerType"] = nullptr;
        if (type == QLatin1String("institution") || type == QLatin1String("coaching"))
            body["institutionName"] = str(r.institutionName.trimmed());
        // Goes out for every trainer, even when empty.
        body["storeName"] = str(r.storeName.trimmed());
    }
    return body;
}

QCoro::Task<SessionUser> AuthService::login(QString identifier, QString password)
{
    json::object body;
    body["identifier"] = str(identifier.trimmed());
    body["password"] = str(password);
    const json::value reply = co_await api_.post(QStringLiteral("/auth/login"), json::value(std::move(body)));
    co_return userOf(reply);
}

QCoro::Task<SessionUser> AuthService::registerUser(Registration r)
{
    const json::value reply = co_await api_.post(QStringLiteral("/auth/register"), json::value(registrationBody(r)));
    co_return userOf(reply);
}

QCoro::Task<std::optional<SessionUser>> AuthService::me()
{
    // Declared outside the try block because it is read after it.
    json::value reply;
    try {
        reply = co_await api_.get(QStringLiteral("/auth/me"));
    } catch (const ApiException &e) {
        // Only a 401 means that nobody is signed in. Other failures are passed on, so the caller
        // can tell them from a missing session.
        if (e.statusCode() == 401)
            co_return std::nullopt;
        throw;
    }
    const json::object &o = dec::asObject(reply);
    const json::object *user = dec::optObject(o, "user");
    if (!user)
        co_return std::nullopt;
    co_return SessionUser::fromJson(*user);
}

QCoro::Task<> AuthService::logout()
{
    try {
        (void)co_await api_.post(QStringLiteral("/auth/logout"));
    } catch (...) {
        // Sign-out cannot be refused: the cookies are erased all the same.
    }
    // Stands after the try block because C++ does not allow co_await inside a handler. It is
    // reached whether the POST succeeded or threw.
    co_await api_.clearCookies();
}

QCoro::Task<DemoAccounts> AuthService::demoAccounts()
{
    const json::value reply = co_await api_.get(QStringLiteral("/auth/demo-accounts"));
    co_return DemoAccounts::fromJson(dec::asObject(reply));
}

QCoro::Task<UsernameCheck> AuthService::checkUsername(QString username, QString name)
{
    Query query;
    query.append({QStringLiteral("username"), username.trimmed()});
    query.append({QStringLiteral("name"), name.trimmed()});
    const json::value reply = co_await api_.get(QStringLiteral("/auth/check-username"), std::move(query));
    co_return UsernameCheck::fromJson(dec::asObject(reply));
}

} // namespace ilv
