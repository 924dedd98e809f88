#include "core/api_client.h"

#include "core/config.h"
#include "core/cookie_store.h"
#include "core/json.h"
#include "core/private_files.h"
#include "core/body_stream.h"
#include "core/reply_watch.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QNetworkCookie>
#include <QUrl>

#include <algorithm>

namespace ilv {

ApiException::ApiException(QString message, int statusCode)
    : message_(std::move(message)), statusCode_(statusCode), utf8_(message_.toStdString())
{
}

TransportError::TransportError(Kind kind, const QString &description, int status, bool unanswered)
    : std::runtime_error(description.toStdString()), kind_(kind), status_(status), unanswered_(unanswered)
{
}

namespace {
std::shared_ptr<AbortToken> g_abortScope;
} // namespace

void AbortToken::abort()
{
    aborted_ = true;
    const auto replies = std::exchange(replies_, {});
    for (const QPointer<QNetworkReply> &r : replies)
        if (r)
            r->abort();
}

AbortScope::AbortScope(std::shared_ptr<AbortToken> token) : previous_(std::exchange(g_abortScope, std::move(token))) {}

AbortScope::~AbortScope() { g_abortScope = std::move(previous_); }

std::shared_ptr<AbortToken> AbortScope::current() { return g_abortScope; }

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply *r) const { r->deleteLater(); }
};

// A request body that Qt can read once and never rewind. When a connection
// drops before any reply, Qt sends the request again, rewinding its body
// first; a body that refuses to rewind turns that into a failure of the call,
// so no request is ever sent twice. Every request carries one (an empty one
// when it has no body).
class OnceBody : public QIODevice {
public:
    OnceBody(QByteArray bytes, QObject *parent) : QIODevice(parent), bytes_(std::move(bytes))
    {
        QIODevice::open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return bytes_.size(); }
    bool reset() override { return false; }
    bool seek(qint64 to) override { return to == pos() && QIODevice::seek(to); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = qMin(max, bytes_.size() - next_);
        if (n <= 0)
            return 0;
        memcpy(data, bytes_.constData() + next_, size_t(n));
        next_ += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 next_ = 0;
};

// A path whose segment is "." or ".." would be normalised away and reach
// another resource than the one named.
bool hasDotSegment(const QString &path)
{
    for (const QString &part : path.split(QLatin1Char('/'))) {
        const QString decoded = QUrl::fromPercentEncoding(part.toUtf8());
        if (decoded == QLatin1String(".") || decoded == QLatin1String(".."))
            return true;
    }
    return false;
}

QByteArray buildUrl(const QString &base, const QString &path, const Query &query)
{
    QByteArray url = base.toUtf8() + path.toUtf8();
    for (qsizetype i = 0; i < query.size(); ++i) {
        url += i == 0 ? '?' : '&';
        url += QUrl::toPercentEncoding(query[i].first);
        url += '=';
        url += QUrl::toPercentEncoding(query[i].second);
    }
    return url;
}

// The request as every call sends it; `json`: it carries a JSON body of
// `length` bytes.
QNetworkRequest makeRequest(const QUrl &url, const QList<QSslCertificate> &extraCas, bool json, qint64 length)
{
    QNetworkRequest request(url);
    // Counted by us (Qt 6.4 ends a loop past its own limit with no error
    // and a status of 100); its limit lies beyond ours.
    request.setMaximumRedirectsAllowed(detail::kMaxRedirects + 1);
    // Asked for by us, so Qt hands a compressed body over as it came and it
    // is unpacked where it is parsed (Qt would unpack it on this thread). A
    // body Qt unpacks itself comes without its Content-Encoding, so the
    // header always tells what arrived.
    request.setRawHeader("Accept-Encoding", "gzip");
    if (!extraCas.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(tls.caCertificates() + extraCas);
        request.setSslConfiguration(tls);
    }
    if (json)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Handed over unbuffered with its length, so Qt reads it from OnceBody
    // itself and cannot rewind it for a resend.
    request.setHeader(QNetworkRequest::ContentLengthHeader, length);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    return request;
}

} // namespace

ApiClient::ApiClient(Options options, QObject *parent)
    : QObject(parent), options_(std::move(options)), manager_(new QNetworkAccessManager(this)),
      jar_(new PersistentCookieJar(options_.cookieDir, this)), arenas_(std::make_shared<detail::ArenaPool>()),
      dropArenas_(new QTimer(this))
{
    dropArenas_->setSingleShot(true);
    dropArenas_->setInterval(options_.keepParseMemoryMs);
    connect(dropArenas_, &QTimer::timeout, this, [pool = arenas_] { pool->drop(); });
    manager_->setCookieJar(jar_);
    jar_->setParent(this); // setCookieJar takes ownership; keep it ours
    manager_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    if (options_.proxy)
        manager_->setProxy(*options_.proxy);
    decoders_.setMaxThreadCount(2);
    // The parse keeps one core; the decoder that waits for the runs makes
    // those still queued itself.
    runWorkers_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
    connect(jar_, &PersistentCookieJar::saveFailed, this, &ApiClient::cookieSaveFailed);
}

