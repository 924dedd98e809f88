// The staff profile pager opened from the staff roll, against the scripted
// service: paging (a late reply stays with its member), the header, tiles and
// groups, the Assign chips and picks, the history tabs with add and remove,
// the salary card, deleting, and the roll closing while a reply is pending.

#include "core/clock.h"
#include "core/json.h"
#include "core/unsure_text.h"
#include "support/alert_checks.h"
#include "support/bar_room.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/people/profile_frame.h"
#include "ui/institute/people/staff_cards.h"
#include "ui/institute/people/staff_list_page.h"
#include "ui/institute/people/staff_profile_page.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/common.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Meera is record 0 and the fullest member: two departments, two subjects, no grades, batches 2 +
// 1 = 3, and salary credits stored out of date order (3/2023, 12/2024, 11/2024) so that sorting
// shows. Tests edit this text by exact bytes through reply(), so a change of spacing or line
// breaks here can leave those edits without a match.
const QByteArray kMeera = R"({"_id":"s1","staffId":"OAK-S-001","fullName":"Meera Iyer","role":"Teacher",
  "employeeType":"teaching","status":"active","gender":"female","account":{"ilvaranId":"ILV-TR-1"},
  "departments":["Science","Robotics"],"grades":[],"subjects":["Mathematics","Physics"],
  "joiningDate":"2019-06-01","experienceYears":7,"monthlySalary":45000,
  "salaryCredits":[{"month":3,"year":2023,"amount":40000,"status":"credited"},
                   {"month":12,"year":2024,"amount":45000,"status":"paid","creditedOn":"2025-01-01","mode":"Bank transfer"},
                   {"month":11,"year":2024,"amount":45000,"status":"paid","remarks":"Festival bonus"}],
  "workExperience":[{"_id":"we1","institutionName":"Oakvantry High","fromYear":"2019","toYear":"","isCurrent":true,
                     "subjects":[{"subject":"Maths","batches":2},{"subject":"Physics","batches":1}]},
                    {"_id":"we2","institutionName":"Riverside Academy","fromYear":"","toYear":"2015","isCurrent":false,
                     "subjects":[]}],
  "extraCurricular":[],
  "achievements":[{"_id":"ac1","title":"Best teacher","category":"Teaching","level":"District","year":"2021"}]})";

// Karan covers the gaps: an empty role, type and status, a single legacy department beside an
// empty list, notes made of spaces only, a salary of 0 and no credits. Tests expect these to read
// as NON-TEACHING, INACTIVE, one department ("Arts") and no notes.
const QByteArray kKaran = R"({"_id":"s2","staffId":"OAK-S-002","fullName":"Karan Malhotra","role":"",
  "employeeType":"","status":"","department":"Arts","departments":[],"grades":["9"],"notes":"   ",
  "experienceYears":0,"monthlySalary":0})";

// Ananya leaves out lists, department, notes and salary altogether, so absent keys are covered as
// well as empty ones. Joined 2025-06-01, she has one full year of service on the fixed date
// 2026-07-01 that the groups test uses.
const QByteArray kAnanya = R"({"_id":"s3","staffId":"OAK-S-003","fullName":"Ananya Rao","role":"Librarian",
  "employeeType":"non-teaching","status":"active","experienceYears":1,"joiningDate":"2025-06-01"})";

// The order here sets the record numbers passed to Screen::open(): 0 is Meera, 1 is Karan, 2 is
// Ananya. The pager's titles, such as "2 of 3", follow the same order.
QByteArray roll() { return "{\"staff\":[" + kMeera + "," + kKaran + "," + kAnanya + "]}"; }

// A member's record with some fields replaced, as a reply body.
QByteArray reply(QByteArray member, const QByteArray &from, const QByteArray &to)
{
    // Every occurrence of `from` is replaced, case-sensitively, in a copy of the record. Text that
    // matches nothing gives back the unedited record without a complaint, so a wrong `from` shows
    // up only as a later check that fails.
    member.replace(from, to);
    return "{\"staff\":" + member + "}";
}

// Texts of the tags under `root` in child order, which the callers compare as ordered lists.
// Visibility is judged relative to the window, so a tag that was hidden, or sits in a hidden
// parent, is left out.
QStringList tagTexts(const QWidget *root)
{
    QStringList out;
    for (const Tag *t : root->findChildren<Tag *>())
        if (t->isVisibleTo(root->window()))
            out << t->text();
    return out;
}

// Texts of the chips drawn in `tone`. A chip is matched by its idle fill colour against the fill
// that tone would have, so this can tell two tones apart only while their fills differ.
QStringList chipTexts(const QWidget *root, TagTone tone)
{
    QStringList out;
    for (const Chip *c : root->findChildren<Chip *>(QStringLiteral("TagChip")))
        if (c->chipStyle().idle.fill == tagChipStyle(tone).idle.fill)
            out << c->text();
    return out;
}

// Shows the staff roll in a frame with its three loads scripted, then opens the profile pager from
// it as a user would, by a click on a row. Both pages are held by QPointer, so a test can see a
// page's destruction as a null pointer. The pager is null until open() has succeeded.
struct Screen : FramedPage {
    QPointer<StaffListPage> list;
    QPointer<StaffProfilePage> pager;

