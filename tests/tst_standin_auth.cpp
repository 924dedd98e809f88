// The stand-in service over real HTTP: the sign-in round trip, sign-up,
// the username check, the demo list, and malformed requests.

#include "core/json.h"
#include "support/standin_process.h"

#include <boost/json.hpp>

#include <QTcpSocket>
#include <QtTest>

using ilv::test::StandinProcess;

namespace json = boost::json;

namespace {

// Starts the server program once and talks to it over plain sockets, so that malformed and
// pipelined requests can be sent byte for byte. Client::request builds a well-formed request,
// Client::raw sends bytes on a new connection, and readOne cuts the incoming stream into HttpReply
// values that the tests inspect. Sessions travel only in the cookie a test passes on, because the
// client remembers nothing between calls. The server process is shared by all tests, so an account
// registered in one remains for those after it, and at the end the process must still be running.
struct HttpReply {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // lower-case names
    QByteArray body;
    bool closed = false; // the server closed the connection after it

    // Names are stored in lower case by readOne, so the argument must be lower case too. The first
    // match wins, and an absent header gives an empty value, which the tests use to check that no
    // cookie was set.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[k, v] : headers)
            if (k == name)
                return v;
        return {};
    }
    // Throws when the body is not JSON or its outermost value is not an object, so a test that
    // reads a reply this way also checks its shape. The object is returned by value because v ends
    // with the function.
    json::object object() const
    {
        json::value v = json::parse(std::string_view(body.constData(), std::size_t(body.size())));
        return v.as_object();
    }
    QString message() const
    {
        // Kept in a local because object() builds a new copy on each call; iterators taken from
        // two separate calls could not be compared.
        const json::object o = object();
        const auto it = o.find("message");
        return it != o.end() && it->value().is_string() ? QString::fromStdString(std::string(it->value().as_string()))
                                                        : QString();
    }
    // The session cookie's "name=value" from Set-Cookie.
    QByteArray sessionCookie() const { return header("set-cookie").split(';').value(0); }
};

// A missing key or a value of another type reads as an empty string, so a comparison fails with
// both texts shown instead of ending in an exception.
QString text(const json::object &o, std::string_view key)
{
    const auto it = o.find(key);
    return it != o.end() && it->value().is_string() ? QString::fromStdString(std::string(it->value().as_string()))
                                                    : QString();
}

// Generous: the stand-in may be slow to answer its first requests on a loaded machine.
constexpr int kWaitMs = 60000;

// Holds nothing but the port. Each call opens its own connection, so no test depends on a
// connection left behind by an earlier one.
class Client {
public:
    explicit Client(quint16 port) : port_(port) {}

    // Sends raw bytes and reads replies (count of them) from one connection.
    QList<HttpReply> raw(const QByteArray &bytes, int count = 1)
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port_);
        // A failed connection gives an empty list, which request() turns into a reply with status
        // 0. The status comparison in the test then reports it.
        if (!s.waitForConnected(kWaitMs))
            return {};
        // Some bytes may still be queued after this call; the blocking waits in readOne push them
        // out, so no event loop is needed.
        s.write(bytes);
        QList<HttpReply> out;
        // Lives across the loop because one read can bring the end of one reply and the start of
        // the next. Cleared between replies, it would lose pipelined answers.
        QByteArray buf;
        // Stops early when a reply does not arrive in full, so the result may be shorter than
        // count. The pipelining test asks for two replies and relies on getting one.
        while (out.size() < count) {
            HttpReply r;
            if (!readOne(s, buf, r))
                break;
            out << r;
        }
        // Needed only when the last reply did not announce the close. Bytes left in buf mean the
        // server sent more, so the check is skipped and closed stays false.
        if (!out.isEmpty() && !out.back().closed && buf.isEmpty()) {
            // Closed when the server hung up right after the reply.
            s.waitForReadyRead(300);
            // The wait ends early if the server hangs up. On a connection that is kept open it
            // runs its full 300 ms and the state is still connected.
            out.back().closed = s.state() != QAbstractSocket::ConnectedState;
        }
        return out;
    }

    HttpReply request(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
                      const QByteArray &cookie = {})
    {
        // Takes the path without the /api prefix, which is added here; requests given to raw()
        // must contain it themselves. Connection: close asks for a single reply on this
        // connection.
        QByteArray req = method + ' ' + "/api" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (!cookie.isEmpty())
            req += "Cookie: " + cookie + "\r\n";
        // Null and empty differ here. The default argument is null and sends no length header,
        // while QByteArray("") is empty but not null and sends Content-Length: 0, as the "no body"
        // sign-up row does.
        if (!body.isNull())
            req += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        req += "\r\n" + body;
        const QList<HttpReply> r = raw(req);
        // With no reply the status is 0, which matches no expected status.
        return r.isEmpty() ? HttpReply{} : r[0];
    }

