// The kit's input pieces through the window, as the window system delivers
// presses: a double click's second press never acts on what its first press
// revealed or moved under the pointer (widgets and roll rows), the sideways
// strip takes the ordinary wheel and keeps its selected item in view, and
// the date picker keeps to its range; screenshots of the picker.

#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/institute/academic/month_calendar.h"
#include "ui/widgets/app_filter.h"
#include "ui/widgets/click_guard.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/refresh.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/underline_tabs.h"
#include "ui/widgets/side_strip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace ilv;
using namespace ilv::test;

namespace {

// Presses through the window with timestamps of our own, so that two of
// them make a double click however long the screen took in between.
struct Pointer {
    QWindow *window;
    int time = QTest::lastMouseTimestamp + 10000;

    void press(QPoint at, int after)
    {
        time += after;
        const QPointF global = window->mapToGlobal(QPointF(at));
        qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, time);
        qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {}, time);
        qApp->processEvents();
        // Later QTest presses make no double click with ours.
        QTest::lastMouseTimestamp = time + 10000;
    }
};

int interval() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

// A column of three buttons; pressing the first hides it (the second moves
// under the pointer) or covers it with a fourth that appears in its place.
struct Column {
    QWidget window;
    QPushButton *first = new QPushButton(QStringLiteral("First"));
    QPushButton *second = new QPushButton(QStringLiteral("Second"));
    QPushButton *far = new QPushButton(QStringLiteral("Far"));
    QPushButton *cover = new QPushButton(QStringLiteral("Cover"), &window);
    ClickGuard guard;
    int firsts = 0, seconds = 0, fars = 0, covers = 0;

    explicit Column(const QString &reaction)
    {
        auto *l = new QVBoxLayout(&window);
        l->setSpacing(0);
        for (QPushButton *b : {first, second})
            b->setFixedHeight(40);
        l->addWidget(first);
        l->addWidget(second);
        l->addStretch();
        l->addWidget(far);
        cover->hide();
        QObject::connect(first, &QPushButton::clicked, first, [this, reaction] {
            ++firsts;
            if (reaction == QLatin1String("hide"))
                first->hide();
            else if (reaction == QLatin1String("cover")) {
                cover->setGeometry(first->geometry());
                cover->show();
                cover->raise();
            }
        });
        QObject::connect(second, &QPushButton::clicked, second, [this] { ++seconds; });
        QObject::connect(far, &QPushButton::clicked, far, [this] { ++fars; });
        QObject::connect(cover, &QPushButton::clicked, cover, [this] { ++covers; });
        window.resize(300, 400);
        window.show();
    }
    QPoint centreOf(QWidget *w) const { return w->mapTo(&window, w->rect().center()); }
};

// A roll of names; activating "load more" adds rows, activating a name
// takes the first row away (the next one moves under the pointer).
struct Names {
    QWidget window;
    RollView *view = new RollView(&window);
    Roll<QString> *roll = new Roll<QString>({.key = [](const QString &s) { return s; }, .text = {}});
    ClickGuard guard;
    QStringList activated;
    int more = 0;

    Names()
    {
        view->setRoll(roll, new RollPainter<QString>(*roll, 30, [](QPainter &, const RollCell &, const QString &) {}));
        roll->setRecords({QStringLiteral("Asha"), QStringLiteral("Ravi")});
        roll->setLoadMore(QStringLiteral("LOAD MORE"));
        QObject::connect(view, &RollView::recordActivated, view, [this](int i) {
            activated << roll->record(i);
            QList<QString> rest = roll->records();
            rest.removeFirst();
            roll->setRecords(rest);
        });
        QObject::connect(view, &RollView::loadMoreRequested, view, [this] {
            ++more;
            roll->setLoadMore(QString());
            roll->append({QStringLiteral("Meena"), QStringLiteral("Kiran")});
        });
        view->resize(300, 400);
        window.resize(300, 400);
        window.show();
    }
    QPoint centreOfRow(int row) const
    {
        view->doItemsLayout();
        return view->viewport()->mapTo(&window, view->visualRect(roll->index(row)).center());
    }
};

struct Frame {
    TestApp app;
    RootFrame frame{*app.settings};
    explicit Frame(bool dark = false, QSize size = {420, 720})
    {
        app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        frame.setHome(new QWidget);
        frame.resize(size);
        frame.show();
    }
    QWidget *overlay() const { return frame.topOverlayContent(); }
};

