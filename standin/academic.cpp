// The academic structure and schedule of an institute: years, grades,
// sections and students, holidays, grade exams, the syllabus portion, a
// generated plan and its commit, timetables, the class diary and seats.

#include "admin.h"
#include "seed.h"
#include "standin.h"
#include "world.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace standin {

namespace {

constexpr int kPeriodsPerDay = 6;
const QList<int> kWorkingDays = {1, 2, 3, 4, 5, 6}; // Monday to Saturday

QString u8(const char *s) { return QString::fromUtf8(s); }
QString dayText(const QDate &d) { return d.toString(Qt::ISODate); }
QDate dayOf(const QString &s) { return QDate::fromString(s, Qt::ISODate); }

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

// --- the curriculum ------------------------------------------------------------

int gradeNumber(const QString &grade)
{
    const qsizetype space = grade.lastIndexOf(QLatin1Char(' '));
    return grade.mid(space + 1).toInt();
}

QStringList curriculumGrades()
{
    QStringList out;
    for (const char *g : seed::kGrades)
        out << u8(g);
    return out;
}

// The curriculum's teachers, shared with the staff roll.
const QList<Teacher> &allTeachers()
{
    static const QList<Teacher> t = [] {
        QList<Teacher> out;
        for (const seed::Teacher &s : seed::kTeachers) {
            QStringList subjects;
            for (const char *sub : s.subjects)
                if (sub)
                    subjects << u8(sub);
            out.push_back({u8(s.id), u8(s.name), subjects, s.fromGrade, s.toGrade});
        }
        return out;
    }();
    return t;
}

QList<Subject> curriculumFor(const QString &grade)
{
    const int n = std::max(1, gradeNumber(grade));
    const auto chapters = [n](QStringList names, qint64 baseHours) {
        QList<Chapter> out;
        for (int i = 0; i < names.size(); ++i)
            out.push_back({names[i], baseHours + (i + n) % 4 * 2, 3 + i % 3, true});
        return out;
    };
    const QString board = u8(seed::kBoard);
    QList<Subject> s;
    s.push_back({QStringLiteral("subject"),
                 QStringLiteral("Mathematics"),
                 {{board, chapters({QStringLiteral("Numbers up to %1").arg(n * 1000),
                                    QStringLiteral("Addition and Subtraction"), QStringLiteral("Multiplication"),
                                    QStringLiteral("Shapes and Patterns"), QStringLiteral("Measurement"),
                                    QStringLiteral("Data Handling")},
                                   8)}}});
    s.push_back(
        {QStringLiteral("subject"),
         QStringLiteral("English"),
         {{board, chapters({QStringLiteral("Reading Together"), QStringLiteral("Naming Words"),
                            QStringLiteral("Poems of the Seasons"), QStringLiteral("Story Time"),
                            QStringLiteral("Letter Writing")},
                           6)},
          {QStringLiteral("Grammar"), chapters({QStringLiteral("Nouns and Pronouns"), QStringLiteral("Tenses")}, 4)}}});
    s.push_back(
        {QStringLiteral("subject"),
         QStringLiteral("Science"),
         {{board, chapters({QStringLiteral("Plants Around Us"), QStringLiteral("Animals and Their Homes"),
                            QStringLiteral("Our Body"), QStringLiteral("Water"), QStringLiteral("Air and Weather")},
                           6)}}});
    s.push_back({QStringLiteral("subject"),
                 QStringLiteral("Social Studies"),
                 {{board, chapters({QStringLiteral("My Family"), QStringLiteral("Our Neighbourhood"),
                                    QStringLiteral("Maps and Directions"), QStringLiteral("Festivals of India")},
                                   4)}}});
    s.push_back(
        {QStringLiteral("subject"),
         QStringLiteral("Hindi"),
         {{board, chapters({QStringLiteral("Varnamala"), QStringLiteral("Kavita"), QStringLiteral("Kahani")}, 4)}}});
    s.push_back(
        {QStringLiteral("extra"),
         QStringLiteral("Art"),
         {{QStringLiteral("Activity"), chapters({QStringLiteral("Colours"), QStringLiteral("Clay Modelling")}, 2)}}});
    s.push_back({QStringLiteral("extra"),
                 QStringLiteral("Physical Education"),
                 {{QStringLiteral("Activity"), chapters({QStringLiteral("Athletics"), QStringLiteral("Yoga")}, 2)}}});
    return s;
}

// The exams of a new grade: unit test, half-yearly and annual, each tagged
// with the chapters it covers.
QList<Exam> examsFor(Institute &inst, const QList<Subject> &subjects)
{
    const struct {
        const char *name;
        int share; // of the chapters of each subject's first regulation, in thirds
    } plan[] = {{"Unit Test 1", 1}, {"Half-yearly", 2}, {"Annual", 3}};
    QList<Exam> out;
    for (const auto &p : plan) {
        Exam e{inst.newId("exam"), u8(p.name), {}, {}};
        for (const Subject &s : subjects) {
            if (s.kind != QLatin1String("subject"))
                continue;
            if (s.regulations.isEmpty())
                continue;
            const Regulation &r = s.regulations.first();
            const int count = (int(r.chapters.size()) * p.share + 2) / 3;
            for (int i = 0; i < count; ++i)
                e.tags.push_back({s.name, r.name, r.chapters[i].name});
        }
        out.push_back(e);
    }
    return out;
}

Grade newGrade(Institute &inst, const QString &name)
{
    Grade g;
    g.name = name;
    g.subjects = curriculumFor(name);
    g.exams = examsFor(inst, g.subjects);
    return g;
}

// A year named like "2027-28" or "2027-2028" runs from June to April.
Year newYear(const QString &name)
{
    Year y;
    y.name = name;
    bool ok = false;
    const int first = name.left(4).toInt(&ok);
    if (ok && first > 1900) {
        y.from = dayText(QDate(first, 6, 1));
        y.to = dayText(QDate(first + 1, 4, 30));
    }
    if (!y.from.isEmpty()) {
        const QDate f = dayOf(y.from);
        y.terms = {
            {QStringLiteral("%1-t1").arg(name), QStringLiteral("Term 1"), y.from, dayText(QDate(f.year(), 9, 30))},
            {QStringLiteral("%1-t2").arg(name), QStringLiteral("Term 2"), dayText(QDate(f.year(), 10, 1)),
             dayText(QDate(f.year(), 12, 31))},
            {QStringLiteral("%1-t3").arg(name), QStringLiteral("Term 3"), dayText(QDate(f.year() + 1, 1, 1)), y.to}};
    }
    return y;
}

// The teachers a plan may place: the curriculum's, less those who have left.
using Teachers = QList<const Teacher *>;

Teachers teachersOf(Standin &s, const User &u)
{
    Teachers out;
    for (const Teacher &t : allTeachers())
        if (rollStaffActive(s, u, t.id))
            out.push_back(&t);
    return out;
}

// --- who sits where ----------------------------------------------------------------

QString placeKey(const QString &year, const QString &grade, const QString &section)
{
    return year + QLatin1Char('|') + grade + QLatin1Char('|') + section;
}

struct Seating {
    QHash<QString, RollStudent> byId;
    QHash<QString, QStringList> at; // placeKey -> the roll's ids there, in roll order
};

Seating seatingOf(Standin &s, const User &u)
{
    Seating out;
    for (const RollStudent &r : rollStudents(s, u)) {
        out.at[placeKey(r.academicYear, r.className, r.section)].push_back(r.id);
        out.byId.insert(r.id, r);
    }
    return out;
}

QList<Student> studentsIn(const Seating &seating, const QString &year, const QString &grade, const Section &sec)
{
    QList<Student> out;
    const auto add = [&](const QString &id) {
        const RollStudent &r = seating.byId[id];
        out.push_back({r.id, r.instituteId, r.fullName, r.rollNo, r.gender, r.status});
    };
    for (const QString &id : seating.at.value(placeKey(year, grade, sec.name)))
        add(id);
    for (const QString &id : sec.placed)
        if (const auto it = seating.byId.constFind(id); it != seating.byId.constEnd() && it->academicYear != year)
            add(id);
    return out;
}

qint64 totalOf(const Seating &seating, const QString &year, const Grade &g)
{
    qint64 n = 0;
    for (const Section &sec : g.sections)
        n += studentsIn(seating, year, g.name, sec).size();
    return n;
}

// --- JSON of the records -------------------------------------------------------

json::object studentJson(const Student &s, const QString &section)
{
    return {{"id", str(s.id)},
            {"instituteId", str(s.instituteId)},
            {"fullName", str(s.fullName)},
            {"rollNo", str(s.rollNo)},
            {"section", str(section)},
            {"status", str(s.status)},
            {"gender", str(s.gender)},
            {"photo", ""}};
}

json::array sectionsJson(const Seating &seating, const QString &year, const Grade &g)
{
    json::array out;
    for (const Section &s : g.sections) {
        json::array students;
        const QList<Student> here = studentsIn(seating, year, g.name, s);
        for (const Student &st : here)
            students.push_back(studentJson(st, s.name));
        out.push_back(
            json::object{{"section", str(s.name)}, {"count", qint64(here.size())}, {"students", std::move(students)}});
    }
    return out;
}

json::object treeJson(const Institute &inst, const Seating &seating)
{
    const QString latest = inst.latest();
    json::array years;
    for (const Year &y : inst.years) {
        json::array grades;
        qint64 total = 0;
        for (const Grade &g : y.grades) {
            const qint64 inGrade = totalOf(seating, y.name, g);
            total += inGrade;
            grades.push_back(json::object{{"grade", str(g.name)},
                                          {"total", inGrade},
                                          {"saved", g.saved},
                                          {"fromPlan", g.fromPlan},
                                          {"sections", sectionsJson(seating, y.name, g)}});
        }
        json::array terms;
        for (const Term &t : y.terms)
            terms.push_back(
                json::object{{"id", str(t.id)}, {"name", str(t.name)}, {"from", str(t.from)}, {"to", str(t.to)}});
        json::array working;
        for (int d : kWorkingDays)
            working.push_back(d);
        json::object schedule{
            {"from", str(y.from)}, {"to", str(y.to)}, {"terms", std::move(terms)}, {"workingDays", std::move(working)}};
        years.push_back(json::object{{"year", str(y.name)},
                                     {"total", total},
                                     {"active", y.active},
                                     {"isLatest", y.name == latest},
                                     {"fromPlan", false},
                                     {"schedule", std::move(schedule)},
                                     {"grades", std::move(grades)}});
    }
    json::array curriculum;
    for (const QString &g : curriculumGrades())
        curriculum.push_back(str(g));
    return {{"years", std::move(years)}, {"syllabusGrades", std::move(curriculum)}};
}

json::object gradeJson(const Year &y, const Grade &g, bool locked, const Seating &seating)
{
    json::array subjects;
    for (const Subject &s : g.subjects) {
        json::array regs;
        for (const Regulation &r : s.regulations)
            regs.push_back(str(r.name));
        subjects.push_back(
            json::object{{"kind", str(s.kind)}, {"name", str(s.name)}, {"regulations", std::move(regs)}});
    }
    return {{"year", str(y.name)},
            {"grade", str(g.name)},
            {"exists", true},
            {"deletable", !y.active && !locked},
            {"fromPlan", g.fromPlan},
            {"shuffled", false},
            {"total", totalOf(seating, y.name, g)},
            {"sections", sectionsJson(seating, y.name, g)},
            {"subjects", std::move(subjects)}};
}

json::object totalsJson(qint64 chapters, qint64 included, qint64 hours, qint64 allHours)
{
    return {{"chapters", chapters}, {"included", included}, {"hours", hours}, {"allHours", allHours}};
}

json::object scopeJson(const QString &year, const QString &grade, const Grade *g)
{
    json::array subjects;
    qint64 gc = 0, gi = 0, gh = 0, ga = 0, activities = 0;
    if (g) {
        for (const Subject &s : g->subjects) {
            if (s.kind == QLatin1String("extra"))
                ++activities;
            qint64 sc = 0, si = 0, sh = 0, sa = 0;
            json::array regs;
            for (const Regulation &r : s.regulations) {
                qint64 rc = 0, ri = 0, rh = 0, ra = 0;
                json::array chapters;
                for (const Chapter &c : r.chapters) {
                    ++rc;
                    ra += c.hours;
                    if (c.included) {
                        ++ri;
                        rh += c.hours;
                    }
                    chapters.push_back(json::object{
                        {"name", str(c.name)}, {"hours", c.hours}, {"included", c.included}, {"topics", c.topics}});
                }
                sc += rc, si += ri, sh += rh, sa += ra;
                regs.push_back(json::object{
                    {"name", str(r.name)}, {"chapters", std::move(chapters)}, {"totals", totalsJson(rc, ri, rh, ra)}});
            }
            gc += sc, gi += si, gh += sh, ga += sa;
            subjects.push_back(json::object{{"kind", str(s.kind)},
                                            {"name", str(s.name)},
                                            {"regulations", std::move(regs)},
                                            {"totals", totalsJson(sc, si, sh, sa)}});
        }
    }
    return {{"year", str(year)},
            {"grade", str(grade)},
            {"subjects", std::move(subjects)},
            {"counts", json::object{{"activities", activities}}},
            {"totals", totalsJson(gc, gi, gh, ga)}};
}

// --- holidays and school days ----------------------------------------------------

bool holidayFor(const Holiday &h, const QString &grade)
{
    return grade.isEmpty() || h.allGrades || h.className == grade;
}

QList<QDate> datesOf(const Holiday &h)
{
    QList<QDate> out;
    const QDate from = dayOf(h.from);
    const QDate to = h.to.isEmpty() ? from : dayOf(h.to);
    for (QDate d = from; d.isValid() && d <= to && out.size() < 400; d = d.addDays(1))
        out.push_back(d);
    return out;
}

json::object holidaysJson(const Year &y, const QString &grade)
{
    json::array list;
    json::object dates;
    for (const Holiday &h : y.holidays) {
        if (!holidayFor(h, grade))
            continue;
        const QList<QDate> days = datesOf(h);
        list.push_back(json::object{{"id", str(h.id)},
                                    {"name", str(h.name)},
                                    {"category", str(h.category)},
                                    {"from", str(h.from)},
                                    {"to", str(h.to)},
                                    {"className", str(h.className)},
                                    {"days", qint64(days.size())},
                                    {"allGrades", h.allGrades}});
        for (const QDate &d : days) {
            const std::string key = dayText(d).toStdString();
            if (!dates.contains(key))
                dates[key] = str(h.id);
        }
    }
    const qint64 total = qint64(dates.size());
    return {{"year", str(y.name)}, {"holidays", std::move(list)}, {"dates", std::move(dates)}, {"totalDays", total}};
}

// Working days of the session that no whole-year holiday closes.
QList<QDate> schoolDays(const Year &y)
{
    QSet<QDate> closed;
    for (const Holiday &h : y.holidays)
        if (h.allGrades || h.className.isEmpty())
            for (const QDate &d : datesOf(h))
                closed.insert(d);
    QList<QDate> out;
    const QDate from = dayOf(y.from), to = dayOf(y.to);
    if (!from.isValid() || !to.isValid())
        return out;
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (kWorkingDays.contains(d.dayOfWeek() % 7) && !closed.contains(d))
            out.push_back(d);
    return out;
}

// --- the generator ---------------------------------------------------------------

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

qint64 includedHours(const Subject &s)
{
    qint64 h = 0;
    for (const Regulation &r : s.regulations)
        for (const Chapter &c : r.chapters)
            if (c.included)
                h += c.hours;
    return h;
}

// A week of subjects in proportion to their hours, well interleaved.
QStringList weekPattern(const QList<Subject> &subjects)
{
    QList<QPair<QString, double>> weights;
    for (const Subject &s : subjects) {
        const double w = s.kind == QLatin1String("extra") ? 4.0 : double(includedHours(s));
        if (w > 0)
            weights.push_back({s.name, w});
    }
    QStringList out;
    if (weights.isEmpty())
        return out;
    const int slotCount = int(kWorkingDays.size()) * kPeriodsPerDay;
    QList<double> credit(weights.size(), 0.0);
    double sum = 0;
    for (const auto &w : weights)
        sum += w.second;
    for (int i = 0; i < slotCount; ++i) {
        int best = 0;
        for (int k = 0; k < weights.size(); ++k) {
            credit[k] += weights[k].second;
            if (credit[k] > credit[best])
                best = k;
        }
        credit[best] -= sum;
        out.push_back(weights[best].first);
    }
    return out;
}

// The slots of the week a teacher teaches in elsewhere, one bit a slot.
using BusyWeek = QHash<QString, quint64>;
using TeacherOf = QHash<QString, const Teacher *>; // subject -> teacher, none for a shortage

// A week of subjects well interleaved: at each slot the subject with the
// most periods left, preferring one whose teacher is free then and that
// does not repeat the period before.
QStringList interleave(const QStringList &pattern, const TeacherOf &teacherOf, const BusyWeek &busy)
{
    QMap<QString, int> left;
    for (const QString &sub : pattern)
        ++left[sub];
    QStringList out;
    for (int i = 0; i < pattern.size(); ++i) {
        QString best;
        int bestScore = -1;
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            if (it.value() == 0)
                continue;
            const Teacher *t = teacherOf.value(it.key());
            const bool free = !t || !(busy.value(t->id) >> i & 1);
            const bool repeat = i % kPeriodsPerDay != 0 && out.last() == it.key();
            const int score = (free ? 1000 : 0) + (repeat ? 0 : 100) + it.value();
            if (score > bestScore) {
                best = it.key();
                bestScore = score;
            }
        }
        --left[best];
        out << best;
    }
    return out;
}

