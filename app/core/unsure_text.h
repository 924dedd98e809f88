#pragma once
// The texts of a write whose answer was lost (see core/unsure_writes.h).

#include <QString>

namespace ilv::unsure {
// What is said at once.
QString text();
// What replaces it once a load shows the change.
QString recordedText();
// What replaces it once a load shows no change.
QString notShownText();
} // namespace ilv::unsure
