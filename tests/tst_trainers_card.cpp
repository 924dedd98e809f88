// The trainer seats card of the schedule: its loading and empty states, the
// seat rows with their holders, and handing a seat over, through the
// widgets and against the scripted service.

#include "core/unsure_writes.h"
#include "ui/widgets/failure_note.h"
#include "core/clock.h"
#include "core/json.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/schedule/trainers_card.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/common.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QPointer>
#include <QVBoxLayout>

using namespace ilv;
using namespace ilv::test;

namespace {

// Drives the seats card as a user would, with clicks and keys on real widgets, while a scripted
// service answers its requests and records them. Host frames the card, waits for its first load
// and opens rows, forms and the staff sheet, so a test starts from the state it needs. Answers for
// one route are served in the order they were registered, so a test registers the first load's
// answer before the reload's. The tests then compare both ends: the texts, focus and busy state on
// screen, and the count, path and body of the requests.
const QByteArray kSeats = R"({"session":{"from":"2025-06-02","to":"2026-04-30"},"seats":[
 {"id":"seat/1","seatId":"T-01","current":{"staff":"s1","name":"Meera Iyer","from":"2025-06-02","to":"","note":""},
  "holders":[{"staff":"s1","name":"Meera Iyer","from":"2025-06-02","to":"","note":""}]},
 {"id":"k2","seatId":"T-02","current":{"staff":"s3","name":"Anil Kumar","from":"2025-09-01","to":"","note":""},
  "holders":[{"staff":"s4","name":"Old One","from":"2025-06-02","to":"2025-07-31","note":"Resigned"},
             {"staff":"s5","name":"Old Two","from":"2025-08-01","to":"2025-08-31","note":""},
             {"staff":"s3","name":"Anil Kumar","from":"2025-09-01","to":"","note":""}]},
 {"id":"k3","seatId":"T-03","current":null,"holders":[{"staff":"s6","name":"Gone","from":"2025-06-02","to":"2025-06-30","note":"Moved"}]}]})";

// Three of the four are teaching, and the card counts just those: Office (s9) is left out of the
// staff count and of the sheet. With kSeats, s1 and s3 hold seats now and s2 holds none, which
// makes Ravi Das the idle teacher; he is also the one fill() picks. His staffId is empty, so an
// entry without one is covered too.
const QByteArray kStaff = R"({"staff":[
 {"_id":"s1","staffId":"ST-1","fullName":"Meera Iyer","employeeType":"teaching"},
 {"_id":"s2","staffId":"","fullName":"Ravi Das","employeeType":"teaching"},
 {"_id":"s3","staffId":"ST-3","fullName":"Anil Kumar","employeeType":"teaching"},
 {"_id":"s9","staffId":"ST-9","fullName":"Office","employeeType":"non-teaching"}]})";

// The from date is 2025-03-07 while handover() sends 2026-03-07. The message on the bar shows this
// reply's date, so a message built from the form's own entries would fail the comparison.
const QByteArray kHandover =
    R"({"handedTo":{"name":"Ravi Das","from":"2025-03-07"},"reattributed":{"periods":0},"closed":{"name":"Meera Iyer"}})";

// Clicks the button `text` under `root` once it shows (a rebuilt part shows
// its controls on the next turn).
bool tap(const QWidget *root, const QString &text)
{
    if (!waitUntil([&] { return findButton(root, text) != nullptr; }, 10000))
        return false;
    QTest::mouseClick(findButton(root, text), Qt::LeftButton);
    return true;
}

struct Host : FramedColumn {
    TrainersCard *card = nullptr;

