// Decoding of the academic records and the academic text functions.

#include "models/batch.h"
#include "core/json.h"
#include "models/batch_schedule.h"
#include "models/batch_text.h"

#include <QTest>

#include <functional>
#include <limits>

using namespace ilv;

namespace {

// Decodes small JSON bodies into the academic records and checks the values that come out, then
// checks the functions that turn dates and numbers into text. The tests settle how forgiving the
// decoding is: a scalar of the wrong kind mostly becomes a default or is converted, while a list
// or object of the wrong kind throws DecodeError. The data-driven tests splice a value into a body
// or name a record to decode; the others build one larger body and follow lookups through it. No
// service is involved, so a body passes straight from this helper to a fromJson() function.
json::object obj(const char *text) { return json::parse(text).as_object(); }

// Every record that a reply decodes into, by name.
const QHash<QString, std::function<void(const json::object &)>> &decoders()
{
    // The decoded records are thrown away because the caller is interested just in whether
    // decoding throws. The shared signature lets a data row choose a record by its name.
    static const QHash<QString, std::function<void(const json::object &)>> d = {
        {"tree", [](const json::object &o) { (void)BatchTree::fromJson(o); }},
        {"grade", [](const json::object &o) { (void)GradeDetail::fromJson(o); }},
        {"holidays", [](const json::object &o) { (void)HolidayData::fromJson(o); }},
        {"exam", [](const json::object &o) { (void)GradeExam::fromJson(o); }},
        {"plan", [](const json::object &o) { (void)GenPlan::fromJson(o); }},
        {"commit", [](const json::object &o) { (void)CommitResult::fromJson(o); }},
        {"seats", [](const json::object &o) { (void)SeatData::fromJson(o); }},
        {"handover", [](const json::object &o) { (void)Handover::fromJson(o); }},
        {"scope", [](const json::object &o) { (void)GradeScope::fromJson(o); }},
        {"timetables", [](const json::object &o) { (void)GradeTimetables::fromJson(o); }},
        {"diary", [](const json::object &o) { (void)SectionDay::fromJson(o); }},
    };
    return d;
}

} // namespace

class TestBatchModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void integerRule_data();
    void integerRule();
    void textRule_data();
    void textRule();
    void wrongShapeFails_data();
    void wrongShapeFails();
    void wellFormedKeysReadAndNotKept();

    void treeAndYears();
    void studentStatus_data();
    void studentStatus();
    void gradeDetail_data();
    void gradeDetail();

    void holidayDates();
    void holidayFields_data();
    void holidayFields();
    void examChapterCount();

    void weeklyKeys();
    void planTotalsAndCommit();
    void seatsAndHandover();

    void scopeDefaults();
    void timetableLookups();

    void prettyDay_data();
    void prettyDay();
    void prettyMonth_data();
    void prettyMonth();
    void grouped_data();
    void grouped();
};

// An integer field accepts a number or whole-number text, and reads other kinds as 0 instead of
// failing. Values outside 64 bits stop at the nearest limit.
void TestBatchModels::integerRule_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("number") << QByteArray("12") << qint64(12);
    QTest::newRow("fraction") << QByteArray("12.9") << qint64(12);
    // A fraction is cut towards zero, not rounded down: -3.7 gives -3, where rounding down would
    // give -4.
    QTest::newRow("negative fraction") << QByteArray("-3.7") << qint64(-3);
    QTest::newRow("numeric text") << QByteArray("\"12\"") << qint64(12);
    QTest::newRow("signed text") << QByteArray("\"-4\"") << qint64(-4);
    QTest::newRow("text with spaces") << QByteArray("\" 7 \"") << qint64(7);
    // Text must be a whole number: "12.5" gives 0, although the bare number 12.9 gives 12.
    QTest::newRow("decimal text") << QByteArray("\"12.5\"") << qint64(0);
    QTest::newRow("word") << QByteArray("\"abc\"") << qint64(0);
    QTest::newRow("empty text") << QByteArray("\"\"") << qint64(0);
    QTest::newRow("flag") << QByteArray("true") << qint64(0);
    QTest::newRow("null") << QByteArray("null") << qint64(0);
    QTest::newRow("list") << QByteArray("[1]") << qint64(0);
    // 1e30 is far above the largest qint64, about 9.22e18. Converting such a double directly is
    // undefined in C++, so the range has to be checked first.
    QTest::newRow("huge number") << QByteArray("1e30") << max;
    QTest::newRow("huge negative") << QByteArray("-1e30") << min;
    // This is 2^64 - 1, which fits an unsigned 64-bit integer. A plain cast to signed would give
    // -1, so this path needs its own limit.
    QTest::newRow("beyond 64 bits") << QByteArray("18446744073709551615") << max;
    QTest::newRow("huge text") << QByteArray("\"99999999999999999999\"") << max;
    QTest::newRow("huge negative text") << QByteArray("\"-99999999999999999999\"") << min;
    // The smallest value is itself in range and must come through exactly.
    QTest::newRow("smallest") << QByteArray("-9223372036854775808") << min;
}

