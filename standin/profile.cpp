// The signed-in account's profile, store and institutes.

#include "admin.h"
#include "seed.h"
#include "standin.h"
#include "world.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <string_view>

namespace standin {

namespace {

// The editable part of an institute's public profile, per user id.
struct ProfileData {
    // One institute's texts as its editor last left them. Name, store and email are not here
    // because they live on the User.
    struct Entry {
        QString about, board, founded, address, city, state, pincode, phone, website;
        bool showContact = false;
    };
    QHash<QString, Entry> byUser;

    // Returns the entry of a user and creates it on first use, also for a plain read. The demo
    // institute starts with the seed values, any other account with blank ones. The reference
    // points into the hash, and a later insert may move the entries, so don't hold it across calls
    // for other users.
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
            // A blank entry is stored too, so the seeding runs once per user and can't overwrite
            // later edits, even one that clears a field.
            it = byUser.insert(u.id, e);
        }
        return *it;
    }
};

// Counters of the institute's rolls and of the current year of its tree.
json::object instituteStats(Standin &s, const User &u)
{
    const QString year = currentYear(s, u);
    const TreeCounts tree = treeCounts(s, u, year);
    const StaffCounts staff = staffCounts(s, u);
    json::object o;
    o["academicYear"] = str(year);
    o["grades"] = tree.grades;
    o["years"] = tree.years;
    o["students"] = tree.students;
    o["staff"] = staff.staff;
    o["teaching"] = staff.teaching;
    o["nonTeaching"] = staff.nonTeaching;
    o["alumni"] = alumniCount(s, u);
    return o;
}

// The institute's profile as "/profile" answers it.
json::object instituteProfile(Standin &s, const User &u)
{
    // Identity comes from the User and the editable part from its ProfileData entry. The same
    // object answers both the read and the PATCH, so the client sees one shape.
    const ProfileData::Entry &e = s.state().slot<ProfileData>().of(u);
    json::object o;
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
    return o;
}

// --- the trainer's profile, stores and institutes ---------------------------------

bool isDemoTrainer(const User &u) { return u.email == QLatin1String(seed::kTrainerEmail); }

// "Grades 1 to 5": the grades the demo trainer takes at the institute.
QString trainerGrades()
{
    for (const seed::Teacher &t : seed::kTeachers)
        if (std::string_view(t.name) == seed::kTrainerName)
            return QStringLiteral("Grades %1 to %2").arg(t.fromGrade).arg(t.toGrade);
    return {};
}

json::array textArray(const QStringList &list)
{
    json::array a;
    for (const QString &t : list)
        a.push_back(str(t));
    return a;
}

// The trainer's counterpart of ProfileData, with the same rule that an entry is made and seeded on
// first use. Work experience and achievements are kept as ready JSON, since trainerProfile passes
// them through unchanged.
struct TrainerData {
    struct Entry {
        QString headline, about, qualification, city, state, phone, website;
        qint64 experienceYears = 0;
        QStringList subjects, languages, targetExams, interests;
        bool showContact = false;
        json::array workExperience, achievements;
    };
    QHash<QString, Entry> byUser;

    Entry &of(const User &u)
    {
        auto it = byUser.find(u.id);
        if (it == byUser.end()) {
            Entry e;
            if (isDemoTrainer(u)) {
                e.headline = QStringLiteral("Mathematics teacher, ") + trainerGrades();
                e.about = QStringLiteral("I teach mathematics through problems first and rules after. "
                                         "Olympiad coach on weekends.");
                e.qualification = QStringLiteral("M.Sc. Mathematics, B.Ed.");
                e.experienceYears = 9;
                e.subjects = {QStringLiteral("Mathematics"), QStringLiteral("Statistics")};
                e.languages = {QStringLiteral("English"), QStringLiteral("Hindi"), QStringLiteral("Marathi")};
                e.targetExams = {QStringLiteral("CBSE Class 10"), QStringLiteral("NTSE")};
                e.interests = {QStringLiteral("Olympiad coaching"), QStringLiteral("Puzzles")};
                e.city = QString::fromUtf8(seed::kCity);
                e.state = QString::fromUtf8(seed::kState);
                e.phone = QStringLiteral("+91 98220 45678");
                e.website = QStringLiteral("meeras-maths.example");
                e.showContact = false;
                e.workExperience = {
                    json::object{{"id", "w1"},
                                 {"institutionName", seed::kInstituteName},
                                 {"fromYear", "2021"},
                                 {"toYear", ""},
                                 {"isCurrent", true},
                                 {"hidden", false},
                                 {"subjects", json::array{json::object{{"subject", "Mathematics"}}, "Statistics"}}},
                    json::object{{"id", "w2"},
                                 {"institutionName", "Riverside Tutorials"},
                                 {"fromYear", "2016"},
                                 {"toYear", "2021"},
                                 {"isCurrent", false},
                                 {"hidden", false},
                                 {"subjects", json::array{"Mathematics"}}},
                };
                e.achievements = {
                    json::object{{"id", "a1"},
                                 {"title", "Regional Mathematics Olympiad mentor"},
                                 {"category", "Coaching"},
                                 {"level", "State"},
                                 {"year", "2024"},
                                 {"description", "Four students reached the national round."},
                                 {"hidden", false}},
                    json::object{{"id", "a2"},
                                 {"title", "Best teacher award"},
                                 {"category", "Award"},
                                 {"level", "School"},
                                 {"year", "2023"},
                                 {"description", ""},
                                 {"hidden", false}},
                };
            }
            it = byUser.insert(u.id, e);
        }
        return *it;
    }
};

