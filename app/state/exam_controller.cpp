#include "state/exam_controller.h"

#include "services/exam_service.h"

#include <QPointer>

namespace ilv {

ExamController::ExamController(ExamService &service, QObject *parent) : QObject(parent), service_(service) {}

void ExamController::_notify()
{
    if (!disposed_)
        Q_EMIT changed();
}

void ExamController::_offer(quint64 ticket, QList<ExamYear> plan)
{
    if (ticket <= shown_)
        return;
    shown_ = ticket;
    years_ = std::move(plan);
}

QCoro::Task<> ExamController::load()
{
    QPointer<ExamController> self(this);
    const quint64 ticket = ++started_;
    std::optional<QList<ExamYear>> plan;
    try {
        plan = co_await service_.load();
    } catch (...) {
        // Every failure reads the same.
    }
    if (!self)
        co_return;
    if (ticket > shown_) {
        // An older load's outcome never replaces a newer plan.
        _offer(ticket, plan ? std::move(*plan) : QList<ExamYear>{});
        error_ = plan ? std::nullopt : std::optional<QString>(loadErrorText());
    }
    _notify();
}

QCoro::Task<> ExamController::_run(QString key, PlanCall call)
{
    QPointer<ExamController> self(this);
    const quint64 ticket = ++started_;
    busy_.push_back(key);
    error_.reset();
    _notify();
    std::optional<QList<ExamYear>> plan;
    try {
        plan = co_await call(service_);
    } catch (...) {
        // Every failure reads the same; the plan stays.
    }
    if (!self)
        co_return;
    if (plan)
        _offer(ticket, std::move(*plan));
    else
        error_ = changeErrorText();
    busy_.removeOne(key);
    _notify();
}

QCoro::Task<> ExamController::addExam(QString year, QString grade, QString name)
{
    return _run(addExamKey(year, grade),
                [year, grade, name](ExamService &s) { return s.addExam(year, grade, name); });
}

QCoro::Task<> ExamController::removeExam(QString year, QString grade, QString examId)
{
    return _run(examKey(examId),
                [year, grade, examId](ExamService &s) { return s.removeExam(year, grade, examId); });
}

QCoro::Task<> ExamController::setDate(QString year, QString grade, QString examId, QString date)
{
    return _run(dateKey(examId),
                [year, grade, examId, date](ExamService &s) { return s.setDate(year, grade, examId, date); });
}

QCoro::Task<> ExamController::addChapter(QString year, QString grade, QString examId, QString subject,
                                         QString regulation, QString chapter)
{
    return _run(chapterKey(examId, regulation, chapter), [=](ExamService &s) {
        return s.addChapter(year, grade, examId, subject, regulation, chapter);
    });
}

QCoro::Task<> ExamController::removeChapter(QString year, QString grade, QString examId, QString subject,
                                            QString regulation, QString chapter)
{
    return _run(chapterKey(examId, regulation, chapter), [=](ExamService &s) {
        return s.removeChapter(year, grade, examId, subject, regulation, chapter);
    });
}

std::optional<Exam> ExamController::findExam(const QString &year, const QString &grade,
                                             const QString &examId) const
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
