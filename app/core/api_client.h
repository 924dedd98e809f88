#pragma once
// The one REST client. Every service holds the same instance; no screen
// talks to it directly.

#include "core/api_options.h"
#include "core/drain.h"
#include "core/json_fwd.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QThreadPool>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace ilv {

class PersistentCookieJar;

namespace detail {
// An accepted body parsed on the decoders as it arrives.
struct BodyStream;
// Parse memory kept from reply to reply.
struct ArenaPool;
} // namespace detail

// Cancels requests at the network. Every request that a call starts while
// an AbortScope of the token is open (that is, synchronously inside the call
// that makes a service's task) belongs to the token; abort() ends them at
// once with TransportError Aborted, their replies unread, and a request
// started under an aborted token is never sent. A token that covers reads
// only leaves writes alone: they run to their answer.
class AbortToken {
public:
    enum class Covers { All, Reads };
    explicit AbortToken(Covers covers = Covers::All) : covers_(covers) {}
    void abort();
    bool aborted() const { return aborted_; }
    bool covers(bool write) const { return covers_ == Covers::All || !write; }

private:
    friend class ApiClient;
    Covers covers_;
    bool aborted_ = false;
    QList<QPointer<QNetworkReply>> replies_;
};

class AbortScope {
public:
    explicit AbortScope(std::shared_ptr<AbortToken> token);
    ~AbortScope();
    AbortScope(const AbortScope &) = delete;
    AbortScope &operator=(const AbortScope &) = delete;
    // The token of the innermost open scope, or none.
    static std::shared_ptr<AbortToken> current();
    // Runs `make` with `token`'s scope open and returns what it returns: a
    // coroutine that captured current() before its first suspension starts
    // its later requests under the caller's token this way.
    template <typename Make> static auto within(const std::shared_ptr<AbortToken> &token, Make &&make)
    {
        AbortScope scope(token);
        return std::forward<Make>(make)();
    }

private:
    std::shared_ptr<AbortToken> previous_;
};

// Query parameters in the order given; values are sent fully percent-encoded.
using Query = QList<QPair<QString, QString>>;

class ApiClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxReplyBytes = ApiOptions::kMaxReplyBytes;
    static constexpr int kProgressWindowMs = ApiOptions::kProgressWindowMs;
    static constexpr qint64 kProgressFloorBytes = ApiOptions::kProgressFloorBytes;
    static constexpr qint64 kReadBufferBytes = ApiOptions::kReadBufferBytes;

    using Options = ApiOptions;

    explicit ApiClient(Options options, QObject *parent = nullptr);
    ~ApiClient() override;

    // The application's client: base address from AppConfig, cookies under
    // "<app-data>/.cookies". When that folder cannot be found or made its own
    // (canKeepFiles() is then false) the cookies it holds, if it can be read,
    // are read, and the run's changes live in memory.
    static std::unique_ptr<ApiClient> create();

    // Whether the application data folder could be made at start; when not,
    // neither the sign-in nor the settings outlive the run.
    bool canKeepFiles() const { return canKeepFiles_; }

    [[nodiscard]] QCoro::Task<json::value> get(QString path, Query query = {});
    // A GET whose accepted reply is parsed and turned into a T by `decode` on
    // a worker thread, so that a large reply never holds up this one: the T
    // comes back by value and the call ends on a later turn of this thread.
    // `decode` reads nothing but the value it is given. Refusals, failures
    // and aborts end the call as get()'s do; an abort while decoding drops
    // the result.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> getDecoded(QString path, Query query, std::function<T(const json::value &)> decode)
    {
        auto out = std::make_shared<std::optional<T>>();
        // Named, not temporaries of the co_await: the compiler would destroy
        // a temporary holding `out` twice.
        RunsDecode fill = [out, decode = std::move(decode)](const json::value &body, std::optional<Runs> &) {
            out->emplace(decode(body));
        };
        QCoro::Task<> decoding = _getOffThread(std::move(path), std::move(query), std::move(fill));
        co_await std::move(decoding);
        co_return std::move(**out);
    }
    // A GET whose reply is an object with a long list of records under `key`:
    // as getDecoded, the records made by T::fromJson, in runs on workers
    // beside the parse, so that few are left to make when the last byte is
    // in. `decode` makes the R from the reply (whose `key` is then an empty
    // list) and the records; without it the records are the R. Defined in
    // core/api_records.h.
    template <typename T, typename R = QList<T>>
    [[nodiscard]] QCoro::Task<R> getRecords(QString path, Query query, std::string key,
                                            std::function<R(const json::object &, QList<T>)> decode = {});
    [[nodiscard]] QCoro::Task<json::value> post(QString path);
    [[nodiscard]] QCoro::Task<json::value> post(QString path, json::value body);
    [[nodiscard]] QCoro::Task<json::value> put(QString path, json::value body, Query query = {});
    // The body as JSON text already written, sent as it is.
    [[nodiscard]] QCoro::Task<json::value> putText(QString path, QByteArray body, Query query = {});
    [[nodiscard]] QCoro::Task<json::value> patch(QString path, json::value body);
    // DELETE; `delete` is a keyword.
    [[nodiscard]] QCoro::Task<json::value> del(QString path);
    [[nodiscard]] QCoro::Task<json::value> del(QString path, json::value body);

    // Ends every request in flight with TransportError Aborted, their
    // replies unread, so that the calls awaiting them finish now, and refuses
    // new ones the same way. The owner of the services calls it before they
    // go; the calls of a client destroyed without it never finish.
    void shutDown();

    // Erases every stored cookie, in memory and on disk.
    [[nodiscard]] QCoro::Task<> clearCookies();
    // Whether a cookie would go with a request to the service.
    bool hasCookies() const;

    const QString &baseUrl() const { return options_.baseUrl; }

    // What quitting and signing out wait for: every request other than a
    // GET holds it from its start to its end.
    Drain &drain() { return drain_; }

    // Whether the cookie file could not be written or erased during this
    // run (the sign-in then does not survive a restart, or a sign-out may not).
    bool hasFailedToSaveCookies() const;

    // The parse memory kept for the next decoded reply, in bytes.
    qint64 keptParseBytes() const;

