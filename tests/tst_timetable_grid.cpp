// The section timetable grid, its month calendar and the class diary sheet
// it opens, through the widgets and against the scripted service.

#include "core/unsure_writes.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "core/clock.h"
#include "core/json.h"
#include "models/batch_text.h"
#include "ui/institute/academic/diary_sheet.h"
#include "ui/institute/academic/timetable_grid.h"
#include "ui/widgets/common.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace ilv;
using namespace ilv::test;

namespace {

// Parses week text written in a test the way the service would send it. The test class has a slot
// of the same name, which hides this function inside the class, so the slots there must call it as
// ::week.
SectionTimetable week(const QByteArray &json)
{
    return SectionTimetable::fromJson(json::parse(json.toStdString()).as_object());
}

// The days are out of order on purpose, and weekday 0 is Sunday: 3, 0, 1, 5 must come out as Mon,
// Wed, Sun. Friday (5) has no slots and so gets no block. The padded " Mathematics " and the empty
// subject of Monday's second period check trimming and the "Free" text; the double space in "Meera
// Iyer" is data as well, so don't tidy it.
const QByteArray kWeek = R"({"section":"A","days":[
 {"weekday":3,"slots":[{"period":2,"subject":"Science","teacher":"Rahul Joshi"}]},
 {"weekday":0,"slots":[{"period":1,"subject":"Art","teacher":""}]},
 {"weekday":1,"slots":[{"period":1,"subject":" Mathematics ","teacher":"Meera  Iyer"},{"period":2,"subject":"","teacher":""}]},
 {"weekday":5,"slots":[]}]})";

// Shows one grid in a framed page and finds its parts by object name plus text or accessible name,
// as a user would tell them apart. The lookups search the live widget tree on each call, so a
// pointer got before setInput or setPickedDate should be looked up again afterwards, since those
// may rebuild the blocks.
struct Host : FramedPage {
    QWidget *home = new QWidget;
    TimetableGrid *grid = new TimetableGrid;

    // The defaults give a full week and a session from June 2025 to April 2026. Passing
    // std::nullopt means that no timetable was generated, which is not the same as a week whose
    // days are empty. Empty from and to texts leave the session open.
    explicit Host(const std::optional<SectionTimetable> &t = week(kWeek), QString from = "2025-06-02",
                  QString to = "2026-04-30")
    {
        auto *l = new QVBoxLayout(home);
        l->addWidget(grid);
        // The stretch takes up the spare height of the 1200 high frame, so the grid stays at the
        // top with its own height.
        l->addStretch();
        showFrame({700, 1200}, home);
        grid->setInput({"2025-26", "Grade 1", "A", from, to, t, {}});
    }
    // Names come in child order, so comparing the whole list checks the order of the blocks too.
    // Blocks from an earlier input must already be out of the grid's tree when setInput returns,
    // or they would be listed here beside the new ones.
    QStringList blocks() const
    {
        QStringList out;
        for (QWidget *b : grid->findChildren<QWidget *>("DayBlock"))
            out << b->accessibleName();
        return out;
    }
    // Gives nullptr for a day without a block. blockDate() and cell() use the result directly, so
    // they may only be asked for days that the current week shows.
    QWidget *block(const QString &day) const
    {
        for (QWidget *b : grid->findChildren<QWidget *>("DayBlock"))
            if (b->accessibleName() == day)
                return b;
        return nullptr;
    }
    QString blockDate(const QString &day) const
    {
        auto *l = block(day)->findChild<QLabel *>("BlockDate");
        return l ? l->text() : QString();
    }
    // Looks inside one day's block only, because period labels repeat across days: "P1" is found
    // under both Mon and Sun in kWeek. The result is nullptr when that day lacks the period.
    QAbstractButton *cell(const QString &day, const QString &period) const
    {
        for (auto *c : block(day)->findChildren<QAbstractButton *>("PeriodCell"))
            if (c->text() == period)
                return c;
        return nullptr;
    }
    // The name is the full date, such as "03 Jun 2024", and only the month on show has cells. A
    // date of another month gives nullptr until the calendar is paged there.
    QAbstractButton *day(const QString &name) const
    {
        for (auto *c : grid->findChildren<QAbstractButton *>("DayCell"))
            if (c->text() == name)
                return c;
        return nullptr;
    }
    QList<QAbstractButton *> days() const { return grid->findChildren<QAbstractButton *>("DayCell"); }
    // A control below the grid, made after it: Tab reaches it last.
    void addButtonBelow() { home->layout()->addWidget(new Button("After")); }
    QString monthTitle() const { return grid->findChild<QLabel *>("MonthTitle")->text(); }
    void openCalendar() { QTest::mouseClick(findByNameButton("Calendar"), Qt::LeftButton); }
    // Takes either the text or the accessible name, so buttons that show only an icon can be found
    // as well. The first match in child order wins.
    QAbstractButton *findByNameButton(const QString &name) const
    {
        for (auto *b : grid->findChildren<QAbstractButton *>())
            if (b->text() == name || b->accessibleName() == name)
                return b;
        return nullptr;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. The tests go from the plain text helpers through the week and
// its calendar to the diary sheet, and each widget test builds its own Host so that no pick or
// open sheet carries over.
class TstTimetableGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void dayText_data()
    {
        // The rows pin down a lenient reader: three numeric parts are needed, but they need not be
        // padded or in range.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read"); // empty: none
        QTest::newRow("short parts") << "2025-3-7" << "2025-03-07";
        // February 2025 has 28 days, so day 30 is two days past its end and reads as 2 March.
        QTest::newRow("day carries") << "2025-02-30" << "2025-03-02";
        QTest::newRow("month carries") << "2025-13-01" << "2026-01-01";
        // Day 0 counts back from the first of the month: the day before 1 March 2025 is 28
        // February.
        QTest::newRow("day 0") << "2025-03-00" << "2025-02-28";
        QTest::newRow("two parts") << "2025-03" << "";
        // Text after the day makes the whole value unreadable; the time is not cut off to rescue
        // the date.
        QTest::newRow("time") << "2025-03-07T10:00" << "";
        QTest::newRow("empty") << "" << "";
        // The year is padded to four digits when written, which keeps day texts comparable as
        // plain strings.
        QTest::newRow("year 999") << "999-1-5" << "0999-01-05";
    }
    // clang-format on
    void dayText()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        const std::optional<QDate> d = parseDayText(text);
        // No date becomes a null QString, which compares equal to the empty text in the table, so
        // one comparison covers both outcomes.
        QCOMPARE(d ? formatDayText(*d) : QString(), read);
    }

