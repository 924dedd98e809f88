/*
 * Turns JSON objects into the value types of the academic-year models and answers small lookups on
 * them. Each fromJson reads its keys through the dec helpers and passes nested arrays to
 * dec::records, so a year pulls in its grades, their sections and their students. Counts are read
 * with the Padded rule and kept as sent, not recomputed from the lists beside them. Lookups scan
 * linearly, take the first match and hand back copies. There is no shared mutable state, so
 * objects can be decoded in any order.
 */
#include "models/batch.h"
#include "core/json.h"
#include "models/batch_schedule.h"

#include <QHash>

#include <algorithm>

#include <string_view>

namespace ilv {

namespace {

// Numbers of these records may come as text with white space around them.
constexpr auto Padded = dec::Numbers::OrPaddedText;

// Keys read and not kept go through their rule all the same when a wrong kind
// would fail them ((void)dec::list, (void)dec::object); a text, number or flag
// kept by nobody needs no reading.

QString _orDefault(QString s, const char *fallback) { return s.isEmpty() ? QString::fromLatin1(fallback) : s; }

} // namespace

// --- year tree --------------------------------------------------------------

BatchTerm BatchTerm::fromJson(const json::object &o)
{
    // Positional initialisation: the values must follow the declared field order id, name, from,
    // to. All four are text, so a swapped pair would still compile.
    return {dec::text(o, "id"), dec::text(o, "name"), dec::text(o, "from"), dec::text(o, "to")};
}

BatchSchedule BatchSchedule::fromJson(const json::object &o)
{
    BatchSchedule s;
    s.from = dec::text(o, "from");
    s.to = dec::text(o, "to");
    s.terms = dec::records<BatchTerm>(o, "terms");
    (void)dec::list(o, "workingDays"); // integers, which never fail
    return s;
}

BatchStudent BatchStudent::fromJson(const json::object &o)
{
    BatchStudent s;
    s.instituteId = dec::text(o, "instituteId");
    s.fullName = dec::text(o, "fullName");
    s.rollNo = dec::text(o, "rollNo");
    s.section = dec::text(o, "section");
    // The assignment overwrites the member's own default, so the fallback has to be applied again
    // here; without it an empty status would make active() false.
    s.status = _orDefault(dec::text(o, "status"), "active");
    return s;
}

BatchSection BatchSection::fromJson(const json::object &o)
{
    BatchSection s;
    s.section = dec::text(o, "section");
    s.count = dec::integer(o, "count", Padded);
    s.students = dec::records<BatchStudent>(o, "students");
    return s;
}

BatchGrade BatchGrade::fromJson(const json::object &o)
{
    BatchGrade g;
    g.grade = dec::text(o, "grade");
    g.total = dec::integer(o, "total", Padded);
    g.sections = dec::records<BatchSection>(o, "sections");
    g.saved = dec::flag(o, "saved");
    return g;
}

BatchYear BatchYear::fromJson(const json::object &o)
{
    BatchYear y;
    y.year = dec::text(o, "year");
    y.total = dec::integer(o, "total", Padded);
    y.grades = dec::records<BatchGrade>(o, "grades");
    y.active = dec::flag(o, "active");
    y.isLatest = dec::flag(o, "isLatest");
    // The schedule is not optional in BatchYear, so callers tell a usable session by isSet(),
    // which needs both ends to be non-empty.
    y.schedule = dec::record<BatchSchedule>(o, "schedule");
    return y;
}

BatchTree BatchTree::fromJson(const json::object &o)
{
    BatchTree t;
    t.years = dec::records<BatchYear>(o, "years");
    t.syllabusGrades = dec::texts(o, "syllabusGrades");
    return t;
}

std::optional<BatchYear> BatchTree::year(const QString &name) const
{
    // Names are compared exactly, and the result is a copy: changing it leaves the tree as it was.
    for (const BatchYear &y : years)
        if (y.year == name)
            return y;
    return std::nullopt;
}

GradeSubject GradeSubject::fromJson(const json::object &o)
{
    GradeSubject s;
    // An empty kind counts as an ordinary subject, in line with the member's default.
    s.kind = _orDefault(dec::text(o, "kind"), "subject");
    s.name = dec::text(o, "name");
    s.regulations = dec::texts(o, "regulations");
    return s;
}

GradeDetail GradeDetail::fromJson(const json::object &o)
{
    GradeDetail d;
    d.year = dec::text(o, "year");
    d.grade = dec::text(o, "grade");
    d.exists = dec::flagDefaultTrue(o, "exists");
    d.deletable = dec::flag(o, "deletable");
    d.shuffled = dec::flag(o, "shuffled");
    d.total = dec::integer(o, "total", Padded);
    d.sections = dec::records<BatchSection>(o, "sections");
    d.subjects = dec::records<GradeSubject>(o, "subjects");
    // Present (null included) gives a count; only an absent key gives none.
    if (const json::value *v = dec::field(o, "imported"))
        d.imported = dec::integer(v, Padded);
    // Tested apart from "imported", so either count may be set without the other.
    if (const json::value *v = dec::field(o, "skipped"))
        d.skipped = dec::integer(v, Padded);
    return d;
}

QList<BatchStudent> GradeDetail::allStudents() const
{
    // Grouping follows the enclosing section, not each student's own section text. A student
    // listed in two sections appears twice, since nothing is deduplicated.
    QList<BatchStudent> out;
    for (const BatchSection &s : sections)
        out += s.students;
    return out;
}

// --- holidays and grade exams ---------------------------------------------

Holiday Holiday::fromJson(const json::object &o)
{
    Holiday h;
    h.id = dec::text(o, "id");
    h.name = dec::text(o, "name");
    h.category = dec::text(o, "category");
    h.from = dec::text(o, "from");
    h.to = dec::text(o, "to");
    h.className = dec::text(o, "className");
    if (const json::value *v = dec::field(o, "days"))
        h.days = dec::integer(v, Padded); // null reads 0; only an absent key keeps 1
    h.allGrades = dec::flagDefaultTrue(o, "allGrades");
    return h;
}

HolidayData HolidayData::fromJson(const json::object &o)
{
    HolidayData d;
    d.holidays = dec::records<Holiday>(o, "holidays");
    d.totalDays = dec::integer(o, "totalDays", Padded);

    QHash<QString, qsizetype> byId; // a later holiday of the same id wins
    // Inserting an existing key replaces its value: ids a, b, a at positions 0, 1, 2 leave a -> 2
    // and b -> 1. Positions are stored, so the holidays list must not be reordered before the
    // dates are resolved.
    for (qsizetype i = 0; i < d.holidays.size(); ++i)
        byId.insert(d.holidays[i].id, i);

    for (const auto &entry : dec::object(o, "dates")) {
        const json::value &ref = entry.value();
        // A bare id or an object holding "id"; none reads as the empty id.
        const std::optional<QString> id = ref.is_object() ? dec::optText(ref.get_object(), "id") : dec::optText(&ref);
        // A reference without an id can therefore match only a holiday whose own id is empty.
        const auto hit = byId.constFind(id.value_or(QString()));
        // A date whose id matches no holiday is left out of the map. A match stores its own copy
        // of the holiday, so later changes to the holidays list do not reach the dates.
        if (hit != byId.cend())
            d.dates.insert(dec::fromUtf8(entry.key()), d.holidays[*hit]);
    }
    return d;
}

ExamChapterTag ExamChapterTag::fromJson(const json::object &o) { return {dec::text(o, "name")}; }

ExamSubjectTag ExamSubjectTag::fromJson(const json::object &o)
{
    return {dec::text(o, "name"), dec::records<ExamChapterTag>(o, "chapters")};
}

GradeExam GradeExam::fromJson(const json::object &o)
{
    GradeExam e;
    e.name = dec::text(o, "name");
    e.date = dec::text(o, "date");
    e.subjects = dec::records<ExamSubjectTag>(o, "subjects");
    return e;
}

qint64 GradeExam::chapterCount() const
{
    // Adds up the list sizes per subject: subjects with 3 and 2 chapters give 5. A chapter name
    // found under two subjects counts twice.
    qint64 n = 0;
    for (const ExamSubjectTag &s : subjects)
        n += s.chapters.size();
    return n;
}

// --- generated plan and its commit -----------------------------------------

GenWarning GenWarning::fromJson(const json::object &o) { return {dec::text(o, "grade"), dec::text(o, "message")}; }

GenSection GenSection::fromJson(const json::object &o)
{
    GenSection s;
    s.section = dec::text(o, "section");
    for (const auto &entry : dec::object(o, "weekly")) {
        const json::string_view key = entry.key();
        // The view borrows the key's characters from the JSON object, which is fine because the
        // number is parsed at once and the view is not kept.
        const auto day = dec::parseWhole(std::string_view(key.data(), key.size()), true);
        if (!day)
            continue; // not a weekday number: its value is not read
        QStringList periods = dec::texts(&entry.value(), "weekly");
        // "1" and "01" name the same weekday: the later list wins, in the
        // earlier one's place.
        auto it = std::find_if(s.weekly.begin(), s.weekly.end(), [&](const auto &p) { return p.first == *day; });
        // Keys "1", "3", "01" in that order end as weekdays 1, 3, with weekday 1 holding the list
        // of "01". Replacing in place keeps one entry per weekday, which periodsOn relies on when
        // it stops at the first match.
        if (it != s.weekly.end())
            it->second = std::move(periods);
        else
            s.weekly.push_back({*day, std::move(periods)});
    }
    (void)dec::object(o, "teachers"); // entries that are not objects are passed over
    return s;
}

QStringList GenSection::periodsOn(qint64 weekday) const
{
    // After decoding a weekday occurs at most once, so the first match is the only one. An empty
    // result may also mean that the weekday is present with no periods.
    for (const auto &p : weekly)
        if (p.first == weekday)
            return p.second;
    return {};
}

GenChapterPlan GenChapterPlan::fromJson(const json::object &o)
{
    // Four texts placed by position; keep them in the declared order subject, chapter, startDate,
    // endDate.
    return {dec::text(o, "subject"), dec::text(o, "chapter"), dec::text(o, "startDate"), dec::text(o, "endDate")};
}

GenExamDate GenExamDate::fromJson(const json::object &o) { return {dec::text(o, "name"), dec::text(o, "date")}; }

GenGrade GenGrade::fromJson(const json::object &o)
{
    GenGrade g;
    g.grade = dec::text(o, "grade");
    g.sections = dec::records<GenSection>(o, "sections");
    g.chapterPlan = dec::records<GenChapterPlan>(o, "chapterPlan");
    g.exams = dec::records<GenExamDate>(o, "exams");
    return g;
}

GenPlan GenPlan::fromJson(const json::object &o)
{
    GenPlan p;
    // The counts sit in nested objects, "checks" and "totals", and are lifted into flat fields;
    // grades and warnings come from the top level.
    const json::object &checks = dec::object(o, "checks");
    const json::object &totals = dec::object(o, "totals");
    (void)dec::object(o, "session");
    p.teacherClashes = dec::integer(checks, "teacherClashes", Padded);
    p.gradeCount = dec::integer(totals, "grades", Padded);
    p.sectionCount = dec::integer(totals, "sections", Padded);
    p.schoolDays = dec::integer(totals, "schoolDays", Padded);
    p.grades = dec::records<GenGrade>(o, "grades");
    p.warnings = dec::records<GenWarning>(o, "warnings");
    return p;
}

CommitResult CommitResult::fromJson(const json::object &o)
{
    CommitResult r;
    r.timetables = dec::integer(o, "timetables", Padded);
    r.examsDated = dec::integer(o, "examsDated", Padded);
    r.periodRecords = dec::integer(o, "periodRecords", Padded);
    // Without a backup object backupCount stays 0, so 0 does not tell a missing backup from one
    // that counts no records.
    if (const json::object *backup = dec::optObject(o, "backup"))
        r.backupCount = dec::integer(*backup, "count", Padded);
    (void)dec::list(o, "warnings");
    return r;
}

// --- seats ------------------------------------------------------------------

SeatHolder SeatHolder::fromJson(const json::object &o)
{
    // All five values are text and positional, in the order staff, name, from, to, note.
    return {dec::text(o, "staff"), dec::text(o, "name"), dec::text(o, "from"), dec::text(o, "to"),
            dec::text(o, "note")};
}

Seat Seat::fromJson(const json::object &o)
{
    Seat s;
    s.id = dec::text(o, "id");
    s.seatId = dec::text(o, "seatId");
    // Without a current object the optional stays unset, which callers can tell apart from a
    // holder with empty fields.
    if (const json::object *current = dec::optObject(o, "current"))
        s.current = SeatHolder::fromJson(*current);
    s.holders = dec::records<SeatHolder>(o, "holders");
    return s;
}

SeatData SeatData::fromJson(const json::object &o)
{
    SeatData d;
    d.seats = dec::records<Seat>(o, "seats");
    // The session's two dates are flattened into SeatData; they belong to the session, not to any
    // one seat.
    const json::object &session = dec::object(o, "session");
    d.from = dec::text(session, "from");
    d.to = dec::text(session, "to");
    return d;
}

Handover Handover::fromJson(const json::object &o)
{
    Handover h;
    // One flat result is drawn from two nested objects: name and start date from "handedTo", the
    // period count from "reattributed".
    const json::object &handedTo = dec::object(o, "handedTo");
    const json::object &reattributed = dec::object(o, "reattributed");
    (void)dec::object(o, "closed");
    h.name = dec::text(handedTo, "name");
    h.from = dec::text(handedTo, "from");
    h.periods = dec::integer(reattributed, "periods", Padded);
    return h;
}

// --- syllabus portion -------------------------------------------------------

ScopeTotals ScopeTotals::fromJson(const json::object &o)
{
    // Four integers by position: chapters, included, hours, allHours. Swapping hours and allHours
    // would compile and silently exchange the two totals.
    return {dec::integer(o, "chapters", Padded), dec::integer(o, "included", Padded), dec::integer(o, "hours", Padded),
            dec::integer(o, "allHours", Padded)};
}

ScopeChapter ScopeChapter::fromJson(const json::object &o)
{
    ScopeChapter c;
    c.name = dec::text(o, "name");
    c.hours = dec::integer(o, "hours", Padded);
    c.included = dec::flagDefaultTrue(o, "included");
    return c;
}

ScopeRegulation ScopeRegulation::fromJson(const json::object &o)
{
    ScopeRegulation r;
    r.name = dec::text(o, "name");
    r.chapters = dec::records<ScopeChapter>(o, "chapters");
    r.totals = dec::record<ScopeTotals>(o, "totals");
    return r;
}

ScopeSubject ScopeSubject::fromJson(const json::object &o)
{
    ScopeSubject s;
    // Same fallback as in GradeSubject; isExtra() is true only for the exact text "extra", so an
    // empty kind is not an activity.
    s.kind = _orDefault(dec::text(o, "kind"), "subject");
    s.name = dec::text(o, "name");
    s.regulations = dec::records<ScopeRegulation>(o, "regulations");
    s.totals = dec::record<ScopeTotals>(o, "totals");
    return s;
}

GradeScope GradeScope::fromJson(const json::object &o)
{
    GradeScope g;
    g.year = dec::text(o, "year");
    g.grade = dec::text(o, "grade");
    g.subjects = dec::records<ScopeSubject>(o, "subjects");
    // The activity count lives one level down, under "counts", unlike the totals, which form a
    // record of their own.
    g.activities = dec::integer(dec::object(o, "counts"), "activities", Padded);
    g.totals = dec::record<ScopeTotals>(o, "totals");
    return g;
}

// --- timetables -------------------------------------------------------------

TtSlot TtSlot::fromJson(const json::object &o)
{
    return {dec::integer(o, "period", Padded), dec::text(o, "subject"), dec::text(o, "teacher")};
}

TtDay TtDay::fromJson(const json::object &o)
{
    // The JSON key is "slots", but the member is slotList, because Qt's headers normally define
    // slots as a keyword macro.
    return {dec::integer(o, "weekday", Padded), dec::records<TtSlot>(o, "slots")};
}

TtTeacher TtTeacher::fromJson(const json::object &o)
{
    return {dec::text(o, "subject"), dec::text(o, "name"), dec::text(o, "staff")};
}

SectionTimetable SectionTimetable::fromJson(const json::object &o)
{
    SectionTimetable t;
    t.section = dec::text(o, "section");
    t.days = dec::records<TtDay>(o, "days");
    t.teachers = dec::records<TtTeacher>(o, "teachers");
    // "generatedAt" is a point in time read leniently and not kept: nothing
    // there can fail the decoding.
    return t;
}

namespace {
// Returns a pointer into the caller's list, valid only while that list lives unchanged. A matching
// day that lacks the period does not end the search: if weekday 1 appears twice, first with
// periods 1 and 2, then with period 3, asking for period 3 finds the second day's slot.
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
    // The text is copied out while days is still alive, so the borrowed pointer never leaves this
    // method. An empty result means either no such slot or a slot without a teacher.
    const TtSlot *s = slotAt(days, weekday, period);
    return s ? s->teacher : QString();
}

QString SectionTimetable::subjectAt(qint64 weekday, qint64 period) const
{
    // Uses the same search as teacherAt, so for equal arguments both answers come from one and the
    // same slot.
    const TtSlot *s = slotAt(days, weekday, period);
    return s ? s->subject : QString();
}

GradeTimetables GradeTimetables::fromJson(const json::object &o)
{
    GradeTimetables g;
    g.year = dec::text(o, "year");
    g.grade = dec::text(o, "grade");
    const json::object &session = dec::object(o, "session");
    g.from = dec::text(session, "from");
    g.to = dec::text(session, "to");
    g.sections = dec::records<SectionTimetable>(o, "sections");
    return g;
}

std::optional<SectionTimetable> GradeTimetables::forSection(const QString &name) const
{
    // Exact name match, returned as a copy. No value means the section has no timetable here, even
    // when generated() is true because of other sections.
    for (const SectionTimetable &s : sections)
        if (s.section == name)
            return s;
    return std::nullopt;
}

// --- class diary ------------------------------------------------------------

DiaryChapterOption DiaryChapterOption::fromJson(const json::object &o)
{
    return {dec::text(o, "regulation"), dec::text(o, "name")};
}

DiaryPeriod DiaryPeriod::fromJson(const json::object &o)
{
    DiaryPeriod p;
    p.period = dec::integer(o, "period", Padded);
    p.subject = dec::text(o, "subject");
    p.teacher = dec::text(o, "teacher");
    p.topic = dec::text(o, "topic");
    p.exam = dec::text(o, "exam");
    p.chapters = dec::records<DiaryChapterOption>(o, "chapters");
    return p;
}

SectionDay SectionDay::fromJson(const json::object &o) { return {dec::records<DiaryPeriod>(o, "periods")}; }

std::optional<DiaryPeriod> SectionDay::periodAt(qint64 period) const
{
    // The first entry with that number wins. No value means the period is not listed at all, while
    // a listed period with nothing scheduled comes back with an empty subject.
    for (const DiaryPeriod &p : periods)
        if (p.period == period)
            return p;
    return std::nullopt;
}

} // namespace ilv