struct Arrangement {
    QStringList subjects; // one a slot, Monday's first period first
    int clashes = 0;      // slots whose teacher teaches elsewhere then
};

// Moves the periods of a week so that as few as possible stand where their
// teacher teaches elsewhere: the periods that fit stay, and a maximum
// matching of periods to the slots where their teacher is free places the
// others. Those it cannot place take the slots left over, each a clash.
Arrangement arrange(const QStringList &start, const TeacherOf &teacherOf, const BusyWeek &busy)
{
    const int n = int(start.size());
    const auto free = [&](int k, int slot) {
        const Teacher *t = teacherOf.value(start[k]);
        return !t || !(busy.value(t->id) >> slot & 1);
    };
    QList<int> slotOf(n, -1), periodAt(n, -1); // period k <-> slot
    for (int k = 0; k < n; ++k)
        if (free(k, k)) {
            slotOf[k] = k;
            periodAt[k] = k;
        }
    QList<bool> seen;
    const std::function<bool(int)> place = [&](int k) {
        for (int s = 0; s < n; ++s) {
            if (seen[s] || !free(k, s))
                continue;
            seen[s] = true;
            if (periodAt[s] < 0 || place(periodAt[s])) {
                slotOf[k] = s;
                periodAt[s] = k;
                return true;
            }
        }
        return false;
    };
    for (int k = 0; k < n; ++k)
        if (slotOf[k] < 0) {
            seen.fill(false, n);
            place(k);
        }
    Arrangement out;
    out.subjects = QStringList(n, QString());
    int spare = 0;
    for (int k = 0; k < n; ++k) {
        if (slotOf[k] < 0) {
            while (periodAt[spare] >= 0)
                ++spare;
            slotOf[k] = spare;
            periodAt[spare] = k;
            ++out.clashes;
        }
        out.subjects[slotOf[k]] = start[k];
    }
    return out;
}