private:
    // Takes one reply from the front of buf, reading more from the socket as needed, and leaves
    // the bytes that follow it. Returns false on a timeout or a closed connection; r may then be
    // half filled, and raw() drops it. The body's end comes from Content-Length alone, so a reply
    // without that header counts as having no body.
    static bool readOne(QTcpSocket &s, QByteArray &buf, HttpReply &r)
    {
        qsizetype end;
        // Looks in buf before reading, since the next reply may already be there; waiting first
        // could block for bytes that have arrived. The whole buffer is searched each time because
        // the blank line can be split between two reads.
        while ((end = buf.indexOf("\r\n\r\n")) < 0) {
            if (!s.waitForReadyRead(kWaitMs))
                return false;
            buf += s.readAll();
        }
        const QList<QByteArray> lines = buf.left(end).split('\n');
        // From "HTTP/1.1 401 Unauthorized" this takes the second word, 401. A line without a
        // second word gives 0.
        r.status = lines[0].split(' ').value(1).toInt();
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray l = lines[i].trimmed();
            // Splits at the first colon only, so a value that contains colons stays whole.
            const qsizetype c = l.indexOf(':');
            r.headers.push_back({l.left(c).toLower(), l.mid(c + 1).trimmed()});
            if (l.left(c).toLower() == "content-length")
                length = l.mid(c + 1).trimmed().toLongLong();
        }
        // The 4 is the length of the blank-line marker: with end at 100, 104 bytes go and the body
        // begins at index 0.
        buf.remove(0, end + 4);
        while (buf.size() < length) {
            if (!s.waitForReadyRead(kWaitMs))
                return false;
            buf += s.readAll();
        }
        r.body = buf.left(length);
        buf.remove(0, length);
        // Known from the header alone at this point. For the last reply raw() also looks at the
        // socket.
        r.closed = r.header("connection") == "close";
        return true;
    }

    quint16 port_;
};

} // namespace

class TestStandinAuth : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInRoundTrip_data();
    void signInRoundTrip();
    void wrongCredentials();
    void signUpThenSignIn();
    void signUpRefused_data();
    void signUpRefused();
    void checkUsername_data();
    void checkUsername();
    void demoAccountsSignIn();
    void needsSession_data();
    void needsSession();
    void malformed_data();
    void malformed();
    void keepAliveAndPipelining();

private:
    // ILV_BIN_DIR has to expand to a string literal, because it is joined to the program name at
    // compile time.
    StandinProcess standin_{QStringLiteral(ILV_BIN_DIR "/ilvaran_standin")};
    // Zero until initTestCase has started the server, so clients are made inside the tests and not
    // as members.
    quint16 port_ = 0;
};

void TestStandinAuth::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs against port 0.
    // The port is read only after the start has succeeded.
    QVERIFY2(standin_.start(), qPrintable(standin_.error()));
    port_ = standin_.port();
}

void TestStandinAuth::cleanupTestCase()
{
    QVERIFY(standin_.running()); // nothing brought it down
}

void TestStandinAuth::signInRoundTrip_data()
{
    // All three identifiers must lead to the same account, which is why the test compares every
    // row with the same school and address.
    QTest::addColumn<QByteArray>("identifier");
    QTest::newRow("e-mail") << QByteArray("office@oakvantry.example");
    QTest::newRow("username") << QByteArray("oakvantry");
    QTest::newRow("e-mail, other case") << QByteArray("Office@Oakvantry.example");
}

