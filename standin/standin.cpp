/*
 * Turns a routed request into a JSON reply and supplies the body readers, accounts and sessions
 * that route handlers build on. handle() logs the request, lets dispatch() find and run the
 * handler, and then applies the two one-shot test aids to the finished reply. The readers report
 * bad input by throwing HttpError through fail(), which dispatch() turns into a reply with that
 * status, so they belong in code that runs inside a handler. A session maps a token to a user id,
 * and the id is looked up again among the users on each request.
 */
#include "standin.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace standin {

// Does not return, which lets functions such as requireInt end in a call to it without a return
// value.
void fail(int status, const QString &message) { throw HttpError{status, message}; }

// --- JSON helpers ------------------------------------------------------------

json::string str(const QString &s)
{
    // The view below borrows these bytes, so they stay in a named variable until json::string has
    // copied them.
    const QByteArray u = s.toUtf8();
    return json::string(std::string_view(u.constData(), std::size_t(u.size())));
}

QString qstr(const json::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

Response ok(const json::value &v, int status)
{
    Response r;
    r.status = status;
    r.body = QByteArray::fromStdString(json::serialize(v));
    return r;
}

json::object bodyObject(const Request &req)
{
    // A body of blanks alone counts as missing, which gives a clearer message than the parser's
    // refusal would.
    if (req.body.trimmed().isEmpty())
        fail(400, QStringLiteral("A JSON body is required"));
    // With an error code, malformed input stays a 400; an exception from the throwing overload
    // would reach dispatch() as a 500.
    boost::system::error_code ec;
    json::value v = json::parse(std::string_view(req.body.constData(), std::size_t(req.body.size())), ec);
    if (ec)
        fail(400, QStringLiteral("The body is not valid JSON"));
    if (!v.is_object())
        fail(400, QStringLiteral("The body must be a JSON object"));
    return std::move(v.as_object());
}

static QString keyName(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

void checkLength(const QString &text, const QString &what)
{
    // QString counts UTF-16 units, so an emoji outside the basic plane counts as two. A text of
    // exactly kMaxText units passes.
    if (text.size() > kMaxText)
        fail(400, QStringLiteral("%1 is too long: at most %2 characters.").arg(what).arg(kMaxText));
}

std::optional<QString> optionalText(const json::object &o, std::string_view key)
{
    // Absent and null both give nullopt, while an empty text is returned as a present value;
    // requireText refuses both.
    const auto it = o.find(key);
    if (it == o.end() || it->value().is_null())
        return std::nullopt;
    if (!it->value().is_string())
        fail(400, QStringLiteral("\"%1\" must be a text").arg(keyName(key)));
    QString text = qstr(it->value().as_string());
    checkLength(text, QStringLiteral("\"%1\"").arg(keyName(key)));
    return text;
}

QDate strictDate(const QString &text)
{
    // The length is tested first because the indexing below relies on it. The loop then admits
    // ASCII digits alone, and the calendar check is left to fromString: "2025-02-30" passes the
    // loop and comes back invalid.
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return {};
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return {};
    return QDate::fromString(text, Qt::ISODate);
}

QString requireText(const json::object &o, std::string_view key)
{
    // The length limit applies before trimming, so blanks around a text count towards it.
    const std::optional<QString> v = optionalText(o, key);
    if (!v || v->trimmed().isEmpty())
        fail(400, QStringLiteral("\"%1\" is required").arg(keyName(key)));
    return v->trimmed();
}

bool optionalBool(const json::object &o, std::string_view key, bool fallback)
{
    const auto it = o.find(key);
    if (it == o.end() || it->value().is_null())
        return fallback;
    if (!it->value().is_bool())
        fail(400, QStringLiteral("\"%1\" must be true or false").arg(keyName(key)));
    return it->value().as_bool();
}

std::int64_t requireInt(const json::object &o, std::string_view key)
{
    const auto it = o.find(key);
    if (it == o.end() || it->value().is_null())
        fail(400, QStringLiteral("\"%1\" is required").arg(keyName(key)));
    const json::value &v = it->value();
    if (v.is_int64())
        return v.as_int64();
    if (v.is_uint64() && v.as_uint64() <= std::uint64_t(INT64_MAX))
        return std::int64_t(v.as_uint64());
    // A number written 3.0 or 1e3 is parsed as a double and accepted here, 3.5 is not. The bound
    // lies below 2^53 (about 9.007e15), up to which a double holds whole numbers exactly.
    if (v.is_double() && std::isfinite(v.as_double()) && std::trunc(v.as_double()) == v.as_double() &&
        std::fabs(v.as_double()) < 9.0e15)
        return std::int64_t(v.as_double());
    fail(400, QStringLiteral("\"%1\" must be a whole number").arg(keyName(key)));
}

const json::array &requireArray(const json::object &o, std::string_view key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->value().is_array())
        fail(400, QStringLiteral("\"%1\" must be a list").arg(keyName(key)));
    // The reference points into o, so the caller must keep that object in a variable while it
    // reads the list.
    return it->value().as_array();
}

// --- users and sessions --------------------------------------------------------

static QByteArray hashPassword(const QByteArray &salt, const QString &password)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Mixing in the salt gives two accounts with the same password different hashes.
    h.addData(salt);
    h.addData(password.toUtf8());
    return h.result();
}

static QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(QRandomGenerator::system()->bounded(256));
    return b;
}

bool User::checkPassword(const QString &password) const
{
    // An account for which setPassword has not run has an empty hash and refuses every password.
    return !passwordHash.isEmpty() && hashPassword(salt, password) == passwordHash;
}

void User::setPassword(const QString &password)
{
    // The new salt must be stored before hashing, since checkPassword repeats the hash with this
    // member.
    salt = randomBytes(16);
    passwordHash = hashPassword(salt, password);
}

// Keys depend on the account: username, trainerType and storeSlug are left out when empty, whereas
// storeName goes out for every trainer, even when empty. The salt and the hash stay out of the
// reply.
json::object User::toJson() const
{
    json::object o;
    o["id"] = str(id);
    o["name"] = str(name);
    o["email"] = str(email);
    if (!username.isEmpty())
        o["username"] = str(username);
    o["role"] = str(role);
    if (!trainerType.isEmpty())
        o["trainerType"] = str(trainerType);
    if (managesInstitute())
        o["institutionName"] = str(institutionName);
    if (role == QLatin1String("trainer"))
        o["storeName"] = str(storeName);
    if (!storeSlug.isEmpty())
        o["storeSlug"] = str(storeSlug);
    return o;
}

User &State::addUser(User u)
{
    if (u.id.isEmpty())
        u.id = newId(QStringLiteral("u"));
    // Appending to a deque leaves references to its existing elements valid; a vector could move
    // the users while a handler holds one.
    users_.push_back(std::move(u));
    return users_.back();
}

User *State::userById(const QString &id)
{
    for (User &u : users_)
        if (u.id == id)
            return &u;
    return nullptr;
}

User *State::userByLogin(const QString &identifier)
{
    // The emptiness test keeps a blank identifier from matching an account that has no username.
    for (User &u : users_)
        if (u.email.compare(identifier, Qt::CaseInsensitive) == 0 ||
            (!u.username.isEmpty() && u.username.compare(identifier, Qt::CaseInsensitive) == 0))
            return &u;
    return nullptr;
}

