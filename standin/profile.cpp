// The signed-in account's profile.

#include "seed.h"
#include "standin.h"

namespace standin {

namespace {

// The editable part of an institute's public profile, per user id.
struct ProfileData {
    struct Entry {
        QString about, board, founded, address, city, state, pincode, phone, website;
        bool showContact = false;
    };
    QHash<QString, Entry> byUser;

    Entry &of(const User &u)
    {
        auto it = byUser.find(u.id);
        if (it == byUser.end()) {
            Entry e;
            if (u.email == QLatin1String(seed::kInstituteEmail)) {
                e.about = QStringLiteral("A co-educational day school in the heart of %1, teaching Grades 1 to 10.")
                              .arg(QString::fromUtf8(seed::kCity));
                e.board = QString::fromUtf8(seed::kBoard);
                e.founded = QString::fromUtf8(seed::kFounded);
                e.address = QString::fromUtf8(seed::kAddress);
                e.city = QString::fromUtf8(seed::kCity);
                e.state = QString::fromUtf8(seed::kState);
                e.pincode = QString::fromUtf8(seed::kPincode);
                e.phone = QString::fromUtf8(seed::kPhone);
                e.website = QString::fromUtf8(seed::kWebsite);
                e.showContact = true;
            }
            it = byUser.insert(u.id, e);
        }
        return *it;
    }
};

// Counters of the institute's rolls. The academic and roll domains keep the
// records; until they report their counts, the demo institute's are fixed.
json::object instituteStats(const Standin &s, const User &u)
{
    const bool demo = u.email == QLatin1String(seed::kInstituteEmail);
    const int students = demo ? (s.large() ? seed::kLargeStudents : 48) : 0;
    json::object o;
    o["academicYear"] = demo ? seed::kCurrentYear : "";
    o["grades"] = demo ? int(seed::kGrades.size()) : 0;
    o["years"] = demo ? int(seed::kYears.size()) : 0;
    o["students"] = students;
    o["staff"] = demo ? 14 : 0;
    o["teaching"] = demo ? 11 : 0;
    o["nonTeaching"] = demo ? 3 : 0;
    o["alumni"] = demo ? 120 : 0;
    return o;
}

} // namespace

void registerProfileRoutes(Standin &s)
{
    s.get(QStringLiteral("/profile"), [&s](Request &req) {
        const User &u = s.requireUser(req);
        json::object o;
        if (u.managesInstitute()) {
            const ProfileData::Entry &e = s.state().slot<ProfileData>().of(u);
            o["institutionName"] = str(u.institutionName);
            o["storeName"] = str(u.storeName);
            o["name"] = str(u.name);
            o["storeSlug"] = str(u.storeSlug);
            o["ilvaranId"] = str(u.ilvaranId);
            o["email"] = str(u.email);
            o["avatar"] = nullptr;
            o["cover"] = nullptr;
            o["about"] = str(e.about);
            o["board"] = str(e.board);
            o["founded"] = str(e.founded);
            o["address"] = str(e.address);
            o["city"] = str(e.city);
            o["state"] = str(e.state);
            o["pincode"] = str(e.pincode);
            o["phone"] = str(e.phone);
            o["website"] = str(e.website);
            o["showContact"] = e.showContact;
            o["institute"] = instituteStats(s, u);
        } else {
            o["name"] = str(u.name);
            o["email"] = str(u.email);
            o["storeName"] = str(u.storeName);
            o["storeSlug"] = str(u.storeSlug);
            o["ilvaranId"] = str(u.ilvaranId);
        }
        return ok(o);
    });
}

} // namespace standin
