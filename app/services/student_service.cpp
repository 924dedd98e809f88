/*
 * Sends roll and fee requests under "/students" through ApiClient and decodes the replies, keeping
 * no state between calls. What happens to an unreadable reply depends on the call: reads and
 * update() let DecodeError through, create() turns it into WriteUncertain, remove() and the bulk
 * calls ignore it, and the payment calls answer no account. The last two policies live in
 * _ignoreBody() and _payment(), which wrap the request's task.
 */
#include "services/student_service.h"
#include "core/api_records.h"
#include "core/json.h"
#include "services/id_segment.h"

namespace ilv {

namespace {

Student _student(const json::value &body)
{
    const json::object *s = dec::optObject(dec::asObject(body, "reply"), "student");
    if (!s)
        throw DecodeError("expected an object at \"student\"");
    return Student::fromJson(*s);
}

// The account in an accepted payment reply, when it can be read.
std::optional<FeeRow> _fee(const json::value &body)
{
    // No DecodeError may escape from here: the payment is already accepted, and a throw would look
    // like a failed one.
    try {
        const json::object *f = dec::optObject(dec::asObject(body, "reply"), "fee");
        if (!f)
            return std::nullopt;
        return FeeRow::fromJson(*f);
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

QString _path(const QString &id) { return QStringLiteral("/students/") + idSegment(id); }

void _add(Query &q, const char *key, const QString &value)
{
    if (!value.isEmpty())
        q.append({QString::fromLatin1(key), value});
}

// An accepted payment whose reply is not JSON at all is still recorded.
QCoro::Task<std::optional<FeeRow>> _payment(QCoro::Task<json::value> call)
{
    // Declared outside the try so that the guard covers only the awaited call; _fee() does its own
    // catching.
    json::value reply;
    try {
        reply = co_await std::move(call);
    } catch (const DecodeError &) {
        // No value means accepted but unreadable, not failed: a caller that repeats the call sends
        // a second payment.
        co_return std::nullopt;
    }
    co_return _fee(reply);
}

// Calls whose accepted reply is not read: a body that is not JSON is no failure.
QCoro::Task<> _ignoreBody(QCoro::Task<json::value> call)
{
    // Only DecodeError ends here; a refusal or transport failure still reaches the caller.
    try {
        (void)co_await std::move(call);
    } catch (const DecodeError &) {
    }
}

} // namespace

QCoro::Task<QList<Student>> StudentService::list(QString academicYear, QString className, QString q, QString section,
                                                 QString status)
{
    Query query;
    _add(query, "q", q.trimmed());
    _add(query, "className", className);
    _add(query, "academicYear", academicYear);
    _add(query, "section", section);
    _add(query, "status", status);
    // Thousands of students: made off this thread while the reply parses.
    QCoro::Task<QList<Student>> call =
        api_.getRecords<Student>(QStringLiteral("/students"), std::move(query), "students");
    co_return co_await std::move(call);
}

QCoro::Task<StudentPreview> StudentService::lookup(QString ilvaranId)
{
    Query q{{QStringLiteral("ilvaranId"), ilvaranId.trimmed()}};
    const json::value body = co_await api_.get(QStringLiteral("/students/lookup"), std::move(q));
    // The preview is read from the reply's top level, not from a "student" object as _student()
    // does.
    co_return StudentPreview::fromJson(dec::asObject(body, "reply"));
}

QCoro::Task<StudentFilters> StudentService::filters()
{
    const json::value body = co_await api_.get(QStringLiteral("/students/filters"));
    co_return StudentFilters::fromJson(dec::asObject(body, "reply"));
}

QCoro::Task<Student> StudentService::create(json::object body)
{
    // Accepted but unreadable (the body not JSON, or no record in it): the
    // record may exist now.
    try {
        co_return _student(co_await api_.post(QStringLiteral("/students"), json::value(std::move(body))));
    } catch (const DecodeError &e) {
        throw WriteUncertain(e.what());
    }
}

QCoro::Task<Student> StudentService::update(QString id, json::object body)
{
    // A DecodeError from here does not prove the change was refused: it can also come from reading
    // an accepted reply.
    co_return _student(co_await api_.patch(_path(id), json::value(std::move(body))));
}

QCoro::Task<> StudentService::remove(QString id) { co_await _ignoreBody(api_.del(_path(id))); }

QCoro::Task<AcademicHistory> StudentService::academics(QString id)
{
    const json::value body = co_await api_.get(_path(id) + QStringLiteral("/academics"));
    co_return AcademicHistory::fromJson(dec::asObject(body, "reply"));
}

QCoro::Task<> StudentService::bulkActivate(QStringList ids)
{
    // QString() equals both null and empty strings, so {"a", "", "b"} becomes {"a", "b"}; an id of
    // spaces stays.
    ids.removeAll(QString());
    if (ids.isEmpty())
        co_return;
    json::object body;
    body["ids"] = dec::toJson(ids);
    co_await _ignoreBody(api_.post(QStringLiteral("/students/bulk-activate"), json::value(std::move(body))));
}

QCoro::Task<> StudentService::bulkExit(QStringList ids, QString exitDate)
{
    ids.removeAll(QString());
    if (ids.isEmpty())
        co_return;
    json::object body;
    body["ids"] = dec::toJson(ids);
    // One date covers all the ids, and it is sent as given, with no check of its form.
    body["exitDate"] = dec::toJson(exitDate);
    co_await _ignoreBody(api_.post(QStringLiteral("/students/bulk-exit"), json::value(std::move(body))));
}

QCoro::Task<FeesView> StudentService::fees(QString academicYear, QString className, QString q, QString section)
{
    Query query;
    _add(query, "className", className);
    _add(query, "academicYear", academicYear);
    _add(query, "section", section);
    _add(query, "q", q.trimmed());
    // Thousands of accounts: made off this thread while the reply parses.
    std::function<FeesView(const json::object &, QList<FeeRow>)> decode =
        [](const json::object &reply, QList<FeeRow> rows) { return FeesView::fromJson(reply, std::move(rows)); };
    // getRecords hands decode the FeeRow records made from "rows" together with the reply object,
    // and decode joins the two into one FeesView.
    QCoro::Task<FeesView> call = api_.getRecords<FeeRow, FeesView>(QStringLiteral("/students/fees"), std::move(query),
                                                                   "rows", std::move(decode));
    co_return co_await std::move(call);
}

QCoro::Task<std::optional<FeeRow>> StudentService::recordPayment(QString id, QString academicYear, qint64 amount,
                                                                 QString mode, QString note)
{
    json::object body;
    // The amount goes out unchanged as a JSON integer; nothing here checks its sign or range, so
    // the caller must.
    body["amount"] = amount;
    body["mode"] = dec::toJson(mode);
    // Unlike an empty query filter, an empty note is still sent.
    body["note"] = dec::toJson(note);
    body["academicYear"] = dec::toJson(academicYear);
    co_return co_await _payment(api_.post(_path(id) + QStringLiteral("/fees/payment"), json::value(std::move(body))));
}

QCoro::Task<std::optional<FeeRow>> StudentService::payTerm(QString id, QString academicYear, QString termName)
{
    json::object body;
    // No amount is sent: the term is named and the charge is left to the service.
    body["termName"] = dec::toJson(termName);
    body["academicYear"] = dec::toJson(academicYear);
    co_return co_await _payment(api_.post(_path(id) + QStringLiteral("/fees/pay-term"), json::value(std::move(body))));
}

} // namespace ilv
