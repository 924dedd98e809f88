// The library calls as the service receives them, and one listing's pages.

#include "services/library_service.h"
#include "support/fake_service.h"

#include <QSignalSpy>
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
    QByteArray t;
    for (int i = 0; i < count; ++i)
        t += (i ? "," : "") + QByteArray(R"({"title":")") + prefix + QByteArray::number(first + i) + "\"}";
    return R"({"templates":[)" + t + R"(],"pagination":{"page":)" + QByteArray::number(page) +
           R"(,"pages":)" + QByteArray::number(pages) + R"(,"total":)" + QByteArray::number(total) + "}}";
}

QStringList titles(const LibraryQuery &q)
{
    QStringList out;
    for (const Template &t : q.items())
        out << t.title;
    return out;
}

} // namespace

class TestLibraryService : public QObject, ilv::test::ServiceFixture<LibraryService> {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        startService();
    }
    void cleanup()
    {
        QTest::qWait(20);
        stopService();
    }

    void templatesQuery_data();
    void templatesQuery();
    void examFilters();
    void failures();

    void pagesOfOneListing();
    void searchWaitsForTheLastKeystroke();
    void supersededFirstPageIsDropped();
    void supersededNextPageIsDropped();
    void failedFirstPageThenRecovery();

private:
};

void TestLibraryService::templatesQuery_data()
{
    QTest::addColumn<QString>("exam");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<Items>("query");
    QTest::newRow("defaults") << QString() << qint64(1) << QString() << "popular"
                              << Items{{"sort", "popular"}, {"page", "1"}, {"limit", "12"}};
    QTest::newRow("blank search") << QString() << qint64(2) << "   "
                                  << "newest" << Items{{"sort", "newest"}, {"page", "2"}, {"limit", "12"}};
    QTest::newRow("search and exam") << "JEE Main" << qint64(3) << "  ray optics "
                                     << "priceLow"
                                     << Items{{"sort", "priceLow"},
                                              {"page", "3"},
                                              {"limit", "12"},
                                              {"q", "ray optics"},
                                              {"exam", "JEE Main"}};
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
    QCOMPARE(fake_->last("GET", "/templates")->queryItems(), query);
    QCOMPARE(p.templates.size(), 2);
    QCOMPARE(p.total, qint64(2));
}

void TestLibraryService::examFilters()
{
    fake_->on("GET", "/templates/filters").json(200, R"({"exams":["JEE Main",7,null,""]})");
    QCOMPARE(await(service_->exams()), (QStringList{"JEE Main", "7", "null", ""}));
    QCOMPARE(fake_->last("GET", "/templates/filters")->query, QByteArray());
    fake_->on("GET", "/templates/filters").json(200, R"({"exams":null})");
    QVERIFY(await(service_->exams()).isEmpty());
}

void TestLibraryService::failures()
{
    fake_->on("GET", "/templates").json(200, "[]");
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->templates({}, 1, {}, "popular")));
    fake_->on("GET", "/templates/filters").json(200, R"({"exams":"JEE"})");
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(service_->exams()));
    fake_->on("GET", "/templates/filters").json(404, R"({"message":"gone"})");
    QVERIFY_THROWS_EXCEPTION(ApiException, await(service_->exams()));
}

// 30 templates: 12, then 24 with 6 left, then all and no further page.
void TestLibraryService::pagesOfOneListing()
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

void TestLibraryService::searchWaitsForTheLastKeystroke()
{
    LibraryQuery q(*service_, 100);
    fake_->on("GET", "/templates").json(200, pageOf("T", 0, 1, 1, 1, 1));
    for (const char *text : {"o", "op", "opt", " optics "}) {
        q.search(QString::fromLatin1(text));
        QTest::qWait(30);
    }
    QCOMPARE(fake_->count("GET", "/templates"), 0);
    QTRY_VERIFY(fake_->count("GET", "/templates") == 1 && !q.loading());
    QTest::qWait(150);
    QCOMPARE(fake_->count("GET", "/templates"), 1);
    const Items sent = fake_->last("GET", "/templates")->queryItems();
    QCOMPARE(sent[3], (QPair<QString, QString>{"q", "optics"}));
    QCOMPARE(q.q(), QStringLiteral(" optics "));
}

// A new sort while the previous listing's first page is still on its way:
// only the new listing's answer counts.
void TestLibraryService::supersededFirstPageIsDropped()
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
    QTest::qWait(400); // the old answer arrives
    QCOMPARE(titles(q), (QStringList{"New0", "New1"}));
    QCOMPARE(q.total(), qint64(2));
    QVERIFY(!q.loading());
}

// A next page of the old listing that arrives after a new filter started is
// not appended to the new listing.
void TestLibraryService::supersededNextPageIsDropped()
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
    QTest::qWait(400);
    QCOMPARE(titles(q), (QStringList{"Neet0", "Neet1"}));
    QCOMPARE(q.page(), qint64(1));
    QVERIFY(!q.hasMore());
    QCOMPARE(fake_->last("GET", "/templates")->queryItems().last(),
             (QPair<QString, QString>{"exam", "NEET"}));
}

void TestLibraryService::failedFirstPageThenRecovery()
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

QTEST_GUILESS_MAIN(TestLibraryService)
#include "tst_library_service.moc"