void TestStandinAuth::signInRoundTrip()
{
    QFETCH(QByteArray, identifier);
    Client c(port_);
    const HttpReply before = c.request("GET", "/auth/me");
    QCOMPARE(before.status, 401);
    QCOMPARE(before.message(), QStringLiteral("Not signed in"));

    // The identifier is joined into the JSON without escaping, so a row must not contain quotes or
    // backslashes.
    const HttpReply login =
        c.request("POST", "/auth/login", R"({"identifier":")" + identifier + R"(","password":"demo1234"})");
    QCOMPARE(login.status, 200);
    const QByteArray setCookie = login.header("set-cookie");
    QVERIFY(setCookie.startsWith("ilv_session="));
    QVERIFY(setCookie.contains("HttpOnly"));
    // The connection is plain HTTP, and browsers return a Secure cookie only over HTTPS. Without a
    // Domain attribute the cookie stays with the host that set it.
    QVERIFY(!setCookie.contains("Secure"));
    QVERIFY(!setCookie.toLower().contains("domain="));
    const json::object user = login.object().at("user").as_object();
    QCOMPARE(text(user, "institutionName"), QStringLiteral("Oakvantry Public School"));
    QCOMPARE(text(user, "trainerType"), QStringLiteral("institution"));
    const QByteArray cookie = login.sessionCookie();

    const HttpReply me = c.request("GET", "/auth/me", {}, cookie);
    QCOMPARE(me.status, 200);
    // The reply gives the stored spelling, in lower case, even for the row that signed in with
    // capitals.
    QCOMPARE(text(me.object().at("user").as_object(), "email"), QStringLiteral("office@oakvantry.example"));

    const HttpReply profile = c.request("GET", "/profile", {}, cookie);
    QCOMPARE(profile.status, 200);
    const json::object p = profile.object();
    QCOMPARE(text(p, "institutionName"), QStringLiteral("Oakvantry Public School"));
    // Only the presence of each key is checked, so a null value passes. The key is also the
    // failure text and names the one that is missing.
    for (const char *key : {"storeSlug", "ilvaranId", "about", "board", "founded", "address", "city", "state",
                            "pincode", "phone", "website", "showContact", "institute"})
        QVERIFY2(p.contains(key), key);
    QVERIFY(p.at("institute").as_object().contains("academicYear"));

    const HttpReply logout = c.request("POST", "/auth/logout", {}, cookie);
    QCOMPARE(logout.status, 200);
    // An empty value together with Max-Age=0 tells a browser to drop the cookie at once.
    QVERIFY(logout.header("set-cookie").startsWith("ilv_session=;"));
    QVERIFY(logout.header("set-cookie").contains("Max-Age=0"));

    // The old cookie is sent again on purpose: logout must end the session on the server, not just
    // ask the client to forget it.
    const HttpReply after = c.request("GET", "/auth/me", {}, cookie);
    QCOMPARE(after.status, 401);
    QCOMPARE(after.message(), QStringLiteral("Not signed in"));
}

void TestStandinAuth::wrongCredentials()
{
    Client c(port_);
    // First a known username with a wrong password, then an unknown address with a password that
    // is valid for the demo accounts. Both must give 401 and no session.
    for (const QByteArray &body : {QByteArray(R"({"identifier":"oakvantry","password":"wrong"})"),
                                   QByteArray(R"({"identifier":"nobody@example.com","password":"demo1234"})")}) {
        const HttpReply r = c.request("POST", "/auth/login", body);
        QCOMPARE(r.status, 401);
        QVERIFY(!r.message().isEmpty());
        QVERIFY(r.header("set-cookie").isEmpty());
    }
}

