#include "core/api_client.h"

#include "core/config.h"
#include "core/cookie_store.h"
#include "core/json.h"
#include "core/private_files.h"
#include "core/unpack.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslError>
#include <QStandardPaths>
#include <QTimer>
#include <QNetworkCookie>
#include <QUrl>

#include <boost/json/stream_parser.hpp>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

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

// What our own watchers decided about a reply before it finished.
struct Watch {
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
    std::shared_ptr<detail::BodyStream> stream;
    bool streamed = false;
    // The reply's encoding, decided at its first bytes: gzip is unpacked (on
    // the decoders when streamed, else here into `pieces`).
    bool decided = false;
    bool packed = false;
    bool unknownCoding = false;
    std::unique_ptr<detail::Unpacker> unpacker;
    qint64 size = 0;                               // as received, packed or not
    qint64 moved = 0;                              // bytes sent and received, for the progress rule
    std::deque<std::pair<qint64, qint64>> samples; // (clock, moved), oldest first
};

constexpr int kMaxRedirects = 5;

const char *const kDamaged = "The reply could not be read: its compressed body is damaged.";
const char *const kUnknownCoding = "The reply could not be read: it came in an encoding that was not asked for.";

// Pieces stay below the allocator's own-pages threshold, so the heap reuses
// their memory from reply to reply.
constexpr qint64 kPieceBytes = 128 * 1024;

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

// Nothing but white space: read without copying the bytes.
bool isBlank(const QList<QByteArray> &pieces)
{
    return std::all_of(pieces.begin(), pieces.end(), [](const QByteArray &bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    });
}

qint64 totalSize(const QList<QByteArray> &pieces)
{
    qint64 n = 0;
    for (const QByteArray &p : pieces)
        n += p.size();
    return n;
}

// Pieces parsed as one text, without joining them first.
json::value parsePieces(const QList<QByteArray> &pieces, json::storage_ptr storage)
{
    json::stream_parser parser(storage);
    json::error_code ec;
    for (const QByteArray &p : pieces) {
        parser.write(p.constData(), size_t(p.size()), ec);
        if (ec)
            break;
    }
    if (!ec)
        parser.finish(ec);
    if (ec)
        throw DecodeError("the body is not JSON: " + ec.message());
    return parser.release();
}

// A body's JSON: an accepted reply's in its arena (`arena` when given, which
// must outlive the value, else one of its own; a DecodeError when it is not
// JSON), a refusal's if it is any, else null. Constructed, never assigned, so
// that the value keeps its arena.
json::value decodeBody(int status, const QList<QByteArray> &pieces, json::monotonic_resource *arena = nullptr)
{
    if (isBlank(pieces))
        return nullptr;
    if (status >= 200 && status <= 299) {
        if (pieces.size() == 1)
            return arena ? dec::parse(pieces.first(), *arena) : dec::parse(pieces.first());
        if (arena)
            return parsePieces(pieces, arena);
        return parsePieces(pieces,
                           json::make_shared_resource<json::monotonic_resource>(size_t(totalSize(pieces)) + 1024));
    }
    json::error_code ec;
    const QByteArray bytes = pieces.size() == 1 ? pieces.first() : pieces.join();
    json::value v = json::parse(json::string_view(bytes.constData(), size_t(bytes.size())), ec);
    if (ec)
        return nullptr;
    return v;
}

// Counts what an arena takes beyond its first block, so that the next
// reply's first block can hold it all.
class CountingResource : public json::memory_resource {
public:
    size_t taken = 0;

private:
    void *do_allocate(size_t n, size_t align) override
    {
        taken += n;
        return ::operator new(n, std::align_val_t(align));
    }
    void do_deallocate(void *p, size_t, size_t align) override { ::operator delete(p, std::align_val_t(align)); }
    bool do_is_equal(const json::memory_resource &other) const noexcept override { return this == &other; }
};

// Arena blocks beyond this go back to the system after their reply.
constexpr size_t kKeptArenaBytes = 48u * 1024 * 1024;
// The first block of a reply whose length is not known, before any has been kept.
constexpr size_t kFirstArenaBytes = 1024 * 1024;

} // namespace