// Also answers for accounts that are neither institute nor demo trainer: they get their own names
// from the User and blank texts, empty lists and 0 years of experience.
json::object trainerProfile(Standin &s, const User &u)
{
    const TrainerData::Entry &e = s.state().slot<TrainerData>().of(u);
    json::object o;
    o["name"] = str(u.name);
    o["email"] = str(u.email);
    o["storeName"] = str(u.storeName);
    o["storeSlug"] = str(u.storeSlug);
    o["ilvaranId"] = str(u.ilvaranId);
    o["headline"] = str(e.headline);
    o["about"] = str(e.about);
    o["qualification"] = str(e.qualification);
    o["experienceYears"] = e.experienceYears;
    o["subjects"] = textArray(e.subjects);
    o["languages"] = textArray(e.languages);
    o["targetExams"] = textArray(e.targetExams);
    o["interests"] = textArray(e.interests);
    o["city"] = str(e.city);
    o["state"] = str(e.state);
    o["phone"] = str(e.phone);
    o["website"] = str(e.website);
    o["showContact"] = e.showContact;
    o["workExperience"] = e.workExperience;
    o["achievements"] = e.achievements;
    return o;
}

// The store categories, per user id.
struct StoreData {
    // Filled by of on first use, while upi gets a key only when settings are saved. A missing key
    // in upi therefore means never saved, which is different from saved as empty.
    QHash<QString, QStringList> categories;
    QHash<QString, QString> upi;

    QStringList &of(const User &u)
    {
        auto it = categories.find(u.id);
        if (it == categories.end()) {
            QStringList c;
            if (isDemoTrainer(u))
                c = {QStringLiteral("Mathematics"), QStringLiteral("Olympiad"), QStringLiteral("Worksheets")};
            else if (u.email == QLatin1String(seed::kInstituteEmail))
                c = {QStringLiteral("Question banks"), QStringLiteral("Exam papers")};
            it = categories.insert(u.id, c);
        }
        return *it;
    }
};

json::object storeSettings(Standin &s, const User &u)
{
    json::object o;
    o["storeName"] = str(u.storeName);
    o["storeSlug"] = str(u.storeSlug);
    StoreData &store = s.state().slot<StoreData>();
    // The demo id is only a fallback for a user without a key. Once a PATCH has saved an empty id
    // the key exists, and the empty text is returned instead of the fallback.
    o["upiId"] = str(store.upi.value(u.id, isDemoTrainer(u) ? QStringLiteral("meera.iyer@okaxis") : QString()));
    o["categories"] = textArray(store.of(u));
    return o;
}

