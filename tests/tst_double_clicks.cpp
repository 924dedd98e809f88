// Double clicks over opening, closing, deleting and filter controls of the
// staff roll, the schedule and a regulation, through the window as the
// window system delivers them: each acts once, and the second press acts on
// nothing that came under it.

#include "services/syllabus_service.h"
#include "state/app_scope.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/hub_page.h"
#include "ui/institute/people/staff_list_page.h"
#include "ui/institute/people/staff_profile_page.h"
#include "ui/institute/schedule/schedule_page.h"
#include "ui/institute/schedule/wizard/auto_generate_sheet.h"
#include "ui/institute/syllabus/regulation_page.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QPointer>
#include <QStandardPaths>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Thirty members, so that rows lie under every place of the window.
QByteArray roll()
{
    QByteArray out = R"({"staff":[)";
    for (int i = 1; i <= 30; ++i) {
        if (i > 1)
            out += ',';
        // QString::arg puts its value in place of each %1, so one call fills all three: i = 2
        // gives id "s2", staff id "OAK-S-2" and name "Member 2".
        out += QStringLiteral(R"({"_id":"s%1","staffId":"OAK-S-%1","fullName":"Member %1","role":"Teacher",)"
                              R"("employeeType":"teaching","status":"active"})")
                   .arg(i)
                   .toUtf8();
    }
    return out + "]}";
}

// A window and the clock of its presses.
struct Clicks {
    // Members are destroyed in reverse order, so `app` has to stand before `frame`: the frame
    // holds a reference to the settings in it and must go first.
    TestApp app;
    std::unique_ptr<RootFrame> frame;
    // Qt tells a double click by the time between two presses. Starting 10 s past the last stamp
    // QTest used keeps the first press here from pairing with one of an earlier test row.
    int time = QTest::lastMouseTimestamp + 10000;

    Clicks()
    {
        frame = std::make_unique<RootFrame>(*app.settings);
        frame->resize(900, 900);
    }
    void show(QWidget *home)
    {
        frame->setHome(home);
        frame->show();
    }
    // Null while no overlay is up, which the tests use as the sign that a sheet or dialog has
    // closed.
    QWidget *overlay() const { return frame->topOverlayContent(); }
    // The result is in the frame's coordinates. The frame is the top-level window, so click() can
    // pass the point on as a position in that window.
    QPoint centre(const QWidget *w) const { return w->mapTo(frame.get(), w->rect().center()); }
    // One click through the window; `after` ms after the last press.
    void click(QPoint at, int after)
    {
        // An `after` of 0 presses at the clock's present value. The clock moves by this argument
        // alone, so a slow machine cannot stretch the gap between two presses.
        time += after;
        // The window handle exists once the frame has been shown, so show() has to come before the
        // first click.
        QWindow *w = frame->windowHandle();
        const QPointF global = w->mapToGlobal(QPointF(at));
        // The events enter at the window and not at a widget, so Qt itself picks the receiver
        // under the point and decides from the time stamps whether a press is the second of a
        // double click.
        qt_handleMouseEvent(w, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, time);
        qt_handleMouseEvent(w, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {}, time);
        nextTurn();
        // Moves QTest's own clock past this press as well, so that a later QTest::mouseClick, or
        // the next Clicks, is not joined to it as a double click.
        QTest::lastMouseTimestamp = time + 10000;
    }
    // A double click on `at`: the first click, then, once the screen has
    // taken it (`taken`), the second 150 ms after it by the clock of the
    // presses.
    template <typename Taken> bool doubleClick(QPoint at, Taken taken)
    {
        click(at, 0);
        // If the screen never takes the first click, the second is not sent and the caller's
        // QVERIFY fails on the false returned here.
        if (!waitUntil(taken))
            return false;
        // 150 ms lies within Qt's default double-click interval of 400 ms, so this press counts as
        // the second of the pair although the widget under the point may have changed since the
        // first.
        click(at, 150);
        return true;
    }
    // Null when the top page is of another type, so a caller can poll it until the page it expects
    // has arrived.
    template <typename P> P *top() const { return qobject_cast<P *>(frame->stack()->top()); }
    // Clicks the button `name` under `root` once it shows.
    bool tap(const QWidget *root, const QString &name)
    {
        QAbstractButton *b = nullptr;
        if (!waitUntil([&] { return (b = findButton(root, name)) != nullptr; }))
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
};

// The staff roll, opened over a blank home page, with the service's answers for its list, its
// filters and the deletion of one member.
struct Screen : Clicks {
    QPointer<StaffListPage> list;

