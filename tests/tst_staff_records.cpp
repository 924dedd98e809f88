// Decoding of the staff records and what is derived from them.

#include "core/clock.h"
#include "core/json.h"
#include "models/staff.h"

#include <QTest>

using namespace ilv;

namespace {

// Returns the object by value because the parsed document is a temporary that ends with this
// statement. Each text needs an object at the top level, so rows that test a wrong shape put it
// inside a member.
json::object obj(const QByteArray &text) { return dec::parse(text).as_object(); }

// A member whose every numeric field holds the same value.
QByteArray withNumber(const QByteArray &v)
{
    // The value is spliced in as raw JSON, so a text has to bring its own quotes: "12" with quotes
    // gives "monthlySalary":"12", while a bare 7 gives a number. Each list gets exactly one
    // element, which is what lets numbers() read at(0).
    return R"({"experienceYears":)" + v + R"(,"monthlySalary":)" + v + R"(,"salaryCredits":[{"month":)" + v +
           R"(,"year":)" + v + R"(,"amount":)" + v + R"(}],"workExperience":[{"subjects":[{"batches":)" + v + "}]}]}";
}

// A member whose every date field holds the same value.
QByteArray withDate(const QByteArray &v)
{
    // Three dates sit on the member itself and one inside a salary credit, so a row covers the
    // nested decoder as well. As above, the value must already be valid JSON.
    return R"({"dateOfBirth":)" + v + R"(,"joiningDate":)" + v + R"(,"exitDate":)" + v +
           R"(,"salaryCredits":[{"creditedOn":)" + v + "}]}";
}

// Builds a local time, since no time zone is passed to QDateTime.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

} // namespace

