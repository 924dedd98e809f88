#include "services/syllabus_service.h"

namespace ilv {

namespace {
Query _scopeQuery(SyllabusScope scope)
{
    return Query{{QStringLiteral("scope"), scopeName(scope)}};
}
} // namespace

QCoro::Task<SyllabusTree> SyllabusService::load(SyllabusScope scope)
{
    Query query = _scopeQuery(scope);
    const json::value body = co_await api_.get(QStringLiteral("/syllabus"), std::move(query));
    const json::object &o = dec::asObject(body);
    co_return syllabusFromJson(dec::field(o, "grades"));
}

QCoro::Task<> SyllabusService::save(SyllabusScope scope, SyllabusTree grades)
{
    json::object body;
    body["grades"] = syllabusToJson(grades);
    Query query = _scopeQuery(scope);
    co_await api_.put(QStringLiteral("/syllabus"), json::value(std::move(body)), std::move(query));
}

} // namespace ilv
