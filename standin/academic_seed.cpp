// The demo institute's years, grades and sections.

#include "academic.h"

namespace standin::academic {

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

} // namespace standin::academic