void TestBatchModels::integerRule()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    // The value is spliced in as raw JSON, which is why the text rows carry their own quotes.
    const auto o = obj(("{\"count\":" + value + "}").constData());
    QCOMPARE(BatchSection::fromJson(o).count, expected);
}

// A text field takes scalars of other kinds in their JSON spelling, but null becomes empty and not
// the word "null". Lists of texts differ, as the syllabus grades in treeAndYears() show.
void TestBatchModels::textRule_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QByteArray("null") << QString();
    QTest::newRow("number") << QByteArray("5") << QStringLiteral("5");
    QTest::newRow("flag") << QByteArray("true") << QStringLiteral("true");
    // The field may be used as a date, yet decoding does not cut the time off.
    QTest::newRow("date-time kept whole")
        << QByteArray("\"2024-03-05T10:00:00Z\"") << QStringLiteral("2024-03-05T10:00:00Z");
}

void TestBatchModels::textRule()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    const auto o = obj(("{\"from\":" + value + "}").constData());
    QCOMPARE(BatchSchedule::fromJson(o).from, expected);
}

// Containers are strict where scalars are lenient. A list given as an object, an object given as a
// list, or an element that is not an object fails the whole record, however deep it lies.
void TestBatchModels::wrongShapeFails_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("years an object") << "tree" << QByteArray(R"({"years":{}})");
    QTest::newRow("year element a text") << "tree" << QByteArray(R"({"years":["2024-25"]})");
    // null is refused as an element of a list of records, although a null in a list of texts is
    // accepted.
    QTest::newRow("year element null") << "tree" << QByteArray(R"({"years":[null]})");
    QTest::newRow("syllabus grades a text") << "tree" << QByteArray(R"({"syllabusGrades":"Grade 1"})");
    // The fault lies two levels down, in the schedule of a year, and still fails the tree: a
    // nested record is not skipped or left empty.
    QTest::newRow("schedule a list") << "tree" << QByteArray(R"({"years":[{"schedule":[]}]})");
    QTest::newRow("working days a text") << "tree" << QByteArray(R"({"years":[{"schedule":{"workingDays":"1,2"}}]})");
    QTest::newRow("students an object") << "grade" << QByteArray(R"({"sections":[{"students":{}}]})");
    QTest::newRow("regulations an object") << "grade" << QByteArray(R"({"subjects":[{"regulations":{}}]})");
    QTest::newRow("dates a list") << "holidays" << QByteArray(R"({"dates":[]})");
    QTest::newRow("holiday element a number") << "holidays" << QByteArray(R"({"holidays":[1]})");
    QTest::newRow("chapters a text") << "exam" << QByteArray(R"({"subjects":[{"chapters":"x"}]})");
    QTest::newRow("totals a list") << "plan" << QByteArray(R"({"totals":[]})");
    QTest::newRow("checks a text") << "plan" << QByteArray(R"({"checks":"ok"})");
    QTest::newRow("session a number") << "plan" << QByteArray(R"({"session":1})");
    QTest::newRow("weekly a list") << "plan" << QByteArray(R"({"grades":[{"sections":[{"weekly":[]}]}]})");
    // The key "1" is a proper weekday, so its value must be a list. Under a key that is not a
    // number the value is not looked at; see weeklyKeys().
    QTest::newRow("weekday periods a text")
        << "plan" << QByteArray(R"({"grades":[{"sections":[{"weekly":{"1":"Maths"}}]}]})");
    QTest::newRow("teachers a list") << "plan" << QByteArray(R"({"grades":[{"sections":[{"teachers":[]}]}]})");
    QTest::newRow("backup a number") << "commit" << QByteArray(R"({"backup":3})");
    QTest::newRow("warnings an object") << "commit" << QByteArray(R"({"warnings":{}})");
    QTest::newRow("session a list") << "seats" << QByteArray(R"({"session":[]})");
    QTest::newRow("current a text") << "seats" << QByteArray(R"({"seats":[{"current":"Asha"}]})");
    // The closed part is checked for its kind although the name and date of a handover come from
    // handedTo.
    QTest::newRow("closed a text") << "handover" << QByteArray(R"({"closed":"x"})");
    QTest::newRow("handedTo a list") << "handover" << QByteArray(R"({"handedTo":[]})");
    QTest::newRow("counts a number") << "scope" << QByteArray(R"({"counts":2})");
    QTest::newRow("totals a text") << "scope" << QByteArray(R"({"subjects":[{"totals":"x"}]})");
    QTest::newRow("timetable session a text") << "timetables" << QByteArray(R"({"session":"x"})");
    QTest::newRow("slots an object") << "timetables" << QByteArray(R"({"sections":[{"days":[{"slots":{}}]}]})");
    QTest::newRow("period element null") << "diary" << QByteArray(R"({"periods":[null]})");
}

