#include "state/batch_controller.h"

#include "core/api_client.h"
#include "core/async.h"
#include "services/batch_service.h"

namespace ilv {

BatchController::BatchController(BatchService &service, QObject *parent) : QObject(parent), service_(service) {}

namespace {

QString loadFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.message();
    } catch (const TransportError &e) {
        // Unreachable only when the service was not reached: no answer, or
        // a gateway's 502, 503 or 504 saying so. A 500 is the service's own
        // failure.
        const bool gateway = e.status() >= 502 && e.status() <= 504;
        const bool reached =
            e.kind() != TransportError::Kind::Connection && e.kind() != TransportError::Kind::Timeout && !gateway;
        return reached ? BatchController::loadFailedText() : BatchController::unreachableText();
    } catch (...) {
        return BatchController::loadFailedText();
    }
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
        loadError_ = loadFailure(tree.error());
    }
    Q_EMIT changed();
}

QCoro::Task<> BatchController::_run(QString key, TreeCall call)
{
    busy_.mark(key);
    Q_EMIT changed();
    // A failure leaves the tree as it was.
    Outcome<BatchTree> reply = co_await run(this, [&] { return call(service_); });
    if (reply.ok())
        tree_ = std::move(reply.value());
    busy_.unmark(key);
    Q_EMIT changed();
}

QCoro::Task<> BatchController::addYear(QString name)
{
    return _run(addYearKey(), [name](BatchService &s) { return s.addYear(name); });
}

QCoro::Task<> BatchController::importGrades(QString year)
{
    return _run(importKey(year), [year](BatchService &s) { return s.importGrades(year); });
}

QCoro::Task<> BatchController::addGrade(QString year, QString grade)
{
    return _run(addGradeKey(year), [year, grade](BatchService &s) { return s.addGrade(year, grade); });
}

QCoro::Task<> BatchController::activate(QString year)
{
    return _run(activateKey(year), [year](BatchService &s) { return s.activateYear(year); });
}

} // namespace ilv
