#pragma once
// What one domain asks of another, so the demo institute tells one story:
// the year tree seats the roll's students, a handover names a member of the
// staff roll, and the staff roll offers the syllabus's subjects.

#include "standin.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace standin {

// A student of the roll as the year tree shows one.
struct RollStudent {
    QString id;
    QString instituteId;
    QString fullName;
    QString rollNo;
    QString gender;
    QString status;
    QString className;
    QString section;
};

// The roll's students of an academic year, in roll order.
QList<RollStudent> rollStudents(Standin &s, const User &institute, const QString &year);
// Moves the roll's students of a year and class to other sections (id ->
// section); ids of other years or classes are left alone.
void moveRollStudents(Standin &s, const User &institute, const QString &year, const QString &className,
                      const QList<std::pair<QString, QString>> &idToSection);
// The full name of a member of the staff roll; none when the id is not on it.
std::optional<QString> rollStaffName(Standin &s, const User &institute, const QString &id);

// The subject names of the institute's curriculum syllabus, each once, in
// the order they first appear.
QStringList syllabusSubjects(Standin &s, const User &institute);

} // namespace standin
