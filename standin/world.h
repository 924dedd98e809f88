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

// A chapter tagged to an exam, by the syllabus's names.
struct ExamTag {
    QString subject;
    QString regulation;
    QString chapter;
    bool operator==(const ExamTag &) const = default;
};

// An exam of a grade of the year tree; the date is "" or "YYYY-MM-DD".
struct Exam {
    QString id;
    QString name;
    QString date;
    QList<ExamTag> tags;
};

// The exams of one grade of a year, held by the year tree.
struct GradeExams {
    QString grade;
    QList<Exam> *exams;
};
struct YearExams {
    QString year;
    QList<GradeExams> grades;
};

// Every year of the institute's tree with its grades' exams, in the tree's
// order: the exam plan. The pointers hold until the tree next changes.
QList<YearExams> treeExams(Standin &s, const User &institute);
// A new identifier for an exam of the institute's tree.
QString newExamId(Standin &s, const User &institute);

// The subject names of the institute's curriculum syllabus, each once, in
// the order they first appear.
QStringList syllabusSubjects(Standin &s, const User &institute);

} // namespace standin
