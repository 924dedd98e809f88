#pragma once
// A student as the service sends it, the preview of a platform account found
// by its identifier, the roll's filter choices and counts, and a student's
// earlier schooling with exam marks. The fee records live beside it.

#include "core/json_fwd.h"
#include "models/fees.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ilv {

// The masked identity number: "XXXX XXXX " and the last four digits; "••••"
// for one to three digits; empty without digits.
QString maskAadhaar(const QString &aadhaar);

struct Student {
    QString id; // the service's identifier, used in every path
    QString instituteId;
    QString ilvaranId;
    QString fullName;
    QString rollNo;
    QString email;
    QString phone;
    QString gender;
    QString dateOfBirth;
    QString bloodGroup;
    QString category;
    QString className;
    QString section;
    QString academicYear; // such as 2024-2025
    QString admissionDate;
    QString exitDate;
    QString previousSchool;
    QString fatherName;
    QString motherName;
    QString guardianName;
    QString guardianPhone;
    QString emergencyContact;
    QString address;
    QString city;
    QString state;
    QString pincode;
    QString notes;
    QString status;  // "active", or "inactive" after exit
    QString aadhaar; // shown only masked

    bool active() const { return status == QLatin1String("active"); }
    // "Class 10-A"; empty without class and section.
    QString classLabel() const;
    // "since 2019" or "2019 – 2023"; empty without an admission date.
    QString tenure() const;
    QString aadhaarMasked() const { return maskAadhaar(aadhaar); }

    static Student fromJson(const json::object &o);
};

// The student look-up's answer.
struct StudentPreview {
    QString ilvaranId;
    QString name;
    QString email;
    QString phone;
    QString city;
    QString state;
    bool alreadyStudent = false;

    static StudentPreview fromJson(const json::object &o);
};

// The roll's filter choices and two counts over the whole roll. The default
// value is the empty one shown before the first reply.
struct StudentFilters {
    QStringList classes;
    QStringList years;
    QStringList sections;
    qint64 total = 0;
    qint64 active = 0;

    static StudentFilters fromJson(const json::object &o);
};

// Exam marks of the academic history (not the exam plan's records).
namespace marks {

struct ExamSubject {
    QString subject;
    qint64 marks = 0;
    qint64 maxMarks = 0;

    static ExamSubject fromJson(const json::object &o);
};

struct Exam {
    QString name;
    QList<ExamSubject> subjects;

    qint64 total() const;
    qint64 max() const;
    // Percentage of the maximum; none when the maximum is below 1.
    std::optional<double> pct() const;

    static Exam fromJson(const json::object &o);
};

} // namespace marks

// One year at a school.
struct AcademicRecord {
    QString grade;
    QString academicYear;
    QList<marks::Exam> exams;

    static AcademicRecord fromJson(const json::object &o);
};

struct AcademicInstitution {
    QString institutionName;
    bool isCurrent = false;
    QList<AcademicRecord> records;

    static AcademicInstitution fromJson(const json::object &o);
};

struct AcademicHistory {
    QList<AcademicInstitution> institutions;
    QList<AcademicInstitution> coaching;

    bool isEmpty() const { return institutions.isEmpty() && coaching.isEmpty(); }

    static AcademicHistory fromJson(const json::object &o);
};

// What the student form sends to enrol or edit a student. Texts are sent as
// given (the form trims them); the identity number only when it is not empty
// once white space is removed, the platform identifier only when set.
struct StudentDraft {
    QString fullName;
    QString rollNo;
    QString className;
    QString section;
    QString academicYear;
    QString gender;
    QString category;
    QString bloodGroup;
    QString status = QStringLiteral("active");
    QString email;
    QString phone;
    QString dateOfBirth;
    QString admissionDate;
    QString previousSchool;
    QString fatherName;
    QString motherName;
    QString guardianName;
    QString guardianPhone;
    QString emergencyContact;
    QString address;
    QString city;
    QString state;
    QString pincode;
    QString notes;
    QString aadhaar;                  // as typed; never filled from a stored record
    std::optional<QString> ilvaranId; // set only when enrolled from a preview

    // The academic year offered to a new student: from June on the present
    // year and the next, before June the previous and the present.
    static QString defaultYear();
    static StudentDraft fromPreview(const StudentPreview &p);
    static StudentDraft fromStudent(const Student &s);

    json::object body() const;
};

} // namespace ilv
