#pragma once
// A small HTTP/1.1 server on QTcpServer: Content-Length bodies, keep-alive and
// "Connection: close", capped request sizes. A malformed request gets a 4xx
// answer and the connection is closed; it never brings the process down.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>

namespace standin {

struct Request {
    QByteArray method;                     // "GET"
    QByteArray target;                     // as sent: "/api/auth/me?x=1"
    QByteArray rawPath;                    // "/api/auth/me", still percent-encoded
    QByteArray rawQuery;                   // "x=1", without "?"
    QList<QPair<QString, QString>> query;  // decoded, in order
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QHash<QByteArray, QByteArray> cookies; // from the Cookie header
    QByteArray body;
    QHash<QString, QString> params; // ":name" segments of the matched route, decoded

    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }
    QByteArray cookie(const QByteArray &name) const { return cookies.value(name); }
    // The first value of a query key.
    std::optional<QString> queryValue(const QString &key) const;
    QString param(const QString &name) const { return params.value(name); }
};

struct Response {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers, e.g. Set-Cookie
    // The connection is closed without the answer (a test aid: the answer lost).
    bool dropped = false;

    Response &header(const QByteArray &name, const QByteArray &value)
    {
        headers.push_back({name, value});
        return *this;
    }
};

// Limits of one request.
struct Limits {
    qsizetype maxHead = 16 * 1024;       // request line and headers
    qsizetype maxBody = 4 * 1024 * 1024; // Content-Length
    int idleMs = 60 * 1000;              // an idle connection is closed
    qsizetype compressFrom = 1024;       // a longer body is compressed for a client that accepts it
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<Response(Request &)>;

    explicit HttpServer(Handler handler, Limits limits = {}, QObject *parent = nullptr);

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port);
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return server_.errorString(); }

    // A response with a JSON body {"message": text}.
    static Response message(int status, const QString &text);
    // The coding for an Accept-Encoding header: "gzip", else "deflate", else
    // empty (none accepted, or each refused with q=0).
    static QByteArray pickCoding(const QByteArray &acceptEncoding);
    // `bytes` in a gzip member or a zlib stream ("deflate"), at level 6;
    // empty if zlib fails.
    static QByteArray compress(const QByteArray &bytes, const QByteArray &coding);
    static QByteArray reason(int status);

private:
    void onNewConnection();

    Handler handler_;
    Limits limits_;
    QTcpServer server_; // last: its connections use the two above
};

} // namespace standin
