// Refresh of a scroll area: keys, wheel, touchpad and drag from the top,
// one refresh at a time, ending with the action's task.

#include "ui/widgets/refresh.h"
#include "support/waits.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace ilv;
using ilv::test::pauseFor;
using ilv::test::quietFor;
using ilv::test::stall;

namespace {
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// A window with a tall scrolling column (a button in it) and a refresh
// whose task ends when the gate opens.
struct Rig {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QScrollArea *area = new QScrollArea(window.get());
    QPushButton *button = nullptr;
    Gate gate;
    int runs = 0;
    Refresh *refresh = nullptr;

    Rig()
    {
        auto *l = new QVBoxLayout(window.get());
        l->addWidget(area);
        auto *content = new QWidget;
        auto *cl = new QVBoxLayout(content);
        button = new QPushButton(QStringLiteral("Row"));
        cl->addWidget(button);
        cl->addSpacing(2000);
        area->setWidget(content);
        area->setWidgetResizable(true);
        refresh = new Refresh(area, [this]() -> QCoro::Task<> {
            ++runs;
            co_await qCoro(&gate, &Gate::opened);
        });
        window->resize(400, 300);
        window->show();
    }
    bool ready() { return QTest::qWaitForWindowActive(window.get()); }
    void finish()
    {
        Q_EMIT gate.opened();
        QTRY_VERIFY_WITH_TIMEOUT(!refresh->isRefreshing(), 10000);
    }
    void wheel(QPoint angle, QPoint pixel = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        QWidget *vp = area->viewport();
        const QPointF at(vp->width() / 2.0, 40);
        QWheelEvent e(at, vp->mapToGlobal(at), pixel, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(vp, &e);
    }
    void mouse(QEvent::Type type, QWidget *on, QPoint at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), on->mapToGlobal(QPointF(at)), b, buttons, Qt::NoModifier);
        QApplication::sendEvent(on, &e);
    }
    // Presses on the button, moves `dy` down in steps, releases.
    void drag(int dy)
    {
        const QPoint start(10, 5);
        mouse(QEvent::MouseButtonPress, button, start, Qt::LeftButton);
        for (int y = 10; y <= dy; y += 10)
            mouse(QEvent::MouseMove, button, start + QPoint(0, y), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, button, start + QPoint(0, dy), Qt::NoButton);
    }
};
} // namespace

