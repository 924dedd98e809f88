// The student profile pager opened from the students roll, against the
// scripted service: the header and groups, the extras loaded once per
// student (a failure asked again on the next visit), the fee and academic
// history cards, editing and deleting.

#include "core/unsure_writes.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/people/profile_frame.h"
#include "ui/institute/people/student_cards.h"
#include "ui/institute/people/student_profile_page.h"
#include "ui/institute/people/students_list_page.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/common.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Drives the students roll and the profile opened from it with real clicks and keys, while a
// scripted service answers from the fixtures below. A Screen queues the replies, shows the roll
// page, and its open() clicks a record and waits for the pager that appears in the same frame. The
// tests then read the shown texts, tags and cards, and compare the fake's request counts to tell a
// stored extra from one asked for again. Replies have to be scripted before the request they
// answer goes out, and card() and group() open a closed card before its content is read.
const QByteArray kArjun = R"({"_id":"a","instituteId":"OAK-00001","ilvaranId":"arjun.nair","fullName":"Arjun Nair",
  "className":"8","section":"B","academicYear":"2024-25","rollNo":"12","status":"active","gender":"male",
  "aadhaar":"123456789012","fatherName":"Ravi Nair"})";
// Has no class, section or year, so the pager has nothing to ask the fee account with. The notes
// hold two blanks, which must count as no note.
const QByteArray kDiya = R"({"_id":"b","instituteId":"","ilvaranId":"diya.shah","fullName":"Diya Shah",
  "status":"inactive","notes":"  "})";
// Both ids are empty, which leaves the line under the name empty. A class and year are set, so
// fees are asked for, but kFees has no row with the id "c".
const QByteArray kKabir = R"({"_id":"c","instituteId":"","ilvaranId":"","fullName":"Kabir Rao","className":"3",
  "academicYear":"2024-25","status":"active"})";

// The order fixes the indexes used by open() and go(): 0 is Arjun, 1 is Diya, 2 is Kabir.
QByteArray roll() { return "{\"students\":[" + kArjun + "," + kDiya + "," + kKabir + "]}"; }

// A row for someone else comes first, so a card that took the first row instead of matching the id
// would show wrong amounts. The next due date is in none of the terms, so the "Next due" text can
// only come from the row's own fields. Paid is 10000 of 30000, a third.
const QByteArray kFees = R"({"rows":[
  {"_id":"x","fullName":"Someone else","net":1,"paid":0,"balance":1},
  {"_id":"a","fullName":"Arjun Nair","net":30000,"paid":10000,"balance":20000,"nextDue":10000,
   "nextDueDate":"2024-10-15","terms":[
     {"name":"Term 1","dueDate":"2024-06-15","amount":10000,"paid":true},
     {"name":"Term 2","dueDate":"","amount":10000,"paid":false},
     {"name":"Term 3","dueDate":"2025-01-15","amount":10000,"paid":false}]}],"summary":{}})";

// One school with two records. The exams give 45/60 = 75%, 133/200 = 66.5% shown as 67%, and 0/0,
// which has no percentage. The second record has an empty exam list, for the "No exams recorded."
// text.
const QByteArray kHistory = R"({"institutions":[
  {"institutionName":"Oakvantry High","isCurrent":true,"records":[
    {"grade":"7","academicYear":"2023-24","exams":[
      {"name":"Final","subjects":[{"subject":"Maths","marks":45,"maxMarks":60}]},
      {"name":"Mid-term","subjects":[{"subject":"Maths","marks":133,"maxMarks":200}]},
      {"name":"Oral","subjects":[{"subject":"Tamil","marks":0,"maxMarks":0}]}]},
    {"grade":"8","academicYear":"2024-25","exams":[]}]}],"coaching":[]})";

// One roll page with its own scripted service. The constructor queues the replies and shows the
// page; open() has to succeed before body(), card(), group() or go() is used, since they go
// through the pager.
struct Screen : FramedPage {
    QPointer<StudentsListPage> list;
    // Null until open() finds the page, and null again once Qt destroys it; deleting() waits for
    // that to know the pager has gone.
    QPointer<StudentProfilePage> pager;

