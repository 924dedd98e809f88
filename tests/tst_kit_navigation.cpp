// The frame: navigation stack, sheets, dialogs, pickers, messages and the
// theme change.

#include "state/settings_controller.h"
#include "theme/theme_driver.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/callout.h"
#include "ui/widgets/collapse_card.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/segmented.h"

#include "support/alert_checks.h"
#include "support/screen_checks.h"
#include "support/test_app.h"
#include "support/waits.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using namespace ilv;
using ilv::test::findButton;
using ilv::test::flushPosted;
using ilv::test::quietFor;
using ilv::test::waitUntil;

namespace {

// Members are built in the order declared and destroyed in reverse: the frame goes first, while
// the settings it was given still exist, and the temporary directory they were given goes last.
// Ending a scope that holds a Fixture is therefore how a test closes the window.
struct Fixture {
    QTemporaryDir dir;
    SettingsController settings{dir.path()};
    ilv::test::TestFrame frame{settings};
    QWidget *home = new QWidget;

    Fixture()
    {
        // Sets the starting palette before the frame is shown; themeSwitchRepaints compares its
        // first pixels with the light set and then switches to dark.
        settings.setThemeMode(ThemeMode::Light);
        // Tests add their controls through home->layout(), which would be null without this. A
        // widget only parented to home stays outside the layout and keeps whatever geometry it is
        // given.
        new QVBoxLayout(home);
        frame.setHome(home);
        frame.resize(480, 640);
        frame.show();
        frame.activateWindow();
        // Keyboard focus needs an active window, and many tests read QApplication::focusWidget()
        // straight away. QVERIFY returns from this constructor only, so if activation fails the
        // failure is recorded but the test body still runs on.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
    }
    // Content of the topmost overlay, asked for afresh on each call. With a second overlay open it
    // is the upper one that answers; row() allows for null when none is open.
    QWidget *sheet() const { return frame.topOverlayContent(); }
    // Finds a row by its visible text in the topmost sheet. Null can mean that no sheet is open,
    // that the text is not offered, or that a long sheet has not made that row yet, so tests with
    // long lists call it again inside a wait.
    QAbstractButton *row(const QString &text) const { return sheet() ? findButton(sheet(), text) : nullptr; }
};

// Starts a pick sheet and keeps its answer.
struct Picking {
    // Kept apart from the answer because a dismissed sheet also leaves that empty: done with no
    // answer is a dismissal, not done is a sheet still open or a coroutine that was stopped.
    bool done = false;
    std::optional<QString> answer;
};

// The lists and strings are taken by value so that the coroutine owns copies that outlast the
// caller's temporaries while it is suspended. The Picking and the widget come as pointers, so the
// caller must keep the Picking alive until the coroutine has ended.
QCoro::Task<> pick(Picking *out, QWidget *from, Labels labels, QStringList options, QString title, QString current,
                   bool any)
{
    out->answer = co_await pickSheet(from, labels, options, title, current, any);
    // Set after the answer, so a test that waits for done can read the answer at once. If the
    // await is abandoned, this line is not reached.
    out->done = true;
}

// What a screen reader would be given for the object, installed factories included. The checks
// read roles, names and states through this and not through the widget's own getters.
QAccessibleInterface *heard(QObject *o) { return QAccessible::queryAccessibleInterface(o); }

// Describes the next sheets, or pages, made as plain panes: the faults the
// kit's own descriptions avoid.
const char *plainClass = nullptr;
// An accessibility factory in the form Qt asks for: a plain function with no room for extra data,
// which is why the class to match sits in a global.
QAccessibleInterface *plainPane(const QString &className, QObject *object)
{
    // The widget test comes before the static_cast, since Qt offers factories any QObject. The
    // name must match in full, namespace included, as in "ilv::Page".
    if (plainClass && object && object->isWidgetType() && className == QLatin1String(plainClass))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Pane, QStringLiteral("Plain"));
    // Null means that this factory does not describe the object, which leaves it to the others.
    return nullptr;
}
// Keeps the factory installed for one scope. Qt caches an interface per object once it has been
// asked for, so an object queried inside the scope stays a plain pane after it ends, while one
// first queried later gets its usual description. Scopes must not be nested, as they share the one
// class name.
struct PlainPanes {
    explicit PlainPanes(const char *className)
    {
        plainClass = className;
        QAccessible::installFactory(plainPane);
    }
    ~PlainPanes()
    {
        QAccessible::removeFactory(plainPane);
        plainClass = nullptr;
    }
};

// A tab of a strip that says nothing of being one.
class StripTab : public Tappable {
public:
    explicit StripTab(const QString &text) { setText(text); }

protected:
    // Paints nothing; the tests using this class look at what it tells accessibility, not at its
    // pixels.
    void paintEvent(QPaintEvent *) override {}
};

// A control that tells whether it draws the keyboard ring.
class RingButton : public Tappable {
public:
    explicit RingButton(const QString &text)
    {
        setText(text);
        // A fixed size gives the button an area to click although it paints nothing, and a known
        // height when it is placed in a bar or a scroll column.
        setFixedSize(120, 32);
    }
    using Tappable::showsFocus;

protected:
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot of
// the same name. Things that must happen are waited for with waitUntil or QTRY_VERIFY. Things that
// must not happen get a quietFor first, so that a late callback has the chance to show itself
// before the check.
class TstKitNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sends QStandardPaths to test locations before any test runs, so nothing written through it
    // lands among the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void navigationResult()
    {
        Fixture f;
        // The outer optional says whether the callback ran, the inner one what the page answered.
        // A result holding an empty optional is a page closed without an answer, which differs
        // from a callback that has not come yet.
        std::optional<std::optional<bool>> result;
        auto *page = new ResultPage<bool>(QStringLiteral("Grade 1"));
        nav::push(f.home, page, [&](std::optional<bool> r) { result = r; });
        // The home counts as one level, so one pushed page makes the depth 2, and 1 means that
        // only the home is left.
        QCOMPARE(nav::depth(f.home), 2);
        QCOMPARE(f.frame.stack()->top(), page);
        QCOMPARE(page->titleBar()->title(), QStringLiteral("Grade 1"));

        // A page closing with its result.
        auto *button = new Button(QStringLiteral("REMOVE"), Button::Filled, page->body());
        QObject::connect(button, &QAbstractButton::clicked, page, [page] { page->finish(true); });
        // Qt leaves a child hidden when it is made after its parent is showing, and the click
        // below needs it visible.
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QCOMPARE(*result, std::optional<bool>(true));
        QCOMPARE(nav::depth(f.home), 1);

        // The back control and Esc answer nothing.
        result.reset();
        auto *second = new ResultPage<bool>(QStringLiteral("Second"));
        nav::push(f.home, second, [&](std::optional<bool> r) { result = r; });
        QTest::mouseClick(second->titleBar()->backButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY(!result->has_value());

        bool closed = false;
        auto *third = new Page(QStringLiteral("Third"));
        nav::push(f.home, third, [&] { closed = true; });
        // Focus may land on the page itself or on something inside it, and either will do. The
        // wait is needed because the Esc key is sent to whichever widget holds the focus.
        QTRY_VERIFY(third->hasFocus() || third->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return closed; }));
        QCOMPARE(nav::depth(f.home), 1);

