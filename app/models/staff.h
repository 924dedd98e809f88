#pragma once
// A staff member as the service sends it, with the entries of its history and
// salary, and the preview of a platform account found by its identifier.
// Records are replaced, never changed: every change goes to the service.

#include "core/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ilv {

// A subject taught in a post, with the number of batches taught.
struct WorkSubject {
    QString subject;
    qint64 batches = 0;

    static WorkSubject fromJson(const json::object &o);
};

// A previous or current teaching post.
struct WorkExperience {
    QString id;
    QString institutionName;
    QString fromYear;
    QString toYear;
    bool isCurrent = false;
    QList<WorkSubject> subjects;

    qint64 batches() const;

    static WorkExperience fromJson(const json::object &o);
};

struct ExtraCurricular {
    QString id;
    QString activity;
    QString category;
    QString role;
    QString institutionName;

    static ExtraCurricular fromJson(const json::object &o);
};

struct Achievement {
    QString id;
    QString title;
    QString category;
    QString level;
    QString year; // a text here
    QString description;

    static Achievement fromJson(const json::object &o);
};

struct Staff {
    // One month's salary credit of the member (the admin panel has its own
    // record of that name).
    struct SalaryCredit {
        qint64 month = 0; // 1 to 12
        qint64 year = 0;
        qint64 amount = 0; // rupees
        QString creditedOn;
        QString mode;
        QString status;
        QString remarks;

        static SalaryCredit fromJson(const json::object &o);
    };

    QString id;      // the service's identifier, used in every path
    QString staffId; // the institute's code, shown to users
    QString fullName;
    QString email;
    QString phone;
    QString gender;
    QString dateOfBirth;
    QString role;
    QString employeeType; // "teaching" or "non-teaching"
    QString department;   // used when departments is empty
    QString qualification;
    QString joiningDate;
    QString exitDate;
    QString address;
    QString city;
    QString state;
    QString pincode;
    QString emergencyContact;
    QString notes;
    QString status; // "active" or "inactive"
    QStringList departments;
    QStringList grades;
    QStringList subjects;
    qint64 experienceYears = 0;
    bool account = false;     // has a platform sign-in
    qint64 monthlySalary = 0; // rupees
    QList<SalaryCredit> salaryCredits;
    QList<WorkExperience> workExperience;
    QList<ExtraCurricular> extraCurricular;
    QList<Achievement> achievements;

    bool active() const { return status == QLatin1String("active"); }
    bool teaching() const { return employeeType == QLatin1String("teaching"); }
    QStringList depts() const;
    // Whole years since the joining day (365.25 days each); none without a
    // readable joining date, 0 for a date in the future.
    std::optional<qint64> yearsHere() const;
    qint64 totalBatches() const;
    qint64 currentBatches() const;

    static Staff fromJson(const json::object &o);
};

// The staff look-up's answer: a platform account and its own profile.
struct StaffPreview {
    QString ilvaranId;
    QString name;
    QString email;
    QString qualification;
    QString phone;
    QString city;
    QString state;
    qint64 experienceYears = 0;
    QStringList subjects;
    bool alreadyStaff = false;

    static StaffPreview fromJson(const json::object &o);
};

// What the staff form sends to create or edit a member. Texts are sent as
// given (the form trims them); the two numbers are sent only when they read
// as whole numbers, and the platform identifier only when set.
struct StaffDraft {
    QString fullName;
    QString role = QStringLiteral("Teacher");
    QString employeeType = QStringLiteral("teaching");
    QString gender;
    QString status = QStringLiteral("active");
    QString email;
    QString phone;
    QString subjects; // as typed: names separated by ","
    QString qualification;
    QString dateOfBirth;
    QString joiningDate;
    QString address;
    QString city;
    QString state;
    QString pincode;
    QString emergencyContact;
    QString notes;
    QString experienceYears;          // as typed
    QString monthlySalary;            // as typed
    std::optional<QString> ilvaranId; // set only when created from a preview

    // Start values for a member found by the look-up (identifier included)
    // and for an edit of an existing member.
    static StaffDraft fromPreview(const StaffPreview &p);
    static StaffDraft fromStaff(const Staff &s);

    json::object body() const;
};

} // namespace ilv
