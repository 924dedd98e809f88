// The auto-generate wizard through its widgets, against the scripted
// service: the gathering, the steps, the footer and strip, generating,
// previewing and committing, and how it answers.

#include "support/alert_checks.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "core/json.h"
#include "core/unsure_text.h"
#include "support/waits.h"
#include "ui/institute/schedule/wizard/auto_generate_sheet.h"
#include "ui/institute/schedule/wizard/plan_preview.h"
#include "ui/institute/schedule/wizard/step_run.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/root_frame.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>

using namespace ilv;
using namespace ilv::test;
using ilv::wizard::Preview;
using ilv::wizard::StepRun;
using ilv::wizard::WeekGrid;

namespace {

// Walks the auto-generate wizard from its opening to its answer through widgets, with the
// service's replies scripted. Host registers the usual reads, opens the sheet and catches what it
// answers; its helpers press buttons, go on to the preview and deal with the confirmation. Control
// runs from the gathering through seven steps, and the last step's StepRun moves between idle,
// running, preview, committing and done. Answers for one route are used in the order they were
// registered, so a test puts a special read before routes(). The week grid and the notes text are
// tested without the sheet.
const QByteArray kStaff = R"({"staff":[
 {"_id":"s1","fullName":"Meera Iyer","employeeType":"teaching","subjects":["Maths","Physics","Chemistry","Biology","Art"],"grades":["Grade 1","Grade 2","Grade 3","Grade 4"]},
 {"_id":"s2","fullName":"Ravi Das","employeeType":"non-teaching"},
 {"_id":"s3","fullName":"Anil Kumar","employeeType":"teaching"}]})";

const QByteArray kHolidays = R"({"holidays":[
 {"id":"h1","name":"Winter break","category":"Vacation","from":"2025-12-24","to":"2026-01-02","days":10}],"totalDays":10})";

// A grade with this scope reads 2 2 14 120 in the syllabus step: two subjects, two activities, 14
// chapters and 120 hours. Chess is of kind extra and does not make a third subject.
const QByteArray kScope = R"({"year":"2025-26","grade":"Grade 1","counts":{"activities":2},
 "subjects":[{"kind":"subject","name":"Maths"},{"kind":"subject","name":"English"},{"kind":"extra","name":"Chess"}],
 "totals":{"chapters":14,"allHours":120}})";

// Maths has 3 chapters and English 4, so the exam's tag counts 7 CH.
const QByteArray kExams = R"({"exams":[{"name":"Term 1","subjects":[
 {"name":"Maths","chapters":[{"name":"a"},{"name":"b"},{"name":"c"}]},
 {"name":"English","chapters":[{"name":"d"},{"name":"e"},{"name":"f"},{"name":"g"}]}]}]})";

// The lists go past what the preview shows: three warnings where two are quoted, eight chapters
// where five rows appear. In weekly the keys are weekdays, with 0 for Sunday. Grade 1's section A
// has six periods on Monday, one of them blank, against three on Saturday.
const QByteArray kPlan = R"({"checks":{"teacherClashes":0},"totals":{"grades":2,"sections":3,"schoolDays":190},
 "warnings":[{"grade":"Grade 1","message":"No teacher for Art"},{"grade":"","message":"Short of hours"},{"grade":"Grade 2","message":"x"}],
 "grades":[
  {"grade":"Grade 1","sections":[
    {"section":"A","weekly":{"1":["Mathematics","IT"," PE ","   ","English","Art"],"6":["Hindi","EVS","Music"],"0":["Sunday"]}},
    {"section":"B","weekly":{"2":["Science"]}}],
   "chapterPlan":[{"subject":"Mathematics","chapter":"Numbers","startDate":"2025-06-02","endDate":"2025-06-20"},
    {"subject":"M2","chapter":"c2","startDate":"2025-06-02","endDate":"2025-06-20"},
    {"subject":"M3","chapter":"c3","startDate":"2025-06-02","endDate":"2025-06-20"},
    {"subject":"M4","chapter":"c4","startDate":"2025-06-02","endDate":"2025-06-20"},
    {"subject":"M5","chapter":"c5","startDate":"2025-06-02","endDate":"2025-06-20"},
    {"subject":"M6","chapter":"c6","startDate":"2025-06-02","endDate":"2025-06-20"},
    {"subject":"M7","chapter":"c7","startDate":"2025-06-02","endDate":"2025-06-20"},
    {"subject":"M8","chapter":"c8","startDate":"2025-06-02","endDate":"2025-06-20"}],
   "exams":[{"name":"Term 1","date":"2025-09-22"}]},
  {"grade":"Grade 2","sections":[{"section":"A","weekly":{"3":["Maths"]}}],"chapterPlan":[],"exams":[]}]})";

// The counts are shown differently: timetables 1200 as it stands, periodRecords 12345 as 12,345.
// The backup count of 1234 goes into the backup line as 1,234.
const QByteArray kCommit = R"({"timetables":1200,"examsDated":4,"periodRecords":12345,"backup":{"count":1234}})";

struct Host : FramedColumn {
    // Two layers: the outer one is empty until the wizard has answered, the inner one is the
    // answer. Inside, true means closed after a commit, false closed without one, and none a
    // dismissal by Esc or by dragging the sheet down.
    std::optional<std::optional<bool>> answer; // set once the wizard answers

