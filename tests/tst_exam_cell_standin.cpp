// The exam plan of the stand-in follows its year tree: a year or grade
// added under Batches shows in the plan, and an exam planned in the exam
// cell is the grade's exam that the grade screen lists.

#include "core/api_client.h"
#include "services/batch_service.h"
#include "services/exam_service.h"
#include "support/fake_service.h"
#include "support/standin_process.h"

#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

const ExamYear *planYear(const QList<ExamYear> &years, const QString &year)
{
    // The result points into the caller's list, so it must be looked up again once that list is
    // replaced. Null means the year is not there.
    for (const ExamYear &y : years)
        if (y.year == year)
            return &y;
    return nullptr;
}

} // namespace

class TstExamCellStandin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(standin_.start(), qPrintable(standin_.error()));
        api_ = standin_.client();
        StandinProcess::signInAsInstitute(*api_);
    }
    void cleanupTestCase()
    {
        // The client goes first; the check after it fails the run if the server died during the
        // tests.
        api_.reset();
        QVERIFY(standin_.running());
    }

    void planFollowsTheYearTree()
    {
        BatchService batches(*api_);
        ExamService exams(*api_);
        const BatchTree tree = await(batches.tree());
        QList<ExamYear> plan = await(exams.load());
        // Equal sizes, with each tree year found below, leave no room for an extra year in the
        // plan.
        QCOMPARE(plan.size(), qsizetype(tree.years.size()));
        for (const auto &y : tree.years) {
            const ExamYear *py = planYear(plan, y.year);
            QVERIFY2(py, qPrintable(y.year));
            QCOMPARE(py->grades.size(), qsizetype(y.grades.size()));
        }

        // The year must be new to the server: the checks below expect it to start without grades
        // and then hold exactly one.
        await(batches.addYear(QStringLiteral("2031-2032")));
        // Changes made through the batch service do not touch this local list, so it is loaded
        // again.
        plan = await(exams.load());
        QVERIFY(planYear(plan, QStringLiteral("2031-2032")));
        QVERIFY(planYear(plan, QStringLiteral("2031-2032"))->grades.isEmpty());
        await(batches.addGrade(QStringLiteral("2031-2032"), QStringLiteral("Grade 4")));
        // The answer to the addition is the whole plan, so no reload is needed here.
        plan = await(
            exams.addExam(QStringLiteral("2031-2032"), QStringLiteral("Grade 4"), QStringLiteral("Spelling Bee")));
        const ExamYear *added = planYear(plan, QStringLiteral("2031-2032"));
        QVERIFY(added);
        QCOMPARE(added->grades.size(), qsizetype(1));
        QCOMPARE(added->grades.first().name, QStringLiteral("Grade 4"));
        QCOMPARE(added->grades.first().exams.last().name, QStringLiteral("Spelling Bee"));

        // The grade screen lists the same exam, with the date set here.
        const QString id = added->grades.first().exams.last().id;
        await(exams.setDate(QStringLiteral("2031-2032"), QStringLiteral("Grade 4"), id, QStringLiteral("2031-11-03")));
        const QList<GradeExam> listed = await(batches.exams(QStringLiteral("2031-2032"), QStringLiteral("Grade 4")));
        // Name and date must match on the same entry.
        QVERIFY(std::any_of(listed.begin(), listed.end(), [&](const GradeExam &e) {
            return e.name == QLatin1String("Spelling Bee") && e.date == QLatin1String("2031-11-03");
        }));
    }

private:
    StandinProcess standin_{QStringLiteral(ILV_BIN_DIR "/ilvaran_standin")};
    std::unique_ptr<ApiClient> api_;
};

QTEST_GUILESS_MAIN(TstExamCellStandin)
#include "tst_exam_cell_standin.moc"