    // Blocks Monday to Saturday then Sunday, only days with slots; periods
    // of a weekday merged across its days; the cell texts.
    void week()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
        QCOMPARE(h.blocks(), QStringList({"Mon", "Wed", "Sun"}));
        QVERIFY(waitUntil([&] { return showsText(h.block("Mon"), "2 periods"); }));
        QVERIFY(showsText(h.block("Sun"), "1 period"));
        // The description holds the subject without the blanks around it in kWeek, while the
        // visible text of the cell is the period label.
        QCOMPARE(h.cell("Mon", "P1")->accessibleDescription(), QStringLiteral("Mathematics"));
        QCOMPARE(h.cell("Mon", "P2")->accessibleDescription(), QStringLiteral("Free"));
        QCOMPARE(h.grid->subtitle(), QStringLiteral("Auto-generated \u00b7 pick a date to read a day's topics."));

        // Tuesday comes twice and both entries hold period 2. The first entry wins, so B stays and
        // C is dropped. Periods 1, 2 and 4 remain, which makes "3 periods"; the gap at 3 is
        // neither counted nor filled with a free cell.
        h.grid->setInput({"2025-26",
                          "Grade 1",
                          "A",
                          {},
                          {},
                          ::week(R"({"days":[
            {"weekday":2,"slots":[{"period":1,"subject":"A"},{"period":2,"subject":"B"}]},
            {"weekday":2,"slots":[{"period":2,"subject":"C"},{"period":4,"subject":"D"}]}]})"),
                          {}});
        QCOMPARE(h.blocks(), QStringList({"Tue"}));
        QVERIFY(waitUntil([&] { return showsText(h.block("Tue"), "3 periods"); }));
        // Collected in child order, so this also checks that the merged periods are sorted and
        // that period 2 is there once.
        QStringList cells;
        for (auto *c : h.block("Tue")->findChildren<QAbstractButton *>("PeriodCell"))
            cells << c->text() + "=" + c->accessibleDescription();
        QCOMPARE(cells, QStringList({"P1=A", "P2=B", "P4=D"}));

        // Days without slots: no block, no note, but the calendar.
        h.grid->setInput({"2025-26", "Grade 1", "A", {}, {}, ::week(R"({"days":[{"weekday":1,"slots":[]}]})"), {}});
        QVERIFY(h.blocks().isEmpty());
        QVERIFY(!h.grid->findChild<EmptyNote *>());
        QVERIFY(h.findByNameButton("Calendar")->isVisibleTo(h.grid));
    }

    void cellTexts()
    {
        // The blanks are removed before the first three characters are taken; otherwise the result
        // would be " Ma". A shorter subject stays whole, and an empty one becomes a dash so that
        // the cell is not blank.
        QCOMPARE(TimetableGrid::abbreviation(" Mathematics "), QStringLiteral("Mat"));
        QCOMPARE(TimetableGrid::abbreviation("PE"), QStringLiteral("PE"));
        QCOMPARE(TimetableGrid::abbreviation(""), QStringLiteral("\u2014"));
        // Repeated blanks must not matter, and an empty teacher gives empty text instead of a
        // dash.
        QCOMPARE(TimetableGrid::firstWord("Meera  Iyer"), QStringLiteral("Meera"));
        QCOMPARE(TimetableGrid::firstWord(""), QString());
    }

    // No week: the note, no calendar; a tap with no date picked tells the
    // user to pick one and opens nothing.
    void noWeekAndNoDate()
    {
        {
            // This Host lives in a block of its own, so its window is gone before the second one
            // opens.
            Host h(std::nullopt);
            QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
            QCOMPARE(h.grid->subtitle(),
                     QStringLiteral("Not generated yet \u2014 run Auto generate on Schedule academics."));
            QVERIFY(!h.findByNameButton("Calendar")->isVisibleTo(h.grid));
            QVERIFY(showsText(h.grid, "This section has no generated timetable yet."));
        }
        Host h;
        QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
        QTest::mouseClick(h.cell("Mon", "P1"), Qt::LeftButton);
        // The message is waited for first. Only once the tap has been handled do the missing
        // overlay and the zero count of diary reads prove anything.
        QVERIFY(waitUntil([&] { return h.frame->messageBar()->text() == "Pick a date from the calendar first."; }));
        QVERIFY(!h.overlay());
        QCOMPARE(h.app.fake.count("GET", "/batches/diary"), 0);
    }

    // A picked date dates the blocks in its Monday-to-Sunday week.
    // clang-format off
    void pickedWeek_data()
    {
        QTest::addColumn<QString>("picked");
        // All three rows must give the same week. 9 March 2025 is a Sunday and ends the week that
        // began on Monday 3 March; a week counted from Sunday would put it in the next one.
        QTest::newRow("wednesday") << "2025-03-05";
        QTest::newRow("sunday") << "2025-03-09";
        QTest::newRow("monday") << "2025-03-03";
    }
    // clang-format on
    void pickedWeek()
    {
        QFETCH(QString, picked);
        Host h;
        // These dates lie before the Host's default session, which begins in June 2025. Setting a
        // pick from code is therefore not held to the session, unlike the day cells of the
        // calendar.
        h.grid->setPickedDate(picked);
        QCOMPARE(h.grid->subtitle(), QStringLiteral("Week of 03 Mar 2025 \u00b7 tap a period for its topic."));
        QCOMPARE(h.blockDate("Mon"), QStringLiteral("03 Mar"));
        QCOMPARE(h.blockDate("Wed"), QStringLiteral("05 Mar"));
        QCOMPARE(h.blockDate("Sun"), QStringLiteral("09 Mar"));
        // The first tag shows the picked day itself, not the Monday the subtitle names, so this
        // text differs from row to row.
        QVERIFY(h.grid->findChildren<Tag *>().first()->text() == prettyDay(picked).toUpper());
    }

    // The calendar opens on the session's month, lays out weeks from
    // Monday, fades days outside the session, marks holidays but not the
    // picked day, pages without limit and closes on a pick.
    void calendar()
    {
        Host h(::week(kWeek), "2024-06-01", "2025-03-31");
        QMap<QString, Holiday> holidays;
        // One holiday falls on the day before the session and one inside it. The keys are padded
        // year-month-day texts, the same form the session bounds use.
        holidays.insert("2024-05-31", Holiday{"h0", "Before", {}, {}, {}, {}, 1, true});
        holidays.insert("2024-06-03", Holiday{"h1", "Founders Day", {}, {}, {}, {}, 1, true});
        // A copy of the current input with only the holidays changed, so section, session and week
        // stay as the Host set them.
        auto input = h.grid->input();
        input.holidays = holidays;
        h.grid->setInput(input);
        QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
        h.openCalendar();
        QVERIFY(h.grid->isCalendarOpen());
        QCOMPARE(h.monthTitle(), QStringLiteral("June 2024"));
        // Exactly 30 cells for June: the days of neighbouring months that share its first and last
        // weeks get no cell. The counts for the two Februaries below rely on the same rule.
        QCOMPARE(h.days().size(), 30);
        QCOMPARE(h.day("03 Jun 2024")->accessibleDescription(), QStringLiteral("Founders Day"));
        QVERIFY(h.day("01 Jun 2024")->isEnabled());

        QTest::mouseClick(h.findByNameButton("Previous month"), Qt::LeftButton);
        QCOMPARE(h.monthTitle(), QStringLiteral("May 2024"));
        QVERIFY(!h.day("31 May 2024")->isEnabled()); // outside the session, a holiday all the same
        QCOMPARE(h.day("31 May 2024")->accessibleDescription(), QStringLiteral("Before"));
        // From May three steps back lead to February 2024, a leap year with 29 days. Twelve steps
        // forward then reach February 2025 with 28, so paging crosses a year's end both ways.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(h.findByNameButton("Previous month"), Qt::LeftButton);
        QCOMPARE(h.monthTitle(), QStringLiteral("February 2024"));
        QCOMPARE(h.days().size(), 29);
        for (int i = 0; i < 12; ++i)
            QTest::mouseClick(h.findByNameButton("Next month"), Qt::LeftButton);
        QCOMPARE(h.monthTitle(), QStringLiteral("February 2025"));
        QCOMPARE(h.days().size(), 28);
        // Ten back from February 2025 is April 2024, and the two steps forward after it end in
        // June again, the month the next checks need.
        for (int i = 0; i < 10; ++i)
            QTest::mouseClick(h.findByNameButton("Previous month"), Qt::LeftButton);
        QCOMPARE(h.monthTitle(), QStringLiteral("April 2024"));
        QTest::mouseClick(h.findByNameButton("Next month"), Qt::LeftButton);
        QTest::mouseClick(h.findByNameButton("Next month"), Qt::LeftButton);

        // New input while open redraws the days but keeps the month.
        h.grid->setInput(input);
        QCOMPARE(h.monthTitle(), QStringLiteral("June 2024"));
        QTest::mouseClick(h.day("03 Jun 2024"), Qt::LeftButton);
        // Closing is waited for, while opening is checked at once after the click:
        // isCalendarOpen() may stay true for a moment after a pick.
        QVERIFY(waitUntil([&] { return !h.grid->isCalendarOpen(); }));
        QCOMPARE(h.grid->pickedDate(), QStringLiteral("2024-06-03"));
        h.openCalendar();
        // Reopened, the calendar starts at the month of the pick. The cell is now checked, and the
        // "Founders Day" description it had before is gone.
        QVERIFY(h.day("03 Jun 2024")->isChecked());
        QVERIFY(h.day("03 Jun 2024")->accessibleDescription().isEmpty()); // no holiday mark on the picked day
        // The check belongs to the date and not to a place in the layout, so no cell of July may
        // carry it.
        QTest::mouseClick(h.findByNameButton("Next month"), Qt::LeftButton);
        for (auto *d : h.days())
            QVERIFY(!d->isChecked());

        // "clear" empties the pick and leaves the calendar as it was.
        QTest::mouseClick(findButton(h.grid, "clear"), Qt::LeftButton);
        QVERIFY(h.grid->pickedDate().isEmpty());
        QVERIFY(h.grid->isCalendarOpen());
    }

    void calendarBounds()
    {
        // An empty bound: every day may be picked.
        Host h(::week(kWeek), "2024-06-01", "");
        QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
        h.openCalendar();
        QTest::mouseClick(h.findByNameButton("Previous month"), Qt::LeftButton);
        // The session starts on 1 June, yet all of May is enabled, since a missing end switches
        // off the check of the start as well.
        for (auto *d : h.days())
            QVERIFY(d->isEnabled());
        // Both bounds belong to the session: 31 May is just before it and out, while 31 March, its
        // last day, is in. With an empty start even a day in 1999 counts as inside.
        QVERIFY(!MonthCalendar::inSession({{}, "2024-06-01", "2025-03-31", {}}, "2024-05-31"));
        QVERIFY(MonthCalendar::inSession({{}, "2024-06-01", "2025-03-31", {}}, "2025-03-31"));
        QVERIFY(MonthCalendar::inSession({{}, "", "2025-03-31", {}}, "1999-01-01"));
        // With neither a pick nor a session, the current month.
        Clock::Fixed fixed(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
        // The fixed clock must exist before this calendar opens, because the month is taken from
        // it when there is no other date to go by.
        Host none(::week(kWeek), "", "");
        none.openCalendar();
        QCOMPARE(none.monthTitle(), QStringLiteral("February 2026"));
    }

    // The calendar by keyboard: one Tab stop, arrows between days (paging
    // at the month's ends, skipping days outside the session), PgUp and
    // PgDn by month, Enter to pick.
    void calendarKeys()
    {
        Host h(::week(kWeek), "2024-06-01", "2025-03-31");
        h.addButtonBelow();
        QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
        // Qt gives keyboard focus only within the active window, so the test has to wait for
        // activation before it sends keys or reads the focus widget.
        h.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.frame.get()));
        h.openCalendar();
        QList<QAbstractButton *> stops;
        // Only one day takes Tab, so that Tab passes the month in a single step while the arrows
        // move inside it. With nothing picked it is the first day of the month that lies in the
        // session.
        for (auto *d : h.days())
            if (d->focusPolicy() & Qt::TabFocus)
                stops << d;
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.first()->text(), QStringLiteral("01 Jun 2024"));
        // A hidden widget does not get the focus until it is shown, so the comparison right after
        // setFocus() would fail without this wait.
        QVERIFY(waitUntil([&] { return stops.first()->isVisible(); }));
        stops.first()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), stops.first());
        // Names the focused button by its text, or by its accessible name when it shows none, as
        // with the paging buttons. Without a focused button the result is empty, so a wait for a
        // name just goes on.
        auto focused = [&] {
            auto *w = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            return w ? (w->text().isEmpty() ? w->accessibleName() : w->text()) : QString();
        };
        // Sends the key to whatever has the focus now and then waits for the expected name, as the
        // focus may move later than the key press. A failure therefore means either a wrong target
        // or a focus that never arrived.
        auto press = [&](Qt::Key key, const QString &expect) {
            QTest::keyClick(QApplication::focusWidget(), key);
            return waitUntil([&] { return focused() == expect; }, 10000);
        };
        // Right and Left move by one day, Down and Up by seven: 1, 2, 9, 2, 1 June.
        QVERIFY(press(Qt::Key_Right, "02 Jun 2024"));
        QVERIFY(press(Qt::Key_Down, "09 Jun 2024"));
        QVERIFY(press(Qt::Key_Up, "02 Jun 2024"));
        QVERIFY(press(Qt::Key_Left, "01 Jun 2024"));
        // Keys quicker than the screen: each moves on from where the one
        // before went.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // Two Rights and a Down from 1 June make 2, 3 and 10 June. If each key started from the
        // day still focused on screen, presses would be lost and the walk would end earlier.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(press(Qt::Key_Down, "10 Jun 2024"));
        // The same on the way back: Up to 3 June, then Left twice to 2 and 1 June, with only the
        // last step waited for.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(press(Qt::Key_Left, "01 Jun 2024"));
        // May lies outside the session: its paging button takes the focus.
        QVERIFY(press(Qt::Key_Left, "Previous month"));
        QCOMPARE(h.monthTitle(), QStringLiteral("May 2024"));
        QVERIFY(press(Qt::Key_PageDown, "01 Jun 2024"));
        // Up from 1 June aims at 25 May, outside the session, so the page turns and the button
        // takes the focus just as it did for Left.
        QVERIFY(press(Qt::Key_Up, "Previous month"));
        QVERIFY(press(Qt::Key_Right, "Next month")); // May has no school day
        QVERIFY(press(Qt::Key_PageDown, "01 Jun 2024"));
        // Steps by whole weeks through 8, 15, 22 and 29 June; the argument pads the day to two
        // digits to match the cell's text.
        for (int i = 0; i < 4; ++i)
            QVERIFY(press(Qt::Key_Down, QStringLiteral("%1 Jun 2024").arg(1 + 7 * (i + 1), 2, 10, QLatin1Char('0'))));
        // Seven days after 29 June is 6 July, so the weekday is kept across the turn of the month
        // instead of landing on its first day.
        QVERIFY(press(Qt::Key_Down, "06 Jul 2024"));
        QCOMPARE(h.monthTitle(), QStringLiteral("July 2024"));
        // Paging by month keeps the day number: 6 July, 6 August and back.
        QVERIFY(press(Qt::Key_PageDown, "06 Aug 2024"));
        QVERIFY(press(Qt::Key_PageUp, "06 Jul 2024"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !h.grid->isCalendarOpen(); }));
        QCOMPARE(h.grid->pickedDate(), QStringLiteral("2024-07-06"));
        // The focus leaves with the calendar, back to its button.
        QVERIFY(waitUntil([&] { return focused() == "Calendar"; }));
        // Opened again: the picked day is the Tab stop, after the paging
        // buttons, also once the month was paged.
        h.openCalendar();
        // The buttons collected earlier belong to the calendar before it was paged and closed, so
        // the list must be gathered anew.
        stops.clear();
        for (auto *d : h.days())
            if (d->focusPolicy() & Qt::TabFocus)
                stops << d;
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.first()->text(), QStringLiteral("06 Jul 2024"));
        QVERIFY(waitUntil([&] { return stops.first()->isVisible(); }));
        h.findByNameButton("Calendar")->setFocus(Qt::TabFocusReason);
        // The pick has added "clear" between the calendar button and the paging buttons. Tab then
        // goes straight to 6 July and not through the five days before it.
        for (const QString expect : {"clear", "Previous month", "Next month", "06 Jul 2024"})
            QVERIFY2(press(Qt::Key_Tab, expect), qPrintable(expect));
        QVERIFY(press(Qt::Key_PageDown, "06 Aug 2024"));
        // August does not hold the pick, so its Tab stop is its first school day, even though the
        // arrows and paging left the focus on the 6th. Going back from the 6th thus meets 1 August
        // before the paging buttons.
        QVERIFY(press(Qt::Key_Backtab, "01 Aug 2024"));
        QVERIFY(press(Qt::Key_Backtab, "Next month"));
        QVERIFY(press(Qt::Key_Tab, "01 Aug 2024"));
    }

    // Tab goes from the calendar button through the periods of the week in
    // order, also once a picked date rebuilt them, and then past the grid.
    void periodsByTab()
    {
        Host h;
        h.addButtonBelow();
        QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
        h.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.frame.get()));
        h.grid->setPickedDate("2025-07-09");
        // Tab skips hidden widgets, so the rebuilt cells must be on screen before the walk begins;
        // the last block stands for all of them.
        QVERIFY(waitUntil([&] { return h.cell("Sun", "P1")->isVisible(); }));
        h.findByNameButton("Calendar")->setFocus(Qt::TabFocusReason);
        QStringList order;
        // Six presses cover "clear", the four periods and the button below the grid, which proves
        // that nothing else in between takes Tab while the calendar is closed.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto *w = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            QVERIFY(w);
            // The day's name sits on the block, two parents above the cell. Without it Monday's
            // and Sunday's "P1" would look the same in the list.
            order << (w->objectName() == "PeriodCell" ? w->parentWidget()->parentWidget()->accessibleName() + " "
                                                      : "") +
                         w->text();
        }
        QCOMPARE(order, QStringList({"clear", "Mon P1", "Mon P2", "Wed P2", "Sun P1", "After"}));
    }

    // The diary by keyboard alone: the focus follows the controls that
    // replace one another, from Edit to the topic field and its list, to
    // SAVE, which keeps it while the call runs, and back to Edit.
    void diaryByKeyboard()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
        h.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.frame.get()));
        h.app.fake.on("GET", "/batches/diary").json(R"({"periods":[{"period":1,"subject":"Mathematics","teacher":"",
            "topic":"","exam":"","chapters":[{"regulation":"CBSE","name":"Shapes"},{"regulation":"","name":"Measurement"}]}]})");
        // The delay keeps the call running long enough for the test to see the SAVING caption and
        // press Return a second time.
        h.app.fake.on("PATCH", "/batches/diary")
            .json(R"({"periods":[{"period":1,"subject":"Mathematics","topic":"Shapes"}]})")
            .delay(300);
        h.grid->setPickedDate("2025-07-09");
        h.cell("Mon", "P1")->setFocus(Qt::TabFocusReason);
        // Goes by object name because the captions change on the way: SAVE becomes SAVING while
        // its button stays "SaveTopic".
        auto focused = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        };
        auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return h.overlay() && findButton(h.overlay(), "Edit"); }));
        key(Qt::Key_Tab); // past the close button
        QCOMPARE(focused(), QStringLiteral("EditTopic"));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return focused() == "ChapterPicker"; }));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return focused() == "ChapterRow"; })); // "— No topic —"
        // The list opens on the row that clears the topic, so one Tab moves to the first chapter
        // and Return chooses it. The focus then returns to the picker, which now bears the
        // chapter's name.
        key(Qt::Key_Tab);
        key(Qt::Key_Return);
        QVERIFY(waitUntil(
            [&] { return focused() == "ChapterPicker" && QApplication::focusWidget()->accessibleName() == "Shapes"; }));
        // One more control lies between the picker and SAVE, hence two Tabs.
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("SaveTopic"));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return findButton(h.overlay(), "SAVING\u2026"); }));
        QCOMPARE(focused(), QStringLiteral("SaveTopic"));
        key(Qt::Key_Return); // sends nothing more
        QVERIFY(waitUntil([&] { return focused() == "EditTopic"; }));
        QVERIFY(showsText(h.overlay(), "Shapes"));
        // Return was pressed twice on the save button, so a count of one shows that the second
        // press was swallowed.
        QCOMPARE(h.app.fake.count("PATCH", "/batches/diary"), 1);
        QCOMPARE(h.app.fake.last("PATCH", "/batches/diary")->json().at("topic").as_string(), "Shapes");
        // Esc closes the sheet; the period has the focus again.
        key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !h.overlay(); }));
        QCOMPARE(QApplication::focusWidget(), h.cell("Mon", "P1"));
    }

    // A period of a dated week opens its class diary; the topic editor
    // saves the chosen chapter, the empty topic clearing it.
    void diary()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
        h.app.fake.on("GET", "/batches/diary")
            .json(R"({"periods":[{"period":1,"subject":"Mathematics","teacher":"Meera Iyer",
            "topic":"Shapes","exam":"","chapters":[{"regulation":"CBSE","name":"Shapes"},{"regulation":"","name":"Measurement"}]}]})");
        h.grid->setPickedDate("2025-07-09");
        QTest::mouseClick(h.cell("Mon", "P1"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.overlay() && showsText(h.overlay(), "Mathematics"); }));
        // The pick is Wednesday 9 July, but the tapped cell is Monday's, so the request must carry
        // 2025-07-07, the date of the block and not the pick.
        const auto get = h.app.fake.last("GET", "/batches/diary");
        QCOMPARE(get->queryItems(),
                 (QList<QPair<QString, QString>>{
                     {"year", "2025-26"}, {"grade", "Grade 1"}, {"section", "A"}, {"date", "2025-07-07"}}));
        // "None" stands for the empty exam in the reply. An empty topic or teacher reads "Not
        // assigned" instead.
        for (const QString text : {"Section A \u00b7 P1", "07 Jul 2025", "Shapes", "None"})
            QVERIFY2(waitUntil([&] { return showsText(h.overlay(), text); }), qPrintable(text));

        QTest::mouseClick(inPlace(h.overlay(), "Edit"), Qt::LeftButton);
        QAbstractButton *picker = nullptr;
        // The chapter's name alone could also match a row of the list, so the object name makes
        // sure that the button is the picker.
        QVERIFY(waitUntil(
            [&] { return (picker = findButton(h.overlay(), "Shapes")) && picker->objectName() == "ChapterPicker"; }));
        QTest::mouseClick(picker, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return findButton(h.overlay(), "\u2014 No topic \u2014"); }));
        QTest::mouseClick(inPlace(h.overlay(), "\u2014 No topic \u2014"), Qt::LeftButton);
        // The row's caption has dashes around it and the picker's has none, so finding "No topic"
        // shows that the choice was taken over.
        QVERIFY(waitUntil([&] { return h.overlay() && findButton(h.overlay(), "No topic"); }));
        h.app.fake.on("PATCH", "/batches/diary")
            .json(R"({"periods":[{"period":1,"subject":"Mathematics","topic":""}]})");
        QTest::mouseClick(inPlace(h.overlay(), "SAVE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.app.fake.count("PATCH", "/batches/diary") == 1; }));
        // Compares the raw bytes, and with them the order of the keys. The topic must be sent as
        // an empty text, since that is what clears it; leaving the key out would not pass.
        QCOMPARE(
            h.app.fake.last("PATCH", "/batches/diary")->body,
            QByteArray(
                R"({"year":"2025-26","grade":"Grade 1","section":"A","date":"2025-07-07","period":1,"topic":""})"));
        QVERIFY(waitUntil([&] { return showsText(h.overlay(), "Not assigned"); }));
        QVERIFY(renderShot(h.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/grade/diary_sheet.png")));
        QTest::mouseClick(inPlace(h.overlay(), "Close"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !h.overlay(); }));
    }

    // A period the diary does not hold, and a refused read.
    void diaryEmptyAndFailed()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
        h.grid->setPickedDate("2025-07-09");
        // The timetable has this period but the diary's answer does not, so the sheet must open
        // and explain itself instead of staying blank.
        h.app.fake.on("GET", "/batches/diary").json(R"({"periods":[]})");
        QTest::mouseClick(h.cell("Wed", "P2"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.overlay() && showsText(h.overlay(), "No subject scheduled"); }));
        QVERIFY(waitUntil([&] {
            return showsText(h.overlay(),
                             "Nothing is scheduled for this period \u2014 a holiday, outside the session, or "
                             "the year hasn't been generated yet.");
        }));
        QTest::keyClick(h.overlay(), Qt::Key_Escape);
        // The old sheet has to be gone before the next tap, or the following checks could be met
        // by it.
        QVERIFY(waitUntil([&] { return !h.overlay(); }));
        // Scripts the same route anew, so the second tap gets the refusal. Its message must reach
        // the user word for word.
        h.app.fake.on("GET", "/batches/diary").json(400, R"({"message":"The date must be a date (YYYY-MM-DD)."})");
        QTest::mouseClick(h.cell("Wed", "P2"), Qt::LeftButton);
        QVERIFY(
            waitUntil([&] { return h.overlay() && showsText(h.overlay(), "The date must be a date (YYYY-MM-DD)."); }));
    }

    // SAVE pressed again while its call runs sends nothing more; a refusal
    // shows in the callout and keeps the editor open with the choice.
    void diarySaveOnceAndRefused()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
        // The same chapter is listed twice, with equal regulation and name, so the choice must
        // work with duplicates in the reply.
        h.app.fake.on("GET", "/batches/diary").json(R"({"periods":[{"period":1,"subject":"Mathematics","teacher":"",
            "topic":"","exam":"Unit test","chapters":[{"regulation":"CBSE","name":"Shapes"},{"regulation":"CBSE","name":"Shapes"}]}]})");
        h.grid->setPickedDate("2025-07-09");
        QTest::mouseClick(h.cell("Mon", "P1"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.overlay() && showsText(h.overlay(), "Unit test"); }));
        QVERIFY(showsText(h.overlay(), "Not assigned")); // topic and teacher
        QTest::mouseClick(inPlace(h.overlay(), "Edit"), Qt::LeftButton);
        QAbstractButton *picker = nullptr;
        QVERIFY(waitUntil([&] { return (picker = findButton(h.overlay(), "No topic")) != nullptr; }));
        QTest::mouseClick(picker, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return findButton(h.overlay(), "Shapes"); }));
        QTest::mouseClick(inPlace(h.overlay(), "Shapes"), Qt::LeftButton);
        // Waits until the list has closed and the picker shows the choice. While the list is open
        // a row named "Shapes" could be found instead.
        QVERIFY(waitUntil([&] {
            return h.overlay() && findButton(h.overlay(), "Shapes") &&
                   findButton(h.overlay(), "Shapes")->objectName() == "ChapterPicker";
        }));

        h.app.fake.on("PATCH", "/batches/diary")
            .json(400, R"({"message":"Pick one of the chapters of Mathematics."})")
            .delay(300);
        // The first click may replace the button while the pointer is still held; QPointer turns
        // null then, and the second click is left out instead of reaching a deleted widget.
        QPointer<QAbstractButton> save = inPlace(h.overlay(), "SAVE");
        QTest::mouseClick(save, Qt::LeftButton);
        if (save)
            QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return findButton(h.overlay(), "SAVING\u2026"); }));
        // Besides the immediate second click, the busy button is tried by mouse and by keyboard,
        // since the two reach a button along different paths.
        QTest::mouseClick(findButton(h.overlay(), "SAVING\u2026"), Qt::LeftButton);
        QTest::keyClick(findButton(h.overlay(), "SAVING\u2026"), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return showsText(h.overlay(), "Pick one of the chapters of Mathematics."); }));
        QCOMPARE(h.app.fake.count("PATCH", "/batches/diary"), 1);
        QCOMPARE(h.app.fake.last("PATCH", "/batches/diary")->json().at("topic").as_string(), "Shapes");
        // SAVE is back after the refusal and the picker still says "Shapes", so the user can try
        // again without choosing anew.
        QVERIFY(findButton(h.overlay(), "SAVE"));
        QCOMPARE(findButton(h.overlay(), "Shapes")->objectName(), QStringLiteral("ChapterPicker"));
        QVERIFY(renderShot(h.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/schedule/diary_refused.png")));
    }

    // A save whose answer was lost says it may have gone through; SAVE
    // stays inert until the day read again tells which it was.
    // clang-format off
    void diarySaveAnswerLost_data()
    {
        // Tells what the second read of the day will show: the chosen topic, or the old empty one.
        // The lost save looks the same to the sheet in both rows.
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << true;
        QTest::newRow("not stored") << false;
    }
    // clang-format on
    void diarySaveAnswerLost()
    {
        QFETCH(bool, stored);
        const QByteArray day = R"({"periods":[{"period":1,"subject":"Mathematics","teacher":"",
            "topic":"%1","exam":"","chapters":[{"regulation":"CBSE","name":"Shapes"}]}]})";
        Host h;
        QVERIFY(QTest::qWaitForWindowExposed(h.frame.get()));
        // QByteArray::replace changes the array it is called on, so it works on a copy and leaves
        // the template for the second read below.
        h.app.fake.on("GET", "/batches/diary").json(QByteArray(day).replace("%1", ""));
        h.grid->setPickedDate("2025-07-09");
        QTest::mouseClick(h.cell("Mon", "P1"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.overlay() && findButton(h.overlay(), "Edit"); }));
        QTest::mouseClick(inPlace(h.overlay(), "Edit"), Qt::LeftButton);
        QAbstractButton *picker = nullptr;
        QVERIFY(waitUntil([&] { return (picker = findButton(h.overlay(), "No topic")) != nullptr; }));
        QTest::mouseClick(picker, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return findButton(h.overlay(), "Shapes"); }));
        QTest::mouseClick(inPlace(h.overlay(), "Shapes"), Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            return h.overlay() && findButton(h.overlay(), "Shapes") &&
                   findButton(h.overlay(), "Shapes")->objectName() == "ChapterPicker";
        }));
        h.app.fake.on("PATCH", "/batches/diary").drop();
        // Replaces the first answer before SAVE is pressed and holds it back, so the state between
        // the lost save and the new read lasts until release().
        h.app.fake.on("GET", "/batches/diary").json(QByteArray(day).replace("%1", stored ? "Shapes" : "")).held();
        QTest::mouseClick(inPlace(h.overlay(), "SAVE"), Qt::LeftButton);
        // A held read shows that the sheet asked for the day again by itself, with no action from
        // the user.
        QVERIFY(waitUntil([&] { return h.app.fake.heldCount() == 1; }));
        QVERIFY(waitUntil([&] { return showsText(h.overlay(), unsure::text()); }));
        QAbstractButton *saving = findButton(h.overlay(), "SAVING\u2026");
        QVERIFY(saving);
        // Pressed while the outcome is still open. The PATCH count at the end shows that this sent
        // nothing.
        QTest::mouseClick(saving, Qt::LeftButton);
        h.app.fake.release();
        if (stored) {
            // The day holds the topic, so the save counts as done: the editor closes, the frame's
            // message says so and the doubtful notice goes away.
            QVERIFY(waitUntil([&] { return h.overlay() && findButton(h.overlay(), "Edit"); }));
            QCOMPARE(h.message(), unsure::recordedText());
            QVERIFY(!showsText(h.overlay(), unsure::text()));
        } else {
            // The day still has no topic, so the notice changes, SAVE works again and the choice
            // is kept for another try.
            QVERIFY(waitUntil([&] { return showsText(h.overlay(), unsure::notShownText()); }));
            QVERIFY(findButton(h.overlay(), "SAVE"));
            QCOMPARE(findButton(h.overlay(), "Shapes")->objectName(), QStringLiteral("ChapterPicker"));
        }
        // One PATCH in both rows: the sheet does not repeat a lost save on its own, not even when
        // the read shows that it was not stored.
        QCOMPARE(h.app.fake.count("PATCH", "/batches/diary"), 1);
        QCOMPARE(h.app.fake.last("PATCH", "/batches/diary")->json().at("topic").as_string(), "Shapes");
    }
};

// Supplies main() with the QApplication the widgets need. The moc file is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstTimetableGrid)
#include "tst_timetable_grid.moc"