    explicit Host(QSize size = {640, 900}) { showColumn(size); }
    // Call it before open(), which starts the reads. The delay applies to the four gathering
    // routes alike.
    void routes(int delayMs = 0)
    {
        app.fake.on("GET", "/staff").json(kStaff).delay(delayMs);
        app.fake.on("GET", "/holidays").json(kHolidays).delay(delayMs);
        app.fake.on("GET", "/batches/scope").json(kScope).delay(delayMs);
        app.fake.on("GET", "/exams/grade").json(kExams).delay(delayMs);
    }
    AutoGenerateSheet *open(const QStringList &grades = {"Grade 1"})
    {
        openAutoGenerate(home, "2025-26", grades, [this](std::optional<bool> a) { answer = a; });
        return sheet();
    }
    // Null once the wizard is closed, and also while the confirmation lies on top, as the cast
    // fails for other content. A test that looks at the sheet in between can keep the pointer
    // open() returns.
    AutoGenerateSheet *sheet() const { return qobject_cast<AutoGenerateSheet *>(frame->topOverlayContent()); }
    QAbstractButton *button(const QString &text) const { return findButton(sheet(), text); }
    void click(const QString &text)
    {
        // A part that was just rebuilt shows its controls on the next turn.
        waitUntil([&] { return button(text) != nullptr; }, 10000);
        // Null if the wait ran out, and the check below then fails with the button's text.
        // QVERIFY2 returns from this helper alone, so the calling test goes on to its next line.
        QAbstractButton *b = button(text);
        QVERIFY2(b, qPrintable(text));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    bool loaded()
    {
        return waitUntil([&] { return sheet() && !sheet()->isLoading(); });
    }
    // Goes to step 7 and generates.
    void toPreview()
    {
        app.fake.on("GET", "/batches/generate").json(kPlan);
        // Expects the wizard on its first step. Six presses lead to the seventh, and the sixth
        // goes to REVIEW, which takes NEXT's place on the step before the last.
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(findButton(sheet(), i == 5 ? "REVIEW \u2192" : "NEXT \u2192"), Qt::LeftButton);
        click("START GENERATING");
        QVERIFY(waitUntil([&] { return sheet()->findChild<Preview *>() && button("ASSIGN TO RECORDS"); }));
    }
    StepRun *run() const { return sheet()->findChild<StepRun *>(); }
    QWidget *dialog() const
    {
        QWidget *top = frame->topOverlayContent();
        // Whatever is on top and is not the wizard counts as the dialog. With a dialog up, sheet()
        // is null and top is not, so the comparison holds.
        return top && top != sheet() ? top : nullptr;
    }
    void confirm(const QString &choice)
    {
        QVERIFY(waitUntil([&] { return dialog() && inPlace(dialog(), choice); }));
        QTest::mouseClick(findButton(dialog(), choice), Qt::LeftButton);
    }
};

QStringList tagTexts(const QWidget *w)
{
    QStringList out;
    // Tags in hidden parts, such as another step, are left out. isVisibleTo() the window still
    // counts a tag that is merely scrolled out of sight.
    for (Tag *t : w->findChildren<Tag *>())
        if (t->isVisibleTo(w->window()))
            out << t->text();
    return out;
}

QStringList cellsOf(const QWidget *day)
{
    QStringList out;
    for (QWidget *c : day->findChildren<QWidget *>("WeekCell"))
        out << c->accessibleDescription();
    return out;
}

} // namespace

