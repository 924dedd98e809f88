#pragma once
// The institutes the signed-in trainer teaches at.

#include "core/api_client.h"
#include "models/my_institute.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace ilv {

class InstitutesService {
public:
    explicit InstitutesService(ApiClient &api) : api_(api) {}

    [[nodiscard]] QCoro::Task<QList<MyInstitute>> mine();

private:
    ApiClient &api_;
};

} // namespace ilv
