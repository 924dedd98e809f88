// The academic calls against the stand-in service, through BatchService.

#include "core/api_client.h"
#include "services/batch_service.h"
#include "support/fake_service.h"
#include "support/standin_process.h"

#include <QTest>

#include <memory>

using namespace ilv;
using ilv::test::await;

namespace {

// Looks for an exact name and gives null when the year has no such grade, which the tests use to
// assert absence. The pointer leads into y.grades, so the year must outlive it.
const BatchGrade *gradeOf(const BatchYear &y, const QString &name)
{
    for (const BatchGrade &g : y.grades)
        if (g.grade == name)
            return &g;
    return nullptr;
}

} // namespace

class TestBatchStandin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void yearGradeSectionRoundTrip();
    void seededYearsDecode();
    void planCommitAndDiary();
    void seatHandover();
    void studentsAndHolidays();

private:
    // ILV_BIN_DIR must be a string literal supplied by the build, since it is joined to the name
    // at compile time. Declared first, the process is destroyed after the client and the service.
    ilv::test::StandinProcess standin_{QStringLiteral(ILV_BIN_DIR "/ilvaran_standin")};
    std::unique_ptr<ApiClient> api_;
    std::unique_ptr<BatchService> batches_;
};

// Runs once, before the other slots. If a check here fails, Qt Test does not run the test
// functions.
void TestBatchStandin::initTestCase()
{
    QVERIFY2(standin_.start(), qPrintable(standin_.error()));
    api_ = standin_.client();
    // Signs in on the very client that the service is then built on.
    const SessionUser me = ilv::test::StandinProcess::signInAsInstitute(*api_);
    QCOMPARE(me.institutionName.value_or(QString()), QStringLiteral("Oakvantry Public School"));
    batches_ = std::make_unique<BatchService>(*api_);
}

void TestBatchStandin::cleanupTestCase()
{
    // The service goes before the client it was built on.
    batches_.reset();
    api_.reset();
    QVERIFY(standin_.running()); // nothing brought it down
}

void TestBatchStandin::yearGradeSectionRoundTrip()
{
    // This year is left in place on purpose: later slots count on it.
    const QString year = QStringLiteral("2027-2028");
    BatchTree tree = await(batches_->addYear(year));
    QVERIFY(tree.year(year));
    QVERIFY(tree.year(year)->isLatest);
    // Latest and active are separate flags: a new year becomes the latest without becoming the
    // current one.
    QVERIFY(!tree.year(year)->active);
    // The call passed only a name, yet the year already has a schedule.
    QVERIFY(tree.year(year)->schedule.isSet());

    tree = await(batches_->addGrade(year, QStringLiteral("Grade 3")));
    QVERIFY(gradeOf(*tree.year(year), QStringLiteral("Grade 3")));

    const GradeDetail detail = await(batches_->addSection(year, QStringLiteral("Grade 3"), QStringLiteral("A")));
    QVERIFY(detail.exists);
    QVERIFY(detail.deletable);
    QCOMPARE(detail.sections.size(), 1);
    QVERIFY(!detail.subjects.isEmpty());

    // Reads the tree with a request of its own, so the checks below rest on what the service kept
    // and not on the reply to a change.
    tree = await(batches_->tree());
    const auto read = tree.year(year);
    QVERIFY(read);
    const BatchGrade *g = gradeOf(*read, QStringLiteral("Grade 3"));
    QVERIFY(g);
    QCOMPARE(g->sections.size(), 1);
    QCOMPARE(g->sections[0].section, QStringLiteral("A"));
    QCOMPARE(g->total, 0);

    // A second year of the same name is refused.
    QVERIFY_THROWS_EXCEPTION(ApiException, await(batches_->addYear(year)));
    // A grade nobody added does not exist.
    QVERIFY(!await(batches_->grade(year, QStringLiteral("Grade 9"))).exists);
}