    Screen()
    {
        app.fake.on("GET", "/staff").json(roll());
        app.fake.on("GET", "/staff/subjects").json(R"({"subjects":["Mathematics"]})");
        app.fake.on("GET", "/staff/grades").json(R"({"grades":[]})");
        // Deletion is answered for s2, the member whose row the dialog tests open.
        app.fake.on("DELETE", "/staff/s2").json(R"({"message":"Deleted"})");
        show(new QWidget);
        list = new StaffListPage;
        nav::show(frame->home(), list);
    }
    bool ready()
    {
        // Both filter lists must have been asked for and the layout must have settled before a
        // test takes a baseline count or a click position; otherwise a late arrival could alter
        // either.
        return QTest::qWaitForWindowExposed(frame.get()) && waitUntil([&] {
                   return list->isLoaded() && app.fake.count("GET", "/staff/grades") == 1 &&
                          app.fake.count("GET", "/staff/subjects") == 1;
               }) &&
               settle(frame.get());
    }
    // Looks through the whole frame, so null means that the page has been destroyed and not merely
    // covered.
    StaffProfilePage *pager() const { return frame->findChild<StaffProfilePage *>(); }
};

// Three chapters of three topics each, so that another lies under each one.
QByteArray regulationTree()
{
    QByteArray chapters;
    for (int c = 1; c <= 3; ++c) {
        QByteArray topics;
        // Topic ids join both numbers: c = 2 and t = 3 give 2 * 10 + 3, so "t23", named "Topic
        // 2.3".
        for (int t = 1; t <= 3; ++t)
            topics += QByteArray(t > 1 ? "," : "") + R"({"id":"t)" + QByteArray::number(c * 10 + t) +
                      R"(","name":"Topic )" + QByteArray::number(c) + "." + QByteArray::number(t) + R"(","hours":1})";
        chapters += QByteArray(c > 1 ? "," : "") + R"({"id":"c)" + QByteArray::number(c) + R"(","name":"Dummy )" +
                    QByteArray::number(c) + R"(","topics":[)" + topics + "]}";
    }
    return R"({"grades":[{"id":"g1","name":"Grade 1","subjects":[{"id":"s1","name":"Mathematics",
      "regulations":[{"id":"r1","name":"Paper I","chapters":[)" +
           chapters + "]}]}]}]}";
}

} // namespace