// Works from the account's email alone and reads no stored state, so changed store settings don't
// show here. The figures have to agree with each other: for the trainer, 14 published and 4 drafts
// make 18 templates, and the categories 11, 5 and 2 also add up to 18; for the institute, 5 + 1
// and 3 + 2 + 1 both give 6.
json::object storeDashboard(const User &u)
{
    const bool trainer = isDemoTrainer(u);
    const bool inst = u.email == QLatin1String(seed::kInstituteEmail);
    json::object stats;
    stats["visits"] = trainer ? 1840 : inst ? 620 : 0;
    stats["templates"] = trainer ? 18 : inst ? 6 : 0;
    stats["published"] = trainer ? 14 : inst ? 5 : 0;
    stats["drafts"] = trainer ? 4 : inst ? 1 : 0;
    stats["sold"] = trainer ? 212 : inst ? 37 : 0;
    // The branch keeps the number types apart. In a single conditional expression 9250 and 0 would
    // be converted to double along with 48650.5, and would no longer be sent as integers.
    if (trainer)
        stats["earnings"] = 48650.5; // the service may send paise; the client keeps whole rupees
    else
        stats["earnings"] = inst ? 9250 : 0;
    stats["ratingCount"] = trainer ? 57 : inst ? 9 : 0;
    stats["avgRating"] = trainer ? 4.6 : inst ? 4.2 : 0.0;
    stats["reviews"] = trainer ? 57 : inst ? 9 : 0;
    json::object o;
    o["stats"] = stats;
    json::array reviews, categories;
    // A null title or name becomes a JSON null in place of the whole object, as in the trainer's
    // third review. Both arms are wrapped in json::value because the conditional needs one common
    // type.
    const auto review = [](const char *title, const char *name, const char *comment, int rating) {
        return json::object{{"template", title ? json::value(json::object{{"title", title}}) : json::value(nullptr)},
                            {"user", name ? json::value(json::object{{"name", name}}) : json::value(nullptr)},
                            {"comment", comment},
                            {"rating", rating}};
    };
    // Each store's reviews are of its own templates.
    if (trainer) {
        reviews.push_back(
            review("Linear equations: 40 graded problems", seed::kStudentName, "The worked answers helped a lot.", 5));
        reviews.push_back(
            review("Olympiad warm-up: number puzzles", "Priya Joshi", "Good set, a little long for one sitting.", 4));
        reviews.push_back(review(nullptr, nullptr, "", 3));
    } else if (inst) {
        reviews.push_back(
            review("Unit test 1: Grade 5 Mathematics", "Kavya Menon", "Clear paper with a fair marking scheme.", 4));
        reviews.push_back(review("Grade 3 English worksheets", "Rohan Patil", "", 5));
    }
    if (trainer || inst) {
        categories.push_back(json::object{{"category", "Mathematics"}, {"count", trainer ? 11 : 3}});
        categories.push_back(json::object{{"category", "Olympiad"}, {"count", trainer ? 5 : 2}});
        categories.push_back(json::object{{"category", "Worksheets"}, {"count", trainer ? 2 : 1}});
    }
    // Both keys are set for other accounts too, with empty lists to go with the zero figures.
    o["recentReviews"] = reviews;
    o["byCategory"] = categories;
    return o;
}

// myInstitutes takes the id of teacher 0 as the trainer's staff id. If the seed table were
// reordered, it would quietly show another teacher's role and start date, so the build stops
// instead.
static_assert(std::string_view(seed::kTeachers[0].name) == seed::kTrainerName);

json::array myInstitutes(Standin &s, const User &u)
{
    json::array a;
    if (!isDemoTrainer(u))
        return a;
    // The school's staff record of the trainer gives her role and start.
    QString role = QStringLiteral("Mathematics teacher"), from = QStringLiteral("June 2021");
    // The texts above are fallbacks: they stay if the institute account or its staff record is not
    // found. A found record replaces the role as it stands, and the start only if its date is
    // valid.
    if (const User *inst = s.state().userByLogin(QString::fromUtf8(seed::kInstituteEmail)))
        if (const std::optional<RollStaffFacts> f =
                rollStaffFacts(s, *inst, QString::fromUtf8(seed::kTeachers[0].id))) {
            role = f->role;
            // An ISO date such as 2022-04-11 becomes "April 2022". The C locale keeps the month
            // name in English whatever the system's language.
            const QDate joined = QDate::fromString(f->joiningDate, Qt::ISODate);
            if (joined.isValid())
                from = QLocale::c().toString(joined, QStringLiteral("MMMM yyyy"));
        }
    a.push_back(json::object{
        {"name", seed::kInstituteName},
        {"slug", seed::kInstituteSlug},
        {"current", true},
        {"from", str(from)},
        {"to", ""},
        {"role", str(role)},
        {"detail", str(QStringLiteral("%1 \u00b7 class teacher of %2 %3")
                           .arg(trainerGrades(), QString::fromUtf8(seed::kGrades[std::size_t(seed::kStudentGrade)]),
                                QString::fromUtf8(seed::kStudentSection)))}});
    a.push_back(json::object{{"name", "Riverside Tutorials"},
                             {"slug", ""},
                             {"current", false},
                             {"from", "2016"},
                             {"to", "2021"},
                             {"role", "Tutor"},
                             {"detail", "Evening batches for Grades 9 and 10"}});
    return a;
}

// A text the profile editor sends: absent keeps the value, text replaces it (trimmed).
void takeText(const json::object &body, std::string_view key, QString &field, json::object &changed)
{
    // The comparison comes after trimming, so " abc " sent over a stored "abc" is no change. Only
    // real differences reach changed, which later decides whether the edit is recorded and what
    // the record holds. An empty text is a value like any other and clears the field.
    const std::optional<QString> v = optionalText(body, key);
    if (!v)
        return;
    const QString t = v->trimmed();
    if (t != field) {
        field = t;
        changed[key] = str(t);
    }
}

} // namespace

