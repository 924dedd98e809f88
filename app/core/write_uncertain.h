#pragma once

#include "core/json_fwd.h"

namespace ilv {

// A create the service accepted (2xx) whose reply could not be read as the
// created record: the record may well exist now, so the caller reloads
// rather than sending it again.
class WriteUncertain : public DecodeError {
public:
    explicit WriteUncertain(const std::string &what) : DecodeError(what) {}
};

} // namespace ilv