    Host() { showColumn({640, 1400}); }
    TrainersCard *make(bool open = true)
    {
        card = addAtTop(new TrainersCard("2025-26", 1));
        // isLoaded() also turns true when the first read fails, as the failing rows of states()
        // rely on. A null result here means the load did not end in time.
        if (!waitUntil([&] { return card->isLoaded(); }))
            return nullptr;
        // A closed card has no rows, so without this click rows() is empty and row() gives null.
        // Pass false to leave the card closed.
        if (open)
            QTest::mouseClick(card->header(), Qt::LeftButton);
        return card;
    }
    SeatRow *row(int i) const { return card->rows().value(i); }
    // Opens row i and its form.
    ReassignForm *form(int i)
    {
        SeatRow *r = row(i);
        if (!r)
            return nullptr;
        // The seat id opens the row, and the reassign button sits in the opened part, so the order
        // matters. Use this on a row that is still closed; after Cancel the row stays open and
        // tests press the reassign button directly.
        if (!tap(r, r->seat().seatId) || !tap(r, "Reassign this seat"))
            return nullptr;
        return r->form();
    }
    // Picks Ravi Das and a start date in form `f`.
    bool fill(ReassignForm *f)
    {
        if (!f || !tap(f, "Taking over") || !waitUntil([&] { return overlay() && inPlace(overlay(), "Ravi Das"); }))
            return false;
        QTest::mouseClick(inPlace(overlay(), "Ravi Das"), Qt::LeftButton);
        f->setStartDate("2025-07-01");
        // Waits for the sheet to go as well as for the choice (s2 is Ravi Das), since a click sent
        // while the sheet is up could land on it instead of the form.
        return waitUntil([&] { return !overlay() && f->staffId() == "s2"; });
    }
    QStringList sheetNames() const
    {
        QStringList out;
        // Needs the staff sheet to be up, as overlay() is used unchecked. It lists the options
        // that exist as widgets, so for a long staff it gives the part made so far, which
        // longStaffSheet() counts on.
        for (QAbstractButton *b : overlay()->findChildren<QAbstractButton *>("StaffOption"))
            out << b->text();
        return out;
    }
};

} // namespace