// How many sections each teacher teaches in at each slot of the week.
class Timeslots {
public:
    void add(const QStringList &week, const TeacherOf &teacherOf, int by)
    {
        for (int i = 0; i < week.size(); ++i)
            if (const Teacher *t = teacherOf.value(week[i])) {
                QList<int> &c = count_[t->id];
                if (c.isEmpty())
                    c = QList<int>(64, 0);
                c[i] += by;
            }
    }
    BusyWeek busy() const
    {
        BusyWeek out;
        for (auto it = count_.cbegin(); it != count_.cend(); ++it)
            for (int i = 0; i < it.value().size(); ++i)
                if (it.value()[i] > 0)
                    out[it.key()] |= quint64(1) << i;
        return out;
    }
    // Every section beyond the first that a teacher stands in at one time.
    qint64 clashes() const
    {
        qint64 n = 0;
        for (const QList<int> &c : count_)
            for (int k : c)
                n += std::max(0, k - 1);
        return n;
    }

private:
    QHash<QString, QList<int>> count_;
};

struct SectionWeek {
    int grade;   // in the plan's grades
    int section; // in that grade's sections
    TeacherOf teacherOf;
    QStringList subjects;
};

Plan makePlan(const Year &y, const Teachers &teachers)
{
    Plan plan;
    plan.days = schoolDays(y);
    QHash<QString, int> load; // teacher id -> sections taught
    Timeslots taken;
    QList<SectionWeek> weeks;
    QSet<QString> used;
    for (const Grade &g : y.grades) {
        if (g.sections.isEmpty()) {
            plan.warnings.push_back(json::object{{"grade", str(g.name)},
                                                 {"message", "No sections yet — add a section to plan this grade."}});
            continue;
        }
        PlannedGrade pg;
        pg.grade = g.name;
        const QStringList pattern = weekPattern(g.subjects);
        const int n = gradeNumber(g.name);
        QSet<QString> shortages;
        for (int k = 0; k < g.sections.size(); ++k) {
            PlannedSection ps;
            ps.section = g.sections[k].name;
            // Each subject's teacher: the least loaded candidate.
            TeacherOf teacherOf;
            QHash<QString, QList<const Teacher *>> candidates;
            for (const Subject &sub : g.subjects) {
                const Teacher *pick = nullptr;
                for (const Teacher *t : teachers)
                    if (t->subjects.contains(sub.name) && n >= t->fromGrade && n <= t->toGrade) {
                        candidates[sub.name] << t;
                        if (!pick || load.value(t->id) < load.value(pick->id))
                            pick = t;
                    }
                teacherOf.insert(sub.name, pick);
                if (pick)
                    ++load[pick->id];
                else
                    shortages.insert(sub.name);
            }
            const BusyWeek busy = taken.busy();
            Arrangement week = arrange(interleave(pattern, teacherOf, busy), teacherOf, busy);
            // Clashes left: another qualified teacher takes a subject where
            // that leaves fewer.
            for (bool better = true; better && week.clashes > 0;) {
                better = false;
                for (const Subject &sub : g.subjects)
                    for (const Teacher *t : candidates.value(sub.name)) {
                        const Teacher *was = teacherOf.value(sub.name);
                        if (week.clashes == 0 || t == was)
                            continue;
                        TeacherOf trial = teacherOf;
                        trial.insert(sub.name, t);
                        const Arrangement other = arrange(interleave(pattern, trial, busy), trial, busy);
                        if (other.clashes < week.clashes) {
                            --load[was->id];
                            ++load[t->id];
                            teacherOf = trial;
                            week = other;
                            better = true;
                        }
                    }
            }
            for (const Subject &sub : g.subjects)
                if (const Teacher *t = teacherOf.value(sub.name))
                    used.insert(t->id);
            taken.add(week.subjects, teacherOf, 1);
            weeks.push_back({int(plan.grades.size()), int(pg.sections.size()), teacherOf, week.subjects});
            pg.sections.push_back(ps);
            ++plan.sections;
        }
        // Pace the included chapters of each regulation over the school
        // days, each taking a share of the session in proportion to its hours.
        const int days = int(plan.days.size());
        for (const Subject &s : g.subjects) {
            if (days == 0 || !pattern.contains(s.name))
                continue;
            for (const Regulation &r : s.regulations) {
                qint64 hours = 0;
                for (const Chapter &c : r.chapters)
                    hours += c.included ? c.hours : 0;
                qint64 before = 0;
                for (const Chapter &c : r.chapters) {
                    if (!c.included || hours == 0)
                        continue;
                    const int first = int(before * days / hours);
                    before += c.hours;
                    const int last = std::max(first, int(before * days / hours) - 1);
                    pg.chapterPlan.push_back({s.name, r.name, c.name, plan.days[std::min(first, days - 1)],
                                              plan.days[std::min(last, days - 1)]});
                    ++plan.chapters;
                }
            }
        }
        // An exam falls on the school day after its last tagged chapter ends.
        for (int e = 0; e < g.exams.size() && days > 0; ++e) {
            QDate last;
            for (const ExamTag &t : g.exams[e].tags)
                for (const auto &p : pg.chapterPlan)
                    if (p.subject == t.subject && p.regulation == t.regulation && p.chapter == t.chapter &&
                        (!last.isValid() || p.end > last))
                        last = p.end;
            QDate date = plan.days[std::min(days - 1, (e + 1) * days / (int(g.exams.size()) + 1))];
            if (last.isValid()) {
                const auto after = std::upper_bound(plan.days.cbegin(), plan.days.cend(), last);
                date = after == plan.days.cend() ? plan.days.last() : *after;
            }
            pg.exams.push_back({g.exams[e].id, date});
        }
        plan.grades.push_back(pg);
    }
    // Each week again with all the others in place, for as long as that
    // leaves fewer clashes: a section planned early can make way for a
    // later one.
    for (bool better = taken.clashes() > 0; better;) {
        better = false;
        for (SectionWeek &w : weeks) {
            taken.add(w.subjects, w.teacherOf, -1);
            const BusyWeek busy = taken.busy();
            int before = 0;
            for (int i = 0; i < w.subjects.size(); ++i)
                if (const Teacher *t = w.teacherOf.value(w.subjects[i]))
                    before += busy.value(t->id) >> i & 1;
            const Arrangement now = arrange(w.subjects, w.teacherOf, busy);
            if (now.clashes < before) {
                w.subjects = now.subjects;
                better = true;
            }
            taken.add(w.subjects, w.teacherOf, 1);
        }
    }
    for (const SectionWeek &w : weeks) {
        PlannedSection &ps = plan.grades[w.grade].sections[w.section];
        for (int i = 0; i < w.subjects.size(); ++i) {
            const Teacher *t = w.teacherOf.value(w.subjects[i]);
            ps.week.push_back({i % kPeriodsPerDay + 1, w.subjects[i], t ? t->name : QString(), t ? t->id : QString()});
        }
    }
    plan.clashes = taken.clashes();
    plan.staff = used.size();
    return plan;
}

