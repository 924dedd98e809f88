// The library destination, used as a person would: opened from the shell,
// searched, sorted, filtered and paged against the fake.

#include "state/library_query.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/library/library_page.h"
#include "ui/shell/app_shell.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// A page of templates named `prefix 1` ... of a listing of `total`.
QByteArray pageOf(const QString &prefix, int from, int count, int page, int pages, int total)
{
    QStringList items;
    for (int i = from; i < from + count; ++i)
        items << QStringLiteral(
                     R"({"_id":"t%1","title":"%2 %1","exam":"JEE Main","subjects":["Physics","Chemistry","Maths"],)"
                     R"("questionCount":120,"price":499,"ratingAverage":4.26,"ratingCount":8,"salesCount":31})")
                     .arg(i)
                     .arg(prefix);
    return QStringLiteral(R"({"templates":[%1],"pagination":{"page":%2,"pages":%3,"total":%4}})")
        .arg(items.join(QLatin1Char(',')))
        .arg(page)
        .arg(pages)
        .arg(total)
        .toUtf8();
}

struct Screen : FramedPage {
    AppShell *shell = nullptr;

    explicit Screen(const QByteArray &first = pageOf("Bank", 1, 12, 1, 3, 30), int status = 200)
    {
        app.fake.on("GET", "/templates/filters").json(200, R"({"exams":["JEE Main","NEET"]})");
        app.fake.on("GET", "/templates").json(status, first);
        shell = showHome<AppShell>({900, 800});
    }
    // Selects LIBRARY in the shell and waits for the first page.
    LibraryPage *open()
    {
        QAbstractButton *entry = findButton(shell, QStringLiteral("LIBRARY"));
        if (!entry)
            return nullptr;
        QTest::mouseClick(entry, Qt::LeftButton);
        LibraryPage *page = nullptr;
        if (!waitUntil([&] { return (page = qobject_cast<LibraryPage *>(shell->page())) && !page->query().loading(); }))
            return nullptr;
        return page;
    }
};

QStringList titles(const LibraryPage *page)
{
    QStringList out;
    const RollModel *m = page->view()->roll();
    for (int i = 0; i < m->recordCount(); ++i)
        out << m->textOf(i).section(QStringLiteral(", "), 0, 0);
    return out;
}

QList<QPair<QString, QString>> query(std::initializer_list<QPair<QString, QString>> items) { return items; }

