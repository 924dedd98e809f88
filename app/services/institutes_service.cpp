/*
 * Fetches the signed-in trainer's institutes and decodes the list under "institutes".
 */
#include "services/institutes_service.h"

#include "core/json.h"

namespace ilv {

QCoro::Task<QList<MyInstitute>> InstitutesService::mine()
{
    const json::value body = co_await api_.get(QStringLiteral("/my-institutes"));
    co_return dec::records<MyInstitute>(dec::asObject(body), "institutes");
}

} // namespace ilv
