#pragma once
// What one domain asks of another, so the demo institute tells one story:
// the year tree seats the roll's students, a handover names a member of the
// staff roll, the staff roll offers the syllabus's subjects, and the admin
// panel and the profile count what the rolls and the tree hold.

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
    QString academicYear;
    QString className;
    QString section;
};

// The roll's students, in roll order.
QList<RollStudent> rollStudents(Standin &s, const User &institute);
// The roll's students of an academic year, in roll order.
QList<RollStudent> rollStudents(Standin &s, const User &institute, const QString &year);
// Moves the roll's students of a year and class to other sections (id ->
// section); ids of other years or classes are left alone.
void moveRollStudents(Standin &s, const User &institute, const QString &year, const QString &className,
                      const QList<std::pair<QString, QString>> &idToSection);
// The full name of a member of the staff roll; none when the id is not on it.
std::optional<QString> rollStaffName(Standin &s, const User &institute, const QString &id);
// Whether that member is on the roll and active.
bool rollStaffActive(Standin &s, const User &institute, const QString &id);

// What the staff roll holds of one member, as the log tells of it.
struct RollStaffFacts {
    QString name;
    QString staffId;
    QString role;
    QString joiningDate;
    qint64 monthlySalary = 0;
};
// None when the id is not on the roll.
std::optional<RollStaffFacts> rollStaffFacts(Standin &s, const User &institute, const QString &id);

// A payment on a student's fee account, with the due date of its term.
struct RollPayment {
    QString date;
    QString mode;
    QString termName;
    QString dueDate;
    qint64 amount = 0;
};
// The payments on a student's account for a year, in the order made; none
// without an account.
QList<RollPayment> rollPayments(Standin &s, const User &institute, const QString &studentId, const QString &year);

// The staff roll's counts.
struct StaffCounts {
    int staff = 0;
    int teaching = 0;
    int nonTeaching = 0;
    int linked = 0; // members with a platform account
};
StaffCounts staffCounts(Standin &s, const User &institute);
// Students who have left (inactive), over all years.
int alumniCount(Standin &s, const User &institute);

// A member of the staff roll as the admin panel names one.
struct RollMember {
    QString id;
    QString staffId;
    QString name;
    QString role;
    qint64 monthlySalary = 0;
    QString monthStatus; // of the salary credit for the month asked: "paid", "pending" or "" for none
};
// The active members with their credit for that month, in roll order.
QList<RollMember> payroll(Standin &s, const User &institute, int year, int month);
// The month of the latest salary credit on the roll (year, month); 0, 0 without one.
std::pair<int, int> lastPayrollMonth(Standin &s, const User &institute);

// The fee accounts of a year summed as the fee screen sums them.
struct FeeTotals {
    qint64 students = 0;
    qint64 paid = 0; // accounts paid in full
    qint64 net = 0;
    qint64 collected = 0;
    qint64 balance = 0;
};
FeeTotals feeTotals(Standin &s, const User &institute, const QString &year);

// The year the institute's tree marks current ("" when none is).
QString currentYear(Standin &s, const User &institute);
// What the year tree holds of one year.
struct TreeCounts {
    int years = 0; // in the whole tree
    int grades = 0;
    qint64 students = 0;
    int seats = 0;
};
TreeCounts treeCounts(Standin &s, const User &institute, const QString &year);

// A seat of the year tree that changed hands: the teacher who holds it from
// `from`, the one before and the note that closed the earlier hold.
struct SeatHandover {
    QString year;
    QString seatId;
    QString name;
    QString from;
    QString previous;
    QString note;
};
// Every handover the tree holds, year by year in seat order.
QList<SeatHandover> seatHandovers(Standin &s, const User &institute);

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