    // `diya`: the replies to Diya's history requests, in turn.
    // `failing`: a read that answers 500 first.
    explicit Screen(const QList<QPair<int, QByteArray>> &diya = {{200, R"({"institutions":[],"coaching":[]})"}},
                    const QByteArray &failing = {})
    {
        // Queued ahead of the normal replies, so the first request to this path gets the 500 and
        // the next one the proper body. Queued after them, the good reply would be used first.
        if (!failing.isEmpty())
            app.fake.on("GET", failing).json(500, "{}");
        app.fake.on("GET", "/students").json(roll());
        app.fake.on("GET", "/students/filters")
            .json(R"({"classes":["8"],"years":["2024-25"],"sections":["B"],"total":3,"active":2})");
        // One scripted reply serves repeated requests: extrasPerStudent() counts two fee requests,
        // both answered from here.
        app.fake.on("GET", "/students/fees").json(kFees);
        app.fake.on("GET", "/students/a/academics").json(kHistory);
        // Queued in list order: with {403, 200} the first visit to Diya fails and the second one
        // loads.
        for (const auto &[status, body] : diya)
            app.fake.on("GET", "/students/b/academics").json(status, body);
        app.fake.on("GET", "/students/c/academics")
            .json(R"({"institutions":[],"coaching":[{"institutionName":"Bright"}]})");
        // Shown last, because the page starts reading the roll once it is up and the replies must
        // be in place by then.
        list = showPage<StudentsListPage>({900, 1000});
    }
    // Opens the profile of the record at this index in the roll. It returns false when a wait runs
    // out, for the caller to check with QVERIFY, which itself does a plain return and so does not
    // fit a function returning bool.
    bool open(int record)
    {
        // The count must be exactly 1, so this serves the first opening on a fresh page. After a
        // removal the filters have been read twice, which is why deleting() opens the next profile
        // with the Return key instead.
        if (!exposedUntil([&] { return list->isLoaded() && app.fake.count("GET", "/students/filters") == 1; }))
            return false;
        // The click point is worked out from the record's rectangle, so the layout has to be at
        // rest first; a row that moved in between could hand the click to another record.
        if (!settle(frame.get()))
            return false;
        RollView *v = list->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->recordRect(record).center());
        // The assignment inside the condition is meant: it stores the pager on each poll. The body
        // is waited for as well, because the tests search it straight away.
        return waitUntil([&] { return (pager = frame->findChild<StudentProfilePage *>()) && pager->bodyWidget(); });
    }
    // Asked of the pager on each call. Widgets found before go() or a saved edit may belong to the
    // earlier body, so look them up again, as header() does.
    QWidget *body() const { return pager->bodyWidget(); }
    // Finds the card by its type in the current body and opens it when closed. It can be called
    // again and again, as the QTRY macros do when they repeat their expression; it gives null when
    // the body has no such card.
    template <typename C> C *card() const
    {
        auto *c = body()->findChild<C *>();
        // Without the isOpen() check a second call would click an open card's header and close it
        // again.
        if (c && !c->isOpen())
            QTest::mouseClick(c->header(), Qt::LeftButton);
        return c;
    }
    // Like card(), but for cards told apart by their title: takes the first one whose header shows
    // the text, or null when none does.
    CollapseCard *group(const QString &title) const
    {
        for (CollapseCard *c : body()->findChildren<CollapseCard *>())
            if (showsText(c->header(), title)) {
                if (!c->isOpen())
                    QTest::mouseClick(c->header(), Qt::LeftButton);
                return c;
            }
        return nullptr;
    }
    // Counts requests whatever their answer, so Diya's 403 counts as one and the repeat on the
    // next visit makes it 2.
    int academics(const char *id) const { return app.fake.count("GET", QByteArray("/students/") + id + "/academics"); }
    // Pages to an index of the roll and waits until the body carries the shown student's id in its
    // object name, so that later checks don't read the student just left.
    bool go(int index)
    {
        pager->go(index);
        return waitUntil([&] { return body()->objectName() == QStringLiteral("Profile:") + pager->shown().id; });
    }
};

// Searches the whole tree under the root, hidden tags included. The result follows the order of
// the children, so comparing it also checks the order of the tags.
QStringList tagTexts(const QWidget *root)
{
    QStringList out;
    for (const Tag *t : root->findChildren<Tag *>())
        out << t->text();
    return out;
}

} // namespace