void registerProfileRoutes(Standin &s)
{
    s.get(QStringLiteral("/profile"), [&s](Request &req) {
        const User &u = s.requireUser(req);
        return ok(u.managesInstitute() ? instituteProfile(s, u) : trainerProfile(s, u));
    });

    // The institute's profile editor: the ten editable keys, each optional.
    s.patch(QStringLiteral("/profile"), [&s](Request &req) {
        const User &u = s.requireInstitute(req);
        const json::object body = bodyObject(req);
        // This is a copy, not a reference: the edits and checks below work on it, so a request
        // that fails a check leaves the stored profile as it was, with no half-applied fields.
        ProfileData::Entry e = s.state().slot<ProfileData>().of(u);
        json::object changed;
        takeText(body, "about", e.about, changed);
        takeText(body, "board", e.board, changed);
        takeText(body, "founded", e.founded, changed);
        takeText(body, "address", e.address, changed);
        takeText(body, "city", e.city, changed);
        takeText(body, "state", e.state, changed);
        takeText(body, "pincode", e.pincode, changed);
        takeText(body, "phone", e.phone, changed);
        takeText(body, "website", e.website, changed);
        const bool show = optionalBool(body, "showContact", e.showContact);
        if (show != e.showContact) {
            e.showContact = show;
            changed["showContact"] = show;
        }
        static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
        // Judged after the merge with the stored value. An empty year passes, so the field can be
        // cleared; otherwise it needs four digits and can't lie after the current year.
        if (!e.founded.isEmpty() &&
            (!year.match(e.founded).hasMatch() || e.founded.toInt() > QDate::currentDate().year()))
            fail(400, QStringLiteral("\"founded\" must be a year, like 1998"));
        static const QRegularExpression pin(QStringLiteral("^\\d{6}$"));
        if (!e.pincode.isEmpty() && !pin.match(e.pincode).hasMatch())
            fail(400, QStringLiteral("The pincode must have 6 digits"));
        s.state().slot<ProfileData>().of(u) = e;
        // A request that changes nothing leaves no record. Otherwise the record gets only the keys
        // that differ, with their new values.
        if (!changed.empty())
            recordChange(s, u,
                         {QStringLiteral("profile"), QStringLiteral("updated"),
                          QStringLiteral("Updated the institute profile"), QStringLiteral("profile"), u.institutionName,
                          changed});
        return ok(instituteProfile(s, u));
    });

    s.get(QStringLiteral("/store/dashboard"), [&s](Request &req) {
        const User &u = s.requireUser(req);
        return ok(storeDashboard(u));
    });

    s.get(QStringLiteral("/store/settings"), [&s](Request &req) {
        const User &u = s.requireUser(req);
        return ok(storeSettings(s, u));
    });

    s.patch(QStringLiteral("/store/settings"), [&s](Request &req) {
        // Not const, since the store name is saved on the account itself, and so appears in
        // /profile as well.
        User &u = s.requireUser(req);
        // Checked before the body is read, so another role gets 403 whatever it sends. The
        // dashboard and the settings can still be read by any signed-in account.
        if (u.role != QLatin1String("trainer"))
            fail(403, QStringLiteral("Only trainers have a store"));
        const json::object body = bodyObject(req);
        // Unlike the profile editor, this replaces the whole set: the name is required, and a
        // missing "upiId" counts as empty and clears the stored one. The use of name further down
        // relies on fail not returning.
        const std::optional<QString> name = optionalText(body, "storeName");
        if (!name || name->trimmed().isEmpty())
            fail(400, QStringLiteral("The store needs a name"));
        const QString upi = optionalText(body, "upiId").value_or(QString()).trimmed();
        static const QRegularExpression upiForm(QStringLiteral("^[A-Za-z0-9._-]{2,}@[A-Za-z]{2,}$"));
        if (!upi.isEmpty() && !upiForm.match(upi).hasMatch())
            fail(400, QStringLiteral("That UPI id does not look right (name@bank)"));
        QStringList categories;
        // Texts are trimmed, blanks dropped and repeats removed with the first one's place kept,
        // so [" Algebra", "Algebra", ""] is saved as one entry. The comparison is case-sensitive,
        // so "algebra" would be a second one.
        for (const json::value &c : requireArray(body, "categories")) {
            if (!c.is_string())
                fail(400, QStringLiteral("\"categories\" must be a list of texts"));
            const QString t = qstr(c.get_string()).trimmed();
            if (!t.isEmpty() && !categories.contains(t))
                categories.push_back(t);
        }
        // All checks are done by now, so a refused request leaves name, id and categories
        // untouched.
        StoreData &store = s.state().slot<StoreData>();
        u.storeName = name->trimmed();
        store.upi[u.id] = upi;
        // An empty list is kept as such: the key now exists, so of doesn't bring the demo
        // categories back.
        store.of(u) = categories;
        return ok(storeSettings(s, u));
    });

    s.get(QStringLiteral("/my-institutes"), [&s](Request &req) {
        const User &u = s.requireUser(req);
        return ok(json::object{{"institutes", myInstitutes(s, u)}});
    });
}

} // namespace standin
