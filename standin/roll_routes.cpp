// The roll routes: staff, students and fees, one function per route group;
// look-up of platform accounts, filters, enrolment, edits, removal, bulk
// activation and exit, the histories and the payments.

#include "admin.h"
#include "roll.h"

#include <QDateTime>
#include <QRegularExpression>

#include <functional>

namespace standin {

using namespace roll;

namespace {

// --- request helpers ---------------------------------------------------------------

StudentRec &studentOr404(Roll &roll, const QString &id)
{
    // The null case ends in fail, which must not return: the last line dereferences the pointer
    // without another check. Handlers can therefore use the result straight away.
    StudentRec *s = roll.studentById(id);
    if (!s)
        fail(404, QStringLiteral("Student not found."));
    // This is the stored record itself, not a copy, so whatever a handler writes through the
    // reference is changed on the roll at once. Do not hold it across an insert into or an erase
    // from the roll.
    return *s;
}

// Works as studentOr404 does, but hands out the bare JSON object, since a staff member is stored
// as one without a wrapping record.
json::object &staffOr404(Roll &roll, const QString &id)
{
    json::object *m = roll.staffById(id);
    if (!m)
        fail(404, QStringLiteral("Staff member not found."));
    return *m;
}

// Both reply helpers wrap the full record under one key, so a client gets the member as it stands
// after the change. Creating routes pass 201, the others keep 200.
Response staffReply(const json::object &m, int status = 200) { return ok(json::object{{"staff", m}}, status); }
Response studentReply(const json::object &s, int status = 200) { return ok(json::object{{"student", s}}, status); }

// These keys serve twice: a new record gets each of them as an empty string, and mergeTexts is
// given them to take values from the body. Keys set by the server, such as staffId and ilvaranId,
// are left out so that this merge is not asked to overwrite them.
const std::initializer_list<const char *> kStaffTexts = {
    "fullName", "role",          "employeeType", "gender",           "status",   "email",
    "phone",    "qualification", "dateOfBirth",  "joiningDate",      "exitDate", "address",
    "city",     "state",         "pincode",      "emergencyContact", "notes",    "department"};

// The student counterpart, used in the same two ways. The aadhaar value needs a further step after
// each merge, because its spaces are stripped before it is kept.
const std::initializer_list<const char *> kStudentTexts = {
    "fullName",       "rollNo",     "className",  "section",      "academicYear",  "gender",           "category",
    "bloodGroup",     "status",     "email",      "phone",        "dateOfBirth",   "admissionDate",    "exitDate",
    "previousSchool", "fatherName", "motherName", "guardianName", "guardianPhone", "emergencyContact", "address",
    "city",           "state",      "pincode",    "notes",        "aadhaar"};

// Each date key is also in the text list: checkDates looks at the body first, then the merge
// stores the date as plain text. A new date field has to be added to both lists.
const std::initializer_list<const char *> kStaffDates = {"dateOfBirth", "joiningDate", "exitDate"};
const std::initializer_list<const char *> kStudentDates = {"dateOfBirth", "admissionDate", "exitDate"};

// Takes the whole merged record rather than the request body, so fields the client left out are
// judged by their default or stored value. Callers must run it after mergeTexts.
void checkStaffValues(const json::object &m)
{
    // The comparison is exact, so "Teaching" or an empty string is refused.
    const QString type = textOf(m, "employeeType");
    if (type != QLatin1String("teaching") && type != QLatin1String("non-teaching"))
        fail(400, QStringLiteral("Staff type must be teaching or non-teaching."));
    const QString status = textOf(m, "status");
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        fail(400, QStringLiteral("Status must be active or inactive."));
}

// A change to a roll, in the activity log.
void logChange(Standin &s, const User &me, const char *area, const char *action, const QString &summary,
               const char *kind, const QString &label, json::object details = {})
{
    // The braces fill the change by position: area, action, summary, kind, label, details.
    // Handlers call this after the change has been made, so a request refused earlier leaves no
    // entry in the log.
    recordChange(s, me,
                 {QString::fromLatin1(area), QString::fromLatin1(action), summary, QString::fromLatin1(kind), label,
                  std::move(details)});
}

// Facts of a person the log names without their value.
bool privateKey(std::string_view key)
{
    // Keys are matched exactly. A new personal field must be added here, or changesOf will copy
    // its new value into the activity log.
    for (std::string_view k :
         {"aadhaar", "phone", "email", "address", "emergencyContact", "guardianPhone", "dateOfBirth", "pincode"})
        if (key == k)
            return true;
    return false;
}

// What an edit changed: each key whose value differs, with its new value.
json::object changesOf(const json::object &before, const json::object &after)
{
    json::object out;
    // Walks the keys of the later record, so a key that had been dropped would not be reported.
    // The edit routes set keys and do not remove them, which makes this enough.
    for (const auto &kv : after) {
        // A key that is new in the later record counts as changed, because there is no earlier
        // value to compare it with.
        const auto it = before.find(kv.key());
        if (it != before.end() && it->value() == kv.value())
            continue;
        // For example, a new phone and a city changed to "Pune" give {"phone": "changed", "city":
        // "Pune"}: the log shows that the phone changed but not to what.
        out[kv.key()] = privateKey(kv.key()) ? json::value("changed") : kv.value();
    }
    return out;
}

// History entries of a member: add and remove; `what` names one ("an achievement").
void historyRoutes(Standin &s, const QString &sub, const char *key, const char *prefix, const char *what,
                   std::function<json::object(const json::object &)> build)
{
    // The handler outlives this call, so it copies the three char pointers and build. The pointers
    // must refer to string literals or other lasting text, and s must live as long as its routes.
    s.post(QStringLiteral("/staff/:id/") + sub, [&s, key, prefix, what, build](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        // The member is looked up before the body is read, so an unknown id answers 404 even when
        // the body is bad as well.
        json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
        json::object entry;
        entry["_id"] = str(s.state().newId(QString::fromLatin1(prefix)));
        // build checks the body and returns just the content fields; the id set above stays
        // because the builders passed in here do not produce an "_id" key.
        for (const auto &kv : build(bodyObject(req)))
            entry[kv.key()] = kv.value();
        // The content without its id serves both as the value to compare with older entries and as
        // the details for the log. Ids differ for each request, so comparing them would hide a
        // repeat.
        json::object details = entry;
        details.erase("_id");
        // Indexing adds a null value when the member has no such list yet, and the check below
        // turns that into an empty array before it is walked.
        json::value &list = m[key];
        if (!list.is_array())
            list = json::array{};
        // The same entry sent again (a retry, a second press) is kept once.
        for (const json::value &v : list.as_array()) {
            if (!v.is_object())
                continue;
            json::object other = v.as_object();
            other.erase("_id");
            if (other == details)
                return staffReply(m, 201);
        }
        // The entry is moved from here, so the log below uses details, which was copied earlier.
        list.as_array().push_back(std::move(entry));
        const QString name = textOf(m, "fullName");
        logChange(s, me, "trainers", "added",
                  QStringLiteral("Added %1 to %2\u2019s record").arg(QString::fromLatin1(what), name), "staff", name,
                  std::move(details));
        return staffReply(m, 201);
    });
    // The second path parameter is the "_id" given when the entry was added, looked up within this
    // one member's list, so an entry of another member answers 404.
    s.del(QStringLiteral("/staff/:id/") + sub + QStringLiteral("/:entry"), [&s, key, what](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
        json::array &list = m[key].as_array();
        const QString entry = req.param(QStringLiteral("entry"));
        const auto it = std::find_if(list.begin(), list.end(), [&](const json::value &v) {
            return v.is_object() && textOf(v.as_object(), "_id") == entry;
        });
        if (it == list.end())
            fail(404, QStringLiteral("Entry not found."));
        // Copied before the erase, because the iterator is no longer valid afterwards and the log
        // still needs the content.
        json::object details = it->as_object();
        details.erase("_id");
        list.erase(it);
        const QString name = textOf(m, "fullName");
        logChange(s, me, "trainers", "removed",
                  QStringLiteral("Removed %1 from %2\u2019s record").arg(QString::fromLatin1(what), name), "staff",
                  name, std::move(details));
        return staffReply(m);
    });
}

} // namespace

namespace {

// --- staff ---------------------------------------------------------------------------

void staffRoutes(Standin &s)
{
    // The filters narrow the list together: a member must pass each one that was sent. A parameter
    // that is absent has no value and filters nothing, while one that is present is compared
    // exactly, including case.
    s.get(QStringLiteral("/staff"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        const QString q = req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed();
        const auto role = req.queryValue(QStringLiteral("role"));
        const auto type = req.queryValue(QStringLiteral("employeeType"));
        const auto status = req.queryValue(QStringLiteral("status"));
        const auto subject = req.queryValue(QStringLiteral("subject"));
        json::array out;
        for (const json::object &m : roll.staff) {
            if (role && textOf(m, "role") != *role)
                continue;
            if (type && textOf(m, "employeeType") != *type)
                continue;
            if (status && textOf(m, "status") != *status)
                continue;
            // A member passes the subject filter when one of the listed subjects equals it in
            // full; the free search further down accepts part of a subject.
            const json::array &subs = m.at("subjects").as_array();
            if (subject && std::none_of(subs.begin(), subs.end(), [&](const json::value &v) {
                    return v.is_string() && qstr(v.as_string()) == *subject;
                }))
                continue;
            // One match among name, staff number, email, phone or subjects is enough. The text was
            // trimmed, so a query of just spaces is empty and lets everyone through.
            if (!q.isEmpty()) {
                bool hit = containsCi(textOf(m, "fullName"), q) || containsCi(textOf(m, "staffId"), q) ||
                           containsCi(textOf(m, "email"), q) || containsCi(textOf(m, "phone"), q);
                for (const json::value &v : subs)
                    hit = hit || (v.is_string() && containsCi(qstr(v.as_string()), q));
                if (!hit)
                    continue;
            }
            // Copies the record, so building the reply leaves the roll as it was. The order is
            // that of the roll, newest first for members added through the create route.
            out.push_back(m);
        }
        return ok(json::object{{"staff", std::move(out)}});
    });

    s.get(QStringLiteral("/staff/lookup"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        const QString id = lookupId(req);
        const auto found = findAccount(s, roll, id);
        if (!found)
            fail(404, QStringLiteral("No ilvaran account has the id %1.").arg(id));
        // Uses the id from the account found, not the one typed, and ignores case. The result just
        // tells the client; the refusal of a second entry is made by the create route.
        const bool already = std::any_of(roll.staff.begin(), roll.staff.end(), [&](const json::object &m) {
            return textOf(m, "ilvaranId").compare(found->ilvaranId, Qt::CaseInsensitive) == 0;
        });
        // Built beforehand because the account's subjects are Qt strings and have to be converted
        // one by one into a JSON array.
        json::array subjects;
        for (const QString &sub : found->subjects)
            subjects.push_back(str(sub));
        return ok(json::object{{"account", json::object{{"ilvaranId", str(found->ilvaranId)},
                                                        {"name", str(found->name)},
                                                        {"email", str(found->email)},
                                                        {"avatar", nullptr}}},
                               {"profile", json::object{{"qualification", str(found->qualification)},
                                                        {"phone", str(found->phone)},
                                                        {"city", str(found->city)},
                                                        {"state", str(found->state)},
                                                        {"experienceYears", found->experienceYears},
                                                        {"subjects", std::move(subjects)}}},
                               {"alreadyStaff", already}});
    });

    s.get(QStringLiteral("/staff/grades"), [&s](Request &req) {
        // The returned user is not needed, but the call stays so that this list has the same
        // access check as the other routes.
        s.requireInstitute(req);
        json::array grades;
        for (const char *g : seed::kGrades)
            grades.push_back(g);
        return ok(json::object{{"grades", std::move(grades)}});
    });

    s.get(QStringLiteral("/staff/subjects"), [&s](Request &req) {
        const User &inst = s.requireInstitute(req);
        json::array subjects;
        // The list is worked out for the institute making the request, not from the subjects of
        // staff already on the roll.
        for (const QString &sub : syllabusSubjects(s, inst))
            subjects.push_back(str(sub));
        return ok(json::object{{"subjects", std::move(subjects)}});
    });

    s.post(QStringLiteral("/staff"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const json::object body = bodyObject(req);
        const QString name = requireText(body, "fullName");
        // A missing id and one made of spaces both become an empty string, which from here on
        // means a member without a platform account.
        const QString ilv = optionalText(body, "ilvaranId").value_or(QString()).trimmed();
        // The empty id is left out of the duplicate check, since many members may have no account.
        // Otherwise the second such member would be refused as already on the roll.
        if (!ilv.isEmpty() && std::any_of(roll.staff.begin(), roll.staff.end(), [&](const json::object &m) {
                return textOf(m, "ilvaranId").compare(ilv, Qt::CaseInsensitive) == 0;
            }))
            fail(409, QStringLiteral("%1 is already on your staff roll.").arg(name));
        json::object m;
        m["_id"] = str(s.state().newId(QStringLiteral("stf")));
        // The counter is raised first and padded to three digits: a last number of 7 gives
        // OAK-S-008, and 1000 is written in full. Removing a member does not lower it, so a number
        // is not handed out again.
        m["staffId"] = str(QStringLiteral("OAK-S-%1").arg(++roll.lastStaffNo, 3, 10, QLatin1Char('0')));
        // Blanking each text key first means that a new record has them all, whatever the client
        // sent. The defaults follow, and the body is merged last so that it can replace them;
        // changing this order would lose the client's values.
        for (const char *k : kStaffTexts)
            m[k] = "";
        m["role"] = "Teacher";
        m["employeeType"] = "teaching";
        m["status"] = "active";
        checkDates(body, kStaffDates);
        mergeTexts(m, body, kStaffTexts);
        // Runs on the merged record, before it is put on the roll, so a wrong type or status
        // leaves no half-made member behind.
        checkStaffValues(m);
        m["departments"] = json::array{};
        m["grades"] = json::array{};
        m["subjects"] = body.contains("subjects") ? textList(body, "subjects") : json::array{};
        // Both numbers start at zero so that the keys exist when the body has none; mergeInt then
        // works on top of that.
        m["experienceYears"] = 0;
        m["monthlySalary"] = 0;
        mergeInt(m, body, "experienceYears");
        mergeInt(m, body, "monthlySalary");
        // The account is null without an id, while ilvaranId holds an empty string, so comparisons
        // on that key can read it as text in either case.
        m["account"] = ilv.isEmpty() ? json::value(nullptr) : json::value(json::object{{"ilvaranId", str(ilv)}});
        m["ilvaranId"] = str(ilv);
        m["photo"] = nullptr;
        // These start as empty arrays rather than being left out, so that the history routes find
        // a list to add to or search.
        m["salaryCredits"] = json::array{};
        m["workExperience"] = json::array{};
        m["extraCurricular"] = json::array{};
        m["achievements"] = json::array{};
        // Inserted at the front, so the newest member is listed first. A copy goes in because m is
        // still read for the log and the reply.
        roll.staff.insert(roll.staff.begin(), m);
        logChange(s, me, "trainers", "added", QStringLiteral("Added %1 as %2").arg(name, textOf(m, "role")), "staff",
                  name,
                  {{"staffId", m["staffId"]},
                   {"role", m["role"]},
                   {"employeeType", m["employeeType"]},
                   {"ilvaranId", m["ilvaranId"]}});
        return staffReply(m, 201);
    });

    s.patch(QStringLiteral("/staff/:id"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
        const json::object body = bodyObject(req);
        // The name may be left out of an edit, but if it is sent it has to pass the same check as
        // on creation.
        if (body.contains("fullName"))
            requireText(body, "fullName");
        // The edit is made on a copy. If a check below fails, the stored record is untouched,
        // without half of the new values in it.
        json::object edited = m;
        checkDates(body, kStaffDates);
        mergeTexts(edited, body, kStaffTexts);
        checkStaffValues(edited);
        if (body.contains("subjects"))
            edited["subjects"] = textList(body, "subjects");
        mergeInt(edited, body, "experienceYears");
        mergeInt(edited, body, "monthlySalary");
        // The difference must be taken before the next line, which overwrites the old record and
        // empties the edited one.
        json::object changed = changesOf(m, edited);
        m = std::move(edited);
        const QString name = textOf(m, "fullName");
        logChange(s, me, "trainers", "updated", QStringLiteral("Updated %1\u2019s record").arg(name), "staff", name,
                  std::move(changed));
        return staffReply(m);
    });

    // Registers one route for each list that is replaced as a whole. The same key names the list
    // in the body and in the record; it is captured as a pointer, so it has to be a string
    // literal.
    const auto listPatch = [&s](const char *sub, const char *key) {
        s.patch(QStringLiteral("/staff/:id/") + QLatin1String(sub), [&s, key](Request &req) {
            const User &me = s.requireInstitute(req);
            Roll &roll = rollOf(s, me);
            json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
            // The new list takes the place of the old one, with no merging: a client that wants to
            // add one item must send the others too.
            m[key] = textList(bodyObject(req), key);
            // The single department text follows the first item of the list: ["Science", "Maths"]
            // gives "Science", and an empty list gives an empty string.
            if (std::string_view(key) == "departments")
                m["department"] = m[key].as_array().empty() ? json::value("") : m[key].as_array()[0];
            const QString name = textOf(m, "fullName");
            logChange(s, me, "trainers", "updated", QStringLiteral("Set %1\u2019s %2").arg(name, QLatin1String(key)),
                      "staff", name, {{key, m[key]}});
            return staffReply(m);
        });
    };
    listPatch("grades", "grades");
    listPatch("departments", "departments");

    s.patch(QStringLiteral("/staff/:id/employee-type"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
        const QString type = requireText(bodyObject(req), "employeeType");
        // Checked before the write because this route changes the stored record directly, not a
        // copy as the general edit does.
        if (type != QLatin1String("teaching") && type != QLatin1String("non-teaching"))
            fail(400, QStringLiteral("Staff type must be teaching or non-teaching."));
        // Taken by value before the overwrite, so that the log can show the old type beside the
        // new one.
        const json::value was = m["employeeType"];
        m["employeeType"] = str(type);
        const QString name = textOf(m, "fullName");
        logChange(s, me, "trainers", "updated", QStringLiteral("Made %1 %2 staff").arg(name, type), "staff", name,
                  {{"employeeType", str(type)}, {"was", was}});
        return staffReply(m);
    });

    s.patch(QStringLiteral("/staff/:id/role"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
        const json::value was = m["role"];
        // Unlike the staff type, a role is free text with no fixed set of values. This runs before
        // the assignment, so a refused body leaves the old role in place.
        const QString role = requireText(bodyObject(req), "role");
        m["role"] = str(role);
        const QString name = textOf(m, "fullName");
        logChange(s, me, "trainers", "updated", QStringLiteral("Made %1 %2").arg(name, role), "staff", name,
                  {{"role", str(role)}, {"was", was}});
        return staffReply(m);
    });

    s.del(QStringLiteral("/staff/:id"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const QString id = req.param(QStringLiteral("id"));
        // Searches the roll itself instead of using staffOr404, since erase needs an iterator and
        // not a reference.
        const auto it = std::find_if(roll.staff.begin(), roll.staff.end(),
                                     [&](const json::object &m) { return textOf(m, "_id") == id; });
        if (it == roll.staff.end())
            fail(404, QStringLiteral("Staff member not found."));
        // The name, staff number and role are copied out before the erase, as the record they come
        // from is gone when the log is written.
        const QString name = textOf(*it, "fullName");
        json::object details{{"staffId", it->at("staffId")}, {"role", it->at("role")}};
        roll.staff.erase(it);
        logChange(s, me, "trainers", "removed", QStringLiteral("Removed %1").arg(name), "staff", name,
                  std::move(details));
        return ok(json::object{{"ok", true}});
    });

    // Optional fields are stored as trimmed text, empty when missing. An entry sent without "year"
    // thus equals one sent with a blank year, which lets the repeat check in historyRoutes
    // recognise it.
    historyRoutes(s, QStringLiteral("achievements"), "achievements", "ac", "an achievement", [](const json::object &b) {
        json::object e;
        e["title"] = str(requireText(b, "title"));
        for (const char *k : {"category", "level", "year", "description"})
            e[k] = str(optionalText(b, k).value_or(QString()).trimmed());
        return e;
    });
    // The path says activities but the list is kept under extraCurricular; both the adding and the
    // removing route get that key from here.
    historyRoutes(s, QStringLiteral("activities"), "extraCurricular", "ec", "an activity", [](const json::object &b) {
        json::object e;
        e["activity"] = str(requireText(b, "activity"));
        for (const char *k : {"category", "role", "institutionName"})
            e[k] = str(optionalText(b, k).value_or(QString()).trimmed());
        return e;
    });
    historyRoutes(s, QStringLiteral("experience"), "workExperience", "we", "a post", [](const json::object &b) {
        json::object e;
        e["institutionName"] = str(requireText(b, "institutionName"));
        const QString to = optionalText(b, "toYear").value_or(QString()).trimmed();
        e["fromYear"] = str(optionalText(b, "fromYear").value_or(QString()).trimmed());
        e["toYear"] = str(to);
        // Worked out from the end year and not read from the body: "2019" makes it false, while a
        // missing or blank toYear makes the post a current one.
        e["isCurrent"] = to.isEmpty();
        e["subjects"] = json::array{};
        return e;
    });
}

// --- students ------------------------------------------------------------------------

void studentRoutes(Standin &s)
{
    s.get(QStringLiteral("/students"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        const QString q = req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed();
        const auto cls = req.queryValue(QStringLiteral("className"));
        const auto year = req.queryValue(QStringLiteral("academicYear"));
        const auto section = req.queryValue(QStringLiteral("section"));
        const auto status = req.queryValue(QStringLiteral("status"));
        json::array out;
        for (const StudentRec &r : roll.students) {
            const json::object &o = r.rec;
            // Each filter is tested just when it was sent, and the first mismatch drops the
            // student.
            if ((cls && textOf(o, "className") != *cls) || (year && textOf(o, "academicYear") != *year) ||
                (section && textOf(o, "section") != *section) || (status && textOf(o, "status") != *status))
                continue;
            // The roll number must equal the query, while the other fields may contain it. A
            // search for "1" matches roll number 1 but does not match 10 or 21 by that field.
            if (!q.isEmpty() && !(containsCi(textOf(o, "fullName"), q) || containsCi(textOf(o, "instituteId"), q) ||
                                  textOf(o, "rollNo") == q || containsCi(textOf(o, "phone"), q) ||
                                  containsCi(textOf(o, "ilvaranId"), q)))
                continue;
            out.push_back(o);
        }
        return ok(json::object{{"students", std::move(out)}});
    });

    s.get(QStringLiteral("/students/lookup"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        const QString id = lookupId(req);
        const auto found = findAccount(s, roll, id);
        if (!found)
            fail(404, QStringLiteral("No ilvaran account has the id %1.").arg(id));
        // Compares without regard to case, as the check on enrolment does, so a client can warn
        // before the form is sent and gets the same answer later.
        const bool already = std::any_of(roll.students.begin(), roll.students.end(), [&](const StudentRec &r) {
            return textOf(r.rec, "ilvaranId").compare(found->ilvaranId, Qt::CaseInsensitive) == 0;
        });
        return ok(json::object{
            {"account", json::object{{"ilvaranId", str(found->ilvaranId)},
                                     {"name", str(found->name)},
                                     {"email", str(found->email)},
                                     {"avatar", nullptr}}},
            {"profile",
             json::object{{"phone", str(found->phone)}, {"city", str(found->city)}, {"state", str(found->state)}}},
            {"alreadyStudent", already}});
    });

    s.get(QStringLiteral("/students/filters"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        QStringList classes, sections;
        QStringList years;
        // The years start with the seeded ones, so they are offered even when no student has them.
        // Years found on the roll are added behind, in the order met, and are not sorted.
        for (const char *y : seed::kYears)
            years << QString::fromUtf8(y);
        qint64 active = 0;
        for (const StudentRec &r : roll.students) {
            const QString c = textOf(r.rec, "className");
            if (!c.isEmpty() && !classes.contains(c))
                classes << c;
            const QString sec = textOf(r.rec, "section");
            if (!sec.isEmpty() && !sections.contains(sec))
                sections << sec;
            const QString y = textOf(r.rec, "academicYear");
            if (!y.isEmpty() && !years.contains(y))
                years << y;
            // The comparison adds 1 or 0. This count and the total cover the whole roll, whatever
            // filters the client has set in its list.
            active += textOf(r.rec, "status") == QLatin1String("active");
        }
        // By grade number; classes without one last, by name.
        std::sort(classes.begin(), classes.end(), [](const QString &a, const QString &b) {
            // A number of 0 stands for a class without a grade. With numbers 10, 0 and 2 the order
            // becomes 2, 10, 0, where sorting by text would put "10" before "2".
            const int x = gradeNo(a), y = gradeNo(b);
            if ((x == 0) != (y == 0))
                return y == 0;
            // Equal numbers fall back to the name, so the order of two such classes does not
            // depend on which student came first.
            return x != y ? x < y : a < b;
        });
        std::sort(sections.begin(), sections.end());
        json::array c, sec, y;
        for (const QString &t : classes)
            c.push_back(str(t));
        for (const QString &t : sections)
            sec.push_back(str(t));
        for (const QString &t : years)
            y.push_back(str(t));
        return ok(json::object{{"classes", std::move(c)},
                               {"years", std::move(y)},
                               {"sections", std::move(sec)},
                               {"total", qint64(roll.students.size())},
                               {"active", active}});
    });

    s.post(QStringLiteral("/students"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const json::object body = bodyObject(req);
        const QString name = requireText(body, "fullName");
        const QString ilv = optionalText(body, "ilvaranId").value_or(QString()).trimmed();
        // As for staff, an empty id skips this check, so students without an account can be
        // enrolled one after another.
        if (!ilv.isEmpty() && std::any_of(roll.students.begin(), roll.students.end(), [&](const StudentRec &r) {
                return textOf(r.rec, "ilvaranId").compare(ilv, Qt::CaseInsensitive) == 0;
            }))
            fail(409, QStringLiteral("%1 is already enrolled here.").arg(name));
        StudentRec r;
        json::object &o = r.rec;
        o["_id"] = str(s.state().newId(QStringLiteral("stu")));
        // Padded to five digits: a last number of 41 gives OAK-00042. The counter is separate from
        // the one for staff and does not go down when a student is removed.
        o["instituteId"] = str(QStringLiteral("OAK-%1").arg(++roll.lastStudentNo, 5, 10, QLatin1Char('0')));
        o["ilvaranId"] = str(ilv);
        for (const char *k : kStudentTexts)
            o[k] = "";
        // Set after the blanking and before the merge, so it holds unless the body brings its own
        // status.
        o["status"] = "active";
        checkDates(body, kStudentDates);
        mergeTexts(o, body, kStudentTexts);
        // All white space is taken out, so "12 34" is stored as "1234". This has to follow the
        // merge, which brings in the text as the client typed it.
        o["aadhaar"] = str(textOf(o, "aadhaar").remove(QRegularExpression(QStringLiteral("\\s"))));
        o["account"] = ilv.isEmpty() ? json::value(nullptr) : json::value(json::object{{"ilvaranId", str(ilv)}});
        o["photo"] = nullptr;
        roll.students.insert(roll.students.begin(), std::move(r));
        // The record was moved into the roll, so o now refers to an emptied object. The log and
        // the reply must read the stored one.
        const json::object &added = roll.students.front().rec;
        logChange(s, me, "students", "enrolled", QStringLiteral("Enrolled %1").arg(name), "student", name,
                  {{"instituteId", added.at("instituteId")},
                   {"academicYear", added.at("academicYear")},
                   {"className", added.at("className")},
                   {"section", added.at("section")}});
        return studentReply(added, 201);
    });

    s.patch(QStringLiteral("/students/:id"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        StudentRec &r = studentOr404(roll, req.param(QStringLiteral("id")));
        const json::object body = bodyObject(req);
        if (body.contains("fullName"))
            requireText(body, "fullName");
        // Here the stored record is edited in place, so a full copy is needed to work out
        // afterwards what changed.
        const json::object before = r.rec;
        const QString oldAadhaar = textOf(r.rec, "aadhaar");
        // Comes before the merge on purpose: a bad date must stop the request while the record is
        // still unchanged.
        checkDates(body, kStudentDates);
        mergeTexts(r.rec, body, kStudentTexts);
        // An edit without a number keeps the stored one.
        QString aadhaar = textOf(r.rec, "aadhaar").remove(QRegularExpression(QStringLiteral("\\s")));
        // The merge may have blanked the number, so the value saved earlier is put back. It then
        // equals the one in before, and the log does not report it as changed.
        r.rec["aadhaar"] = str(aadhaar.isEmpty() ? oldAadhaar : aadhaar);
        const QString name = textOf(r.rec, "fullName");
        logChange(s, me, "students", "updated", QStringLiteral("Updated %1\u2019s record").arg(name), "student", name,
                  changesOf(before, r.rec));
        return studentReply(r.rec);
    });

    s.del(QStringLiteral("/students/:id"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const QString id = req.param(QStringLiteral("id"));
        const auto it = std::find_if(roll.students.begin(), roll.students.end(),
                                     [&](const StudentRec &r) { return textOf(r.rec, "_id") == id; });
        if (it == roll.students.end())
            fail(404, QStringLiteral("Student not found."));
        // Copied now because the iterator cannot be read after the erase. The details hold just
        // the institute number and the class.
        const QString name = textOf(it->rec, "fullName");
        json::object details{{"instituteId", it->rec.at("instituteId")}, {"className", it->rec.at("className")}};
        roll.students.erase(it);
        logChange(s, me, "students", "removed", QStringLiteral("Removed %1").arg(name), "student", name,
                  std::move(details));
        return ok(json::object{{"ok", true}});
    });

    s.get(QStringLiteral("/students/:id/academics"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        // Reads the roll without changing it, so nothing is logged; an unknown student answers 404
        // before academicsFor is called.
        return ok(academicsFor(studentOr404(roll, req.param(QStringLiteral("id")))));
    });

    // Shared by the two bulk routes, which copy it into their handlers because this local goes
    // away when the function returns. An empty selection is refused here, before a record is
    // touched.
    const auto bulkIds = [](const json::object &body) {
        QStringList ids;
        for (const json::value &v : textList(body, "ids"))
            ids << qstr(v.as_string());
        if (ids.isEmpty())
            fail(400, QStringLiteral("Select at least one student."));
        return ids;
    };

    s.post(QStringLiteral("/students/bulk-activate"), [&s, bulkIds](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const QStringList ids = bulkIds(bodyObject(req));
        int updated = 0;
        json::array names;
        // Walks the roll and not the ids, so an id sent twice counts once and an id not on the
        // roll is passed over. With ids a, a, x and just a enrolled, updated is 1.
        for (StudentRec &r : roll.students)
            if (ids.contains(textOf(r.rec, "_id"))) {
                r.rec["status"] = "active";
                // Clears the exit date along with the status, so that a student who returns does
                // not keep the date of having left.
                r.rec["exitDate"] = nullptr;
                names.push_back(r.rec.at("fullName"));
                ++updated;
            }
        // The summary drops the "s" for exactly one student. Kind and label stay empty because the
        // entry concerns several people, whose names are in the details.
        logChange(s, me, "students", "activated",
                  QStringLiteral("Activated %1 student%2").arg(updated).arg(updated == 1 ? "" : "s"), "", {},
                  {{"students", std::move(names)}});
        return ok(json::object{{"updated", updated}});
    });

    s.post(QStringLiteral("/students/bulk-exit"), [&s, bulkIds](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const json::object body = bodyObject(req);
        const QStringList ids = bulkIds(body);
        const QString date = requireText(body, "exitDate");
        // The date is checked before the loop, so a wrong one leaves all the chosen students as
        // they were instead of changing some of them.
        if (!validDate(date))
            fail(400, QStringLiteral("The exit date must be a date (YYYY-MM-DD)."));
        int updated = 0;
        json::array names;
        for (StudentRec &r : roll.students)
            if (ids.contains(textOf(r.rec, "_id"))) {
                // Status and exit date are set together, the reverse of what bulk activation does.
                // A student who is already inactive gets the new date and is counted too.
                r.rec["status"] = "inactive";
                r.rec["exitDate"] = str(date);
                names.push_back(r.rec.at("fullName"));
                ++updated;
            }
        logChange(s, me, "students", "deactivated",
                  QStringLiteral("Marked %1 student%2 as left").arg(updated).arg(updated == 1 ? "" : "s"), "", {},
                  {{"exitDate", str(date)}, {"students", std::move(names)}});
        return ok(json::object{{"updated", updated}});
    });
}

// --- fees ----------------------------------------------------------------------------

void feeRoutes(Standin &s)
{
    s.get(QStringLiteral("/students/fees"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        // The filters are passed on without defaults, so a missing one stays distinct from an
        // empty one. Rows and totals come from the same call and therefore cover the same
        // students.
        FeeRoll f = feeRoll(roll, req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed(),
                            req.queryValue(QStringLiteral("className")), req.queryValue(QStringLiteral("academicYear")),
                            req.queryValue(QStringLiteral("section")));
        return ok(json::object{{"rows", std::move(f.rows)},
                               {"summary", json::object{{"students", f.students},
                                                        {"net", f.net},
                                                        {"collected", f.collected},
                                                        {"balance", f.balance},
                                                        {"overdueAmount", f.overdueAmount},
                                                        {"paid", f.paid},
                                                        {"pending", f.pending},
                                                        {"overdue", f.overdue}}}});
    });

    s.post(QStringLiteral("/students/:id/fees/payment"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        StudentRec &r = studentOr404(roll, req.param(QStringLiteral("id")));
        const json::object body = bodyObject(req);
        const qint64 amount = requireInt(body, "amount");
        // Zero and negative amounts are stopped here, so a payment cannot be used to take money
        // back off an account.
        if (amount <= 0)
            fail(400, QStringLiteral("Enter an amount above zero."));
        // Without a year the payment goes to the year on the student's record; another year has to
        // be named in the request.
        QString year = optionalText(body, "academicYear").value_or(QString()).trimmed();
        if (year.isEmpty())
            year = textOf(r.rec, "academicYear");
        // A reference, so the payment and the credit below change the stored account and not a
        // copy.
        Account &a = accountFor(r, year);
        const qint64 due = figures(a).balance;
        if (due <= 0)
            fail(409, QStringLiteral("Nothing is due on this account."));
        // Paying the exact balance is allowed: with 5000 due, 5000 is accepted and 5001 refused.
        // This keeps a payment from pushing the balance below zero.
        if (amount > due)
            fail(400, QStringLiteral("The amount is more than the balance of %1.").arg(due));
        const QString mode = optionalText(body, "mode").value_or(QString()).trimmed();
        // The third field is the term name, left empty because this money is not tied to a term;
        // pay-term fills it. A blank mode is recorded as Cash.
        a.payments.push_back({today(),
                              mode.isEmpty() ? QStringLiteral("Cash") : mode,
                              {},
                              optionalText(body, "note").value_or(QString()),
                              amount});
        // The credit must be raised before settle runs, so that the new money is counted. Suppose
        // the terms add up to 12000 but a discount leaves 10000 to pay: 10000 clears the balance
        // without matching the terms in full, which is why the step after settle marks them all
        // paid.
        a.credit += amount;
        settle(a);
        // A settled account has no open term left, discounts included.
        if (figures(a).balance == 0)
            for (Term &t : a.terms)
                t.paid = true;
        const QString name = textOf(r.rec, "fullName");
        // The mode is read back from the stored payment, so the log shows Cash when the client
        // sent none. The balance is the one left after this payment.
        logChange(s, me, "fees", "payment", QStringLiteral("Recorded a payment of %1").arg(rupees(amount)), "student",
                  name,
                  {{"amount", amount},
                   {"mode", str(a.payments.last().mode)},
                   {"academicYear", str(year)},
                   {"balance", figures(a).balance}});
        return ok(json::object{{"fee", feeRow(r, year, a)}});
    });

    s.post(QStringLiteral("/students/:id/fees/pay-term"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        StudentRec &r = studentOr404(roll, req.param(QStringLiteral("id")));
        const json::object body = bodyObject(req);
        const QString termName = requireText(body, "termName");
        QString year = optionalText(body, "academicYear").value_or(QString()).trimmed();
        if (year.isEmpty())
            year = textOf(r.rec, "academicYear");
        Account &a = accountFor(r, year);
        // The name must match exactly, including case. It is not trimmed here.
        const auto it = std::find_if(a.terms.begin(), a.terms.end(), [&](const Term &t) { return t.name == termName; });
        if (it == a.terms.end())
            fail(404, QStringLiteral("No term named %1.").arg(termName));
        // Stops a second press from recording the same term twice, since each pass would add a
        // payment.
        if (it->paid)
            fail(409, QStringLiteral("%1 is already paid.").arg(termName));
        // The dates are compared as text, which gives the right order as long as both are written
        // YYYY-MM-DD. A term that opens today can already be paid.
        if (it->startDate > today())
            fail(409, QStringLiteral("%1 opens on %2.").arg(termName, it->startDate));
        // The term is received at its amount, the one the client offers;
        // ad-hoc money already received stays credit towards later terms,
        // so a term asking more than the balance is refused.
        const qint64 due = figures(a).balance;
        // With 3000 left on the account, a term of 4000 is refused and the client is told to
        // record the 3000 as a free payment. A term equal to the balance passes.
        if (it->amount > due)
            fail(409, QStringLiteral("%1 asks %2, more than the balance of %3: record the balance as a payment.")
                          .arg(termName, rupees(it->amount), rupees(due)));
        // The term is marked directly and the credit is not raised, unlike in the payment route;
        // adding the amount there as well would count the same money twice.
        it->paid = true;
        a.payments.push_back({today(), QStringLiteral("Cash"), termName, {}, it->amount});
        // Needs the mark and the payment in place first. The log below still reads the term
        // through the iterator, so settle must not add or remove terms.
        settle(a);
        const QString name = textOf(r.rec, "fullName");
        logChange(s, me, "fees", "payment", QStringLiteral("Marked %1 paid").arg(termName), "student", name,
                  {{"term", str(termName)},
                   {"amount", it->amount},
                   {"dueDate", str(it->dueDate)},
                   {"academicYear", str(year)}});
        // Built last, so the row shows the account after settling, in the same form as the reply
        // to a free payment.
        return ok(json::object{{"fee", feeRow(r, year, a)}});
    });
}

} // namespace

// The one entry point from outside, as the three functions above are local to this source. The
// handlers keep a reference to s, so it must outlive them.
void registerRollRoutes(Standin &s)
{
    staffRoutes(s);
    studentRoutes(s);
    feeRoutes(s);
}

} // namespace standin
