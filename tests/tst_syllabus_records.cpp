// Syllabus records: identifiers, decoding, writing and derived figures.

#include "core/json.h"
#include "models/syllabus.h"

#include <QTest>

#include <limits>

using namespace ilv;

namespace {
// Checks how syllabus records are read from JSON, given identifiers, written back and summed up,
// without any service. This helper parses one record, and tree() below reads a whole list of
// grades. The decoding tests feed in odd shapes and look at the value or the DecodeError that
// results, and the writing tests compare exact bytes. Identifiers come from one counter that lasts
// for the whole run, so the tests that use it depend on what ran before them.
json::object obj(const char *text) { return dec::parse(QByteArray(text)).as_object(); }
SyllabusTree tree(const char *gradesJson)
{
    const json::value v = dec::parse(QByteArray(gradesJson));
    return syllabusFromJson(&v);
}
} // namespace

class TestSyllabusRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs first: nothing else has made an identifier yet.
    void identifiersStartAtZero()
    {
        // Qt Test runs the slots in the order they are declared, so a slot placed above this one
        // that makes an identifier would shift both numbers.
        QCOMPARE(newId(), QStringLiteral("id-c0"));
        QCOMPARE(newId(), QStringLiteral("id-c1"));
    }

    void missingIdGetsANewOne()
    {
        // The same text is decoded twice to show that the identifier is made for each decoding and
        // not derived from the content.
        const char *reply = R"({"name":"Grade 1"})";
        const Grade a = Grade::fromJson(obj(reply));
        const Grade b = Grade::fromJson(obj(reply));
        QVERIFY(a.id.startsWith("id-c"));
        QVERIFY(b.id.startsWith("id-c"));
        QVERIFY(a.id != b.id);
        QCOMPARE(a.name, QStringLiteral("Grade 1"));
        QVERIFY(a.subjects.empty());
        QVERIFY(!a.open);

        // A numeric identifier and name read as their text form.
        const Topic t = Topic::fromJson(obj(R"({"id":7,"name":12})"));
        QCOMPARE(t.id, QStringLiteral("7"));
        QCOMPARE(t.name, QStringLiteral("12"));
    }

    // Records without an identifier never take one that the same tree, or a
    // tree loaded before, already holds.
    void newIdsNeverCollideWithLoaded()
    {
        // mid(4) drops the four characters "id-c". If newId() gives id-c4, next is 5, and id-c5 is
        // what the counter would hand out next.
        const qint64 next = newId().mid(4).toLongLong() + 1;
        const QByteArray taken = "id-c" + QByteArray::number(next);
        // A needs an identifier and comes first, while B, after it, already holds the very one the
        // counter would give. The nested subject holds a higher number still, so the whole tree
        // has to be looked through before A is served.
        QByteArray reply = R"([{"name":"A"},{"id":"TAKEN","name":"B","subjects":[{"id":"id-c900"}]}])";
        reply.replace("TAKEN", taken);
        const json::value v = dec::parse(reply);
        const SyllabusTree grades = syllabusFromJson(&v);
        QCOMPARE(grades.size(), std::size_t(2));
        QCOMPARE(grades.back().id, QString::fromLatin1(taken));
        QVERIFY(grades.front().id != QString::fromLatin1(taken));
        // The highest number in the tree is 900, found in a subject of the later grade, so A gets
        // 901 and the next free one is 902.
        QCOMPARE(grades.front().id, QStringLiteral("id-c901"));
        QCOMPARE(newId(), QStringLiteral("id-c902"));

        // Other shapes leave the counter alone (leading zero, foreign prefix).
        tree(R"([{"id":"id-c05000"},{"id":"x-c7000"},{"id":"id-c12a"}])");
        // Had id-c05000 been counted, this would be id-c5001. The three grades bring their own
        // identifiers, so loading them uses up no number either.
        QCOMPARE(newId(), QStringLiteral("id-c903"));
    }

    // clang-format off
    void hours_data()
    {
        QTest::addColumn<QByteArray>("topic");
        QTest::addColumn<qint64>("hours");
        // Numbers are cut towards zero, so 4.9 gives 4 and -2.5 gives -2, not -3. Text counts only
        // when it is a whole number: "4" gives 4, but "4.5" gives 0 and not 4. Whatever else
        // stands there reads as 0 without an error.
        QTest::newRow("number") << QByteArray(R"({"hours":3})") << qint64(3);
        QTest::newRow("whole text") << QByteArray(R"({"hours":"4"})") << qint64(4);
        QTest::newRow("fraction cut") << QByteArray(R"({"hours":4.9})") << qint64(4);
        QTest::newRow("negative fraction") << QByteArray(R"({"hours":-2.5})") << qint64(-2);
        QTest::newRow("fractional text") << QByteArray(R"({"hours":"4.5"})") << qint64(0);
        QTest::newRow("other text") << QByteArray(R"({"hours":"four"})") << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"hours":null})") << qint64(0);
        QTest::newRow("missing") << QByteArray(R"({})") << qint64(0);
        QTest::newRow("flag") << QByteArray(R"({"hours":true})") << qint64(0);
    }
    // clang-format on
    void hours()
    {
        QFETCH(QByteArray, topic);
        QFETCH(qint64, hours);
        QCOMPARE(Topic::fromJson(obj(topic.constData())).hours, hours);
    }

    // clang-format off
    void listShapes_data()
    {
        QTest::addColumn<QByteArray>("grades");
        QTest::addColumn<bool>("fails");
        // Null stands for an empty list, but an object, a text or a wrong element is refused. The
        // deep row shows that a fault in the topics, four lists below the grade, fails the whole
        // tree.
        QTest::newRow("subjects null") << QByteArray(R"([{"subjects":null}])") << false;
        QTest::newRow("subjects object") << QByteArray(R"([{"subjects":{}}])") << true;
        QTest::newRow("subject not object") << QByteArray(R"([{"subjects":["Maths"]}])") << true;
        QTest::newRow("deep topics text")
            << QByteArray(R"([{"subjects":[{"regulations":[{"chapters":[{"topics":"none"}]}]}]}])") << true;
        QTest::newRow("grade not object") << QByteArray(R"([1])") << true;
        QTest::newRow("grades object") << QByteArray(R"({})") << true;
        QTest::newRow("grades null") << QByteArray("null") << false;
    }
    // clang-format on
    void listShapes()
    {
        QFETCH(QByteArray, grades);
        QFETCH(bool, fails);
        const json::value v = dec::parse(grades);
        bool failed = false;
        try {
            // Only DecodeError counts as a refusal. Another kind of exception would leave the slot
            // uncaught and fail the run.
            syllabusFromJson(&v);
        } catch (const DecodeError &) {
            failed = true;
        }
        QCOMPARE(failed, fails);
    }

    void roundTripKeepsOrderAndKeys()
    {
        // The unknown key "extra" is to be dropped, and the hours come back as numbers: the text
        // "2" as 2, and 3.5 cut to 3.
        const char *text =
            R"([{"id":"g1","name":"Grade 1","extra":1,"subjects":[{"id":"s1","name":"Maths","regulations":)"
            R"([{"id":"r1","name":"Paper I","chapters":[{"id":"c1","name":"Numbers","topics":)"
            R"([{"id":"t1","name":"Counting","hours":"2"},{"id":"t2","name":"Adding","hours":3.5}]}]}]}]}])";
        SyllabusTree grades = tree(text);
        // The open flags are set to show that they stay out of the written text.
        grades.front().open = true;
        grades.front().subjects.front().open = true;
        QCOMPARE(
            dec::serialize(syllabusToJson(grades)),
            QByteArray(R"([{"id":"g1","name":"Grade 1","subjects":[{"id":"s1","name":"Maths","regulations":)"
                       R"([{"id":"r1","name":"Paper I","chapters":[{"id":"c1","name":"Numbers","topics":)"
                       R"([{"id":"t1","name":"Counting","hours":2},{"id":"t2","name":"Adding","hours":3}]}]}]}]}])"));
    }

    // clang-format off
    void saveBody_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("hours");
        QString controls;
        // JSON demands an escape for the characters below 0x20 but not for 0x7f, so the row covers
        // both sides of that rule.
        for (char16_t c = 0; c < 0x20; ++c)
            controls.append(QChar(c));
        controls.append(QChar(0x7f));
        QTest::newRow("plain") << QStringLiteral("Numbers") << qint64(2);
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("quotes and backslashes") << QStringLiteral(R"(a "b" \c\ \"d\" /e/)") << qint64(-1);
        QTest::newRow("control characters") << controls << std::numeric_limits<qint64>::max();
        QTest::newRow("non-ASCII") << QStringLiteral("Élève – 数学 \U0001F4DA\u00a0") << std::numeric_limits<qint64>::min();
        // Half a surrogate pair has no valid UTF-8 form, so both ways of writing must agree on
        // what they put in its place.
        QTest::newRow("lone surrogate") << (QStringLiteral("x") + QChar(0xd800) + QStringLiteral("y")) << qint64(7);
    }
    // clang-format on
    // Written straight as text, a save's body has the bytes of the value
    // tree serialised, at every level and around empty lists.
    void saveBody()
    {
        QFETCH(QString, text);
        QFETCH(qint64, hours);
        // The yardstick: the same body built as a JSON value and then serialised.
        const auto old = [](const SyllabusTree &t) {
            json::object body;
            body["grades"] = syllabusToJson(t);
            return dec::serialize(body);
        };
        // Only the middle grade, the last subject and regulation and the middle chapter are
        // filled. Empty and filled neighbours thus meet at each level, which tests the commas and
        // the empty lists.
        SyllabusTree grades(3);
        for (Grade &g : grades) {
            g.id = text;
            g.name = text + text;
        }
        Grade &g = *std::next(grades.begin());
        g.open = true;
        g.subjects.resize(2);
        Subject &s = g.subjects.back();
        s.name = text;
        s.regulations.resize(2);
        Regulation &r = s.regulations.back();
        r.id = text;
        r.chapters.resize(3);
        Chapter &c = *std::next(r.chapters.begin());
        c.name = text;
        c.topics.resize(2);
        for (Topic &t : c.topics) {
            t.id = text;
            // The leading quote makes the topic names need escaping in the plain and empty rows
            // too.
            t.name = QStringLiteral("\"") + text;
            t.hours = hours;
        }
        QCOMPARE(syllabusSaveBody(grades), old(grades));
        QCOMPARE(syllabusSaveBody({}), old({}));
    }

    void derivedFigures()
    {
        Regulation empty;
        QCOMPARE(empty.totalHours(), qint64(0));
        QCOMPARE(empty.topicCount(), qint64(0));

        const Regulation r = Regulation::fromJson(
            obj(R"({"chapters":[{"topics":[{"hours":2},{"hours":4}]},{"topics":[]},{"topics":[{"hours":-1}]}]})"));
        QCOMPARE(r.chapters.front().hours(), qint64(6));
        QCOMPARE(std::next(r.chapters.begin())->hours(), qint64(0));
        // The chapters give 6, 0 and -1, which makes 5: negative hours are added as they stand.
        // The topics number 2 + 0 + 1 = 3, whatever their hours.
        QCOMPARE(r.totalHours(), qint64(5));
        QCOMPARE(r.topicCount(), qint64(3));
    }

    // These words travel as the scope in the service's queries, so changing one changes the
    // request. Reading them back minds the case: "Extra" gives no scope.
    void scopeNames()
    {
        QCOMPARE(scopeName(SyllabusScope::curriculum), QStringLiteral("curriculum"));
        QCOMPARE(scopeName(SyllabusScope::extra), QStringLiteral("extra"));
        QCOMPARE(scopeFromName("extra"), std::optional(SyllabusScope::extra));
        QVERIFY(!scopeFromName("Extra"));
    }
};

QTEST_GUILESS_MAIN(TestSyllabusRecords)
#include "tst_syllabus_records.moc"
