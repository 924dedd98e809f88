#include "state/exam_controller.h"

#include "core/async.h"
#include "services/exam_service.h"

namespace ilv {

ExamController::ExamController(ExamService &service, QObject *parent) : QObject(parent), service_(service) {}

void ExamController::_notify()
{
    if (!disposed_)
        Q_EMIT changed();
}

bool ExamController::_offer(const Newest::Place &place, QList<ExamYear> plan)
{
    if (!order_.take(place))
        return false;
    years_ = std::move(plan);
    return true;
}

QCoro::Task<> ExamController::load()
{
    const Newest::Place place = order_.place();
    std::optional<Outcome<QList<ExamYear>>> r = co_await step(this, loads_.next([s = &service_] { return s->load(); }));
    if (!r)
        co_return; // a newer load decides
    if (r->ok()) {
        _offer(place, std::move(r->value()));
        error_.reset();
    } else if (order_.current(place)) {
        // Every failure reads the same. It leaves the empty plan but takes no
        // rank: an earlier change's answer still replaces it.
        years_ = QList<ExamYear>{};
        error_ = loadErrorText();
    }
    _notify();
}

QCoro::Task<> ExamController::_run(QString key, PlanCall call, Failed failed)
{
    const Newest::Place place = order_.place();
    busy_.mark(key);
    error_.reset();
    _notify();
    Outcome<QList<ExamYear>> plan = co_await run(this, [&] { return call(service_); });
    if (plan.ok()) {
        // Dropped as older: it may hold a write that committed last.
        if (!_offer(place, std::move(plan.value())))
            stale_ = true;
    } else {
        error_ = changeErrorText(); // every failure reads the same; the plan stays
        if (failed)
            failed(plan);
    }
    busy_.unmark(key);
    _notify();
    if (disposed_ && busy_.isEmpty())
        Q_EMIT settled();
    if (stale_ && busy_.isEmpty() && !disposed_) {
        stale_ = false;
        within(this).run(load(), [](Outcome<void>) {});
    }
}

namespace {
// The failure leaves no doubt that nothing was stored: the service said no,
// or the request never went out.
bool surelyNotStored(const OutcomeBase &o)
{
    if (o.failure() == OutcomeBase::Failure::Refused)
        return true;
    try {
        std::rethrow_exception(o.error());
    } catch (const TransportError &e) {
        using K = TransportError::Kind;
        return e.kind() == K::Server || e.kind() == K::Certificate || e.kind() == K::Proxy;
    } catch (...) {
    }
    return false;
}
} // namespace

QCoro::Task<> ExamController::addExam(QString year, QString grade, QString name)
{
    return _run(
        addExamKey(year, grade), [year, grade, name](ExamService &s) { return s.addExam(year, grade, name); },
        [this, year, grade, name](const OutcomeBase &r) { Q_EMIT addFailed(year, grade, name, !surelyNotStored(r)); });
}

QCoro::Task<> ExamController::removeExam(QString year, QString grade, QString examId)
{
    return _run(examKey(examId), [year, grade, examId](ExamService &s) { return s.removeExam(year, grade, examId); });
}

QCoro::Task<> ExamController::setDate(QString year, QString grade, QString examId, QString date)
{
    return _run(dateKey(examId),
                [year, grade, examId, date](ExamService &s) { return s.setDate(year, grade, examId, date); });
}

QCoro::Task<> ExamController::addChapter(QString year, QString grade, QString examId, QString subject,
                                         QString regulation, QString chapter)
{
    return _run(chapterKey(examId, regulation, chapter),
                [=](ExamService &s) { return s.addChapter(year, grade, examId, subject, regulation, chapter); });
}

QCoro::Task<> ExamController::removeChapter(QString year, QString grade, QString examId, QString subject,
                                            QString regulation, QString chapter)
{
    return _run(chapterKey(examId, regulation, chapter),
                [=](ExamService &s) { return s.removeChapter(year, grade, examId, subject, regulation, chapter); });
}

std::optional<Exam> ExamController::findExam(const QString &year, const QString &grade, const QString &examId) const
{
    if (!years_)
        return std::nullopt;
    for (const ExamYear &y : *years_) {
        if (y.year != year)
            continue;
        for (const ExamGrade &g : y.grades) {
            if (g.name != grade)
                continue;
            for (const Exam &e : g.exams)
                if (e.id == examId)
                    return e;
        }
    }
    return std::nullopt;
}

} // namespace ilv
