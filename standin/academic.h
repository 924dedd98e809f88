#pragma once
// The academic records of the stand-in, shared by its academic files: the
// records (academic.cpp), the generated plan and the schedule it writes
// (academic_plan.cpp), the demo institute (academic_seed.cpp) and the
// routes (academic_routes.cpp).

#include "seed.h"
#include "standin.h"
#include "world.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace standin::academic {

inline constexpr int kPeriodsPerDay = 6;
inline const QList<int> kWorkingDays = {1, 2, 3, 4, 5, 6}; // Monday to Saturday

inline QString u8(const char *s) { return QString::fromUtf8(s); }
inline QString dayText(const QDate &d) { return d.toString(Qt::ISODate); }
inline QDate dayOf(const QString &s) { return QDate::fromString(s, Qt::ISODate); }

// --- records -------------------------------------------------------------------

struct Student {
    QString id;
    QString instituteId;
    QString fullName;
    QString rollNo;
    QString gender;
    QString status;
};

// A section seats the roll's students of its year, grade and section; it
// also seats, by id, students whose roll year is another (last year's
// cohort, an import into a year ahead).
struct Section {
    QString name;
    QStringList placed;
};

struct Chapter {
    QString name;
    qint64 hours = 0;
    qint64 topics = 0;
    bool included = true;
};

struct Regulation {
    QString name;
    QList<Chapter> chapters;
};

struct Subject {
    QString kind; // "subject" or "extra"
    QString name;
    QList<Regulation> regulations;
};

struct Slot {
    qint64 period = 0;
    QString subject;
    QString teacher;
    QString staff;
    QString seat; // the seat whose holder teaches this period
};

struct Timetable {
    QString section;
    QMap<int, QList<Slot>> days; // weekday -> periods
    QString generatedAt;
};

struct Grade {
    QString name;
    bool saved = false;
    bool fromPlan = false;
    QList<Section> sections;
    QList<Subject> subjects;
    QList<Exam> exams;
    QList<Timetable> timetables;

    Section *section(const QString &n)
    {
        for (Section &s : sections)
            if (s.name == n)
                return &s;
        return nullptr;
    }
};

struct Holiday {
    QString id;
    QString name;
    QString category;
    QString from;
    QString to;
    QString className;
    bool allGrades = true;
};

struct Holder {
    QString staff;
    QString name;
    QString from;
    QString to;
    QString note;
};

struct Seat {
    QString id;
    QString seatId;
    QList<Holder> holders; // the last one without an end date holds it now

    Holder *current()
    {
        if (!holders.isEmpty() && holders.last().to.isEmpty())
            return &holders.last();
        return nullptr;
    }
};

struct Term {
    QString id;
    QString name;
    QString from;
    QString to;
};

struct Year {
    QString name;
    bool active = false;
    QString from;
    QString to;
    QList<Term> terms;
    QList<Grade> grades;
    QList<Holiday> holidays;
    QList<Seat> seats;
    QHash<QString, QString> topics; // "grade|section|date|period" -> chapter

    Grade *grade(const QString &n)
    {
        for (Grade &g : grades)
            if (g.name == n)
                return &g;
        return nullptr;
    }
    const Grade *grade(const QString &n) const { return const_cast<Year *>(this)->grade(n); }
};

struct Teacher {
    QString id;
    QString name;
    QStringList subjects;
    int fromGrade = 1;
    int toGrade = 10;
};

struct Institute {
    QList<Year> years; // by name
    int counter = 0;

    QString newId(const char *prefix) { return QStringLiteral("%1-%2").arg(u8(prefix)).arg(++counter); }
    Year *year(const QString &n)
    {
        for (Year &y : years)
            if (y.name == n)
                return &y;
        return nullptr;
    }
    // A year before the current one: its grades are locked.
    bool past(const Year &y) const
    {
        for (const Year &e : years)
            if (e.active)
                return y.name < e.name;
        return false;
    }
    QString latest() const
    {
        QString best;
        for (const Year &y : years)
            if (best.isEmpty() || y.name > best)
                best = y.name;
        return best;
    }
};

