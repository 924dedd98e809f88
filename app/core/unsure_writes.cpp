#include "core/unsure_writes.h"

namespace ilv {

QString unsure::text()
{
    return QStringLiteral("The answer from ilvaran was lost, so this may have gone through. Loading again to check.");
}

QString unsure::recordedText() { return QStringLiteral("It went through: the change was recorded."); }

QString unsure::notShownText()
{
    return QStringLiteral("Loaded again, it does not show the change: it did not go through.");
}

bool UnsureWrites::done(const QString &key, Kind kind, const OutcomeBase &r)
{
    bool done = r.ok();
    if (!done && keys_.contains(key))
        if (const auto refused = r.api())
            done = (kind == Kind::Remove && refused->statusCode() == 404) ||
                   (kind == Kind::Create && refused->statusCode() == 409);
    if (done)
        keys_.remove(key);
    else if (r.writeUncertain())
        keys_.insert(key);
    return done;
}

} // namespace ilv
