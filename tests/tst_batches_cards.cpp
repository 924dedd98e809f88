// The shared academic pieces, the leave card with its holiday form and the
// grade exams card, against the scripted service.

#include "core/clock.h"
#include "core/unsure_writes.h"
#include "support/framed_page.h"
#include "ui/widgets/navigation.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/pickers.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/institute/academic/grade_exams_card.h"
#include "ui/institute/academic/leave_card.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/underline_tabs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace ilv;
using namespace ilv::test;

namespace {

// The three entries differ on purpose. h1 has no allGrades key, h2 sets it to true beside a
// className, and h3 sets it to false with an empty "to", so one reply covers each way a scope or a
// date range is shown. The days add up to the total: 1 + 5 + 1 = 7. Several tests compare the
// count 3, the total 7 and the id h2 exactly, so a change here has to be carried into them.
const QByteArray kHolidays = R"({"holidays":[
 {"id":"h1","name":"Independence Day","category":"Government holiday","from":"2025-08-15","to":"2025-08-15","days":1},
 {"id":"h2","name":"Diwali break","category":"Vacation","from":"2025-10-20","to":"2025-10-24","days":5,"allGrades":true,"className":"Grade 4"},
 {"id":"h3","name":"Prep","category":"Exam holiday","from":"2025-09-29","to":"","days":1,"allGrades":false,"className":"Grade 5"}],
 "totalDays":7})";

// A frame holding one widget in a column, so sheets and dialogs open.
struct Host : FramedColumn {
    Host() { showColumn({700, 1200}); }
    // Hands the widget back with its own type, so a test can build, place and keep a card in one
    // expression.
    template <typename W> W *add(W *w) { return addAtTop(w); }
};

// Searches the whole subtree, so comparing the result with a one-entry list also proves that no
// other tag is in the row.
QStringList tagTexts(const QWidget *w)
{
    QStringList out;
    for (Tag *t : w->findChildren<Tag *>())
        out << t->text();
    return out;
}

// Finds a row by its object name first and its accessible name second. It gives null when there is
// no such row, which the tests use to check that a holiday is gone; with two rows of one name the
// first is returned.
QWidget *row(const QWidget *card, const QString &name)
{
    for (QWidget *r : card->findChildren<QWidget *>("HolidayRow"))
        if (r->accessibleName() == name)
            return r;
    return nullptr;
}

// Opens the card once it has its list, and its holiday form.
bool openForm(LeaveCard *card)
{
    // Waiting for the data means the first GET has been answered when this returns, so a test may
    // then script a different answer for the next read without touching the first one.
    if (!waitUntil([&] { return card->data().has_value(); }))
        return false;
    // This flips the card, so the card has to be closed when openForm is called.
    card->toggle();
    QAbstractButton *add = nullptr;
    // The button is looked up afresh on each poll, and it must have a width before it counts: the
    // click below goes to the centre of the widget, which means nothing until it is laid out.
    if (!waitUntil([&] { return (add = findButton(card, "ADD")) && add->width() > 0; }))
        return false;
    QTest::mouseClick(add, Qt::LeftButton);
    // True says only that ADD was clicked. Callers check isAdding() or look for the form's fields
    // themselves.
    return true;
}

