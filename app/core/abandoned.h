#pragma once
// What an awaited page, sheet or dialog answers when its frame goes first,
// and a step of a coroutine when its object goes first.

#include <stdexcept>

namespace ilv {

// The frame (window) went before the awaited page, sheet or dialog answered,
// or the object of a step before the step ended.
class Abandoned : public std::runtime_error {
public:
    Abandoned() : std::runtime_error("The window closed before an answer.") {}
};

} // namespace ilv
