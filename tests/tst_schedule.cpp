// The schedule screen against the scripted service: its load states and
// summary, the wizard's answer, the timetable and exam-schedule cards with
// their grade chips, and closing the screen while reads are delayed.

#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/schedule/wizard/auto_generate_sheet.h"
#include "theme/app_theme.h"
#include "ui/institute/academic/grade_exams_card.h"
#include "ui/institute/schedule/schedule_cards.h"
#include "ui/institute/schedule/schedule_page.h"
#include "ui/institute/academic/timetable_grid.h"
#include "ui/widgets/common.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Runs SchedulePage inside a frame against a scripted HTTP service and checks what it shows, what
// it reads and where the focus goes. Screen scripts the usual replies and then shows the page; a
// test waits for loaded(), scripts further replies for the reads it is about to cause, and acts
// through cards, chips and keys. Request counts tell a real read from a mere redraw. Replies are
// told apart by marked values, such as a total of 61 in place of 57, and delayed or held ones put
// answers out of order or keep a loading state in view.
const QByteArray kTree = R"({"years":[
 {"year":"2025-26","total":57,"active":true,"schedule":{"from":"2025-06-02","to":"2026-04-30",
  "terms":[{"id":"t1","name":"Term 1"},{"id":"t2","name":"Term 2"}]},
  "grades":[{"grade":"Grade 1","total":40,"sections":[{"section":"A","count":20},{"section":"B","count":20}]},
            {"grade":"Grade 2","total":17,"sections":[{"section":"A","count":17}]}]},
 {"year":"2026-27","total":1,"schedule":{"from":"2026-06-01","terms":[{"id":"t","name":"Term 1"}]},
  "grades":[{"grade":"Grade 1","total":1,"sections":[]}]},
 {"year":"2027-28","total":0,"grades":[],"schedule":{}}]})";

// The sections are spliced in as raw JSON, several joined by a comma. An empty argument gives
// "sections":[], the week of a grade with nothing generated.
QByteArray timetables(const QByteArray &grade, const QByteArray &sections)
{
    return R"({"year":"2025-26","grade":")" + grade +
           R"(","session":{"from":"2025-06-02","to":"2026-04-30"},"sections":[)" + sections + "]}";
}

// Sections A and B differ in weekday, subjects and teacher, so a grid or a selection left on the
// wrong section can be told from the right one.
const QByteArray kSecA =
    R"({"section":"A","days":[{"weekday":1,"slots":[{"period":1,"subject":"Mathematics","teacher":"Meera Iyer"}]}]})";
const QByteArray kSecB =
    R"({"section":"B","days":[{"weekday":2,"slots":[{"period":1,"subject":"Science","teacher":"Ravi Rao"},
 {"period":2,"subject":"English","teacher":"Ravi Rao"}]}]})";

// One test's service, frame and page together. The replies must be scripted before the page is
// shown, because the page starts reading as soon as it exists.
struct Screen : FramedPage {
    // Turns null when the page is destroyed, which closeWhileReading waits for and loaded() guards
    // against.
    QPointer<SchedulePage> page;

    // `failing`: a read that answers 500 first.
    explicit Screen(const QString &year = QStringLiteral("2025-26"), const QByteArray &tree = kTree, int status = 200,
                    const QByteArray &exams = R"({"exams":[]})", const QByteArray &failing = {})
    {
        // Four of the six paths the tests pass here also get their usual reply below, so the
        // failure has to be scripted ahead of those to meet the first read.
        if (!failing.isEmpty())
            app.fake.on("GET", failing).json(500, "{}");
        app.fake.on("GET", "/batches").json(status, tree);
        // This reply names Grade 1 whatever grade the query asks for, so tests that pick Grade 2
        // on the timetable card script another reply first.
        app.fake.on("GET", "/batches/timetable").json(timetables("Grade 1", kSecA + "," + kSecB));
        app.fake.on("GET", "/batches/scope").json(R"({"subjects":[]})");
        app.fake.on("GET", "/holidays").json(R"({"holidays":[],"dates":{},"totalDays":0})");
        app.fake.on("GET", "/exams/grade").json(exams);
        page = showPage<SchedulePage>({800, 1600}, year);
    }
    bool loaded()
    {
        // Covers the read of the year only. A card may still be loading its own data afterwards,
        // so tests that need a card's content wait for that card as well.
        return exposedUntil([&] { return page && !page->isLoading() && !page->findChild<FullScreenSpinner *>(); });
    }
    // Finds by object name and type together, and gives null when either doesn't match. The page
    // must still be alive.
    template <typename C = CollapseCard> C *card(const char *name) const { return page->findChild<C *>(name); }
    QStringList cardIndexes() const
    {
        // Cards nested inside other cards are found too, so those without an index are left out,
        // as are hidden ones. The order is that of the object tree, so comparing the list also
        // checks the order of the cards.
        QStringList out;
        for (CollapseCard *c : page->findChildren<CollapseCard *>())
            if (!c->shownIndex().isEmpty() && c->isVisibleTo(page))
                out << c->shownIndex();
        return out;
    }
    // Found even while hidden, which lets states() ask for its visibility in the rows where the
    // button must not show.
    QAbstractButton *fab() const { return page->findChild<QAbstractButton *>("AutoGenerate"); }
    void open(CollapseCard *c) const
    {
        // The header toggles, so calling this on an open card closes it; the timetable and exam
        // tests use it both ways. A direct click() needs no position on screen, so a header
        // scrolled out of view works too.
        c->header()->click();
        QCoreApplication::processEvents();
    }
};