bool State::usernameTaken(const QString &username) const
{
    for (const User &u : users_)
        if (u.username.compare(username, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool State::emailTaken(const QString &email) const
{
    for (const User &u : users_)
        if (u.email.compare(email, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Each prefix has its own counter, raised before use: "u" gives "u1", then "u2", and another
// prefix starts at 1 again.
QString State::newId(const QString &prefix) { return prefix + QString::number(++counters_[prefix]); }

QByteArray State::startSession(const QString &userId)
{
    const QByteArray token = randomBytes(24).toHex();
    sessions_.insert(token, userId);
    return token;
}

void State::endSession(const QByteArray &token) { sessions_.remove(token); }

User *State::sessionUser(const QByteArray &token)
{
    // Null stands both for an unknown token and for a session whose user id matches no account.
    const auto it = sessions_.constFind(token);
    return it == sessions_.constEnd() ? nullptr : userById(*it);
}

// --- the service ---------------------------------------------------------------

namespace {
Limits limitsFor(const Options &o)
{
    Limits l;
    // Raises the compression threshold to a size that no reply reaches.
    if (o.identity)
        l.compressFrom = std::numeric_limits<qsizetype>::max();
    return l;
}
} // namespace

// Members are initialised in the order the class declares them, so options_ is filled before
// state_ and server_ read it. The server's callback holds this, so the object must stay at its
// address.
Standin::Standin(Options options)
    : options_(std::move(options)), state_(options_.large),
      server_([this](Request &req) { return handle(req); }, limitsFor(options_))
{
    if (!options_.recordFile.isEmpty()) {
        recordFile_ = std::make_unique<QFile>(options_.recordFile);
        // When the file cannot be opened, the service runs on without a log, as record() does
        // nothing without a file.
        if (!recordFile_->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            recordFile_.reset();
    }
    grantPending_ = !options_.grantSession.isEmpty();
    dropPending_ = !options_.dropAnswer.isEmpty();
}

bool Standin::listen() { return server_.listen(options_.port); }

User *Standin::currentUser(const Request &req)
{
    const QByteArray token = req.cookie(kSessionCookie);
    return token.isEmpty() ? nullptr : state_.sessionUser(token);
}

User &Standin::requireUser(const Request &req)
{
    User *u = currentUser(req);
    if (!u)
        fail(401, QStringLiteral("Not signed in"));
    return *u;
}

User &Standin::requireInstitute(const Request &req)
{
    User &u = requireUser(req);
    if (!u.managesInstitute())
        fail(403, QStringLiteral("Only an institute account can do this"));
    return u;
}

QByteArray Standin::sessionCookie(const QByteArray &token)
{
    // Host-only and not Secure: the client talks plain http to 127.0.0.1.
    return QByteArray(kSessionCookie) + '=' + token + "; Path=/; HttpOnly; SameSite=Lax";
}

QByteArray Standin::clearedSessionCookie()
{
    // Path has to equal the one in sessionCookie(), or the browser would treat this as a different
    // cookie and keep the session's.
    return QByteArray(kSessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax";
}

void Standin::record(const Request &req)
{
    if (!recordFile_)
        return;
    // " cookie" marks a request that carried the session cookie.
    const bool cookie = req.cookies.contains(kSessionCookie);
    recordFile_->write(req.method + ' ' + req.rawPath + (cookie ? " cookie\n" : "\n"));
    // Flushing after each line lets a test read the log while the service is still running.
    recordFile_->flush();
}

Response Standin::handle(Request &req)
{
    record(req);
    Response r = dispatch(req);
    // Looks at the sessions as the handler left them. The flag is cleared only once the account is
    // found, so an unknown login leaves the grant pending.
    if (grantPending_ && !currentUser(req)) {
        if (User *u = state_.userByLogin(options_.grantSession)) {
            grantPending_ = false;
            r.header("Set-Cookie", sessionCookie(state_.startSession(u->id)));
        }
    }
    // The group anchors the whole pattern, so both sides of "GET /api/a|GET /api/b" must match in
    // full. The handler has already run here, and its changes stay although the answer is dropped.
    if (dropPending_ && QRegularExpression(QStringLiteral("^(?:%1)$").arg(options_.dropAnswer))
                            .match(QString::fromUtf8(req.method + ' ' + req.rawPath))
                            .hasMatch()) {
        dropPending_ = false;
        r.dropped = true;
    }
    return r;
}

Response Standin::dispatch(Request &req)
{
    QStringList segments;
    const QByteArray prefix(kPrefix);
    // The slash matters: "/apix" is refused, while "/api" itself passes with an empty rest.
    const bool underPrefix = req.rawPath == prefix || req.rawPath.startsWith(prefix + '/');
    if (!underPrefix || !Router::splitPath(req.rawPath.mid(prefix.size()), &segments))
        return HttpServer::message(404, QStringLiteral("Not found: %1").arg(QString::fromUtf8(req.rawPath)));
    Handler *handler = nullptr;
    switch (router_.find(req, segments, &handler)) {
    case Router::Match::NoPath:
        return HttpServer::message(404, QStringLiteral("Not found: %1").arg(QString::fromUtf8(req.rawPath)));
    case Router::Match::NoMethod:
        return HttpServer::message(405, QStringLiteral("%1 is not allowed on %2")
                                            .arg(QString::fromLatin1(req.method), QString::fromUtf8(req.rawPath)));
    case Router::Match::Found: break;
    }
    try {
        return (*handler)(req);
    } catch (const HttpError &e) {
        // HttpError does not derive from std::exception and needs this clause of its own; other
        // standard exceptions become a 500 below.
        return HttpServer::message(e.status, e.message);
    } catch (const std::exception &e) {
        return HttpServer::message(500, QString::fromUtf8(e.what()));
    }
}

} // namespace standin