Q_SIGNALS:
    // The cookie file could not be written or erased; emitted at each failure.
    void cookieSaveFailed();

public:
    // An identifier placed in a path, percent-encoded as one path segment
    // ("a/b#c" -> "a%2Fb%23c"); ordinary identifiers are unchanged. A path
    // with a "." or ".." segment is refused before sending
    // (std::invalid_argument), since it would name another resource.
    static QString segment(const QString &id);

    // The status rule's second half: a 2xx body unchanged, anything else an
    // ApiException with the body's text "message" or "Request failed (N).".
    static json::value _unwrap(int status, json::value body);

private:
    // A reply's bytes as read: one block when its length was announced,
    // else pieces small enough for the heap to reuse; none when an accepted
    // body went to a BodyStream instead.
    struct Received {
        int status = 0;
        QList<QByteArray> pieces;
        bool streamed = false;
    };

    [[nodiscard]] QCoro::Task<json::value> send(QByteArray verb, QString path, Query query,
                                                std::optional<json::value> body);
    // `body` is JSON text.
    [[nodiscard]] QCoro::Task<json::value> sendText(QByteArray verb, QString path, Query query,
                                                    std::optional<QByteArray> body);
    // The request and its reply's status and bytes, every transport rule applied.
    // With `stream`, an accepted body's bytes go to it as they are read.
    [[nodiscard]] QCoro::Task<Received> _exchange(QByteArray verb, QString path, Query query,
                                                  std::optional<QByteArray> body,
                                                  std::shared_ptr<detail::BodyStream> stream = {});
    // What runs of a list's elements were made into, in order.
    using Runs = std::vector<std::any>;
    // On a decoder: the reply's value and, when its list was handed out in
    // runs, what they were made into.
    using RunsDecode = std::function<void(const json::value &, std::optional<Runs> &)>;
    // With a `listKey`, the list under it goes out in runs to `makeRun`.
    [[nodiscard]] QCoro::Task<> _getOffThread(QString path, Query query, RunsDecode decode, std::string listKey = {},
                                              std::function<std::any(const json::value &)> makeRun = {});

    Options options_;
    bool shutDown_ = false;
    bool canKeepFiles_ = true;
    Drain drain_;
    QNetworkAccessManager *manager_;
    PersistentCookieJar *jar_;
    std::shared_ptr<detail::ArenaPool> arenas_;
    QTimer *dropArenas_;
    // Makes the records of a list's runs; declared before the decoders, which
    // hand it runs, so that it outlives them.
    QThreadPool runWorkers_;
    // Decodes large replies; its destructor waits for the running ones.
    QThreadPool decoders_;
};

} // namespace ilv
