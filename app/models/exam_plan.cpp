/*
 * Decodes a reply into years, grades, exams, subjects and chapters: each fromJson fills its own
 * level and hands its nested list to the next one down. parseExamPlan is the way in from a whole
 * reply body. The counting methods add up list sizes when called, so no stored total has to be
 * kept in step. prettyDate stands apart and works on text alone.
 */
#include "models/exam_plan.h"

#include "core/json.h"

#include <array>

namespace ilv {

ExamChapter ExamChapter::fromJson(const json::object &o)
{
    ExamChapter c;
    c.regulation = dec::text(o, "regulation");
    c.name = dec::text(o, "name");
    return c;
}

ExamSubject ExamSubject::fromJson(const json::object &o)
{
    ExamSubject s;
    s.name = dec::text(o, "name");
    s.chapters = dec::records<ExamChapter>(o, "chapters");
    return s;
}

qint64 Exam::chapterCount() const
{
    qint64 n = 0;
    for (const ExamSubject &s : subjects)
        n += s.chapters.size();
    return n;
}

Exam Exam::fromJson(const json::object &o)
{
    Exam e;
    e.id = dec::text(o, "id");
    e.name = dec::text(o, "name");
    e.date = dec::date(o, "date", dec::ShortDate::Whole);
    e.subjects = dec::records<ExamSubject>(o, "subjects");
    return e;
}

ExamGrade ExamGrade::fromJson(const json::object &o)
{
    ExamGrade g;
    g.name = dec::text(o, "name");
    // Either key may carry the grade: {"grade": "10"} gives the name "10", but a non-empty "name"
    // wins over it.
    if (g.name.isEmpty())
        g.name = dec::text(o, "grade");
    g.exams = dec::records<Exam>(o, "exams");
    return g;
}

qint64 ExamYear::examCount() const
{
    qint64 n = 0;
    for (const ExamGrade &g : grades)
        n += g.exams.size();
    return n;
}

ExamYear ExamYear::fromJson(const json::object &o)
{
    ExamYear y;
    y.year = dec::text(o, "year");
    y.grades = dec::records<ExamGrade>(o, "grades");
    return y;
}

QList<ExamYear> parseExamPlan(const json::value &body)
{
    // get_object needs a value that holds an object, so the kind is tested first.
    if (!body.is_object())
        return {};
    return dec::records<ExamYear>(body.get_object(), "years");
}

namespace {
// A whole number of decimal digits only, or -1.
int _digits(QStringView s)
{
    // Without this test an empty part would skip the loop and read as 0 instead of -1.
    if (s.isEmpty())
        return -1;
    int n = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}
} // namespace

QString prettyDate(const QString &date)
{
    static const std::array<const char *, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (date.size() < 10)
        return {};
    const QStringView s(date);
    // The parts are cut at fixed positions: "2025-03-05T10:00" gives 2025, 3 and 5, and nothing
    // after the tenth character is looked at.
    const int year = _digits(s.mid(0, 4));
    const int month = _digits(s.mid(5, 2));
    const int day = _digits(s.mid(8, 2));
    // An unreadable month is -1 and so fails month < 1. Past this point month - 1 is 0 to 11,
    // within the table.
    if (year < 0 || day < 0 || month < 1 || month > 12)
        return date;
    return QLatin1String(months[std::size_t(month - 1)]) + QLatin1Char(' ') + QString::number(day) +
           QStringLiteral(", ") + QString::number(year);
}

} // namespace ilv
