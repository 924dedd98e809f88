// The student roll against the scripted service: rows, the counts of the
// filter call, the filters' query, selection by hold and by Ctrl+click, the
// bulk actions with their reloads and failures, the newest answer winning,
// the callbacks, and closing mid-request.

#include "core/clock.h"
#include "core/json.h"
#include "support/alert_checks.h"
#include "support/bar_room.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/people/students_list_page.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/refresh.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QPointer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

const QByteArray kRoll = R"({"students":[
 {"_id":"a","instituteId":"OAK-00001","fullName":"Arjun Nair","className":"10","section":"A",
  "academicYear":"2024-2025","rollNo":"7","status":"active"},
 {"_id":"b","instituteId":"OAK-00002","fullName":"Diya Shah","status":"inactive"},
 {"_id":"c","instituteId":"OAK-00003","fullName":"Kabir Rao","className":"Grade 3","status":"active"},
 {"_id":"d","instituteId":"OAK-00004","fullName":"Tara Menon","section":"B","status":"active"}]})";

const QByteArray kFilters = R"({"classes":["10","Grade 3"],"years":["2024-2025"],"sections":["A","B"],
 "total":120,"active":100})";

// `n` active students, s0 to s(n-1).
QByteArray longRoll(int n)
{
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << QStringLiteral("{\"_id\":\"s%1\",\"instituteId\":\"OAK-%1\",\"fullName\":\"Student %1\","
                               "\"status\":\"active\"}")
                    .arg(i);
    return "{\"students\":[" + rows.join(QLatin1Char(',')).toUtf8() + "]}";
}

struct Screen : FramedPage {
    QPointer<StudentsListPage> page;

    explicit Screen(const QByteArray &filters = kFilters, QSize size = {900, 1000}, const QByteArray &roll = kRoll)
    {
        app.fake.on("GET", "/students").json(roll);
        app.fake.on("GET", "/students/filters").json(filters);
        page = showPage<StudentsListPage>(size);
    }
    bool ready()
    {
        return exposedUntil(
                   [&] { return page && page->isLoaded() && app.fake.count("GET", "/students/filters") == 1; }) &&
               waitUntil([&] { return tiles().value(0, "0") != "0"; });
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
    QString title() const { return page->titleBar()->title(); }
    bool hintShown() const { return page->findChild<QWidget *>("SelectHint")->isVisible(); }
    QStringList pills() const
    {
        QStringList out;
        for (FilterPill *p : page->findChildren<FilterPill *>())
            if (p->isVisible())
                out << p->shownText();
        return out;
    }
    bool pick(const QString &title, const QString &row) const { return FramedPage::pick(page, title, row); }
    QPoint at(int record) const { return view()->recordRect(record).center(); }
    void click(int record, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, mods, at(record));
    }
    // Press and hold until the row turns selected, then let go.
    bool hold(int record)
    {
        const qsizetype before = page->selection().size();
        QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, at(record));
        const bool held = waitUntil([&] { return page->selection().size() != before; }, 10000);
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, at(record));
        return held;
    }
    QStringList sentIds(const QByteArray &path) const
    {
        QStringList out;
        const json::value body = app.fake.last("POST", path)->json();
        for (const json::value &v : body.as_object().at("ids").as_array())
            out << QString::fromStdString(std::string(v.as_string()));
        return out;
    }
    bool closePage()
    {
        nav::pop(page);
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page.isNull();
        });
    }
};

} // namespace

