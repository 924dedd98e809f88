/*
 * Decodes the service's JSON into student, preview, filter and schooling records, and turns an
 * edited draft back into a request body. The schooling types nest: AcademicHistory::fromJson
 * reaches institutions, yearly records, exams and subjects through dec::records, each level
 * decoding the one below. A draft starts from a preview or a stored student, is filled in by the
 * form, and leaves through body(). The records share no state; besides its inputs the code reads
 * only the clock, in defaultYear.
 */
#include "models/student.h"
#include "core/json.h"
#include "models/sums.h"

#include "core/clock.h"

namespace ilv {

// Digits are collected first, so separators do not shift the last four: "1234 5678 9012" and
// "123456789012" both give "XXXX XXXX 9012".
QString maskAadhaar(const QString &aadhaar)
{
    QString digits;
    for (QChar c : aadhaar)
        if (c.isDigit())
            digits += c;
    if (digits.isEmpty())
        return {};
    // right(4) would return a shorter number whole, so a fixed mask stands in and does not reveal
    // the length either.
    if (digits.size() < 4)
        return QStringLiteral("••••");
    return QStringLiteral("XXXX XXXX ") + digits.right(4);
}

// Joining a list puts the hyphen only between two parts that are present: class "10" alone gives
// "Class 10", section "A" alone gives "Class A".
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

// The year is cut from the first four characters, so both dates must begin with it: "2019-06-01"
// and "2023-03-31" give "2019 – 2023".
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
    s.id = dec::text(o, "_id");
    s.instituteId = dec::text(o, "instituteId");
    s.ilvaranId = dec::text(o, "ilvaranId");
    s.fullName = dec::text(o, "fullName");
    s.rollNo = dec::text(o, "rollNo");
    s.email = dec::text(o, "email");
    s.phone = dec::text(o, "phone");
    s.gender = dec::text(o, "gender");
    s.dateOfBirth = dec::date(o, "dateOfBirth");
    s.bloodGroup = dec::text(o, "bloodGroup");
    s.category = dec::text(o, "category");
    s.className = dec::text(o, "className");
    s.section = dec::text(o, "section");
    s.academicYear = dec::text(o, "academicYear");
    s.admissionDate = dec::date(o, "admissionDate");
    s.exitDate = dec::date(o, "exitDate");
    s.previousSchool = dec::text(o, "previousSchool");
    s.fatherName = dec::text(o, "fatherName");
    s.motherName = dec::text(o, "motherName");
    s.guardianName = dec::text(o, "guardianName");
    s.guardianPhone = dec::text(o, "guardianPhone");
    s.emergencyContact = dec::text(o, "emergencyContact");
    s.address = dec::text(o, "address");
    s.city = dec::text(o, "city");
    s.state = dec::text(o, "state");
    s.pincode = dec::text(o, "pincode");
    s.notes = dec::text(o, "notes");
    s.status = dec::text(o, "status");
    s.aadhaar = dec::text(o, "aadhaar");
    return s;
}

StudentPreview StudentPreview::fromJson(const json::object &o)
{
    const json::object &account = dec::object(o, "account");
    const json::object &profile = dec::object(o, "profile");
    StudentPreview p;
    p.ilvaranId = dec::text(account, "ilvaranId");
    p.name = dec::text(account, "name");
    p.email = dec::text(account, "email");
    p.phone = dec::text(profile, "phone");
    p.city = dec::text(profile, "city");
    p.state = dec::text(profile, "state");
    // Either key at the top level, outside account and profile, is enough to mark the account as
    // enrolled.
    p.alreadyStudent = dec::flag(o, "alreadyStudent") || dec::flag(o, "exists");
    return p;
}

StudentFilters StudentFilters::fromJson(const json::object &o)
{
    StudentFilters f;
    f.classes = dec::texts(o, "classes", {.dropEmpty = true});
    f.years = dec::texts(o, "years", {.dropEmpty = true});
    f.sections = dec::texts(o, "sections", {.dropEmpty = true});
    // Both counts are taken as sent; they cannot be derived from the three lists of choices.
    f.total = dec::integer(o, "total");
    f.active = dec::integer(o, "active");
    return f;
}

