// Activity log records, its vocabulary and LogsService.

#include "models/log_entry.h"
#include "core/json.h"
#include "services/logs_service.h"
#include "support/fake_service.h"

#include <QTest>

using namespace ilv;

namespace {
// The parsed JSON is a temporary that dies at the end of the statement, so the returned record
// must not refer back into it. The text must be a JSON object at its top level.
LogsData logs(const char *text) { return LogsData::fromJson(json::parse(text).as_object()); }
LogEntry entry(const char *text) { return LogEntry::fromJson(json::parse(text).as_object()); }
} // namespace

// Lets LogTone travel in a QVariant, as the test data column in tones_data needs. The macro has to
// stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(ilv::LogTone)

class TestLogsData : public QObject {
    Q_OBJECT
private slots:
    void emptyAnswer()
    {
        // An empty object is a valid answer: absent parts become empty lists, zero counts and an
        // unset time instead of an error.
        const LogsData d = logs("{}");
        QVERIFY(d.areas.isEmpty());
        QVERIFY(d.groups.isEmpty());
        QCOMPARE(d.total, 0);
        QCOMPARE(d.byInstitute, 0);
        QCOMPARE(d.byStaff, 0);
        QVERIFY(!d.latest);
        // Looking up a class the reply does not mention must give no rows and a count of 0, for
        // each class in the vocabulary.
        for (const LogClass &c : logClasses) {
            QVERIFY(d.rowsFor(c.key.toString()).isEmpty());
            QCOMPARE(d.countFor(c.key.toString()), 0);
        }
    }

