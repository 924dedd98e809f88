// Closing the window or signing out just after an edit: what the editor
// keeps back is sent and the writes under way end first, however long they
// take, so the service has every edit; a write that does not reach it keeps
// the window, which says so. The application as the launcher runs it: its
// window, the institute signed in, the syllabus editor reached from the hub.

#include "core/api_client.h"
#include "core/json.h"
#include "main/closing_notice.h"
#include "main/ilvaran_app.h"
#include "services/syllabus_service.h"
#include "state/app_scope.h"
#include "state/auth_controller.h"
#include "state/settings_controller.h"
#include "state/syllabus_controller.h"
#include "support/fake_service.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/syllabus/regulation_page.h"
#include "ui/institute/syllabus/syllabus_page.h"
#include "ui/widgets/fields.h"

#include <QAccessible>
#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

const QByteArray kMe = R"({"user":{"name":"Meera","email":"m@oak.example","role":"trainer",)"
                       R"("trainerType":"institution","institutionName":"Oakvantry High"}})";
const QByteArray kTree = R"({"grades":[{"id":"g1","name":"Grade 1","subjects":[
  {"id":"s1","name":"Mathematics","regulations":[{"id":"r1","name":"Paper I","chapters":[]}]}]}]})";

// The window as the launcher makes it, with the application in it.
struct Window {
    FakeService fake;
    QTemporaryDir dir;
    QMainWindow window;
    IlvaranApp *app = nullptr;

    // `receiveMs`: the client's receive time-out.
    explicit Window(int receiveMs = 10000)
    {
        fake.on("GET", "/auth/me").json(kMe);
        fake.on("GET", "/auth/demo-accounts").json("{}");
        fake.on("GET", "/syllabus").json(kTree);
        fake.on("GET", "/profile").json(R"({"institutionName":"Oakvantry High"})");
        fake.on("POST", "/auth/logout").json("{}");
        auto settings = std::make_unique<SettingsController>(dir.path());
        await(settings->load());
        auto *host = new QWidget;
        window.setCentralWidget(host);
        window.resize(1000, 800);
        app = new IlvaranApp(host, fake.client(dir.path() + "/.cookies", 10000, receiveMs), std::move(settings));
        window.show();
    }
    SyllabusService &service() const { return app->scope().service<SyllabusService>(); }
    ClosingNotice *notice() const { return app->closingNotice(); }
    bool says(const QString &title) const { return notice()->isVisible() && notice()->title() == title; }
    bool saving() const { return service().saving(SyllabusScope::curriculum); }

    // The editor, opened from the hub's tile and loaded.
    SyllabusPage *openEditor()
    {
        QAbstractButton *tile = nullptr;
        if (!waitUntil([&] { return (tile = findButton(&window, "Syllabus Management")); }))
            return nullptr;
        QTest::mouseClick(tile, Qt::LeftButton);
        SyllabusPage *page = nullptr;
        waitUntil([&] { return (page = window.findChild<SyllabusPage *>()) && page->controller().loaded(); });
        return page;
    }
};

QLineEdit *field(const QWidget *root, const QString &hint)
{
    for (Input *e : root->findChildren<Input *>())
        if (e->hint() == hint && e->isVisibleTo(root->window()))
            return e;
    return nullptr;
}

bool typeIn(const QWidget *root, const QString &hint, const QString &text)
{
    QLineEdit *e = field(root, hint);
    if (!e)
        return false;
    e->setFocus();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    return true;
}

bool click(const QWidget *root, const QString &name)
{
    QAbstractButton *b = findButton(root, name);
    if (b)
        QTest::mouseClick(b, Qt::LeftButton);
    return b;
}

// The names at one level of a saved tree: the grades, or the subjects of
// the first grade, or the chapters of its first regulation.
QStringList savedNames(const Request &put, int depth)
{
    json::array level = put.json().at("grades").as_array();
    const char *const below[] = {"subjects", "regulations", "chapters"};
    for (int i = 0; i < depth; ++i)
        level = level.at(0).at(below[i]).as_array();
    QStringList names;
    for (const json::value &v : level)
        names << dec::text(v.as_object(), "name");
    return names;
}

} // namespace

