// A grade's student list and its import panel against the scripted
// service: the instant search, tabs, the section actions with their
// visibility and busy rules, the "Saved" mark, the import's request and
// outcome, and closing while a reply or the mark is pending.

#include "core/unsure_writes.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "theme/app_theme.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/institute/grade/import_panel.h"
#include "ui/institute/grade/section_actions.h"
#include "ui/institute/grade/students_page.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/underline_tabs.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Splices the values into the JSON as they come, with no escaping, so a quote or backslash in an
// argument would break the object. The result goes into a section's "students" array.
QByteArray student(const char *id, const char *name, const char *roll, const char *section)
{
    return QByteArray(R"({"instituteId":")") + id + R"(","fullName":")" + name + R"(","rollNo":")" + roll +
           R"(","section":")" + section + R"("})";
}

// Sections "A" and "B" (counts 20 and 15 as the service says).
QByteArray gradeWith(const QByteArray &sections, const QByteArray &extra = {})
{
    // `sections` holds the array's elements without brackets, so an empty value gives a grade with
    // no sections. `extra` lands right after the closing bracket and must therefore begin with a
    // comma, as in `,"imported":20`. The total stays 3 whatever the sections hold.
    return R"({"year":"2026-27","grade":"Grade 2","total":3,"sections":[)" + sections + "]" + extra + "}";
}

// Holds three students while its counts say 20 and 15, so a test can tell the service's figure
// from a count of rows. Bo Iyer's identifier starts with ANN, which lets one query match Ann Rao
// by name and him by identifier.
const QByteArray kTwo =
    gradeWith(R"({"section":"A","count":20,"students":[)" + student("OAK-1", "Ann Rao", "1", "A") + "," +
              student("ANN-7", "Bo Iyer", "2", "A") + R"(]},{"section":"B","count":15,"students":[)" +
              student("OAK-3", "Cy Das", "1", "B") + "]}");

// The source years for the import. Grade 5 has no sections, for the note about that, and section A
// of 2025-26 counts 1, for the singular button text. Grade 1 has other counts in each year, so a
// label such as "Sec A (20)" also tells which year is shown.
const QByteArray kTree = R"({"years":[
 {"year":"2024-25","grades":[{"grade":"Grade 1","sections":[{"section":"A","count":20},{"section":"B","count":15}]},
                             {"grade":"Grade 5","sections":[]}]},
 {"year":"2025-26","grades":[{"grade":"Grade 1","sections":[{"section":"A","count":1},{"section":"B","count":0}]}]}]})";

// Polls, because panels and fields may appear only after a reply. The last poll leaves its result
// in `b`, so the wait's own answer isn't needed; null comes back only once the ten seconds have
// run out.
QAbstractButton *button(const QWidget *root, const QString &text)
{
    QAbstractButton *b = nullptr;
    waitUntil([&] { return (b = findButton(root, text)) != nullptr; }, 10000);
    return b;
}

// One students page with its scripted service. `page` is a guarded pointer that turns null when
// the page is destroyed, which is what gone() watches; the helpers below dereference it and need a
// living page.
struct Screen : FramedPage {
    QPointer<StudentsPage> page;

