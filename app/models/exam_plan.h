#pragma once
// The exam plan: the exams of each grade of each academic year, their dates
// and the syllabus chapters tagged to them (by names, never identifiers).
// Distinct from the marks records of a student that share some names.

#include "core/json_fwd.h"

#include <QList>
#include <QString>

namespace ilv {

struct ExamChapter {
    QString regulation;
    QString name;

    static ExamChapter fromJson(const json::object &o);
};

struct ExamSubject {
    QString name;
    QList<ExamChapter> chapters;

    static ExamSubject fromJson(const json::object &o);
};

struct Exam {
    QString id;
    QString name;
    QString date; // "" when undated; the first ten characters otherwise
    QList<ExamSubject> subjects;

    bool scheduled() const { return !date.isEmpty(); }
    qint64 chapterCount() const;

    static Exam fromJson(const json::object &o);
};

struct ExamGrade {
    QString name; // "name", or "grade" when "name" is empty
    QList<Exam> exams;

    static ExamGrade fromJson(const json::object &o);
};

struct ExamYear {
    QString year;
    QList<ExamGrade> grades;

    qint64 examCount() const;

    static ExamYear fromJson(const json::object &o);
};

// The years of a reply body. A body that is not an object gives no years.
QList<ExamYear> parseExamPlan(const json::value &body);

// "2025-03-05" -> "Mar 5, 2025". Shorter than ten characters gives "";
// a text whose parts do not read, or whose month is not 1 to 12, comes back
// unchanged.
QString prettyDate(const QString &date);

} // namespace ilv
