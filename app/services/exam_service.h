/*
 * Offers the exam plan as a set of coroutines over a shared API client. The service keeps no plan
 * of its own, so a caller replaces its copy with the list each call returns and needs no second
 * load after a write.
 */
#pragma once
// The exam plan's calls. Each answers with the whole plan.

#include "core/api_client.h"
#include "models/exam_plan.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace ilv {

class ExamService {
public:
    // Stores a reference, so the client must outlive the service and its running tasks.
    explicit ExamService(ApiClient &api) : api_(api) {}

    [[nodiscard]] QCoro::Task<QList<ExamYear>> load();
    [[nodiscard]] QCoro::Task<QList<ExamYear>> addExam(QString year, QString grade, QString name);
    [[nodiscard]] QCoro::Task<QList<ExamYear>> removeExam(QString year, QString grade, QString examId);
    // `date`: "YYYY-MM-DD".
    [[nodiscard]] QCoro::Task<QList<ExamYear>> setDate(QString year, QString grade, QString examId, QString date);
    [[nodiscard]] QCoro::Task<QList<ExamYear>> addChapter(QString year, QString grade, QString examId, QString subject,
                                                          QString regulation, QString chapter);
    [[nodiscard]] QCoro::Task<QList<ExamYear>> removeChapter(QString year, QString grade, QString examId,
                                                             QString subject, QString regulation, QString chapter);

private:
    ApiClient &api_;
};

} // namespace ilv