void TestBatchStandin::seededYearsDecode()
{
    const BatchTree tree = await(batches_->tree());
    // A lower bound, because the slot before this one has added a year.
    QVERIFY(tree.years.size() >= 2);
    QCOMPARE(tree.syllabusGrades.size(), 10);
    const auto current = tree.year(QStringLiteral("2025-2026"));
    QVERIFY(current && current->active && !current->isLatest);
    QVERIFY(current->total > 0);
    QCOMPARE(current->schedule.terms.size(), 3);
    const GradeDetail g1 = await(batches_->grade(QStringLiteral("2025-2026"), QStringLiteral("Grade 1")));
    QVERIFY(!g1.deletable); // the current year is locked
    // The students gathered from the sections must add up to the grade's own total.
    QCOMPARE(g1.allStudents().size(), g1.total);

    const GradeTimetables tt = await(batches_->timetables(QStringLiteral("2025-2026"), QStringLiteral("Grade 1")));
    QVERIFY(tt.generated());
    const auto a = tt.forSection(QStringLiteral("A"));
    QVERIFY(a);
    QVERIFY(!a->subjectAt(1, 1).isEmpty());
    QVERIFY(!a->teachers.isEmpty());

    const GradeScope scope = await(batches_->scope(QStringLiteral("2025-2026"), QStringLiteral("Grade 1")));
    QVERIFY(scope.totals.included < scope.totals.chapters); // the seed drops a chapter
    QCOMPARE(scope.activities, 2);
    const ScopeSubject &maths = scope.subjects.first();
    const ScopeChapter &chapter = maths.regulations.first().chapters.first();
    // A chapter is addressed by kind, subject, regulation and name together.
    const GradeScope toggled =
        await(batches_->setChapterIncluded(QStringLiteral("2025-2026"), QStringLiteral("Grade 1"), maths.kind,
                                           maths.name, maths.regulations.first().name, chapter.name, false));
    // Holds only if the chapter was included before, so the one the seed drops must not be the
    // first chapter of the first subject.
    QCOMPARE(toggled.totals.included, scope.totals.included - 1);
    QVERIFY(!toggled.subjects.first().regulations.first().chapters.first().included);

    const auto exams = await(batches_->exams(QStringLiteral("2025-2026"), QStringLiteral("Grade 1")));
    QCOMPARE(exams.size(), 3);
    QVERIFY(exams[0].chapterCount() > 0);
    QVERIFY(!exams[0].date.isEmpty());
}

// Follows a plan from proposal to stored timetable, then uses the diary that the commit makes
// possible.
void TestBatchStandin::planCommitAndDiary()
{
    const QString year = QStringLiteral("2026-2027");
    const GenPlan plan = await(batches_->generate(year));
    QVERIFY(plan.schoolDays > 0);
    QCOMPARE(plan.grades.size(), 1); // Grade 2 has no sections yet
    QVERIFY(!plan.warnings.isEmpty());
    QCOMPARE(plan.grades[0].sections[0].periodsOn(1).size(), 6);
    QVERIFY(await(batches_->timetables(year, QStringLiteral("Grade 1"))).sections.isEmpty()); // a proposal only

    const CommitResult done = await(batches_->commit(year));
    QCOMPARE(done.timetables, 1);
    QCOMPARE(done.examsDated, 3);
    // One section with six periods on each school day: 200 school days would give 1200 records.
    QCOMPARE(done.periodRecords, plan.schoolDays * 6);
    QCOMPARE(done.backupCount, 0);
    QVERIFY(await(batches_->timetables(year, QStringLiteral("Grade 1"))).generated());
    // The first commit found nothing to back up. The second backs up what the first wrote: 1
    // timetable and 3 dated exams, 4 in all.
    QCOMPARE(await(batches_->commit(year)).backupCount, 1 + 3);

    // The first school day of the session: a Monday.
    const QString day = QStringLiteral("2026-06-01");
    const SectionDay diary = await(batches_->diary(year, QStringLiteral("Grade 1"), QStringLiteral("A"), day));
    QCOMPARE(diary.periods.size(), 6);
    const DiaryPeriod first = diary.periods.first();
    QVERIFY(!first.chapters.isEmpty());
    // The topic is taken from the period's own chapters, so the test does not depend on a chapter
    // name in the seed.
    const SectionDay set = await(batches_->setPeriodTopic(year, QStringLiteral("Grade 1"), QStringLiteral("A"), day,
                                                          first.period, first.chapters.first().name));
    QCOMPARE(set.periodAt(first.period)->topic, first.chapters.first().name);
    // An empty topic clears the entry; the period itself stays in the day.
    const SectionDay cleared =
        await(batches_->setPeriodTopic(year, QStringLiteral("Grade 1"), QStringLiteral("A"), day, first.period, {}));
    QVERIFY(cleared.periodAt(first.period)->topic.isEmpty());
    // A Sunday has no periods.
    QVERIFY(await(batches_->diary(year, QStringLiteral("Grade 1"), QStringLiteral("A"), QStringLiteral("2026-06-07")))
                .periods.isEmpty());
}

