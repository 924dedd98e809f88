#pragma once
// An identifier placed in a request path. An empty one would name the
// collection, or another resource, instead of a record: it is refused before
// any request is sent, like a "." or ".." segment (std::invalid_argument).

#include "core/api_client.h"

#include <QString>

#include <stdexcept>

namespace ilv {

inline QString idSegment(const QString &id, const char *what = "identifier")
{
    if (id.isEmpty())
        throw std::invalid_argument(std::string("an empty ") + what + " cannot name a record");
    return ApiClient::segment(id);
}

} // namespace ilv
