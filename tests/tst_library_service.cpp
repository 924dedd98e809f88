// The library calls as the service receives them.

#include "services/library_service.h"
#include "support/fake_service.h"
#include "support/waits.h"

#include <QTest>

#include <memory>

using namespace ilv;
using ilv::test::await;
using ilv::test::FakeService;

namespace {

using Items = QList<QPair<QString, QString>>;

// A page of `count` templates titled prefix + index.
QByteArray pageOf(const QByteArray &prefix, int first, int count, int page, int pages, int total)
{
    // The JSON is joined by hand, with a comma before each template but the first. The prefix goes
    // in unescaped, so it must not hold quotes or backslashes. With "T", first 0 and count 2 the
    // titles are T0 and T1; a count of 0 gives an empty list.
    QByteArray t;
    for (int i = 0; i < count; ++i)
        t += (i ? "," : "") + QByteArray(R"({"title":")") + prefix + QByteArray::number(first + i) + "\"}";
    return R"({"templates":[)" + t + R"(],"pagination":{"page":)" + QByteArray::number(page) + R"(,"pages":)" +
           QByteArray::number(pages) + R"(,"total":)" + QByteArray::number(total) + "}}";
}

} // namespace

// QObject has to stay the first base, as moc requires. The fixture supplies fake_, which plays the
// server, and service_, the object under test.
class TestLibraryService : public QObject, ilv::test::ServiceFixture<LibraryService> {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row as well as each test function, so
    // replies set in one row do not reach the next.
    void init() { startService(); }
    void cleanup()
    {
        // Calls under way end before the client goes.
        fake_->waitUntilIdle();
        // Comes after the wait, so that events posted by the last calls are also run before the
        // service stops.
        ilv::test::flushPosted();
        stopService();
    }

    void templatesQuery_data();
    void templatesQuery();
    void examFilters();
    void failures();
};

void TestLibraryService::templatesQuery_data()
{
    QTest::addColumn<QString>("exam");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<Items>("query");
    // An empty search and an empty exam add no item to the query. The limit of 12 is not an
    // argument of templates(); the service adds it.
    QTest::newRow("defaults") << QString() << qint64(1) << QString() << "popular"
                              << Items{{"sort", "popular"}, {"page", "1"}, {"limit", "12"}};
    // A search of blanks alone counts as no search, so no q is sent.
    QTest::newRow("blank search") << QString() << qint64(2) << "   "
                                  << "newest" << Items{{"sort", "newest"}, {"page", "2"}, {"limit", "12"}};
    // The search loses its outer blanks but keeps the inner one. It goes out before the exam,
    // though the exam is the first argument.
    QTest::newRow("search and exam")
        << "JEE Main" << qint64(3) << "  ray optics "
        << "priceLow"
        << Items{{"sort", "priceLow"}, {"page", "3"}, {"limit", "12"}, {"q", "ray optics"}, {"exam", "JEE Main"}};
}

void TestLibraryService::templatesQuery()
{
    QFETCH(QString, exam);
    QFETCH(qint64, page);
    QFETCH(QString, q);
    QFETCH(QString, sort);
    QFETCH(Items, query);
    fake_->on("GET", "/templates").json(200, pageOf("T", 0, 2, 1, 1, 2));
    const TemplatePage p = await(service_->templates(exam, page, q, sort));
    // The items are compared as a list, so their order counts as well as their values.
    QCOMPARE(fake_->last("GET", "/templates")->queryItems(), query);
    QCOMPARE(p.templates.size(), 2);
    QCOMPARE(p.total, qint64(2));
}

void TestLibraryService::examFilters()
{
    fake_->on("GET", "/templates/filters").json(200, R"({"exams":["JEE Main",7,null,""]})");
    // Each exam is taken in its text form: 7 becomes "7", null becomes "null", and the empty text
    // keeps its place.
    QCOMPARE(await(service_->exams()), (QStringList{"JEE Main", "7", "null", ""}));
    QCOMPARE(fake_->last("GET", "/templates/filters")->query, QByteArray());
    // Setting a reply for the same path again takes the place of the earlier one, which the next
    // call relies on.
    fake_->on("GET", "/templates/filters").json(200, R"({"exams":null})");
    QVERIFY(await(service_->exams()).isEmpty());
}

void TestLibraryService::failures()
{
    // The status is 200, but the body is a list where an object is expected, so the failure comes
    // from decoding.
    fake_->on("GET", "/templates").json(200, "[]");
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->templates({}, 1, {}, "popular")));
    fake_->on("GET", "/templates/filters").json(200, R"({"exams":"JEE"})");
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->exams()));
    // Here the status decides: the body is readable JSON, yet the call ends in an ApiException,
    // not a DecodeError.
    fake_->on("GET", "/templates/filters").json(404, R"({"message":"gone"})");
    QVERIFY_THROWS_EXCEPTION(ApiException, await(service_->exams()));
}

QTEST_GUILESS_MAIN(TestLibraryService)
#include "tst_library_service.moc"
