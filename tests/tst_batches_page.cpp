// The batches screen against the scripted service: year cards and their
// marks, making a year current, adding years and grades, importing, tile
// widths, opening a grade, and closing while a write is held.

#include "support/bar_room.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "core/json.h"
#include "support/waits.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/focus_reason.h"
#include "ui/institute/batches/batches_page.h"
#include "ui/widgets/common.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/refresh.h"
#include "state/batch_controller.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>

using namespace ilv;
using namespace ilv::test;

namespace {

// The tree most tests start from, holding three kinds of year: 2026-27 is the latest, not current
// and has no grades; 2025-26 is current and lacks only Grade 3 of the syllabus; 2024-25 is neither
// current nor latest and has every syllabus grade. Tests make the service's later answers by
// replacing exact pieces of this text. QByteArray::replace changes nothing when its pattern isn't
// found, so a change in spacing or key order here must be carried into those patterns too.
const QByteArray kTree = R"({"years":[
 {"year":"2026-27","total":0,"grades":[],"active":false,"isLatest":true,"schedule":{}},
 {"year":"2025-26","total":120,"active":true,"isLatest":false,
  "schedule":{"from":"2025-06-02","to":"2026-04-30","terms":[{"id":"t1"},{"id":"t2"}]},
  "grades":[{"grade":"Grade 1","total":12,"saved":true,"sections":[{"section":"A","count":6},{"section":"B","count":6}]},
            {"grade":"Grade 2","total":1,"saved":false,"sections":[{"section":"A","count":1}]}]},
 {"year":"2024-25","total":1,"active":false,"isLatest":false,"schedule":{"from":"2024-06-01","terms":[{"id":"t"}]},
  "grades":[{"grade":"Grade 1","total":1,"saved":true,"sections":[]},
            {"grade":"Grade 2","total":0},{"grade":"Grade 3","total":0}]}],
 "syllabusGrades":["Grade 1","Grade 2","Grade 3"]})";

// The screen pushed over a home page in a frame of `size`.
struct Screen : FramedPage {
    // A QPointer, so it turns null once the page is destroyed. The tests that leave the screen
    // wait for exactly that.
    QPointer<BatchesPage> page;

    // A test may give its own first answer: another tree, another frame size, or a failing status
    // with an error body.
    explicit Screen(const QByteArray &tree = kTree, QSize size = {900, 1400}, int status = 200)
    {
        // Scripted before the page is shown, so that the answer is in place when the page first
        // reads its years.
        app.fake.on("GET", "/batches").json(status, tree);
        page = showPage<BatchesPage>(size);
    }
    // Waits until a year card is on show. An empty tree or a failed first load gives no cards, so
    // tests of those wait for the window to be exposed instead.
    bool ready()
    {
        // The page and the card are looked up afresh on each poll, because neither need exist yet
        // when the wait begins.
        return exposedUntil([&] {
            auto *card = page ? page->findChild<QWidget *>("YearCard") : nullptr;
            return card && card->isVisible();
        });
    }
    // Finds a year's card by its accessible name, or gives null. A reply can remake the cards, so
    // call this again after one rather than keep the pointer.
    QWidget *card(const QString &year) const
    {
        for (QWidget *c : page->findChildren<QWidget *>("YearCard"))
            if (c->accessibleName() == year)
                return c;
        return nullptr;
    }
    // The button or chip named `text` in a year's card, waiting a moment
    // for a card rebuilt by a reply to show it.
    QAbstractButton *in(const QString &year, const QString &text) const
    {
        QAbstractButton *b = nullptr;
        // The card is looked up on every poll too, so a card replaced during the wait isn't
        // searched through an old pointer. After ten seconds without a match the result is null.
        waitUntil([&] { return card(year) && (b = findButton(card(year), text)) != nullptr; }, 10000);
        return b;
    }
    // Looks once and doesn't wait, unlike in(). After a reply, put it inside waitUntil, with a
    // check that the card exists if the cards may be in the middle of a redraw.
    bool lacks(const QString &year, const QString &text) const { return !findButton(card(year), text); }
    // The card must exist, as its label is read without a null check.
    QString summary(const QString &year) const { return card(year)->findChild<QLabel *>("YearSummary")->text(); }
};

// The section lines shown in a tile, in child order. An empty list means the tile shows none.
QStringList sectionCounts(const QWidget *tile)
{
    QStringList out;
    for (QLabel *l : tile->findChildren<QLabel *>("SectionCount"))
        out << l->text();
    return out;
}

// Texts of all tags below `w` at any depth, so pass the header or one tile to leave out tags
// elsewhere in the card.
QStringList tagTexts(const QWidget *w)
{
    QStringList out;
    for (Tag *t : w->findChildren<Tag *>())
        out << t->text();
    return out;
}

// The tile of one grade within one card, or null. The search is limited to a card because the same
// grade name occurs in several years.
QWidget *tile(const QWidget *card, const QString &grade)
{
    for (QWidget *t : card->findChildren<QWidget *>("GradeBox"))
        if (t->accessibleName() == grade)
            return t;
    return nullptr;
}

