// The sums the records derive from decoded numbers saturate at the ends of
// the 64-bit range, as the numbers they add do, instead of wrapping.

#include "models/staff.h"
#include "core/json.h"
#include "models/student.h"
#include "models/syllabus.h"

#include <QTest>

#include <functional>
#include <limits>

using namespace ilv;

namespace {

// 2^63 - 1, or 9223372036854775807, the same number that the rows below spell out in their JSON.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

using Figure = std::function<qint64(const json::object &)>;

// as_object() needs an object at the root, so every text given here starts with a brace.
json::object obj(const QByteArray &text) { return dec::parse(text).as_object(); }

// Each Figure decodes a record and takes one sum from it, so a single test body serves all the
// record types.
const Figure chapterHours = [](const json::object &o) { return Chapter::fromJson(o).hours(); };
const Figure regulationHours = [](const json::object &o) { return Regulation::fromJson(o).totalHours(); };
const Figure totalBatches = [](const json::object &o) { return Staff::fromJson(o).totalBatches(); };
const Figure currentBatches = [](const json::object &o) { return Staff::fromJson(o).currentBatches(); };
const Figure marksTotal = [](const json::object &o) { return marks::Exam::fromJson(o).total(); };
const Figure marksMax = [](const json::object &o) { return marks::Exam::fromJson(o).max(); };

} // namespace

// Lets a Figure be a column of test data. The macro specialises a Qt template, so it stands at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Figure)

class TestRecordsSums : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void saturates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Figure>("figure");
        QTest::addColumn<qint64>("expected");

        // A wrapping sum would give -2 here.
        QTest::newRow("two topics of the largest hours")
            << QByteArray(R"({"id":"c","topics":[{"hours":9223372036854775807},{"hours":9223372036854775807}]})")
            << chapterHours << kMax;
        // 1e30 lies far past the range and is already held at kMax when decoded; the 5 must not
        // push it over.
        QTest::newRow("hours beyond 64 bits, then more")
            << QByteArray(R"({"id":"c","topics":[{"hours":1e30},{"hours":5}]})") << chapterHours << kMax;
        // Reaching the end is not final: a later negative still counts, giving
        // 9223372036854775800.
        QTest::newRow("the largest, then a negative")
            << QByteArray(R"({"id":"c","topics":[{"hours":9223372036854775807},{"hours":-7}]})") << chapterHours
            << kMax - 7;
        // Wrapping would give 0, which looks like an ordinary total.
        QTest::newRow("two of the smallest hours")
            << QByteArray(R"({"id":"c","topics":[{"hours":-1e30},{"hours":-1e30}]})") << chapterHours << kMin;
        // Each chapter's own sum fits, so the overflow comes only when the chapters are added
        // together.
        QTest::newRow("chapters that each hold the largest")
            << QByteArray(R"({"id":"r","chapters":[{"id":"a","topics":[{"hours":9223372036854775807}]},)"
                          R"({"id":"b","topics":[{"hours":9223372036854775807}]}]})")
            << regulationHours << kMax;
        QTest::newRow("batches within one institution")
            << QByteArray(R"({"workExperience":[{"subjects":[{"batches":9223372036854775807},{"batches":2}]}]})")
            << totalBatches << kMax;
        // The same split as with chapters: each institution fits alone, and the two together do
        // not.
        QTest::newRow("batches across institutions")
            << QByteArray(R"({"workExperience":[{"isCurrent":true,"subjects":[{"batches":9223372036854775807}]},)"
                          R"({"isCurrent":true,"subjects":[{"batches":9223372036854775807}]}]})")
            << currentBatches << kMax;
        QTest::newRow("marks") << QByteArray(R"({"subjects":[{"marks":9223372036854775807},{"marks":1}]})")
                               << marksTotal << kMax;
        // The first value is kMin + 1, so adding -9 would pass the low end by 8.
        QTest::newRow("maximum marks")
            << QByteArray(R"({"subjects":[{"maxMarks":-9223372036854775807},{"maxMarks":-9}]})") << marksMax
            << kMin;
        // Shows that sums within the range stay exact. The cast matters: a plain int would not
        // match the qint64 column.
        QTest::newRow("ordinary marks add up")
            << QByteArray(R"({"subjects":[{"marks":41},{"marks":38}]})") << marksTotal << qint64(79);
    }
    // clang-format on
    void saturates()
    {
        QFETCH(QByteArray, json);
        QFETCH(Figure, figure);
        QFETCH(qint64, expected);
        // Decoding and adding both happen inside this call.
        QCOMPARE(figure(obj(json)), expected);
    }

    // A mark sheet of the largest marks still reads as a percentage.
    void percentageOfSaturatedMarks()
    {
        // Marks and maximum both stop at kMax, so their quotient is 1.
        const marks::Exam e =
            marks::Exam::fromJson(obj(R"({"subjects":[{"marks":9223372036854775807,"maxMarks":9223372036854775807},)"
                                      R"({"marks":9223372036854775807,"maxMarks":9223372036854775807}]})"));
        // Comparing optionals makes a missing percentage fail as well as a wrong one.
        QCOMPARE(e.pct(), std::optional<double>(100.0));
    }
};

QTEST_GUILESS_MAIN(TestRecordsSums)
#include "tst_records_sums.moc"