// Both tests are data-driven: the column `control` picks the branch, and the row's title says what
// the double click should do. Each row builds its own window and fake service, so request counts
// start afresh.
class TstDoubleClicks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode sends QStandardPaths to separate locations, so a run leaves the user's own
    // settings and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // clang-format off
    void doubleClicks_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("a filter pill opens its sheet") << "pill";
        QTest::newRow("a filter choice closes the sheet") << "choice";
        QTest::newRow("DELETE closes the dialog and the pager") << "delete";
        QTest::newRow("Cancel closes the dialog") << "cancel";
    }
    // clang-format on
    void doubleClicks()
    {
        QFETCH(QString, control);
        Screen s;
        QVERIFY(s.ready());
        // The baseline for later counts: a picked filter loads the roll once more, so `loads`
        // unchanged means that nothing was picked.
        const int loads = s.app.fake.count("GET", "/staff");
        if (control == QLatin1String("pill")) {
            // The sheet stays up: the second press neither picks nor dismisses.
            QAbstractButton *pill = findButton(s.list, "ROLE");
            QVERIFY(s.doubleClick(s.centre(pill), [&] { return s.overlay() != nullptr; }));
            quietFor(300);
            QVERIFY(s.overlay());
            QCOMPARE(s.app.fake.count("GET", "/staff"), loads);
            // The sheet is closed by hand here because the checks shared by all rows, at the end,
            // expect no overlay.
            QTest::keyClick(s.overlay(), Qt::Key_Escape);
            QVERIFY(waitUntil([&] { return !s.overlay(); }));
        } else if (control == QLatin1String("choice")) {
            QTest::mouseClick(findButton(s.list, "ROLE"), Qt::LeftButton);
            QAbstractButton *choice = nullptr;
            QVERIFY(waitUntil([&] { return s.overlay() && (choice = inPlace(s.overlay(), "Clerk")); }));
            QVERIFY(settle(s.frame.get()));
            // The point is taken before the click, as the button goes away with its sheet and its
            // place is needed again afterwards.
            const QPoint at = s.centre(choice);
            QVERIFY(s.doubleClick(at, [&] { return !s.overlay(); }));
            // A row lies where the choice was.
            QVERIFY(s.list->view()->indexAt(s.list->view()->viewport()->mapFrom(s.frame.get(), at)).isValid());
            QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/staff") == loads + 1; }));
            QCOMPARE(s.app.fake.last("GET", "/staff")->queryItems().value(0).second, QStringLiteral("Clerk"));
        } else {
            RollView *v = s.list->view();
            // Records count from 0, so recordRect(1) is the second member, s2.
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->recordRect(1).center());
            QVERIFY(waitUntil([&] { return s.pager() && s.pager()->bodyWidget(); }));
            QTest::mouseClick(findButton(s.pager()->bodyWidget(), "Delete"), Qt::LeftButton);
            QAbstractButton *button = nullptr;
            const QString name =
                control == QLatin1String("delete") ? QStringLiteral("DELETE") : QStringLiteral("CANCEL");
            QVERIFY(waitUntil([&] { return s.overlay() && (button = inPlace(s.overlay(), name)); }));
            QVERIFY(settle(s.frame.get()));
            if (control == QLatin1String("delete")) {
                // The pager goes with the member; a row lies under the pointer.
                QVERIFY(s.doubleClick(s.centre(button), [&] { return !s.pager(); }));
                // One of the 30 members is gone; 28 would mean that the second press had deleted
                // another.
                QVERIFY(waitUntil([&] { return s.list->rows().size() == 29; }));
                QCOMPARE(s.app.fake.count("DELETE", "/staff/s2"), 1);
            } else {
                QVERIFY(s.doubleClick(s.centre(button), [&] { return !s.overlay(); }));
                QCOMPARE(s.app.fake.count("DELETE", "/staff/s2"), 0);
                QVERIFY(s.pager());
            }
        }
        // Leaves time for a late effect of the second press, such as a page or sheet opening, to
        // show before the checks that nothing did.
        quietFor(300);
        QVERIFY(!s.overlay());
        // No page opened: the roll, or the pager left open, is on top.
        if (control == QLatin1String("cancel"))
            QCOMPARE(s.frame->stack()->top(), s.pager());
        else {
            QVERIFY(!s.pager());
            QCOMPARE(s.frame->stack()->top(), s.list.data());
        }
    }

    // clang-format off
    void doubleClicksElsewhere_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("AUTO GENERATE opens the wizard once") << "wizard";
        QTest::newRow("a topic's cross removes one topic") << "topic";
        QTest::newRow("a chapter's trash removes one chapter") << "chapter";
    }
    // clang-format on
    void doubleClicksElsewhere()
    {
        QFETCH(QString, control);
        Clicks s;
        if (control == QLatin1String("wizard")) {
            s.app.fake.on("GET", "/batches").json(R"({"years":[{"year":"2025-26","total":1,
              "schedule":{"from":"2025-06-02","to":"2026-04-30"},
              "grades":[{"grade":"Grade 1","total":1,"sections":[{"section":"A","count":1}]}]}]})");
            s.app.fake.on("GET", "/batches/timetable").json(R"({"sections":[]})");
            s.app.fake.on("GET", "/batches/scope").json(R"({"subjects":[]})");
            s.app.fake.on("GET", "/holidays").json(R"({"holidays":[],"dates":{},"totalDays":0})");
            s.app.fake.on("GET", "/exams/grade").json(R"({"exams":[]})");
            s.app.fake.on("GET", "/staff").json(R"({"staff":[]})");
            s.show(new QWidget);
            auto *page = new SchedulePage(QStringLiteral("2025-26"));
            nav::show(s.frame->home(), page);
            QAbstractButton *fab = page->findChild<QAbstractButton *>("AutoGenerate");
            QVERIFY(QTest::qWaitForWindowExposed(s.frame.get()));
            QVERIFY(waitUntil([&] { return fab->isVisible(); }) && settle(s.frame.get()));
            // Counted after the page has settled, so that the one further read expected below
            // belongs to the wizard.
            const int reads = s.app.fake.count("GET", "/staff");
            QVERIFY(s.doubleClick(s.centre(fab),
                                  [&] { return qobject_cast<AutoGenerateSheet *>(s.overlay()) != nullptr; }));
            quietFor(300);
            // The sheet stays up, gathering once.
            QVERIFY(qobject_cast<AutoGenerateSheet *>(s.overlay()));
            // The count is compared once loading has ended, so a read that the sheet sends while
            // gathering is not missed.
            QVERIFY(waitUntil([&] { return !static_cast<AutoGenerateSheet *>(s.overlay())->isLoading(); }));
            QCOMPARE(s.app.fake.count("GET", "/staff"), reads + 1);
            // This branch changes no syllabus, so it skips the wait for saves at the end.
            return;
        }
        s.app.fake.on("GET", "/syllabus").json(regulationTree());
        s.app.fake.on("PUT", "/syllabus").json("{}");
        s.show(new HubPage);
        QVERIFY(s.tap(s.frame.get(), "Syllabus Management"));
        for (const char *name : {"Grade 1", "Mathematics", "Paper I"})
            QVERIFY2(waitUntil([&] { return s.frame->stack()->top() && findButton(s.frame->stack()->top(), name); }) &&
                         s.tap(s.frame->stack()->top(), name),
                     name);
        RegulationPage *reg = nullptr;
        QVERIFY(waitUntil([&] { return (reg = s.top<RegulationPage>()); }));
        const bool topic = control == QLatin1String("topic");
        // The first of its kind is removed, so that what follows it moves up under the pointer:
        // Topic 1.2 after Topic 1.1, or Dummy 2 after Dummy 1.
        const QString first = topic ? "Delete topic Topic 1.1" : "Delete chapter Dummy 1";
        QAbstractButton *b = nullptr;
        QVERIFY(waitUntil([&] { return (b = findButton(reg, first)); }) && settle(s.frame.get()));
        QVERIFY(s.doubleClick(s.centre(b), [&] { return !findButton(reg, first); }));
        QVERIFY(settle(s.frame.get()));
        quietFor(300);
        // The neighbours are named one by one: had the second press acted too, the one that moved
        // up would be missing. Topic 2.1 shows that the next chapter kept its topics.
        const QStringList kept =
            topic ? QStringList{"Topic 1.2", "Topic 1.3", "Topic 2.1"} : QStringList{"Dummy 2", "Dummy 3"};
        for (const QString &name : kept)
            QVERIFY2(showsText(reg, name), qPrintable(name));
        QVERIFY(!showsText(reg, topic ? "Topic 1.1" : "Dummy 1"));
        QCOMPARE(s.frame->stack()->top(), static_cast<QWidget *>(reg));
        // The save the removal started ends before the client goes.
        s.frame.reset();
        // The service is looked up apart from the frame and outlives it, so its saves can still be
        // followed after the pages are gone. Both scopes must be idle before `app` is destroyed.
        auto &service = lookup<SyllabusService>();
        QVERIFY(waitUntil(
            [&] { return !service.saving(SyllabusScope::curriculum) && !service.saving(SyllabusScope::extra); }));
        QVERIFY(s.app.fake.waitUntilIdle());
        flushPosted();
    }
};

QTEST_MAIN(TstDoubleClicks)
#include "tst_double_clicks.moc"