bool ApiClient::hasFailedToSaveCookies() const { return jar_->hasFailedToSave(); }

qint64 ApiClient::keptParseBytes() const { return qint64(arenas_->kept()); }

ApiClient::~ApiClient() = default;

void ApiClient::shutDown()
{
    shutDown_ = true;
    const auto replies = manager_->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (const QPointer<QNetworkReply> r : replies)
        if (r && !r->isFinished())
            r->abort();
}

std::unique_ptr<ApiClient> ApiClient::create()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString cookies = dir + QStringLiteral("/.cookies");
    const bool keep = !dir.isEmpty() && files::makePrivateFolder(dir) && files::makePrivateFolder(cookies);
    Options o;
    o.baseUrl = AppConfig::apiBase();
    // A folder that cannot be written may still hold a sign-in to read.
    if (keep || files::isReadableFolder(cookies))
        o.cookieDir = cookies;
    auto api = std::make_unique<ApiClient>(std::move(o));
    api->canKeepFiles_ = keep;
    return api;
}

QString ApiClient::segment(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

json::value ApiClient::_unwrap(int status, json::value body)
{
    if (status >= 200 && status <= 299)
        return body;
    QString message = QStringLiteral("Request failed (%1).").arg(status);
    if (body.is_object()) {
        const json::value *m = dec::field(body.get_object(), "message");
        if (m && m->is_string())
            message = dec::fromUtf8(m->get_string());
    }
    throw ApiException(message, status);
}

QCoro::Task<json::value> ApiClient::get(QString path, Query query)
{
    return send("GET", std::move(path), std::move(query), std::nullopt);
}

QCoro::Task<json::value> ApiClient::post(QString path) { return send("POST", std::move(path), {}, std::nullopt); }

QCoro::Task<json::value> ApiClient::post(QString path, json::value body)
{
    return send("POST", std::move(path), {}, std::move(body));
}

QCoro::Task<json::value> ApiClient::put(QString path, json::value body, Query query)
{
    return send("PUT", std::move(path), std::move(query), std::move(body));
}

QCoro::Task<json::value> ApiClient::putText(QString path, QByteArray body, Query query)
{
    return sendText("PUT", std::move(path), std::move(query), std::move(body));
}

QCoro::Task<json::value> ApiClient::patch(QString path, json::value body)
{
    return send("PATCH", std::move(path), {}, std::move(body));
}

QCoro::Task<json::value> ApiClient::del(QString path) { return send("DELETE", std::move(path), {}, std::nullopt); }

QCoro::Task<json::value> ApiClient::del(QString path, json::value body)
{
    return send("DELETE", std::move(path), {}, std::move(body));
}

QCoro::Task<> ApiClient::clearCookies()
{
    jar_->clear();
    co_return;
}

bool ApiClient::hasCookies() const { return !jar_->cookiesForUrl(QUrl(options_.baseUrl + QLatin1Char('/'))).isEmpty(); }

QCoro::Task<json::value> ApiClient::send(QByteArray verb, QString path, Query query, std::optional<json::value> body)
{
    std::optional<QByteArray> text;
    if (body)
        text = dec::serialize(*body);
    return sendText(std::move(verb), std::move(path), std::move(query), std::move(text));
}

QCoro::Task<json::value> ApiClient::sendText(QByteArray verb, QString path, Query query, std::optional<QByteArray> body)
{
    QCoro::Task<Received> exchange = _exchange(std::move(verb), std::move(path), std::move(query), std::move(body));
    const Received r = co_await std::move(exchange);
    co_return _unwrap(r.status, detail::decodeBody(r.status, r.pieces));
}

QCoro::Task<> ApiClient::_getOffThread(QString path, Query query, RunsDecode decode, std::string listKey,
                                       std::function<std::any(const json::value &)> makeRun)
{
    const std::shared_ptr<AbortToken> abortToken = AbortScope::current();
    const QPointer<ApiClient> self(this);
    // However the call ends, the parse memory kept for the next reply goes
    // back a while after it.
    auto giveBackLater = qScopeGuard([self] {
        if (self)
            self->dropArenas_->start();
    });
    auto stream = std::make_shared<detail::BodyStream>(arenas_, &decoders_);
    if (makeRun)
        stream->splitList(std::move(listKey), std::move(makeRun), &runWorkers_);
    // A call that ends without its body parsed leaves the rest unparsed.
    auto dropUnfinished = qScopeGuard([stream] { stream->drop(); });
    QCoro::Task<Received> exchange = _exchange(QByteArrayLiteral("GET"), std::move(path), std::move(query), {}, stream);
    Received r = co_await std::move(exchange);
    if (r.status < 200 || r.status > 299) {
        (void)_unwrap(r.status, detail::decodeBody(r.status, r.pieces)); // throws
        co_return;
    }
    dropUnfinished.dismiss();
    // The parsed value and its arena live and die on the decoders; only
    // what `decode` made comes back.
    auto failed = std::make_shared<std::exception_ptr>();
    auto promise = std::make_shared<QPromise<void>>();
    const QFuture<void> done = promise->future();
    promise->start();
    stream->finish([promise, failed, raw = stream.get(), decode = std::move(decode)] {
        try {
            const json::value body = raw->take();
            std::optional<Runs> runs = raw->takeRuns();
            decode(body, runs);
        } catch (...) {
            *failed = std::current_exception();
        }
        raw->recycle();
        promise->finish();
    });
    stream.reset();
    co_await done;
    // The client may have gone, or the call been cancelled, meanwhile.
    if (!self || self->shutDown_ || (abortToken && abortToken->aborted()))
        throw TransportError(TransportError::Kind::Aborted, QStringLiteral("The request was cancelled."));
    if (*failed)
        std::rethrow_exception(*failed);
}

QCoro::Task<ApiClient::Received> ApiClient::_exchange(QByteArray verb, QString path, Query query,
                                                      std::optional<QByteArray> body,
                                                      std::shared_ptr<detail::BodyStream> stream)
{
    if (hasDotSegment(path))
        throw std::invalid_argument("The request path names no resource: " + path.toStdString());
    const bool isWrite = verb != "GET";
    std::shared_ptr<AbortToken> abortToken = AbortScope::current();
    if (abortToken && !abortToken->covers(isWrite))
        abortToken.reset();
    if (shutDown_ || (abortToken && abortToken->aborted()))
        throw TransportError(TransportError::Kind::Aborted, QStringLiteral("The request was cancelled."));
    // Quitting and signing out wait for a write to end.
    Drain::Hold writing = isWrite ? drain_.hold() : Drain::Hold();
    const QUrl url = QUrl::fromEncoded(buildUrl(options_.baseUrl, path, query));
    QByteArray payload = body ? std::move(*body) : QByteArray();
    const QNetworkRequest request = makeRequest(url, options_.extraCaCertificates, body.has_value(), payload.size());
    const bool hasBody = !payload.isEmpty();
    auto *upload = new OnceBody(std::move(payload), nullptr);
    QNetworkReply *raw = manager_->sendCustomRequest(request, verb, upload);
    upload->setParent(raw);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(raw);
    if (abortToken) {
        // A long-lived scope keeps only the replies still open.
        abortToken->replies_.removeIf([](const QPointer<QNetworkReply> &r) { return r.isNull(); });
        abortToken->replies_.push_back(raw);
    }
    detail::ReplyWatch watch(raw, options_, url, isWrite, hasBody, std::move(stream));

    if (!raw->isFinished())
        co_await raw;
    // The awaiter's connection stays on the reply: a second "finished" (an
    // abort racing the network thread's own end) would resume this frame
    // after it is gone.
    QObject::disconnect(raw, &QNetworkReply::finished, nullptr, nullptr);
    watch.stop();

    jar_->saveIfChanged();

    if (shutDown_ || (abortToken && abortToken->aborted()))
        throw TransportError(TransportError::Kind::Aborted, QStringLiteral("The request was cancelled."));
    watch.readRest();

    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> heard = statusAttr.isValid() ? std::optional<int>(statusAttr.toInt()) : std::nullopt;
    if (std::optional<TransportError> broken = detail::brokenTransfer(raw->error(), heard, isWrite))
        throw *broken;
    const int status = *heard;
    if (status >= 300)
        writing.answered();
    if (std::optional<TransportError> unfinished = detail::unfinishedAnswer(status, watch.redirects(), isWrite))
        throw *unfinished;

    watch.endBody(status);
    // A write that ends any other way counts as failed for the drain.
    if (status >= 200 && status <= 299)
        writing.done();
    co_return Received{status, watch.takePieces(), watch.streamed()};
}

} // namespace ilv
