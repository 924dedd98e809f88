/*
 * Fetches the admin panel and sends the decision on one access request through the shared API
 * client.
 */
#include "services/admin_service.h"
#include "core/json.h"
#include "services/id_segment.h"

namespace ilv {

QCoro::Task<AdminPanel> AdminService::load()
{
    const json::value body = co_await api_.get(QStringLiteral("/institute/admin"));
    co_return AdminPanel::fromJson(dec::asObject(body));
}

QCoro::Task<> AdminService::decide(QString requestId, QString action)
{
    json::object body;
    body["action"] = dec::toJson(action);
    // An empty requestId makes idSegment throw, so no PATCH is sent.
    co_await api_.patch(QStringLiteral("/institute/admin/requests/") + idSegment(requestId, "request id"),
                        std::move(body));
}

} // namespace ilv