// Saves a picture under the batches folder of the screenshot directory. ILV_SCREENSHOTS has to be
// a string literal, since it is joined to the folder name at compile time. A failed QVERIFY marks
// the running test as failed but returns only from this helper.
void shoot(QWidget *w, const QString &name)
{
    QVERIFY(renderShot(w, QStringLiteral(ILV_SCREENSHOTS "/batches/") + name));
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot named like a test plus
// `_data` supplies the rows that test is run with. Each test builds its own Screen, with its own
// scripted service, so replies and request counts start fresh and no test relies on an earlier
// one.
class TstBatchesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The year cards keep their place and width whether or not the list's
    // scroll bar shows, in a wide window and a narrow one.
    // clang-format off
    void cardsStayWhenTheBarComes_data()
    {
        // The column names and types must match the QFETCH lines of the test, which looks them up
        // by name at run time.
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 480;
    }
    // clang-format on
    void cardsStayWhenTheBarComes()
    {
        QFETCH(int, width);
        Screen s(kTree, {width, 1400});
        QVERIFY(s.ready());
        QWidget *card = s.page->findChild<QWidget *>("YearCard");
        auto *scroll = s.page->findChild<QScrollArea *>();
        QVERIFY(card && scroll);
        // Measures the card in both states of the scroll bar, with it and without it.
        const AcrossTheBar at = acrossTheBar(s.frame.get(), card, scroll->verticalScrollBar(), width);
        // Checked before the positions: equal numbers would prove nothing if the bar hadn't come.
        QVERIFY(at.came());
        QCOMPARE(at.with.left(), at.without.left());
        QCOMPARE(at.with.width(), at.without.width());
    }

    // What each year card shows: its mark, summary, notes, tiles and their
    // section line only once saved.
    void yearCards()
    {
        Screen s;
        QVERIFY(s.ready());
        QVERIFY(showsText(s.page, "Academic years"));
        QVERIFY(findButton(s.page, "ADD ACADEMIC YEAR"));

        QWidget *current = s.card("2025-26");
        // Searched in the header only, so a tag in a grade tile can't satisfy the check.
        QVERIFY(tagTexts(current->findChild<QWidget *>("YearHeader")).contains("CURRENT"));
        QVERIFY(s.lacks("2025-26", "SET CURRENT"));
        // The student count is the year's own total of 120, not the sum of its grades, which would
        // be 12 + 1 = 13. The dates come from the schedule's `from` and `to`, and the two terms
        // from its list.
        QCOMPARE(s.summary("2025-26"),
                 "2 grades \u00b7 120 students \u00b7 02 Jun 2025 \u2013 30 Apr 2026 \u00b7 2 terms");
        // Being the latest but not the current year, 2026-27 offers the button. Its empty schedule
        // leaves both dates and terms out of the summary.
        QVERIFY(s.in("2026-27", "SET CURRENT"));
        QCOMPARE(s.summary("2026-27"), "0 grades \u00b7 0 students");
        QVERIFY(showsText(s.card("2026-27"), "No grades yet \u2014 add one above or import all from your curriculum."));
        // Neither current nor latest: the year is marked as locked and can't be made current.
        QVERIFY(findByName(s.card("2024-25"), "LOCKED"));
        QVERIFY(s.lacks("2024-25", "SET CURRENT"));
        // Only `from` set: no date range; one term.
        QCOMPARE(s.summary("2024-25"), "3 grades \u00b7 1 students \u00b7 1 term");

        // Grade 3 is missing from 2025-26 only; every year may import.
        QVERIFY(s.in("2025-26", "+ ADD GRADE"));
        // This year already has all three syllabus grades, so there is nothing left for the pill
        // to offer.
        QVERIFY(s.lacks("2024-25", "+ ADD GRADE"));
        QVERIFY(s.in("2024-25", "Import all"));
        QVERIFY(s.in("2026-27", "Schedule academics"));

        QWidget *g1 = tile(current, "Grade 1");
        // Compared as a whole list, so the order of the tags counts and an extra tag fails the
        // test.
        QCOMPARE(tagTexts(g1), QStringList({"12 STUDENTS", "2 SEC"}));
        QCOMPARE(sectionCounts(g1), QStringList({"Sec A \u00b7 6", "Sec B \u00b7 6"}));
        // Grade 2 has a section A in the tree, so the empty list here comes from its `saved` being
        // false, not from a lack of data.
        QCOMPARE(sectionCounts(tile(current, "Grade 2")), QStringList()); // not saved
        // A saved grade with an empty section list still gets its section tag, reading zero. The
        // student tag keeps its plural for one student.
        QCOMPARE(tagTexts(tile(s.card("2024-25"), "Grade 1")), QStringList({"1 STUDENTS", "0 SEC"}));
        QCOMPARE(sectionCounts(tile(s.card("2024-25"), "Grade 1")), QStringList()); // saved, no sections
    }

    // Headers fold their cards; the fold survives a refresh that replaces
    // the tree, and F5 reloads while the list is shown.
    void foldAndRefresh()
    {
        Screen s;
        QVERIFY(s.ready());
        QWidget *body = s.card("2025-26")->findChild<QWidget *>("YearBody");
        QVERIFY(body->isVisible());
        // The point is given because QTest would otherwise click the centre of the header. It is
        // measured from the header's top left corner.
        QTest::mouseClick(s.card("2025-26")->findChild<QAbstractButton *>("YearHeader"), Qt::LeftButton, Qt::NoModifier,
                          QPoint(30, 20));
        QVERIFY(!body->isVisible());
        // The changed total marks the new tree: once the summary reads 121, the refreshed answer
        // has been drawn. The pattern matches only the year's total, as no grade has 120.
        QByteArray next = kTree;
        next.replace("\"total\":120", "\"total\":121");
        s.app.fake.on("GET", "/batches").json(next);
        QVERIFY(s.page->refresh()->trigger());
        QVERIFY(waitUntil([&] { return s.summary("2025-26").contains("121 students"); }));
        // The body is looked up again rather than reused, since the redraw may have replaced the
        // card. The other year's body shows that the fold belongs to one year and isn't spread to
        // the rest.
        QVERIFY(!s.card("2025-26")->findChild<QWidget *>("YearBody")->isVisible());
        QVERIFY(s.card("2026-27")->findChild<QWidget *>("YearBody")->isVisible());
        // One read from the first load and one from the refresh.
        QCOMPARE(s.app.fake.count("GET", "/batches"), 2);
        // The first refresh must be over, so that F5 stands for a reload of its own and the third
        // read can be put down to it.
        QVERIFY(waitUntil([&] { return !s.page->refresh()->isRefreshing(); }));
        // Shortcuts work only in the active window, and becoming active takes the window system a
        // moment.
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        QTest::keyClick(s.frame.get(), Qt::Key_F5);
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/batches") == 3; }));
    }

    // SET CURRENT asks first; Cancel and Esc send nothing; CONFIRM sends
    // one write, and tapping again while it runs sends nothing more.
    void setCurrent()
    {
        Screen s;
        QVERIFY(s.ready());
        QTest::mouseClick(s.in("2026-27", "SET CURRENT"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay() != nullptr; }));
        QVERIFY(showsText(s.overlay(), "Make this the current academic year? Its grades will be locked and can no "
                                       "longer be deleted."));
        // First way out of the question. The overlay must be gone before the button below it is
        // tapped again.
        QTest::mouseClick(inPlace(s.overlay(), "Cancel"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay() == nullptr; }));
        QTest::mouseClick(s.in("2026-27", "SET CURRENT"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay() != nullptr; }));
        // Second way out, by keyboard. The count after it covers both ways at once.
        QTest::keyClick(s.overlay(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return s.overlay() == nullptr; }));
        QCOMPARE(s.app.fake.count("POST", "/batches/active"), 0);

        QByteArray after = kTree;
        // The mark moves from 2025-26 to 2026-27. The two patterns differ in `isLatest`, so each
        // hits one year, and 2024-25, with both flags false, is left as it was.
        after.replace(R"("active":true,"isLatest":false)", R"("active":false,"isLatest":false)");
        after.replace(R"("active":false,"isLatest":true)", R"("active":true,"isLatest":true)");
        // The delay keeps the write running long enough for the second tap below to fall inside
        // it.
        s.app.fake.on("POST", "/batches/active").json(after).delay(400);
        QTest::mouseClick(s.in("2026-27", "SET CURRENT"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay() != nullptr; }));
        QTest::mouseClick(inPlace(s.overlay(), "CONFIRM"), Qt::LeftButton);
        // The write must have reached the service before the second tap, or that tap wouldn't test
        // a running write.
        QVERIFY(waitUntil([&] { return s.app.fake.count("POST", "/batches/active") == 1; }));
        QTest::mouseClick(s.in("2026-27", "SET CURRENT"), Qt::LeftButton);
        // Leaves time for a second question to appear, if the tap were to open one.
        quietFor(50);
        QVERIFY(s.overlay() == nullptr);
        // GET /batches still answers with the old tree, in which 2026-27 isn't current. The new
        // mark can therefore only come from the tree in the write's own reply.
        QVERIFY(waitUntil([&] { return s.card("2026-27") && s.lacks("2026-27", "SET CURRENT"); }));
        QVERIFY(tagTexts(s.card("2026-27")->findChild<QWidget *>("YearHeader")).contains("CURRENT"));
        QCOMPARE(s.app.fake.count("POST", "/batches/active"), 1);
        // Compared byte for byte, so key order and the lack of spaces are part of what is checked.
        QCOMPARE(s.app.fake.last("POST", "/batches/active")->body, R"({"year":"2026-27","active":true})");
    }

    // "+ ADD GRADE" offers "Any" and the missing grades only; "Any" sends
    // nothing; a grade picked is no longer offered while its add runs.
    // Import all reads "Importing…" while it runs and a second tap sends
    // nothing more.
    void addAndImportGrades()
    {
        Screen s;
        QVERIFY(s.ready());
        QTest::mouseClick(s.in("2025-26", "+ ADD GRADE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay() != nullptr; }));
        // The sheet should hold the syllabus less the grades the year has: {1, 2, 3} without {1,
        // 2} leaves Grade 3, plus the "Any" entry.
        QVERIFY(findButton(s.overlay(), "Any"));
        QVERIFY(findButton(s.overlay(), "Grade 3"));
        QVERIFY(!findButton(s.overlay(), "Grade 1"));
        QVERIFY(!findButton(s.overlay(), "Grade 2"));
        QTest::mouseClick(inPlace(s.overlay(), "Any"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay() == nullptr; }));
        // A request that shouldn't happen can't be waited for, so the test gives it a moment to
        // turn up before counting.
        quietFor(30);
        QCOMPARE(s.app.fake.count("POST", "/batches/grades"), 0);
        // The only grade left, picked: the pill goes while its add runs.
        s.app.fake.on("POST", "/batches/grades").json(kTree).held();
        // The add is held at the service from here until release(), so the checks in between see
        // the screen while the write runs.
        QTest::mouseClick(s.in("2025-26", "+ ADD GRADE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay() != nullptr; }));
        QTest::mouseClick(inPlace(s.overlay(), "Grade 3"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay() == nullptr; }));
        QVERIFY(waitUntil([&] { return s.app.fake.count("POST", "/batches/grades") == 1; }));
        // Busy keys are made per action and year, which lets the screen tell this year's running
        // add from other work.
        QVERIFY(s.page->controller()->isBusy(BatchController::addGradeKey("2025-26")));
        // The tree still lacks Grade 3 at this point, as no answer has come. The pill goes because
        // the running add is taken off the offer, leaving nothing to pick.
        QVERIFY(waitUntil([&] { return s.lacks("2025-26", "+ ADD GRADE"); }));
        QCOMPARE(s.app.fake.last("POST", "/batches/grades")->body, R"({"year":"2025-26","grade":"Grade 3"})");
        s.app.fake.release();
        // Waits until the write is finished on the screen's side, then until the service is idle,
        // so that the count after it is final.
        QVERIFY(waitUntil([&] { return s.page->controller()->busyKeys().isEmpty(); }));
        QVERIFY(s.app.fake.waitUntilIdle());
        QCOMPARE(s.app.fake.count("POST", "/batches/grades"), 1);

        s.app.fake.on("POST", "/batches/import").json(kTree).delay(400);
        QTest::mouseClick(s.in("2026-27", "Import all"), Qt::LeftButton);
        QVERIFY(s.in("2026-27", "Importing\u2026"));
        QAbstractButton *importing = s.in("2026-27", "Importing\u2026");
        // The button stays enabled while the import runs. The second tap thus really reaches it,
        // and it is the handling of the tap that must send nothing.
        QVERIFY(importing->isEnabled());
        QTest::mouseClick(importing, Qt::LeftButton);
        // The old label coming back shows that the import has ended, so a second request would
        // have been counted by now.
        QVERIFY(waitUntil([&] { return s.card("2026-27") && !s.lacks("2026-27", "Import all"); }));
        QCOMPARE(s.app.fake.count("POST", "/batches/import"), 1);
        QCOMPARE(s.app.fake.last("POST", "/batches/import")->body, R"({"year":"2026-27"})");
    }

    // Two grades picked while the first one's add is held back: the second
    // waits for the first's answer, then goes; a sheet opened meanwhile no
    // longer offers the first; both are stored and shown.
    void gradesPickedInQuickSuccession()
    {
        Screen s;
        QVERIFY(s.ready());
        // The piece of the tree that stands for a year without grades. Both later answers are
        // built by replacing it, the second holding both grades as the service would after storing
        // them in turn.
        const QByteArray empty = R"("year":"2026-27","total":0,"grades":[])";
        QByteArray one = kTree;
        one.replace(empty, R"("year":"2026-27","total":0,"grades":[{"grade":"Grade 1","total":0}])");
        QByteArray two = kTree;
        two.replace(empty, R"("year":"2026-27","total":0,"grades":[{"grade":"Grade 1","total":0},)"
                           R"({"grade":"Grade 2","total":0}])");
        // Two answers for the same route are used in order: the first add gets `one`, held back,
        // and the second gets `two` at once.
        s.app.fake.on("POST", "/batches/grades").json(one).held();
        s.app.fake.on("POST", "/batches/grades").json(two);
        // Picks a grade while the add of Grade 1 is held, and checks on the way that the sheet has
        // stopped offering Grade 1. A failed QVERIFY leaves only the lambda, though the test still
        // counts as failed.
        const auto pick = [&](const QString &grade) {
            QTest::mouseClick(s.in("2026-27", "+ ADD GRADE"), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return s.overlay() && inPlace(s.overlay(), grade); }));
            QVERIFY(!findButton(s.overlay(), "Grade 1"));
            QTest::mouseClick(inPlace(s.overlay(), grade), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return s.overlay() == nullptr; }));
        };
        // The first pick is written out because pick() insists that Grade 1 isn't offered, which
        // is not yet true here.
        QTest::mouseClick(s.in("2026-27", "+ ADD GRADE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay() && inPlace(s.overlay(), "Grade 1"); }));
        QTest::mouseClick(inPlace(s.overlay(), "Grade 1"), Qt::LeftButton);
        // The first add has to be at the service before the second grade is picked, so that the
        // order of the two is certain.
        QVERIFY(waitUntil([&] { return s.app.fake.count("POST", "/batches/grades") == 1; }));
        pick("Grade 2");
        // Time for the second add to go out too early. The count must stay at one while the first
        // is unanswered.
        quietFor(200);
        QCOMPARE(s.app.fake.count("POST", "/batches/grades"), 1);
        s.app.fake.release();
        // Nothing is tapped after the release, so the second request can only be the pick that was
        // waiting.
        QVERIFY(waitUntil([&] { return s.app.fake.count("POST", "/batches/grades") == 2; }));
        const QList<Request> posts = s.app.fake.requests("POST", "/batches/grades");
        QCOMPARE(posts.at(0).body, R"({"year":"2026-27","grade":"Grade 1"})");
        QCOMPARE(posts.at(1).body, R"({"year":"2026-27","grade":"Grade 2"})");
        // Both tiles are needed: the first reply has Grade 1 alone, so seeing Grade 2 as well
        // means that the second reply was drawn.
        QVERIFY(waitUntil([&] {
            return s.page->controller()->busyKeys().isEmpty() && tile(s.card("2026-27"), "Grade 1") &&
                   tile(s.card("2026-27"), "Grade 2");
        }));
        quietFor(100);
        QCOMPARE(s.app.fake.count("POST", "/batches/grades"), 2);
    }

    // Esc in the add-year row closes it (and what was typed) before it
    // leaves the screen; the focus goes back to ADD ACADEMIC YEAR.
    void escapeClosesTheAddYearRow()
    {
        Screen s;
        QVERIFY(s.ready());
        // The pointer is kept through the whole test, as the same button is hidden while the row
        // is open and shown again afterwards.
        QAbstractButton *open = findButton(s.page, "ADD ACADEMIC YEAR");
        QTest::mouseClick(open, Qt::LeftButton);
        auto *field = s.page->findChild<QWidget *>("AddYearRow")->findChild<QLineEdit *>();
        // The row takes the focus by itself. This has to have happened before typing, as Esc is
        // meant to start from the field.
        QTRY_VERIFY(field->isVisible() && field->hasFocus());
        QTest::keyClicks(field, "2027-28");
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!field->isVisible());
        // The text is dropped along with the row, so opening it again starts blank.
        QCOMPARE(field->text(), QString());
        QVERIFY(open->isVisible() && open->hasFocus());
        // The first Esc was used up by the row: the page is alive and still on top of the stack.
        QVERIFY(s.page && s.frame->stack()->top() == s.page);
        // With the row closed, the same key now leaves the screen.
        QTest::keyClick(open, Qt::Key_Escape);
        QTRY_VERIFY(s.page.isNull());
        QCOMPARE(s.app.fake.count("POST", "/batches/years"), 0);
    }

    // A reply that redraws the year cards while "+ Add grade"'s sheet is open
    // (this year's card remade, or another's): the pick still reaches the
    // screen and goes out once, and the focus is back on the pill after it.
    // clang-format off
    void pickAnswersAfterRedraw_data()
    {
        QTest::addColumn<QString>("importYear");
        QTest::addColumn<bool>("remade");
        // Importing into 2026-27 changes the year whose sheet is open, so its card and pill are
        // remade. Importing into 2024-25 changes another card and must leave the pill alone.
        QTest::newRow("same year") << "2026-27" << true;
        QTest::newRow("another year") << "2024-25" << false;
    }
    // clang-format on
    void pickAnswersAfterRedraw()
    {
        QFETCH(QString, importYear);
        QFETCH(bool, remade);
        Screen s;
        QVERIFY(s.ready());
        // Focus is checked at the end, and QApplication::focusWidget() gives a widget only while
        // the application has an active window.
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        // The import gives 2026-27 its Grade 1 (or 2024-25 a new count);
        // Grade 2 and 3 are still to add.
        QByteArray imported = kTree;
        if (remade)
            imported.replace(R"("year":"2026-27","total":0,"grades":[])",
                             R"("year":"2026-27","total":3,"grades":[{"grade":"Grade 1","total":3}])");
        else
            imported.replace(R"({"grade":"Grade 2","total":0},{"grade":"Grade 3","total":0})",
                             R"({"grade":"Grade 2","total":5},{"grade":"Grade 3","total":0})");
        // Guards the fixture: a pattern that no longer matched would leave the tree as it was, and
        // no card would be redrawn.
        QVERIFY(imported != kTree);
        // The delay leaves time to open the sheet before the import's reply redraws the cards
        // behind it.
        s.app.fake.on("POST", "/batches/import").json(imported).delay(400);
        // This answer doesn't hold Grade 3 either, so the pill is still there afterwards to take
        // the focus.
        s.app.fake.on("POST", "/batches/grades").json(imported);

        QTest::mouseClick(s.in(importYear, "Import all"), Qt::LeftButton);
        // The card holding this button may be destroyed by the reply. The QPointer allows asking
        // afterwards whether it is gone.
        QPointer<QAbstractButton> pill = s.in("2026-27", "+ ADD GRADE");
        QVERIFY(pill);
        // Opened by keyboard, so that there is a focused button for the focus to return to.
        pill->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pill, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return s.overlay() != nullptr; }));
        // The import has been answered and dealt with here, while the sheet is still open. This is
        // the moment the test is about.
        QVERIFY(waitUntil([&] {
            return s.app.fake.count("POST", "/batches/import") == 1 && s.page->controller()->busyKeys().isEmpty();
        }));
        // Lets work that was posted for later run first, so that the old pill is judged once the
        // redraw has settled.
        flushPosted();
        // Works in both directions: the pill must be gone or hidden when its own card was remade,
        // and still visible when only the other year changed.
        QCOMPARE(pill.isNull() || !pill->isVisible(), remade);
        // The sheet outlives the pill that opened it.
        QVERIFY(s.overlay());
        QTest::mouseClick(inPlace(s.overlay(), "Grade 3"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.app.fake.count("POST", "/batches/grades") == 1; }));
        // The pick still goes to the year the sheet was opened for, even though that year's card
        // may be a new one.
        QCOMPARE(s.app.fake.last("POST", "/batches/grades")->body, R"({"year":"2026-27","grade":"Grade 3"})");
        QVERIFY(waitUntil([&] { return s.page->controller()->busyKeys().isEmpty(); }));
        quietFor(100);
        QCOMPARE(s.app.fake.count("POST", "/batches/grades"), 1);
        // Asked of the application rather than of the old pill, which no longer exists in the
        // "same year" row. The focused button has to be in the year's present card.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && s.card("2026-27")->isAncestorOf(focus));
        QCOMPARE(qobject_cast<QAbstractButton *>(focus)->text(), QStringLiteral("+ ADD GRADE"));
    }

    // "Import all" keeps the focus while its label changes and after its
    // reply remakes the card.
    void importKeepsFocus()
    {
        Screen s;
        QVERIFY(s.ready());
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        QByteArray imported = kTree;
        imported.replace(R"("year":"2026-27","total":0,"grades":[])",
                         R"("year":"2026-27","total":3,"grades":[{"grade":"Grade 1","total":3}])");
        s.app.fake.on("POST", "/batches/import").json(imported).delay(200);
        auto *scroll = s.page->findChild<QScrollArea *>();
        QAbstractButton *import = s.in("2026-27", "Import all");
        import->setFocus(Qt::TabFocusReason);
        // Remembered so the end of the test can tell whether giving the focus to a remade button
        // scrolled the list.
        const int value = scroll->verticalScrollBar()->value();
        QTest::keyClick(import, Qt::Key_Space);
        // The label changes while the import runs; in() waits for it.
        QVERIFY(s.in("2026-27", "Importing\u2026"));
        QVERIFY(waitUntil([&] { return s.page->controller()->busyKeys().isEmpty(); }));
        QVERIFY(s.in("2026-27", "Import all"));
        // Grade 1 exists only in the imported tree, so its tile proves that the card was redrawn
        // before the focus is looked at.
        QVERIFY(tile(s.card("2026-27"), "Grade 1"));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && s.card("2026-27")->isAncestorOf(focus));
        QCOMPARE(qobject_cast<QAbstractButton *>(focus)->text(), QStringLiteral("Import all"));
        // The new button must hold the focus for the same reason as the old one, so that it still
        // counts as reached by keyboard.
        QCOMPARE(focusReasonOf(focus), Qt::TabFocusReason);
        QCOMPARE(scroll->verticalScrollBar()->value(), value);
    }

    // The add-year row: blank does nothing; the name goes out trimmed and
    // exactly as typed; "ADDING…" while it runs, Enter sends nothing more;
    // the row closes afterwards, also after a refusal.
    // clang-format off
    void addYear_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("status");
        // Surrounding spaces are cut off before sending.
        QTest::newRow("plain") << "  2027-28 " << "2027-28" << 200;
        // Signs with a meaning in URLs and forms, and the spaces between them, must arrive
        // unchanged.
        QTest::newRow("signs") << "2027 + & # 28" << "2027 + & # 28" << 200;
        // Devanagari digits, an en dash and an accented letter: text that takes several bytes per
        // character in UTF-8.
        QTest::newRow("non-ASCII") << "२०२७–२८ année" << "२०२७–२८ année" << 200;
    }
    // clang-format on
    void addYear()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(int, status);
        Screen s;
        QVERIFY(s.ready());
        QTest::mouseClick(findButton(s.page, "ADD ACADEMIC YEAR"), Qt::LeftButton);
        // Found by its accessible name, then cast to the type that has hint().
        auto *field = qobject_cast<Input *>(findByName(s.page, "Academic year"));
        QVERIFY(field);
        QCOMPARE(field->hint(), "Academic year (e.g. 2027-2028)");
        // Spaces alone count as blank. Both ways of sending are tried, Return in the field and the
        // ADD button.
        QTest::keyClicks(field, "   ");
        QTest::keyClick(field, Qt::Key_Return);
        QTest::mouseClick(findButton(s.page, "ADD"), Qt::LeftButton);
        quietFor(30);
        QCOMPARE(s.app.fake.count("POST", "/batches/years"), 0);
        // A blank name doesn't close the row.
        QVERIFY(field->isVisible());

        // The three spaces are still in the field and would otherwise stand before the new text.
        field->clear();
        field->insert(typed); // as typed or pasted
        s.app.fake.on("POST", "/batches/years")
            .json(status, status == 200 ? kTree : R"({"message":"Exists."})")
            .delay(300);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return findButton(s.page, "ADDING\u2026") != nullptr; }));
        // The disabled button rules out a second tap, but Return in the field is a separate way to
        // send and is tried next.
        QVERIFY(!findButton(s.page, "ADDING\u2026")->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        // This button is hidden while the row is open, so finding it again means that the row has
        // closed.
        QVERIFY(waitUntil([&] { return findButton(s.page, "ADD ACADEMIC YEAR") != nullptr; }));
        QVERIFY(!field->isVisible());
        QVERIFY(field->text().isEmpty());
        QCOMPARE(s.app.fake.count("POST", "/batches/years"), 1);
        // Parsed instead of compared as bytes, so that the check doesn't depend on how non-ASCII
        // text is escaped in the JSON.
        const json::value body = s.app.fake.last("POST", "/batches/years")->json();
        QCOMPARE(QString::fromStdString(std::string(body.as_object().at("name").as_string())), sent);
    }

    // A year not stored says so and keeps the row with what was typed, for a
    // failure the service sent, a refusal and a reply cut off; ADD tries again.
    // clang-format off
    void addYearFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("message");
        // The service's own "Exists." is sent in this row too, but a 500 shows the general text
        // instead.
        QTest::newRow("500") << 500 << false << "That change didn\u2019t save.";
        // For a refusal, the service's message is shown as it came.
        QTest::newRow("refused") << 409 << false << "Exists.";
        // The status says success but the body is incomplete, which must count as not stored. The
        // empty message means that the test asks only for some text, not for particular words.
        QTest::newRow("cut off") << 200 << true << QString();
    }
    // clang-format on
    void addYearFails()
    {
        QFETCH(int, status);
        QFETCH(bool, cut);
        QFETCH(QString, message);
        Screen s;
        QVERIFY(s.ready());
        QTest::mouseClick(findButton(s.page, "ADD ACADEMIC YEAR"), Qt::LeftButton);
        auto *field = qobject_cast<Input *>(findByName(s.page, "Academic year"));
        QVERIFY(field);
        field->insert("2027-28");
        Reply &reply = s.app.fake.on("POST", "/batches/years").json(status, R"({"message":"Exists."})");
        // Set through the reference that on() returned, before Return sends the request that will
        // use this reply.
        reply.cutBody = cut;
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return s.app.fake.count("POST", "/batches/years") == 1; }));
        Callout *failure = nullptr;
        QVERIFY(waitUntil([&] { return (failure = s.page->findChild<Callout *>("AddYearFailure")) != nullptr; }));
        QVERIFY(!failure->text().isEmpty());
        if (!message.isEmpty())
            QCOMPARE(failure->text(), message);
        // The callout must also be exposed as an alert, not just be visible.
        QVERIFY(isAlert(failure));
        // ADD has to be enabled again before it can be used for the second try.
        QVERIFY(waitUntil([&] { return findButton(s.page, "ADD") && findButton(s.page, "ADD")->isEnabled(); }));
        QVERIFY(field->isVisible());
        QCOMPARE(field->text(), QStringLiteral("2027-28"));
        // The row is still open, so the button that opens it stays hidden.
        QVERIFY(!findButton(s.page, "ADD ACADEMIC YEAR"));

        s.app.fake.on("POST", "/batches/years").json(kTree);
        QTest::mouseClick(findButton(s.page, "ADD"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return findButton(s.page, "ADD ACADEMIC YEAR") != nullptr; }));
        // A successful try takes the callout away, as well as closing and emptying the row.
        QVERIFY(!s.page->findChild<Callout *>("AddYearFailure"));
        QVERIFY(field->text().isEmpty());
        QCOMPARE(s.app.fake.count("POST", "/batches/years"), 2);
    }

    // A year action the service did not store says so in its card (an
    // alert), for each of the actions; the next action of the year clears
    // it. A conflict on adding a grade reads the tree again, so the pill no
    // longer offers a grade that is stored.
    // clang-format off
    void yearActionFails_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The message column has two uses: it is the text in the service's error body and the text
        // expected in the card.
        QTest::newRow("add grade, 500") << "grade" << 500 << "That change didn\u2019t save.";
        QTest::newRow("add grade, conflict") << "grade" << 409 << "Grade 3 is already in 2025-26.";
        QTest::newRow("import, 500") << "import" << 500 << "That change didn\u2019t save.";
        QTest::newRow("set current, 500") << "current" << 500 << "That change didn\u2019t save.";
    }
    // clang-format on
    void yearActionFails()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QString, message);
        Screen s;
        QVERIFY(s.ready());
        QByteArray stored = kTree;
        const QByteArray second =
            R"({"grade":"Grade 2","total":1,"saved":false,"sections":[{"section":"A","count":1}]})";
        // Adds Grade 3 behind the Grade 2 of 2025-26. The longer pattern is needed because 2024-25
        // has a Grade 2 as well, with other values.
        stored.replace(second, second + R"(,{"grade":"Grade 3","total":0})");
        // Joined by hand, which works as long as no message in the table contains a quotation mark
        // or a backslash.
        const QByteArray refusal = QByteArray("{\"message\":\"") + message.toUtf8() + "\"}";
        QString year;
        if (action == "grade") {
            year = "2025-26";
            s.app.fake.on("POST", "/batches/grades").json(status, refusal);
            s.app.fake.on("GET", "/batches").json(stored); // what a read finds after a conflict
            QTest::mouseClick(s.in(year, "+ ADD GRADE"), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return s.overlay() != nullptr; }));
            QTest::mouseClick(inPlace(s.overlay(), "Grade 3"), Qt::LeftButton);
        } else if (action == "import") {
            year = "2026-27";
            s.app.fake.on("POST", "/batches/import").json(status, refusal);
            QTest::mouseClick(s.in(year, "Import all"), Qt::LeftButton);
        } else {
            // 2026-27 is used here because it is the one year in the tree that offers SET CURRENT.
            year = "2026-27";
            s.app.fake.on("POST", "/batches/active").json(status, refusal);
            QTest::mouseClick(s.in(year, "SET CURRENT"), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return s.overlay() != nullptr; }));
            QTest::mouseClick(inPlace(s.overlay(), "CONFIRM"), Qt::LeftButton);
        }
        Callout *failure = nullptr;
        // Card and callout are both looked up on each poll, since a redraw in between could
        // replace them. `failure` ends up pointing at the callout seen last.
        QVERIFY(waitUntil([&] {
            return s.card(year) && (failure = s.card(year)->findChild<Callout *>("YearActionFailure")) &&
                   failure->isVisible();
        }));
        QCOMPARE(failure->text(), message);
        QVERIFY(isAlert(failure));
        // A failed action must free its key, or the year would still count as busy.
        QVERIFY(s.page->controller()->busyKeys().isEmpty());
        if (action == "import") {
            QVERIFY(settle(s.frame.get()));
            shoot(s.frame.get(), "year_action_failed.png");
        }
        if (status == 409) {
            // The tree read again: Grade 3 is shown and no longer offered.
            QVERIFY(waitUntil([&] { return tile(s.card(year), "Grade 3") != nullptr; }));
            // With Grade 3 read in, the year has the whole syllabus and the pill has nothing to
            // offer.
            QVERIFY(s.lacks(year, "+ ADD GRADE"));
            QCOMPARE(s.app.fake.count("GET", "/batches"), 2);
        } else {
            // Other failures don't cause a read: the only one is the first load, and the tree on
            // screen is unchanged.
            QCOMPARE(s.app.fake.count("GET", "/batches"), 1);
            QVERIFY(!tile(s.card("2025-26"), "Grade 3"));
        }
        // The year's next action clears it.
        s.app.fake.on("POST", "/batches/import").json(kTree).held();
        // The import is held, so the callout has to go when the action starts, not when its answer
        // arrives. Import all suits each row, as years offer it whatever grades they have.
        QTest::mouseClick(s.in(year, "Import all"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !s.card(year)->findChild<Callout *>("YearActionFailure"); }));
        // Lets the held reply finish before the Screen and its service are destroyed.
        s.app.fake.release();
        QVERIFY(s.app.fake.waitUntilIdle());
    }

    // Tiles are one across up to a 620-px window, two above it, held
    // between 140 and 420, and follow a resize.
    // clang-format off
    void tileWidths_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("sideBySide");
        // The expected widths follow from the window: one tile gets the window less 60, and two
        // share that less a gap of 8. So 500 gives 440, 621 gives (621 - 60 - 8) / 2 = 276.5, and
        // 800 gives 366. At 180 the result of 120 is raised to 140, and at 1000 the result of 466
        // is lowered to 420.
        QTest::newRow("180") << 180 << 140.0 << false;
        QTest::newRow("500") << 500 << 440.0 << false;
        QTest::newRow("620") << 620 << 560.0 << false;
        QTest::newRow("621") << 621 << 276.5 << true;
        QTest::newRow("800") << 800 << 366.0 << true;
        QTest::newRow("1000") << 1000 << 420.0 << true;
    }
    // clang-format on
    void tileWidths()
    {
        QFETCH(int, window);
        QFETCH(double, width);
        QFETCH(bool, sideBySide);
        // The calculation is checked by itself first, with its fraction, before the widgets, whose
        // widths are whole pixels.
        QCOMPARE(gradeTileWidth(window), width);
        // Built at another width than any row, so that every row is reached by a resize.
        Screen s(kTree, {1200, 1000});
        QVERIFY(s.ready());
        // Without this, the frame's minimum width could stop it from shrinking to the narrow rows.
        s.frame->setMinimumWidth(0);
        s.frame->resize(window, 1000);
        QWidget *card = s.card("2025-26");
        QWidget *a = tile(card, "Grade 1");
        QWidget *b = tile(card, "Grade 2");
        // Both tiles take the width, side by side or one under the other.
        const int w = int(std::floor(width));
        // Tiles side by side share the same y, stacked ones don't. Below 300 only the widths are
        // compared and not the placing.
        QVERIFY(waitUntil(
            [&] { return a->width() == w && b->width() == w && (window < 300 || (a->y() == b->y()) == sideBySide); }));
    }

    // A tile opens its grade; the answer true reloads the tree, any other
    // answer does not. The schedule button opens the schedule.
    void openGradeAndSchedule()
    {
        Screen s;
        QVERIFY(s.ready());
        // Answers for the reads of the grade and schedule screens, which are opened here for real.
        s.app.fake.on("GET", "/holidays").json(R"({"holidays":[],"totalDays":0})");
        s.app.fake.on("GET", "/exams/grade").json(R"({"exams":[]})");
        s.app.fake.on("GET", "/batches/grade").json(R"({"year":"2025-26","grade":"Grade 1","total":0})");
        s.app.fake.on("GET", "/batches/timetable").json("{}");
        s.app.fake.on("GET", "/staff").json(R"({"staff":[]})");
        // Opens Grade 1, waits for its cards to load, then closes it with `answer` as the result
        // handed back to the batches screen.
        auto open = [&](bool answer) {
            QTest::mouseClick(tile(s.card("2025-26"), "Grade 1")->findChild<QAbstractButton *>("GradeOpen"),
                              Qt::LeftButton);
            Page *grade = nullptr;
            QVERIFY(waitUntil([&] { return (grade = s.frame->findChild<Page *>("GradePage")) != nullptr; }));
            QCOMPARE(grade->title(), "Grade 1");
            QVERIFY(waitUntil([&] { return grade->findChild<QWidget *>("LeaveCard"); }));
            QVERIFY(grade->findChild<QWidget *>("GradeExamsCard"));
            nav::pop(grade, answer);
            QVERIFY(waitUntil([&] {
                // Deferred deletes are run by hand so that the closed page is really gone.
                // Otherwise the next findChild could return the old GradePage instead of the new
                // one.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !s.frame->findChild<Page *>("GradePage");
            }));
        };
        open(false);
        quietFor(50);
        // Still only the first load: closing with false didn't read the tree again.
        QCOMPARE(s.app.fake.count("GET", "/batches"), 1);
        open(true);
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/batches") == 2; }));

        QTest::mouseClick(s.in("2026-27", "Schedule academics"), Qt::LeftButton);
        Page *schedule = nullptr;
        QVERIFY(waitUntil([&] { return (schedule = s.frame->findChild<Page *>("SchedulePage")) != nullptr; }));
        QCOMPARE(schedule->title(), "Schedule academics");
        // The whole year's holidays: no grade in the query.
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/holidays") == 3; }));
        // The third holidays read is the schedule's, after one from each of the two grade
        // openings. The whole query is compared, so any further parameter would fail.
        QCOMPARE(s.app.fake.last("GET", "/holidays")->queryItems(),
                 (QList<QPair<QString, QString>>{{"year", "2026-27"}}));
    }

    // A failed load says why in a callout and never that there are no
    // years: a refresh keeps the years it showed; a first load shows no
    // empty note. The next good load takes the callout away.
    // Leaving while the years reload hangs the read up at the service.
    void leaveMidReadHangsUp()
    {
        Screen s;
        QVERIFY(s.ready());
        // Counted from here, so the wait below doesn't depend on how many requests the first load
        // made.
        const qsizetype sent = s.app.fake.requests().size();
        s.app.fake.on("GET", "/batches").json(kTree).held();
        QVERIFY(s.page->refresh()->trigger());
        // The read must have arrived at the service and be held there before the screen is left,
        // or there would be no open read to hang up.
        QVERIFY(s.app.fake.waitForRequests(int(sent) + 1));
        QVERIFY(s.leaveMidRead(s.page, "/batches"));
    }

    // clang-format off
    void loadFailure_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refresh refused") << false << 403 << "Not your institute.";
        // Every row sends the same error body, so this row also shows that the service's message
        // is used for a refusal but not for a server that is down.
        QTest::newRow("refresh, server down") << false << 503 << "Could not reach ilvaran.";
        QTest::newRow("first refused") << true << 403 << "Not your institute.";
        QTest::newRow("first, server down") << true << 503 << "Could not reach ilvaran.";
        QTest::newRow("first, server failed")
            << true << 500 << "Could not load the years. Pull down to try again.";
    }
    // clang-format on
    void loadFailure()
    {
        QFETCH(bool, first);
        QFETCH(int, status);
        QFETCH(QString, shown);
        const QByteArray refusal = R"({"message":"Not your institute."})";
        // For a first-load row the failing answer is in place from the start. Otherwise the years
        // load normally and the refresh further down fails.
        Screen s(first ? refusal : kTree, {900, 1400}, first ? status : 200);
        // Not ready(), because a failed first load has no year card to wait for.
        QVERIFY(QTest::qWaitForWindowExposed(s.frame.get()));
        if (!first) {
            QVERIFY(s.ready());
            s.app.fake.on("GET", "/batches").json(status, refusal);
            QVERIFY(s.page->refresh()->trigger());
        }
        // Looked up once and kept: the callout belongs to the page and is shown or hidden, not
        // made anew for each failure.
        auto *callout = s.page->findChild<Callout *>("LoadFailure");
        QVERIFY(waitUntil([&] { return callout->isVisible() && callout->text() == shown; }));
        // A failure must not be taken for an empty list.
        QVERIFY(!showsText(s.page, "No academic years yet \u2014 add one above."));
        // A failed refresh leaves the three cards in place, while a failed first load has none to
        // show.
        QCOMPARE(s.page->findChildren<QWidget *>("YearCard").size(), first ? 0 : 3);
        if (!first)
            QVERIFY(s.card("2025-26")->isVisible() && tile(s.card("2025-26"), "Grade 1"));
        // Adding a year stays possible after a failed load.
        QVERIFY(findButton(s.page, "ADD ACADEMIC YEAR"));
        // Pictures of one row are enough. The tag is wrapped in a QByteArray because comparing two
        // char pointers would compare addresses, not text.
        if (QByteArray(QTest::currentDataTag()) == "refresh refused") {
            for (bool dark : {false, true}) {
                s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
                QVERIFY(settle(s.frame.get()));
                shoot(s.frame.get(), dark ? "batches_failure_dark.png" : "batches_failure_light.png");
            }
        }

        s.app.fake.on("GET", "/batches").json(kTree);
        // The failed refresh must be over before another is started, so the good load is one of
        // its own.
        QVERIFY(waitUntil([&] { return !s.page->refresh()->isRefreshing(); }));
        QVERIFY(s.page->refresh()->trigger());
        QVERIFY(waitUntil([&] { return !callout->isVisible(); }));
        QVERIFY(s.ready());
    }

    // Back while "REMOVING…" runs: the removal still ends at the service,
    // and Batches reads its tree again then, whatever the outcome.
    // clang-format off
    void leftDuringRemoval_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("removed") << 200;
        QTest::newRow("refused") << 409;
    }
    // clang-format on
    void leftDuringRemoval()
    {
        QFETCH(int, status);
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("GET", "/holidays").json(R"({"holidays":[],"totalDays":0})");
        s.app.fake.on("GET", "/exams/grade").json(R"({"exams":[]})");
        // This answer is for a grade that exists and may be deleted, as the test needs the
        // screen's REMOVE GRADE button.
        s.app.fake.on("GET", "/batches/grade")
            .json(R"({"year":"2025-26","grade":"Grade 1","exists":true,"deletable":true,"total":0})");
        s.app.fake.on("GET", "/batches/timetable").json("{}");
        s.app.fake.on("GET", "/staff").json(R"({"staff":[]})");
        QByteArray without = kTree;
        // Renames the grade instead of cutting it out, which keeps the JSON valid and still leaves
        // no Grade 1 in the year. The total of 12 limits the match to 2025-26.
        without.replace(R"({"grade":"Grade 1","total":12,)", R"({"grade":"Grade 9","total":12,)");
        s.app.fake.on("DELETE", "/batches/grades")
            .json(status, status == 200 ? without : QByteArray(R"({"message":"Locked."})"))
            .held();
        // What the reread finds: the changed tree after a removal, the same tree after a refusal.
        s.app.fake.on("GET", "/batches").json(status == 200 ? without : kTree);
        QTest::mouseClick(tile(s.card("2025-26"), "Grade 1")->findChild<QAbstractButton *>("GradeOpen"),
                          Qt::LeftButton);
        // A QPointer, so the test can wait for the grade screen to be destroyed, not just hidden.
        QPointer<Page> grade;
        QVERIFY(waitUntil([&] { return (grade = s.frame->findChild<Page *>("GradePage")) != nullptr; }));
        QAbstractButton *remove = nullptr;
        QVERIFY(waitUntil([&] { return (remove = findButton(grade, "REMOVE GRADE")) != nullptr; }));
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay() && inPlace(s.overlay(), "REMOVE"); }));
        QTest::mouseClick(inPlace(s.overlay(), "REMOVE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.app.fake.count("DELETE", "/batches/grades") == 1; }));
        // The removal is running at the service and shown on the screen, so Back now falls in the
        // middle of it.
        QVERIFY(waitUntil([&] { return findButton(grade, "REMOVING\u2026") != nullptr; }));
        QTest::mouseClick(findButton(grade, "Back"), Qt::LeftButton);
        // The grade screen has to be destroyed before the answer is released, so that no part of
        // it can be what handles the reply.
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return grade.isNull();
        }));
        // Going back doesn't read the tree by itself while the removal is still open. The read
        // awaited below is therefore due to the removal ending.
        QCOMPARE(s.app.fake.count("GET", "/batches"), 1);
        s.app.fake.release(); // the removal ends after the grade screen went
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/batches") == 2; }));
        if (status == 200)
            QVERIFY(waitUntil([&] { return !tile(s.card("2025-26"), "Grade 1"); }));
        // Time for a second read or a repeated removal to turn up before the final counts.
        quietFor(200);
        QCOMPARE(s.app.fake.count("GET", "/batches"), 2);
        QCOMPARE(s.app.fake.count("DELETE", "/batches/grades"), 1);
    }

    // Leaving while a write is held open changes nothing and crashes
    // nothing when the answer comes (or never comes).
    void closedWhileWriteHeld()
    {
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("POST", "/batches/import").json(kTree).held();
        QTest::mouseClick(s.in("2026-27", "Import all"), Qt::LeftButton);
        // The import must be held at the service before Back is clicked, or no write would be open
        // on leaving.
        QVERIFY(waitUntil([&] { return s.app.fake.count("POST", "/batches/import") == 1; }));
        QTest::mouseClick(findButton(s.page, "Back"), Qt::LeftButton);
        // Runs the deferred deletes and waits until the page is truly gone, so the answer released
        // next meets no screen.
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return s.page.isNull();
        }));
        s.app.fake.release();
        QVERIFY(s.app.fake.waitUntilIdle());
        // Gives a late effect of the answer time to show. The counts then prove that it led to
        // neither a reload nor a repeated import.
        quietFor(200);
        QCOMPARE(s.app.fake.count("GET", "/batches"), 1);
        QCOMPARE(s.app.fake.count("POST", "/batches/import"), 1);
    }

    // An empty tree, and screenshots of the screen in both themes.
    // clang-format off
    void emptyAndShots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("file");
        QTest::newRow("wide light") << 1100 << false << "batches_1100_light.png";
        QTest::newRow("wide dark") << 1100 << true << "batches_1100_dark.png";
        QTest::newRow("narrow light") << 460 << false << "batches_460_light.png";
        QTest::newRow("narrow dark") << 460 << true << "batches_460_dark.png";
        QTest::newRow("400 light") << 400 << false << "batches_400_light.png";
        QTest::newRow("400 dark") << 400 << true << "batches_400_dark.png";
        QTest::newRow("2400 light") << 2400 << false << "batches_2400_light.png";
        QTest::newRow("2400 dark") << 2400 << true << "batches_2400_dark.png";
    }
    // clang-format on
    void emptyAndShots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, file);
        {
            // In a scope of its own, so this window and its service are gone before the next
            // Screen is made. The wait is for exposure and the note, since an empty tree has no
            // card for ready().
            Screen empty(R"({"years":[],"syllabusGrades":[]})");
            QVERIFY(QTest::qWaitForWindowExposed(empty.frame.get()));
            QVERIFY(waitUntil([&] { return showsText(empty.page, "No academic years yet \u2014 add one above."); }));
        }
        Screen s(kTree, {width, 1500});
        // Set before the wait and settle(), so that the picture is taken in the chosen theme.
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        QVERIFY(s.ready());
        QVERIFY(settle(s.frame.get()));
        shoot(s.frame.get(), file);
        // A wide window keeps the list in its column: two of the widest
        // tiles to a row, centred.
        auto *title = findByName(s.page, "Academic years");
        QVERIFY(title);
        // The title's parent is taken as the column that holds the list.
        const QWidget *column = title->parentWidget();
        // With 420 as the widest tile, the limit is 2 * 420 + 8 + 28 = 876 px: two tiles, the gap
        // between them and 28 more.
        QVERIFY(column->width() <= 2 * kGradeTileMax + 8 + 28);
        // The column's left edge in the frame's coordinates, to be compared with the space left
        // over on its right. For an 876 px column in a frame of 1100 the margins add up to 224,
        // and a difference of at most 16 allows a left edge from 104 to 120.
        const int left = column->mapTo(s.frame.get(), QPoint(0, 0)).x();
        if (width > 1000)
            QVERIFY2(std::abs(left - (s.frame->width() - column->width() - left)) <= 16,
                     qPrintable(QStringLiteral("%1 %2").arg(left).arg(column->width())));
    }
};

// Provides main() with a QApplication, which widgets need. Since Q_OBJECT is used in a .cpp, the
// .moc include has to follow the class.
QTEST_MAIN(TstBatchesPage)
#include "tst_batches_page.moc"
