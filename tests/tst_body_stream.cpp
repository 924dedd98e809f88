// A body read whole turned into JSON: pieces parsed as one text, blank
// bodies, and what an accepted and a refused body that is not JSON give;
// a body parsed as its pieces arrive is made in its arena.

#include "core/body_stream.h"

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

using namespace ilv;

class TstBodyStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void decodeBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QByteArray>("json"); // as serialized; "null" for none

        QTest::newRow("one block") << 200 << QList<QByteArray>{"{\"a\":[1,2]}"} << false << QByteArray("{\"a\":[1,2]}");
        QTest::newRow("split inside a token")
            << 200 << QList<QByteArray>{"{\"na", "me\":\"Al", "i\",\"n\":12", "34}"} << false
            << QByteArray("{\"name\":\"Ali\",\"n\":1234}");
        QTest::newRow("blank pieces") << 200 << QList<QByteArray>{" \n", "\t", ""} << false << QByteArray("null");
        QTest::newRow("none") << 204 << QList<QByteArray>{} << false << QByteArray("null");
        QTest::newRow("accepted, not JSON") << 200 << QList<QByteArray>{"<html>"} << true << QByteArray();
        QTest::newRow("accepted, cut short") << 201 << QList<QByteArray>{"{\"a\":", "[1"} << true << QByteArray();
        QTest::newRow("refused, not JSON") << 502 << QList<QByteArray>{"<html>"} << false << QByteArray("null");
        QTest::newRow("refused, in pieces")
            << 422 << QList<QByteArray>{"{\"mess", "age\":\"No\"}"} << false << QByteArray("{\"message\":\"No\"}");
    }
    // clang-format on
    void decodeBody()
    {
        QFETCH(int, status);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, fails);
        QFETCH(QByteArray, json);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(DecodeError, detail::decodeBody(status, pieces));
            return;
        }
        const json::value v = detail::decodeBody(status, pieces);
        QCOMPARE(dec::serialize(v), json);
        // An accepted body in pieces is made in its arena, freed at once.
        if (status < 300 && v.is_object())
            QVERIFY(v.get_object().storage().is_deallocate_trivial());
    }

    // The value lives in the kept parse memory, not on the heap value by value.
    void streamedIntoArena()
    {
        QThreadPool decoders;
        auto pool = std::make_shared<detail::ArenaPool>();
        auto stream = std::make_shared<detail::BodyStream>(pool, &decoders);
        for (const char *piece :
             {"{\"rows\":[{\"name\":\"A long enough name not to fit ", "in place\"},", "{\"n\":2}]}"})
            stream->feed(QByteArray(piece));
        QSemaphore done;
        bool inArena = false;
        QByteArray text;
        stream->finish([&, raw = stream.get()] {
            {
                const json::value v = raw->take();
                const json::value &row = v.at("rows").at(0).at("name");
                inArena = v.storage().is_deallocate_trivial() && row.storage().is_deallocate_trivial();
                text = dec::serialize(v);
            }
            raw->recycle();
            done.release();
        });
        done.acquire();
        QVERIFY(inArena);
        QCOMPARE(text, QByteArray("{\"rows\":[{\"name\":\"A long enough name not to fit in place\"},{\"n\":2}]}"));
        QVERIFY(pool->kept() > 0);
    }
};

QTEST_GUILESS_MAIN(TstBodyStream)
#include "tst_body_stream.moc"