json::object planJson(const Year &y, const Plan &plan)
{
    json::array grades;
    for (const PlannedGrade &pg : plan.grades) {
        json::array sections;
        for (const PlannedSection &ps : pg.sections) {
            json::object weekly;
            json::object teachersOf;
            for (int d = 0; d < kWorkingDays.size(); ++d) {
                json::array periods;
                for (int p = 0; p < kPeriodsPerDay && d * kPeriodsPerDay + p < ps.week.size(); ++p) {
                    const Slot &s = ps.week[d * kPeriodsPerDay + p];
                    periods.push_back(str(s.subject));
                    if (!s.staff.isEmpty())
                        teachersOf[s.subject.toStdString()] =
                            json::object{{"id", str(s.staff)}, {"name", str(s.teacher)}};
                }
                weekly[std::to_string(kWorkingDays[d])] = std::move(periods);
            }
            sections.push_back(json::object{
                {"section", str(ps.section)}, {"weekly", std::move(weekly)}, {"teachers", std::move(teachersOf)}});
        }
        json::array chapterPlan;
        for (const auto &p : pg.chapterPlan)
            chapterPlan.push_back(json::object{{"subject", str(p.subject)},
                                               {"chapter", str(p.chapter)},
                                               {"startDate", str(dayText(p.start))},
                                               {"endDate", str(dayText(p.end))}});
        json::array exams;
        const Grade *g = y.grade(pg.grade);
        for (const auto &e : pg.exams) {
            QString name;
            for (const Exam &x : g->exams)
                if (x.id == e.first)
                    name = x.name;
            exams.push_back(json::object{{"name", str(name)}, {"date", str(dayText(e.second))}});
        }
        grades.push_back(json::object{{"grade", str(pg.grade)},
                                      {"sections", std::move(sections)},
                                      {"chapterPlan", std::move(chapterPlan)},
                                      {"exams", std::move(exams)}});
    }
    const qint64 days = plan.days.size();
    return {{"session", json::object{{"year", str(y.name)}, {"from", str(y.from)}, {"to", str(y.to)}}},
            {"checks", json::object{{"teacherClashes", plan.clashes}, {"staff", plan.staff}, {"onClosed", 0}}},
            {"totals", json::object{{"grades", qint64(plan.grades.size())},
                                    {"sections", plan.sections},
                                    {"schoolDays", days},
                                    {"periods", days * kPeriodsPerDay * plan.sections},
                                    {"chapters", plan.chapters}}},
            {"grades", std::move(grades)},
            {"warnings", plan.warnings}};
}

// Writes the plan: timetables, exam dates and one seat per teacher placed.
json::object commitPlan(Institute &inst, Year &y, const QString &generatedAt, const Teachers &teachers)
{
    const Plan plan = makePlan(y, teachers);
    qint64 backups = 0, timetables = 0, dated = 0, periods = 0;
    for (const PlannedGrade &pg : plan.grades) {
        Grade *g = y.grade(pg.grade);
        backups += g->timetables.size();
        g->timetables.clear();
        for (const PlannedSection &ps : pg.sections) {
            Timetable t{ps.section, {}, generatedAt};
            for (int d = 0; d < kWorkingDays.size(); ++d)
                t.days[kWorkingDays[d]] = ps.week.mid(d * kPeriodsPerDay, kPeriodsPerDay);
            g->timetables.push_back(t);
            ++timetables;
            periods += qint64(plan.days.size()) * kPeriodsPerDay;
        }
        for (const auto &e : pg.exams)
            for (Exam &x : g->exams)
                if (x.id == e.first) {
                    if (!x.date.isEmpty())
                        ++backups;
                    x.date = dayText(e.second);
                    ++dated;
                }
        g->fromPlan = true;
    }
    // Seats: every teacher placed holds one; a seat already held by them stays.
    QSet<QString> placed;
    for (const PlannedGrade &pg : plan.grades)
        for (const PlannedSection &ps : pg.sections)
            for (const Slot &s : ps.week)
                if (!s.staff.isEmpty())
                    placed.insert(s.staff);
    for (const Teacher *t : teachers) {
        if (!placed.contains(t->id))
            continue;
        bool held = false;
        for (Seat &seat : y.seats)
            if (Holder *h = seat.current(); h && h->staff == t->id)
                held = true;
        if (held)
            continue;
        Seat seat;
        seat.id = inst.newId("seat");
        seat.seatId = QStringLiteral("%1-%2")
                          .arg(t->subjects.first().left(3).toUpper())
                          .arg(y.seats.size() + 1, 2, 10, QLatin1Char('0'));
        seat.holders.push_back({t->id, t->name, y.from, QString(), QString()});
        y.seats.push_back(seat);
    }
    // Each placed period belongs to a seat its teacher holds.
    QHash<QString, QString> seatOf; // staff -> seat id
    for (Seat &seat : y.seats)
        if (Holder *h = seat.current(); h && !seatOf.contains(h->staff))
            seatOf.insert(h->staff, seat.id);
    for (const PlannedGrade &pg : plan.grades)
        for (Timetable &t : y.grade(pg.grade)->timetables)
            for (auto it = t.days.begin(); it != t.days.end(); ++it)
                for (Slot &s : it.value())
                    s.seat = seatOf.value(s.staff);
    return {{"year", str(y.name)},      {"grades", qint64(plan.grades.size())},
            {"timetables", timetables}, {"examsDated", dated},
            {"periodRecords", periods}, {"backup", json::object{{"count", backups}}},
            {"warnings", plan.warnings}};
}

json::object timetablesJson(const Year &y, const QString &grade, const Grade *g)
{
    json::array sections;
    if (g) {
        for (const Timetable &t : g->timetables) {
            json::array days;
            QMap<QString, std::pair<QString, QString>> teachersOf; // subject -> (name, staff)
            for (auto it = t.days.cbegin(); it != t.days.cend(); ++it) {
                json::array slotList;
                for (const Slot &s : it.value()) {
                    slotList.push_back(
                        json::object{{"period", s.period}, {"subject", str(s.subject)}, {"teacher", str(s.teacher)}});
                    if (!teachersOf.contains(s.subject))
                        teachersOf.insert(s.subject, {s.teacher, s.staff});
                }
                days.push_back(json::object{{"weekday", it.key()}, {"slots", std::move(slotList)}});
            }
            json::array list;
            for (auto it = teachersOf.cbegin(); it != teachersOf.cend(); ++it)
                if (!it.value().first.isEmpty())
                    list.push_back(json::object{{"subject", str(it.key())},
                                                {"name", str(it.value().first)},
                                                {"staff", str(it.value().second)}});
            sections.push_back(json::object{{"section", str(t.section)},
                                            {"generatedAt", str(t.generatedAt)},
                                            {"days", std::move(days)},
                                            {"teachers", std::move(list)}});
        }
    }
    return {{"year", str(y.name)},
            {"grade", str(grade)},
            {"session", json::object{{"from", str(y.from)}, {"to", str(y.to)}}},
            {"sections", std::move(sections)}};
}

QString topicKey(const QString &grade, const QString &section, const QString &date, qint64 period)
{
    return QStringList{grade, section, date, QString::number(period)}.join(QLatin1Char('|'));
}

const Timetable *timetableOf(const Grade *g, const QString &section)
{
    if (!g)
        return nullptr;
    for (const Timetable &t : g->timetables)
        if (t.section == section)
            return &t;
    return nullptr;
}

// The scheduled periods of a section on a date; none outside the session,
// on a closed day or before a plan is committed.
QList<Slot> periodsOn(const Year &y, const Grade *g, const QString &section, const QDate &date)
{
    const Timetable *t = timetableOf(g, section);
    if (!t || !date.isValid() || !schoolDays(y).contains(date))
        return {};
    return t->days.value(date.dayOfWeek() % 7);
}

json::object diaryJson(const Year &y, const QString &grade, const QString &section, const QString &date)
{
    const Grade *g = y.grade(grade);
    json::array periods;
    QString exam;
    if (g)
        for (const Exam &e : g->exams)
            if (e.date == date)
                exam = e.name;
    for (const Slot &s : periodsOn(y, g, section, dayOf(date))) {
        json::array chapters;
        for (const Subject &sub : g->subjects)
            if (sub.name == s.subject)
                for (const Regulation &r : sub.regulations)
                    for (const Chapter &c : r.chapters)
                        if (c.included)
                            chapters.push_back(json::object{{"regulation", str(r.name)}, {"name", str(c.name)}});
        periods.push_back(json::object{{"period", s.period},
                                       {"subject", str(s.subject)},
                                       {"teacher", str(s.teacher)},
                                       {"topic", str(y.topics.value(topicKey(grade, section, date, s.period)))},
                                       {"exam", str(s.period <= 2 ? exam : QString())},
                                       {"notes", ""},
                                       {"chapters", std::move(chapters)}});
    }
    return {{"year", str(y.name)},
            {"grade", str(grade)},
            {"section", str(section)},
            {"date", str(date)},
            {"periods", std::move(periods)}};
}

