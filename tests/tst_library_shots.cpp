// Renders the library destination, light and dark, wide and narrow, to
// build/screenshots/library/ for a person to look at.

#include "state/library_query.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/library/library_page.h"
#include "ui/shell/app_shell.h"
#include "ui/widgets/root_frame.h"

#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// The cards differ where the layout is under strain: a title too long for one line, an empty exam,
// no subjects, a subject of one letter, and zero counts, price and rating. The pagination tells of
// 3 pages and 30 templates although only five are listed.
const QByteArray kPage = R"({"templates":[
 {"title":"JEE Main Physics Chapter-wise Question Bank Vol. 1","exam":"JEE Main","subjects":["Physics","Chemistry","Mathematics"],"questionCount":480,"price":499,"ratingAverage":4.26,"ratingCount":8,"salesCount":312},
 {"title":"NEET Biology Mock Test Series with full solutions, answer keys and a long title that needs two lines or more to show","exam":"NEET","subjects":["Biology"],"questionCount":1200,"price":1299,"ratingAverage":4.8,"ratingCount":214,"salesCount":2890},
 {"title":"Study Planner Vol. 1","exam":"","subjects":[],"questionCount":0,"price":0,"ratingAverage":0,"ratingCount":0,"salesCount":0},
 {"title":"CBSE Class 10 Science Previous Year Papers","exam":"CBSE Class 10","subjects":["Science","English"],"questionCount":260,"price":149,"ratingAverage":3.9,"ratingCount":41,"salesCount":0},
 {"title":"Olympiad Section A drill","exam":"Olympiad","subjects":["A","Reasoning"],"questionCount":40,"price":99,"ratingAverage":4.0,"ratingCount":3,"salesCount":12}
],"pagination":{"page":1,"pages":3,"total":30}})";

// A failed QVERIFY returns from this helper alone: the test is marked as failed, and the caller
// still goes on to its next shots.
void shoot(QWidget *w, const QString &name)
{
    QVERIFY(renderShot(w, QStringLiteral(ILV_SCREENSHOTS "/library/") + name));
}

} // namespace

class TstLibraryShots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void shots_data()
    {
        // Each row gives dark, width and suffix, the columns shots() fetches. The suffix ends up
        // in the file names, so two rows with the same one would overwrite each other's pictures.
        addShotRows({{false, 1000, "light"}, {true, 1000, "dark"}, {false, 420, "narrow_light"},
                     {true, 420, "narrow_dark"}, {false, 400, "400_light"}, {true, 400, "400_dark"},
                     {false, 2400, "wide_light"}, {true, 2400, "wide_dark"}});
    }
    // clang-format on
    void shots()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(QString, suffix);
        FramedPage s;
        // The theme is set before the shell is built, so the widgets start out in it.
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        s.app.fake.on("GET", "/templates/filters")
            .json(200, R"({"exams":["JEE Main","JEE Advanced","NEET","CBSE Class 10","CUET"]})");
        s.app.fake.on("GET", "/templates").json(200, kPage);
        auto *shell = s.showHome<AppShell>({width, 900});
        TestFrame &frame = *s.frame;
        QVERIFY(settle(&frame));
        QTest::mouseClick(findButton(shell, "LIBRARY"), Qt::LeftButton);
        LibraryPage *page = nullptr;
        // The page is assigned inside the condition, which is tried again until it holds. The cast
        // gives null while the shell shows another page, and && then keeps query() from being
        // called on it.
        QTRY_VERIFY((page = qobject_cast<LibraryPage *>(shell->page())) && !page->query().loading());
        QVERIFY(settle(&frame));
        shoot(&frame, "library_" + suffix + ".png");
        // Of the widths above only 1000 passes, so the resized shots are made once in light and
        // once in dark.
        if (width > 420 && width < 2400) {
            // Narrowed from wide: the cards lay out again at the new width.
            frame.resize(400, frame.height());
            QVERIFY(settle(&frame));
            shoot(&frame, "library_resized_" + suffix + ".png");
            // Back to the row's own width, so that the shots below match their suffix.
            frame.resize(width, frame.height());
            QVERIFY(settle(&frame));
        }

        // The reply is changed before the click, because choosing an exam sends a new request.
        // This one fails and leads to the error state.
        s.app.fake.on("GET", "/templates").json(500, "{}");
        QTest::mouseClick(findButton(page, "NEET"), Qt::LeftButton);
        QTRY_VERIFY(page->query().failed());
        QVERIFY(settle(&frame));
        shoot(&frame, "library_failed_" + suffix + ".png");

        // The delay of 800 ms keeps the request open long enough to settle and shoot the loading
        // state. The same reply then brings the empty state, so one click serves two shots.
        s.app.fake.on("GET", "/templates")
            .json(200, R"({"templates":[],"pagination":{"page":1,"pages":0,"total":0}})")
            .delay(800);
        QTest::mouseClick(findButton(page, "CUET"), Qt::LeftButton);
        QVERIFY(settle(&frame));
        shoot(&frame, "library_loading_" + suffix + ".png");
        // Waits for the delayed reply; without this the next shot would still show the page
        // loading.
        QTRY_VERIFY(!page->query().loading());
        QVERIFY(settle(&frame));
        shoot(&frame, "library_empty_" + suffix + ".png");
    }
};

QTEST_MAIN(TstLibraryShots)
#include "tst_library_shots.moc"
