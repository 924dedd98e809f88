// Pictures of the login and sign-up screens in both themes, for a person to
// look at (build/screenshots/login_*.png, signup_*.png).

#include "state/auth_controller.h"
#include "support/test_app.h"
#include "ui/login/login_page.h"
#include "ui/login/look.h"
#include "ui/login/signup_page.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

constexpr auto kDemo = R"J({"password":"pw",
  "institutions":[{"label":"Oakvantry Public School","identifier":"admin@oakvantry.in"}],
  "trainers":[{"label":"Meena Raghavan · Oakvantry Public School, Senior Mathematics Faculty","identifier":"meena.raghavan.oakvantry@ilvaran.example"}],
  "students":[{"label":"Kiran","identifier":"kiran@oakvantry.in"}]})J";

void setDark(QWidget *, bool dark)
{
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::Window, dark ? QColor(0x0C132C) : QColor(0xF7F6F0));
    QApplication::setPalette(pal);
}

void save(QWidget *page, const QString &name)
{
    const bool dark = login::tokens(page).dark;
    QPixmap pm(page->size() * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(dark ? QColor(0x0C132C) : QColor(0xF7F6F0));
    page->render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    QDir().mkpath(QStringLiteral(ILV_SCREENSHOTS));
    QVERIFY(pm.save(QStringLiteral(ILV_SCREENSHOTS "/") + name + QStringLiteral(".png")));
}

} // namespace

class TstLoginScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void login_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void login()
    {
        QFETCH(bool, dark);
        TestApp app;
        app.fake.on("GET", "/auth/me").json(R"({"user":null})");
        app.fake.on("GET", "/auth/demo-accounts").json(kDemo);
        app.fake.on("POST", "/auth/login").json(401, R"({"message":"Wrong e-mail or password."})");
        QVERIFY(waitUntil([] { return !lookup<AuthController>().busy(); }));
        // A failed attempt first, so the callout shows.
        (void)await(lookup<AuthController>().login("x", "y"));
        LoginPage page;
        setDark(&page, dark);
        page.resize(430, 960);
        page.show();
        QVERIFY(waitUntil([&] { return findButton(&page, "Oakvantry Public School"); }));
        QTest::qWait(50);
        save(&page, dark ? QStringLiteral("login_dark") : QStringLiteral("login_light"));
    }

    void signup_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void signup()
    {
        QFETCH(bool, dark);
        TestApp app;
        app.fake.on("GET", "/auth/me").json(R"({"user":null})");
        app.fake.on("GET", "/auth/check-username")
            .json(R"({"available":false,"suggestions":["asha_k","asha.teaches","ashak2"]})");
        QVERIFY(waitUntil([] { return !lookup<AuthController>().busy(); }));
        SignupPage page;
        setDark(&page, dark);
        page.resize(430, 1180);
        page.show();
        QTest::keyClicks(qobject_cast<QLineEdit *>(findByName(&page, "Full name")), "Asha K");
        QTest::keyClicks(qobject_cast<QLineEdit *>(findByName(&page, "Username")), "asha");
        QVERIFY(waitUntil([&] { return page.usernameStatus() == SignupPage::Status::Taken; }));
        QTest::qWait(50);
        save(&page, dark ? QStringLiteral("signup_dark") : QStringLiteral("signup_light"));
    }
};

QTEST_MAIN(TstLoginScreens)
#include "tst_login_screens.moc"
