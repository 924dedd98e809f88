// The login screen driven as a person would: demo rows, signing in, the
// server's name.

#include "main/root.h"
#include "state/auth_controller.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "core/config.h"
#include "ui/login/login_page.h"
#include "ui/widgets/callout.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Nobody signed in and the sign-in check over.
void signedOut(TestApp &app, const QByteArray &demo = "{}")
{
    // Call this after making the TestApp and before building a page or Root. The replies are set
    // before the wait, as the sign-in check is answered from them. The default demo reply is an
    // empty object.
    app.fake.on("GET", "/auth/me").json(R"({"user":null})");
    app.fake.on("GET", "/auth/demo-accounts").json(demo);
    QVERIFY(waitUntil([] { return !lookup<AuthController>().busy(); }));
}

// Finds a label by its exact text, markup characters included, or returns null. isVisibleTo() asks
// whether the label would show if its window did, so it leaves out hidden labels without needing
// the window on screen.
QLabel *labelShowing(const QWidget *root, const QString &text)
{
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->isVisibleTo(root->window()) && l->text() == text)
            return l;
    return nullptr;
}

// The delimiter J is needed because "Ravi (Sunrise)" contains a closing bracket followed by a
// quote, which would end a plain raw string. The Oakvantry entries stand second in their lists, so
// taking the first of each would pick the wrong rows. Their identifiers do not hold the full name,
// which leaves the label to match on.
constexpr auto kDemo = R"J({"password":"pw-1",
  "institutions":[{"label":"Sunrise Academy","identifier":"sun@x.in"},
                  {"label":"Oakvantry Public School","identifier":"admin@oak.in"}],
  "trainers":[{"label":"Ravi (Sunrise)","identifier":"ravi@x.in"},
              {"label":"Meena · Oakvantry Public School","identifier":"meena@oak.in"}],
  "students":[{"label":"Kiran","identifier":"kiran@x.in"}]})J";

} // namespace

