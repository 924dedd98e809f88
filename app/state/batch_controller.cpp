#include "state/batch_controller.h"

#include "services/batch_service.h"

#include <QPointer>

namespace ilv {

BatchController::BatchController(BatchService &service, QObject *parent) : QObject(parent), service_(service) {}

QCoro::Task<> BatchController::load()
{
    QPointer<BatchController> self(this);
    auto call = service_.tree();
    BatchTree tree;
    try {
        tree = co_await std::move(call);
    } catch (...) {
        tree = BatchTree{};
    }
    if (!self)
        co_return;
    tree_ = std::move(tree);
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
