#pragma once
// Reads one scope's syllabus tree and stores it whole.

#include "core/api_client.h"
#include "models/syllabus.h"

#include <QCoro/QCoroTask>

namespace ilv {

class SyllabusService {
public:
    explicit SyllabusService(ApiClient &api) : api_(api) {}

    [[nodiscard]] QCoro::Task<SyllabusTree> load(SyllabusScope scope);
    // The body is built when the call is made: later edits of the records do
    // not change a request already under way.
    [[nodiscard]] QCoro::Task<> save(SyllabusScope scope, SyllabusTree grades);

private:
    ApiClient &api_;
};

} // namespace ilv
