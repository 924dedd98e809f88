#include "core/reply_watch.h"

#include "core/body_stream.h"
#include "core/json.h"
#include "core/unpack.h"

#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <utility>

namespace ilv::detail {

namespace {

// Pieces stay below the allocator's own-pages threshold, so the heap reuses
// their memory from reply to reply.
constexpr qint64 kPieceBytes = 128 * 1024;

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// Network-level failures: the transfer itself broke (refused, reset, cut
// short, time-out, TLS, proxy), as opposed to an HTTP status Qt maps to an
// error code.
bool isTransportFailure(QNetworkReply::NetworkError e)
{
    const int code = int(e);
    return (code >= 1 && code < 200) || e == QNetworkReply::ContentReSendError || e == QNetworkReply::ProtocolFailure ||
           e == QNetworkReply::UnknownNetworkError || e == QNetworkReply::UnknownProxyError;
}

// A failure that ended the request before anything reached the service.
bool failedBeforeSending(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return true;
    default: return false;
    }
}

// Each broken transfer's own text (Qt's may be "Unknown error").
QString connectionText(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("The service refused the connection.");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("The service's address could not be found.");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError: return QStringLiteral("The connection closed before the service answered.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return QStringLiteral("The network is not available.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError: return QStringLiteral("The network's proxy could not be reached.");
    case QNetworkReply::ProtocolFailure: return QStringLiteral("The service's answer broke off.");
    case QNetworkReply::NoError: return QStringLiteral("The service gave no answer.");
    default: return QStringLiteral("The connection to the service failed.");
    }
}

int statusOf(const QNetworkReply *reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

} // namespace

std::optional<TransportError> brokenTransfer(QNetworkReply::NetworkError error, std::optional<int> status, bool isWrite)
{
    using Kind = TransportError::Kind;
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return TransportError(Kind::Timeout, QStringLiteral("The service did not answer in time."), 0, isWrite);
    if (error == QNetworkReply::TooManyRedirectsError)
        return TransportError(Kind::Redirect, QStringLiteral("The service kept redirecting the request."));
    if (error == QNetworkReply::InsecureRedirectError)
        return TransportError(Kind::Redirect, QStringLiteral("The service redirected elsewhere."));
    if (error == QNetworkReply::ProxyAuthenticationRequiredError || status == 407)
        return TransportError(Kind::Proxy,
                              QStringLiteral("The network's proxy asks for a sign-in that ilvaran cannot give."));
    if (error == QNetworkReply::SslHandshakeFailedError)
        return TransportError(Kind::Certificate,
                              QStringLiteral("A secure connection to the service could not be made."));
    if (!status || isTransportFailure(error))
        return TransportError(Kind::Connection, connectionText(error), 0, isWrite && !failedBeforeSending(error));
    return std::nullopt;
}

std::optional<TransportError> unfinishedAnswer(int status, int redirects, bool isWrite)
{
    using Kind = TransportError::Kind;
    if (status < 200)
        return TransportError(redirects > 0 ? Kind::Redirect : Kind::Connection,
                              redirects > 0 ? QStringLiteral("The service kept redirecting the request.")
                                            : QStringLiteral("The service gave no final answer."),
                              0, isWrite);
    if (status >= 500)
        return TransportError(Kind::Server, QStringLiteral("Server error (%1).").arg(status), status);
    return std::nullopt;
}

// What our own watchers decided about a reply before it finished, and its
// body as read so far.
struct ReplyWatch::Watch {
    QNetworkReply *reply;
    bool isWrite;
    qint64 maxBytes;

    bool timedOut = false;
    bool unsent = false; // the connect time-out: the body never went out whole
    bool silent = false; // nothing moved for the receive time-out
    bool redirectRefused = false;
    int writeRedirected = 0; // the status of a redirect refused for a write
    int redirects = 0;       // followed so far
    bool redirectLoop = false;
    bool tooLarge = false;
    QString certificateProblem;
    // Read as it arrives, so its size is known at each step: into one block
    // reserved from the announced length, else in pieces.
    QList<QByteArray> pieces;
    bool reserved = false;
    // An accepted body goes here instead, when the call gave one.
    std::shared_ptr<BodyStream> stream;
    bool streamed = false;
    // The reply's encoding, decided at its first bytes: gzip is unpacked (on
    // the decoders when streamed, else here into `pieces`).
    bool decided = false;
    bool packed = false;
    bool unknownCoding = false;
    std::unique_ptr<Unpacker> unpacker;
    qint64 size = 0;                               // as received, packed or not
    qint64 moved = 0;                              // bytes sent and received, for the progress rule
    std::deque<std::pair<qint64, qint64>> samples; // (clock, moved), oldest first

    void giveUp(bool Watch::*why)
    {
        this->*why = true;
        reply->abort();
    }