class TstRefresh : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(Qt::ControlModifier);
    }
    // clang-format on
    // The key refreshes once; while the task runs the spinner turns and the
    // key starts nothing more; afterwards it works again.
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Rig rig;
        QVERIFY(rig.ready());
        QSignalSpy finished(rig.refresh, &Refresh::finished);
        QTest::keyClick(rig.window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(rig.runs, 1);
        QVERIFY(rig.refresh->isRefreshing());
        QVERIFY(rig.refresh->indicator()->isVisible());
        QVERIFY(rig.refresh->indicator()->isSpinning());
        QTest::keyClick(rig.window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(rig.runs, 1);
        QCOMPARE(finished.count(), 0);
        rig.finish();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!rig.refresh->indicator()->isVisible());
        QTest::keyClick(rig.window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(rig.runs, 2);
        rig.finish();
    }

    // Wheel notches up at the top pull the spinner down; the third refreshes.
    // Below the top the wheel scrolls as usual.
    void wheel()
    {
        Rig rig;
        QVERIFY(rig.ready());
        rig.wheel({0, 120});
        rig.wheel({0, 120});
        QCOMPARE(rig.runs, 0);
        QVERIFY(rig.refresh->pull() > 0);
        QVERIFY(rig.refresh->indicator()->isVisible());
        rig.wheel({0, 120});
        QCOMPARE(rig.runs, 1);
        rig.finish();

        // Two notches left alone spring back.
        rig.wheel({0, 120});
        rig.wheel({0, 120});
        QTRY_COMPARE(rig.refresh->pull(), 0.0);
        rig.wheel({0, 120});
        QCOMPARE(rig.runs, 1);
        QTRY_COMPARE(rig.refresh->pull(), 0.0);

        // Scrolled down: the wheel scrolls back up and refreshes nothing.
        QScrollBar *bar = rig.area->verticalScrollBar();
        bar->setValue(500);
        for (int i = 0; i < 3; ++i)
            rig.wheel({0, 120});
        QVERIFY(bar->value() < 500);
        QVERIFY(bar->value() > 0);
        QCOMPARE(rig.runs, 1);
        QCOMPARE(rig.refresh->pull(), 0.0);
    }

    // A quick scroll that runs on past the top pulls nothing, however many
    // notches go past it; once the wheel has rested at the top, a pull
    // starts and goes on to refresh.
    void wheelRestsAtTheTopFirst()
    {
        Rig rig;
        QVERIFY(rig.ready());
        QScrollBar *bar = rig.area->verticalScrollBar();
        bar->setValue(300);
        for (int i = 0; i < 30; ++i)
            rig.wheel({0, 120});
        QCOMPARE(bar->value(), 0);
        QCOMPARE(rig.refresh->pull(), 0.0);
        QVERIFY(!rig.refresh->indicator()->isVisible());
        // A notch half the rest later, with no turn of the loop between:
        // not a rest, however slow the machine.
        stall(Refresh::kRestMs / 2);
        rig.wheel({0, 120});
        QCOMPARE(rig.refresh->pull(), 0.0);
        QCOMPARE(rig.runs, 0);

        pauseFor(Refresh::kRestMs + 100);
        rig.wheel({0, 120});
        QVERIFY(rig.refresh->pull() > 0);
        rig.wheel({0, 120});
        rig.wheel({0, 120});
        QCOMPARE(rig.runs, 1);
        rig.finish();
    }

    // A touchpad pull refreshes when the fingers lift past the threshold,
    // and springs back short of it.
    void touchpad()
    {
        Rig rig;
        QVERIFY(rig.ready());
        rig.wheel({}, {}, Qt::ScrollBegin);
        rig.wheel({0, 80}, {0, 80}, Qt::ScrollUpdate);
        rig.wheel({0, 80}, {0, 80}, Qt::ScrollUpdate);
        QCOMPARE(rig.runs, 0); // not before the lift
        rig.wheel({}, {}, Qt::ScrollEnd);
        QCOMPARE(rig.runs, 1);
        rig.finish();

        rig.wheel({}, {}, Qt::ScrollBegin);
        rig.wheel({0, 60}, {0, 60}, Qt::ScrollUpdate);
        rig.wheel({0, -20}, {0, -20}, Qt::ScrollUpdate);
        rig.wheel({}, {}, Qt::ScrollEnd);
        QCOMPARE(rig.runs, 1);
        QCOMPARE(rig.refresh->pull(), 0.0);
        QVERIFY(!rig.refresh->indicator()->isVisible());
    }

    // clang-format off
    void drag_data()
    {
        QTest::addColumn<int>("scrolled");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("runs");
        QTest::newRow("far enough") << 0 << 150 << 1;
        QTest::newRow("too short") << 0 << 60 << 0;
        QTest::newRow("upwards") << 0 << -150 << 0;
        QTest::newRow("not at the top") << 40 << 150 << 0;
    }
    // clang-format on
    // A drag down that starts on a control of the column, at the top.
    void drag()
    {
        QFETCH(int, scrolled);
        QFETCH(int, dy);
        QFETCH(int, runs);
        Rig rig;
        QVERIFY(rig.ready());
        rig.area->verticalScrollBar()->setValue(scrolled);
        rig.drag(dy);
        QCOMPARE(rig.runs, runs);
        QCOMPARE(rig.refresh->pull(), 0.0);
        if (runs)
            rig.finish();
    }

    // Closing the screen mid-refresh delivers nothing and crashes nothing;
    // a hidden area takes no key.
    void closedWhileRefreshing()
    {
        Rig rig;
        QVERIFY(rig.ready());
        QPointer<Refresh> refresh = rig.refresh;
        QSignalSpy finished(refresh.data(), &Refresh::finished);
        QVERIFY(refresh->trigger());
        delete rig.area;
        QVERIFY(refresh.isNull());
        Q_EMIT rig.gate.opened();
        quietFor(20);
        QCOMPARE(finished.count(), 0);

        Rig hidden;
        QVERIFY(hidden.ready());
        hidden.area->hide();
        QTest::keyClick(hidden.window.get(), Qt::Key_F5);
        QCOMPARE(hidden.runs, 0);
        QVERIFY(!hidden.refresh->trigger());
    }
};

QTEST_MAIN(TstRefresh)
#include "tst_refresh.moc"
