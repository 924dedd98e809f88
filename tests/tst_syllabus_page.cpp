// The syllabus editor and the regulation screen, used as a person would:
// reached from the hub, driven by clicks and typing against the fake.

#include "services/syllabus_service.h"
#include "core/json.h"
#include "state/syllabus_controller.h"
#include "support/alert_checks.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/focus_reason.h"
#include "ui/institute/hub_page.h"
#include "ui/institute/syllabus/add_row.h"
#include "ui/institute/syllabus/leave_guard.h"
#include "ui/institute/syllabus/regulation_page.h"
#include "ui/institute/syllabus/syllabus_page.h"
#include "theme/spacing.h"
#include "ui/widgets/common.h"
#include "ui/widgets/root_frame.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QScrollBar>
#include <QScrollArea>
#include <QSet>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

const QByteArray kTree = R"({"grades":[{"id":"g1","name":"Grade 1","subjects":[
  {"id":"s1","name":"Mathematics","regulations":[{"id":"r1","name":"Paper I","chapters":[
    {"id":"c1","name":"Numbers","topics":[{"id":"t1","name":"Counting","hours":2}]}]}]}]}]})";

// Two chapters of three topics and one.
const QByteArray kTwoChapters =
    "{\"grades\":[{\"name\":\"G\",\"subjects\":[{\"name\":\"S\",\"regulations\":[{\"name\":\"R\","
    "\"chapters\":[{\"id\":\"c1\",\"name\":\"One\",\"topics\":[{\"id\":\"a\",\"name\":\"A\",\"hours\":1},"
    "{\"id\":\"b\",\"name\":\"B\",\"hours\":1},{\"id\":\"c\",\"name\":\"C\",\"hours\":1}]},"
    "{\"id\":\"c2\",\"name\":\"Two\",\"topics\":[{\"id\":\"d\",\"name\":\"D\",\"hours\":1}]}]}]}]}]}";
// The head of a tree whose one chapter "Big" holds the topics that follow.
const QByteArray kBigHead = "{\"grades\":[{\"name\":\"G\",\"subjects\":[{\"name\":\"S\",\"regulations\":[{"
                            "\"name\":\"R\",\"chapters\":[{\"id\":\"big\",\"name\":\"Big\",\"topics\":[";
QByteArray topicJson(int i)
{
    return "{\"id\":\"t" + QByteArray::number(i) + "\",\"name\":\"Topic " + QByteArray::number(i) + "\",\"hours\":1}";
}

struct Screen : FramedPage {
    // `putHeld`: each save's answer waits for the test's release.
    explicit Screen(const QByteArray &tree, int status = 200, QSize size = {900, 800}, int putStatus = 200,
                    bool putHeld = false)
    {
        app.fake.on("GET", "/syllabus").json(status, tree);
        Reply &put = app.fake.on("PUT", "/syllabus").json(putStatus, "{}");
        if (putHeld)
            put.held();
        showHome<HubPage>(size);
    }
    ~Screen()
    {
        // Saves sent at the close end before the client goes.
        frame.reset();
        auto &service = lookup<SyllabusService>();
        waitUntil([&] { return !service.saving(SyllabusScope::curriculum) && !service.saving(SyllabusScope::extra); });
        app.fake.waitUntilIdle();
        flushPosted();
    }
    // Opens the editor from its hub tile and waits for its load to end.
    SyllabusPage *open()
    {
        return openPage<SyllabusPage>(QStringLiteral("Syllabus Management"),
                                      [](SyllabusPage *page) { return page->controller().loaded(); });
    }
};

QLineEdit *field(const QWidget *root, const QString &hint)
{
    for (Input *e : root->findChildren<Input *>())
        if (e->hint() == hint && e->isVisibleTo(root->window()))
            return e;
    return nullptr;
}