void TestBatchModels::wrongShapeFails()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    const auto o = obj(json.constData());
    // A record name missing from the table gives an empty std::function, and calling that throws
    // std::bad_function_call, not DecodeError. A misspelt row therefore fails and does not pass by
    // accident.
    QVERIFY_THROWS_EXCEPTION(DecodeError, decoders().value(record)(o));
}

void TestBatchModels::wellFormedKeysReadAndNotKept()
{
    // The same keys in their proper kinds decode without complaint.
    const auto plan = GenPlan::fromJson(obj(R"({
        "session":{"year":"2024-25","from":"2024-06-01","to":"2025-03-31"},
        "checks":{"teacherClashes":2,"staff":"4","onClosed":0},
        "totals":{"grades":3,"sections":"5","schoolDays":180.5,"periods":1,"chapters":2},
        "grades":[{"sections":[{"teachers":{"Maths":{"id":"s1","name":"Asha"},"x":3}}]}]})"));
    // The integer rule holds inside the nested objects too: the text "5" gives 5 sections and
    // 180.5 gives 180 school days. The member "x":3 under teachers does no harm, since teachers
    // itself is an object.
    QCOMPARE(plan.teacherClashes, 2);
    QCOMPARE(plan.gradeCount, 3);
    QCOMPARE(plan.sectionCount, 5);
    QCOMPARE(plan.schoolDays, 180);
    // The lenient side of the schedule: working days may mix numbers, text and null once they form
    // a list, and the odd values of fromPlan do not fail the tree.
    const auto tree = BatchTree::fromJson(
        obj(R"({"years":[{"fromPlan":"yes","schedule":{"workingDays":[1,"2",null]},"grades":[{"fromPlan":3}]}]})"));
    QCOMPARE(tree.years.size(), 1);
    // An object stands where a time would be expected, and the section is still decoded.
    const auto tt = GradeTimetables::fromJson(obj(R"({"sections":[{"section":"A","generatedAt":{"bad":1}}]})"));
    QCOMPARE(tt.sections.size(), 1);
}

