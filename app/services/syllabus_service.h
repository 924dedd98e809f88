#pragma once
// Reads one scope's syllabus tree and stores it whole.
//
// The saves of a scope form one chain for the whole application: they go
// out one at a time, in order, and a load of a scope waits until no save of
// that scope runs or waits, so no editor (a scope switched away and back,
// an editor closed and opened again) reads a tree without the last edit.

#include "core/api_client.h"
#include "models/syllabus.h"

#include <QCoro/QCoroTask>

#include <array>
#include <memory>

namespace ilv {

class SyllabusService {
public:
    explicit SyllabusService(ApiClient &api);
    ~SyllabusService();

    // After the scope's saves under way or waiting have ended.
    [[nodiscard]] QCoro::Task<SyllabusTree> load(SyllabusScope scope);
    // The body is built when the call is made: later edits of the records do
    // not change a request already under way. It goes out after the scope's
    // save under way; a save still waiting when a newer one comes is taken
    // over by it (only the newer tree is sent, and both end with its outcome).
    [[nodiscard]] QCoro::Task<> save(SyllabusScope scope, const SyllabusTree &grades);
    // A save of the scope runs or waits.
    bool saving(SyllabusScope scope) const;
    // The client's drain, which a holder of delayed saves answers.
    Drain &drain() const { return api_.drain(); }

private:
    struct Chain;
    [[nodiscard]] QCoro::Task<> _save(SyllabusScope scope, QByteArray body);
    ApiClient &api_;
    std::array<std::shared_ptr<Chain>, 2> chains_;
};

} // namespace ilv