void typeIn(QLineEdit *e, const QString &text)
{
    QVERIFY(e);
    e->setFocus();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

void click(const QWidget *root, const QString &name)
{
    // Rows of a branch just opened may come a turn later.
    QAbstractButton *b = nullptr;
    QVERIFY2(waitUntil([&] { return (b = findButton(root, name)) != nullptr; }), qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Opens a regulation from the editor through its grade and subject; null when
// its screen does not come.
RegulationPage *openRegulation(Screen &s, const QWidget *page, const QString &grade, const QString &subject,
                               const QString &regulation)
{
    for (const QString &name : {grade, subject, regulation}) {
        QAbstractButton *b = nullptr;
        if (!waitUntil([&] { return (b = findButton(page, name)) != nullptr; }))
            return nullptr;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    RegulationPage *reg = nullptr;
    waitUntil([&] { return (reg = s.top<RegulationPage>()) != nullptr; });
    return reg;
}

bool expanded(const QWidget *root, const QString &name)
{
    QAbstractButton *b = findButton(root, name);
    return b && QAccessible::queryAccessibleInterface(b)->state().expanded;
}

// The shown scroll area holding a regulation's chapter cards.
QScrollArea *chapterScroll(const QWidget *reg)
{
    QScrollArea *scroll = nullptr;
    for (QScrollArea *a : reg->findChildren<QScrollArea *>())
        if (a->isVisible() && a->widget() && a->widget()->findChild<QWidget *>("ChapterCard"))
            scroll = a;
    return scroll;
}

QStringList gradeNames(const Request &put)
{
    QStringList names;
    const json::value body = put.json();
    for (const json::value &g : body.at("grades").as_array())
        names << QString::fromStdString(std::string(g.at("name").as_string()));
    return names;
}

} // namespace

class TstSyllabusPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Five quick additions: one PUT 600 ms after the last, holding all five;
    // the indicator reads SAVING… until it ends. Names are trimmed; a blank
    // one adds nothing and stays in the field.
    void quickAdditionsSaveOnce()
    {
        Screen s(kTree);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        QCOMPARE(page->saveStateText(), QStringLiteral("SAVED"));
        QVERIFY(showsText(page, "1 GRADE"));
        QVERIFY(!expanded(page, "Grade 1")); // loaded: closed
        QLineEdit *name = field(page, "Grade name (e.g. Grade 1)");
        QVERIFY(name);
        typeIn(name, "   ");
        QCOMPARE(name->text(), QStringLiteral("   "));
        name->clear();
        QElapsedTimer clock;
        clock.start();
        qint64 lastAt = 0;
        // 100 ms apart with no turn of the loop between: each addition
        // restarts the wait, which then runs whole after the last. The clock
        // is read before each addition, so that it never reads less than the
        // wait; a coarse timer may fire up to 5 % early.
        for (int i = 2; i <= 6; ++i) {
            lastAt = clock.elapsed();
            typeIn(name, QStringLiteral("  Grade %1 ").arg(i));
            QCOMPARE(name->text(), QString());
            stall(100);
        }
        QCOMPARE(page->saveStateText(), QStringLiteral("SAVING…"));
        QTRY_COMPARE_WITH_TIMEOUT(s.app.fake.count("PUT", "/syllabus"), 1, 10000);
        QVERIFY2(clock.elapsed() - lastAt >= SyllabusController::defaultSaveDelayMs * 95 / 100,
                 qPrintable(QString::number(clock.elapsed() - lastAt)));
        QCOMPARE(gradeNames(*s.app.fake.last("PUT", "/syllabus")),
                 QStringList({"Grade 1", "Grade 2", "Grade 3", "Grade 4", "Grade 5", "Grade 6"}));
        QTRY_COMPARE(page->saveStateText(), QStringLiteral("SAVED"));
        QVERIFY(showsText(page, "6 GRADES"));
        QVERIFY(expanded(page, "Grade 6")); // just added: open
        quietFor(700);
        QCOMPARE(s.app.fake.count("PUT", "/syllabus"), 1);
        // The focus stayed in the field for the next name.
        QCOMPARE(QApplication::focusWidget(), name);
    }

    // A header's toggle (Space, twice) and an addition remake only their
    // grade's card: the focus stays on the header or the add field with its
    // keyboard reason, that control stays where it was in the view, and the
    // other cards are the same widgets.
    void placeKeptAcrossRebuilds()
    {
        QByteArray tree = R"({"grades":[)";
        for (int i = 1; i <= 14; ++i)
            tree += QStringLiteral(R"(%1{"id":"g%2","name":"Grade %2","subjects":[{"id":"s%2","name":"Art %2"}]})")
                        .arg(i > 1 ? "," : "")
                        .arg(i)
                        .toUtf8();
        tree += "]}";
        Screen s(tree, 200, {900, 640});
        SyllabusPage *page = s.open();
        QVERIFY(page);
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        auto *scroll = page->findChild<QScrollArea *>();
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(waitUntil([&] { return page->findChildren<QWidget *>("GradeCard").size() == 14; }));
        QVERIFY(waitUntil([&] { return bar->maximum() > 300; }));
        bar->setValue(300);
        const auto header = [&](const QString &name) { return findButton(page, name); };
        const auto viewY = [&](QWidget *w) { return w->mapTo(scroll->viewport(), QPoint(0, 0)).y(); };
        QAbstractButton *g9 = header("Grade 9");
        QVERIFY(g9);
        g9->setFocus(Qt::TabFocusReason);
        QPointer<QWidget> g2card = header("Grade 2")->parentWidget();
        const int y = viewY(g9);
        QVERIFY(y > 0 && y < scroll->viewport()->height());

        for (const bool open : {true, false}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QVERIFY(waitUntil([&] { return expanded(page, "Grade 9") == open; }));
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QCOMPARE(qobject_cast<QAbstractButton *>(focus)->text(), QStringLiteral("Grade 9"));
            QVERIFY(focus->isVisible());
            QCOMPARE(focusReasonOf(focus), Qt::TabFocusReason);
            QCOMPARE(bar->value(), 300);
            QCOMPARE(viewY(focus), y);
            QVERIFY(g2card && g2card->isVisible()); // not remade
        }

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(waitUntil([&] { return expanded(page, "Grade 9"); }));
        QLineEdit *add = nullptr;
        for (Input *e : page->findChildren<Input *>())
            if (e->hint() == QLatin1String("e.g. Mathematics") && e->isVisible() &&
                header("Grade 9")->parentWidget()->isAncestorOf(e))
                add = e;
        QVERIFY(add);
        add->setFocus(Qt::TabFocusReason);
        const int addY = viewY(add);
        const int before = bar->value();
        QTest::keyClicks(add, "Music");
        QTest::keyClick(add, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return findButton(page, "Music") != nullptr; }));
        QCOMPARE(QApplication::focusWidget(), add);
        QVERIFY(add->isVisible());
        QCOMPARE(viewY(add), addY);
        QVERIFY(bar->value() > before); // the new subject row above it
        QVERIFY(g2card && g2card->isVisible());
    }

    // A long tree is made a slice at a time: the window's loop turns while
    // the cards are made, and every grade gets its card.
    void longTreeInSlices()
    {
        QByteArray tree = R"({"grades":[)";
        for (int i = 1; i <= 300; ++i)
            tree += QStringLiteral(R"(%1{"id":"g%2","name":"Grade %2"})").arg(i > 1 ? "," : "").arg(i).toUtf8();
        tree += "]}";
        Screen s(tree);
        int turns = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
        ticker.start();
        SyllabusPage *page = s.open();
        QVERIFY(page);
        const int atLoad = turns;
        QVERIFY(page->findChildren<QWidget *>("GradeCard").size() < 300);
        QVERIFY(waitUntil([&] { return page->findChildren<QWidget *>("GradeCard").size() == 300; }, 60000));
        QVERIFY(turns > atLoad);
        QVERIFY(showsText(page, "300 GRADES"));
    }

    // Closing the screen 300 ms after an addition still sends it.
    void closingSendsThePendingEdit()
    {
        Screen s(kTree);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        typeIn(field(page, "Grade name (e.g. Grade 1)"), "Grade 2");
        stall(300);
        QPointer<SyllabusPage> open = page;
        click(page, "Back");
        QTRY_VERIFY(open.isNull());
        QTRY_COMPARE(s.app.fake.count("PUT", "/syllabus"), 1);
        QCOMPARE(gradeNames(*s.app.fake.last("PUT", "/syllabus")), QStringList({"Grade 1", "Grade 2"}));
    }

    // A failed save, with the list scrolled down to the add field: the
    // failure shows fixed above the list and is told as an alert; the field
    // being typed in keeps the focus, UNSAVED says so.
    void saveFailureInView()
    {
        QByteArray tree = R"({"grades":[)";
        for (int i = 1; i <= 20; ++i)
            tree += QStringLiteral(R"(%1{"id":"g%2","name":"Grade %2"})").arg(i > 1 ? "," : "").arg(i).toUtf8();
        tree += "]}";
        Screen s(tree, 200, {900, 500}, 500);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        QTRY_VERIFY(showsText(page, "20 GRADES"));
        auto *area = page->findChild<QScrollArea *>();
        QLineEdit *name = field(page, "Grade name (e.g. Grade 1)");
        QVERIFY(area && name);
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        typeIn(name, "Grade 21");
        QTRY_COMPARE(shownAlertFault(page, SyllabusController::saveErrorText()), QString());
        QCOMPARE(page->saveStateText(), QStringLiteral("UNSAVED"));
        QCOMPARE(QApplication::focusWidget(), name);
    }

    // A save refused, then Back: the tree goes out once more and the screen
    // leaves once it is stored. Refused again, the screen asks before it
    // goes: STAY keeps it (a later Back sends once more), LEAVE lets it go.
    // On the editor and on the regulation screen above it.
    // clang-format off
    void leavingSendsAFailedSaveAgain_data()
    {
        QTest::addColumn<bool>("regulation");
        QTest::addColumn<bool>("failsAgain");
        QTest::newRow("editor, stored") << false << false;
        QTest::newRow("editor, refused again") << false << true;
        QTest::newRow("regulation, stored") << true << false;
        QTest::newRow("regulation, refused again") << true << true;
    }
    // clang-format on
    void leavingSendsAFailedSaveAgain()
    {
        QFETCH(bool, regulation);
        QFETCH(bool, failsAgain);
        Screen s(kTree, 200, {900, 800}, 500);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        QWidget *top = page;
        QString hint = "Grade name (e.g. Grade 1)";
        if (regulation) {
            click(page, "Grade 1");
            click(page, "Mathematics");
            click(page, "Paper I");
            QTRY_VERIFY((top = s.top<RegulationPage>()));
            hint = "Chapter name";
        }
        QLineEdit *add = nullptr;
        QTRY_VERIFY((add = field(top, hint)));
        typeIn(add, "Added");
        const auto putCount = [&] { return s.app.fake.count("PUT", "/syllabus"); };
        QTRY_VERIFY(putCount() == 1 && page->controller().saveFailed() && !page->controller().saving());
        QVERIFY(s.app.fake.last("PUT", "/syllabus")->body.contains("\"Added\""));

        s.app.fake.on("PUT", "/syllabus").json(failsAgain ? 500 : 200, "{}");
        QPointer<QWidget> leaving = top;
        click(top, "Back");
        QTRY_COMPARE(putCount(), 2);
        QVERIFY(s.app.fake.last("PUT", "/syllabus")->body.contains("\"Added\""));
        if (!failsAgain) {
            QTRY_VERIFY(leaving.isNull());
            if (regulation) // the editor is still there, its tree stored
                QVERIFY(!page->controller().saveFailed());
            QCOMPARE(putCount(), 2);
            return;
        }
        QTRY_VERIFY(s.overlay() && showsText(s.overlay(), "Leave without saving?"));
        QVERIFY(leaving && s.frame->stack()->top() == leaving);
        QTest::mouseClick(inPlace(s.overlay(), "STAY"), Qt::LeftButton);
        QTRY_VERIFY(!s.overlay());
        // The answer reaches the screen a few posted turns later, however
        // long a turn takes on a busy machine; only then is Back heard again.
        quietFor(100);
        flushPosted();
        QVERIFY(leaving && s.frame->stack()->top() == leaving);
        QCOMPARE(putCount(), 2);
        click(top, "Back");
        QTRY_COMPARE(putCount(), 3);
        QTRY_VERIFY(s.overlay() && inPlace(s.overlay(), "LEAVE"));
        QTest::mouseClick(inPlace(s.overlay(), "LEAVE"), Qt::LeftButton);
        QTRY_VERIFY(leaving.isNull());
        QCOMPARE(putCount(), 3);
    }

    // A save refused, then a switch to the other scope: the tree goes out
    // once more before the switch, under its own scope. Stored, the switch
    // goes on; refused again, the user is asked: STAY keeps the tree shown
    // and unsaved, SWITCH lets it go.
    // clang-format off
    void switchAfterAFailedSave_data()
    {
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("answer");
        QTest::newRow("stored on the switch") << 200 << QString();
        QTest::newRow("refused again, stay") << 500 << "STAY";
        QTest::newRow("refused again, switch") << 500 << "SWITCH";
    }
    // clang-format on
    void switchAfterAFailedSave()
    {
        QFETCH(int, second);
        QFETCH(QString, answer);
        Screen s(kTree, 200, {900, 800}, 500);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        SyllabusController &c = page->controller();
        typeIn(field(page, "Grade name (e.g. Grade 1)"), "Grade 2");
        const auto putCount = [&] { return s.app.fake.count("PUT", "/syllabus"); };
        QTRY_VERIFY(putCount() == 1 && c.saveFailed() && !c.saving());
        s.app.fake.on("PUT", "/syllabus").json(second, "{}");

        click(page, "EXTRA-CURRICULAR");
        QTRY_COMPARE(putCount(), 2);
        const Request put = *s.app.fake.last("PUT", "/syllabus");
        QCOMPARE(gradeNames(put), QStringList({"Grade 1", "Grade 2"}));
        QVERIFY(put.queryItems().contains({"scope", "curriculum"}));
        if (answer.isEmpty()) {
            QTRY_VERIFY(c.scope() == SyllabusScope::extra && c.loaded());
            QVERIFY(!s.overlay());
            QCOMPARE(page->saveStateText(), QStringLiteral("SAVED"));
            return;
        }
        QTRY_VERIFY(s.overlay() && showsText(s.overlay(), "Switch without saving?"));
        QCOMPARE(c.scope(), SyllabusScope::curriculum);
        QVERIFY(showsText(page, "Grade 2"));
        QCOMPARE(page->saveStateText(), QStringLiteral("UNSAVED"));
        QTest::mouseClick(inPlace(s.overlay(), answer), Qt::LeftButton);
        QTRY_VERIFY(!s.overlay());
        if (answer == "STAY") {
            quietFor(100);
            QCOMPARE(c.scope(), SyllabusScope::curriculum);
            QVERIFY(c.saveFailed());
            QVERIFY(showsText(page, "Grade 2"));
            QVERIFY(showsText(page, SyllabusController::saveErrorText()));
        } else {
            QTRY_VERIFY(c.scope() == SyllabusScope::extra && c.loaded());
            QVERIFY(!c.saveFailed());
        }
        QCOMPARE(putCount(), 2);
    }

    // Back while the last save is still out: the screen waits, saying that
    // it saves. Stored, it goes; refused, the user is asked and the tree is
    // still held (STAY). On the regulation screen the question says that
    // the editor keeps the changes.
    // clang-format off
    void backWhileASaveIsOut_data()
    {
        QTest::addColumn<bool>("regulation");
        QTest::addColumn<int>("status");
        QTest::newRow("editor, stored") << false << 200;
        QTest::newRow("editor, refused") << false << 500;
        QTest::newRow("regulation, refused") << true << 500;
    }
    // clang-format on
    void backWhileASaveIsOut()
    {
        QFETCH(bool, regulation);
        QFETCH(int, status);
        Screen s(kTree, 200, {900, 800}, status, true);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        QWidget *top = page;
        QString hint = "Grade name (e.g. Grade 1)";
        if (regulation) {
            QVERIFY((top = openRegulation(s, page, "Grade 1", "Mathematics", "Paper I")));
            hint = "Chapter name";
        }
        QLineEdit *add = nullptr;
        QTRY_VERIFY((add = field(top, hint)));
        typeIn(add, "Added");
        QTRY_COMPARE(s.app.fake.heldCount(), 1);
        QPointer<QWidget> leaving = top;
        click(top, "Back");
        quietFor(100);
        QVERIFY(leaving && s.frame->stack()->top() == leaving);
        auto *state = top->findChild<QLabel *>("SaveState");
        QVERIFY(state && state->isVisible());
        QCOMPARE(state->text(), QStringLiteral("SAVING…"));
        s.app.fake.release();
        if (status == 200) {
            QTRY_VERIFY(leaving.isNull());
            QCOMPARE(s.app.fake.count("PUT", "/syllabus"), 1);
            return;
        }
        QTRY_VERIFY(s.overlay() && showsText(s.overlay(), "Leave without saving?"));
        const LeaveGuard::Question asked = regulation ? LeaveGuard::leaveRegulation() : LeaveGuard::leaveEditor();
        QVERIFY(showsText(s.overlay(), asked.message));
        QCOMPARE(state->text(), QStringLiteral("UNSAVED"));
        QVERIFY(showsText(top, SyllabusController::saveErrorText()));
        QTest::mouseClick(inPlace(s.overlay(), "STAY"), Qt::LeftButton);
        QTRY_VERIFY(!s.overlay());
        quietFor(100);
        QVERIFY(leaving && s.frame->stack()->top() == leaving);
        QVERIFY(showsText(top, "Added"));
        QVERIFY(page->controller().saveFailed());
        QCOMPARE(s.app.fake.count("PUT", "/syllabus"), 1);
    }

    // Esc in an add field that holds text clears it and stays; in an empty
    // one it leaves the screen.
    void escapeClearsTheAddFieldFirst()
    {
        Screen s(kTree);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        QLineEdit *name = field(page, "Grade name (e.g. Grade 1)");
        name->setFocus();
        QTest::keyClicks(name, "Grade 9");
        QTest::keyClick(name, Qt::Key_Escape);
        QCOMPARE(name->text(), QString());
        QPointer<SyllabusPage> open = page;
        quietFor(50);
        QVERIFY(open && s.frame->stack()->top() == page);
        QTest::keyClick(name, Qt::Key_Escape);
        QTRY_VERIFY(open.isNull());
        QCOMPARE(s.app.fake.count("PUT", "/syllabus"), 0);
    }

    // A failed load: the failure alone (no count, no note of an empty
    // tree, no add rows), UNSAVED and nothing sent; tapping the shown scope
    // tries again.
    void failedLoadOffersNoEditing()
    {
        Screen s(kTree, 500);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        QVERIFY(showsText(page, "Could not load the syllabus."));
        QCOMPARE(page->saveStateText(), QStringLiteral("UNSAVED"));
        QVERIFY(!showsText(page, "0 GRADES"));
        QVERIFY(!showsText(page, "No grades yet. Add your first grade below to start drafting."));
        QVERIFY(!field(page, "Grade name (e.g. Grade 1)"));
        quietFor(SyllabusController::defaultSaveDelayMs);

        s.app.fake.on("GET", "/syllabus").json(200, kTree);
        click(page, "CURRICULUM");
        QTRY_VERIFY(field(page, "Grade name (e.g. Grade 1)"));
        QCOMPARE(s.app.fake.count("GET", "/syllabus"), 2);
        QVERIFY(!showsText(page, "Could not load the syllabus."));
        QCOMPARE(page->saveStateText(), QStringLiteral("SAVED"));
        QCOMPARE(s.app.fake.count("PUT", "/syllabus"), 0);
    }

    // The texts that follow the scope; the subject card says REGULATIONS in
    // both. Switching loads the other scope and shows its cards closed.
    void scopeTexts()
    {
        Screen s(kTree);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        click(page, "Grade 1");
        QVERIFY(expanded(page, "Grade 1"));
        QVERIFY(showsText(page, "SUBJECTS"));
        QVERIFY(field(page, "e.g. Mathematics"));
        click(page, "Mathematics");
        QVERIFY(showsText(page, "REGULATIONS"));
        QVERIFY(field(page, "Regulation / paper (e.g. Paper I)"));
        QVERIFY(showsText(page, "1 ch · 1 topics · 2 h"));
        QCOMPARE(s.app.fake.count("PUT", "/syllabus"), 0); // opening saves nothing

        s.app.fake.on("GET", "/syllabus").json(200, R"({"grades":[{"name":"Grade 1"}]})");
        click(page, "EXTRA-CURRICULAR");
        QTRY_COMPARE(s.app.fake.count("GET", "/syllabus"), 2);
        QCOMPARE(s.app.fake.last("GET", "/syllabus")->queryItems(),
                 (QList<QPair<QString, QString>>{{"scope", "extra"}}));
        QTRY_VERIFY(page->controller().loaded());
        QVERIFY(!expanded(page, "Grade 1"));
        click(page, "Grade 1");
        QVERIFY(showsText(page, "ACTIVITIES"));
        QVERIFY(showsText(page, "No activities yet — add Karate, Yoga, Drawing…"));
        QVERIFY(field(page, "e.g. Karate, Yoga, Drawing"));
        typeIn(field(page, "e.g. Karate, Yoga, Drawing"), "Yoga");
        QVERIFY(expanded(page, "Yoga")); // just added: open
        QVERIFY(showsText(page, "REGULATIONS"));
        QVERIFY(field(page, "Regulation / paper (e.g. Paper I)"));
        // The shown scope, loaded: nothing more.
        click(page, "EXTRA-CURRICULAR");
        quietFor(100);
        QCOMPARE(s.app.fake.count("GET", "/syllabus"), 2);
    }

    // The regulation screen edits the holder's own records: chapters and
    // topics added and removed show there and back on the syllabus screen,
    // and go out in the save.
    void regulationChapters()
    {
        Screen s(kTree);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        RegulationPage *reg = openRegulation(s, page, "Grade 1", "Mathematics", "Paper I");
        QVERIFY(reg);
        QCOMPARE(reg->tab(), 1);
        QVERIFY(showsText(reg, "GRADE 1"));
        QVERIFY(showsText(reg, "MATHEMATICS"));
        QVERIFY(showsText(reg, "1 CHAPTER · 2H"));
        QVERIFY(showsText(reg, "1 topic · 2h"));

        QLineEdit *chapter = nullptr;
        QTRY_VERIFY((chapter = field(reg, "Chapter name")));
        typeIn(chapter, "Fractions");
        QVERIFY(showsText(reg, "2 CHAPTERS · 2H"));
        QVERIFY(showsText(reg, "No topics yet."));
        // Enter in the name moves to the hours; Enter there adds.
        QList<QLineEdit *> names;
        for (Input *e : reg->findChildren<Input *>())
            if (e->hint() == "Topic" && e->isVisibleTo(reg))
                names << e;
        QCOMPARE(names.size(), 2);
        QLineEdit *topic = names.last();
        auto *row = qobject_cast<TopicAddRow *>(topic->parentWidget());
        QVERIFY(row);
        topic->setFocus();
        QTest::keyClicks(topic, " Halves ");
        QTest::keyClick(topic, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), row->hoursField());
        QCOMPARE(topic->text(), QStringLiteral(" Halves "));
        QTest::keyClicks(row->hoursField(), "3");
        QTest::keyClick(row->hoursField(), Qt::Key_Return);
        QCOMPARE(topic->text(), QString());
        QCOMPARE(row->hoursField()->text(), QString());
        QVERIFY(showsText(reg, "Halves"));
        QVERIFY(showsText(reg, "3h"));
        QVERIFY(showsText(reg, "2 CHAPTERS · 5H"));

        // Deleting at once: the first chapter's only topic, then the chapter.
        click(reg, "Delete topic Counting");
        QTRY_VERIFY(!showsText(reg, "Counting"));
        click(reg, "Delete chapter Numbers");
        QTRY_VERIFY(showsText(reg, "1 CHAPTER · 3H"));
        QTRY_COMPARE(s.app.fake.count("PUT", "/syllabus"), 1);
        const json::value body = s.app.fake.last("PUT", "/syllabus")->json();
        const json::array &chapters =
            body.at("grades").at(0).at("subjects").at(0).at("regulations").at(0).at("chapters").as_array();
        QCOMPARE(chapters.size(), std::size_t(1));
        QCOMPARE(chapters.at(0).at("name").as_string(), "Fractions");
        QCOMPARE(chapters.at(0).at("topics").at(0).at("hours").as_int64(), 3);

        click(reg, "Back");
        QTRY_VERIFY(s.top<SyllabusPage>());
        QVERIFY(showsText(page, "1 ch · 1 topics · 3 h"));
    }

    // A chapter's last topic removed from the keyboard: the focus stays in
    // that chapter's card, with its keyboard reason.
    void lastTopicRemovalKeepsFocusInItsCard()
    {
        Screen s(kTree);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        RegulationPage *reg = openRegulation(s, page, "Grade 1", "Mathematics", "Paper I");
        QVERIFY(reg);
        QAbstractButton *cross = nullptr;
        QVERIFY(waitUntil([&] { return (cross = findButton(reg, "Delete topic Counting")); }));
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        cross->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cross, Qt::Key_Space);
        QTRY_VERIFY(!showsText(reg, "Counting"));
        QVERIFY(settle(s.frame.get()));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->isVisible());
        QWidget *card = focus;
        while (card && card->objectName() != "ChapterCard")
            card = card->parentWidget();
        QVERIFY(card);
        QVERIFY(showsText(card, "Numbers"));
        QCOMPARE(focusReasonOf(focus), Qt::TabFocusReason);
    }

    // A topic or chapter removed from the keyboard hands the focus to the
    // same control of the record now in its place, else of the one before:
    // a second Space removes that one too, and the card stays open.
    // clang-format off
    void removalFocusesNeighbour_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("then");
        QTest::newRow("topic in the middle") << "Delete topic B" << "Delete topic C";
        QTest::newRow("last topic") << "Delete topic C" << "Delete topic B";
        QTest::newRow("first chapter") << "Delete chapter One" << "Delete chapter Two";
        QTest::newRow("last chapter") << "Delete chapter Two" << "Delete chapter One";
    }
    // clang-format on
    void removalFocusesNeighbour()
    {
        QFETCH(QString, removed);
        QFETCH(QString, then);
        Screen s(kTwoChapters);
        SyllabusPage *page = s.open();
        QVERIFY(page);
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        RegulationPage *reg = openRegulation(s, page, "G", "S", "R");
        QVERIFY(reg);
        QAbstractButton *b = nullptr;
        QVERIFY(waitUntil([&] { return (b = findButton(reg, removed)); }));
        QTest::keyClick(s.frame.get(), Qt::Key_Shift);
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b, Qt::Key_Space);
        QVERIFY(settle(s.frame.get()));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->isVisible());
        QCOMPARE(focus->accessibleName(), then);
        QCOMPARE(focusReasonOf(focus), Qt::TabFocusReason);
        QTest::keyClick(focus, Qt::Key_Space);
        QVERIFY(settle(s.frame.get()));
        QVERIFY(!findButton(reg, then));
        if (removed.startsWith("Delete topic"))
            QVERIFY(expanded(reg, "One"));
    }

    // A chapter of 2,000 topics, scrolled to its middle: removing a topic
    // there from the keyboard and adding one keep the list where it was and
    // the focus on the next topic, and the save holds every topic once.
    void largeChapterEditKeepsPlace()
    {
        QByteArray topics;
        for (int i = 0; i < 2000; ++i)
            topics += (i ? "," : "") + topicJson(i);
        Screen s(kBigHead + topics + "]}]}]}]}]}", 200, {600, 700});
        SyllabusPage *page = s.open();
        QVERIFY(page);
        s.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        RegulationPage *reg = openRegulation(s, page, "G", "S", "R");
        QVERIFY(reg);
        QVERIFY(waitUntil([&] { return findButton(reg, "Delete topic Topic 0"); }));
        // Only the rows near the view are made.
        const auto madeRows = [&] { return reg->findChildren<QWidget *>("TopicRow").size(); };
        QVERIFY(madeRows() < 200);
        QScrollArea *scroll = chapterScroll(reg);
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(settle(s.frame.get()));
        QTRY_VERIFY(bar->maximum() > 20000);
        bar->setValue(bar->maximum() / 2);
        QVERIFY(settle(s.frame.get()));
        // The first cross wholly in view.
        QAbstractButton *cross = nullptr;
        QVERIFY(waitUntil([&] {
            for (QAbstractButton *b : reg->findChildren<QAbstractButton *>())
                if (b->isVisible() && b->accessibleName().startsWith("Delete topic Topic ")) {
                    const int y = b->mapTo(scroll->viewport(), QPoint(0, 0)).y();
                    if (y >= 0 && y + b->height() <= scroll->viewport()->height() &&
                        (!cross || y < cross->mapTo(scroll->viewport(), QPoint(0, 0)).y()))
                        cross = b;
                }
            return cross != nullptr;
        }));
        const int k = cross->accessibleName().mid(QStringLiteral("Delete topic Topic ").size()).toInt();
        QVERIFY2(k > 100 && k < 1900, qPrintable(QString::number(k)));
        const int value = bar->value();
        const int y = cross->mapTo(scroll->viewport(), QPoint(0, 0)).y();
        QTest::keyClick(s.frame.get(), Qt::Key_Shift);
        cross->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cross, Qt::Key_Space);
        QVERIFY(settle(s.frame.get()));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->accessibleName(), QStringLiteral("Delete topic Topic %1").arg(k + 1));
        QCOMPARE(bar->value(), value);
        QCOMPARE(focus->mapTo(scroll->viewport(), QPoint(0, 0)).y(), y);
        QVERIFY(showsText(reg, "1999 topics · 1999h"));

        // An addition at the end, from the add row: the list and the rows in
        // view stay.
        QLineEdit *name = field(reg, "Topic");
        QVERIFY(name);
        name->setText("Added");
        auto *row = qobject_cast<TopicAddRow *>(name->parentWidget());
        QVERIFY(row);
        row->hoursField()->setText("5");
        const int before = bar->value();
        QMetaObject::invokeMethod(row, [row] { row->submit(); });
        QVERIFY(waitUntil([&] { return showsText(reg, "2000 topics · 2004h"); }));
        QVERIFY(settle(s.frame.get()));
        QCOMPARE(bar->value(), before);
        QVERIFY(madeRows() < 200);

        QTRY_COMPARE(s.app.fake.count("PUT", "/syllabus"), 1);
        const json::value body = s.app.fake.last("PUT", "/syllabus")->json();
        const json::array &saved = body.at("grades")
                                       .at(0)
                                       .at("subjects")
                                       .at(0)
                                       .at("regulations")
                                       .at(0)
                                       .at("chapters")
                                       .at(0)
                                       .at("topics")
                                       .as_array();
        QCOMPARE(saved.size(), std::size_t(2000));
        QSet<QString> names;
        for (const json::value &t : saved)
            names.insert(QString::fromStdString(std::string(t.at("name").as_string())));
        QCOMPARE(names.size(), 2000);
        QVERIFY(!names.contains(QStringLiteral("Topic %1").arg(k)));
        QVERIFY(names.contains("Added"));
        QCOMPARE(QString::fromStdString(std::string(saved.back().at("name").as_string())), QStringLiteral("Added"));
    }

    // A regulation of 120 chapters makes only the cards near the view, each
    // as tall as its own layout at a wide and a narrow width (long names
    // wrap there), also once a card is closed or gains a topic; the list
    // reaches its last chapter, and a card made again keeps what was typed
    // in it and whether it was open.
    void manyChaptersMadeNearTheView()
    {
        QByteArray chapters;
        for (int c = 0; c < 120; ++c) {
            const QByteArray name = "Chapter " + QByteArray::number(c) +
                                    (c % 3 == 0 ? " on the long and winding ways of rivers across the plains" : "");
            chapters += (c ? "," : "") + QByteArray("{\"id\":\"c") + QByteArray::number(c) + "\",\"name\":\"" + name +
                        "\",\"topics\":[";
            for (int t = 0; t < 3; ++t)
                chapters += (t ? "," : "") + QByteArray("{\"id\":\"t") + QByteArray::number(c * 10 + t) +
                            "\",\"name\":\"Topic " + QByteArray::number(c) + "." + QByteArray::number(t) +
                            (t == 1 ? " with a name long enough to wrap on a narrow card" : "") + "\",\"hours\":1}";
            chapters += "]}";
        }
        const QByteArray head = "{\"grades\":[{\"name\":\"G\",\"subjects\":[{\"name\":\"S\",\"regulations\":[{"
                                "\"name\":\"R\",\"chapters\":[";
        Screen s(head + chapters + "]}]}]}]}", 200, {900, 800});
        SyllabusPage *page = s.open();
        QVERIFY(page);
        RegulationPage *reg = openRegulation(s, page, "G", "S", "R");
        QVERIFY(reg);
        QVERIFY(waitUntil([&] { return findButton(reg, "Delete chapter Chapter 1"); }));
        const auto cards = [&] {
            QList<QWidget *> made;
            for (QWidget *c : reg->findChildren<QWidget *>("ChapterCard"))
                if (c->isVisible())
                    made << c;
            std::sort(made.begin(), made.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
            return made;
        };
        // Each card as tall as its layout, the next one made a gap below it
        // (or further, past cards not made): the first card that is not,
        // else nothing.
        const auto misplaced = [&] {
            const QList<QWidget *> made = cards();
            if (made.isEmpty())
                return QStringLiteral("no cards");
            for (qsizetype i = 0; i < made.size(); ++i) {
                QWidget *c = made.at(i);
                const QString name = c->findChild<QAbstractButton *>()->text();
                if (c->height() != c->heightForWidth(c->width()))
                    return QStringLiteral("%1: %2 high, its layout %3")
                        .arg(name)
                        .arg(c->height())
                        .arg(c->heightForWidth(c->width()));
                if (i > 0 && made.at(i - 1)->geometry().bottom() + 1 + Space::s > c->y())
                    return name + QStringLiteral(": over the card above");
            }
            return QString();
        };
        const auto heightsHold = [&] {
            const QString fault = misplaced();
            if (!fault.isEmpty())
                qInfo("%s", qPrintable(fault));
            return fault.isEmpty();
        };
        QVERIFY(cards().size() < 60);
        QVERIFY(heightsHold());
        s.frame->resize(420, 800);
        QVERIFY(settle(s.frame.get()));
        QVERIFY(heightsHold());

        // Closed, then a topic added to the card below it.
        click(reg, "Chapter 1");
        QVERIFY(settle(s.frame.get()));
        QVERIFY(!expanded(reg, "Chapter 1"));
        QVERIFY(heightsHold());
        QList<Input *> topicFields;
        for (Input *e : reg->findChildren<Input *>())
            if (e->hint() == "Topic" && e->isVisible())
                topicFields << e;
        QVERIFY(topicFields.size() > 1);
        QLineEdit *second = topicFields.at(1);
        auto *row = qobject_cast<TopicAddRow *>(second->parentWidget());
        QVERIFY(row);
        second->setText("A topic added to a card whose name is long enough to wrap as well");
        row->hoursField()->setText("2");
        QMetaObject::invokeMethod(row, [row] { row->submit(); });
        QVERIFY(waitUntil(
            [&] { return showsText(reg, "A topic added to a card whose name is long enough to wrap as well"); }));
        QVERIFY(settle(s.frame.get()));
        QVERIFY(heightsHold());

        // Something typed in the first card, then to the end and back.
        QLineEdit *first = topicFields.at(0);
        first->setText("Draft");
        QScrollArea *scroll = chapterScroll(reg);
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
        QVERIFY(waitUntil([&] { return findButton(reg, "Delete chapter Chapter 119"); }));
        QVERIFY(!findButton(reg, "Delete chapter Chapter 1"));
        QVERIFY(settle(s.frame.get()));
        QVERIFY(heightsHold());
        bar->setValue(0);
        QVERIFY(waitUntil([&] { return findButton(reg, "Delete chapter Chapter 1"); }));
        QVERIFY(settle(s.frame.get()));
        QVERIFY(!expanded(reg, "Chapter 1"));
        QVERIFY(expanded(reg, "Chapter 2"));
        QWidget *card0 = nullptr;
        for (QWidget *c : cards())
            if (findButton(c, "Delete chapter Chapter 0 on the long and winding ways of rivers across the plains"))
                card0 = c;
        QVERIFY(card0);
        QVERIFY(field(card0, "Topic"));
        QCOMPARE(field(card0, "Topic")->text(), QStringLiteral("Draft"));
        QVERIFY(heightsHold());
    }

    // clang-format off
    void profileFigures_data()
    {
        QTest::addColumn<QByteArray>("chapters");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<QList<double>>("bars");
        const auto ch = [](int hours) {
            return QByteArray(R"({"name":"c","topics":[{"name":"t","hours":)") + QByteArray::number(hours) + "}]}";
        };
        QTest::newRow("2, 0, 6") << ch(2) + "," + ch(0) + "," + ch(6) << QStringList{"3", "3", "8h", "2.7h"}
                                 << QList<double>{1.0 / 3, 0, 1};
        QTest::newRow("none") << QByteArray() << QStringList{"0", "0", "0h", "0.0h"} << QList<double>{};
        QTest::newRow("all zero") << ch(0) + "," + ch(0) << QStringList{"2", "2", "0h", "0.0h"}
                                  << QList<double>{0, 0};
        QTest::newRow("negative") << ch(-3) + "," + ch(2) << QStringList{"2", "2", "-1h", "-0.5h"}
                                  << QList<double>{0, 1};
        QTest::newRow("half up") << ch(1) + "," + ch(0) + "," + ch(0) + "," + ch(0)
                                 << QStringList{"4", "4", "1h", "0.3h"} << QList<double>{1, 0, 0, 0};
    }
    // clang-format on
    void profileFigures()
    {
        QFETCH(QByteArray, chapters);
        QFETCH(QStringList, tiles);
        QFETCH(QList<double>, bars);
        Screen s(R"({"grades":[{"name":"G","subjects":[{"name":"S","regulations":[{"name":"R","chapters":[)" +
                 chapters + "]}]}]}]}");
        SyllabusPage *page = s.open();
        QVERIFY(page);
        RegulationPage *reg = openRegulation(s, page, "G", "S", "R");
        QVERIFY(reg);
        if (bars.isEmpty())
            QVERIFY(showsText(reg, "No chapters yet. Add the first below."));
        click(reg, "PROFILE");
        QCOMPARE(reg->tab(), 0);
        QStringList shown;
        for (StatTile *t : reg->findChildren<StatTile *>())
            if (t->isVisibleTo(reg))
                shown << t->value();
        QCOMPARE(shown, tiles);
        QList<double> filled;
        for (Meter *m : reg->findChildren<Meter *>())
            if (m->isVisibleTo(reg))
                filled << m->fraction();
        QCOMPARE(filled.size(), bars.size());
        for (int i = 0; i < bars.size(); ++i)
            QVERIFY2(qAbs(filled[i] - bars[i]) < 1e-9, qPrintable(QString::number(filled[i])));
        if (bars.isEmpty())
            QVERIFY(showsText(reg, "No chapters yet — add chapters to see the breakdown."));
    }

    void tileColumns()
    {
        Screen s(R"({"grades":[{"name":"G","subjects":[{"name":"S","regulations":[{"name":"R"}]}]}]})", 200,
                 {420, 700});
        SyllabusPage *page = s.open();
        QVERIFY(page);
        RegulationPage *reg = openRegulation(s, page, "G", "S", "R");
        QVERIFY(reg);
        click(reg, "PROFILE");
        QTRY_COMPARE(reg->tileColumns(), 2);
        s.frame->resize(1000, 700);
        QTRY_COMPARE(reg->tileColumns(), 4);
    }

    // In the extra scope the second tab has its own name.
    void extraScopeTabName()
    {
        Screen s(R"({"grades":[{"name":"G","subjects":[{"name":"S","regulations":[{"name":"R"}]}]}]})");
        SyllabusPage *page = s.open();
        QVERIFY(page);
        click(page, "EXTRA-CURRICULAR");
        QTRY_VERIFY(page->controller().loaded());
        RegulationPage *reg = openRegulation(s, page, "G", "S", "R");
        QVERIFY(reg);
        QVERIFY(findButton(reg, "CURRICULUM SYLLABUS"));
        QVERIFY(!findButton(reg, "CHAPTERS"));
    }

    // clang-format off
    void hours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("hours");
        QTest::newRow("whole") << "3" << qint64(3);
        QTest::newRow("spaces") << " 4 " << qint64(4);
        QTest::newRow("negative") << "-2" << qint64(-2);
        QTest::newRow("plus") << "+5" << qint64(5);
        QTest::newRow("fraction") << "2.5" << qint64(0);
        QTest::newRow("word") << "two" << qint64(0);
        QTest::newRow("blank") << "" << qint64(0);
        QTest::newRow("huge") << "99999999999999999999" << std::numeric_limits<qint64>::max();
        QTest::newRow("huge negative") << "-99999999999999999999" << std::numeric_limits<qint64>::min();
    }
    // clang-format on
    void hours()
    {
        QFETCH(QString, text);
        QFETCH(qint64, hours);
        QCOMPARE(TopicAddRow::parseHours(text), hours);
    }

    // A blank topic name adds nothing and both fields keep what they hold.
    void blankTopicName()
    {
        int added = 0;
        TopicAddRow row([&](const QString &, qint64) { ++added; });
        row.nameField()->setText("  ");
        row.hoursField()->setText("4");
        QTest::mouseClick(row.button(), Qt::LeftButton);
        QCOMPARE(added, 0);
        QCOMPARE(row.nameField()->text(), QStringLiteral("  "));
        QCOMPARE(row.hoursField()->text(), QStringLiteral("4"));
    }
};

QTEST_MAIN(TstSyllabusPage)
#include "tst_syllabus_page.moc"
