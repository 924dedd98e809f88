// The trainer's institutes screen against the scripted service: the current
// and previous groups, the cards' subtitles and locks, the failure notes,
// and the sheet's copied page link.

#include "core/config.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/trainer/institutes_page.h"
#include "ui/widgets/common.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Runs the trainer's institutes page inside a frame, answers its one request from a script, and
// checks what a person would see, hear or copy. A test builds a Screen with a status and a reply,
// waits for settled(), then reads the list or works it with mouse and keys. The list mixes section
// labels with cards, so record numbers differ from roll rows and go through rowOf() and
// recordAt(). The sheet is looked up by object name in the frame, not in the page.
struct Screen : FramedPage {
    InstitutesPage *page = nullptr;

    // The reply is scripted before the page is made, so a request sent as soon as the page shows
    // already finds its answer.
    explicit Screen(int status, const QByteArray &reply)
    {
        app.fake.on("GET", "/my-institutes").json(status, reply);
        page = showHome<InstitutesPage>({700, 900});
    }
    bool settled() const
    {
        // A failed load settles the screen as well as a good one, so true here does not mean that
        // institutes arrived. Tests go on to check the rows or the note.
        return exposedUntil([&] { return page->institutes() || page->failed(); });
    }
    // Section labels and card names, top to bottom, as the roll shows them.
    QStringList shownOrder() const
    {
        QStringList out;
        const RollModel *roll = page->list()->roll();
        // Labels are put in capitals and names left as they are, so expected lists read like
        // "CURRENT", "A". Rows of another kind are passed over.
        for (int row = 0; row < roll->rowCount(); ++row) {
            if (roll->kindAt(row) == RollModel::Kind::section)
                out << roll->sectionAt(row).toUpper();
            else if (roll->kindAt(row) == RollModel::Kind::record)
                out << page->rows()->record(roll->recordAt(row)).name;
        }
        return out;
    }
    // The row's text for assistive technology.
    QString rowText(int record) const
    {
        const RollModel *roll = page->list()->roll();
        return roll->index(roll->rowOf(record)).data(Qt::AccessibleTextRole).toString();
    }
    // Clicks the card of a record, as a person would.
    void click(int record) const
    {
        // The card has no valid rectangle until the list has laid it out. A timeout marks the test
        // failed but returns from this helper alone, so the caller runs on.
        QTRY_VERIFY(page->list()->recordRect(record).isValid());
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, page->list()->recordRect(record).center());
    }
    // Null while no sheet is open, which is how the tests tell open from closed. It searches anew
    // on each call, so it keeps no pointer to a closed sheet.
    QWidget *sheet() const { return frame->findChild<QWidget *>("InstituteSheet"); }
};

} // namespace

