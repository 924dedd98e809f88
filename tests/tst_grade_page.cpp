// The grade screen against the scripted service: its load states, header,
// teacher and subjects cards, section tabs with their week and roster, the
// reload when the student list closes, removal, and closing mid-request.

#include "core/json.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/institute/grade/grade_cards.h"
#include "ui/institute/grade/grade_page.h"
#include "ui/institute/grade/students_page.h"
#include "ui/institute/academic/timetable_grid.h"
#include "ui/widgets/common.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/underline_tabs.h"
#include "theme/app_theme.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace ilv;
using namespace ilv::test;

namespace {

// The base reply that many tests share. Section A says count 7 but lists only two students, so a
// test can tell the service's figure from the length of the roster. Two tests cut section B out by
// an exact text match, line break and leading spaces included, so a change to the layout here has
// to be repeated in them.
QByteArray gradeJson(bool deletable = false)
{
    return QByteArray(R"({"year":"2025-26","grade":"Grade 1","exists":true,"deletable":)") +
           (deletable ? "true" : "false") + R"(,"total":3,
 "sections":[{"section":"A","count":7,"students":[
   {"instituteId":"OAK-1","fullName":"Ann Rao","rollNo":"1","section":"A"},
   {"instituteId":"OAK-2","fullName":"Bo Iyer","rollNo":"2","section":"A","status":"inactive"}]},
  {"section":"B","count":1,"students":[{"instituteId":"OAK-3","fullName":"Cy Das","rollNo":"1","section":"B"}]}],
 "subjects":[{"name":"Mathematics","regulations":["CBSE"]},{"kind":"extra","name":"Art"}]})";
}

// Only section A has a timetable; section B has none, which gives sectionTabs() its section
// without a week. The teacher's "staff" value "s1" is the "_id" in kStaff, not the "staffId" shown
// on screen.
const QByteArray kTimetables = R"({"year":"2025-26","grade":"Grade 1","session":{"from":"2025-06-02","to":"2026-04-30"},
 "sections":[{"section":"A","days":[{"weekday":1,"slots":[{"period":1,"subject":"Mathematics","teacher":"Meera Iyer"}]}],
   "teachers":[{"subject":"Mathematics","name":"Meera Iyer","staff":"s1"}]}]})";

// The record that "s1" in the timetables leads to. The two ids differ so that the teacher card can
// show "T-101" only by joining the two replies.
const QByteArray kStaff = R"({"staff":[{"_id":"s1","staffId":"T-101","fullName":"Meera Iyer","role":"Teacher",
 "employeeType":"teaching","grades":["Grade 1"],"subjects":["Mathematics"]}]})";

// One holiday given both as a range and in "dates", keyed by day. sectionTabs() looks for the day
// 2025-08-15 in the grid's input, while the leave card is checked by the holiday's name.
const QByteArray kHolidays = R"({"holidays":[{"id":"h1","name":"Independence Day","category":"Government holiday",
 "from":"2025-08-15","to":"2025-08-15"}],"dates":{"2025-08-15":"h1"},"totalDays":1})";

// Scripts the replies, shows the frame and pushes the page, all in the constructor, so requests
// may already be out when a test gets its Screen. Replies for later requests are scripted by the
// test itself through app.fake.
struct Screen : FramedPage {
    // Becomes null by itself when the page is deleted; closeMidRequest() waits for that.
    QPointer<GradePage> page;
    // The outer optional tells whether the page has closed, the inner one what it answered. Unset
    // means still open, set but empty means closed without a result, and set to true means the
    // grade was removed.
    std::optional<std::optional<bool>> answer;

