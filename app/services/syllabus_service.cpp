/*
 * Loads and saves syllabus trees over "/syllabus", with one Chain per scope putting its requests
 * in order. _save() starts pump() when the chain is idle, or else leaves its body in the single
 * waiting slot; pump() sends until that slot is empty, then wakes the loads queued in quiet.
 * Coroutines hold the Chain by shared_ptr, so it can outlive the service, and alive tells them
 * whether the client may still be used.
 */
#include "services/syllabus_service.h"

#include "core/completion.h"
#include "core/json.h"

#include <optional>
#include <vector>

namespace ilv {

namespace {
Query _scopeQuery(SyllabusScope scope) { return Query{{QStringLiteral("scope"), scopeName(scope)}}; }
} // namespace

struct SyllabusService::Chain {
    using Ended = Completion<std::exception_ptr>;
    struct Job {
        QByteArray body;
        std::vector<std::shared_ptr<Ended>> waiters;
    };

    explicit Chain(SyllabusScope s) : scope(s) {}
    bool busy() const { return running || waiting.has_value(); }

    SyllabusScope scope;
    bool running = false;
    bool alive = true; // the service still exists
    std::optional<Job> waiting;
    std::vector<std::shared_ptr<Completion<bool>>> quiet; // loads waiting for the chain to end

    // Sends `job`, then whatever is waiting, until nothing is.
    [[nodiscard]] static QCoro::Task<> pump(std::shared_ptr<Chain> chain, ApiClient *api, Job job)
    {
        // QCoro starts a task at once, so this is set before pump() returns and the next save sees
        // it.
        chain->running = true;
        for (;;) {
            std::exception_ptr error;
            try {
                if (!chain->alive)
                    throw TransportError(TransportError::Kind::Aborted, QStringLiteral("The service has closed."));
                // A save is never cancelled with the request that led to it.
                auto put = [&] {
                    // Covers only the making of the call; it ends with the lambda, before the
                    // coroutine suspends.
                    AbortScope none(nullptr);
                    return api->putText(QStringLiteral("/syllabus"), std::move(job.body), _scopeQuery(chain->scope));
                }();
                co_await std::move(put);
            } catch (...) {
                error = std::current_exception();
            }
            // running is still true here, so a save made by a resumed waiter lands in waiting and
            // is picked up below.
            for (const auto &w : job.waiters)
                w->complete(error);
            if (!chain->waiting)
                break;
            job = std::move(*chain->waiting);
            chain->waiting.reset();
        }
        chain->running = false;
        // The list is swapped out first: a woken load may queue itself again while this loop runs.
        for (const auto &q : std::exchange(chain->quiet, {}))
            q->complete(true);
    }
};

// Other methods index chains_ by the scope's numeric value, so this order must match the enum's.
SyllabusService::SyllabusService(ApiClient &api)
    : api_(api), chains_{std::make_shared<Chain>(SyllabusScope::curriculum),
                         std::make_shared<Chain>(SyllabusScope::extra)}
{
}

SyllabusService::~SyllabusService()
{
    for (const auto &c : chains_)
        c->alive = false;
}

bool SyllabusService::saving(SyllabusScope scope) const { return chains_[std::size_t(scope)]->busy(); }

QCoro::Task<SyllabusTree> SyllabusService::load(SyllabusScope scope)
{
    // The caller's abort token, for the request sent after the wait.
    const std::shared_ptr<AbortToken> token = AbortScope::current();
    const std::shared_ptr<Chain> chain = chains_[std::size_t(scope)];
    ApiClient *api = &api_;
    // Checked again after each wake: another save may have started before this load resumed.
    while (chain->busy()) {
        auto quiet = std::make_shared<Completion<bool>>();
        chain->quiet.push_back(quiet);
        co_await quiet->wait();
        if (!chain->alive)
            throw TransportError(TransportError::Kind::Aborted, QStringLiteral("The service has closed."));
    }
    const json::value body =
        co_await AbortScope::within(token, [&] { return api->get(QStringLiteral("/syllabus"), _scopeQuery(scope)); });
    const json::object &o = dec::asObject(body);
    co_return syllabusFromJson(dec::field(o, "grades"));
}

QCoro::Task<> SyllabusService::save(SyllabusScope scope, const SyllabusTree &grades)
{
    // Not a coroutine, so the reference to grades is not needed after this call returns.
    return _save(scope, syllabusSaveBody(grades));
}

QCoro::Task<> SyllabusService::_save(SyllabusScope scope, QByteArray body)
{
    const std::shared_ptr<Chain> chain = chains_[std::size_t(scope)];
    auto ended = std::make_shared<Chain::Ended>();
    if (chain->running) {
        if (!chain->waiting)
            chain->waiting.emplace();
        // With A running, B then C leaves only C's body here; both callers wait on it.
        chain->waiting->body = std::move(body);
        chain->waiting->waiters.push_back(ended);
    } else {
        // Catches everything, so the dropped task loses nothing.
        auto pumping = Chain::pump(chain, &api_, Chain::Job{std::move(body), {ended}});
        Q_UNUSED(pumping);
    }
    const std::exception_ptr error = co_await ended->wait();
    if (error)
        std::rethrow_exception(error);
}

} // namespace ilv
