#include "models/student.h"
#include "core/json.h"
#include "models/sums.h"

#include "core/clock.h"

namespace ilv {

namespace {

QString _str(const json::object &o, std::string_view key) { return dec::text(o, key); }
QString ymd(const json::object &o, std::string_view key) { return dec::datePart(dec::field(o, key), 10, true); }
QStringList _strs(const json::object &o, std::string_view key)
{
    return dec::texts(o, key, dec::TextList{.dropEmpty = true});
}
qint64 _num(const json::object &o, std::string_view key) { return dec::integer(o, key); }
void _put(json::object &body, std::string_view key, const QString &value) { body[key] = dec::toJson(value); }

} // namespace

QString maskAadhaar(const QString &aadhaar)
{
    QString digits;
    for (QChar c : aadhaar)
        if (c.isDigit())
            digits += c;
    if (digits.isEmpty())
        return {};
    if (digits.size() < 4)
        return QStringLiteral("••••");
    return QStringLiteral("XXXX XXXX ") + digits.right(4);
}

QString Student::classLabel() const
{
    QStringList parts;
    if (!className.isEmpty())
        parts << className;
    if (!section.isEmpty())
        parts << section;
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Class ") + parts.join(QLatin1Char('-'));
}

QString Student::tenure() const
{
    if (admissionDate.isEmpty())
        return {};
    const QString from = admissionDate.left(4);
    if (exitDate.isEmpty())
        return QStringLiteral("since ") + from;
    return from + QStringLiteral(" – ") + exitDate.left(4);
}

Student Student::fromJson(const json::object &o)
{
    Student s;
    s.id = _str(o, "_id");
    s.instituteId = _str(o, "instituteId");
    s.ilvaranId = _str(o, "ilvaranId");
    s.fullName = _str(o, "fullName");
    s.rollNo = _str(o, "rollNo");
    s.email = _str(o, "email");
    s.phone = _str(o, "phone");
    s.gender = _str(o, "gender");
    s.dateOfBirth = ymd(o, "dateOfBirth");
    s.bloodGroup = _str(o, "bloodGroup");
    s.category = _str(o, "category");
    s.className = _str(o, "className");
    s.section = _str(o, "section");
    s.academicYear = _str(o, "academicYear");
    s.admissionDate = ymd(o, "admissionDate");
    s.exitDate = ymd(o, "exitDate");
    s.previousSchool = _str(o, "previousSchool");
    s.fatherName = _str(o, "fatherName");
    s.motherName = _str(o, "motherName");
    s.guardianName = _str(o, "guardianName");
    s.guardianPhone = _str(o, "guardianPhone");
    s.emergencyContact = _str(o, "emergencyContact");
    s.address = _str(o, "address");
    s.city = _str(o, "city");
    s.state = _str(o, "state");
    s.pincode = _str(o, "pincode");
    s.notes = _str(o, "notes");
    s.status = _str(o, "status");
    s.aadhaar = _str(o, "aadhaar");
    return s;
}

StudentPreview StudentPreview::fromJson(const json::object &o)
{
    const json::object &account = dec::object(o, "account");
    const json::object &profile = dec::object(o, "profile");
    StudentPreview p;
    p.ilvaranId = _str(account, "ilvaranId");
    p.name = _str(account, "name");
    p.email = _str(account, "email");
    p.phone = _str(profile, "phone");
    p.city = _str(profile, "city");
    p.state = _str(profile, "state");
    p.alreadyStudent = dec::flag(o, "alreadyStudent") || dec::flag(o, "exists");
    return p;
}

StudentFilters StudentFilters::fromJson(const json::object &o)
{
    StudentFilters f;
    f.classes = _strs(o, "classes");
    f.years = _strs(o, "years");
    f.sections = _strs(o, "sections");
    f.total = _num(o, "total");
    f.active = _num(o, "active");
    return f;
}

namespace marks {

ExamSubject ExamSubject::fromJson(const json::object &o)
{
    return {_str(o, "subject"), _num(o, "marks"), _num(o, "maxMarks")};
}

qint64 Exam::total() const
{
    return saturatingSum(subjects, [](const ExamSubject &s) { return s.marks; });
}

qint64 Exam::max() const
{
    return saturatingSum(subjects, [](const ExamSubject &s) { return s.maxMarks; });
}

std::optional<double> Exam::pct() const
{
    const qint64 m = max();
    if (m < 1)
        return std::nullopt;
    return double(total()) / double(m) * 100.0;
}

Exam Exam::fromJson(const json::object &o) { return {_str(o, "name"), dec::records<ExamSubject>(o, "subjects")}; }

} // namespace marks

AcademicRecord AcademicRecord::fromJson(const json::object &o)
{
    return {_str(o, "grade"), _str(o, "academicYear"), dec::records<marks::Exam>(o, "exams")};
}

AcademicInstitution AcademicInstitution::fromJson(const json::object &o)
{
    return {_str(o, "institutionName"), dec::flag(o, "isCurrent"), dec::records<AcademicRecord>(o, "records")};
}

AcademicHistory AcademicHistory::fromJson(const json::object &o)
{
    return {dec::records<AcademicInstitution>(o, "institutions"), dec::records<AcademicInstitution>(o, "coaching")};
}

QString StudentDraft::defaultYear()
{
    const QDate today = Clock::now().date();
    const int y = today.year();
    if (today.month() < 6)
        return QStringLiteral("%1-%2").arg(y - 1).arg(y);
    return QStringLiteral("%1-%2").arg(y).arg(y + 1);
}

StudentDraft StudentDraft::fromPreview(const StudentPreview &p)
{
    StudentDraft d;
    d.fullName = p.name;
    d.email = p.email;
    d.phone = p.phone;
    d.city = p.city;
    d.state = p.state;
    d.academicYear = defaultYear();
    d.ilvaranId = p.ilvaranId;
    return d;
}

StudentDraft StudentDraft::fromStudent(const Student &s)
{
    StudentDraft d;
    d.fullName = s.fullName;
    d.rollNo = s.rollNo;
    d.className = s.className;
    d.section = s.section;
    d.academicYear = s.academicYear;
    d.gender = s.gender;
    d.category = s.category;
    d.bloodGroup = s.bloodGroup;
    d.status = s.status;
    d.email = s.email;
    d.phone = s.phone;
    d.dateOfBirth = s.dateOfBirth;
    d.admissionDate = s.admissionDate;
    d.previousSchool = s.previousSchool;
    d.fatherName = s.fatherName;
    d.motherName = s.motherName;
    d.guardianName = s.guardianName;
    d.guardianPhone = s.guardianPhone;
    d.emergencyContact = s.emergencyContact;
    d.address = s.address;
    d.city = s.city;
    d.state = s.state;
    d.pincode = s.pincode;
    d.notes = s.notes;
    return d;
}

json::object StudentDraft::body() const
{
    json::object b;
    _put(b, "fullName", fullName);
    _put(b, "rollNo", rollNo);
    _put(b, "className", className);
    _put(b, "section", section);
    _put(b, "academicYear", academicYear);
    _put(b, "gender", gender);
    _put(b, "category", category);
    _put(b, "bloodGroup", bloodGroup);
    _put(b, "status", status);
    _put(b, "email", email);
    _put(b, "phone", phone);
    _put(b, "dateOfBirth", dateOfBirth);
    _put(b, "admissionDate", admissionDate);
    _put(b, "previousSchool", previousSchool);
    _put(b, "fatherName", fatherName);
    _put(b, "motherName", motherName);
    _put(b, "guardianName", guardianName);
    _put(b, "guardianPhone", guardianPhone);
    _put(b, "emergencyContact", emergencyContact);
    _put(b, "address", address);
    _put(b, "city", city);
    _put(b, "state", state);
    _put(b, "pincode", pincode);
    _put(b, "notes", notes);
    QString id;
    for (QChar c : aadhaar)
        if (!c.isSpace())
            id += c;
    if (!id.isEmpty())
        _put(b, "aadhaar", id);
    if (ilvaranId)
        _put(b, "ilvaranId", *ilvaranId);
    return b;
}

} // namespace ilv