// The slots run as test functions, with a _data slot supplying the rows for the one it is named
// after. Phases and request counts can change a turn or more after a press, so the checks on them
// wait with waitUntil or QTRY_COMPARE where the change is not immediate.
class TstWizard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 2 + 2N reads go out together; their results land in one step once
    // the last has ended.
    void gatherTogether()
    {
        Host h;
        // Three grades make 2 + 2 * 3 = 8 reads. The 300 ms on the answers keep the sheet loading
        // while the requests are counted.
        h.routes(300);
        AutoGenerateSheet *s = h.open({"Grade 1", "Grade 2", "Grade 3"});
        QVERIFY(s);
        QVERIFY(h.app.fake.waitForRequests(8, 10000));
        QVERIFY(s->isLoading());
        QCOMPARE(h.app.fake.count("GET", "/batches/scope"), 3);
        QCOMPARE(h.app.fake.count("GET", "/exams/grade"), 3);
        QCOMPARE(h.app.fake.last("GET", "/holidays")->queryItems(),
                 (QList<QPair<QString, QString>>{{"year", "2025-26"}}));
        QCOMPARE(h.app.fake.last("GET", "/staff")->queryItems(),
                 (QList<QPair<QString, QString>>{{"status", "active"}}));
        QVERIFY(s->findChild<QWidget *>("GatherSpinner")->isVisibleTo(s));
        QVERIFY(h.loaded());
        QCOMPARE(s->staff().size(), 2); // teaching only
        QCOMPARE(s->scopes().size(), 3);
        QCOMPARE(s->exams().value("Grade 3").size(), 1);
    }

    // One failed read fails its own step only: the step shows a failure with
    // TRY AGAIN in place of its empty form, the other steps what arrived;
    // TRY AGAIN reads that part alone again.
    // clang-format off
    void gatherPartByPart_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("loaded");
        // TRY AGAIN reads a whole part: once for staff or holidays, once per grade for syllabus
        // and exams. With two grades that is 2, the grade that had loaded included.
        QTest::addColumn<int>("reads"); // of that part, by TRY AGAIN
        QTest::newRow("staff") << QByteArray("/staff") << 1 << "Could not load the teaching staff."
            << "Teaching staff \u00b7 2" << 1;
        QTest::newRow("holidays") << QByteArray("/holidays") << 2 << "Could not load the holidays."
            << "Winter break" << 1;
        QTest::newRow("one grade's syllabus") << QByteArray("/batches/scope") << 3 << "Could not load the syllabus."
            << "GRADE" << 2;
        QTest::newRow("one grade's exams") << QByteArray("/exams/grade") << 5 << "Could not load the exams."
            << "TERM 1 \u00b7 7 CH" << 2;
    }
    // clang-format on
    void gatherPartByPart()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, step);
        QFETCH(QString, failure);
        QFETCH(QString, loaded);
        QFETCH(int, reads);
        Host h;
        // Registered before routes(), so the first read of this path gets the 500 and the next one
        // the good answer. For the two paths read by grade, that fails one grade of the two.
        h.app.fake.on("GET", path).json(500, R"({"message":"no"})");
        h.routes();
        AutoGenerateSheet *s = h.open({"Grade 1", "Grade 2"});
        QVERIFY(h.loaded());
        QCOMPARE(s->staff().size(), path == "/staff" ? 0 : 2);
        QCOMPARE(s->holidays().holidays.size(), path == "/holidays" ? 0 : 1);
        // A failed read must not pass for an empty list, so neither text may show on a step,
        // whichever part failed.
        const QStringList empties = {"No teaching staff yet", "No holidays on the calendar yet."};
        for (int i = 1; i <= 5; ++i) {
            h.click(QStringLiteral("NEXT \u2192"));
            QVERIFY(waitUntil([&] { return showsText(s, QStringLiteral("Step %1 of 7").arg(i + 1)); }));
            QVERIFY(settle(h.frame.get()));
            for (const QString &e : empties)
                QVERIFY2(!showsText(s, e), qPrintable(e));
            // i is the step's index, counted from 0, so index 1 is the step titled Step 2 of 7.
            // The failure note must be visible on the failed part's step and on none of the other
            // four visited here.
            auto *note = s->findChild<FailureNote *>();
            const bool shown = note && note->isVisibleTo(s);
            QCOMPARE(shown, i == step);
            if (i != step)
                continue;
            QCOMPARE(note->text(), failure);
            QVERIFY(!showsText(s, loaded));
            const int before = h.app.fake.count("GET", path);
            const int staffReads = h.app.fake.count("GET", "/staff");
            QTest::mouseClick(note->retryButton(), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return showsText(s, loaded); }));
            QVERIFY(!s->findChild<FailureNote *>() || !s->findChild<FailureNote *>()->isVisibleTo(s));
            QCOMPARE(h.app.fake.count("GET", path), before + reads);
            // The staff count shows that a retry leaves the other parts alone; in the staff row
            // itself it has to grow.
            if (path != "/staff")
                QCOMPARE(h.app.fake.count("GET", "/staff"), staffReads);
        }
        QVERIFY(!h.frame->messageBar()->isVisible() || h.frame->messageBar()->text().isEmpty());
    }

    // A staff of thousands: only the boxes near the screen are made, each as
    // tall as its own layout wants at a wide and a narrow width (tags that
    // wrap), and the last one is made once scrolled to.
    void longStaffStep()
    {
        Host h;
        const char *subjects[] = {"Environmental Studies", "Computer Science", "Physical Education", "Art"};
        json::array staff;
        for (int i = 0; i < 2000; ++i) {
            // The remainders mix the boxes: up to four subjects and two grades, and neither when i
            // is a multiple of 15. Multiples of 97 have an empty name; 1999 leaves 59, so the last
            // box has a name to be found by.
            json::array subs, grades;
            for (int k = 0; k < i % 5; ++k)
                subs.push_back(json::string(subjects[(i + k) % 4]));
            for (int k = 0; k < i % 3; ++k)
                grades.push_back(json::string("Grade " + std::to_string(10 + k)));
            staff.push_back(json::object{{"_id", "t" + std::to_string(i)},
                                         {"fullName", i % 97 ? "Teacher " + std::to_string(i) : ""},
                                         {"employeeType", "teaching"},
                                         {"subjects", std::move(subs)},
                                         {"grades", std::move(grades)}});
        }
        // Queued before the usual routes, so the gathering gets it.
        h.app.fake.on("GET", "/staff").json(dec::serialize(json::object{{"staff", std::move(staff)}}));
        h.routes();
        AutoGenerateSheet *s = h.open();
        QVERIFY(h.loaded());
        h.click("NEXT \u2192");
        QVERIFY(waitUntil([&] { return showsText(s, "Teaching staff \u00b7 2000"); }));
        const auto boxes = [&] { return s->findChildren<QWidget *>("StaffBox"); };
        QString misfit;
        // True once there are boxes and the visible ones have the height they ask for. The first
        // that does not is noted in misfit, so a failure can name it.
        const auto fitting = [&] {
            for (QWidget *b : boxes()) {
                // A box without tags has no height for width: its size hint.
                const int hfw = b->heightForWidth(b->width());
                if (b->isVisible() && b->height() != (hfw >= 0 ? hfw : b->sizeHint().height())) {
                    misfit = QStringLiteral("%1: %2 px at %3, wants %4")
                                 .arg(b->accessibleName())
                                 .arg(b->height())
                                 .arg(b->width())
                                 .arg(b->heightForWidth(b->width()));
                    return false;
                }
            }
            return !boxes().isEmpty();
        };
        QVERIFY2(waitUntil(fitting), qPrintable(misfit));
        QVERIFY(boxes().size() < 200);
        h.frame->resize(360, 900);
        // Waits for the new width too, as the boxes fitted before the resize and could pass at
        // once with their old height.
        QVERIFY2(waitUntil([&] { return boxes().first()->width() < 340 && fitting(); }), qPrintable(misfit));

        QScrollArea *area = nullptr;
        // Climbs from a box to the nearest scroll area around it, so the one scrolled below is the
        // one that holds the staff.
        for (QWidget *p = boxes().first(); p && !area; p = p->parentWidget())
            area = qobject_cast<QScrollArea *>(p);
        QVERIFY(area);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QVERIFY(waitUntil([&] {
            for (QWidget *b : boxes())
                if (b->accessibleName() == "Teacher 1999")
                    return true;
            return false;
        }));
        QVERIFY2(fitting(), qPrintable(misfit));
        QVERIFY(boxes().size() < 200);
    }

    // What the steps show of the gathered data.
    void stepsShowGathered()
    {
        Host h;
        h.routes();
        // Grade 1 comes twice, and kScope answers for whatever grade is asked. The list counts 3
        // grades while the results, kept by name, hold two.
        AutoGenerateSheet *s = h.open({"Grade 1", "Grade 1", "Grade 9"});
        QVERIFY(h.loaded());
        QVERIFY(showsText(s, "The plan is generated for this session and its 3 grades."));
        h.click("NEXT \u2192");
        QVERIFY(waitUntil([&] { return showsText(s, "Teaching staff \u00b7 2"); }));
        QWidget *meera = nullptr;
        for (QWidget *b : s->findChildren<QWidget *>("StaffBox"))
            if (b->accessibleName() == "Meera Iyer" && b->isVisibleTo(s))
                meera = b;
        QVERIFY(meera);
        // Meera Iyer has five subjects and four grades; the box shows the first three and the
        // first two.
        QCOMPARE(tagTexts(meera), QStringList({"MATHS", "PHYSICS", "CHEMISTRY", "GRADE 1", "GRADE 2"}));
        // Anil Kumar has no subjects and no grades, so his box has no tag area at all.
        for (QWidget *b : s->findChildren<QWidget *>("StaffBox"))
            if (b->accessibleName() == "Anil Kumar" && b->isVisibleTo(s))
                QVERIFY(!b->findChild<QWidget *>("StaffTags"));
        h.click("NEXT \u2192");
        QVERIFY(waitUntil([&] { return showsText(s, "Holidays \u00b7 1"); }));
        // The holiday is shown by its first day; the last, 2 January, is left out.
        QVERIFY(showsText(s, "24 Dec"));
        QVERIFY(!showsText(s, "02 Jan"));
        h.click("NEXT \u2192");
        QVERIFY(waitUntil([&] { return showsText(s, "Syllabus this year"); }));
        QVERIFY(showsText(s, "What the generator paces across the calendar. Chapters and hours come from your "
                             "curriculum and, marked extra, your extra-curricular syllabus."));
        QStringList rows;
        for (QWidget *r : s->findChildren<QWidget *>("SyllabusRow"))
            if (r->isVisibleTo(s))
                rows << r->accessibleName();
        // Both rows of the shared name show its one scope; extras are not
        // subjects.
        QCOMPARE(rows, QStringList({"Grade 1 2 2 14 120", "Grade 1 2 2 14 120", "Grade 9 2 2 14 120"}));
        QCOMPARE(s->scopes().size(), 2);
        h.click("NEXT \u2192");
        QVERIFY(waitUntil([&] { return showsText(s, "Weekly slots"); }));
        QVERIFY(tagTexts(s).contains("SAT HALF-DAY (3), SUN OFF"));
        h.click("NEXT \u2192");
        QVERIFY(waitUntil([&] { return showsText(s, "Exams"); }));
        // One tag for each of the three grade rows, the repeated name included: 3 chapters of
        // Maths and 4 of English make 7.
        QCOMPARE(tagTexts(s), QStringList({"TERM 1 \u00b7 7 CH", "TERM 1 \u00b7 7 CH", "TERM 1 \u00b7 7 CH"}));
    }

    // BACK / NEXT / REVIEW, the step count, pips only backwards, nothing on
    // step 7; NEXT works while loading, under the spinner.
    void footerAndPips()
    {
        Host h;
        // The staff answer is held while the other reads go through, so the wizard keeps loading
        // for as long as the test needs.
        h.app.fake.on("GET", "/staff").json(kStaff).held();
        h.app.fake.on("GET", "/holidays").json(kHolidays);
        h.app.fake.on("GET", "/batches/scope").json(kScope);
        h.app.fake.on("GET", "/exams/grade").json(kExams);
        AutoGenerateSheet *s = h.open();
        QVERIFY(s->isLoading());
        QVERIFY(h.button("CANCEL"));
        QCOMPARE(s->findChild<QLabel *>("StepCount")->text(), QStringLiteral("Step 1 of 7"));
        h.click("NEXT \u2192");
        h.click("NEXT \u2192");
        // step() counts from 0, so 2 is the step titled Step 3 of 7.
        QCOMPARE(s->step(), 2);
        QVERIFY(s->isLoading());
        QCOMPARE(s->findChild<QLabel *>("StepCount")->text(), QStringLiteral("Step 3 of 7"));
        // Waits until the request has arrived, so there is an answer to release.
        QTRY_COMPARE(h.app.fake.count("GET", "/staff"), 1);
        h.app.fake.release();
        QVERIFY(h.loaded());
        QVERIFY(waitUntil([&] { return showsText(s, "Holidays \u00b7 1"); }));
        // Pips: back to an earlier step, never ahead.
        QList<QAbstractButton *> pips = s->findChildren<QAbstractButton *>("Pip");
        QCOMPARE(pips.size(), 7);
        // On the third step the pips up to the third can be pressed and the fourth cannot.
        QVERIFY(pips[0]->isEnabled() && pips[2]->isEnabled() && !pips[3]->isEnabled());
        // Heard as tabs, the current step selected.
        auto selected = [](QAbstractButton *pip) {
            return QAccessible::queryAccessibleInterface(pip)->state().selected;
        };
        QCOMPARE(pips[0]->accessibleDescription(), QStringLiteral("done"));
        QVERIFY(!selected(pips[0]) && selected(pips[2]) && !selected(pips[5]));
        QCOMPARE(QAccessible::queryAccessibleInterface(pips[2])->role(), QAccessible::PageTab);
        QTest::mouseClick(pips[5], Qt::LeftButton);
        QCOMPARE(s->step(), 2);
        QTest::mouseClick(pips[1], Qt::LeftButton);
        QCOMPARE(s->step(), 1);
        h.click("BACK");
        QCOMPARE(s->step(), 0);
        QVERIFY(h.button("CANCEL"));
        // From the first step five presses reach the sixth, where REVIEW stands in NEXT's place.
        for (int i = 0; i < 5; ++i)
            h.click("NEXT \u2192");
        QCOMPARE(s->step(), 5);
        QVERIFY(!h.button("NEXT \u2192"));
        h.click("REVIEW \u2192");
        QCOMPARE(s->step(), 6);
        // The last step has no footer and no way back: the pips of the steps already done are
        // disabled too.
        QVERIFY(!s->findChild<QWidget *>("WizardFooter")->isVisible());
        for (QAbstractButton *p : pips)
            QVERIFY(!p->isEnabled());
        QTest::mouseClick(pips[0], Qt::LeftButton);
        QCOMPARE(s->step(), 6);
        QVERIFY(h.button("START GENERATING"));
        // Closed before any commit: false.
        h.click("Close");
        QVERIFY(waitUntil([&] { return h.answer.has_value(); }));
        QCOMPARE(*h.answer, std::optional<bool>(false));
    }

    // clang-format off
    void cancelAndDismiss_data()
    {
        QTest::addColumn<bool>("viaCancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("esc") << false;
    }
    // clang-format on
    void cancelAndDismiss()
    {
        QFETCH(bool, viaCancel);
        Host h;
        h.routes();
        AutoGenerateSheet *s = h.open();
        QVERIFY(h.loaded());
        if (viaCancel)
            h.click("CANCEL");
        else
            QTest::keyClick(s->focusWidget() ? s->focusWidget() : s, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return h.answer.has_value(); }));
        // CANCEL answers false, while Esc is a dismissal and answers none.
        QCOMPARE(*h.answer, viaCancel ? std::optional<bool>(false) : std::nullopt);
    }

    // The last step from the keyboard: the focus never falls to the sheet's
    // close button (the footer going, START GENERATING giving way to the
    // spinner, a preview chip remade), so Space and Return never throw the
    // plan away; the wizard's scrolling body takes no Tab stop.
    void keyboardThroughTheLastStep()
    {
        Host h;
        h.routes();
        AutoGenerateSheet *s = h.open({"Grade 1", "Grade 2"});
        QVERIFY(h.loaded());
        h.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.frame.get()));
        for (QScrollArea *a : s->findChildren<QScrollArea *>())
            QVERIFY2(!(a->focusPolicy() & Qt::TabFocus), qPrintable(a->objectName()));
        QAbstractButton *close = h.button("Close");
        QVERIFY(close);
        const auto focus = [&] { return h.frame->focusWidget(); };
        // True while the focus is on the last step or something in it. The close button is ruled
        // out on its own, since a key pressed there would end the wizard.
        const auto inStep = [&] {
            QWidget *f = focus();
            return f && f != close && h.run() && (f == h.run() || h.run()->isAncestorOf(f));
        };
        QTest::keyClick(h.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        h.button("NEXT \u2192")->setFocus(Qt::TabFocusReason);
        // Six presses on whatever has the focus: five on NEXT and one on REVIEW. This works just
        // as long as the footer keeps the focus on that button from step to step.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(focus(), Qt::Key_Space);
        // The footer is hidden on this step, so the focus must have moved on to START GENERATING.
        QVERIFY(waitUntil([&] { return h.button("START GENERATING") && inStep(); }));
        QCOMPARE(static_cast<QWidget *>(h.button("START GENERATING")), focus());

        // Held, so the running phase lasts until the focus has been checked.
        h.app.fake.on("GET", "/batches/generate").json(kPlan).held();
        QTest::keyClick(focus(), Qt::Key_Space);
        QVERIFY(waitUntil([&] { return h.run()->phase() == StepRun::Phase::running; }));
        QVERIFY(focus() != close);
        QTRY_COMPARE(h.app.fake.count("GET", "/batches/generate"), 1);
        h.app.fake.release();
        QVERIFY(waitUntil([&] { return h.run()->phase() == StepRun::Phase::preview && inStep(); }));
        QVERIFY(settle(h.frame.get()));

        QAbstractButton *grade2 = nullptr;
        for (QAbstractButton *b : h.run()->findChildren<QAbstractButton *>())
            if (b->property("chipKind") == "grade" && b->text() == "Grade 2" && b->isVisible())
                grade2 = b;
        QVERIFY(grade2);
        grade2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grade2, Qt::Key_Space);
        // The press makes the chip anew, so grade2 is not used again and the focused chip is known
        // by its text.
        QVERIFY(waitUntil([&] {
            return inStep() && qobject_cast<QAbstractButton *>(focus()) &&
                   qobject_cast<QAbstractButton *>(focus())->text() == "Grade 2";
        }));
        QCOMPARE(focusReasonOf(focus()), Qt::TabFocusReason);
        // These keys must act on the chip: no answer is given, the sheet stays and nothing is
        // committed.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(focus(), key);
        quietFor(100);
        QVERIFY(!h.answer);
        QCOMPARE(h.sheet(), s);
        QCOMPARE(h.run()->phase(), StepRun::Phase::preview);
        QCOMPARE(h.app.fake.count("POST", "/batches/generate/commit"), 0);
    }

    // A refused generation: the message on the start view; trying again
    // removes it while the attempt runs.
    void generateFailure()
    {
        Host h;
        h.routes();
        // Two answers in order: the first press is refused, the second gets the plan once it is
        // released.
        h.app.fake.on("GET", "/batches/generate").json(400, R"({"message":"Set the session dates first."})");
        h.app.fake.on("GET", "/batches/generate").json(kPlan).held();
        AutoGenerateSheet *s = h.open();
        QVERIFY(h.loaded());
        for (QAbstractButton *p : s->findChildren<QAbstractButton *>("Pip"))
            Q_UNUSED(p);
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(findButton(s, i == 5 ? "REVIEW \u2192" : "NEXT \u2192"), Qt::LeftButton);
        h.click("START GENERATING");
        QVERIFY(waitUntil([&] { return showsText(s, "Set the session dates first."); }));
        QCOMPARE(h.run()->phase(), StepRun::Phase::idle);
        QVERIFY(h.run()->findChild<Callout *>()->isStrong());
        h.click("START GENERATING");
        QVERIFY(waitUntil([&] { return showsText(s, "Generating\u2026"); }));
        QVERIFY(!showsText(s, "Set the session dates first."));
        QTRY_COMPARE(h.app.fake.count("GET", "/batches/generate"), 2);
        h.app.fake.release();
        QVERIFY(waitUntil([&] { return h.run()->phase() == StepRun::Phase::preview; }));
        // The year is the sole query item; the grades the sheet was opened with are not sent.
        QCOMPARE(h.app.fake.last("GET", "/batches/generate")->queryItems(),
                 (QList<QPair<QString, QString>>{{"year", "2025-26"}}));
    }

    // The preview: totals, callouts, chips and the week of the chosen
    // section, five chapter rows, exam tags.
    void preview()
    {
        Host h;
        h.routes();
        AutoGenerateSheet *s = h.open();
        QVERIFY(h.loaded());
        h.toPreview();
        auto *p = s->findChild<Preview *>();
        QVERIFY(showsText(p, "2 grades \u00b7 3 sections \u00b7 190 school days"));
        QCOMPARE(p->findChild<Callout *>("ClashCallout")->text(),
                 QStringLiteral("No teacher is scheduled in two sections at the same time."));
        // Two of the three notes are quoted and the dots stand for the rest. The second has no
        // grade, so its part begins with the blank before the dash, which makes two blanks after
        // the semicolon.
        QCOMPARE(p->findChild<Callout *>("NotesCallout")->text(),
                 QStringLiteral("3 note(s): Grade 1 \u2014 No teacher for Art;  \u2014 Short of hours\u2026"));
        QVERIFY(showsText(p, "Weekly timetable \u00b7 Grade 1 \u00b7 Section A"));
        QStringList days;
        for (QWidget *d : p->findChildren<QWidget *>("WeekDay"))
            days << d->accessibleName();
        QCOMPARE(days, QStringList({"Mon", "Sat"}));
        // Looks the preview up afresh, as a chip press may replace it, and takes a visible day so
        // that an old week is not read.
        auto day = [&](const QString &n) {
            for (QWidget *d : s->findChild<Preview *>()->findChildren<QWidget *>("WeekDay"))
                if (d->accessibleName() == n && d->isVisibleTo(s))
                    return d;
            return static_cast<QWidget *>(nullptr);
        };
        // Names are trimmed and cut to three letters: Mathematics is Mat, and PE loses its blanks.
        // A period that is blank stays an empty cell.
        QCOMPARE(cellsOf(day("Mon")), QStringList({"Mat", "IT", "PE", "", "Eng", "Art"}));
        // The grid is as wide as its longest day, Monday with six. Saturday has three periods, and
        // a dash fills the cells after them, unlike the blank period above.
        QCOMPARE(cellsOf(day("Sat")), QStringList({"Hin", "EVS", "Mus", "\u2014", "\u2014", "\u2014"}));
        int chapterRows = 0;
        for (QWidget *r : p->findChildren<QWidget *>("ChapterRow"))
            chapterRows += r->isVisibleTo(s);
        QCOMPARE(chapterRows, 5);
        QVERIFY(showsText(p, "02 Jun\u219220 Jun"));
        QVERIFY(tagTexts(p).contains("TERM 1 \u00b7 22 SEP 2025"));

        // The second section, then another grade: its first section.
        QTest::mouseClick(findButton(p, "Sec B"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return showsText(s, "Weekly timetable \u00b7 Grade 1 \u00b7 Section B"); }));
        QTest::mouseClick(findButton(s->findChild<Preview *>(), "Grade 2"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return showsText(s, "Weekly timetable \u00b7 Grade 2 \u00b7 Section A"); }));
        p = s->findChild<Preview *>();
        // Section B, the second, was chosen before; a new grade starts at its first section again.
        QCOMPARE(p->sectionPosition(), 0);
        QVERIFY(!findButton(p, "Sec A")); // one section: no chips
        QCOMPARE(cellsOf(day("Wed")), QStringList({"Mat"}));
    }

    // clang-format off
    void weekGridCases_data()
    {
        QTest::addColumn<QByteArray>("weekly");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<int>("columns");
        // Sunday has no row, so a week with lessons on that day alone counts as empty.
        QTest::newRow("sunday only") << QByteArray(R"({"0":["Art"]})") << QStringList() << 0;
        // The keys 7 and -1 are no weekdays and day 2 has no periods, so nothing is left to show.
        QTest::newRow("out of range") << QByteArray(R"({"7":["Art"],"-1":["Art"],"2":[]})") << QStringList() << 0;
        // Days come in week order, not in the order of the keys. The longest, with three periods,
        // sets the columns.
        QTest::newRow("ragged") << QByteArray(R"({"5":["a"],"2":["a","b","c"]})") << QStringList({"Tue", "Fri"}) << 3;
    }
    // clang-format on
    void weekGridCases()
    {
        QFETCH(QByteArray, weekly);
        QFETCH(QStringList, days);
        QFETCH(int, columns);
        const GenSection sec = GenSection::fromJson(
            json::parse(("{\"section\":\"A\",\"weekly\":" + weekly + "}").toStdString()).as_object());
        WeekGrid grid(sec);
        QStringList shown;
        for (QWidget *d : grid.findChildren<QWidget *>("WeekDay"))
            shown << d->accessibleName();
        QCOMPARE(shown, days);
        QCOMPARE(WeekGrid::columns(sec), columns);
        QCOMPARE(bool(grid.findChild<EmptyNote *>()), days.isEmpty());
    }

    void planEdges()
    {
        GenPlan plan;
        plan.teacherClashes = 2;
        plan.warnings = {{"Grade 1", "a"}, {"Grade 2", "b"}};
        // Two notes are quoted in full, so no dots follow them as they do for the three in
        // preview().
        QCOMPARE(Preview::notes(plan), QStringLiteral("2 note(s): Grade 1 \u2014 a; Grade 2 \u2014 b"));
        // No grades: the totals, the clash callout, the button, no week.
        Preview p(plan, std::nullopt, {});
        QCOMPARE(p.findChild<Callout *>("ClashCallout")->text(), QStringLiteral("2 teacher clash(es) remain."));
        QVERIFY(p.findChild<Callout *>("ClashCallout")->isStrong());
        QVERIFY(!p.findChild<WeekGrid *>());
        QVERIFY(findButton(&p, "ASSIGN TO RECORDS") || p.findChild<Button *>());
        CommitResult none;
        // A default result has no backup to tell of, so the line is empty.
        QCOMPARE(StepRun::backupLine(none), QString());
    }

    // Cancel asks nothing; a failed commit comes back to the same plan
    // with its message; a second press while the commit runs sends no
    // more; done shows the tiles and the backup line and answers true.
    void commit()
    {
        Host h;
        h.routes();
        // The first commit fails and the second succeeds once released; the order of these two
        // lines decides it.
        h.app.fake.on("POST", "/batches/generate/commit").json(500, R"({"message":"boom"})");
        h.app.fake.on("POST", "/batches/generate/commit").json(kCommit).held();
        AutoGenerateSheet *s = h.open();
        QVERIFY(h.loaded());
        h.toPreview();
        h.click("ASSIGN TO RECORDS");
        QVERIFY(waitUntil([&] { return h.dialog() && showsText(h.dialog(), "Assign to records"); }));
        QVERIFY(showsText(h.dialog(),
                          "This replaces the year's existing timetable and daily plan. A backup is taken first."));
        h.confirm("Cancel");
        QVERIFY(waitUntil([&] { return !h.dialog(); }));
        QCOMPARE(h.app.fake.count("POST", "/batches/generate/commit"), 0);
        QCOMPARE(h.run()->phase(), StepRun::Phase::preview);

        // Asks again once the first answer is in.
        QVERIFY(waitUntil([&] {
            // Presses again for as long as no dialog is up, since a press may come before the
            // sheet takes it. Checking for the dialog first keeps a second one from being opened.
            if (QAbstractButton *b = h.button("ASSIGN TO RECORDS"); b && !h.dialog())
                QTest::mouseClick(b, Qt::LeftButton);
            return h.dialog() != nullptr;
        }));
        h.confirm("ASSIGN");
        // The phase is preview before the commit as well, so the error is what shows that the
        // commit has come back.
        QVERIFY(waitUntil([&] { return h.run()->phase() == StepRun::Phase::preview && h.run()->error(); }));
        QVERIFY(waitUntil([&] {
            return s->findChild<Preview *>() &&
                   showsText(s->findChild<Preview *>(), "Weekly timetable \u00b7 Grade 1 \u00b7 Section A");
        }));
        QVERIFY(!h.run()->error()->isEmpty());
        QVERIFY(!s->isCommitted());

        // Again: the press while the confirmation is up and the commit runs
        // sends nothing more.
        h.click("ASSIGN TO RECORDS");
        h.confirm("ASSIGN");
        QVERIFY(waitUntil([&] { return showsText(s, "Writing to the records\u2026"); }));
        // The button is gone while the commit runs, so there is nothing to press a second time.
        QVERIFY(!h.button("ASSIGN TO RECORDS"));
        // The failed commit and this one make two, and the count must still be two after the
        // release.
        QTRY_COMPARE(h.app.fake.count("POST", "/batches/generate/commit"), 2);
        h.app.fake.release();
        QVERIFY(waitUntil([&] { return h.run()->phase() == StepRun::Phase::done; }));
        QCOMPARE(h.app.fake.count("POST", "/batches/generate/commit"), 2);
        QCOMPARE(h.app.fake.last("POST", "/batches/generate/commit")->body, QByteArray(R"({"year":"2025-26"})"));
        QVERIFY(s->isCommitted());
        // The done view is built a turn after the phase changes.
        QVERIFY(waitUntil([&] { return showsText(s, "Done \u2014 the plan is live"); }));
        QStringList tiles;
        for (StatTile *t : s->findChildren<StatTile *>())
            tiles << t->value();
        QCOMPARE(tiles, QStringList({"1200", "12,345", "4"}));
        QVERIFY(showsText(s, "Replaced 1,234 existing records \u2014 backed up first."));
        h.click("CLOSE");
        QVERIFY(waitUntil([&] { return h.answer.has_value(); }));
        QCOMPARE(*h.answer, std::optional<bool>(true));
    }

    // A commit whose answer is lost: the spinner stays until the first
    // grade's timetable is read again, then the preview says whether the
    // plan was recorded; a recorded one tells the wizard of the commit.
    // clang-format off
    void commitAnswerLost_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << true;
        QTest::newRow("not stored") << false;
    }
    // clang-format on
    void commitAnswerLost()
    {
        QFETCH(bool, stored);
        Host h;
        h.routes();
        // The commit arrives but its answer does not, so the wizard has to find out by itself
        // whether the plan was stored.
        h.app.fake.on("POST", "/batches/generate/commit").json(kCommit).drop();
        // A timetable with a section means the plan was recorded; an empty list means it is not
        // shown. The answer is held to keep the outcome open while the phase is checked.
        h.app.fake.on("GET", "/batches/timetable")
            .json(stored ? R"({"grade":"Grade 1","sections":[{"section":"A"}]})" : R"({"sections":[]})")
            .held();
        AutoGenerateSheet *s = h.open();
        QVERIFY(h.loaded());
        h.toPreview();
        h.click("ASSIGN TO RECORDS");
        h.confirm("ASSIGN");
        QTRY_COMPARE(h.app.fake.count("GET", "/batches/timetable"), 1);
        QVERIFY(h.app.fake.last("GET", "/batches/timetable")->queryItems().contains({"grade", "Grade 1"}));
        // Still committing and without the assign button, so the commit cannot be sent again while
        // its outcome is open.
        QCOMPARE(h.run()->phase(), StepRun::Phase::committing);
        QVERIFY(!h.button("ASSIGN TO RECORDS"));
        h.app.fake.release();
        QVERIFY(waitUntil([&] { return h.run()->phase() == StepRun::Phase::preview; }));
        QCOMPARE(*h.run()->error(), stored ? unsure::recordedText() : unsure::notShownText());
        QVERIFY(waitUntil([&] { return showsText(s, *h.run()->error()); }));
        QCOMPARE(s->isCommitted(), stored);
        QCOMPARE(h.app.fake.count("POST", "/batches/generate/commit"), 1);
    }

    // A commit the service could not take (503): back on the preview, the
    // message above ASSIGN TO RECORDS is brought into view wherever the
    // preview was scrolled, and told as an alert.
    void commitFailureInView()
    {
        // At 560 high, against the usual 900, less of the preview fits, so the message can lie out
        // of view.
        Host h({640, 560});
        h.routes();
        // The body carries no message, so the text has to come from the wizard's side, and it must
        // not be empty.
        h.app.fake.on("POST", "/batches/generate/commit").json(503, "{}");
        AutoGenerateSheet *s = h.open();
        QVERIFY(h.loaded());
        h.toPreview();
        h.click("ASSIGN TO RECORDS");
        h.confirm("ASSIGN");
        QVERIFY(waitUntil([&] { return h.run()->phase() == StepRun::Phase::preview && h.run()->error(); }));
        QVERIFY(!h.run()->error()->isEmpty());
        QTRY_COMPARE(shownAlertFault(s, *h.run()->error()), QString());
    }

    // Closing while the reads or the commit are out: the answer is the
    // flag as it stood, and the late replies change nothing.
    // clang-format off
    void closeWhileBusy_data()
    {
        QTest::addColumn<bool>("duringCommit");
        QTest::newRow("gathering") << false;
        QTest::newRow("commit") << true;
    }
    // clang-format on
    void closeWhileBusy()
    {
        QFETCH(bool, duringCommit);
        Host h;
        // The gathering row slows the reads by 300 ms. The commit row needs them done quickly, as
        // there the commit's own answer is the slow one.
        h.routes(duringCommit ? 0 : 300);
        h.app.fake.on("POST", "/batches/generate/commit").json(kCommit).delay(300);
        AutoGenerateSheet *s = h.open({"Grade 1", "Grade 2"});
        if (duringCommit) {
            QVERIFY(h.loaded());
            h.toPreview();
            h.click("ASSIGN TO RECORDS");
            h.confirm("ASSIGN");
            QVERIFY(waitUntil([&] { return h.app.fake.count("POST", "/batches/generate/commit") == 1; }));
        } else {
            // Two grades make 2 + 2 * 2 = 6 reads, all out before the sheet is closed.
            QVERIFY(h.app.fake.waitForRequests(6));
        }
        // In the gathering row isLoading() settles it and run() is not followed, as the last step
        // need not exist yet.
        QVERIFY(s->isLoading() || h.run()->phase() == StepRun::Phase::committing);
        h.click("Close");
        QVERIFY(waitUntil([&] { return h.answer.has_value(); }));
        // False for the commit as well: its answer had not come, so the sheet did not count as
        // committed.
        QCOMPARE(*h.answer, std::optional<bool>(false));
        // Longer than the 300 ms delay, so the late answers fall due within this wait.
        quietFor(500);
        QVERIFY(!h.sheet());
    }

    // After a commit, a dismissal still answers none.
    void dismissAfterCommit()
    {
        Host h;
        h.routes();
        h.app.fake.on("POST", "/batches/generate/commit").json(kCommit);
        AutoGenerateSheet *s = h.open();
        QVERIFY(h.loaded());
        h.toPreview();
        h.click("ASSIGN TO RECORDS");
        h.confirm("ASSIGN");
        QVERIFY(waitUntil([&] { return s->isCommitted(); }));
        QVERIFY(!h.button("Replaced"));
        QTest::keyClick(s, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return h.answer.has_value(); }));
        // The sheet is committed, yet Esc still answers none; CLOSE is what answers true.
        QCOMPARE(*h.answer, std::nullopt);
    }

    // The sheet opens at 0.9 of the window; its handle resizes it between
    // 0.5 and 0.96, and a drag far down dismisses it.
    void sizeAndDrag()
    {
        Host h;
        h.routes();
        AutoGenerateSheet *s = h.open();
        QVERIFY(h.loaded());
        QVERIFY(waitUntil([&] { return s->height() == int(900 * 0.9); }));
        QWidget *handle = s->findChild<QWidget *>("SheetHandle");
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(100, 8));
        // The moves are built by hand to carry the held left button. This one goes 408 px up from
        // the press at y 8: 0.9 + 408 / 900 is about 1.35, so the fraction stops at kMaxFraction.
        QMouseEvent up(QEvent::MouseMove, QPointF(100, -400), handle->mapToGlobal(QPointF(100, -400)), Qt::NoButton,
                       Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &up);
        QCOMPARE(s->fraction(), AutoGenerateSheet::kMaxFraction);
        QMouseEvent down(QEvent::MouseMove, QPointF(100, 300), handle->mapToGlobal(QPointF(100, 300)), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &down);
        // Counted from the press, not from the last move: 300 - 8 = 292 px down gives about 0.576,
        // still above the lower bound.
        QCOMPARE(s->fraction(), 0.9 - 292.0 / 900);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(100, 300));
        QVERIFY(waitUntil([&] { return s->height() == int(900 * s->fraction()); }));
        // Let go above the lower bound, the sheet keeps its new size and stays open.
        QVERIFY(!h.answer);
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(100, 8));
        QMouseEvent far(QEvent::MouseMove, QPointF(100, 600), handle->mapToGlobal(QPointF(100, 600)), Qt::NoButton,
                        Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &far);
        // From about 0.576, going 592 px down would lead below 0, so the fraction stops at
        // kMinFraction while the drag lasts. Letting go there dismisses the sheet.
        QCOMPARE(s->fraction(), AutoGenerateSheet::kMinFraction);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(100, 600));
        QVERIFY(waitUntil([&] { return h.answer.has_value(); }));
        QCOMPARE(*h.answer, std::nullopt);
    }
};

// The class declares Q_OBJECT in a .cpp, so its moc output is included right after this; without
// it the program does not link.
QTEST_MAIN(TstWizard)
#include "tst_wizard.moc"
