#pragma once
// What the client watches on a reply while it runs and how its end is read:
// the receive and connect time-outs, the progress rule, the size limit, the
// read-ahead bound, redirects and refused certificates, and the body read as
// it arrives (into pieces, unpacked, or handed on to a BodyStream).

#include "core/api_options.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QUrl>

#include <memory>
#include <optional>

class QTimer;

namespace ilv::detail {

struct BodyStream;

// The redirects a GET follows, within its origin.
constexpr int kMaxRedirects = 5;

// What a finished reply's network error and status (none: no status came)
// say of the transfer itself; none when the reply is an answer. A write's
// failure is unanswered unless it ended before anything was sent.
std::optional<TransportError> brokenTransfer(QNetworkReply::NetworkError error, std::optional<int> status,
                                             bool isWrite);
// An answer whose status is no final one (below 200, after `redirects`
// followed) or a server error; none for any other status.
std::optional<TransportError> unfinishedAnswer(int status, int redirects, bool isWrite);

class ReplyWatch {
public:
    // Starts watching `reply`, sent to `url`; with `stream`, an accepted
    // body's bytes go to it as they are read.
    ReplyWatch(QNetworkReply *reply, const ApiOptions &options, const QUrl &url, bool isWrite, bool hasBody,
               std::shared_ptr<BodyStream> stream);
    ReplyWatch(const ReplyWatch &) = delete;
    ReplyWatch &operator=(const ReplyWatch &) = delete;

    // The reply has finished: the timers stop.
    void stop();
    // Throws what the watchers gave the reply up for, then reads what is
    // left of it and throws when it went past the size limit.
    void readRest();
    int redirects() const;
    // An answer's body is all in: an accepted one that cannot be read is a
    // DecodeError, a refusal's is dropped (as good as blank).
    void endBody(int status);
    // The body's bytes as read; none when they went to the stream.
    QList<QByteArray> takePieces();
    bool streamed() const;

private:
    struct Watch;
    std::shared_ptr<Watch> watch_;
    QTimer *silence_;
    QTimer *progress_;
};

} // namespace ilv::detail