namespace detail {

// Parse memory kept from reply to reply, on the decoders: a fresh block per
// reply would be fresh pages, each faulted in again.
struct ArenaPool {
    struct Block {
        std::unique_ptr<unsigned char[]> bytes;
        size_t size = 0;
    };
    std::mutex lock;
    std::vector<Block> free; // at most as many as replies decode at once
    size_t wanted = 0;       // the most a reply's parse took lately

    // A block of at least `want` bytes (0: as large as lately needed).
    Block take(size_t want)
    {
        std::unique_lock<std::mutex> held(lock);
        want = std::max({want, wanted, kFirstArenaBytes});
        Block b;
        if (!free.empty()) {
            b = std::move(free.back());
            free.pop_back();
        }
        held.unlock();
        if (b.size < want) {
            b.bytes.reset();
            b.bytes.reset(new unsigned char[want]);
            b.size = want;
        }
        return b;
    }
    // `used`: what the reply's parse took in all.
    void give(Block b, size_t used)
    {
        const std::lock_guard<std::mutex> held(lock);
        wanted = std::min(used, kKeptArenaBytes);
        if (b.size <= kKeptArenaBytes && free.size() < 4)
            free.push_back(std::move(b));
    }
    // The kept blocks go back to the system; the next reply's is as large.
    void drop()
    {
        std::vector<Block> gone;
        const std::lock_guard<std::mutex> held(lock);
        gone.swap(free);
    }
    size_t kept()
    {
        const std::lock_guard<std::mutex> held(lock);
        size_t n = 0;
        for (const Block &b : free)
            n += b.size;
        return n;
    }
};

// An accepted body written into a stream parser as its pieces arrive, one
// decoder task at a time, so that the parse runs beside the network and is
// done soon after the last byte. What the parse makes lives in an arena on
// kept memory.
struct BodyStream : std::enable_shared_from_this<BodyStream> {
    BodyStream(std::shared_ptr<ArenaPool> pool, QThreadPool *workers) : pool_(std::move(pool)), workers_(workers) {}
    ~BodyStream() { recycle(); }

    // This thread: the next piece of the body.
    void feed(QByteArray piece) { push(std::move(piece), {}); }
    // This thread: once every piece is parsed, `last` runs on a decoder.
    void finish(std::function<void()> last) { push({}, std::move(last)); }
    // This thread: nothing more is parsed.
    void drop() { dropped_ = true; }
    void expect(qint64 length) { expected_ = size_t(std::max<qint64>(length, 0)); }
    // This thread, before the first piece: the body is gzip, unpacked on the
    // decoder to at most `limit` bytes.
    void unpack(qint64 limit) { packedLimit_ = limit; }
    // Any thread: the unpacked body went past its limit.
    bool tooLarge() const { return tooLarge_; }