// Qt Test runs a slot once for each row its _data partner adds. Each run builds its own Screen;
// the clipboard outlives them, so tests that read it set or clear it first.
class TstTrainerInstitutes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void groups_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("order");
        // The reply mixes the groups as B, A, C, D with A and D current, so the page has to lift A
        // and D above B and C.
        QTest::newRow("both, service order in each")
            << QByteArray(R"({"institutes":[{"name":"B","current":false},{"name":"A","current":true},
{"name":"C","current":false},{"name":"D","current":true}]})")
            << QStringList{"CURRENT", "A", "D", "PREVIOUS", "B", "C"};
        // The flag counts when it is the JSON value true: the string "true" and the number 1 both
        // land under PREVIOUS. A group without members shows no label.
        QTest::newRow("only previous")
            << QByteArray(R"({"institutes":[{"name":"B","current":"true"},{"name":"C","current":1}]})")
            << QStringList{"PREVIOUS", "B", "C"};
        QTest::newRow("only current") << QByteArray(R"({"institutes":[{"name":"A","current":true}]})")
                                      << QStringList{"CURRENT", "A"};
    }
    // clang-format on
    void groups()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, order);
        Screen s(200, reply);
        QVERIFY(s.settled());
        QTRY_COMPARE(s.shownOrder(), order);
        QVERIFY(showsText(s.page, "Institutes"));
        QVERIFY(showsText(s.page, "The schools you teach at, past and present."));
    }

    // clang-format off
    void notes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("note");
        const QString failed = "Could not load your institutes.";
        // A null list is a successful load with nothing in it, so it gets the friendly note and
        // not the failure one.
        QTest::newRow("empty") << 200 << QByteArray(R"({"institutes":null})")
                               << "You're not linked to any institute yet. When a school adds you to its staff, it "
                                  "appears here.";
        // The service's own message, "Trainers only", is not passed on; the trainer reads the
        // page's fixed text.
        QTest::newRow("refused") << 403 << QByteArray(R"({"message":"Trainers only"})") << failed;
        QTest::newRow("server error") << 500 << QByteArray("{}") << failed;
        // Status 200 is not enough: a reply whose top level is not an object counts as a failed
        // load.
        QTest::newRow("a list, not an object") << 200 << QByteArray("[]") << failed;
    }
    // clang-format on
    void notes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, note);
        Screen s(status, reply);
        QVERIFY(s.settled());
        QTRY_COMPARE(s.page->list()->emptyText(), note);
        QVERIFY(!s.page->list()->isLoading());
        QVERIFY(showsText(s.page, "Institutes"));
        QVERIFY(s.shownOrder().isEmpty());
    }

    // clang-format off
    void subtitles_data()
    {
        QTest::addColumn<QByteArray>("institute");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("all") << QByteArray(R"({"name":"A","from":"2019","to":"2023","detail":"Grades 1 to 5",
"role":"Teacher"})") << "2019 – 2023 · Grades 1 to 5 · Teacher";
        // With no start year the dash goes too, leaving "2023" and not " – 2023".
        QTest::newRow("to alone") << QByteArray(R"({"name":"A","to":"2023"})") << "2023";
        QTest::newRow("none") << QByteArray(R"({"name":"A"})") << "";
    }
    // clang-format on
    void subtitles()
    {
        QFETCH(QByteArray, institute);
        QFETCH(QString, subtitle);
        Screen s(200, R"({"institutes":[)" + institute + "]}");
        QVERIFY(s.settled());
        QTRY_COMPARE(s.page->rows()->recordCount(), 1);
        // The samples carry neither "current" nor "slug", hence "previous" and "not on ilvaran".
        // An empty subtitle drops out together with its comma.
        QCOMPARE(s.rowText(0), subtitle.isEmpty() ? QString("A, previous, not on ilvaran")
                                                  : "A, previous, " + subtitle + ", not on ilvaran");
    }

    // Without a slug: the lock and "NOT ON ILVARAN", and a tap opens nothing;
    // the row takes no hover or focus.
    void notOnPlatform()
    {
        Screen s(200, R"({"institutes":[{"name":"Riverside","slug":"","current":false}]})");
        QVERIFY(s.settled());
        QTRY_COMPARE(s.page->rows()->recordCount(), 1);
        QVERIFY(s.rowText(0).endsWith("not on ilvaran"));
        const RollModel *roll = s.page->list()->roll();
        QVERIFY(!(roll->flags(roll->index(roll->rowOf(0))) & Qt::ItemIsEnabled));
        s.click(0);
        // Absence can't be waited for, so this leaves 300 ms in which a wrongly opened sheet would
        // appear.
        quietFor(300);
        QVERIFY(!s.sheet());
        QCOMPARE(s.page->list()->currentRecord(), -1);
    }

    // clang-format off
    void sheetCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("a click on the scrim") << "scrim";
        QTest::newRow("a click beside the card") << "margin";
    }
    // clang-format on
    // The sheet is its own card on a clear panel; the usual ways out close
    // it, copy nothing and say nothing. A click on the card keeps it.
    void sheetCloses()
    {
        QFETCH(QString, how);
        // A known text shows up any copy, even one that would empty the clipboard.
        QGuiApplication::clipboard()->setText("before");
        Screen s(200, R"({"institutes":[{"name":"Oakvantry","slug":"oak","current":true}]})");
        QVERIFY(s.settled());
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        QTRY_COMPARE(s.page->rows()->recordCount(), 1);
        s.click(0);
        // Waiting for the button first means the sheet exists when its pointer is taken below.
        QVERIFY(waitUntil([&] { return inPlace(s.frame.get(), "COPY PAGE LINK"); }));
        QWidget *sheet = s.sheet();
        auto *sheetCard = sheet->findChild<QWidget *>("InstituteSheetCard");
        QVERIFY(sheetCard);
        // Clear of the window's edges on every side but the top, once it has slid in.
        QVERIFY(waitUntil([&] {
            // QRect::bottom() is the last row inside the rectangle. In a frame 900 high the last
            // row is 899, so the card must end at 898 or above, leaving at least one clear row.
            const QRect inFrame(sheetCard->mapTo(s.frame.get(), QPoint()), sheetCard->size());
            return inFrame.left() > 0 && inFrame.bottom() < s.frame->height() - 1;
        }));
        // A point 8 pixels below the card's top edge is still on the card, so the sheet must stay.
        QTest::mouseClick(sheetCard, Qt::LeftButton, {}, QPoint(sheetCard->width() / 2, 8));
        quietFor(100);
        QVERIFY(s.sheet());
        // Esc goes to the window, which hands it to the focused widget. The scrim click lands 10
        // pixels from the window's top, above the sheet; the margin click hits the sheet's own
        // panel 4 pixels from its bottom, under the card.
        if (how == "esc")
            QTest::keyClick(s.frame->windowHandle(), Qt::Key_Escape);
        else if (how == "scrim")
            QTest::mouseClick(s.frame->window()->windowHandle(), Qt::LeftButton, {}, QPoint(s.frame->width() / 2, 10));
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, sheet->height() - 4));
        QTRY_VERIFY(!s.sheet());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        QCOMPARE(s.frame->messageBar()->text(), QString());
    }

    // The sheet's rows, then COPY PAGE LINK: the link on the clipboard, the
    // sheet closed, the message shown.
    void copyPageLink()
    {
        QGuiApplication::clipboard()->clear();
        Screen s(200, R"({"institutes":[{"name":"Oakvantry","slug":"oak-vantry","current":true,"to":"2023"}]})");
        QVERIFY(s.settled());
        QTRY_COMPARE(s.page->rows()->recordCount(), 1);
        // An end year alone forms the subtitle, and a slug removes the "not on ilvaran" ending.
        QCOMPARE(s.rowText(0), QString("Oakvantry, current, 2023"));
        // Enter on the focused card opens it as a click does.
        s.page->list()->setFocus(Qt::TabFocusReason);
        // Return acts on the current record, so one has to be set before the key is sent.
        s.page->list()->setCurrentRecord(0);
        QTest::keyClick(s.page->list(), Qt::Key_Return);
        QAbstractButton *copy = nullptr;
        // The assignment inside the condition is meant: it keeps the button that ended the wait
        // for the click below.
        QVERIFY(waitUntil([&] { return (copy = inPlace(s.frame.get(), "COPY PAGE LINK")); }));
        QWidget *sheet = s.sheet();
        // A label appears when its field has a value: "to" gives PERIOD, while role and detail are
        // absent from the reply.
        QVERIFY(showsText(sheet, "PERIOD"));
        QVERIFY(!showsText(sheet, "ROLE"));
        QVERIFY(!showsText(sheet, "DETAIL"));
        QVERIFY(showsText(sheet, "Current"));
        QVERIFY(showsText(sheet, "Your tasks, progress and marks at this school are on the web."));
        // The link itself is never shown.
        QVERIFY(!showsText(sheet, institutePageLink("oak-vantry")));
        QTest::mouseClick(copy, Qt::LeftButton);
        // Compared without retrying, so the copy has to be done by the time the click returns; the
        // sheet may close later.
        QCOMPARE(QGuiApplication::clipboard()->text(), AppConfig::publicWeb() + "/institutes/oak-vantry");
        // The copied link carries no scheme: it starts directly with what publicWeb() gives.
        QVERIFY(!QGuiApplication::clipboard()->text().contains("://"));
        QTRY_VERIFY(!s.sheet());
        QCOMPARE(s.frame->messageBar()->text(), QString("Institute page link copied."));
    }
};

QTEST_MAIN(TstTrainerInstitutes)
#include "tst_trainer_institutes.moc"