// Each test that shows a page builds its own Screen, so request counts start at zero and no reply
// is left over from another test.
class TstStudentProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other tests and turns QStandardPaths to its test locations, so whatever
    // looks up a path there stays out of the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // clang-format off
    void percent_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<qint64>("pct"); // -1: none
        QTest::newRow("three quarters") << qint64(45) << qint64(60) << qint64(75);
        // 133 of 200 is 66.5%, and the half goes up to 67.
        QTest::newRow("half rounds up") << qint64(133) << qint64(200) << qint64(67);
        // 29 of 200 is exactly 14.5%. In doubles 29.0 / 200 * 100 comes out just under that, at
        // 14.499999999999998, and would round to 14.
        QTest::newRow("half not lost to the float") << qint64(29) << qint64(200) << qint64(15);
        QTest::newRow("below half") << qint64(1) << qint64(3) << qint64(33);
        // A zero maximum must give no value instead of a division by zero.
        QTest::newRow("no maximum") << qint64(0) << qint64(0) << qint64(-1);
        // Adding to this maximum or doubling it in 64 bits would overflow. The share is far below
        // half a percent, so 0 is expected.
        QTest::newRow("huge") << qint64(1) << std::numeric_limits<qint64>::max() << qint64(0);
    }
    // clang-format on
    void percent()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, max);
        QFETCH(qint64, pct);
        // An empty result is turned into -1, which no share of these non-negative marks can equal.
        QCOMPARE(roundedPercent(total, max).value_or(-1), pct);
    }

    // Goes through three students with fewer and fewer fields, to show that a missing value leaves
    // no empty tag and no stray separator behind.
    void header()
    {
        Screen s;
        QVERIFY(s.open(0));
        QWidget *head = s.body()->findChild<QWidget *>("ProfileHeader");
        // Whole lists are compared, so an extra tag fails as well as a missing one. Diya, without
        // class, year and roll number, is left with the status tag alone.
        QCOMPARE(tagTexts(head), (QStringList{"CLASS 8-B", "2024-25", "ROLL 12", "ACTIVE"}));
        QCOMPARE(head->findChild<TextLabel *>("ProfileLine")->text(), QStringLiteral("OAK-00001 \u00b7 arjun.nair"));
        CollapseCard *personal = s.group("Personal");
        // Of 123456789012 just the last four digits may be shown.
        QTRY_VERIFY(showsText(personal, "XXXX XXXX 9012"));
        QVERIFY(showsText(personal, "Male"));
        QVERIFY(showsText(s.group("Enrolment"), "8-B"));

        QVERIFY(s.go(1));
        head = s.body()->findChild<QWidget *>("ProfileHeader");
        QCOMPARE(tagTexts(head), QStringList{"INACTIVE"});
        // With no institute id the line is the other id by itself, without the middle dot.
        QCOMPARE(head->findChild<TextLabel *>("ProfileLine")->text(), QStringLiteral("diya.shah"));
        CollapseCard *notes = s.group("Notes");
        QVERIFY(notes && notes->isVisible());
        // The badge counts the two blanks as nothing, yet the group is still there.
        QCOMPARE(notes->badgeTag()->text(), QStringLiteral("0"));
        QVERIFY(showsText(s.group("Enrolment"), "Inactive (relieved)"));
        QVERIFY(s.go(2));
        // With neither id the label still exists, but its text is empty.
        QCOMPARE(s.body()->findChild<TextLabel *>("ProfileLine")->text(), QString());
    }

    void feesAndHistory()
    {
        Screen s;
        QVERIFY(s.open(0));
        QTRY_COMPARE(s.app.fake.count("GET", "/students/fees"), 1);
        auto query = s.app.fake.last("GET", "/students/fees")->queryItems();
        // Sorted because the order of the parameters in the query is not part of what is checked.
        std::sort(query.begin(), query.end());
        QCOMPARE(query,
                 (QList<QPair<QString, QString>>{{"academicYear", "2024-25"}, {"className", "8"}, {"section", "B"}}));
        auto *fees = s.card<FeesCard>();
        QTRY_VERIFY(showsText(fees->header(), "\u20b910,000 of \u20b930,000 paid"));
        // The badge counts the terms, paid or not.
        QCOMPARE(fees->badgeTag()->text(), QStringLiteral("3"));
        // QCOMPARE compares doubles with a small tolerance, so the fraction need not match bit for
        // bit.
        QCOMPARE(fees->findChild<Meter *>()->fraction(), 1.0 / 3.0);
        // This is the date of Term 1, shown although that term is paid; its state is told by the
        // PAID tag.
        QTRY_VERIFY(showsText(fees, "DUE 2024-06-15"));
        QVERIFY(showsText(fees, "Next due: \u20b910,000 on 2024-10-15."));
        // Taken from the card's content instead of the whole card, which keeps the header's count
        // badge out of the list.
        const QStringList tags = tagTexts(fees->child());
        QCOMPARE(tags, (QStringList{"PAID", "DUE", "DUE"}));

        auto *history = s.card<AcademicsCard>();
        QTRY_VERIFY(showsText(history->header(), "1 school \u00b7 2 records"));
        QCOMPARE(history->badgeTag()->text(), QStringLiteral("2"));
        QTRY_VERIFY(showsText(history, "GRADE 7"));
        QVERIFY(showsText(history, "45/60"));
        // The exam without a maximum still shows its marks, but adds no percentage to the tags
        // compared below.
        QVERIFY(showsText(history, "0/0"));
        QVERIFY(showsText(history, "No exams recorded."));
        // Three exams, two percentages: 0/0 has none. The record without exams adds no tag either.
        QCOMPARE(tagTexts(history->child()), (QStringList{"CURRENT", "75%", "67%"}));
    }

    // Walks through the roll and back, counting requests, to show which extras are kept per
    // student and which are asked for again.
    void extrasPerStudent()
    {
        // Diya's first history request is refused with a message and her second one succeeds.
        Screen s({{403, R"({"message":"Not yours."})"}, {200, kHistory}});
        QVERIFY(s.open(0));
        QTRY_COMPARE(s.academics("a"), 1);
        QTRY_VERIFY(showsText(s.card<AcademicsCard>()->header(), "1 school \u00b7 2 records"));

        // No class: the note at once and no fee request.
        QVERIFY(s.go(1));
        // Checked without waiting: there is no request to wait for, so the note has to be there as
        // soon as the body is.
        QVERIFY(showsText(s.card<FeesCard>(), "No fee structure for this class and year yet."));
        QTRY_COMPARE(s.academics("b"), 1);
        // A failed history stops the spinner and shows the failure, never the
        // empty note; no message.
        QTRY_VERIFY(s.card<AcademicsCard>()->findChild<FailureNote *>());
        QCOMPARE(s.card<AcademicsCard>()->findChild<FailureNote *>()->text(),
                 QStringLiteral("Could not load the academic history."));
        QVERIFY(
            !showsText(s.card<AcademicsCard>(), "No marks recorded yet. School records fill in as exams are entered."));
        // The service's own message must not reach the page; the card shows its fixed text
        // instead.
        QVERIFY(!showsText(s.body(), "Not yours."));
        // A failed extra stays in its card and does not become an error of the whole pager.
        QVERIFY(!s.pager->error());

        // Coaching only: counted as a history, with no schools.
        QVERIFY(s.go(2));
        // The reply has no institutions but one coaching entry, which is enough to show counts
        // instead of the empty note.
        QTRY_VERIFY(showsText(s.card<AcademicsCard>()->header(), "0 schools \u00b7 0 records"));
        // No row for the student in the fee reply.
        QTRY_VERIFY(showsText(s.card<FeesCard>(), "No fee structure for this class and year yet."));

        // Back: stored extras are not asked again; the failed one is.
        QVERIFY(s.go(0));
        QVERIFY(s.go(1));
        QTRY_COMPARE(s.academics("b"), 2);
        QTRY_VERIFY(showsText(s.card<AcademicsCard>()->header(), "1 school \u00b7 2 records"));
        QCOMPARE(s.academics("a"), 1);
        // One request for class 8-B and one for class 3. Diya's two visits add none, and going
        // back to Arjun uses the stored account.
        QCOMPARE(s.app.fake.count("GET", "/students/fees"), 2);
    }

    // A failed extra shows the failure with TRY AGAIN in its card, never its
    // empty note; TRY AGAIN asks for it alone again.
    // clang-format off
    void failedExtraRetries_data()
    {
        // The path says which read fails first; the fees flag says which card shows it and which
        // request count must grow.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("fees");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("history") << QByteArray("/students/a/academics") << false
            << "Could not load the academic history." << "No marks recorded yet. School records fill in as exams are entered."
            << "1 school \u00b7 2 records";
        QTest::newRow("fee account") << QByteArray("/students/fees") << true << "Could not load the fee account."
            << "No fee structure for this class and year yet." << "\u20b910,000 of \u20b930,000 paid";
    }
    // clang-format on
    void failedExtraRetries()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, fees);
        QFETCH(QString, failure);
        QFETCH(QString, empty);
        QFETCH(QString, loaded);
        // The first argument repeats the default, as it has to be given to reach the second one.
        Screen s({{200, R"({"institutions":[],"coaching":[]})"}}, path);
        QVERIFY(s.open(0));
        // The two card types have no common pointer type for the conditional, so one is cast to
        // the base and the other converts to it.
        CollapseCard *card = fees ? static_cast<CollapseCard *>(s.card<FeesCard>()) : s.card<AcademicsCard>();
        FailureNote *note = nullptr;
        QVERIFY(waitUntil([&] { return (note = card->findChild<FailureNote *>()) != nullptr; }));
        QCOMPARE(note->text(), failure);
        QVERIFY(!showsText(card, empty));
        QVERIFY(!s.pager->error());
        // Counts are taken just before the click, so the checks below measure what TRY AGAIN
        // itself adds: one request for the failed extra and none for the other.
        const int history = s.academics("a");
        const int account = s.app.fake.count("GET", "/students/fees");
        QTest::mouseClick(note->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(showsText(card->header(), loaded));
        QVERIFY(!card->findChild<FailureNote *>());
        QCOMPARE(s.academics("a"), history + (fees ? 0 : 1));
        QCOMPARE(s.app.fake.count("GET", "/students/fees"), account + (fees ? 1 : 0));
    }

    void edit()
    {
        Screen s;
        // The roll fixture keeps the old name, so the new name seen later in the list must come
        // from this answer and not from reading the roll again.
        s.app.fake.on("PATCH", "/students/c").json(R"({"student":{"_id":"c","fullName":"Kabir S. Rao","className":"3",
          "academicYear":"2024-25","status":"active"}})");
        QVERIFY(s.open(2));
        // Waits for the first fee request, so that the unchanged count at the end speaks for the
        // edit and not for a request still to come.
        QTRY_COMPARE(s.app.fake.count("GET", "/students/fees"), 1);
        QAbstractButton *edit = inPlace(s.body(), "EDIT");
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        QWidget *form = nullptr;
        QVERIFY(waitUntil([&] { return (form = s.frame->findChild<QWidget *>("StudentForm")) && form->isVisible(); }));
        auto *name = qobject_cast<QLineEdit *>(findByName(form, "Full name"));
        QVERIFY(name);
        name->setText("Kabir S. Rao");
        QTest::mouseClick(findButton(form, "SAVE CHANGES"), Qt::LeftButton);
        QTRY_VERIFY(!s.frame->findChild<QWidget *>("StudentForm"));
        QTRY_VERIFY(showsText(s.body(), "Kabir S. Rao"));
        QTRY_COMPARE(s.list->rows().at(2).fullName, QStringLiteral("Kabir S. Rao"));
        // The new header took the focused EDIT away; the focus stays on the
        // pager, so the paging keys still work.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && (focused == s.pager || s.pager->isAncestorOf(focused)));
        QTest::keyClick(focused, Qt::Key_Left);
        // The pager was at index 2, so one step left gives 1.
        QCOMPARE(s.pager->index(), 1);
        // The extras stay.
        QCOMPARE(s.app.fake.count("GET", "/students/fees"), 1);
        // Had the save thrown the stored extras away, Kabir's history would have been asked for
        // twice.
        QCOMPARE(s.academics("c"), 1);
    }

    // An edit answered with a redirect is not followed into a GET whose
    // answer would read as saved: the form stays with what was typed and
    // says why.
    void editRedirected()
    {
        Screen s;
        s.app.fake.on("PATCH", "/students/c").json(302, "").header("Location", "/api/students/c");
        // Scripted so that a followed redirect would find a good answer; the zero count at the end
        // shows that it was not requested.
        s.app.fake.on("GET", "/students/c").json(R"({"student":{"_id":"c","fullName":"Kabir Rao"}})");
        QVERIFY(s.open(2));
        QTest::mouseClick(inPlace(s.body(), "EDIT"), Qt::LeftButton);
        QWidget *form = nullptr;
        QVERIFY(waitUntil([&] { return (form = s.frame->findChild<QWidget *>("StudentForm")) && form->isVisible(); }));
        auto *name = qobject_cast<QLineEdit *>(findByName(form, "Full name"));
        QVERIFY(name);
        name->setText("Kabir S. Rao");
        QTest::mouseClick(findButton(form, "SAVE CHANGES"), Qt::LeftButton);
        QTRY_VERIFY(
            showsText(form, "The service redirected this request to another address, so it was not completed."));
        QVERIFY(s.frame->findChild<QWidget *>("StudentForm"));
        QCOMPARE(name->text(), QStringLiteral("Kabir S. Rao"));
        // The roll must not take over a name that the service did not confirm.
        QVERIFY(s.list->rows().at(2).fullName != QStringLiteral("Kabir S. Rao"));
        QCOMPARE(s.app.fake.count("PATCH", "/students/c"), 1);
        QCOMPARE(s.app.fake.count("GET", "/students/c"), 0);
    }

    // An edit whose answer was lost: the form stays with what was typed and
    // says it may have gone through; saving again (which changes nothing
    // more) closes it with the saved record.
    void editAnswerLost()
    {
        Screen s;
        // Two replies in turn: the first save loses its answer and the second gets the saved
        // record.
        s.app.fake.on("PATCH", "/students/c").drop();
        s.app.fake.on("PATCH", "/students/c").json(R"({"student":{"_id":"c","fullName":"Kabir S. Rao","className":"3",
          "academicYear":"2024-25","status":"active"}})");
        QVERIFY(s.open(2));
        QTest::mouseClick(inPlace(s.body(), "EDIT"), Qt::LeftButton);
        QWidget *form = nullptr;
        QVERIFY(waitUntil([&] { return (form = s.frame->findChild<QWidget *>("StudentForm")) && form->isVisible(); }));
        auto *name = qobject_cast<QLineEdit *>(findByName(form, "Full name"));
        QVERIFY(name);
        name->setText("Kabir S. Rao");
        QTest::mouseClick(findButton(form, "SAVE CHANGES"), Qt::LeftButton);
        QTRY_VERIFY(showsText(form, unsure::text()));
        QVERIFY(s.frame->findChild<QWidget *>("StudentForm"));
        QCOMPARE(name->text(), QStringLiteral("Kabir S. Rao"));
        QTest::mouseClick(findButton(form, "SAVE CHANGES"), Qt::LeftButton);
        QTRY_VERIFY(!s.frame->findChild<QWidget *>("StudentForm"));
        QTRY_COMPARE(s.list->rows().at(2).fullName, QStringLiteral("Kabir S. Rao"));
        // One request per click. Had the lost one been repeated by itself, it would have used up
        // the second reply and closed the form early.
        QCOMPARE(s.app.fake.count("PATCH", "/students/c"), 2);
    }

    // clang-format off
    void deleting_data()
    {
        // Status 0 is not an HTTP status here; it marks the row whose answer is dropped. An empty
        // message marks the plain success.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << 409 << "Fees are still due.";
        // This body carries no message, so the text comes from the app, while the 409 row shows
        // the text sent by the service.
        QTest::newRow("unreachable") << 503 << "Could not reach ilvaran.";
        QTest::newRow("removed") << 200 << "";
        QTest::newRow("removed, answer lost") << 0 << unsure::text();
    }
    // clang-format on
    void deleting()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        Screen s;
        if (status == 0)
            s.app.fake.on("DELETE", "/students/b").drop();
        else
            s.app.fake.on("DELETE", "/students/b")
                .json(status, status == 409 ? R"({"message":"Fees are still due."})" : "{}");
        QVERIFY(s.open(1));
        QTest::mouseClick(findButton(s.body(), "Delete"), Qt::LeftButton);
        QWidget *dialog = nullptr;
        // Waits for the button as well as the dialog, because the click below needs both.
        QVERIFY(waitUntil([&] { return (dialog = s.frame->topOverlayContent()) && inPlace(dialog, "DELETE"); }));
        QVERIFY(showsText(dialog, "This removes the student and their record permanently. It can\u2019t be undone."));
        QTest::mouseClick(inPlace(dialog, "DELETE"), Qt::LeftButton);
        if (status == 0) {
            // It may have gone through: the pager goes and the roll is read
            // again, which shows the student gone and says it was recorded.
            QVERIFY(s.list->rows().size() == 3);
            // Queued behind the first roll reply, which the opening has used, so it answers the
            // second read. Held back so that the unsure message can be seen before the new roll
            // replaces it with the recorded one.
            s.app.fake.on("GET", "/students").json("{\"students\":[" + kArjun + "," + kKabir + "]}").held();
            QTRY_VERIFY(!s.pager);
            QTRY_COMPARE(s.message(), message);
            // The second read is now waiting at the service, so the list cannot have changed yet.
            QTRY_COMPARE(s.app.fake.heldCount(), 1);
            s.app.fake.release();
            QTRY_COMPARE(s.list->rows().size(), 2);
            QTRY_COMPARE(s.message(), unsure::recordedText());
            QCOMPARE(s.app.fake.count("GET", "/students"), 2);
        } else if (message.isEmpty()) {
            QTRY_VERIFY(!s.pager);
            // The scripted roll still lists three students, so two rows mean that the page took
            // the row out itself.
            QTRY_COMPARE(s.list->rows().size(), 2);
            // The roll reloads its counts.
            QTRY_COMPARE(s.app.fake.count("GET", "/students/filters"), 2);
            // The row now in the deleted one's place is current: Return opens it.
            QCOMPARE(s.list->view()->currentRecord(), 1);
            // With "b" gone, "c" moves up from index 2 to 1.
            QCOMPARE(s.list->rows().at(1).id, QStringLiteral("c"));
            QTest::keyClick(s.list->view(), Qt::Key_Return);
            QVERIFY(waitUntil([&] { return (s.pager = s.frame->findChild<StudentProfilePage *>()) != nullptr; }));
            QCOMPARE(s.pager->shown().id, QStringLiteral("c"));
        } else {
            // A definite failure leaves the pager open on the same student, with the reason in the
            // body and the roll untouched.
            QTRY_VERIFY(showsText(s.body(), message));
            QCOMPARE(s.pager->shown().id, QStringLiteral("b"));
            QCOMPARE(s.list->rows().size(), 3);
        }
        // Holds for all the rows: a delete is not sent a second time, even when its answer was
        // lost.
        QCOMPARE(s.app.fake.count("DELETE", "/students/b"), 1);
    }

    // clang-format off
    void shots_data() { addThemeRows(); }
    // clang-format on
    void shots()
    {
        QFETCH(bool, dark);
        const QString suffix = dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png");
        Screen s;
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        // Tall enough to give the opened cards room, and set before open(), which works out its
        // click from the final layout.
        s.frame->resize(720, 2200);
        QVERIFY(s.open(0));
        s.group("Personal");
        // The call opens the card too. Waiting for the badge keeps the picture from being taken
        // before the count is shown.
        QTRY_VERIFY(s.card<FeesCard>()->badgeTag()->isVisible());
        QTRY_VERIFY(s.card<AcademicsCard>()->badgeTag()->isVisible());
        QVERIFY(settle(s.frame.get()));
        // ILV_SCREENSHOTS has to be defined as a string literal, since it is joined to the path
        // next to it at compile time.
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/profiles/student") + suffix));
    }
};

// The test class with Q_OBJECT sits in this .cpp, so its moc output has to be included below;
// without it the meta-object code is missing at link time.
QTEST_MAIN(TstStudentProfile)
#include "tst_student_profile.moc"
