#pragma once
// The JSON types by name, for headers that only pass them by reference; the
// decoding rules and the full types are in core/json.h.

#include <boost/json/fwd.hpp>

namespace ilv {
namespace json = boost::json;
}
