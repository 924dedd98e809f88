// The sign-up screen: the username check, the role and type choices and the
// submission, driven as a person would.

#include "main/root.h"
#include "state/auth_controller.h"
#include "support/alert_checks.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/login/login_page.h"
#include "ui/login/signup_page.h"
#include "ui/widgets/callout.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/root_frame.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace ilv;
using namespace ilv::test;
using Status = SignupPage::Status;

namespace {

// The tests type and click in the sign-up page, wait for its status or for AuthController, and
// then compare what the fake service received. Typing a username sets the status to Checking at
// once, a pause follows, then one request, whose reply decides the mark and whether CREATE ACCOUNT
// is available. Submitting posts the form and keeps the shared AuthController busy until the
// reply. This helper must run before a page is used, because it waits until the controller's own
// start-up request is over. Two answers given for one path are used in their order.
void signedOut(TestApp &app, const QByteArray &demo = "{}")
{
    app.fake.on("GET", "/auth/me").json(R"({"user":null})");
    app.fake.on("GET", "/auth/demo-accounts").json(demo);
    QVERIFY(waitUntil([] { return !lookup<AuthController>().busy(); }));
}

// Gives null when nothing of that name is found or when it is not a line edit. The tests also use
// the null to show that a field is absent.
QLineEdit *field(const QWidget *page, const QString &name) { return qobject_cast<QLineEdit *>(findByName(page, name)); }

// The text goes in key by key after whatever the field holds, so the page reacts to every letter
// as it would to a person. A missing field fails the test but returns from this helper only.
void type(const QWidget *page, const QString &name, const QString &text)
{
    QLineEdit *f = field(page, name);
    QVERIFY2(f, qPrintable(name));
    QTest::keyClicks(f, text);
}

// Counts from the start of the test, so the numbers expected below are totals and not the requests
// since the last step.
int checks(TestApp &app) { return app.fake.count("GET", "/auth/check-username"); }

// Whether CREATE ACCOUNT would act on a press now.
bool canCreate(const QWidget *page)
{
    // isAvailable is asked instead of isEnabled, because a busy button keeps the focus, as
    // busyButtonKeepsTheFocus checks, and a disabled widget would lose it.
    auto *b = qobject_cast<Button *>(findButton(page, "CREATE ACCOUNT"));
    return b && b->isAvailable();
}

// The window's content as the application builds it, the sign-up page
// pushed above the home screen.
struct Pushed {
    // The page is held by a QPointer since it is deleted when the screen closes. The pointer then
    // turns null, which is how trainerTypes sees the closing.
    TestFrame frame;
    QPointer<SignupPage> page;
    explicit Pushed(TestApp &app, QSize size = {480, 900}) : frame(*app.settings)
    {
        // An empty widget is enough as the home screen. It counts as depth 1, so the pushed page
        // stands at depth 2.
        frame.setHome(new QWidget);
        page = new SignupPage;
        nav::show(frame.home(), page);
        frame.resize(size);
        frame.show();
    }
};

// The reply names an individual trainer for both rows of trainerTypes. That does no harm, as they
// compare the body sent and need just some user in return.
constexpr auto kTrainer = R"({"user":{"name":"Asha","role":"trainer","trainerType":"individual"}})";

} // namespace