void clickLoadMore(LibraryPage *page)
{
    RollView *view = page->view();
    const int row = view->model()->rowCount() - 1;
    QVERIFY(view->roll()->kindAt(row) == RollModel::Kind::loadMore);
    view->scrollToBottom();
    flushPosted();
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

class TstLibraryPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first load sends the defaults only; typing a word letter by letter
    // sends one request 450 ms after the last letter, with "q" after sort,
    // page and limit; an exam chip adds "exam" last; clearing the field lists
    // everything again.
    void searchSendsOneRequestAfterTheLastKey()
    {
        Screen s;
        LibraryPage *page = s.open();
        QVERIFY(page);
        QCOMPARE(s.app.fake.count("GET", "/templates"), 1);
        QCOMPARE(s.app.fake.last("GET", "/templates")->queryItems(),
                 query({{"sort", "popular"}, {"page", "1"}, {"limit", "12"}}));
        QCOMPARE(page->subtitle(), QStringLiteral("30 question banks · browse and preview."));

        Input *search = page->searchField();
        QCOMPARE(search->hint(), QStringLiteral("Search question banks…"));
        search->setFocus();
        // The keys come 120 ms apart, 480 ms in all, with no turn of the
        // event loop between them: each must restart the wait, so the one
        // request goes only once the whole delay has run after the last key.
        // The clock starts before each key, so that it never reads less than
        // the wait; a coarse timer may fire up to 5 % early.
        QElapsedTimer sinceLastKey;
        for (const QChar c : QStringLiteral("neet")) {
            sinceLastKey.start();
            QTest::keyClick(search, c.toLatin1());
            stall(120);
        }
        QTRY_COMPARE(s.app.fake.count("GET", "/templates"), 2);
        QVERIFY2(sinceLastKey.elapsed() >= LibraryQuery::defaultSearchDelayMs * 95 / 100,
                 qPrintable(QString::number(sinceLastKey.elapsed())));
        QCOMPARE(s.app.fake.last("GET", "/templates")->queryItems(),
                 query({{"sort", "popular"}, {"page", "1"}, {"limit", "12"}, {"q", "neet"}}));
        QTRY_VERIFY(!page->query().loading());

        QAbstractButton *chip = nullptr;
        QTRY_VERIFY((chip = findButton(page, QStringLiteral("NEET"))));
        QTest::mouseClick(chip, Qt::LeftButton);
        QTRY_COMPARE(s.app.fake.count("GET", "/templates"), 3);
        QCOMPARE(s.app.fake.last("GET", "/templates")->queryItems(),
                 query({{"sort", "popular"}, {"page", "1"}, {"limit", "12"}, {"q", "neet"}, {"exam", "NEET"}}));
        auto checked = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->state().checked; };
        QTRY_VERIFY(checked(chip));
        QVERIFY(!checked(findButton(page, QStringLiteral("All exams"))));

        search->clear();
        QTRY_COMPARE(s.app.fake.count("GET", "/templates"), 4);
        QCOMPARE(s.app.fake.last("GET", "/templates")->queryItems(),
                 query({{"sort", "popular"}, {"page", "1"}, {"limit", "12"}, {"exam", "NEET"}}));
        quietFor(600);
        QCOMPARE(s.app.fake.count("GET", "/templates"), 4);
    }

    // Picking a sort order in the pill's sheet reloads with it; "Popular"
    // leaves the pill showing its title.
    void sortPill()
    {
        Screen s;
        LibraryPage *page = s.open();
        QVERIFY(page);
        auto *pill = page->findChild<FilterPill *>(QStringLiteral("SortPill"));
        QCOMPARE(pill->shownText(), QStringLiteral("SORT"));
        QTest::mouseClick(pill, Qt::LeftButton);
        QAbstractButton *rated = inPlace(s.frame.get(), QStringLiteral("Top rated"));
        QVERIFY(rated);
        QTest::mouseClick(rated, Qt::LeftButton);
        QTRY_COMPARE(s.app.fake.count("GET", "/templates"), 2);
        QCOMPARE(s.app.fake.last("GET", "/templates")->queryItems().first(),
                 (QPair<QString, QString>("sort", "rating")));
        QTRY_COMPARE(pill->shownText(), QStringLiteral("TOP RATED"));

        QTest::mouseClick(pill, Qt::LeftButton);
        QAbstractButton *popular = inPlace(s.frame.get(), QStringLiteral("Popular"));
        QVERIFY(popular);
        QTest::mouseClick(popular, Qt::LeftButton);
        QTRY_COMPARE(s.app.fake.count("GET", "/templates"), 3);
        QCOMPARE(s.app.fake.last("GET", "/templates")->queryItems().first(),
                 (QPair<QString, QString>("sort", "popular")));
        QTRY_COMPARE(pill->shownText(), QStringLiteral("SORT"));
    }

    // 30 templates: 12 and 18 left, then 24 and 6 left; a failed third page
    // only gives the button back; the last page removes it.
    void loadMoreAppendsAndFailureGivesTheButtonBack()
    {
        Screen s;
        LibraryPage *page = s.open();
        QVERIFY(page);
        QCOMPARE(titles(page).size(), 12);
        QCOMPARE(page->loadMoreText(), QStringLiteral("LOAD MORE · 18 LEFT"));

        s.app.fake.on("GET", "/templates").json(200, pageOf("Bank", 13, 12, 2, 3, 30)).held();
        clickLoadMore(page);
        QTRY_COMPARE(page->loadMoreText(), QStringLiteral("LOADING…"));
        QTRY_COMPARE(s.app.fake.count("GET", "/templates"), 2);
        clickLoadMore(page); // disabled while it runs: nothing more is sent
        s.app.fake.release();
        QTRY_COMPARE(page->loadMoreText(), QStringLiteral("LOAD MORE · 6 LEFT"));
        QCOMPARE(s.app.fake.count("GET", "/templates"), 2);
        QCOMPARE(s.app.fake.last("GET", "/templates")->queryItems(),
                 query({{"sort", "popular"}, {"page", "2"}, {"limit", "12"}}));
        QCOMPARE(titles(page).size(), 24);
        QCOMPARE(titles(page).at(12), QStringLiteral("Bank 13"));

        s.app.fake.on("GET", "/templates").json(500, R"({"message":"down"})");
        clickLoadMore(page);
        QTRY_COMPARE(s.app.fake.count("GET", "/templates"), 3);
        QTRY_COMPARE(page->loadMoreText(), QStringLiteral("LOAD MORE · 6 LEFT"));
        QCOMPARE(titles(page).size(), 24);
        QVERIFY(!showsText(page, QStringLiteral("down")));

        s.app.fake.on("GET", "/templates").json(200, pageOf("Bank", 25, 6, 3, 3, 30));
        clickLoadMore(page);
        QTRY_COMPARE(titles(page).size(), 30);
        QCOMPARE(page->loadMoreText(), QString());
    }

    // A slow first page superseded by a newer listing never shows, and a
    // next page asked for before the new listing is dropped with it.
    void supersededListingsAreDropped()
    {
        Screen s;
        LibraryPage *page = s.open();
        QVERIFY(page);
        QAbstractButton *jee = nullptr;
        QTRY_VERIFY((jee = findButton(page, QStringLiteral("JEE Main"))));
        s.app.fake.on("GET", "/templates").json(200, pageOf("Later", 13, 12, 2, 3, 30)).held();
        clickLoadMore(page);
        QTRY_COMPARE(page->loadMoreText(), QStringLiteral("LOADING…"));
        QTRY_COMPARE(s.app.fake.count("GET", "/templates"), 2); // the next page was asked for
        s.app.fake.on("GET", "/templates").json(200, pageOf("Slow", 1, 12, 1, 3, 30)).held();
        s.app.fake.on("GET", "/templates").json(200, pageOf("Fresh", 1, 2, 1, 1, 2));
        QTest::mouseClick(jee, Qt::LeftButton);
        QTRY_COMPARE(s.app.fake.count("GET", "/templates"), 3);
        QAbstractButton *neet = nullptr;
        QTRY_VERIFY((neet = findButton(page, QStringLiteral("NEET"))));
        QTest::mouseClick(neet, Qt::LeftButton);
        QTRY_COMPARE(titles(page), QStringList({"Fresh 1", "Fresh 2"}));
        QCOMPARE(page->subtitle(), QStringLiteral("2 question banks · browse and preview."));
        // The two older answers go out now, after the newest.
        s.app.fake.release();
        QVERIFY(s.app.fake.waitUntilIdle());
        quietFor(200);
        QCOMPARE(titles(page), QStringList({"Fresh 1", "Fresh 2"}));
        QCOMPARE(page->loadMoreText(), QString());
        QCOMPARE(s.app.fake.last("GET", "/templates")->queryItems().last(), (QPair<QString, QString>("exam", "NEET")));
    }

    // A failed first page shows the library's note, never the refusal's
    // message; a chip retries; an empty answer has its own note; a total of
    // one is singular.
    void failureAndEmptyStates()
    {
        Screen s(R"({"message":"Nope"})", 403);
        LibraryPage *page = s.open();
        QVERIFY(page);
        QCOMPARE(page->view()->emptyText(), QStringLiteral("Could not load the library."));
        QVERIFY(!page->view()->isLoading());
        QVERIFY(titles(page).isEmpty());
        QCOMPARE(page->loadMoreText(), QString());

        // The exam chips come with their own reply, which may come last.
        QAbstractButton *all = nullptr;
        QTRY_VERIFY((all = findButton(page, QStringLiteral("All exams"))));
        s.app.fake.on("GET", "/templates").json(200, pageOf("Only", 1, 1, 1, 1, 1));
        QTest::mouseClick(all, Qt::LeftButton);
        QTRY_COMPARE(titles(page), QStringList({"Only 1"}));
        QCOMPARE(page->subtitle(), QStringLiteral("1 question bank · browse and preview."));

        s.app.fake.on("GET", "/templates").json(200, R"({"templates":[],"pagination":{"page":1,"pages":0,"total":0}})");
        QAbstractButton *neet = nullptr;
        QTRY_VERIFY((neet = findButton(page, QStringLiteral("NEET"))));
        QTest::mouseClick(neet, Qt::LeftButton);
        QTRY_VERIFY(titles(page).isEmpty() && !page->query().loading());
        QCOMPARE(page->view()->emptyText(), QStringLiteral("No question banks match your search."));
    }

    // Closing the destination while the search waits sends nothing more, and
    // the next visit starts from the defaults.
    void reselectStartsAfresh()
    {
        Screen s;
        LibraryPage *page = s.open();
        QVERIFY(page);
        QAbstractButton *hub = findButton(s.shell, QStringLiteral("INSTITUTE"));
        QVERIFY(hub);
        QPointer<LibraryPage> left = page;
        QTest::keyClicks(page->searchField(), "jee");
        // The search comes due before the loop turns again: leaving must
        // still send nothing. (QTest's click comes from outside the event
        // loop, where the page's deferred deletion waits for an explicit
        // call.)
        stall(LibraryQuery::defaultSearchDelayMs + 50);
        QTest::mouseClick(hub, Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return left.isNull();
        }));
        quietFor(600);
        QCOMPARE(s.app.fake.count("GET", "/templates"), 1);
        page = s.open();
        QVERIFY(page);
        QCOMPARE(page->searchField()->text(), QString());
        QCOMPARE(s.app.fake.last("GET", "/templates")->queryItems(),
                 query({{"sort", "popular"}, {"page", "1"}, {"limit", "12"}}));
    }

    // A card without tags keeps no band for them: it is lower than the same
    // card with a tag.
    void cardWithoutTagsIsLower()
    {
        Screen s(R"({"templates":[
 {"title":"Planner","exam":"","subjects":[],"questionCount":0,"price":0,"ratingAverage":0,"ratingCount":0,"salesCount":0},
 {"title":"Planner","exam":"NEET","subjects":[],"questionCount":0,"price":0,"ratingAverage":0,"ratingCount":0,"salesCount":0}
],"pagination":{"page":1,"pages":1,"total":2}})");
        LibraryPage *page = s.open();
        QVERIFY(page);
        RollView *view = page->view();
        QTRY_VERIFY(view->recordRect(1).height() > 0);
        QVERIFY2(
            view->recordRect(0).height() < view->recordRect(1).height(),
            qPrintable(QStringLiteral("%1 %2").arg(view->recordRect(0).height()).arg(view->recordRect(1).height())));
    }

    // A resize that only narrows the page lays the cards out again at the
    // new width: every row is as tall as its card there, so none overlaps
    // the next. The search field keeps its width whether or not the list
    // scrolls.
    void widthChangesLayCardsOut()
    {
        Screen s(pageOf("A long question bank title that takes two lines once the page is narrow", 1, 12, 1, 1, 12));
        LibraryPage *page = s.open();
        QVERIFY(page);
        RollView *view = page->view();
        const auto rowsFit = [view] {
            QStyleOptionViewItem option;
            option.widget = view;
            for (int r = 0; r < view->model()->rowCount(); ++r) {
                const QModelIndex index = view->model()->index(r, 0);
                if (view->visualRect(index).height() != view->itemDelegate()->sizeHint(option, index).height())
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(rowsFit());
        const int wideRow = view->recordRect(0).height();
        s.frame->resize(400, s.frame->height());
        QTRY_VERIFY(view->recordRect(0).height() > wideRow);
        QTRY_VERIFY(rowsFit());

        flushPosted();
        const int scrolling = page->searchField()->width();
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
        s.app.fake.on("GET", "/templates").json(200, pageOf("Short", 1, 1, 1, 1, 1));
        QTest::mouseClick(findButton(page, QStringLiteral("NEET")), Qt::LeftButton);
        QTRY_COMPARE(titles(page), QStringList({"Short 1"}));
        QTRY_COMPARE(view->verticalScrollBar()->maximum(), 0);
        flushPosted();
        QCOMPARE(page->searchField()->width(), scrolling);
    }

    // clang-format off
    void ratingText_data()
    {
        QTest::addColumn<double>("average");
        QTest::addColumn<QString>("shown");
        QTest::newRow("4.26") << 4.26 << "4.3";
        QTest::newRow("exact half") << 4.25 << "4.3";
        QTest::newRow("below half") << 4.24 << "4.2";
        QTest::newRow("whole") << 5.0 << "5.0";
        QTest::newRow("none") << 0.0 << "0.0";
    }
    // clang-format on
    void ratingText()
    {
        QFETCH(double, average);
        QFETCH(QString, shown);
        QCOMPARE(LibraryPage::ratingText(average), shown);
    }
};

QTEST_MAIN(TstLibraryPage)
#include "tst_library_page.moc"