    // `failing`: a read that answers `failingStatus` first.
    explicit Screen(const QByteArray &grade = gradeJson(), int status = 200, int timetablesStatus = 200,
                    int delayMs = 0, const QByteArray &failing = {}, int failingStatus = 500,
                    bool holdTimetables = false)
    {
        // Has to come before the ordinary replies below: the same path is scripted again there,
        // and the failure must be the one that meets the first read.
        if (!failing.isEmpty())
            app.fake.on("GET", failing).json(failingStatus, R"({"message":"no"})");
        app.fake.on("GET", "/batches/grade").json(status, grade).delay(delayMs);
        Reply &timetables = app.fake.on("GET", "/batches/timetable")
                                .json(timetablesStatus, timetablesStatus == 200 ? kTimetables : R"({"message":"no"})");
        // A held reply stays out until the fake releases it, so the page can be left in the middle
        // of this read without racing a delay.
        if (holdTimetables)
            timetables.held();
        app.fake.on("GET", "/staff").json(kStaff);
        app.fake.on("GET", "/holidays").json(kHolidays);
        app.fake.on("GET", "/exams/grade").json(R"({"exams":[]})");
        showFrame({800, 1400});
        page = new GradePage(QStringLiteral("2025-26"), QStringLiteral("Grade 1"));
        // The cast picks the base that answers a bool, which gives the callback its
        // optional<bool>. The callback writes through `this`, so a Screen must stay where it was
        // built.
        nav::push(frame->home(), static_cast<ResultPage<bool> *>(page.data()),
                  [this](std::optional<bool> r) { answer = r; });
    }
    // True once the frame is exposed and the spinner is gone. That says nothing of success, as a
    // 404 ends the spinner too, and the reads that follow the grade may still be out; tests wait
    // separately for what those bring.
    bool loaded()
    {
        return exposedUntil([&] { return page && !page->findChild<FullScreenSpinner *>(); });
    }
    // Finds a part by its object name and gives null if there is none, which tests use as proof
    // that a card is absent. Needs a page that is still alive.
    QWidget *card(const char *name) const { return page->findChild<QWidget *>(name); }
};

// The button once it shows: widgets added to a shown page appear on the
// next turn of the event loop.
QAbstractButton *button(const QWidget *root, const QString &text)
{
    QAbstractButton *b = nullptr;
    // The assignment inside the condition keeps the widget from the last try, so `b` is the button
    // that ended the wait, or null after ten seconds.
    waitUntil([&] { return (b = findButton(root, text)) != nullptr; }, 10000);
    return b;
}
bool shows(const QWidget *root, const QString &text)
{
    return waitUntil([&] { return showsText(root, text); }, 10000);
}

// Collects the tags at any depth, hidden ones too, in the order of the child lists. Comparing the
// result with a list therefore checks the order of the tags as well as their texts.
QStringList tagTexts(const QWidget *w)
{
    QStringList out;
    for (Tag *t : w->findChildren<Tag *>())
        out << t->text();
    return out;
}

// Looks the tab up afresh on each call. The tabs are remade when a section is picked or dropped,
// so a pointer from before a click must not be used after it. Null means no such tab, which is how
// a test sees that a section has gone.
Chip *tab(const QWidget *page, const QString &label)
{
    for (auto *strip : page->findChildren<UnderlineTabs *>())
        for (Chip *t : strip->tabs())
            if (t->text() == label || t->accessibleName() == label)
                return t;
    return nullptr;
}

} // namespace

