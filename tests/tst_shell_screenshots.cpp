// Renders the hub and the account page for a person to look at.

#include "state/auth_controller.h"
#include "state/settings_controller.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/shell/account_page.h"
#include "ui/shell/app_shell.h"
#include "ui/widgets/root_frame.h"

#include <QDir>
#include <QPainter>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {
// Each row signs in through the fake service, opens the shell at a given size, theme and
// destination, and saves the window as a picture. No picture is compared with another, so a test
// fails just when a step before or during the rendering fails. The theme is set before the window
// is built, and the account page must have its profile before the shot is taken.
const QByteArray kMe = R"({"user":{"name":"Meera Nair","email":"office@oakvantry.example","role":"trainer",
"trainerType":"institution","institutionName":"Oakvantry High School","storeName":"Oakvantry Store"}})";

// The line breaks fall between JSON tokens, where white space is allowed. The long "about" text
// gives the page a paragraph to wrap.
const QByteArray kProfile = R"({"institutionName":"Oakvantry High School","storeSlug":"oakvantry",
"ilvaranId":"ILV-48213","about":"A co-educational day school in Kochi with a strong science wing, a debating society and a football ground that floods every July.",
"board":"CBSE","founded":"1987","address":"14 Temple Road","city":"Kochi","state":"Kerala","pincode":"682011",
"phone":"+91 484 555 0192","website":"oakvantry.example","showContact":false,
"institute":{"academicYear":"2025-26","grades":12,"years":3,"students":1284,"staff":86,"teaching":61,"nonTeaching":25,"alumni":4310}})";

// The folder macro has to be a string literal, as it is joined with the slash at compile time. A
// failure returns from this helper only, yet still marks the row as failed.
void shoot(QWidget *w, const QString &name) { QVERIFY(renderShot(w, QStringLiteral(ILV_SCREENSHOTS "/") + name)); }

} // namespace

class TstShellScreenshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void shots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("file");
        QTest::newRow("hub wide") << 1280 << 800 << 0 << false << "hub_1280.png";
        // At 700 px the shell is below the 720 px at which it shows the rail, so this picture has
        // the floating bar. The 420 px row has it too.
        QTest::newRow("hub narrow") << 700 << 900 << 0 << false << "hub_700.png";
        QTest::newRow("hub dark") << 1280 << 800 << 0 << true << "hub_1280_dark.png";
        QTest::newRow("account light") << 1000 << 1500 << 2 << false << "account_light.png";
        QTest::newRow("account dark") << 1000 << 1500 << 2 << true << "account_dark.png";
        QTest::newRow("account narrow") << 420 << 1700 << 2 << false << "account_420.png";
    }
    // clang-format on
    void shots()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, destination);
        QFETCH(bool, dark);
        QFETCH(QString, file);
        FramedPage s;
        s.app.fake.on("GET", "/auth/me").json(kMe);
        s.app.fake.on("GET", "/profile").json(kProfile);
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        auto &auth = lookup<AuthController>();
        QVERIFY(waitUntil([&] { return auth.user().has_value(); }));
        // The window's content as the application builds it.
        auto *shell = s.showHome<AppShell>({width, height});
        TestFrame &window = *s.frame;
        shell->select(destination);
        // Destination 2 is the account page, which starts loading its profile when opened. Without
        // this wait the picture could show the loading box.
        if (destination == 2) {
            auto *page = qobject_cast<AccountPage *>(shell->page());
            QVERIFY(page);
            QVERIFY(waitUntil([&] { return page->profile().has_value(); }));
        }
        // This comes after the profile has arrived, since the arrival changes what the page shows.
        QVERIFY(settle(&window));
        shoot(&window, file);
    }
};

QTEST_MAIN(TstShellScreenshots)
#include "tst_shell_screenshots.moc"
