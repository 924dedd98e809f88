/*
 * Loads and edits the exam plan over HTTP. Every method ends in parseExamPlan, since writes answer
 * in the same form as the load. Exams and chapters have one path each, and the HTTP method chooses
 * the action: POST adds, DELETE removes, and PATCH sets an exam's date. The texts that identify
 * the target travel in the JSON body.
 */
#include "services/exam_service.h"

#include "core/json.h"

#include <initializer_list>

namespace ilv {

namespace {

// Holds only a reference to its value, so it is meant to live no longer than the _body call it is
// written in. Keeping one for later could leave it pointing at a destroyed string.
struct Field {
    const char *key;
    const QString &value;
};

// A body of text values, keys in the order given.
json::value _body(std::initializer_list<Field> fields)
{
    json::object o;
    for (const Field &f : fields)
        o[f.key] = dec::toJson(f.value);
    // The object is converted to a json::value here, so the result can be moved straight into a
    // request.
    return o;
}

// Shared by addExam, removeExam and setDate; a change here moves all three.
const QString _exams = QStringLiteral("/exams/exams");
const QString _chapters = QStringLiteral("/exams/chapters");

// The chapter a tag adds or removes.
json::value _chapterBody(const QString &year, const QString &grade, const QString &examId, const QString &subject,
                         const QString &regulation, const QString &chapter)
{
    // One builder for both directions, so addChapter and removeChapter name a chapter by the same
    // six keys and cannot drift apart.
    return _body({{"year", year},
                  {"grade", grade},
                  {"examId", examId},
                  {"subject", subject},
                  {"regulation", regulation},
                  {"chapter", chapter}});
}

} // namespace

// Bodies are built before the co_await: GCC 12 rejects an initializer list
// inside a co_await expression.

QCoro::Task<QList<ExamYear>> ExamService::load()
{
    co_return parseExamPlan(co_await api_.get(QStringLiteral("/exams/plan")));
}

QCoro::Task<QList<ExamYear>> ExamService::addExam(QString year, QString grade, QString name)
{
    json::value body = _body({{"year", year}, {"grade", grade}, {"name", name}});
    co_return parseExamPlan(co_await api_.post(_exams, std::move(body)));
}

QCoro::Task<QList<ExamYear>> ExamService::removeExam(QString year, QString grade, QString examId)
{
    json::value body = _body({{"year", year}, {"grade", grade}, {"examId", examId}});
    co_return parseExamPlan(co_await api_.del(_exams, std::move(body)));
}

QCoro::Task<QList<ExamYear>> ExamService::setDate(QString year, QString grade, QString examId, QString date)
{
    // The date goes out as the text it was given; its form is not checked here.
    json::value body = _body({{"year", year}, {"grade", grade}, {"examId", examId}, {"date", date}});
    co_return parseExamPlan(co_await api_.patch(_exams, std::move(body)));
}

QCoro::Task<QList<ExamYear>> ExamService::addChapter(QString year, QString grade, QString examId, QString subject,
                                                     QString regulation, QString chapter)
{
    // The references passed on are to this coroutine's own parameters, and toJson has turned them
    // into JSON before the request starts.
    json::value body = _chapterBody(year, grade, examId, subject, regulation, chapter);
    co_return parseExamPlan(co_await api_.post(_chapters, std::move(body)));
}

QCoro::Task<QList<ExamYear>> ExamService::removeChapter(QString year, QString grade, QString examId, QString subject,
                                                        QString regulation, QString chapter)
{
    json::value body = _chapterBody(year, grade, examId, subject, regulation, chapter);
    co_return parseExamPlan(co_await api_.del(_chapters, std::move(body)));
}

} // namespace ilv
