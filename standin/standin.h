#pragma once
// The stand-in service: an in-memory REST service on loopback for development
// and end-to-end runs. Each domain adds its routes from its own file through
// one registration function (see main.cpp) and keeps its data in a slot of
// the shared State.
//
//   void registerRollRoutes(Standin &s)
//   {
//       s.get("/students/:id", [&s](Request &req) {
//           const User &me = s.requireUser(req);          // 401 when not signed in
//           auto &roll = s.state().slot<RollData>();       // this domain's data
//           ...
//           return ok(json::object{{"name", "..."}});
//       });
//   }

#include "http_server.h"
#include "router.h"

#include <boost/json.hpp>

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace standin {

namespace json = boost::json;

// Thrown by a handler: answered as {"message": message} with that status.
struct HttpError {
    int status;
    QString message;
};
[[noreturn]] void fail(int status, const QString &message);

// --- JSON helpers ------------------------------------------------------------

json::string str(const QString &s);
QString qstr(const json::string &s);
// A JSON reply (201 for a creation, ...).
Response ok(const json::value &v, int status = 200);

// The body as a JSON object; 400 when it is missing, not JSON or not an object.
json::object bodyObject(const Request &req);
// A text field that must be present and a non-empty text once trimmed (400 otherwise). Trimmed.
QString requireText(const json::object &o, std::string_view key);
// The longest text a request may carry in one field, in characters.
inline constexpr qsizetype kMaxText = 2000;
// 400 with a clear message when a text is longer than kMaxText.
void checkLength(const QString &text, const QString &what);
// A text field that may be absent or null; another kind than text, or one
// longer than kMaxText, is a 400. Not trimmed.
std::optional<QString> optionalText(const json::object &o, std::string_view key);
// A flag that may be absent (the default); another kind than a boolean is a 400.
bool optionalBool(const json::object &o, std::string_view key, bool fallback);
// An integer (a number without fraction); 400 when absent or another kind.
std::int64_t requireInt(const json::object &o, std::string_view key);
// A calendar date written exactly "YYYY-MM-DD"; an invalid QDate for
// anything else ("2025/02/03", "2025-2-3", "2025-02-30", a date-time).
QDate strictDate(const QString &text);
// A list that must be present (400 otherwise).
const json::array &requireArray(const json::object &o, std::string_view key);

// --- users and sessions --------------------------------------------------------

struct User {
    QString id;
    QString name;
    QString email;
    QString username;
    QString role;        // "trainer", "student"
    QString trainerType; // "individual", "institution", "coaching"; empty for others
    QString institutionName;
    QString storeName;
    QString storeSlug;
    QString ilvaranId;
    QByteArray salt;
    QByteArray passwordHash;

    bool managesInstitute() const
    {
        return trainerType == QLatin1String("institution") || trainerType == QLatin1String("coaching");
    }
    bool checkPassword(const QString &password) const;
    void setPassword(const QString &password);
    // The user as "/auth/me" and "/auth/login" answer it.
    json::object toJson() const;
};

class State {
public:
    explicit State(bool large) : large_(large) {}

    // Many records (thousands of students) rather than a handful.
    bool large() const { return large_; }

    // Users; references stay valid for the whole run.
    User &addUser(User u);
    User *userById(const QString &id);
    // By e-mail or username, without regard to case.
    User *userByLogin(const QString &identifier);
    bool usernameTaken(const QString &username) const;
    bool emailTaken(const QString &email) const;
    const std::deque<User> &users() const { return users_; }

    // A fresh identifier: prefix followed by a running number.
    QString newId(const QString &prefix);

    // Sessions: an opaque token for a user.
    QByteArray startSession(const QString &userId);
    void endSession(const QByteArray &token);
    User *sessionUser(const QByteArray &token);

    // One data object per domain type, created at first use.
    template <typename T> T &slot()
    {
        auto &p = slots_[std::type_index(typeid(T))];
        if (!p)
            p = std::make_shared<T>();
        return *static_cast<T *>(p.get());
    }

private:
    bool large_;
    std::deque<User> users_;
    QHash<QByteArray, QString> sessions_;
    QHash<QString, int> counters_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
};

// --- the service ---------------------------------------------------------------

struct Options {
    quint16 port = 8765;
    bool large = false;
    QString recordFile; // each request's method and path are appended here
    // Test aid: the first request without a valid session is answered with a
    // session cookie for this account (its reply is otherwise unchanged).
    QString grantSession;
    // Test aid: the first request whose "METHOD /api/path" matches this
    // pattern is carried out, and its connection closed without the answer.
    QString dropAnswer;
    bool identity = false; // never compress a reply
};

class Standin {
public:
    // Every route lives below this prefix.
    static constexpr const char *kPrefix = "/api";
    static constexpr const char *kSessionCookie = "ilv_session";

    explicit Standin(Options options);

    using Handler = Router::Handler;
    void route(const QByteArray &method, const QString &pattern, Handler h)
    {
        router_.add(method, pattern, std::move(h));
    }
    void get(const QString &pattern, Handler h) { route("GET", pattern, std::move(h)); }
    void post(const QString &pattern, Handler h) { route("POST", pattern, std::move(h)); }
    void put(const QString &pattern, Handler h) { route("PUT", pattern, std::move(h)); }
    void patch(const QString &pattern, Handler h) { route("PATCH", pattern, std::move(h)); }
    void del(const QString &pattern, Handler h) { route("DELETE", pattern, std::move(h)); }

    State &state() { return state_; }
    const Options &options() const { return options_; }
    bool large() const { return state_.large(); }

    // The signed-in user of the request; 401 {"message":"Not signed in"} when none.
    User &requireUser(const Request &req);
    // As requireUser, and the user must run an institute (403 otherwise).
    User &requireInstitute(const Request &req);
    User *currentUser(const Request &req);

    // Set-Cookie values that start and end a session.
    static QByteArray sessionCookie(const QByteArray &token);
    static QByteArray clearedSessionCookie();

    bool listen();
    quint16 port() const { return server_.port(); }
    QString errorString() const { return server_.errorString(); }

    // Dispatches one request (public for tests of the routing).
    Response handle(Request &req);

private:
    void record(const Request &req);
    Response dispatch(Request &req);

    Options options_;
    State state_;
    Router router_;
    std::unique_ptr<QFile> recordFile_;
    bool grantPending_ = false;
    bool dropPending_ = false;
    HttpServer server_;
};

} // namespace standin