json::object seatsJson(Year &y)
{
    json::array seats;
    for (Seat &s : y.seats) {
        const auto holderJson = [](const Holder &h) {
            return json::object{{"staff", str(h.staff)},
                                {"name", str(h.name)},
                                {"from", str(h.from)},
                                {"to", str(h.to)},
                                {"note", str(h.note)}};
        };
        json::array holders;
        for (const Holder &h : s.holders)
            holders.push_back(holderJson(h));
        const Holder *current = s.current();
        seats.push_back(json::object{{"id", str(s.id)},
                                     {"seatId", str(s.seatId)},
                                     {"current", current ? json::value(holderJson(*current)) : json::value(nullptr)},
                                     {"holders", std::move(holders)}});
    }
    return {{"year", str(y.name)},
            {"seats", std::move(seats)},
            {"session", json::object{{"from", str(y.from)}, {"to", str(y.to)}}}};
}

// Hands a seat to another teacher from a date: the holding ends the day
// before, and the seat's periods from that date move to the new holder. The
// outgoing teacher keeps the periods of any other seat it holds.
json::object handOver(Year &y, Seat &seat, const QString &staff, const QString &name, const QDate &from,
                      const QString &note)
{
    QString oldName, closedTo;
    if (Holder *current = seat.current()) {
        current->to = dayText(from.addDays(-1));
        current->note = note;
        oldName = current->name;
        closedTo = current->to;
    }
    // Appending may move the holders: no pointer into them is kept past here.
    seat.holders.push_back({staff, name, dayText(from), QString(), QString()});

    QHash<int, qint64> perWeekday;
    for (Grade &g : y.grades)
        for (Timetable &t : g.timetables)
            for (auto it = t.days.begin(); it != t.days.end(); ++it)
                for (Slot &s : it.value())
                    if (s.seat == seat.id) {
                        s.staff = staff;
                        s.teacher = name;
                        ++perWeekday[it.key()];
                    }
    qint64 moved = 0;
    for (const QDate &d : schoolDays(y))
        if (d >= from)
            moved += perWeekday.value(d.dayOfWeek() % 7);
    return {{"handedTo", json::object{{"staff", str(staff)}, {"name", str(name)}, {"from", str(dayText(from))}}},
            {"reattributed", json::object{{"periods", moved}}},
            {"closed", json::object{{"name", str(oldName)}, {"to", str(closedTo)}}}};
}

// Ends the holding of a seat without a successor: the holder leaves after
// lastDay and the seat's periods have no teacher until it is handed over.
void vacate(Year &y, Seat &seat, const QDate &lastDay, const QString &note)
{
    Holder *current = seat.current();
    if (!current)
        return;
    current->to = dayText(lastDay);
    current->note = note;
    for (Grade &g : y.grades)
        for (Timetable &t : g.timetables)
            for (auto it = t.days.begin(); it != t.days.end(); ++it)
                for (Slot &s : it.value())
                    if (s.seat == seat.id) {
                        s.staff.clear();
                        s.teacher.clear();
                    }
}

// --- the demo institute ------------------------------------------------------------

// Sections by name, saved; the roll seats their students.
void addSections(Grade &g, int count)
{
    for (int k = 0; k < count; ++k)
        g.sections.push_back({u8(seed::kSections[size_t(k)]), {}});
    g.saved = true;
}

// The demo institute's years. The current and the next year seat the roll's
// students of each; the past year seats the current year's students one
// grade lower, in their sections.
void seedDemo(Institute &inst, const QList<RollStudent> &roll)
{
    Teachers everyone;
    for (const Teacher &t : allTeachers())
        everyone.push_back(&t);

    // The current year: its grades with sections saved, the plan committed.
    Year current = newYear(u8(seed::kCurrentYear));
    current.active = true;
    current.from = u8(seed::kCurrentYearStart);
    current.to = u8(seed::kCurrentYearEnd);
    current.terms.last().to = current.to;
    current.terms.first().from = current.from;
    for (int n = 0; n < seed::kCurrentGrades; ++n) {
        Grade g = newGrade(inst, u8(seed::kGrades[size_t(n)]));
        addSections(g, seed::currentSections(n));
        current.grades.push_back(g);
    }
    current.holidays = {
        {inst.newId("hol"), QStringLiteral("Independence Day"), QStringLiteral("Government holiday"),
         QStringLiteral("2025-08-15"), QStringLiteral("2025-08-15"), QString(), true},
        {inst.newId("hol"), QStringLiteral("Ganesh Chaturthi"), QStringLiteral("Local holiday"),
         QStringLiteral("2025-08-27"), QStringLiteral("2025-08-27"), QString(), true},
        {inst.newId("hol"), QStringLiteral("Diwali break"), QStringLiteral("Vacation"), QStringLiteral("2025-10-20"),
         QStringLiteral("2025-10-24"), QString(), true},
        {inst.newId("hol"), QStringLiteral("Half-yearly preparation"), QStringLiteral("Exam holiday"),
         QStringLiteral("2025-09-29"), QStringLiteral("2025-09-30"), QStringLiteral("Grade 5"), false},
        {inst.newId("hol"), QStringLiteral("Republic Day"), QStringLiteral("Government holiday"),
         QStringLiteral("2026-01-26"), QStringLiteral("2026-01-26"), QString(), true},
    };
    // The portion leaves chapters out: two of Mathematics, one of English grammar.
    current.grades[0].subjects[0].regulations[0].chapters.last().included = false;
    current.grades[0].subjects[0].regulations[0].chapters[3].included = false;
    current.grades[0].subjects[1].regulations[1].chapters.last().included = false;
    commitPlan(inst, current, QStringLiteral("2025-05-20T09:30:00Z"), everyone);
    // One seat has changed hands, and the teacher who left has left hers vacant.
    for (Seat &seat : current.seats)
        if (seat.current() && seat.current()->staff == u8(seed::kTeachers[5].id)) {
            handOver(current, seat, u8(seed::kTeachers[4].id), u8(seed::kTeachers[4].name), QDate(2025, 9, 1),
                     QStringLiteral("Resigned"));
            break;
        }
    for (Seat &seat : current.seats)
        if (seat.current() && seat.current()->staff == u8(seed::kLeaver))
            vacate(current, seat, strictDate(u8(seed::kLeaverExit)), QStringLiteral("Left the school"));
    // Topics already set in the diary of Grade 1 A.
    const QList<QDate> days = schoolDays(current);
    if (!days.isEmpty()) {
        const Grade &g1 = current.grades[0];
        const QString date = dayText(days.first());
        for (const Slot &s : periodsOn(current, &g1, QStringLiteral("A"), days.first()))
            for (const Subject &sub : g1.subjects)
                if (sub.name == s.subject && s.period <= 2)
                    current.topics.insert(topicKey(g1.name, QStringLiteral("A"), date, s.period),
                                          sub.regulations.first().chapters.first().name);
    }

    // The next year: the latest, not yet current, partly set up.
    Year next = newYear(u8(seed::kYears[1]));
    next.from = u8(seed::kNextYearStart);
    next.to = u8(seed::kNextYearEnd);
    next.terms.last().to = next.to;
    next.terms.first().from = next.from;
    Grade first = newGrade(inst, u8(seed::kGrades[0]));
    addSections(first, 1);
    first.saved = false;
    next.grades.push_back(first);
    next.grades.push_back(newGrade(inst, u8(seed::kGrades[1])));
    next.holidays = {{inst.newId("hol"), QStringLiteral("Independence Day"), QStringLiteral("Government holiday"),
                      QStringLiteral("2026-08-15"), QStringLiteral("2026-08-15"), QString(), true}};

    // The past year, seeded last so the ids above stay as they were.
    Year past = newYear(u8(seed::kPastYear));
    past.from = u8(seed::kPastYearStart);
    past.to = u8(seed::kPastYearEnd);
    past.terms.last().to = past.to;
    past.terms.first().from = past.from;
    for (int n = 0; n < seed::kSeatedGrades; ++n) {
        Grade g = newGrade(inst, u8(seed::kGrades[size_t(n)]));
        if (n + 1 < seed::kSeatedGrades) {
            addSections(g, seed::currentSections(n + 1));
            const QString above = u8(seed::kGrades[size_t(n + 1)]);
            for (const RollStudent &r : roll)
                if (r.academicYear == current.name && r.className == above)
                    if (Section *sec = g.section(r.section))
                        sec->placed.push_back(r.id);
        }
        past.grades.push_back(g);
    }
    past.holidays = {
        {inst.newId("hol"), QStringLiteral("Independence Day"), QStringLiteral("Government holiday"),
         QStringLiteral("2024-08-15"), QStringLiteral("2024-08-15"), QString(), true},
        {inst.newId("hol"), QStringLiteral("Diwali break"), QStringLiteral("Vacation"), QStringLiteral("2024-10-30"),
         QStringLiteral("2024-11-03"), QString(), true},
    };
    commitPlan(inst, past, QStringLiteral("2024-05-21T09:30:00Z"), everyone);
    // Its session end was never entered: the schedule asks for it.
    past.to.clear();

    inst.years = {past, current, next};
}

