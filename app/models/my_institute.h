#pragma once
// An institute the signed-in trainer teaches at, now or earlier.

#include "core/json_fwd.h"

#include <QString>

namespace ilv {

struct MyInstitute {
    QString name;
    QString slug; // empty without a public page
    bool current = false;
    QString from;
    QString to;
    QString role;
    QString detail;

    // "from – to", or the one that is set; empty when neither is.
    QString period() const;

    static MyInstitute fromJson(const json::object &o);
};

} // namespace ilv