void TestBatchModels::treeAndYears()
{
    const auto tree = BatchTree::fromJson(obj(R"({
        "years":[
          {"year":"2024-25","total":"40","active":true,"isLatest":1,
           "schedule":{"from":"2024-06-01","to":"2025-03-31","terms":[{"id":"t1","name":"Term 1"}]},
           "grades":[{"grade":"Grade 1","total":40,"saved":"true","sections":[{"section":"A","count":20}]}]},
          {"year":"2024-25","total":1},
          {"year":"2025-26"}],
        "syllabusGrades":["Grade 1",null,2]})"));
    // Two years of the same name are both kept; decoding does not merge them, so the lookup has to
    // choose.
    QCOMPARE(tree.years.size(), 3);
    const BatchYear &y = tree.years[0];
    QCOMPARE(y.total, 40);
    QVERIFY(y.active);
    QVERIFY(!y.isLatest); // only the value true is true
    QVERIFY(y.schedule.isSet());
    QCOMPARE(y.schedule.terms[0].name, QStringLiteral("Term 1"));
    // The text "true" is not the flag true, just as the number 1 is not for isLatest.
    QVERIFY(!y.grades[0].saved);
    QCOMPARE(y.grades[0].sections[0].count, 20);
    // A year without a schedule has an unset one.
    QVERIFY(!tree.years[2].schedule.isSet());
    QVERIFY(tree.years[2].schedule.terms.isEmpty());
    // Elements of a text list are kept one for one, so null becomes the word "null" and the list
    // keeps its length of three.
    QCOMPARE(tree.syllabusGrades, (QStringList{"Grade 1", "null", "2"}));
    // The first of two years of one name; none without a match; case matters.
    QCOMPARE(tree.year("2024-25")->total, 40);
    QVERIFY(!tree.year("2026-27"));
    // The name is compared as it stands: the trailing space is not trimmed, so the year 2025-26 is
    // not found.
    QVERIFY(!tree.year("2025-26 "));
    QVERIFY(BatchTree::fromJson({}).years.isEmpty());
}

void TestBatchModels::studentStatus_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("active");
    QTest::newRow("absent") << QByteArray("{}") << "active" << true;
    QTest::newRow("null") << QByteArray(R"({"status":null})") << "active" << true;
    // Empty text counts as no status, like null and a missing key, and all three give "active".
    QTest::newRow("empty") << QByteArray(R"({"status":""})") << "active" << true;
    QTest::newRow("inactive") << QByteArray(R"({"status":"inactive"})") << "inactive" << false;
    // The text is kept as sent, but the comparison is exact, so a student marked "Active" does not
    // count as active.
    QTest::newRow("case matters") << QByteArray(R"({"status":"Active"})") << "Active" << false;
}

void TestBatchModels::studentStatus()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, status);
    QFETCH(bool, active);
    const auto s = BatchStudent::fromJson(obj(json.constData()));
    QCOMPARE(s.status, status);
    QCOMPARE(s.active(), active);
}

void TestBatchModels::gradeDetail_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<std::optional<qint64>>("imported");
    QTest::addColumn<std::optional<qint64>>("skipped");
    // A typed empty value is needed here: a data column takes exactly its declared type, so
    // std::nullopt could not be streamed into the row.
    const std::optional<qint64> none;
    QTest::newRow("plain") << QByteArray("{}") << true << none << none;
    QTest::newRow("exists null") << QByteArray(R"({"exists":null})") << true << none << none;
    // The flag exists starts out true and just the JSON value false clears it, so the text "false"
    // leaves it true. Flags such as active in a year go the other way and need a real true.
    QTest::newRow("exists text false") << QByteArray(R"({"exists":"false"})") << true << none << none;
    QTest::newRow("exists false") << QByteArray(R"({"exists":false})") << false << none << none;
    // The presence of the key counts: null gives a set 0, while a missing key leaves the count
    // unset. A caller can thus tell "nothing imported" from "no import took place".
    QTest::newRow("imported null") << QByteArray(R"({"imported":null})") << true << std::optional<qint64>(0) << none;
    QTest::newRow("imported text") << QByteArray(R"({"imported":"3","skipped":2})") << true << std::optional<qint64>(3)
                                   << std::optional<qint64>(2);
}

