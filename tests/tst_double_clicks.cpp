// Double clicks over opening, closing, deleting and filter controls of the
// staff roll, through the window as the window system delivers them: each
// acts once, and the second press opens nothing that came under it.

#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/people/staff_list_page.h"
#include "ui/institute/people/staff_profile_page.h"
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
        out += QStringLiteral(R"({"_id":"s%1","staffId":"OAK-S-%1","fullName":"Member %1","role":"Teacher",)"
                              R"("employeeType":"teaching","status":"active"})")
                   .arg(i)
                   .toUtf8();
    }
    return out + "]}";
}

struct Screen {
    TestApp app;
    std::unique_ptr<RootFrame> frame;
    QPointer<StaffListPage> list;
    int time = QTest::lastMouseTimestamp + 10000;

    Screen()
    {
        app.fake.on("GET", "/staff").json(roll());
        app.fake.on("GET", "/staff/subjects").json(R"({"subjects":["Mathematics"]})");
        app.fake.on("GET", "/staff/grades").json(R"({"grades":[]})");
        app.fake.on("DELETE", "/staff/s2").json(R"({"message":"Deleted"})");
        frame = std::make_unique<RootFrame>(*app.settings);
        frame->setHome(new QWidget);
        frame->resize(900, 900);
        frame->show();
        list = new StaffListPage;
        nav::show(frame->home(), list);
    }
    bool ready()
    {
        return QTest::qWaitForWindowExposed(frame.get()) && waitUntil([&] {
                   return list->isLoaded() && app.fake.count("GET", "/staff/grades") == 1 &&
                          app.fake.count("GET", "/staff/subjects") == 1;
               }) &&
               settle(frame.get());
    }
    StaffProfilePage *pager() const { return frame->findChild<StaffProfilePage *>(); }
    QWidget *overlay() const { return frame->topOverlayContent(); }
    QPoint centre(const QWidget *w) const { return w->mapTo(frame.get(), w->rect().center()); }
    // One click through the window; `after` ms after the last press.
    void click(QPoint at, int after)
    {
        time += after;
        QWindow *w = frame->windowHandle();
        const QPointF global = w->mapToGlobal(QPointF(at));
        qt_handleMouseEvent(w, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, time);
        qt_handleMouseEvent(w, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {}, time);
        nextTurn();
        QTest::lastMouseTimestamp = time + 10000;
    }
    // A double click on `at`: the first click, then, once the screen has
    // taken it (`taken`), the second 150 ms after it by the clock of the
    // presses.
    template <typename Taken> bool doubleClick(QPoint at, Taken taken)
    {
        click(at, 0);
        if (!waitUntil(taken))
            return false;
        click(at, 150);
        return true;
    }
};

} // namespace

class TstDoubleClicks : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        const int loads = s.app.fake.count("GET", "/staff");
        if (control == QLatin1String("pill")) {
            // The sheet stays up: the second press neither picks nor dismisses.
            QAbstractButton *pill = findButton(s.list, "ROLE");
            QVERIFY(s.doubleClick(s.centre(pill), [&] { return s.overlay() != nullptr; }));
            quietFor(300);
            QVERIFY(s.overlay());
            QCOMPARE(s.app.fake.count("GET", "/staff"), loads);
            QTest::keyClick(s.overlay(), Qt::Key_Escape);
            QVERIFY(waitUntil([&] { return !s.overlay(); }));
        } else if (control == QLatin1String("choice")) {
            QTest::mouseClick(findButton(s.list, "ROLE"), Qt::LeftButton);
            QAbstractButton *choice = nullptr;
            QVERIFY(waitUntil([&] { return s.overlay() && (choice = inPlace(s.overlay(), "Clerk")); }));
            QVERIFY(settle(s.frame.get()));
            const QPoint at = s.centre(choice);
            QVERIFY(s.doubleClick(at, [&] { return !s.overlay(); }));
            // A row lies where the choice was.
            QVERIFY(s.list->view()->indexAt(s.list->view()->viewport()->mapFrom(s.frame.get(), at)).isValid());
            QVERIFY(waitUntil([&] { return s.app.fake.count("GET", "/staff") == loads + 1; }));
            QCOMPARE(s.app.fake.last("GET", "/staff")->queryItems().value(0).second, QStringLiteral("Clerk"));
        } else {
            RollView *v = s.list->view();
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
                QVERIFY(waitUntil([&] { return s.list->rows().size() == 29; }));
                QCOMPARE(s.app.fake.count("DELETE", "/staff/s2"), 1);
            } else {
                QVERIFY(s.doubleClick(s.centre(button), [&] { return !s.overlay(); }));
                QCOMPARE(s.app.fake.count("DELETE", "/staff/s2"), 0);
                QVERIFY(s.pager());
            }
        }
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
};

QTEST_MAIN(TstDoubleClicks)
#include "tst_double_clicks.moc"
