// The appearance settings file: what is read, what is written, and when.

#include "state/settings_controller.h"
#include "support/fake_service.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ilv;
using ilv::test::await;

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TstSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("grid");
        const int sys = int(ThemeMode::System);
        QTest::newRow("no file") << QByteArray() << sys << true;
        QTest::newRow("dark, no grid") << QByteArray(R"({"themeMode":"dark","showGrid":false})")
                                       << int(ThemeMode::Dark) << false;
        QTest::newRow("light") << QByteArray(R"({"themeMode":"light"})") << int(ThemeMode::Light) << true;
        QTest::newRow("exact compare") << QByteArray(R"({"themeMode":"Dark"})") << sys << true;
        QTest::newRow("mode of other kind") << QByteArray(R"({"themeMode":1})") << sys << true;
        QTest::newRow("text false") << QByteArray(R"({"showGrid":"false"})") << sys << true;
        QTest::newRow("zero") << QByteArray(R"({"showGrid":0})") << sys << true;
        QTest::newRow("list") << QByteArray(R"([1,2])") << sys << true;
        QTest::newRow("empty") << QByteArray(" ") << sys << true;
        QTest::newRow("not json") << QByteArray("{themeMode") << sys << true;
    }
    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, mode);
        QFETCH(bool, grid);
        QTemporaryDir dir;
        if (!file.isNull())
            writeFile(dir.path() + "/settings.json", file);
        SettingsController s(dir.path());
        QSignalSpy spy(&s, &SettingsController::changed);
        await(s.load());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(s.themeMode()), mode);
        QCOMPARE(s.showGrid(), grid);
    }

    void write()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/missing/ilvaran";
        const QString path = folder + "/settings.json";
        SettingsController s(folder);
        await(s.load());
        QSignalSpy spy(&s, &SettingsController::changed);
        s.setThemeMode(ThemeMode::System); // already in force
        QCOMPARE(spy.count(), 0);
        await(s.flushed());
        QVERIFY(!QFile::exists(path));

        s.setThemeMode(ThemeMode::Dark);
        s.setShowGrid(false);
        QCOMPARE(spy.count(), 2);
        await(s.flushed());
        QCOMPARE(readFile(path), QByteArray(R"({"themeMode":"dark","showGrid":false})"));
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());

        // Quick changes end with the latest values.
        s.setThemeMode(ThemeMode::Light);
        s.setShowGrid(true);
        s.setThemeMode(ThemeMode::System);
        await(s.flushed());
        QCOMPARE(readFile(path), QByteArray(R"({"themeMode":"system","showGrid":true})"));
    }

    void brokenFileReplacedWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/settings.json";
        writeFile(path, R"(["junk", {"extra":1}])");
        SettingsController s(dir.path());
        await(s.load());
        s.setShowGrid(false);
        await(s.flushed());
        QCOMPARE(readFile(path), QByteArray(R"({"themeMode":"system","showGrid":false})"));
    }
};

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