// Qt Test pairs a slot with its data by name: numbers() runs once for each row of numbers_data(),
// while a slot without such a partner runs once. Renaming one half of a pair breaks the link, and
// the names and types in QFETCH must match the columns that were added. Every slot builds its own
// records, so they do not depend on running order.
class TstStaffRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("number") << QByteArray("7") << qint64(7);
        QTest::newRow("fraction cut") << QByteArray("7.9") << qint64(7);
        // Cut toward zero: -7.9 becomes -7, where rounding down would give -8.
        QTest::newRow("negative fraction") << QByteArray("-7.9") << qint64(-7);
        QTest::newRow("numeric text") << QByteArray(R"("12")") << qint64(12);
        // Text follows a stricter rule than a JSON number. 7.9 as a number is cut to 7, but "7.5"
        // as text is not a whole number and gives 0.
        QTest::newRow("fraction text") << QByteArray(R"("7.5")") << qint64(0);
        QTest::newRow("word") << QByteArray(R"("seven")") << qint64(0);
        QTest::newRow("empty text") << QByteArray(R"("")") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        // A flag is not converted, so true counts as 0 and not as 1.
        QTest::newRow("flag") << QByteArray("true") << qint64(0);
    }
    // clang-format on
    void numbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        // One decoded record checks fields at three depths: the member, its salary credits, and
        // the subjects inside its work experience.
        const Staff s = Staff::fromJson(obj(withNumber(value)));
        QCOMPARE(s.experienceYears, expected);
        QCOMPARE(s.monthlySalary, expected);
        QCOMPARE(s.salaryCredits.at(0).month, expected);
        QCOMPARE(s.salaryCredits.at(0).year, expected);
        QCOMPARE(s.salaryCredits.at(0).amount, expected);
        QCOMPARE(s.workExperience.at(0).subjects.at(0).batches, expected);

        // The preview reads its years from the nested profile object but has to follow the same
        // number rules as Staff.
        const StaffPreview p = StaffPreview::fromJson(obj(R"({"profile":{"experienceYears":)" + value + "}}"));
        QCOMPARE(p.experienceYears, expected);
    }

    // clang-format off
    void dates_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date") << QByteArray(R"("2019-06-01")") << QString("2019-06-01");
        // Only the ten characters of the calendar date are kept; the time and the zone mark are
        // dropped.
        QTest::newRow("date-time") << QByteArray(R"("2019-06-01T10:20:00Z")") << QString("2019-06-01");
        // Only eight characters long, so there is no full date to take and the field stays empty.
        // Nothing is padded or repaired.
        QTest::newRow("unpadded") << QByteArray(R"("2019-6-1")") << QString();
        QTest::newRow("nine characters") << QByteArray(R"("2019-06-1")") << QString();
        // Digits that look like a date do not help: a date has to arrive as text. This differs
        // from plain text fields such as staffId, which turn a number into text.
        QTest::newRow("number") << QByteArray("20190601") << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
    }
    // clang-format on
    void dates()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        const Staff s = Staff::fromJson(obj(withDate(value)));
        QCOMPARE(s.dateOfBirth, expected);
        QCOMPARE(s.joiningDate, expected);
        QCOMPARE(s.exitDate, expected);
        QCOMPARE(s.salaryCredits.at(0).creditedOn, expected);
    }

    void textsAndFields()
    {
        // Numbers and flags are sent on purpose where text is expected: 5 must become "5" and true
        // must become "true", not an empty string.
        const Staff s = Staff::fromJson(obj(R"({"_id":"a1","staffId":5,"fullName":"Asha Rao","role":true,
            "employeeType":"teaching","status":"active","pincode":560001,"photo":"x.png"})"));
        QCOMPARE(s.id, QString("a1"));
        QCOMPARE(s.staffId, QString("5"));
        QCOMPARE(s.role, QString("true"));
        QCOMPARE(s.pincode, QString("560001"));
        QVERIFY(s.active());
        QVERIFY(s.teaching());
        // Both checks compare case exactly, so "Teaching" is not teaching and, in the next line,
        // "Active" is not active.
        QVERIFY(!Staff::fromJson(obj(R"({"employeeType":"Teaching","status":"Active"})")).teaching());
        QVERIFY(!Staff::fromJson(obj(R"({"status":"Active"})")).active());
    }

    // clang-format off
    void textLists_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QStringList>("expected");
        // Elements are turned into text first and empty ones are left out, so ["Maths","",5]
        // becomes two entries, the second being "5".
        QTest::newRow("empty dropped") << QByteArray(R"(["Maths","",5])") << QStringList{"Maths", "5"};
        // A null inside a list becomes the word "null" and is kept, because it is not empty. Only
        // a null in place of the whole list, as in the next row, gives an empty list.
        QTest::newRow("null element") << QByteArray(R"([null,"Art"])") << QStringList{"null", "Art"};
        QTest::newRow("absent") << QByteArray("null") << QStringList{};
    }
    // clang-format on
    void textLists()
    {
        QFETCH(QByteArray, value);
        QFETCH(QStringList, expected);
        // The same list goes into three fields at once, and the preview's subjects below are held
        // to the same result.
        const Staff s = Staff::fromJson(
            obj(R"({"subjects":)" + value + R"(,"grades":)" + value + R"(,"departments":)" + value + "}"));
        QCOMPARE(s.subjects, expected);
        QCOMPARE(s.grades, expected);
        QCOMPARE(s.departments, expected);
        QCOMPARE(StaffPreview::fromJson(obj(R"({"profile":{"subjects":)" + value + "}}")).subjects, expected);
    }

    // clang-format off
    void shapeFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        // A wrong type in place of a list is an error, unlike null, which textLists() accepts as
        // an empty list.
        QTest::newRow("subjects a text") << QByteArray(R"({"subjects":"Maths"})");
        QTest::newRow("grades an object") << QByteArray(R"({"grades":{}})");
        QTest::newRow("credits an object") << QByteArray(R"({"salaryCredits":{"month":1}})");
        QTest::newRow("credit not an object") << QByteArray(R"({"salaryCredits":[1]})");
        QTest::newRow("experience a text") << QByteArray(R"({"workExperience":"none"})");
        // The fault lies two levels down, so an error from a nested record has to reach the caller
        // of Staff::fromJson and not be swallowed on the way.
        QTest::newRow("work subjects an object") << QByteArray(R"({"workExperience":[{"subjects":{}}]})");
        QTest::newRow("activities a number") << QByteArray(R"({"extraCurricular":3})");
        QTest::newRow("achievement not an object") << QByteArray(R"({"achievements":["Gold"]})");
    }
    // clang-format on
    void shapeFailures()
    {
        QFETCH(QByteArray, body);
        // obj() runs inside the checked expression, so a body must itself be a well-formed object
        // for the exception to come from the Staff decoder.
        QVERIFY_THROWS_EXCEPTION(DecodeError, Staff::fromJson(obj(body)));
    }

    // clang-format off
    void account_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << QByteArray("{}") << false;
        QTest::newRow("null") << QByteArray(R"({"account":null})") << false;
        // The field records whether an account is present, not whether its value is true. Anything
        // other than null counts, including false, 0, an empty text and an empty object.
        QTest::newRow("false") << QByteArray(R"({"account":false})") << true;
        QTest::newRow("zero") << QByteArray(R"({"account":0})") << true;
        QTest::newRow("empty text") << QByteArray(R"({"account":""})") << true;
        QTest::newRow("empty object") << QByteArray(R"({"account":{}})") << true;
    }
    // clang-format on
    void account()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, expected);
        QCOMPARE(Staff::fromJson(obj(body)).account, expected);
    }

    void history()
    {
        const Staff s = Staff::fromJson(obj(R"({
            "workExperience":[
              {"_id":"w1","institutionName":"Oak School","fromYear":2019,"isCurrent":true,
               "subjects":[{"subject":"Maths","batches":2},{"subject":"Physics","batches":"1"}]},
              {"_id":"w2","isCurrent":"true","subjects":[{"subject":"Art","batches":4}]},
              {"_id":"w3"}],
            "extraCurricular":[{"_id":"e1","activity":"Chess","category":"Games","role":"Coach","institutionName":"Club"}],
            "achievements":[{"_id":"a1","title":"Best teacher","year":2021,"level":"State"}]})"));
        // A failed QCOMPARE leaves the slot, so checking the size first keeps the indexing below
        // within the list.
        QCOMPARE(s.workExperience.size(), 3);
        QCOMPARE(s.workExperience[0].fromYear, QString("2019"));
        // Adds 2 and the text "1", so the count relies on numeric text being decoded.
        QCOMPARE(s.workExperience[0].batches(), qint64(3));
        // Only a real JSON true marks a job as current; the text "true" does not. This also keeps
        // the 4 batches of w2 out of currentBatches().
        QVERIFY(!s.workExperience[1].isCurrent);
        QCOMPARE(s.workExperience[2].batches(), qint64(0));
        // All jobs count here: 3 + 4 + 0 = 7. The current total is 3, from w1 alone, and w3
        // without subjects adds 0.
        QCOMPARE(s.totalBatches(), qint64(7));
        QCOMPARE(s.currentBatches(), qint64(3));
        QCOMPARE(s.extraCurricular[0].institutionName, QString("Club"));
        QCOMPARE(s.achievements[0].year, QString("2021"));
        QCOMPARE(s.achievements[0].id, QString("a1"));
        QVERIFY(Staff::fromJson(obj("{}")).salaryCredits.isEmpty());
    }

    // clang-format off
    void depts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        // The single department is used only when the list is empty; the two are never merged.
        QTest::newRow("list wins") << QByteArray(R"({"departments":["Maths","Art"],"department":"Science"})")
                                   << QStringList{"Maths", "Art"};
        QTest::newRow("single") << QByteArray(R"({"departments":[],"department":"Science"})")
                                << QStringList{"Science"};
        // The empty element is dropped while decoding, which leaves an empty list, and the empty
        // single department must not come back as a list holding one empty text.
        QTest::newRow("none") << QByteArray(R"({"departments":[""],"department":""})") << QStringList{};
    }
    // clang-format on
    void depts()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        QCOMPARE(Staff::fromJson(obj(body)).depts(), expected);
    }

    // clang-format off
    void yearsHere_data()
    {
        QTest::addColumn<QString>("joined");
        QTest::addColumn<QDateTime>("now");
        // The -1 can stand for "no value" because a joining date in the future gives 0, so no row
        // expects a real negative count.
        QTest::addColumn<qint64>("expected"); // -1 for none
        const QDateTime noon = at(2025, 6, 2, 12);
        // A plain anniversary is not yet a full year here. The results fit a year of 365.25 days:
        // 365 days is just under one, 366 just over, and 1460 is about 3.997, which is cut to 3.
        QTest::newRow("365 days") << QString("2024-06-02") << noon << qint64(0);
        QTest::newRow("366 days") << QString("2024-06-01") << noon << qint64(1);
        QTest::newRow("1460 days") << QString("2021-06-03") << noon << qint64(3); // 365-day years would give 4
        QTest::newRow("future") << QString("2026-01-01") << noon << qint64(0);
        QTest::newRow("unreadable") << QString("2024-13-01") << noon << qint64(-1);
        QTest::newRow("empty") << QString() << noon << qint64(-1);
    }
    // clang-format on
    void yearsHere()
    {
        QFETCH(QString, joined);
        QFETCH(QDateTime, now);
        QFETCH(qint64, expected);
        // yearsHere() takes no argument and reads the current time itself, so the clock is fixed
        // before the call. Otherwise the day counts in the rows would change with the date of the
        // run.
        Clock::Fixed fixed(now);
        Staff s;
        // Set directly and not through fromJson, so the date reaches yearsHere() exactly as the
        // row gives it.
        s.joiningDate = joined;
        const auto years = s.yearsHere();
        QCOMPARE(years.value_or(-1), expected);
    }

    void preview()
    {
        // Two nested objects are flattened into one record: identity comes from account, the rest
        // from profile. The text "6" and the empty subject show that the Staff rules for numbers
        // and lists apply here too.
        const StaffPreview p = StaffPreview::fromJson(obj(R"({
            "account":{"ilvaranId":"ILV-100200","name":"Asha Rao","email":"a@x.in","avatar":"a.png"},
            "profile":{"qualification":"M.Sc","phone":"98","city":"Pune","state":"MH","experienceYears":"6",
                       "subjects":["Maths",""]},
            "alreadyStaff":false})"));
        QCOMPARE(p.ilvaranId, QString("ILV-100200"));
        QCOMPARE(p.name, QString("Asha Rao"));
        QCOMPARE(p.qualification, QString("M.Sc"));
        QCOMPARE(p.experienceYears, qint64(6));
        QCOMPARE(p.subjects, QStringList{"Maths"});
        QVERIFY(!p.alreadyStaff);

        const StaffPreview empty = StaffPreview::fromJson(obj("{}"));
        QVERIFY(empty.name.isEmpty() && empty.ilvaranId.isEmpty() && empty.city.isEmpty());
        // A null section is treated like a missing one, whereas previewShape() expects a text or a
        // list in its place to throw.
        QVERIFY(!StaffPreview::fromJson(obj(R"({"account":null,"profile":null})")).alreadyStaff);
    }

    // clang-format off
    void alreadyStaff_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("expected");
        QTest::newRow("alreadyStaff") << QByteArray(R"({"alreadyStaff":true})") << true;
        QTest::newRow("exists alone") << QByteArray(R"({"exists":true})") << true;
        // Only a JSON true counts for either key; the text "true" and the number 1 do not.
        QTest::newRow("exists as text") << QByteArray(R"({"exists":"true"})") << false;
        QTest::newRow("alreadyStaff as 1") << QByteArray(R"({"alreadyStaff":1})") << false;
        // The two keys are joined by "or": a false alreadyStaff does not hide a true exists.
        QTest::newRow("false, else exists") << QByteArray(R"({"alreadyStaff":false,"exists":true})") << true;
        QTest::newRow("neither") << QByteArray(R"({"alreadyStaff":false,"exists":false})") << false;
    }
    // clang-format on
    void alreadyStaff()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, expected);
        QCOMPARE(StaffPreview::fromJson(obj(body)).alreadyStaff, expected);
    }

    // clang-format off
    void previewShape_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("account a text") << QByteArray(R"({"account":"ILV-1"})");
        QTest::newRow("profile a list") << QByteArray(R"({"profile":[]})");
        QTest::newRow("subjects a text") << QByteArray(R"({"profile":{"subjects":"Maths"}})");
    }
    // clang-format on
    void previewShape()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(DecodeError, StaffPreview::fromJson(obj(body)));
    }

    // clang-format off
    void draftNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty column means the key must be missing, which differs from "0", a value that is
        // sent.
        QTest::addColumn<QByteArray>("sent"); // empty: left out
        QTest::newRow("whole") << QString("5") << QByteArray("5");
        QTest::newRow("leading zeros") << QString("007") << QByteArray("7");
        QTest::newRow("zero") << QString("0") << QByteArray("0");
        QTest::newRow("signed") << QString("-2") << QByteArray("-2");
        // Typed input is not cut the way decoded numbers are: 4.5 is left out altogether and not
        // sent as 4.
        QTest::newRow("fraction") << QString("4.5") << QByteArray();
        QTest::newRow("words") << QString("5 years") << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
    }
    // clang-format on
    void draftNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        StaffDraft d;
        d.fullName = "Asha";
        d.experienceYears = typed;
        d.monthlySalary = typed;
        const json::object b = d.body();
        for (const char *key : {"experienceYears", "monthlySalary"}) {
            const json::value *v = dec::field(b, key);
            if (sent.isEmpty()) {
                // The key is passed as the message so that a failure tells which of the two fields
                // broke.
                QVERIFY2(!v, key);
            } else {
                // The null check must come first, since a missing key gives a null pointer and the
                // next line dereferences it. is_int64 makes sure a number is sent, not the typed
                // text.
                QVERIFY2(v && v->is_int64(), key);
                QCOMPARE(dec::serialize(*v), sent);
            }
        }
    }

    void draftBody()
    {
        StaffPreview p;
        p.ilvaranId = "ILV-100200";
        p.name = "Asha Rao";
        p.subjects = {"Maths", "Physics"};
        p.experienceYears = 6;
        StaffDraft d = StaffDraft::fromPreview(p);
        QCOMPARE(d.subjects, QString("Maths, Physics"));
        // Splitting at the commas gives " Maths", " ", " Physics" and an empty tail. Trimming and
        // dropping the empty pieces leaves the two subjects expected below.
        d.subjects = " Maths, , Physics ,";
        const json::object b = d.body();
        QStringList keys;
        for (const auto &kv : b)
            keys << QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size()));
        // Compares the order of the keys as well as their presence, so a new field in body() has
        // to be added here at its place. Blank texts such as gender are still sent, while the
        // blank monthlySalary is left out.
        QCOMPARE(keys, (QStringList{"fullName", "role", "employeeType", "gender", "status", "email", "phone",
                                    "subjects", "qualification", "dateOfBirth", "joiningDate", "address", "city",
                                    "state", "pincode", "emergencyContact", "notes", "experienceYears", "ilvaranId"}));
        QCOMPARE(dec::serialize(b.at("subjects")), QByteArray(R"(["Maths","Physics"])"));
        // The preview sets no role, so this value is the draft's own default.
        QCOMPARE(dec::serialize(b.at("role")), QByteArray(R"("Teacher")"));
        QCOMPARE(dec::serialize(b.at("ilvaranId")), QByteArray(R"("ILV-100200")"));

        Staff s;
        s.id = "s1";
        s.fullName = "Asha Rao";
        // A draft made from an existing record carries no ilvaranId, unlike one made from a
        // preview.
        const json::object edit = StaffDraft::fromStaff(s).body();
        QVERIFY(!edit.contains("ilvaranId"));
        QVERIFY(!edit.contains("experienceYears")); // 0 opens empty and is not sent
        QVERIFY(!edit.contains("monthlySalary"));
    }
};

// Runs the slots without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstStaffRecords)
#include "tst_staff_records.moc"
