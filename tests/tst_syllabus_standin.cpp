// The syllabus, exam-plan and library calls against the stand-in service.

#include "core/api_client.h"
#include "core/json.h"
#include "services/exam_service.h"
#include "services/library_service.h"
#include "services/syllabus_service.h"
#include "state/syllabus_controller.h"
#include "support/fake_service.h"
#include "support/standin_process.h"

#include <QTest>

#include <algorithm>

#include <memory>

using namespace ilv;
using ilv::test::await;
using ilv::test::StandinProcess;

namespace {

const Grade *gradeNamed(const SyllabusTree &t, const QString &name)
{
    for (const Grade &g : t)
        if (g.name == name)
            return &g;
    return nullptr;
}

// The result points into `years`, so it must not be used after that list is assigned anew or
// destroyed. A missing year and a missing grade both give null.
const ExamGrade *planGrade(const QList<ExamYear> &years, const QString &year, const QString &grade)
{
    for (const ExamYear &y : years)
        if (y.year == year)
            for (const ExamGrade &g : y.grades)
                if (g.name == grade)
                    return &g;
    return nullptr;
}

} // namespace

class TestSyllabusStandin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void seededTreesOfBothScopes();
    void savedTreeIsLoadedBack();
    void editorSavesThroughTheHolder();
    void examPlanChanges();
    void libraryPagesSearchAndFilter();

private:
    // Declared before the client, so it is destroyed after it: members go in reverse order, and
    // the client never outlives its server.
    StandinProcess standin_{QStringLiteral(ILV_BIN_DIR "/ilvaran_standin")};
    std::unique_ptr<ApiClient> api_;
};

void TestSyllabusStandin::initTestCase()
{
    // When this fails, Qt Test runs none of the test slots, so they may take a signed-in client
    // for granted.
    QVERIFY2(standin_.start(), qPrintable(standin_.error()));
    api_ = standin_.client();
    StandinProcess::signInAsInstitute(*api_);
}

void TestSyllabusStandin::cleanupTestCase()
{
    api_.reset();
    // Asked at the very end, so a server that died during one of the slots is noticed even if no
    // later call met it.
    QVERIFY(standin_.running());
}

void TestSyllabusStandin::seededTreesOfBothScopes()
{
    SyllabusService service(*api_);
    const SyllabusTree curriculum = await(service.load(SyllabusScope::curriculum));
    // The seeded number, which holds only while no earlier slot adds a grade to the curriculum.
    // The slots that save come later.
    QCOMPARE(curriculum.size(), std::size_t(10));
    const Grade *g1 = gradeNamed(curriculum, "Grade 1");
    QVERIFY(g1);
    QCOMPARE(g1->subjects.front().name, QStringLiteral("Mathematics"));
    const Regulation &paper = g1->subjects.front().regulations.front();
    QVERIFY(paper.topicCount() > 0);
    QVERIFY(paper.totalHours() > 0);

    const SyllabusTree extra = await(service.load(SyllabusScope::extra));
    QCOMPARE(extra.front().subjects.front().name, QStringLiteral("Karate"));
}

