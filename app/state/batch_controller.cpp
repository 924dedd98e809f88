#include "state/batch_controller.h"

#include "core/api_client.h"
#include "services/batch_service.h"

#include <QPointer>

namespace ilv {

BatchController::BatchController(BatchService &service, QObject *parent) : QObject(parent), service_(service) {}

QCoro::Task<> BatchController::load()
{
    QPointer<BatchController> self(this);
    auto call = service_.tree();
    std::optional<BatchTree> tree;
    std::optional<QString> failure;
    try {
        tree = co_await std::move(call);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (const TransportError &e) {
        // Unreachable only when the service was not reached: no answer, or
        // a gateway's 502, 503 or 504 saying so. A 500 is the service's own
        // failure.
        const bool gateway = e.status() >= 502 && e.status() <= 504;
        const bool reached =
            e.kind() != TransportError::Kind::Connection && e.kind() != TransportError::Kind::Timeout && !gateway;
        failure = reached ? loadFailedText() : unreachableText();
    } catch (...) {
        failure = loadFailedText();
    }
    if (!self)
        co_return;
    if (tree) {
        tree_ = std::move(tree);
        loadError_.reset();
    } else {
        // A refresh that fails keeps the years shown: an empty list would
        // invite adding years that exist.
        if (!tree_)
            tree_ = BatchTree{};
        loadError_ = std::move(failure);
    }
    Q_EMIT changed();
}

QCoro::Task<> BatchController::_run(QString key, TreeCall call)
{
    QPointer<BatchController> self(this);
    busy_.mark(key);
    Q_EMIT changed();
    std::optional<BatchTree> reply;
    try {
        reply = co_await call(service_);
    } catch (...) {
        // Swallowed: the tree stays as it was.
    }
    if (!self)
        co_return;
    if (reply)
        tree_ = std::move(*reply);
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
