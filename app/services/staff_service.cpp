/*
 * Sends each staff operation as one ApiClient request under "/staff" and decodes the reply. The
 * path helpers build addresses from ids run through idSegment. Calls that change a member pass the
 * reply to _staff(), which unwraps the "staff" object, so the caller gets the whole updated
 * record; remove() alone discards it. The four single-field setters share _patch(). No state is
 * kept between calls, and failures travel as exceptions: create() recasts DecodeError and remove()
 * swallows it, while the others let it through.
 */
#include "services/staff_service.h"
#include "core/api_records.h"
#include "core/json.h"
#include "services/id_segment.h"

namespace ilv {

namespace {

// The reply's "staff" object as a member; a missing one fails.
Staff _staff(const json::value &body)
{
    const json::object *s = dec::optObject(dec::asObject(body, "reply"), "staff");
    // The type thrown matters: create() catches DecodeError to report an uncertain write.
    if (!s)
        throw DecodeError("expected an object at \"staff\"");
    return Staff::fromJson(*s);
}

QString _path(const QString &id) { return QStringLiteral("/staff/") + idSegment(id); }

// sub is joined as it stands, without idSegment, so pass only fixed Latin-1 names such as
// "activities".
QString _path(const QString &id, const char *sub) { return _path(id) + QLatin1Char('/') + QLatin1String(sub); }

QString _path(const QString &id, const char *sub, const QString &entryId)
{
    return _path(id, sub) + QLatin1Char('/') + idSegment(entryId, "entry id");
}

void _add(Query &q, const char *key, const QString &value)
{
    if (!value.isEmpty())
        q.append({QString::fromLatin1(key), value});
}

json::object _one(const char *key, json::value value)
{
    json::object o;
    o[key] = std::move(value);
    return o;
}

} // namespace

QCoro::Task<QList<Staff>> StaffService::list(QString status, StaffFilter filter)
{
    Query q;
    // Trimming comes before the empty test in _add(), so a search of only spaces sends no "q" at
    // all.
    _add(q, "q", filter.q.trimmed());
    _add(q, "role", filter.role);
    _add(q, "employeeType", filter.employeeType);
    _add(q, "status", status);
    _add(q, "subject", filter.subject);
    // Thousands of members: made off this thread while the reply parses.
    QCoro::Task<QList<Staff>> call = api_.getRecords<Staff>(QStringLiteral("/staff"), std::move(q), "staff");
    co_return co_await std::move(call);
}

QCoro::Task<StaffPreview> StaffService::lookup(QString ilvaranId)
{
    // Unlike the list filters, this parameter is sent even when trimming leaves it empty.
    Query q{{QStringLiteral("ilvaranId"), ilvaranId.trimmed()}};
    const json::value body = co_await api_.get(QStringLiteral("/staff/lookup"), std::move(q));
    co_return StaffPreview::fromJson(dec::asObject(body, "reply"));
}

QCoro::Task<Staff> StaffService::create(json::object body)
{
    // Accepted but unreadable (the body not JSON, or no record in it): the
    // record may exist now.
    try {
        co_return _staff(co_await api_.post(QStringLiteral("/staff"), json::value(std::move(body))));
    } catch (const DecodeError &e) {
        // Only DecodeError is recast; any other exception leaves unchanged, so the caller can tell
        // a possibly stored record from an ordinary failure.
        throw WriteUncertain(e.what());
    }
}

QCoro::Task<Staff> StaffService::update(QString id, json::object body)
{
    co_return _staff(co_await api_.patch(_path(id), json::value(std::move(body))));
}

QCoro::Task<Staff> StaffService::_patch(QString id, QString sub, json::object body)
{
    co_return _staff(co_await api_.patch(_path(id) + QLatin1Char('/') + sub, json::value(std::move(body))));
}

QCoro::Task<Staff> StaffService::setGrades(QString id, QStringList grades)
{
    // The path part and the body key are given separately because they can differ: here both are
    // "grades", but setEmployeeType() pairs "employee-type" with "employeeType". An empty list is
    // sent too, not skipped.
    return _patch(std::move(id), QStringLiteral("grades"), _one("grades", dec::toJson(grades)));
}

QCoro::Task<Staff> StaffService::setDepartments(QString id, QStringList departments)
{
    return _patch(std::move(id), QStringLiteral("departments"), _one("departments", dec::toJson(departments)));
}

QCoro::Task<Staff> StaffService::setEmployeeType(QString id, QString type)
{
    return _patch(std::move(id), QStringLiteral("employee-type"), _one("employeeType", dec::toJson(type)));
}

QCoro::Task<Staff> StaffService::assignRole(QString id, QString role)
{
    return _patch(std::move(id), QStringLiteral("role"), _one("role", dec::toJson(role)));
}

QCoro::Task<> StaffService::remove(QString id)
{
    try {
        (void)co_await api_.del(_path(id));
    } catch (const DecodeError &) {
        // An accepted removal whose body is not JSON: the body is not read.
    }
}

QCoro::Task<Staff> StaffService::addAchievement(QString id, json::object entry)
{
    co_return _staff(co_await api_.post(_path(id, "achievements"), json::value(std::move(entry))));
}

QCoro::Task<Staff> StaffService::removeAchievement(QString id, QString entryId)
{
    // Unlike remove(), the reply is needed here: without a readable "staff" object this throws
    // DecodeError even after an accepted removal.
    co_return _staff(co_await api_.del(_path(id, "achievements", entryId)));
}

QCoro::Task<Staff> StaffService::addActivity(QString id, json::object entry)
{
    co_return _staff(co_await api_.post(_path(id, "activities"), json::value(std::move(entry))));
}

QCoro::Task<Staff> StaffService::removeActivity(QString id, QString entryId)
{
    co_return _staff(co_await api_.del(_path(id, "activities", entryId)));
}

QCoro::Task<Staff> StaffService::addExperience(QString id, json::object entry)
{
    co_return _staff(co_await api_.post(_path(id, "experience"), json::value(std::move(entry))));
}

QCoro::Task<Staff> StaffService::removeExperience(QString id, QString entryId)
{
    co_return _staff(co_await api_.del(_path(id, "experience", entryId)));
}

QCoro::Task<QStringList> StaffService::grades()
{
    // A fixed path for the choices, distinct from the per-member path that setGrades() patches.
    const json::value body = co_await api_.get(QStringLiteral("/staff/grades"));
    co_return dec::texts(dec::asObject(body, "reply"), "grades");
}

QCoro::Task<QStringList> StaffService::subjects()
{
    const json::value body = co_await api_.get(QStringLiteral("/staff/subjects"));
    co_return dec::texts(dec::asObject(body, "reply"), "subjects");
}

} // namespace ilv
