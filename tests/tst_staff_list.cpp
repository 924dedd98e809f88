// The staff roll against the scripted service: rows and counts, the delayed
// search, the filters and their query, the newest answer winning, failures,
// the callbacks of the add flow and the pager, and closing mid-request.

#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/people/staff_list_page.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/refresh.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QPointer>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

const QByteArray kRoll = R"({"staff":[
 {"_id":"s1","staffId":"OAK-S-001","fullName":"Meera Iyer","role":"Teacher","employeeType":"teaching",
  "status":"active","subjects":["Mathematics","Physics"]},
 {"_id":"s2","staffId":"OAK-S-002","fullName":"Karan Malhotra","role":"Clerk","employeeType":"",
  "status":"inactive","subjects":[]},
 {"_id":"s3","staffId":"OAK-S-003","fullName":"Ananya Rao","role":"Librarian","employeeType":"non-teaching",
  "status":"active"}]})";

const QByteArray kOne = R"({"staff":[{"_id":"s9","staffId":"OAK-S-009","fullName":"Nisha Bhat","role":"Teacher",
  "employeeType":"teaching","status":"active"}]})";

struct Screen : FramedPage {
    QPointer<StaffListPage> page;

    explicit Screen(const QByteArray &roll = kRoll, QSize size = {900, 1000}, bool subjects = true, int status = 200)
    {
        app.fake.on("GET", "/staff").json(status, roll);
        if (subjects)
            app.fake.on("GET", "/staff/subjects").json(R"({"subjects":["Mathematics","Physics"]})");
        else
            app.fake.on("GET", "/staff/subjects").json(500, R"({"message":"down"})");
        app.fake.on("GET", "/staff/grades").json(R"({"grades":["Grade 1"]})");
        page = showPage<StaffListPage>(size);
    }
    bool ready()
    {
        // The lists of the start step answered too, so none is left running.
        return exposedUntil([&] {
            return page && page->isLoaded() && !page->grades().isEmpty() &&
                   (!page->subjects().isEmpty() || app.fake.count("GET", "/staff/subjects") == 1);
        });
    }
    RollView *view() const { return page->view(); }
    QStringList rowTexts() const
    {
        QStringList out;
        for (int r = 0; r < view()->model()->rowCount(); ++r) {
            const QModelIndex i = view()->model()->index(r, 0);
            if (i.data(RollModel::KindRole).toInt() == int(RollModel::Kind::record))
                out << i.data(Qt::AccessibleTextRole).toString();
        }
        return out;
    }
    QStringList tiles() const
    {
        QStringList out;
        for (StatTile *t : page->findChild<QWidget *>("CountGrid")->findChildren<StatTile *>())
            out << t->value();
        return out;
    }
    // The count as written (the label shows it upper-cased).
    QString count() const { return page->findChild<SectionLabel *>("RollCount")->text().toLower(); }
    QStringList pills() const
    {
        QStringList out;
        for (FilterPill *p : page->findChildren<FilterPill *>())
            if (p->isVisible())
                out << p->shownText();
        return out;
    }
    // Opens the pill `title` and picks the row `row` in its sheet.
    bool pick(const QString &title, const QString &row) const { return FramedPage::pick(page, title, row); }
    void click(int record, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, mods, view()->recordRect(record).center());
    }
};

QList<QPair<QString, QString>> lastQuery(const FakeService &fake) { return fake.last("GET", "/staff")->queryItems(); }

} // namespace

