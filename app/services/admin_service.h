#pragma once
// The admin panel: loading it and deciding an access request.

#include "core/api_client.h"
#include "models/admin.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace ilv {

class AdminService {
public:
    explicit AdminService(ApiClient &api) : api_(api) {}

    [[nodiscard]] QCoro::Task<AdminPanel> load();
    // action is "approve" or "decline"; the reply's content is not used.
    [[nodiscard]] QCoro::Task<> decide(QString requestId, QString action);

private:
    ApiClient &api_;
};

} // namespace ilv
