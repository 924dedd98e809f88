// Pictures of the login and sign-up screens in both themes, for a person to
// look at (build/screenshots/login_*.png, signup_*.png).

#include "state/auth_controller.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/login/login_page.h"
#include "ui/login/signup_page.h"
#include "theme/app_theme.h"
#include "ui/widgets/grid_background.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Holds one account of each kind. The trainer's label and identifier are much longer than the
// others, so the pictures show how the page lays out a long entry beside short ones.
constexpr auto kDemo = R"J({"password":"pw",
  "institutions":[{"label":"Oakvantry Public School","identifier":"admin@oakvantry.in"}],
  "trainers":[{"label":"Meena Raghavan · Oakvantry Public School, Senior Mathematics Faculty","identifier":"meena.raghavan.oakvantry@ilvaran.example"}],
  "students":[{"label":"Kiran","identifier":"kiran@oakvantry.in"}]})J";

void setDark(bool dark) { (dark ? AppTheme::dark() : AppTheme::light()).apply(); }

// The page over the grid backdrop, at pixel ratio 2.
void save(QWidget *frame, const QString &name)
{
    // Twice the widget's size in pixels together with a ratio of 2 keeps the layout unchanged and
    // doubles the detail: a 430 by 960 frame gives an 860 by 1920 image. Without the ratio the
    // frame would fill just the top left quarter.
    QPixmap pm(frame->size() * 2);
    pm.setDevicePixelRatio(2);
    // A new QPixmap has undefined contents, so it is cleared before the widget paints on it.
    pm.fill(Qt::transparent);
    frame->render(&pm);
    QDir().mkpath(QStringLiteral(ILV_SCREENSHOTS));
    // A failed QVERIFY marks the test as failed but returns from this helper alone, not from the
    // caller. Both callers make this their last step.
    QVERIFY(pm.save(QStringLiteral(ILV_SCREENSHOTS "/") + name + QStringLiteral(".png")));
}

} // namespace

class TstLoginScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void login_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // clang-format on
    void login()
    {
        QFETCH(bool, dark);
        TestApp app;
        app.fake.on("GET", "/auth/me").json(R"({"user":null})");
        app.fake.on("GET", "/auth/demo-accounts").json(kDemo);
        app.fake.on("POST", "/auth/login").json(401, R"({"message":"Wrong e-mail or password."})");
        // Waits for the controller to finish its current work, so that the login below does not
        // start on top of it.
        QVERIFY(waitUntil([] { return !lookup<AuthController>().busy(); }));
        // A failed attempt first, so the callout shows.
        (void)await(lookup<AuthController>().login("x", "y"));
        // The theme is applied before the frame and the page exist, so both are built under it.
        setDark(dark);
        // Declared after app and therefore destroyed before it, so the widgets go while the test
        // application is still there.
        GridBackground frame;
        auto *page = new LoginPage;
        frame.setChild(page);
        frame.resize(430, 960);
        frame.show();
        // The button's text comes from the scripted demo accounts, so finding it shows that the
        // reply has arrived and has been laid out.
        QVERIFY(waitUntil([&] { return findButton(page, "Oakvantry Public School"); }));
        QVERIFY(settle(&frame));
        save(&frame, dark ? QStringLiteral("login_dark") : QStringLiteral("login_light"));
    }

    // clang-format off
    void signup_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // clang-format on
    void signup()
    {
        QFETCH(bool, dark);
        TestApp app;
        app.fake.on("GET", "/auth/me").json(R"({"user":null})");
        app.fake.on("GET", "/auth/check-username")
            .json(R"({"available":false,"suggestions":["asha_k","asha.teaches","ashak2"]})");
        QVERIFY(waitUntil([] { return !lookup<AuthController>().busy(); }));
        setDark(dark);
        GridBackground frame;
        auto *page = new SignupPage;
        frame.setChild(page);
        frame.resize(430, 1180);
        frame.show();
        // Key events drive the field the way a user's typing does.
        QTest::keyClicks(qobject_cast<QLineEdit *>(findByName(page, "Full name")), "Asha K");
        QTest::keyClicks(qobject_cast<QLineEdit *>(findByName(page, "Username")), "asha");
        // The scripted reply says the name is not available, which leads to Taken. Waiting for it
        // keeps the picture from catching the form while the check is still pending.
        QVERIFY(waitUntil([&] { return page->usernameStatus() == SignupPage::Status::Taken; }));
        QVERIFY(settle(&frame));
        save(&frame, dark ? QStringLiteral("signup_dark") : QStringLiteral("signup_light"));
    }
};

QTEST_MAIN(TstLoginScreens)
#include "tst_login_screens.moc"
