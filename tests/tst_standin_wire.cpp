// The stand-in on the wire: compressed replies for a client that asks,
// identical writes kept once however many arrive together, and a write's
// answer dropped on request.

#include "core/api_client.h"
#include "core/json.h"
#include "services/batch_service.h"
#include "support/fake_service.h"
#include "support/standin_process.h"

#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

#include <memory>
#include <vector>

using namespace ilv;
using ilv::test::await;

namespace {

struct RawReply {
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

// One request on a connection of its own, read to the end of its body.
RawReply exchange(quint16 port, const QByteArray &head, const QByteArray &body = {})
{
    RawReply out;
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(10000))
        return out;
    s.write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QByteArray all;
    while (s.waitForReadyRead(30000) || s.bytesAvailable() > 0)
        all += s.readAll();
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return out;
    for (const QByteArray &line : all.left(end).split('\n').mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            out.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    out.body = all.mid(end + 4);
    return out;
}

} // namespace

class TstStandinWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(standin_.start(), qPrintable(standin_.error()));
        api_ = standin_.client();
        (void)ilv::test::StandinProcess::signInAsInstitute(*api_);
        const RawReply login = exchange(standin_.port(),
                                        "POST /api/auth/login HTTP/1.1\r\nHost: x\r\n"
                                        "Content-Type: application/json\r\n",
                                        R"({"identifier":"office@oakvantry.example","password":"demo1234"})");
        cookie_ = login.headers.value("set-cookie").split(';').first();
        QVERIFY(!cookie_.isEmpty());
    }
    void cleanupTestCase()
    {
        api_.reset();
        QVERIFY(standin_.running());
    }

    // A large reply goes out in the coding the client accepts, and is the
    // same JSON once decoded; a small one, or one for a client that accepts
    // none, goes out as it is.
    // clang-format off
    void compressedReplies_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("accept"); // empty: no Accept-Encoding
        QTest::addColumn<QByteArray>("coding");
        QTest::newRow("gzip") << QByteArray("/api/staff") << QByteArray("gzip, deflate") << QByteArray("gzip");
        QTest::newRow("deflate only") << QByteArray("/api/staff") << QByteArray("deflate") << QByteArray("deflate");
        QTest::newRow("gzip refused") << QByteArray("/api/staff") << QByteArray("gzip;q=0, deflate")
                                      << QByteArray("deflate");
        QTest::newRow("identity") << QByteArray("/api/staff") << QByteArray("identity") << QByteArray();
        QTest::newRow("none asked") << QByteArray("/api/staff") << QByteArray() << QByteArray();
        QTest::newRow("small reply") << QByteArray("/api/auth/me") << QByteArray("gzip") << QByteArray();
    }
    // clang-format on
    void compressedReplies()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, accept);
        QFETCH(QByteArray, coding);
        const QByteArray head = "GET " + path + " HTTP/1.1\r\nHost: x\r\nCookie: " + cookie_ + "\r\n";
        const RawReply plain = exchange(standin_.port(), head);
        const RawReply r =
            exchange(standin_.port(), accept.isEmpty() ? head : head + "Accept-Encoding: " + accept + "\r\n");
        QCOMPARE(r.headers.value("content-encoding"), coding);
        QCOMPARE(r.headers.value("content-length").toLongLong(), r.body.size());
        QVERIFY(plain.headers.value("content-encoding").isEmpty());
        if (coding.isEmpty()) {
            QCOMPARE(r.body, plain.body);
            return;
        }
        QVERIFY2(r.body.size() * 4 < plain.body.size(), QByteArray::number(r.body.size()));
        if (coding == "deflate") {
            // A zlib stream: what qUncompress reads after its length prefix.
            QByteArray sized(4, '\0');
            qToBigEndian(quint32(plain.body.size()), sized.data());
            QCOMPARE(qUncompress(sized + r.body), plain.body);
        } else {
            QVERIFY(r.body.startsWith("\x1f\x8b"));
        }
        // The client asks for it and reads it.
        const json::value decoded = await(api_->get(QString::fromUtf8(path.mid(4))));
        QCOMPARE(dec::serialize(decoded), dec::serialize(dec::parse(plain.body)));
    }

    // With --drop-answer, the first matching write is carried out and its
    // connection closed without the answer: the client cannot tell whether
    // it went through, and reading back shows that it did. The next one is
    // answered.
    void droppedAnswerIsStored()
    {
        ilv::test::StandinProcess dropping(QStringLiteral(ILV_BIN_DIR "/ilvaran_standin"));
        QVERIFY2(dropping.start({QStringLiteral("--drop-answer"), QStringLiteral("POST /api/holidays")}),
                 qPrintable(dropping.error()));
        auto api = dropping.client();
        (void)ilv::test::StandinProcess::signInAsInstitute(*api);
        BatchService batches(*api);
        const QString year = QStringLiteral("2025-2026");
        const int before = int(await(batches.holidays(year, QString())).holidays.size());
        try {
            (void)await(batches.addHoliday(year, QStringLiteral("Harvest Day"), QStringLiteral("Local holiday"),
                                           QStringLiteral("2026-01-14"), QString(), QString()));
            QFAIL("answered");
        } catch (const TransportError &e) {
            QVERIFY(e.unanswered());
        }
        QCOMPARE(int(await(batches.holidays(year, QString())).holidays.size()), before + 1);
        const HolidayData next =
            await(batches.addHoliday(year, QStringLiteral("Kite Day"), QStringLiteral("Local holiday"),
                                     QStringLiteral("2026-01-15"), QString(), QString()));
        QCOMPARE(int(next.holidays.size()), before + 2);
    }

    // Thirty identical additions at once keep one holiday.
    void identicalWritesKeptOnce()
    {
        BatchService batches(*api_);
        const QString year = QStringLiteral("2025-2026");
        const int before = int(await(batches.holidays(year, QString())).holidays.size());
        std::vector<QCoro::Task<HolidayData>> calls;
        for (int i = 0; i < 30; ++i)
            calls.push_back(batches.addHoliday(year, QStringLiteral("Founders' Day"), QStringLiteral("Local holiday"),
                                               QStringLiteral("2026-01-20"), QStringLiteral("2026-01-20"), QString()));
        for (auto &c : calls)
            (void)await(std::move(c));
        const HolidayData after = await(batches.holidays(year, QString()));
        QCOMPARE(int(after.holidays.size()), before + 1);
        // Another day is another holiday.
        const HolidayData more =
            await(batches.addHoliday(year, QStringLiteral("Founders' Day"), QStringLiteral("Local holiday"),
                                     QStringLiteral("2026-01-21"), QString(), QString()));
        QCOMPARE(int(more.holidays.size()), before + 2);
    }

private:
    ilv::test::StandinProcess standin_{QStringLiteral(ILV_BIN_DIR "/ilvaran_standin")};
    std::unique_ptr<ApiClient> api_;
    QByteArray cookie_;
};

QTEST_GUILESS_MAIN(TstStandinWire)
#include "tst_standin_wire.moc"