// The account stays in the server for the rest of the run. The steps depend on their order: the
// taken-name and duplicate checks need the first registration to have succeeded.
void TestStandinAuth::signUpThenSignIn()
{
    Client c(port_);
    const HttpReply reg = c.request(
        "POST", "/auth/register",
        R"({"name":"Kavya Rao","email":"kavya@sunrise.example","password":"secret99","role":"trainer","username":"kavya.rao","trainerType":"coaching","institutionName":"Sunrise Coaching Centre","storeName":"Sunrise Store"})");
    QCOMPARE(reg.status, 201);
    // Signing up also signs in: the cookie from this reply works on /auth/me before any login.
    QVERIFY(reg.header("set-cookie").startsWith("ilv_session="));
    const HttpReply me = c.request("GET", "/auth/me", {}, reg.sessionCookie());
    QCOMPARE(me.status, 200);
    const json::object user = me.object().at("user").as_object();
    QCOMPARE(text(user, "institutionName"), QStringLiteral("Sunrise Coaching Centre"));
    QCOMPARE(text(user, "trainerType"), QStringLiteral("coaching"));

    const HttpReply login = c.request("POST", "/auth/login", R"({"identifier":"kavya.rao","password":"secret99"})");
    QCOMPARE(login.status, 200);
    QCOMPARE(text(login.object().at("user").as_object(), "name"), QStringLiteral("Kavya Rao"));

    // The username is now taken, with free suggestions.
    const HttpReply check = c.request("GET", "/auth/check-username?username=kavya.rao&name=Kavya%20Rao");
    QCOMPARE(check.status, 200);
    const json::object o = check.object();
    QCOMPARE(o.at("available").as_bool(), false);
    // A reference into o, so o has to outlive the loop.
    const json::array &suggestions = o.at("suggestions").as_array();
    QVERIFY(!suggestions.empty());
    for (const json::value &s : suggestions) {
        const QByteArray name = QByteArray::fromStdString(std::string(s.as_string()));
        // Each suggestion is sent back to the server, since one that is itself taken would be no
        // use. It is percent-encoded because it goes into the query.
        const HttpReply free = c.request("GET", "/auth/check-username?username=" + name.toPercentEncoding());
        QVERIFY2(free.object().at("available").as_bool(), name.constData());
    }

    // Differs from the first address only in case, and still counts as the same one.
    const HttpReply again =
        c.request("POST", "/auth/register",
                  R"({"name":"Other","email":"KAVYA@sunrise.example","password":"secret99","role":"student"})");
    QCOMPARE(again.status, 409);
    QVERIFY(!again.message().isEmpty());
    const HttpReply sameName = c.request(
        "POST", "/auth/register",
        R"({"name":"Other","email":"other@sunrise.example","password":"secret99","role":"student","username":"Kavya.Rao"})");
    QCOMPARE(sameName.status, 409);
    QCOMPARE(sameName.message(), QStringLiteral("That username is already taken."));
}

void TestStandinAuth::signUpRefused_data()
{
    // Apart from the first three rows, which hold no JSON object at all, each body has one thing
    // wrong and is otherwise acceptable. A refusal therefore points to that one rule.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("no body") << QByteArray("") << 400;
    QTest::newRow("not JSON") << QByteArray("{name:") << 400;
    QTest::newRow("a list") << QByteArray("[]") << 400;
    QTest::newRow("no name") << QByteArray(R"({"email":"a@b.example","password":"secret99","role":"student"})") << 400;
    QTest::newRow("name a number") << QByteArray(
                                          R"({"name":5,"email":"a@b.example","password":"secret99","role":"student"})")
                                   << 400;
    QTest::newRow("bad e-mail") << QByteArray(R"({"name":"A","email":"nope","password":"secret99","role":"student"})")
                                << 400;
    QTest::newRow("short password") << QByteArray(
                                           R"({"name":"A","email":"a@b.example","password":"12345","role":"student"})")
                                    << 400;
    QTest::newRow("bad role") << QByteArray(
                                     R"({"name":"A","email":"a@b.example","password":"secret99","role":"admin"})")
                              << 400;
    // Two dependent rules: a trainer must give a trainerType, and the type "institution" in turn
    // requires an institutionName.
    QTest::newRow("trainer without type")
        << QByteArray(R"({"name":"A","email":"a@b.example","password":"secret99","role":"trainer"})") << 400;
    QTest::newRow("institution without name")
        << QByteArray(
               R"({"name":"A","email":"a@b.example","password":"secret99","role":"trainer","trainerType":"institution"})")
        << 400;
    // The username is optional, as the other student rows leave it out, but one that is given must
    // be well formed.
    QTest::newRow("bad username")
        << QByteArray(R"({"name":"A","email":"a@b.example","password":"secret99","role":"student","username":"a b"})")
        << 400;
}

void TestStandinAuth::signUpRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const HttpReply r = Client(port_).request("POST", "/auth/register", body);
    QCOMPARE(r.status, status);
    QVERIFY(!r.message().isEmpty());
    // A refused sign-up must not leave the caller signed in.
    QVERIFY(r.header("set-cookie").isEmpty());
}

void TestStandinAuth::checkUsername_data()
{
    QTest::addColumn<QByteArray>("query");
    // One word for the expected outcome, from which the test derives both the invalid and the
    // available flag.
    QTest::addColumn<QString>("state");
    QTest::newRow("two letters") << QByteArray("username=ab") << "invalid";
    QTest::newRow("space") << QByteArray("username=a%20b%20c") << "invalid";
    QTest::newRow("hyphen") << QByteArray("username=a-bc") << "invalid";
    // The path then ends in a bare question mark, with no username at all.
    QTest::newRow("missing") << QByteArray("") << "invalid";
    QTest::newRow("taken") << QByteArray("username=meera.iyer&name=Meera%20Iyer") << "taken";
    QTest::newRow("taken, other case") << QByteArray("username=OAKVANTRY") << "taken";
    // The encoded spaces around the name are removed before the lookup; otherwise it would be
    // invalid, like the row with inner spaces.
    QTest::newRow("trimmed") << QByteArray("username=%20oakvantry%20") << "taken";
    QTest::newRow("free") << QByteArray("username=fresh_name.1") << "available";
}