void TestBatchModels::gradeDetail()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, exists);
    QFETCH(std::optional<qint64>, imported);
    QFETCH(std::optional<qint64>, skipped);
    const auto d = GradeDetail::fromJson(obj(json.constData()));
    QCOMPARE(d.exists, exists);
    QCOMPARE(d.imported, imported);
    QCOMPARE(d.skipped, skipped);
}

void TestBatchModels::holidayDates()
{
    // Each date refers to a holiday by id, as a number, a text or an object with an id. The
    // reference is turned into text and looked up, so the number 7 finds the id "7".
    const auto d = HolidayData::fromJson(obj(R"({
        "holidays":[
          {"id":"7","name":"Diwali"},
          {"id":"9","name":"Old"},
          {"name":"Unnamed id"},
          {"id":"9","name":"New"}],
        "dates":{
          "2024-11-01":7,
          "2024-11-02":{"id":"7"},
          "2024-11-03":"9",
          "2024-11-04":"missing",
          "2024-11-05":null,
          "2024-11-06":{"name":"no id"}},
        "totalDays":"4"})"));
    QCOMPARE(d.totalDays, 4);
    QCOMPARE(d.dates.value("2024-11-01").name, QStringLiteral("Diwali"));
    QCOMPARE(d.dates.value("2024-11-02").name, QStringLiteral("Diwali"));
    QCOMPARE(d.dates.value("2024-11-03").name, QStringLiteral("New")); // the later duplicate wins
    // A reference to an unknown id drops the date; it neither fails the record nor leaves an empty
    // holiday behind.
    QVERIFY(!d.dates.contains("2024-11-04"));
    // null and an object without an id both read as the empty id. That matches the holiday that
    // came without one, so the date is kept.
    QCOMPARE(d.dates.value("2024-11-05").name, QStringLiteral("Unnamed id"));
    QCOMPARE(d.dates.value("2024-11-06").name, QStringLiteral("Unnamed id"));
    // Six dates were sent and one was dropped for its unknown id.
    QCOMPARE(d.dates.size(), 5);

    // Without a holiday of empty id, null references are dropped.
    const auto e = HolidayData::fromJson(obj(R"({"holidays":[{"id":"1"}],"dates":{"2024-01-01":null}})"));
    QVERIFY(e.dates.isEmpty());
}

void TestBatchModels::holidayFields_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<bool>("allGrades");
    // A holiday without a length lasts one day. The default belongs to the missing key: null goes
    // through the integer rule and gives 0.
    QTest::newRow("absent") << QByteArray("{}") << qint64(1) << true;
    QTest::newRow("zero") << QByteArray(R"({"days":0,"allGrades":null})") << qint64(0) << true;
    // Just the value false narrows a holiday to some grades; null and the text "false" leave it
    // for all grades.
    QTest::newRow("null") << QByteArray(R"({"days":null,"allGrades":"false"})") << qint64(0) << true;
    QTest::newRow("text") << QByteArray(R"({"days":"3","allGrades":false})") << qint64(3) << false;
}

void TestBatchModels::holidayFields()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, days);
    QFETCH(bool, allGrades);
    const auto h = Holiday::fromJson(obj(json.constData()));
    QCOMPARE(h.days, days);
    QCOMPARE(h.allGrades, allGrades);
}

void TestBatchModels::examChapterCount()
{
    QCOMPARE(GradeExam::fromJson(obj(R"({"name":"Unit 1"})")).chapterCount(), 0);
    const auto e = GradeExam::fromJson(obj(R"({"id":5,"name":"Mid-term","date":"2024-09-10","subjects":[
        {"name":"Maths","chapters":[{"name":"a","regulation":"r"},{"name":"b"},{"name":"c"}]},
        {"name":"Science","chapters":[{},{},{},{}]}]})"));
    // Three chapters of Maths and four of Science. The empty objects count as well, because a
    // chapter needs no name to be counted.
    QCOMPARE(e.chapterCount(), 7);
    QCOMPARE(e.date, QStringLiteral("2024-09-10"));
}