QAbstractButton *chip(const QWidget *root, const QString &label)
{
    // Polls for up to three seconds, since a card may make its chips anew when an answer comes.
    // Gives null on timeout; chips that are hidden don't count.
    QAbstractButton *b = nullptr;
    waitUntil(
        [&] {
            b = nullptr;
            for (auto *c : root->findChildren<QAbstractButton *>("GradeChip"))
                if (c->text() == label && c->isVisibleTo(root->window()))
                    b = c;
            return b != nullptr;
        },
        3000);
    return b;
}

QStringList chips(const QWidget *root)
{
    QStringList out;
    // Grade and section chips share one object name, so both kinds land in the list, a checked one
    // marked with a star. "*Grade 1", "Grade 2", "*Sec A", "Sec B" means Grade 1 and section A are
    // chosen.
    for (auto *c : root->findChildren<QAbstractButton *>("GradeChip"))
        out << (c->isChecked() ? "*" : "") + c->text();
    return out;
}

} // namespace

class TstSchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row. Several tests end in the dark set after their
    // second screenshot, and the theme is global, so without this the next one would start dark.
    void init() { BrandContext::setCurrent(BrandTokens::lightSet()); }

    // What the screen shows for each kind of year.
    // clang-format off
    void states_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");    // empty: the missing-year note
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<bool>("fab");
        QTest::addColumn<bool>("callout");
        const QStringList all = {"01", "02", "03", "04", "05", "06"};
        QTest::newRow("two grades") << "2025-26" << 200 << "2025-26 \u00b7 2 grades \u00b7 57 students" << all << true << false;
        // This year has a "from" date but no "to", and half a session is enough to bring up the
        // callout. The expected line makes only the word for grades singular.
        QTest::newRow("one grade, no session end")
            << "2026-27" << 200 << "2026-27 \u00b7 1 grade \u00b7 1 students" << all << true << true;
        // Without grades, cards 03, 05 and 06 and the floating button go; the empty schedule
        // object also brings the callout.
        QTest::newRow("no grades") << "2027-28" << 200 << "2027-28 \u00b7 0 grades \u00b7 0 students"
                                   << QStringList{"01", "02", "04"} << false << true;
        // The tree holds no such year. This row and the failed read both expect the missing-year
        // note, with no cards and no button.
        QTest::newRow("not in the tree") << "2030-31" << 200 << "" << QStringList{} << false << false;
        QTest::newRow("failed read") << "2025-26" << 500 << "" << QStringList{} << false << false;
    }
    // clang-format on
    void states()
    {
        QFETCH(QString, year);
        QFETCH(int, status);
        QFETCH(QString, line);
        QFETCH(QStringList, cards);
        QFETCH(bool, fab);
        QFETCH(bool, callout);
        Screen s(year, status == 200 ? kTree : R"({"message":"down"})", status);
        QVERIFY(s.loaded());
        QCOMPARE(s.page->title(), QStringLiteral("Schedule academics"));
        if (line.isEmpty()) {
            QVERIFY(showsText(s.page, "No academic year \"" + year + "\"."));
        } else {
            QVERIFY(waitUntil([&] { return showsText(s.page, line); }));
            QVERIFY(showsText(s.page, "Schedule academics"));
        }
        QCOMPARE(s.cardIndexes(), cards);
        QCOMPARE(s.fab()->isVisibleTo(s.page), fab);
        // The rows without a year may have no summary at all; the null pointer then ends the test
        // of the text and counts as no callout.
        const bool hasCallout = s.page->findChild<ScheduleSummary *>() &&
                                showsText(s.page, "Session dates aren't set \u2014 Auto generate needs them to know "
                                                  "when the year runs.");
        QCOMPARE(hasCallout, callout);
        // The status is asked too because the failed-read row uses the same year. The tags come
        // from the tree's schedule: 2025-06-02 becomes 02 JUN 2025, and the term names are put in
        // capitals.
        if (year == "2025-26" && status == 200) {
            QStringList tags;
            for (Tag *t : s.page->findChild<ScheduleSummary *>()->findChildren<Tag *>())
                tags << t->text();
            QCOMPARE(tags, QStringList({"02 JUN 2025 \u2013 30 APR 2026", "TERM 1", "TERM 2"}));
            QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/schedule/schedule_light.png")));
            BrandContext::setCurrent(BrandTokens::darkSet());
            s.frame->update();
            QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/schedule/schedule_dark.png")));
        }
    }

    // The button opens the wizard's place; only an answer of exactly true
    // reads the year again.
    void wizardAnswer()
    {
        Screen s;
        QVERIFY(s.loaded());
        QTest::mouseClick(s.fab(), Qt::LeftButton);
        AutoGenerateSheet *sheet = nullptr;
        // The assignment inside the condition keeps the sheet for the steps below. The cast leaves
        // it null until the top overlay is really the wizard.
        QVERIFY(waitUntil([&] { return (sheet = qobject_cast<AutoGenerateSheet *>(s.frame->topOverlayContent())); }));
        QVERIFY(waitUntil([&] { return findButton(sheet, "Close") != nullptr; }));
        QTest::mouseClick(findButton(sheet, "Close"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !s.frame->topOverlayContent(); }));
        // A read that must not happen can't be waited for, so the test gives it time to go out and
        // then finds the count still at the first load's one.
        quietFor(50);
        QCOMPARE(s.app.fake.count("GET", "/batches"), 1);
        s.page->wizardClosed(std::nullopt);
        s.page->wizardClosed(QVariant(false));
        // QVariant's toBool() would turn both the number 1 and the text "true" into true, so these
        // two hold the page to checking the type as well as the value.
        s.page->wizardClosed(QVariant(1));
        s.page->wizardClosed(QVariant(QStringLiteral("true")));
        quietFor(50);
        QCOMPARE(s.app.fake.count("GET", "/batches"), 1);
        s.page->wizardClosed(QVariant(true));
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/batches") == 2; }));
        // The tree's read is only half of a reload: the cards must be there again once it has been
        // answered.
        QVERIFY(waitUntil([&] { return s.card("TimetableCard") != nullptr; }));
    }

    // Two answers of true in a row: the second read's answer stands; the
    // first read is aborted and its late answer never shown.
    void latestReloadWins()
    {
        Screen s;
        QVERIFY(s.loaded());
        QByteArray older = kTree, newer = kTree;
        // The text occurs once in the tree, so only the year's total changes. 60 on screen would
        // mean the older answer won, 61 the newer.
        older.replace("\"total\":57", "\"total\":60");
        newer.replace("\"total\":57", "\"total\":61");
        s.app.fake.on("GET", "/batches").json(older).delay(1000);
        s.app.fake.on("GET", "/batches").json(newer);
        s.page->wizardClosed(QVariant(true));
        // The first reload must have reached the service before the second starts; otherwise the
        // delayed reply might not belong to the first. The count of 2 includes the initial load.
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/batches") == 2; }));
        s.page->wizardClosed(QVariant(true));
        const QString line = "2025-26 \u00b7 2 grades \u00b7 61 students";
        QVERIFY(waitUntil([&] { return showsText(s.page, line); }));
        // One hang-up shows that the page drops the first request itself and doesn't merely ignore
        // its answer.
        QTRY_COMPARE(s.app.fake.hangUps().size(), 1);
        quietFor(1200); // past the first read's delay
        QVERIFY(showsText(s.page, line));
    }

    // Card 05: grade chips read that grade's week; section chips only
    // switch the grid, which keeps its picked date; the selected grade
    // chip reads again; a week without sections shows the note.
    void timetableCard()
    {
        Screen s;
        QVERIFY(s.loaded());
        auto *card = s.card<TimetableCard>("TimetableCard");
        QVERIFY(card);
        QCOMPARE(card->badgeTag()->text(), QStringLiteral("2"));
        // This card reads its week while still closed, unlike the exam card. Opening it below adds
        // no read, as the count of 1 further down shows.
        QVERIFY(waitUntil([&] { return !card->isLoading(); }));
        QCOMPARE(s.app.fake.last("GET", "/batches/timetable")->queryItems(),
                 (QList<QPair<QString, QString>>{{"year", "2025-26"}, {"grade", "Grade 1"}}));
        s.open(card);
        QVERIFY(chip(card, "Sec B"));
        QCOMPARE(chips(card), QStringList({"*Grade 1", "Grade 2", "*Sec A", "Sec B"}));
        // Guards the grid so that the test can tell a grid kept across a section switch from one
        // destroyed when the grade is read again.
        QPointer<TimetableGrid> grid = card->grid();
        QVERIFY(grid);
        QCOMPARE(grid->input().section, QStringLiteral("A"));
        // A date picked by hand is state that only the grid holds, so finding it after the switch
        // to Sec B shows the grid was given new input and not reset.
        grid->setPickedDate("2025-07-09");

        QTest::mouseClick(chip(card, "Sec B"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return card->section() == "B"; }));
        QCOMPARE(card->grid(), grid.data());
        QCOMPARE(grid->input().section, QStringLiteral("B"));
        QCOMPARE(grid->pickedDate(), QStringLiteral("2025-07-09"));
        // Both sections came in the one answer, so switching between them asks the service for
        // nothing.
        QCOMPARE(s.app.fake.count("GET", "/batches/timetable"), 1);

        // A held reply waits for release(), so the spinner can be examined for as long as the
        // checks need, with no timing involved.
        s.app.fake.on("GET", "/batches/timetable").json(timetables("Grade 1", "")).held();
        QTest::mouseClick(chip(card, "Grade 1"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return card->isLoading() && card->findChild<Spinner *>(); }));
        QVERIFY(!grid); // the spinner takes the grid's place
        // The request must have arrived and be held before it can be released.
        QVERIFY(waitUntil([&] { return s.app.fake.heldCount() == 1; }));
        s.app.fake.release();
        QVERIFY(waitUntil([&] { return !card->isLoading(); }));
        QCOMPARE(s.app.fake.count("GET", "/batches/timetable"), 2);
        QVERIFY(waitUntil(
            [&] { return showsText(card, "Not generated yet \u2014 run Auto generate to lay out the week."); }));
        // With no sections in the answer the choice is emptied and the section chips go, so an
        // earlier "B" can't linger.
        QCOMPARE(card->section(), QString());
        QCOMPARE(chips(card), QStringList({"*Grade 1", "Grade 2"}));

        // Closed, the card drops its grid and keeps its choices.
        s.app.fake.on("GET", "/batches/timetable").json(timetables("Grade 2", kSecB));
        QTest::mouseClick(chip(card, "Grade 2"), Qt::LeftButton);
        // Grade 2 has only section B, so B is chosen for lack of an A.
        QVERIFY(waitUntil([&] { return card->section() == "B" && card->grid(); }));
        s.open(card);
        QVERIFY(!card->grid());
        s.open(card);
        QVERIFY(waitUntil([&] { return card->grid() != nullptr; }));
        QCOMPARE(chips(card), QStringList({"Grade 1", "*Grade 2", "*Sec B"}));
        QCOMPARE(card->grid()->input().grade, QStringLiteral("Grade 2"));
    }

    // A slow answer for the grade chosen first, after a quick one for the
    // grade chosen next, is dropped.
    void latestGradeWins()
    {
        Screen s;
        QVERIFY(s.loaded());
        auto *card = s.card<TimetableCard>("TimetableCard");
        QVERIFY(waitUntil([&] { return !card->isLoading(); }));
        s.open(card);
        // Grade 1 is already chosen, but its chip reads again when clicked, and that read gets the
        // slow answer.
        s.app.fake.on("GET", "/batches/timetable").json(timetables("Grade 1", kSecA)).delay(400);
        s.app.fake.on("GET", "/batches/timetable").json(timetables("Grade 2", kSecB));
        QTest::mouseClick(chip(card, "Grade 1"), Qt::LeftButton);
        // Grade 2 is clicked only after the slow read has gone out, so that the delayed reply is
        // tied to Grade 1.
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/batches/timetable") == 2; }));
        QTest::mouseClick(chip(card, "Grade 2"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/batches/timetable") == 3; }));
        QVERIFY(waitUntil([&] { return !card->isLoading(); }));
        // Runs past the 400 ms delay. If the late answer were taken, the grade would fall back to
        // Grade 1 and the section to A, the only one in that reply.
        quietFor(600);
        QCOMPARE(card->grade(), QStringLiteral("Grade 2"));
        QCOMPARE(card->timetables().grade, QStringLiteral("Grade 2"));
        QCOMPARE(card->section(), QStringLiteral("B"));
    }

    // Card 06: one exams card per chosen grade, made anew each time another
    // grade is chosen.
    void examScheduleCard()
    {
        Screen s;
        QVERIFY(s.loaded());
        auto *card = s.card<ExamScheduleCard>("ExamScheduleCard");
        QVERIFY(waitUntil([&] { return showsText(card, "Terms and their dates, per grade"); }));
        // Nothing has been read although the card already shows its subtitle: the exams are asked
        // for when the card is first opened.
        QCOMPARE(s.app.fake.count("GET", "/exams/grade"), 0);
        s.open(card);
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/exams/grade") == 1; }));
        QPointer<GradeExamsCard> first = card->examsCard();
        // The key joins year and grade, which shows whose exams the inner card holds without
        // looking at its content.
        QCOMPARE(first->property("key").toString(), QStringLiteral("2025-26:Grade 1"));
        // The grade already chosen: nothing is read again, the exams card
        // stays open.
        first->header()->click();
        QVERIFY(first->isOpen());
        QTest::mouseClick(chip(card, "Grade 1"), Qt::LeftButton);
        quietFor(300);
        QCOMPARE(s.app.fake.count("GET", "/exams/grade"), 1);
        // The pointer is tested first because a card made anew would have left it null; an open
        // but different card must not pass.
        QVERIFY(first && first->isOpen());
        // The chosen chip has just been clicked a second time and must stay checked, not flip off.
        QVERIFY(chip(card, "Grade 1")->isChecked());
        QTest::mouseClick(chip(card, "Grade 2"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/exams/grade") == 2; }));
        QCOMPARE(s.app.fake.last("GET", "/exams/grade")->queryItems().last().second, QStringLiteral("Grade 2"));
        // The exams card of the grade left behind is destroyed, not hidden, so nothing of it can
        // be shown under the new grade.
        QVERIFY(!first);
        QTest::mouseClick(chip(card, "Grade 1"), Qt::LeftButton);
        // Coming back to Grade 1 reads it once more, since its earlier card went with its answer.
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/exams/grade") == 3; }));
        s.open(card);
        QVERIFY(!card->examsCard());
        s.open(card);
        // Closing drops the exams card and opening builds another, which costs a fourth read; the
        // chosen grade survives because the outer card holds it.
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/exams/grade") == 4; }));
        QCOMPARE(card->examsCard()->property("key").toString(), QStringLiteral("2025-26:Grade 1"));
    }

    // A failed read of a card shows a failure with TRY AGAIN, never the
    // card's empty state; TRY AGAIN reads once more and the failure goes.
    // clang-format off
    void failedReadsAreFailures_data()
    {
        // Each row names a card, the path it reads, a good reply for the last step, the failure's
        // text and the empty state that must not stand in for it.
        QTest::addColumn<QString>("cardName");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("row"); // opened inside the card first
        QTest::newRow("seats") << "TrainersCard" << true << QByteArray("/seats") << QByteArray(R"({"seats":[]})")
            << "Could not load the seats." << "No teaching staff yet \u2014 add them under Trainers & staff." << "";
        QTest::newRow("timetable") << "TimetableCard" << true << QByteArray("/batches/timetable")
            << timetables("Grade 1", kSecA) << "Could not load the timetable."
            << "Not generated yet \u2014 run Auto generate to lay out the week." << "";
        QTest::newRow("exams") << "ExamScheduleCard" << true << QByteArray("/exams/grade") << QByteArray(R"({"exams":[]})")
            << "Could not load the exams." << "0 exams \u00b7 0 dated \u00b7 0 chapters tagged" << "";
        QTest::newRow("holidays") << "LeaveCard" << true << QByteArray("/holidays")
            << QByteArray(R"({"holidays":[],"dates":{},"totalDays":0})") << "Could not load the holidays."
            << "No holidays yet \u2014 add government holidays, exam holidays or vacations." << "";
        QTest::newRow("portion") << "PortionCard" << true << QByteArray("/batches/scope") << QByteArray(R"({"subjects":[]})")
            << "Could not load the portion." << "No curriculum drafted for Grade 1 \u2014 add it in Syllabus Management."
            << "";
        // The sections belong to a grade's row inside the card, so they are read only once that
        // row has been opened.
        QTest::newRow("grade row") << "GradesCard" << true << QByteArray("/batches/grade")
            << QByteArray(R"({"sections":[]})") << "Could not load the sections." << "No sections yet." << "Grade 1";
    }
    // clang-format on
    void failedReadsAreFailures()
    {
        QFETCH(QString, cardName);
        QFETCH(bool, open);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, reply);
        QFETCH(QString, failure);
        QFETCH(QString, empty);
        QFETCH(QString, row);
        Screen s(QStringLiteral("2025-26"), kTree, 200, R"({"exams":[]})", path);
        QVERIFY(s.loaded());
        // Keyboard focus is given only in an active window, and the second half of the test
        // depends on it.
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        auto *card = s.card(qPrintable(cardName));
        QVERIFY(card);
        if (open)
            s.open(card);
        if (!row.isEmpty()) {
            QAbstractButton *head = nullptr;
            QVERIFY(waitUntil([&] { return (head = findButton(card, row)) != nullptr; }));
            QTest::mouseClick(head, Qt::LeftButton);
        }
        FailureNote *note = nullptr;
        QVERIFY(waitUntil([&] { return (note = card->findChild<FailureNote *>()) != nullptr; }));
        // The note can lie inside a nested card that is still closed. Going up the parents opens
        // each closed one on the way, stopping at the outer card.
        for (QWidget *p = note->parentWidget(); p && p != card; p = p->parentWidget())
            if (auto *inner = qobject_cast<CollapseCard *>(p); inner && !inner->isOpen())
                s.open(inner);
        // The note is looked up again, since opening a card may have replaced it and the earlier
        // pointer would then be stale.
        QVERIFY(waitUntil([&] { return (note = card->findChild<FailureNote *>()) && note->isVisible(); }));
        QCOMPARE(note->text(), failure);
        // An error taken for an empty answer would tell the user there is nothing there, so the
        // empty text must be absent while the failure shows.
        QVERIFY(!showsText(card, empty));
        QVERIFY(note->retryButton());
        // TRY AGAIN is reached by Tab in its card: the next stop is not the
        // floating AUTO GENERATE unless nothing of the page follows.
        QPointer<QWidget> retry = note->retryButton();
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        retry->setFocus(Qt::TabFocusReason);
        // Tab with Shift goes backwards: the stop before TRY AGAIN must lie in the same card,
        // which shows the button is linked into that card's run of stops.
        QTest::keyClick(retry, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() && card->isAncestorOf(QApplication::focusWidget()));
        retry->setFocus(Qt::TabFocusReason);
        // Answered a failure again: the new TRY AGAIN holds the focus.
        const int reads = s.app.fake.count("GET", path);
        // The second failure is scripted before the key press, because the retry sends its request
        // at once.
        s.app.fake.on("GET", path).json(500, "{}");
        QTest::keyClick(retry, Qt::Key_Space);
        QTRY_COMPARE(s.app.fake.count("GET", path), reads + 1);
        // The old note may still be there for a moment, so the wait asks for a different button.
        // Once the old one is deleted, retry is null and any new button differs from it.
        QVERIFY(waitUntil([&] {
            return (note = card->findChild<FailureNote *>()) && note->retryButton() != retry && note->isVisible();
        }));
        QTRY_VERIFY(note->retryButton()->hasFocus());
        // The focus must keep the reason it had on the old button, so a keyboard user is still
        // treated as one after the swap.
        QCOMPARE(focusReasonOf(note->retryButton()), Qt::TabFocusReason);
        // Answered: the content, the focus still in the card.
        s.app.fake.on("GET", path).json(reply);
        QTest::keyClick(note->retryButton(), Qt::Key_Space);
        QTRY_COMPARE(s.app.fake.count("GET", path), reads + 2);
        QTRY_VERIFY(!card->findChild<FailureNote *>());
        // The button that held the focus has gone with the note. The focus must have passed to the
        // card or to something in it, not to nothing or to another part of the page.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && (focus == card || card->isAncestorOf(focus)));
    }

    // A read of the year after the wizard keeps the user's place: the cards
    // stay open where they were, scrolled as they were, the focused section
    // chip keeps the focus with its reason, and the open cards show what
    // they read again (a new week, a new exam date) with their choices and
    // open rows kept.
    void reloadKeepsPlace()
    {
        Screen s("2025-26", kTree, 200,
                 R"({"exams":[{"name":"Unit 1","subjects":[{"name":"Maths","chapters":[{"name":"Sets"}]}]}]})");
        // The low frame makes the content taller than the view, so that there is a scroll position
        // to keep.
        s.frame->resize(800, 560);
        QVERIFY(s.loaded());
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        QPointer<TimetableCard> week = s.card<TimetableCard>("TimetableCard");
        QPointer<ExamScheduleCard> exams = s.card<ExamScheduleCard>("ExamScheduleCard");
        s.open(week);
        s.open(exams);
        QVERIFY(waitUntil([&] { return exams->examsCard() && exams->examsCard()->exams(); }));
        QPointer<GradeExamsCard> examsCard = exams->examsCard();
        examsCard->header()->click();
        QVERIFY(waitUntil([&] { return findButton(examsCard, "Unit 1"); }));
        findButton(examsCard, "Unit 1")->click();
        QVERIFY(waitUntil([&] { return showsText(examsCard, "SETS"); }));
        // Section B is not the default, so a reload that reset the choice would show up as A.
        chip(week, "Sec B")->click();
        QVERIFY(waitUntil([&] { return week->section() == "B"; }));

        QScrollArea *area = nullptr;
        // Other scroll areas may exist in the page; the one wanted is the one whose content holds
        // the card.
        for (QScrollArea *a : s.page->findChildren<QScrollArea *>())
            if (a->widget() && a->widget()->isAncestorOf(week))
                area = a;
        QVERIFY(area);
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        QPointer<QAbstractButton> secB = chip(week, "Sec B");
        secB->setFocus(Qt::TabFocusReason);
        QVERIFY(settle(s.frame.get()));
        // Sec B near the top of the view, the cards above scrolled away.
        area->verticalScrollBar()->setValue(secB->mapTo(area->widget(), QPoint()).y() - 80);
        QVERIFY(settle(s.frame.get()));
        const int value = area->verticalScrollBar()->value();
        // At position 0 the later compare would pass even if the reload had scrolled to the top.
        // The message prints the range's maximum, which is 0 when nothing can scroll.
        QVERIFY2(value > 0, qPrintable(QString::number(area->verticalScrollBar()->maximum())));

        QByteArray tree = kTree;
        tree.replace("\"total\":57", "\"total\":61");
        s.app.fake.on("GET", "/batches").json(tree);
        // Physics takes the place of Science on weekday 2, period 1, so the wait below can tell
        // the new week from the old one.
        const QByteArray secBNew =
            R"({"section":"B","days":[{"weekday":2,"slots":[{"period":1,"subject":"Physics","teacher":"Ravi Rao"}]}]})";
        s.app.fake.on("GET", "/batches/timetable").json(timetables("Grade 1", kSecA + "," + secBNew));
        s.app.fake.on("GET", "/exams/grade").json(R"({"exams":[{"name":"Unit 1","date":"2025-07-01",
                      "subjects":[{"name":"Maths","chapters":[{"name":"Sets"}]}]}]})");
        // The counts are taken before the reload, so the checks can demand exactly one more read
        // from each open card.
        const int weeks = s.app.fake.count("GET", "/batches/timetable");
        const int examReads = s.app.fake.count("GET", "/exams/grade");
        s.page->wizardClosed(QVariant(true));
        QVERIFY(waitUntil([&] { return showsText(s.page, "2025-26 \u00b7 2 grades \u00b7 61 students"); }));
        // The card is held by a QPointer, so this also fails if the reload destroyed it. The
        // section is tested for null before its slot is read.
        QVERIFY(waitUntil([&] {
            return week && week->timetables().forSection("B") &&
                   week->timetables().forSection("B")->subjectAt(2, 1) == "Physics";
        }));
        QVERIFY(waitUntil([&] { return examsCard && showsText(examsCard, "01 JUL 2025"); }));
        // Counting waits until no request is under way, so that a surplus second read would be
        // seen.
        QVERIFY(s.app.fake.waitUntilIdle());
        QVERIFY(settle(s.frame.get()));
        QCOMPARE(s.app.fake.count("GET", "/batches/timetable"), weeks + 1);
        QCOMPARE(s.app.fake.count("GET", "/exams/grade"), examReads + 1);
        QVERIFY(week->isOpen() && exams->isOpen() && examsCard->isOpen());
        // It has to be the same object: a rebuilt card could show the same data and still have
        // lost its open rows.
        QCOMPARE(exams->examsCard(), examsCard.data());
        QVERIFY(showsText(examsCard, "SETS"));
        QCOMPARE(week->section(), QStringLiteral("B"));
        QCOMPARE(week->grid()->input().section, QStringLiteral("B"));
        // The chip is compared by its text and not by its pointer, so the reload may make the
        // chips anew as long as the focus ends on Sec B.
        auto *focus = qobject_cast<QAbstractButton *>(s.frame->focusWidget());
        QVERIFY(focus && focus->isVisible());
        QCOMPARE(focus->text(), QStringLiteral("Sec B"));
        QCOMPARE(focusReasonOf(focus), Qt::TabFocusReason);
        QCOMPARE(area->verticalScrollBar()->value(), value);
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/schedule/reloaded_light.png")));
        BrandContext::setCurrent(BrandTokens::darkSet());
        s.frame->update();
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/schedule/reloaded_dark.png")));
    }

    // At a phone's width the control Tab reaches under the floating button
    // scrolls up clear of it; the one before, clear already, stays put.
    void clearOfFab()
    {
        Screen s;
        s.frame->resize(400, 600);
        QVERIFY(s.loaded());
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        QAbstractButton *before = s.card("LeaveCard")->header();
        QAbstractButton *next = s.card("TimetableCard")->header();
        QScrollArea *area = nullptr;
        for (QScrollArea *a : s.page->findChildren<QScrollArea *>())
            if (a->widget() && a->widget()->isAncestorOf(next))
                area = a;
        QVERIFY(area);
        QVERIFY(settle(s.frame.get()));
        // Compares both rectangles in the page's coordinates. The button's is extended by 20 at
        // the top, so a control must clear it by a margin and not merely avoid touching it.
        const auto under = [&](const QWidget *w) {
            return QRect(w->mapTo(s.page, QPoint()), w->size()).intersects(s.fab()->geometry().adjusted(0, -20, 0, 0));
        };
        // The next card's header just above the view's bottom, under the button.
        const int bottom = next->mapTo(area->widget(), QPoint(0, next->height())).y();
        // The view ends at scroll value plus viewport height. With the header's bottom at 900 and
        // a viewport of 500 the value is 430, which puts that bottom at 470, 30 above the view's
        // end.
        area->verticalScrollBar()->setValue(bottom - area->viewport()->height() + 30);
        QVERIFY(settle(s.frame.get()));
        // Checks the setting itself: unless one header is covered and the other clear, the rest
        // would prove nothing.
        QVERIFY(under(next) && !under(before));
        const int value = area->verticalScrollBar()->value();
        before->setFocus(Qt::MouseFocusReason);
        QVERIFY(settle(s.frame.get()));
        // Focus on a control that is already clear must leave the scroll position exactly as it
        // was.
        QCOMPARE(area->verticalScrollBar()->value(), value);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        QVERIFY(waitUntil([&] { return !under(next); }));
        QVERIFY(settle(s.frame.get()));
        // Asked again after things settle, because the header might be clear only in passing while
        // the view is still moving.
        QVERIFY(!under(next));
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/schedule/fab_clear_400_light.png")));
        BrandContext::setCurrent(BrandTokens::darkSet());
        s.frame->update();
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/schedule/fab_clear_400_dark.png")));
    }

    // With a seat's reassign form open, Tab goes from the button that
    // opened it through the form's fields and on to the next seat; the
    // floating button stays last. At a phone's width, in both themes.
    void reassignFormTabOrder()
    {
        Screen s;
        // T-01 has a holder, which gives it a seat to reassign; T-02 has none and serves as the
        // stop that must follow the form.
        s.app.fake.on("GET", "/seats").json(R"({"session":{"from":"2025-06-02","to":"2026-04-30"},"seats":[
 {"id":"k1","seatId":"T-01","current":{"staff":"s1","name":"Meera Iyer","from":"2025-06-02","to":"","note":""},
  "holders":[{"staff":"s1","name":"Meera Iyer","from":"2025-06-02","to":"","note":""}]},
 {"id":"k2","seatId":"T-02","current":null,"holders":[]}]})");
        s.app.fake.on("GET", "/staff").json(R"({"staff":[
 {"_id":"s1","staffId":"ST-1","fullName":"Meera Iyer","employeeType":"teaching"},
 {"_id":"s2","staffId":"","fullName":"Ravi Das","employeeType":"teaching"}]})");
        s.frame->resize(400, 1000);
        QVERIFY(s.loaded());
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        CollapseCard *card = s.card("TrainersCard");
        s.open(card);
        QAbstractButton *seat = nullptr;
        QVERIFY(waitUntil([&] { return (seat = findButton(card, "T-01")) != nullptr; }));
        QTest::mouseClick(seat, Qt::LeftButton);
        QAbstractButton *reassign = nullptr;
        QVERIFY(
            waitUntil([&] { return (reassign = findButton(card, "Reassign this seat")) && reassign->isVisible(); }));
        reassign->setFocus(Qt::TabFocusReason);
        QTest::keyClick(reassign, Qt::Key_Return);
        // Opening the form by key moves the focus into its first field, and the walk below starts
        // from there.
        QVERIFY(waitUntil([&] {
            return QApplication::focusWidget() && QApplication::focusWidget()->accessibleName() == "Taking over";
        }));
        QVERIFY(settle(s.frame.get()));
        QStringList names{QApplication::focusWidget()->accessibleName()};
        // Five Tabs after the starting field give six names: the form's five controls, then the
        // next seat.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << QApplication::focusWidget()->accessibleName();
        }
        QCOMPARE(names, (QStringList{"Taking over", "From date", "Reason", "Cancel", "REASSIGN", "T-02"}));
        // On to the end of the round: the floating button, then Back.
        QWidget *last = QApplication::focusWidget();
        // The limit of 100 ends the walk if the button can't be reached, and the compare below
        // then fails. Until then, last keeps the stop just before the current one.
        for (int i = 0; i < 100 && QApplication::focusWidget() != s.fab(); ++i) {
            last = QApplication::focusWidget();
            QTest::keyClick(last, Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), s.fab());
        // The stop before the floating button must be in the page but outside this card, which
        // shows the later cards come ahead of the button.
        QVERIFY(last != s.fab() && !card->isAncestorOf(last) && s.page->isAncestorOf(last));
        QTest::keyClick(s.fab(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Back"));
        QCOMPARE(tabOrderFaults(s.frame.get()), QStringList());

        QWidget *form = card->findChild<QWidget *>("ReassignForm");
        QVERIFY(form);
        QScrollArea *area = nullptr;
        for (QScrollArea *a : s.page->findChildren<QScrollArea *>())
            if (a->widget() && a->widget()->isAncestorOf(form))
                area = a;
        QVERIFY(area);
        area->ensureWidgetVisible(form);
        s.frame->setFocus();
        QVERIFY(settle(s.frame.get()));
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/schedule/reassign_form_400_light.png")));
        BrandContext::setCurrent(BrandTokens::darkSet());
        s.frame->update();
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/schedule/reassign_form_400_dark.png")));
    }

    // Closing the screen while its reads wait changes nothing afterwards.
    void closeWhileReading()
    {
        Screen s;
        QVERIFY(s.loaded());
        // The three delays keep the timetable, portion and section reads unanswered while the page
        // is popped.
        s.app.fake.on("GET", "/batches/timetable").json(timetables("Grade 2", kSecB)).delay(300);
        s.app.fake.on("GET", "/batches/scope").json(R"({"subjects":[]})").delay(300);
        s.app.fake.on("GET", "/batches/grade").json(R"({"sections":[]})").delay(300);
        auto *card = s.card<TimetableCard>("TimetableCard");
        s.open(card);
        QTest::mouseClick(chip(card, "Grade 2"), Qt::LeftButton);
        auto *portion = s.card("PortionCard");
        s.open(portion);
        QTest::mouseClick(chip(portion, "Grade 2"), Qt::LeftButton);
        auto *grades = s.card("GradesCard");
        s.open(grades);
        QVERIFY(waitUntil([&] { return findButton(grades, "Grade 1"); }));
        findButton(grades, "Grade 1")->click();
        // The last read must have gone out before the requests are counted, or it would look like
        // one sent after closing.
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/batches/grade") == 1; }));
        const int sent = int(s.app.fake.requests().size());
        QVERIFY(nav::pop(s.page));
        // The page may be destroyed some time after the pop, so the test waits for the pointer to
        // turn null.
        QTRY_VERIFY(!s.page);
        // The late answers go out and find no screen: nothing more is asked.
        QVERIFY(s.app.fake.waitUntilIdle());
        quietFor(100);
        // A late answer that still reached a card could set off another read; an unchanged total
        // shows that none did.
        QCOMPARE(int(s.app.fake.requests().size()), sent);
    }
};

QTEST_MAIN(TstSchedule)
#include "tst_schedule.moc"