void TestStandinAuth::checkUsername()
{
    QFETCH(QByteArray, query);
    QFETCH(QString, state);
    const HttpReply r = Client(port_).request("GET", "/auth/check-username?" + query);
    // A bad or taken name is an answer and not an error, so the status is 200 in all rows.
    QCOMPARE(r.status, 200);
    const json::object o = r.object();
    // The key may be absent, and at() would throw then, so contains() comes first. Comparing with
    // a JSON true also makes a value of another type count as not invalid.
    const bool invalid = o.contains("invalid") && o.at("invalid") == json::value(true);
    QCOMPARE(invalid, state == QLatin1String("invalid"));
    QCOMPARE(o.at("available").as_bool(), state == QLatin1String("available"));
    if (state != QLatin1String("available"))
        QVERIFY(!text(o, "message").isEmpty());
    if (state == QLatin1String("taken"))
        QVERIFY(!o.at("suggestions").as_array().empty());
}

void TestStandinAuth::demoAccountsSignIn()
{
    Client c(port_);
    const HttpReply r = c.request("GET", "/auth/demo-accounts");
    QCOMPARE(r.status, 200);
    const json::object o = r.object();
    const QString password = text(o, "password");
    QCOMPARE(password, QStringLiteral("demo1234"));
    QVERIFY(text(o.at("institutions").as_array().at(0).as_object(), "label").contains(QLatin1String("Oakvantry")));
    QStringList roles;
    for (const char *list : {"institutions", "trainers", "students"}) {
        const json::array &accounts = o.at(list).as_array();
        QVERIFY2(!accounts.empty(), list);
        for (const json::value &a : accounts) {
            // Built as a JSON object so that the identifier is escaped as needed.
            json::object body{{"identifier", a.at("identifier")}, {"password", password.toStdString()}};
            const HttpReply login = c.request("POST", "/auth/login", QByteArray::fromStdString(json::serialize(body)));
            QCOMPARE(login.status, 200);
            roles << text(login.object().at("user").as_object(), "role");
        }
    }
    // The lists are visited in the order institutions, trainers, students, and each was found
    // non-empty. Three roles in total therefore mean exactly one account per list, with an
    // institution signing in as a trainer.
    QCOMPARE(roles, (QStringList{"trainer", "trainer", "student"}));
}

void TestStandinAuth::needsSession_data()
{
    // The null row sends no Cookie header, and "empty" sends one with a name but no value.
    // Together with an id that no login returned, they must all get the same answer.
    QTest::addColumn<QByteArray>("cookie");
    QTest::newRow("none") << QByteArray();
    QTest::newRow("unknown") << QByteArray("ilv_session=0123456789abcdef");
    QTest::newRow("empty") << QByteArray("ilv_session=");
}

void TestStandinAuth::needsSession()
{
    QFETCH(QByteArray, cookie);
    for (const QByteArray &path : {QByteArray("/auth/me"), QByteArray("/profile")}) {
        const HttpReply r = Client(port_).request("GET", path, {}, cookie);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.message(), QStringLiteral("Not signed in"));
    }
}