void TestBatchModels::weeklyKeys()
{
    // The weekday keys are read as whole numbers with spaces trimmed, so " 5 " is 5. "mon" and the
    // empty key are skipped before their values are looked at, which is why a text under "mon"
    // does not fail.
    const auto s = GenSection::fromJson(obj(R"({"section":"A","weekly":{
        "1":["Maths","English"],
        "mon":"not read",
        "":["x"],
        "3":null,
        "01":["Science",null],
        " 5 ":[]}})"));
    // Of six keys two are skipped and two fall on weekday 1, which leaves three.
    QCOMPARE(s.weekly.size(), 3);
    // "1" and "01" collide: the later list in the earlier place.
    QCOMPARE(s.weekly[0].first, 1);
    QCOMPARE(s.weekly[0].second, (QStringList{"Science", "null"}));
    QCOMPARE(s.weekly[1].first, 3);
    // null under a good weekday keeps the day with no periods, while a text in that place would
    // fail.
    QVERIFY(s.weekly[1].second.isEmpty());
    QCOMPARE(s.weekly[2].first, 5);
    QCOMPARE(s.periodsOn(1), (QStringList{"Science", "null"}));
    // A weekday without an entry gives an empty list, so callers need not check for it first.
    QVERIFY(s.periodsOn(0).isEmpty());
}

void TestBatchModels::planTotalsAndCommit()
{
    const auto empty = GenPlan::fromJson({});
    // One sum stands for four comparisons: counts absent from the reply are 0.
    QCOMPARE(empty.teacherClashes + empty.gradeCount + empty.sectionCount + empty.schoolDays, 0);

    // A missing backup and a null one both mean a count of 0; a bare number in its place is an
    // error, as wrongShapeFails_data() has it.
    QCOMPARE(CommitResult::fromJson(obj(R"({"timetables":4})")).backupCount, 0);
    QCOMPARE(CommitResult::fromJson(obj(R"({"backup":null})")).backupCount, 0);
    // The count is taken from inside the backup object and follows the integer rule, so "12" gives
    // 12.
    const auto c = CommitResult::fromJson(obj(R"({"timetables":4,"examsDated":"2","periodRecords":1200,
        "backup":{"count":"12"},"warnings":[{"grade":"x"}],"grades":3,"year":"2024-25"})"));
    QCOMPARE(c.timetables, 4);
    QCOMPARE(c.examsDated, 2);
    QCOMPARE(c.periodRecords, 1200);
    QCOMPARE(c.backupCount, 12);
}

void TestBatchModels::seatsAndHandover()
{
    const auto d = SeatData::fromJson(obj(R"({"session":{"from":"2024-06-01","to":"2025-03-31"},"seats":[
        {"id":"s1","seatId":"T-01"},
        {"id":"s2","current":null},
        {"id":"s3","current":{}},
        {"id":"s4","current":{"staff":"st1","name":"Asha","from":"2024-06-01"},
         "holders":[{"staff":"st0","name":"Ravi","from":"2024-06-01","to":"2024-08-31","note":"Resigned"}]}]})"));
    QCOMPARE(d.from, QStringLiteral("2024-06-01"));
    QVERIFY(!d.seats[0].current);
    QVERIFY(!d.seats[1].current);
    // An empty object is still a holder, just one without a name. An absent or null value means
    // that the seat is vacant, so test the optional and not the name.
    QVERIFY(d.seats[2].current);
    QVERIFY(d.seats[2].current->name.isEmpty());
    QCOMPARE(d.seats[3].current->name, QStringLiteral("Asha"));
    QCOMPARE(d.seats[3].holders[0].note, QStringLiteral("Resigned"));
    QVERIFY(SeatData::fromJson({}).from.isEmpty());

    const auto h =
        Handover::fromJson(obj(R"({"handedTo":{"name":"Asha","from":"2024-09-01"},"closed":{"name":"Ravi"}})"));
    // The reply names two people; the result takes the one who receives the seat, not the one
    // whose time was closed.
    QCOMPARE(h.name, QStringLiteral("Asha"));
    QCOMPARE(h.from, QStringLiteral("2024-09-01"));
    QCOMPARE(h.periods, 0);
    // The number of periods sits in an object of its own and is 0 when that object is absent, as
    // in the reply above.
    QCOMPARE(Handover::fromJson(obj(R"({"reattributed":{"periods":"14"}})")).periods, 14);
}

