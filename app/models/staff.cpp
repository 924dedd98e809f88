#include "models/staff.h"
#include "core/json.h"
#include "models/sums.h"

#include "core/clock.h"

namespace ilv {

namespace {

QString _str(const json::object &o, std::string_view key) { return dec::text(o, key); }

// A date: the first ten characters; a shorter text is no date.
QString ymd(const json::object &o, std::string_view key) { return dec::datePart(dec::field(o, key), 10, true); }

// A list of texts without its empty ones.
QStringList _strs(const json::object &o, std::string_view key)
{
    return dec::texts(o, key, dec::TextList{.dropEmpty = true});
}

qint64 _num(const json::object &o, std::string_view key) { return dec::integer(o, key); }

void _put(json::object &body, std::string_view key, const QString &value) { body[key] = dec::toJson(value); }

// A whole number typed in a form: digits with an optional sign.
std::optional<qint64> _whole(const QString &typed)
{
    const QString t = typed.trimmed();
    const QByteArray latin = t.toLatin1();
    if (latin.size() != t.size())
        return std::nullopt;
    return dec::parseWhole(std::string_view(latin.constData(), size_t(latin.size())));
}

} // namespace

WorkSubject WorkSubject::fromJson(const json::object &o) { return {_str(o, "subject"), _num(o, "batches")}; }

qint64 WorkExperience::batches() const
{
    return saturatingSum(subjects, [](const WorkSubject &s) { return s.batches; });
}

WorkExperience WorkExperience::fromJson(const json::object &o)
{
    WorkExperience w;
    w.id = _str(o, "_id");
    w.institutionName = _str(o, "institutionName");
    w.fromYear = _str(o, "fromYear");
    w.toYear = _str(o, "toYear");
    w.isCurrent = dec::flag(o, "isCurrent");
    w.subjects = dec::records<WorkSubject>(o, "subjects");
    return w;
}

ExtraCurricular ExtraCurricular::fromJson(const json::object &o)
{
    return {_str(o, "_id"), _str(o, "activity"), _str(o, "category"), _str(o, "role"), _str(o, "institutionName")};
}

Achievement Achievement::fromJson(const json::object &o)
{
    return {_str(o, "_id"),   _str(o, "title"), _str(o, "category"),
            _str(o, "level"), _str(o, "year"),  _str(o, "description")};
}

Staff::SalaryCredit Staff::SalaryCredit::fromJson(const json::object &o)
{
    SalaryCredit c;
    c.month = _num(o, "month");
    c.year = _num(o, "year");
    c.amount = _num(o, "amount");
    c.creditedOn = ymd(o, "creditedOn");
    c.mode = _str(o, "mode");
    c.status = _str(o, "status");
    c.remarks = _str(o, "remarks");
    return c;
}

Staff Staff::fromJson(const json::object &o)
{
    Staff s;
    s.id = _str(o, "_id");
    s.staffId = _str(o, "staffId");
    s.fullName = _str(o, "fullName");
    s.email = _str(o, "email");
    s.phone = _str(o, "phone");
    s.gender = _str(o, "gender");
    s.dateOfBirth = ymd(o, "dateOfBirth");
    s.role = _str(o, "role");
    s.employeeType = _str(o, "employeeType");
    s.department = _str(o, "department");
    s.qualification = _str(o, "qualification");
    s.joiningDate = ymd(o, "joiningDate");
    s.exitDate = ymd(o, "exitDate");
    s.address = _str(o, "address");
    s.city = _str(o, "city");
    s.state = _str(o, "state");
    s.pincode = _str(o, "pincode");
    s.emergencyContact = _str(o, "emergencyContact");
    s.notes = _str(o, "notes");
    s.status = _str(o, "status");
    s.departments = _strs(o, "departments");
    s.grades = _strs(o, "grades");
    s.subjects = _strs(o, "subjects");
    s.experienceYears = _num(o, "experienceYears");
    s.account = dec::present(o, "account");
    s.monthlySalary = _num(o, "monthlySalary");
    s.salaryCredits = dec::records<SalaryCredit>(o, "salaryCredits");
    s.workExperience = dec::records<WorkExperience>(o, "workExperience");
    s.extraCurricular = dec::records<ExtraCurricular>(o, "extraCurricular");
    s.achievements = dec::records<Achievement>(o, "achievements");
    return s;
}

QStringList Staff::depts() const
{
    if (!departments.isEmpty())
        return departments;
    if (!department.isEmpty())
        return {department};
    return {};
}

std::optional<qint64> Staff::yearsHere() const
{
    const auto start = dayStart(joiningDate);
    if (!start)
        return std::nullopt;
    const qint64 days = start->msecsTo(Clock::now()) / (24 * 3600 * 1000LL);
    if (days < 0)
        return 0;
    return qint64(double(days) / 365.25);
}

qint64 Staff::totalBatches() const
{
    return saturatingSum(workExperience, [](const WorkExperience &w) { return w.batches(); });
}

qint64 Staff::currentBatches() const
{
    return saturatingSum(workExperience, [](const WorkExperience &w) { return w.isCurrent ? w.batches() : 0; });
}

StaffPreview StaffPreview::fromJson(const json::object &o)
{
    const json::object &account = dec::object(o, "account");
    const json::object &profile = dec::object(o, "profile");
    StaffPreview p;
    p.ilvaranId = _str(account, "ilvaranId");
    p.name = _str(account, "name");
    p.email = _str(account, "email");
    p.qualification = _str(profile, "qualification");
    p.phone = _str(profile, "phone");
    p.city = _str(profile, "city");
    p.state = _str(profile, "state");
    p.experienceYears = _num(profile, "experienceYears");
    p.subjects = _strs(profile, "subjects");
    p.alreadyStaff = dec::flag(o, "alreadyStaff") || dec::flag(o, "exists");
    return p;
}

StaffDraft StaffDraft::fromPreview(const StaffPreview &p)
{
    StaffDraft d;
    d.fullName = p.name;
    d.email = p.email;
    d.phone = p.phone;
    d.subjects = p.subjects.join(QStringLiteral(", "));
    d.qualification = p.qualification;
    d.experienceYears = p.experienceYears == 0 ? QString() : QString::number(p.experienceYears);
    d.city = p.city;
    d.state = p.state;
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
    d.monthlySalary = s.monthlySalary == 0 ? QString() : QString::number(s.monthlySalary);
    return d;
}

json::object StaffDraft::body() const
{
    json::object b;
    _put(b, "fullName", fullName);
    _put(b, "role", role);
    _put(b, "employeeType", employeeType);
    _put(b, "gender", gender);
    _put(b, "status", status);
    _put(b, "email", email);
    _put(b, "phone", phone);
    QStringList names;
    for (const QString &piece : subjects.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names.push_back(name);
    }
    b["subjects"] = dec::toJson(names);
    _put(b, "qualification", qualification);
    _put(b, "dateOfBirth", dateOfBirth);
    _put(b, "joiningDate", joiningDate);
    _put(b, "address", address);
    _put(b, "city", city);
    _put(b, "state", state);
    _put(b, "pincode", pincode);
    _put(b, "emergencyContact", emergencyContact);
    _put(b, "notes", notes);
    if (auto n = _whole(experienceYears))
        b["experienceYears"] = *n;
    if (auto n = _whole(monthlySalary))
        b["monthlySalary"] = *n;
    if (ilvaranId)
        _put(b, "ilvaranId", *ilvaranId);
    return b;
}

} // namespace ilv