        // Popping a lower page takes those above it along; an answer of
        // another type reads as none.
        std::optional<std::optional<int>> lower;
        std::optional<std::optional<QString>> upper;
        auto *a = new ResultPage<int>(QStringLiteral("A"));
        auto *b = new ResultPage<QString>(QStringLiteral("B"));
        nav::push(f.home, a, [&](std::optional<int> r) { lower = r; });
        // Pushed from a, so b lies above it: home, a, b gives the depth of 3 checked next.
        nav::push(a, b, [&](std::optional<QString> r) { upper = r; });
        QCOMPARE(nav::depth(f.home), 3);
        // Finishes the page that is not on top. Both leave the stack, a with its 7 and b with
        // nothing, since b never gave an answer.
        a->finish(7);
        // Tests that both callbacks have run, not what they brought, and asks for no order between
        // them.
        QVERIFY(waitUntil([&] { return lower && upper; }));
        QCOMPARE(*lower, std::optional<int>(7));
        QVERIFY(!upper->has_value());

        result.reset();
        auto *typed = new ResultPage<bool>(QStringLiteral("Typed"));
        nav::push(f.home, typed, [&](std::optional<bool> r) { result = r; });
        // QVariant would turn the text "yes" into true if asked to convert it to bool. The empty
        // answer below shows that the type is matched and not converted.
        nav::pop(typed, QStringLiteral("yes"));
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY(!result->has_value());
    }

    // The widget given to push also guards the callback. Here it is deleted while the home and the
    // page live on, so the page still finishes with true but nobody is left to hear it.
    void callbackNeedsItsWidget()
    {
        Fixture f;
        bool called = false;
        auto *opener = new QWidget(f.home);
        auto *page = new ResultPage<bool>(QStringLiteral("P"));
        nav::push(opener, page, [&](std::optional<bool>) { called = true; });
        delete opener;
        page->finish(true);
        // Callbacks arrive on a later turn of the event loop, so the loop has to run for a while
        // before an unset flag means anything.
        quietFor(20);
        QVERIFY(!called);
    }

    // Every callback runs on a later turn of the event loop, never inside
    // the call that gave it, even when the answer is known at once.
    // clang-format off
    void callbackNeverBeforeItsCallReturns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("push, no frame") << 0;
        QTest::newRow("sheet, no frame") << 1;
        QTest::newRow("dialog, no frame") << 2;
        QTest::newRow("push, answered on the same turn") << 3;
    }
    // clang-format on
    void callbackNeverBeforeItsCallReturns()
    {
        QFETCH(int, kind);
        // Built for the last kind alone. The other three open from a bare widget with no frame
        // around it, the case in which the outcome is known at once.
        std::optional<Fixture> f;
        if (kind == 3)
            f.emplace();
        QWidget from;
        bool called = false;
        switch (kind) {
        case 0: nav::push(&from, new Page, [&] { called = true; }); break;
        case 1: showSheet(&from, new QWidget, [&](std::optional<QVariant>) { called = true; }); break;
        case 2: confirmDialog(&from, "T", "M", "Go", [&](bool) { called = true; }); break;
        case 3: {
            auto *page = new ResultPage<int>;
            nav::push(f->home, page, [&](std::optional<int>) { called = true; });
            // Answers before the event loop has turned since the push, so the result is already
            // there when the callback comes to be delivered.
            page->finish(1);
            break;
        }
        }
        // No wait stands between the call and this check, so a flag already set would mean that
        // the callback ran inside push, showSheet, confirmDialog or finish. The next line then
        // lets the loop turn and expects the callback.
        QVERIFY(!called);
        QTRY_VERIFY(called);
    }

    // Closing the window delivers nothing: no callback of a page, sheet or
    // dialog runs, even when the widget it was given lives on, and a
    // coroutine awaiting one stops (Abandoned) instead of going on.
    void frameTeardownDeliversNothing()
    {
        QWidget outside; // outlives the frame
        int calls = 0;
        Picking p;
        // Held outside the inner block, so the task object still exists when the frame goes; it is
        // the frame's end that stops the coroutine, not the task leaving its scope.
        QCoro::Task<> picking;
        {
            // The frame and its settings end with this inner block, while the counter, the Picking
            // and the listening widget live on to show whether anything was delivered.
            Fixture f;
            auto *lower = new Page(QStringLiteral("Lower"));
            // Opened from the frame, heard by a context outside it.
            within(&outside).run(nav::push(f.home, lower), [&](Outcome<void>) { ++calls; });
            within(&outside).run(nav::push(f.home, new ResultPage<bool>(QStringLiteral("Upper"))),
                                 [&](Outcome<std::optional<bool>>) { ++calls; });
            within(&outside).run(confirmDialog(f.home, "Remove grade", "?", "Remove"), [&](Outcome<bool>) { ++calls; });
            auto *content = new QWidget;
            // A bare widget has no text of its own that could name the sheet.
            content->setAccessibleName(QStringLiteral("Empty sheet"));
            within(&outside).run(showSheet(f.home, content), [&](Outcome<std::optional<QVariant>>) { ++calls; });
            picking = pick(&p, f.home, {}, {"a"}, QStringLiteral("T"), {}, false);
            // The confirmation, the empty sheet and the pick sheet. The two pages are on the
            // navigation stack and do not count here.
            QCOMPARE(f.frame.overlays().size(), 3);
            // A home replaced before the frame goes is hidden and goes with it.
            auto *second = new QWidget;
            f.frame.setHome(second);
            QCOMPARE(f.frame.home(), second);
            QVERIFY(f.home->isHidden());
        }
        quietFor(50);
        // One counter serves four callbacks: two pages, the confirmation and the sheet. A single
        // late delivery would make it 1.
        QCOMPARE(calls, 0);
        // The pick coroutine was suspended in its co_await when the frame went; had it gone on, it
        // would have set done.
        QVERIFY(!p.done);
    }

    // clang-format off
    void pickSheetAnswers_data()
    {
        QTest::addColumn<bool>("any");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("click"); // empty: dismiss
        // Needed beside the answer column because an empty string stands there both for "Any",
        // which is an answer, and for a dismissal, which is none.
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::newRow("row") << false << QString() << QStringLiteral("Second") << true << QStringLiteral("b");
        // "c" is not in the label map, so its row shows the option itself. "Second" in the row
        // above is the label of "b", and the answer is the option, not the label.
        QTest::newRow("unlabelled row") << false << QString() << QStringLiteral("c") << true << QStringLiteral("c");
        // Choosing the row that is already current still counts as an answer; it is not treated
        // like a dismissal.
        QTest::newRow("same row") << false << QStringLiteral("a") << QStringLiteral("First") << true << QStringLiteral("a");
        // "Any" answers with a string that is present but empty, so a caller can tell it from the
        // missing answer of the dismissed row below.
        QTest::newRow("any") << true << QStringLiteral("a") << QStringLiteral("Any") << true << QString();
        QTest::newRow("dismissed") << true << QStringLiteral("a") << QString() << false << QString();
    }
    // clang-format on
    void pickSheetAnswers()
    {
        QFETCH(bool, any);
        QFETCH(QString, current);
        QFETCH(QString, click);
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        Fixture f;
        Picking p;
        const Labels labels{{"a", "First"}, {"b", "Second"}};
        auto task = pick(&p, f.home, labels, {"a", "b", "c"}, QStringLiteral("Grade"), current, any);
        QVERIFY(f.sheet());
        // The sheet shows its title in capitals: "Grade" is passed in and "GRADE" is looked for.
        QVERIFY(ilv::test::showsText(f.sheet(), QStringLiteral("GRADE")));
        QCOMPARE(findButton(f.sheet(), QStringLiteral("Any")) != nullptr, any);
        // An empty click column clicks the overlay near its top left corner, outside the sheet's
        // content, which dismisses it. Otherwise the row with that text is clicked.
        if (click.isEmpty())
            QTest::mouseClick(f.frame.overlays().last(), Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(f.row(click), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return p.done; }));
        QCOMPARE(p.answer.has_value(), answered);
        if (answered)
            QCOMPARE(*p.answer, answer);
        // Checked without a further wait: by the time the answer has reached the awaiting
        // coroutine, the overlay is already off the frame's list.
        QVERIFY(f.frame.overlays().isEmpty());
    }

    // A field may hold a value that its options no longer offer. It still shows the label for it,
    // "Zed" for "z", and opening and leaving the sheet must not change the value.
    void pickFieldOutsideOptions()
    {
        Fixture f;
        auto *field = new PickField({.value = QStringLiteral("z"), .options = {"a", "b"}, .labels = {{"z", "Zed"}}},
                                    kPickField, f.home);
        field->show();
        QCOMPARE(field->shownText(), QStringLiteral("Zed"));
        QSignalSpy changed(field, &PickField::changed);
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(f.sheet());
        // No title was given to the field, so the sheet is headed by the same "Choose…" that an
        // empty field shows, in capitals.
        QVERIFY(ilv::test::showsText(f.sheet(), QStringLiteral("CHOOSE…")));
        QVERIFY(!f.row(QStringLiteral("Any")));
        // No row is current, so focus starts on the first.
        QCOMPARE(QApplication::focusWidget(), f.row(QStringLiteral("a")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        quietFor(20);
        QCOMPARE(changed.count(), 0);
        QVERIFY(f.frame.overlays().isEmpty());

        PickField empty({.options = {"a"}});
        QCOMPARE(empty.shownText(), QStringLiteral("Choose…"));
    }

    void filterPillAny()
    {
        Fixture f;
        auto *pill = new FilterPill(QStringLiteral("Status"),
                                    {.value = QStringLiteral("paid"), .options = {"paid", "due"}}, f.home);
        pill->show();
        // The pill shows its value in capitals, and falls back to its own name, "STATUS", once the
        // value is empty.
        QCOMPARE(pill->shownText(), QStringLiteral("PAID"));
        QStringList events;
        QObject::connect(pill, &FilterPill::changed, pill, [&](const QString &v) {
            events << QStringLiteral("changed:") + v;
            // The handler hands the picked value back to the pill, as an owner holding the filter
            // would, so the text read further down is that of the new value.
            pill->setValue(v);
        });
        QObject::connect(pill, &FilterPill::afterPick, pill, [&] { events << QStringLiteral("after"); });
        QTest::mouseClick(pill, Qt::LeftButton);
        QTest::mouseClick(f.row(QStringLiteral("Any")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return events.size() == 2; }));
        // "Any" arrives as a change to the empty string, hence the bare "changed:", and afterPick
        // follows it. The order is part of the check: work hung on afterPick can count on the
        // change having been handled.
        QCOMPARE(events, QStringList({"changed:", "after"}));
        QCOMPARE(pill->shownText(), QStringLiteral("STATUS"));

        // With no options only "Any" is listed; dismissing calls nothing.
        pill->setOptions({});
        QTest::mouseClick(pill, Qt::LeftButton);
        QVERIFY(f.row(QStringLiteral("Any")));
        // Counts all the buttons in the sheet, so a leftover row of the earlier options would show
        // up here.
        QCOMPARE(f.sheet()->findChildren<QAbstractButton *>().size(), 1);
        dismissOverlay(f.sheet());
        quietFor(20);
        QCOMPARE(events.size(), 2);
    }

    // Three rows with "b" current: the first Tab goes to "c" and the second wraps round to "a",
    // which Enter then picks. An answer of "a" thus proves both the starting row and the wrap.
    void sheetByKeyboard()
    {
        Fixture f;
        Picking p;
        auto task = pick(&p, f.home, {}, {"a", "b", "c"}, QStringLiteral("Pick"), QStringLiteral("b"), false);
        // Focus starts on the current row; Tab moves on, Enter picks.
        QCOMPARE(QApplication::focusWidget(), f.row(QStringLiteral("b")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.row(QStringLiteral("c")));
        // Tab stays inside the sheet.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.row(QStringLiteral("a")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY(waitUntil([&] { return p.done; }));
        QCOMPARE(p.answer, std::optional<QString>(QStringLiteral("a")));
    }

    // A sheet of thousands makes only the rows near the screen; it opens on
    // the current row, scrolled into view, and the keyboard and a click on a
    // row scrolled to answer as in a short one.
    void longSheet()
    {
        Fixture f;
        QStringList options;
        for (int i = 0; i < 20000; ++i)
            options << QStringLiteral("Option %1").arg(i);
        const auto open = [&](Picking *p) {
            // One label among 20,000 options: the row for "Option 15000" reads "Fifteen thousand",
            // while its neighbours show their own text. The current value is named by its option,
            // not by its label.
            return pick(p, f.home, {{"Option 15000", "Fifteen thousand"}}, options, QStringLiteral("Pick"),
                        QStringLiteral("Option 15000"), true);
        };
        Picking byKeys;
        auto task = open(&byKeys);
        QVERIFY(f.sheet());
        auto *list = f.sheet()->findChild<QScrollArea *>();
        QVERIFY(list);
        QAbstractButton *current = f.row(QStringLiteral("Fifteen thousand"));
        QVERIFY(current);
        QCOMPARE(QApplication::focusWidget(), current);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(current);
        QVERIFY(a && a->state().selected);
        // Captures the list pointer by reference, because the second sheet opened below has a
        // scroll area of its own and the pointer is set anew for it. A row counts as in view only
        // when its whole rectangle, in viewport coordinates, lies inside the viewport.
        const auto inView = [&list](QWidget *row) {
            const QRect r(row->mapTo(list->viewport(), QPoint()), row->size());
            return list->viewport()->rect().contains(r);
        };
        QTRY_VERIFY(inView(current));
        // Its neighbours come with the frame that shows them.
        QTRY_VERIFY(f.row(QStringLiteral("Option 14999")) && f.row(QStringLiteral("Option 15001")));
        // Far below the 20,000 options, so it fails if a row is made for each of them.
        QVERIFY(f.sheet()->findChildren<QAbstractButton *>().size() < 400);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.row(QStringLiteral("Option 15001")));
        // Focus is on 15001 here, so two steps back pass over 15000 and end on 14999, a row above
        // the one the sheet opened on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.row(QStringLiteral("Option 14999")));
        // Selected marks the value the sheet was opened with, not the row with the focus; moving
        // the focus must leave it where it was.
        QVERIFY(!QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().selected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY(waitUntil([&] { return byKeys.done; }));
        QCOMPARE(byKeys.answer, std::optional<QString>(QStringLiteral("Option 14999")));

        // The list's end, scrolled to, is made and answers a click.
        Picking byClick;
        auto again = open(&byClick);
        list = f.sheet()->findChild<QScrollArea *>();
        // Once the sheet has opened on its current row.
        QTRY_VERIFY(f.row(QStringLiteral("Fifteen thousand")) && inView(f.row(QStringLiteral("Fifteen thousand"))));
        // Jumps straight to the end, past thousands of rows that have not been made, so the last
        // row has to appear because of the new scroll position alone.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QAbstractButton *last = nullptr;
        // The row is looked up on each try since it does not exist until the sheet has caught up
        // with the scroll. The lookup comes first, so inView is not handed a null pointer.
        QVERIFY(waitUntil([&] { return (last = f.row(QStringLiteral("Option 19999"))) && inView(last); }));
        QVERIFY(!f.row(QStringLiteral("Option 100")));
        QTest::mouseClick(last, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return byClick.done; }));
        QCOMPARE(byClick.answer, std::optional<QString>(QStringLiteral("Option 19999")));
    }

    // clang-format off
    void dialogByKeyboard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("answer");
        QTest::newRow("cancel with space") << QList<int>{Qt::Key_Space} << false;
        // Focus starts on Cancel, so one Tab is needed to reach the action. That is why Space
        // alone, in the row above, answers false.
        QTest::newRow("action with enter") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << true;
        QTest::newRow("escape") << QList<int>{Qt::Key_Escape} << false;
    }
    // clang-format on
    void dialogByKeyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, answer);
        Fixture f;
        std::optional<bool> result;
        confirmDialog(f.home, QStringLiteral("Remove grade"), QStringLiteral("Grade 1 goes."), QStringLiteral("Remove"),
                      [&](bool yes) { result = yes; });
        QVERIFY(findButton(f.sheet(), QStringLiteral("REMOVE")));
        QVERIFY(ilv::test::showsText(f.sheet(), QStringLiteral("Remove grade")));
        QCOMPARE(QApplication::focusWidget(), findButton(f.sheet(), QStringLiteral("Cancel")));
        // The focus widget is read anew for each key, so after Tab the Return goes to the control
        // that Tab reached.
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QCOMPARE(*result, answer);
    }

    // A click beside the dialog counts as a refusal: the callback does run, with false, and is not
    // left waiting.
    void dialogOutsideClick()
    {
        Fixture f;
        std::optional<bool> result;
        confirmDialog(f.home, QStringLiteral("Shuffle sections"), QStringLiteral("?"), QStringLiteral("Shuffle"),
                      [&](bool yes) { result = yes; });
        QTest::mouseClick(f.frame.overlays().last(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QCOMPARE(*result, false);
    }

    // The second message takes the place of the first in the same bar; nothing is queued behind
    // the one showing.
    void message()
    {
        Fixture f;
        showMessage(f.home, QStringLiteral("Could not reach ilvaran."));
        QCOMPARE(f.frame.messageBar()->text(), QStringLiteral("Could not reach ilvaran."));
        QVERIFY(ilv::test::showsText(&f.frame, QStringLiteral("Could not reach ilvaran.")));
        showMessage(f.home, QStringLiteral("Saved"));
        QCOMPARE(f.frame.messageBar()->text(), QStringLiteral("Saved"));
        // QRect::bottom() is the last row inside the rectangle, so for a frame 640 high the
        // largest value accepted is 639: the bar may touch the lower edge but not pass it.
        QVERIFY(f.frame.messageBar()->geometry().bottom() < f.frame.height());
    }

    void keyboardAndPointer()
    {
        Fixture f;
        auto *field = new PickField({.options = {"a"}});
        auto *pill = new FilterPill(QStringLiteral("Status"));
        auto *toggle = new Switch(QStringLiteral("Grid background"));
        auto *card = new CollapseCard(QStringLiteral("Grade 1"));
        auto *button = new Button(QStringLiteral("SAVE"), Button::Filled);
        // A stock Qt button stands among the kit's controls, so the pointing hand, the Tab order
        // and the Enter key are checked on it as well.
        auto *plain = new QPushButton(QStringLiteral("PLAIN"));
        // Listed in the order in which the widgets enter the layout, since the Tab loop below
        // expects that order. The card is represented by its header, the part of it that takes the
        // focus.
        const QList<QWidget *> all{field, pill, toggle, card->header(), button, plain};
        // The casts give the braced list a single element type, without which the loop would not
        // compile.
        for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(pill), static_cast<QWidget *>(toggle),
                           static_cast<QWidget *>(card), static_cast<QWidget *>(button), static_cast<QWidget *>(plain)})
            f.home->layout()->addWidget(w);
        flushPosted(); // the new widgets are shown on a later turn
        // Named by their visible text, found by it, the pointing hand on each.
        QCOMPARE(findButton(f.home, QStringLiteral("Choose…")), field);
        QCOMPARE(findButton(f.home, QStringLiteral("STATUS")), pill);
        QCOMPARE(findButton(f.home, QStringLiteral("Grid background")), toggle);
        QCOMPARE(findButton(f.home, QStringLiteral("Grade 1")), card->header());
        for (QWidget *w : all)
            QCOMPARE(w->cursor().shape(), Qt::PointingHandCursor);
        // Tab reaches each in turn.
        field->setFocus(Qt::TabFocusReason);
        for (int i = 1; i < all.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), all.at(i));
        }
        // Space and Enter act.
        toggle->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(toggle->isChecked());
        // Space switched it on and Return switches it off again, so each key is shown to act on
        // its own.
        QTest::keyClick(toggle, Qt::Key_Return);
        QVERIFY(!toggle->isChecked());
        QSignalSpy plainClicks(plain, &QAbstractButton::clicked);
        plain->setFocus(Qt::TabFocusReason);
        QTest::keyClick(plain, Qt::Key_Enter);
        QCOMPARE(plainClicks.count(), 1);
        pill->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pill, Qt::Key_Return);
        QVERIFY(f.row(QStringLiteral("Any")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return f.frame.overlays().isEmpty(); }));
    }

    // Focus given back after a sheet or a page closes comes with the reason
    // of the user's last focus change: after Tab the ring shows again, after
    // a click it does not.
    // clang-format off
    void focusComesBackAsItCame_data()
    {
        QTest::addColumn<bool>("page");
        QTest::addColumn<bool>("byTab");
        QTest::newRow("sheet after Tab") << false << true;
        QTest::newRow("sheet after a click") << false << false;
        QTest::newRow("page after Tab") << true << true;
        QTest::newRow("page after a click") << true << false;
    }
    // clang-format on
    void focusComesBackAsItCame()
    {
        QFETCH(bool, page);
        QFETCH(bool, byTab);
        Fixture f;
        auto *first = new Button(QStringLiteral("FIRST"));
        auto *open = new Button(QStringLiteral("OPEN"));
        f.home->layout()->addWidget(first);
        f.home->layout()->addWidget(open);
        QObject::connect(open, &QAbstractButton::clicked, open, [open, page] {
            // The same button opens either a page or a sheet, so both ways of covering the opener
            // go through the same checks below.
            if (page)
                nav::show(open, new Page(QStringLiteral("Detail")));
            else
                showSheet(open, new Button(QStringLiteral("INSIDE")), [](std::optional<QVariant>) {});
        });
        flushPosted();
        QList<Qt::FocusReason> reasons;
        // Records the reason of each focus-in on the opener. Being a QObject without its own slots
        // or signals, it can be a local class.
        struct Spy : QObject {
            QList<Qt::FocusReason> *out;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::FocusIn)
                    out->append(static_cast<QFocusEvent *>(e)->reason());
                // False lets the event go on to the button; true would swallow it and the focus
                // handling under test would not run.
                return false;
            }
        } spy;
        spy.out = &reasons;
        open->installEventFilter(&spy);
        // The program places the focus on FIRST so that the one Tab press is the user's last focus
        // change before the opening.
        if (byTab) {
            first->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(first, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), open);
            QTest::keyClick(open, Qt::Key_Return);
        } else {
            QTest::mouseClick(open, Qt::LeftButton);
        }
        QVERIFY(waitUntil([&] { return page ? f.frame.stack()->depth() == 2 : !f.frame.overlays().isEmpty(); }));
        QVERIFY(!open->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return open->hasFocus(); }));
        // Two arrivals: the user reaching the button, and the focus coming back after Esc. A third
        // would mean that the focus bounced on its way.
        QCOMPARE(reasons.size(), 2);
        QCOMPARE(reasons.last(), byTab ? Qt::TabFocusReason : Qt::MouseFocusReason);
        QCOMPARE(lastUserFocusReason(), reasons.last());
        QCOMPARE(showsKeyboardFocus(reasons.last()), byTab);
        open->removeEventFilter(&spy);
    }

    // Back gives the focus to the control that opened the page: the same
    // one, or, when the screen beneath made its controls anew meanwhile, the
    // one that took its place key; a page removed from under another hands
    // its opener on, and a pop of several pages goes back to the lowest
    // one's opener.
    // clang-format off
    void focusReturnsToTheOpener_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("same control") << "same";
        QTest::newRow("made anew beneath") << "rebuilt";
        QTest::newRow("page beneath removed") << "removed";
        QTest::newRow("two pages popped") << "both";
    }
    // clang-format on
    void focusReturnsToTheOpener()
    {
        QFETCH(QString, way);
        Fixture f;
        // The place key is built from the text, so a button made again as OPEN gets the same key,
        // "opener:OPEN", as the one deleted before it.
        const auto opener = [&f](const QString &text) {
            auto *b = new Button(text);
            setPlaceKey(b, QStringLiteral("opener:") + text);
            f.home->layout()->addWidget(b);
            return b;
        };
        // Stands ahead of OPEN so that focus merely falling to the first control of the screen
        // would be caught by the last checks.
        opener(QStringLiteral("FIRST"));
        QPointer<Button> open = opener(QStringLiteral("OPEN"));
        flushPosted();
        open->setFocus(Qt::TabFocusReason);
        auto *detail = new Page(QStringLiteral("Detail"));
        auto *inner = new Button(QStringLiteral("INNER"), Button::Filled, detail->body());
        nav::show(open, detail);
        QTRY_COMPARE(f.frame.stack()->depth(), 2);
        QPointer<Page> above;
        if (way == QLatin1String("removed") || way == QLatin1String("both")) {
            // INNER takes the focus and then opens the page above, so that page's opener lies on a
            // page which is about to go.
            inner->setFocus(Qt::TabFocusReason);
            above = new Page(QStringLiteral("Above"));
            new Button(QStringLiteral("FORM"), Button::Filled, above->body());
            nav::show(inner, above);
            QTRY_COMPARE(f.frame.stack()->depth(), 3);
        }
        if (way == QLatin1String("rebuilt")) {
            // Deletes the opener while its page is still up and puts an equal button in its place.
            // The QPointer turns null here, so the new button can only be matched by its place
            // key.
            delete open.data();
            opener(QStringLiteral("OPEN"));
        }
        if (way == QLatin1String("removed")) {
            // Takes out the middle of three levels. The page above stays on top, but its opener
            // went with the removed page, so the later pop must lead back to OPEN on the home.
            QVERIFY(nav::remove(detail));
            QTRY_COMPARE(f.frame.stack()->depth(), 2);
            QCOMPARE(f.frame.stack()->top(), static_cast<QWidget *>(above.data()));
            QVERIFY(nav::pop(above));
        } else {
            // With two pages up this pops the lower one, which takes the upper one with it, from
            // depth 3 to 1. In the other cases it pops the only page.
            QVERIFY(nav::pop(detail));
        }
        QCOMPARE(f.frame.stack()->depth(), 1);
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        QCOMPARE(now, static_cast<QWidget *>(findButton(f.home, QStringLiteral("OPEN"))));
        // After a rebuild the tracked pointer is null, so only the lookup by text above applies.
        // In the other cases it must be the very same button.
        if (way != QLatin1String("rebuilt"))
            QCOMPARE(now, static_cast<QWidget *>(open.data()));
    }

    // The ring shows only where the user works by keyboard. A pick sheet
    // opened and answered by keys gives its opener the focus back with the
    // ring; after a click (opening or picking) no ring shows. A focused
    // control hidden by its own press hands the focus on "by Tab": with a
    // ring after Space, none after a click.
    // clang-format off
    void ringFollowsTheLastInput_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("openByKeys");
        QTest::addColumn<bool>("pickByKeys");
        QTest::newRow("sheet, keys then keys") << true << true << true;
        QTest::newRow("sheet, keys then a click") << true << true << false;
        QTest::newRow("sheet, a click then a click") << true << false << false;
        QTest::newRow("hidden control, Space") << false << true << true;
        QTest::newRow("hidden control, a click") << false << false << false;
    }
    // clang-format on
    void ringFollowsTheLastInput()
    {
        QFETCH(bool, sheet);
        QFETCH(bool, openByKeys);
        QFETCH(bool, pickByKeys);
        Fixture f;
        auto *first = new RingButton(QStringLiteral("FIRST"));
        auto *open = new RingButton(QStringLiteral("OPEN"));
        auto *next = new RingButton(QStringLiteral("NEXT"));
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(open), static_cast<QWidget *>(next)})
            f.home->layout()->addWidget(w);
        Picking picking;
        // Filled by the click handler, since there is no coroutine until the sheet opens; in the
        // rows without a sheet it stays empty.
        std::optional<QCoro::Task<>> task;
        QObject::connect(open, &QAbstractButton::clicked, open, [&, sheet] {
            if (sheet)
                task.emplace(pick(&picking, open, {}, {QStringLiteral("One"), QStringLiteral("Two")},
                                  QStringLiteral("Pick"), {}, false));
            else
                open->hide(); // as a selection bar goes when its mode ends
        });
        flushPosted();
        // A keyboard start, so that only what follows decides.
        first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), open);
        if (openByKeys)
            QTest::keyClick(open, Qt::Key_Space);
        else
            QTest::mouseClick(open, Qt::LeftButton);
        if (!sheet) {
            QVERIFY(waitUntil([&] { return next->hasFocus(); }));
            // Hiding the focused button moves the focus to NEXT by the same route in both rows, so
            // the ring can depend only on whether a key or a click caused it.
            QCOMPARE(next->showsFocus(), openByKeys);
            return;
        }
        QAbstractButton *two = nullptr;
        // Waits for the row to exist and to be visible, since a click on a hidden widget would go
        // nowhere. The pointer found is then used for either way of picking.
        QVERIFY(waitUntil([&] { return (two = f.row(QStringLiteral("Two"))) && two->isVisible(); }));
        if (pickByKeys) {
            two->setFocus(Qt::TabFocusReason);
            QTest::keyClick(two, Qt::Key_Return);
        } else {
            QTest::mouseClick(two, Qt::LeftButton);
        }
        // The answer and the returning focus are waited for together, without assuming which comes
        // first.
        QVERIFY(waitUntil([&] { return picking.done && open->hasFocus(); }));
        QCOMPARE(picking.answer, std::optional<QString>(QStringLiteral("Two")));
        // Compared with how the row was picked, not with how the sheet was opened: in "keys then a
        // click" the sheet opens by Space, yet OPEN gets the focus back without a ring.
        QCOMPARE(open->showsFocus(), pickByKeys);
        QVERIFY(!next->showsFocus());
    }

    // Focus the program gives shows the ring while the user works by keyboard.
    void programFocusFollowsTheUser()
    {
        Fixture f;
        auto *a = new Button(QStringLiteral("A"));
        auto *b = new Button(QStringLiteral("B"));
        f.home->layout()->addWidget(a);
        f.home->layout()->addWidget(b);
        flushPosted();
        QTest::mouseClick(a, Qt::LeftButton);
        // The same reason is asked about twice: false here, straight after a click, and true
        // below, after a Tab. The answer thus depends on the last input and not on the reason
        // alone.
        QVERIFY(!showsKeyboardFocus(Qt::OtherFocusReason));
        QTest::keyClick(a, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), b);
        QVERIFY(showsKeyboardFocus(Qt::OtherFocusReason));
        QVERIFY(showsKeyboardFocus(Qt::ActiveWindowFocusReason));
        // Focus that comes by mouse or from a closing popup shows no ring even while the user
        // works by keyboard.
        QVERIFY(!showsKeyboardFocus(Qt::MouseFocusReason));
        QVERIFY(!showsKeyboardFocus(Qt::PopupFocusReason));
    }

    // A control Tab or Shift+Tab reaches from outside its scroll area (a
    // floating bar over the page) scrolls into view, clear of the bar, also
    // for a Tab posted as the AT-SPI bridge posts the keys a screen reader
    // lets pass; focus the program gives moves nothing.
    // clang-format off
    void tabScrollsIntoView_data()
    {
        // The key to send, with 0 standing for no key at all: the program sets the focus itself.
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("posted");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << false;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << false;
        QTest::newRow("posted Tab") << int(Qt::Key_Tab) << true;
        QTest::newRow("program") << 0 << false;
    }
    // clang-format on
    void tabScrollsIntoView()
    {
        QFETCH(int, how);
        QFETCH(bool, posted);
        Fixture f;
        auto *page = new QWidget;
        f.home->layout()->addWidget(page);
        // The foot of the column keeps 120 pixels free, more than the bar's 60 and the gap of 16,
        // so that the last control can be scrolled clear of the bar.
        const ScrollColumn col = makeScrollColumn(page, 400, {0, 0, 0, 120});
        auto *filler = new QWidget;
        // Taller than the whole 640 pixel window, which puts the control after it out of view at
        // the start. The check before the first key confirms that.
        filler->setFixedHeight(1500);
        col.layout->addWidget(filler);
        auto *far = new RingButton(QStringLiteral("FAR"));
        col.layout->addWidget(far);
        // The bar floats over the bottom of the page, as the shells' does.
        auto *bar = new QWidget(f.home);
        // Parented to the home but kept out of its layout, so it lies over the scroll area and is
        // no part of it. Focus therefore enters the column from outside.
        bar->setGeometry(0, f.home->height() - 60, f.home->width(), 60);
        auto *barButton = new RingButton(QStringLiteral("BAR"));
        barButton->setParent(bar);
        floatOver(bar, 16);
        bar->show();
        bar->raise();
        flushPosted();
        QVERIFY(!isInView(far));
        barButton->setFocus(Qt::TabFocusReason);
        if (posted) {
            // Posted straight to the widget, without the window system's key path that
            // QTest::keyClick imitates. The event queue takes ownership of the event.
            QCoreApplication::postEvent(barButton, new QKeyEvent(QEvent::KeyPress, how, Qt::NoModifier));
            flushPosted();
        } else if (how) {
            QTest::keyClick(barButton, Qt::Key(how), how == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        } else {
            far->setFocus(Qt::OtherFocusReason);
        }
        QCOMPARE(QApplication::focusWidget(), far);
        const auto clear = [&] {
            // Global coordinates, since the button lives in the scrolled content and the bar in
            // the home, and the two share no closer origin.
            const QRect r(far->mapToGlobal(QPoint()), far->size());
            // The gap of 16 is the one given to floatOver. With the bar's top at 580, say, the
            // button's last row may be at 563 at most.
            return isInView(far) && r.bottom() + 16 < bar->mapToGlobal(QPoint()).y();
        };
        if (how) {
            QTRY_VERIFY(clear());
        } else {
            // Gives a scroll that should not happen the time to start; the bar still standing at 0
            // then shows that nothing moved.
            quietFor(50);
            QCOMPARE(col.scroll->verticalScrollBar()->value(), 0);
        }
    }

    // The checks every screen test makes as its frame goes find what they
    // are for.
    void screenChecksFindFaults()
    {
        Fixture f;
        f.frame.skipAudit(); // the faults below are made on purpose
        auto *lower = new Button(QStringLiteral("LOWER"));
        auto *upper = new Button(QStringLiteral("UPPER"));
        auto *unnamed = new IconButton(Icon::cross, QString());
        auto *list = new QListView;
        list->setAccessibleName(QStringLiteral("Rows"));
        auto *hidden = new QLineEdit(list->viewport()); // an item view tells nothing of its widgets
        hidden->setAccessibleName(QStringLiteral("Search"));
        f.home->layout()->addWidget(upper);
        f.home->layout()->addWidget(unnamed);
        f.home->layout()->addWidget(lower);
        f.home->layout()->addWidget(list);
        // The screen reads UPPER, unnamed, LOWER, list, but Tab is made to run from LOWER up to
        // UPPER, the backward jump the check must report.
        QWidget::setTabOrder(lower, upper);
        QWidget::setTabOrder(upper, unnamed);
        QWidget::setTabOrder(unnamed, list);
        QWidget::setTabOrder(list, hidden);
        flushPosted();
        // Compares only the beginning of each message, so any details that follow the fixed
        // wording do not matter.
        auto has = [](const QStringList &faults, const QString &start) {
            return std::any_of(faults.begin(), faults.end(), [&](const QString &f) { return f.startsWith(start); });
        };
        const QStringList a11y = ilv::test::accessibilityFaults(&f.frame);
        QVERIFY2(has(a11y, QStringLiteral("no accessible name: ilv::IconButton")), qPrintable(a11y.join('\n')));
        QVERIFY2(has(a11y, QStringLiteral("not in the accessibility tree: QLineEdit \"Search\"")),
                 qPrintable(a11y.join('\n')));
        // Exactly the two planted ones, the nameless button and the hidden line edit; a further
        // entry would be a false alarm about a sound control.
        QCOMPARE(a11y.size(), 2);
        lower->setFocus(Qt::OtherFocusReason);
        const QStringList tab = ilv::test::tabOrderFaults(&f.frame);
        QVERIFY2(has(tab, QStringLiteral(
                              "Tab from ilv::Button \"LOWER\" in ilv::NavStack goes back to ilv::Button \"UPPER\"")),
                 qPrintable(tab.join('\n')));
        // In reading order, and Shift+Tab the same way back: nothing to say.
        QWidget::setTabOrder(upper, unnamed);
        // Tab now runs in the order of the layout. With the button named and the line edit
        // deleted, both checks must come back empty, which shows that they do not complain without
        // cause.
        QWidget::setTabOrder(unnamed, lower);
        QWidget::setTabOrder(lower, list);
        unnamed->setAccessibleName(QStringLiteral("Close"));
        delete hidden;
        flushPosted();
        QCOMPARE(ilv::test::accessibilityFaults(&f.frame), QStringList());
        QCOMPARE(ilv::test::tabOrderFaults(&f.frame), QStringList());
    }

    // A pushed page is named by its title and gives the focus to it, so Tab
    // goes on to its first control; a sheet over it makes it not showing.
    void pageSaysWhereTheUserIs()
    {
        Fixture f;
        auto *page = new Page(QStringLiteral("Grade 1"));
        auto *first = new Button(QStringLiteral("ADD SECTION"));
        new QVBoxLayout(page->body());
        page->body()->layout()->addWidget(first);
        nav::show(f.home, page);
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
        QCOMPARE(heard(page)->text(QAccessible::Name), QStringLiteral("Grade 1"));
        // Whatever holds the focus carries the page's title as its name, so a screen reader
        // announces where the user has arrived.
        QCOMPARE(heard(QApplication::focusWidget())->text(QAccessible::Name), QStringLiteral("Grade 1"));
        QVERIFY(page->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
        QVERIFY(!heard(page)->state().offscreen);
        showSheet(page, new Button(QStringLiteral("OK")), [](std::optional<QVariant>) {});
        QVERIFY(heard(page)->state().offscreen);
        // The navigation stack reports offscreen as well as the page, so all of the covered part
        // is told the same way.
        QVERIFY(heard(f.frame.stack())->state().offscreen);
        dismissOverlay(f.sheet());
        QVERIFY(!heard(page)->state().offscreen);
        // Without a title the first control takes it.
        auto *bare = new Page;
        auto *only = new Button(QStringLiteral("SIGN OUT"));
        new QVBoxLayout(bare->body());
        bare->body()->layout()->addWidget(only);
        // The page has no title to be named by, so it gets its accessible name directly.
        bare->setAccessibleName(QStringLiteral("Not available yet"));
        nav::show(f.home, bare);
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() == only; }));
    }

    // Sheets are dialogs named by their title; a confirmation is an alert
    // dialog whose description is its question.
    void dialogsAreDialogs()
    {
        Fixture f;
        confirmDialog(f.home, QStringLiteral("Mark Term 4 paid?"), QStringLiteral("₹2,500 is recorded."),
                      QStringLiteral("Mark paid"), [](bool) {});
        QAccessibleInterface *dialog = heard(f.frame.overlays().last());
        QCOMPARE(dialog->role(), QAccessible::AlertMessage);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Mark Term 4 paid?"));
        QCOMPARE(dialog->text(QAccessible::Description), QStringLiteral("₹2,500 is recorded."));
        QVERIFY(dialog->state().modal);
        // Closed before the pick sheet opens, so the last overlay read below is the pick sheet and
        // not this confirmation.
        dismissOverlay(f.sheet());
        Picking p;
        auto task = pick(&p, f.home, {}, {"a", "b"}, QStringLiteral("Grade"), QString(), false);
        QAccessibleInterface *sheet = heard(f.frame.overlays().last());
        QCOMPARE(sheet->role(), QAccessible::Dialog);
        QCOMPARE(sheet->text(QAccessible::Name), QStringLiteral("Grade"));
        dismissOverlay(f.sheet());
        // The coroutine writes into p through a pointer, and p is destroyed before the frame, so
        // the pick has to be over before this test returns.
        QVERIFY(waitUntil([&] { return p.done; }));
    }

    // The kit's painted controls tell their states as states.
    void statesAreStates()
    {
        Fixture f;
        auto *card = new CollapseCard(QStringLiteral("Fees control"), {}, new QWidget);
        auto *choice = new SegmentedControl({QStringLiteral("System"), QStringLiteral("Light")});
        auto *views = new SegmentedControl({QStringLiteral("Profile"), QStringLiteral("Dashboard")});
        // Turns the same control from a single choice into a tab strip. The checks below expect
        // radio buttons that are checked in the one, and page tabs that are selected in the other.
        views->presentAsTabs();
        auto *meter = new Meter(40);
        for (QWidget *w : {static_cast<QWidget *>(card), static_cast<QWidget *>(choice), static_cast<QWidget *>(views),
                           static_cast<QWidget *>(meter)})
            f.home->layout()->addWidget(w);
        // Fetched once and read both before and after the click, so the states must be worked out
        // when asked for and not frozen when the interface was made.
        QAccessibleInterface *header = heard(card->header());
        QVERIFY(header->state().expandable && header->state().collapsed && !header->state().expanded);
        QTest::mouseClick(card->header(), Qt::LeftButton);
        QVERIFY(header->state().expanded && !header->state().collapsed);
        choice->setCurrent(1);
        QCOMPARE(heard(choice->segment(1))->role(), QAccessible::RadioButton);
        QVERIFY(heard(choice->segment(1))->state().checked && !heard(choice->segment(0))->state().checked);
        QVERIFY(heard(choice->segment(0))->state().checkable);
        views->setCurrent(0);
        QCOMPARE(heard(views)->role(), QAccessible::PageTabList);
        QCOMPARE(heard(views->segment(0))->role(), QAccessible::PageTab);
        QVERIFY(heard(views->segment(0))->state().selected && !heard(views->segment(1))->state().selected);
        QCOMPARE(heard(meter)->role(), QAccessible::ProgressBar);
        QCOMPARE(heard(meter)->valueInterface()->currentValue().toInt(), 40);
        // The state is not repeated in words; a screen reader that already tells the checked state
        // would say it twice.
        QCOMPARE(heard(choice->segment(1))->text(QAccessible::Description), QString());
        QCOMPARE(ilv::test::accessibilityFaults(&f.frame), QStringList());
    }

    // What the checks say of states not told as states, repeated names and
    // pages without one.
    // clang-format off
    void screenChecksHearStates_data()
    {
        QTest::addColumn<QString>("fault");
        // The value is the beginning of the message that the checks must give. The row's name
        // picks the screen to build in the test below.
        QTest::newRow("collapse card") << QStringLiteral("a collapse card whose header is not expandable");
        QTest::newRow("tab") << QStringLiteral("a tab that is not a page tab");
        QTest::newRow("two tabs chosen") << QStringLiteral("2 of the 2 options chosen");
        QTest::newRow("radio") << QStringLiteral("a single choice without a checked state");
        QTest::newRow("state word") << QStringLiteral("a state told in the description (\"collapsed\")");
        QTest::newRow("same names") << QStringLiteral("2 buttons with one name");
        QTest::newRow("hint") << QStringLiteral("a field named by its hint");
        QTest::newRow("page") << QStringLiteral("a page without a name");
        QTest::newRow("focus") << QStringLiteral("the focus is on something without a name");
        QTest::newRow("tab not selectable") << QStringLiteral("a tab without a selected state");
        QTest::newRow("tab outside a list") << QStringLiteral("a tab outside a page-tab list");
        QTest::newRow("sheet not a dialog") << QStringLiteral("a sheet or dialog without the dialog role");
        QTest::newRow("question unsaid") << QStringLiteral("a confirmation without its question");
        QTest::newRow("covered page showing") << QStringLiteral("a page under a sheet or dialog reports showing");
        QTest::newRow("failure not an alert") << QStringLiteral("a failure that is not an alert");
    }
    // clang-format on
    void screenChecksHearStates()
    {
        QFETCH(QString, fault);
        Fixture f;
        f.frame.skipAudit(); // the faults below are made on purpose
        QWidget *home = f.home;
        // The branches go by the name of the data row. A row without a branch of its own falls to
        // the last one, which is how "page" and "focus" share the untitled page.
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        if (row == QLatin1String("collapse card")) {
            auto *card = new CollapseCard(QStringLiteral("Salary control"), {}, new QWidget);
            a11y::setExpanded(static_cast<Tappable *>(card->header()), true); // the card is closed
            home->layout()->addWidget(card);
        } else if (row == QLatin1String("tab")) {
            home->layout()->addWidget(new StripTab(QStringLiteral("TRAINERS")));
        } else if (row == QLatin1String("two tabs chosen")) {
            auto *strip = new RoleBox(QAccessible::PageTabList);
            auto *l = new QHBoxLayout(strip);
            for (const char *name : {"TRAINERS", "STUDENTS"}) {
                auto *tab = new StripTab(QString::fromLatin1(name));
                // Selects both tabs of a strip where one choice is expected, which gives the "2 of
                // the 2".
                tab->setSelectedState(true);
                l->addWidget(tab);
            }
            home->layout()->addWidget(strip);
        } else if (row == QLatin1String("radio")) {
            auto *option = new StripTab(QStringLiteral("Trainer"));
            // Takes the radio button role but sets no checked state, so a listener would hear a
            // choice without learning whether it is chosen.
            a11y::setRole(option, QAccessible::RadioButton);
            home->layout()->addWidget(option);
        } else if (row == QLatin1String("state word")) {
            auto *header = new Button(QStringLiteral("Grade 1"));
            header->setAccessibleDescription(QStringLiteral("collapsed"));
            home->layout()->addWidget(header);
        } else if (row == QLatin1String("same names")) {
            home->layout()->addWidget(new Button(QStringLiteral("MARK PAID")));
            home->layout()->addWidget(new Button(QStringLiteral("MARK PAID")));
        } else if (row == QLatin1String("hint")) {
            auto *field = new Input(QStringLiteral("e.g. Mathematics"));
            // Uses the hint itself as the name, which the check must tell apart from a real label.
            field->setAccessibleName(field->hint());
            home->layout()->addWidget(field);
        } else if (row == QLatin1String("tab not selectable")) {
            auto *strip = new RoleBox(QAccessible::PageTabList);
            auto *tab = new StripTab(QStringLiteral("TRAINERS"));
            // The tab has its role and sits in a page-tab list, so the missing selected state is
            // what remains to be reported.
            a11y::setRole(tab, QAccessible::PageTab);
            (new QHBoxLayout(strip))->addWidget(tab);
            home->layout()->addWidget(strip);
        } else if (row == QLatin1String("tab outside a list")) {
            auto *tab = new StripTab(QStringLiteral("TRAINERS"));
            // The opposite case: the selected state is there, but the tab goes straight into the
            // home without a list around it.
            tab->setSelectedState(true);
            home->layout()->addWidget(tab);
        } else if (row == QLatin1String("sheet not a dialog")) {
            PlainPanes plain("ilv::OverlayEntry");
            showSheet(home, new Button(QStringLiteral("OK")), [](std::optional<QVariant>) {});
            // Asks for the interface while the factory is still installed. Qt keeps the plain one
            // for this overlay, so the checks at the end meet it although the factory has gone by
            // then.
            QVERIFY(heard(f.frame.overlays().last()));
        } else if (row == QLatin1String("question unsaid")) {
            auto *content = new Button(QStringLiteral("MARK PAID"));
            // Marks the content as a confirmation but passes an empty question, leaving the dialog
            // nothing to describe itself with.
            a11y::markQuestion(content, QString());
            showSheet(home, content, [](std::optional<QVariant>) {});
        } else if (row == QLatin1String("covered page showing")) {
            {
                PlainPanes plain("ilv::Page");
                auto *page = new Page(QStringLiteral("Grade 1"));
                new QVBoxLayout(page->body());
                // Queried before the page is shown, so that the plain description is the one kept
                // for it. The factory goes at the end of this block, and the sheet opened
                // afterwards is described in the usual way.
                QVERIFY(heard(page));
                nav::show(home, page);
            }
            showSheet(home, new Button(QStringLiteral("OK")), [](std::optional<QVariant>) {});
        } else if (row == QLatin1String("failure not an alert")) {
            home->layout()->addWidget(
                new Callout(QStringLiteral("Could not save that."), Icon::warning, {.strong = true}));
        } else {
            // A page with neither a title nor controls. For the "focus" row the test also waits
            // until the page itself has taken the focus, since that is the nameless thing to be
            // reported.
            auto *page = new Page;
            new QVBoxLayout(page->body());
            nav::show(home, page);
            if (row == QLatin1String("focus"))
                QVERIFY(waitUntil([&] { return QApplication::focusWidget() == page; }));
        }
        flushPosted();
        // Alert checks are a separate set; joining both lists lets every row be judged in the same
        // way.
        const QStringList faults = ilv::test::accessibilityFaults(&f.frame) + ilv::test::alertFaults(&f.frame);
        // One matching message is enough, as a planted screen may well set off other checks too.
        // On failure the whole list is printed.
        QVERIFY2(std::any_of(faults.begin(), faults.end(), [&](const QString &s) { return s.startsWith(fault); }),
                 qPrintable(faults.join('\n')));
    }

    void themeSwitchRepaints()
    {
        Fixture f;
        auto *tag = new Tag(QStringLiteral("paid"), TagTone::solid, f.home);
        auto *field = new Input(QString(), f.home);
        field->setAccessibleName(QStringLiteral("Name"));
        f.home->layout()->addWidget(tag);
        f.home->layout()->addWidget(field);
        flushPosted();
        const BrandTokens &light = BrandTokens::lightSet();
        const BrandTokens &dark = BrandTokens::darkSet();
        // Near the left edge at half the height, where the tag shows its fill and not its text.
        const QPoint in(3, tag->height() / 2);
        QCOMPARE(tag->grab().toImage().pixelColor(in), light.accent);

        f.settings.setThemeMode(ThemeMode::Dark);
        // The old palette stands for the first half of the change.
        QVERIFY(f.frame.theme()->animating());
        // The mode is already dark but the colours are not: the switch of palettes comes part way
        // through the change, not at its start.
        QCOMPARE(BrandContext::brand(), light);
        // Every frame drawn during the change shows the one set or the
        // other, never a mix of the two.
        const QPoint backdrop(13, f.frame.height() - 13);
        const auto frameColours = [&] {
            const QImage shot = f.frame.grab().toImage();
            // Both colours come from one grab, so they belong to the same frame; two grabs could
            // fall on either side of the switch and look like a mix.
            return std::pair{shot.pixelColor(tag->mapTo(&f.frame, in)), shot.pixelColor(backdrop)};
        };
        while (f.frame.theme()->animating()) {
            const auto [accent, paper] = frameColours();
            QVERIFY2(accent == light.accent || accent == dark.accent, qPrintable(accent.name()));
            QVERIFY2(paper == light.paper || paper == dark.paper, qPrintable(paper.name()));
            // Either both are dark or both are light. A dark tag on light paper would pass the two
            // checks above but fails here.
            QVERIFY((accent == dark.accent) == (paper == dark.paper));
            // Runs the event loop between samples; without it the animation could not advance and
            // the loop would not end.
            QTest::qWait(10);
        }
        QCOMPARE(BrandContext::brand(), dark);
        QCOMPARE(tag->grab().toImage().pixelColor(in), dark.accent);
        // The input is empty and has no hint, so its middle shows the plain fill.
        QCOMPARE(field->grab().toImage().pixelColor(field->width() / 2, field->height() / 2), dark.sunken);
        // Nothing of the old frame is left over the new one.
        const QImage all = f.frame.grab().toImage();
        // The same spot as the backdrop sampled above, near the lower left corner and clear of
        // both widgets: (13, 627) in a frame 640 high.
        QCOMPARE(all.pixelColor(13, f.frame.height() - 13), dark.paper);
    }
};

// Makes the application object and runs the tests. The moc output is included after the class
// because Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(TstKitNavigation)
#include "tst_kit_navigation.moc"