    void countsAndOrder()
    {
        // Numbers are read leniently. A fraction is cut towards zero, so 12.9 gives 12 and -1.5
        // gives -1, where rounding down would give -2. A number sent as text is not parsed: "12"
        // and "40" both give 0.
        const LogsData d = logs(R"({
            "areas":{"fees":12.9,"admin":"12","trainers":3},
            "total":"40","actors":{"institute":7,"staff":-1.5},
            "latest":"2024-06-01T08:00:00.250Z",
            "groups":{"fees":[{"action":"payment"}],"admin":null,"trainers":[{"action":"added"},{"action":"removed"}]}})");
        // Areas keep the reply's order, and one whose count could not be read stays in the list
        // with 0.
        QCOMPARE(d.areas.size(), 3);
        QCOMPARE(d.areas[0], (QPair<QString, qint64>("fees", 12)));
        QCOMPARE(d.areas[1], (QPair<QString, qint64>("admin", 0)));
        QCOMPARE(d.areas[2].first, QStringLiteral("trainers"));
        QCOMPARE(d.total, 0);
        QCOMPARE(d.byInstitute, 7);
        QCOMPARE(d.byStaff, -1);
        // Compared in UTC, so the result does not depend on the machine's time zone. The 250
        // milliseconds must survive parsing.
        QCOMPARE(d.latest->toUTC(), QDateTime(QDate(2024, 6, 1), QTime(8, 0, 0, 250), Qt::UTC));
        // The null "admin" group still takes a place, which is why "trainers" is at index 2. Its
        // rows are empty, just like those of "exams", which is absent from the reply.
        QCOMPARE(d.groups.size(), 3);
        QCOMPARE(d.groups[2].first, QStringLiteral("trainers"));
        QVERIFY(d.rowsFor("admin").isEmpty());
        const auto rows = d.rowsFor("trainers");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].action, QStringLiteral("removed"));
        QVERIFY(d.rowsFor("exams").isEmpty());
    }

    void entryFields()
    {
        // The unreadable "at" leaves the time unset and does not reject the entry. The detail keys
        // are deliberately out of alphabetical order, also inside "nested", so a container that
        // sorts its keys would fail the checks below.
        const LogEntry e = entry(R"({"id":"l1","area":"fees","action":"payment","summary":"Paid",
            "at":"not a time","actor":{"name":"Asha","kind":"staff","staffId":"ST-1"},
            "target":{"kind":"student","label":"Ravi"},
            "details":{"zeta":1,"amount":2500,"dueDate":"2024-06-01","alpha":null,"nested":{"b":1,"a":2}}})");
        QCOMPARE(e.summary, QStringLiteral("Paid"));
        QVERIFY(!e.at);
        QVERIFY(e.actor.isStaff());
        QCOMPARE(e.actor.staffId, QStringLiteral("ST-1"));
        QCOMPARE(e.targetKind, QStringLiteral("student"));
        QCOMPARE(e.targetLabel, QStringLiteral("Ravi"));
        // Details keep the reply's order and values.
        QStringList keys;
        for (const auto &kv : e.details)
            keys << dec::fromUtf8(kv.key());
        QCOMPARE(keys, QStringList({"zeta", "amount", "dueDate", "alpha", "nested"}));
        QCOMPARE(dec::serialize(e.details.at("nested")), QByteArray(R"({"b":1,"a":2})"));
        QVERIFY(e.details.at("alpha").is_null());
        QVERIFY(e.hasMore());
    }

    // clang-format off
    void hasMoreAndActor_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<bool>("isStaff");
        QTest::newRow("bare") << QByteArray(R"({"details":{}})") << false << false;
        QTest::newRow("target label only") << QByteArray(R"({"target":{"label":"Ravi"}})") << true << false;
        // A target kind without a label gives the reader nothing more to open. "Staff" with a
        // capital is not staff, as the comparison respects case.
        QTest::newRow("target kind only") << QByteArray(R"({"target":{"kind":"x"},"actor":{"kind":"Staff"}})") << false << false;
        // A detail whose value is null still counts, because what matters is that the key is
        // there.
        QTest::newRow("details only") << QByteArray(R"({"details":{"a":null},"actor":{"kind":"staff"}})") << true << true;
        // A null target, details or actor is read as if it were absent.
        QTest::newRow("null parts") << QByteArray(R"({"target":null,"details":null,"actor":null})") << false << false;
    }
    // clang-format on
    void hasMoreAndActor()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, hasMore);
        QFETCH(bool, isStaff);
        const LogEntry e = entry(body.constData());
        QCOMPARE(e.hasMore(), hasMore);
        QCOMPARE(e.actor.isStaff(), isStaff);
    }

    // clang-format off
    void wrongKinds_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Unlike the lenient numbers in countsAndOrder, a container of the wrong kind is an error.
        // The later rows put the fault deeper, down to a single entry's details, and it still
        // rejects the whole answer.
        QTest::newRow("areas list") << QByteArray(R"({"areas":[]})");
        QTest::newRow("actors text") << QByteArray(R"({"actors":"x"})");
        QTest::newRow("groups list") << QByteArray(R"({"groups":[]})");
        QTest::newRow("group object") << QByteArray(R"({"groups":{"fees":{}}})");
        QTest::newRow("entry text") << QByteArray(R"({"groups":{"fees":["x"]}})");
        QTest::newRow("actor list") << QByteArray(R"({"groups":{"fees":[{"actor":[]}]}})");
        QTest::newRow("target text") << QByteArray(R"({"groups":{"fees":[{"target":"x"}]}})");
        QTest::newRow("details list") << QByteArray(R"({"groups":{"fees":[{"details":[1]}]}})");
    }
    // clang-format on
    void wrongKinds()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(DecodeError, logs(body.constData()));
    }

    // clang-format off
    void tones_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<LogTone>("tone");
        // Each word doubles as the name of its data row, so a failure names the word that got the
        // wrong tone.
        for (const char *w : {"added", "enrolled", "granted", "payment", "saved", "scheduled", "taught", "activated",
                              "included", "requested", "approved"})
            QTest::newRow(w) << QString::fromLatin1(w) << LogTone::created;
        for (const char *w : {"removed", "revoked", "dropped", "unscheduled", "untaught", "deactivated", "declined"})
            QTest::newRow(w) << QString::fromLatin1(w) << LogTone::removed;
        QTest::newRow("generated") << "generated" << LogTone::notable;
        QTest::newRow("reassigned") << "reassigned" << LogTone::notable;
        // "changed" is also the fallback: "Added" with a capital, an empty word and an unknown one
        // all end here, so an action the vocabulary lacks still gets a tone.
        QTest::newRow("updated") << "updated" << LogTone::changed;
        QTest::newRow("capitalised") << "Added" << LogTone::changed;
        QTest::newRow("empty") << "" << LogTone::changed;
        QTest::newRow("unknown") << "archived" << LogTone::changed;
    }
    // clang-format on
    void tones()
    {
        QFETCH(QString, word);
        QFETCH(LogTone, tone);
        QCOMPARE(toneOf(word), tone);
    }

    // clang-format off
    void prettyKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("camel") << "dueDate" << "Due Date";
        QTest::newRow("lower") << "amount" << "Amount";
        QTest::newRow("leading capital") << "Amount" << "Amount";
        // Each capital starts a new word, so an abbreviation falls apart into its letters. A
        // capital at the very start adds no leading space, as "Amount" shows.
        QTest::newRow("upper") << "URL" << "U R L";
        QTest::newRow("one-letter word") << "xCoord" << "X Coord";
        QTest::newRow("empty") << "" << "";
        // The first letter is raised by Unicode rules, not just within ASCII.
        QTest::newRow("non-latin") << "élève" << "Élève";
    }
    // clang-format on
    void prettyKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QCOMPARE(prettyLogKey(key), label);
    }

    void classes()
    {
        // Pins the size and order of the vocabulary. The logs page test expects its tabs in the
        // same order, so moving a class here affects the screen too.
        QCOMPARE(logClasses.size(), size_t(8));
        QStringList keys;
        for (const LogClass &c : logClasses)
            keys << c.key.toString();
        QCOMPARE(keys,
                 QStringList({"trainers", "batches", "students", "syllabus", "fees", "exams", "admin", "profile"}));
        QCOMPARE(logClasses[3].description.toString(), QStringLiteral("Curriculum saves and the year\u2019s portion."));
        QCOMPARE(logClasses[6].label.toString(), QStringLiteral("Admin panel"));
        QCOMPARE(logClasses[7].icon.toString(), QStringLiteral("user"));
    }

    void loadAsked()
    {
        test::FakeService fake;
        fake.on("GET", "/institute/logs").json(200, R"({"total":2,"groups":{"admin":[{"action":"granted"}]}})");
        auto api = fake.client();
        // The service is handed the client by reference. Since api is declared first, it is
        // destroyed after the service.
        LogsService service(*api);
        const LogsData d = test::await(service.load());
        QCOMPARE(d.total, 2);
        QCOMPARE(d.rowsFor("admin").size(), 1);
        const auto req = fake.last("GET", "/institute/logs");
        QVERIFY(req);
        // Compares the full query, so an additional parameter would fail the test as well as a
        // changed page size.
        QCOMPARE(req->queryItems(), (QList<QPair<QString, QString>>{{"per", "25"}}));
    }

    void loadFailures()
    {
        test::FakeService fake;
        // The two replies for the same path are used up in order. The first load gets a successful
        // status with a list where an object is expected, which is a decoding error; the second
        // gets the 401, which is an API error.
        fake.on("GET", "/institute/logs").json(200, "[]");
        fake.on("GET", "/institute/logs").json(401, R"({"message":"Sign in again."})");
        auto api = fake.client();
        LogsService service(*api);
        QVERIFY_THROWS_EXCEPTION(DecodeError, test::await(service.load()));
        QVERIFY_THROWS_EXCEPTION(ApiException, test::await(service.load()));
    }
};

// No widgets are involved, so a core application with its event loop is enough, and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestLogsData)
#include "tst_logs_data.moc"
