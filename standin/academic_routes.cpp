// The academic routes: the year tree, one grade, holidays and grade exams,
// the generated plan and the seats, the class diary and the portion; one
// function per route group.

#include "academic.h"
#include "admin.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace standin {

using namespace academic;

namespace {

// --- request helpers ---------------------------------------------------------------

Institute &instituteOf(Standin &s, const User &u)
{
    // Records are created on the first request of an account and reused afterwards, so the seeding
    // below happens once per account and doesn't overwrite later edits.
    AcademicData &data = s.state().slot<AcademicData>();
    auto it = data.byUser.find(u.id);
    if (it == data.byUser.end()) {
        it = data.byUser.insert(u.id, Institute{});
        if (u.email == QLatin1String(seed::kInstituteEmail))
            seedDemo(*it, rollStudents(s, u));
    }
    // A reference into the stored records, not a copy: whatever a handler changes through it is
    // there for the next request.
    return *it;
}

// The request's institute account and its academic records.
struct Here {
    // Both members are references, so a Here is meant to last for one request only and must not be
    // stored.
    const User &me;
    Institute &inst;
};

Here here(Standin &s, const Request &req)
{
    // The account check comes first, so that no records are created for a request it turns away.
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

// A missing parameter and one of blanks only both come out empty, so callers need a single test.
QString queryText(const Request &req, const char *key) { return req.queryValue(u8(key)).value_or(QString()).trimmed(); }

// Blank counts as missing and is answered with 400.
QString requireQuery(const Request &req, const char *key)
{
    const QString v = queryText(req, key);
    if (v.isEmpty())
        fail(400, QStringLiteral("\"%1\" is required").arg(u8(key)));
    return v;
}

Year &requireYear(Institute &inst, const QString &name)
{
    // Relies on fail not returning, as do the other require helpers: the pointer is dereferenced
    // right after the check. The reference points into inst.years and goes stale once a year is
    // inserted.
    Year *y = inst.year(name);
    if (!y)
        fail(404, QStringLiteral("No academic year %1.").arg(name));
    return *y;
}

Grade &requireGrade(Year &y, const QString &name)
{
    // The reference points into y.grades; adding or removing a grade makes it stale, so look it up
    // again after such a change.
    Grade *g = y.grade(name);
    if (!g)
        fail(404, QStringLiteral("No %1 in %2.").arg(name, y.name));
    return *g;
}

QDate requireDate(const QString &text, const QString &what)
{
    // Text that strictDate can't read, including an empty one, ends in 400, so callers always hold
    // a valid date. The second argument opens the message, as in "The last day must be a date".
    const QDate d = strictDate(text);
    if (!d.isValid())
        fail(400, QStringLiteral("%1 must be a date (YYYY-MM-DD).").arg(what));
    return d;
}

QString textOr(const json::object &o, std::string_view key)
{
    // Makes absent and blank the same for optional fields. Use requireText where the request must
    // carry a value.
    return optionalText(o, key).value_or(QString()).trimmed();
}

void insertYear(Institute &inst, Year y)
{
    // Keeps the years in ascending order of their names, compared as text, by inserting before the
    // first greater one. Duplicates aren't looked for here; the caller has to rule them out first.
    auto at = std::find_if(inst.years.begin(), inst.years.end(), [&](const Year &e) { return e.name > y.name; });
    inst.years.insert(at, std::move(y));
}

} // namespace

QList<YearExams> treeExams(Standin &s, const User &institute)
{
    QList<YearExams> out;
    for (Year &y : instituteOf(s, institute).years) {
        YearExams ye{y.name, {}};
        // Hands out pointers to the stored exam lists, so the caller can edit them in place. They
        // hold only until a year or grade is added or removed.
        for (Grade &g : y.grades)
            ye.grades.push_back({g.name, &g.exams});
        out.push_back(std::move(ye));
    }
    return out;
}

QString newExamId(Standin &s, const User &institute) { return instituteOf(s, institute).newId("exam"); }

QString currentYear(Standin &s, const User &institute)
{
    // The route that makes a year current leaves one active year, so the first hit is the answer;
    // the result is empty if none was made current.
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
    // An unknown or empty year name still yields the number of years; the other counts then keep
    // their starting values.
    if (const Year *y = inst.year(year)) {
        const Seating seating = seatingOf(s, institute);
        c.grades = int(y->grades.size());
        for (const Grade &g : y->grades)
            c.students += totalOf(seating, y->name, g);
        c.seats = int(y->seats.size());
    }
    return c;
}

QList<SeatHandover> seatHandovers(Standin &s, const User &institute)
{
    QList<SeatHandover> out;
    for (const Year &y : instituteOf(s, institute).years)
        for (const Seat &seat : y.seats)
            for (qsizetype i = 1; i < seat.holders.size(); ++i) {
                const Holder &before = seat.holders.at(i - 1);
                const Holder &now = seat.holders.at(i);
                // The note comes from the earlier holder, because handOver and vacate write it on
                // the holding that ends.
                out.push_back({y.name, seat.seatId, now.name, now.from, before.name, before.note});
            }
    return out;
}

namespace {

// --- the year tree -------------------------------------------------------------

void treeRoutes(Standin &s)
{
    // The handlers keep a reference to s and run long after this function has returned, so s must
    // outlive its routes. Here and in the routes below, the year tree is sent back whole, so a
    // client never has to merge a change.
    s.get(QStringLiteral("/batches"), [&s](Request &req) {
        const Here h = here(s, req);
        return ok(treeJson(h.inst, seatingOf(s, h.me)));
    });

    s.post(QStringLiteral("/batches/years"), [&s](Request &req) {
        const Here h = here(s, req);
        const QString name = requireText(bodyObject(req), "name");
        // insertYear doesn't check for duplicates, and a second year of the same name could not be
        // told apart by lookups, which go by name.
        if (h.inst.year(name))
            fail(409, QStringLiteral("The academic year %1 already exists.").arg(name));
        Year y = newYear(name);
        // Logged before the insertion because y is moved from there and its dates would no longer
        // be readable.
        logChange(s, h.me, "batches", "added", QStringLiteral("Added the %1 year").arg(name), "year", name,
                  {{"from", str(y.from)}, {"to", str(y.to)}});
        insertYear(h.inst, std::move(y));
        return ok(treeJson(h.inst, seatingOf(s, h.me)));
    });

    s.post(QStringLiteral("/batches/import"), [&s](Request &req) {
        const Here h = here(s, req);
        Year &y = requireYear(h.inst, requireText(bodyObject(req), "year"));
        // Only grades the year lacks are added; existing ones keep their sections and exams. A
        // second import therefore changes nothing, but is still logged, with an empty list.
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
        // Called only for its 404. The reference it returns is dropped on purpose, as removing the
        // grade below would make it stale.
        requireGrade(y, grade);
        // Removing a grade takes its sections, exams and timetables with it, so this is open only
        // for years that are neither current nor past.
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
        // The flag may be left out, but false is refused: the way to leave a year is to make
        // another one current.
        if (!optionalBool(body, "active", true))
            fail(400, QStringLiteral("A year can only be made current."));
        if (y.name != h.inst.latest())
            fail(409, QStringLiteral("Only the latest academic year can be made current."));
        QString was;
        // One pass sets the flag on the chosen year and clears it on all the others, so exactly
        // one year is active afterwards. was stays empty if none was active before.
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
        // An unknown year or grade is an ordinary answer here, with exists set to false, and not a
        // 404.
        if (!g)
            return ok(json::object{{"year", str(year)}, {"grade", str(grade)}, {"exists", false}});
        return ok(gradeJson(*y, *g, h.inst.past(*y), seatingOf(s, h.me)));
    });

    s.get(QStringLiteral("/batches/timetable"), [&s](Request &req) {
        const Here h = here(s, req);
        const QString year = requireQuery(req, "year"), grade = requireQuery(req, "grade");
        Year &y = requireYear(h.inst, year);
        // Only the year must exist. A grade that isn't in it is passed on as null and gives an
        // empty list of sections.
        return ok(timetablesJson(y, grade, y.grade(grade)));
    });

    s.post(QStringLiteral("/batches/save-sections"), [&s](Request &req) {
        const Here h = here(s, req);
        const json::object body = bodyObject(req);
        Year &y = requireYear(h.inst, requireText(body, "year"));
        Grade &g = requireGrade(y, requireText(body, "grade"));
        // Saving only marks the sections as settled; they were stored when they were added.
        // Repeating the call changes nothing but adds another log entry.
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
        // Section names identify a section within its grade: planned timetables, diary keys and
        // student moves all refer to it by name.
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
        // Checked before any placement is cleared, like the section count below, so a refused
        // request leaves everyone where they were.
        if (mode != QLatin1String("keep") && mode != QLatin1String("even"))
            fail(400, QStringLiteral("\"mode\" must be \"keep\" or \"even\"."));
        if (g.sections.size() < 2)
            fail(400, QStringLiteral("Add a second section before shuffling."));
        // The seating as it was before the shuffle. It is used for the whole regrouping; the reply
        // fetches a new one to show the result.
        const Seating seating = seatingOf(s, h.me);
        QList<Student> all;
        QList<qsizetype> sizes;
        for (Section &sec : g.sections) {
            // The students must be read before placed is cleared two lines on, since studentsIn
            // works from the section it is given.
            const QList<Student> here = studentsIn(seating, y.name, g.name, sec);
            sizes.push_back(here.size());
            all += here;
            sec.placed.clear();
        }
        // Shuffling the pooled students once is enough: the sections are then dealt out by
        // position in the list.
        std::shuffle(all.begin(), all.end(), *QRandomGenerator::global());
        QList<qsizetype> into; // the section of each student, in `all`'s order
        // Dealing in turn keeps the sizes within one of each other: 5 students over 2 sections go
        // 0, 1, 0, 1, 0 and make 3 and 2.
        if (mode == QLatin1String("even")) {
            for (qsizetype i = 0; i < all.size(); ++i)
                into.push_back(i % g.sections.size());
        } else {
            // Keeps each section's former size: sizes 3 and 1 give 0, 0, 0, 1. The sizes add up to
            // the number of students, so into has one entry for each.
            for (qsizetype k = 0; k < g.sections.size(); ++k)
                for (qsizetype i = 0; i < sizes[k]; ++i)
                    into.push_back(k);
        }
        // The roll's students of this year move on the roll; the others
        // move between the sections' placements.
        QList<std::pair<QString, QString>> moves;
        for (qsizetype i = 0; i < all.size(); ++i) {
            Section &sec = g.sections[into[i]];
            // The roll's own year decides who owns the student's section. Writing such a student
            // into placed as well would record the section in two places.
            if (seating.byId.value(all[i].id).academicYear == y.name)
                moves.push_back({all[i].id, sec.name});
            else
                sec.placed.push_back(all[i].id);
        }
        // All moves go over in one call, after the loop has sorted every student into one of the
        // two groups.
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
        // Every entry is checked before anything is changed. A name that matches no section of the
        // source grade is passed over further down, without an error.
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
        // Covers all grades of the receiving year, not just the target grade, since a student may
        // already sit in another one.
        QSet<QString> present;
        for (const Grade &tg : toYear.grades)
            for (const Section &sec : tg.sections)
                for (const Student &st : studentsIn(seating, toYear.name, tg.name, sec))
                    present.insert(st.id);
        // Holds copies of the students, so the sections can be changed below even if source and
        // target are the same grade.
        QList<QPair<QString, Student>> incoming; // source section, student
        qint64 skipped = 0;
        for (const QString &name : picked)
            if (const Section *sec = from.section(name))
                for (const Student &st : studentsIn(seating, fromYear.name, from.name, *sec)) {
                    // The second test catches students the roll lists for the receiving year who
                    // sit in none of its sections yet.
                    if (present.contains(st.id) || seating.byId.value(st.id).academicYear == toYear.name) {
                        ++skipped;
                        continue;
                    }
                    // Marked as soon as picked, so a student found again, for instance because a
                    // section was named twice, counts as skipped and isn't seated twice.
                    present.insert(st.id);
                    incoming.push_back({name, st});
                }
        if (shuffle) {
            std::shuffle(incoming.begin(), incoming.end(), *QRandomGenerator::global());
            // The search for the smallest section needs at least one; with none, min_element would
            // return the end and the index would be out of range.
            if (to.sections.isEmpty())
                to.sections.push_back({u8(seed::kSections[0]), {}});
            QList<qsizetype> sizes;
            for (const Section &sec : to.sections)
                sizes.push_back(studentsIn(seating, toYear.name, to.name, sec).size());
            for (const auto &in : incoming) {
                // Each student goes to the smallest section at that moment, the first one on a
                // tie. Sizes 2 and 0 with 4 newcomers grow to 2/1, 2/2, 3/2 and 3/3, so existing
                // students count towards the balance.
                const auto smallest = std::min_element(sizes.begin(), sizes.end()) - sizes.begin();
                to.sections[smallest].placed.push_back(in.second.id);
                ++sizes[smallest];
            }
        } else {
            for (const auto &in : incoming) {
                // Without a shuffle students keep the name of their section: they join the
                // target's section of that name, which is created on first need.
                Section *sec = to.section(in.first);
                if (!sec) {
                    to.sections.push_back({in.first, {}});
                    // Taken after the append, which may have moved the sections in memory.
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
        // Seating is computed again, because the snapshot from above doesn't know the newcomers.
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
        // The grade is optional here and isn't checked against the year; holidaysJson receives it
        // as sent.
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
        // Without a last day the holiday is a single day. Both ends are kept as dates, so one day
        // has from equal to to.
        const QDate to = toText.isEmpty() ? from : requireDate(toText, QStringLiteral("The last day"));
        if (to < from)
            fail(400, QStringLiteral("The last day is before the first."));
        // daysTo counts the difference, not the days closed: a single day gives 0, and differences
        // up to 366 pass.
        if (from.daysTo(to) > 366)
            fail(400, QStringLiteral("A holiday lasts at most a year."));
        // An empty grade means the holiday is for the whole year group; a named one must exist in
        // the year.
        const QString grade = textOr(body, "grade");
        if (!grade.isEmpty())
            requireGrade(y, grade);
        (void)optionalBool(body, "allGrades", true);
        // The same holiday sent again (a retry, a second press) is kept once.
        const bool known = std::any_of(y.holidays.cbegin(), y.holidays.cend(), [&](const Holiday &x) {
            // Dates are compared in the form dayText gives them, the same form they are stored in
            // below. All five fields must agree, so the same dates under another name or for
            // another grade make a new holiday.
            return x.name == name && x.category == category && x.from == dayText(from) && x.to == dayText(to) &&
                   x.className == grade;
        });
        // A repeat is answered like a success, but adds neither a holiday nor a log entry.
        if (known)
            return ok(holidaysJson(y, grade));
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
        // Doesn't narrow what is removed, which goes by id alone; it only chooses what the reply
        // lists.
        const QString grade = textOr(body, "grade");
        const auto it =
            std::find_if(y.holidays.cbegin(), y.holidays.cend(), [&](const Holiday &x) { return x.id == id; });
        if (it == y.holidays.cend())
            fail(404, QStringLiteral("No such holiday."));
        // A copy, because the log entry needs the name and dates after the holiday has been
        // erased.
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
        // An unknown year or grade is answered with an empty list of exams, not with a 404.
        const Grade *g = y ? y->grade(grade) : nullptr;
        json::array exams;
        if (g)
            for (const Exam &e : g->exams) {
                json::array subjects;
                // A QHash keeps no order, so the subjects are remembered here as the tags first
                // mention them. Tags Maths 1, Physics 2, Maths 3 become Maths with 1 and 3, then
                // Physics with 2.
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
    // Preview and commit share these checks, so both refuse the same years. Without session dates
    // there are no days to plan over, and without grades there is nothing to plan.
    const auto plannable = [](const Year &y) {
        if (y.from.isEmpty() || y.to.isEmpty())
            fail(400, QStringLiteral("Set the session dates of %1 first.").arg(y.name));
        if (y.grades.isEmpty())
            fail(400, QStringLiteral("Add grades to %1 before generating.").arg(y.name));
    };

    // plannable is captured by value because it is a local of planRoutes, which has returned by
    // the time a request arrives.
    s.get(QStringLiteral("/batches/generate"), [&s, plannable](Request &req) {
        const Here h = here(s, req);
        Year &y = requireYear(h.inst, requireQuery(req, "year"));
        plannable(y);
        // Changes nothing: makePlan takes the year as const and its plan is only turned into JSON.
        // The plan copies the teachers' names and ids, so the temporary list of teachers may end
        // with this statement.
        return ok(planJson(y, makePlan(y, teachersOf(s, h.me))));
    });

    s.post(QStringLiteral("/batches/generate/commit"), [&s, plannable](Request &req) {
        const Here h = here(s, req);
        Year &y = requireYear(h.inst, requireText(bodyObject(req), "year"));
        plannable(y);
        // Replaces the timetables and exam dates of each planned grade. The timestamp is UTC and
        // the same for all timetables of one commit.
        json::object result =
            commitPlan(h.inst, y, QDateTime::currentDateTimeUtc().toString(Qt::ISODate), teachersOf(s, h.me));
        // The counts are copied out of the result, which is still needed whole for the reply.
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
        // The request names no year, so the seat is looked for in all of them. Every check below
        // comes before handOver, which changes the seat and the timetables without checks of its
        // own.
        for (Year &y : h.inst.years)
            for (Seat &seat : y.seats) {
                if (seat.id != id)
                    continue;
                const Holder *current = seat.current();
                if (current && current->staff == staff)
                    fail(409, QStringLiteral("%1 already holds this seat.").arg(current->name));
                // The present holding is closed on the day before the new start, so a start on its
                // first day would make it end before it began. One day later leaves a holding of a
                // single day.
                if (current && from <= dayOf(current->from))
                    fail(400, QStringLiteral("The new teacher must start after %1.").arg(current->from));
                // A vacant seat is taken over after its last holder left.
                if (!current && !seat.holders.isEmpty() && from <= dayOf(seat.holders.last().to))
                    fail(400, QStringLiteral("The new teacher must start after %1.").arg(seat.holders.last().to));
                // Measured against the session of the year the seat belongs to, with both end days
                // allowed.
                if (from < dayOf(y.from) || from > dayOf(y.to))
                    fail(400, QStringLiteral("The start day must fall within the session."));
                // The name is read from the staff roll and not from the request, and an unknown id
                // stops here, before anything has been changed.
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
        // Called only for its 400 on an unreadable date; diaryJson takes the text itself, which is
        // also part of the topic keys.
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
        // A copy of the day's slots, kept in a local because the iterator found below points into
        // it until the end of the handler.
        const QList<Slot> periods = periodsOn(y, g, section, requireDate(date, QStringLiteral("The date")));
        const auto slot =
            std::find_if(periods.cbegin(), periods.cend(), [&](const Slot &x) { return x.period == period; });
        // Also the answer for a closed day, a date outside the session or a section without a
        // timetable, for which periodsOn returns nothing.
        if (slot == periods.cend())
            fail(400, QStringLiteral("Nothing is scheduled in period %1 on %2.").arg(period).arg(date));
        const QString key = topicKey(grade, section, date, period);
        // Read before the change, so that clearing a topic can still log which one it was.
        const QString was = y.topics.value(key);
        // An empty or missing topic clears the entry. It skips the chapter check, so a topic whose
        // chapter has since been dropped can still be removed.
        if (topic.isEmpty()) {
            y.topics.remove(key);
        } else {
            // The topic must be an included chapter of the subject scheduled in that very period.
            // Any regulation of the subject will do, since the diary stores only the chapter's
            // name.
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
        // The grade may be null here: only an unknown year ends in a 404.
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
            // The kind narrows the search only when it is given; without it the subject's name
            // alone decides.
            if (sub.name != subject || (!kind.isEmpty() && sub.kind != kind))
                continue;
            for (Regulation &r : sub.regulations) {
                if (r.name != regulation)
                    continue;
                for (Chapter &c : r.chapters)
                    if (c.name == name) {
                        // Without the flag in the request the chapter is toggled. The diary offers
                        // the new portion at once, while the weekly timetable follows only when a
                        // plan is committed again.
                        c.included = optionalBool(body, "included", !c.included);
                        logChange(s, h.me, "syllabus", c.included ? "included" : "dropped",
                                  QStringLiteral("%1 %2 %3 the %4 %5 portion")
                                      .arg(c.included ? QStringLiteral("Included") : QStringLiteral("Dropped"), name,
                                           c.included ? QStringLiteral("in") : QStringLiteral("from"), g.name, subject),
                                  "chapter", name, {{"year", str(y.name)}, {"regulation", str(regulation)}});
                        // Returns at the first match, so one request changes one chapter. Falling
                        // out of all the loops means that nothing matched and nothing was changed.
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
    // Every group stores handlers that refer to s, so s has to stay alive and in place for as long
    // as requests are served.
    treeRoutes(s);
    gradeRoutes(s);
    holidayRoutes(s);
    planRoutes(s);
    diaryRoutes(s);
}

} // namespace standin
