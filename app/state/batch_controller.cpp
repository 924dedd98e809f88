#include "state/batch_controller.h"

#include "core/api_client.h"
#include "core/async.h"
#include "services/batch_service.h"

namespace ilv {

BatchController::BatchController(BatchService &service, QObject *parent) : QObject(parent), service_(service) {}

namespace {

// Unreachable only when the service was not reached: no answer, or a
// gateway's 502, 503 or 504 saying so. A 500 is the service's own failure.
bool unreachable(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransportError &e) {
        const bool gateway = e.status() >= 502 && e.status() <= 504;
        return e.kind() == TransportError::Kind::Connection || e.kind() == TransportError::Kind::Timeout || gateway;
    } catch (...) {
        return false;
    }
}

QString loadFailure(const Outcome<BatchTree> &r)
{
    if (r.api())
        return r.api()->message();
    return unreachable(r.error()) ? BatchController::unreachableText() : BatchController::loadFailedText();
}

} // namespace

QCoro::Task<> BatchController::load()
{
    Outcome<BatchTree> tree = co_await run(this, [this] { return service_.tree(); });
    if (tree.ok()) {
        tree_ = std::move(tree.value());
        loadError_.reset();
    } else {
        // A refresh that fails keeps the years shown: an empty list would
        // invite adding years that exist.
        if (!tree_)
            tree_ = BatchTree{};
        loadError_ = loadFailure(tree);
    }
    Q_EMIT changed();
}

std::optional<QString> BatchController::actionError(const QString &scope) const
{
    const auto it = actionErrors_.constFind(scope);
    return it == actionErrors_.constEnd() ? std::nullopt : std::optional(*it);
}

QCoro::Task<> BatchController::_run(QString key, QString scope, TreeCall call)
{
    busy_.mark(key);
    actionErrors_.remove(scope);
    Q_EMIT changed();
    // A failure leaves the tree as it was.
    Outcome<BatchTree> reply = co_await run(this, [&] { return call(service_); });
    // A conflict, or a change that may have been stored, leaves the tree
    // out of date: it is read again.
    const bool stale = !reply.ok() && (reply.writeUncertain() || (reply.api() && reply.api()->statusCode() == 409));
    if (reply.ok())
        tree_ = std::move(reply.value());
    else
        actionErrors_.insert(scope, unreachable(reply.error()) && !reply.writeUncertain()
                                        ? unreachableText()
                                        : reply.message(actionFailedText()));
    busy_.unmark(key);
    Q_EMIT changed();
    if (stale)
        co_await load();
}

QCoro::Task<> BatchController::addYear(QString name)
{
    return _run(addYearKey(), addYearKey(), [name](BatchService &s) { return s.addYear(name); });
}

QCoro::Task<> BatchController::importGrades(QString year)
{
    return _run(importKey(year), year, [year](BatchService &s) { return s.importGrades(year); });
}

QCoro::Task<> BatchController::addGrade(QString year, QString grade)
{
    return _run(addGradeKey(year), year, [year, grade](BatchService &s) { return s.addGrade(year, grade); });
}

QCoro::Task<> BatchController::activate(QString year)
{
    return _run(activateKey(year), year, [year](BatchService &s) { return s.activateYear(year); });
}

} // namespace ilv
