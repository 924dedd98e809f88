/*
 * Decodes a trainer's profile, its work and achievement entries and the store settings from JSON,
 * and composes the short texts shown for them. Each fromJson starts from a default-constructed
 * record and overwrites its fields one key at a time through the dec helpers, with the profile
 * nesting the two entry types as lists. The display methods work the other way: they derive their
 * text from the stored fields at every call, so nothing needs updating when a field changes.
 */
#include "models/trainer_profile.h"

#include "core/json.h"
#include "models/text_join.h"

namespace ilv {

namespace {

// The separator carries its own spaces, so the joined parts need no padding.
const QString dot = QStringLiteral(" \u00b7 ");

} // namespace

WorkEntry WorkEntry::fromJson(const json::object &o)
{
    WorkEntry r;
    r.institutionName = dec::text(o, "institutionName");
    r.fromYear = dec::text(o, "fromYear");
    r.toYear = dec::text(o, "toYear");
    r.isCurrent = dec::flag(o, "isCurrent");
    r.hidden = dec::flag(o, "hidden");
    // Subjects come as texts or as objects holding a "subject".
    const json::value *subjects = dec::field(o, "subjects");
    // Only an array needs flattening. A missing or differently typed value takes the else branch
    // and reaches dec::texts unchanged.
    if (subjects && subjects->is_array()) {
        json::array flat;
        flat.reserve(subjects->get_array().size());
        for (const json::value &item : subjects->get_array()) {
            if (item.is_object()) {
                const json::value *s = dec::field(item.get_object(), "subject");
                // An object in which no "subject" is found becomes a null instead of being skipped
                // here: [{"subject":"Maths"},"Physics",{}] turns into ["Maths","Physics",null],
                // and dec::texts then decides about the null.
                flat.push_back(s ? *s : json::value(nullptr));
            } else {
                flat.push_back(item);
            }
        }
        // Named because dec::texts takes a pointer, which must stay valid for the whole call.
        const json::value flatValue(std::move(flat));
        r.subjects = dec::texts(&flatValue, "subjects", {.dropEmpty = true});
    } else {
        r.subjects = dec::texts(subjects, "subjects", {.dropEmpty = true});
    }
    return r;
}

// An empty part leaves no stray separator: "Sports", "" and "2021" give "Sports · 2021".
QString AchievementEntry::meta() const { return joinNonEmpty({category, level, year}, dot); }

AchievementEntry AchievementEntry::fromJson(const json::object &o)
{
    AchievementEntry r;
    r.title = dec::text(o, "title");
    r.category = dec::text(o, "category");
    r.level = dec::text(o, "level");
    r.year = dec::text(o, "year");
    r.description = dec::text(o, "description");
    r.hidden = dec::flag(o, "hidden");
    return r;
}

TrainerProfile TrainerProfile::fromJson(const json::object &o)
{
    TrainerProfile r;
    r.name = dec::text(o, "name");
    r.headline = dec::text(o, "headline");
    r.about = dec::text(o, "about");
    r.qualification = dec::text(o, "qualification");
    r.experienceYears = dec::integer(o, "experienceYears");
    r.storeSlug = dec::text(o, "storeSlug");
    r.ilvaranId = dec::text(o, "ilvaranId");
    r.subjects = dec::texts(o, "subjects", {.dropEmpty = true});
    r.languages = dec::texts(o, "languages", {.dropEmpty = true});
    r.targetExams = dec::texts(o, "targetExams", {.dropEmpty = true});
    r.interests = dec::texts(o, "interests", {.dropEmpty = true});
    r.city = dec::text(o, "city");
    r.state = dec::text(o, "state");
    r.phone = dec::text(o, "phone");
    r.website = dec::text(o, "website");
    r.showContact = dec::flag(o, "showContact");
    r.workExperience = dec::records<WorkEntry>(o, "workExperience");
    r.achievements = dec::records<AchievementEntry>(o, "achievements");
    return r;
}

QString TrainerProfile::place() const { return joinNonEmpty({city, state}, QStringLiteral(", ")); }

QString TrainerProfile::subtitle() const
{
    QString years;
    // For zero or a negative number the text stays empty, so the join below drops it. 1 gives "1
    // yr" and 5 gives "5 yrs".
    if (experienceYears > 0)
        years =
            QString::number(experienceYears) + (experienceYears == 1 ? QStringLiteral(" yr") : QStringLiteral(" yrs"));
    // With no headline, 3 years, city "Kochi" and no state this gives "3 yrs · Kochi".
    const QString s = joinNonEmpty({headline, years, place()}, dot);
    return s.isEmpty() ? QStringLiteral("Trainer") : s;
}

// One filled contact field is enough. With both empty the result is false, whatever showContact
// says.
bool TrainerProfile::contactHiddenButSet() const { return !showContact && (!phone.isEmpty() || !website.isEmpty()); }

StoreSettings StoreSettings::fromJson(const json::object &o)
{
    StoreSettings r;
    r.storeName = dec::text(o, "storeName");
    r.storeSlug = dec::text(o, "storeSlug");
    r.upiId = dec::text(o, "upiId");
    r.categories = dec::texts(o, "categories", {.dropEmpty = true});
    return r;
}

} // namespace ilv