namespace marks {

ExamSubject ExamSubject::fromJson(const json::object &o)
{
    // The values are matched to the members by position. The two marks have the same type, so
    // swapping them here or in the struct would still compile.
    return {dec::text(o, "subject"), dec::integer(o, "marks"), dec::integer(o, "maxMarks")};
}

// An exam without subjects totals 0, and max() does the same for the maximum, which pct() then has
// to catch.
qint64 Exam::total() const
{
    return saturatingSum(subjects, [](const ExamSubject &s) { return s.marks; });
}

qint64 Exam::max() const
{
    return saturatingSum(subjects, [](const ExamSubject &s) { return s.maxMarks; });
}

// Divides the summed marks by the summed maxima, so a subject with a larger maximum weighs more:
// 40 of 50 and 20 of 100 give 60 of 150, which is 40 percent, not the average of 80 and 20. The
// result is not capped at 100.
std::optional<double> Exam::pct() const
{
    const qint64 m = max();
    if (m < 1)
        return std::nullopt;
    // Both sums become double before the division; whole-number division would turn 60 / 150 into
    // 0.
    return double(total()) / double(m) * 100.0;
}

Exam Exam::fromJson(const json::object &o) { return {dec::text(o, "name"), dec::records<ExamSubject>(o, "subjects")}; }

} // namespace marks

AcademicRecord AcademicRecord::fromJson(const json::object &o)
{
    return {dec::text(o, "grade"), dec::text(o, "academicYear"), dec::records<marks::Exam>(o, "exams")};
}

AcademicInstitution AcademicInstitution::fromJson(const json::object &o)
{
    return {dec::text(o, "institutionName"), dec::flag(o, "isCurrent"), dec::records<AcademicRecord>(o, "records")};
}

// Schools and coaching share one element type, so only the order of the two calls tells them
// apart.
AcademicHistory AcademicHistory::fromJson(const json::object &o)
{
    return {dec::records<AcademicInstitution>(o, "institutions"), dec::records<AcademicInstitution>(o, "coaching")};
}

// A date in May 2025 gives "2024-2025", one in June 2025 gives "2025-2026". The date is read once,
// so year and month belong to the same day.
QString StudentDraft::defaultYear()
{
    const QDate today = Clock::now().date();
    const int y = today.year();
    if (today.month() < 6)
        return QStringLiteral("%1-%2").arg(y - 1).arg(y);
    return QStringLiteral("%1-%2").arg(y).arg(y + 1);
}

// Only what the look-up knows is copied. Class, section and roll number stay empty for the form,
// and status keeps its default "active".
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

// The identity number is left out on purpose: body() then sends none unless a new one is typed. A
// field added to the draft must be copied here too, or an edit would start with it empty.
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
    dec::put(b, "fullName", fullName);
    dec::put(b, "rollNo", rollNo);
    dec::put(b, "className", className);
    dec::put(b, "section", section);
    dec::put(b, "academicYear", academicYear);
    dec::put(b, "gender", gender);
    dec::put(b, "category", category);
    dec::put(b, "bloodGroup", bloodGroup);
    dec::put(b, "status", status);
    dec::put(b, "email", email);
    dec::put(b, "phone", phone);
    dec::put(b, "dateOfBirth", dateOfBirth);
    dec::put(b, "admissionDate", admissionDate);
    dec::put(b, "previousSchool", previousSchool);
    dec::put(b, "fatherName", fatherName);
    dec::put(b, "motherName", motherName);
    dec::put(b, "guardianName", guardianName);
    dec::put(b, "guardianPhone", guardianPhone);
    dec::put(b, "emergencyContact", emergencyContact);
    dec::put(b, "address", address);
    dec::put(b, "city", city);
    dec::put(b, "state", state);
    dec::put(b, "pincode", pincode);
    dec::put(b, "notes", notes);
    // White space typed between groups is removed, so "1234 5678 9012" goes out as "123456789012".
    // Other characters stay, unlike in maskAadhaar, which keeps digits only.
    QString id;
    for (QChar c : aadhaar)
        if (!c.isSpace())
            id += c;
    if (!id.isEmpty())
        dec::put(b, "aadhaar", id);
    // Tests whether an identifier was set, not whether it holds text; a draft from fromStudent has
    // none, so its body lacks the key.
    if (ilvaranId)
        dec::put(b, "ilvaranId", *ilvaranId);
    return b;
}

} // namespace ilv
