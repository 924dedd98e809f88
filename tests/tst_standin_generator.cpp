// The stand-in's timetable generator: no teacher stands in two sections at
// one time unless the week cannot hold all of their periods, the clashes it
// reports are the ones left in the plan, the seeded year has none, and the
// same year gives the same plan.

#include "core/api_client.h"
#include "core/json.h"
#include "services/batch_service.h"
#include "support/fake_service.h"
#include "support/standin_process.h"

#include <QHash>
#include <QTest>

#include <memory>

using namespace ilv;
using ilv::test::await;

namespace {

// What a plan's weeks hold: the clashes in them, and the fewest any plan
// could have, each teacher's periods beyond the slots of one week.
struct Count {
    qint64 clashes = 0;
    qint64 unavoidable = 0;
};

Count countPlan(const json::object &plan)
{
    QHash<QString, int> periods;        // teacher -> periods in the plan
    QHash<QString, int> sectionsAtOnce; // "teacher|weekday|period" -> sections
    int slotsPerWeek = 0;
    for (const json::value &g : plan.at("grades").as_array())
        for (const json::value &s : g.at("sections").as_array()) {
            const json::object &teachers = s.at("teachers").as_object();
            int week = 0;
            for (const auto &day : s.at("weekly").as_object()) {
                const json::array &subjects = day.value().as_array();
                for (std::size_t p = 0; p < subjects.size(); ++p) {
                    ++week;
                    const auto t = teachers.find(subjects[p].as_string());
                    if (t == teachers.end())
                        continue;
                    const QString id = QString::fromStdString(std::string(t->value().at("id").as_string()));
                    ++periods[id];
                    ++sectionsAtOnce[id + QLatin1Char('|') + QString::fromStdString(std::string(day.key())) +
                                     QLatin1Char('|') + QString::number(p)];
                }
            }
            slotsPerWeek = std::max(slotsPerWeek, week);
        }
    Count c;
    for (int n : std::as_const(sectionsAtOnce))
        c.clashes += n - 1;
    for (int n : std::as_const(periods))
        c.unavoidable += std::max(0, n - slotsPerWeek);
    return c;
}

} // namespace

class TestStandinGenerator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void clashes_data();
    void clashes();

private:
    ilv::test::StandinProcess standin_{QStringLiteral(ILV_BIN_DIR "/ilvaran_standin")};
    std::unique_ptr<ApiClient> api_;
    std::unique_ptr<BatchService> batches_;
};

void TestStandinGenerator::initTestCase()
{
    QVERIFY2(standin_.start(), qPrintable(standin_.error()));
    api_ = standin_.client();
    ilv::test::StandinProcess::signInAsInstitute(*api_);
    batches_ = std::make_unique<BatchService>(*api_);
}

void TestStandinGenerator::cleanupTestCase()
{
    batches_.reset();
    api_.reset();
    QVERIFY(standin_.running());
}

// clang-format off
void TestStandinGenerator::clashes_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("grade");    // added to a new year; empty: the seed's year
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<bool>("clash");        // whether any clash is left
    // Two teachers for each main subject of Grade 2: room for all.
    QTest::newRow("enough teachers") << "2031-2032" << "Grade 2" << QStringList{"A", "B", "C"} << false;
    // One Mathematics teacher for four sections of Grade 8: more periods
    // than a week has slots.
    QTest::newRow("one teacher, four sections") << "2032-2033" << "Grade 8" << QStringList{"A", "B", "C", "D"} << true;
    // The seed: three teachers for the nine sections' Mathematics and
    // English, and enough for the rest, also without the teacher who left.
    QTest::newRow("seed year") << "2025-2026" << "" << QStringList{} << false;
}
// clang-format on

void TestStandinGenerator::clashes()
{
    QFETCH(QString, year);
    QFETCH(QString, grade);
    QFETCH(QStringList, sections);
    QFETCH(bool, clash);
    if (!grade.isEmpty()) {
        await(batches_->addYear(year));
        await(batches_->addGrade(year, grade));
        for (const QString &s : sections)
            await(batches_->addSection(year, grade, s));
    }
    const json::value plan = await(api_->get(QStringLiteral("/batches/generate"), {{"year", year}}));
    const Count count = countPlan(plan.as_object());
    const GenPlan read = GenPlan::fromJson(plan.as_object());
    QCOMPARE(read.teacherClashes, count.clashes);
    QCOMPARE(count.clashes, count.unavoidable);
    QCOMPARE(count.clashes > 0, clash);
    // The same year gives the same plan.
    QCOMPARE(json::serialize(await(api_->get(QStringLiteral("/batches/generate"), {{"year", year}}))),
             json::serialize(plan));
}

QTEST_MAIN(TestStandinGenerator)
#include "tst_standin_generator.moc"