// Each test creates its application, or the FramedPage that holds one, before the page, so the
// services outlive the widgets that use them.
class TstSignupPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneCheckAfterThePause()
    {
        TestApp app;
        signedOut(app);
        app.fake.on("GET", "/auth/check-username").json(R"({"available":true})");
        SignupPage page;
        page.show();
        // The blanks around the name are deliberate: the query below must carry "Asha K" without
        // them.
        type(&page, "Full name", " Asha K ");
        QLineEdit *user = field(&page, "Username");
        QTest::keyClicks(user, "as");
        // The mark and the block on the button come with the first keystroke, before a request has
        // gone out.
        QVERIFY(showsText(&page, "checking…"));
        QVERIFY(!canCreate(&page));
        // 600 ms after the first keystroke and with no turn of the loop
        // between: the last one restarted the wait, which runs whole after it.
        // The clock starts before that keystroke, so a busy machine only
        // lengthens what it reads; the wait's timer may end up to 5 % early
        // (a coarse timer), and one that kept the first keystroke's start
        // would send the check right after the second stall.
        stall(300);
        QElapsedTimer sinceLast;
        sinceLast.start();
        QTest::keyClicks(user, "h");
        stall(300);
        QVERIFY(waitUntil([&] { return checks(app) == 1; }));
        // Multiplying before dividing keeps the integer result right: a delay of 500 would give a
        // floor of 475, while 95 / 100 alone is 0.
        QVERIFY2(sinceLast.elapsed() >= SignupPage::kCheckDelayMs * 95 / 100,
                 qPrintable(QString::number(sinceLast.elapsed())));
        QVERIFY(waitUntil([&] { return page.usernameStatus() == Status::Available; }));
        QCOMPARE(checks(app), 1);
        const auto query = app.fake.last("GET", "/auth/check-username")->queryItems();
        // Three keystrokes led to one request, which carries the whole text "ash". The full name
        // goes along with it.
        QCOMPARE(query, (QList<QPair<QString, QString>>{{"username", "ash"}, {"name", "Asha K"}}));
        QVERIFY(showsText(&page, "✓ available"));
        QVERIFY(canCreate(&page));

        // Clearing the field: no mark, no request, no block.
        QTest::keyClick(user, Qt::Key_A, Qt::ControlModifier);
        // With everything selected, one Backspace empties the field in a single edit, so no
        // shorter name is left over to start another check.
        QTest::keyClick(user, Qt::Key_Backspace);
        QCOMPARE(page.usernameStatus(), Status::Idle);
        QVERIFY(!showsText(&page, "✓ available"));
        QVERIFY(!showsText(&page, "checking…"));
        // The username is optional: an empty field does not block the button.
        QVERIFY(canCreate(&page));
        // Longer than the pause, so a check still scheduled for the old text would be counted.
        quietFor(600);
        QCOMPARE(checks(app), 1);
    }

    void staleReplyChangesNothing()
    {
        TestApp app;
        signedOut(app);
        // Both replies are held until release() is called, so the test and not the clock decides
        // which one arrives when.
        app.fake.on("GET", "/auth/check-username").json(R"({"available":false,"suggestions":["old_1"]})").held();
        app.fake.on("GET", "/auth/check-username").json(R"({"available":true})").held();
        SignupPage page;
        page.show();
        QLineEdit *user = field(&page, "Username");
        QTest::keyClicks(user, "old");
        QVERIFY(waitUntil([&] { return checks(app) == 1; }));
        QTest::keyClicks(user, "er");
        // The first reply lands while the field holds "older"; the second
        // waits until the first has had its time.
        app.fake.release();
        QVERIFY(app.fake.waitUntilIdle());
        // Time for the page to act on the late reply, if it were going to.
        quietFor(200);
        // The second reply is still held, so the status must be Checking whether or not the second
        // request has gone out yet. Another status here could only come from the reply for "old".
        QCOMPARE(page.usernameStatus(), Status::Checking);
        QVERIFY(!findButton(&page, "old_1"));
        QVERIFY(waitUntil([&] { return checks(app) == 2; }));
        app.fake.release();
        QVERIFY(waitUntil([&] { return page.usernameStatus() == Status::Available; }));
        // The username is the first item of the query, as oneCheckAfterThePause shows.
        QCOMPARE(app.fake.last("GET", "/auth/check-username")->queryItems().first().second, QString("older"));
        QCOMPARE(checks(app), 2);
    }

    // clang-format off
    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("message");
        QTest::newRow("available") << QByteArray(R"({"available":true})") << int(Status::Available)
                                   << "✓ available" << QString();
        QTest::newRow("taken") << QByteArray(R"({"available":false})") << int(Status::Taken) << "✕ taken"
                               << "That username is already taken.";
        // "invalid" outweighs "available":true, and an empty message is replaced by the page's own
        // text.
        QTest::newRow("invalid, empty message") << QByteArray(R"({"invalid":true,"message":"","available":true})")
                                                << int(Status::Invalid) << "✕ taken" << "Invalid username.";
        // The tags must appear as typed characters, so the label may not treat the service's text
        // as rich text.
        QTest::newRow("invalid, service text is plain")
            << QByteArray(R"({"invalid":true,"message":"<b>3 to 20</b> letters"})") << int(Status::Invalid)
            << "✕ taken" << "<b>3 to 20</b> letters";
        QTest::newRow("available missing") << QByteArray(R"({})") << int(Status::Taken) << "✕ taken"
                                           << "That username is already taken.";
        // Just the JSON value true means available. Text, a number or a missing key all count as
        // taken, so a malformed reply cannot free a name.
        QTest::newRow("available as text") << QByteArray(R"({"available":"true"})") << int(Status::Taken)
                                           << "✕ taken" << "That username is already taken.";
        QTest::newRow("available as number") << QByteArray(R"({"available":1})") << int(Status::Taken)
                                             << "✕ taken" << "That username is already taken.";
    }
    // clang-format on
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, mark);
        QFETCH(QString, message);
        TestApp app;
        signedOut(app);
        app.fake.on("GET", "/auth/check-username").json(reply);
        SignupPage page;
        page.show();
        QTest::keyClicks(field(&page, "Username"), "asha");
        // Typing has already set Checking, so this wait cannot end early on the Idle state of an
        // untouched page.
        QVERIFY(waitUntil([&] { return page.usernameStatus() != Status::Checking; }));
        QCOMPARE(int(page.usernameStatus()), status);
        QVERIFY(showsText(&page, mark));
        auto *shown = page.findChild<QLabel *>("UsernameMessage");
        // isVisibleTo asks about the label's own state within the page. For an available name the
        // label must be hidden, not merely empty.
        QCOMPARE(shown->isVisibleTo(&page), !message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(shown->text(), message);
            QCOMPARE(shown->textFormat(), Qt::PlainText);
        }
        QCOMPARE(canCreate(&page), status == int(Status::Available));
    }

    // clang-format off
    void failedCheckReturnsToIdle_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("refused") << 400;
        QTest::newRow("server error") << 500;
    }
    // clang-format on
    void failedCheckReturnsToIdle()
    {
        QFETCH(int, code);
        TestApp app;
        signedOut(app);
        // The first reply is a refusal with a suggestion. That way the test can see the mark go
        // and the suggestion stay when the next check fails.
        app.fake.on("GET", "/auth/check-username").json(R"({"available":false,"suggestions":["asha_1"]})");
        SignupPage page;
        page.show();
        QLineEdit *user = field(&page, "Username");
        QTest::keyClicks(user, "asha");
        QVERIFY(waitUntil([&] { return page.usernameStatus() == Status::Taken; }));
        // Given after the first reply was used, so this answer serves the check that the added "x"
        // starts.
        app.fake.on("GET", "/auth/check-username").json(code, R"({"message":"no"})");
        QTest::keyClicks(user, "x");
        QVERIFY(waitUntil([&] { return page.usernameStatus() == Status::Idle; }));
        QVERIFY(!showsText(&page, "✕ taken"));
        QVERIFY(!showsText(&page, "checking…"));
        // A check that could not be made does not block signing up. The decision is left to the
        // registration itself.
        QVERIFY(canCreate(&page));
        // The suggestions stay.
        QVERIFY(findButton(&page, "asha_1"));
    }

    void takingASuggestion()
    {
        TestApp app;
        signedOut(app);
        app.fake.on("GET", "/auth/check-username").json(R"({"available":false,"suggestions":["asha_1","asha.k"]})");
        SignupPage page;
        page.show();
        QTest::keyClicks(field(&page, "Username"), "asha");
        QVERIFY(waitUntil([&] { return findButton(&page, "asha.k"); }));
        QVERIFY(showsText(&page, "Try:"));
        // The delay keeps the second reply away for a while, so the mark seen right after the tap
        // cannot come from it.
        app.fake.on("GET", "/auth/check-username").json(R"({"available":true})").delay(100);
        QAbstractButton *chip = findButton(&page, "asha.k");
        QCOMPARE(chip->cursor().shape(), Qt::PointingHandCursor);
        // The clock starts before the tap; a coarse timer may fire up to 5 %
        // early.
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(field(&page, "Username")->text(), QString("asha.k"));
        // The chip goes with the suggestions; the focus is back in the field.
        QTRY_COMPARE(page.focusWidget(), field(&page, "Username"));
        // The suggested name counts as available at once, on the strength of the earlier reply.
        // The check that confirms it is still to come.
        QVERIFY(showsText(&page, "✓ available"));
        QVERIFY(!showsText(&page, "Try:"));
        QVERIFY(!findButton(&page, "asha_1"));
        QVERIFY(canCreate(&page));
        // Checked again after the pause.
        QVERIFY(waitUntil([&] { return checks(app) == 2; }));
        // The tap starts the same pause as a keystroke does, so the request may not go out
        // immediately.
        QVERIFY2(t.elapsed() >= SignupPage::kCheckDelayMs * 95 / 100, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(app.fake.last("GET", "/auth/check-username")->queryItems().first().second, QString("asha.k"));
    }

    void studentSendsNoTrainerFields()
    {
        TestApp app;
        signedOut(app);
        app.fake.on("POST", "/auth/register").json(R"({"user":{"name":"Kiran","role":"student"}})");
        SignupPage page;
        page.resize(480, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Both fields are filled while the role is still trainer. Their text must not reach the
        // request once the role has changed.
        type(&page, "Institution name", "Oakvantry");
        type(&page, "Store name", "Oak store");
        QTest::mouseClick(findButton(&page, "Student"), Qt::LeftButton);
        QVERIFY(!field(&page, "Institution name"));
        QVERIFY(!field(&page, "Store name"));
        // The choice of trainer type goes away together with the two trainer fields.
        QVERIFY(!findButton(&page, "Coaching"));
        type(&page, "Full name", "Kiran");
        type(&page, "Email", "k@x.in");
        type(&page, "Password", "abc");
        QTest::mouseClick(findButton(&page, "CREATE ACCOUNT"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return app.fake.count("POST", "/auth/register") == 1; }));
        // The whole body is compared, so an extra key would fail. The username was left empty, and
        // its key is absent instead of being sent as an empty text.
        QCOMPARE(app.fake.last("POST", "/auth/register")->body,
                 QByteArray(R"({"name":"Kiran","email":"k@x.in","password":"abc","role":"student"})"));
    }

    // clang-format off
    void trainerTypes_data()
    {
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("nameLabel"); // empty: no name field
        QTest::addColumn<QByteArray>("body");
        // The institution name has been typed before this type is chosen, yet the expected body
        // has no institutionName, since an individual has no such field.
        QTest::newRow("individual") << "Individual" << QString()
                                    << QByteArray(R"({"name":"Asha","email":"a@x.in","password":"pw","role":"trainer","username":"asha","trainerType":"individual","storeName":"Asha's"})");
        // The same typed text is kept here under its new label and sent as "Sunrise", without the
        // blanks around it.
        QTest::newRow("coaching") << "Coaching" << "COACHING CENTRE NAME"
                                  << QByteArray(R"({"name":"Asha","email":"a@x.in","password":"pw","role":"trainer","username":"asha","trainerType":"coaching","institutionName":"Sunrise","storeName":"Asha's"})");
    }
    // clang-format on
    void trainerTypes()
    {
        QFETCH(QString, pill);
        QFETCH(QString, nameLabel);
        QFETCH(QByteArray, body);
        TestApp app;
        signedOut(app);
        app.fake.on("GET", "/auth/check-username").json(R"({"available":true})");
        app.fake.on("POST", "/auth/register").json(kTrainer);
        Pushed pushed(app);
        SignupPage &page = *pushed.page;
        // The home screen and the sign-up page. The end of the test expects 1, after the page has
        // closed itself.
        QCOMPARE(nav::depth(&page), 2);
        QVERIFY(showsText(&page, "INSTITUTION NAME"));
        // Typed before the type is changed, while the page still has its initial choice, an
        // institution.
        type(&page, "Institution name", " Sunrise ");
        QTest::mouseClick(findButton(&page, pill), Qt::LeftButton);
        QCOMPARE(showsText(&page, "COACHING CENTRE NAME"), nameLabel == "COACHING CENTRE NAME");
        QVERIFY(!showsText(&page, "INSTITUTION NAME"));
        type(&page, "Store name", "Asha's");
        type(&page, "Full name", "Asha");
        // The leading blank here and the one after the e-mail address must both be missing from
        // the body sent.
        type(&page, "Username", " asha");
        type(&page, "Email", "a@x.in ");
        type(&page, "Password", "pw");
        QVERIFY(waitUntil([&] { return page.usernameStatus() == Status::Available; }));
        // Return in the last field submits the form just as the button does.
        QTest::keyClick(field(&page, "Password"), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return lookup<AuthController>().user().has_value(); }));
        QCOMPARE(app.fake.last("POST", "/auth/register")->body, body);
        // The screen closes on success.
        QVERIFY(waitUntil([&] { return !pushed.page; }));
        QCOMPARE(nav::depth(pushed.frame.home()), 1);
    }

    void returnWhileSigningUpSendsOnce()
    {
        TestApp app;
        signedOut(app);
        app.fake.on("GET", "/auth/check-username").json(R"({"available":true})");
        // The delay keeps the controller busy while the extra key presses arrive. With an
        // immediate reply they could count as new attempts.
        app.fake.on("POST", "/auth/register").json(409, R"({"message":"Email taken"})").delay(300);
        SignupPage page;
        page.show();
        type(&page, "Full name", "Asha");
        // A pending username check disables the button, not the Return key.
        type(&page, "Username", "asha");
        QVERIFY(!canCreate(&page));
        QLineEdit *pw = field(&page, "Password");
        QTest::keyClicks(pw, "pw");
        QTest::keyClick(pw, Qt::Key_Return);
        // The submission starts within the key press itself, with no turn of the event loop
        // needed, so the next press already meets a busy controller.
        QVERIFY(lookup<AuthController>().busy());
        QTest::keyClick(pw, Qt::Key_Return);
        // Return and the keypad's Enter are different keys to Qt, so both are tried.
        QTest::keyClick(pw, Qt::Key_Enter);
        QVERIFY(waitUntil([] { return !lookup<AuthController>().busy(); }));
        quietFor(100);
        QCOMPARE(app.fake.count("POST", "/auth/register"), 1);
    }

    void failedOlderCheckDoesNotUnblock()
    {
        TestApp app;
        signedOut(app);
        // The first answer takes 400 ms, which leaves time to change the text before the failure
        // arrives.
        app.fake.on("GET", "/auth/check-username").json(500, "{}").delay(400);
        app.fake.on("GET", "/auth/check-username").json(R"({"available":false})").delay(100);
        SignupPage page;
        page.show();
        QLineEdit *user = field(&page, "Username");
        QTest::keyClicks(user, "old");
        QVERIFY(waitUntil([&] { return checks(app) == 1; }));
        QTest::keyClicks(user, "er");
        // The first check fails while the field holds "older": the newer
        // check still decides, and the button stays blocked meanwhile.
        QVERIFY(holdsUntil([&] { return page.usernameStatus() == Status::Checking && !canCreate(&page); },
                           [&] { return page.usernameStatus() == Status::Taken; }));
        // Both checks were really sent, so the failure tested above did belong to an older
        // request.
        QCOMPARE(checks(app), 2);
    }

    void busyButtonKeepsTheFocus()
    {
        TestApp app;
        signedOut(app);
        // Long enough for the two key presses below to fall into the busy time.
        app.fake.on("POST", "/auth/register").json(409, R"({"message":"Email taken"})").delay(400);
        Pushed pushed(app);
        SignupPage *page = pushed.page;
        QAbstractButton *create = findButton(page, "CREATE ACCOUNT");
        create->setFocus(Qt::TabFocusReason);
        QTest::keyClick(create, Qt::Key_Return);
        QVERIFY(lookup<AuthController>().busy());
        // The next Return lands on the busy button, not on "Log in".
        QCOMPARE(pushed.frame.focusWidget(), create);
        // The keys go to whichever widget has the focus, as a keyboard's would. Had the focus
        // moved on to "Log in", this press would close the page.
        QTest::keyClick(pushed.frame.focusWidget(), Qt::Key_Return);
        QTest::keyClick(pushed.frame.focusWidget(), Qt::Key_Space);
        QVERIFY(waitUntil([] { return !lookup<AuthController>().busy(); }));
        QVERIFY(pushed.page);
        // Together with the line above this shows that neither press left the page, and the count
        // below that neither sent the form again.
        QCOMPARE(nav::depth(&pushed.frame), 2);
        QCOMPARE(app.fake.count("POST", "/auth/register"), 1);
        // After the refusal: still the button, or the message when the
        // button has gone out of view.
        QVERIFY(pushed.frame.focusWidget() == create || qobject_cast<Callout *>(pushed.frame.focusWidget()));
    }

    // A refusal in a short window, the form scrolled down to CREATE
    // ACCOUNT: the message at the top is brought into view and told as an
    // alert, and the focus goes to it from the button that went out of view;
    // Tab goes on into the form.
    void refusalInView()
    {
        TestApp app;
        signedOut(app);
        app.fake.on("POST", "/auth/register").json(409, R"({"message":"Email taken"})");
        // A window of 520 px is too short for the form, so reaching the button means scrolling the
        // message's place out of view.
        Pushed pushed(app, {480, 520});
        QVERIFY(QTest::qWaitForWindowExposed(&pushed.frame));
        SignupPage *page = pushed.page;
        auto *create = qobject_cast<Button *>(findButton(page, "CREATE ACCOUNT"));
        auto *area = page->findChild<QScrollArea *>();
        QVERIFY(create && area);
        create->setFocus(Qt::TabFocusReason);
        area->ensureWidgetVisible(create);
        // The test depends on this start: the form is scrolled and the button visible. Otherwise
        // the message might be in view without the page having done anything.
        QTRY_VERIFY(area->verticalScrollBar()->value() > 0 && isInView(create));
        QTest::keyClick(create, Qt::Key_Return);
        // The helper returns a description of what is wrong, or an empty text. Comparing with the
        // empty text prints the reason when it fails.
        QTRY_COMPARE(shownAlertFault(page, "Email taken"), QString());
        QTRY_VERIFY(!create->hasFocus());
        QWidget *focus = pushed.frame.focusWidget();
        // The focused widget is recognised by its accessible name, which has to be the message
        // itself so that a screen reader speaks it.
        QVERIFY(focus && focus->accessibleName() == "Email taken" && isInView(focus));
        QTest::keyClick(focus, Qt::Key_Tab);
        QVERIFY(pushed.frame.focusWidget() && page->isAncestorOf(pushed.frame.focusWidget()));
    }

    void failedSignupKeepsEveryField()
    {
        TestApp app;
        signedOut(app);
        app.fake.on("GET", "/auth/check-username").json(R"({"available":true})");
        app.fake.on("POST", "/auth/register").json(422, R"({"message":"Password too short"})").delay(200);
        SignupPage page;
        page.show();
        // One list serves both for typing and for the comparison after the refusal, so a field
        // added here is covered by both.
        const QList<QPair<QString, QString>> typed = {{"Institution name", "Oak"}, {"Store name", "Oak store"},
                                                      {"Full name", "Asha"},       {"Username", "asha"},
                                                      {"Email", "a@x.in"},         {"Password", "pw"}};
        for (const auto &[name, text] : typed)
            type(&page, name, text);
        // The pending check would block the button, and the click below would do nothing.
        QVERIFY(waitUntil([&] { return page.usernameStatus() == Status::Available; }));
        QAbstractButton *create = findButton(&page, "CREATE ACCOUNT");
        QTest::mouseClick(create, Qt::LeftButton);
        // Busy: the ring stands in the button, which takes no press.
        QVERIFY(!canCreate(&page));
        QVERIFY(waitUntil([&] { return showsText(&page, "Password too short"); }));
        // The refusal ends the busy state, and the username found available earlier still counts,
        // so the form can be sent again without an edit.
        QVERIFY(canCreate(&page));
        for (const auto &[name, text] : typed)
            QCOMPARE(field(&page, name)->text(), text);
        QVERIFY(page.isVisible());
    }

    void backAfterFailedSignupShowsItsError()
    {
        FramedPage s;
        signedOut(s.app);
        // The delay leaves time to see the home screen in its busy state before the refusal comes.
        s.app.fake.on("POST", "/auth/register").json(409, R"({"message":"That e-mail is registered."})").delay(200);
        // The window's content as the application builds it: the home
        // screen at the bottom of the page stack.
        auto *root = s.showHome<Root>({480, 900});
        TestFrame &frame = *s.frame;
        QCOMPARE(root->row(), Root::Row::Login);
        QTest::mouseClick(findButton(root, "New here? Create an account"), Qt::LeftButton);
        // The page may be deleted once it is closed, so the later checks go through a pointer that
        // turns null.
        QPointer<SignupPage> page = qobject_cast<SignupPage *>(frame.stack()->top());
        QVERIFY(page);
        type(page, "Full name", "Asha");
        type(page, "Email", "a@x.in");
        QTest::mouseClick(findButton(page, "CREATE ACCOUNT"), Qt::LeftButton);
        // The home screen follows the shared controller even while it is covered. Its change to
        // the spinner must not take the sign-up page off the stack.
        QCOMPARE(root->row(), Root::Row::Spinner);
        QCOMPARE(frame.stack()->top(), page.data());
        QVERIFY(waitUntil([&] { return showsText(page, "That e-mail is registered."); }));
        QCOMPARE(root->row(), Root::Row::Login);
        QTest::mouseClick(findButton(page, "Log in"), Qt::LeftButton);
        QCOMPARE(frame.stack()->top(), root);
        // The page may be gone already or just hidden while its deletion is pending. Both count as
        // closed.
        QVERIFY(!page || !page->isVisible());
        QVERIFY(qobject_cast<LoginPage *>(root->current()));
        // The refusal is not lost with the page that caused it: the login screen underneath shows
        // the same message.
        QVERIFY(showsText(root->current(), "That e-mail is registered."));
    }

    void controlsAreReachable()
    {
        TestApp app;
        // One demo account gives the login screen its "Ravi" button, so buttons made from a reply
        // are checked along with the fixed ones.
        signedOut(app, R"({"trainers":[{"label":"Ravi","identifier":"r"}]})");
        app.fake.on("GET", "/auth/check-username").json(R"({"available":false,"suggestions":["asha_1"]})");
        LoginPage login;
        login.show();
        QVERIFY(waitUntil([&] { return findButton(&login, "Ravi"); }));
        SignupPage page;
        page.show();
        QTest::keyClicks(field(&page, "Username"), "asha");
        QVERIFY(waitUntil([&] { return findButton(&page, "asha_1"); }));
        for (QWidget *screen : {static_cast<QWidget *>(&login), static_cast<QWidget *>(&page)}) {
            const auto buttons = screen->findChildren<QAbstractButton *>();
            // Guards the loop below, which would pass without checking anything if no buttons were
            // found.
            QVERIFY(buttons.size() >= 4);
            for (QAbstractButton *b : buttons) {
                if (!b->isVisibleTo(screen))
                    continue;
                QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->text()));
                // A button with a text must be announced by that same text. One without a text,
                // such as an icon, just needs some name.
                QVERIFY2(b->text().isEmpty() || b->accessibleName() == b->text(), qPrintable(b->text()));
                QVERIFY2(b->focusPolicy() & Qt::TabFocus, qPrintable(b->accessibleName()));
                QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
            }
            for (QLineEdit *f : screen->findChildren<QLineEdit *>())
                QVERIFY(!f->accessibleName().isEmpty());
        }
        // Enter and Space act.
        QAbstractButton *student = findButton(&page, "Student");
        student->setFocus();
        QTest::keyClick(student, Qt::Key_Return);
        // The store name exists for trainers only, so its going and its return below show that
        // each key really changed the role.
        QVERIFY(waitUntil([&] { return !field(&page, "Store name"); }));
        QAbstractButton *trainer = findButton(&page, "Trainer");
        trainer->setFocus();
        QTest::keyClick(trainer, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return field(&page, "Store name"); }));
    }

    void closedWhileChecking()
    {
        TestApp app;
        signedOut(app);
        // The page is deleted during these 200 ms, so the reply finds no page. The 300 ms of quiet
        // afterwards outlast it.
        app.fake.on("GET", "/auth/check-username").json(R"({"available":true})").delay(200);
        auto *page = new SignupPage;
        page->show();
        QTest::keyClicks(field(page, "Username"), "asha");
        QVERIFY(waitUntil([&] { return checks(app) == 1; }));
        delete page;
        quietFor(300);
        // A pending timer of a closed screen sends nothing.
        page = new SignupPage;
        // The letter starts the pause, and the page is deleted before the pause can end.
        QTest::keyClicks(field(page, "Username"), "b");
        delete page;
        quietFor(600);
        // The one request is the first page's. A second would have come from the timer of the
        // deleted page.
        QCOMPARE(checks(app), 1);
    }
};

QTEST_MAIN(TstSignupPage)
#include "tst_signup_page.moc"