QList<QDate> enabledDays(const DatePicker *picker)
{
    QList<QDate> out;
    const QDate m = picker->month();
    for (int d = 1; d <= m.daysInMonth(); ++d)
        if (QAbstractButton *b = picker->dayButton(m.addDays(d - 1)); b && b->isEnabled())
            out << m.addDays(d - 1);
    return out;
}

} // namespace

class TstKitInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // clang-format off
    void secondPress_data()
    {
        QTest::addColumn<QString>("reaction");   // what the first click does
        QTest::addColumn<QString>("at");         // where the second press lands
        QTest::addColumn<int>("after");          // ms after the first
        QTest::addColumn<int>("firsts");
        QTest::addColumn<int>("seconds");        // second, cover or far, by `at`
        QTest::newRow("moved under the pointer") << "hide" << "same" << 120 << 1 << 0;
        QTest::newRow("revealed under the pointer") << "cover" << "same" << 120 << 1 << 0;
        QTest::newRow("the same control twice") << "none" << "same" << 120 << 2 << 0;
        QTest::newRow("after the interval") << "hide" << "same" << 2000 << 1 << 1;
        QTest::newRow("another control, far off") << "hide" << "far" << 120 << 1 << 1;
    }
    // clang-format on
    // A double click whose first click moves or covers its control acts
    // once; the same control takes both, a later or a distant press goes
    // through.
    void secondPress()
    {
        QFETCH(QString, reaction);
        QFETCH(QString, at);
        QFETCH(int, after);
        QFETCH(int, firsts);
        QFETCH(int, seconds);
        Column c(reaction);
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        Pointer p{c.window.windowHandle()};
        const QPoint spot = c.centreOf(c.first);
        p.press(spot, 0);
        p.press(at == QLatin1String("far") ? c.centreOf(c.far) : spot, after);
        QCOMPARE(c.firsts, firsts);
        QCOMPARE(c.seconds + c.covers + c.fars, seconds);
        if (after < interval() && reaction != QLatin1String("none") && at == QLatin1String("same")) {
            // A third press of the burst meets nothing either; once the
            // pointer rests, the control under it works.
            p.press(spot, 120);
            QCOMPARE(c.seconds + c.covers + c.fars, seconds);
            p.press(spot, interval() + 100);
            QCOMPARE(c.seconds + c.covers + c.fars, seconds + 1);
        }
    }

    // The kit's listeners are called through the one application filter in
    // its order, the first to take an event keeps it from the rest, and a
    // listener stops when its owner goes or stops listening.
    void oneFilterInOrder()
    {
        AppFilter *filter = AppFilter::get();
        QCOMPARE(AppFilter::get(), filter);
        QStringList calls;
        QString taker;
        std::vector<std::unique_ptr<QObject>> owners;
        auto listen = [&](AppFilter::Order order, const QString &name) {
            owners.push_back(std::make_unique<QObject>());
            filter->listen(order, owners.back().get(), [&calls, &taker, name](QObject *, QEvent *e) {
                if (e->type() != QEvent::User)
                    return false;
                calls << name;
                return name == taker;
            });
            return owners.back().get();
        };
        QObject *guard = listen(AppFilter::Order::guard, QStringLiteral("guard"));
        QObject *frame = listen(AppFilter::Order::frame, QStringLiteral("frame"));
        listen(AppFilter::Order::refresh, QStringLiteral("older refresh"));
        listen(AppFilter::Order::focus, QStringLiteral("focus"));
        QObject *newer = listen(AppFilter::Order::refresh, QStringLiteral("newer refresh"));
        QObject target;
        auto send = [&] {
            calls.clear();
            QEvent e(QEvent::User);
            QCoreApplication::sendEvent(&target, &e);
            return calls;
        };
        QCOMPARE(send(), QStringList({"newer refresh", "older refresh", "focus", "frame", "guard"}));
        taker = QStringLiteral("focus");
        QCOMPARE(send(), QStringList({"newer refresh", "older refresh", "focus"}));
        taker.clear();
        std::erase_if(owners, [newer](const auto &o) { return o.get() == newer; });
        filter->stopListening(frame);
        QCOMPARE(send(), QStringList({"older refresh", "focus", "guard"}));
        // One that joins while an event goes round hears the next one.
        filter->listen(AppFilter::Order::refresh, guard, [&](QObject *, QEvent *e) {
            if (e->type() == QEvent::User && calls.size() < 8)
                listen(AppFilter::Order::refresh, QStringLiteral("joined"));
            return false;
        });
        QCOMPARE(send(), QStringList({"older refresh", "focus", "guard"}));
        QCOMPARE(send().first(), QStringLiteral("joined"));
    }

    // A refresh and a click guard without a frame hear the application's
    // events through that filter alone.
    void kitListenersThroughTheFilter()
    {
        QWidget window;
        auto *area = new QScrollArea(&window);
        auto *content = new QWidget;
        auto *row = new QPushButton(QStringLiteral("Row"), content);
        content->setMinimumHeight(2000);
        area->setWidget(content);
        area->resize(300, 300);
        auto *refresh = new Refresh(area, []() -> QCoro::Task<> { co_return; });
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto pullOnRow = [&] {
            for (auto [type, y] : {std::pair{QEvent::MouseButtonPress, 5}, {QEvent::MouseMove, 45}}) {
                const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
                QMouseEvent e(type, QPointF(10, y), row->mapToGlobal(QPointF(10, y)), b, Qt::LeftButton, {});
                QApplication::sendEvent(row, &e);
            }
            const qreal pull = refresh->pull();
            QMouseEvent up(QEvent::MouseButtonRelease, QPointF(10, 5), row->mapToGlobal(QPointF(10, 5)), Qt::LeftButton,
                           Qt::NoButton, {});
            QApplication::sendEvent(row, &up);
            return pull;
        };
        QVERIFY(pullOnRow() > 0);

        Column c(QStringLiteral("hide"));
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        Pointer p{c.window.windowHandle()};
        const QPoint spot = c.centreOf(c.first);
        qApp->removeEventFilter(AppFilter::get());
        QCOMPARE(pullOnRow(), 0);
        p.press(spot, 0);
        p.press(spot, 120);
        QCOMPARE(c.seconds, 1); // nothing guards
        qApp->installEventFilter(AppFilter::get());
        QVERIFY(pullOnRow() > 0);
    }

    // The rows of a roll: a double click on "load more" adds rows and opens
    // none of them; one on a row that goes opens that row alone.
    void secondPressOnRows()
    {
        Names n;
        QVERIFY(QTest::qWaitForWindowExposed(&n.window));
        Pointer p{n.window.windowHandle()};
        const QPoint more = n.centreOfRow(2);
        p.press(more, 0);
        QCOMPARE(n.more, 1);
        QCOMPARE(n.roll->recordCount(), 4);
        p.press(more, 120); // now over "Meena"
        QVERIFY(n.activated.isEmpty());

        const QPoint top = n.centreOfRow(0);
        p.press(top, interval() + 100);
        QCOMPARE(n.activated, QStringList({"Asha"}));
        p.press(top, 120); // "Ravi" came under the pointer
        p.press(top, 120);
        QCOMPARE(n.activated, QStringList({"Asha"}));
        p.press(top, interval() + 100);
        QCOMPARE(n.activated, QStringList({"Asha", "Ravi"}));
    }

    // clang-format off
    void arrowTwice_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::newRow("the kit's date picker") << "picker";
        QTest::newRow("the timetable's month calendar") << "month";
    }
    // clang-format on
    // A month arrow clicked twice quickly turns two months: the second
    // press lands on the same arrow, whatever the first one rebuilt.
    void arrowTwice()
    {
        QFETCH(QString, calendar);
        Frame f;
        DatePicker *picker = nullptr;
        MonthCalendar *month = nullptr;
        if (calendar == QLatin1String("picker"))
            picker = new DatePicker(QDate(2025, 6, 4), QDate(2025, 1, 1), QDate(2026, 12, 31));
        else
            month = new MonthCalendar({.picked = QStringLiteral("2025-06-04")}, {});
        auto *l = new QVBoxLayout(f.frame.home());
        l->addWidget(picker ? static_cast<QWidget *>(picker) : month);
        l->addStretch();
        QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
        QVERIFY(settle(&f.frame));
        const auto shown = [&] { return picker ? picker->month() : month->view(); };
        QAbstractButton *next = findButton(f.frame.home(), "Next month");
        QVERIFY(next);
        Pointer p{f.frame.windowHandle()};
        const QPoint at = next->mapTo(&f.frame, next->rect().center());
        p.press(at, 0);
        flushPosted();
        p.press(at, 120);
        flushPosted();
        QCOMPARE(shown(), QDate(2025, 8, 1));
        // A third quick press goes on turning.
        p.press(at, 120);
        flushPosted();
        QCOMPARE(shown(), QDate(2025, 9, 1));
    }

    // The ordinary wheel over a strip moves it sideways; at its end the
    // wheel goes to what lies beneath. The selected chip stays in view when
    // the strip narrows.
    void sideStrip()
    {
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        auto *strip = new SideStrip;
        auto *row = new QWidget;
        auto *l = new QHBoxLayout(row);
        QList<QPushButton *> chips;
        for (int i = 0; i < 12; ++i) {
            chips << new QPushButton(QStringLiteral("Chip %1").arg(i));
            chips.last()->setFixedWidth(90);
            l->addWidget(chips.last());
        }
        l->addStretch();
        strip->setWidget(row);
        strip->setFixedHeight(50);
        outer->addWidget(strip);
        window.resize(400, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar *bar = strip->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);

        const auto wheel = [&](QPoint angle) {
            QWidget *vp = strip->viewport();
            const QPointF at(20, 20);
            QWheelEvent e(at, vp->mapToGlobal(at), {}, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(vp, &e);
            return e.isAccepted();
        };
        QVERIFY(wheel({0, -120})); // down: to the right
        const int moved = bar->value();
        QVERIFY(moved > 0);
        QVERIFY(wheel({0, 120}));
        QCOMPARE(bar->value(), 0);
        QVERIFY(!wheel({0, 120})); // at the start: goes on beneath
        QVERIFY(wheel({-120, 0})); // a sideways wheel too
        QCOMPARE(bar->value(), moved);

        bar->setValue(0);
        strip->keepInView(chips.at(3));
        QTRY_VERIFY(bar->value() == 0); // already in view
        window.resize(200, 100);
        QTRY_VERIFY(
            QRect(QPoint(), strip->viewport()->size()).contains(chips.at(3)->geometry().translated(-bar->value(), 0)));
    }

    // A tab that takes the focus, by Tab or by the screen, is scrolled inside
    // the strip's visible part; the arrows show while more tabs lie beyond
    // an end, and a click on one scrolls that way.
    void tabStripFocusAndCues()
    {
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        auto *first = new QPushButton(QStringLiteral("Before"));
        outer->addWidget(first);
        QList<UnderlineTabs::Item> items;
        for (int i = 0; i < 9; ++i)
            items.push_back({QString::number(i), QStringLiteral("Section %1").arg(i), i * 10});
        auto *tabs = new UnderlineTabs(items, QStringLiteral("0"), [](const QString &) {});
        outer->addWidget(tabs);
        window.resize(320, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *strip = tabs->findChild<SideStrip *>();
        QVERIFY(strip);
        QScrollBar *bar = strip->horizontalScrollBar();
        const auto inView = [strip](QWidget *tab) { return strip->visibleRow().contains(tab->geometry()); };
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_VERIFY(strip->endCue()->isVisible());
        QVERIFY(!strip->startCue()->isVisible());
        QVERIFY(!inView(tabs->tabs().last()));

        first->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < tabs->tabs().size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), tabs->tabs().at(i));
            QTRY_VERIFY2(inView(tabs->tabs().at(i)), qPrintable(QString::number(i)));
        }
        QCOMPARE(bar->value(), bar->maximum());
        QTRY_VERIFY(strip->startCue()->isVisible());
        QVERIFY(!strip->endCue()->isVisible());

        tabs->tabs().first()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(inView(tabs->tabs().first()));
        QCOMPARE(bar->value(), 0);
        QTRY_VERIFY(!strip->startCue()->isVisible());
        QTest::mouseClick(strip->endCue(), Qt::LeftButton);
        QVERIFY(bar->value() > 0);
        QVERIFY(strip->startCue()->isVisible());
    }

    // clang-format off
    void pickerRange_data()
    {
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("opensOn");
        QTest::addColumn<int>("enabled");   // pickable days of the month shown
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("next");
        QTest::newRow("inside a long range") << QDate(2026, 3, 10) << QDate(2025, 1, 1) << QDate(2027, 1, 1)
                                             << QDate(2026, 3, 10) << 31 << true << true;
        QTest::newRow("range inside one month") << QDate(2026, 3, 10) << QDate(2026, 3, 5) << QDate(2026, 3, 20)
                                                << QDate(2026, 3, 10) << 16 << false << false;
        QTest::newRow("before the range") << QDate(2020, 1, 1) << QDate(2026, 3, 30) << QDate(2026, 5, 2)
                                          << QDate(2026, 3, 30) << 2 << false << true;
        QTest::newRow("bounds the wrong way") << QDate(2026, 6, 1) << QDate(2026, 5, 2) << QDate(2026, 3, 30)
                                              << QDate(2026, 5, 2) << 2 << true << false;
    }
    // clang-format on
    // Days outside the range are shown but unavailable; paging stops at the
    // range's months; keys keep the selection inside; a click on a day out
    // of range answers nothing, one inside answers that day.
    void pickerRange()
    {
        QFETCH(QDate, selected);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, opensOn);
        QFETCH(int, enabled);
        QFETCH(bool, back);
        QFETCH(bool, next);
        QWidget window;
        auto *l = new QVBoxLayout(&window);
        auto *picker = new DatePicker(selected, first, last);
        l->addWidget(picker);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy picked(picker, &DatePicker::picked);
        QCOMPARE(picker->selected(), opensOn);
        QCOMPARE(picker->month(), QDate(opensOn.year(), opensOn.month(), 1));
        QCOMPARE(enabledDays(picker).size(), enabled);
        QCOMPARE(picker->dayButton(QDate(opensOn.year(), opensOn.month(), 1)) != nullptr, true);
        QCOMPARE(findButton(&window, "Previous month")->isEnabled(), back);
        QCOMPARE(findButton(&window, "Next month")->isEnabled(), next);

        // Every day of the month is shown; those out of range take no click.
        const QDate m = picker->month();
        for (int d = 1; d <= m.daysInMonth(); ++d) {
            QAbstractButton *cell = picker->dayButton(m.addDays(d - 1));
            QVERIFY(cell && cell->isVisible());
            if (!cell->isEnabled())
                QTest::mouseClick(cell, Qt::LeftButton);
        }
        QCOMPARE(picked.count(), 0);

        // Keys never leave the range; the focus follows the selection.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        picker->setFocus();
        QCOMPARE(QApplication::focusWidget(), picker->dayButton(opensOn));
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
            QTest::keyClick(QApplication::focusWidget(), k, mods);
            flushPosted();
        };
        for (int i = 0; i < 80; ++i)
            key(Qt::Key_Up);
        QCOMPARE(picker->selected(), std::min(first, last));
        key(Qt::Key_PageDown, Qt::ShiftModifier);
        QCOMPARE(picker->selected(), std::min(std::min(first, last).addYears(1), std::max(first, last)));
        QCOMPARE(QApplication::focusWidget(), picker->dayButton(picker->selected()));
        key(Qt::Key_Return);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).toDate(), picker->selected());
    }

    // The form's date dialog and a picker sheet, light and dark, for a
    // person to look at: no weekend or arrow colours, days out of range
    // faded.
    // clang-format off
    void pickerShots_data() { addShotRows({{false, 420, "light"}, {true, 420, "dark"}}); }
    // clang-format on
    void pickerShots()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(QString, suffix);
        Frame f(dark, {width, 720});
        QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
        std::optional<QDate> answer;
        bool answered = false;
        within(f.frame.home())
            .run(form::pickDate(f.frame.home(), QDate(2026, 3, 12), QDate(2026, 3, 9), QDate(2026, 6, 30)),
                 [&](Outcome<std::optional<QDate>> r) {
                     answered = true;
                     answer = r.value();
                 });
        DatePicker *picker = nullptr;
        QVERIFY(waitUntil([&] { return f.overlay() && (picker = f.overlay()->findChild<DatePicker *>()); }));
        QVERIFY(settle(&f.frame));
        QVERIFY(renderShot(&f.frame, QStringLiteral(ILV_SCREENSHOTS "/kit/date_dialog_") + suffix + ".png"));
        QTest::mouseClick(picker->dayButton(QDate(2026, 3, 20)), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return answered; }));
        QCOMPARE(answer, std::optional<QDate>(QDate(2026, 3, 20)));

        showSheet(
            f.frame.home(),
            datePickerSheet(QStringLiteral("Pick a day"), QDate(2026, 3, 12), QDate(2025, 1, 1), QDate(2026, 3, 25)),
            [](std::optional<QVariant>) {});
        QVERIFY(waitUntil([&] { return f.overlay() && f.overlay()->findChild<DatePicker *>(); }));
        QVERIFY(settle(&f.frame));
        QVERIFY(renderShot(&f.frame, QStringLiteral(ILV_SCREENSHOTS "/kit/date_sheet_") + suffix + ".png"));
    }
};

QTEST_MAIN(TstKitInput)
#include "tst_kit_input.moc"