// QTest runs the private slots as test functions and feeds a slot from its _data twin, once per
// row. The tests that need a card make their own Host, so requests and answers do not carry over
// from one to the next.
class TstTrainersCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void states_data()
    {
        // For a status other than 200 the test answers with a bare message, so the body given in
        // such a row is not sent.
        QTest::addColumn<int>("seatsStatus");
        QTest::addColumn<QByteArray>("seats");
        QTest::addColumn<int>("staffStatus");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("note"); // empty: rows
        const QString noStaff = "No teaching staff yet \u2014 add them under Trainers & staff.";
        QTest::newRow("rows") << 200 << kSeats << 200 << "3 academic teachers \u00b7 3 teaching staff" << "3" << "";
        // A failed read is told as one, not as a year without teachers.
        QTest::newRow("seats fail") << 500 << kSeats << 200 << "Not loaded" << "" << "Could not load the seats.";
        // The seats arrived, so the subtitle and the badge still count 3. The staff counts as 0,
        // and the note takes the place of the seat rows.
        QTest::newRow("staff fail") << 200 << kSeats << 400 << "3 academic teachers \u00b7 0 teaching staff" << "3"
                                    << noStaff;
        // With no seats the subtitle counts 0 while the badge reads 3, the number of teaching
        // staff in kStaff.
        QTest::newRow("no seats") << 200 << QByteArray(R"({"seats":[]})") << 200
                                  << "0 academic teachers \u00b7 3 teaching staff" << "3"
                                  << "No academic teachers for 2025-26 yet \u2014 run Auto generate and they're "
                                     "minted from the assignment.";
        // One seat takes the singular, 1 academic teacher. Its holder comes without to and note
        // and its holders list is empty, so the row must do without them.
        QTest::newRow("one seat") << 200
                                  << QByteArray(R"({"seats":[{"id":"a","seatId":"T-9","current":{"staff":"s1","name":"M","from":"2025-06-02"},"holders":[]}]})")
                                  << 200 << "1 academic teacher \u00b7 3 teaching staff" << "1" << "";
    }
    // clang-format on
    void states()
    {
        QFETCH(int, seatsStatus);
        QFETCH(QByteArray, seats);
        QFETCH(int, staffStatus);
        QFETCH(QString, subtitle);
        QFETCH(QString, badge);
        QFETCH(QString, note);
        Host h;
        h.app.fake.on("GET", "/seats").json(seatsStatus, seatsStatus == 200 ? seats : R"({"message":"x"})");
        h.app.fake.on("GET", "/staff").json(staffStatus, staffStatus == 200 ? kStaff : R"({"message":"x"})");
        QVERIFY(h.make());
        QVERIFY(showsText(h.card, subtitle));
        QCOMPARE(h.card->badgeTag()->text(), badge);
        // An empty note stands for the case with rows: no EmptyNote, and as many rows as seats.
        // Otherwise the message stands alone and no row is made, even for staff fail, where three
        // seats were read.
        if (note.isEmpty()) {
            QVERIFY(!h.card->findChild<EmptyNote *>());
            QCOMPARE(h.card->rows().size(), h.card->seats()->seats.size());
        } else {
            QVERIFY(waitUntil([&] { return showsText(h.card, note); }));
            QVERIFY(h.card->rows().isEmpty());
        }
        // Seats are read before staff, once each.
        QCOMPARE(h.app.fake.count("GET", "/seats"), 1);
        // A failed seats read ends the load before the staff is asked for, so the count is 0 for
        // the 500 row and 1 for the others.
        QCOMPARE(h.app.fake.count("GET", "/staff"), seatsStatus == 200 ? 1 : 0);
        if (seatsStatus == 200) {
            QCOMPARE(h.app.fake.requests().first().path, QByteArray("/seats"));
            QCOMPARE(h.app.fake.last("GET", "/staff")->queryItems(),
                     (QList<QPair<QString, QString>>{{"status", "active"}}));
        }
    }

    // Until the first load ends: the spinner and "Loading…", no badge.
    void loading()
    {
        Host h;
        h.app.fake.on("GET", "/seats").json(kSeats).delay(300);
        h.app.fake.on("GET", "/staff").json(kStaff);
        // make() would wait for the load to end, so the card is built and laid out here directly.
        h.card = new TrainersCard("2025-26", 1);
        h.home->layout()->addWidget(h.card);
        QVERIFY(waitUntil([&] { return showsText(h.card, "Loading\u2026"); }));
        QVERIFY(!h.card->badgeTag()->isVisible());
        QCOMPARE(h.card->shownIndex(), QStringLiteral("01"));
        QVERIFY(waitUntil([&] { return h.card->isLoaded(); }));
    }

    // The rows: holders, the change tag, vacant seats, the idle line.
    void rows()
    {
        Host h;
        h.app.fake.on("GET", "/seats").json(kSeats);
        h.app.fake.on("GET", "/staff").json(kStaff);
        QVERIFY(h.make());
        QCOMPARE(h.card->rows().size(), 3);
        SeatRow *one = h.row(0), *two = h.row(1), *three = h.row(2);
        QVERIFY(waitUntil([&] { return showsText(one, "Meera Iyer") && showsText(one, "since 02 Jun 2025"); }));
        // The count is the number of holders less one. T-01 has had one, so the text is empty;
        // T-02 has had three, so it reads 2 changes.
        QCOMPARE(SeatRow::changesText(one->seat()), QString());
        QCOMPARE(SeatRow::changesText(two->seat()), QStringLiteral("2 changes"));
        QVERIFY(findByName(two, "2 CHANGES") || showsText(two, "2 changes") ||
                two->findChildren<Tag *>().first()->text() == "2 CHANGES");
        QVERIFY(showsText(three, "Vacant"));
        QVERIFY(!three->findChild<QLabel *>("SeatSince"));
        QCOMPARE(SeatRow::changesText(three->seat()), QString()); // one holder
        // Idle: Ravi holds nothing now.
        QCOMPARE(h.card->idleCount(), 1);
        QVERIFY(showsText(h.card,
                          "1 teaching staff hold no seat this year \u2014 the generator didn't give them periods."));

        // Open the second row: its holders, in order, past ones handed over.
        QVERIFY(tap(two, "T-02"));
        QVERIFY(two->isOpen());
        QStringList spans;
        for (QLabel *l : two->findChildren<QLabel *>("HolderSpan"))
            spans << l->text();
        // A span is the from date, an arrow and the to date, with the note added after a dot when
        // there is one. An empty to reads as present, as in the last entry.
        QCOMPARE(spans, QStringList({"02 Jun 2025 \u2192 31 Jul 2025 \u00b7 Resigned", "01 Aug 2025 \u2192 31 Aug 2025",
                                     "01 Sep 2025 \u2192 present"}));
        QStringList tags;
        for (QWidget *r : two->findChildren<QWidget *>("HolderRow"))
            tags << r->findChild<Tag *>()->text();
        QCOMPARE(tags, QStringList({"HANDED OVER", "HANDED OVER", "CURRENT"}));
        // Closing the card discards its rows.
        QTest::mouseClick(h.card->header(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.card->rows().isEmpty(); }));
    }

    // No teacher or date: the message, no call. The pick offers everyone
    // but the holder; the picker runs over the session and opens on its
    // first day; the reason is trimmed; the seat id is one path segment;
    // success shows the message and reloads without a spinner.
    void handover()
    {
        Host h;
        h.app.fake.on("GET", "/seats").json(kSeats);
        h.app.fake.on("GET", "/staff").json(kStaff);
        // The id seat/1 goes out as seat%2F1; with a plain slash it would split into two segments
        // and miss this route. The 200 ms delay leaves time to press again while the handover
        // runs.
        h.app.fake.on("POST", "/seats/seat%2F1/handover").json(kHandover).delay(200);
        QVERIFY(h.make());
        ReassignForm *f = h.form(0);
        QVERIFY(f);
        QLineEdit *reason = f->findChild<QLineEdit *>();
        // The reason starts filled with Resigned, so the teacher and the date are the entries
        // still missing when REASSIGN is pressed.
        QCOMPARE(reason->text(), QStringLiteral("Resigned"));
        QVERIFY(tap(f, "REASSIGN"));
        QVERIFY(showsText(f, "Pick the teacher taking over and the date they start."));
        QCOMPARE(h.app.fake.count("POST", "/seats/seat%2F1/handover"), 0);

        QVERIFY(tap(f, "Taking over"));
        QVERIFY(waitUntil([&] { return h.overlay() && inPlace(h.overlay(), "Ravi Das"); }));
        // Meera Iyer holds this seat and is left out, and so is the non-teaching Office. Anil
        // Kumar stays on offer although he holds T-02.
        QCOMPARE(h.sheetNames(), QStringList({"Ravi Das", "Anil Kumar"}));
        QVERIFY(showsText(h.overlay(), "ST-3"));
        QVERIFY(tap(h.overlay(), "Ravi Das"));
        QVERIFY(waitUntil([&] { return f->staffId() == "s2"; }));
        QVERIFY(waitUntil([&] { return !h.overlay(); }));

        QVERIFY(tap(f, "From date"));
        QVERIFY(waitUntil([&] { return h.overlay() && h.overlay()->findChild<DatePicker *>(); }));
        auto *cal = h.overlay()->findChild<DatePicker *>();
        QCOMPARE(cal->first(), QDate(2025, 6, 2));
        QCOMPARE(cal->last(), QDate(2026, 4, 30));
        QCOMPARE(cal->selected(), QDate(2025, 6, 2));
        cal->setSelected(QDate(2026, 3, 7));
        QTest::mouseClick(cal->dayButton(QDate(2026, 3, 7)), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return f->startDate() == "2026-03-07"; }));
        QVERIFY(findByName(f, "From date")->accessibleDescription() == "07 Mar 2026");

        reason->setText("  Moved city  ");
        // Forgets the first load's reads, so the counts below hold just the handover and the
        // reload after it.
        h.app.fake.clearRequests();
        QVERIFY(tap(f, "REASSIGN"));
        QVERIFY(findButton(f, "REASSIGNING\u2026"));
        // A second press while it runs sends nothing more.
        QVERIFY(tap(f, "REASSIGNING\u2026"));
        QTest::keyClick(reason, Qt::Key_Return);
        // The name, the date and the period count match kHandover, which is why the year is 2025
        // here and 2026 in the body below. T-01 is the seatId, not the id used in the path.
        QVERIFY(waitUntil([&] {
            return h.frame->messageBar()->text() == "T-01 \u2192 Ravi Das from 07 Mar 2025. 0 period(s) re-assigned.";
        }));
        QCOMPARE(h.app.fake.count("POST", "/seats/seat%2F1/handover"), 1);
        // The blanks around the reason are gone and the date is the one picked. The bodies are
        // compared byte for byte, so the order of the keys counts as well.
        QCOMPARE(h.app.fake.last("POST", "/seats/seat%2F1/handover")->body,
                 QByteArray(R"({"staff":"s2","from":"2026-03-07","note":"Moved city"})"));
        QVERIFY(!h.row(0)->isReassigning());
        QVERIFY(waitUntil([&] { return h.app.fake.count("GET", "/seats") == 1; }));
        QVERIFY(!h.card->findChild<Spinner *>() || !h.card->findChild<Spinner *>()->isVisible());
        QVERIFY(waitUntil([&] { return h.app.fake.count("GET", "/staff") == 1; }));
        QVERIFY(h.row(0)->isOpen()); // rows keep their place
    }

    // A sheet of thousands makes only the rows near the screen (and the one
    // holding the focus); the last one is made once scrolled to and picks
    // its teacher.
    void longStaffSheet()
    {
        Host h;
        json::array staff;
        for (int i = 0; i < 2000; ++i)
            staff.push_back(json::object{{"_id", "t" + std::to_string(i)},
                                         {"staffId", i % 2 ? std::string() : "ST-" + std::to_string(i)},
                                         {"fullName", "Teacher " + std::to_string(i)},
                                         {"employeeType", "teaching"}});
        h.app.fake.on("GET", "/seats").json(kSeats);
        h.app.fake.on("GET", "/staff").json(dec::serialize(json::object{{"staff", std::move(staff)}}));
        QVERIFY(h.make());
        ReassignForm *f = h.form(0);
        QVERIFY(f);
        QVERIFY(tap(f, "Taking over"));
        QVERIFY(waitUntil([&] { return h.overlay() && inPlace(h.overlay(), "Teacher 0"); }));
        // The bound has to tell the rows around the visible part from the full 2000; it is not an
        // exact count.
        QVERIFY(h.sheetNames().size() < 100);
        auto *sheet = qobject_cast<QScrollArea *>(h.overlay());
        if (!sheet)
            sheet = h.overlay()->findChild<QScrollArea *>("StaffSheet");
        QVERIFY(sheet);
        // Jumps to the end in one step. Teacher 1999 has to be made then while the count stays
        // below 100, so the rows passed over are not made and kept in bulk.
        sheet->verticalScrollBar()->setValue(sheet->verticalScrollBar()->maximum());
        QVERIFY(waitUntil([&] { return inPlace(h.overlay(), "Teacher 1999"); }));
        QVERIFY(h.sheetNames().size() < 100);
        QVERIFY(tap(h.overlay(), "Teacher 1999"));
        QVERIFY(waitUntil([&] { return f->staffId() == "t1999"; }));
    }

    // A refusal shows the service's message, keeps the entries and reads
    // nothing again; a form that opens afresh starts empty.
    void refused()
    {
        Host h;
        h.app.fake.on("GET", "/seats").json(kSeats);
        h.app.fake.on("GET", "/staff").json(kStaff);
        h.app.fake.on("POST", "/seats/k3/handover").json(409, R"({"message":"That teacher is on leave."})");
        QVERIFY(h.make());
        ReassignForm *f = h.form(2); // vacant: everyone is offered
        QVERIFY(tap(f, "Taking over"));
        QVERIFY(waitUntil([&] { return h.overlay() && inPlace(h.overlay(), "Meera Iyer"); }));
        QCOMPARE(h.sheetNames(), QStringList({"Meera Iyer", "Ravi Das", "Anil Kumar"}));
        QVERIFY(tap(h.overlay(), "Meera Iyer"));
        QVERIFY(waitUntil([&] { return !h.overlay() && f->staffId() == "s1"; }));
        f->setStartDate("2025-07-01");
        // From here a GET of the seats would be a reload, and the count of 0 below shows there was
        // none.
        h.app.fake.clearRequests();
        QVERIFY(tap(f, "REASSIGN"));
        QVERIFY(waitUntil([&] { return showsText(f, "That teacher is on leave."); }));
        QVERIFY(!f->isBusy());
        QCOMPARE(f->staffId(), QStringLiteral("s1"));
        QCOMPARE(f->startDate(), QStringLiteral("2025-07-01"));
        QCOMPARE(h.app.fake.count("GET", "/seats"), 0);
        QVERIFY(tap(f, "Cancel"));
        QVERIFY(!h.row(2)->isReassigning());
        QVERIFY(tap(h.row(2), "Reassign this seat"));
        ReassignForm *again = h.row(2)->form();
        QVERIFY(again->staffId().isEmpty() && again->startDate().isEmpty());
        QCOMPARE(again->findChild<QLineEdit *>()->text(), QStringLiteral("Resigned"));
    }

    // A handover whose answer was lost says it may have gone through; the
    // seat stays busy until the seats read again tell which it was.
    // clang-format off
    void handoverAnswerLost_data()
    {
        QTest::addColumn<int>("read"); // what the seats read back answers
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << 200 << true;
        QTest::newRow("not stored") << 200 << false;
        QTest::newRow("read fails") << 500 << false;
    }
    // clang-format on
    void handoverAnswerLost()
    {
        QFETCH(int, read);
        QFETCH(bool, stored);
        // T-01 as it reads once the handover is stored. The search text includes the current key,
        // so the holders list, which names Meera Iyer as well, stays as it was.
        QByteArray handed = kSeats;
        handed.replace(R"("current":{"staff":"s1","name":"Meera Iyer")",
                       R"("current":{"staff":"s2","name":"Ravi Das")");
        Host h;
        h.app.fake.on("GET", "/seats").json(kSeats);
        h.app.fake.on("GET", "/staff").json(kStaff);
        QVERIFY(h.make());
        // A failed read makes the card drop the form, so the pointer has to turn null by itself
        // rather than dangle.
        QPointer<ReassignForm> f = h.form(0);
        QVERIFY(h.fill(f));
        h.app.fake.on("POST", "/seats/seat%2F1/handover").drop();
        // Registered after the first load took its answer, so this one serves the read that
        // follows the lost answer. It is held to keep the outcome open while the form is looked
        // at.
        h.app.fake.on("GET", "/seats").json(read, stored ? handed : kSeats).held();
        QVERIFY(tap(f, "REASSIGN"));
        QVERIFY(waitUntil([&] { return h.app.fake.heldCount() == 1; }));
        QVERIFY(waitUntil([&] { return f->error() == unsure::text(); }));
        QVERIFY(showsText(f, unsure::text()));
        // Not offered again while the seats are read.
        QVERIFY(f->isBusy());
        QVERIFY(tap(f, "REASSIGNING\u2026"));
        h.app.fake.release();
        if (stored) {
            QVERIFY(waitUntil([&] { return !h.row(0)->isReassigning(); }));
            QCOMPARE(h.message(), unsure::recordedText());
        } else if (read != 200) {
            // The card tells its failed read, with its way to read again.
            QVERIFY(waitUntil([&] { return !f && h.card->findChild<FailureNote *>(); }));
        } else {
            // Meera Iyer still holds the seat in this answer, so the form is freed, offers
            // REASSIGN again and keeps the chosen teacher.
            QVERIFY(waitUntil([&] { return !f->isBusy(); }));
            QCOMPARE(*f->error(), unsure::notShownText());
            QVERIFY(findButton(f, "REASSIGN"));
            QCOMPARE(f->staffId(), QStringLiteral("s2"));
        }
        // One in each of the three cases: the card reads the seats to find out and does not send
        // the handover again by itself.
        QCOMPARE(h.app.fake.count("POST", "/seats/seat%2F1/handover"), 1);
    }

    // Two handovers in a row: the reload after the second one stands; the
    // first reload is aborted and its late answer never shown.
    void latestReloadWins()
    {
        Host h;
        h.app.fake.on("GET", "/seats").json(kSeats);
        h.app.fake.on("GET", "/staff").json(kStaff);
        h.app.fake.on("POST", "/seats/seat%2F1/handover").json(kHandover);
        h.app.fake.on("POST", "/seats/k3/handover").json(kHandover);
        QVERIFY(h.make());
        ReassignForm *first = h.form(0);
        QVERIFY(h.fill(first));
        ReassignForm *second = h.form(2);
        QVERIFY(h.fill(second));
        QByteArray fresh = kSeats;
        fresh.replace("\"seatId\":\"T-03\"", "\"seatId\":\"T-09\"");
        // The first load has taken kSeats. The first reload gets this empty list, held back, and
        // the second gets fresh at once.
        h.app.fake.on("GET", "/seats").json(R"({"seats":[]})").held();
        h.app.fake.on("GET", "/seats").json(fresh);
        QVERIFY(tap(first, "REASSIGN"));
        // The two reads are the first load and the first reload. Waiting here puts the second
        // handover after the held read has gone out, which fixes which reload gets which answer.
        QVERIFY(waitUntil([&] { return h.app.fake.count("GET", "/seats") == 2; }));
        QVERIFY(tap(second, "REASSIGN"));
        QVERIFY(waitUntil([&] { return h.card->seats()->seats.value(2).seatId == "T-09"; }));
        QTRY_COMPARE(h.app.fake.hangUps().size(), 1);
        h.app.fake.release(); // the first reload's answer, to nobody
        // Gives the late answer time to show. Had it been taken, the seats would drop from 3 to 0.
        QVERIFY(h.app.fake.waitUntilIdle());
        quietFor(200);
        QCOMPARE(h.card->seats()->seats.size(), 3);
        QCOMPARE(h.app.fake.count("GET", "/staff"), 2); // the aborted reload read no staff
    }

    // clang-format off
    void busyAfterCancel_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("succeeds") << 200;
        QTest::newRow("refused") << 409;
    }
    // clang-format on
    // The seat stays busy while its handover runs, also in a form opened
    // again after Cancel: REASSIGN there sends nothing. A success removes
    // that form too; a refusal frees it.
    void busyAfterCancel()
    {
        QFETCH(int, status);
        Host h;
        h.app.fake.on("GET", "/seats").json(kSeats);
        h.app.fake.on("GET", "/staff").json(kStaff);
        h.app.fake.on("POST", "/seats/seat%2F1/handover")
            .json(status, status == 200 ? kHandover : QByteArray(R"({"message":"No."})"))
            .held();
        QVERIFY(h.make());
        ReassignForm *f = h.form(0);
        QVERIFY(h.fill(f));
        QVERIFY(tap(f, "REASSIGN"));
        // Cancel closes the form but does not call back the handover already sent.
        QVERIFY(tap(f, "Cancel"));
        QVERIFY(tap(h.row(0), "Reassign this seat"));
        ReassignForm *again = h.row(0)->form();
        QVERIFY(again && again->isBusy());
        QVERIFY(waitUntil([&] { return findButton(again, "REASSIGNING\u2026") != nullptr; }));
        // Filled in full, so the busy state is what stops the send; an empty form would send
        // nothing in the first place.
        QVERIFY(h.fill(again));
        const int asked = int(h.app.fake.requests().size());
        QTest::keyClick(again->findChild<QLineEdit *>(), Qt::Key_Return);
        // asked + 1 would be one request more than before the Return. This wait has to run out, so
        // a pass takes the full 300 ms.
        QVERIFY(!h.app.fake.waitForRequests(asked + 1, 300));
        h.app.fake.release();
        if (status == 200) {
            QVERIFY(waitUntil([&] { return h.frame->messageBar()->text().startsWith("T-01 \u2192 Ravi Das"); }));
            QVERIFY(!h.row(0)->isReassigning());
            QVERIFY(waitUntil([&] { return h.app.fake.count("GET", "/seats") == 2; }));
        } else {
            // The refusal reaches the form opened afterwards, though it was the earlier one that
            // sent the handover.
            QVERIFY(waitUntil([&] { return !again->isBusy(); }));
            QVERIFY(waitUntil([&] { return findButton(again, "REASSIGN") != nullptr; }));
        }
        QCOMPARE(h.app.fake.count("POST", "/seats/seat%2F1/handover"), 1);
    }

    // A handover that ends after the card was closed still shows its
    // message and reads the seats again: the reopened card shows the new
    // holder.
    void handoverWhileClosed()
    {
        Host h;
        QByteArray fresh = kSeats;
        fresh.replace(R"("current":{"staff":"s1","name":"Meera Iyer")", R"("current":{"staff":"s2","name":"Ravi Das")");
        h.app.fake.on("GET", "/seats").json(kSeats);
        h.app.fake.on("GET", "/seats").json(fresh);
        h.app.fake.on("GET", "/staff").json(kStaff);
        h.app.fake.on("POST", "/seats/seat%2F1/handover").json(kHandover).delay(600);
        QVERIFY(h.make());
        ReassignForm *f = h.form(0);
        QVERIFY(h.fill(f));
        QVERIFY(tap(f, "REASSIGN"));
        // The three requests are seats, staff and the handover, so the card is closed with the
        // handover already under way.
        QVERIFY(h.app.fake.waitForRequests(3));
        QTest::mouseClick(h.card->header(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.card->rows().isEmpty(); }));
        QVERIFY(waitUntil([&] {
            return h.frame->messageBar()->text() == "T-01 \u2192 Ravi Das from 07 Mar 2025. 0 period(s) re-assigned.";
        }));
        QVERIFY(waitUntil([&] { return h.app.fake.count("GET", "/staff") == 2; }));
        QVERIFY(waitUntil([&] { return h.card->seats()->seats.value(0).current->name == "Ravi Das"; }));
        QTest::mouseClick(h.card->header(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.row(0) && showsText(h.row(0), "Ravi Das"); }));
        // fresh changes just the current holder, and its holders list still names Meera Iyer. The
        // remade row starts closed and does not show that list.
        QVERIFY(!showsText(h.row(0), "Meera Iyer"));
        QCOMPARE(h.app.fake.count("POST", "/seats/seat%2F1/handover"), 1);
    }

    // By keyboard: "Reassign this seat" hands the focus to the form's first
    // field; Cancel hands it back.
    void formFocus()
    {
        Host h;
        h.frame->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks need the window active first.
        QVERIFY(QTest::qWaitForWindowActive(h.frame.get()));
        h.app.fake.on("GET", "/seats").json(kSeats);
        h.app.fake.on("GET", "/staff").json(kStaff);
        QVERIFY(h.make());
        SeatRow *r = h.row(0);
        QVERIFY(tap(r, "T-01"));
        QAbstractButton *reassign = findButton(r, "Reassign this seat");
        QVERIFY(waitUntil([&] { return reassign->isVisible(); }));
        reassign->setFocus(Qt::TabFocusReason);
        QTest::keyClick(reassign, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return r->form() && QApplication::focusWidget() == r->form()->firstField(); }));
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Taking over"));
        for (int i = 0; i < 3; ++i) // the date, the reason, Cancel
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), findButton(r->form(), "Cancel"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !r->isReassigning() && QApplication::focusWidget() == reassign; }));
    }

    // Esc in the form (its reason field) closes it, as Cancel does, the
    // focus back on "Reassign this seat"; the screen stays.
    void escapeClosesTheForm()
    {
        Host h;
        h.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.frame.get()));
        h.app.fake.on("GET", "/seats").json(kSeats);
        h.app.fake.on("GET", "/staff").json(kStaff);
        // The card sits on a page of the frame's stack here, since an Esc that the form does not
        // take could close the page. The check of the stack below rules that out.
        auto *page = new Page(QStringLiteral("Schedule"));
        h.card = new TrainersCard("2025-26", 1);
        (new QVBoxLayout(page->body()))->addWidget(h.card);
        nav::show(h.frame->home(), page);
        const QPointer<Page> open = page;
        QVERIFY(waitUntil([&] { return h.card->isLoaded(); }));
        QTest::mouseClick(h.card->header(), Qt::LeftButton);
        ReassignForm *f = h.form(0);
        QVERIFY(f);
        QLineEdit *reason = nullptr;
        QVERIFY(waitUntil([&] {
            for (QLineEdit *e : f->findChildren<QLineEdit *>())
                if (e->accessibleName() == QLatin1String("Reason") && e->isVisible())
                    reason = e;
            return reason != nullptr;
        }));
        reason->setFocus(Qt::TabFocusReason);
        QTest::keyClick(reason, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !h.row(0)->isReassigning(); }));
        QVERIFY(open && h.frame->stack()->top() == page);
        QTRY_COMPARE(QApplication::focusWidget(), findButton(h.row(0), "Reassign this seat"));
    }

    // The picker's bounds without session dates, and with an end before
    // the start: still usable.
    // clang-format off
    void pickerBounds_data()
    {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QDate>("min");
        QTest::addColumn<QDate>("max");
        // Without a session the range starts at the fixed today, 10 March 2025, and ends on 1
        // January 2026.
        QTest::newRow("none") << QByteArray("null") << QDate(2025, 3, 10) << QDate(2026, 1, 1);
        // A reversed session is swapped: its end, 30 June, becomes the first day and its start, 1
        // September, the last.
        QTest::newRow("reversed") << QByteArray(R"({"from":"2025-09-01","to":"2025-06-30"})") << QDate(2025, 6, 30)
                                  << QDate(2025, 9, 1);
    }
    // clang-format on
    void pickerBounds()
    {
        QFETCH(QByteArray, session);
        QFETCH(QDate, min);
        QFETCH(QDate, max);
        Clock::Fixed now(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        Host h;
        h.app.fake.on("GET", "/seats")
            .json(R"({"session":)" + session + R"(,"seats":[{"id":"a","seatId":"T-1","current":null,"holders":[]}]})");
        h.app.fake.on("GET", "/staff").json(kStaff);
        QVERIFY(h.make());
        ReassignForm *f = h.form(0);
        QVERIFY(tap(f, "From date"));
        QVERIFY(waitUntil([&] { return h.overlay() && h.overlay()->findChild<DatePicker *>(); }));
        auto *cal = h.overlay()->findChild<DatePicker *>();
        QCOMPARE(cal->first(), min);
        QCOMPARE(cal->last(), max);
        // The day after the first lies inside both ranges: 11 March 2025 without a session, 1 July
        // 2025 with the reversed one.
        cal->setSelected(min.addDays(1));
        QTest::mouseClick(cal->dayButton(min.addDays(1)), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return f->startDate() == min.addDays(1).toString(Qt::ISODate); }));
    }

    // clang-format off
    void parseDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("plain") << "2025-06-02" << QDate(2025, 6, 2);
        // A month past 12 carries into the next year, so month 13 of 2025 is January 2026.
        QTest::newRow("month 13") << "2025-13-01" << QDate(2026, 1, 1);
        QTest::newRow("bad parts") << "x-y-z" << QDate(2000, 1, 1);
        QTest::newRow("two parts") << "2025-06" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    // clang-format on
    void parseDay()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // No result is compared as an invalid QDate, so the rows with QDate() stand for text that
        // gives no day.
        QCOMPARE(parseSeatDay(text).value_or(QDate()), date);
    }
};

QTEST_MAIN(TstTrainersCard)
#include "tst_trainers_card.moc"