void TestSyllabusStandin::savedTreeIsLoadedBack()
{
    SyllabusService service(*api_);
    SyllabusTree extra = await(service.load(SyllabusScope::extra));
    Grade g;
    g.id = newId();
    g.name = "Grade 11";
    Subject s;
    s.id = newId();
    s.name = "Chess";
    Regulation r;
    r.id = newId();
    r.name = "Openings";
    Chapter c;
    c.id = newId();
    c.name = "Italian game";
    // push_back stores a copy, so the records are filled from the inside out. A topic added to `c`
    // after the next line would not reach the regulation.
    c.topics.push_back({newId(), "Ideas", 3});
    r.chapters.push_back(c);
    s.regulations.push_back(r);
    g.subjects.push_back(s);
    extra.push_back(g);
    // A save sends the whole tree, so the new grade is added to the loaded ones and not sent
    // alone.
    await(service.save(SyllabusScope::extra, extra));

    const SyllabusTree back = await(service.load(SyllabusScope::extra));
    QCOMPARE(back.size(), extra.size());
    const Grade *saved = gradeNamed(back, "Grade 11");
    QVERIFY(saved);
    // The identifier made here must survive the trip, with neither the server nor the decoding
    // giving a new one.
    QCOMPARE(saved->id, g.id);
    QCOMPARE(saved->subjects.front().regulations.front().totalHours(), qint64(3));
    // The other scope is untouched.
    QVERIFY(!gradeNamed(await(service.load(SyllabusScope::curriculum)), "Grade 11"));

    // A malformed tree is refused and the stored one stays.
    json::object bad{{"grades", json::array{json::object{{"name", "X"}, {"subjects", "none"}}}}};
    // Sent through the bare client, because a SyllabusTree cannot hold a text where its subjects
    // belong. The unknown scope below needs the same way round, as the service takes only a
    // SyllabusScope.
    QVERIFY_THROWS_EXCEPTION(ApiException, await(api_->put("/syllabus", bad, {{"scope", "extra"}})));
    QVERIFY_THROWS_EXCEPTION(ApiException, await(api_->get("/syllabus", {{"scope", "other"}})));
    QCOMPARE(await(service.load(SyllabusScope::extra)).size(), extra.size());
}

void TestSyllabusStandin::editorSavesThroughTheHolder()
{
    SyllabusService service(*api_);
    {
        SyllabusController c(service, 50);
        await(c.load());
        QVERIFY(!c.error());
        // A reference into the controller's own tree, so addChapter changes the record that the
        // controller then saves.
        Regulation &paper = c.grades().front().subjects.front().regulations.front();
        c.addChapter(paper, "Fractions");
        // Keeps the event loop running until the save is answered. This relies on saving() being
        // true as soon as addChapter returns; otherwise the check would pass at once.
        QTRY_VERIFY(!c.saving());
        QVERIFY(!c.error());
    }
    const SyllabusTree back = await(service.load(SyllabusScope::curriculum));
    QCOMPARE(back.front().subjects.front().regulations.front().chapters.back().name, QStringLiteral("Fractions"));
}

void TestSyllabusStandin::examPlanChanges()
{
    ExamService exams(*api_);
    QList<ExamYear> plan = await(exams.load());
    QCOMPARE(plan.size(), 3); // the past year, the current one and the next
    QVERIFY(std::any_of(plan.cbegin(), plan.cend(),
                        [](const ExamYear &y) { return y.year == QStringLiteral("2025-2026"); }));
    // The plan holds the year tree's grades only, with their exams.
    QVERIFY(!planGrade(plan, "2025-2026", "Grade 7"));
    const ExamGrade *g3 = planGrade(plan, "2025-2026", "Grade 3");
    QVERIFY(g3);
    QCOMPARE(g3->exams.size(), 3);
    QVERIFY(g3->exams.first().scheduled()); // by the committed schedule
    QVERIFY(g3->exams.first().chapterCount() > 0);
    QCOMPARE(planGrade(plan, "2026-2027", "Grade 2")->exams.size(), 3);
    QVERIFY(!planGrade(plan, "2026-2027", "Grade 2")->exams.last().scheduled());
    const QString datedId = g3->exams.first().id; // g3 points into this plan only

    // Holds `plan` by reference, so each call reads the plan as last assigned, and returns a copy
    // of the last exam. It finds the new exam because addExam puts it at the end of the grade's
    // list.
    const auto added = [&] { return planGrade(plan, "2026-2027", "Grade 2")->exams.last(); };
    plan = await(exams.addExam("2026-2027", "Grade 2", "Quiz 1"));
    const QString id = added().id;
    QCOMPARE(added().name, QStringLiteral("Quiz 1"));
    QVERIFY(!added().scheduled());
    plan = await(exams.setDate("2026-2027", "Grade 2", id, "2026-09-07"));
    QCOMPARE(added().date, QStringLiteral("2026-09-07"));
    plan = await(exams.addChapter("2026-2027", "Grade 2", id, "Science", "CBSE", "Water"));
    plan = await(exams.addChapter("2026-2027", "Grade 2", id, "Science", "CBSE", "Our Body"));
    // Both chapters name the same subject and paper, so they gather under one entry: one subject,
    // two chapters.
    QCOMPARE(added().subjects.size(), 1);
    QCOMPARE(added().chapterCount(), qint64(2));
    QCOMPARE(added().subjects.first().chapters.first().name, QStringLiteral("Water"));
    plan = await(exams.removeChapter("2026-2027", "Grade 2", id, "Science", "CBSE", "Water"));
    QCOMPARE(added().chapterCount(), qint64(1));
    plan = await(exams.removeExam("2026-2027", "Grade 2", id));
    // Back to the three exams found at the start, so the slot leaves this grade with as many as it
    // had.
    QCOMPARE(planGrade(plan, "2026-2027", "Grade 2")->exams.size(), 3);

    // The exam was removed just above, so a second removal has nothing to find and must be
    // refused.
    QVERIFY_THROWS_EXCEPTION(ApiException, await(exams.removeExam("2026-2027", "Grade 2", id)));
    // datedId was copied from the first plan and names a stored exam, so the refusal is not for
    // want of one: 30 February does not exist.
    QVERIFY_THROWS_EXCEPTION(ApiException, await(exams.setDate("2025-2026", "Grade 3", datedId, "2025-02-30")));
    QVERIFY_THROWS_EXCEPTION(ApiException, await(exams.addExam("1999-00", "Grade 3", "Quiz")));
    QVERIFY_THROWS_EXCEPTION(ApiException, await(exams.addExam("2026-2027", "Grade 2", "unit test 1")));
}