    explicit Screen(const QByteArray &grades = R"({"grades":[]})", QSize size = {900, 1000})
    {
        // The routes are scripted before the page is shown, because showing the roll starts its
        // loads. A test that needs another answer for a later request adds its own route after
        // construction.
        app.fake.on("GET", "/staff").json(roll());
        app.fake.on("GET", "/staff/subjects").json(R"({"subjects":["Mathematics"]})");
        app.fake.on("GET", "/staff/grades").json(grades);
        list = showPage<StaffListPage>(size);
    }
    bool open(int record)
    {
        // The click must wait for the roll and for both side loads, since the pager opened from it
        // offers the grades and the form suggests the subjects. The counts must be exactly 1, so a
        // load sent twice fails here.
        if (!exposedUntil([&] {
                return list->isLoaded() && app.fake.count("GET", "/staff/grades") == 1 &&
                       app.fake.count("GET", "/staff/subjects") == 1;
            }))
            return false;
        // The row's rectangle is read just below, so the layout has to be at rest first or the
        // click could land on another row.
        if (!settle(frame.get()))
            return false;
        RollView *v = list->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->recordRect(record).center());
        // The assignment inside the condition fills `pager` as soon as the frame holds one.
        // Waiting for its body as well means that tests can call body() straight after open()
        // without a null check.
        return waitUntil([&] { return (pager = frame->findChild<StaffProfilePage *>()) && pager->bodyWidget(); });
    }
    QWidget *body() const { return pager->bodyWidget(); }
    // The card `name`, opened and laid out.
    CollapseCard *card(const char *name) const
    {
        // Looked up in the current body on each call, since paging and replies build cards again.
        // Tests therefore call card() anew after a redraw. It returns null when no card has that
        // name.
        auto *c = body()->findChild<CollapseCard *>(QString::fromLatin1(name));
        if (c && !c->isOpen())
            QTest::mouseClick(c->header(), Qt::LeftButton);
        // Waits for the content to have a height, because clicks inside a card that is still
        // opening could miss. The result of the wait is not passed on: a card that never opened is
        // returned all the same, and the test's next check has to catch it.
        if (c)
            waitUntil([c] { return c->child() && c->child()->isVisible() && c->child()->height() > 0; });
        return c;
    }
    CollapseCard *group(const QString &title) const
    {
        // The groups are found by the title in their header. Unlike card(), this clicks the header
        // and returns at once, so a caller that reads the content has to wait until it is visible.
        for (CollapseCard *c : body()->findChildren<CollapseCard *>())
            if (c->findChild<TextLabel *>() && showsText(c->header(), title)) {
                if (!c->isOpen())
                    QTest::mouseClick(c->header(), Qt::LeftButton);
                return c;
            }
        return nullptr;
    }
    QString title() const { return pager->titleBar()->title(); }
    // A key to the focused widget, which must lie in the pager.
    bool press(Qt::Key key) const
    {
        // Sending the key to the focused widget, not to the pager directly, makes the test depend
        // on real focus. If a redraw drops the focus or moves it outside the pager, this returns
        // false and the caller's QVERIFY fails.
        QWidget *f = QApplication::focusWidget();
        if (!f || (f != pager && !pager->isAncestorOf(f)))
            return false;
        QTest::keyClick(f, key);
        return true;
    }
    bool tapChip(QWidget *root, const QString &text)
    {
        // The first chip with this text is clicked. True means only that the chip was found, not
        // that the tap had an effect; the chips test relies on this when it taps during a running
        // change and expects nothing to be sent.
        for (Chip *c : root->findChildren<Chip *>(QStringLiteral("TagChip")))
            if (c->text() == text) {
                QTest::mouseClick(c, Qt::LeftButton);
                return true;
            }
        return false;
    }
    bool answerOverlay(const QString &button)
    {
        // `b` is set inside the wait, so the click goes to a button known to be in the top overlay
        // at that moment. The second wait makes sure the overlay has gone before the test looks at
        // the page below it.
        QAbstractButton *b = nullptr;
        if (!waitUntil([&] { return frame->topOverlayContent() && (b = inPlace(frame->topOverlayContent(), button)); }))
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return waitUntil([&] { return !frame->topOverlayContent(); });
    }
    QStringList listNames() const
    {
        // Name and role joined by a slash, so one comparison checks both. A member without a role
        // keeps the slash: Karan reads "Karan Malhotra/".
        QStringList out;
        for (const Staff &s : list->rows())
            out << s.fullName + QLatin1Char('/') + s.role;
        return out;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the one it is named after. Tests that need a page build their own Screen or FramedPage,
// so scripted routes and request counts start afresh for each row.
class TstStaffProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The profile's body keeps its place and width whether or not the
    // pager's scroll bar shows, in a wide window and a narrow one.
    // clang-format off
    void bodyStaysWhenTheBarComes_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 480;
    }
    // clang-format on
    void bodyStaysWhenTheBarComes()
    {
        QFETCH(int, width);
        Screen s(R"({"grades":[]})", {width, 1000});
        QVERIFY(s.open(0));
        auto *scroll = s.pager->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // Measures the body with and without the scroll bar. That the bar did appear is checked
        // first, because otherwise the two comparisons of place and width would hold without
        // proving anything.
        const AcrossTheBar at = acrossTheBar(s.frame.get(), s.body(), scroll->verticalScrollBar(), width);
        QVERIFY(at.came());
        QCOMPARE(at.with.left(), at.without.left());
        QCOMPARE(at.with.width(), at.without.width());
    }

    // Qt calls this before the first test wherever it stands in the class. Test mode sends the
    // standard paths to separate test locations, which keeps the run away from the user's own
    // settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The chevrons, and the keys wherever the focus lies on the page.
    void paging()
    {
        Screen s;
        QVERIFY(s.open(0));
        QCOMPARE(s.title(), QStringLiteral("1 of 3"));
        QVERIFY(!s.pager->previousButton()->isEnabled());
        // A click on the disabled chevron must not wrap round to the last member or move the index
        // below 0.
        QTest::mouseClick(s.pager->previousButton(), Qt::LeftButton);
        QCOMPARE(s.pager->index(), 0);
        QTest::mouseClick(s.pager->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(showsText(s.body(), "Karan Malhotra"));
        QCOMPARE(s.title(), QStringLiteral("2 of 3"));
        // The keys go where a person's would: to the focused widget.
        QVERIFY(s.press(Qt::Key_Right));
        QCOMPARE(s.title(), QStringLiteral("3 of 3"));
        QVERIFY(!s.pager->nextButton()->isEnabled());
        // At the last member the forward key is still accepted by press(), which checks only the
        // focus, but the index has to stay at 2.
        QVERIFY(s.press(Qt::Key_PageDown));
        QCOMPARE(s.pager->index(), 2);
        // From index 2, Page Up goes to 1 and Left to 0, so both backward keys are covered by the
        // one title check.
        QVERIFY(s.press(Qt::Key_PageUp));
        QVERIFY(s.press(Qt::Key_Left));
        QCOMPARE(s.title(), QStringLiteral("1 of 3"));
        // The three loads are the staff, the subjects and the grades. Paging works on the records
        // handed over by the roll, so it must add no request.
        QCOMPARE(s.app.fake.requests().size(), 3); // the roll's three loads only

        // The card built again with the answer takes the focused pick field
        // away; the keys still work.
        s.app.fake.on("PATCH", "/staff/s1/role").json(reply(kMeera, R"("role":"Teacher")", R"("role":"Clerk")"));
        QTRY_VERIFY(showsText(s.body(), "Meera Iyer"));
        QVERIFY(s.pick(s.card("AssignCard"), "Role / designation", "Clerk"));
        // The roll's row is the sign that the answer was taken in, as the roll changes only once
        // the saved record comes back.
        QTRY_COMPARE(s.list->rows().at(0).role, QStringLiteral("Clerk"));
        flushPosted(); // the card is built again a turn after the answer
        QVERIFY(s.press(Qt::Key_Right));
        QCOMPARE(s.pager->index(), 1);
    }

    void onlyMember()
    {
        // The pager is built directly from one parsed record, without a roll or scripted routes.
        // With a single member the first is also the last, so both chevrons have to be disabled at
        // once.
        FramedPage s;
        s.showFrame(QSize());
        auto *p = new StaffProfilePage({Staff::fromJson(dec::parse(kAnanya).as_object())}, 0, {}, {}, {}, {});
        nav::show(s.frame->home(), p);
        QCOMPARE(p->titleBar()->title(), QStringLiteral("1 of 1"));
        QVERIFY(!p->previousButton()->isEnabled());
        QVERIFY(!p->nextButton()->isEnabled());
    }

    // A slow role reply for the first member lands on that member, in the
    // pager and in the roll, after the user paged to the second.
    void lateReplyKeepsItsMember()
    {
        Screen s;
        // The reply is held until release(), which gives the test a fixed window for paging away
        // while the change is pending, without depending on timing.
        s.app.fake.on("PATCH", "/staff/s1/role")
            .json(reply(kMeera, R"("role":"Teacher")", R"("role":"Principal")"))
            .held();
        QVERIFY(s.open(0));
        CollapseCard *assign = s.card("AssignCard");
        QVERIFY(s.pick(assign, "Role / designation", "Principal"));
        // Busy must be seen before paging, or the test could move on before the pick had started
        // its change.
        QTRY_VERIFY(s.pager->isBusy());
        QTest::mouseClick(s.pager->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(s.app.fake.count("PATCH", "/staff/s1/role"), 1);
        s.app.fake.release();
        QTRY_VERIFY(!s.pager->isBusy());
        QCOMPARE(s.app.fake.last("PATCH", "/staff/s1/role")->body, QByteArray(R"({"role":"Principal"})"));
        QCOMPARE(s.pager->index(), 1);
        // The pager shows index 1 by now, yet the record at index 0 has to change. A reply applied
        // to the shown member instead would turn Karan into the principal, which the checks on
        // shown() and on row 1 would catch.
        QCOMPARE(s.pager->records().at(0).role, QStringLiteral("Principal"));
        QCOMPARE(s.pager->shown().fullName, QStringLiteral("Karan Malhotra"));
        QTRY_COMPARE(s.list->rows().at(0).role, QStringLiteral("Principal"));
        QCOMPARE(s.list->rows().at(1).role, QString());
        QTest::mouseClick(s.pager->previousButton(), Qt::LeftButton);
        // Paging back rebuilds the header from the pager's own records, so this shows that the
        // stored record was updated and not just the roll's copy. The header draws roles in
        // capitals.
        QTRY_VERIFY(tagTexts(s.body()->findChild<QWidget *>("ProfileHeader")).contains("PRINCIPAL"));
    }

    void refusedChange()
    {
        Screen s;
        s.app.fake.on("PATCH", "/staff/s1/employee-type").json(400, R"({"message":"Type is locked."})");
        QVERIFY(s.open(0));
        QVERIFY(s.pick(s.card("AssignCard"), "Staff type", "Non-teaching"));
        QTRY_VERIFY(showsText(s.body(), "Type is locked."));
        QVERIFY(!s.pager->isBusy());
        // The record changes only with a successful answer, so after the refusal the type is still
        // the one the roll loaded.
        QCOMPARE(s.pager->shown().employeeType, QStringLiteral("teaching"));
        // The callout stays while paging.
        QTest::mouseClick(s.pager->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(showsText(s.body(), "Karan Malhotra"));
        QVERIFY(showsText(s.body(), "Type is locked."));
    }

    // A change whose answer is lost: the roll is read again, the change is
    // not offered until that read ends, then the callout says whether the
    // record shows it (shown in the pager and the roll when it does).
    // clang-format off
    void changeAnswerLost_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << true;
        QTest::newRow("not stored") << false;
    }
    // clang-format on
    void changeAnswerLost()
    {
        QFETCH(bool, stored);
        Screen s;
        // The roll as the service would hold it after the lost answer. With `stored` true the
        // second read shows the change; otherwise it is the unchanged record, as if the request
        // had never been carried out.
        QByteArray meera = kMeera;
        if (stored)
            meera.replace(R"("employeeType":"teaching")", R"("employeeType":"non-teaching")");
        // This answer is meant for the second read. The Screen's constructor has already shown the
        // roll with its own scripted answer, and open() needs that first load to finish; a held
        // first load would keep it waiting until it gave up.
        s.app.fake.on("GET", "/staff").json("{\"staff\":[" + meera + "," + kKaran + "," + kAnanya + "]}").held();
        // The reply carries the new type but is dropped, so the page cannot tell from it whether
        // the change was made. Only the second read may decide that.
        s.app.fake.on("PATCH", "/staff/s1/employee-type").json(reply(kMeera, "teaching", "non-teaching")).drop();
        QVERIFY(s.open(0));
        QVERIFY(s.pick(s.card("AssignCard"), "Staff type", "Non-teaching"));
        // One read when the roll opened and one caused by the lost answer.
        QTRY_COMPARE(s.app.fake.count("GET", "/staff"), 2);
        QTRY_VERIFY(showsText(s.body(), unsure::text()));
        // Still busy while the second read is held: the outcome is unknown, and a new change now
        // could repeat one that had been stored.
        QVERIFY(s.pager->isBusy());
        // A change with an unknown outcome must not be sent again by itself; the count stays at 1.
        QCOMPARE(s.app.fake.count("PATCH", "/staff/s1/employee-type"), 1);
        s.app.fake.release();
        // The first, undecided message has to give way to one of the two outcomes, which the next
        // check confirms by looking for the old text.
        QTRY_VERIFY(showsText(s.body(), stored ? unsure::recordedText() : unsure::notShownText()));
        QVERIFY(!showsText(s.body(), unsure::text()));
        QVERIFY(!s.pager->isBusy());
        const QString type = stored ? QStringLiteral("non-teaching") : QStringLiteral("teaching");
        QCOMPARE(s.pager->shown().employeeType, type);
        QTRY_COMPARE(s.list->rows().first().employeeType, type);
    }

    // EDIT opens the staff form with the roll's subjects; the saved record
    // replaces the member in the pager and in the roll, and the callout of an
    // earlier failure stays.
    void edit()
    {
        Screen s;
        // The refusal comes first so that its callout is on the page before the form opens; the
        // end of the test checks that saving the form did not clear it.
        s.app.fake.on("PATCH", "/staff/s1/employee-type").json(400, R"({"message":"Type is locked."})");
        s.app.fake.on("PATCH", "/staff/s1")
            .json(reply(kMeera, R"("fullName":"Meera Iyer")", R"("fullName":"Meera Nair")"));
        QVERIFY(s.open(0));
        QVERIFY(s.pick(s.card("AssignCard"), "Staff type", "Non-teaching"));
        QTRY_VERIFY(showsText(s.body(), "Type is locked."));

        QTest::mouseClick(inPlace(s.body(), "EDIT"), Qt::LeftButton);
        QWidget *form = nullptr;
        QVERIFY(waitUntil([&] { return (form = s.frame->findChild<QWidget *>("StaffForm")) && form->isVisible(); }));
        QWidget *suggestions = form->findChild<QWidget *>("SubjectSuggestions");
        // "Mathematics" is what the scripted subjects load returned to the roll, so seeing it here
        // shows that the roll's list travelled through the pager into the form.
        QVERIFY(suggestions && showsText(suggestions, "Mathematics"));
        auto *name = qobject_cast<QLineEdit *>(findByName(form, "Full name"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Meera Iyer"));
        name->setText("Meera Nair");
        QTest::mouseClick(findButton(form, "SAVE CHANGES"), Qt::LeftButton);
        QTRY_VERIFY(!s.frame->findChild<QWidget *>("StaffForm"));
        // Checks what was sent, separately from what is shown: the name in the header comes from
        // the scripted reply and would appear even if the form had sent something else.
        QCOMPARE(s.app.fake.last("PATCH", "/staff/s1")->json().as_object().at("fullName").as_string(), "Meera Nair");
        QTRY_VERIFY(showsText(s.body()->findChild<QWidget *>("ProfileHeader"), "Meera Nair"));
        QCOMPARE(s.listNames().at(0), QStringLiteral("Meera Nair/Teacher"));
        QVERIFY(showsText(s.body(), "Type is locked."));
        QCOMPARE(s.pager->index(), 0);
    }

    void header()
    {
        // Fixes the date before any page is built, since years of service are counted up to today.
        // From 2019-06-01 to 2026-07-01 is seven full years, hence the second "7y" tile.
        Clock::Fixed today(QDateTime(QDate(2026, 7, 1), QTime(10, 0)));
        Screen s;
        QVERIFY(s.open(0));
        QWidget *head = s.body()->findChild<QWidget *>("ProfileHeader");
        QCOMPARE(tagTexts(head), (QStringList{"TEACHER", "TEACHING", "ACTIVE", "HAS LOGIN"}));
        QVERIFY(showsText(head, "OAK-S-001"));
        QStringList tiles;
        for (StatTile *t : s.body()->findChild<QWidget *>("ProfileTiles")->findChildren<StatTile *>())
            tiles << t->value();
        // The first tile comes from experienceYears and the second from the joining date. Meera
        // gives 7 for both; Karan's tiles further down tell them apart, with "0y" for his
        // experience of 0 and a dash for his missing date.
        QCOMPARE(tiles, (QStringList{"7y", "7y", "2", "3", "3"}));
        QCOMPARE(tagTexts(s.body()->findChild<QWidget *>("DepartmentsStrip")), (QStringList{"SCIENCE", "ROBOTICS"}));

        QTest::mouseClick(s.pager->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(showsText(s.body(), "Karan Malhotra"));
        // Fetched again rather than reused, as the earlier header belongs to the member that was
        // paged away.
        head = s.body()->findChild<QWidget *>("ProfileHeader");
        // Karan's empty role leaves an empty first tag, and his empty type and status fall back to
        // NON-TEACHING and INACTIVE. There is no fourth tag, because his record has no account.
        QCOMPARE(tagTexts(head), (QStringList{"", "NON-TEACHING", "INACTIVE"}));
        QCOMPARE(head->findChildren<Tag *>().at(2)->tone(), TagTone::strike);
        tiles.clear();
        for (StatTile *t : s.body()->findChild<QWidget *>("ProfileTiles")->findChildren<StatTile *>())
            tiles << t->value();
        QCOMPARE(tiles, (QStringList{"0y", "\u2014", "0", "0", "0"}));
        // The legacy single department fills the strip.
        QCOMPARE(tagTexts(s.body()->findChild<QWidget *>("DepartmentsStrip")), QStringList{"ARTS"});
    }

    // clang-format off
    void groups_data()
    {
        // The badge is the number of filled rows in the group. Karan's Academic badge is 1, for
        // the grade "9" alone: an experience of 0 gets no row here, although the header tile shows
        // it as "0y". His notes of three spaces count as empty, so that badge is 0.
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("badge");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("account") << 0 << "Account & personal" << 2 << QStringList{"STAFF ID", "Female"}
                                 << QStringList{"EMAIL", "PHONE"};
        QTest::newRow("employment, inactive") << 1 << "Employment" << 3
                                              << QStringList{"Non-teaching", "Arts", "Inactive (relieved)"}
                                              << QStringList{"ROLE", "JOINED"};
        QTest::newRow("academic, one year") << 2 << "Academic" << 2 << QStringList{"1 years", "1 year"}
                                            << QStringList{"SUBJECTS"};
        QTest::newRow("academic, no dates") << 1 << "Academic" << 1 << QStringList{"9"}
                                            << QStringList{"EXPERIENCE", "YEARS HERE"};
        QTest::newRow("blank notes") << 1 << "Notes" << 0 << QStringList{"Nothing recorded."} << QStringList{"NOTES"};
        QTest::newRow("nothing") << 2 << "Contact & address" << 0 << QStringList{"Nothing recorded."}
                                 << QStringList{};
    }
    // clang-format on
    void groups()
    {
        QFETCH(int, record);
        QFETCH(QString, group);
        QFETCH(int, badge);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // Needed for the row with "1 year": Ananya joined on 2025-06-01, so her years of service
        // depend on the day the test runs unless it is fixed.
        Clock::Fixed today(QDateTime(QDate(2026, 7, 1), QTime(10, 0)));
        Screen s;
        QVERIFY(s.open(record));
        CollapseCard *g = s.group(group);
        QVERIFY(g);
        QCOMPARE(g->badgeTag()->text(), QString::number(badge));
        // group() does not wait for the card to open, and the texts below are looked for in
        // content that has to be visible first.
        QTRY_VERIFY(g->child()->isVisible());
        for (const QString &t : shown)
            QVERIFY2(showsText(g->child(), t), qPrintable(t));
        for (const QString &t : hidden)
            QVERIFY2(!showsText(g->child(), t), qPrintable(t));
    }

    void notesGroupOnlyWithNotes()
    {
        Screen s;
        QVERIFY(s.open(0));
        // Either outcome is accepted, no such card at all or a hidden one, since Meera's record
        // has no notes.
        QVERIFY(!s.group("Notes") || !s.group("Notes")->isVisible());
    }

    // clang-format off
    void chips_data()
    {
        // A tap sends the whole new list, not just the difference. Untagging Science from Science
        // and Robotics sends only Robotics, while tagging Arts appends it after both. Karan's
        // legacy "Arts" counts as selected and goes out with "Library". His grade "9" is shown
        // though the service offers none, so it can be taken off.
        QTest::addColumn<int>("record");
        QTest::addColumn<QByteArray>("grades");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("untag") << 0 << QByteArray(R"({"grades":[]})") << "DEPARTMENTS \u2014 TAP TO TAG \u00b7 2 SELECTED"
                               << "Science" << QByteArray("/staff/s1/departments")
                               << QByteArray(R"({"departments":["Robotics"]})");
        QTest::newRow("tag") << 0 << QByteArray(R"({"grades":[]})") << "DEPARTMENTS \u2014 TAP TO TAG \u00b7 2 SELECTED"
                             << "Arts" << QByteArray("/staff/s1/departments")
                             << QByteArray(R"({"departments":["Science","Robotics","Arts"]})");
        QTest::newRow("legacy department") << 1 << QByteArray(R"({"grades":[]})")
                                           << "DEPARTMENTS \u2014 TAP TO TAG \u00b7 1 SELECTED" << "Library"
                                           << QByteArray("/staff/s2/departments")
                                           << QByteArray(R"({"departments":["Arts","Library"]})");
        QTest::newRow("held grade not offered") << 1 << QByteArray(R"({"grades":[]})")
                                                << "GRADES \u2014 TAP TO TAG \u00b7 1 SELECTED" << "9"
                                                << QByteArray("/staff/s2/grades") << QByteArray(R"({"grades":[]})");
        QTest::newRow("offered grade") << 1 << QByteArray(R"({"grades":["8","9"]})")
                                       << "GRADES \u2014 TAP TO TAG \u00b7 1 SELECTED" << "8"
                                       << QByteArray("/staff/s2/grades") << QByteArray(R"({"grades":["9","8"]})");
    }
    // clang-format on
    void chips()
    {
        QFETCH(int, record);
        QFETCH(QByteArray, grades);
        QFETCH(QString, line);
        QFETCH(QString, chip);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        Screen s(grades);
        // The reply is the unchanged record, since this test looks only at what is sent. The delay
        // keeps the pager busy long enough for the second tap.
        s.app.fake.on("PATCH", path).json("{\"staff\":" + (record == 0 ? kMeera : kKaran) + "}").delay(200);
        QVERIFY(s.open(record));
        CollapseCard *assign = s.card("AssignCard");
        QVERIFY(showsText(assign, line));
        QVERIFY(s.tapChip(assign, chip));
        QTRY_VERIFY(s.pager->isBusy());
        // Taps while the change runs are dropped.
        QVERIFY(s.tapChip(s.body()->findChild<CollapseCard *>("AssignCard"), chip));
        QTRY_VERIFY(!s.pager->isBusy());
        QCOMPARE(s.app.fake.count("PATCH", path), 1);
        // The exact bytes are compared, so the order of the list matters too: for the offered
        // grade, the held "9" stays before the new "8" and the offered order is not used.
        QCOMPARE(s.app.fake.last("PATCH", path)->body, body);
    }

    // A redraw of the shown member (a change's reply, a tab, an entry
    // added through its sheet) keeps the focused control, found again in
    // the new cards with its keyboard reason, and the view's scroll.
    // clang-format off
    void placeKeptAcrossRedraws_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QByteArray>("method"); // the write it makes, if any
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("department chip") << "AssignCard" << "Arts" << QByteArray("PATCH")
                                         << QByteArray("/staff/s1/departments");
        QTest::newRow("history tab") << "HistoryCard" << "EXTRA (0)" << QByteArray() << QByteArray();
        QTest::newRow("entry added") << "HistoryCard" << "+ ADD WORK EXPERIENCE" << QByteArray("POST")
                                     << QByteArray("/staff/s1/experience");
    }
    // clang-format on
    void placeKeptAcrossRedraws()
    {
        QFETCH(QString, card);
        QFETCH(QString, control);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        Screen s;
        // The unchanged record comes back on purpose: the control is found again by its text, and
        // a label with a count in it would otherwise differ after the redraw. The delay leaves
        // time for the busy state to be drawn first.
        if (!method.isEmpty())
            s.app.fake.on(method, path).json("{\"staff\":" + kMeera + "}").delay(200);
        // A lower window than the default makes the page overflow, so there is a scroll position
        // to keep.
        s.frame->resize(900, 640);
        QVERIFY(s.open(0));
        // Qt gives keyboard focus only within an active window, and the checks at the end read the
        // application's focus widget.
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        CollapseCard *c = s.card(card.toLatin1().constData());
        QVERIFY(c);
        auto *scroll = s.pager->findChild<QScrollArea *>();
        QScrollBar *bar = scroll->verticalScrollBar();
        const auto find = [&] {
            for (QAbstractButton *b : s.body()->findChildren<QAbstractButton *>())
                if (b->text() == control && b->isVisible())
                    return b;
            // The cast gives both returns the same type; a plain nullptr would stop the compiler
            // from deducing the lambda's return type.
            return static_cast<QAbstractButton *>(nullptr);
        };
        // A QPointer, because the redraw may destroy this button; it is then read as null instead
        // of dangling.
        QPointer<QAbstractButton> before = find();
        QVERIFY(before);
        scroll->ensureWidgetVisible(before, 0, 120);
        QVERIFY(settle(s.frame.get()));
        const int value = bar->value();
        // With a position of 0 the last check would pass even if the redraw had reset the scroll.
        QVERIFY(value > 0);
        // As if Tab had brought the focus there: a key first.
        QTest::keyClick(s.frame.get(), Qt::Key_Shift);
        before->setFocus(Qt::TabFocusReason);
        QCOMPARE(lastUserFocusReason(), Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Space);
        // Only the row that adds an entry opens a sheet. It is filled in and saved by key, so that
        // no mouse click changes the reason for the focus that the test checks later.
        if (method == "POST") {
            QWidget *sheet = nullptr;
            QVERIFY(waitUntil([&] { return (sheet = s.frame->topOverlayContent()) && inPlace(sheet, "SAVE"); }));
            QTest::keyClicks(qobject_cast<QLineEdit *>(findByName(sheet, "Institution")), "Hillside School");
            QTest::keyClick(inPlace(sheet, "SAVE"), Qt::Key_Space);
            QVERIFY(waitUntil([&] { return !s.frame->topOverlayContent(); }));
        }
        if (!method.isEmpty()) {
            QVERIFY(waitUntil([&] { return s.app.fake.count(method, path) == 1 && !s.pager->isBusy(); }));
            // The old button must be gone or hidden before the focus is read. Otherwise the checks
            // could find it still focused and pass without any redraw having taken place.
            QVERIFY(waitUntil([&] { return before.isNull() || !before->isVisible(); }));
        }
        flushPosted();
        QVERIFY(settle(s.frame.get()));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->isVisible());
        auto *now = qobject_cast<QAbstractButton *>(focus);
        QVERIFY(now);
        QCOMPARE(now->text(), control);
        // Having the right button focused is not enough: a focus restored with another reason
        // could lose the ring that keyboard users see.
        QCOMPARE(focusReasonOf(now), Qt::TabFocusReason);
        QCOMPARE(bar->value(), value);
    }

    // A change's reply draws the Assign card again while the role's sheet is
    // open: the role picked afterwards still goes out, once.
    void pickAfterRedrawSendsOnce()
    {
        Screen s;
        // The delay keeps this change running while the role's sheet is opened; its answer then
        // redraws the card underneath the open sheet.
        s.app.fake.on("PATCH", "/staff/s1/departments").json("{\"staff\":" + kMeera + "}").delay(300);
        s.app.fake.on("PATCH", "/staff/s1/role").json("{\"staff\":" + kMeera + "}");
        QVERIFY(s.open(0));
        CollapseCard *assign = s.card("AssignCard");
        QVERIFY(s.tapChip(assign, "Arts"));
        QTRY_VERIFY(s.pager->isBusy());
        flushPosted(); // the busy card drawn
        // Kept to detect the redraw: once this button is null or hidden, the field that opened the
        // sheet has been replaced by a new one.
        QPointer<QAbstractButton> role = findButton(assign, "Role / designation");
        QVERIFY(role && role->isVisible());
        QTest::mouseClick(role, Qt::LeftButton);
        QAbstractButton *choice = nullptr;
        QVERIFY(waitUntil([&] {
            return s.frame->topOverlayContent() && (choice = inPlace(s.frame->topOverlayContent(), "Principal"));
        }));
        // Both conditions are needed. The pager has to be free again or the pick would be dropped
        // as made during a change, and the field has to be replaced or the case under test has not
        // come about.
        QVERIFY(waitUntil([&] { return !s.pager->isBusy() && (role.isNull() || !role->isVisible()); }));
        QVERIFY(s.frame->topOverlayContent());
        QTest::mouseClick(choice, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.app.fake.count("PATCH", "/staff/s1/role") == 1; }));
        QCOMPARE(s.app.fake.last("PATCH", "/staff/s1/role")->body, R"({"role":"Principal"})");
        // Waits until nothing is pending before counting again, so a second request sent a little
        // later by the replaced field or its successor would be caught.
        QVERIFY(s.app.fake.waitUntilIdle());
        QCOMPARE(s.app.fake.count("PATCH", "/staff/s1/role"), 1);
        QCOMPARE(s.app.fake.count("PATCH", "/staff/s1/departments"), 1);
    }

    void departmentOptions()
    {
        Screen s;
        QVERIFY(s.open(0));
        CollapseCard *assign = s.card("AssignCard");
        QCOMPARE(chipTexts(assign, TagTone::solid), (QStringList{"Science", "Robotics"}));
        // Two solid and eleven quiet chips make 13 in the card. A change to the departments on
        // offer changes this number.
        QCOMPARE(chipTexts(assign, TagTone::quiet).size(), 11);
        // No grade choices and none held: no grade line.
        QVERIFY(!assign->findChild<QWidget *>("GradesLine"));
    }

    void samePickStillSends()
    {
        Screen s;
        s.app.fake.on("PATCH", "/staff/s1/role").json("{\"staff\":" + kMeera + "}");
        QVERIFY(s.open(0));
        // Meera is a teacher already. Picking the current value is not filtered out; it goes to
        // the service like a real change.
        QVERIFY(s.pick(s.card("AssignCard"), "Role / designation", "Teacher"));
        QTRY_COMPARE(s.app.fake.count("PATCH", "/staff/s1/role"), 1);
    }

    void history()
    {
        Screen s;
        QVERIFY(s.open(0));
        CollapseCard *h = s.card("HistoryCard");
        // The batches are summed over the subjects of all institutions: Maths 2 and Physics 1 at
        // the first, none at the second, which gives 3.
        QVERIFY(showsText(h, "2 institutions \u00b7 3 batches \u00b7 0 activities"));
        QVERIFY(findButton(h, "CURRICULUM (2)"));
        // The end year is empty but the entry is marked as current, so the range ends in
        // "Present". The other institution has only an end year, and "2015" is looked for on its
        // own.
        QVERIFY(showsText(h, "2019 \u2013 Present \u00b7 3 batches"));
        QVERIFY(showsText(h, "2015"));
        // Only the first three tags are compared, those of the current post; later tags are of no
        // concern here.
        QCOMPARE(tagTexts(h).mid(0, 3), (QStringList{"CURRENT", "MATHS (2)", "PHYSICS (1)"}));

        // Adding on the second tab stays there.
        s.app.fake.on("POST", "/staff/s1/activities")
            .json(reply(kMeera, R"("extraCurricular":[])",
                        R"("extraCurricular":[{"_id":"ec1","activity":"Chess club","category":"Games"}])"));
        QTest::mouseClick(findButton(h, "EXTRA (0)"), Qt::LeftButton);
        QTRY_VERIFY(showsText(s.body(), "No extra-curricular activities recorded yet."));
        QTest::mouseClick(findButton(s.body(), "+ ADD ACTIVITY"), Qt::LeftButton);
        QWidget *sheet = nullptr;
        QVERIFY(waitUntil([&] { return (sheet = s.frame->topOverlayContent()) && inPlace(sheet, "SAVE"); }));
        auto *activity = qobject_cast<QLineEdit *>(findByName(sheet, "Activity"));
        QVERIFY(activity);
        QTest::keyClicks(activity, "Chess club");
        // The paging keys belong to the field while the sheet is up.
        QTest::keyClick(activity, Qt::Key_Left);
        // Left could not move the pager from its first member in any case. Page Down is the key
        // that would show a leak, by taking the index to 1.
        QTest::keyClick(activity, Qt::Key_PageDown);
        QCOMPARE(s.pager->index(), 0);
        QVERIFY(s.answerOverlay("SAVE"));
        QTRY_VERIFY(findButton(s.body(), "EXTRA (1)"));
        QCOMPARE(s.app.fake.last("POST", "/staff/s1/activities")->json().as_object().at("activity").as_string(),
                 "Chess club");
        QVERIFY(showsText(s.body(), "Chess club"));
        // The reply redraws the history card, and tab 1 is the extra-curricular one. A card that
        // started afresh would be back at tab 0.
        QCOMPARE(s.body()->findChild<HistoryCard *>()->tab(), 1);
        QTRY_COMPARE(s.list->rows().at(0).extraCurricular.size(), 1);

        // A refused removal keeps the entry and shows the message.
        s.app.fake.on("DELETE", "/staff/s1/achievements/ac1").json(403, R"({"message":"Not allowed."})");
        QTest::mouseClick(findButton(s.body(), "AWARDS (1)"), Qt::LeftButton);
        QAbstractButton *bin = nullptr;
        // Waits, since the awards are drawn after the tab click. The trash button is found by a
        // name made of "Remove" and the entry's title.
        QTRY_VERIFY((bin = findButton(s.body(), "Remove Best teacher")));
        QTest::mouseClick(bin, Qt::LeftButton);
        QTRY_VERIFY(showsText(s.body(), "Not allowed."));
        QVERIFY(showsText(s.body(), "Best teacher"));
    }

    // An action's failure shows where the user is: scrolled down to what
    // acted (or away while it ran), the message above the header is brought
    // into view and told as an alert.
    // clang-format off
    void failureInView_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("type change refused") << "type" << "Type is locked.";
        QTest::newRow("history removal fails") << "history" << "Could not save that.";
        QTest::newRow("delete fails") << "delete" << "Could not save that.";
    }
    // clang-format on
    void failureInView()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        // A height of 420 makes sure the page overflows, so that the message above the header can
        // be out of view at all.
        Screen s(R"({"grades":[]})", {900, 420});
        s.app.fake.on("PATCH", "/staff/s1/employee-type").json(403, R"({"message":"Type is locked."})");
        // An empty JSON object carries no message, so the page has to fall back on its general
        // text. The refused type change, by contrast, shows the service's own words.
        s.app.fake.on("DELETE", "/staff/s1/achievements/ac1").json(500, "{}");
        s.app.fake.on("DELETE", "/staff/s1").json(500, "{}").delay(200);
        QVERIFY(s.open(0));
        auto *area = s.pager->findChild<QScrollArea *>();
        QVERIFY(area);
        // Returns false when the page could not scroll, so that a row cannot pass just because the
        // message was in view from the start.
        const auto scrollDown = [area] {
            QScrollBar *bar = area->verticalScrollBar();
            bar->setValue(bar->maximum());
            return bar->value() > 0;
        };
        if (action == "type") {
            CollapseCard *assign = s.card("AssignCard");
            QVERIFY(scrollDown());
            QVERIFY(s.pick(assign, "Staff type", "Non-teaching"));
        } else if (action == "history") {
            QTest::mouseClick(findButton(s.card("HistoryCard"), "AWARDS (1)"), Qt::LeftButton);
            QAbstractButton *bin = nullptr;
            QTRY_VERIFY((bin = findButton(s.body(), "Remove Best teacher")));
            QVERIFY(scrollDown());
            QTest::mouseClick(bin, Qt::LeftButton);
        } else {
            // Called for its effect only: the opened card makes the page longer, which leaves room
            // to scroll down below.
            s.card("HistoryCard");
            QTest::mouseClick(findButton(s.body(), "Delete"), Qt::LeftButton);
            QVERIFY(s.answerOverlay("DELETE"));
            // Here the scrolling comes after the confirmation, during the 200 ms that the reply is
            // delayed. This is the case of a user who moved away while the action ran.
            QVERIFY(scrollDown());
        }
        // The helper's result is compared with an empty string, so a failure prints what was wrong
        // with the alert, not just that a check was false. It is retried until the answer has
        // arrived.
        QTRY_COMPARE(shownAlertFault(s.body(), text), QString());
    }

    // A second tap on an entry's trash while its removal runs sends
    // nothing; the entry goes with the answer and no failure shows.
    // clang-format off
    void historyRemovalOnce_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("tabIndex");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("bin");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("gone"); // the entry's text in the record
        // The removed text has to match the record byte for byte, line break and indentation
        // included. The first row starts with the comma that separates the two entries, so the
        // remaining list is still valid JSON; the only achievement needs no comma.
        QTest::newRow("work experience") << "CURRICULUM (2)" << 0 << "we2" << "Remove Riverside Academy"
            << QByteArray("/staff/s1/experience/we2")
            << QByteArray(R"(,
                    {"_id":"we2","institutionName":"Riverside Academy","fromYear":"","toYear":"2015","isCurrent":false,
                     "subjects":[]})");
        QTest::newRow("achievement") << "AWARDS (1)" << 2 << "ac1" << "Remove Best teacher"
            << QByteArray("/staff/s1/achievements/ac1")
            << QByteArray(R"({"_id":"ac1","title":"Best teacher","category":"Teaching","level":"District","year":"2021"})");
    }
    // clang-format on
    void historyRemovalOnce()
    {
        QFETCH(QString, tab);
        QFETCH(int, tabIndex);
        QFETCH(QString, entry);
        QFETCH(QString, bin);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, gone);
        Screen s;
        // Stops at once if the record above was reformatted. Without this, reply() would return
        // the entry unremoved and the test would fail much later, waiting for the button to
        // disappear.
        QVERIFY(kMeera.contains(gone));
        s.app.fake.on("DELETE", path).json(reply(kMeera, gone, {})).delay(400);
        QVERIFY(s.open(0));
        CollapseCard *h = s.card("HistoryCard");
        QTest::mouseClick(findButton(h, tab), Qt::LeftButton);
        QAbstractButton *trash = nullptr;
        QTRY_VERIFY((trash = findButton(s.body(), bin)));
        QTest::mouseClick(trash, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.app.fake.count("DELETE", path) == 1; }));
        // The removal is tracked by tab and entry id, so a trash button drawn anew meanwhile can
        // still know that its entry is on the way out.
        QVERIFY(s.body()->findChild<HistoryCard *>()->isRemoving(tabIndex, entry));
        // The card may have been drawn again meanwhile: the trash shown now.
        QVERIFY((trash = findButton(s.body(), bin)));
        QTest::mouseClick(trash, Qt::LeftButton);
        QVERIFY((trash = findButton(s.body(), bin)));
        // The same attempt again by keyboard, which takes another way in than the mouse and must
        // be ignored just the same.
        trash->setFocus(Qt::TabFocusReason);
        QTest::keyClick(trash, Qt::Key_Space);
        QTRY_VERIFY(!findButton(s.body(), bin));
        QVERIFY(s.app.fake.waitUntilIdle());
        QCOMPARE(s.app.fake.count("DELETE", path), 1);
        QVERIFY(!showsText(s.body(), "Could not save that."));
        // The focus went with the entry but stays in its card.
        flushPosted();
        QVERIFY(h->isAncestorOf(s.frame->focusWidget()));
    }

    void dismissedSheetSendsNothing()
    {
        Screen s;
        QVERIFY(s.open(0));
        QTest::mouseClick(findButton(s.card("HistoryCard"), "+ ADD WORK EXPERIENCE"), Qt::LeftButton);
        QWidget *sheet = nullptr;
        QVERIFY(waitUntil([&] { return (sheet = s.frame->topOverlayContent()) && inPlace(sheet, "SAVE"); }));
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!s.frame->topOverlayContent());
        // A request that should not exist cannot be waited for, so the test allows 100 ms in which
        // a wrong one would show up.
        quietFor(100);
        QCOMPARE(s.app.fake.count("POST", "/staff/s1/experience"), 0);
    }

    // clang-format off
    void salaryTable_data()
    {
        QTest::addColumn<QList<qint64>>("credits"); // month, year pairs, in the record's order
        QTest::addColumn<qint64>("salary");
        QTest::addColumn<QString>("sorted");
        QTest::addColumn<QString>("due");
        // The due month follows the newest credit, whatever the record's order: 12/2024 is
        // followed by Jan 2025. In the next row the newest is 3/2024, so April is due, and the gap
        // at 2/2024 is not filled. An empty text means nothing is due, as without a salary or
        // without credits.
        QTest::newRow("december rolls over") << QList<qint64>{11, 2024, 12, 2024} << qint64(45000) << "12/2024 11/2024"
                                             << "Jan 2025 \u2014 \u20b945,000";
        QTest::newRow("years before months") << QList<qint64>{12, 2023, 3, 2024, 1, 2024} << qint64(100)
                                             << "3/2024 1/2024 12/2023" << "Apr 2024 \u2014 \u20b9100";
        QTest::newRow("no salary") << QList<qint64>{5, 2024} << qint64(0) << "5/2024" << "";
        QTest::newRow("no credits") << QList<qint64>{} << qint64(45000) << "" << "";
        // Months outside 1 to 12 are kept as stored in the sorted list but still lead to a real
        // due month: 13/2024 rolls over to Jan 2025, and 0/2024 moves on to Jan 2024.
        QTest::newRow("month out of range") << QList<qint64>{13, 2024} << qint64(10) << "13/2024"
                                            << "Jan 2025 \u2014 \u20b910";
        QTest::newRow("no month") << QList<qint64>{0, 2024} << qint64(10) << "0/2024" << "Jan 2024 \u2014 \u20b910";
    }
    // clang-format on
    void salaryTable()
    {
        QFETCH(QList<qint64>, credits);
        QFETCH(qint64, salary);
        QFETCH(QString, sorted);
        QFETCH(QString, due);
        Staff m;
        m.monthlySalary = salary;
        // Reads the flat list in pairs: 11, 2024, 12, 2024 becomes 11/2024 and 12/2024. The
        // condition needs both halves of a pair, so a lone last number would be ignored.
        for (int i = 0; i + 1 < credits.size(); i += 2) {
            Staff::SalaryCredit c;
            c.month = credits[i];
            c.year = credits[i + 1];
            m.salaryCredits.push_back(c);
        }
        QStringList order;
        for (const Staff::SalaryCredit &c : salary::newestFirst(m.salaryCredits))
            order << QStringLiteral("%1/%2").arg(c.month).arg(c.year);
        QCOMPARE(order.join(' '), sorted);
        const auto next = salary::nextDue(m);
        // A missing due month is turned into an empty string, so one column covers both the months
        // and the cases with nothing due.
        QCOMPARE(next ? salary::monthLine(next->month, next->year, next->amount) : QString(), due);
        QCOMPARE(salary::monthName(13), QString());
        QCOMPARE(salary::monthName(-1), QString());
    }

    void salaryCard()
    {
        Screen s;
        QVERIFY(s.open(0));
        CollapseCard *card = s.card("SalaryCard");
        QVERIFY(showsText(card->header(), "Monthly \u20b945,000 \u00b7 3 credits"));
        QVERIFY(showsText(card, "Jan 2025 \u2014 \u20b945,000"));
        // The newest year is shown first: two credits of 45,000 in 2024 make 90,000.
        QCOMPARE(card->findChild<Tag *>("YearTotal")->text(), QStringLiteral("2 \u00b7 \u20b990,000"));
        QVERIFY(showsText(card, "Credited \u00b7 on 2025-01-01 \u00b7 Bank transfer"));
        auto *year = card->findChild<PickField *>();
        QCOMPARE(year->options(), (QStringList{"2024", "2023"}));
        QVERIFY(s.pick(card, "Year", "2023"));
        QTRY_COMPARE(s.body()->findChild<Tag *>("YearTotal")->text(), QStringLiteral("1 \u00b7 \u20b940,000"));
        // The 2023 credit has the status "credited", not "paid", and no date. It reads as pending
        // with its marker off, yet its 40,000 is part of the year's total.
        QTRY_VERIFY(showsText(s.body()->findChild<SalaryCard *>(), "Pending"));
        QVERIFY(!s.body()->findChild<profile::Marker *>()->isOn());

        // Another member starts again; coming back shows the newest year.
        QTest::mouseClick(s.pager->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(showsText(s.body(), "Karan Malhotra"));
        card = s.card("SalaryCard");
        QVERIFY(!card->findChild<QWidget *>("NextDue"));
        QVERIFY(showsText(card, "No salary credited for this year."));
        QCOMPARE(card->findChild<Tag *>("YearTotal")->text(), QStringLiteral("0 \u00b7 \u20b90"));
        // Without credits the only year on offer is the current one. This test does not fix the
        // clock, so it asks for the real date.
        QCOMPARE(card->findChild<PickField *>()->options(), QStringList{QString::number(QDate::currentDate().year())});
        QTest::mouseClick(s.pager->previousButton(), Qt::LeftButton);
        QTRY_VERIFY(showsText(s.body(), "Meera Iyer"));
        // The choice of 2023 made before paging away is not remembered: no chosen year means that
        // the card falls back to the newest.
        QCOMPARE(s.body()->findChild<SalaryCard *>()->chosenYear(), std::nullopt);
    }

    // clang-format off
    void deleting_data()
    {
        QTest::addColumn<QString>("answer"); // the dialog button, or empty to dismiss
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("closed");
        QTest::newRow("cancel") << "CANCEL" << 200 << 0 << false;
        QTest::newRow("dismissed") << "" << 200 << 0 << false;
        QTest::newRow("refused") << "DELETE" << 409 << 1 << false;
        QTest::newRow("removed") << "DELETE" << 200 << 1 << true;
    }
    // clang-format on
    void deleting()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(int, sent);
        QFETCH(bool, closed);
        Screen s;
        // The same body is sent for each status. Its message matters only for the 409, where the
        // page has to show it; with a 200 the page closes instead. The delay leaves time for the
        // second press on the trash button.
        s.app.fake.on("DELETE", "/staff/s2").json(status, R"({"message":"Karan still holds batches."})").delay(150);
        QVERIFY(s.open(1));
        QAbstractButton *bin = findButton(s.body(), "Delete");
        QTest::mouseClick(bin, Qt::LeftButton);
        QWidget *dialog = nullptr;
        QVERIFY(waitUntil([&] { return (dialog = s.frame->topOverlayContent()) && inPlace(dialog, "DELETE"); }));
        QVERIFY(showsText(dialog, "Delete Karan Malhotra?"));
        QVERIFY(showsText(dialog, "This removes the staff member permanently. It can\u2019t be undone."));
        if (answer.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTRY_VERIFY(!s.frame->topOverlayContent());
        } else {
            QVERIFY(s.answerOverlay(answer));
        }
        if (sent) {
            // Pressed again while the removal runs: nothing more is sent.
            QTest::mouseClick(findButton(s.body(), "Delete"), Qt::LeftButton);
            quietFor(50);
            // The second press must not even ask: a new dialog during a running removal could lead
            // to a second request.
            QVERIFY(!s.frame->topOverlayContent());
        }
        if (closed) {
            QTRY_VERIFY(!s.pager);
            QTRY_COMPARE(s.list->rows().size(), 2);
            // The slash at the end belongs to the expected text, because listNames() adds it and
            // Karan's role is empty.
            QVERIFY(!s.listNames().contains("Karan Malhotra/"));
        } else if (sent) {
            QTRY_VERIFY(showsText(s.body(), "Karan still holds batches."));
            QCOMPARE(s.pager->shown().id, QStringLiteral("s2"));
            QCOMPARE(s.list->rows().size(), 3);
        } else {
            quietFor(100);
        }
        QCOMPARE(s.app.fake.count("DELETE", "/staff/s2"), sent);
        if (!closed)
            QVERIFY(s.pager);
    }

    // A slow removal shows that it runs (the trash button busy); a form
    // opened above the pager meanwhile stays with what was typed when the
    // removal ends: the pager alone goes, and the form closes back to the
    // roll.
    void slowRemovalLeavesAFormAbove()
    {
        Screen s;
        s.app.fake.on("DELETE", "/staff/s2").json("{}").held();
        QVERIFY(s.open(1));
        QTest::mouseClick(findButton(s.body(), "Delete"), Qt::LeftButton);
        QVERIFY(s.answerOverlay("DELETE"));
        QVERIFY(waitUntil([&] { return s.app.fake.count("DELETE", "/staff/s2") == 1; }));
        // The button is looked up inside the retried condition, as the body may be drawn again
        // when the removal starts and an earlier pointer would be out of date.
        QTRY_VERIFY(s.body()->findChild<Button *>("ProfileDelete") &&
                    s.body()->findChild<Button *>("ProfileDelete")->isBusy());
        QTest::mouseClick(inPlace(s.body(), "EDIT"), Qt::LeftButton);
        // Held by QPointer so that the later checks can tell a form that stayed open from one that
        // was destroyed along with the pager.
        QPointer<QWidget> form;
        QVERIFY(waitUntil([&] { return (form = s.frame->findChild<QWidget *>("StaffForm")) && form->isVisible(); }));
        auto *name = qobject_cast<QLineEdit *>(findByName(form, "Full name"));
        QVERIFY(name);
        name->setText("Karan M");
        s.app.fake.release();
        QTRY_VERIFY(!s.pager);
        QTRY_COMPARE(s.list->rows().size(), 2);
        QVERIFY(form && form->isVisible());
        QCOMPARE(name->text(), QStringLiteral("Karan M"));
        // Three pages are left once the pager has gone from below the form. Closing the form must
        // then lead to the roll, not to an empty place where the pager was.
        QCOMPARE(s.frame->stack()->depth(), 3);
        QTest::mouseClick(findButton(form, "Close"), Qt::LeftButton);
        QTRY_VERIFY(!form);
        QCOMPARE(s.frame->stack()->top(), s.list.data());
        QCOMPARE(s.app.fake.count("DELETE", "/staff/s2"), 1);
    }

    // Only the pager goes while a change is on its way: the roll still
    // hears of the saved record.
    void pagerClosedWhileReplyPending()
    {
        Screen s;
        s.app.fake.on("PATCH", "/staff/s1/role").json(reply(kMeera, R"("role":"Teacher")", R"("role":"Clerk")")).held();
        QVERIFY(s.open(0));
        QVERIFY(s.pick(s.card("AssignCard"), "Role / designation", "Clerk"));
        QTRY_COMPARE(s.app.fake.count("PATCH", "/staff/s1/role"), 1);
        // Only the pager is popped, so the pending change outlives the page that started it. The
        // roll has to get the record in some way that does not run through the pager.
        nav::pop(s.pager);
        QTRY_VERIFY(!s.pager);
        s.app.fake.release();
        // value(0) gives an empty string if the roll has no rows, where at(0) would abort the test
        // during the wait.
        QVERIFY(waitUntil([&] { return s.listNames().value(0) == QStringLiteral("Meera Iyer/Clerk"); }));
    }

    // The roll and the pager go while a change is on its way: the reply
    // lands nowhere and nothing breaks.
    void rollClosedWhileReplyPending()
    {
        Screen s;
        s.app.fake.on("PATCH", "/staff/s1/role").json("{\"staff\":" + kMeera + "}").held();
        QVERIFY(s.open(0));
        QVERIFY(s.pick(s.card("AssignCard"), "Role / designation", "Clerk"));
        QTRY_COMPARE(s.app.fake.count("PATCH", "/staff/s1/role"), 1);
        // Taken once the change is known to have been sent, so that any later request, such as a
        // reload caused by the late answer, raises the total.
        const int sent = int(s.app.fake.requests().size());
        // Popping the roll also takes away the pager above it; the next line waits for both to be
        // destroyed before the reply is let go.
        nav::pop(s.list);
        QTRY_VERIFY(!s.list && !s.pager);
        s.app.fake.release();
        // The late answer goes out and finds no roll: nothing is reloaded.
        QVERIFY(s.app.fake.waitUntilIdle());
        quietFor(100);
        QCOMPARE(int(s.app.fake.requests().size()), sent);
    }

    // clang-format off
    void shots_data() { addThemeRows(); }
    // clang-format on
    void shots()
    {
        QFETCH(bool, dark);
        const QString suffix = dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png");
        // Fixes the day so that texts counted from today, such as the years of service, are the
        // same in each run's pictures.
        Clock::Fixed today(QDateTime(QDate(2026, 7, 1), QTime(10, 0)));
        // Grades are offered here, unlike in the default, so the Assign card in the picture
        // includes its grade line.
        Screen s(R"({"grades":["8","9","10"]})");
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        // Tall enough to give the opened cards room in a single picture; it has to be set before
        // open(), which waits for the layout to settle.
        s.frame->resize(720, 2400);
        QVERIFY(s.open(0));
        // This and the three calls below are made for their effect, opening each card; the
        // returned pointers are not needed.
        s.group("Employment");
        s.card("AssignCard");
        s.card("HistoryCard");
        s.card("SalaryCard");
        QVERIFY(settle(s.frame.get()));
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/profiles/staff") + suffix));
    }
};

// Supplies main() with a QApplication and runs the slots. The generated moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstStaffProfile)
#include "tst_staff_profile.moc"
