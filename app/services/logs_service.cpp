#include "services/logs_service.h"

#include "core/json.h"

namespace ilv {

QCoro::Task<LogsData> LogsService::load()
{
    // Built outside the await: g++ mishandles string literals inside it.
    Query query;
    query.push_back({QStringLiteral("per"), QStringLiteral("25")});
    const QString path = QStringLiteral("/institute/logs");
    const json::value body = co_await api_.get(path, std::move(query));
    co_return LogsData::fromJson(dec::asObject(body));
}

} // namespace ilv
