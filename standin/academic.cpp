// The academic records of an institute: years, grades, sections and their
// students, the curriculum, holidays and school days, and their JSON.

#include "academic.h"

namespace standin::academic {

// --- the curriculum ------------------------------------------------------------

int gradeNumber(const QString &grade)
{
    // Without a space lastIndexOf gives -1, so mid starts at 0 and the whole text is read: "Grade
    // 5" and "5" both give 5.
    const qsizetype space = grade.lastIndexOf(QLatin1Char(' '));
    // toInt gives 0 when the last word is not a number, so callers must cope with 0; curriculumFor
    // raises it to 1.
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
    // Built once on first use and never changed afterwards. teachersOf hands out pointers to its
    // elements, so they stay valid only as long as this list is neither rebuilt nor resized.
    static const QList<Teacher> t = [] {
        QList<Teacher> out;
        for (const seed::Teacher &s : seed::kTeachers) {
            QStringList subjects;
            // A null entry marks an unused place in the seed's subject array and is skipped.
            for (const char *sub : s.subjects)
                if (sub)
                    subjects << u8(sub);
            out.push_back({u8(s.id), u8(s.name), subjects, s.fromGrade, s.toGrade});
        }
        return out;
    }();
    return t;
}

// The grade changes only the chapter hours and the title of the first Mathematics chapter;
// subjects and the other chapter names are the same for every grade.
QList<Subject> curriculumFor(const QString &grade)
{
    const int n = std::max(1, gradeNumber(grade));
    // Hours vary with the chapter's position and the grade, from baseHours to baseHours + 6. For
    // grade 3 with base 8 the first three chapters get 14, 8 and 10 hours. Topic counts cycle
    // through 3, 4 and 5, and each chapter starts out included.
    const auto chapters = [n](QStringList names, qint64 baseHours) {
        QList<Chapter> out;
        for (int i = 0; i < names.size(); ++i)
            out.push_back({names[i], baseHours + (i + n) % 4 * 2, 3 + i % 3, true});
        return out;
    };
    // The board's regulation has to stay first in each "subject" entry, because examsFor takes
    // chapters from the first regulation alone.
    const QString board = u8(seed::kBoard);
    QList<Subject> s;
    s.push_back({QStringLiteral("subject"),
                 QStringLiteral("Mathematics"),
                 {{board, chapters({QStringLiteral("Numbers up to %1").arg(n * 1000),
                                    QStringLiteral("Addition and Subtraction"), QStringLiteral("Multiplication"),
                                    QStringLiteral("Shapes and Patterns"), QStringLiteral("Measurement"),
                                    QStringLiteral("Data Handling")},
                                   8)}}});
    // Grammar is a second regulation: scopeJson adds its hours to the totals, but examsFor does
    // not tag its chapters.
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
    // The kind "extra" keeps a subject out of the exams and makes scopeJson count it as an
    // activity.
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
        // newId advances the institute's counter, which all prefixes share, so ids do not repeat
        // within an institute but their numbers may have gaps for one prefix.
        Exam e{inst.newId("exam"), u8(p.name), {}, {}};
        for (const Subject &s : subjects) {
            if (s.kind != QLatin1String("subject"))
                continue;
            if (s.regulations.isEmpty())
                continue;
            const Regulation &r = s.regulations.first();
            // Rounds the share up to whole chapters, so even a single chapter is covered by the
            // first exam. Five chapters give 2, 4 and 5 for the three exams; each exam starts
            // again at the first chapter and so includes what the earlier ones covered.
            const int count = (int(r.chapters.size()) * p.share + 2) / 3;
            for (int i = 0; i < count; ++i)
                e.tags.push_back({s.name, r.name, r.chapters[i].name});
        }
        out.push_back(e);
    }
    return out;
}

// Subjects must be filled before examsFor runs, since the exam tags are copied from them by name.
// The grade comes back without sections or timetables and is not yet part of any year; the caller
// has to add it.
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
    // Only the first four characters are read. If they are not a number above 1900, the year keeps
    // its name but has empty dates and no terms, and schoolDays then returns nothing.
    const int first = name.left(4).toInt(&ok);
    if (ok && first > 1900) {
        y.from = dayText(QDate(first, 6, 1));
        y.to = dayText(QDate(first + 1, 4, 30));
    }
    if (!y.from.isEmpty()) {
        const QDate f = dayOf(y.from);
        // The three terms meet without gaps or overlap. For "2027-28" they run from 2027-06-01 to
        // 09-30, from 10-01 to 12-31, and from 2028-01-01 to 04-30. The year name in the id keeps
        // terms of different years apart.
        y.terms = {
            {QStringLiteral("%1-t1").arg(name), QStringLiteral("Term 1"), y.from, dayText(QDate(f.year(), 9, 30))},
            {QStringLiteral("%1-t2").arg(name), QStringLiteral("Term 2"), dayText(QDate(f.year(), 10, 1)),
             dayText(QDate(f.year(), 12, 31))},
            {QStringLiteral("%1-t3").arg(name), QStringLiteral("Term 3"), dayText(QDate(f.year() + 1, 1, 1)), y.to}};
    }
    return y;
}

Teachers teachersOf(Standin &s, const User &u)
{
    Teachers out;
    // The result points into the static list of allTeachers and owns nothing. Being on the staff
    // roll is checked now, so a list kept for later can go stale.
    for (const Teacher &t : allTeachers())
        if (rollStaffActive(s, u, t.id))
            out.push_back(&t);
    return out;
}

// --- who sits where ----------------------------------------------------------------

