#include "models/batch.h"
#include "core/json.h"
#include "models/batch_schedule.h"

#include <QHash>

#include <algorithm>

#include <string_view>

namespace ilv {

namespace {

// The rules these records share, all built on core/json.h.

// Lenient text, kept exactly as sent (dates are not shortened).
QString _str(const json::object &o, std::string_view key) { return dec::text(o, key); }

std::string_view trimmedView(std::string_view s)
{
    constexpr std::string_view space = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// A whole number of a numeric text, white space around it ignored; 0 when
// it does not parse.
qint64 _wholeText(std::string_view s) { return dec::parseWhole(trimmedView(s)).value_or(0); }

// The integer rule: a JSON number by dec::integer, a numeric text with white
// space around it allowed, anything else 0.
qint64 _int(const json::value *v)
{
    if (v && v->is_string()) {
        const auto &s = v->get_string();
        return _wholeText(std::string_view(s.data(), s.size()));
    }
    return dec::integer(v, dec::Numbers::OrNumericText);
}
qint64 _int(const json::object &o, std::string_view key) { return _int(dec::field(o, key)); }

// A text list: every element's text form, a null element reading "null".
constexpr dec::TextList kTextList{.dropEmpty = false, .nullAsEmpty = false};
QStringList _strs(const json::value *v, std::string_view key) { return dec::texts(v, key, kTextList); }
QStringList _strs(const json::object &o, std::string_view key) { return dec::texts(o, key, kTextList); }

// A nested record: absent or null decodes from the empty object.
template <typename T> T _nested(const json::object &o, std::string_view key)
{
    return T::fromJson(dec::object(o, key));
}

// Keys read and not kept go through their rule all the same, so a wrong
// kind fails. Only lists and objects can fail; a text, number or flag kept by
// nobody needs no reading.
void _readList(const json::object &o, std::string_view key) { (void)dec::list(o, key); }
void _readObject(const json::object &o, std::string_view key) { (void)dec::object(o, key); }

QString _orDefault(QString s, const char *fallback) { return s.isEmpty() ? QString::fromLatin1(fallback) : s; }

} // namespace

// --- year tree --------------------------------------------------------------

BatchTerm BatchTerm::fromJson(const json::object &o)
{
    return {_str(o, "id"), _str(o, "name"), _str(o, "from"), _str(o, "to")};
}

BatchSchedule BatchSchedule::fromJson(const json::object &o)
{
    BatchSchedule s;
    s.from = _str(o, "from");
    s.to = _str(o, "to");
    s.terms = dec::records<BatchTerm>(o, "terms");
    _readList(o, "workingDays"); // integers, which never fail
    return s;
}

BatchStudent BatchStudent::fromJson(const json::object &o)
{
    BatchStudent s;
    s.instituteId = _str(o, "instituteId");
    s.fullName = _str(o, "fullName");
    s.rollNo = _str(o, "rollNo");
    s.section = _str(o, "section");
    s.status = _orDefault(_str(o, "status"), "active");
    return s;
}

BatchSection BatchSection::fromJson(const json::object &o)
{
    BatchSection s;
    s.section = _str(o, "section");
    s.count = _int(o, "count");
    s.students = dec::records<BatchStudent>(o, "students");
    return s;
}

BatchGrade BatchGrade::fromJson(const json::object &o)
{
    BatchGrade g;
    g.grade = _str(o, "grade");
    g.total = _int(o, "total");
    g.sections = dec::records<BatchSection>(o, "sections");
    g.saved = dec::flag(o, "saved");
    return g;
}

BatchYear BatchYear::fromJson(const json::object &o)
{
    BatchYear y;
    y.year = _str(o, "year");
    y.total = _int(o, "total");
    y.grades = dec::records<BatchGrade>(o, "grades");
    y.active = dec::flag(o, "active");
    y.isLatest = dec::flag(o, "isLatest");
    y.schedule = _nested<BatchSchedule>(o, "schedule");
    return y;
}

BatchTree BatchTree::fromJson(const json::object &o)
{
    BatchTree t;
    t.years = dec::records<BatchYear>(o, "years");
    t.syllabusGrades = _strs(o, "syllabusGrades");
    return t;
}

std::optional<BatchYear> BatchTree::year(const QString &name) const
{
    for (const BatchYear &y : years)
        if (y.year == name)
            return y;
    return std::nullopt;
}

GradeSubject GradeSubject::fromJson(const json::object &o)
{
    GradeSubject s;
    s.kind = _orDefault(_str(o, "kind"), "subject");
    s.name = _str(o, "name");
    s.regulations = _strs(o, "regulations");
    return s;
}

GradeDetail GradeDetail::fromJson(const json::object &o)
{
    GradeDetail d;
    d.year = _str(o, "year");
    d.grade = _str(o, "grade");
    d.exists = dec::flagDefaultTrue(o, "exists");
    d.deletable = dec::flag(o, "deletable");
    d.shuffled = dec::flag(o, "shuffled");
    d.total = _int(o, "total");
    d.sections = dec::records<BatchSection>(o, "sections");
    d.subjects = dec::records<GradeSubject>(o, "subjects");
    // Present (null included) gives a count; only an absent key gives none.
    if (const json::value *v = dec::field(o, "imported"))
        d.imported = _int(v);
    if (const json::value *v = dec::field(o, "skipped"))
        d.skipped = _int(v);
    return d;
}

QList<BatchStudent> GradeDetail::allStudents() const
{
    QList<BatchStudent> out;
    for (const BatchSection &s : sections)
        out += s.students;
    return out;
}

// --- holidays and grade exams ---------------------------------------------

Holiday Holiday::fromJson(const json::object &o)
{
    Holiday h;
    h.id = _str(o, "id");
    h.name = _str(o, "name");
    h.category = _str(o, "category");
    h.from = _str(o, "from");
    h.to = _str(o, "to");
    h.className = _str(o, "className");
    if (const json::value *v = dec::field(o, "days"))
        h.days = _int(v); // null reads 0; only an absent key keeps 1
    h.allGrades = dec::flagDefaultTrue(o, "allGrades");
    return h;
}

HolidayData HolidayData::fromJson(const json::object &o)
{
    HolidayData d;
    d.holidays = dec::records<Holiday>(o, "holidays");
    d.totalDays = _int(o, "totalDays");

    QHash<QString, qsizetype> byId; // a later holiday of the same id wins
    for (qsizetype i = 0; i < d.holidays.size(); ++i)
        byId.insert(d.holidays[i].id, i);

    for (const auto &entry : dec::object(o, "dates")) {
        const json::value &ref = entry.value();
        // A bare id or an object holding "id"; none reads as the empty id.
        const std::optional<QString> id = ref.is_object() ? dec::optText(ref.get_object(), "id") : dec::optText(&ref);
        const auto hit = byId.constFind(id.value_or(QString()));
        if (hit != byId.cend())
            d.dates.insert(dec::fromUtf8(entry.key()), d.holidays[*hit]);
    }
    return d;
}

ExamChapterTag ExamChapterTag::fromJson(const json::object &o) { return {_str(o, "name")}; }

ExamSubjectTag ExamSubjectTag::fromJson(const json::object &o)
{
    return {_str(o, "name"), dec::records<ExamChapterTag>(o, "chapters")};
}

GradeExam GradeExam::fromJson(const json::object &o)
{
    GradeExam e;
    e.name = _str(o, "name");
    e.date = _str(o, "date");
    e.subjects = dec::records<ExamSubjectTag>(o, "subjects");
    return e;
}

qint64 GradeExam::chapterCount() const
{
    qint64 n = 0;
    for (const ExamSubjectTag &s : subjects)
        n += s.chapters.size();
    return n;
}

// --- generated plan and its commit -----------------------------------------

GenWarning GenWarning::fromJson(const json::object &o) { return {_str(o, "grade"), _str(o, "message")}; }

GenSection GenSection::fromJson(const json::object &o)
{
    GenSection s;
    s.section = _str(o, "section");
    for (const auto &entry : dec::object(o, "weekly")) {
        const json::string_view key = entry.key();
        const auto day = dec::parseWhole(trimmedView(std::string_view(key.data(), key.size())));
        if (!day)
            continue; // not a weekday number: its value is not read
        QStringList periods = _strs(&entry.value(), "weekly");
        // "1" and "01" name the same weekday: the later list wins, in the
        // earlier one's place.
        auto it = std::find_if(s.weekly.begin(), s.weekly.end(), [&](const auto &p) { return p.first == *day; });
        if (it != s.weekly.end())
            it->second = std::move(periods);
        else
            s.weekly.push_back({*day, std::move(periods)});
    }
    _readObject(o, "teachers"); // entries that are not objects are passed over
    return s;
}

QStringList GenSection::periodsOn(qint64 weekday) const
{
    for (const auto &p : weekly)
        if (p.first == weekday)
            return p.second;
    return {};
}

GenChapterPlan GenChapterPlan::fromJson(const json::object &o)
{
    return {_str(o, "subject"), _str(o, "chapter"), _str(o, "startDate"), _str(o, "endDate")};
}

GenExamDate GenExamDate::fromJson(const json::object &o) { return {_str(o, "name"), _str(o, "date")}; }

GenGrade GenGrade::fromJson(const json::object &o)
{
    GenGrade g;
    g.grade = _str(o, "grade");
    g.sections = dec::records<GenSection>(o, "sections");
    g.chapterPlan = dec::records<GenChapterPlan>(o, "chapterPlan");
    g.exams = dec::records<GenExamDate>(o, "exams");
    return g;
}

GenPlan GenPlan::fromJson(const json::object &o)
{
    GenPlan p;
    const json::object &checks = dec::object(o, "checks");
    const json::object &totals = dec::object(o, "totals");
    _readObject(o, "session");
    p.teacherClashes = _int(checks, "teacherClashes");
    p.gradeCount = _int(totals, "grades");
    p.sectionCount = _int(totals, "sections");
    p.schoolDays = _int(totals, "schoolDays");
    p.grades = dec::records<GenGrade>(o, "grades");
    p.warnings = dec::records<GenWarning>(o, "warnings");
    return p;
}

CommitResult CommitResult::fromJson(const json::object &o)
{
    CommitResult r;
    r.timetables = _int(o, "timetables");
    r.examsDated = _int(o, "examsDated");
    r.periodRecords = _int(o, "periodRecords");
    if (const json::object *backup = dec::optObject(o, "backup"))
        r.backupCount = _int(*backup, "count");
    _readList(o, "warnings");
    return r;
}

// --- seats ------------------------------------------------------------------

SeatHolder SeatHolder::fromJson(const json::object &o)
{
    return {_str(o, "staff"), _str(o, "name"), _str(o, "from"), _str(o, "to"), _str(o, "note")};
}

Seat Seat::fromJson(const json::object &o)
{
    Seat s;
    s.id = _str(o, "id");
    s.seatId = _str(o, "seatId");
    if (const json::object *current = dec::optObject(o, "current"))
        s.current = SeatHolder::fromJson(*current);
    s.holders = dec::records<SeatHolder>(o, "holders");
    return s;
}

SeatData SeatData::fromJson(const json::object &o)
{
    SeatData d;
    d.seats = dec::records<Seat>(o, "seats");
    const json::object &session = dec::object(o, "session");
    d.from = _str(session, "from");
    d.to = _str(session, "to");
    return d;
}

Handover Handover::fromJson(const json::object &o)
{
    Handover h;
    const json::object &handedTo = dec::object(o, "handedTo");
    const json::object &reattributed = dec::object(o, "reattributed");
    _readObject(o, "closed");
    h.name = _str(handedTo, "name");
    h.from = _str(handedTo, "from");
    h.periods = _int(reattributed, "periods");
    return h;
}

// --- syllabus portion -------------------------------------------------------

ScopeTotals ScopeTotals::fromJson(const json::object &o)
{
    return {_int(o, "chapters"), _int(o, "included"), _int(o, "hours"), _int(o, "allHours")};
}

ScopeChapter ScopeChapter::fromJson(const json::object &o)
{
    ScopeChapter c;
    c.name = _str(o, "name");
    c.hours = _int(o, "hours");
    c.included = dec::flagDefaultTrue(o, "included");
    return c;
}

ScopeRegulation ScopeRegulation::fromJson(const json::object &o)
{
    ScopeRegulation r;
    r.name = _str(o, "name");
    r.chapters = dec::records<ScopeChapter>(o, "chapters");
    r.totals = _nested<ScopeTotals>(o, "totals");
    return r;
}

ScopeSubject ScopeSubject::fromJson(const json::object &o)
{
    ScopeSubject s;
    s.kind = _orDefault(_str(o, "kind"), "subject");
    s.name = _str(o, "name");
    s.regulations = dec::records<ScopeRegulation>(o, "regulations");
    s.totals = _nested<ScopeTotals>(o, "totals");
    return s;
}

GradeScope GradeScope::fromJson(const json::object &o)
{
    GradeScope g;
    g.year = _str(o, "year");
    g.grade = _str(o, "grade");
    g.subjects = dec::records<ScopeSubject>(o, "subjects");
    g.activities = _int(dec::object(o, "counts"), "activities");
    g.totals = _nested<ScopeTotals>(o, "totals");
    return g;
}

// --- timetables -------------------------------------------------------------

TtSlot TtSlot::fromJson(const json::object &o) { return {_int(o, "period"), _str(o, "subject"), _str(o, "teacher")}; }

TtDay TtDay::fromJson(const json::object &o) { return {_int(o, "weekday"), dec::records<TtSlot>(o, "slots")}; }

TtTeacher TtTeacher::fromJson(const json::object &o) { return {_str(o, "subject"), _str(o, "name"), _str(o, "staff")}; }

SectionTimetable SectionTimetable::fromJson(const json::object &o)
{
    SectionTimetable t;
    t.section = _str(o, "section");
    t.days = dec::records<TtDay>(o, "days");
    t.teachers = dec::records<TtTeacher>(o, "teachers");
    // "generatedAt" is a point in time read leniently and not kept: nothing
    // there can fail the decoding.
    return t;
}

namespace {
const TtSlot *slotAt(const QList<TtDay> &days, qint64 weekday, qint64 period)
{
    for (const TtDay &d : days) {
        if (d.weekday != weekday)
            continue;
        for (const TtSlot &s : d.slotList)
            if (s.period == period)
                return &s;
    }
    return nullptr;
}
} // namespace

QString SectionTimetable::teacherAt(qint64 weekday, qint64 period) const
{
    const TtSlot *s = slotAt(days, weekday, period);
    return s ? s->teacher : QString();
}

QString SectionTimetable::subjectAt(qint64 weekday, qint64 period) const
{
    const TtSlot *s = slotAt(days, weekday, period);
    return s ? s->subject : QString();
}

GradeTimetables GradeTimetables::fromJson(const json::object &o)
{
    GradeTimetables g;
    g.year = _str(o, "year");
    g.grade = _str(o, "grade");
    const json::object &session = dec::object(o, "session");
    g.from = _str(session, "from");
    g.to = _str(session, "to");
    g.sections = dec::records<SectionTimetable>(o, "sections");
    return g;
}

std::optional<SectionTimetable> GradeTimetables::forSection(const QString &name) const
{
    for (const SectionTimetable &s : sections)
        if (s.section == name)
            return s;
    return std::nullopt;
}

// --- class diary ------------------------------------------------------------

DiaryChapterOption DiaryChapterOption::fromJson(const json::object &o)
{
    return {_str(o, "regulation"), _str(o, "name")};
}

DiaryPeriod DiaryPeriod::fromJson(const json::object &o)
{
    DiaryPeriod p;
    p.period = _int(o, "period");
    p.subject = _str(o, "subject");
    p.teacher = _str(o, "teacher");
    p.topic = _str(o, "topic");
    p.exam = _str(o, "exam");
    p.chapters = dec::records<DiaryChapterOption>(o, "chapters");
    return p;
}

SectionDay SectionDay::fromJson(const json::object &o) { return {dec::records<DiaryPeriod>(o, "periods")}; }

std::optional<DiaryPeriod> SectionDay::periodAt(qint64 period) const
{
    for (const DiaryPeriod &p : periods)
        if (p.period == period)
            return p;
    return std::nullopt;
}

} // namespace ilv
