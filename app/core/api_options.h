#pragma once
// What the REST client is told at its start (ApiClient::Options) and the
// failures it ends calls with, apart from the client so that its parts can
// use them.

#include <QList>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace ilv {

// A refusal by the service: any status below 500 outside 200-299.
class ApiException : public std::exception {
public:
    ApiException(QString message, int statusCode);
    const QString &message() const { return message_; }
    int statusCode() const { return statusCode_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    int statusCode_;
    std::string utf8_;
};

// Connection failures, time-outs, statuses of 500 and above and replies
// without a status. Never an ApiException.
class TransportError : public std::runtime_error {
public:
    // Aborted: cancelled through an AbortToken. TooLarge: the reply went past
    // the size limit (ApiClient::kMaxReplyBytes). Certificate: the service's
    // certificate was refused before anything was sent. Proxy: a proxy asked
    // for credentials. Their what() is a text for the user.
    enum class Kind { Connection, Timeout, Server, Redirect, Aborted, TooLarge, Certificate, Proxy };
    TransportError(Kind kind, const QString &description, int status = 0, bool unanswered = false);
    Kind kind() const { return kind_; }
    int status() const { return status_; }
    // A write that went out and got no answer (the connection dropped after
    // it was sent, or the service fell silent): it may have been done.
    bool unanswered() const { return unanswered_; }

private:
    Kind kind_;
    int status_;
    bool unanswered_;
};

struct ApiOptions {
    // Far above the largest real reply; a longer one (decoded) is aborted.
    static constexpr qint64 kMaxReplyBytes = 64LL * 1024 * 1024;
    // A request that moves fewer than kProgressFloorBytes (sent and received)
    // in any kProgressWindowMs is given up: a trickle ends, a slow but steady
    // list does not.
    static constexpr int kProgressWindowMs = 60000;
    static constexpr qint64 kProgressFloorBytes = 16 * 1024;
    // How far Qt reads a reply ahead of us; the rest waits in the socket.
    // At 1 MiB a 6.5 MB list came at the pace of the window's turns.
    static constexpr qint64 kReadBufferBytes = 4 * 1024 * 1024;

    QString baseUrl;              // e.g. "https://host/api"; paths are appended as text
    QString cookieDir;            // the cookie store's folder; empty keeps cookies in memory
    int connectTimeoutMs = 15000; // until the connection is made and a body written
    int receiveTimeoutMs = 30000; // the longest silence while waiting for the reply
    int progressWindowMs = kProgressWindowMs;
    qint64 progressFloorBytes = kProgressFloorBytes;
    int progressCheckMs = 1000; // how often the progress rule looks
    // The clock of the progress rule, in milliseconds; empty: a monotonic
    // clock. Tests drive their own.
    std::function<qint64()> clockMs;
    qint64 maxReplyBytes = kMaxReplyBytes;
    // How long the parse memory of decoded replies is kept for the next
    // one after the last has been decoded; then it goes back.
    int keepParseMemoryMs = 5000;
    qint64 readBufferBytes = kReadBufferBytes;
    // Trusted besides the system's certificate authorities.
    QList<QSslCertificate> extraCaCertificates;
    // None: the system's proxy settings.
    std::optional<QNetworkProxy> proxy;
};

} // namespace ilv