void TestBatchModels::scopeDefaults()
{
    // The four chapters of Maths try the included flag in turn: missing, null, the text "false"
    // and the value false. Just the last one takes a chapter out.
    const auto g = GradeScope::fromJson(obj(R"({"year":"2024-25","counts":{"activities":"2"},"subjects":[
        {"kind":"","name":"Maths","regulations":[{"name":"CBSE","chapters":[
            {"name":"a","hours":4},{"name":"b","included":null},{"name":"c","included":"false"},
            {"name":"d","included":false,"topics":3}]}]},
        {"kind":"extra","name":"Art","totals":{"chapters":1,"included":1,"hours":2,"allHours":3}}]})"));
    QCOMPARE(g.activities, 2);
    // The grade's own totals are absent and stay 0; they are not added up from the chapters or the
    // subjects.
    QCOMPARE(g.totals.chapters + g.totals.included + g.totals.hours + g.totals.allHours, 0);
    const ScopeSubject &maths = g.subjects[0];
    // An empty kind falls back to "subject", so a subject counts as extra only if the reply says
    // so.
    QCOMPARE(maths.kind, QStringLiteral("subject"));
    QVERIFY(!maths.isExtra());
    const auto &ch = maths.regulations[0].chapters;
    QVERIFY(ch[0].included && ch[1].included && ch[2].included);
    QVERIFY(!ch[3].included);
    QCOMPARE(ch[0].hours, 4);
    QVERIFY(g.subjects[1].isExtra());
    // A subject's totals are taken from the reply as sent: one chapter, yet 3 hours overall.
    QCOMPARE(g.subjects[1].totals.allHours, 3);
    QCOMPARE(GradeScope::fromJson({}).activities, 0);
}

void TestBatchModels::timetableLookups()
{
    const auto none = GradeTimetables::fromJson(obj(R"({"year":"2024-25"})"));
    // A reply with a year but no sections counts as not generated, and an empty section name finds
    // nothing in it.
    QVERIFY(!none.generated());
    QVERIFY(!none.forSection("A"));
    QVERIFY(!none.forSection(""));

    const auto g = GradeTimetables::fromJson(obj(R"({"session":{"from":"2024-06-01","to":"2025-03-31"},"sections":[
        {"section":"A","generatedAt":"not a time","days":[
            {"weekday":2,"slots":[{"period":1,"subject":"Maths","teacher":"Asha"}]},
            {"weekday":"2","slots":[{"period":3,"subject":"Science","teacher":"Ravi"}]},
            {"weekday":2,"slots":[{"period":3,"subject":"Art","teacher":"Mina"}]}],
         "teachers":[{"subject":"Maths","name":"Asha"}]},
        {"section":"A","days":[]},
        {"section":"B"}]})"));
    // The time "not a time" in the first section does not keep the timetables from counting as
    // generated.
    QVERIFY(g.generated());
    QCOMPARE(g.to, QStringLiteral("2025-03-31"));
    const auto a = g.forSection("A");
    QVERIFY(a);
    // The second section "A" has no days, so three days prove that the first match was returned.
    QCOMPARE(a->days.size(), 3); // the first section of that name
    // Weekday 2 appears three times, once as text. The search must go on past the first entry,
    // which holds period 1 alone, and then stop at the first slot for period 3: Ravi, not Mina.
    QCOMPARE(a->teacherAt(2, 3), QStringLiteral("Ravi"));
    QCOMPARE(a->subjectAt(2, 3), QStringLiteral("Science"));
    QCOMPARE(a->teacherAt(2, 1), QStringLiteral("Asha"));
    // An unknown weekday or period gives empty text, so a free slot needs no special case.
    QCOMPARE(a->teacherAt(4, 1), QString());
    QCOMPARE(a->subjectAt(2, 6), QString());
    QVERIFY(a->teachers[0].staff.isEmpty());

    const auto day = SectionDay::fromJson(obj(R"({"year":"2024-25","periods":[
        {"period":1,"subject":"Maths","topic":"Algebra","chapters":[{"regulation":"CBSE","name":"Algebra"}],"notes":"x"},
        {"period":"1","subject":"Other"}]})"));
    // The second entry gives its period as "1", which reads as the same number, but the first
    // entry wins.
    QCOMPARE(day.periodAt(1)->subject, QStringLiteral("Maths"));
    QCOMPARE(day.periodAt(1)->chapters[0].regulation, QStringLiteral("CBSE"));
    QVERIFY(!day.periodAt(2));
}

