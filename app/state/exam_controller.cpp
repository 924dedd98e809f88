/*
 * Holds the exam plan and runs its changes against the service. Each public change hands _run a
 * busy key, the call and, where the plan can prove the result, a check. _run and load() both take
 * a place in order_ before calling, and _offer lets an answer replace the plan only if its place
 * allows it. Dropped or doubtful answers set stale_, and the last change to end starts load(),
 * which then asks the waiting checks.
 */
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

// Every plan that an answer brings goes through here. False means the plan was discarded and the
// held one is untouched; _run answers that with a reload, while load() needs none.
bool ExamController::_offer(const Newest::Place &place, QList<ExamYear> plan)
{
    if (!order_.take(place))
        return false;
    years_ = std::move(plan);
    return true;
}

QCoro::Task<> ExamController::load()
{
    // Taken before the wait, so that the plan ranks by when its call started and not by when the
    // answer came.
    const Newest::Place place = order_.place();
    std::optional<Outcome<QList<ExamYear>>> r = co_await step(this, loads_.next([s = &service_] { return s->load(); }));
    if (!r)
        co_return; // a newer load decides
    if (r->ok()) {
        // The result is not needed: if a later call's plan is already held, this one is dropped,
        // and the checks below are asked of the held plan.
        _offer(place, std::move(r->value()));
        error_.reset();
        // What the changes whose answer was lost turned out to be.
        for (const auto &shows : std::exchange(checks_, {})) {
            if (shows(*this))
                notice_ = unsure::recordedText();
            else
                error_ = unsure::notShownText();
        }
    } else if (order_.current(place)) {
        // Every failure reads the same. It leaves the empty plan but takes no
        // rank: an earlier change's answer still replaces it.
        years_ = QList<ExamYear>{};
        error_ = loadErrorText();
    }
    _notify();
}

// The common path of every change: mark and notify, call, sort the outcome, unmark and notify
// again, then reload if needed. The arguments are taken by value because they are used after the
// wait.
QCoro::Task<> ExamController::_run(QString key, UnsureWrites::Kind kind, PlanCall call,
                                   std::function<bool(const ExamController &)> shows, Failed failed)
{
    // Example: change A starts, then B. B's answer comes first and is held; A's answer then has
    // the older place, is dropped and sets stale_, so the plan is read again when no change is
    // left.
    const Newest::Place place = order_.place();
    busy_.mark(key);
    error_.reset();
    notice_.reset();
    _notify();
    Outcome<QList<ExamYear>> plan = co_await run(this, [&] { return call(service_); });
    // Asked once for every outcome, and before _offer below moves the plan out.
    const bool done = unsure_.done(key, kind, plan);
    if (plan.ok()) {
        // Dropped as older: it may hold a write that committed last.
        if (!_offer(place, std::move(plan.value())))
            stale_ = true;
    } else if (done) {
        // Refused as done already after its answer was lost: read the plan.
        stale_ = true;
    } else if (plan.writeUncertain()) {
        error_ = unsure::text(); // it may have gone through: read the plan before it is offered again
        if (shows)
            checks_.push_back(std::move(shows));
        // The reload this brings also asks the check just added; if that load fails, the check
        // stays in checks_ for the next one.
        stale_ = true;
        if (failed)
            failed(plan);
    } else {
        error_ = changeErrorText(); // every failure reads the same; the plan stays
        if (failed)
            failed(plan);
    }
    busy_.unmark(key);
    _notify();
    // _notify() is silent once disposed, so an owner that waits for the running changes hears of
    // their end through this signal instead. The mark must be cleared first, or the list would not
    // be empty.
    if (disposed_ && busy_.isEmpty())
        Q_EMIT settled();
    // Waits for the last running change, so that several doubtful answers cost one reload. The
    // flag is cleared before the load starts, and the load is not awaited, so the change's own
    // task does not wait for it.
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
    // A refusal is an answer from the service, so there is no doubt to report.
    if (o.failure() == OutcomeBase::Failure::Refused)
        return true;
    // Rethrowing is how the stored exception's type is found out. A kind not listed here, such as
    // a timeout, falls to false, and addFailed then reports the add as uncertain.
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
    // The lambdas copy the names, since the check may run in a later load, after this call has
    // returned. It looks for the exam by name within its year and grade, because the id of a new
    // exam is not known here.
    return _run(
        addExamKey(year, grade), UnsureWrites::Kind::Create,
        [year, grade, name](ExamService &s) { return s.addExam(year, grade, name); },
        [year, grade, name](const ExamController &c) {
            for (const ExamYear &y : c.years_.value_or(QList<ExamYear>{}))
                for (const ExamGrade &g : y.grades)
                    if (y.year == year && g.name == grade)
                        for (const Exam &e : g.exams)
                            if (e.name == name)
                                return true;
            return false;
        },
        [this, year, grade, name](const OutcomeBase &r) { Q_EMIT addFailed(year, grade, name, !surelyNotStored(r)); });
}

QCoro::Task<> ExamController::removeExam(QString year, QString grade, QString examId)
{
    // The removal is proved by absence: the check holds when the plan no longer has the exam under
    // this year and grade.
    return _run(
        examKey(examId), UnsureWrites::Kind::Remove,
        [year, grade, examId](ExamService &s) { return s.removeExam(year, grade, examId); },
        [year, grade, examId](const ExamController &c) { return !c.findExam(year, grade, examId); });
}

QCoro::Task<> ExamController::setDate(QString year, QString grade, QString examId, QString date)
{
    return _run(
        dateKey(examId), UnsureWrites::Kind::Change,
        [year, grade, examId, date](ExamService &s) { return s.setDate(year, grade, examId, date); },
        [year, grade, examId, date](const ExamController &c) {
            // The exam must still be there and carry the new date; a missing exam counts as not
            // shown.
            const std::optional<Exam> e = c.findExam(year, grade, examId);
            return e && e->date == date;
        });
}

QCoro::Task<> ExamController::addChapter(QString year, QString grade, QString examId, QString subject,
                                         QString regulation, QString chapter)
{
    // Adding and removing one chapter share this key, so either marks it busy for both. No check
    // is passed: after a lost answer the plan is read again, but no notice follows.
    return _run(chapterKey(examId, regulation, chapter), UnsureWrites::Kind::Change,
                [=](ExamService &s) { return s.addChapter(year, grade, examId, subject, regulation, chapter); });
}

QCoro::Task<> ExamController::removeChapter(QString year, QString grade, QString examId, QString subject,
                                            QString regulation, QString chapter)
{
    return _run(chapterKey(examId, regulation, chapter), UnsureWrites::Kind::Change,
                [=](ExamService &s) { return s.removeChapter(year, grade, examId, subject, regulation, chapter); });
}

// Returns a copy, which stays valid when a later answer replaces the plan. Before the first load
// ends there is no plan, and the result is none.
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
