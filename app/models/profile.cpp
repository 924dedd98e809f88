/*
 * Decodes the institute's profile and the store dashboard, and composes the profile's display
 * lines. The nested records are built by their own fromJson through dec::record and dec::records.
 * place, fullAddress and subtitle are put together from the stored fields at each call, so they
 * follow later changes to those fields, and subtitle reuses place.
 */
#include "models/profile.h"

#include "core/json.h"
#include "models/text_join.h"

#include <QStringList>

namespace ilv {

InstituteStats InstituteStats::fromJson(const json::object &o)
{
    InstituteStats r;
    r.academicYear = dec::text(o, "academicYear");
    r.grades = dec::integer(o, "grades");
    r.years = dec::integer(o, "years");
    r.students = dec::integer(o, "students");
    r.staff = dec::integer(o, "staff");
    r.teaching = dec::integer(o, "teaching");
    r.nonTeaching = dec::integer(o, "nonTeaching");
    r.alumni = dec::integer(o, "alumni");
    return r;
}

InstituteProfile InstituteProfile::fromJson(const json::object &o)
{
    InstituteProfile r;
    // The first non-empty of the institution and store names (not trimmed),
    // else "name" as it stands.
    r.name = dec::text(o, "institutionName");
    if (r.name.isEmpty())
        r.name = dec::text(o, "storeName");
    // Reached with an empty name only when both keys above gave nothing; if "name" is empty too,
    // the profile's name stays empty.
    if (r.name.isEmpty())
        r.name = dec::text(o, "name");
    r.storeSlug = dec::text(o, "storeSlug");
    r.ilvaranId = dec::text(o, "ilvaranId");
    r.about = dec::text(o, "about");
    r.board = dec::text(o, "board");
    r.founded = dec::text(o, "founded");
    r.address = dec::text(o, "address");
    r.city = dec::text(o, "city");
    r.state = dec::text(o, "state");
    r.pincode = dec::text(o, "pincode");
    r.phone = dec::text(o, "phone");
    r.website = dec::text(o, "website");
    r.showContact = dec::flag(o, "showContact");
    r.institute = dec::record<InstituteStats>(o, "institute");
    return r;
}

QString InstituteProfile::place() const { return joinNonEmpty({city, state}, QStringLiteral(", ")); }

QString InstituteProfile::fullAddress() const
{
    return joinNonEmpty({address, city, state, pincode}, QStringLiteral(", "));
}

QString InstituteProfile::subtitle() const
{
    // The prefix is added only to a non-empty year. Otherwise "est. " would itself count as
    // non-empty, appear without a year and keep the "Institution" fallback from being reached.
    const QString est = founded.isEmpty() ? QString() : QStringLiteral("est. ") + founded;
    // Board "CBSE", founded "1998", city "Pune" and no state give "CBSE · est. 1998 · Pune";
    // place() has dropped the empty state before this join.
    const QString s = joinNonEmpty({board, est, place()}, QStringLiteral(" \u00b7 "));
    return s.isEmpty() ? QStringLiteral("Institution") : s;
}

// Only phone and website count as contact details here; an address alone does not make this true.
bool InstituteProfile::contactHiddenButSet() const { return !showContact && (!phone.isEmpty() || !website.isEmpty()); }

DashboardStats DashboardStats::fromJson(const json::object &o)
{
    DashboardStats r;
    r.visits = dec::integer(o, "visits");
    r.templates = dec::integer(o, "templates");
    r.published = dec::integer(o, "published");
    r.sold = dec::integer(o, "sold");
    r.earnings = dec::integer(o, "earnings");
    r.ratingCount = dec::integer(o, "ratingCount");
    // The one fractional figure of the dashboard, read with dec::real; the others are whole
    // numbers.
    r.avgRating = dec::real(o, "avgRating");
    return r;
}

Review Review::fromJson(const json::object &o)
{
    Review r;
    // The title and the user's name sit one level down, in the "template" and "user" objects, and
    // are flattened into the review.
    r.templateTitle = dec::text(dec::object(o, "template"), "title");
    r.userName = dec::text(dec::object(o, "user"), "name");
    r.comment = dec::text(o, "comment");
    r.rating = dec::integer(o, "rating");
    return r;
}

CategoryCount CategoryCount::fromJson(const json::object &o)
{
    CategoryCount r;
    r.category = dec::text(o, "category");
    r.count = dec::integer(o, "count");
    return r;
}

StoreDashboard StoreDashboard::fromJson(const json::object &o)
{
    StoreDashboard r;
    r.stats = dec::record<DashboardStats>(o, "stats");
    r.recentReviews = dec::records<Review>(o, "recentReviews");
    r.byCategory = dec::records<CategoryCount>(o, "byCategory");
    return r;
}

} // namespace ilv