    // In `last`: the body's JSON, null when it was blank; DecodeError when
    // it is not JSON. Valid until recycle().
    json::value take()
    {
        if (tooLarge_)
            throw TransportError(TransportError::Kind::TooLarge, QStringLiteral("The reply was too large."));
        if (damaged_)
            throw DecodeError(kDamaged);
        if (!content_)
            return nullptr;
        if (!ec_ && parser_)
            parser_->finish(ec_);
        if (ec_)
            throw DecodeError("the body is not JSON: " + ec_.message());
        return parser_->release();
    }
    // In `last`, after the value is gone: the memory goes back to the pool.
    void recycle()
    {
        if (!arena_)
            return;
        parser_.reset();
        const size_t used = block_.size + upstream_.taken;
        arena_.reset();
        pool_->give(std::move(block_), used);
        upstream_.taken = 0;
    }

private:
    void push(QByteArray piece, std::function<void()> last)
    {
        const std::lock_guard<std::mutex> held(lock_);
        if (last)
            last_ = std::move(last);
        else
            queue_.push_back(std::move(piece));
        if (!running_) {
            running_ = true;
            workers_->start([self = shared_from_this()] { self->drain(); });
        }
    }
    void drain()
    {
        for (;;) {
            QByteArray piece;
            std::function<void()> last;
            {
                const std::lock_guard<std::mutex> held(lock_);
                if (queue_.empty()) {
                    running_ = false;
                    if (!last_)
                        return;
                    last = std::move(last_);
                    last_ = nullptr;
                } else {
                    piece = std::move(queue_.front());
                    queue_.pop_front();
                }
            }
            if (last) {
                if (unpacker_) {
                    unpacker_->finish();
                    noteFault();
                }
                last();
                return;
            }
            if (!dropped_)
                write(piece);
        }
    }
    void write(const QByteArray &piece)
    {
        if (ec_ || damaged_ || tooLarge_)
            return;
        if (packedLimit_ < 0) {
            parse(piece.constData(), piece.size());
            return;
        }
        if (!unpacker_)
            unpacker_.emplace(packedLimit_);
        unpacker_->feed(piece.constData(), size_t(piece.size()),
                        [this](const char *at, size_t n) { parse(at, qsizetype(n)); });
        noteFault();
    }
    void noteFault()
    {
        if (unpacker_->fault() == Unpacker::Fault::TooLarge)
            tooLarge_ = true;
        else if (unpacker_->fault() == Unpacker::Fault::Damaged)
            damaged_ = true;
    }
    void parse(const char *at, qsizetype n)
    {
        if (ec_)
            return;
        if (!content_) {
            // Leading blanks: a blank body is no JSON value at all.
            while (n > 0 && (*at == ' ' || (*at >= '\t' && *at <= '\r'))) {
                ++at;
                --n;
            }
            if (n == 0)
                return;
            content_ = true;
            block_ = pool_->take(expected_ ? 2 * expected_ + 4096 : 0);
            arena_.emplace(block_.bytes.get(), block_.size, &upstream_);
            parser_.emplace(json::storage_ptr(&*arena_));
        }
        parser_->write(at, size_t(n), ec_);
    }

    std::shared_ptr<ArenaPool> pool_;
    QThreadPool *workers_;
    std::atomic<bool> dropped_ = false;
    size_t expected_ = 0;
    qint64 packedLimit_ = -1; // below 0: not packed
    std::atomic<bool> tooLarge_ = false;
    bool damaged_ = false;

    std::mutex lock_;
    std::deque<QByteArray> queue_;
    std::function<void()> last_;
    bool running_ = false;

    // The decoder task's own.
    std::optional<Unpacker> unpacker_;
    bool content_ = false;
    json::error_code ec_;
    ArenaPool::Block block_;
    CountingResource upstream_;
    std::optional<json::monotonic_resource> arena_;
    std::optional<json::stream_parser> parser_;
};

} // namespace detail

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
    co_return _unwrap(r.status, decodeBody(r.status, r.pieces));
}

