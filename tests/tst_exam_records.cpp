// Exam-plan records, parseExamPlan and prettyDate.

#include "core/json.h"
#include "models/exam_plan.h"

#include <QTest>

using namespace ilv;

namespace {
// Decodes small JSON texts into exam-plan records and checks the fields, counts and failures that
// come out, then checks how prettyDate shows a date text. Each slot ending in _data fills a table,
// and Qt Test runs the slot of the same name once for each row. plan() accepts any JSON value,
// because a body may be a list or a text, while exam() expects an object. The rows share no state,
// so they can be added or reordered freely.
QList<ExamYear> plan(const QByteArray &text) { return parseExamPlan(dec::parse(text)); }
Exam exam(const QByteArray &text) { return Exam::fromJson(dec::parse(text).as_object()); }
} // namespace

class TestExamRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void bodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("years");
        // A body that is no object, or one whose "years" is missing or null, decodes to an empty
        // plan instead of failing.
        QTest::newRow("list body") << QByteArray(R"([{"year":"2024-25"}])") << false << 0;
        QTest::newRow("text body") << QByteArray(R"("plan")") << false << 0;
        QTest::newRow("null body") << QByteArray("null") << false << 0;
        QTest::newRow("no years") << QByteArray("{}") << false << 0;
        QTest::newRow("years null") << QByteArray(R"({"years":null})") << false << 0;
        // The second year has null grades, which reads as an empty list, so both years still
        // count.
        QTest::newRow("two years") << QByteArray(R"({"years":[{"year":"a"},{"year":"b","grades":null}]})")
                                   << false << 2;
        // From here on a value is present but has the wrong shape, and that must throw. The 0
        // under years is not reached when it does, since plan() throws before the sizes are
        // compared.
        QTest::newRow("years a text") << QByteArray(R"({"years":"2024"})") << true << 0;
        QTest::newRow("year not object") << QByteArray(R"({"years":["2024"]})") << true << 0;
        QTest::newRow("grades object") << QByteArray(R"({"years":[{"grades":{}}]})") << true << 0;
        QTest::newRow("exam not object")
            << QByteArray(R"({"years":[{"grades":[{"exams":[1]}]}]})") << true << 0;
        QTest::newRow("subjects text")
            << QByteArray(R"({"years":[{"grades":[{"exams":[{"subjects":"x"}]}]}]})") << true << 0;
        // The fault sits at the deepest level, below years, grades, exams, subjects and chapters,
        // so the error has to come up through all five. Null may stand in for a list, as in "years
        // null", but not for an element of one.
        QTest::newRow("chapter not object")
            << QByteArray(R"({"years":[{"grades":[{"exams":[{"subjects":[{"chapters":[null]}]}]}]}]})")
            << true << 0;
    }
    // clang-format on
    void bodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, fails);
        QFETCH(int, years);
        try {
            // A throw in plan() jumps straight to the catch, where the row must have expected it.
            // Without a throw the next check matters: a text under "years" that was read as an
            // empty plan would pass 0 against 0 here.
            QCOMPARE(plan(body).size(), years);
            QVERIFY(!fails);
        } catch (const DecodeError &) {
            QVERIFY(fails);
        }
    }

    // clang-format off
    void gradeNames_data()
    {
        QTest::addColumn<QByteArray>("grade");
        QTest::addColumn<QString>("name");
        QTest::newRow("name") << QByteArray(R"({"name":"7A","grade":"7"})") << "7A";
        // An empty name falls back to the grade, and the null name below does the same. A name
        // with text wins over the grade, as in the row above.
        QTest::newRow("empty name, grade") << QByteArray(R"({"name":"","grade":"7"})") << "7";
        QTest::newRow("numeric name") << QByteArray(R"({"name":7})") << "7";
        QTest::newRow("null name, numeric grade") << QByteArray(R"({"name":null,"grade":8})") << "8";
        QTest::newRow("neither") << QByteArray("{}") << "";
    }
    // clang-format on
    void gradeNames()
    {
        QFETCH(QByteArray, grade);
        QFETCH(QString, name);
        QCOMPARE(ExamGrade::fromJson(dec::parse(grade).as_object()).name, name);
    }

    // clang-format off
    void dates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("date");
        QTest::newRow("date") << QByteArray(R"({"date":"2025-03-05"})") << "2025-03-05";
        // Only the first ten characters of a longer text are kept, so the time and the zone are
        // dropped.
        QTest::newRow("date-time") << QByteArray(R"({"date":"2025-03-05T09:30:00Z"})") << "2025-03-05";
        // With eight characters there is nothing to cut. The text is kept although it is not a
        // padded date.
        QTest::newRow("short text kept whole") << QByteArray(R"({"date":"2025-3-5"})") << "2025-3-5";
        QTest::newRow("number") << QByteArray(R"({"date":20250305})") << "20250305";
        QTest::newRow("null") << QByteArray(R"({"date":null})") << "";
        QTest::newRow("missing") << QByteArray("{}") << "";
    }
    // clang-format on
    void dates()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, date);
        const Exam e = exam(json);
        QCOMPARE(e.date, date);
        // An exam is scheduled as soon as its date text is not empty, so "2025-3-5" and "20250305"
        // count too.
        QCOMPARE(e.scheduled(), !date.isEmpty());
    }

    void counts()
    {
        const QList<ExamYear> years = plan(
            R"({"years":[{"year":"2024-25","grades":[)"
            R"({"name":"1","exams":[{"id":"e1","name":"Unit 1","subjects":[)"
            R"({"name":"Maths","chapters":[{"regulation":"Paper I","name":"Numbers"}]},)"
            R"({"name":"Science","chapters":[{"name":"a"},{"name":"b"},{"name":"c"},{"name":"d"}]}]},{"id":"e2"}]},)"
            R"({"name":"2"},{"name":"3","exams":[{},{},{}]}]}]})");
        const ExamYear &y = years.first();
        QCOMPARE(y.year, QStringLiteral("2024-25"));
        // Grade "1" has two exams, grade "2" has no list and adds 0, and grade "3" has three empty
        // objects that still count: 2 + 0 + 3 = 5.
        QCOMPARE(y.examCount(), qint64(5));
        const Exam &e = y.grades.first().exams.first();
        // Exam e1 has one chapter in Maths and four in Science, 1 + 4 = 5. That it equals the exam
        // count is chance.
        QCOMPARE(e.chapterCount(), qint64(5));
        QCOMPARE(e.subjects.first().chapters.first().regulation, QStringLiteral("Paper I"));
        QCOMPARE(e.subjects.first().chapters.first().name, QStringLiteral("Numbers"));
        // Exam e2 comes without subjects, which gives 0 chapters and no failure.
        QCOMPARE(y.grades.first().exams.last().chapterCount(), qint64(0));
    }

    // clang-format off
    void prettyDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("march") << "2025-03-05"
                               << "Mar 5, 2025";
        QTest::newRow("december") << "2025-12-31"
                                  << "Dec 31, 2025";
        QTest::newRow("january") << "2026-01-10"
                                 << "Jan 10, 2026";
        // Only the first ten characters are read, so the time does not show.
        QTest::newRow("longer text") << "2025-03-05T09:30"
                                     << "Mar 5, 2025";
        // Year and day are shown as plain numbers without leading zeros: 0099 becomes 99 and 01
        // becomes 1.
        QTest::newRow("early year") << "0099-07-01"
                                    << "Jul 1, 99";
        // A text of ten characters whose month is outside 1 to 12, or whose parts are not numbers,
        // comes back unchanged.
        QTest::newRow("month 13") << "2025-13-05"
                                  << "2025-13-05";
        QTest::newRow("month 0") << "2025-00-05"
                                 << "2025-00-05";
        QTest::newRow("letters") << "abcd-ef-gh"
                                 << "abcd-ef-gh";
        QTest::newRow("day not a number") << "2025-03-x5"
                                          << "2025-03-x5";
        // Below ten characters the result is empty, unlike the unreadable texts of full length
        // above.
        QTest::newRow("eight characters") << "2025-3-5"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    // clang-format on
    void prettyDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(prettyDate(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestExamRecords)
#include "tst_exam_records.moc"
