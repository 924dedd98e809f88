/*
 * Decodes the signed-in user with the strict readers, so a value of the wrong kind fails the whole
 * decoding instead of leaving a partly filled user.
 */
#include "models/session.h"

#include "core/json.h"

namespace ilv {

SessionUser SessionUser::fromJson(const json::object &o)
{
    SessionUser u;
    u.name = dec::strictText(o, "name");
    u.email = dec::strictText(o, "email");
    u.role = dec::strictText(o, "role");
    u.trainerType = dec::strictText(o, "trainerType");
    // Both names stay optional because displayName picks the first one present, not the first
    // non-empty one.
    u.institutionName = dec::strictOptText(o, "institutionName");
    u.storeName = dec::strictOptText(o, "storeName");
    // Read, not kept: a wrong kind still fails.
    (void)dec::strictOptText(o, "storeSlug");
    return u;
}

} // namespace ilv