// Tests of a single screen build a LoginPage alone. Those where an attempt is refused build a
// Root, since that is what swaps the screen for a spinner and then for a fresh login page.
class TstLoginPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void demoRows_data()
    {
        QTest::addColumn<QByteArray>("demo");
        QTest::addColumn<QStringList>("rows"); // labels of the rows shown, in order; empty: no panel
        // One row from each list is shown: the matching institution, the trainer that goes with
        // it, and the student. Sunrise Academy and its trainer are left out.
        QTest::newRow("oakvantry by label") << QByteArray(kDemo)
                                            << QStringList{"Oakvantry Public School",
                                                           "Meena · Oakvantry Public School", "Kiran"};
        // The label "B" says nothing of oakvantry, so the match comes from the identifier. The
        // trainer is then found by the institution's label: "T of B" contains "B" and "t-a" does
        // not. Without students there is no third row.
        QTest::newRow("oakvantry by identifier")
            << QByteArray(R"({"institutions":[{"label":"A","identifier":"a@x"},{"label":"B","identifier":"b@oakvantry.in"}],
                "trainers":[{"label":"t-a","identifier":"t1"},{"label":"T of B","identifier":"t2"}]})")
            << QStringList{"B", "T of B"};
        // Upper case in the identifier does not match, so the choice falls back to the first
        // institution, A.
        QTest::newRow("identifier case is exact")
            << QByteArray(R"({"institutions":[{"label":"A","identifier":"a@x"},{"label":"B","identifier":"b@OAKVANTRY.in"}]})")
            << QStringList{"A"};
        // With no match Sunrise is taken as the first. The trainer's label is compared without
        // regard to case, so "Asha of SUNRISE" wins over Ravi, who stands earlier in the list.
        QTest::newRow("none matching: the first, trainers by its label")
            << QByteArray(R"({"institutions":[{"label":"Sunrise","identifier":"s"},{"label":"Lotus","identifier":"l"}],
                "trainers":[{"label":"Ravi","identifier":"r"},{"label":"Asha of SUNRISE","identifier":"a"}],
                "students":[{"label":"Kiran","identifier":"k"}]})")
            << QStringList{"Sunrise", "Asha of SUNRISE", "Kiran"};
        // Without an institution there is no label to look for, so the first trainer is taken.
        QTest::newRow("empty institutions")
            << QByteArray(R"({"institutions":[],"trainers":[{"label":"Ravi","identifier":"r"},{"label":"X","identifier":"x"}],
                "students":[{"label":"Kiran","identifier":"k"}]})")
            << QStringList{"Ravi", "Kiran"};
        QTest::newRow("all empty") << QByteArray(R"({"institutions":[],"trainers":[],"students":[]})") << QStringList{};
    }
    // clang-format on
    void demoRows()
    {
        QFETCH(QByteArray, demo);
        QFETCH(QStringList, rows);
        TestApp app;
        signedOut(app, demo);
        LoginPage page;
        page.resize(480, 900);
        page.show();
        QVERIFY(waitUntil([&] { return app.fake.count("GET", "/auth/demo-accounts") == 1; }));
        // Gives the page time to act on the reply. In the row with no accounts the panel must stay
        // away, and that would hold trivially if it were checked before the reply was handled.
        quietFor(100);
        QTRY_COMPARE(showsText(&page, "TEST ACCOUNTS"), !rows.isEmpty());
        QCOMPARE(showsText(&page, "One tap signs in. All use the demo password."), !rows.isEmpty());
        // The rows, top to bottom.
        QStringList shown;
        QList<QAbstractButton *> found;
        for (const QString &label : rows) {
            QAbstractButton *b = findButton(&page, label);
            QVERIFY2(b, qPrintable(label));
            found.append(b);
        }
        // The positions are mapped to the page because the buttons may have different parents. The
        // loop starts at 1 and compares neighbours, so a list of one row or none needs no
        // comparison.
        for (int i = 1; i < found.size(); ++i)
            QVERIFY(found[i - 1]->mapTo(&page, QPoint()).y() < found[i]->mapTo(&page, QPoint()).y());
        auditScreen(&page);
    }

    void failedDemoLoginShowsAFreshScreen()
    {
        TestApp app;
        signedOut(app, kDemo);
        // The delay keeps the attempt open, so the spinner can be checked right after the click.
        app.fake.on("POST", "/auth/login").json(401, R"({"message":"<b>Wrong</b> password"})").delay(300);
        Root root;
        root.resize(480, 900);
        root.show();
        // No wait is needed here, because signedOut() has already seen the sign-in check end.
        QCOMPARE(root.row(), Root::Row::Login);
        // A QPointer turns null if the screen is deleted, which may happen once Root replaces it.
        QPointer<LoginPage> first = qobject_cast<LoginPage *>(root.current());
        QVERIFY(first);
        QAbstractButton *row = nullptr;
        // The demo rows appear only after their reply has come, so the button is looked up again
        // until it is found.
        QVERIFY(waitUntil([&] { return (row = findButton(first, "Oakvantry Public School")); }));
        QTest::mouseClick(row, Qt::LeftButton);
        // Both fields filled, then the spinner stands in place of the screen.
        QVERIFY(first);
        QCOMPARE(first->identifierField()->text(), QString("admin@oak.in"));
        QCOMPARE(first->passwordField()->text(), QString("pw-1"));
        // Checked without waiting: the click itself must have filled the fields and switched the
        // row.
        QCOMPARE(root.row(), Root::Row::Spinner);
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::Login; }));
        // The body joins the tapped row's identifier with the one password that all demo accounts
        // share.
        QCOMPARE(app.fake.last("POST", "/auth/login")->body,
                 QByteArray(R"({"identifier":"admin@oak.in","password":"pw-1"})"));

        auto *fresh = qobject_cast<LoginPage *>(root.current());
        QVERIFY(fresh);
        // The refused attempt must not bring back the old screen, whose fields were filled. If
        // that screen has been deleted, the pointer is null and differs as well.
        QVERIFY(fresh != first.data());
        QVERIFY(fresh->identifierField()->text().isEmpty());
        QVERIFY(fresh->passwordField()->text().isEmpty());
        QCOMPARE(fresh->passwordField()->echoMode(), QLineEdit::Password);
        QLabel *error = labelShowing(fresh, "<b>Wrong</b> password");
        QVERIFY(error);
        // The server's message must appear letter for letter. As rich text, its tags would turn
        // into bold type.
        QCOMPARE(error->textFormat(), Qt::PlainText);
        // Above the fields.
        QVERIFY(error->mapTo(fresh, QPoint()).y() < fresh->identifierField()->mapTo(fresh, QPoint()).y());
        // Each login screen asks for the demo accounts itself, so the second screen makes the
        // count 2.
        QVERIFY(waitUntil([&] { return app.fake.count("GET", "/auth/demo-accounts") == 2; }));
        QVERIFY(waitUntil([&] { return findButton(fresh, "Oakvantry Public School"); }));
    }

    void unreachableShowsTheFixedText()
    {
        TestApp app;
        signedOut(app);
        // A 503 without a message stands for a server that cannot be reached, and the screen shows
        // its own fixed sentence.
        app.fake.on("POST", "/auth/login").json(503, "{}");
        Root root;
        root.show();
        auto *page = qobject_cast<LoginPage *>(root.current());
        QVERIFY(page);
        QTest::mouseClick(findButton(page, "SIGN IN"), Qt::LeftButton);
        // The row alone is not enough, since it was Login before the click too. The changed screen
        // shows that the attempt is over. The old pointer is only compared here, not followed.
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::Login && root.current() != page; }));
        QVERIFY(showsText(root.current(), "Could not reach ilvaran. Is the server running?"));
    }

    // A refusal whose message is the empty text: the refused attempt ends
    // on a fresh screen whose callout names the status.
    void emptyRefusalShowsStatus()
    {
        TestApp app;
        signedOut(app);
        app.fake.on("POST", "/auth/login").json(409, R"({"message":""})");
        Root root;
        root.show();
        auto *page = qobject_cast<LoginPage *>(root.current());
        QVERIFY(page);
        QTest::mouseClick(findButton(page, "SIGN IN"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return root.row() == Root::Row::Login && root.current() != page; }));
        // The empty message must be replaced before it is stored, so the controller is checked as
        // well as the screen: a 409 gives "Request failed (409)."
        QCOMPARE(lookup<AuthController>().error(), std::optional<QString>(QStringLiteral("Request failed (409).")));
        QVERIFY(showsText(root.current(), "Request failed (409)."));
    }

    // clang-format off
    void signIn_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("button") << false;
        QTest::newRow("return in the password field") << true;
    }
    // clang-format on
    void signIn()
    {
        QFETCH(bool, byReturn);
        TestApp app;
        signedOut(app);
        app.fake.on("POST", "/auth/login")
            .json(R"({"user":{"name":"Asha","role":"trainer","trainerType":"institution"}})");
        LoginPage page;
        page.show();
        // Key focus belongs to the active window, so without this focusWidget() might not name the
        // page's fields.
        QApplication::setActiveWindow(&page);
        page.identifierField()->setFocus();
        // Typed with outer blanks on purpose. The identifier is sent without them, while the
        // password below is sent as typed, because blanks can be part of a password.
        QTest::keyClicks(page.identifierField(), "  asha@oak.in ");
        // Return in the first field only moves on to the password; the count of 0 below shows that
        // nothing was sent.
        QTest::keyClick(page.identifierField(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), page.passwordField());
        QCOMPARE(app.fake.count("POST", "/auth/login"), 0);
        QTest::keyClicks(page.passwordField(), " secret ");
        if (byReturn)
            QTest::keyClick(page.passwordField(), Qt::Key_Return);
        else
            QTest::mouseClick(findButton(&page, "SIGN IN"), Qt::LeftButton);
        QVERIFY(waitUntil([] { return lookup<AuthController>().user().has_value(); }));
        // Exactly one request, so neither way of submitting may send the form twice.
        QCOMPARE(app.fake.count("POST", "/auth/login"), 1);
        QCOMPARE(app.fake.last("POST", "/auth/login")->body,
                 QByteArray(R"({"identifier":"asha@oak.in","password":" secret "})"));
    }

    void eyeToggle()
    {
        TestApp app;
        signedOut(app);
        LoginPage page;
        page.show();
        // The header names the configured server.
        QVERIFY(showsText(&page, LoginPage::_host(AppConfig::apiBase())));
        // The button is found once and kept, because its name changes to "Hide password" when it
        // is clicked and the old name would no longer find it.
        QAbstractButton *eye = findButton(&page, "Show password");
        QVERIFY(eye);
        // The focus policy is a set of flags, so only the Tab bit is tested; a policy that also
        // accepts clicks passes.
        QCOMPARE(eye->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        QCOMPARE(page.passwordField()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(page.passwordField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->accessibleName(), QString("Hide password"));
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(page.passwordField()->echoMode(), QLineEdit::Password);
    }

    void tabOrder()
    {
        TestApp app;
        signedOut(app);
        LoginPage page;
        page.show();
        QApplication::setActiveWindow(&page);
        page.identifierField()->setFocus();
        QStringList order;
        // Each Tab goes to whichever widget has the focus at that moment. Four steps from the
        // identifier lead through the password, the eye and SIGN IN to the link for a new account.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->accessibleName();
        }
        QCOMPARE(order, (QStringList{"Password", "Show password", "SIGN IN", "New here? Create an account"}));
        // Enter on the focused button signs in.
        app.fake.on("POST", "/auth/login").json(401, R"({"message":"no"})");
        // Starts again from the identifier, from where three Tabs reach SIGN IN.
        page.identifierField()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Key_Enter is the key on the number pad, distinct from the Key_Return used in signIn().
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY(waitUntil([&] { return app.fake.count("POST", "/auth/login") == 1; }));
    }

    // clang-format off
    void host_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        // The scheme and the path are dropped, leaving the host alone.
        QTest::newRow("host") << "https://api.ilvaran.example/api" << "api.ilvaran.example";
        QTest::newRow("port") << "http://127.0.0.1:18765/api" << "127.0.0.1:18765";
        // A port that is written out stays, even when it is the scheme's default, as 443 is for
        // https.
        QTest::newRow("default port written") << "https://h.example:443/api" << "h.example:443";
        // Where there is no host to show, the whole address is given back, so the header is not
        // left blank. The file address below has an empty host and is treated the same way.
        QTest::newRow("no host") << "/api" << "/api";
        QTest::newRow("file address") << "file:///srv/api" << "file:///srv/api";
        // A space is not allowed in a host name, so the address cannot be parsed and comes back
        // unchanged.
        QTest::newRow("unparsable") << "http://exa mple.com/api" << "http://exa mple.com/api";
    }
    // clang-format on
    void host()
    {
        QFETCH(QString, address);
        QFETCH(QString, shown);
        // Called on the class, so no page or TestApp is needed.
        QCOMPARE(LoginPage::_host(address), shown);
    }
};

QTEST_MAIN(TstLoginPage)
#include "tst_login_page.moc"