QCoro::Task<> ApiClient::_getOffThread(QString path, Query query, std::function<void(const json::value &)> decode)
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
    // A call that ends without its body parsed leaves the rest unparsed.
    auto dropUnfinished = qScopeGuard([stream] { stream->drop(); });
    QCoro::Task<Received> exchange = _exchange(QByteArrayLiteral("GET"), std::move(path), std::move(query), {}, stream);
    Received r = co_await std::move(exchange);
    if (r.status < 200 || r.status > 299) {
        (void)_unwrap(r.status, decodeBody(r.status, r.pieces)); // throws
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
            decode(raw->take());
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
    QNetworkRequest request(url);
    // Counted by us (Qt 6.4 ends a loop past its own limit with no error
    // and a status of 100); its limit lies beyond ours.
    request.setMaximumRedirectsAllowed(kMaxRedirects + 1);
    // Asked for by us, so Qt hands a compressed body over as it came and it
    // is unpacked where it is parsed (Qt would unpack it on this thread). A
    // body Qt unpacks itself comes without its Content-Encoding, so the
    // header always tells what arrived.
    request.setRawHeader("Accept-Encoding", "gzip");
    if (!options_.extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(tls.caCertificates() + options_.extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    QByteArray payload;
    if (body) {
        payload = std::move(*body);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    }
    // Handed over unbuffered with its length, so Qt reads it from OnceBody
    // itself and cannot rewind it for a resend.
    request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);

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
    // Qt reads no further ahead of us than this; the rest waits in the socket.
    // Told again once the request has started: Qt starts a request with a
    // body device on a later turn of this thread, and a size told before that
    // never reaches its network thread, which then reads a fast body as fast
    // as it comes, without end and without coming back to its event loop (so
    // an abort never reaches it either). Each redirect followed starts anew.
    const qint64 readBuffer = options_.readBufferBytes;
    raw->setReadBufferSize(readBuffer);
    auto boundReads = [raw, readBuffer] {
        QMetaObject::invokeMethod(
            raw, [raw, readBuffer] { raw->setReadBufferSize(readBuffer); }, Qt::QueuedConnection);
    };
    boundReads();

    auto watch = std::make_shared<Watch>();
    watch->stream = std::move(stream);
    auto giveUp = [raw, watch](bool Watch::*why) {
        watch.get()->*why = true;
        raw->abort();
    };
    // Receive time-out: the longest silence, counted from the request's start
    // and started again whenever anything moves either way.
    auto *silence = new QTimer(raw);
    silence->setSingleShot(true);
    QObject::connect(silence, &QTimer::timeout, raw, [giveUp] { giveUp(&Watch::silent); });
    auto heard = [silence] { silence->start(); };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, silence, heard);
    QObject::connect(raw, &QNetworkReply::readyRead, silence, heard);
    QObject::connect(raw, &QNetworkReply::uploadProgress, silence, heard);
    QObject::connect(raw, &QNetworkReply::redirected, silence, heard);
    silence->start(options_.receiveTimeoutMs);
    // Connect time-out: until the connection is made and the body written
    // (requestSent). A request without a body is its head alone, written as
    // soon as the connection is made, and Qt tells nothing at that moment
    // (with the body device every request carries, requestSent comes only
    // with a body's first bytes); a timer waiting for it would cut off every
    // slow answer. Its connecting counts towards the receive time-out instead.
    if (hasBody) {
        auto *connectTimer = new QTimer(raw);
        connectTimer->setSingleShot(true);
        QObject::connect(connectTimer, &QTimer::timeout, raw, [giveUp, watch] {
            watch->unsent = true;
            giveUp(&Watch::timedOut);
        });
        QObject::connect(raw, &QNetworkReply::requestSent, connectTimer, &QTimer::stop);
        QObject::connect(raw, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
        connectTimer->start(options_.connectTimeoutMs);
    }
    // The progress rule: the receive time-out only counts silence, so a
    // trickle is ended by what it moves over a whole window instead.
    std::function<qint64()> clock = options_.clockMs;
    if (!clock) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        clock = [started] { return started->elapsed(); };
    }
    watch->samples.push_back({clock(), 0});
    auto *progress = new QTimer(raw);
    QObject::connect(
        progress, &QTimer::timeout, raw,
        [watch, clock, giveUp, window = qint64(options_.progressWindowMs), floor = options_.progressFloorBytes] {
            const qint64 now = clock();
            auto &samples = watch->samples;
            samples.push_back({now, watch->moved});
            // The newest sample at least a window old is where the window starts.
            while (samples.size() > 2 && now - samples[1].first >= window)
                samples.pop_front();
            const auto &from = samples.front();
            if (now - from.first >= window && watch->moved - from.second < floor)
                giveUp(&Watch::timedOut);
        });
    progress->start(options_.progressCheckMs);
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw,
                     [watch, sentBefore = qint64(0)](qint64 sent, qint64) mutable {
                         if (sent > sentBefore) {
                             watch->moved += sent - sentBefore;
                             sentBefore = sent;
                         }
                     });
    // The size limit, on the announced length and on what has arrived
    // (unpacked, for a compressed body).
    const qint64 maxBytes = options_.maxReplyBytes;
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, watch, maxBytes, giveUp, isWrite] {
        // A write's redirect, caught before Qt acts on it (below).
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (isWrite && status >= 300 && status <= 399 && raw->hasRawHeader("Location")) {
            watch->writeRedirected = status;
            raw->abort();
            return;
        }
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid() || watch->size > 0)
            return;
        if (length.toLongLong() > maxBytes) {
            giveUp(&Watch::tooLarge);
        } else if (length.toLongLong() > 0 && raw->rawHeader("Content-Encoding").isEmpty() && watch->stream &&
                   status >= 200 && status <= 299) {
            watch->stream->expect(length.toLongLong());
        } else if (length.toLongLong() > 0 && raw->rawHeader("Content-Encoding").isEmpty()) {
            // One block, reserved once (a compressed length says nothing of the decoded one).
            watch->pieces = {QByteArray()};
            watch->pieces.first().reserve(length.toLongLong());
            watch->reserved = true;
        }
    });
    auto readSome = [raw, watch, maxBytes, giveUp] {
        if (!watch->decided && raw->bytesAvailable() > 0) {
            watch->decided = true;
            const QByteArray coding = raw->rawHeader("Content-Encoding").trimmed().toLower();
            watch->packed = coding == "gzip" || coding == "x-gzip";
            watch->unknownCoding = !watch->packed && !coding.isEmpty() && coding != "identity";
            const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            watch->streamed = watch->stream && !watch->unknownCoding && status >= 200 && status <= 299;
            if (watch->packed && watch->streamed)
                watch->stream->unpack(maxBytes);
            else if (watch->packed)
                watch->unpacker = std::make_unique<detail::Unpacker>(maxBytes);
        }
        while (!watch->tooLarge && raw->bytesAvailable() > 0) {
            const qint64 want = std::min({raw->bytesAvailable(), kPieceBytes, maxBytes + 1 - watch->size});
            qint64 got = 0;
            if (watch->streamed) {
                QByteArray piece = raw->read(want);
                got = piece.size();
                if (got > 0 && watch->size + got <= maxBytes)
                    watch->stream->feed(std::move(piece));
                if (watch->stream->tooLarge())
                    giveUp(&Watch::tooLarge);
            } else if (watch->unpacker) {
                const QByteArray piece = raw->read(want);
                got = piece.size();
                QList<QByteArray> &pieces = watch->pieces;
                watch->unpacker->feed(piece.constData(), size_t(got), [&pieces](const char *at, size_t n) {
                    if (pieces.isEmpty() || pieces.back().size() + qsizetype(n) > kPieceBytes)
                        pieces.push_back(QByteArray());
                    pieces.back().append(at, qsizetype(n));
                });
                if (watch->unpacker->fault() == detail::Unpacker::Fault::TooLarge)
                    giveUp(&Watch::tooLarge);
            } else if (watch->reserved) {
                QByteArray &block = watch->pieces.first();
                const qsizetype at = block.size();
                block.resize(at + want);
                got = std::max<qint64>(raw->read(block.data() + at, want), 0);
                block.resize(at + got);
            } else {
                QByteArray piece = raw->read(want);
                got = piece.size();
                if (got > 0)
                    watch->pieces.push_back(std::move(piece));
            }
            if (got <= 0)
                break;
            watch->size += got;
            watch->moved += got;
            if (watch->size > maxBytes)
                giveUp(&Watch::tooLarge);
        }
    };
    QObject::connect(raw, &QNetworkReply::readyRead, raw, readSome);
    // Redirects only within the same origin: never to another host (the
    // cookies would follow) and never from HTTPS to HTTP. A write is never
    // redirected: Qt would send a 301, 302 or 303 on as a GET without its
    // body, and cannot send the body again for a 307 or 308.
    QObject::connect(raw, &QNetworkReply::redirected, raw,
                     [raw, watch, url, isWrite, giveUp, boundReads](const QUrl &to) {
                         if (isWrite) {
                             watch->writeRedirected = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                             raw->abort();
                         } else if (++watch->redirects > kMaxRedirects) {
                             giveUp(&Watch::redirectLoop);
                         } else if (sameOrigin(url, url.resolved(to))) {
                             watch->pieces.clear();
                             watch->reserved = false;
                             watch->decided = false;
                             watch->unpacker.reset();
                             watch->size = 0;
                             Q_EMIT raw->redirectAllowed();
                             boundReads();
                         } else {
                             giveUp(&Watch::redirectRefused);
                         }
                     });
    QObject::connect(raw, &QNetworkReply::sslErrors, raw, [watch](const QList<QSslError> &errors) {
        if (watch->certificateProblem.isEmpty() && !errors.isEmpty())
            watch->certificateProblem = errors.first().errorString();
    });

    if (!raw->isFinished())
        co_await raw;
    // The awaiter's connection stays on the reply: a second "finished" (an
    // abort racing the network thread's own end) would resume this frame
    // after it is gone.
    QObject::disconnect(raw, &QNetworkReply::finished, nullptr, nullptr);
    progress->stop();
    silence->stop();

    jar_->saveIfChanged();

    if (shutDown_ || (abortToken && abortToken->aborted()))
        throw TransportError(TransportError::Kind::Aborted, QStringLiteral("The request was cancelled."));

    if (watch->timedOut)
        throw TransportError(TransportError::Kind::Timeout, QStringLiteral("The connection timed out."), 0,
                             isWrite && !watch->unsent);
    if (watch->silent)
        throw TransportError(TransportError::Kind::Timeout, QStringLiteral("The service did not answer in time."), 0,
                             isWrite);
    if (watch->writeRedirected)
        throw ApiException(
            QStringLiteral("The service redirected this request to another address, so it was not completed."),
            watch->writeRedirected);
    if (watch->redirectRefused)
        throw TransportError(TransportError::Kind::Redirect, QStringLiteral("The service redirected elsewhere."));
    if (watch->redirectLoop)
        throw TransportError(TransportError::Kind::Redirect,
                             QStringLiteral("The service kept redirecting the request."));
    if (!watch->certificateProblem.isEmpty())
        throw TransportError(TransportError::Kind::Certificate,
                             QStringLiteral("The service's certificate was refused (%1), so nothing was sent. A "
                                            "network that inspects secure connections can cause this.")
                                 .arg(watch->certificateProblem));
    readSome();
    if (watch->tooLarge)
        throw TransportError(TransportError::Kind::TooLarge, QStringLiteral("The reply was too large."));

    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = raw->error();
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw TransportError(TransportError::Kind::Timeout, QStringLiteral("The service did not answer in time."), 0,
                             isWrite);
    if (error == QNetworkReply::TooManyRedirectsError)
        throw TransportError(TransportError::Kind::Redirect,
                             QStringLiteral("The service kept redirecting the request."));
    if (error == QNetworkReply::InsecureRedirectError)
        throw TransportError(TransportError::Kind::Redirect, QStringLiteral("The service redirected elsewhere."));
    if (error == QNetworkReply::ProxyAuthenticationRequiredError || (statusAttr.isValid() && statusAttr.toInt() == 407))
        throw TransportError(TransportError::Kind::Proxy,
                             QStringLiteral("The network's proxy asks for a sign-in that ilvaran cannot give."));
    if (error == QNetworkReply::SslHandshakeFailedError)
        throw TransportError(TransportError::Kind::Certificate,
                             QStringLiteral("A secure connection to the service could not be made."));
    if (!statusAttr.isValid() || isTransportFailure(error))
        throw TransportError(TransportError::Kind::Connection, connectionText(error), 0,
                             isWrite && !failedBeforeSending(error));
    const int status = statusAttr.toInt();
    if (status >= 300)
        writing.answered();
    if (status < 200)
        throw TransportError(watch->redirects > 0 ? TransportError::Kind::Redirect : TransportError::Kind::Connection,
                             watch->redirects > 0 ? QStringLiteral("The service kept redirecting the request.")
                                                  : QStringLiteral("The service gave no final answer."),
                             0, isWrite);
    if (status >= 500)
        throw TransportError(TransportError::Kind::Server, QStringLiteral("Server error (%1).").arg(status), status);

    if (watch->unpacker)
        watch->unpacker->finish();
    if (watch->unknownCoding || (watch->unpacker && watch->unpacker->fault() != detail::Unpacker::Fault::None)) {
        // An accepted body that cannot be read is no answer (a write's may
        // have happened, so the drain counts it failed); a refusal's is as
        // good as blank.
        if (status >= 200 && status <= 299)
            throw DecodeError(watch->unknownCoding ? kUnknownCoding : kDamaged);
        watch->pieces.clear();
    }
    // A write that ends any other way counts as failed for the drain.
    if (status >= 200 && status <= 299)
        writing.done();
    co_return Received{status, std::move(watch->pieces), watch->streamed};
}

} // namespace ilv