// A date is split at its hyphens and needs exactly three parts; anything else is returned
// unchanged, so text that is not a date is shown as it came.
void TestBatchModels::prettyDay_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("pretty");
    QTest::addColumn<QString>("shortText");
    QTest::newRow("plain") << "2024-03-05"
                           << "05 Mar 2024"
                           << "05 Mar";
    // The parts need no leading zeros, and the day is padded to two digits on the way out.
    QTest::newRow("unpadded") << "2024-3-5"
                              << "05 Mar 2024"
                              << "05 Mar";
    QTest::newRow("november") << "2024-11-30"
                              << "30 Nov 2024"
                              << "30 Nov";
    // A month outside 1 to 12 or one that is not a number becomes "?", while the day and year are
    // still shown.
    QTest::newRow("bad month") << "2024-13-01"
                               << "01 ? 2024"
                               << "01 ?";
    QTest::newRow("month word") << "2024-xx-01"
                                << "01 ? 2024"
                                << "01 ?";
    QTest::newRow("slashes") << "2024/03/05"
                             << "2024/03/05"
                             << "2024/03/05";
    QTest::newRow("four parts") << "2024-03-05-1"
                                << "2024-03-05-1"
                                << "2024-03-05-1";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestBatchModels::prettyDay()
{
    QFETCH(QString, date);
    QFETCH(QString, pretty);
    QFETCH(QString, shortText);
    // The namespace must be written out: inside this method the plain name would find the test
    // method of the same name first.
    QCOMPARE(ilv::prettyDay(date), pretty);
    QCOMPARE(ilv::shortDay(date), shortText);
}

void TestBatchModels::prettyMonth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("month") << "2024-03"
                           << "March 2024";
    // The day is ignored, so a full date and a year with a month give the same text.
    QTest::newRow("date") << "2024-03-05"
                          << "March 2024";
    QTest::newRow("december") << "2023-12-31"
                              << "December 2023";
    // Without a month part there is nothing to name, so the text comes back unchanged.
    QTest::newRow("year only") << "2024"
                               << "2024";
    // Zero is a number but not a month; it must be caught before it is used to look up a name.
    QTest::newRow("month zero") << "2024-00"
                                << "? 2024";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBatchModels::prettyMonth()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ilv::prettyMonth(text), expected);
}

void TestBatchModels::grouped_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("999") << qint64(999) << "999";
    QTest::newRow("1000") << qint64(1000) << "1,000";
    QTest::newRow("million") << qint64(1234567) << "1,234,567";
    QTest::newRow("negative") << qint64(-1234) << "-1,234";
    // The sign does not count as a digit, so a short negative number gets no comma straight after
    // the minus.
    QTest::newRow("negative short") << qint64(-12) << "-12";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9,223,372,036,854,775,807";
    // The digits of the smallest value are one more than the largest qint64 can hold, so it cannot
    // be negated in 64 bits; the grouping has to work without that.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
}

void TestBatchModels::grouped()
{
    QFETCH(qint64, n);
    QFETCH(QString, expected);
    QCOMPARE(ilv::grouped(n), expected);
}

QTEST_GUILESS_MAIN(TestBatchModels)
#include "tst_batch_models.moc"
