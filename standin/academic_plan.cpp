// The generated plan of a year and what its commit writes: timetables,
// exam dates and seats; the class diary and the handover of seats.

#include "academic.h"

#include <functional>

namespace standin::academic {

// --- the generator ---------------------------------------------------------------

qint64 includedHours(const Subject &s)
{
    // Dropped chapters add nothing, so a subject whose chapters are all dropped comes to 0, which
    // weekPattern reads as no place in the week.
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
        // An extra subject weighs a flat 4 whatever its chapters hold; the others weigh their
        // included hours. Subjects that weigh 0 get no period at all.
        const double w = s.kind == QLatin1String("extra") ? 4.0 : double(includedHours(s));
        if (w > 0)
            weights.push_back({s.name, w});
    }
    QStringList out;
    // An empty pattern is a valid answer: the section then gets a week of zero slots and a
    // timetable whose days are empty. Going on would index into an empty weights list.
    if (weights.isEmpty())
        return out;
    // Must not exceed 64: Timeslots keeps 64 counts a teacher and BusyWeek has 64 bits a teacher,
    // both indexed by the slot number counted from here.
    const int slotCount = int(kWorkingDays.size()) * kPeriodsPerDay;
    QList<double> credit(weights.size(), 0.0);
    double sum = 0;
    for (const auto &w : weights)
        sum += w.second;
    // Each slot credits every subject with its weight; the highest credit takes the slot and pays
    // back the sum of all weights. With weights 3 and 1 the credits before payment run 3/1, 2/2,
    // 1/3, 4/0, so the order is A A B A and both credits are back at 0 after four slots.
    for (int i = 0; i < slotCount; ++i) {
        int best = 0;
        for (int k = 0; k < weights.size(); ++k) {
            credit[k] += weights[k].second;
            // Strictly greater, so at equal credit the subject listed first in the grade wins and
            // the same input gives the same pattern.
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
    // Sorted by subject name, which makes the choice between equal scores repeatable: the first
    // name in order wins.
    QMap<QString, int> left;
    for (const QString &sub : pattern)
        ++left[sub];
    QStringList out;
    for (int i = 0; i < pattern.size(); ++i) {
        QString best;
        int bestScore = -1;
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            // The counts left add up to the slots still open, so at least one subject passes this
            // test and best is set whenever it is used below.
            if (it.value() == 0)
                continue;
            // A null teacher marks a shortage; such a subject counts as free everywhere, as there
            // is nobody to clash with.
            const Teacher *t = teacherOf.value(it.key());
            const bool free = !t || !(busy.value(t->id) >> i & 1);
            // The first period of a day repeats nothing, even if the day before ended with the
            // same subject. That test comes first and also keeps last() from being called on an
            // empty list at slot 0.
            const bool repeat = i % kPeriodsPerDay != 0 && out.last() == it.key();
            // The steps of 1000 and 100 rank the three wishes: a free teacher beats avoiding a
            // repeat, which beats the number of periods left. A repeat with a free teacher and 1
            // period left scores 1001, a busy teacher's subject with 9 left and no repeat only
            // 109.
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

// The clashes are counted against the BusyWeek given to arrange, so they say nothing about
// sections added to the plan afterwards.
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
    // Says whether period k of the starting week could stand at the slot; k and slot are both
    // positions in the week, and only the subject of k matters.
    const auto free = [&](int k, int slot) {
        const Teacher *t = teacherOf.value(start[k]);
        return !t || !(busy.value(t->id) >> slot & 1);
    };
    QList<int> slotOf(n, -1), periodAt(n, -1); // period k <-> slot
    // Seeding the matching with the periods that already fit keeps the interleaved order where it
    // can and leaves fewer periods to search for.
    for (int k = 0; k < n; ++k)
        if (free(k, k)) {
            slotOf[k] = k;
            periodAt[k] = k;
        }
    // The slots tried in the current search, shared by all levels of the recursion. Without it two
    // periods could keep pushing each other out of the same slots.
    QList<bool> seen;
    // Finds a slot for period k, if need be by moving the period there to another slot where its
    // teacher is free. Say period 0 fits slots 0 and 1 and sits at 0, and period 1 fits only slot
    // 0: place(1) asks place(0), which moves to slot 1, and both are placed. On failure the
    // matching is left as it was.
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
            // Each search starts with no slot tried; marks left from the period before would hide
            // slots that can be reached now.
            seen.fill(false, n);
            place(k);
        }
    Arrangement out;
    out.subjects = QStringList(n, QString());
    // Moves only forward over the slots. There are as many empty slots as unplaced periods, so the
    // scan below finds one for each and stays within the week.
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
    // Adds the week's slots to its teachers' counts with by = 1 and takes them out with by = -1. A
    // removal must be given the same week and teachers as the earlier addition, or the counts
    // drift.
    void add(const QStringList &week, const TeacherOf &teacherOf, int by)
    {
        for (int i = 0; i < week.size(); ++i)
            if (const Teacher *t = teacherOf.value(week[i])) {
                QList<int> &c = count_[t->id];
                // A teacher met for the first time gets a zero for each bit of a BusyWeek, so
                // later slots can be counted without growing the list.
                if (c.isEmpty())
                    c = QList<int>(64, 0);
                c[i] += by;
            }
    }
    // Takes a snapshot: it doesn't follow later calls of add. A section's own periods must be out
    // of the counts when its week is arranged, otherwise its teachers look busy in their own
    // slots.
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
        // A teacher counted in 3 sections at one slot adds 2; a count of 0 or 1 adds nothing.
        qint64 n = 0;
        for (const QList<int> &c : count_)
            for (int k : c)
                n += std::max(0, k - 1);
        return n;
    }

private:
    QHash<QString, QList<int>> count_;
};

// Positions are kept here instead of pointers, because the lists of planned grades and sections
// are still growing while these are collected.
struct SectionWeek {
    int grade;   // in the plan's grades
    int section; // in that grade's sections
    // Points at the teachers handed to makePlan, so it must not outlive them. The finished plan
    // holds copies of names and ids instead.
    TeacherOf teacherOf;
    QStringList subjects;
};

Plan makePlan(const Year &y, const Teachers &teachers)
{
    Plan plan;
    plan.days = schoolDays(y);
    // Counts over the whole plan, not per grade, so that a teacher who works in several grades is
    // spread fairly between them.
    QHash<QString, int> load; // teacher id -> sections taught
    Timeslots taken;
    QList<SectionWeek> weeks;
    QSet<QString> used;
    for (const Grade &g : y.grades) {
        if (g.sections.isEmpty()) {
            // A grade without sections is left out of plan.grades altogether, so positions there
            // can differ from those in y.grades and commitPlan leaves such a grade untouched.
            plan.warnings.push_back(json::object{{"grade", str(g.name)},
                                                 {"message", "No sections yet — add a section to plan this grade."}});
            continue;
        }
        PlannedGrade pg;
        pg.grade = g.name;
        // One pattern serves all sections of the grade; they differ only in their teachers and in
        // how arrange places the periods.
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
                        // Strictly less, so at equal load the teacher listed first is picked. The
                        // load rises at once below and already counts for the next subject.
                        if (!pick || load.value(t->id) < load.value(pick->id))
                            pick = t;
                    }
                teacherOf.insert(sub.name, pick);
                if (pick)
                    ++load[pick->id];
                else
                    shortages.insert(sub.name);
            }
            // Holds the sections planned so far and not this one, which is added only once its
            // week is settled. The trials below can therefore all be measured against the same
            // snapshot.
            const BusyWeek busy = taken.busy();
            Arrangement week = arrange(interleave(pattern, teacherOf, busy), teacherOf, busy);
            // Clashes left: another qualified teacher takes a subject where
            // that leaves fewer.
            for (bool better = true; better && week.clashes > 0;) {
                better = false;
                for (const Subject &sub : g.subjects)
                    for (const Teacher *t : candidates.value(sub.name)) {
                        // Not null here: a subject with any candidate was given one as its pick,
                        // so the loads of both teachers can be adjusted below.
                        const Teacher *was = teacherOf.value(sub.name);
                        if (week.clashes == 0 || t == was)
                            continue;
                        // Tried on a copy, so a swap that doesn't help leaves the section's
                        // teachers and the loads alone.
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
            // Gathered after the swaps, so a teacher who was swapped out of this section does not
            // count for it.
            for (const Subject &sub : g.subjects)
                if (const Teacher *t = teacherOf.value(sub.name))
                    used.insert(t->id);
            taken.add(week.subjects, teacherOf, 1);
            // The sizes are taken before the section and its grade are appended, which makes them
            // the positions the two are about to get.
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
                // Pacing is worked out per regulation: the chapters of each regulation spread over
                // the whole session alongside those of the others.
                qint64 hours = 0;
                for (const Chapter &c : r.chapters)
                    hours += c.included ? c.hours : 0;
                qint64 before = 0;
                for (const Chapter &c : r.chapters) {
                    // Skips dropped chapters and keeps the divisions below from dividing by zero
                    // when no included chapter has hours.
                    if (!c.included || hours == 0)
                        continue;
                    // Hours taught before the chapter, scaled to school days. With 10 days and
                    // chapters of 2 and 3 hours the first runs over days 0 to 3 (2 * 10 / 5 - 1)
                    // and the second over days 4 to 9, without gap or overlap.
                    const int first = int(before * days / hours);
                    before += c.hours;
                    // A chapter too short for a day of its own still gets one, shared with its
                    // neighbour.
                    const int last = std::max(first, int(before * days / hours) - 1);
                    // The clamp matters for a last chapter of 0 hours: all hours lie before it, so
                    // first equals days, one past the end of the list.
                    pg.chapterPlan.push_back({s.name, r.name, c.name, plan.days[std::min(first, days - 1)],
                                              plan.days[std::min(last, days - 1)]});
                    ++plan.chapters;
                }
            }
        }
        // An exam falls on the school day after its last tagged chapter ends.
        for (int e = 0; e < g.exams.size() && days > 0; ++e) {
            // Stays invalid if no tag matches a paced chapter, as when the exam has no tags or all
            // its tagged chapters were dropped.
            QDate last;
            for (const ExamTag &t : g.exams[e].tags)
                for (const auto &p : pg.chapterPlan)
                    if (p.subject == t.subject && p.regulation == t.regulation && p.chapter == t.chapter &&
                        (!last.isValid() || p.end > last))
                        last = p.end;
            // Without tagged chapters the exams are spread evenly: with 3 exams and 200 school
            // days they fall on days 50, 100 and 150, counted from 0.
            QDate date = plan.days[std::min(days - 1, (e + 1) * days / (int(g.exams.size()) + 1))];
            if (last.isValid()) {
                // Needs plan.days in ascending order. If the last chapter ends on the final school
                // day there is no day after it, and the exam takes that final day.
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
            // Taken out first, so that busy holds the other sections only and both counts below
            // mean clashes with them.
            taken.add(w.subjects, w.teacherOf, -1);
            const BusyWeek busy = taken.busy();
            // Counted the same way as Arrangement::clashes, which makes the comparison below fair.
            int before = 0;
            for (int i = 0; i < w.subjects.size(); ++i)
                if (const Teacher *t = w.teacherOf.value(w.subjects[i]))
                    before += busy.value(t->id) >> i & 1;
            // Starts from the section's present week, so periods without a clash tend to stay. The
            // teachers are fixed by now; only periods move.
            const Arrangement now = arrange(w.subjects, w.teacherOf, busy);
            if (now.clashes < before) {
                w.subjects = now.subjects;
                better = true;
            }
            // Puts back whichever week the section now has. This must run even when nothing
            // changed, or the section would vanish from the counts.
            taken.add(w.subjects, w.teacherOf, 1);
        }
    }
    // The slots are written only now, since the passes above may still move periods.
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
                // The second bound covers a section with an empty week, which yields an empty list
                // for each day.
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
        // Not null as long as the year is the one the plan was made from: the grade names in the
        // plan come from it.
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
    // The plan is worked out again from the year as it stands, not taken from an earlier preview,
    // so changes made in between show up in what is written.
    const Plan plan = makePlan(y, teachers);
    // backups counts what is overwritten, the old timetables plus the exam dates that were already
    // set; no copy of them is made here.
    qint64 backups = 0, timetables = 0, dated = 0, periods = 0;
    for (const PlannedGrade &pg : plan.grades) {
        Grade *g = y.grade(pg.grade);
        backups += g->timetables.size();
        g->timetables.clear();
        for (const PlannedSection &ps : pg.sections) {
            Timetable t{ps.section, {}, generatedAt};
            // Cuts the flat week into days keyed by weekday number. For an empty week mid gives an
            // empty list.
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
    // Read from the planned slots, not from the assignments, so a teacher whose subject got no
    // period receives no seat.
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
        // The label joins the first three letters of the teacher's first subject with a running
        // number: a mathematics teacher given the fifth seat gets MAT-05. A placed teacher teaches
        // at least one subject, so first() has something to return.
        Seat seat;
        seat.id = inst.newId("seat");
        seat.seatId = QStringLiteral("%1-%2")
                          .arg(t->subjects.first().left(3).toUpper())
                          .arg(y.seats.size() + 1, 2, 10, QLatin1Char('0'));
        // An open holding from the start of the session: the empty end marks it as not closed yet.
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
            // The first slot met for a subject supplies its teacher; a subject without one is kept
            // here but left out of the list below.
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
    // The date goes in as text, so reading and writing a topic must spell it the same way to meet
    // at one key.
    return QStringList{grade, section, date, QString::number(period)}.join(QLatin1Char('|'));
}

// Takes a null grade so callers can pass a failed lookup straight on. The result points into the
// grade and goes stale when its timetables are replaced.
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
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the rest, the
    // numbering the timetable days are keyed by.
    return t->days.value(date.dayOfWeek() % 7);
}

json::object diaryJson(const Year &y, const QString &grade, const QString &section, const QString &date)
{
    const Grade *g = y.grade(grade);
    json::array periods;
    // If several exams fall on the date the last one listed is shown, and only in periods 1 and 2.
    QString exam;
    if (g)
        for (const Exam &e : g->exams)
            if (e.date == date)
                exam = e.name;
    // An unknown grade gives no periods, so g can be used without a check inside the loop.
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
        // Null for a vacant seat. Both branches below are wrapped in json::value because an object
        // and a null have no common type to choose between.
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
    // A vacant seat has nothing to close; the reply then carries empty texts for the former
    // holder.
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
    // The timetable repeats weekly, so the periods moved are counted per school day: 3 on Mondays
    // and 2 on Tuesdays, with 10 Mondays and 9 Tuesdays to go, make 30 + 18 = 48.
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
                        // The slot keeps its seat id; handOver needs it to give these periods to
                        // the next holder.
                        s.staff.clear();
                        s.teacher.clear();
                    }
}

} // namespace standin::academic
