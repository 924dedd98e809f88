/*
 * Turns the bytes of local TCP clients into Request objects, passes them to one handler function
 * and writes back the Response it returns. Every accepted socket gets a Connection, which collects
 * bytes in a buffer and cuts requests out of it in two stages, first the head and then a body of
 * the announced length, so a request may arrive in pieces or several at once. Answers leave in
 * request order because the handler runs to its end before the next request is cut. Errors found
 * while parsing travel as ParseError and end in an answer that closes the connection.
 */
#include "http_server.h"

#include <boost/json.hpp>

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <zlib.h>

#include <exception>

namespace standin {

std::optional<QString> Request::queryValue(const QString &key) const
{
    for (const auto &[k, v] : query)
        if (k == key)
            return v;
    return std::nullopt;
}

namespace {

QString decodeQueryPart(QByteArray part)
{
    // Plus signs go first: "a+b%2Bc" becomes "a b+c". After percent-decoding, a plus the client
    // had escaped could no longer be told from one that stands for a space.
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

// Checks a method or header name against HTTP's token characters. A space is not among them, so
// "Host : x" is refused.
bool isToken(const QByteArray &s)
{
    if (s.isEmpty())
        return false;
    for (char c : s) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        QByteArray("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

struct ParseError {
    int status;
    QString message;
};

// One client connection: reads requests one after the other from the buffer.
class Connection : public QObject {
public:
    // The socket is the parent, so the Connection dies with it and needs no other owner. The
    // handler and limits are held by reference and must outlive the connection.
    Connection(QTcpSocket *socket, const HttpServer::Handler &handler, const Limits &limits)
        : QObject(socket), socket_(socket), handler_(handler), limits_(limits)
    {
        idle_.setSingleShot(true);
        idle_.setInterval(limits_.idleMs);
        connect(&idle_, &QTimer::timeout, socket_, &QTcpSocket::disconnectFromHost);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        // Deletion is deferred because the signal can fire while a method of this object is still
        // on the stack, for example from disconnectFromHost in write.
        connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
        idle_.start();
    }

private:
    void onReadyRead()
    {
        idle_.start();
        if (closing_) {
            socket_->readAll();
            return;
        }
        buffer_.append(socket_->readAll());
        // One read may hold several pipelined requests, and no further readyRead is promised for
        // bytes already taken, so the loop goes on while complete requests remain.
        while (!closing_ && step()) {}
    }

    // Handles one complete request from the buffer; false when more data is needed.
    bool step()
    {
        // An empty head_ means the next bytes are a request head. A filled one means that head is
        // parsed and its body is awaited, so a later call resumes at the body check.
        if (!head_) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            // The size is checked even before the blank line is found, or a client that never ends
            // its head could grow the buffer without limit.
            if (end < 0) {
                if (buffer_.size() > limits_.maxHead)
                    fail({431, QStringLiteral("Request header too large")});
                return false;
            }
            if (end > limits_.maxHead) {
                fail({431, QStringLiteral("Request header too large")});
                return false;
            }
            Request r;
            try {
                bodyLength_ = parseHead(buffer_.left(end), r);
            } catch (const ParseError &e) {
                fail(e);
                return false;
            }
            buffer_.remove(0, end + 4);
            // A client that sends this header holds its body back until told to go on. If the
            // whole body is already in the buffer, the interim answer is skipped.
            if (bodyLength_ > buffer_.size() && r.header("expect").toLower() == "100-continue")
                socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
            head_ = std::move(r);
        }
        if (buffer_.size() < bodyLength_)
            return false;
        Request r = std::move(*head_);
        head_.reset();
        r.body = buffer_.left(bodyLength_);
        buffer_.remove(0, bodyLength_);
        respond(r);
        return true;
    }

    // Fills r from the head, passed without its closing blank line, and returns the body length, 0
    // when none is announced. It also sets http10_, which keepAlive reads later for the same
    // request. Violations are thrown as a ParseError that step turns into the answer.
    qsizetype parseHead(const QByteArray &head, Request &r)
    {
        const QList<QByteArray> lines = head.split('\n');
        QByteArray line = lines.value(0);
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/'))
            throw ParseError{400, QStringLiteral("Malformed request line")};
        if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")
            throw ParseError{505, QStringLiteral("HTTP version not supported")};
        r.method = parts[0];
        r.target = parts[1];
        const qsizetype q = r.target.indexOf('?');
        r.rawPath = q < 0 ? r.target : r.target.left(q);
        r.rawQuery = q < 0 ? QByteArray() : r.target.mid(q + 1);
        if (!r.rawQuery.isEmpty()) {
            for (const QByteArray &item : r.rawQuery.split('&')) {
                if (item.isEmpty())
                    continue;
                const qsizetype eq = item.indexOf('=');
                r.query.push_back({decodeQueryPart(eq < 0 ? item : item.left(eq)),
                                   decodeQueryPart(eq < 0 ? QByteArray() : item.mid(eq + 1))});
            }
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QByteArray h = lines[i];
            if (h.endsWith('\r'))
                h.chop(1);
            const qsizetype colon = h.indexOf(':');
            // -1 is a line without a colon and 0 an empty name. Folded continuation lines fail
            // here as well, since they begin with a blank.
            if (colon <= 0 || !isToken(h.left(colon)))
                throw ParseError{400, QStringLiteral("Malformed header line")};
            const QByteArray name = h.left(colon).toLower();
            const QByteArray value = h.mid(colon + 1).trimmed();
            // Two different lengths would leave the end of the body ambiguous; equal repeats pass.
            // Of other repeated headers the last one wins, except cookies, which are joined so
            // that the split below sees them all.
            if (name == "content-length" && r.headers.contains(name) && r.headers.value(name) != value)
                throw ParseError{400, QStringLiteral("Conflicting Content-Length")};
            if (name == "cookie" && r.headers.contains(name))
                r.headers[name] += "; " + value;
            else
                r.headers.insert(name, value);
        }
        http10_ = parts[2] == "HTTP/1.0";
        // Only Content-Length delimits a body here, so chunked data would be taken for the next
        // request.
        if (r.headers.contains("transfer-encoding"))
            throw ParseError{501, QStringLiteral("Transfer-Encoding is not supported; send Content-Length")};
        for (const QByteArray &c : r.header("cookie").split(';')) {
            const QByteArray item = c.trimmed();
            const qsizetype eq = item.indexOf('=');
            if (eq > 0)
                r.cookies.insert(item.left(eq), item.mid(eq + 1));
        }
        qsizetype length = 0;
        if (r.headers.contains("content-length")) {
            const QByteArray v = r.header("content-length");
            // Eighteen digits fit a 64-bit integer, so toLongLong below can't overflow. Longer
            // texts get 413, an empty one 400.
            if (v.isEmpty() || v.size() > 18)
                throw ParseError{v.isEmpty() ? 400 : 413, QStringLiteral("Bad Content-Length")};
            for (char c : v)
                if (c < '0' || c > '9')
                    throw ParseError{400, QStringLiteral("Bad Content-Length")};
            length = v.toLongLong();
            if (length > limits_.maxBody)
                throw ParseError{413, QStringLiteral("Request body too large")};
        }
        return length;
    }

    bool keepAlive(const Request &r) const
    {
        const QByteArray c = r.header("connection").toLower();
        if (c.contains("close"))
            return false;
        return !http10_ || c.contains("keep-alive");
    }

    void respond(Request &r)
    {
        Response resp;
        // An exception must not escape into Qt's event loop, so whatever the handler throws
        // becomes a 500.
        try {
            resp = handler_(r);
        } catch (const std::exception &e) {
            resp = HttpServer::message(500, QString::fromUtf8(e.what()));
        } catch (...) {
            resp = HttpServer::message(500, QStringLiteral("Internal error"));
        }
        write(resp, keepAlive(r), r.header("accept-encoding"));
    }

    void fail(const ParseError &e) { write(HttpServer::message(e.status, e.message), false); }

    void write(Response resp, bool keep, const QByteArray &acceptEncoding = {})
    {
        if (resp.dropped) {
            closing_ = true;
            buffer_.clear();
            socket_->disconnectFromHost();
            return;
        }
        if (resp.body.size() >= limits_.compressFrom) {
            // As a real service does: the large lists go out compressed.
            const QByteArray coding = HttpServer::pickCoding(acceptEncoding);
            // An empty result, from no accepted coding or a zlib failure, leaves the body as it is
            // and sends no Content-Encoding.
            QByteArray packed = coding.isEmpty() ? QByteArray() : HttpServer::compress(resp.body, coding);
            if (!packed.isEmpty()) {
                resp.body = std::move(packed);
                resp.header("Content-Encoding", coding);
            }
            resp.header("Vary", "Accept-Encoding");
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(resp.status) + ' ' + HttpServer::reason(resp.status) + "\r\n";
        if (!resp.body.isEmpty() || resp.status != 204)
            out += "Content-Type: " + resp.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(resp.body.size()) + "\r\n";
        out += keep ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        for (const auto &[name, value] : resp.headers)
            out += name + ": " + value + "\r\n";
        out += "\r\n";
        out += resp.body;
        socket_->write(out);
        // disconnectFromHost first lets Qt send what is still queued, so the answer is not cut
        // off. closing_ stops the loop in onReadyRead.
        if (!keep) {
            closing_ = true;
            buffer_.clear();
            socket_->disconnectFromHost();
        }
    }

    QTcpSocket *socket_;
    const HttpServer::Handler &handler_;
    const Limits &limits_;
    QTimer idle_;
    QByteArray buffer_;
    std::optional<Request> head_;
    qsizetype bodyLength_ = 0;
    bool http10_ = false;
    bool closing_ = false;
};

} // namespace

HttpServer::HttpServer(Handler handler, Limits limits, QObject *parent)
    : QObject(parent), handler_(std::move(handler)), limits_(limits)
{
    connect(&server_, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

void HttpServer::onNewConnection()
{
    while (QTcpSocket *socket = server_.nextPendingConnection())
        new Connection(socket, handler_, limits_);
}

Response HttpServer::message(int status, const QString &text)
{
    Response r;
    r.status = status;
    boost::json::object o;
    o["message"] = text.toStdString();
    r.body = QByteArray::fromStdString(boost::json::serialize(o));
    return r;
}

// Quality values are not ranked; only a refusal counts, which is q=0 or a q that doesn't parse.
// "gzip;q=0.1, deflate" still gives gzip, and "gzip;q=0, deflate" gives deflate. A "*" matches
// neither name.
QByteArray HttpServer::pickCoding(const QByteArray &acceptEncoding)
{
    bool gzip = false, deflate = false;
    for (const QByteArray &item : acceptEncoding.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QByteArray name = parts.first().trimmed().toLower();
        bool refused = false;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray p = parts[i].trimmed().toLower();
            if (p.startsWith("q=")) {
                bool ok = false;
                const double q = p.mid(2).toDouble(&ok);
                refused = !ok || q <= 0;
            }
        }
        if (refused)
            continue;
        gzip = gzip || name == "gzip" || name == "x-gzip";
        deflate = deflate || name == "deflate";
    }
    return gzip ? QByteArray("gzip") : deflate ? QByteArray("deflate") : QByteArray();
}

QByteArray HttpServer::compress(const QByteArray &bytes, const QByteArray &coding)
{
    z_stream z{};
    // 15 bits of window; +16 writes a gzip member instead of a zlib stream.
    const int windowBits = coding == "gzip" ? 15 + 16 : 15;
    if (deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound is the worst case for this input, so one call with Z_FINISH can finish the
    // stream and no loop is needed.
    QByteArray out(qsizetype(deflateBound(&z, uLong(bytes.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // The count is taken and the state freed before the result is judged, so the failing path
    // releases zlib's memory too.
    const qsizetype written = qsizetype(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        return {};
    out.truncate(written);
    return out;
}

QByteArray HttpServer::reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
    }
}

} // namespace standin
