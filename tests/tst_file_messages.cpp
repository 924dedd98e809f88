// A file of ours that cannot be written is said in the window, once per run.

#include "core/api_client.h"
#include "core/json.h"
#include "main/ilvaran_app.h"
#include "state/app_scope.h"
#include "state/auth_controller.h"
#include "state/settings_controller.h"
#include "support/fake_service.h"
#include "support/file_faults.h"
#include "ui/widgets/root_frame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace ilv;
using namespace ilv::test;

namespace {
// Makes `path` a folder that holds a file, which no write can replace.
bool blockName(const QString &path) { return QDir().mkdir(path) && writeBytes(path + "/inside", "x"); }

const QString kCannotKeep =
    QStringLiteral("Settings and sign-in cannot be kept: this computer's application data folder cannot be written.");

// The application's data folder under `dataHome` while it lives.
class DataHome {
public:
    explicit DataHome(const QString &dataHome)
        : testMode_(QStandardPaths::isTestModeEnabled()), old_(qgetenv("XDG_DATA_HOME"))
    {
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    }
    ~DataHome()
    {
        QStandardPaths::setTestModeEnabled(testMode_);
        old_.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", old_);
    }
    DataHome(const DataHome &) = delete;
    DataHome &operator=(const DataHome &) = delete;

private:
    bool testMode_;
    QByteArray old_;
};

// The window started as the application starts, shown: the message that
// nothing can be kept is on screen once it has shown, inside its frame, and
// said once. The sign-in check ends before the window goes.
void startsAndSaysSo(std::unique_ptr<ApiClient> api)
{
    auto settings = std::make_unique<SettingsController>();
    await(settings->load());
    SettingsController *s = settings.get();
    QWidget host;
    host.resize(900, 700);
    new IlvaranApp(&host, std::move(api), std::move(settings));
    auto *frame = host.findChild<RootFrame *>();
    MessageBar *bar = frame->messageBar();
    QCOMPARE(bar->text(), QString());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTRY_VERIFY(bar->isVisible() && bar->text() == kCannotKeep);
    QVERIFY2(
        frame->rect().contains(QRect(bar->mapTo(frame, QPoint(0, 0)), bar->size())),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(bar->x()).arg(bar->y()).arg(bar->width()).arg(bar->height())));
    QTest::qWait(300);
    QVERIFY(bar->isVisible());
    bar->hide();
    // The settings' own failure to save is not said again.
    s->setShowGrid(false);
    await(s->flushed());
    QCOMPARE(bar->text(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!lookup<AuthController>(frame).busy(), 20000);
}
} // namespace

class TstFileMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void failedWritesSaidOnce_data()
    {
        QTest::addColumn<QString>("blocked"); // the file that cannot be written
        QTest::addColumn<QString>("message");
        QTest::newRow("settings") << "settings.json" << "Your appearance settings could not be saved.";
        QTest::newRow("cookies") << ".cookies/jar" << "Your sign-in could not be saved on this computer.";
    }
    // clang-format on
    void failedWritesSaidOnce()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, message);
        FakeService fake;
        fake.on("GET", "/auth/me").json(401, R"({"message":"no"})");
        fake.on("GET", "/auth/demo-accounts").json("[]");
        fake.on("GET", "/session").json("{}").setCookie("sid=1; Path=/");
        QTemporaryDir dir;
        QVERIFY(QDir().mkdir(dir.path() + "/.cookies"));
        QVERIFY(blockName(dir.path() + "/" + blocked));

        auto settings = std::make_unique<SettingsController>(dir.path());
        await(settings->load());
        SettingsController *s = settings.get();
        auto api = fake.client(dir.path() + "/.cookies");
        ApiClient *a = api.get();
        QWidget host;
        host.resize(900, 700);
        new IlvaranApp(&host, std::move(api), std::move(settings));
        host.show();
        auto *frame = host.findChild<RootFrame *>();
        QVERIFY(frame);
        MessageBar *bar = frame->messageBar();
        QCOMPARE(bar->text(), QString());

        const bool settingsBlocked = blocked == "settings.json";
        auto writeSettings = [&](bool grid) {
            s->setShowGrid(grid);
            await(s->flushed());
        };
        auto writeCookies = [&] { (void)await(a->get("/session")); };
        // The first failure is said...
        if (settingsBlocked)
            writeSettings(false);
        else
            writeCookies();
        QCOMPARE(bar->text(), message);
        bar->hide();
        // ...and no later one, of either file.
        writeSettings(true);
        writeCookies();
        writeSettings(false);
        writeCookies();
        QCOMPARE(bar->text(), QString());
        QVERIFY(settingsBlocked ? s->hasFailedToSave() : a->hasFailedToSaveCookies());
    }

    // An application data folder that cannot be made does not stop the
    // client: it starts and says once that nothing can be kept.
    void unwritableDataFolder()
    {
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.path() + "/file", "x"));
        DataHome home(dir.path() + "/file/data");
        std::unique_ptr<ApiClient> api;
        try {
            api = ApiClient::create();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QVERIFY(!api->canKeepFiles());
        QVERIFY(!api->hasCookies());
        startsAndSaysSo(std::move(api));
    }

    // A data folder that can be read but not made ours (a read-only home):
    // the sign-in stored there is used, and the window says nothing can be
    // kept.
    void readOnlyDataFolder()
    {
        QTemporaryDir dir;
        DataHome home(dir.path() + "/data");
        const QString cookies = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/.cookies";
        {
            // An earlier run's sign-in, for the service's host.
            FakeService fake;
            fake.on("GET", "/session").json("{}").setCookie("sid=1; Path=/; Max-Age=86400");
            QVERIFY(QDir().mkpath(cookies));
            auto earlier = fake.client(cookies);
            (void)await(earlier->get("/session"));
            QVERIFY(QFile::exists(cookies + "/jar"));
        }
        // Owned by another user, readable by all: nothing there can be changed.
        QVERIFY(QFile::setPermissions(cookies + "/jar", QFile::ReadOwner | QFile::ReadOther));
        QVERIFY(::chmod(QFile::encodeName(cookies).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(QFileInfo(cookies).path()).constData(), 0755) == 0);
        AsOrdinaryUser user(dir.path());
        if (!user.ok())
            QSKIP("the tests cannot act as an ordinary user here");
        if (::geteuid() != 0 && QFileInfo(cookies).ownerId() == ::geteuid())
            QSKIP("the folder is the test's own, so it can be made private");
        std::unique_ptr<ApiClient> api = ApiClient::create();
        QVERIFY(!api->canKeepFiles());
        QVERIFY(api->hasCookies());
        startsAndSaysSo(std::move(api));
    }
};

QTEST_MAIN(TstFileMessages)
#include "tst_file_messages.moc"
