// The exam cell and the exam detail, used as a person would: opened from the
// hub tile, driven by clicks and typing against the fake.

#include "core/clock.h"
#include "core/json.h"
#include "core/unsure_writes.h"
#include "state/exam_controller.h"
#include "support/alert_checks.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/examcell/exam_cell_page.h"
#include "ui/institute/examcell/exam_detail_page.h"
#include "ui/institute/examcell/exam_management.h"
#include "ui/institute/hub_page.h"
#include "ui/institute/syllabus/add_row.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/side_strip.h"

#include <QApplication>
#include <algorithm>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

QByteArray exam(const QString &id, const QString &name, const QString &date, const QString &subjects = {})
{
    const QString d = date.isEmpty() ? QStringLiteral("null") : QLatin1Char('"') + date + QLatin1Char('"');
    return QStringLiteral(R"({"id":"%1","name":"%2","date":%3,"subjects":[%4]})").arg(id, name, d, subjects).toUtf8();
}

QByteArray plan(const QByteArray &grade1Exams)
{
    return R"({"years":[{"year":"2025-26","grades":[{"name":"1","exams":[)" + grade1Exams +
           R"(]},{"name":"2","exams":[]}]},{"year":"2026-27","grades":[]}]})";
}

const QString kMaths = QStringLiteral(R"({"name":"Mathematics","chapters":[{"regulation":"CBSE","name":"Numbers"},)"
                                      R"({"regulation":"CBSE","name":"Renamed chapter"}]})");

QByteArray basePlan() { return plan(exam("e1", "Unit Test 1", "2025-03-05", kMaths) + "," + exam("e2", "Annual", "")); }

const QByteArray kSyllabus = R"({"grades":[{"id":"g0","name":"1 ","subjects":[]},{"id":"g1","name":"1","subjects":[
  {"id":"s1","name":"Mathematics","regulations":[
    {"id":"r1","name":"CBSE","chapters":[{"id":"c1","name":"Numbers"},{"id":"c2","name":"Shapes"}]},
    {"id":"r2","name":"Olympiad","chapters":[]}]},
  {"id":"s2","name":"Science","regulations":[]},
  {"id":"s3","name":"Moral Science","regulations":[{"id":"r3","name":"CBSE","chapters":[{"id":"c3","name":"Numbers"}]}]}]}]})";

struct Screen : FramedPage {
    explicit Screen(const QByteArray &body = basePlan(), int delayMs = 0, int status = 200, QSize size = {900, 900})
    {
        app.fake.on("GET", "/exams/plan").json(status, body).delay(delayMs);
        app.fake.on("GET", "/syllabus").json(200, kSyllabus);
        showHome<HubPage>(size);
    }
    ExamCellPage *openCell() const
    {
        return openPage<ExamCellPage>(QStringLiteral("Exam Cell"), [](ExamCellPage *) { return true; });
    }
    // The cell with its plan loaded and the first year and grade open.
    ExamCellPage *openGrade()
    {
        ExamCellPage *page = openCell();
        if (!page || !waitUntil([&] { return page->controller().years().has_value(); }))
            return nullptr;
        if (!click(page, "2025-26") || !click(page, "Grade 1"))
            return nullptr;
        return page;
    }
    static bool click(const QWidget *root, const QString &name)
    {
        QAbstractButton *b = nullptr;
        if (!waitUntil([&] { return (b = findButton(root, name)) != nullptr; }, 10000))
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
};

bool busy(const QWidget *root, const QString &name)
{
    QAbstractButton *b = findButton(root, name);
    return b && b->accessibleDescription() == QLatin1String("busy");
}

QString bodyText(const Request &r, const char *key)
{
    return QString::fromStdString(std::string(r.json().at(key).as_string()));
}

} // namespace

