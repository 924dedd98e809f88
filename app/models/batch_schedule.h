#pragma once
// Holidays, grade exams, generated plans, seats, the syllabus portion,
// timetables and the class diary of an academic year.

#include "core/json_fwd.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace ilv {

// --- holidays and grade exams ---------------------------------------------

struct Holiday {
    QString id;
    QString name;
    QString category;
    QString from;
    QString to;
    QString className; // the grade of a one-grade holiday
    qint64 days = 1;   // 1 when the reply leaves the key out
    bool allGrades = true;

    static Holiday fromJson(const json::object &o);
};

struct HolidayData {
    QList<Holiday> holidays;
    QMap<QString, Holiday> dates; // date text -> the holiday it falls in
    qint64 totalDays = 0;

    static HolidayData fromJson(const json::object &o);
};

struct ExamChapterTag {
    QString name;

    static ExamChapterTag fromJson(const json::object &o);
};

struct ExamSubjectTag {
    QString name;
    QList<ExamChapterTag> chapters;

    static ExamSubjectTag fromJson(const json::object &o);
};

struct GradeExam {
    QString name;
    QString date; // empty when none is set
    QList<ExamSubjectTag> subjects;

    qint64 chapterCount() const;

    static GradeExam fromJson(const json::object &o);
};

// --- generated plan and its commit -----------------------------------------

struct GenWarning {
    QString grade;
    QString message;

    static GenWarning fromJson(const json::object &o);
};

struct GenSection {
    QString section;
    // Weekday (0 = Sunday .. 6 = Saturday) -> the subject of each period, in
    // the order the reply gives the weekdays.
    QList<QPair<qint64, QStringList>> weekly;

    // The periods of a weekday; empty when the plan has none for it.
    QStringList periodsOn(qint64 weekday) const;

    static GenSection fromJson(const json::object &o);
};

struct GenChapterPlan {
    QString subject;
    QString chapter;
    QString startDate;
    QString endDate;

    static GenChapterPlan fromJson(const json::object &o);
};

struct GenExamDate {
    QString name;
    QString date;

    static GenExamDate fromJson(const json::object &o);
};

struct GenGrade {
    QString grade;
    QList<GenSection> sections;
    QList<GenChapterPlan> chapterPlan;
    QList<GenExamDate> exams;

    static GenGrade fromJson(const json::object &o);
};

struct GenPlan {
    qint64 teacherClashes = 0;
    qint64 gradeCount = 0;
    qint64 sectionCount = 0;
    qint64 schoolDays = 0;
    QList<GenGrade> grades;
    QList<GenWarning> warnings;

    static GenPlan fromJson(const json::object &o);
};

struct CommitResult {
    qint64 timetables = 0;
    qint64 examsDated = 0;
    qint64 periodRecords = 0;
    qint64 backupCount = 0; // records replaced by the write, each backed up first

    static CommitResult fromJson(const json::object &o);
};

// --- seats ------------------------------------------------------------------

struct SeatHolder {
    QString staff;
    QString name;
    QString from;
    QString to; // empty while the seat is still held
    QString note;

    static SeatHolder fromJson(const json::object &o);
};

struct Seat {
    QString id;     // names the seat in a handover
    QString seatId; // the code shown
    std::optional<SeatHolder> current;
    QList<SeatHolder> holders;

    static Seat fromJson(const json::object &o);
};

struct SeatData {
    QList<Seat> seats;
    QString from;
    QString to;

    static SeatData fromJson(const json::object &o);
};

struct Handover {
    QString name;
    QString from;
    qint64 periods = 0;

    static Handover fromJson(const json::object &o);
};

// --- syllabus portion -------------------------------------------------------

struct ScopeTotals {
    qint64 chapters = 0;
    qint64 included = 0;
    qint64 hours = 0;
    qint64 allHours = 0;

    static ScopeTotals fromJson(const json::object &o);
};

struct ScopeChapter {
    QString name;
    qint64 hours = 0;
    bool included = true;

    static ScopeChapter fromJson(const json::object &o);
};

struct ScopeRegulation {
    QString name;
    QList<ScopeChapter> chapters;
    ScopeTotals totals;

    static ScopeRegulation fromJson(const json::object &o);
};

struct ScopeSubject {
    QString kind = QStringLiteral("subject");
    QString name;
    QList<ScopeRegulation> regulations;
    ScopeTotals totals;

    bool isExtra() const { return kind == QLatin1String("extra"); }

    static ScopeSubject fromJson(const json::object &o);
};

struct GradeScope {
    QString year;
    QString grade;
    QList<ScopeSubject> subjects;
    qint64 activities = 0;
    ScopeTotals totals;

    static GradeScope fromJson(const json::object &o);
};

// --- timetables -------------------------------------------------------------

struct TtSlot {
    qint64 period = 0;
    QString subject;
    QString teacher;

    static TtSlot fromJson(const json::object &o);
};

struct TtDay {
    qint64 weekday = 0;     // 0 = Sunday .. 6 = Saturday
    QList<TtSlot> slotList; // the periods of the day, as sent under "slots"

    static TtDay fromJson(const json::object &o);
};

struct TtTeacher {
    QString subject;
    QString name;
    QString staff; // may be empty

    static TtTeacher fromJson(const json::object &o);
};

struct SectionTimetable {
    QString section;
    QList<TtDay> days;
    QList<TtTeacher> teachers;

    // The first slot of that weekday and period, across every day of that
    // weekday; empty when there is none.
    QString teacherAt(qint64 weekday, qint64 period) const;
    QString subjectAt(qint64 weekday, qint64 period) const;

    static SectionTimetable fromJson(const json::object &o);
};

struct GradeTimetables {
    QString year;
    QString grade;
    QString from;
    QString to;
    QList<SectionTimetable> sections;

    std::optional<SectionTimetable> forSection(const QString &name) const;
    bool generated() const { return !sections.isEmpty(); }

    static GradeTimetables fromJson(const json::object &o);
};

// --- class diary ------------------------------------------------------------

struct DiaryChapterOption {
    QString regulation;
    QString name;

    static DiaryChapterOption fromJson(const json::object &o);
};

struct DiaryPeriod {
    qint64 period = 0;
    QString subject; // empty when nothing is scheduled
    QString teacher;
    QString topic; // empty when none is set
    QString exam;
    QList<DiaryChapterOption> chapters;

    static DiaryPeriod fromJson(const json::object &o);
};

struct SectionDay {
    QList<DiaryPeriod> periods;

    std::optional<DiaryPeriod> periodAt(qint64 period) const;

    static SectionDay fromJson(const json::object &o);
};

} // namespace ilv
