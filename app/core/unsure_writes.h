#pragma once
// A write whose answer was lost (Outcome::writeUncertain()) may have been
// done. Every screen treats it the same way:
// - it says unsure::text() (Outcome::message and description do);
// - it loads again what it shows before it offers the same write again;
// - once a load shows the change, the failure gives way to
//   unsure::recordedText() (to unsure::notShownText() when it does not);
// - a retry that the service refuses as done already (a removal's 404, a
//   create's 409) counts as done.
//
//     UnsureWrites unsure_;
//     ...
//     if (unsure_.done(key, UnsureWrites::Kind::Remove, r)) close();
//     else if (unsure_.unsure(key)) reload();

#include "core/async.h"
#include "core/unsure_text.h"

#include <QSet>
#include <QString>

namespace ilv {

class UnsureWrites {
public:
    enum class Kind { Create, Remove, Change };

    // The outcome of the write `key`: whether it counts as done. It does
    // when it succeeded, and when, after an unknown outcome of the same
    // write, a removal was refused as not found (404) or a create as there
    // already (409). An unknown outcome is kept until the write is done.
    bool done(const QString &key, Kind kind, const OutcomeBase &r);
    // An outcome of `key` was unknown, and it has not been done since.
    bool unsure(const QString &key) const { return keys_.contains(key); }
    // A load showed the change: nothing is unknown about `key` any more.
    void forget(const QString &key) { keys_.remove(key); }

private:
    QSet<QString> keys_;
};

} // namespace ilv
