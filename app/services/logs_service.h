#pragma once
// The activity log of the institute (read only).

#include "core/api_client.h"
#include "models/log_entry.h"

#include <QCoro/QCoroTask>

namespace ilv {

class LogsService {
public:
    explicit LogsService(ApiClient &api) : api_(api) {}

    [[nodiscard]] QCoro::Task<LogsData> load();

private:
    ApiClient &api_;
};

} // namespace ilv
