#pragma once
// The JSON types by name, for headers that only pass them by reference or
// declare functions taking them; the decoding rules and the full types are
// in core/json.h.

#include <boost/json/fwd.hpp>

#include <stdexcept>
#include <string>

namespace ilv {

namespace json = boost::json;

// A reply body that is not what the record needs. Never an ApiException.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const std::string &what) : std::runtime_error(what) {}
};

} // namespace ilv