// Picks `day` in the calendar sheet of the date field `label`.
bool pickDay(Host &h, const QWidget *card, const QString &label, QDate day)
{
    // The field is found by its label, "From" or "To". A missing field or a sheet that does not
    // open gives false instead of a crash, so callers wrap the call in QVERIFY.
    QAbstractButton *field = findButton(card, label);
    if (!field)
        return false;
    QTest::mouseClick(field, Qt::LeftButton);
    if (!waitUntil([&] { return h.overlay() && h.overlay()->findChild<DatePicker *>(); }))
        return false;
    auto *picker = h.overlay()->findChild<DatePicker *>();
    // The picker is set to the day directly and that day's button is then clicked, so no test has
    // to page through months to reach a distant date.
    picker->setSelected(day);
    QTest::mouseClick(picker->dayButton(day), Qt::LeftButton);
    auto *date = qobject_cast<PickField *>(field);
    // Success needs both the sheet gone and the field holding the day in ISO form, for example
    // "2026-01-26". Returning earlier would let the next click land while the sheet is still over
    // the form.
    return waitUntil([&] { return h.overlay() == nullptr && date->value() == day.toString(Qt::ISODate); });
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once for every row.
// The class has no fields, so nothing carries over: a card test makes its own Host, scripts the
// answers on h.app.fake, and only then builds the card, because the card starts its read by
// itself. It then waits for the data, drives the card with clicks and keys, and checks both what
// is shown and what was sent. Scripting a method and path again changes the answer for the
// requests that follow, which is how one test goes from a failure to a success.
class TstBatchesCards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Tabs: a key that matches nothing underlines nothing, a shared key
    // underlines both; a count shows as a tag; a tap tells the key.
    void tabs()
    {
        // Declared before the strip because the callback holds it by reference and must not
        // outlive it.
        QStringList taps;
        // Two entries share the key "A" to show that selection goes by key and not by position.
        // The missing count of the second is nullopt, which is different from a count of zero.
        UnderlineTabs strip({{"all", "All", 48}, {"A", "Sec A", std::nullopt}, {"A", "Again", 2}}, "A",
                            [&](const QString &k) { taps << k; });
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        const auto tabs = strip.tabs();
        QCOMPARE(tabs.size(), 3);
        QVERIFY(!tabs[0]->isSelected());
        QVERIFY(tabs[1]->isSelected());
        QVERIFY(tabs[2]->isSelected());
        QCOMPARE(tabs[0]->count(), 48);
        // The count is an optional, so this checks that there is none.
        QVERIFY(!tabs[1]->count());
        QCOMPARE(tabs[2]->count(), 2);
        QTest::mouseClick(tabs[0], Qt::LeftButton);
        // Comparing the whole list proves that one click reports once, and with the key "all" and
        // not the label "All".
        QCOMPARE(taps, QStringList({"all"}));

        // No callback is given here; only the initial selection is looked at and nothing is
        // clicked.
        UnderlineTabs none({{"all", "All", 1}}, "nothing", {});
        QVERIFY(!none.tabs()[0]->isSelected());
    }

    // clang-format off
    void studentRow_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("line");
        // Each part is joined only when it has something to say, so separators never stand alone.
        // With no id, no roll number and the section hidden the line is empty, and a section that
        // is just a dash counts as no section even when sections are shown: roll 7 then gives
        // "Roll 7".
        QTest::newRow("all") << "OAK-1" << "4" << "B" << true << "OAK-1 \u00b7 Roll 4 \u00b7 Sec B";
        QTest::newRow("hidden section") << "OAK-1" << "4" << "B" << false << "OAK-1 \u00b7 Roll 4";
        QTest::newRow("nothing") << "" << "" << "B" << false << "";
        QTest::newRow("dash section") << "" << "7" << "\u2014" << true << "Roll 7";
    }
    // clang-format on
    void studentRow()
    {
        QFETCH(QString, id);
        QFETCH(QString, roll);
        QFETCH(QString, section);
        QFETCH(bool, show);
        QFETCH(QString, line);
        BatchStudent st;
        st.instituteId = id;
        st.rollNo = roll;
        st.section = section;
        st.fullName = "Asha Rao";
        st.status = "left";
        QCOMPARE(StudentRow::detailLine(st, show), line);
        StudentRow w(st, show);
        // An empty detail line gets no label of its own, so the "nothing" row has one label and
        // the others have two.
        QCOMPARE(w.findChildren<QLabel *>().size(), line.isEmpty() ? 1 : 2);
        Tag *tag = w.findChild<Tag *>();
        // The status "left" is the same in every data row, so the tag is expected whatever the
        // detail line holds.
        QCOMPARE(tag->text(), "INACTIVE");
        QCOMPARE(tag->tone(), TagTone::strike);
    }

    // The card's subtitle and badge follow the service's counts; rows show
    // their dates, scope and days.
    // clang-format off
    void leaveList_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("badge");
        // The rows cover the singular and plural of both words separately: 3 holidays with 7 days,
        // 1 with 1, and 2 with 5.
        QTest::newRow("three") << kHolidays << 200 << "3 holidays \u00b7 7 days closed" << "3";
        QTest::newRow("one") << QByteArray(R"({"holidays":[{"id":"a","name":"X","from":"2025-01-01"}],"totalDays":1})")
                             << 200 << "1 holiday \u00b7 1 day closed" << "1";
        // These two holidays carry no days of their own, yet 5 is expected: the number of days
        // comes from totalDays and is not added up from the entries.
        QTest::newRow("two, five days") << QByteArray(R"({"holidays":[{"id":"a"},{"id":"b"}],"totalDays":5})") << 200
                                        << "2 holidays \u00b7 5 days closed" << "2";
        QTest::newRow("none") << QByteArray(R"({"holidays":[],"totalDays":0})") << 200
                              << "No holidays for this grade yet" << "0";
    }
    // clang-format on
    void leaveList()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, subtitle);
        QFETCH(QString, badge);
        Host h;
        h.app.fake.on("GET", "/holidays").json(status, reply);
        int told = 0;
        auto *card = h.add(new LeaveCard("2025-26", "Grade 5", 3, [&](const HolidayData &) { ++told; }));
        // Nothing has run the event loop since the card was built, so the reply cannot have been
        // read yet and the placeholder must be standing.
        QVERIFY(card->data() == std::nullopt);
        QVERIFY(card->findChild<Skeleton *>());
        QVERIFY(waitUntil([&] { return card->data().has_value(); }));
        QVERIFY(!card->isOpen());
        // The index 3 given to the constructor is shown padded to two digits.
        QCOMPARE(card->shownIndex(), "03");
        QVERIFY(showsText(card, subtitle));
        QCOMPARE(card->badgeTag()->text(), badge);
        // The listener hears of the first successful read as well, not only of later changes.
        QCOMPARE(told, status == 200 ? 1 : 0);
        card->toggle();
        // The empty list replaces the hint about the timetable calendar with a text that says what
        // to add; the two are never expected together.
        if (badge == "0") {
            QVERIFY(showsText(card, "No holidays yet \u2014 add government holidays, exam holidays or vacations."));
            QVERIFY(!showsText(card, "Holidays show on the section timetable calendar."));
        } else {
            QVERIFY(showsText(card, "Holidays show on the section timetable calendar."));
        }
        // Only the shared fixture has names, dates and scopes worth checking row by row; the other
        // replies are there for their counts.
        if (reply == kHolidays) {
            QWidget *one = row(card, "Independence Day");
            QVERIFY(showsText(one, "Government holiday \u00b7 all grades")); // all grades unless false
            QVERIFY(showsText(one, "15 Aug"));
            QCOMPARE(tagTexts(one), QStringList({"1D"}));
            QWidget *span = row(card, "Diwali break");
            // h2 also names Grade 4, but its allGrades flag is true and wins over the class name.
            QVERIFY(showsText(span, "Vacation \u00b7 all grades"));
            QVERIFY(showsText(span, "20 Oct \u2013 24 Oct"));
            // h3 is the one with allGrades set to false, so its class name is shown. Its empty
            // "to" leaves a single date with no range.
            QVERIFY(showsText(row(card, "Prep"), "Exam holiday \u00b7 Grade 5"));
            QVERIFY(showsText(row(card, "Prep"), "29 Sep"));
        }
        // The pairs are compared as an ordered list, so a further parameter or a different order
        // would fail as well.
        const auto q = h.app.fake.last("GET", "/holidays")->queryItems();
        QCOMPARE(q, (QList<QPair<QString, QString>>{{"year", "2025-26"}, {"grade", "Grade 5"}}));
    }

    // Adding: the button waits for a name and a From day; the name goes out
    // trimmed, an empty To as From, with the card's grade; the reply
    // replaces the list, tells the listener and closes the form. A second
    // press while it saves sends nothing.
    // A failed read of the holidays is a failure with TRY AGAIN, never "no
    // holidays": TRY AGAIN is reached by Tab in its card, before the cards
    // below; from the keyboard, a retry that fails again gives it the focus
    // back, one that succeeds leaves the focus in the card.
    void leaveListFailed()
    {
        Host h;
        h.app.fake.on("GET", "/holidays").json(500, R"({"message":"no"})");
        int told = 0;
        auto *card = h.add(new LeaveCard("2025-26", "Grade 5", 3, [&](const HolidayData &) { ++told; }));
        // A focusable widget after the card gives Tab somewhere to go, so the order can be checked
        // on both sides of TRY AGAIN.
        auto *below = h.add(new Button(QStringLiteral("BELOW")));
        card->toggle();
        FailureNote *note = nullptr;
        // The pointer is set inside the condition, because the note exists only once the failed
        // reply has been read.
        QVERIFY(waitUntil([&] { return (note = card->findChild<FailureNote *>()) && note->isVisible(); }));
        QCOMPARE(note->text(), QStringLiteral("Could not load the holidays."));
        QVERIFY(showsText(card, "Not loaded"));
        QVERIFY(!showsText(card, "No holidays"));
        QVERIFY(card->data() == std::nullopt);
        QCOMPARE(told, 0);
        // A guarded pointer, since a retry can replace the note together with its button. It turns
        // null if the button is deleted, and the comparison further down still works then.
        QPointer<Button> retry = note->retryButton();
        QVERIFY(retry);
        // Keyboard focus is given only in an active window, so the focus checks below depend on
        // this wait.
        h.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.frame.get()));
        // Starting from ADD, one Tab must reach TRY AGAIN and the next must leave the card for
        // BELOW.
        findButton(card, "ADD")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), retry.data());
        QTest::keyClick(retry, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), below);
        // Focus is put back with the Tab reason, as the retry is to be pressed from the keyboard
        // and the reason is checked afterwards.
        retry->setFocus(Qt::TabFocusReason);

        // The count is taken relative to the reads so far, so the test does not depend on how many
        // came before.
        const int reads = h.app.fake.count("GET", "/holidays");
        QTest::keyClick(retry, Qt::Key_Space);
        QTRY_COMPARE(h.app.fake.count("GET", "/holidays"), reads + 1);
        // While the old note stands its button equals the saved one and the wait goes on. A
        // different button means the second failure has been shown.
        QVERIFY(waitUntil([&] { return (note = card->findChild<FailureNote *>()) && note->retryButton() != retry; }));
        QTRY_VERIFY(note->retryButton()->hasFocus());
        // The reason has to survive as well as the focus, so that the new button is treated as
        // reached by keyboard like the one it replaces.
        QCOMPARE(focusReasonOf(note->retryButton()), Qt::TabFocusReason);

        h.app.fake.on("GET", "/holidays").json(kHolidays);
        QTest::keyClick(note->retryButton(), Qt::Key_Space);
        QVERIFY(waitUntil([&] { return card->data().has_value(); }));
        QVERIFY(!card->findChild<FailureNote *>());
        // Two failed reads told the listener nothing; only the successful one did.
        QCOMPARE(told, 1);
        QVERIFY(showsText(card, "3 holidays \u00b7 7 days closed"));
        QWidget *focus = QApplication::focusWidget();
        // TRY AGAIN is gone by now, so the focus needs a new place. Any widget in the card will
        // do; the test does not fix which.
        QVERIFY(focus && (focus == card || card->isAncestorOf(focus)));
    }

    void addHoliday()
    {
        // Today is fixed at 10 March 2026 so that the picker's range, checked at the end, is the
        // same whenever the test runs.
        Clock::Fixed today(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        Host h;
        h.app.fake.on("GET", "/holidays").json(R"({"holidays":[],"totalDays":0})");
        QList<HolidayData> told;
        // The year and grade hold a plus, an ampersand, a hash, spaces and an accented letter,
        // which would change or cut a query string if they were not encoded. They are checked both
        // in the POST body and in the GET query.
        auto *card = h.add(new LeaveCard("2025 + & #é", "Grade 1 & 2", 3, [&](const HolidayData &d) { told << d; }));
        QVERIFY(openForm(card));
        QVERIFY(card->isAdding());
        QVERIFY(card->isAdding());
        QVERIFY(findButton(card, "CLOSE"));
        auto *name = qobject_cast<Input *>(findByName(card, "Holiday name"));
        QVERIFY(name);
        QCOMPARE(name->hint(), "Holiday name (e.g. Republic Day)");
        QAbstractButton *add = findButton(card, "ADD HOLIDAY");
        QVERIFY(!add->isEnabled());
        // Three spaces and a valid date: the date alone must not enable the button, so the name
        // has to be judged after trimming.
        QTest::keyClicks(name, "   ");
        QVERIFY(pickDay(h, card, "From", QDate(2026, 1, 26)));
        QVERIFY(!add->isEnabled()); // a blank name
        name->clear();
        QTest::keyClicks(name, "  Republic Day ");
        QVERIFY(add->isEnabled()); // no To needed

        // The category sheet lists five, the current one first.
        QTest::mouseClick(findButton(card, "Government holiday"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.overlay() != nullptr; }));
        for (const QString &c : holidayCategories())
            QVERIFY2(findButton(h.overlay(), c), qPrintable(c));
        QTest::mouseClick(inPlace(h.overlay(), "Local holiday"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.overlay() == nullptr; }));
        QVERIFY(waitUntil([&] { return findButton(card, "Local holiday") != nullptr; }));

        // The delay keeps the request under way long enough for SAVING to be seen and pressed a
        // second time. With an immediate answer the form could close before the wait noticed it.
        h.app.fake.on("POST", "/holidays").json(kHolidays).delay(300);
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return findButton(card, "SAVING\u2026") != nullptr; }));
        QTest::mouseClick(findButton(card, "SAVING\u2026"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !card->isAdding(); }));
        QCOMPARE(h.app.fake.count("POST", "/holidays"), 1);
        // Compared byte for byte, so the order of the keys counts too. The typed name had spaces
        // on both ends and goes out without them, and "to" repeats 2026-01-26 because no To was
        // picked.
        QCOMPARE(h.app.fake.last("POST", "/holidays")->body,
                 QByteArray(R"({"year":"2025 + & #é","name":"Republic Day","category":"Local holiday",)"
                            R"("from":"2026-01-26","to":"2026-01-26","allGrades":true,"grade":"Grade 1 & 2"})"));
        // Once for the empty list read at the start and once for the reply to the POST, which
        // carries the three holidays itself.
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.last().holidays.size(), 3);
        QCOMPARE(card->badgeTag()->text(), "3");
        QVERIFY(row(card, "Diwali break"));
        // The picker's range follows today.
        QCOMPARE(holidayFirstDay(Clock::now().date()), QDate(2025, 1, 1));
        QCOMPARE(holidayLastDay(Clock::now().date()), QDate(2029, 1, 1));
        // Bad input reaches the query exactly.
        QCOMPARE(h.app.fake.last("GET", "/holidays")->queryItems(),
                 (QList<QPair<QString, QString>>{{"year", "2025 + & #é"}, {"grade", "Grade 1 & 2"}}));
    }

    // A refusal stands in a callout with the fields kept; another failure
    // shows its own description.
    // clang-format off
    void addRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        // An empty expected text stands for "any text": that row answers 200 with an array, which
        // is valid JSON but not the object the card needs, and only the presence of a description
        // is checked.
        QTest::newRow("refused") << 400 << "The last day is before the first.";
        QTest::newRow("not an object") << 200 << "";
    }
    // clang-format on
    void addRefused()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        Host h;
        h.app.fake.on("GET", "/holidays").json(R"({"holidays":[],"totalDays":0})");
        // The empty grade makes this the card for the whole year, and the listener is left out, as
        // it is optional.
        auto *card = h.add(new LeaveCard("2025-26", "", 4));
        QVERIFY(openForm(card));
        QVERIFY(card->isAdding());
        auto *name = qobject_cast<QLineEdit *>(findByName(card, "Holiday name"));
        QTest::keyClicks(name, "Onam");
        QVERIFY(pickDay(h, card, "From", QDate::currentDate()));
        // To lies three days before From. The form still sends it, and it is the service's refusal
        // that is shown.
        QVERIFY(pickDay(h, card, "To", QDate::currentDate().addDays(-3)));
        h.app.fake.on("POST", "/holidays")
            .json(status,
                  status == 400 ? QByteArray(R"({"message":"The last day is before the first."})") : QByteArray("[1]"));
        QTest::mouseClick(findButton(card, "ADD HOLIDAY"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return card->findChild<Callout *>() != nullptr; }));
        Callout *c = card->findChild<Callout *>();
        QVERIFY(c->isStrong());
        if (!shown.isEmpty())
            QCOMPARE(c->text(), shown);
        else
            QVERIFY(!c->text().isEmpty());
        QVERIFY(card->isAdding());
        QCOMPARE(name->text(), "Onam");
        // The form has to be usable again after a failure, so the user can correct the date and
        // send once more.
        QVERIFY(findButton(card, "ADD HOLIDAY")->isEnabled());
        // The whole year's card sends no grade.
        QVERIFY(!h.app.fake.last("POST", "/holidays")->bodyKeys().contains("grade"));
        // Just the year is left in the query: with no grade the parameter is dropped, not sent
        // empty.
        QCOMPARE(h.app.fake.last("GET", "/holidays")->queryItems().size(), 1);
    }

    // An addition whose answer was lost says it may have gone through and
    // reads the list again before ADD HOLIDAY is offered again; the read
    // tells which it was. A retry refused as there already counts as done.
    // clang-format off
    void addAnswerLost_data()
    {
        QTest::addColumn<int>("read"); // what the list read back answers
        QTest::addColumn<bool>("stored");
        // Three outcomes of the read after the lost answer: it shows the holiday, it does not, or
        // it fails and decides nothing.
        QTest::newRow("stored") << 200 << true;
        QTest::newRow("not stored") << 200 << false;
        QTest::newRow("read fails, retry refused as there") << 500 << false;
    }
    // clang-format on
    void addAnswerLost()
    {
        QFETCH(int, read);
        QFETCH(bool, stored);
        const QByteArray none = R"({"holidays":[],"totalDays":0})";
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        // DAY becomes today in both places, matching what the form sends when only From is picked.
        // The replacement is case-sensitive, so the "days" key stays as it is.
        const QByteArray onam = QByteArray(R"({"holidays":[{"id":"h9","name":"Onam","category":"Government holiday",
            "from":"DAY","to":"DAY","days":1}],"totalDays":1})")
                                    .replace("DAY", day.toUtf8());
        Host h;
        h.app.fake.on("GET", "/holidays").json(none);
        auto *card = h.add(new LeaveCard("2025-26", "", 4));
        QVERIFY(openForm(card));
        QTest::keyClicks(qobject_cast<QLineEdit *>(findByName(card, "Holiday name")), "Onam");
        QVERIFY(pickDay(h, card, "From", QDate::currentDate()));
        // From here the POST gets no answer, and the GET that follows it is held back until
        // release(), so the state between the two can be checked at leisure.
        h.app.fake.on("POST", "/holidays").drop();
        h.app.fake.on("GET", "/holidays").json(read, stored ? onam : none).held();
        QTest::mouseClick(findButton(card, "ADD HOLIDAY"), Qt::LeftButton);
        // The three are the first read, the POST without an answer and the second read.
        QVERIFY(h.app.fake.waitForRequests(3));
        QVERIFY(waitUntil([&] { return h.app.fake.heldCount() == 1; }));
        QTRY_VERIFY(card->findChild<Callout *>() && card->findChild<Callout *>()->text() == unsure::text());
        // Not offered again while the list is read.
        QVERIFY(!findButton(card, "SAVING\u2026")->isEnabled());
        h.app.fake.release();
        // The holiday is in the list read back, so the form closes as after a normal save and the
        // POST is not repeated.
        if (stored) {
            QVERIFY(waitUntil([&] { return !card->isAdding(); }));
            QCOMPARE(h.message(), unsure::recordedText());
            QVERIFY(row(card, "Onam"));
            QCOMPARE(h.app.fake.count("POST", "/holidays"), 1);
            return;
        }
        QAbstractButton *add = nullptr;
        QVERIFY(waitUntil([&] { return (add = findButton(card, "ADD HOLIDAY")) && add->isEnabled(); }));
        // A successful read without the holiday settles the matter, so the text changes. A failed
        // read leaves it open, so the first text stays.
        QCOMPARE(card->findChild<Callout *>()->text(), read == 200 ? unsure::notShownText() : unsure::text());
        if (read == 200)
            return;
        // The earlier attempt may have been stored, so a 409 to the retry is taken as proof that
        // it was. The refusal carries no list, which is why a GET holding the holiday is scripted
        // beside it.
        h.app.fake.on("POST", "/holidays").json(409, R"({"message":"Onam is already a holiday."})");
        h.app.fake.on("GET", "/holidays").json(onam);
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !card->isAdding(); }));
        QCOMPARE(h.message(), unsure::recordedText());
        QVERIFY(row(card, "Onam"));
        QCOMPARE(h.app.fake.count("POST", "/holidays"), 2);
    }

    // A removal whose answer was lost says it may have gone through; the
    // holiday stays busy until the list read again tells which it was. A
    // retry refused as not found counts as removed.
    // clang-format off
    void removeAnswerLost_data()
    {
        QTest::addColumn<int>("read"); // what the list read back answers
        QTest::addColumn<bool>("removed");
        QTest::newRow("removed") << 200 << true;
        QTest::newRow("not removed") << 200 << false;
        QTest::newRow("read fails, retry refused as not found") << 500 << false;
    }
    // clang-format on
    void removeAnswerLost()
    {
        QFETCH(int, read);
        QFETCH(bool, removed);
        const QByteArray without = R"({"holidays":[{"id":"h1","name":"Independence Day"}],"totalDays":1})";
        Host h;
        h.app.fake.on("GET", "/holidays").json(kHolidays);
        auto *card = h.add(new LeaveCard("2025-26", "", 4));
        QVERIFY(waitUntil([&] { return card->data().has_value(); }));
        card->toggle();
        // Used twice: for the removal whose answer is lost and, in the last data row, for the
        // retry.
        auto remove = [&] {
            QTest::mouseClick(findButton(card, "Remove Diwali break"), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return h.overlay() != nullptr; }));
            QTest::mouseClick(inPlace(h.overlay(), "REMOVE"), Qt::LeftButton);
        };
        h.app.fake.on("DELETE", "/holidays").drop();
        h.app.fake.on("GET", "/holidays").json(read, removed ? without : kHolidays).held();
        remove();
        QVERIFY(waitUntil([&] { return h.app.fake.heldCount() == 1; }));
        // A removal has no form to hold a callout, so the text comes as a message of the frame.
        QVERIFY(waitUntil([&] { return h.message() == unsure::text(); }));
        QVERIFY(card->isRemoving("h2"));
        h.app.fake.release();
        QVERIFY(waitUntil([&] { return !card->isRemoving("h2"); }));
        if (read == 200) {
            QCOMPARE(h.message(), removed ? unsure::recordedText() : unsure::notShownText());
            // One comparison serves both rows: the holiday must be gone if it was removed and
            // still there if it was not.
            QCOMPARE(row(card, "Diwali break") == nullptr, removed);
            QCOMPARE(h.app.fake.count("DELETE", "/holidays"), 1);
            return;
        }
        QCOMPARE(h.message(), unsure::text());
        // A 404 counts as success here only because the first attempt was left undecided. In
        // removeHoliday the same answer to a first attempt is a plain refusal and the holiday
        // stays.
        h.app.fake.on("DELETE", "/holidays").json(404, R"({"message":"No such holiday."})");
        h.app.fake.on("GET", "/holidays").json(without);
        remove();
        QVERIFY(waitUntil([&] { return h.message() == unsure::recordedText(); }));
        QVERIFY(waitUntil([&] { return !row(card, "Diwali break"); }));
        QCOMPARE(h.app.fake.count("DELETE", "/holidays"), 2);
    }

    // Esc in the holiday form, or on its CLOSE, closes it (the focus back on
    // ADD) before it leaves the screen.
    void escapeClosesTheForm()
    {
        Host h;
        h.app.fake.on("GET", "/holidays").json(R"({"holidays":[],"totalDays":0})");
        // The card sits on a page shown over the home page, so that Esc has a screen to leave and
        // the test can tell closing the form from closing the page.
        auto *page = new Page(QStringLiteral("Leave"));
        auto *card = new LeaveCard("2025-26", "", 4);
        (new QVBoxLayout(page->body()))->addWidget(card);
        nav::show(h.frame->home(), page);
        // Turns null once the page is deleted, which is how the end of the test sees that the page
        // was left.
        const QPointer<Page> open = page;
        QVERIFY(openForm(card));
        QAbstractButton *close = findButton(card, "CLOSE");
        QVERIFY(close);
        close->setFocus(Qt::TabFocusReason);
        QTest::keyClick(close, Qt::Key_Escape);
        QTRY_VERIFY(!card->isAdding());
        // The guard is tested first, so a page that had gone would fail here without the stack
        // being looked at.
        QVERIFY(open && h.frame->stack()->top() == page);
        QTest::mouseClick(findButton(card, "ADD"), Qt::LeftButton);
        QWidget *name = findByName(card, "Holiday name");
        QTRY_VERIFY(name && name->hasFocus());
        QTest::keyClicks(name, "Onam");
        // The same key again, this time from the name field with text in it: it closes the form
        // without leaving the page or sending the text.
        QTest::keyClick(name, Qt::Key_Escape);
        QTRY_VERIFY(!card->isAdding());
        QVERIFY(open && h.frame->stack()->top() == page);
        QAbstractButton *toggle = findButton(card, "ADD");
        QTRY_VERIFY(toggle && toggle->hasFocus());
        // With the form closed there is nothing left in the card for Esc to close, so this press
        // goes to the page.
        QTest::keyClick(toggle, Qt::Key_Escape);
        QTRY_VERIFY(open.isNull());
        QCOMPARE(h.app.fake.count("POST", "/holidays"), 0);
    }

    // The open card with its rows and the add form half filled, for a look.
    // clang-format off
    void holidayFormShots_data()
    {
        // Each row gives the theme, the width and the file name's ending, so every width is drawn
        // in both themes.
        addShotRows(
            {{false, 700, "light"}, {true, 700, "dark"}, {false, 360, "narrow_light"}, {true, 360, "narrow_dark"}});
    }
    // clang-format on
    void holidayFormShots()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(QString, suffix);
        Host h;
        h.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        h.frame->resize(width, 1000);
        h.app.fake.on("GET", "/holidays").json(kHolidays);
        auto *card = h.add(new LeaveCard("2025-26", "Grade 1", 3));
        QVERIFY(openForm(card));
        QTest::keyClicks(findByName(card, "Holiday name"), "Founders Day");
        QVERIFY(pickDay(h, card, "From", QDate(2025, 11, 14)));
        // The frame has to come to rest after the date sheet closes; otherwise the picture could
        // catch it halfway.
        QVERIFY(settle(h.frame.get()));
        // The path is joined from adjacent string literals, so ILV_SCREENSHOTS must be defined as
        // one. The last row is saved as holiday_form_narrow_dark.png.
        QVERIFY(renderShot(h.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/batches/holiday_form_") + suffix + ".png"));
    }

    // Removing asks first; Cancel and a click outside send nothing;
    // REMOVE sends the id and shows the reply, and the holiday is not
    // offered again meanwhile; a refusal changes nothing.
    void removeHoliday()
    {
        Host h;
        h.app.fake.on("GET", "/holidays").json(kHolidays);
        auto *card = h.add(new LeaveCard("2025-26", "", 4));
        QVERIFY(waitUntil([&] { return card->data().has_value(); }));
        card->toggle();
        // Gives back whether the dialog opened, so each call can be checked in the test itself.
        auto remove = [&] {
            QTest::mouseClick(findButton(card, "Remove Diwali break"), Qt::LeftButton);
            return waitUntil([&] { return h.overlay() != nullptr; });
        };
        QVERIFY(remove());
        QVERIFY(showsText(h.overlay(), "Remove holiday"));
        QVERIFY(showsText(h.overlay(), "Remove \"Diwali break\"?"));
        QTest::mouseClick(inPlace(h.overlay(), "Cancel"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.overlay() == nullptr; }));
        QVERIFY(remove());
        // The click has to go to whichever widget covers that corner of the frame, and mapFrom
        // turns the frame's point (5, 5) into that widget's own coordinates.
        QWidget *outside = h.frame->childAt(QPoint(5, 5)); // the scrim around the dialog
        QVERIFY(outside);
        QTest::mouseClick(outside, Qt::LeftButton, Qt::NoModifier, outside->mapFrom(h.frame.get(), QPoint(5, 5)));
        QVERIFY(waitUntil([&] { return h.overlay() == nullptr; }));
        // That nothing was sent cannot be waited for, so the test lets a short time pass before it
        // counts.
        quietFor(30);
        QCOMPARE(h.app.fake.count("DELETE", "/holidays"), 0);

        h.app.fake.on("DELETE", "/holidays").json(404, R"({"message":"No such holiday."})");
        QVERIFY(remove());
        QTest::mouseClick(inPlace(h.overlay(), "REMOVE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.app.fake.count("DELETE", "/holidays") == 1; }));
        // The count of requests rises when the service receives one, which is before the card has
        // read the answer. Checking the list without this wait could pass too early.
        QVERIFY(waitUntil([&] { return !card->isRemoving("h2"); })); // the refusal has been read
        QCOMPARE(card->data()->holidays.size(), 3);

        // While the removal runs the holiday is not asked about again.
        h.app.fake.on("DELETE", "/holidays")
            .json(R"({"holidays":[{"id":"h1","name":"Independence Day"}],"totalDays":1})")
            .delay(300);
        // The reply is delayed by 300 ms, so the dialog is gone while the removal is still under
        // way, and h2 must be busy in between.
        QVERIFY(remove());
        QTest::mouseClick(inPlace(h.overlay(), "REMOVE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.app.fake.count("DELETE", "/holidays") == 2 && h.overlay() == nullptr; }));
        QVERIFY(card->isRemoving("h2"));
        QTest::mouseClick(findButton(card, "Remove Diwali break"), Qt::LeftButton);
        // Much shorter than the 300 ms delay, so the click is judged while the first removal still
        // runs.
        quietFor(50);
        QVERIFY(h.overlay() == nullptr);
        QVERIFY(waitUntil([&] { return card->data()->holidays.size() == 1; }));
        // One refused and one carried out; the click made meanwhile added none.
        QCOMPARE(h.app.fake.count("DELETE", "/holidays"), 2);
        // The year and the id are all that is sent.
        QCOMPARE(h.app.fake.last("DELETE", "/holidays")->body, R"({"year":"2025-26","id":"h2"})");
        QVERIFY(!row(card, "Diwali break"));
    }

    // A holiday the service sent without an id cannot be removed: its control
    // stays disabled and a click sends nothing.
    void holidayWithoutId()
    {
        Host h;
        h.app.fake.on("GET", "/holidays")
            .json(
                R"({"holidays":[{"name":"Nameless","from":"2025-01-01"},{"id":"h9","name":"Kept","from":"2025-01-02"}],"totalDays":2})");
        auto *card = h.add(new LeaveCard("2025-26", "", 4));
        QVERIFY(waitUntil([&] { return card->data().has_value(); }));
        card->toggle();
        QAbstractButton *without = findButton(card, "Remove Nameless");
        // The second holiday differs in having an id, so its enabled control shows that the
        // missing id is what disables the first.
        QAbstractButton *with = findButton(card, "Remove Kept");
        QVERIFY(without && with);
        QVERIFY(!without->isEnabled());
        QVERIFY(with->isEnabled());
        QTest::mouseClick(without, Qt::LeftButton);
        quietFor(50);
        QVERIFY(h.overlay() == nullptr);
        QCOMPARE(h.app.fake.count("DELETE", "/holidays"), 0);
    }

    // clang-format off
    void examSubtitle_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("subtitle");
        // "dated" and "undated" differ only in the exam's date: the dated count falls from 1 to 0
        // while the chapter stays counted.
        QTest::newRow("dated") << QByteArray(R"({"exams":[{"name":"U1","date":"2025-07-01","subjects":[{"name":"Maths","chapters":[{"name":"Sets"}]}]}]})")
                               << 200 << "1 exam \u00b7 1 dated \u00b7 1 chapter tagged";
        QTest::newRow("undated") << QByteArray(R"({"exams":[{"name":"U1","subjects":[{"name":"Maths","chapters":[{"name":"Sets"}]}]}]})")
                                 << 200 << "1 exam \u00b7 0 dated \u00b7 1 chapter tagged";
        // Only A has a date and only B has chapters, so the line must count over all exams: 2
        // exams, 1 dated, and x and y as 2 chapters.
        QTest::newRow("two") << QByteArray(R"({"exams":[{"name":"A","date":"2025-07-01"},{"name":"B","subjects":[{"name":"S","chapters":[{"name":"x"},{"name":"y"}]}]}]})")
                             << 200 << "2 exams \u00b7 1 dated \u00b7 2 chapters tagged";
        // A reply without an "exams" key is read as an empty list and not as a failure.
        QTest::newRow("none") << QByteArray(R"({})") << 200 << "0 exams \u00b7 0 dated \u00b7 0 chapters tagged";
        // A failed read is told as one, not as a grade without exams.
        QTest::newRow("failed") << QByteArray(R"({"message":"no"})") << 403 << "Not loaded";
    }
    // clang-format on
    void examSubtitle()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, subtitle);
        Host h;
        h.app.fake.on("GET", "/exams/grade").json(status, reply);
        auto *card = h.add(new GradeExamsCard("2025-26", "Grade 1", 4));
        QVERIFY(card->findChild<Skeleton *>());
        // This wait has to end in the failed row too, so exams() holds a value even after a
        // refused read. LeaveCard differs: its data() stays empty then, so a caller cannot tell
        // failure from success here by has_value().
        QVERIFY(waitUntil([&] { return card->exams().has_value(); }));
        QVERIFY(showsText(card, subtitle));
        const bool failed = status != 200;
        // Visibility is asked relative to the card, so the result does not depend on whether the
        // window itself is shown.
        QCOMPARE(card->badgeTag()->isVisibleTo(card), !failed);
        if (!failed)
            QCOMPARE(card->badgeTag()->text(), QString::number(card->exams()->size()));
        card->toggle();
        if (failed)
            QVERIFY(showsText(card, "Could not load the exams."));
        else if (card->exams()->isEmpty())
            QVERIFY(showsText(card, "No exams for this grade yet \u2014 add them in Exam Cell."));
    }

    // A row shows its date or "no date"; opened, it lists only subjects with
    // chapters, or the note when none has any.
    void examRows()
    {
        Host h;
        // Half-yearly has 2 + 0 + 1 = 3 chapters with one subject empty, and Annual has no date
        // and a single subject without chapters, so the two rows cover both the list and the note.
        h.app.fake.on("GET", "/exams/grade").json(R"({"exams":[
          {"name":"Half-yearly","date":"2025-10-06","subjects":[
            {"name":"Maths","chapters":[{"name":"Sets"},{"name":"Lines"}]},{"name":"Art","chapters":[]},
            {"name":"Science","chapters":[{"name":"Cells"}]}]},
          {"name":"Annual","subjects":[{"name":"Maths","chapters":[]}]}]})");
        auto *card = h.add(new GradeExamsCard("2025-26", "Grade 1"));
        QVERIFY(waitUntil([&] { return card->exams().has_value(); }));
        // No index was passed to the constructor, so none is shown.
        QCOMPARE(card->shownIndex(), "");
        card->toggle();
        QWidget *half = findByName(card, "Half-yearly");
        QWidget *annual = nullptr;
        // Looks among the rows themselves, because the date tag and the note checked below are
        // searched for inside what is found here.
        for (QWidget *r : card->findChildren<QWidget *>("ExamRow"))
            if (r->accessibleName() == "Annual")
                annual = r;
        QVERIFY(half && annual);
        QCOMPARE(annual->findChild<Tag *>("ExamDate")->text(), "NO DATE");
        QCOMPARE(annual->findChild<Tag *>("ExamDate")->tone(), TagTone::outline);
        QVERIFY(showsText(half, "3 chapters tagged"));
        QTest::mouseClick(findButton(card, "Half-yearly"), Qt::LeftButton);
        QVERIFY(showsText(card, "Maths \u00b7 2 chapters"));
        QVERIFY(showsText(card, "Science \u00b7 1 chapter"));
        // Art has an empty chapter list, so opening the row must leave it out instead of showing a
        // zero.
        QVERIFY(!showsText(card, "Art \u00b7 0 chapters"));
        QTest::mouseClick(findButton(card, "Annual"), Qt::LeftButton);
        // Searched in the Annual row and not in the card, which ties the note to the exam that was
        // opened.
        QVERIFY(showsText(annual, "No chapters tagged for this exam yet."));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TstBatchesCards)
#include "tst_batches_cards.moc"