// --- request helpers ---------------------------------------------------------------

Institute &instituteOf(Standin &s, const User &u)
{
    AcademicData &data = s.state().slot<AcademicData>();
    auto it = data.byUser.find(u.id);
    if (it == data.byUser.end()) {
        it = data.byUser.insert(u.id, Institute{});
        if (u.email == QLatin1String(seed::kInstituteEmail))
            seedDemo(*it, rollStudents(s, u));
    }
    return *it;
}

// The request's institute account and its academic records.
struct Here {
    const User &me;
    Institute &inst;
};

Here here(Standin &s, const Request &req)
{
    const User &me = s.requireInstitute(req);
    return {me, instituteOf(s, me)};
}

// A change to the academic records, in the activity log.
void logChange(Standin &s, const User &me, const char *area, const char *action, const QString &summary,
               const char *kind, const QString &label, json::object details = {})
{
    recordChange(s, me, {u8(area), u8(action), summary, u8(kind), label, std::move(details)});
}

json::array textArray(const QStringList &list)
{
    json::array out;
    for (const QString &t : list)
        out.push_back(str(t));
    return out;
}

QString queryText(const Request &req, const char *key) { return req.queryValue(u8(key)).value_or(QString()).trimmed(); }

QString requireQuery(const Request &req, const char *key)
{
    const QString v = queryText(req, key);
    if (v.isEmpty())
        fail(400, QStringLiteral("\"%1\" is required").arg(u8(key)));
    return v;
}

Year &requireYear(Institute &inst, const QString &name)
{
    Year *y = inst.year(name);
    if (!y)
        fail(404, QStringLiteral("No academic year %1.").arg(name));
    return *y;
}

Grade &requireGrade(Year &y, const QString &name)
{
    Grade *g = y.grade(name);
    if (!g)
        fail(404, QStringLiteral("No %1 in %2.").arg(name, y.name));
    return *g;
}

QDate requireDate(const QString &text, const QString &what)
{
    const QDate d = strictDate(text);
    if (!d.isValid())
        fail(400, QStringLiteral("%1 must be a date (YYYY-MM-DD).").arg(what));
    return d;
}

QString textOr(const json::object &o, std::string_view key)
{
    return optionalText(o, key).value_or(QString()).trimmed();
}

void insertYear(Institute &inst, Year y)
{
    auto at = std::find_if(inst.years.begin(), inst.years.end(), [&](const Year &e) { return e.name > y.name; });
    inst.years.insert(at, std::move(y));
}

} // namespace

QList<YearExams> treeExams(Standin &s, const User &institute)
{
    QList<YearExams> out;
    for (Year &y : instituteOf(s, institute).years) {
        YearExams ye{y.name, {}};
        for (Grade &g : y.grades)
            ye.grades.push_back({g.name, &g.exams});
        out.push_back(std::move(ye));
    }
    return out;
}

QString newExamId(Standin &s, const User &institute) { return instituteOf(s, institute).newId("exam"); }

QString currentYear(Standin &s, const User &institute)
{
    for (const Year &y : instituteOf(s, institute).years)
        if (y.active)
            return y.name;
    return {};
}

TreeCounts treeCounts(Standin &s, const User &institute, const QString &year)
{
    Institute &inst = instituteOf(s, institute);
    TreeCounts c;
    c.years = int(inst.years.size());
    if (const Year *y = inst.year(year)) {
        const Seating seating = seatingOf(s, institute);
        c.grades = int(y->grades.size());
        for (const Grade &g : y->grades)
            c.students += totalOf(seating, y->name, g);
        c.seats = int(y->seats.size());
    }
    return c;
}