class TstExamCell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The cell opens on exam management with a spinner until the plan is in;
    // year and grade counts; the web-only tabs; coming back shows the held
    // plan without a new load, its cards closed again.
    void tabsCountsAndCards()
    {
        Screen s(basePlan(), 400);
        ExamCellPage *page = s.openCell();
        QVERIFY(page);
        QCOMPARE(page->tab(), 2);
        QVERIFY(page->findChild<Spinner *>()->isVisible());
        QVERIFY(!showsText(page, "2025-26"));
        QTRY_VERIFY(findButton(page, "2025-26"));
        QVERIFY(showsText(
            page,
            "Years and grades mirror Batches. Add exams per grade, then tag the syllabus chapters each one covers."));
        QVERIFY(showsText(page, "2 exams"));
        QVERIFY(showsText(page, "0 exams"));
        QVERIFY(Screen::click(page, "2025-26"));
        QVERIFY(Screen::click(page, "Grade 2"));
        QVERIFY(showsText(page, "No exams yet."));
        QVERIFY(findButton(page, "Grade 1"));

        QVERIFY(Screen::click(page, "QUESTION PAPERS"));
        QVERIFY(showsText(
            page, "Building and printing question papers happens on the web — it needs a wide canvas and export."));
        QVERIFY(Screen::click(page, "QUESTION BANKS"));
        QVERIFY(showsText(
            page, "Question banks, mock tests and revision are the marketplace side — browsed and taken on the web."));
        QVERIFY(Screen::click(page, "EXAM MANAGEMENT"));
        QTRY_VERIFY(findButton(page, "2025-26"));
        QVERIFY(!findButton(page, "Grade 1"));
        QCOMPARE(s.app.fake.count("GET", "/exams/plan"), 1);
    }

    // clang-format off
    void tabStripFits_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("narrower than the tabs") << 400;
        QTest::addRow("narrower than the column") << 470;
        QTest::addRow("middle") << 600;
        QTest::addRow("wide") << 1280;
    }
    // clang-format on
    // Where the column has room for the tabs they start where its cards do;
    // where the page has, they are centred on it. A narrower page shows the
    // shown tab whole, clear of the arrows that say more lies beyond, and
    // the first tab's start where the cards start once it is the one shown.
    void tabStripFits()
    {
        QFETCH(int, width);
        Screen s(basePlan(), 0, 200, {width, 700});
        ExamCellPage *page = s.openCell();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return findButton(page, "2025-26") != nullptr; }));
        QVERIFY(settle(s.frame.get()));
        auto *strip = page->findChild<SideStrip *>(QStringLiteral("TabStrip"));
        QVERIFY(strip);
        QList<QAbstractButton *> tabs;
        for (const char *name : {"QUESTION PAPERS", "QUESTION BANKS", "EXAM MANAGEMENT"}) {
            tabs << findButton(page, name);
            QVERIFY2(tabs.back(), name);
        }
        const int natural = strip->widget()->sizeHint().width();
        const int left = tabs.front()->mapTo(page, QPoint(0, 0)).x();
        const int right = page->width() - tabs.back()->mapTo(page, QPoint(tabs.back()->width(), 0)).x();
        const int card = findButton(page, "2025-26")->mapTo(page, QPoint(0, 0)).x();
        if (natural > page->width()) {
            // The shown tab, whole and clear of the arrows.
            const auto clear = [](SideStrip *in, QAbstractButton *tab) {
                const QRect shown(tab->mapTo(in, QPoint(0, 0)), tab->size());
                if (!in->visibleRow().contains(tab->geometry()))
                    return false;
                for (QWidget *cue : {in->startCue(), in->endCue()})
                    if (cue->isVisible() && cue->geometry().intersects(shown))
                        return false;
                return true;
            };
            QVERIFY(waitUntil([&] { return clear(strip, tabs.back()); }));
            QVERIFY(strip->startCue()->isVisible());
            // Scrolled out of sight under the arrow: chosen as a key would.
            tabs.front()->click();
            QVERIFY(waitUntil([&] { return showsText(page, "Question papers"); }));
            QVERIFY(settle(s.frame.get()));
            SideStrip *again = nullptr;
            for (SideStrip *one : page->findChildren<SideStrip *>(QStringLiteral("TabStrip")))
                if (one->isVisible())
                    again = one;
            QAbstractButton *first = findButton(page, "QUESTION PAPERS");
            QVERIFY(again && first);
            QVERIFY(waitUntil([&] { return clear(again, first); }));
            QCOMPARE(again->horizontalScrollBar()->value(), 0);
            QVERIFY(again->endCue()->isVisible());
            return;
        }
        QCOMPARE(strip->horizontalScrollBar()->value(), 0);
        for (QAbstractButton *tab : tabs)
            QVERIFY2(strip->visibleRow().contains(tab->geometry()), qPrintable(tab->text()));
        if (natural <= page->width() - 2 * card)
            QCOMPARE(left, card);
        else
            QVERIFY2(std::abs(left - right) <= 1, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
    }

    // clang-format off
    void rowsTakeTheirWrappedHeight_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("narrow") << 400;
        QTest::addRow("wide") << 900;
    }
    // clang-format on
    // Exam rows are made near the screen at heights worked out beforehand:
    // each name, however long, shows in full, and the rows follow one
    // another without overlapping.
    void rowsTakeTheirWrappedHeight()
    {
        QFETCH(int, width);
        const QString longName = QStringLiteral("Half-yearly examination covering the first two terms of the year, "
                                                "written in the main hall over three mornings with practicals");
        Screen s(plan(exam("e1", "Unit Test 1", "2025-03-05", kMaths) + "," + exam("e2", longName, "2025-10-06") + "," +
                      exam("e3", "Annual", "") + "," + exam("e4", longName + " and viva", "")),
                 0, 200, {width, 900});
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        QVERIFY(settle(s.frame.get()));
        QList<ExamRow *> rows;
        QVERIFY(waitUntil([&] { return (rows = page->findChildren<ExamRow *>()).size() == 4; }));
        std::sort(rows.begin(), rows.end(), [](ExamRow *a, ExamRow *b) { return a->y() < b->y(); });
        int bottom = -1;
        for (ExamRow *row : rows) {
            QVERIFY(row->isVisible());
            QCOMPARE(row->height(), row->heightForWidth(row->width()));
            auto *name = row->findChild<TextLabel *>(QStringLiteral("ExamName"));
            QVERIFY(name);
            QVERIFY2(name->height() >= name->heightForWidth(name->width()), qPrintable(row->text()));
            QVERIFY(row->y() > bottom);
            bottom = row->geometry().bottom();
        }
        if (width == 400)
            QVERIFY(rows.at(1)->height() > 2 * rows.at(2)->height());
    }

    // Space on a year's or a grade's header opens it and a second Space
    // closes it again: the remade header keeps the focus with its keyboard
    // reason, never the hidden header of the card that goes.
    void headersKeepTheFocus()
    {
        Screen s;
        ExamCellPage *page = s.openCell();
        QVERIFY(page);
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        QTRY_VERIFY(findButton(page, "2025-26"));
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        findButton(page, "2025-26")->setFocus(Qt::TabFocusReason);
        for (const char *header : {"2025-26", "Grade 1", "Grade 1", "2025-26"}) {
            QAbstractButton *b = nullptr;
            QVERIFY(waitUntil([&] { return (b = findButton(page, header)) && b->isVisible(); }));
            if (QApplication::focusWidget() != b)
                b->setFocus(Qt::TabFocusReason);
            QTest::keyClick(b, Qt::Key_Space);
            QVERIFY(settle(s.frame.get()));
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now && now->isVisible());
            QCOMPARE(now, static_cast<QWidget *>(findButton(page, header)));
            QCOMPARE(focusReasonOf(now), Qt::TabFocusReason);
        }
        QVERIFY(!findButton(page, "Grade 1"));
    }

    // A blank name adds nothing; a padded one is sent trimmed and the new
    // exam shows with its counts when the answer arrives.
    void addExam()
    {
        Screen s;
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        QVERIFY(showsText(page, "1 chapter tagged") || showsText(page, "2 chapters tagged"));
        QVERIFY(showsText(page, "0 chapters tagged"));
        auto *row = page->findChild<AddRow *>();
        QVERIFY(row && row->isVisible());
        QCOMPARE(qobject_cast<Input *>(row->field())->hint(), QStringLiteral("Exam name (e.g. Unit Test 1)"));
        row->field()->setFocus();
        QTest::keyClicks(row->field(), "   ");
        QTest::keyClick(row->field(), Qt::Key_Return);
        quietFor(100);
        QCOMPARE(s.app.fake.count("POST", "/exams/exams"), 0);
        row->field()->clear();
        s.app.fake.on("POST", "/exams/exams")
            .json(200, plan(exam("e1", "Unit Test 1", "2025-03-05", kMaths) + "," + exam("e2", "Annual", "") + "," +
                            exam("e3", "Unit Test 2", "")));
        QTest::keyClicks(row->field(), "  Unit Test 2 ");
        QTest::keyClick(row->field(), Qt::Key_Return);
        QTRY_VERIFY(findButton(page, "Unit Test 2"));
        // Cleared once the service took the name.
        QTRY_COMPARE(row->field()->text(), QString());
        const Request post = *s.app.fake.last("POST", "/exams/exams");
        QCOMPARE(post.bodyKeys(), QStringList({"year", "grade", "name"}));
        QCOMPARE(bodyText(post, "name"), QStringLiteral("Unit Test 2"));
        QCOMPARE(bodyText(post, "grade"), QStringLiteral("1"));
        // The cards stayed open through the redraw; the row kept the focus.
        QVERIFY(showsText(page, "3 exams"));
        QCOMPARE(QApplication::focusWidget(), row->field());
    }

    // A second Enter while the addition is out, or two at once: the row
    // shows that it is busy and sends nothing more; one exam is stored and
    // no failure is shown.
    // clang-format off
    void addOnceWhileBusy_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("second Enter while held") << false;
        QTest::newRow("double Enter") << true;
    }
    // clang-format on
    void addOnceWhileBusy()
    {
        QFETCH(bool, atOnce);
        Screen s;
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        s.app.fake.on("POST", "/exams/exams")
            .json(200, plan(exam("e1", "Unit Test 1", "2025-03-05", kMaths) + "," + exam("e2", "Annual", "") + "," +
                            exam("e3", "Unit Test 2", "")))
            .held();
        auto *row = page->findChild<AddRow *>();
        QVERIFY(row);
        row->field()->setFocus();
        QTest::keyClicks(row->field(), "Unit Test 2");
        QTest::keyClick(row->field(), Qt::Key_Return);
        if (!atOnce)
            QTRY_COMPARE(s.app.fake.heldCount(), 1);
        QTest::keyClick(row->field(), Qt::Key_Return);
        QTest::mouseClick(row->button(), Qt::LeftButton);
        QVERIFY(row->isBusy());
        QCOMPARE(a11y::busyOf(static_cast<Tappable *>(row->button())), std::optional<bool>(true));
        QTRY_COMPARE(s.app.fake.heldCount(), 1);
        quietFor(200);
        QCOMPARE(s.app.fake.count("POST", "/exams/exams"), 1);
        QCOMPARE(row->field()->text(), QStringLiteral("Unit Test 2"));
        s.app.fake.release();
        QTRY_VERIFY(findButton(page, "Unit Test 2"));
        QTRY_COMPARE(row->field()->text(), QString());
        QVERIFY(!row->isBusy());
        quietFor(200);
        QCOMPARE(s.app.fake.count("POST", "/exams/exams"), 1);
        QVERIFY(!page->controller().error());
        QVERIFY(!showsText(page, ExamController::changeErrorText()));
    }

    // Leaving the cell while an addition is out: when it then fails, or
    // gets no answer, the window's message says so; stored, nothing is said.
    // clang-format off
    void leavingWhileAnAddIsOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("told");
        QTest::newRow("stored") << 200 << false << QString();
        QTest::newRow("refused") << 500 << false
                                 << QStringLiteral("The exam \u201cUnit Test 2\u201d was not added to Grade 1 (2025-26).");
        QTest::newRow("no answer") << 200 << true
                                   << QStringLiteral("No answer came for the exam \u201cUnit Test 2\u201d of Grade 1 "
                                                     "(2025-26): it may or may not have been added.");
    }
    // clang-format on
    void leavingWhileAnAddIsOut()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(QString, told);
        Screen s;
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        if (drop)
            s.app.fake.on("POST", "/exams/exams").json(200, "{}").cut();
        else
            s.app.fake.on("POST", "/exams/exams").json(status, "{}").held();
        auto *row = page->findChild<AddRow *>();
        QVERIFY(row);
        row->field()->setFocus();
        QTest::keyClicks(row->field(), "Unit Test 2");
        QTest::keyClick(row->field(), Qt::Key_Return);
        if (!drop)
            QTRY_COMPARE(s.app.fake.heldCount(), 1);
        QPointer<ExamCellPage> open = page;
        QVERIFY(Screen::click(page, "Back"));
        QTRY_VERIFY(open.isNull());
        s.app.fake.release();
        QTRY_COMPARE(s.app.fake.count("POST", "/exams/exams"), 1);
        s.app.fake.waitUntilIdle();
        if (told.isEmpty()) {
            quietFor(200);
            QCOMPARE(s.frame->messageBar()->text(), QString());
        } else {
            QTRY_COMPARE(s.frame->messageBar()->text(), told);
        }
        // The holder went once its change ended.
        QTRY_VERIFY(!s.frame->findChild<ExamController *>());
    }

    // A change answered with the whole plan redraws only what changed: the
    // other open grade keeps its card and rows as they were, and the grade
    // an exam was added to keeps its rows and gains the new one below them.
    void otherGradesKeepTheirCards()
    {
        const auto twoGrades = [](const QByteArray &grade1) {
            return R"({"years":[{"year":"2025-26","grades":[{"name":"1","exams":[)" + grade1 +
                   R"(]},{"name":"2","exams":[)" + exam("e4", "Term 1", "") + R"(]}]}]})";
        };
        const QByteArray before = exam("e1", "Unit Test 1", "2025-03-05", kMaths);
        Screen s(twoGrades(before));
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        QVERIFY(Screen::click(page, "Grade 2"));
        QPointer<QAbstractButton> term;
        QTRY_VERIFY((term = findButton(page, "Term 1")));
        QPointer<QAbstractButton> unit = findButton(page, "Unit Test 1");
        QVERIFY(unit);
        s.app.fake.on("POST", "/exams/exams").json(200, twoGrades(before + "," + exam("e3", "Unit Test 2", "")));
        QLineEdit *add = nullptr;
        for (AddRow *row : page->findChildren<AddRow *>())
            if (row->field()->accessibleName() == "Exam name, 1, 2025-26")
                add = row->field();
        QVERIFY(add);
        add->setFocus();
        QTest::keyClicks(add, "Unit Test 2");
        QTest::keyClick(add, Qt::Key_Return);
        QTRY_VERIFY(findButton(page, "Unit Test 2"));
        flushPosted();
        QVERIFY(term);
        QCOMPARE(findButton(page, "Term 1"), term.data());
        QVERIFY(term->isVisible());
        QVERIFY(unit);
        QCOMPARE(findButton(page, "Unit Test 1"), unit.data());
        QAbstractButton *added = findButton(page, "Unit Test 2");
        QVERIFY(added->y() > unit->y() + unit->height());
        QCOMPARE(added->height(), added->heightForWidth(added->width()));
        QCOMPARE(QApplication::focusWidget(), add);
        QVERIFY(showsText(page, "3 exams"));
    }

    // What is typed in a grade's add row survives closing and opening its
    // card again (and its year's), and is sent from there.
    void addRowKeepsItsText()
    {
        Screen s;
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        auto *row = page->findChild<AddRow *>();
        QVERIFY(row && row->isVisible());
        row->field()->setFocus();
        QTest::keyClicks(row->field(), "Half yearly");
        QVERIFY(Screen::click(page, "Grade 1"));
        QTRY_VERIFY(!page->findChild<AddRow *>() || !page->findChild<AddRow *>()->isVisible());
        QVERIFY(Screen::click(page, "2025-26"));
        QVERIFY(Screen::click(page, "2025-26"));
        QVERIFY(Screen::click(page, "Grade 1"));
        QTRY_VERIFY((row = page->findChild<AddRow *>()) && row->isVisible());
        QCOMPARE(row->field()->text(), QStringLiteral("Half yearly"));
        s.app.fake.on("POST", "/exams/exams").json(200, basePlan());
        row->field()->setFocus();
        QTest::keyClick(row->field(), Qt::Key_Return);
        QTRY_COMPARE(s.app.fake.count("POST", "/exams/exams"), 1);
        QCOMPARE(bodyText(*s.app.fake.last("POST", "/exams/exams"), "name"), QStringLiteral("Half yearly"));
    }

    // clang-format off
    void datePicker_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QDate>("opensOn");
        QTest::newRow("dated") << "2025-03-05" << "Mar 5, 2025" << QDate(2025, 3, 5);
        QTest::newRow("undated") << "" << "SET DATE" << QDate(2026, 5, 10);
        QTest::newRow("unreadable") << "2025-13-05" << "2025-13-05" << QDate(2026, 5, 10);
        QTest::newRow("after the range") << "2040-02-01" << "Feb 1, 2040" << QDate(2029, 1, 1);
        QTest::newRow("before the range") << "2010-06-30" << "Jun 30, 2010" << QDate(2015, 1, 1);
    }
    // clang-format on
    // The picker spans 1 Jan 2015 to 1 Jan three years on, opens on the
    // exam's date held in that range (else today), and sends the picked day
    // as YYYY-MM-DD.
    void datePicker()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chip);
        QFETCH(QDate, opensOn);
        Clock::Fixed today(QDateTime(QDate(2026, 5, 10), QTime(10, 0)));
        Screen s(plan(exam("e1", "Unit Test 1", stored)));
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        QVERIFY(Screen::click(page, chip));
        DatePicker *cal = nullptr;
        QVERIFY(waitUntil([&] { return (cal = s.frame->findChild<DatePicker *>()) != nullptr; }));
        QCOMPARE(cal->first(), QDate(2015, 1, 1));
        QCOMPARE(cal->last(), QDate(2029, 1, 1));
        QCOMPARE(cal->selected(), opensOn);
        QCOMPARE(cal->accessibleName(), QStringLiteral("Unit Test 1 — date"));
        // The help text reads as written, not upper-cased.
        auto *help = s.frame->findChild<TextLabel *>(QStringLiteral("DatePickerHelp"));
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->text(), QStringLiteral("Unit Test 1 — date"));

        s.app.fake.on("PATCH", "/exams/exams").json(200, plan(exam("e1", "Unit Test 1", "2026-09-07")));
        cal->setSelected(QDate(2026, 9, 7));
        QTest::keyClick(cal->dayButton(QDate(2026, 9, 7)), Qt::Key_Return);
        QTRY_VERIFY(findButton(page, "Sep 7, 2026"));
        const Request patch = *s.app.fake.last("PATCH", "/exams/exams");
        QCOMPARE(patch.bodyKeys(), QStringList({"year", "grade", "examId", "date"}));
        QCOMPARE(bodyText(patch, "date"), QStringLiteral("2026-09-07"));
        QCOMPARE(bodyText(patch, "examId"), QStringLiteral("e1"));
    }

    // Removing one exam while another's date is set: each control is busy
    // exactly while its own change runs, whichever ends first; the removal
    // asks nothing, and the row goes when its answer arrives.
    void eachChangeKeepsItsOwnSpinner()
    {
        Screen s;
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        s.app.fake.on("DELETE", "/exams/exams").json(200, plan(exam("e2", "Annual", "2026-01-12"))).held();
        // What the plan holds once both have ended: the older answer is read again.
        s.app.fake.on("GET", "/exams/plan").json(200, plan(exam("e2", "Annual", "2026-01-12")));
        s.app.fake.on("PATCH", "/exams/exams")
            .json(200, plan(exam("e1", "Unit Test 1", "2025-03-05", kMaths) + "," + exam("e2", "Annual", "2026-01-12")))
            .held();
        QVERIFY(Screen::click(page, "Remove Unit Test 1"));
        QTRY_VERIFY(busy(page, "Remove Unit Test 1"));
        QVERIFY(!busy(page, "Remove Annual"));
        QVERIFY(!findButton(page, "Remove Unit Test 1")->isEnabled());

        QVERIFY(Screen::click(page, "SET DATE"));
        DatePicker *cal = nullptr;
        QVERIFY(waitUntil([&] { return (cal = s.frame->findChild<DatePicker *>()) != nullptr; }));
        cal->setSelected(QDate(2026, 1, 12));
        QTest::mouseClick(cal->dayButton(QDate(2026, 1, 12)), Qt::LeftButton);
        QTRY_VERIFY(busy(page, "SET DATE"));
        QVERIFY(busy(page, "Remove Unit Test 1"));
        // The date ends first: its chip shows the date, the removal still spins.
        QTRY_COMPARE(s.app.fake.count("PATCH", "/exams/exams"), 1);
        s.app.fake.release("PATCH", "/exams/exams");
        QTRY_VERIFY(findButton(page, "Jan 12, 2026"));
        QVERIFY(!busy(page, "Jan 12, 2026"));
        QVERIFY(busy(page, "Remove Unit Test 1"));
        s.app.fake.release();
        QTRY_VERIFY(!findButton(page, "Unit Test 1"));
        QVERIFY(findButton(page, "Annual"));
        QCOMPARE(bodyText(*s.app.fake.last("DELETE", "/exams/exams"), "examId"), QStringLiteral("e1"));
    }

    // Removing an exam by keyboard: while it runs the focus stays on its
    // row, and once it is gone on the exam now in its place, else the one
    // above, else the add field; never on the grade's header.
    // clang-format off
    void removalHandsTheFocusOn_data()
    {
        QTest::addColumn<QByteArray>("exams");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("focus");
        const QByteArray a = exam("e1", "Unit Test 1", ""), b = exam("e2", "Midterm", ""), c = exam("e3", "Annual", "");
        QTest::newRow("middle") << a + "," + b + "," + c << "Midterm" << a + "," + c << "Annual";
        QTest::newRow("last") << a + "," + b + "," + c << "Annual" << a + "," + b << "Midterm";
        QTest::newRow("only") << c << "Annual" << QByteArray() << "";
    }
    // clang-format on
    void removalHandsTheFocusOn()
    {
        QFETCH(QByteArray, exams);
        QFETCH(QString, removed);
        QFETCH(QByteArray, after);
        QFETCH(QString, focus);
        Screen s(plan(exams));
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        s.app.fake.on("DELETE", "/exams/exams").json(200, plan(after)).held();
        s.app.fake.on("GET", "/exams/plan").json(200, plan(after)); // read again once it ended
        QAbstractButton *trash = nullptr;
        QVERIFY(waitUntil([&] { return (trash = findButton(page, "Remove " + removed)) && trash->isVisible(); }));
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        trash->setFocus(Qt::TabFocusReason);
        QTest::keyClick(trash, Qt::Key_Space);
        QTRY_VERIFY(busy(page, "Remove " + removed));
        QVERIFY(settle(s.frame.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(findButton(page, removed)));

        QTRY_COMPARE(s.app.fake.count("DELETE", "/exams/exams"), 1); // held once it has come
        s.app.fake.release();
        QTRY_VERIFY(!findButton(page, removed));
        QVERIFY(settle(s.frame.get()));
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now && now->isVisible());
        if (focus.isEmpty())
            QCOMPARE(now, static_cast<QWidget *>(page->findChild<AddRow *>()->field()));
        else
            QCOMPARE(now, static_cast<QWidget *>(findButton(page, focus)));
        QVERIFY(showsKeyboardFocus(focusReasonOf(now)));
        QVERIFY(findButton(page, "Grade 1")->isVisible());
    }

    // A failed load: the callout, the note and the empty years; a refused
    // change keeps the plan and says it did not save, whatever the refusal.
    void failures()
    {
        {
            Screen s("{}", 0, 500);
            ExamCellPage *page = s.openCell();
            QVERIFY(page);
            QTRY_VERIFY(showsText(page, "Could not load the exam plan."));
            QVERIFY(showsText(page, "No academic years yet — add one under Batches and it appears here."));
            QVERIFY(showsText(page, "Years and grades mirror Batches. Add exams per grade, then tag the syllabus "
                                    "chapters each one covers."));
        }
        Screen s;
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        s.app.fake.on("DELETE", "/exams/exams").json(409, R"({"message":"Locked"})");
        QVERIFY(Screen::click(page, "Remove Annual"));
        QTRY_VERIFY(showsText(page, "That change didn’t save."));
        QVERIFY(!showsText(page, "Locked"));
        QVERIFY(findButton(page, "Annual"));
    }

    // A removal whose answer was lost: the cell says it may have gone
    // through and reads the plan again; the exam gone from it, a note that
    // it was recorded takes the message's place, and the row goes.
    void removalAnswerLost()
    {
        Screen s;
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        s.app.fake.on("DELETE", "/exams/exams").drop();
        s.app.fake.on("GET", "/exams/plan").json(200, plan(exam("e1", "Unit Test 1", "2025-03-05", kMaths))).held();
        QVERIFY(Screen::click(page, "Remove Annual"));
        QTRY_VERIFY(showsText(page, unsure::text()));
        QTRY_COMPARE(s.app.fake.heldCount(), 1);
        s.app.fake.release();
        QTRY_VERIFY(showsText(page, unsure::recordedText()));
        QVERIFY(!showsText(page, unsure::text()));
        QTRY_VERIFY(!findButton(page, "Annual"));
        QVERIFY(settle(s.frame.get()));
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/exams/removal_recorded.png")));
        QCOMPARE(s.app.fake.count("DELETE", "/exams/exams"), 1);
    }

    // A refused addition with the plan scrolled down to the add row: the
    // message shows fixed above the list, told as an alert, and the typed
    // name stays in the field to mend; once taken, the field clears.
    void refusedAdditionInView()
    {
        QByteArray exams;
        for (int i = 1; i <= 14; ++i)
            exams += (i > 1 ? "," : "") + exam(QStringLiteral("e%1").arg(i), QStringLiteral("Test %1").arg(i), "");
        Screen s(plan(exams), 0, 200, {900, 480});
        ExamCellPage *page = s.openGrade();
        QVERIFY(page);
        auto *row = page->findChild<AddRow *>();
        auto *area = row ? qobject_cast<QScrollArea *>(row->parentWidget()) : nullptr;
        for (QWidget *w = row; w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea *>(w);
        QVERIFY(row && area);
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        s.app.fake.on("POST", "/exams/exams").json(409, R"({"message":"Taken"})");
        row->field()->setFocus();
        QTest::keyClicks(row->field(), "Test 1");
        QTest::keyClick(row->field(), Qt::Key_Return);
        const QString text = QStringLiteral("That change didn\u2019t save.");
        QTRY_COMPARE(shownAlertFault(page, text), QString());
        QCOMPARE(row->field()->text(), QStringLiteral("Test 1"));
        QVERIFY(inView(row->field()));

        s.app.fake.on("POST", "/exams/exams").json(200, plan(exams + "," + exam("e15", "Test 15", "")));
        row->field()->setText("Test 15");
        QTest::keyClick(row->field(), Qt::Key_Return);
        QTRY_VERIFY(findButton(page, "Test 15"));
        QTRY_COMPARE(row->field()->text(), QString());
        QVERIFY(!showsText(page, text));
    }

    // A refused tag on an exam's page, scrolled down to its chapters: the
    // message shows fixed above the page's column, told as an alert.
    void detailRefusalInView()
    {
        Screen s(basePlan(), 0, 200, {900, 420});
        ExamCellPage *cell = s.openGrade();
        QVERIFY(cell);
        QVERIFY(Screen::click(cell, "Unit Test 1"));
        ExamDetailPage *page = nullptr;
        QVERIFY(waitUntil([&] { return (page = s.top<ExamDetailPage>()) && page->loaded(); }));
        QVERIFY(Screen::click(page, "Mathematics"));
        Chip *shapes = nullptr;
        QVERIFY(waitUntil([&] {
            for (auto *t : page->findChildren<Chip *>(QStringLiteral("ChapterToggle")))
                if (t->isVisible() && t->text() == "Shapes")
                    shapes = t;
            return shapes != nullptr;
        }));
        auto *area = page->findChild<QScrollArea *>();
        QVERIFY(area);
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        s.app.fake.on("POST", "/exams/chapters").json(409, R"({"message":"Locked"})");
        QTest::mouseClick(shapes, Qt::LeftButton);
        QTRY_COMPARE(shownAlertFault(page, QStringLiteral("That change didn\u2019t save.")), QString());
    }

    // The detail: tags, coverage (a chapter gone from the syllabus still
    // shows), the syllabus grade matched by exact name, and a tag and an
    // untag running together, each with its own spinner.
    void detailTagsAndUntags()
    {
        Screen s;
        ExamCellPage *cell = s.openGrade();
        QVERIFY(cell);
        QVERIFY(Screen::click(cell, "Unit Test 1"));
        ExamDetailPage *page = nullptr;
        QVERIFY(waitUntil([&] { return (page = s.top<ExamDetailPage>()) && page->loaded(); }));
        QCOMPARE(page->title(), QStringLiteral("Unit Test 1"));
        const QStringList tagTexts = [&] {
            QStringList out;
            for (Tag *t : page->findChildren<Tag *>())
                if (t->isVisible())
                    out << t->text();
            return out;
        }();
        QVERIFY(tagTexts.contains("GRADE 1"));
        QVERIFY(tagTexts.contains("2025-26"));
        QVERIFY(tagTexts.contains("MAR 5, 2025"));
        QVERIFY(tagTexts.contains("RENAMED CHAPTER")); // covered, though not in the syllabus
        QVERIFY(showsText(page, "2 chapters"));
        QVERIFY(showsText(page, "0 chapters"));
        QVERIFY(showsText(page, "1 chapter"));

        QVERIFY(Screen::click(page, "Mathematics"));
        QVERIFY(showsText(page, "No chapters in this regulation."));
        QVERIFY(!findButton(page, "Renamed chapter"));
        const auto toggle = [&](const QString &name) {
            for (auto *t : page->findChildren<Chip *>(QStringLiteral("ChapterToggle")))
                if (t->isVisible() && t->text() == name)
                    return t;
            return static_cast<Chip *>(nullptr);
        };
        QVERIFY(toggle("Numbers")->isSelected());
        QVERIFY(!toggle("Shapes")->isSelected());

        const QByteArray untagged =
            plan(exam("e1", "Unit Test 1", "2025-03-05",
                      R"({"name":"Mathematics","chapters":[{"regulation":"CBSE","name":"Renamed chapter"}]})") +
                 "," + exam("e2", "Annual", ""));
        const QByteArray both =
            plan(exam("e1", "Unit Test 1", "2025-03-05",
                      R"({"name":"Mathematics","chapters":[{"regulation":"CBSE","name":"Renamed chapter"},)"
                      R"({"regulation":"CBSE","name":"Shapes"}]})") +
                 "," + exam("e2", "Annual", ""));
        s.app.fake.on("DELETE", "/exams/chapters").json(200, untagged).held();
        s.app.fake.on("GET", "/exams/plan").json(200, both);
        s.app.fake.on("POST", "/exams/chapters").json(200, both).held();
        QTest::mouseClick(toggle("Numbers"), Qt::LeftButton);
        QTRY_VERIFY(toggle("Numbers")->isBusy());
        QVERIFY(!toggle("Shapes")->isBusy());
        QTest::mouseClick(toggle("Shapes"), Qt::LeftButton);
        QTRY_VERIFY(toggle("Shapes")->isBusy());
        QVERIFY(toggle("Numbers")->isBusy());
        QTRY_COMPARE(s.app.fake.count("POST", "/exams/chapters"), 1);
        s.app.fake.release("POST", "/exams/chapters");
        QTRY_VERIFY(toggle("Shapes") && !toggle("Shapes")->isBusy() && toggle("Shapes")->isSelected());
        QVERIFY(toggle("Numbers")->isBusy());
        s.app.fake.release();
        QTRY_VERIFY(!toggle("Numbers")->isBusy());
        // The later answer of the two came first; the untag's older plan does
        // not replace it, and the plan is read again once both ended.
        QTRY_COMPARE(s.app.fake.count("GET", "/exams/plan"), 2);
        QTRY_VERIFY(!toggle("Numbers")->isSelected() && toggle("Shapes")->isSelected());
        const Request del = *s.app.fake.last("DELETE", "/exams/chapters");
        QCOMPARE(del.bodyKeys(), QStringList({"year", "grade", "examId", "subject", "regulation", "chapter"}));
        QCOMPARE(bodyText(del, "subject"), QStringLiteral("Mathematics"));
        QCOMPARE(bodyText(del, "chapter"), QStringLiteral("Numbers"));
        QCOMPARE(bodyText(*s.app.fake.last("POST", "/exams/chapters"), "chapter"), QStringLiteral("Shapes"));
    }

    // Back from an exam's page gives the focus to the row that opened it,
    // also when a change made there redrew the rows beneath meanwhile.
    void backFocusesTheOpener()
    {
        Screen s;
        ExamCellPage *cell = s.openGrade();
        QVERIFY(cell);
        QVERIFY(s.activate());
        QPointer<QAbstractButton> row = findButton(cell, "Unit Test 1");
        QVERIFY(row);
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Return);
        ExamDetailPage *page = nullptr;
        QVERIFY(waitUntil([&] { return (page = s.top<ExamDetailPage>()) && page->loaded(); }));
        QVERIFY(Screen::click(page, "Mathematics"));
        s.app.fake.on("POST", "/exams/chapters")
            .json(200, plan(exam("e1", "Unit Test 1", "2025-03-05",
                                 R"({"name":"Mathematics","chapters":[{"regulation":"CBSE","name":"Shapes"}]})") +
                            "," + exam("e2", "Annual", "")));
        QAbstractButton *shapes = nullptr;
        QVERIFY(waitUntil([&] { return (shapes = findButton(page, "Shapes")) != nullptr; }));
        QTest::mouseClick(shapes, Qt::LeftButton);
        QTRY_VERIFY(!row); // the cell's rows were made anew
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(s.frame->stack()->top(), static_cast<QWidget *>(cell));
        QVERIFY(settle(s.frame.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(findButton(cell, "Unit Test 1")));
        QVERIFY(inView(QApplication::focusWidget()));
    }

    // A grade the syllabus names otherwise has no chapters to tag; an exam
    // that an answer no longer holds reads "This exam no longer exists.".
    void detailMissingStates()
    {
        Screen s(plan(exam("e1", "Unit Test 1", "")).replace(R"("name":"1")", R"("name":"Grade  1")"));
        ExamCellPage *cell = s.openCell();
        QVERIFY(cell);
        QVERIFY(Screen::click(cell, "2025-26"));
        QVERIFY(Screen::click(cell, "Grade  1"));
        QVERIFY(Screen::click(cell, "Unit Test 1"));
        ExamDetailPage *page = nullptr;
        QVERIFY(waitUntil([&] { return (page = s.top<ExamDetailPage>()) && page->loaded(); }));
        QVERIFY(showsText(page, "No syllabus found for Grade  1. Draft it under Syllabus Management first."));
        QVERIFY(page->findChildren<Chip *>(QStringLiteral("ChapterToggle")).isEmpty());
        QVERIFY(showsText(page, "No chapters tagged yet. Add coverage below."));

        s.app.fake.on("GET", "/exams/plan").json(200, plan(QByteArray()));
        within(&cell->controller()).run(cell->controller().load(), [](Outcome<void>) {});
        QTRY_COMPARE(page->title(), QStringLiteral("Exam"));
        QVERIFY(showsText(page, "This exam no longer exists."));
    }
};

QTEST_MAIN(TstExamCell)
#include "tst_exam_cell.moc"