    explicit Screen(const QByteArray &grade = kTwo, int status = 200, int treeStatus = 200)
    {
        // Both replies are scripted before the page is shown, so its first request already finds
        // its answer. Any tree status but 200 comes with an empty object as its body.
        app.fake.on("GET", "/batches/grade").json(status, grade);
        app.fake.on("GET", "/batches").json(treeStatus, treeStatus == 200 ? kTree : "{}");
        page = showPage<StudentsPage>({800, 1400}, QStringLiteral("2026-27"), QStringLiteral("Grade 2"));
    }
    bool loaded()
    {
        // "Add section" serves as the sign of a finished load because it is offered for every
        // number of sections and after a failed load too.
        return exposedUntil(
            [&] { return page && !page->findChild<FullScreenSpinner *>() && findButton(page, "Add section"); });
    }
    // Opens the import panel and returns it.
    ImportPanel *openImport() const
    {
        // The panel is a child of the page even before it is opened, so it can be looked up ahead
        // of the click. The same button closes it again, so call this on a closed panel.
        auto *panel = page->findChild<ImportPanel *>();
        QTest::mouseClick(button(page, "Import students"), Qt::LeftButton);
        return panel;
    }
    // The note the roll paints while it shows nobody.
    QString empty() const
    {
        // An empty string means that students are shown, that there is no roll, or that the roll
        // has no note. A test that expects no note compares with QString().
        auto *view = page->findChild<RollView *>();
        return view && page->shownStudents().isEmpty() ? view->emptyText() : QString();
    }
    // The students left after the tab and the search have been applied, in the order shown.
    QStringList names() const
    {
        QStringList out;
        for (const BatchStudent &st : page->shownStudents())
            out << st.fullName;
        return out;
    }
    // Looks once without waiting, unlike button(), and matches the whole text, so "Save" doesn't
    // find a chip that reads "Saved". It tests the chip's own hidden flag; a null result means
    // hidden, differently labelled or no section actions at all.
    Chip *btn(const QString &label) const
    {
        auto *actions = page->findChild<SectionActions *>();
        if (!actions)
            return nullptr;
        for (Chip *b : actions->findChildren<Chip *>())
            if (b->text() == label && !b->isHidden())
                return b;
        return nullptr;
    }
    // Replaces the whole query. The explicit Backspace is needed for an empty `text`, where no key
    // would follow to overwrite the selection.
    void type(const QString &text)
    {
        auto *search = page->findChild<QLineEdit *>("StudentSearch");
        search->setFocus();
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClicks(search, text);
    }
    // Picks `option` in the pick sheet opened from the button `field`.
    bool pick(const QString &field, const QString &option) const { return FramedPage::pick(page, field, option); }
};

// Returns null while no strip carries the label, so it can be polled to learn when a section
// appears. The label must match in full and in case: "Section d" isn't "Section D".
Chip *tab(const QWidget *page, const QString &label)
{
    for (auto *strip : page->findChildren<UnderlineTabs *>())
        for (Chip *t : strip->tabs())
            if (t->text() == label)
                return t;
    return nullptr;
}