struct AcademicData {
    QHash<QString, Institute> byUser;
};

// The teachers a plan may place: the curriculum's, less those who have left.
using Teachers = QList<const Teacher *>;

struct Seating {
    QHash<QString, RollStudent> byId;
    QHash<QString, QStringList> at; // placeKey -> the roll's ids there, in roll order
};

// --- the records (academic.cpp) ------------------------------------------------

int gradeNumber(const QString &grade);

QStringList curriculumGrades();

// The curriculum's teachers, shared with the staff roll.
const QList<Teacher> &allTeachers();

Grade newGrade(Institute &inst, const QString &name);

// A year named like "2027-28" or "2027-2028" runs from June to April.
Year newYear(const QString &name);

Teachers teachersOf(Standin &s, const User &u);

Seating seatingOf(Standin &s, const User &u);

QList<Student> studentsIn(const Seating &seating, const QString &year, const QString &grade, const Section &sec);

qint64 totalOf(const Seating &seating, const QString &year, const Grade &g);

json::object treeJson(const Institute &inst, const Seating &seating);

json::object gradeJson(const Year &y, const Grade &g, bool locked, const Seating &seating);

json::object scopeJson(const QString &year, const QString &grade, const Grade *g);

json::object holidaysJson(const Year &y, const QString &grade);

// Working days of the session that no whole-year holiday closes.
QList<QDate> schoolDays(const Year &y);

// --- the plan and the schedule (academic_plan.cpp) -----------------------------

struct PlannedSection {
    QString section;
    QList<Slot> week; // weekday * periods slots, Monday first
};

struct PlannedGrade {
    QString grade;
    QList<PlannedSection> sections;
    struct Pace {
        QString subject, regulation, chapter;
        QDate start, end;
    };
    QList<Pace> chapterPlan;
    QList<QPair<QString, QDate>> exams; // exam id -> date
};

struct Plan {
    QList<PlannedGrade> grades;
    json::array warnings;
    QList<QDate> days;
    qint64 clashes = 0;
    qint64 staff = 0;
    qint64 sections = 0;
    qint64 chapters = 0;
};

Plan makePlan(const Year &y, const Teachers &teachers);

json::object planJson(const Year &y, const Plan &plan);

// Writes the plan: timetables, exam dates and one seat per teacher placed.
json::object commitPlan(Institute &inst, Year &y, const QString &generatedAt, const Teachers &teachers);

json::object timetablesJson(const Year &y, const QString &grade, const Grade *g);

QString topicKey(const QString &grade, const QString &section, const QString &date, qint64 period);

// The scheduled periods of a section on a date; none outside the session,
// on a closed day or before a plan is committed.
QList<Slot> periodsOn(const Year &y, const Grade *g, const QString &section, const QDate &date);

json::object diaryJson(const Year &y, const QString &grade, const QString &section, const QString &date);

json::object seatsJson(Year &y);

// Hands a seat to another teacher from a date: the holding ends the day
// before, and the seat's periods from that date move to the new holder. The
// outgoing teacher keeps the periods of any other seat it holds.
json::object handOver(Year &y, Seat &seat, const QString &staff, const QString &name, const QDate &from,
                      const QString &note);

// Ends the holding of a seat without a successor: the holder leaves after
// lastDay and the seat's periods have no teacher until it is handed over.
void vacate(Year &y, Seat &seat, const QDate &lastDay, const QString &note);

// --- the demo institute (academic_seed.cpp) -------------------------------------

// The demo institute's years. The current and the next year seat the roll's
// students of each; the past year seats the current year's students one
// grade lower, in their sections.
void seedDemo(Institute &inst, const QList<RollStudent> &roll);

} // namespace standin::academic