    // The size limit, on the announced length (a write's redirect is caught
    // here, before Qt acts on it); the body's room is made from it.
    void headed()
    {
        const int status = statusOf(reply);
        if (isWrite && status >= 300 && status <= 399 && reply->hasRawHeader("Location")) {
            writeRedirected = status;
            reply->abort();
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid() || size > 0)
            return;
        if (length.toLongLong() > maxBytes) {
            giveUp(&Watch::tooLarge);
        } else if (length.toLongLong() > 0 && reply->rawHeader("Content-Encoding").isEmpty() && stream &&
                   status >= 200 && status <= 299) {
            stream->expect(length.toLongLong());
        } else if (length.toLongLong() > 0 && reply->rawHeader("Content-Encoding").isEmpty()) {
            // One block, reserved once (a compressed length says nothing of the decoded one).
            pieces = {QByteArray()};
            pieces.first().reserve(length.toLongLong());
            reserved = true;
        }
    }

    // What has arrived, within the size limit (unpacked, for a compressed body).
    void read()
    {
        if (!decided && reply->bytesAvailable() > 0) {
            decided = true;
            const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
            packed = coding == "gzip" || coding == "x-gzip";
            unknownCoding = !packed && !coding.isEmpty() && coding != "identity";
            const int status = statusOf(reply);
            streamed = stream && !unknownCoding && status >= 200 && status <= 299;
            if (packed && streamed)
                stream->unpack(maxBytes);
            else if (packed)
                unpacker = std::make_unique<Unpacker>(maxBytes);
        }
        while (!tooLarge && reply->bytesAvailable() > 0) {
            const qint64 want = std::min({reply->bytesAvailable(), kPieceBytes, maxBytes + 1 - size});
            qint64 got = 0;
            if (streamed) {
                QByteArray piece = reply->read(want);
                got = piece.size();
                if (got > 0 && size + got <= maxBytes)
                    stream->feed(std::move(piece));
                if (stream->tooLarge())
                    giveUp(&Watch::tooLarge);
            } else if (unpacker) {
                const QByteArray piece = reply->read(want);
                got = piece.size();
                QList<QByteArray> &into = pieces;
                unpacker->feed(piece.constData(), size_t(got), [&into](const char *at, size_t n) {
                    if (into.isEmpty() || into.back().size() + qsizetype(n) > kPieceBytes)
                        into.push_back(QByteArray());
                    into.back().append(at, qsizetype(n));
                });
                if (unpacker->fault() == Unpacker::Fault::TooLarge)
                    giveUp(&Watch::tooLarge);
            } else if (reserved) {
                QByteArray &block = pieces.first();
                const qsizetype at = block.size();
                block.resize(at + want);
                got = std::max<qint64>(reply->read(block.data() + at, want), 0);
                block.resize(at + got);
            } else {
                QByteArray piece = reply->read(want);
                got = piece.size();
                if (got > 0)
                    pieces.push_back(std::move(piece));
            }
            if (got <= 0)
                break;
            size += got;
            moved += got;
            if (size > maxBytes)
                giveUp(&Watch::tooLarge);
        }
    }