// An object released with deleteLater() dies only when its DeferredDelete event is delivered, so
// each poll delivers those events itself. The pointer is taken by reference so that the test's own
// guarded pointer is the one seen turning null.
bool gone(QPointer<StudentsPage> &p)
{
    return waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return p.isNull();
    });
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another with _data added fills
// that one's table of rows. The tests build their own Screen, so no page or scripted reply passes
// from one to the next.
class TstGradeStudents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The search filters the held students at every keystroke over name,
    // identifier, roll and section joined; tabs show one section without
    // the section actions; counts are the service's.
    void searchAndTabs()
    {
        Screen s;
        QVERIFY(s.loaded());
        QVERIFY(waitUntil([&] { return s.names().size() == 3; }));
        // Section A arrived with two students but a count of 20, so this tab can only be showing
        // the service's figure.
        QCOMPARE(tab(s.page, "All")->count(), 3);
        QCOMPARE(tab(s.page, "Section A")->count(), 20);

        // Taken before the first keystroke and compared after the last query, to show that
        // searching asks the service nothing.
        const int before = s.app.fake.requests().size();
        s.type(" ann ");
        QCOMPARE(s.names(), QStringList({"Ann Rao", "Bo Iyer"})); // name, and an id holding ANN
        // Cy Das also has OAK in his identifier but no "rao", so a match on one of the words isn't
        // enough.
        s.type("rao oak");
        QCOMPARE(s.names(), QStringList({"Ann Rao"})); // across name and identifier
        // A query of blanks alone counts as no query.
        s.type("   ");
        QCOMPARE(s.names().size(), 3);
        s.type("zzz");
        QVERIFY(waitUntil([&] { return s.empty() == "No students match your search."; }));
        QCOMPARE(s.app.fake.requests().size(), before);

        // The query has to be cleared first, since it outlives a change of tab and "zzz" would
        // leave section B empty.
        s.type("");
        QTest::mouseClick(tab(s.page, "Section B"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.names() == QStringList({"Cy Das"}); }));
        QVERIFY(s.page->findChild<SectionActions *>()->isHidden());
        auto *roll = s.page->findChild<RollView *>()->roll();
        QCOMPARE(roll->textOf(0), QStringLiteral("Cy Das, OAK-3 \u00b7 Roll 1")); // no section on a section's tab
        s.type("ann"); // the query stays across tabs and finds nobody here
        QVERIFY(waitUntil([&] { return s.empty() == "No students match your search."; }));
    }

    // The section actions by the number of sections; a failed first load
    // shows the empty grade.
    // clang-format off
    void actionsBySections_data()
    {
        // `buttons` lists the visible actions in their order, and `empty` is the roll's note, left
        // blank where students are shown.
        QTest::addColumn<QByteArray>("grade");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("empty");
        const QString one = QStringLiteral("Add sections to organise students.");
        // The actions grow with the sections: none gives only "Add section", one adds "Save", and
        // two add "Shuffle" and "Split even", which need somewhere to move students to.
        QTest::newRow("two") << kTwo << 200 << QStringList{"Shuffle", "Split even", "Add section", "Save"}
                             << "Reassign students across sections, or add a new one." << QString();
        QTest::newRow("one") << gradeWith(R"({"section":"A","count":0})") << 200
                             << QStringList{"Add section", "Save"} << one << "No students in this grade yet.";
        QTest::newRow("none") << gradeWith({}) << 200 << QStringList{"Add section"} << one
                              << "No students in this grade yet.";
        // A refused load is expected to look just like a grade without sections, down to the hint
        // and the note.
        QTest::newRow("failed load") << QByteArray(R"({"message":"no"})") << 500 << QStringList{"Add section"} << one
                                     << "No students in this grade yet.";
    }
    // clang-format on
    void actionsBySections()
    {
        QFETCH(QByteArray, grade);
        QFETCH(int, status);
        QFETCH(QStringList, buttons);
        QFETCH(QString, hint);
        QFETCH(QString, empty);
        Screen s(grade, status);
        QVERIFY(s.loaded());
        QVERIFY(waitUntil([&] { return showsText(s.page, hint); }));
        QStringList shown;
        // The chips come in the order of the widget tree, so the comparison checks their order as
        // well as their presence.
        for (Chip *b : s.page->findChild<SectionActions *>()->findChildren<Chip *>())
            if (!b->isHidden())
                shown << b->text();
        QCOMPARE(shown, buttons);
        QCOMPARE(s.empty(), empty);
        // More than one button stands for "has a section": the rows with four and two buttons must
        // have tabs, those with "Add section" alone must not.
        QCOMPARE(!s.page->findChildren<UnderlineTabs *>().isEmpty(), buttons.size() > 1);
    }

    // Add section suggests the first free letter and sends the answer
    // trimmed, in its case; Cancel sends nothing.
    // clang-format off
    void addSection_data()
    {
        QTest::addColumn<QByteArray>("grade");
        QTest::addColumn<QString>("suggested");
        QByteArray all;
        // Builds sections A to Z, with a comma before each but the first. The sum starts with a
        // QByteArray on purpose: a plain literal plus a char would be pointer arithmetic.
        for (char c = 'A'; c <= 'Z'; ++c)
            all += QByteArray(all.isEmpty() ? "" : ",") + "{\"section\":\"" + c + "\"}";
        QTest::newRow("A B C") << gradeWith(R"({"section":"A"},{"section":"B"},{"section":"C"})") << "D";
        // Lower-case names take up their letters as well, so after "a" and "b" the suggestion is
        // "C".
        QTest::newRow("a b") << gradeWith(R"({"section":"a"},{"section":"b"})") << "C";
        // The first gap wins, not the letter after the last one: with A and C taken it is "B".
        QTest::newRow("A C") << gradeWith(R"({"section":"A"},{"section":"C"})") << "B";
        // With all 26 letters taken the suggestion falls back to "A".
        QTest::newRow("all taken") << gradeWith(all) << "A";
        QTest::newRow("none") << gradeWith({}) << "A";
    }
    // clang-format on
    void addSection()
    {
        QFETCH(QByteArray, grade);
        QFETCH(QString, suggested);
        Screen s(grade);
        QVERIFY(s.loaded());
        QTest::mouseClick(s.btn("Add section"), Qt::LeftButton);
        QLineEdit *field = nullptr;
        // The sheet and its field are polled together, and the lambda stores the field for the
        // checks that follow.
        QVERIFY(waitUntil([&] { return s.overlay() && (field = s.overlay()->findChild<QLineEdit *>()); }));
        QCOMPARE(field->text(), suggested);
        QCOMPARE(qobject_cast<Input *>(field)->hint(), QStringLiteral("Section name"));
        QTest::mouseClick(inPlace(s.overlay(), "Cancel"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !s.overlay(); }));

        // The tab awaited at the end comes from this reply: the service answers the addition with
        // the whole grade, now holding "d".
        s.app.fake.on("POST", "/batches/sections").json(gradeWith(R"({"section":"d"})"));
        QTest::mouseClick(s.btn("Add section"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay() && (field = s.overlay()->findChild<QLineEdit *>()); }));
        // The test never sets the focus; the sheet must give it to the field by itself.
        QTRY_VERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, "  d  ");
        QTest::keyClick(field, Qt::Key_Return); // Enter does nothing
        QVERIFY(s.overlay());
        QTest::mouseClick(inPlace(s.overlay(), "ADD"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.app.fake.count("POST", "/batches/sections") == 1; }));
        // The body is compared byte for byte, so the order of its keys counts too. The typed "  d
        // " must arrive as "d", neither padded nor turned into a capital.
        QCOMPARE(s.app.fake.last("POST", "/batches/sections")->body,
                 QByteArray(R"({"year":"2026-27","grade":"Grade 2","section":"d"})"));
        QVERIFY(waitUntil([&] { return tab(s.page, "Section d"); }));
    }

    // An addition whose answer was lost says it may have gone through; the
    // actions stay busy until the grade read again tells which it was. A
    // retry refused as there already counts as added.
    // clang-format off
    void addSectionAnswerLost_data()
    {
        // The HTTP status of that read; 200 settles the question, 500 leaves it open and leads on
        // to the retry.
        QTest::addColumn<int>("read"); // what the grade read back answers
        // Whether the grade read back contains section C.
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << 200 << true;
        QTest::newRow("not stored") << 200 << false;
        QTest::newRow("read fails, retry refused as there") << 500 << false;
    }
    // clang-format on
    void addSectionAnswerLost()
    {
        QFETCH(int, read);
        QFETCH(bool, stored);
        const QByteArray withC = gradeWith(R"({"section":"A"},{"section":"B"},{"section":"C"})");
        Screen s;
        QVERIFY(s.loaded());
        // The suggestion must be "C" on both uses. Before the retry the read has failed, so the
        // page still shows only A and B.
        auto add = [&] {
            QTest::mouseClick(s.btn("Add section"), Qt::LeftButton);
            QLineEdit *field = nullptr;
            QVERIFY(waitUntil([&] { return s.overlay() && (field = s.overlay()->findChild<QLineEdit *>()); }));
            QCOMPARE(field->text(), QStringLiteral("C"));
            QTest::mouseClick(inPlace(s.overlay(), "ADD"), Qt::LeftButton);
        };
        // The POST gets no answer at all, and the next read of the grade is held back. That
        // freezes the page between the lost answer and the read that explains it, so the busy
        // state can be checked without racing.
        s.app.fake.on("POST", "/batches/sections").drop();
        s.app.fake.on("GET", "/batches/grade").json(read, stored ? withC : kTwo).held();
        add();
        // One held request shows that the page began to read the grade again on its own.
        QVERIFY(waitUntil([&] { return s.app.fake.heldCount() == 1; }));
        QVERIFY(waitUntil([&] { return s.message() == unsure::text(); }));
        QVERIFY(s.page->isBusy());
        QVERIFY(s.btn("Add section")->isInert());
        s.app.fake.release();
        QVERIFY(waitUntil([&] { return !s.page->isBusy(); }));
        // A successful read decides the message: C present means recorded, C absent means not
        // shown. Either way the count of 1 shows that the page didn't repeat the addition by
        // itself.
        if (read == 200) {
            QCOMPARE(s.message(), stored ? unsure::recordedText() : unsure::notShownText());
            QCOMPARE(tab(s.page, "Section C") != nullptr, stored);
            QCOMPARE(s.app.fake.count("POST", "/batches/sections"), 1);
            return;
        }
        // The failed read told nothing, so the uncertain message stays and the actions are free
        // for another try.
        QCOMPARE(s.message(), unsure::text());
        // The 409 would normally be a refusal. After an addition of unknown outcome it tells that
        // the section is there, so the page reports it as recorded and shows the tab.
        s.app.fake.on("POST", "/batches/sections").json(409, R"({"message":"Section C already exists."})");
        s.app.fake.on("GET", "/batches/grade").json(withC);
        add();
        QVERIFY(waitUntil([&] { return s.message() == unsure::recordedText(); }));
        QVERIFY(waitUntil([&] { return tab(s.page, "Section C"); }));
        QCOMPARE(s.app.fake.count("POST", "/batches/sections"), 2);
    }

    // Shuffle and Split even ask first and send their mode; a refusal shows
    // the service's message; while one runs every action is inert and a
    // second press sends nothing.
    void shuffleAndBusy()
    {
        Screen s;
        QVERIFY(s.loaded());
        QTest::mouseClick(s.btn("Shuffle"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay(); }));
        QVERIFY(showsText(s.overlay(), "Shuffle all students into new sections? Each is randomly reassigned (section "
                                       "sizes stay the same)."));
        QTest::mouseClick(inPlace(s.overlay(), "Cancel"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !s.overlay(); }));
        QCOMPARE(s.app.fake.count("POST", "/batches/shuffle"), 0);

        // The delay keeps the request running long enough for the four presses below.
        s.app.fake.on("POST", "/batches/shuffle").json(kTwo).delay(250);
        QTest::mouseClick(s.btn("Split even"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay(); }));
        QTest::mouseClick(inPlace(s.overlay(), "SPLIT"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.page->isBusy(); }));
        // The actions must stay visible while busy, only inert: btn() returns null for a hidden
        // chip.
        for (const char *b : {"Shuffle", "Split even", "Add section", "Save"}) {
            QVERIFY(s.btn(b)->isInert());
            QTest::mouseClick(s.btn(b), Qt::LeftButton);
        }
        // No sheet shows that the first three presses did nothing, as those actions ask first.
        // "Save" sends at once, so its press is checked by the request count below.
        QVERIFY(!s.overlay());
        QVERIFY(waitUntil([&] { return !s.page->isBusy(); }));
        QCOMPARE(s.app.fake.count("POST", "/batches/shuffle"), 1);
        QCOMPARE(s.app.fake.count("POST", "/batches/save-sections"), 0);
        // Both actions use the same address and differ only in the mode: "even" for Split even,
        // "keep" for Shuffle.
        QCOMPARE(s.app.fake.last("POST", "/batches/shuffle")->body,
                 QByteArray(R"({"year":"2026-27","grade":"Grade 2","mode":"even"})"));

        s.app.fake.on("POST", "/batches/shuffle").json(400, R"({"message":"Add a second section before shuffling."})");
        QTest::mouseClick(s.btn("Shuffle"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay(); }));
        QTest::mouseClick(inPlace(s.overlay(), "SHUFFLE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.message() == "Add a second section before shuffling."; }));
        // A refusal must end the busy state just as a success does, or the actions would stay
        // inert.
        QVERIFY(!s.page->isBusy());
        QCOMPARE(s.app.fake.last("POST", "/batches/shuffle")->body,
                 QByteArray(R"({"year":"2026-27","grade":"Grade 2","mode":"keep"})"));
    }

    // "Saved" replaces "Save" for two seconds from the reply, then turns
    // back; a failed save shows its message and no mark.
    void savedMark()
    {
        Screen s;
        QVERIFY(s.loaded());
        s.app.fake.on("POST", "/batches/save-sections").json(kTwo);
        // The clock starts before the tap, so that it reads at least the
        // mark's age; its timer may fire up to 5 % early.
        QElapsedTimer sinceTap;
        sinceTap.start();
        QTest::mouseClick(s.btn("Save"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.btn("Saved"); }));
        pauseFor(1000);
        // 95 % of 2000 is 1900 ms. If the pause took the test past that, the mark may rightly be
        // gone and the check is skipped.
        if (sinceTap.elapsed() < 2000 * 95 / 100) // a loaded machine may have run late
            QVERIFY(s.btn("Saved"));
        QVERIFY(waitUntil([&] { return s.btn("Save"); }, 10000));
        QVERIFY(!s.page->isSaved());

        // The new reply replaces the successful one for the same address, so the second save is
        // refused.
        s.app.fake.on("POST", "/batches/save-sections").json(409, R"({"message":"Sections are locked."})");
        QTest::mouseClick(s.btn("Save"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.message() == "Sections are locked."; }));
        QVERIFY(s.btn("Save") && !s.page->isSaved());
    }

    // Closing the list while a save's reply or its mark is pending does
    // nothing afterwards.
    void closeWhilePending()
    {
        {
            // First case: the page closes after the request has left but before its reply, which
            // the 250 ms delay holds back.
            Screen s;
            QVERIFY(s.loaded());
            s.app.fake.on("POST", "/batches/save-sections").json(kTwo).delay(250);
            QTest::mouseClick(s.btn("Save"), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return s.app.fake.count("POST", "/batches/save-sections") == 1; }));
            // Counted once the save is known to have gone out, so any later request would raise
            // the number.
            const int sent = int(s.app.fake.requests().size());
            s.page->back();
            QVERIFY(gone(s.page));
            // The late answer goes out and finds no screen: nothing more is asked.
            QVERIFY(s.app.fake.waitUntilIdle());
            quietFor(100);
            QCOMPARE(int(s.app.fake.requests().size()), sent);
        }
        {
            // Second case: the reply has arrived and the two seconds of the mark are still running
            // when the page closes.
            Screen s;
            QVERIFY(s.loaded());
            s.app.fake.on("POST", "/batches/save-sections").json(kTwo);
            QTest::mouseClick(s.btn("Save"), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return s.btn("Saved"); }));
            s.page->back();
            QVERIFY(gone(s.page));
            // Outlasts the mark's timer even if that fires 5 % late, at 2100 ms. Nothing is
            // compared afterwards; the test only has to get past that moment with the page
            // destroyed.
            quietFor(2200);
        }
    }

    // The panel reads the tree at its first opening only; a failed read
    // keeps the spinner and reopening tries again.
    void importTree()
    {
        // The grade loads normally; only the tree's read fails.
        Screen s(kTwo, 200, 500);
        QVERIFY(s.loaded());
        QCOMPARE(s.app.fake.count("GET", "/batches"), 0);
        auto *panel = s.openImport();
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/batches") == 1; }));
        // Leaves time for the failed reply to be handled, so the spinner found next is one that
        // stayed after the failure.
        quietFor(100);
        QVERIFY(panel->findChild<Spinner *>());
        s.app.fake.on("GET", "/batches").json(kTree);
        // The first click closes the panel and the second opens it again, which starts the new
        // read.
        QTest::mouseClick(button(s.page, "Import students"), Qt::LeftButton);
        QTest::mouseClick(button(s.page, "Import students"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return button(panel, "Academic year"); }));
        // Closed and opened once more, now with the tree held. The total of 2 is made up of the
        // failed read and the successful one.
        QTest::mouseClick(button(s.page, "Import students"), Qt::LeftButton);
        QTest::mouseClick(button(s.page, "Import students"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return button(panel, "Academic year"); }));
        QCOMPARE(s.app.fake.count("GET", "/batches"), 2);
    }

    // The import sends the picked sections in picking order and the switch
    // as a boolean, counts the picked students on its button, hands the
    // reply to the list and tells the outcome; picking the year again
    // empties the grade and the picks.
    void importRequest()
    {
        Screen s;
        QVERIFY(s.loaded());
        auto *panel = s.openImport();
        QVERIFY(s.pick("Academic year", "2024-25"));
        // With nothing picked the button may be either disabled or merely unavailable; both count
        // as not usable.
        QVERIFY(!button(panel, "IMPORT 0 STUDENTS")->isEnabled() ||
                !static_cast<Button *>(button(panel, "IMPORT 0 STUDENTS"))->isAvailable());
        QVERIFY(s.pick("Grade", "Grade 5"));
        QVERIFY(waitUntil([&] { return showsText(panel, "This grade has no sections yet."); }));
        // The shuffle switch is offered even for a source grade that has no sections.
        QVERIFY(button(panel, "Shuffle into new sections"));
        QVERIFY(s.pick("Grade", "Grade 1"));
        // B is picked before A so that the request can show picking order, ["B","A"], rather than
        // the order of the tree. The button adds up the picked counts: 15, then 15 + 20 = 35.
        QTest::mouseClick(button(panel, "Sec B (15)"), Qt::LeftButton);
        QVERIFY(button(panel, "IMPORT 15 STUDENTS"));
        QTest::mouseClick(button(panel, "Sec A (20)"), Qt::LeftButton);
        QTest::mouseClick(button(panel, "Shuffle into new sections"), Qt::LeftButton);
        auto *go = static_cast<Button *>(button(panel, "IMPORT 35 STUDENTS"));
        QVERIFY(go && go->isAvailable());

        s.app.fake.on("POST", "/batches/import-students")
            .json(gradeWith(R"({"section":"A","count":4,"students":[)" + student("N-1", "Dev Shah", "9", "A") + "]}",
                            R"(,"imported":12,"skipped":2,"shuffled":true)"))
            .delay(200);
        QTest::mouseClick(go, Qt::LeftButton);
        QVERIFY(button(panel, "IMPORTING\u2026"));
        // A press while the import runs; the request count below must still be 1.
        QTest::mouseClick(button(panel, "IMPORTING\u2026"), Qt::LeftButton);
        QVERIFY(
            waitUntil([&] { return showsText(panel, "Imported 12 student(s), skipped 2, shuffled into sections."); }));
        QCOMPARE(s.app.fake.count("POST", "/batches/import-students"), 1);
        // The source comes from the picks, the target year and grade from the page the panel
        // belongs to.
        QCOMPARE(s.app.fake.last("POST", "/batches/import-students")->body,
                 QByteArray(R"({"fromYear":"2024-25","fromGrade":"Grade 1","sections":["B","A"],"toYear":"2026-27",)"
                            R"("toGrade":"Grade 2","shuffle":true})"));
        QVERIFY(waitUntil([&] { return s.names() == QStringList({"Dev Shah"}); }));
        QVERIFY(button(panel, "IMPORT 0 STUDENTS")); // the picks are emptied
        QVERIFY(!panel->findChild<Callout *>("ImportOutcome")->isStrong());

        // Picking the year already chosen still clears the grade and the picked sections, so the
        // section buttons go away.
        QTest::mouseClick(button(panel, "Sec A (20)"), Qt::LeftButton);
        QVERIFY(s.pick("Academic year", "2024-25"));
        QVERIFY(waitUntil([&] { return !button(panel, "Sec A (20)") && panel->picked().isEmpty(); }));
    }

    // A source pick opened while the import runs: the import's reply remakes
    // the panel under the sheet, and the pick still lands on the panel,
    // once; the import went once.
    void pickDuringImport()
    {
        Screen s;
        QVERIFY(s.loaded());
        auto *panel = s.openImport();
        QVERIFY(s.pick("Academic year", "2024-25"));
        QVERIFY(s.pick("Grade", "Grade 1"));
        QTest::mouseClick(button(panel, "Sec A (20)"), Qt::LeftButton);
        // The delay leaves time to open the pick sheet before the reply arrives.
        s.app.fake.on("POST", "/batches/import-students").json(gradeWith({}, R"(,"imported":20)")).delay(300);
        QTest::mouseClick(button(panel, "IMPORT 20 STUDENTS"), Qt::LeftButton);
        QVERIFY(button(panel, "IMPORTING\u2026"));
        // Guarded, because the reply may destroy this button when the panel is remade.
        QPointer<QAbstractButton> field = button(panel, "Grade");
        QTest::mouseClick(field, Qt::LeftButton);
        // The row belongs to the sheet, not to the panel, so it can still be clicked after the
        // panel's own widgets have been replaced.
        QAbstractButton *row = nullptr;
        QVERIFY(waitUntil([&] { return s.overlay() && (row = inPlace(s.overlay(), "Grade 5")); }));
        QVERIFY(waitUntil([&] { return showsText(panel, "Imported 20 student(s)."); }));
        QVERIFY(s.overlay());
        // The old field is gone or hidden, which confirms that the panel was remade while the
        // sheet stayed open.
        QVERIFY(field.isNull() || !field->isVisible());
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !s.overlay(); }));
        // Only Grade 5 brings up this note, so it shows that the pick reached the remade panel.
        QVERIFY(waitUntil([&] { return showsText(panel, "This grade has no sections yet."); }));
        QCOMPARE(static_cast<QWidget *>(button(panel, "Grade"))->accessibleDescription(), QStringLiteral("Grade 5"));
        QVERIFY(s.app.fake.waitUntilIdle());
        QCOMPARE(s.app.fake.count("POST", "/batches/import-students"), 1);
    }

    // The outcome line from the reply's counts; a refusal shows its message
    // in the strong callout and keeps the picks.
    // clang-format off
    void importOutcome_data()
    {
        QTest::addColumn<int>("status");
        // Added to the grade in a successful reply; the refused row doesn't use it.
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("failed");
        // A missing "imported" reads as 0, and the skipped part is left out both when its count is
        // missing and when it is 0.
        QTest::newRow("no counts") << 200 << QByteArray() << "Imported 0 student(s)." << false;
        QTest::newRow("skipped 0") << 200 << QByteArray(R"(,"imported":1,"skipped":0)") << "Imported 1 student(s)."
                                   << false;
        QTest::newRow("skipped") << 200 << QByteArray(R"(,"imported":3,"skipped":1)")
                                 << "Imported 3 student(s), skipped 1." << false;
        QTest::newRow("refused") << 409 << QByteArray() << "Grade 2 is locked." << true;
    }
    // clang-format on
    void importOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, extra);
        QFETCH(QString, line);
        QFETCH(bool, failed);
        Screen s;
        QVERIFY(s.loaded());
        auto *panel = s.openImport();
        // Section A counts 1 in this year, which gives the button its singular text, "IMPORT 1
        // STUDENT".
        QVERIFY(s.pick("Academic year", "2025-26"));
        QVERIFY(s.pick("Grade", "Grade 1"));
        QTest::mouseClick(button(panel, "Sec A (1)"), Qt::LeftButton);
        s.app.fake.on("POST", "/batches/import-students")
            .json(status, failed ? QByteArray(R"({"message":"Grade 2 is locked."})") : gradeWith({}, extra));
        QTest::mouseClick(button(panel, "IMPORT 1 STUDENT"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return showsText(panel, line); }));
        QCOMPARE(panel->findChild<Callout *>("ImportOutcome")->isStrong(), failed);
        // Success empties the picks. After a refusal they stay, so the same import can be sent
        // again with one press.
        QCOMPARE(panel->picked(), failed ? QStringList{"A"} : QStringList{});
        if (failed)
            QVERIFY(static_cast<Button *>(button(panel, "IMPORT 1 STUDENT"))->isAvailable());
    }

    void screenshots()
    {
        // Writes one picture for each theme and checks only that rendering worked; the pictures
        // aren't compared with anything here.
        for (bool dark : {false, true}) {
            Screen s;
            s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
            QVERIFY(s.loaded());
            auto *panel = s.page->findChild<ImportPanel *>();
            QTest::mouseClick(button(s.page, "Import students"), Qt::LeftButton);
            QVERIFY(s.pick("Academic year", "2024-25"));
            QVERIFY(s.pick("Grade", "Grade 1"));
            QTest::mouseClick(button(panel, "Sec A (20)"), Qt::LeftButton);
            // Lets the frame come to rest first, so that the picture doesn't catch a passing
            // state.
            QVERIFY(settle(s.frame.get()));
            QVERIFY(
                renderShot(s.frame.get(),
                           QStringLiteral(ILV_SCREENSHOTS "/grade/students_page_%1.png").arg(dark ? "dark" : "light")));
        }
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is declared in a
// source file, not in a header.
QTEST_MAIN(TstGradeStudents)
#include "tst_grade_students.moc"