// QTest runs each private slot as a test of its own and feeds it the rows of the slot with the
// same name plus "_data". The tests build their own Screen, with its own fake service, so their
// order does not matter.
class TstGradePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and every data row, so each starts from the light tokens whatever the
    // one before it used.
    void init() { BrandContext::setCurrent(BrandTokens::lightSet()); }

    // A refused first load gives the failure note and no cards; a grade
    // that does not exist gives the not-found view naming the arguments.
    void loadStates()
    {
        {
            // The service's own message is in the reply, but the page is expected to show its
            // fixed text. The title can come only from the constructor's argument here, since no
            // grade was read.
            Screen s(R"({"message":"No Grade 1 in 2025-26."})", 404);
            QVERIFY(s.loaded());
            QVERIFY(waitUntil([&] { return showsText(s.page, "Could not load this grade."); }));
            QVERIFY(!s.card("TeacherListCard"));
            QCOMPARE(s.page->title(), QStringLiteral("Grade 1"));
        }
        {
            // A successful reply this time: `exists` being false, not the status, leads to the
            // not-found view.
            Screen s(R"({"year":"2025-26","grade":"Grade 1","exists":false})");
            QVERIFY(s.loaded());
            QVERIFY(waitUntil([&] { return showsText(s.page, "Grade not found"); }));
            QVERIFY(shows(s.page, "\u201cGrade 1\u201d isn't a grade in 2025-26. It has no students and isn't in "
                                  "this year's batches."));
            QVERIFY(!s.card("TeacherListCard"));
        }
    }

    // The header's tags keep " students" plural while the link counts in
    // the singular; no remove button unless deletable; the subjects card
    // counts its subjects and extras; the teacher card merges staff codes.
    void headerAndCards()
    {
        // Only "total" is lowered to 1; section A keeps its count of 7 and its two students. The
        // header and the link must therefore take their number from "total".
        QByteArray one = gradeJson();
        one.replace(R"("total":3)", R"("total":1)");
        // The cut begins at the comma before section B, so the array stays valid JSON. If the text
        // did not match, nothing would be replaced and the "1 SECTION" check below would fail.
        one.replace(R"(,
  {"section":"B","count":1,"students":[{"instituteId":"OAK-3","fullName":"Cy Das","rollNo":"1","section":"B"}]})",
                    "");
        Screen s(one);
        QVERIFY(s.loaded());
        QVERIFY(waitUntil([&] { return s.card("GradeHeader"); }));
        QCOMPARE(tagTexts(s.card("GradeHeader")), QStringList({"2025-26", "1 STUDENTS", "1 SECTION"}));
        QVERIFY(!findButton(s.page, "REMOVE GRADE"));
        QVERIFY(shows(s.page, "All 1 student in this grade \u00b7 import lives here"));

        auto *subjects = static_cast<CollapseCard *>(s.card("GradeSubjectsCard"));
        QVERIFY(subjects->isOpen());
        // Mathematics and Art make 2 on the badge; the line below splits them into 1 subject and 1
        // extra, as Art has the kind "extra".
        QCOMPARE(subjects->badgeTag()->text(), QStringLiteral("2"));
        QVERIFY(shows(subjects, "1 subject \u00b7 1 extra-curricular"));

        auto *teachers = static_cast<CollapseCard *>(s.card("TeacherListCard"));
        QVERIFY(!teachers->isOpen());
        // The card starts closed, so its header has to be clicked before its rows can be checked.
        QTest::mouseClick(teachers->header(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return showsText(teachers, "1 teacher assigned to this grade"); }));
        // The code and the role come from the staff reply, the subject and section tags below from
        // the timetable; this passes only if the two were joined through "s1".
        QVERIFY(shows(teachers, "T-101 \u00b7 Teacher"));
        QCOMPARE(tagTexts(teachers), QStringList({"1", "MATHEMATICS", "SEC A"}));
        const auto staff = s.app.fake.last("GET", "/staff");
        QVERIFY(staff);
        // The outer parentheses keep the macro from splitting its argument at the commas inside
        // the type and the braces. The comparison covers the order of the query items too.
        QCOMPARE(staff->queryItems(),
                 (QList<QPair<QString, QString>>{{"employeeType", "teaching"}, {"status", "active"}}));
    }

    // A section of hundreds shows its roster at once: the rows near the
    // screen, one below the other, each as tall as it wants.
    void longSection()
    {
        json::array students;
        // Every 50th student has no name and every 7th no roll number, so rows of different
        // content are mixed. Student 0 lacks both, and student 50 lacks only the name, as 50 % 7
        // is 1.
        for (int i = 0; i < 375; ++i)
            students.push_back(json::object{{"instituteId", "OAK-" + std::to_string(i)},
                                            {"fullName", i % 50 ? "Student " + std::to_string(i) : std::string()},
                                            {"rollNo", i % 7 ? std::to_string(i) : std::string()},
                                            {"section", "A"}});
        json::object section{{"section", "A"}, {"count", 375}, {"students", std::move(students)}};
        Screen s(dec::serialize(json::object{{"year", "2025-26"},
                                             {"grade", "Grade 1"},
                                             {"exists", true},
                                             {"total", 375},
                                             {"sections", json::array{std::move(section)}}}));
        QVERIFY(s.loaded());
        QVERIFY(waitUntil([&] { return tab(s.page, "Section A"); }));
        QTest::mouseClick(tab(s.page, "Section A"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.page->findChildren<StudentRow *>().size() > 10; }));
        QList<StudentRow *> rows = s.page->findChildren<StudentRow *>();
        // With 375 students, more than 10 rows but fewer than 200 shows that rows exist only for
        // the part near the screen.
        QVERIFY(rows.size() < 200);
        // The order of the child list need not be the order on screen, and the gap check below
        // compares neighbours.
        std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // A row whose height depends on its width is asked at the width it really has; for the
            // others the size hint is the wanted height.
            QCOMPARE(rows[i]->height(), rows[i]->hasHeightForWidth() ? rows[i]->heightForWidth(rows[i]->width())
                                                                     : rows[i]->sizeHint().height());
            // QRect::bottom() is the last pixel inside the row, so 1 more is the first one below
            // it, and 8 is the gap. A row at y 0 with height 60 has bottom 59, and the next one
            // must start at 68.
            if (i > 0)
                QCOMPARE(rows[i]->y(), rows[i - 1]->geometry().bottom() + 1 + 8);
        }
        // The topmost row is student 0, whose name is empty, so its accessible name must be empty
        // and not a made-up text. The second row shows that the list begins at its top.
        QCOMPARE(rows.first()->accessibleName(), QString());
        QCOMPARE(rows.at(1)->accessibleName(), QStringLiteral("Student 1"));
    }

    // Tabs toggle the picked section: its week (with the leave card's
    // holiday dates) and roster, counts as the service sent them; a tap on
    // the picked tab brings the prompt back.
    void sectionTabs()
    {
        Screen s;
        QVERIFY(s.loaded());
        QVERIFY(waitUntil([&] { return tab(s.page, "Section A"); }));
        QVERIFY(shows(s.page, "Pick a section to see its timetable and roster."));
        QVERIFY(!s.page->grid());
        // The count from the reply, although the roster checked further down has two rows.
        QCOMPARE(tab(s.page, "Section A")->count(), 7);

        QTest::mouseClick(tab(s.page, "Section A"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.page->grid(); }));
        QVERIFY(tab(s.page, "Section A")->isSelected());
        QCOMPARE(s.page->grid()->input().section, QStringLiteral("A"));
        QVERIFY(s.page->grid()->input().timetable);
        QCOMPARE(s.page->grid()->input().from, QStringLiteral("2025-06-02"));
        // The holidays come by a read of their own, so the grid may stand before they reach its
        // input.
        QVERIFY(waitUntil([&] { return s.page->grid()->input().holidays.contains("2025-08-15"); }));
        QVERIFY(shows(s.page, "SECTION A \u00b7 7 STUDENTS"));
        QTRY_COMPARE(s.page->findChildren<StudentRow *>().size(), 2);
        QVERIFY(!showsText(s.page, "Pick a section to see its timetable and roster."));

        // Another tab: the same grid, now without a generated week.
        TimetableGrid *grid = s.page->grid();
        QTest::mouseClick(tab(s.page, "Section B"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.page->grid() && s.page->grid()->input().section == "B"; }));
        QCOMPARE(s.page->grid(), grid);
        // No timetable in the input is how the grid is told that section B has no week; the grid
        // itself stays, as the pointer check above shows.
        QVERIFY(!grid->input().timetable);
        QTRY_COMPARE(s.page->findChildren<StudentRow *>().size(), 1);

        // Looked up again, since picking the section remade the tabs. This click lands on the
        // picked tab and so drops the pick.
        QTest::mouseClick(tab(s.page, "Section B"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !s.page->grid(); }));
        QVERIFY(shows(s.page, "Pick a section to see its timetable and roster."));
        QVERIFY(!tab(s.page, "Section B")->isSelected());
    }

    // Space on a section tab opens the section and a second Space closes
    // it: the remade tabs give the focus back to the tab pressed, with its
    // keyboard reason, and the view stays where it was.
    void sectionTabsKeepPlace()
    {
        Screen s;
        // Shorter than the frame's usual 1400, so that the page has to scroll and has a place to
        // lose.
        s.frame->resize(800, 700);
        QVERIFY(s.loaded());
        s.frame->activateWindow();
        // Keyboard focus goes to a widget only in an active window; without this wait the focus
        // checks below would depend on the window system's timing.
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        QVERIFY(waitUntil([&] { return tab(s.page, "Section A"); }));
        QScrollArea *area = nullptr;
        // The page may hold other scroll areas, so the one wanted is the one whose content
        // contains the header.
        for (QScrollArea *a : s.page->findChildren<QScrollArea *>())
            if (a->widget() && a->widget()->isAncestorOf(s.card("GradeHeader")))
                area = a;
        QVERIFY(area);
        QVERIFY(settle(s.frame.get()));
        area->ensureWidgetVisible(tab(s.page, "Section A"), 0, 40);
        QVERIFY(settle(s.frame.get()));
        const int value = area->verticalScrollBar()->value();
        // At 0 a jump back to the top could not be told from a view that stayed in place.
        QVERIFY(value > 0);
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        tab(s.page, "Section A")->setFocus(Qt::TabFocusReason);
        // The same key on the same tab: the first Space opens the section, the second closes it,
        // and each round has to keep focus, reason and scroll position.
        for (bool open : {true, false}) {
            // A guarded pointer, because handling the key may delete this very tab.
            QPointer<Chip> before = tab(s.page, "Section A");
            QTest::keyClick(before, Qt::Key_Space);
            QVERIFY(waitUntil([&] { return bool(s.page->grid()) == open; }));
            QVERIFY(settle(s.frame.get()));
            // The pressed tab must be gone or hidden, which shows that the focus found below was
            // handed to its successor and not simply left alone.
            QVERIFY(before.isNull() || !before->isVisible());
            QCOMPARE(s.frame->focusWidget(), static_cast<QWidget *>(tab(s.page, "Section A")));
            QCOMPARE(focusReasonOf(s.frame->focusWidget()), Qt::TabFocusReason);
            QCOMPARE(area->verticalScrollBar()->value(), value);
        }
    }

    // A failed read of a part of the grade shows a failure with TRY AGAIN
    // where that part stands, never its empty state (a week not generated, a
    // grade without teachers or holidays); TRY AGAIN reads it again.
    // clang-format off
    void failedReadsAreFailures_data()
    {
        // "path" and "status" script the first, failing read; "where" is the object name of the
        // part to look at. "empty" is the text that would pass the failure off as missing data,
        // and "loaded" the one expected after the retry.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("week, 500") << QByteArray("/batches/timetable") << 500 << "GradeSections"
            << "Could not load the timetables." << "Not generated yet" << "Auto-generated";
        QTest::newRow("week, refused") << QByteArray("/batches/timetable") << 403 << "GradeSections"
            << "Could not load the timetables." << "Not generated yet" << "Auto-generated";
        // The same read as in the week rows seen from another card: the timetables feed both the
        // section's week and the list of teachers.
        QTest::newRow("teachers, timetables") << QByteArray("/batches/timetable") << 500 << "TeacherListCard"
            << "Could not load the timetables." << "not generated yet" << "1 teacher assigned to this grade";
        QTest::newRow("teachers, staff") << QByteArray("/staff") << 500 << "TeacherListCard"
            << "Could not load the teachers." << "0 teachers" << "1 teacher assigned to this grade";
        QTest::newRow("holidays") << QByteArray("/holidays") << 500 << "LeaveCard"
            << "Could not load the holidays." << "No holidays" << "Independence Day";
    }
    // clang-format on
    void failedReadsAreFailures()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QString, where);
        QFETCH(QString, failure);
        QFETCH(QString, empty);
        QFETCH(QString, loaded);
        Screen s(gradeJson(), 200, 200, 0, path, status);
        QVERIFY(s.loaded());
        QVERIFY(waitUntil([&] { return tab(s.page, "Section A"); }));
        QTest::mouseClick(tab(s.page, "Section A"), Qt::LeftButton);
        QWidget *part = nullptr;
        QVERIFY(waitUntil([&] { return (part = s.card(qPrintable(where))) != nullptr; }));
        // A collapsed card hides its body, and with it the note, until its header is clicked. For
        // a part of another type the cast gives null and nothing is clicked.
        if (auto *card = qobject_cast<CollapseCard *>(part))
            QTest::mouseClick(card->header(), Qt::LeftButton);
        FailureNote *note = nullptr;
        // Being found is not enough: a note inside a closed card exists without being seen.
        QVERIFY(waitUntil([&] { return (note = part->findChild<FailureNote *>()) && note->isVisible(); }));
        QCOMPARE(note->text(), failure);
        QVERIFY(!showsText(part, empty));
        // Applies to the week rows only: where the week failed there must be no grid, as an empty
        // one would look like a week not generated.
        QVERIFY(!s.page->grid() || where != "GradeSections");

        s.app.fake.on("GET", path).json(path == "/staff" ? kStaff : path == "/holidays" ? kHolidays : kTimetables);
        // Taken before the click, so that the later check proves exactly one new read.
        const int reads = s.app.fake.count("GET", path);
        QTest::mouseClick(note->retryButton(), Qt::LeftButton);
        // The week's text is also looked for in the grid's own subtitle. That half is tried only
        // after shows() has waited in vain.
        QVERIFY(shows(part, loaded) || (s.page->grid() && s.page->grid()->subtitle().startsWith(loaded)));
        QCOMPARE(s.app.fake.count("GET", path), reads + 1);
        // Searched over the whole page: when the timetables failed, one retry has to clear the
        // note in every part that depends on them.
        QVERIFY(!s.page->findChild<FailureNote *>());
    }

    // Closing the student list reloads the grade without the spinner; a
    // picked section gone from the reply leaves no tab underlined.
    void reloadAfterStudentList()
    {
        Screen s;
        QVERIFY(s.loaded());
        QVERIFY(waitUntil([&] { return tab(s.page, "Section B"); }));
        QTest::mouseClick(tab(s.page, "Section B"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.page->grid(); }));
        // Kept only to compare addresses later: the reload has to update this card, not replace
        // it.
        auto *cards = s.card("TeacherListCard");
        QTest::mouseClick(button(s.page, "Student list"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return qobject_cast<StudentsPage *>(s.frame->stack()->top()); }));
        // The student list reads the same path for itself. Waiting for that second read keeps it
        // from taking the shorter reply scripted below, which is meant for the reload.
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/batches/grade") == 2; }));
        QByteArray fewer = gradeJson();
        fewer.replace(R"(,
  {"section":"B","count":1,"students":[{"instituteId":"OAK-3","fullName":"Cy Das","rollNo":"1","section":"B"}]})",
                      "");
        // The delay leaves time to look at the page while the reload is out; the spinner check
        // below would prove nothing once the reply was in.
        s.app.fake.on("GET", "/batches/grade").json(fewer).delay(200);
        const int before = s.app.fake.count("GET", "/batches/grade");
        static_cast<Page *>(s.frame->stack()->top())->back();
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/batches/grade") == before + 1; }));
        QVERIFY(!s.page->findChild<FullScreenSpinner *>());
        QVERIFY(waitUntil([&] { return !tab(s.page, "Section B"); }));
        // The pick must not move on to the section that is left.
        QVERIFY(!tab(s.page, "Section A")->isSelected());
        QVERIFY(shows(s.page, "Pick a section to see its timetable and roster."));
        QCOMPARE(s.card("TeacherListCard"), cards);
        // One read in all: the reload fetches the grade again but not the staff.
        QCOMPARE(s.app.fake.count("GET", "/staff"), 1);
    }

    // Removal asks first; Cancel and a click outside send nothing; the
    // refused removal shows the service's message and brings the button
    // back; a removal that succeeds closes the screen answering true.
    void removeGrade()
    {
        Screen s(gradeJson(true));
        QVERIFY(s.loaded());
        // This pointer is used to the end of the test, so it relies on the page keeping the same
        // button through the refusal.
        QAbstractButton *remove = nullptr;
        QVERIFY(waitUntil([&] { return (remove = findButton(s.page, "REMOVE GRADE")); }));
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay(); }));
        QVERIFY(shows(s.overlay(), "Remove \"Grade 1\" from 2025-26? This deletes the grade from your batch plan."));
        QTest::mouseClick(inPlace(s.overlay(), "Cancel"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !s.overlay(); }));
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay(); }));
        // The second way out of the dialog is the Escape key. The count below covers both it and
        // Cancel.
        QTest::keyClick(s.overlay(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !s.overlay(); }));
        QCOMPARE(s.app.fake.count("DELETE", "/batches/grades"), 0);

        s.app.fake.on("DELETE", "/batches/grades")
            .json(409, R"({"message":"Grades of the current academic year are locked."})")
            .delay(150);
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay(); }));
        QTest::mouseClick(inPlace(s.overlay(), "REMOVE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return findButton(s.page, "REMOVING\u2026"); }));
        // A click while the removal is out; the count of 1 below shows that it sent no second
        // request.
        QTest::mouseClick(button(s.page, "REMOVING\u2026"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.message() == "Grades of the current academic year are locked."; }));
        QVERIFY(findButton(s.page, "REMOVE GRADE"));
        QCOMPARE(s.app.fake.count("DELETE", "/batches/grades"), 1);

        s.app.fake.on("DELETE", "/batches/grades").json(R"({"years":[]})");
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay(); }));
        QTest::mouseClick(inPlace(s.overlay(), "REMOVE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.answer.has_value(); }));
        // The outer optional was checked by the wait; this compares the inner one, which must hold
        // true and not merely be set.
        QCOMPARE(*s.answer, std::optional<bool>(true));
        // Compared as bytes, so the order of the keys and the lack of spaces count too.
        QCOMPARE(s.app.fake.last("DELETE", "/batches/grades")->body,
                 QByteArray(R"({"year":"2025-26","grade":"Grade 1"})"));
    }

    // A removal whose answer was lost: the screen says it may have gone
    // through and reads the grade again before it offers the removal again.
    // A grade read back as gone closes the screen answering true; one still
    // there brings the button back, and a retry answered 404 counts as done.
    // clang-format off
    void removalAnswerLost_data()
    {
        QTest::addColumn<bool>("goneOnReload");
        QTest::newRow("read back as gone") << true;
        QTest::newRow("still shown, retry answered 404") << false;
    }
    // clang-format on
    void removalAnswerLost()
    {
        QFETCH(bool, goneOnReload);
        Screen s(gradeJson(true));
        QVERIFY(s.loaded());
        QAbstractButton *remove = button(s.page, "REMOVE GRADE");
        QVERIFY(remove);
        // Two replies in order: the first removal loses its answer, the second, sent only in the
        // "still shown" row, gets a 404.
        s.app.fake.on("DELETE", "/batches/grades").drop();
        s.app.fake.on("DELETE", "/batches/grades").json(404, R"({"message":"No Grade 1 in 2025-26."})");
        // Held, so that the state between the lost answer and the read-back can be looked at for
        // as long as needed.
        s.app.fake.on("GET", "/batches/grade")
            .json(goneOnReload ? QByteArray(R"({"year":"2025-26","grade":"Grade 1","exists":false})") : gradeJson(true))
            .held();
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.overlay(); }));
        QTest::mouseClick(inPlace(s.overlay(), "REMOVE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.message() == unsure::text(); }));
        // One held reply means that the page has already asked for the grade again, before
        // anything on it was clicked.
        QTRY_COMPARE(s.app.fake.heldCount(), 1);
        // Not offered again before the grade has been read back.
        QCOMPARE(remove->text(), QStringLiteral("REMOVING\u2026"));
        QTest::mouseClick(remove, Qt::LeftButton);
        quietFor(200);
        // After 200 ms no dialog has opened, so the click above was ignored while the outcome was
        // unknown.
        QVERIFY(!s.overlay());
        s.app.fake.release();
        if (!goneOnReload) {
            QVERIFY(waitUntil([&] { return remove->text() == QStringLiteral("REMOVE GRADE"); }));
            QCOMPARE(s.message(), unsure::notShownText());
            QVERIFY(!s.answer.has_value());
            QTest::mouseClick(remove, Qt::LeftButton);
            QVERIFY(waitUntil([&] { return s.overlay(); }));
            // This removal meets the 404: the grade is already gone, which is what was asked for,
            // so the page closes with true as after a success.
            QTest::mouseClick(inPlace(s.overlay(), "REMOVE"), Qt::LeftButton);
        }
        QVERIFY(waitUntil([&] { return s.answer.has_value(); }));
        QCOMPARE(*s.answer, std::optional<bool>(true));
        QCOMPARE(s.app.fake.count("DELETE", "/batches/grades"), goneOnReload ? 1 : 2);
        // The first load and the read-back, in both rows: the 404 on the retry settles the matter
        // without a third read.
        QCOMPARE(s.app.fake.count("GET", "/batches/grade"), 2);
    }

    // Closing the screen while its load or its removal is out changes
    // nothing afterwards.
    void closeMidRequest()
    {
        {
            Screen s(gradeJson(), 200, 200, 300);
            // The page must be on top and its request counted before it is left; otherwise the
            // test could close a page that had not asked for anything yet.
            QVERIFY(waitUntil(
                [&] { return s.frame->stack()->top() == s.page && s.app.fake.count("GET", "/batches/grade") == 1; }));
            s.page->back();
            QVERIFY(waitUntil([&] {
                // deleteLater() only posts an event. Sending those events here deletes the page
                // during the wait, without relying on when the event loop gets to them.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return s.page.isNull();
            }));
            // Longer than the 300 ms delay, so the moment the reply was due passes with the page
            // already deleted.
            quietFor(400);
        }
        {
            Screen s(gradeJson(true));
            QVERIFY(s.loaded());
            QAbstractButton *remove = nullptr;
            QVERIFY(waitUntil([&] { return (remove = findButton(s.page, "REMOVE GRADE")); }));
            s.app.fake.on("DELETE", "/batches/grades").json(R"({"years":[]})").delay(200);
            QTest::mouseClick(remove, Qt::LeftButton);
            QVERIFY(waitUntil([&] { return s.overlay(); }));
            QTest::mouseClick(inPlace(s.overlay(), "REMOVE"), Qt::LeftButton);
            QVERIFY(waitUntil([&] {
                return s.app.fake.count("DELETE", "/batches/grades") == 1 && findButton(s.page, "REMOVING\u2026");
            }));
            s.page->back();
            QVERIFY(waitUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return s.page.isNull();
            }));
            quietFor(400);
            // Closed, but without a result: the removal was sent and its reply would have been a
            // success, yet it came too late to become the answer.
            QVERIFY(s.answer.has_value() && !*s.answer);
        }
    }

    // Leaving while the timetables are read, the read sent once the grade
    // came, hangs that read up too.
    void leaveMidSecondReadHangsUp()
    {
        // The empty `failing` scripts no failure, which leaves the 500 beside it unused; only the
        // last argument matters, and it holds the timetables.
        Screen s(gradeJson(), 200, 200, 0, {}, 500, true);
        // The held request can only be the timetables, so the grade has been answered and the
        // second read is out.
        QVERIFY(waitUntil([&] { return s.app.fake.heldCount() == 1; }));
        QCOMPARE(s.app.fake.count("GET", "/batches/grade"), 1);
        QVERIFY(s.leaveMidRead(s.page, "/batches/timetable"));
    }

    // The header's tags are never cut: on a narrow window REMOVE GRADE goes
    // under them and each tag shows whole; on a wide one it stands beside.
    // clang-format off
    void headerTagsWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("under");
        QTest::newRow("360") << 360 << true;
        QTest::newRow("800") << 800 << false;
    }
    // clang-format on
    void headerTagsWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, under);
        // Both themes run for each width, each with a fresh page, so the layout is checked and
        // pictured in four combinations.
        for (bool dark : {false, true}) {
            Screen s(gradeJson(true));
            s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
            s.frame->resize(width, 900);
            QVERIFY(s.loaded());
            QWidget *head = s.card("GradeHeader");
            QVERIFY(head);
            QAbstractButton *remove = nullptr;
            QVERIFY(waitUntil([&] { return (remove = findButton(head, "REMOVE GRADE")) && remove->isVisible(); }));
            QVERIFY(settle(s.frame.get()));
            const QList<Tag *> tags = head->findChildren<Tag *>();
            // The year, the student count and the section count. A fixed number keeps the loop
            // below from passing on an empty list.
            QCOMPARE(tags.size(), 3);
            // A tag narrower than its size hint would have its text cut. The check is retried, as
            // the layout may still be moving.
            for (const Tag *t : tags)
                QTRY_VERIFY2(t->width() >= t->sizeHint().width(), qPrintable(t->text()));
            // The lowest edge of the tags in the header's coordinates. The maximum is needed
            // because the tags may take more than one row, and it is worked out anew on each call
            // so that a retry sees the present layout.
            const auto tagsBottom = [&] {
                int bottom = 0;
                for (const Tag *t : tags)
                    bottom = qMax(bottom, t->mapTo(head, QPoint(0, t->height())).y());
                return bottom;
            };
            // The button counts as under the tags when its top is at or below their lowest edge:
            // with tags ending at y 60, a top of 68 is under and one of 10 is beside.
            QTRY_COMPARE(remove->mapTo(head, QPoint()).y() >= tagsBottom(), under);
            // Wherever it stands, the button's right edge must stay inside the header.
            QVERIFY(remove->mapTo(head, QPoint(remove->width(), 0)).x() <= head->width());
            // The macro has to be a string literal, as it is joined to the path at compile time.
            // Width and theme go into the name, as in grade_header_360_dark.png, so that no run
            // overwrites another's picture.
            QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/grade/grade_header_%1_%2.png")
                                                  .arg(width)
                                                  .arg(dark ? "dark" : "light")));
        }
    }

    // Screenshots of the full screen with a section picked, light and dark.
    void screenshots()
    {
        for (bool dark : {false, true}) {
            Screen s(gradeJson(true));
            s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
            QVERIFY(s.loaded());
            QVERIFY(waitUntil([&] { return tab(s.page, "Section A"); }));
            QTest::mouseClick(tab(s.page, "Section A"), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return s.page->grid(); }));
            // Waited for before the card is opened, so that the picture is not taken while the
            // teachers are still being read.
            QVERIFY(
                waitUntil([&] { return showsText(s.card("TeacherListCard"), "1 teacher assigned to this grade"); }));
            QTest::mouseClick(static_cast<CollapseCard *>(s.card("TeacherListCard"))->header(), Qt::LeftButton);
            QVERIFY(settle(s.frame.get()));
            QVERIFY(
                renderShot(s.frame.get(),
                           QStringLiteral(ILV_SCREENSHOTS "/grade/grade_page_%1.png").arg(dark ? "dark" : "light")));
        }
    }
};

// Supplies main() with the application object that widgets need. The include after it is required
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstGradePage)
#include "tst_grade_page.moc"