    // A redirect followed starts the body anew.
    void restart()
    {
        pieces.clear();
        reserved = false;
        decided = false;
        unpacker.reset();
        size = 0;
    }
};

ReplyWatch::ReplyWatch(QNetworkReply *raw, const ApiOptions &options, const QUrl &url, bool isWrite, bool hasBody,
                       std::shared_ptr<BodyStream> stream)
    : watch_(std::make_shared<Watch>(Watch{raw, isWrite, options.maxReplyBytes})), silence_(new QTimer(raw)),
      progress_(new QTimer(raw))
{
    const std::shared_ptr<Watch> watch = watch_;
    watch->stream = std::move(stream);
    // Qt reads no further ahead of us than this; the rest waits in the socket.
    // Told again once the request has started: Qt starts a request with a
    // body device on a later turn of this thread, and a size told before that
    // never reaches its network thread, which then reads a fast body as fast
    // as it comes, without end and without coming back to its event loop (so
    // an abort never reaches it either). Each redirect followed starts anew.
    const qint64 readBuffer = options.readBufferBytes;
    raw->setReadBufferSize(readBuffer);
    auto boundReads = [raw, readBuffer] {
        QMetaObject::invokeMethod(
            raw, [raw, readBuffer] { raw->setReadBufferSize(readBuffer); }, Qt::QueuedConnection);
    };
    boundReads();

    // Receive time-out: the longest silence, counted from the request's start
    // and started again whenever anything moves either way.
    QTimer *silence = silence_;
    silence->setSingleShot(true);
    QObject::connect(silence, &QTimer::timeout, raw, [watch] { watch->giveUp(&Watch::silent); });
    auto heard = [silence] { silence->start(); };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, silence, heard);
    QObject::connect(raw, &QNetworkReply::readyRead, silence, heard);
    QObject::connect(raw, &QNetworkReply::uploadProgress, silence, heard);
    QObject::connect(raw, &QNetworkReply::redirected, silence, heard);
    silence->start(options.receiveTimeoutMs);
    // Connect time-out: until the connection is made and the body written
    // (requestSent). A request without a body is its head alone, written as
    // soon as the connection is made, and Qt tells nothing at that moment
    // (with the body device every request carries, requestSent comes only
    // with a body's first bytes); a timer waiting for it would cut off every
    // slow answer. Its connecting counts towards the receive time-out instead.
    if (hasBody) {
        auto *connectTimer = new QTimer(raw);
        connectTimer->setSingleShot(true);
        QObject::connect(connectTimer, &QTimer::timeout, raw, [watch] {
            watch->unsent = true;
            watch->giveUp(&Watch::timedOut);
        });
        QObject::connect(raw, &QNetworkReply::requestSent, connectTimer, &QTimer::stop);
        QObject::connect(raw, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
        connectTimer->start(options.connectTimeoutMs);
    }
    // The progress rule: the receive time-out only counts silence, so a
    // trickle is ended by what it moves over a whole window instead.
    std::function<qint64()> clock = options.clockMs;
    if (!clock) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        clock = [started] { return started->elapsed(); };
    }
    watch->samples.push_back({clock(), 0});
    QObject::connect(progress_, &QTimer::timeout, raw,
                     [watch, clock, window = qint64(options.progressWindowMs), floor = options.progressFloorBytes] {
                         const qint64 now = clock();
                         auto &samples = watch->samples;
                         samples.push_back({now, watch->moved});
                         // The newest sample at least a window old is where the window starts.
                         while (samples.size() > 2 && now - samples[1].first >= window)
                             samples.pop_front();
                         const auto &from = samples.front();
                         if (now - from.first >= window && watch->moved - from.second < floor)
                             watch->giveUp(&Watch::timedOut);
                     });
    progress_->start(options.progressCheckMs);
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw,
                     [watch, sentBefore = qint64(0)](qint64 sent, qint64) mutable {
                         if (sent > sentBefore) {
                             watch->moved += sent - sentBefore;
                             sentBefore = sent;
                         }
                     });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [watch] { watch->headed(); });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [watch] { watch->read(); });
    // Redirects only within the same origin: never to another host (the
    // cookies would follow) and never from HTTPS to HTTP. A write is never
    // redirected: Qt would send a 301, 302 or 303 on as a GET without its
    // body, and cannot send the body again for a 307 or 308.
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, watch, url, boundReads](const QUrl &to) {
        if (watch->isWrite) {
            watch->writeRedirected = statusOf(raw);
            raw->abort();
        } else if (++watch->redirects > kMaxRedirects) {
            watch->giveUp(&Watch::redirectLoop);
        } else if (sameOrigin(url, url.resolved(to))) {
            watch->restart();
            Q_EMIT raw->redirectAllowed();
            boundReads();
        } else {
            watch->giveUp(&Watch::redirectRefused);
        }
    });
    QObject::connect(raw, &QNetworkReply::sslErrors, raw, [watch](const QList<QSslError> &errors) {
        if (watch->certificateProblem.isEmpty() && !errors.isEmpty())
            watch->certificateProblem = errors.first().errorString();
    });
}

void ReplyWatch::stop()
{
    progress_->stop();
    silence_->stop();
}

void ReplyWatch::readRest()
{
    using Kind = TransportError::Kind;
    Watch &watch = *watch_;
    if (watch.timedOut)
        throw TransportError(Kind::Timeout, QStringLiteral("The connection timed out."), 0,
                             watch.isWrite && !watch.unsent);
    if (watch.silent)
        throw TransportError(Kind::Timeout, QStringLiteral("The service did not answer in time."), 0, watch.isWrite);
    if (watch.writeRedirected)
        throw ApiException(
            QStringLiteral("The service redirected this request to another address, so it was not completed."),
            watch.writeRedirected);
    if (watch.redirectRefused)
        throw TransportError(Kind::Redirect, QStringLiteral("The service redirected elsewhere."));
    if (watch.redirectLoop)
        throw TransportError(Kind::Redirect, QStringLiteral("The service kept redirecting the request."));
    if (!watch.certificateProblem.isEmpty())
        throw TransportError(Kind::Certificate,
                             QStringLiteral("The service's certificate was refused (%1), so nothing was sent. A "
                                            "network that inspects secure connections can cause this.")
                                 .arg(watch.certificateProblem));
    watch.read();
    if (watch.tooLarge)
        throw TransportError(Kind::TooLarge, QStringLiteral("The reply was too large."));
}

int ReplyWatch::redirects() const { return watch_->redirects; }

void ReplyWatch::endBody(int status)
{
    Watch &watch = *watch_;
    if (watch.unpacker)
        watch.unpacker->finish();
    if (watch.unknownCoding || (watch.unpacker && watch.unpacker->fault() != Unpacker::Fault::None)) {
        // An accepted body that cannot be read is no answer (a write's may
        // have happened, so the drain counts it failed); a refusal's is as
        // good as blank.
        if (status >= 200 && status <= 299)
            throw DecodeError(watch.unknownCoding ? kUnknownCoding : kDamaged);
        watch.pieces.clear();
    }
}

QList<QByteArray> ReplyWatch::takePieces() { return std::move(watch_->pieces); }

bool ReplyWatch::streamed() const { return watch_->streamed; }

} // namespace ilv::detail
