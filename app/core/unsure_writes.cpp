/*
 * Decides whether a write counts as done, remembering by key those whose outcome is unknown.
 */
#include "core/unsure_writes.h"

namespace ilv {

bool UnsureWrites::done(const QString &key, Kind kind, const OutcomeBase &r)
{
    bool done = r.ok();
    if (!done && keys_.contains(key))
        if (const auto refused = r.api())
            done = (kind == Kind::Remove && refused->statusCode() == 404) ||
                   (kind == Kind::Create && refused->statusCode() == 409);
    // A failure with a known outcome changes nothing: a key already held stays held.
    if (done)
        keys_.remove(key);
    else if (r.writeUncertain())
        keys_.insert(key);
    return done;
}

} // namespace ilv