namespace {

// --- the year tree -------------------------------------------------------------

void treeRoutes(Standin &s)
{
    s.get(QStringLiteral("/batches"), [&s](Request &req) {
        const Here h = here(s, req);
        return ok(treeJson(h.inst, seatingOf(s, h.me)));
    });

    s.post(QStringLiteral("/batches/years"), [&s](Request &req) {
        const Here h = here(s, req);
        const QString name = requireText(bodyObject(req), "name");
        if (h.inst.year(name))
            fail(409, QStringLiteral("The academic year %1 already exists.").arg(name));
        Year y = newYear(name);
        logChange(s, h.me, "batches", "added", QStringLiteral("Added the %1 year").arg(name), "year", name,
                  {{"from", str(y.from)}, {"to", str(y.to)}});
        insertYear(h.inst, std::move(y));
        return ok(treeJson(h.inst, seatingOf(s, h.me)));
    });

    s.post(QStringLiteral("/batches/import"), [&s](Request &req) {
        const Here h = here(s, req);
        Year &y = requireYear(h.inst, requireText(bodyObject(req), "year"));
        QStringList added;
        for (const QString &g : curriculumGrades())
            if (!y.grade(g)) {
                y.grades.push_back(newGrade(h.inst, g));
                added << g;
            }
        logChange(s, h.me, "batches", "added", QStringLiteral("Added the curriculum\u2019s grades to %1").arg(y.name),
                  "year", y.name, {{"grades", textArray(added)}});
        return ok(treeJson(h.inst, seatingOf(s, h.me)));
    });

    s.post(QStringLiteral("/batches/grades"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &y = requireYear(h.inst, requireText(body, "year"));
        const QString grade = requireText(body, "grade");
        if (y.grade(grade))
            fail(409, QStringLiteral("%1 is already in %2.").arg(grade, y.name));
        y.grades.push_back(newGrade(h.inst, grade));
        logChange(s, h.me, "batches", "added", QStringLiteral("Added %1 to %2").arg(grade, y.name), "grade", grade,
                  {{"year", str(y.name)}});
        return ok(treeJson(h.inst, seatingOf(s, h.me)));
    });

    s.del(QStringLiteral("/batches/grades"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &y = requireYear(h.inst, requireText(body, "year"));
        const QString grade = requireText(body, "grade");
        requireGrade(y, grade);
        if (y.active)
            fail(409, QStringLiteral("Grades of the current academic year are locked."));
        if (h.inst.past(y))
            fail(409, QStringLiteral("Grades of a past academic year are locked."));
        y.grades.removeIf([&](const Grade &g) { return g.name == grade; });
        logChange(s, h.me, "batches", "removed", QStringLiteral("Removed %1 from %2").arg(grade, y.name), "grade",
                  grade, {{"year", str(y.name)}});
        return ok(treeJson(h.inst, seatingOf(s, h.me)));
    });

    s.post(QStringLiteral("/batches/active"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &y = requireYear(h.inst, requireText(body, "year"));
        if (!optionalBool(body, "active", true))
            fail(400, QStringLiteral("A year can only be made current."));
        if (y.name != h.inst.latest())
            fail(409, QStringLiteral("Only the latest academic year can be made current."));
        QString was;
        for (Year &e : h.inst.years) {
            if (e.active)
                was = e.name;
            e.active = e.name == y.name;
        }
        logChange(s, h.me, "batches", "updated", QStringLiteral("Made %1 the current year").arg(y.name), "year", y.name,
                  {{"was", str(was)}});
        return ok(treeJson(h.inst, seatingOf(s, h.me)));
    });
}

// --- one grade ---------------------------------------------------------------------

void gradeRoutes(Standin &s)
{
    s.get(QStringLiteral("/batches/grade"), [&s](Request &req) {
        const Here h = here(s, req);
        const QString year = requireQuery(req, "year"), grade = requireQuery(req, "grade");
        Year *y = h.inst.year(year);
        Grade *g = y ? y->grade(grade) : nullptr;
        if (!g)
            return ok(json::object{{"year", str(year)}, {"grade", str(grade)}, {"exists", false}});
        return ok(gradeJson(*y, *g, h.inst.past(*y), seatingOf(s, h.me)));
    });

    s.get(QStringLiteral("/batches/timetable"), [&s](Request &req) {
        const Here h = here(s, req);
        const QString year = requireQuery(req, "year"), grade = requireQuery(req, "grade");
        Year &y = requireYear(h.inst, year);
        return ok(timetablesJson(y, grade, y.grade(grade)));
    });

    s.post(QStringLiteral("/batches/save-sections"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &y = requireYear(h.inst, requireText(body, "year"));
        Grade &g = requireGrade(y, requireText(body, "grade"));
        g.saved = true;
        QStringList names;
        for (const Section &sec : g.sections)
            names << sec.name;
        logChange(s, h.me, "batches", "saved", QStringLiteral("Saved the sections of %1").arg(g.name), "grade", g.name,
                  {{"year", str(y.name)}, {"sections", textArray(names)}});
        return ok(gradeJson(y, g, h.inst.past(y), seatingOf(s, h.me)));
    });

    s.post(QStringLiteral("/batches/sections"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &y = requireYear(h.inst, requireText(body, "year"));
        Grade &g = requireGrade(y, requireText(body, "grade"));
        const QString section = requireText(body, "section");
        if (g.section(section))
            fail(409, QStringLiteral("Section %1 already exists.").arg(section));
        g.sections.push_back({section, {}});
        logChange(s, h.me, "batches", "added", QStringLiteral("Added section %1 to %2").arg(section, g.name), "grade",
                  g.name, {{"year", str(y.name)}, {"section", str(section)}});
        return ok(gradeJson(y, g, h.inst.past(y), seatingOf(s, h.me)));
    });

    s.post(QStringLiteral("/batches/shuffle"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &y = requireYear(h.inst, requireText(body, "year"));
        Grade &g = requireGrade(y, requireText(body, "grade"));
        const QString mode = requireText(body, "mode");
        if (mode != QLatin1String("keep") && mode != QLatin1String("even"))
            fail(400, QStringLiteral("\"mode\" must be \"keep\" or \"even\"."));
        if (g.sections.size() < 2)
            fail(400, QStringLiteral("Add a second section before shuffling."));
        const Seating seating = seatingOf(s, h.me);
        QList<Student> all;
        QList<qsizetype> sizes;
        for (Section &sec : g.sections) {
            const QList<Student> here = studentsIn(seating, y.name, g.name, sec);
            sizes.push_back(here.size());
            all += here;
            sec.placed.clear();
        }
        std::shuffle(all.begin(), all.end(), *QRandomGenerator::global());
        QList<qsizetype> into; // the section of each student, in `all`'s order
        if (mode == QLatin1String("even")) {
            for (qsizetype i = 0; i < all.size(); ++i)
                into.push_back(i % g.sections.size());
        } else {
            for (qsizetype k = 0; k < g.sections.size(); ++k)
                for (qsizetype i = 0; i < sizes[k]; ++i)
                    into.push_back(k);
        }
        // The roll's students of this year move on the roll; the others
        // move between the sections' placements.
        QList<std::pair<QString, QString>> moves;
        for (qsizetype i = 0; i < all.size(); ++i) {
            Section &sec = g.sections[into[i]];
            if (seating.byId.value(all[i].id).academicYear == y.name)
                moves.push_back({all[i].id, sec.name});
            else
                sec.placed.push_back(all[i].id);
        }
        moveRollStudents(s, h.me, y.name, g.name, moves);
        logChange(s, h.me, "batches", "updated", QStringLiteral("Shuffled the sections of %1").arg(g.name), "grade",
                  g.name, {{"year", str(y.name)}, {"mode", str(mode)}, {"students", qint64(all.size())}});
        json::object reply = gradeJson(y, g, h.inst.past(y), seatingOf(s, h.me));
        reply["shuffled"] = true;
        return ok(reply);
    });

    s.post(QStringLiteral("/batches/import-students"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &fromYear = requireYear(h.inst, requireText(body, "fromYear"));
        Grade &from = requireGrade(fromYear, requireText(body, "fromGrade"));
        QStringList picked;
        for (const json::value &v : requireArray(body, "sections")) {
            if (!v.is_string())
                fail(400, QStringLiteral("\"sections\" must be a list of section names"));
            picked << qstr(v.as_string());
        }
        Year &toYear = requireYear(h.inst, requireText(body, "toYear"));
        Grade &to = requireGrade(toYear, requireText(body, "toGrade"));
        const bool shuffle = optionalBool(body, "shuffle", false);

        // A student sits in one place a year: those the receiving year seats
        // already, and the roll's students of that year, are skipped.
        const Seating seating = seatingOf(s, h.me);
        QSet<QString> present;
        for (const Grade &tg : toYear.grades)
            for (const Section &sec : tg.sections)
                for (const Student &st : studentsIn(seating, toYear.name, tg.name, sec))
                    present.insert(st.id);
        QList<QPair<QString, Student>> incoming; // source section, student
        qint64 skipped = 0;
        for (const QString &name : picked)
            if (const Section *sec = from.section(name))
                for (const Student &st : studentsIn(seating, fromYear.name, from.name, *sec)) {
                    if (present.contains(st.id) || seating.byId.value(st.id).academicYear == toYear.name) {
                        ++skipped;
                        continue;
                    }
                    present.insert(st.id);
                    incoming.push_back({name, st});
                }
        if (shuffle) {
            std::shuffle(incoming.begin(), incoming.end(), *QRandomGenerator::global());
            if (to.sections.isEmpty())
                to.sections.push_back({u8(seed::kSections[0]), {}});
            QList<qsizetype> sizes;
            for (const Section &sec : to.sections)
                sizes.push_back(studentsIn(seating, toYear.name, to.name, sec).size());
            for (const auto &in : incoming) {
                const auto smallest = std::min_element(sizes.begin(), sizes.end()) - sizes.begin();
                to.sections[smallest].placed.push_back(in.second.id);
                ++sizes[smallest];
            }
        } else {
            for (const auto &in : incoming) {
                Section *sec = to.section(in.first);
                if (!sec) {
                    to.sections.push_back({in.first, {}});
                    sec = &to.sections.last();
                }
                sec->placed.push_back(in.second.id);
            }
        }
        logChange(s, h.me, "batches", "added",
                  QStringLiteral("Imported %1 student%2 into %3")
                      .arg(incoming.size())
                      .arg(incoming.size() == 1 ? "" : "s")
                      .arg(to.name),
                  "grade", to.name,
                  {{"year", str(toYear.name)},
                   {"fromYear", str(fromYear.name)},
                   {"fromGrade", str(from.name)},
                   {"sections", textArray(picked)},
                   {"skipped", skipped}});
        json::object reply = gradeJson(toYear, to, h.inst.past(toYear), seatingOf(s, h.me));
        reply["shuffled"] = shuffle;
        reply["imported"] = qint64(incoming.size());
        reply["skipped"] = skipped;
        return ok(reply);
    });
}

// --- holidays and grade exams ----------------------------------------------------

void holidayRoutes(Standin &s)
{
    s.get(QStringLiteral("/holidays"), [&s](Request &req) {
        const Here h = here(s, req);
        Year &y = requireYear(h.inst, requireQuery(req, "year"));
        return ok(holidaysJson(y, queryText(req, "grade")));
    });

    s.post(QStringLiteral("/holidays"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &y = requireYear(h.inst, requireText(body, "year"));
        const QString name = requireText(body, "name");
        QString category = textOr(body, "category");
        if (category.isEmpty())
            category = QStringLiteral("Other");
        const QDate from = requireDate(textOr(body, "from"), QStringLiteral("The first day"));
        const QString toText = textOr(body, "to");
        const QDate to = toText.isEmpty() ? from : requireDate(toText, QStringLiteral("The last day"));
        if (to < from)
            fail(400, QStringLiteral("The last day is before the first."));
        if (from.daysTo(to) > 366)
            fail(400, QStringLiteral("A holiday lasts at most a year."));
        const QString grade = textOr(body, "grade");
        if (!grade.isEmpty())
            requireGrade(y, grade);
        (void)optionalBool(body, "allGrades", true);
        // A holiday added for one grade closes that grade only.
        y.holidays.push_back({h.inst.newId("hol"), name, category, dayText(from), dayText(to), grade, grade.isEmpty()});
        logChange(s, h.me, "batches", "added", QStringLiteral("Added the holiday %1").arg(name), "holiday", name,
                  {{"year", str(y.name)},
                   {"category", str(category)},
                   {"from", str(dayText(from))},
                   {"to", str(dayText(to))},
                   {"grade", str(grade)}});
        return ok(holidaysJson(y, grade));
    });

    s.del(QStringLiteral("/holidays"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &y = requireYear(h.inst, requireText(body, "year"));
        const QString id = requireText(body, "id");
        const QString grade = textOr(body, "grade");
        const auto it =
            std::find_if(y.holidays.cbegin(), y.holidays.cend(), [&](const Holiday &x) { return x.id == id; });
        if (it == y.holidays.cend())
            fail(404, QStringLiteral("No such holiday."));
        const Holiday gone = *it;
        y.holidays.erase(it);
        logChange(s, h.me, "batches", "removed", QStringLiteral("Removed the holiday %1").arg(gone.name), "holiday",
                  gone.name, {{"year", str(y.name)}, {"from", str(gone.from)}, {"to", str(gone.to)}});
        return ok(holidaysJson(y, grade));
    });

    s.get(QStringLiteral("/exams/grade"), [&s](Request &req) {
        const Here h = here(s, req);
        const QString year = requireQuery(req, "year"), grade = requireQuery(req, "grade");
        Year *y = h.inst.year(year);
        const Grade *g = y ? y->grade(grade) : nullptr;
        json::array exams;
        if (g)
            for (const Exam &e : g->exams) {
                json::array subjects;
                QStringList order;
                QHash<QString, json::array> chapters;
                for (const ExamTag &t : e.tags) {
                    if (!chapters.contains(t.subject))
                        order << t.subject;
                    chapters[t.subject].push_back(
                        json::object{{"name", str(t.chapter)}, {"regulation", str(t.regulation)}});
                }
                for (const QString &subject : order)
                    subjects.push_back(json::object{{"name", str(subject)}, {"chapters", chapters.value(subject)}});
                exams.push_back(json::object{{"id", str(e.id)},
                                             {"name", str(e.name)},
                                             {"date", str(e.date)},
                                             {"subjects", std::move(subjects)}});
            }
        return ok(json::object{{"year", str(year)}, {"grade", str(grade)}, {"exams", std::move(exams)}});
    });
}

// --- the generated plan and the seats --------------------------------------------

void planRoutes(Standin &s)
{
    const auto plannable = [](const Year &y) {
        if (y.from.isEmpty() || y.to.isEmpty())
            fail(400, QStringLiteral("Set the session dates of %1 first.").arg(y.name));
        if (y.grades.isEmpty())
            fail(400, QStringLiteral("Add grades to %1 before generating.").arg(y.name));
    };

    s.get(QStringLiteral("/batches/generate"), [&s, plannable](Request &req) {
        const Here h = here(s, req);
        Year &y = requireYear(h.inst, requireQuery(req, "year"));
        plannable(y);
        return ok(planJson(y, makePlan(y, teachersOf(s, h.me))));
    });

    s.post(QStringLiteral("/batches/generate/commit"), [&s, plannable](Request &req) {
        const Here h = here(s, req);
        Year &y = requireYear(h.inst, requireText(bodyObject(req), "year"));
        plannable(y);
        json::object result =
            commitPlan(h.inst, y, QDateTime::currentDateTimeUtc().toString(Qt::ISODate), teachersOf(s, h.me));
        logChange(s, h.me, "batches", "generated", QStringLiteral("Generated the %1 timetable").arg(y.name), "year",
                  y.name,
                  {{"grades", result.at("grades")},
                   {"timetables", result.at("timetables")},
                   {"periodRecords", result.at("periodRecords")},
                   {"examsDated", result.at("examsDated")}});
        return ok(result);
    });

    s.get(QStringLiteral("/seats"), [&s](Request &req) {
        const Here h = here(s, req);
        return ok(seatsJson(requireYear(h.inst, requireQuery(req, "year"))));
    });

    s.post(QStringLiteral("/seats/:id/handover"), [&s](Request &req) {
        const Here h = here(s, req);
        const QString id = req.param(QStringLiteral("id"));
        const json::object body = bodyObject(req);
        const QString staff = requireText(body, "staff");
        const QDate from = requireDate(requireText(body, "from"), QStringLiteral("The start day"));
        const QString note = textOr(body, "note");
        for (Year &y : h.inst.years)
            for (Seat &seat : y.seats) {
                if (seat.id != id)
                    continue;
                const Holder *current = seat.current();
                if (current && current->staff == staff)
                    fail(409, QStringLiteral("%1 already holds this seat.").arg(current->name));
                if (current && from <= dayOf(current->from))
                    fail(400, QStringLiteral("The new teacher must start after %1.").arg(current->from));
                // A vacant seat is taken over after its last holder left.
                if (!current && !seat.holders.isEmpty() && from <= dayOf(seat.holders.last().to))
                    fail(400, QStringLiteral("The new teacher must start after %1.").arg(seat.holders.last().to));
                if (from < dayOf(y.from) || from > dayOf(y.to))
                    fail(400, QStringLiteral("The start day must fall within the session."));
                const std::optional<QString> name = rollStaffName(s, h.me, staff);
                if (!name)
                    fail(404, QStringLiteral("Staff member not found."));
                json::object reply = handOver(y, seat, staff, *name, from, note);
                logChange(s, h.me, "batches", "reassigned",
                          QStringLiteral("Reassigned %1 to %2").arg(seat.seatId, *name), "seat", seat.seatId,
                          {{"year", str(y.name)},
                           {"from", str(dayText(from))},
                           {"previous", reply.at("closed").at("name")},
                           {"note", str(note)},
                           {"periods", reply.at("reattributed").at("periods")}});
                return ok(reply);
            }
        fail(404, QStringLiteral("No such seat."));
    });
}

// --- the class diary and the portion -----------------------------------------------------

void diaryRoutes(Standin &s)
{
    s.get(QStringLiteral("/batches/diary"), [&s](Request &req) {
        const Here h = here(s, req);
        Year &y = requireYear(h.inst, requireQuery(req, "year"));
        const QString grade = requireQuery(req, "grade"), section = requireQuery(req, "section");
        const QString date = requireQuery(req, "date");
        requireDate(date, QStringLiteral("The date"));
        return ok(diaryJson(y, grade, section, date));
    });

    s.patch(QStringLiteral("/batches/diary"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &y = requireYear(h.inst, requireText(body, "year"));
        const QString grade = requireText(body, "grade"), section = requireText(body, "section");
        const QString date = requireText(body, "date");
        const qint64 period = requireInt(body, "period");
        const QString topic = textOr(body, "topic");
        const Grade *g = &requireGrade(y, grade);
        const QList<Slot> periods = periodsOn(y, g, section, requireDate(date, QStringLiteral("The date")));
        const auto slot =
            std::find_if(periods.cbegin(), periods.cend(), [&](const Slot &x) { return x.period == period; });
        if (slot == periods.cend())
            fail(400, QStringLiteral("Nothing is scheduled in period %1 on %2.").arg(period).arg(date));
        const QString key = topicKey(grade, section, date, period);
        const QString was = y.topics.value(key);
        if (topic.isEmpty()) {
            y.topics.remove(key);
        } else {
            bool known = false;
            for (const Subject &sub : g->subjects)
                if (sub.name == slot->subject)
                    for (const Regulation &r : sub.regulations)
                        for (const Chapter &c : r.chapters)
                            known = known || (c.included && c.name == topic);
            if (!known)
                fail(400, QStringLiteral("Pick one of the chapters of %1.").arg(slot->subject));
            y.topics.insert(key, topic);
        }
        const QString place = grade + QLatin1Char(' ') + section;
        logChange(s, h.me, "batches", topic.isEmpty() ? "untaught" : "taught",
                  topic.isEmpty() ? QStringLiteral("Cleared period %1 of %2").arg(period).arg(place)
                                  : QStringLiteral("Taught %1 in %2").arg(topic, place),
                  "section", place,
                  {{"date", str(date)},
                   {"period", period},
                   {"subject", str(slot->subject)},
                   {"topic", str(topic.isEmpty() ? was : topic)}});
        return ok(diaryJson(y, grade, section, date));
    });

    s.get(QStringLiteral("/batches/scope"), [&s](Request &req) {
        const Here h = here(s, req);
        const QString year = requireQuery(req, "year"), grade = requireQuery(req, "grade");
        Year &y = requireYear(h.inst, year);
        return ok(scopeJson(year, grade, y.grade(grade)));
    });

    s.patch(QStringLiteral("/batches/scope"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &y = requireYear(h.inst, requireText(body, "year"));
        Grade &g = requireGrade(y, requireText(body, "grade"));
        const QString kind = textOr(body, "kind"), subject = requireText(body, "subject");
        const QString regulation = textOr(body, "regulation"), name = requireText(body, "name");
        for (Subject &sub : g.subjects) {
            if (sub.name != subject || (!kind.isEmpty() && sub.kind != kind))
                continue;
            for (Regulation &r : sub.regulations) {
                if (r.name != regulation)
                    continue;
                for (Chapter &c : r.chapters)
                    if (c.name == name) {
                        c.included = optionalBool(body, "included", !c.included);
                        logChange(s, h.me, "syllabus", c.included ? "included" : "dropped",
                                  QStringLiteral("%1 %2 %3 the %4 %5 portion")
                                      .arg(c.included ? QStringLiteral("Included") : QStringLiteral("Dropped"), name,
                                           c.included ? QStringLiteral("in") : QStringLiteral("from"), g.name, subject),
                                  "chapter", name, {{"year", str(y.name)}, {"regulation", str(regulation)}});
                        return ok(scopeJson(y.name, g.name, &g));
                    }
            }
        }
        fail(404, QStringLiteral("No chapter %1 in %2.").arg(name, subject));
    });
}

} // namespace

void registerAcademicRoutes(Standin &s)
{
    treeRoutes(s);
    gradeRoutes(s);
    holidayRoutes(s);
    planRoutes(s);
    diaryRoutes(s);
}

} // namespace standin
