/*
 * Decodes staff records and account previews, derives figures from them and turns an edited form
 * into a request body. fromStaff and fromPreview fill a StaffDraft, which holds subjects and
 * numbers as plain form text; body() parses that text again and builds the JSON. Batch totals are
 * summed from WorkSubject through WorkExperience up to Staff. Tenure is measured against Clock at
 * each call and is not stored.
 */
#include "models/staff.h"
#include "core/json.h"
#include "models/sums.h"

#include "core/clock.h"

namespace ilv {

namespace {

// A whole number typed in a form: digits with an optional sign.
std::optional<qint64> _whole(const QString &typed)
{
    const QString t = typed.trimmed();
    const QByteArray latin = t.toLatin1();
    // Characters outside Latin-1 may be dropped by the conversion, which would join the digits on
    // either side into another number; a changed length rejects the text.
    if (latin.size() != t.size())
        return std::nullopt;
    // The view borrows the bytes of latin, so latin has to live until parseWhole returns.
    return dec::parseWhole(std::string_view(latin.constData(), size_t(latin.size())));
}

} // namespace

WorkSubject WorkSubject::fromJson(const json::object &o)
{
    return {dec::text(o, "subject"), dec::integer(o, "batches")};
}

qint64 WorkExperience::batches() const
{
    // The batches of one job over all its subjects: 3 and 4 give 7. The two totals of Staff are
    // built on this.
    return saturatingSum(subjects, [](const WorkSubject &s) { return s.batches; });
}

WorkExperience WorkExperience::fromJson(const json::object &o)
{
    WorkExperience w;
    w.id = dec::text(o, "_id");
    w.institutionName = dec::text(o, "institutionName");
    w.fromYear = dec::text(o, "fromYear");
    w.toYear = dec::text(o, "toYear");
    w.isCurrent = dec::flag(o, "isCurrent");
    w.subjects = dec::records<WorkSubject>(o, "subjects");
    return w;
}

ExtraCurricular ExtraCurricular::fromJson(const json::object &o)
{
    // Filled by position, so these reads must keep the order of the fields; all are texts, and the
    // compiler would not notice a swap.
    return {dec::text(o, "_id"), dec::text(o, "activity"), dec::text(o, "category"), dec::text(o, "role"),
            dec::text(o, "institutionName")};
}

Achievement Achievement::fromJson(const json::object &o)
{
    // Positional as well: a field inserted in the middle of the struct needs its read inserted at
    // the same place.
    return {dec::text(o, "_id"),   dec::text(o, "title"), dec::text(o, "category"),
            dec::text(o, "level"), dec::text(o, "year"),  dec::text(o, "description")};
}

Staff::SalaryCredit Staff::SalaryCredit::fromJson(const json::object &o)
{
    SalaryCredit c;
    c.month = dec::integer(o, "month");
    c.year = dec::integer(o, "year");
    c.amount = dec::integer(o, "amount");
    c.creditedOn = dec::date(o, "creditedOn");
    c.mode = dec::text(o, "mode");
    c.status = dec::text(o, "status");
    c.remarks = dec::text(o, "remarks");
    return c;
}

Staff Staff::fromJson(const json::object &o)
{
    Staff s;
    // Two different identifiers are kept: "_id" goes to id, and "staffId" to the field of that
    // name.
    s.id = dec::text(o, "_id");
    s.staffId = dec::text(o, "staffId");
    s.fullName = dec::text(o, "fullName");
    s.email = dec::text(o, "email");
    s.phone = dec::text(o, "phone");
    s.gender = dec::text(o, "gender");
    s.dateOfBirth = dec::date(o, "dateOfBirth");
    s.role = dec::text(o, "role");
    s.employeeType = dec::text(o, "employeeType");
    s.department = dec::text(o, "department");
    s.qualification = dec::text(o, "qualification");
    s.joiningDate = dec::date(o, "joiningDate");
    s.exitDate = dec::date(o, "exitDate");
    s.address = dec::text(o, "address");
    s.city = dec::text(o, "city");
    s.state = dec::text(o, "state");
    s.pincode = dec::text(o, "pincode");
    s.emergencyContact = dec::text(o, "emergencyContact");
    s.notes = dec::text(o, "notes");
    s.status = dec::text(o, "status");
    // Empty entries are dropped while decoding, so depts() can take a non-empty list to hold a
    // real name.
    s.departments = dec::texts(o, "departments", {.dropEmpty = true});
    s.grades = dec::texts(o, "grades", {.dropEmpty = true});
    s.subjects = dec::texts(o, "subjects", {.dropEmpty = true});
    s.experienceYears = dec::integer(o, "experienceYears");
    // Only whether the record has an account is kept, not the account's content.
    s.account = dec::present(o, "account");
    s.monthlySalary = dec::integer(o, "monthlySalary");
    s.salaryCredits = dec::records<SalaryCredit>(o, "salaryCredits");
    s.workExperience = dec::records<WorkExperience>(o, "workExperience");
    s.extraCurricular = dec::records<ExtraCurricular>(o, "extraCurricular");
    s.achievements = dec::records<Achievement>(o, "achievements");
    return s;
}

QStringList Staff::depts() const
{
    // The list wins over the single field: departments {"Science"} with department "Maths" gives
    // {"Science"}. The single field is used only when the list is empty.
    if (!departments.isEmpty())
        return departments;
    if (!department.isEmpty())
        return {department};
    return {};
}

std::optional<qint64> Staff::yearsHere() const
{
    const auto start = dayStart(joiningDate);
    // No readable joining date means no figure at all, which is different from 0 years.
    if (!start)
        return std::nullopt;
    // Whole days of 86,400,000 ms each; the division cuts off the part of a day begun.
    const qint64 days = start->msecsTo(Clock::now()) / (24 * 3600 * 1000LL);
    // A joining date still ahead gives 0 years and not a negative number.
    if (days < 0)
        return 0;
    // 365.25 spreads the leap days over the years, and the cast cuts towards zero: 1000 days are
    // 2.73 years and give 2.
    return qint64(double(days) / 365.25);
}

qint64 Staff::totalBatches() const
{
    return saturatingSum(workExperience, [](const WorkExperience &w) { return w.batches(); });
}

qint64 Staff::currentBatches() const
{
    // Past jobs stay in the sum as 0. With 7 batches in a current job and 5 in a past one this
    // gives 7, while totalBatches gives 12.
    return saturatingSum(workExperience, [](const WorkExperience &w) { return w.isCurrent ? w.batches() : 0; });
}

StaffPreview StaffPreview::fromJson(const json::object &o)
{
    // The identity comes from "account" and the working details from "profile"; the flags read
    // further down lie beside them, in o itself.
    const json::object &account = dec::object(o, "account");
    const json::object &profile = dec::object(o, "profile");
    StaffPreview p;
    p.ilvaranId = dec::text(account, "ilvaranId");
    p.name = dec::text(account, "name");
    p.email = dec::text(account, "email");
    p.qualification = dec::text(profile, "qualification");
    p.phone = dec::text(profile, "phone");
    p.city = dec::text(profile, "city");
    p.state = dec::text(profile, "state");
    p.experienceYears = dec::integer(profile, "experienceYears");
    p.subjects = dec::texts(profile, "subjects", {.dropEmpty = true});
    // Either flag is enough to mark the person as already on the staff.
    p.alreadyStaff = dec::flag(o, "alreadyStaff") || dec::flag(o, "exists");
    return p;
}

StaffDraft StaffDraft::fromPreview(const StaffPreview &p)
{
    // Fields a preview does not carry, such as role, status and salary, are left as a new
    // StaffDraft has them.
    StaffDraft d;
    d.fullName = p.name;
    d.email = p.email;
    d.phone = p.phone;
    d.subjects = p.subjects.join(QStringLiteral(", "));
    d.qualification = p.qualification;
    // 0 becomes an empty box, not a typed "0"; 5 becomes "5".
    d.experienceYears = p.experienceYears == 0 ? QString() : QString::number(p.experienceYears);
    d.city = p.city;
    d.state = p.state;
    // Set here but not in fromStaff; body() sends the identifier only when it is set.
    d.ilvaranId = p.ilvaranId;
    return d;
}

StaffDraft StaffDraft::fromStaff(const Staff &s)
{
    StaffDraft d;
    d.fullName = s.fullName;
    d.role = s.role;
    d.employeeType = s.employeeType;
    d.gender = s.gender;
    d.status = s.status;
    d.email = s.email;
    d.phone = s.phone;
    // Joined with the comma that body() splits on, so the two have to change together.
    d.subjects = s.subjects.join(QStringLiteral(", "));
    d.qualification = s.qualification;
    d.dateOfBirth = s.dateOfBirth;
    d.joiningDate = s.joiningDate;
    d.address = s.address;
    d.city = s.city;
    d.state = s.state;
    d.pincode = s.pincode;
    d.emergencyContact = s.emergencyContact;
    d.notes = s.notes;
    d.experienceYears = s.experienceYears == 0 ? QString() : QString::number(s.experienceYears);
    // As with the years of experience, a salary of 0 shows as an empty box.
    d.monthlySalary = s.monthlySalary == 0 ? QString() : QString::number(s.monthlySalary);
    return d;
}

json::object StaffDraft::body() const
{
    json::object b;
    dec::put(b, "fullName", fullName);
    dec::put(b, "role", role);
    dec::put(b, "employeeType", employeeType);
    dec::put(b, "gender", gender);
    dec::put(b, "status", status);
    dec::put(b, "email", email);
    dec::put(b, "phone", phone);
    QStringList names;
    // "Maths, , Physics" splits into three pieces; trimming empties the middle one, and Maths and
    // Physics remain.
    for (const QString &piece : subjects.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names.push_back(name);
    }
    // Assigned outside any test, so the key is in the body even when no name is left.
    b["subjects"] = dec::toJson(names);
    dec::put(b, "qualification", qualification);
    dec::put(b, "dateOfBirth", dateOfBirth);
    dec::put(b, "joiningDate", joiningDate);
    dec::put(b, "address", address);
    dec::put(b, "city", city);
    dec::put(b, "state", state);
    dec::put(b, "pincode", pincode);
    dec::put(b, "emergencyContact", emergencyContact);
    dec::put(b, "notes", notes);
    // The test is for a value being there, not for its being non-zero: a typed "0" is sent as 0,
    // while text that is no whole number leaves the key out of the body.
    if (auto n = _whole(experienceYears))
        b["experienceYears"] = *n;
    if (auto n = _whole(monthlySalary))
        b["monthlySalary"] = *n;
    if (ilvaranId)
        dec::put(b, "ilvaranId", *ilvaranId);
    return b;
}

} // namespace ilv
