/*
 * Decodes one institute record and joins its two period texts for display.
 */
#include "models/my_institute.h"

#include "core/json.h"

namespace ilv {

QString MyInstitute::period() const
{
    // With both ends empty this returns the empty to, so the dash appears only between two texts:
    // "2019" and "" give "2019".
    if (from.isEmpty())
        return to;
    if (to.isEmpty())
        return from;
    return from + QStringLiteral(" \u2013 ") + to;
}

MyInstitute MyInstitute::fromJson(const json::object &o)
{
    MyInstitute r;
    r.name = dec::text(o, "name");
    r.slug = dec::text(o, "slug");
    r.current = dec::flag(o, "current");
    r.from = dec::text(o, "from");
    r.to = dec::text(o, "to");
    r.role = dec::text(o, "role");
    r.detail = dec::text(o, "detail");
    return r;
}

} // namespace ilv