void TestBatchStandin::seatHandover()
{
    const QString year = QStringLiteral("2025-2026");
    SeatData seats = await(batches_->seats(year));
    QVERIFY(!seats.seats.isEmpty());
    QCOMPARE(seats.from, QStringLiteral("2025-06-02"));
    // The seed has one seat that changed hands already.
    bool history = false;
    for (const Seat &s : seats.seats)
        history = history || s.holders.size() > 1;
    QVERIFY(history);

    // A copy from before the handover, as seats is overwritten below and the old holders are still
    // needed for comparison.
    const Seat seat = seats.seats.first();
    // Must hold before seat.current is dereferenced further down.
    QVERIFY(seat.current);
    const Handover h = await(batches_->handover(seat.id, QStringLiteral("stf-104"), QStringLiteral("2026-01-05"),
                                                QStringLiteral("Moved to another campus")));
    QCOMPARE(h.name, QStringLiteral("Vikram Desai"));
    QCOMPARE(h.from, QStringLiteral("2026-01-05"));
    QVERIFY(h.periods > 0);

    seats = await(batches_->seats(year));
    const Seat after = seats.seats.first();
    QCOMPARE(after.current->staff, QStringLiteral("stf-104"));
    QCOMPARE(after.holders.size(), seat.holders.size() + 1);
    // The new holder is appended last, so the previous one is second from the end: with one holder
    // before there are two now, and index 0 is the closed entry.
    const SeatHolder closed = after.holders[after.holders.size() - 2];
    QCOMPARE(closed.staff, seat.current->staff);
    // The old holder's time ends the day before the new one starts, 2026-01-04 for a start on
    // 2026-01-05, so the two never overlap. The note is kept on the closed entry.
    QCOMPARE(closed.to, QStringLiteral("2026-01-04"));
    QCOMPARE(closed.note, QStringLiteral("Moved to another campus"));

    // An unknown seat, even one whose id needs encoding, is a refusal.
    try {
        await(batches_->handover(QStringLiteral("no/such seat"), QStringLiteral("stf-104"),
                                 QStringLiteral("2026-01-05"), QString()));
        QFAIL("an unknown seat was handed over");
    } catch (const ApiException &e) {
        QCOMPARE(e.statusCode(), 404);
    }
}

