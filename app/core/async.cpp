#include "core/async.h"

#include "core/unsure_text.h"
#include "core/write_uncertain.h"

#include <QCoreApplication>

namespace ilv {

OutcomeBase::Failure OutcomeBase::failure() const
{
    if (!error_)
        return Failure::None;
    try {
        std::rethrow_exception(error_);
    } catch (const ApiException &) {
        return Failure::Refused;
    } catch (const WriteUncertain &) {
        return Failure::WriteUncertain;
    } catch (const DecodeError &) {
        return Failure::Unreadable;
    } catch (const TransportError &e) {
        return e.unanswered() ? Failure::WriteUncertain : Failure::Transport;
    } catch (...) {
        return Failure::Other;
    }
}

std::optional<ApiException> OutcomeBase::api() const
{
    if (!error_)
        return std::nullopt;
    try {
        std::rethrow_exception(error_);
    } catch (const ApiException &e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

QString OutcomeBase::message(const QString &fixed) const
{
    if (auto e = api())
        return e->message();
    if (writeUncertain())
        return unsure::text();
    // A refused certificate or a proxy's demand is not the screen's to word.
    try {
        if (error_)
            std::rethrow_exception(error_);
    } catch (const TransportError &e) {
        if (e.kind() == TransportError::Kind::Certificate || e.kind() == TransportError::Kind::Proxy)
            return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return fixed;
}

QString OutcomeBase::description() const
{
    if (!error_)
        return {};
    if (writeUncertain())
        return unsure::text();
    try {
        std::rethrow_exception(error_);
    } catch (const ApiException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("The request failed.");
    }
}

void OutcomeBase::_throwNoValue() const
{
    if (error_)
        std::rethrow_exception(error_);
    throw std::logic_error("The outcome holds no value.");
}

namespace {

// The work scope of a context: a child of it, so it goes with it. It
// covers reads: a write the screen sent still ends at its answer.
class WorkScope : public QObject {
public:
    explicit WorkScope(QObject *context)
        : QObject(context), token(std::make_shared<AbortToken>(AbortToken::Covers::Reads))
    {
    }
    ~WorkScope() override
    {
        // While a widget's children go its pointers still answer; on the
        // next turn they answer none, so what the abort resumes sees it gone.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [t = token] { t->abort(); }, Qt::QueuedConnection);
        else
            token->abort();
    }

    const std::shared_ptr<AbortToken> token;
};

} // namespace

std::shared_ptr<AbortToken> workScope(QObject *context)
{
    if (!context)
        return {};
    // Made after the context's own children, so looked for from the end.
    const QObjectList &children = context->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto *scope = dynamic_cast<WorkScope *>(*it))
            return scope->token;
    return (new WorkScope(context))->token;
}

namespace detail {

namespace {

// A suspended step, resumed exactly once: by the turn posted to its context,
// or, when that turn is dropped with the context, by one on the application
// (never inside the context's destructor), or at last at once.
struct Pending {
    Pending(std::coroutine_handle<> h, bool *gone, bool last) : h(h), gone(gone), last(last) {}
    Pending(const Pending &) = delete;
    Pending &operator=(const Pending &) = delete;
    ~Pending();

    std::coroutine_handle<> h;
    bool *gone;
    bool last; // posted to the application already
};

void post(QObject *target, std::shared_ptr<Pending> p)
{
    QMetaObject::invokeMethod(
        target,
        [p] {
            if (std::coroutine_handle<> h = std::exchange(p->h, {}))
                h.resume();
        },
        Qt::QueuedConnection);
}

Pending::~Pending()
{
    std::coroutine_handle<> handle = std::exchange(h, {});
    if (!handle)
        return;
    *gone = true;
    QCoreApplication *app = QCoreApplication::instance();
    if (!last && app && !QCoreApplication::closingDown())
        post(app, std::make_shared<Pending>(handle, gone, true));
    else
        handle.resume();
}

} // namespace

void resumeLater(QObject *context, std::coroutine_handle<> h, bool *gone)
{
    auto pending = std::make_shared<Pending>(h, gone, false);
    if (context)
        post(context, std::move(pending));
}

bool isAbandoned(const std::exception_ptr &e)
{
    if (!e)
        return false;
    try {
        std::rethrow_exception(e);
    } catch (const Abandoned &) {
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace detail

} // namespace ilv