class TstCloseDrain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The window closed 200 ms after the last edit, before its save was due:
    // the close waits while the save goes out and ends, typing meanwhile goes
    // nowhere, and then the window closes. On the editor and on the
    // regulation screen above it.
    // clang-format off
    void closeSendsTheLastEdits_data()
    {
        QTest::addColumn<bool>("regulation");
        QTest::newRow("syllabus editor") << false;
        QTest::newRow("regulation screen") << true;
    }
    // clang-format on
    void closeSendsTheLastEdits()
    {
        QFETCH(bool, regulation);
        Window w;
        w.fake.on("PUT", "/syllabus").json("{}").delay(300);
        SyllabusPage *page = w.openEditor();
        QVERIFY(page);
        QVERIFY(click(page, "Grade 1"));
        QStringList expected;
        int depth = 1;
        QString hint = "e.g. Mathematics";
        if (regulation) {
            QVERIFY(click(page, "Mathematics"));
            QVERIFY(click(page, "Paper I"));
            QVERIFY(waitUntil([&] { return w.window.findChild<RegulationPage *>(); }));
            depth = 3;
            hint = "Chapter name";
        } else {
            expected << "Mathematics";
        }
        QWidget *top = regulation ? static_cast<QWidget *>(w.window.findChild<RegulationPage *>()) : page;
        for (const char *name : {"Physics", "Chemistry", "Biology"}) {
            QVERIFY2(typeIn(top, hint, name), name);
            expected << name;
        }
        // The edits are still waiting for their save when the window closes,
        // however slow the machine: no turn of the loop has come since.
        stall(200);
        QCOMPARE(w.fake.count("PUT", "/syllabus"), 0);

        QVERIFY(!w.window.close()); // refused for now
        QVERIFY(w.app->closing());
        QVERIFY(w.window.isVisible());
        QVERIFY(typeIn(top, hint, "Zoology"));
        QCOMPARE(field(top, hint)->text(), QString());
        QVERIFY(holdsUntil([&] { return w.window.isVisible() || !w.saving(); }, [&] { return !w.window.isVisible(); }));
        QCOMPARE(w.fake.count("PUT", "/syllabus"), 1);
        QCOMPARE(savedNames(*w.fake.last("PUT", "/syllabus"), depth), expected);
        QVERIFY(w.fake.hangUps().isEmpty());
    }

    // A save answered only after 8 s: the window waits for it, saying so,
    // and closes once it is stored.
    void closeWaitsForASlowSave()
    {
        Window w(30000);
        w.fake.on("PUT", "/syllabus").json("{}").delay(8000);
        SyllabusPage *page = w.openEditor();
        QVERIFY(page);
        QVERIFY(click(page, "Grade 1"));
        QVERIFY(typeIn(page, "e.g. Mathematics", "Physics"));
        QVERIFY(!w.window.close());
        QTRY_VERIFY(w.says(ClosingNotice::kSaving));
        QTRY_COMPARE(w.fake.count("PUT", "/syllabus"), 1);
        QVERIFY(holdsUntil([&] { return w.window.isVisible() || !w.saving(); }, [&] { return !w.window.isVisible(); },
                           30000));
        QCOMPARE(w.fake.count("PUT", "/syllabus"), 1);
        QCOMPARE(savedNames(*w.fake.last("PUT", "/syllabus"), 1), QStringList({"Mathematics", "Physics"}));
        QVERIFY(w.fake.hangUps().isEmpty());
    }

    // A save held back by the service (for a minute): 12 s after the close
    // the window is still there, saying that it saves in an alert dialog
    // that holds the focus itself, and takes no input but the notice's: a
    // stray Return or Esc drops nothing. QUIT NOW, a Tab away, cuts the save
    // off and closes.
    void heldSaveKeepsTheWindow()
    {
        Window w(30000);
        w.fake.on("PUT", "/syllabus").json("{}").held();
        SyllabusPage *page = w.openEditor();
        QVERIFY(page);
        QVERIFY(click(page, "Grade 1"));
        QVERIFY(typeIn(page, "e.g. Mathematics", "Physics"));
        QVERIFY(!w.window.close());
        QTRY_COMPARE(w.fake.count("PUT", "/syllabus"), 1);
        quietFor(12000);
        QVERIFY(w.window.isVisible());
        QVERIFY(w.app->closing());
        QVERIFY(w.says(ClosingNotice::kSaving));
        QVERIFY(renderShot(&w.window, QStringLiteral(ILV_SCREENSHOTS "/close/closing_saving.png")));
        QWidget *dialog = w.notice()->findChild<QWidget *>("ClosingCard");
        QVERIFY(dialog && dialog->hasFocus());
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(dialog);
        QCOMPARE(heard->role(), QAccessible::AlertMessage);
        QCOMPARE(heard->text(QAccessible::Name), ClosingNotice::kSaving);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape})
            QTest::keyClick(QApplication::focusWidget(), key);
        quietFor(200);
        QVERIFY(w.window.isVisible());
        QVERIFY(w.says(ClosingNotice::kSaving));
        QVERIFY(w.fake.hangUps().isEmpty());
        QAbstractButton *quit = findButton(w.notice(), "QUIT NOW");
        QVERIFY(quit && !quit->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(quit->hasFocus());
        QVERIFY(typeIn(page, "e.g. Mathematics", "Zoology"));
        QCOMPARE(field(page, "e.g. Mathematics")->text(), QString());
        QTest::mouseClick(quit, Qt::LeftButton);
        QTRY_VERIFY(!w.window.isVisible());
        QTRY_COMPARE(w.fake.hangUps().size(), 1);
        QCOMPARE(w.fake.count("PUT", "/syllabus"), 1);
    }

    // A save refused before the close is sent once more by it; stored, the
    // window closes.
    void closeSendsAFailedSaveAgain()
    {
        Window w;
        w.fake.on("PUT", "/syllabus").json(500, "{}");
        SyllabusPage *page = w.openEditor();
        QVERIFY(page);
        QVERIFY(click(page, "Grade 1"));
        QVERIFY(typeIn(page, "e.g. Mathematics", "Physics"));
        QTRY_VERIFY(page->controller().saveFailed() && !w.saving());
        QCOMPARE(w.fake.count("PUT", "/syllabus"), 1);
        w.fake.on("PUT", "/syllabus").json("{}");
        QVERIFY(!w.window.close());
        QTRY_VERIFY(!w.window.isVisible());
        QCOMPARE(w.fake.count("PUT", "/syllabus"), 2);
        QCOMPARE(savedNames(*w.fake.last("PUT", "/syllabus"), 1), QStringList({"Mathematics", "Physics"}));
    }

    // A write that is not stored as the window closes (refused, or
    // unanswered past its time-out): the window stays and says which. Esc
    // stays and gives it back; the next close sends the unsaved tree once
    // more, and QUIT ANYWAY after it closes.
    void closeAfterAWriteThatFailed()
    {
        Window w(1500);
        w.fake.on("PUT", "/syllabus").json(500, "{}");
        SyllabusPage *page = w.openEditor();
        QVERIFY(page);
        QVERIFY(click(page, "Grade 1"));
        QVERIFY(typeIn(page, "e.g. Mathematics", "Physics"));
        QVERIFY(!w.window.close()); // before the save was due: the close sends it
        QTRY_VERIFY(w.says(ClosingNotice::kFailed));
        QCOMPARE(w.notice()->text(), ClosingNotice::kRefusedText);
        QCOMPARE(w.fake.count("PUT", "/syllabus"), 1);
        QVERIFY(renderShot(&w.window, QStringLiteral(ILV_SCREENSHOTS "/close/closing_failed.png")));
        quietFor(100);
        QVERIFY(w.window.isVisible());
        QAbstractButton *stay = findButton(w.notice(), "STAY");
        QVERIFY(stay && stay->hasFocus());
        QTest::keyClick(stay, Qt::Key_Escape);
        QTRY_VERIFY(!w.notice()->isVisible());
        QVERIFY(!w.app->closing());
        QCOMPARE(w.fake.count("PUT", "/syllabus"), 1);

        w.fake.on("PUT", "/syllabus").hang();
        QVERIFY(!w.window.close());
        QTRY_COMPARE(w.fake.count("PUT", "/syllabus"), 2);
        QCOMPARE(savedNames(*w.fake.last("PUT", "/syllabus"), 1), QStringList({"Mathematics", "Physics"}));
        QTRY_VERIFY(w.says(ClosingNotice::kSaving) || w.says(ClosingNotice::kFailed));
        QTRY_VERIFY_WITH_TIMEOUT(w.says(ClosingNotice::kFailed), 10000);
        QCOMPARE(w.notice()->text(), ClosingNotice::kUnansweredText);
        QVERIFY(w.window.isVisible());
        QTest::mouseClick(findButton(w.notice(), "QUIT ANYWAY"), Qt::LeftButton);
        QTRY_VERIFY(!w.window.isVisible());
        QCOMPARE(w.fake.count("PUT", "/syllabus"), 2);
    }

    // Signing out while the editor's last save is still on its way: the
    // sign-out goes to the service only after the save has ended.
    void signOutAfterTheSave()
    {
        Window w;
        w.fake.on("PUT", "/syllabus").json("{}").delay(400);
        SyllabusPage *page = w.openEditor();
        QVERIFY(page);
        QVERIFY(click(page, "Grade 1"));
        QVERIFY(typeIn(page, "e.g. Mathematics", "Physics"));
        QVERIFY(click(&w.window, "Back")); // the editor goes and sends its save
        QVERIFY(waitUntil([&] { return w.fake.count("PUT", "/syllabus") == 1; }));
        QVERIFY(w.saving());
        QVERIFY(waitUntil([&] { return click(&w.window, "ACCOUNT"); }));
        QAbstractButton *signOut = nullptr;
        QVERIFY(waitUntil([&] { return (signOut = findButton(&w.window, "SIGN OUT")); }));
        QTest::mouseClick(signOut, Qt::LeftButton);
        const auto loggedOut = [&] { return w.fake.count("POST", "/auth/logout") == 1; };
        QVERIFY(holdsUntil([&] { return !loggedOut() || !w.saving(); }, loggedOut));
        QCOMPARE(savedNames(*w.fake.last("PUT", "/syllabus"), 1), QStringList({"Mathematics", "Physics"}));
        QVERIFY(waitUntil([&] { return !w.app->scope().auth().user(); }));
    }
};

QTEST_MAIN(TstCloseDrain)
#include "tst_close_drain.moc"