void TestSyllabusStandin::libraryPagesSearchAndFilter()
{
    LibraryService library(*api_);
    const QStringList examNames = await(library.exams());
    QVERIFY(examNames.size() >= 5);

    const TemplatePage first = await(library.templates({}, 1, {}, "popular"));
    QCOMPARE(first.templates.size(), 12);
    QCOMPARE(first.page, qint64(1));
    QVERIFY(first.total >= 200);
    // Rounds up to whole pages of 12: a total of 204 gives 215 / 12 = 17 pages, and 205 gives 216
    // / 12 = 18.
    QCOMPARE(first.pages, (first.total + 11) / 12);
    for (int i = 1; i < first.templates.size(); ++i)
        QVERIFY(first.templates[i - 1].salesCount >= first.templates[i].salesCount);

    // The last page holds what the full ones leave over. With 205 templates and 18 pages that is
    // 205 - 17 * 12 = 1.
    const TemplatePage last = await(library.templates({}, first.pages, {}, "popular"));
    QCOMPARE(qint64(last.templates.size()), first.total - (first.pages - 1) * 12);

    const TemplatePage cheap = await(library.templates(examNames.first(), 1, {}, "priceLow"));
    // Strictly fewer than the unfiltered total, which shows that the exam name really narrows the
    // result.
    QVERIFY(cheap.total > 0 && cheap.total < first.total);
    for (int i = 0; i < cheap.templates.size(); ++i) {
        QCOMPARE(cheap.templates[i].exam, examNames.first());
        // The first template has none before it to compare with. Equal prices may stand side by
        // side.
        if (i)
            QVERIFY(cheap.templates[i - 1].price <= cheap.templates[i].price);
    }

    // The spaces around the words and the small letters are deliberate: the search must still find
    // titles with "Mock Test".
    const TemplatePage found = await(library.templates({}, 1, "  mock test ", "rating"));
    QVERIFY(found.total > 0);
    for (const Template &t : found.templates)
        QVERIFY(t.title.contains("Mock Test", Qt::CaseInsensitive));
    // A search without a match is an ordinary empty result, while the unknown sort order below is
    // an error.
    QCOMPARE(await(library.templates({}, 1, "no such bank", "popular")).total, qint64(0));
    QVERIFY_THROWS_EXCEPTION(ApiException, await(library.templates({}, 1, {}, "cheapest")));
}

QTEST_GUILESS_MAIN(TestSyllabusStandin)
#include "tst_syllabus_standin.moc"
