/*
 * Turns each call on the academic structure into one HTTP request and its reply into a model.
 * Arguments become a JSON body through _body, or a Query for reads, and the reply goes through
 * _decode to the fromJson of the result type; exams, whose reply wraps a list, is the exception.
 * Between calls the service holds nothing but the reference to the API client, so the year and
 * grade are passed anew each time. Writes return what the service answers, which lets a caller
 * replace its old copy.
 */
#include "services/batch_service.h"
#include "core/json.h"
#include "services/id_segment.h"

namespace ilv {

namespace {

// The reply of every call must be an object.
const json::object &_map(const json::value &body) { return dec::asObject(body, "reply"); }

// A body of text values, keys in the order given.
struct Field {
    // Not copied, so it must outlive the Field. The callers here pass string literals.
    const char *key;
    QString value;
};
// Handles text values only; callers add booleans, numbers and lists to the returned object
// afterwards. A key given twice would end up with the later value.
json::object _body(std::initializer_list<Field> fields)
{
    json::object o;
    for (const Field &f : fields)
        o[f.key] = dec::toJson(f.value);
    return o;
}

// The body is usually the temporary result of the co_await in the caller's co_return expression.
// It lives until that expression ends, so the reference stays valid while fromJson reads it.
template <typename T> T _decode(const json::value &body) { return T::fromJson(_map(body)); }

} // namespace

// Bodies and queries are built before the co_await: GCC 12 rejects an
// initializer list inside a co_await expression.

// --- year tree --------------------------------------------------------------

QCoro::Task<BatchTree> BatchService::tree()
{
    // The full year tree takes no arguments, so there is no query.
    co_return _decode<BatchTree>(co_await api_.get(QStringLiteral("/batches")));
}

QCoro::Task<BatchTree> BatchService::addYear(QString name)
{
    // Built as a local and then moved into the request; after the move it must not be read again.
    json::object body = _body({{"name", name}});
    co_return _decode<BatchTree>(co_await api_.post(QStringLiteral("/batches/years"), std::move(body)));
}

QCoro::Task<BatchTree> BatchService::importGrades(QString year)
{
    json::object body = _body({{"year", year}});
    co_return _decode<BatchTree>(co_await api_.post(QStringLiteral("/batches/import"), std::move(body)));
}

QCoro::Task<BatchTree> BatchService::addGrade(QString year, QString grade)
{
    json::object body = _body({{"year", year}, {"grade", grade}});
    co_return _decode<BatchTree>(co_await api_.post(QStringLiteral("/batches/grades"), std::move(body)));
}

QCoro::Task<BatchTree> BatchService::activateYear(QString year)
{
    json::object body = _body({{"year", year}});
    // Added after _body so that it goes out as a JSON true and not as the text "true".
    body["active"] = true;
    co_return _decode<BatchTree>(co_await api_.post(QStringLiteral("/batches/active"), std::move(body)));
}

QCoro::Task<BatchTree> BatchService::removeGrade(QString year, QString grade)
{
    // The grade to remove is named in the body of the DELETE, not in its path, so idSegment's
    // check for empty values does not apply here.
    json::object body = _body({{"year", year}, {"grade", grade}});
    co_return _decode<BatchTree>(co_await api_.del(QStringLiteral("/batches/grades"), std::move(body)));
}

// --- one grade --------------------------------------------------------------

QCoro::Task<GradeDetail> BatchService::grade(QString year, QString grade)
{
    // Reads carry their arguments in the query: the same year and grade pair that the writes put
    // in a body.
    Query query{{QStringLiteral("year"), year}, {QStringLiteral("grade"), grade}};
    co_return _decode<GradeDetail>(co_await api_.get(QStringLiteral("/batches/grade"), std::move(query)));
}

QCoro::Task<GradeTimetables> BatchService::timetables(QString year, QString grade)
{
    Query query{{QStringLiteral("year"), year}, {QStringLiteral("grade"), grade}};
    co_return _decode<GradeTimetables>(co_await api_.get(QStringLiteral("/batches/timetable"), std::move(query)));
}

QCoro::Task<GradeDetail> BatchService::saveSections(QString year, QString grade)
{
    json::object body = _body({{"year", year}, {"grade", grade}});
    co_return _decode<GradeDetail>(co_await api_.post(QStringLiteral("/batches/save-sections"), std::move(body)));
}

QCoro::Task<GradeDetail> BatchService::addSection(QString year, QString grade, QString section)
{
    json::object body = _body({{"year", year}, {"grade", grade}, {"section", section}});
    co_return _decode<GradeDetail>(co_await api_.post(QStringLiteral("/batches/sections"), std::move(body)));
}

// `mode` goes out as given, with no check here, so the caller must pass one of the values listed
// in the header.
QCoro::Task<GradeDetail> BatchService::shuffle(QString year, QString grade, QString mode)
{
    json::object body = _body({{"year", year}, {"grade", grade}, {"mode", mode}});
    co_return _decode<GradeDetail>(co_await api_.post(QStringLiteral("/batches/shuffle"), std::move(body)));
}

QCoro::Task<GradeDetail> BatchService::importStudents(QString fromYear, QString fromGrade, QStringList sections,
                                                      QString toYear, QString toGrade, bool shuffle)
{
    json::object body = _body({{"fromYear", fromYear}, {"fromGrade", fromGrade}});
    // The list cannot go through _body. The two target fields are set after it, not in the call
    // above, to keep the key order: fromYear, fromGrade, sections, toYear, toGrade, shuffle.
    body["sections"] = dec::toJson(sections);
    body["toYear"] = dec::toJson(toYear);
    body["toGrade"] = dec::toJson(toGrade);
    // Inside this method the name means the bool parameter, which hides the shuffle method.
    body["shuffle"] = shuffle;
    co_return _decode<GradeDetail>(co_await api_.post(QStringLiteral("/batches/import-students"), std::move(body)));
}

// --- holidays and exams -----------------------------------------------------

QCoro::Task<HolidayData> BatchService::holidays(QString year, QString grade)
{
    Query query{{QStringLiteral("year"), year}};
    // An empty grade must leave the key out, not send it blank: grade "" asks with the year alone,
    // grade "8" with year and grade.
    if (!grade.isEmpty())
        query.append({QStringLiteral("grade"), grade});
    co_return _decode<HolidayData>(co_await api_.get(QStringLiteral("/holidays"), std::move(query)));
}

QCoro::Task<HolidayData> BatchService::addHoliday(QString year, QString name, QString category, QString from,
                                                  QString to, QString grade)
{
    json::object body = _body({{"year", year}, {"name", name}, {"category", category}, {"from", from}, {"to", to}});
    body["allGrades"] = true;
    // As in holidays(), the key appears only when a grade is given.
    if (!grade.isEmpty())
        body["grade"] = dec::toJson(grade);
    co_return _decode<HolidayData>(co_await api_.post(QStringLiteral("/holidays"), std::move(body)));
}

QCoro::Task<HolidayData> BatchService::removeHoliday(QString year, QString id, QString grade)
{
    // Both year and id go out in the body; the optional grade follows the same rule as in
    // addHoliday.
    json::object body = _body({{"year", year}, {"id", id}});
    if (!grade.isEmpty())
        body["grade"] = dec::toJson(grade);
    co_return _decode<HolidayData>(co_await api_.del(QStringLiteral("/holidays"), std::move(body)));
}

QCoro::Task<QList<GradeExam>> BatchService::exams(QString year, QString grade)
{
    Query query{{QStringLiteral("year"), year}, {QStringLiteral("grade"), grade}};
    // Kept in a local because the list sits under "exams" inside the reply object, so the records
    // are read out of it instead of decoding the reply as one model.
    const json::value reply = co_await api_.get(QStringLiteral("/exams/grade"), std::move(query));
    co_return dec::records<GradeExam>(_map(reply), "exams");
}

// --- generated plan ---------------------------------------------------------

QCoro::Task<GenPlan> BatchService::generate(QString year)
{
    // A plain GET with the year; the plan in the reply is for the caller to look at before calling
    // commit.
    Query query{{QStringLiteral("year"), year}};
    co_return _decode<GenPlan>(co_await api_.get(QStringLiteral("/batches/generate"), std::move(query)));
}

QCoro::Task<CommitResult> BatchService::commit(QString year)
{
    // Only the year is sent. The plan returned by generate is not passed back, so changes made to
    // a local GenPlan have no effect on the commit.
    json::object body = _body({{"year", year}});
    co_return _decode<CommitResult>(co_await api_.post(QStringLiteral("/batches/generate/commit"), std::move(body)));
}

// --- seats ------------------------------------------------------------------

QCoro::Task<SeatData> BatchService::seats(QString year)
{
    Query query{{QStringLiteral("year"), year}};
    co_return _decode<SeatData>(co_await api_.get(QStringLiteral("/seats"), std::move(query)));
}

QCoro::Task<Handover> BatchService::handover(QString seatId, QString staff, QString from, QString note)
{
    json::object body = _body({{"staff", staff}, {"from", from}, {"note", note}});
    // The id is part of the path, so an empty one throws before the POST. An id "s1" gives
    // "/seats/s1/handover".
    const QString path = QStringLiteral("/seats/") + idSegment(seatId, "seat id") + QStringLiteral("/handover");
    co_return _decode<Handover>(co_await api_.post(path, std::move(body)));
}

// --- class diary ------------------------------------------------------------

QCoro::Task<SectionDay> BatchService::diary(QString year, QString grade, QString section, QString date)
{
    // A diary page is found by all four values together; setPeriodTopic sends the same four and
    // adds the period.
    Query query{{QStringLiteral("year"), year},
                {QStringLiteral("grade"), grade},
                {QStringLiteral("section"), section},
                {QStringLiteral("date"), date}};
    co_return _decode<SectionDay>(co_await api_.get(QStringLiteral("/batches/diary"), std::move(query)));
}

QCoro::Task<SectionDay> BatchService::setPeriodTopic(QString year, QString grade, QString section, QString date,
                                                     qint64 period, QString topic)
{
    json::object body = _body({{"year", year}, {"grade", grade}, {"section", section}, {"date", date}});
    // Sent as a JSON number, which _body cannot hold. The topic follows it and is sent even when
    // empty, since that is how a topic is cleared.
    body["period"] = period;
    body["topic"] = dec::toJson(topic);
    co_return _decode<SectionDay>(co_await api_.patch(QStringLiteral("/batches/diary"), std::move(body)));
}

// --- syllabus portion -------------------------------------------------------

QCoro::Task<GradeScope> BatchService::scope(QString year, QString grade)
{
    Query query{{QStringLiteral("year"), year}, {QStringLiteral("grade"), grade}};
    co_return _decode<GradeScope>(co_await api_.get(QStringLiteral("/batches/scope"), std::move(query)));
}

QCoro::Task<GradeScope> BatchService::setChapterIncluded(QString year, QString grade, QString kind, QString subject,
                                                         QString regulation, QString name, bool included)
{
    // The six texts together pick out the chapter, and the flag set below is the only value being
    // changed. True and false use the same request, so there is no separate call for leaving a
    // chapter out.
    json::object body = _body({{"year", year},
                               {"grade", grade},
                               {"kind", kind},
                               {"subject", subject},
                               {"regulation", regulation},
                               {"name", name}});
    body["included"] = included;
    co_return _decode<GradeScope>(co_await api_.patch(QStringLiteral("/batches/scope"), std::move(body)));
}

} // namespace ilv
