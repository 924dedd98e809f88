// The shared decoding rules, one table per rule family.

#include "core/json.h"

#include <QMap>
#include <QTest>

#include <limits>
#include <optional>

using namespace ilv;

namespace {
// The literal must hold an object at its root, because as_object throws for another kind of value.
// Returning by value gives the caller an object that does not depend on the temporary parse
// result.
json::object obj(const char *text) { return dec::parse(QByteArray(text)).as_object(); }

// A record decoded by fromJson, as the large lists are.
struct Numbered {
    // Lists from numberedList count from 0 and a missing integer decodes to 0, so -1 marks a
    // record that was made but not filled from JSON.
    qint64 n = -1;
    QStringList tags;
    // records<Numbered> uses this when no decoder is passed to it. It throws DecodeError when tags
    // is something other than a list, which recordsInSlices uses to provoke a failure inside a
    // record.
    static Numbered fromJson(const json::object &o)
    {
        return {dec::integer(dec::field(o, "n")), dec::texts(o, "tags")};
    }
    // Compares n and tags, so two whole QLists can be checked with a single ==, order included.
    bool operator==(const Numbered &) const = default;
};

// {"v":[{"n":0,"tags":["t0"]}, ...]} with the elements at `bad` replaced.
QByteArray numberedList(int count, const QMap<int, QByteArray> &bad = {})
{
    // For example, a count of 2 with {1, "2"} in bad gives {"v":[{"n":0,"tags":["t0"]},2]}.
    QByteArray out = R"({"v":[)";
    for (int i = 0; i < count; ++i) {
        // The comma goes before each element but the first, since JSON allows none after the last.
        if (i)
            out += ',';
        // QMap::value falls back to the numbered record when i is not a key of bad. A replacement
        // goes in as raw JSON without quoting, so it must be valid JSON itself or the whole text
        // fails to parse instead of the one element.
        out += bad.value(i, R"({"n":)" + QByteArray::number(i) + R"(,"tags":["t)" + QByteArray::number(i) + R"("]})");
    }
    return out + "]}";
}
} // namespace