QString placeKey(const QString &year, const QString &grade, const QString &section)
{
    // seatingOf files students under this key and studentsIn looks them up by it, so both must
    // build it here, from exactly the same spelling of the names.
    return year + QLatin1Char('|') + grade + QLatin1Char('|') + section;
}

Seating seatingOf(Standin &s, const User &u)
{
    Seating out;
    // Takes a snapshot of the roll: after a change to the roll a new Seating is needed. Each id
    // filed in "at" also gets its record in byId, which studentsIn relies on.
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
        // On a const QHash, operator[] returns a copy, which this reference keeps alive; an
        // unknown id would give a blank student. Both loops below pass only ids that byId holds.
        const RollStudent &r = seating.byId[id];
        out.push_back({r.id, r.instituteId, r.fullName, r.rollNo, r.gender, r.status});
    };
    // The roll's own students come first, in roll order, followed by those placed by id.
    for (const QString &id : seating.at.value(placeKey(year, grade, sec.name)))
        add(id);
    // A placed id that the roll no longer knows is dropped. One whose roll year is this year is
    // skipped too, because the roll already seats that student, here or in another section, and
    // adding it again would count it twice.
    for (const QString &id : sec.placed)
        if (const auto it = seating.byId.constFind(id); it != seating.byId.constEnd() && it->academicYear != year)
            add(id);
    return out;
}

qint64 totalOf(const Seating &seating, const QString &year, const Grade &g)
{
    // Counts through studentsIn, so the total agrees with the student lists that sectionsJson
    // writes.
    qint64 n = 0;
    for (const Section &sec : g.sections)
        n += studentsIn(seating, year, g.name, sec).size();
    return n;
}

// --- JSON of the records -------------------------------------------------------

json::object studentJson(const Student &s, const QString &section)
{
    // The section comes from the caller, not from the roll: a student placed by id is shown in the
    // section that seats them, even if the roll names another.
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
        // The count is taken from "here", as the JSON array is moved away in the same expression.
        out.push_back(
            json::object{{"section", str(s.name)}, {"count", qint64(here.size())}, {"students", std::move(students)}});
    }
    return out;
}

json::object treeJson(const Institute &inst, const Seating &seating)
{
    // Latest goes by comparing names as text, and is independent of the active flag: a year
    // prepared ahead can be the latest while the current one is active.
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
        // Weekdays are numbered with Sunday as 0, the same numbering schoolDays tests against.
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
    // Lists the grades the curriculum offers, whether or not any year has them yet.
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
    // Deletable needs both an inactive year and the caller's word that the grade is not locked;
    // this function does not work out the lock itself.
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
    // The first letter is the level (g grade, s subject, r regulation), the second the sum: c
    // chapters, i included chapters, h their hours, a the hours of all chapters. With no grade
    // they stay zero and the subjects array is empty.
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
                    // All hours are added before the included test. An included chapter of 14
                    // hours and an excluded one of 8 give chapters 2, included 1, hours 14 and
                    // allHours 22.
                    ra += c.hours;
                    if (c.included) {
                        ++ri;
                        rh += c.hours;
                    }
                    chapters.push_back(json::object{
                        {"name", str(c.name)}, {"hours", c.hours}, {"included", c.included}, {"topics", c.topics}});
                }
                // Each level is added to the one above once its own loop is done, so the totals
                // always match the entries listed beneath them. Extras count here as well.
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
    // An empty grade asks for the holidays of the whole year, including those of single grades.
    return grade.isEmpty() || h.allGrades || h.className == grade;
}

QList<QDate> datesOf(const Holiday &h)
{
    QList<QDate> out;
    const QDate from = dayOf(h.from);
    // A holiday without an end date lasts one day.
    const QDate to = h.to.isEmpty() ? from : dayOf(h.to);
    // Both ends count, so the 20th to the 22nd gives three dates. An unreadable start or an end
    // before the start gives none, and the cap of 400 stops a mistyped end year from producing a
    // huge list.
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
        // When holidays overlap, the first in the list keeps the date. One from the 20th to the
        // 22nd and another from the 22nd to the 23rd report 3 and 2 days, but totalDays is 4.
        for (const QDate &d : days) {
            const std::string key = dayText(d).toStdString();
            if (!dates.contains(key))
                dates[key] = str(h.id);
        }
    }
    // Must be read before the return below moves dates away.
    const qint64 total = qint64(dates.size());
    return {{"year", str(y.name)}, {"holidays", std::move(list)}, {"dates", std::move(dates)}, {"totalDays", total}};
}

// Working days of the session that no whole-year holiday closes.
QList<QDate> schoolDays(const Year &y)
{
    QSet<QDate> closed;
    // A holiday of a single grade does not close the day, so that date still counts as a school
    // day for the whole year.
    for (const Holiday &h : y.holidays)
        if (h.allGrades || h.className.isEmpty())
            for (const QDate &d : datesOf(h))
                closed.insert(d);
    QList<QDate> out;
    const QDate from = dayOf(y.from), to = dayOf(y.to);
    // Needed for the loop to end: an invalid QDate sorts before every valid one and addDays leaves
    // it invalid, so an invalid start would never pass the end.
    if (!from.isValid() || !to.isValid())
        return out;
    // Qt numbers Monday 1 to Sunday 7; the remainder by 7 turns Sunday into 0, which is not in
    // kWorkingDays, and leaves the other days as they are.
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (kWorkingDays.contains(d.dayOfWeek() % 7) && !closed.contains(d))
            out.push_back(d);
    return out;
}

} // namespace standin::academic
