// A JSON text parsed in pieces with one list handed out in runs of text:
// the runs hold the list's elements in order, the value is the whole text's
// parse with that list empty, whatever is not such a list is left in the
// value, and a text that is not JSON fails in the value or in a run.

#include "core/json.h"
#include "core/list_parser.h"

#include <boost/json/monotonic_resource.hpp>

#include <QTest>

using namespace ilv;

namespace {

struct Parsed {
    QByteArray value;       // serialized
    QList<QByteArray> runs; // each serialized as an array
    bool handedOut = false;
    QString error;
};

Parsed parse(const QByteArray &text, qsizetype piece, json::monotonic_resource &arena)
{
    Parsed out;
    detail::ListParser parser(&arena, "rows", 2, [&out](std::string run) {
        json::error_code ec;
        const json::value a = json::parse(run, ec);
        if (ec || !a.is_array())
            out.error = QStringLiteral("a run is not JSON: ") + QString::fromStdString(run);
        else
            out.runs.push_back(dec::serialize(a));
    });
    json::error_code ec;
    for (qsizetype at = 0; at < text.size() && !ec; at += piece)
        parser.write(text.constData() + at, size_t(std::min(piece, text.size() - at)), ec);
    if (!ec)
        parser.finish(ec);
    if (ec)
        out.error = QString::fromStdString(ec.message());
    if (!out.error.isEmpty())
        return out;
    out.value = dec::serialize(parser.release());
    out.handedOut = parser.handedOut();
    return out;
}

} // namespace

class TstListParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void handsOutTheList_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("value");    // what is left, serialized
        QTest::addColumn<QList<QByteArray>>("runs");
        QTest::addColumn<bool>("handedOut");

        QTest::newRow("records in runs of two")
            << QByteArray(R"({"rows":[{"a":1},{"a":{"b":[2]}},{"a":3}],"total":3})")
            << QByteArray(R"({"rows":[],"total":3})")
            << QList<QByteArray>{R"([{"a":1},{"a":{"b":[2]}}])", R"([{"a":3}])"} << true;
        QTest::newRow("every kind of element, a nested key of the same name kept")
            << QByteArray("{\"x\":{\"rows\":[1]},\"rows\":[[1,[]],\"s\\\"é\",null,true,1.5,-2,18446744073709551615]}")
            << QByteArray(R"({"x":{"rows":[1]},"rows":[]})")
            << QList<QByteArray>{"[[1,[]],\"s\\\"é\"]", "[null,true]", "[1.5E0,-2]", "[18446744073709551615]"} << true;
        QTest::newRow("empty list") << QByteArray(R"( {"rows" : [ ] } )") << QByteArray(R"({"rows":[]})")
                                    << QList<QByteArray>{} << true;
        QTest::newRow("keys that start alike")
            << QByteArray(R"({"rowsX":[1],"row":[2],"rows":[3]})") << QByteArray(R"({"rowsX":[1],"row":[2],"rows":[]})")
            << QList<QByteArray>{"[3]"} << true;
        QTest::newRow("no such member") << QByteArray(R"({"other":[1]})") << QByteArray(R"({"other":[1]})")
                                        << QList<QByteArray>{} << false;
        QTest::newRow("not a list") << QByteArray(R"({"rows":{"a":[1]}})") << QByteArray(R"({"rows":{"a":[1]}})")
                                    << QList<QByteArray>{} << false;
        QTest::newRow("a list at the top") << QByteArray(R"([{"rows":[1]}])") << QByteArray(R"([{"rows":[1]}])")
                                           << QList<QByteArray>{} << false;
        // The parse of the whole text keeps the last of a key.
        QTest::newRow("the key again after the list")
            << QByteArray(R"({"rows":[1,2],"rows":[3]})") << QByteArray(R"({"rows":[3]})")
            << QList<QByteArray>{"[1,2]"} << false;
        QTest::newRow("the list after the key as something else")
            << QByteArray(R"({"rows":null,"rows":[3]})") << QByteArray(R"({"rows":[]})")
            << QList<QByteArray>{"[3]"} << true;
    }
    // clang-format on
    void handsOutTheList()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, value);
        QFETCH(QList<QByteArray>, runs);
        QFETCH(bool, handedOut);
        // Whole, and cut everywhere: inside keys, strings, numbers and escapes.
        for (const qsizetype piece : {text.size(), qsizetype(1), qsizetype(3)}) {
            json::monotonic_resource arena;
            const Parsed got = parse(text, piece, arena);
            QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
            QCOMPARE(got.value, value);
            QCOMPARE(got.runs, runs);
            QCOMPARE(got.handedOut, handedOut);
        }
    }

    // clang-format off
    void notJson_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("cut inside the list") << QByteArray(R"({"rows":[{"a":1},)");
        QTest::newRow("broken element") << QByteArray(R"({"rows":[{"a":}]})");
        QTest::newRow("elements without a comma") << QByteArray(R"({"rows":[1 2,3]})");
        QTest::newRow("a comma with no element after it") << QByteArray(R"({"rows":[1,2,]})");
        QTest::newRow("a comma with no element before it") << QByteArray(R"({"rows":[,1]})");
        QTest::newRow("the list closed as an object") << QByteArray(R"({"rows":[1,2}})");
        QTest::newRow("a string left open") << QByteArray("{\"rows\":[\"a]}");
        QTest::newRow("more after the value") << QByteArray(R"({"rows":[]} x)");
    }
    // clang-format on
    // clang-format on
    void notJson()
    {
        QFETCH(QByteArray, text);
        for (const qsizetype piece : {text.size(), qsizetype(1)}) {
            json::monotonic_resource arena;
            QVERIFY2(!parse(text, piece, arena).error.isEmpty(), text.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TstListParser)
#include "tst_list_parser.moc"
