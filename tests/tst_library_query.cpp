// One listing of the library: its pages, the delayed search, and which
// answers count when loads overlap or fail.

#include "services/library_service.h"
#include "state/library_query.h"
#include "support/fake_service.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QTest>

using namespace ilv;
using ilv::test::FakeService;
using ilv::test::quietFor;
using ilv::test::stall;

namespace {

using Items = QList<QPair<QString, QString>>;

// A page of `count` templates titled prefix + index.
QByteArray pageOf(const QByteArray &prefix, int first, int count, int page, int pages, int total)
{
    QByteArray t;
    for (int i = 0; i < count; ++i)
        t += (i ? "," : "") + QByteArray(R"({"title":")") + prefix + QByteArray::number(first + i) + "\"}";
    return R"({"templates":[)" + t + R"(],"pagination":{"page":)" + QByteArray::number(page) + R"(,"pages":)" +
           QByteArray::number(pages) + R"(,"total":)" + QByteArray::number(total) + "}}";
}

QStringList titles(const LibraryQuery &q)
{
    QStringList out;
    for (const Template &t : q.items())
        out << t.title;
    return out;
}

} // namespace

class TestLibraryQuery : public QObject, ilv::test::ServiceFixture<LibraryService> {
    Q_OBJECT
private Q_SLOTS:
    void init() { startService(); }
    void cleanup()
    {
        // Calls under way end before the client goes.
        fake_->waitUntilIdle();
        ilv::test::flushPosted();
        stopService();
    }

    void pagesOfOneListing();
    void searchWaitsForTheLastKeystroke();
    void supersededFirstPageIsDropped();
    void supersededNextPageIsDropped();
    void failedFirstPageThenRecovery();
    void failedFirstPageOffersNoNextPage();
    void nextPageFailureGivesTheButtonBack();
    void filtersFailureLeavesAllExams();
    void loadMoreWhileAFirstPageLoads();
};

// 30 templates: 12, then 24 with 6 left, then all and no further page.
void TestLibraryQuery::pagesOfOneListing()
{
    LibraryQuery q(*service_);
    QVERIFY(q.loading());
    fake_->on("GET", "/templates/filters").json(200, R"({"exams":["NEET"]})");
    fake_->on("GET", "/templates").json(200, pageOf("T", 0, 12, 1, 3, 30));
    fake_->on("GET", "/templates").json(200, pageOf("T", 12, 12, 2, 3, 31));
    fake_->on("GET", "/templates").json(200, pageOf("T", 24, 6, 3, 3, 31));
    q.start();
    QTRY_VERIFY(!q.loading() && !q.exams().isEmpty());
    QCOMPARE(q.exams(), QStringList{"NEET"});
    QCOMPARE(q.items().size(), 12);
    QCOMPARE(q.left(), qint64(18));
    QVERIFY(q.hasMore());

    q.loadMore();
    QVERIFY(q.loadingMore());
    q.loadMore(); // ignored while one loads
    QTRY_VERIFY(!q.loadingMore());
    QCOMPARE(q.items().size(), 24);
    QCOMPARE(q.total(), qint64(30)); // the first page's count stays
    QCOMPARE(q.left(), qint64(6));

    q.loadMore();
    QTRY_VERIFY(!q.loadingMore());
    QCOMPARE(q.items().size(), 30);
    QVERIFY(!q.hasMore());
    q.loadMore();
    QCOMPARE(fake_->count("GET", "/templates"), 3);
    const auto gets = fake_->requests("GET", "/templates");
    QCOMPARE(gets[1].queryItems()[1], (QPair<QString, QString>{"page", "2"}));
    QCOMPARE(gets[2].queryItems()[1], (QPair<QString, QString>{"page", "3"}));
}

void TestLibraryQuery::searchWaitsForTheLastKeystroke()
{
    LibraryQuery q(*service_, 100);
    fake_->on("GET", "/templates").json(200, pageOf("T", 0, 1, 1, 1, 1));
    // 40 ms apart, 160 ms in all, with no turn of the loop between them:
    // each restarts the delay, which then runs whole after the last. The
    // clock starts before each search, so that it never reads less than the
    // delay; a coarse timer may fire up to 5 % early.
    QElapsedTimer sinceLast;
    for (const char *text : {"o", "op", "opt", " optics "}) {
        sinceLast.start();
        q.search(QString::fromLatin1(text));
        stall(40);
    }
    QTRY_VERIFY(fake_->count("GET", "/templates") == 1 && !q.loading());
    QVERIFY2(sinceLast.elapsed() >= 100 * 95 / 100, qPrintable(QString::number(sinceLast.elapsed())));
    quietFor(150);
    QCOMPARE(fake_->count("GET", "/templates"), 1);
    const Items sent = fake_->last("GET", "/templates")->queryItems();
    QCOMPARE(sent[3], (QPair<QString, QString>{"q", "optics"}));
    QCOMPARE(q.q(), QStringLiteral(" optics "));
}

// A new sort while the previous listing's first page is still on its way:
// only the new listing's answer counts.
void TestLibraryQuery::supersededFirstPageIsDropped()
{
    LibraryQuery q(*service_);
    fake_->on("GET", "/templates").json(200, pageOf("Old", 0, 3, 1, 1, 3)).delay(300);
    fake_->on("GET", "/templates").json(200, pageOf("New", 0, 2, 1, 1, 2));
    q.reload();
    QVERIFY(fake_->waitForRequests(1));
    q.setSort(QString()); // "Any" stands for popular
    QCOMPARE(q.sort(), QStringLiteral("popular"));
    QTRY_VERIFY(!q.loading());
    QCOMPARE(titles(q), (QStringList{"New0", "New1"}));
    QTRY_COMPARE(fake_->hangUps().size(), 1); // the old request was aborted
    quietFor(400);                            // past the old answer's delay
    QCOMPARE(titles(q), (QStringList{"New0", "New1"}));
    QCOMPARE(q.total(), qint64(2));
    QVERIFY(!q.loading());
}

