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
        const bool testMode = QStandardPaths::isTestModeEnabled();
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        auto restore = qScopeGuard([&] {
            QStandardPaths::setTestModeEnabled(testMode);
            oldData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldData);
        });
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_DATA_HOME", (dir.path() + "/file/data").toUtf8());

        std::unique_ptr<ApiClient> api;
        try {
            api = ApiClient::create();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QVERIFY(!api->canKeepFiles());
        auto settings = std::make_unique<SettingsController>();
        await(settings->load());
        SettingsController *s = settings.get();
        QWidget host;
        host.resize(900, 700);
        new IlvaranApp(&host, std::move(api), std::move(settings));
        host.show();
        MessageBar *bar = host.findChild<RootFrame *>()->messageBar();
        QCOMPARE(bar->text(), QString("Settings and sign-in cannot be kept: this computer's application data "
                                      "folder cannot be written."));
        bar->hide();
        // The settings' own failure to save is not said again.
        s->setShowGrid(false);
        await(s->flushed());
        QCOMPARE(bar->text(), QString());
        // The sign-in check ends before the window goes, so nothing of it
        // is left waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!lookup<AuthController>(host.findChild<RootFrame *>()).busy(), 20000);
    }
};

QTEST_MAIN(TstFileMessages)
#include "tst_file_messages.moc"
