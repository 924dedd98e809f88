#pragma once
// The academic-year tree of an institute and the detail of one grade.
// Dates are kept as sent ("YYYY-MM-DD"), never validated or shortened.

#include "core/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ilv {

struct BatchTerm {
    QString id;
    QString name;
    QString from;
    QString to;

    static BatchTerm fromJson(const json::object &o);
};

// The session of a year.
struct BatchSchedule {
    QString from;
    QString to;
    QList<BatchTerm> terms;

    bool isSet() const { return !from.isEmpty() && !to.isEmpty(); }

    static BatchSchedule fromJson(const json::object &o);
};

struct BatchStudent {
    QString instituteId;
    QString fullName;
    QString rollNo;
    QString section;
    QString status = QStringLiteral("active"); // an empty status reads "active"

    bool active() const { return status == QLatin1String("active"); }

    static BatchStudent fromJson(const json::object &o);
};

struct BatchSection {
    QString section;
    qint64 count = 0; // as the service counts them
    QList<BatchStudent> students;

    static BatchSection fromJson(const json::object &o);
};

struct BatchGrade {
    QString grade;
    qint64 total = 0;
    QList<BatchSection> sections;
    bool saved = false;

    static BatchGrade fromJson(const json::object &o);
};

struct BatchYear {
    QString year; // identifies the year in every call
    qint64 total = 0;
    QList<BatchGrade> grades;
    bool active = false;   // the institute's current year
    bool isLatest = false; // may be made the current one
    BatchSchedule schedule;

    static BatchYear fromJson(const json::object &o);
};

struct BatchTree {
    QList<BatchYear> years;
    QStringList syllabusGrades; // the curriculum's grade names

    // The first year of that exact name.
    std::optional<BatchYear> year(const QString &name) const;

    static BatchTree fromJson(const json::object &o);
};

// One subject or activity of a grade.
struct GradeSubject {
    QString kind = QStringLiteral("subject"); // "extra" for an activity
    QString name;
    QStringList regulations;

    static GradeSubject fromJson(const json::object &o);
};

struct GradeDetail {
    QString year;
    QString grade;
    bool exists = true;
    bool deletable = false;
    bool shuffled = false;
    qint64 total = 0;
    QList<BatchSection> sections;
    QList<GradeSubject> subjects;
    std::optional<qint64> imported; // none unless the reply carries the key
    std::optional<qint64> skipped;

    // Every section's students, section by section.
    QList<BatchStudent> allStudents() const;

    static GradeDetail fromJson(const json::object &o);
};

} // namespace ilv