void TestBatchStandin::studentsAndHolidays()
{
    const QString next = QStringLiteral("2026-2027");
    const GradeDetail from = await(batches_->grade(QStringLiteral("2025-2026"), QStringLiteral("Grade 1")));
    QCOMPARE(from.sections.size(), 2);
    QVERIFY(from.total > 1);
    // Promote last year's Grade 1 into Grade 2, then again: all skipped.
    GradeDetail d = await(batches_->importStudents(QStringLiteral("2025-2026"), QStringLiteral("Grade 1"),
                                                   {QStringLiteral("A"), QStringLiteral("B")}, next,
                                                   QStringLiteral("Grade 2"), false));
    // The fallback of -1 makes a missing count fail the comparison; with 0 as fallback, a missing
    // "skipped" would pass for none skipped.
    QCOMPARE(d.imported.value_or(-1), from.total);
    QCOMPARE(d.skipped.value_or(-1), 0);
    QCOMPARE(d.sections.size(), 2);
    // The new sections also seat the roll's students of that year, grade and section.
    const qint64 seated = d.total;
    QVERIFY(seated >= from.total);
    d = await(batches_->importStudents(QStringLiteral("2025-2026"), QStringLiteral("Grade 1"), {QStringLiteral("A")},
                                       next, QStringLiteral("Grade 2"), true));
    QCOMPARE(d.imported.value_or(-1), 0);
    // Only section A is sent this time, so its count alone is expected, and each of its students
    // is already there.
    QCOMPARE(d.skipped.value_or(-1), from.sections[0].count);
    QVERIFY(d.shuffled);

    d = await(batches_->shuffle(next, QStringLiteral("Grade 2"), QStringLiteral("even")));
    QCOMPARE(d.total, seated);
    // An odd total gives the first of the two sections the extra student: 7 are split as 4 and 3,
    // 8 as 4 and 4.
    QCOMPARE(d.sections[0].count, (seated + 1) / 2);
    d = await(batches_->saveSections(next, QStringLiteral("Grade 2")));
    BatchTree tree = await(batches_->tree());
    QVERIFY(gradeOf(*tree.year(next), QStringLiteral("Grade 2"))->saved);

    // Holidays of the year and of one grade.
    HolidayData h = await(batches_->addHoliday(next, QStringLiteral("Diwali"), QStringLiteral("Vacation"),
                                               QStringLiteral("2026-11-09"), QStringLiteral("2026-11-11"), QString()));
    // Copied because h is replaced below, while the id is needed again for the removal.
    const Holiday diwali = h.holidays.last();
    // Both end dates count: the 9th, 10th and 11th make 3 days.
    QCOMPARE(diwali.days, 3);
    QVERIFY(diwali.allGrades);
    QCOMPARE(h.dates.value(QStringLiteral("2026-11-10")).name, QStringLiteral("Diwali"));
    h = await(batches_->addHoliday(next, QStringLiteral("Trip"), QStringLiteral("Other"), QStringLiteral("2026-12-02"),
                                   QStringLiteral("2026-12-02"), QStringLiteral("Grade 2")));
    QCOMPARE(h.holidays.last().className, QStringLiteral("Grade 2"));
    QVERIFY(!h.holidays.last().allGrades);
    // A holiday of Grade 2 must not show up in the dates of Grade 1.
    QVERIFY(!await(batches_->holidays(next, QStringLiteral("Grade 1"))).dates.contains(QStringLiteral("2026-12-02")));
    h = await(batches_->removeHoliday(next, diwali.id, QString()));
    QVERIFY(!h.dates.contains(QStringLiteral("2026-11-10")));

    // Removing a grade; then making the latest year current locks its grades.
    tree = await(batches_->removeGrade(next, QStringLiteral("Grade 2")));
    QVERIFY(!gradeOf(*tree.year(next), QStringLiteral("Grade 2")));
    tree = await(batches_->importGrades(next));
    // The import fills the year up to 10 grades, the number of syllabus grades seen in
    // seededYearsDecode(), with Grade 2 among those to restore.
    QCOMPARE(tree.year(next)->grades.size(), 10);
    QVERIFY_THROWS_EXCEPTION(ApiException, await(batches_->activateYear(next))); // 2027-2028 is the latest
    // Comes last because it moves the active flag: seededYearsDecode() expects 2025-2026 to be
    // current, and activating one year deactivates the other.
    tree = await(batches_->activateYear(QStringLiteral("2027-2028")));
    QVERIFY(tree.year(QStringLiteral("2027-2028"))->active);
    QVERIFY(!tree.year(QStringLiteral("2025-2026"))->active);
}

// The process and the sign-in are set up in initTestCase(), so nothing has to be started by hand
// before this runs.
QTEST_GUILESS_MAIN(TestBatchStandin)
#include "tst_batch_standin.moc"
