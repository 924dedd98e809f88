// Decoding of the fee records and the state of a term against a fixed clock.

#include "core/clock.h"
#include "core/json.h"
#include "models/fees.h"

#include <QTest>

using namespace ilv;

namespace {
// Checks two things about fees: how JSON becomes terms, rows and the whole view, and which state a
// term is in at a given moment. The status rows set the dates and the paid flag directly on a
// FeeTerm and hold the clock still, so they do not depend on decoding or on the day the test runs.
// The other slots decode texts through obj(), which expects a JSON object, and compare fields,
// lookups and failures.
json::object obj(const QByteArray &text) { return dec::parse(text).as_object(); }

// The moment is in local time, and the time left out means midnight at the start of the day.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}
} // namespace

// Lets the enum be a column of test data. The macro has to stand outside any namespace, hence the
// qualified name.
Q_DECLARE_METATYPE(ilv::TermStatus)

class TstFeeRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void status_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<TermStatus>("status");
        QTest::addColumn<bool>("started");
        // The two moments lie 2 ms apart, one on each side of the midnight that begins 10 March.
        const QDateTime justIn = at(2025, 3, 10, 0, 0, 0, 1);
        const QDateTime lastMs = at(2025, 3, 9, 23, 59, 59, 999);
        // A term is overdue on its due date already: due 2025-03-10, it is overdue at 00:00:00.001
        // that day and still pending at 23:59:59.999 the evening before.
        QTest::newRow("due today, just after midnight")
            << QString("2025-01-01") << QString("2025-03-10") << false << justIn << TermStatus::overdue << true;
        QTest::newRow("due today, seen the evening before")
            << QString("2025-01-01") << QString("2025-03-10") << false << lastMs << TermStatus::pending << true;
        QTest::newRow("due tomorrow")
            << QString("2025-01-01") << QString("2025-03-11") << false << at(2025, 3, 10, 23, 59) << TermStatus::pending
            << true;
        // The start is inclusive: at exactly 00:00 on the start date the term has started.
        QTest::newRow("starts at this very moment")
            << QString("2025-03-10") << QString("2025-04-10") << false << at(2025, 3, 10) << TermStatus::pending << true;
        // Not having started outranks a due date long past, so the term is upcoming and not
        // overdue.
        QTest::newRow("starts tomorrow, due long ago")
            << QString("2025-03-11") << QString("2024-01-01") << false << at(2025, 3, 10, 23, 59, 59, 999)
            << TermStatus::upcoming << false;
        // Paid outranks both upcoming and overdue, but started() looks at the start date alone and
        // stays false here.
        QTest::newRow("paid before its start")
            << QString("2025-04-01") << QString("2025-04-30") << true << justIn << TermStatus::paid << false;
        QTest::newRow("paid and overdue")
            << QString("2025-01-01") << QString("2025-02-01") << true << justIn << TermStatus::paid << true;
        // Without a start date a term counts as started, and without a due date it does not become
        // overdue.
        QTest::newRow("no dates") << QString() << QString() << false << justIn << TermStatus::pending << true;
        // Ten characters long but no real date, so it counts as no start date, and the due date of
        // 1 March decides.
        QTest::newRow("start not a date")
            << QString("2025-13-40") << QString("2025-03-01") << false << justIn << TermStatus::overdue << true;
        QTest::newRow("due not a date")
            << QString("2025-01-01") << QString("soon-ish!!") << false << justIn << TermStatus::pending << true;
    }
    // clang-format on
    void status()
    {
        QFETCH(QString, start);
        QFETCH(QString, due);
        QFETCH(bool, paid);
        QFETCH(QDateTime, now);
        QFETCH(TermStatus, status);
        QFETCH(bool, started);
        // started() and status() take no time argument, so the clock must be fixed before they are
        // called and stay so until both have been compared.
        Clock::Fixed fixed(now);
        FeeTerm t;
        t.startDate = start;
        t.dueDate = due;
        t.paid = paid;
        QCOMPARE(t.started(), started);
        QCOMPARE(t.status(), status);
    }

    void term()
    {
        const FeeTerm t = FeeTerm::fromJson(obj(R"({"name":"Term 1","startDate":"2025-01-01T00:00:00Z",
            "dueDate":"2025-1-31","amount":"12000","paid":"true","concession":"merit"})"));
        QCOMPARE(t.startDate, QString("2025-01-01"));
        QCOMPARE(t.dueDate, QString()); // unpadded: no date
        QCOMPARE(t.amount, qint64(12000));
        // The text "true" does not count as paid; the next line shows that the JSON value true
        // does.
        QVERIFY(!t.paid);
        QVERIFY(FeeTerm::fromJson(obj(R"({"paid":true})")).paid);
    }

    void row()
    {
        const FeeRow r = FeeRow::fromJson(obj(R"({"_id":"st1","fullName":"Asha","className":10,"status":"overdue",
            "discount":"500","net":29500.9,"paid":"10000","balance":19500,"nextDue":"7.5","nextDueDate":"2025-04-30T10:00:00Z",
            "rollNo":7,"totalFee":30000,
            "terms":[{"name":"Term 1"},{"name":"Term 2","concession":"Sibling"},{"name":"Term 3","concession":"Merit"}],
            "payments":[{"date":"2025-01-05","mode":"Cash","termName":"Term 1","amount":100},
                        {"date":"2025-01-06","mode":"UPI","termName":"Term 1"},
                        {"date":"2025-02-01","mode":"Card","termName":""}]})"));
        QCOMPARE(r.id, QString("st1"));
        QCOMPARE(r.className, QString("10"));
        QCOMPARE(r.discount, qint64(500));
        // A fraction in a JSON number is cut off, not rounded: 29500.9 gives 29500.
        QCOMPARE(r.net, qint64(29500));
        QCOMPARE(r.paid, qint64(10000));
        // A text must hold a whole number: "500" is read as 500 above, but "7.5" gives 0 and is
        // not cut to 7.
        QCOMPARE(r.nextDue, qint64(0));
        QCOMPARE(r.nextDueDate, QString("2025-04-30"));
        // The first term that has a concession decides: Term 1 has none, so Sibling from Term 2
        // wins over Merit from Term 3.
        QCOMPARE(r.concession(), QString("Sibling"));
        // Two payments name Term 1, and the first in the list is the one found.
        QCOMPARE(r.paymentFor("Term 1")->mode, QString("Cash"));
        // Names are matched by exact case. No match gives a null result, so a caller must test it
        // before using ->.
        QVERIFY(!r.paymentFor("term 1"));
        QVERIFY(!r.paymentFor("Term 2"));
        // An empty name is looked up like any other and finds the payment whose termName is empty.
        QCOMPARE(r.paymentFor("")->mode, QString("Card"));
        QVERIFY(FeeRow::fromJson(obj("{}")).concession().isEmpty());
    }

    void view()
    {
        const FeesView v = FeesView::fromJson(obj(R"({"rows":[{"_id":"a"},{"_id":"b"}],
            "summary":{"students":"2","net":60000,"collected":10000,"balance":50000,"overdueAmount":5000,
                       "paid":0,"pending":2,"overdue":"1"}})"));
        QCOMPARE(v.rows.size(), 2);
        QCOMPARE(v.summary.students, qint64(2));
        QCOMPARE(v.summary.overdueAmount, qint64(5000));
        QCOMPARE(v.summary.overdue, qint64(1));

        // A missing summary and a null one both leave every total checked here at zero, and
        // missing rows give an empty list.
        for (const char *body : {"{}", R"({"summary":null})"}) {
            const FeesView e = FeesView::fromJson(obj(body));
            QVERIFY(e.rows.isEmpty());
            QCOMPARE(e.summary.net, qint64(0));
            QCOMPARE(e.summary.students, qint64(0));
        }
    }

    // clang-format off
    void shapeFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("summary a list") << QByteArray(R"({"summary":[]})");
        QTest::newRow("rows an object") << QByteArray(R"({"rows":{}})");
        QTest::newRow("row not an object") << QByteArray(R"({"rows":["a"]})");
        QTest::newRow("terms a text") << QByteArray(R"({"rows":[{"terms":"none"}]})");
        // A null payment fails although a null summary is accepted: an element of a list must be
        // an object.
        QTest::newRow("payment not an object") << QByteArray(R"({"rows":[{"payments":[null]}]})");
    }
    // clang-format on
    void shapeFailures()
    {
        QFETCH(QByteArray, body);
        // Each body is itself a valid object, so the error comes from the wrong shape inside it
        // and not from obj().
        QVERIFY_THROWS_EXCEPTION(DecodeError, FeesView::fromJson(obj(body)));
    }
};

QTEST_GUILESS_MAIN(TstFeeRecords)
#include "tst_fee_records.moc"