void TestStandinAuth::malformed_data()
{
    // These bytes go through raw() unchanged, so each row carries its own /api prefix and line
    // ends. Down to "chunked" the head or the framing is at fault and the connection must close;
    // from "unknown route" on, the end of the request is clear and the connection stays open.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("closes");
    QTest::newRow("garbage") << QByteArray("GARBAGE\r\n\r\n") << 400 << true;
    QTest::newRow("no path") << QByteArray("GET api HTTP/1.1\r\n\r\n") << 400 << true;
    QTest::newRow("bad version") << QByteArray("GET /api/auth/me HTTP/9.9\r\n\r\n") << 505 << true;
    QTest::newRow("bad header") << QByteArray("GET /api/auth/me HTTP/1.1\r\nno colon here\r\n\r\n") << 400 << true;
    QTest::newRow("huge head") << "GET /api/auth/me HTTP/1.1\r\nX-Pad: " + QByteArray(20000, 'x') + "\r\n\r\n"
                               << 431 << true;
    // The whole value must be a number; reading the leading 1 and ignoring the x would misjudge
    // where the body ends.
    QTest::newRow("bad length") << QByteArray("POST /api/auth/login HTTP/1.1\r\nContent-Length: 1x\r\n\r\n") << 400
                                << true;
    QTest::newRow("negative length") << QByteArray("POST /api/auth/login HTTP/1.1\r\nContent-Length: -5\r\n\r\n") << 400
                                     << true;
    // The number is above 4294967295, so it does not fit in 32 bits. No body follows, so the
    // refusal has to come from the header alone, without waiting for the bytes.
    QTest::newRow("huge length") << QByteArray("POST /api/auth/login HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n")
                                 << 413 << true;
    // The body fits the first length but not the second, so the end of the request is ambiguous
    // and neither may be picked.
    QTest::newRow("two lengths")
        << QByteArray("POST /api/auth/login HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}") << 400
        << true;
    QTest::newRow("chunked") << QByteArray(
                                    "POST /api/auth/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                             << 501 << true;
    QTest::newRow("unknown route") << QByteArray("GET /api/nowhere HTTP/1.1\r\n\r\n") << 404 << false;
    // The same path answers under /api, so this shows that the prefix is required.
    QTest::newRow("outside the prefix") << QByteArray("GET /auth/me HTTP/1.1\r\n\r\n") << 404 << false;
    // %FF decodes to a byte that cannot occur in UTF-8. It counts as an unknown path, not as a
    // malformed request.
    QTest::newRow("not UTF-8") << QByteArray("GET /api/auth/%FF HTTP/1.1\r\n\r\n") << 404 << false;
    QTest::newRow("other method") << QByteArray("DELETE /api/auth/me HTTP/1.1\r\n\r\n") << 405 << false;
    // The length counts the quotes, so "hi" is 4 bytes. The body is valid JSON but not an object.
    QTest::newRow("login body a text") << QByteArray("POST /api/auth/login HTTP/1.1\r\nContent-Length: 4\r\n\r\n\"hi\"")
                                       << 400 << false;
    // The JSON is exactly 26 bytes. A larger length would leave the server waiting, and a smaller
    // one would turn the rest into the start of another request.
    QTest::newRow("login without password")
        << QByteArray("POST /api/auth/login HTTP/1.1\r\nContent-Length: 26\r\n\r\n{\"identifier\":\"oakvantry\"}")
        << 400 << false;
    // The size is given because a plain C string would end at the first null byte: 52 bytes of
    // head and 3 of body make 55.
    QTest::newRow("login body null bytes")
        << QByteArray("POST /api/auth/login HTTP/1.1\r\nContent-Length: 3\r\n\r\n\0\0\0", 55) << 400 << false;
}

void TestStandinAuth::malformed()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(bool, closes);
    const QList<HttpReply> r = Client(port_).raw(request);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].status, status);
    // Even input that is not HTTP gets a JSON object with a message, since message() throws on any
    // other body.
    QVERIFY(!r[0].message().isEmpty());
    QCOMPARE(r[0].closed, closes);
    // Still serving.
    QCOMPARE(Client(port_).request("GET", "/auth/demo-accounts").status, 200);
}

void TestStandinAuth::keepAliveAndPipelining()
{
    Client c(port_);
    // Without a Connection header HTTP/1.1 keeps the connection open, so more requests can follow
    // this one.
    const QByteArray me = "GET /api/auth/me HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray demo = "GET /api/auth/demo-accounts HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    // All three requests leave in one write, before any answer is read. The replies must come back
    // in request order, which the statuses 401, 401 and 200 show.
    const QList<HttpReply> r = c.raw(me + me + demo, 3);
    QCOMPARE(r.size(), 3);
    QCOMPARE(r[0].status, 401);
    // For a reply that is not the last, closed reflects only its Connection header.
    QVERIFY(!r[0].closed);
    QCOMPARE(r[1].status, 401);
    QCOMPARE(r[2].status, 200);
    QVERIFY(r[2].closed);
    // A request after "Connection: close" on the same connection is not answered.
    QCOMPARE(c.raw(demo + me, 2).size(), 1);
}

// The blocking socket calls need only a core application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestStandinAuth)
#include "tst_standin_auth.moc"
