// Closing the window or signing out just after an edit: what the editor
// keeps back is sent and the writes under way end first, so the service has
// every edit. The application as the launcher runs it: its window, the
// institute signed in, the syllabus editor reached from the hub.

#include "core/api_client.h"
#include "core/json.h"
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

    Window()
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
        app = new IlvaranApp(host, fake.client(dir.path() + "/.cookies"), std::move(settings));
        window.show();
    }
    SyllabusService &service() const { return app->scope().service<SyllabusService>(); }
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

    // A save the service never answers holds the close only up to the cap;
    // then it is cut off while the loop still runs, and the window closes.
    void closeGivesUpAtTheCap()
    {
        Window w;
        w.app->setCloseCap(400);
        w.fake.on("PUT", "/syllabus").hang();
        SyllabusPage *page = w.openEditor();
        QVERIFY(page);
        QVERIFY(click(page, "Grade 1"));
        QVERIFY(typeIn(page, "e.g. Mathematics", "Physics"));
        QVERIFY(!w.window.close());
        QTRY_COMPARE(w.fake.count("PUT", "/syllabus"), 1);
        QTRY_VERIFY(!w.window.isVisible());
        QVERIFY(!w.saving());
        QTRY_COMPARE(w.fake.hangUps().size(), 1);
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