// Qt Test runs each private slot as a test. A slot named like another with _data added fills a
// table first, and the test then runs once for each row. QFETCH finds a column by its name and
// checks its type, so a variable in the test must match its addColumn line in both.
class TstJsonRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void text_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("lenient");
        // True where optText gives no value at all, which is for an absent or null field only. An
        // empty text is still a value.
        QTest::addColumn<bool>("optNone");
        QTest::newRow("absent") << QByteArray("{}") << QString() << true;
        QTest::newRow("null") << QByteArray(R"({"v":null})") << QString() << true;
        QTest::newRow("text") << QByteArray(R"({"v":"Asha"})") << QString("Asha") << false;
        // QCOMPARE treats a null QString and an empty one as equal, so the first column cannot
        // tell this row from the absent one. The optNone column does.
        QTest::newRow("empty text") << QByteArray(R"({"v":""})") << QString() << false;
        QTest::newRow("integer") << QByteArray(R"({"v":5})") << QString("5") << false;
        QTest::newRow("negative") << QByteArray(R"({"v":-12})") << QString("-12") << false;
        // The text of a real keeps its fraction part even when that is zero, so 5.0 and 5 read
        // differently.
        QTest::newRow("whole real") << QByteArray(R"({"v":5.0})") << QString("5.0") << false;
        QTest::newRow("fraction") << QByteArray(R"({"v":7.25})") << QString("7.25") << false;
        QTest::newRow("true") << QByteArray(R"({"v":true})") << QString("true") << false;
        QTest::newRow("false") << QByteArray(R"({"v":false})") << QString("false") << false;
        // Inside a list a null is written out as the word, while a field that is itself null reads
        // as empty. Nested texts lose their quotes.
        QTest::newRow("list") << QByteArray(R"({"v":[1,"a",null]})") << QString("[1, a, null]") << false;
        QTest::newRow("object") << QByteArray(R"({"v":{"a":1}})") << QString("{a: 1}") << false;
        // The raw literal keeps the backslashes, so it is the JSON parser that turns the escapes
        // into characters.
        QTest::newRow("unicode") << QByteArray(R"({"v":"\u0905\u0936\u093e"})") << QString::fromUtf8("अशा")
                                 << false;
    }
    // clang-format on
    void text()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, lenient);
        QFETCH(bool, optNone);
        // auto drops the reference, so o is an object of its own and stays valid after the
        // temporary from parse is destroyed at the end of the statement.
        const auto o = dec::parse(body).as_object();
        QCOMPARE(dec::text(o, "v"), lenient);
        QCOMPARE(!dec::optText(o, "v").has_value(), optNone);
    }

    void strictText()
    {
        QCOMPARE(dec::strictText(obj(R"({"v":"a"})"), "v"), QString("a"));
        // Strict refers to the type only: null still reads as empty, while a number or a flag
        // throws instead of being turned into text.
        QCOMPARE(dec::strictText(obj(R"({"v":null})"), "v"), QString());
        QVERIFY(!dec::strictOptText(obj("{}"), "v"));
        QCOMPARE(*dec::strictOptText(obj(R"({"v":""})"), "v"), QString());
        QVERIFY_THROWS_EXCEPTION(DecodeError, dec::strictText(obj(R"({"v":1})"), "v"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, dec::strictOptText(obj(R"({"v":false})"), "v"));
    }

    // clang-format off
    void integer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("lenient");
        // The result with Numbers::Only, where a text counts as 0 however well it would read as a
        // number.
        QTest::addColumn<qint64>("numbersOnly");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("absent") << QByteArray("{}") << qint64(0) << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"v":null})") << qint64(0) << qint64(0);
        QTest::newRow("number") << QByteArray(R"({"v":42})") << qint64(42) << qint64(42);
        QTest::newRow("fraction truncates") << QByteArray(R"({"v":7.9})") << qint64(7) << qint64(7);
        // Truncation goes towards zero. Rounding down would give -8 here.
        QTest::newRow("negative fraction") << QByteArray(R"({"v":-7.9})") << qint64(-7) << qint64(-7);
        QTest::newRow("numeric text") << QByteArray(R"({"v":"12"})") << qint64(12) << qint64(0);
        QTest::newRow("signed text") << QByteArray(R"({"v":"-3"})") << qint64(-3) << qint64(0);
        QTest::newRow("plus text") << QByteArray(R"({"v":"+3"})") << qint64(3) << qint64(0);
        // A text must be a whole number in full. "7.5" gives 0 and not 7, although a JSON number
        // with a fraction is truncated.
        QTest::newRow("decimal text") << QByteArray(R"({"v":"7.5"})") << qint64(0) << qint64(0);
        // The default mode does not trim; paddedAndPlainNumbers covers the mode that does.
        QTest::newRow("spaced text") << QByteArray(R"({"v":" 7"})") << qint64(0) << qint64(0);
        QTest::newRow("bare sign") << QByteArray(R"({"v":"-"})") << qint64(0) << qint64(0);
        // A flag is not counted as 1.
        QTest::newRow("flag") << QByteArray(R"({"v":true})") << qint64(0) << qint64(0);
        QTest::newRow("list") << QByteArray(R"({"v":[1]})") << qint64(0) << qint64(0);
        // This is 2^64 - 1, which fits only an unsigned 64-bit integer. It must stop at the qint64
        // maximum; a plain cast would wrap it to -1.
        QTest::newRow("uint64 beyond") << QByteArray(R"({"v":18446744073709551615})") << max << max;
        // Converting a double outside the range of qint64 is undefined behaviour in C++, so the
        // limit has to be applied before the cast.
        QTest::newRow("real beyond") << QByteArray(R"({"v":1e300})") << max << max;
        QTest::newRow("real below") << QByteArray(R"({"v":-1e300})") << min << min;
        // Digits that run past the range give the nearest limit, not the 0 that an unreadable text
        // gives.
        QTest::newRow("text beyond") << QByteArray(R"({"v":"99999999999999999999"})") << max << qint64(0);
        QTest::newRow("text below") << QByteArray(R"({"v":"-99999999999999999999"})") << min << qint64(0);
        // The lowest value has a magnitude one above the highest, so reading the digits as a
        // positive qint64 and then negating would overflow on this text.
        QTest::newRow("text min") << QByteArray(R"({"v":"-9223372036854775808"})") << min << qint64(0);
        QTest::newRow("text max") << QByteArray(R"({"v":"9223372036854775807"})") << max << qint64(0);
    }
    // clang-format on
    void integer()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, lenient);
        QFETCH(qint64, numbersOnly);
        const auto o = dec::parse(body).as_object();
        QCOMPARE(dec::integer(o, "v"), lenient);
        QCOMPARE(dec::integer(o, "v", dec::Numbers::Only), numbersOnly);
    }

    void realNumbers()
    {
        QCOMPARE(dec::real(obj(R"({"v":2.5})"), "v"), 2.5);
        QCOMPARE(dec::real(obj(R"({"v":"2.5"})"), "v"), 2.5);
        QCOMPARE(dec::real(obj(R"({"v":"2.5"})"), "v", dec::Numbers::Only), 0.0);
        // An unreadable text gives 0.0 and does not throw. Where a missing value must be told from
        // a real zero, optReal is the call to use.
        QCOMPARE(dec::real(obj(R"({"v":"x"})"), "v"), 0.0);
        QVERIFY(!dec::optReal(obj(R"({"v":null})"), "v"));
    }

    // clang-format off
    void flags_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Only the JSON value true itself gives true; the text "true" and the number 1 do not.
        QTest::addColumn<bool>("exact");
        // Only the JSON value false gives false. For 0, flag therefore says false while
        // flagDefaultTrue says true.
        QTest::addColumn<bool>("defaultTrue");
        // True for a value of whatever type other than null, so a false flag and an empty object
        // count as present.
        QTest::addColumn<bool>("present");
        QTest::newRow("absent") << QByteArray("{}") << false << true << false;
        QTest::newRow("null") << QByteArray(R"({"v":null})") << false << true << false;
        QTest::newRow("true") << QByteArray(R"({"v":true})") << true << true << true;
        QTest::newRow("false") << QByteArray(R"({"v":false})") << false << false << true;
        QTest::newRow("text true") << QByteArray(R"({"v":"true"})") << false << true << true;
        QTest::newRow("one") << QByteArray(R"({"v":1})") << false << true << true;
        QTest::newRow("zero") << QByteArray(R"({"v":0})") << false << true << true;
        QTest::newRow("object") << QByteArray(R"({"v":{}})") << false << true << true;
    }
    // clang-format on
    void flags()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, exact);
        QFETCH(bool, defaultTrue);
        QFETCH(bool, present);
        const auto o = dec::parse(body).as_object();
        QCOMPARE(dec::flag(o, "v"), exact);
        QCOMPARE(dec::flagDefaultTrue(o, "v"), defaultTrue);
        QCOMPARE(dec::present(o, "v"), present);
    }

    void listsAndObjects()
    {
        // Absent and null both mean empty, but a value of another type throws, so a malformed
        // reply is not mistaken for an empty one.
        QVERIFY(dec::list(obj("{}"), "v").empty());
        QVERIFY(dec::list(obj(R"({"v":null})"), "v").empty());
        QCOMPARE(dec::list(obj(R"({"v":[1,2]})"), "v").size(), size_t(2));
        QVERIFY_THROWS_EXCEPTION(DecodeError, dec::list(obj(R"({"v":{}})"), "v"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, dec::list(obj(R"({"v":"x"})"), "v"));
        QVERIFY(dec::object(obj(R"({"v":null})"), "v").empty());
        // An empty list is not accepted as an empty object; the type decides, not the lack of
        // content.
        QVERIFY_THROWS_EXCEPTION(DecodeError, dec::object(obj(R"({"v":[]})"), "v"));
        QVERIFY(!dec::optObject(obj("{}"), "v"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, dec::optObject(obj(R"({"v":3})"), "v"));
        // asObject works on a value already in hand, here the root of a document, with no field
        // name to look up.
        QVERIFY_THROWS_EXCEPTION(DecodeError, dec::asObject(dec::parse("[]")));
    }

    // clang-format off
    void textLists_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<QStringList>("dropEmpty");
        QTest::newRow("absent") << QByteArray("{}") << QStringList() << QStringList();
        // A null element becomes the text "null", so dropEmpty keeps it and removes only the
        // element whose text is empty.
        QTest::newRow("mixed") << QByteArray(R"({"v":["a",1,true,null,""]})")
                               << QStringList{"a", "1", "true", "null", ""} << QStringList{"a", "1", "true", "null"};
    }
    // clang-format on
    void textLists()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, plain);
        QFETCH(QStringList, dropEmpty);
        const auto o = dec::parse(body).as_object();
        QCOMPARE(dec::texts(o, "v"), plain);
        QCOMPARE(dec::texts(o, "v", {.dropEmpty = true}), dropEmpty);
        // A single text is not taken as a list of one. The check uses its own input, so it repeats
        // unchanged for each row.
        QVERIFY_THROWS_EXCEPTION(DecodeError, dec::texts(obj(R"({"v":"a"})"), "v"));
    }

    void recordsFailWhole()
    {
        // This type has no fromJson, so records has to be given the decoder as a callable.
        struct R {
            QString a;
        };
        auto fn = [](const json::object &e) { return R{dec::text(e, "a")}; };
        QCOMPARE(dec::records<R>(obj(R"({"v":[{"a":1},{"a":"x"}]})"), "v", fn).size(), 2);
        // The first element decodes well, but the 2 after it is not an object. The exception
        // leaves the caller with no list at all, not with a list one record short.
        QVERIFY_THROWS_EXCEPTION(DecodeError, dec::records<R>(obj(R"({"v":[{"a":1},2]})"), "v", fn));
    }

    // Lists long enough to be decoded in slices on several threads: the
    // same records in the same order as one by one, and the first failure
    // in the list's order, whatever slice meets it.
    // clang-format off
    void recordsInSlices_data()
    {
        QTest::addColumn<int>("count");
        // The counts lie on both sides of 512, and 1031 is prime, so it cannot be cut into several
        // equal slices. newRow copies the name, so the temporary byte array may go at the end of
        // the statement.
        for (int count : {511, 512, 513, 1031, 5000})
            QTest::newRow(QByteArray::number(count).constData()) << count;
    }
    // clang-format on
    void recordsInSlices()
    {
        QFETCH(int, count);
        const json::value body = dec::parse(numberedList(count));
        const QList<Numbered> sliced = dec::records<Numbered>(body.as_object(), "v");
        // The same decoder passed as a callable gives the reference list that the first result is
        // compared with.
        const QList<Numbered> serial =
            dec::records<Numbered>(body.as_object(), "v", [](const json::object &e) { return Numbered::fromJson(e); });
        QCOMPARE(sliced.size(), count);
        QVERIFY(sliced == serial);
        // Two equal lists could still be wrong in the same way, so the last record is also checked
        // against known values. With a count of 511 it must hold 510 and "t510".
        QCOMPARE(sliced.last().n, count - 1);
        QCOMPARE(sliced.last().tags, QStringList{QStringLiteral("t%1").arg(count - 1)});

        // Returns the message of the DecodeError, or an empty text when decoding succeeds. The
        // message is what tells below which of two bad elements was reported.
        const auto firstFailure = [](const QByteArray &text) -> QString {
            try {
                (void)dec::records<Numbered>(dec::parse(text).as_object(), "v");
            } catch (const DecodeError &e) {
                return QString::fromUtf8(e.what());
            }
            return {};
        };
        // Each kind of failure is first provoked alone, at the end of the list, to learn its
        // message: an element that is no object, and an object whose tags is no list.
        const QString notObject = firstFailure(numberedList(count, {{count - 1, "2"}}));
        const QString noList = firstFailure(numberedList(count, {{count - 1, R"({"tags":"x"})"}}));
        // The two messages must exist and differ, otherwise the comparisons below could not show
        // which failure came first.
        QVERIFY(!notObject.isEmpty() && !noList.isEmpty() && notObject != noList);
        // The bad elements sit near opposite ends, so the later one may be met first in time, yet
        // the one at index 1 must win. noList was learnt at the last index, so this also needs a
        // message that does not depend on the position.
        QCOMPARE(firstFailure(numberedList(count, {{1, R"({"tags":"x"})"}, {count - 1, "2"}})), noList);
        // The same with the two kinds swapped, so that the result cannot come from one kind of
        // failure taking precedence over the other.
        QCOMPARE(firstFailure(numberedList(count, {{1, "2"}, {count - 1, R"({"tags":"x"})"}})), notObject);
    }

    // While a SharedTexts scope lives (a long list's records are decoded in
    // one), a short text decoded again shares the first one's characters; a
    // longer one is a copy of its own. Either reads as its bytes do, and
    // nothing is shared after the scope.
    // clang-format off
    void repeatsShareOneText_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        // Whether two readings are expected to point at the same characters. The limit is 24 bytes
        // of UTF-8, not 24 characters: 13 two-byte letters take 26 bytes and are not shared.
        QTest::addColumn<bool>("shared");
        QTest::newRow("short") << QByteArray("Maharashtra") << true;
        QTest::newRow("24 bytes") << QByteArray("abcdefghijklmnopqrstuvwx") << true;
        QTest::newRow("25 bytes") << QByteArray("abcdefghijklmnopqrstuvwxy") << false;
        QTest::newRow("two-byte letters, 24 bytes") << QByteArray("\xc3\xa9").repeated(12) << true;
        QTest::newRow("two-byte letters, 26 bytes") << QByteArray("\xc3\xa9").repeated(13) << false;
    }
    // clang-format on
    void repeatsShareOneText()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(bool, shared);
        // The text goes between quotes unescaped, so a row must not contain a quote, a backslash
        // or a control character.
        const QByteArray quoted = '"' + utf8 + '"';
        const json::value one = dec::parse("{\"v\":" + quoted + '}');
        // A second document with the text in another place, read below through textForm, so
        // sharing cannot come from both readings using the same JSON value.
        const json::value other = dec::parse("[1," + quoted + ']');
        // Declared outside the block because a is compared again after the scope has ended.
        QString a, b;
        {
            // The scope needs a name. An unnamed temporary would end with its own statement,
            // before the texts are read.
            const dec::SharedTexts scope;
            a = dec::text(one.as_object(), "v");
            b = dec::textForm(other.as_array()[1]);
            QCOMPARE(a, QString::fromUtf8(utf8));
            QCOMPARE(b, a);
            // constData does not detach, so equal pointers mean that both strings use one buffer.
            QCOMPARE(a.constData() == b.constData(), shared);

            // Texts that take one another's place in what is kept still read
            // as their own, whatever came between.
            QStringList want;
            QByteArray list = "[";
            for (int i = 0; i < 3000; ++i) {
                // The remainder is taken before the multiplication, so there are 1500 different
                // texts and each comes twice, 1500 places apart: i = 1 and i = 1501 both end in
                // 7919. At most 8 + 8 bytes, they stay under the sharing limit. Cutting at 8 bytes
                // leaves whole characters for the two-byte rows too.
                const QByteArray t = utf8.left(8) + QByteArray::number(i % 1500 * 7919);
                want << QString::fromUtf8(t);
                list += (i ? ",\"" : "\"") + t + '"';
            }
            const json::value texts = dec::parse(list + ']');
            // The pointer hands over the list itself; this document has no object with a field to
            // look up.
            QCOMPARE(dec::texts(&texts, "v"), want);
        }
        const QString after = dec::text(one.as_object(), "v");
        QCOMPARE(after, a);
        // a still holds its buffer here, so a new string cannot be given the same address by
        // chance, and a different pointer does show a separate copy.
        QVERIFY(after.constData() != a.constData());

        // A long list's records share their repeated texts by themselves.
        struct R {
            QString role;
            static R fromJson(const json::object &o) { return {dec::text(o, "role")}; }
        };
        // 99 elements with a comma after each and one without make 100 records.
        const json::value body = dec::parse(R"({"v":[)" + QByteArray(R"({"role":)" + quoted + "},").repeated(99) +
                                            R"({"role":)" + quoted + "}]}");
        const QList<R> rows = dec::records<R>(body.as_object(), "v");
        QCOMPARE(rows.size(), 100);
        QCOMPARE(rows.first().role, a);
        // No scope is open in this test at this point, so equal pointers for the first and last
        // record show that records provides the sharing.
        QCOMPARE(rows.first().role.constData() == rows.last().role.constData(), shared);
    }

    void datePart()
    {
        const auto o = obj(R"({"long":"2026-03-04T10:00:00Z","short":"2026-3-4","none":null})");
        // Takes the first ten characters, which cuts the text just before the T.
        QCOMPARE(dec::datePart(dec::field(o, "long")), QString("2026-03-04"));
        QCOMPARE(dec::datePart(dec::field(o, "short")), QString("2026-3-4"));
        // With the last argument true, a text shorter than the given length gives nothing.
        // "2026-3-4" has 8 characters of the 10 asked for, while the call above keeps it as it is.
        QCOMPARE(dec::datePart(dec::field(o, "short"), 10, true), QString());
        QCOMPARE(dec::datePart(dec::field(o, "none"), 10, true), QString());
    }

    // clang-format off
    void dates_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The default rule gives the first ten characters, or nothing when there are fewer.
        QTest::addColumn<QString>("date");
        // With ShortDate::Whole a text under ten characters is kept in full; from ten on, both
        // columns agree.
        QTest::addColumn<QString>("whole");
        QTest::newRow("absent") << QByteArray("{}") << QString() << QString();
        QTest::newRow("null") << QByteArray(R"({"v":null})") << QString() << QString();
        QTest::newRow("empty") << QByteArray(R"({"v":""})") << QString() << QString();
        QTest::newRow("date") << QByteArray(R"({"v":"2021-06-01"})") << QString("2021-06-01") << QString("2021-06-01");
        QTest::newRow("date-time") << QByteArray(R"({"v":"2021-06-01T00:00:00.000Z"})") << QString("2021-06-01")
                                   << QString("2021-06-01");
        QTest::newRow("unpadded") << QByteArray(R"({"v":"2021-6-1"})") << QString() << QString("2021-6-1");
        QTest::newRow("nine") << QByteArray(R"({"v":"2021-06-1"})") << QString() << QString("2021-06-1");
        // Only the length counts, not whether the text is a date, so callers can receive ten
        // characters of anything.
        QTest::newRow("not a date") << QByteArray(R"({"v":"soon, or later"})") << QString("soon, or l")
                                    << QString("soon, or l");
        // Numbers are measured by their text: these 8 digits are too short, while the 10 digits in
        // the next row pass.
        QTest::newRow("short number") << QByteArray(R"({"v":20210601})") << QString() << QString("20210601");
        QTest::newRow("long number") << QByteArray(R"({"v":2021060112})") << QString("2021060112")
                                     << QString("2021060112");
        QTest::newRow("flag") << QByteArray(R"({"v":true})") << QString() << QString("true");
        // Characters count, not bytes: 12 bytes are four characters here.
        QTest::newRow("wide, short") << QByteArray(R"({"v":"\u0968\u0966\u0968\u0967"})") << QString()
                                     << QString::fromUtf8("२०२१");
        // The tenth character takes three bytes, so the ten characters take 12. A cut at ten bytes
        // would split it.
        QTest::newRow("wide tenth") << QByteArray(R"({"v":"2021-06-0\u0967T10:00"})")
                                    << QString::fromUtf8("2021-06-0१") << QString::fromUtf8("2021-06-0१");
    }
    // clang-format on
    void dates()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, date);
        QFETCH(QString, whole);
        const auto o = dec::parse(body).as_object();
        QCOMPARE(dec::date(o, "v"), date);
        QCOMPARE(dec::date(o, "v", dec::ShortDate::Whole), whole);
    }

    // clang-format off
    void pointsInTime_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QDateTime>("utc"); // invalid: none
        const QDate day(2025, 3, 5);
        QTest::newRow("absent") << QByteArray("{}") << QDateTime();
        QTest::newRow("null") << QByteArray(R"({"v":null})") << QDateTime();
        QTest::newRow("empty") << QByteArray(R"({"v":""})") << QDateTime();
        QTest::newRow("utc") << QByteArray(R"({"v":"2025-03-05T09:30:00Z"})")
                             << QDateTime(day, QTime(9, 30), Qt::UTC);
        QTest::newRow("milliseconds") << QByteArray(R"({"v":"2025-03-05T09:30:00.250Z"})")
                                      << QDateTime(day, QTime(9, 30, 0, 250), Qt::UTC);
        // 15:00 at five and a half hours ahead of UTC is 09:30 UTC, the same moment as in the
        // first valid row.
        QTest::newRow("offset") << QByteArray(R"({"v":"2025-03-05T15:00:00+05:30"})")
                                << QDateTime(day, QTime(9, 30), Qt::UTC);
        QTest::newRow("words") << QByteArray(R"({"v":"yesterday"})") << QDateTime();
        // An impossible month gives no value; it does not roll over into the next year.
        QTest::newRow("month 13") << QByteArray(R"({"v":"2025-13-05T09:30:00Z"})") << QDateTime();
        // Only texts are read as moments, so a number gives no value.
        QTest::newRow("number") << QByteArray(R"({"v":1741167000})") << QDateTime();
    }
    // clang-format on
    void pointsInTime()
    {
        QFETCH(QByteArray, body);
        QFETCH(QDateTime, utc);
        const std::optional<QDateTime> t = dec::pointInTime(dec::parse(body).as_object(), "v");
        QCOMPARE(t.has_value(), utc.isValid());
        if (t) {
            // QDateTime compares moments, so a local time equals the UTC one here. That is why the
            // time spec needs the separate check that follows.
            QCOMPARE(*t, utc);
            QCOMPARE(t->timeSpec(), Qt::LocalTime);
        }
    }

    void paddedAndPlainNumbers()
    {
        // The raw literal leaves \t and \n to the JSON parser, so the decoded texts hold a real
        // tab and a real newline.
        const auto o = obj(R"({"spaced":" 7\t","signed":"\n-3 ","inside":"7 5","blank":"  ","real":" 2.5 ",)"
                           R"("n":45,"text":"45","flag":true,"none":null})");
        QCOMPARE(dec::integer(o, "spaced", dec::Numbers::OrPaddedText), qint64(7));
        QCOMPARE(dec::integer(o, "spaced"), qint64(0));
        QCOMPARE(dec::integer(o, "signed", dec::Numbers::OrPaddedText), qint64(-3));
        // Only the ends are trimmed. A space between digits makes the text unreadable, giving
        // neither 75 nor 7.
        QCOMPARE(dec::integer(o, "inside", dec::Numbers::OrPaddedText), qint64(0));
        QCOMPARE(dec::integer(o, "blank", dec::Numbers::OrPaddedText), qint64(0));
        QCOMPARE(dec::integer(o, "n", dec::Numbers::OrPaddedText), qint64(45));
        QCOMPARE(dec::real(o, "real", dec::Numbers::OrPaddedText), 2.5);
        QCOMPARE(dec::real(o, "real"), 0.0);
        // The second argument allows padding. parseWhole returns an optional, so a failure can be
        // told from a genuine 0, which dec::integer cannot do.
        QCOMPARE(dec::parseWhole(" +12 ", true).value_or(0), qint64(12));
        QVERIFY(!dec::parseWhole(" +12 "));
        QCOMPARE(dec::optNumber(o, "n").value_or(0), 45.0);
        // optNumber takes JSON numbers only; a text that reads as 45 still gives no value.
        QVERIFY(!dec::optNumber(o, "text"));
        QVERIFY(!dec::optNumber(o, "flag"));
        QVERIFY(!dec::optNumber(o, "none"));
        QVERIFY(!dec::optNumber(o, "absent"));
    }

    void parseAndWrite()
    {
        // Malformed JSON arrives as a DecodeError too, so callers can catch one type for both bad
        // syntax and wrong types.
        QVERIFY_THROWS_EXCEPTION(DecodeError, dec::parse("{oops"));
        json::object o;
        o["themeMode"] = "dark";
        o["showGrid"] = false;
        // The object keeps the order in which its keys were inserted, so the bytes can be compared
        // exactly.
        QCOMPARE(dec::serialize(o), QByteArray(R"({"themeMode":"dark","showGrid":false})"));
        QCOMPARE(dec::textForm(dec::toJson(QString::fromUtf8("₹ ok"))), QString::fromUtf8("₹ ok"));
    }

    // A reply lives in an arena; what is taken out of it stays readable after
    // the reply is gone, moved (the arena goes with it) or assigned (copied).
    void partsOutliveTheReply()
    {
        // Both are declared outside the block so that they are still alive when the reply is
        // destroyed.
        std::optional<json::value> rows;
        json::object meta;
        {
            json::value reply = dec::parse(R"({"rows":[{"name":"a name longer than any inline text"}],)"
                                           R"("meta":{"note":"another text well beyond the inline size"}})");
            // Confirms that the reply is in an arena. Without that, the checks below would say
            // nothing about outliving one.
            QVERIFY(reply.storage().is_deallocate_trivial());
            // Constructing from an rvalue takes over the storage along with the content, so rows
            // shares ownership of the arena and keeps it alive.
            rows.emplace(std::move(reply.as_object()["rows"]));
            // meta already has its own default storage, and an assignment does not change that, so
            // the content is copied out of the arena.
            meta = reply.as_object()["meta"].as_object();
        }
        QCOMPARE(dec::text(rows->as_array().at(0).as_object(), "name"), QString("a name longer than any inline text"));
        QCOMPARE(dec::text(meta, "note"), QString("another text well beyond the inline size"));
        // Shows that meta did not pick up the arena: its storage is one that has to free its
        // memory piece by piece.
        QVERIFY(!meta.storage().is_deallocate_trivial());
    }
};

// Provides a main with a QCoreApplication and no GUI. The moc output is included after it because
// a Q_OBJECT class defined in a source file has no header through which its meta-object code would
// be built.
QTEST_GUILESS_MAIN(TstJsonRules)
#include "tst_json_rules.moc"