// A next page of the old listing that arrives after a new filter started is
// not appended to the new listing.
void TestLibraryQuery::supersededNextPageIsDropped()
{
    LibraryQuery q(*service_);
    fake_->on("GET", "/templates").json(200, pageOf("All", 0, 12, 1, 3, 30));
    fake_->on("GET", "/templates").json(200, pageOf("All", 12, 12, 2, 3, 30)).delay(300);
    fake_->on("GET", "/templates").json(200, pageOf("Neet", 0, 2, 1, 1, 2));
    q.reload();
    QTRY_VERIFY(!q.loading());
    q.loadMore();
    QVERIFY(fake_->waitForRequests(2));
    q.setExam("NEET");
    QVERIFY(!q.loadingMore());
    QTRY_VERIFY(!q.loading());
    QCOMPARE(titles(q), (QStringList{"Neet0", "Neet1"}));
    quietFor(400);
    QCOMPARE(titles(q), (QStringList{"Neet0", "Neet1"}));
    QCOMPARE(q.page(), qint64(1));
    QVERIFY(!q.hasMore());
    QCOMPARE(fake_->last("GET", "/templates")->queryItems().last(), (QPair<QString, QString>{"exam", "NEET"}));
}

void TestLibraryQuery::failedFirstPageThenRecovery()
{
    LibraryQuery q(*service_);
    fake_->on("GET", "/templates").json(200, pageOf("A", 0, 2, 1, 1, 2));
    fake_->on("GET", "/templates").json(403, R"({"message":"no"})");
    fake_->on("GET", "/templates").json(200, pageOf("B", 0, 1, 1, 1, 1));
    q.reload();
    QTRY_VERIFY(!q.loading());
    q.setExam("JEE");
    QTRY_VERIFY(!q.loading());
    QVERIFY(q.failed());
    QCOMPARE(q.items().size(), 2); // kept, hidden behind the failure
    q.setExam(QString());
    QTRY_VERIFY(!q.loading());
    QVERIFY(!q.failed());
    QCOMPARE(titles(q), QStringList{"B0"});
}

// After a failed first page the old listing's pages are not offered: "load
// more" would append the new listing's page 2 to the old items.
void TestLibraryQuery::failedFirstPageOffersNoNextPage()
{
    LibraryQuery q(*service_);
    fake_->on("GET", "/templates").json(200, pageOf("All", 0, 12, 1, 3, 30));
    fake_->on("GET", "/templates").json(503, "{}");
    q.reload();
    QTRY_VERIFY(!q.loading());
    QVERIFY(q.hasMore());
    q.setExam("NEET");
    QTRY_VERIFY(!q.loading());
    QVERIFY(q.failed());
    QVERIFY(!q.hasMore());
    q.loadMore();
    QVERIFY(!q.loadingMore());
    quietFor(50);
    QCOMPARE(fake_->count("GET", "/templates"), 2);
    QCOMPARE(q.items().size(), 12);
}

void TestLibraryQuery::nextPageFailureGivesTheButtonBack()
{
    LibraryQuery q(*service_);
    fake_->on("GET", "/templates").json(200, pageOf("T", 0, 12, 1, 2, 20));
    fake_->on("GET", "/templates").json(500, "{}");
    fake_->on("GET", "/templates").json(200, pageOf("T", 12, 8, 2, 2, 20));
    q.reload();
    QTRY_VERIFY(!q.loading());
    q.loadMore();
    QTRY_VERIFY(!q.loadingMore());
    QVERIFY(!q.failed());
    QCOMPARE(q.items().size(), 12);
    QVERIFY(q.hasMore());
    QCOMPARE(q.left(), qint64(8));
    q.loadMore();
    QTRY_VERIFY(!q.loadingMore());
    QCOMPARE(q.items().size(), 20);
    QCOMPARE(fake_->requests("GET", "/templates")[2].queryItems()[1], (QPair<QString, QString>{"page", "2"}));
}

void TestLibraryQuery::filtersFailureLeavesAllExams()
{
    LibraryQuery q(*service_);
    fake_->on("GET", "/templates/filters").json(500, "{}");
    fake_->on("GET", "/templates").json(200, pageOf("T", 0, 1, 1, 1, 1));
    q.start();
    QTRY_VERIFY(!q.loading());
    QTRY_COMPARE(fake_->count("GET", "/templates/filters"), 1);
    quietFor(20);
    QVERIFY(q.exams().isEmpty());
    QVERIFY(!q.failed());
    QCOMPARE(titles(q), QStringList{"T0"});
}

void TestLibraryQuery::loadMoreWhileAFirstPageLoads()
{
    LibraryQuery q(*service_);
    fake_->on("GET", "/templates").json(200, pageOf("All", 0, 12, 1, 3, 30));
    fake_->on("GET", "/templates").json(200, pageOf("Jee", 0, 12, 1, 2, 14)).delay(200);
    q.reload();
    QTRY_VERIFY(!q.loading());
    q.setExam("JEE");
    q.loadMore(); // the page count is not yet the new listing's
    QVERIFY(!q.loadingMore());
    QTRY_VERIFY(!q.loading());
    QCOMPARE(fake_->count("GET", "/templates"), 2);
    QCOMPARE(titles(q).first(), QStringLiteral("Jee0"));
    QVERIFY(q.hasMore());
}

QTEST_GUILESS_MAIN(TestLibraryQuery)
#include "tst_library_query.moc"