class TstStaffList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Rows, tiles and the count over the loaded roll; the first load asks
    // for the whole roll.
    void roll()
    {
        Screen s;
        QVERIFY(s.ready());
        QCOMPARE(s.page->titleBar()->title(), "Trainers & staff");
        QVERIFY(findButton(s.page, "+ ADD"));
        QVERIFY(lastQuery(s.app.fake).isEmpty());
        QCOMPARE(s.rowTexts(), QStringList({"Meera Iyer, OAK-S-001 \u00b7 Mathematics, Physics, Teacher, teaching",
                                            "Karan Malhotra, inactive, OAK-S-002, Clerk, non-teaching",
                                            "Ananya Rao, OAK-S-003, Librarian, non-teaching"}));
        // An empty type counts as non-teaching.
        QCOMPARE(s.tiles(), QStringList({"3", "1", "2", "2"}));
        QCOMPARE(s.count(), "3 members");
        QVERIFY(waitUntil([&] { return s.pills() == QStringList({"ROLE", "TYPE", "STATUS", "SUBJECT"}); }));
        QCOMPARE(s.page->subjects(), QStringList({"Mathematics", "Physics"}));
        QCOMPARE(s.page->grades(), QStringList({"Grade 1"}));
    }

    // The count's noun and the empty note, which counts blanks in the search
    // as a filter though none is sent.
    // clang-format off
    void countAndEmpty_data()
    {
        QTest::addColumn<QByteArray>("roll");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("note");
        QTest::newRow("one") << kOne << "" << "1 member" << "";
        QTest::newRow("none") << QByteArray(R"({"staff":[]})") << "" << "0 members"
                              << "No staff yet. Use + ADD to add your first teacher or staff member.";
        QTest::newRow("none, blanks searched") << QByteArray(R"({"staff":null})") << "   " << "0 members"
                                               << "Nobody matches that. Clear the filters to see the whole roll.";
    }
    // clang-format on
    void countAndEmpty()
    {
        QFETCH(QByteArray, roll);
        QFETCH(QString, search);
        QFETCH(QString, count);
        QFETCH(QString, note);
        Screen s(roll);
        QVERIFY(s.ready());
        if (!search.isEmpty()) {
            QTest::keyClicks(s.page->searchField(), search);
            QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/staff") == 2; }));
            QVERIFY(lastQuery(s.app.fake).isEmpty());
        }
        QCOMPARE(s.count(), count);
        QCOMPARE(s.view()->emptyText().isEmpty() || s.view()->roll()->recordCount() > 0, note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(s.view()->emptyText(), note);
    }

    // Five quick letters send one request 300 ms after the last; closing
    // within the delay sends none.
    void searchWaits()
    {
        Screen s;
        QVERIFY(s.ready());
        // 60 ms apart with no turn of the loop between: each letter restarts
        // the wait, which then runs whole after the last.
        // The clock starts before each key, so that it never reads less than
        // the wait; a coarse timer may fire up to 5 % early.
        QElapsedTimer sinceLast;
        for (const char c : QByteArray("meera")) {
            sinceLast.start();
            QTest::keyClick(s.page->searchField(), c);
            stall(60);
        }
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/staff") == 2; }));
        QVERIFY2(sinceLast.elapsed() >= 300 * 95 / 100, qPrintable(QString::number(sinceLast.elapsed())));
        QCOMPARE(lastQuery(s.app.fake), (QList<QPair<QString, QString>>{{"q", "meera"}}));
        quietFor(400);
        QCOMPARE(s.app.fake.count("GET", "/staff"), 2);

        QTest::keyClicks(s.page->searchField(), " k");
        nav::pop(s.page);
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return s.page.isNull();
        }));
        quietFor(450);
        QCOMPARE(s.app.fake.count("GET", "/staff"), 2);
    }

    // Each pick reloads at once with the other filters kept, in the
    // service's key order; "Any" clears; a dismissed sheet changes nothing.
    void filters()
    {
        Screen s;
        QVERIFY(s.ready());
        QVERIFY(waitUntil([&] { return s.pills().contains("SUBJECT"); }));
        QTest::keyClicks(s.page->searchField(), "a");
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/staff") == 2; }));
        // Each pick sends its own request (a newer one would abort it).
        const auto pick = [&](const QString &title, const QString &row, int n) {
            return s.pick(title, row) && waitUntil([&] { return s.app.fake.count("GET", "/staff") == n; });
        };
        QVERIFY(pick("SUBJECT", "Physics", 3));
        QVERIFY(pick("STATUS", "Inactive", 4));
        QVERIFY(pick("TYPE", "Non-teaching", 5));
        QVERIFY(pick("ROLE", "Librarian", 6));
        QCOMPARE(lastQuery(s.app.fake), (QList<QPair<QString, QString>>{{"q", "a"},
                                                                        {"role", "Librarian"},
                                                                        {"employeeType", "non-teaching"},
                                                                        {"status", "inactive"},
                                                                        {"subject", "Physics"}}));
        QCOMPARE(s.pills(), QStringList({"LIBRARIAN", "NON-TEACHING", "INACTIVE", "PHYSICS"}));

        QVERIFY(s.pick("INACTIVE", "Any"));
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/staff") == 7; }));
        QCOMPARE(lastQuery(s.app.fake),
                 (QList<QPair<QString, QString>>{
                     {"q", "a"}, {"role", "Librarian"}, {"employeeType", "non-teaching"}, {"subject", "Physics"}}));
        QVERIFY(s.pills().contains("STATUS"));

        QTest::mouseClick(findButton(s.page, "LIBRARIAN"), Qt::LeftButton);
        QVERIFY(
            waitUntil([&] { return s.frame->topOverlayContent() && inPlace(s.frame->topOverlayContent(), "Any"); }));
        QTest::keyClick(s.frame->topOverlayContent(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !s.frame->topOverlayContent(); }));
        quietFor(100);
        QCOMPARE(s.app.fake.count("GET", "/staff"), 7);
    }

    // Without subjects there is no Subject pill.
    void noSubjects()
    {
        Screen s(kRoll, {900, 1000}, false);
        QVERIFY(s.ready());
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/staff/subjects") == 1; }));
        quietFor(100);
        QCOMPARE(s.pills(), QStringList({"ROLE", "TYPE", "STATUS"}));
    }

    // A slow answer to an older search loses to a quick newer one.
    void newestWins()
    {
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("GET", "/staff").json(kOne).delay(900);
        QTest::keyClicks(s.page->searchField(), "ni");
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/staff") == 2; }));
        s.app.fake.on("GET", "/staff").json(R"({"staff":[]})");
        QVERIFY(s.pick("STATUS", "Active"));
        QVERIFY(waitUntil([&] { return s.count() == "0 members"; }));
        quietFor(1200);
        QCOMPARE(s.count(), "0 members");
        QVERIFY(s.rowTexts().isEmpty());
    }

    // The first load's failure fills the screen; a later one keeps the rows
    // under the callout until a load succeeds again.
    // clang-format off
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << 403 << QByteArray(R"({"message":"Staff records are locked."})")
                                 << "Staff records are locked.";
        QTest::newRow("server") << 500 << QByteArray("{}") << "Could not load staff.";
        QTest::newRow("unreadable") << 200 << QByteArray(R"({"staff":{"a":1}})") << "Could not load staff.";
    }
    // clang-format on
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        {
            Screen s(body, {900, 1000}, true, status);
            QVERIFY(QTest::qWaitForWindowExposed(s.frame.get()));
            QVERIFY(waitUntil([&] { return s.page->errorText() == text; }));
            QVERIFY(!s.page->isLoaded());
            QWidget *full = s.page->findChild<QWidget *>("RollFailure");
            QVERIFY(full->isVisible());
            QVERIFY(showsText(full, text));
            QVERIFY(!s.page->searchField()->isVisible());
            QVERIFY(findButton(s.page, "+ ADD"));
        }
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("GET", "/staff").json(status, body);
        QVERIFY(s.page->refresh()->trigger());
        // F5 starts nothing until the failed refresh has ended, a turn or
        // more after its error shows.
        QVERIFY(waitUntil([&] { return s.page->errorText() == text && !s.page->refresh()->isRefreshing(); }));
        QVERIFY(s.page->findChild<QWidget *>("RollError")->isVisible());
        QCOMPARE(s.rowTexts().size(), 3);
        QVERIFY(s.page->searchField()->isVisible());
        s.app.fake.on("GET", "/staff").json(kOne);
        QTest::keyClick(s.view(), Qt::Key_F5);
        QVERIFY(waitUntil([&] { return s.count() == "1 member"; }));
        QVERIFY(s.page->errorText().isEmpty());
        QVERIFY(!s.page->findChild<QWidget *>("RollError")->isVisible());
    }

    // What the add flow and the pager report changes the rows and counts at
    // once, with no request; once the list is gone, nothing happens.
    void callbacks()
    {
        Screen s;
        QVERIFY(s.ready());
        const int requests = int(s.app.fake.requests().size());
        StaffListPage::Callbacks cb = s.page->callbacks();

        Staff added;
        added.id = "s4";
        added.fullName = "Farhan Shaikh";
        added.staffId = "OAK-S-004";
        added.employeeType = "teaching";
        added.status = "inactive";
        cb.putFirst(added);
        QVERIFY(waitUntil([&] { return s.count() == "4 members"; }));
        QVERIFY(s.rowTexts().first().startsWith("Farhan Shaikh, inactive"));
        QCOMPARE(s.tiles(), QStringList({"4", "2", "2", "2"}));

        Staff changed = s.page->rows().at(2);
        changed.role = "Principal";
        cb.replace(changed);
        QVERIFY(waitUntil([&] { return s.rowTexts().at(2).contains("Principal"); }));

        cb.drop("s1");
        QVERIFY(waitUntil([&] { return s.count() == "3 members"; }));
        QCOMPARE(s.tiles().first(), "3");
        QCOMPARE(int(s.app.fake.requests().size()), requests);

        cb.reload();
        QVERIFY(waitUntil([&] { return int(s.app.fake.requests().size()) == requests + 1; }));

        nav::pop(s.page);
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return s.page.isNull();
        }));
        cb.putFirst(added);
        cb.replace(changed);
        cb.drop("s2");
        cb.reload();
        quietFor(50);
        QCOMPARE(int(s.app.fake.requests().size()), requests + 1);
    }

    // "+ ADD" pushes the add flow and a row a placeholder by default; the
    // actions set in their place get the roll and the row's index.
    void addAndOpen()
    {
        Screen s;
        QVERIFY(s.ready());
        QTest::mouseClick(findButton(s.page, "+ ADD"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.frame->findChild<QWidget *>("AddStaffFlow"); }));
        nav::pop(s.frame->findChild<QWidget *>("AddStaffFlow"));
        QVERIFY(waitUntil([&] { return s.page->isVisible(); }));

        int adds = 0;
        QList<Staff> rows;
        int index = -1;
        s.page->setAddAction([&] { ++adds; });
        s.page->setOpenAction([&](const QList<Staff> &r, int i) {
            rows = r;
            index = i;
        });
        QTest::mouseClick(findButton(s.page, "+ ADD"), Qt::LeftButton);
        QCOMPARE(adds, 1);
        s.click(1);
        QCOMPARE(index, 1);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1).id, "s2");
        // Enter on the current row opens it too.
        s.view()->setFocus();
        s.view()->setCurrentRecord(2);
        QTest::keyClick(s.view(), Qt::Key_Return);
        QCOMPARE(index, 2);
    }

    // Four tiles across above 560 px, two at 560.
    void tileColumns()
    {
        Screen s;
        QVERIFY(s.ready());
        auto *grid = s.page->findChild<QWidget *>("CountGrid");
        const QList<StatTile *> tiles = grid->findChildren<StatTile *>();
        grid->resize(560, grid->heightForWidth(560));
        QCOMPARE(tiles[1]->y(), tiles[0]->y());
        QVERIFY(tiles[2]->y() > tiles[0]->y());
        QCOMPARE(tiles[2]->y() - tiles[0]->geometry().bottom() - 1, 8);
        QVERIFY(qAbs(tiles[0]->width() / qreal(tiles[0]->height()) - 2.2) < 0.05);
        grid->resize(561, grid->heightForWidth(561));
        QCOMPARE(tiles[3]->y(), tiles[0]->y());
        QCOMPARE(tiles[1]->x() - tiles[0]->geometry().right() - 1, 8);
    }

    // Closing while the roll's load is held answers nothing later.
    void closeMidRequest()
    {
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("GET", "/staff").hang();
        s.page->reload();
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/staff") == 2; }));
        nav::pop(s.page);
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return s.page.isNull();
        }));
        // The page's going hangs the request up, and nothing more is asked.
        QVERIFY(waitUntil([&] { return !s.app.fake.hangUps().isEmpty(); }));
        QCOMPARE(s.app.fake.hangUps().size(), 1);
        QCOMPARE(s.app.fake.hangUps().first().path, QByteArray("/staff"));
        const auto asked = s.app.fake.requests().size();
        quietFor(100);
        QCOMPARE(s.app.fake.requests().size(), asked);
        QCOMPARE(s.app.fake.hangUps().size(), 1);
    }

    // clang-format off
    void shots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("wide light") << 1000 << false;
        QTest::newRow("wide dark") << 1000 << true;
        QTest::newRow("narrow light") << 460 << false;
        QTest::newRow("narrow dark") << 460 << true;
        QTest::newRow("360 light") << 360 << false;
    }
    // clang-format on
    void shots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        Screen s(kRoll, {width, 900});
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        QVERIFY(s.ready());
        QVERIFY(waitUntil([&] { return s.pills().contains("SUBJECT"); }));
        QVERIFY(settle(s.frame.get()));
        QVERIFY(renderShot(
            s.frame.get(),
            QStringLiteral(ILV_SCREENSHOTS "/rolls/staff_%1_%2.png").arg(width).arg(dark ? "dark" : "light")));
    }
};

QTEST_MAIN(TstStaffList)
#include "tst_staff_list.moc"