class TstStudentsList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The search field above the rows keeps its place and width whether or
    // not the roll's scroll bar shows, in a wide window and a narrow one.
    // clang-format off
    void columnStaysWhenTheBarComes_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 480;
    }
    // clang-format on
    void columnStaysWhenTheBarComes()
    {
        QFETCH(int, width);
        Screen s(kFilters, {width, 1000}, longRoll(40));
        QVERIFY(s.ready());
        const AcrossTheBar at =
            acrossTheBar(s.frame.get(), s.page->searchField(), s.view()->verticalScrollBar(), width);
        QVERIFY(at.came());
        QCOMPARE(at.with, at.without);
    }

    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Rows, the counts of the filter call (not of the rows), the count line
    // and the hint; the section pill only with sections.
    void roll()
    {
        Screen s;
        QVERIFY(s.ready());
        QCOMPARE(s.title(), "Students");
        QVERIFY(findButton(s.page, "+ ADD"));
        QVERIFY(s.app.fake.last("GET", "/students")->queryItems().isEmpty());
        QCOMPARE(s.rowTexts(), QStringList({"Arjun Nair, OAK-00001 \u00b7 10-A \u00b7 2024-2025 \u00b7 R7",
                                            "Diya Shah, inactive, OAK-00002", "Kabir Rao, OAK-00003 \u00b7 Grade 3",
                                            "Tara Menon, OAK-00004 \u00b7 B"}));
        QCOMPARE(s.tiles(), QStringList({"120", "100", "20"}));
        QCOMPARE(s.count(), "4 shown");
        QVERIFY(s.hintShown());
        QCOMPARE(s.pills(), QStringList({"CLASS", "YEAR", "SECTION", "STATUS"}));

        Screen bare(R"({"classes":["10"],"years":[],"total":4,"active":3})");
        QVERIFY(bare.ready());
        QCOMPARE(bare.pills(), QStringList({"CLASS", "YEAR", "STATUS"}));
    }

    // Filters reload at once in the service's key order, leave the counts
    // alone and mark the count line; so does a search of blanks.
    void filters()
    {
        Screen s;
        QVERIFY(s.ready());
        // Each pick sends its own request (a newer one would abort it).
        const auto pick = [&](const QString &title, const QString &row, int n) {
            return s.pick(title, row) && waitUntil([&] { return s.app.fake.count("GET", "/students") == n; });
        };
        QVERIFY(pick("STATUS", "Active", 2));
        QVERIFY(pick("YEAR", "2024-2025", 3));
        QVERIFY(pick("CLASS", "10", 4));
        QCOMPARE(
            s.app.fake.last("GET", "/students")->queryItems(),
            (QList<QPair<QString, QString>>{{"className", "10"}, {"academicYear", "2024-2025"}, {"status", "active"}}));
        QCOMPARE(s.app.fake.count("GET", "/students/filters"), 1);
        QVERIFY(waitUntil([&] { return s.count() == "4 shown \u00b7 filtered"; }));
        QVERIFY(s.pick("10", "Any"));
        QVERIFY(s.pick("2024-2025", "Any"));
        QVERIFY(s.pick("ACTIVE", "Any"));
        QVERIFY(waitUntil([&] { return s.count() == "4 shown"; }));

        s.app.fake.on("GET", "/students").json(R"({"students":[]})");
        QTest::keyClicks(s.page->searchField(), "  ");
        QVERIFY(waitUntil([&] { return s.count() == "0 shown \u00b7 filtered"; }));
        QVERIFY(s.app.fake.last("GET", "/students")->queryItems().isEmpty());
        QCOMPARE(s.view()->emptyText(), "Nobody matches. Clear the filters to see the whole roll.");
        QVERIFY(!s.hintShown());
        QCOMPARE(s.tiles(), QStringList({"120", "100", "20"}));
    }

    // A hold selects and starts selection mode, where a tap toggles instead
    // of opening; emptying the selection restores the page. Ctrl+click and
    // Space select too, and the close control empties the selection.
    void selection()
    {
        Screen s;
        QVERIFY(s.ready());
        int opened = -1;
        s.page->setOpenAction([&](const QList<Student> &, int i) { opened = i; });
        QVERIFY(s.hold(1));
        QCOMPARE(s.title(), "1 selected");
        QVERIFY(!findButton(s.page, "+ ADD"));
        QVERIFY(!findButton(s.page, "Back"));
        QVERIFY(findButton(s.page, "Close"));
        QVERIFY(s.page->bulkBar()->isVisible());
        QVERIFY(!s.hintShown());
        s.click(3);
        QCOMPARE(opened, -1);
        QCOMPARE(s.page->selection(), QStringList({"b", "d"}));
        QCOMPARE(s.title(), "2 selected");
        s.click(1);
        s.click(3);
        QVERIFY(s.page->selection().isEmpty());
        QCOMPARE(s.title(), "Students");
        QVERIFY(findButton(s.page, "+ ADD"));
        QVERIFY(findButton(s.page, "Back"));
        QVERIFY(!s.page->bulkBar()->isVisible());
        s.click(2);
        QCOMPARE(opened, 2);

        s.click(0, Qt::ControlModifier);
        s.view()->setFocus();
        s.view()->setCurrentRecord(2);
        QTest::keyClick(s.view(), Qt::Key_Space);
        QCOMPARE(s.page->selection(), QStringList({"a", "c"}));
        QTest::mouseClick(findButton(s.page, "Close"), Qt::LeftButton);
        QVERIFY(s.page->selection().isEmpty());
        QVERIFY(s.page->isVisible());
        // Esc leaves selection mode first, the page only after.
        s.click(1, Qt::ShiftModifier);
        QTest::keyClick(s.page->searchField(), Qt::Key_Escape);
        QVERIFY(s.page->selection().isEmpty());
        quietFor(50);
        QVERIFY(s.page && s.page->isVisible());
        // The same with the focus on the rows, then Esc goes back.
        s.click(1, Qt::ControlModifier);
        s.view()->setFocus();
        QTest::keyClick(s.view(), Qt::Key_Down);
        QTest::keyClick(s.view(), Qt::Key_Escape);
        QVERIFY(s.page->selection().isEmpty());
        quietFor(50);
        QVERIFY(s.page && s.page->isVisible());
        QTest::keyClick(s.view(), Qt::Key_Escape);
        QTRY_VERIFY(!s.page);
    }

    // Re-activating sends the ids in the order selected, then reloads the
    // roll and the counts; the selection ends with the reload.
    void bulkActivate()
    {
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("POST", "/students/bulk-activate").json(R"({"updated":3})").delay(200);
        QVERIFY(s.hold(2));
        s.click(0);
        s.click(1);
        QTest::mouseClick(findButton(s.page, "RE-ACTIVATE"), Qt::LeftButton);
        QVERIFY(s.page->isBusy());
        QVERIFY(!s.page->bulkBar()->activateButton()->isAvailable());
        QVERIFY(!s.page->bulkBar()->exitButton()->isAvailable());
        QTest::mouseClick(findButton(s.page, "RE-ACTIVATE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !s.page->isBusy(); }));
        QCOMPARE(s.app.fake.count("POST", "/students/bulk-activate"), 1);
        QCOMPARE(s.sentIds("/students/bulk-activate"), QStringList({"c", "a", "b"}));
        QCOMPARE(s.app.fake.count("GET", "/students"), 2);
        QCOMPARE(s.app.fake.count("GET", "/students/filters"), 2);
        // The roll's reload went out before the counts'.
        const QList<Request> &all = s.app.fake.requests();
        QCOMPARE(all.at(all.size() - 2).path, "/students");
        QCOMPARE(all.last().path, "/students/filters");
        QVERIFY(s.page->selection().isEmpty());
        QVERIFY(!s.page->bulkBar()->isVisible());
        QCOMPARE(s.title(), "Students");
    }

    // Marking an exit asks for the day (today first, 2000-01-01 to 1 January
    // next year), sends it as year-month-day and reloads twice; dismissing
    // the picker sends nothing and keeps the selection.
    void bulkExit()
    {
        Clock::Fixed clock(QDateTime(QDate(2025, 5, 20), QTime(10, 0)));
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("POST", "/students/bulk-exit").json(R"({"updated":2})");
        QVERIFY(s.hold(3));
        s.click(1);
        QTest::mouseClick(findButton(s.page, "MARK EXIT"), Qt::LeftButton);
        DatePicker *cal = nullptr;
        QVERIFY(waitUntil([&] {
            return s.frame->topOverlayContent() && (cal = s.frame->topOverlayContent()->findChild<DatePicker *>());
        }));
        QVERIFY(showsText(s.frame->topOverlayContent(), "Relieve 2 \u2014 exit date"));
        QCOMPARE(cal->selected(), QDate(2025, 5, 20));
        QCOMPARE(cal->first(), QDate(2000, 1, 1));
        QCOMPARE(cal->last(), QDate(2026, 1, 1));
        QTest::keyClick(s.frame->topOverlayContent(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !s.frame->topOverlayContent(); }));
        quietFor(100);
        QCOMPARE(s.app.fake.count("POST", "/students/bulk-exit"), 0);
        QCOMPARE(s.page->selection(), QStringList({"d", "b"}));

        QTest::mouseClick(findButton(s.page, "MARK EXIT"), Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            return s.frame->topOverlayContent() && (cal = s.frame->topOverlayContent()->findChild<DatePicker *>());
        }));
        cal->setSelected(QDate(2025, 4, 30));
        QTest::keyClick(cal->dayButton(QDate(2025, 4, 30)), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/students/filters") == 2; }));
        QVERIFY(waitUntil([&] { return !s.page->isBusy(); }));
        const json::object body = s.app.fake.last("POST", "/students/bulk-exit")->json().as_object();
        QCOMPARE(s.sentIds("/students/bulk-exit"), QStringList({"d", "b"}));
        QCOMPARE(QString::fromStdString(std::string(body.at("exitDate").as_string())), "2025-04-30");
        QCOMPARE(s.app.fake.count("GET", "/students"), 2);
        QVERIFY(s.page->selection().isEmpty());
    }

    // A failed bulk call shows why and keeps the selection, with both
    // buttons usable again; so does a failed reload after a good call.
    // clang-format off
    void bulkFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reloadFails");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << 409 << QByteArray(R"({"message":"Two of them have fees due."})") << false
                                 << "Two of them have fees due.";
        QTest::newRow("unreachable") << 503 << QByteArray("{}") << false << "Could not reach ilvaran.";
        QTest::newRow("reload fails") << 200 << QByteArray("{}") << true << "Could not load students.";
    }
    // clang-format on
    void bulkFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, reloadFails);
        QFETCH(QString, text);
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("POST", "/students/bulk-activate").json(status, body);
        if (reloadFails)
            s.app.fake.on("GET", "/students").json(500, "{}");
        QVERIFY(s.hold(0));
        s.click(2);
        s.click(3);
        QTest::mouseClick(findButton(s.page, "RE-ACTIVATE"), Qt::LeftButton);
        // The call's own failure shows beside the bar; a failed reload after
        // it, above the rows as any failed load.
        QVERIFY(waitUntil([&] { return (reloadFails ? s.page->errorText() : s.page->actionError()) == text; }));
        QVERIFY(waitUntil([&] { return !s.page->isBusy(); }));
        QVERIFY(s.page->findChild<QWidget *>(reloadFails ? "RollError" : "RollActionError")->isVisible());
        QCOMPARE(s.page->selection(), QStringList({"a", "c", "d"}));
        QVERIFY(s.page->bulkBar()->activateButton()->isAvailable());
        QVERIFY(s.page->bulkBar()->exitButton()->isAvailable());
        QCOMPARE(s.app.fake.count("GET", "/students"), reloadFails ? 2 : 1);
        QCOMPARE(s.rowTexts().size(), 4);

        // The next load that succeeds (as after an enrolment) takes the
        // failure away; it is not told again.
        s.app.fake.on("GET", "/students").json(kRoll);
        s.page->callbacks().reload();
        QVERIFY(waitUntil([&] { return s.page->actionError().isEmpty() && s.page->errorText().isEmpty(); }));
        QVERIFY(!s.page->findChild<QWidget *>("RollActionError") ||
                !s.page->findChild<QWidget *>("RollActionError")->isVisible());
    }

    // Esc, or the bar's close, while a bulk change runs keeps the selection
    // it runs on; once it ends, Esc clears the selection.
    void escapeWhileBulkRuns()
    {
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("POST", "/students/bulk-activate")
            .json(409, R"({"message":"Two of them have fees due."})")
            .held();
        QVERIFY(s.hold(0));
        s.click(2);
        QTest::mouseClick(findButton(s.page, "RE-ACTIVATE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.app.fake.count("POST", "/students/bulk-activate") == 1; }));
        QVERIFY(s.page->isBusy());
        QTest::keyClick(s.view(), Qt::Key_Escape);
        QTest::mouseClick(findByName(s.page, "Close"), Qt::LeftButton);
        quietFor(50);
        QCOMPARE(s.page->selection(), QStringList({"a", "c"}));
        QVERIFY(s.page->bulkBar()->isVisible());
        s.app.fake.release();
        QVERIFY(waitUntil([&] { return !s.page->isBusy(); }));
        QCOMPARE(s.page->actionError(), QStringLiteral("Two of them have fees due."));
        QCOMPARE(s.page->selection(), QStringList({"a", "c"}));
        QTest::keyClick(s.view(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return s.page->selection().isEmpty(); }));
        QVERIFY(s.page->isVisible());
    }

    // A bulk action's failure with the roll scrolled far down shows fixed
    // below the rows, beside the bar that acted, and is told as an alert;
    // no row moves for it. The next bulk action shows it is busy and takes
    // the message away while it runs.
    void bulkFailureInView()
    {
        Screen s(kFilters, {900, 600}, longRoll(60));
        QVERIFY(s.ready());
        s.app.fake.on("POST", "/students/bulk-activate").json(409, R"({"message":"Two of them have fees due."})");
        s.view()->scrollToBottom();
        QVERIFY(s.view()->verticalScrollBar()->value() > 0);
        QVERIFY(s.hold(59));
        s.click(58);
        const QRect row = s.view()->recordRect(58);
        QTest::mouseClick(findButton(s.page, "RE-ACTIVATE"), Qt::LeftButton);
        const QString text = "Two of them have fees due.";
        QTRY_COMPARE(shownAlertFault(s.page, text), QString());
        QVERIFY(waitUntil([&] { return !s.page->isBusy(); }));
        QCOMPARE(s.view()->recordRect(58), row);
        QCOMPARE(s.page->selection(), QStringList({"s59", "s58"}));

        s.app.fake.on("POST", "/students/bulk-activate").json("{}").delay(300);
        QTest::mouseClick(findButton(s.page, "RE-ACTIVATE"), Qt::LeftButton);
        QVERIFY(s.page->bulkBar()->activateButton()->isBusy());
        QVERIFY(!s.page->bulkBar()->exitButton()->isAvailable());
        QVERIFY(s.page->actionError().isEmpty());
        QVERIFY(waitUntil([&] { return !s.page->isBusy(); }));
    }

    // The roll shown is the newest load's: a slow older search answering
    // after a bulk action's reload neither replaces the rows nor empties
    // the selection made since.
    void newestWins()
    {
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("GET", "/students").json(R"({"students":[]})").held();
        QTest::keyClicks(s.page->searchField(), "zz");
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/students") == 2; }));
        s.app.fake.on("GET", "/students").json(kRoll);
        s.app.fake.on("POST", "/students/bulk-activate").json(R"({"updated":1})");
        QVERIFY(s.hold(0));
        QTest::mouseClick(findButton(s.page, "RE-ACTIVATE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !s.page->isBusy(); }));
        QVERIFY(s.page->selection().isEmpty());
        QVERIFY(s.hold(1));
        // The older search answers only now.
        s.app.fake.release();
        QVERIFY(s.app.fake.waitUntilIdle());
        quietFor(200);
        QCOMPARE(s.page->selection(), QStringList({"b"}));
        QCOMPARE(s.rowTexts().size(), 4);
    }

    // The first load's failure fills the screen.
    void firstLoadFails()
    {
        FramedPage s;
        s.app.fake.on("GET", "/students").json(500, "{}");
        s.app.fake.on("GET", "/students/filters").json(kFilters);
        auto *page = s.showPage<StudentsListPage>({800, 800});
        QVERIFY(waitUntil([&] { return page->errorText() == "Could not load students."; }));
        QVERIFY(page->findChild<QWidget *>("RollFailure")->isVisible());
        QVERIFY(!page->searchField()->isVisible());
    }

    // An enrolment goes first and refreshes the counts, keeping the
    // selection; a removal drops the row and refreshes the counts; closed,
    // the callbacks do nothing.
    void callbacks()
    {
        Screen s;
        QVERIFY(s.ready());
        StudentsListPage::Callbacks cb = s.page->callbacks();
        QVERIFY(s.hold(1));
        Student added;
        added.id = "e";
        added.fullName = "Zoya Khan";
        added.instituteId = "OAK-00005";
        added.status = "active";
        s.app.fake.on("GET", "/students/filters").json(R"({"classes":[],"years":[],"total":121,"active":101})");
        cb.putFirst(added);
        QVERIFY(waitUntil([&] { return s.count() == "5 shown"; }));
        QVERIFY(s.rowTexts().first().startsWith("Zoya Khan"));
        QVERIFY(waitUntil([&] { return s.tiles().first() == "121"; }));
        QCOMPARE(s.page->selection(), QStringList({"b"}));

        Student changed = s.page->rows().at(3);
        changed.status = "inactive";
        cb.replace(changed);
        QVERIFY(waitUntil([&] { return s.rowTexts().at(3).contains("inactive"); }));

        cb.drop("e");
        QVERIFY(waitUntil([&] { return s.count() == "4 shown"; }));
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/students/filters") == 3; }));
        QCOMPARE(s.app.fake.count("GET", "/students"), 1);

        QVERIFY(s.closePage());
        cb.putFirst(added);
        cb.drop("a");
        cb.reload();
        quietFor(50);
        QCOMPARE(s.app.fake.count("GET", "/students"), 1);
    }

    // "+ ADD" through the flow and the form, the create accepted with an
    // unreadable reply: the form closes, and the roll and its counts are
    // both read again.
    void uncertainEnrolReloadsCounts()
    {
        Screen s;
        QVERIFY(s.ready());
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        s.app.fake.on("GET", "/students/lookup")
            .json(R"({"account":{"ilvaranId":"riya.nair2011","name":"Riya Nair","email":"riya@example.in"},
                 "profile":{}})");
        s.app.fake.on("POST", "/students").json(201, R"({"ok":true})");
        s.app.fake.on("GET", "/students/filters").json(R"({"classes":[],"years":[],"total":121,"active":101})");
        QTest::mouseClick(findButton(s.page, "+ ADD"), Qt::LeftButton);
        QWidget *field = nullptr;
        QVERIFY(waitUntil([&] { return (field = findByName(s.frame->stack()->top(), "ilvaran id")) != nullptr; }));
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, "riya.nair2011");
        QTest::mouseClick(findButton(s.frame->stack()->top(), "FIND"), Qt::LeftButton);
        QAbstractButton *next = nullptr;
        QVERIFY(waitUntil([&] { return (next = inPlace(s.frame->stack()->top(), "CONTINUE TO DETAILS")) != nullptr; }));
        QTest::mouseClick(next, Qt::LeftButton);
        QAbstractButton *enrol = nullptr;
        QVERIFY(waitUntil([&] { return (enrol = findButton(s.frame->stack()->top(), "ENROL STUDENT")) != nullptr; }));
        QTest::mouseClick(enrol, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return s.frame->stack()->top() == s.page; }));
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/students") == 2; }));
        QVERIFY(waitUntil([&] { return s.tiles().value(0) == "121"; }));
        QCOMPARE(s.tiles(), QStringList({"121", "101", "20"}));
        QCOMPARE(s.app.fake.count("GET", "/students/filters"), 2);
        QCOMPARE(s.app.fake.count("POST", "/students"), 1);
    }

    // Closing while a bulk call is held, and while the pull's reload is
    // held, changes nothing afterwards.
    void closeMidRequest()
    {
        {
            Screen s;
            QVERIFY(s.ready());
            s.app.fake.on("POST", "/students/bulk-activate").json("{}").delay(300);
            QVERIFY(s.hold(0));
            QTest::mouseClick(findButton(s.page, "RE-ACTIVATE"), Qt::LeftButton);
            QVERIFY(s.closePage());
            quietFor(500);
            QCOMPARE(s.app.fake.count("GET", "/students"), 1);
        }
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("GET", "/students").hang();
        QVERIFY(s.page->refresh()->trigger());
        QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/students") == 2; }));
        QVERIFY(s.closePage());
        quietFor(100);
        QCOMPARE(s.app.fake.count("GET", "/students/filters"), 1);
    }

    // Three tiles across above 420 px, two at 420.
    void tileColumns()
    {
        Screen s;
        QVERIFY(s.ready());
        auto *grid = s.page->findChild<QWidget *>("CountGrid");
        const QList<StatTile *> tiles = grid->findChildren<StatTile *>();
        grid->resize(420, grid->heightForWidth(420));
        QVERIFY(tiles[2]->y() > tiles[0]->y());
        grid->resize(421, grid->heightForWidth(421));
        QCOMPARE(tiles[2]->y(), tiles[0]->y());
    }

    // clang-format off
    void shots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("selecting");
        QTest::newRow("light") << 760 << false << false;
        QTest::newRow("dark") << 760 << true << false;
        QTest::newRow("light selecting") << 760 << false << true;
        QTest::newRow("dark selecting") << 760 << true << true;
        QTest::newRow("narrow light") << 400 << false << false;
        QTest::newRow("narrow dark selecting") << 400 << true << true;
    }
    // clang-format on
    void shots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(bool, selecting);
        Screen s(kFilters, {width, 900});
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        QVERIFY(s.ready());
        if (selecting) {
            QVERIFY(s.hold(0));
            s.click(2);
        }
        QTest::mouseMove(s.view()->viewport(), QPoint(5, s.view()->viewport()->height() - 5));
        QVERIFY(settle(s.frame.get()));
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/rolls/students_%1_%2%3.png")
                                              .arg(width)
                                              .arg(dark ? "dark" : "light")
                                              .arg(selecting ? "_selecting" : "")));
    }
};

QTEST_MAIN(TstStudentsList)
#include "tst_students_list.moc"
