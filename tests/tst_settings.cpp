// The appearance settings file: what is read, what is written, and when.

#include "state/settings_controller.h"
#include "support/fake_service.h"
#include "support/file_faults.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {
// The tests put a chosen state into a temporary folder, build a SettingsController on it and await
// load() before they look at or change anything. Setters change the values in memory and emit
// changed at once, while the file follows later, so flushed() has to be awaited before the disk is
// checked. A write that fails shows up through saveFailed and hasFailedToSave(), not through the
// setter. The file is compared byte for byte, so key order and spacing are part of what is fixed
// here.
void writeFile(const QString &path, const QByteArray &bytes) { QVERIFY(writeBytes(path, bytes)); }
QByteArray readFile(const QString &path) { return readBytes(path); }
} // namespace

// Each test declares its temporary folder before the controller, so the controller is destroyed
// first and does not outlive the folder it writes to.
class TstSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("grid");
        const int sys = int(ThemeMode::System);
        // A null array stands for "write no file", and the defaults are then expected: the system
        // mode with the grid on. The rows below fall back to the same defaults key by key.
        QTest::newRow("no file") << QByteArray() << sys << true;
        QTest::newRow("dark, no grid") << QByteArray(R"({"themeMode":"dark","showGrid":false})")
                                       << int(ThemeMode::Dark) << false;
        QTest::newRow("light") << QByteArray(R"({"themeMode":"light"})") << int(ThemeMode::Light) << true;
        // Mode names are matched with their case, so "Dark" is unknown and gives the system mode.
        QTest::newRow("exact compare") << QByteArray(R"({"themeMode":"Dark"})") << sys << true;
        QTest::newRow("mode of other kind") << QByteArray(R"({"themeMode":1})") << sys << true;
        // Just a JSON boolean can switch the grid off. The text "false" here and the number 0 in
        // the next row leave it on.
        QTest::newRow("text false") << QByteArray(R"({"showGrid":"false"})") << sys << true;
        QTest::newRow("zero") << QByteArray(R"({"showGrid":0})") << sys << true;
        QTest::newRow("list") << QByteArray(R"([1,2])") << sys << true;
        // A single blank is not a null array, so a file is written, but it holds no JSON value.
        QTest::newRow("empty") << QByteArray(" ") << sys << true;
        QTest::newRow("not json") << QByteArray("{themeMode") << sys << true;
    }
    // clang-format on
    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, mode);
        QFETCH(bool, grid);
        QTemporaryDir dir;
        if (!file.isNull())
            writeFile(dir.path() + "/settings.json", file);
        SettingsController s(dir.path());
        // Attached before load(), so it catches the one signal that loading emits, which comes
        // even when there is no file and the defaults stay.
        QSignalSpy spy(&s, &SettingsController::changed);
        await(s.load());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(s.themeMode()), mode);
        QCOMPARE(s.showGrid(), grid);
    }

    void write()
    {
        QTemporaryDir dir;
        // Two levels of this path do not exist yet. Loading must cope with that, and the first
        // write has to create both.
        const QString folder = dir.path() + "/missing/ilvaran";
        const QString path = folder + "/settings.json";
        SettingsController s(folder);
        await(s.load());
        QSignalSpy spy(&s, &SettingsController::changed);
        s.setThemeMode(ThemeMode::System); // already in force
        QCOMPARE(spy.count(), 0);
        await(s.flushed());
        // Setting the value already in force wrote nothing, so the folder's file is still absent
        // after the flush.
        QVERIFY(!QFile::exists(path));

        s.setThemeMode(ThemeMode::Dark);
        s.setShowGrid(false);
        // Both signals have arrived before the flush, so listeners do not wait for the disk.
        QCOMPARE(spy.count(), 2);
        await(s.flushed());
        QCOMPARE(readFile(path), QByteArray(R"({"themeMode":"dark","showGrid":false})"));
        // Qt's flags use one hex digit for each class of user, so 0x0077 selects the group and
        // other bits. None of them may be set, as the file belongs to its owner alone.
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());

        // Quick changes end with the latest values.
        s.setThemeMode(ThemeMode::Light);
        s.setShowGrid(true);
        // The three calls go from dark without grid to light, to light with grid, to system with
        // grid. Just the last state is expected in the file.
        s.setThemeMode(ThemeMode::System);
        await(s.flushed());
        QCOMPARE(readFile(path), QByteArray(R"({"themeMode":"system","showGrid":true})"));
    }

    void brokenFileReplacedWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/settings.json";
        // Valid JSON, but a list instead of an object. Loading gives the defaults, and the later
        // write keeps neither "junk" nor "extra".
        writeFile(path, R"(["junk", {"extra":1}])");
        SettingsController s(dir.path());
        await(s.load());
        s.setShowGrid(false);
        await(s.flushed());
        QCOMPARE(readFile(path), QByteArray(R"({"themeMode":"system","showGrid":false})"));
    }

    // Whatever sits at the file's name is read only when it is a regular
    // file we may read, never waited on, and replaced by the next write
    // (a link is replaced, its target left alone).
    // clang-format off
    void oddFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode"); // as read at load
        // Just the read-only row expects the dark mode, since that is the one file that is both
        // regular and readable. The others must load as if nothing were there.
        QTest::newRow("unreadable") << "unreadable" << int(ThemeMode::System);
        QTest::newRow("read-only") << "read-only" << int(ThemeMode::Dark);
        QTest::newRow("fifo") << "fifo" << int(ThemeMode::System);
        QTest::newRow("link") << "link" << int(ThemeMode::System);
        QTest::newRow("empty folder") << "folder" << int(ThemeMode::System);
    }
    // clang-format on
    void oddFiles()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QTemporaryDir dir;
        // Permission bits do not stop root from reading a file, so the unreadable row has a
        // meaning only for an ordinary user.
        AsOrdinaryUser user(dir.path());
        QVERIFY(user.ok());
        const QString path = dir.path() + "/settings.json";
        const QString target = dir.path() + "/elsewhere";
        const QByteArray dark = R"({"themeMode":"dark"})";
        if (kind == "unreadable" || kind == "read-only") {
            writeFile(path, dark);
            QVERIFY(QFile::setPermissions(path,
                                          kind == "unreadable" ? QFileDevice::Permissions() : QFileDevice::ReadOwner));
        } else if (kind == "fifo") {
            // Opening a pipe for reading normally blocks until a writer appears, so a load that
            // opened it plainly would hang here.
            QVERIFY(makeFifo(path));
        } else if (kind == "link") {
            writeFile(target, dark);
            // The target gets mode 0604, which differs from the 0600 expected of a written file. A
            // write or a permission change that went through the link would therefore show at the
            // end.
            QVERIFY(QFile::setPermissions(target,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
            QVERIFY(QFile::link(target, path));
        } else {
            // An empty folder can still be replaced by a file, unlike the filled one in
            // failedWriteIsReported.
            QVERIFY(QDir().mkdir(path));
        }

        SettingsController s(dir.path());
        await(s.load());
        QCOMPARE(int(s.themeMode()), mode);
        QSignalSpy failed(&s, &SettingsController::saveFailed);
        s.setShowGrid(false);
        await(s.flushed());
        QCOMPARE(failed.count(), 0);
        QVERIFY(isRegularFile(path));
        QCOMPARE(modeOf(path), 0600);
        const QString name = SettingsController::modeName(ThemeMode(mode));
        // The expected text takes the mode found at load, so the read-only row must keep "dark"
        // while the others write "system".
        QCOMPARE(readFile(path), "{\"themeMode\":\"" + name.toUtf8() + "\",\"showGrid\":false}");
        if (kind == "link") {
            QCOMPARE(readFile(target), dark);
            QCOMPARE(modeOf(target), 0604);
        }
    }

    // When even replacing the file fails, the failure is reported at each
    // write and nothing is left behind.
    void failedWriteIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/settings.json";
        QVERIFY(QDir().mkdir(path));
        // An entry inside keeps the folder from being replaced by a file, which forces the write
        // to fail.
        writeFile(path + "/inside", "x");
        SettingsController s(dir.path());
        await(s.load());
        QSignalSpy failed(&s, &SettingsController::saveFailed);
        QVERIFY(!s.hasFailedToSave());
        s.setThemeMode(ThemeMode::Dark);
        await(s.flushed());
        QCOMPARE(failed.count(), 1);
        QVERIFY(s.hasFailedToSave());
        QCOMPARE(s.themeMode(), ThemeMode::Dark); // the run keeps the change
        s.setThemeMode(ThemeMode::Light);
        await(s.flushed());
        // The second failure is reported again, although the controller was already in the failed
        // state.
        QCOMPARE(failed.count(), 2);
        // Hidden entries are listed too, so a temporary file left by either failed write would be
        // found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"settings.json"});
        QCOMPARE(readFile(path + "/inside"), QByteArray("x"));
    }

    // A write killed midway leaves "settings.json.XXXXXX"; the next start
    // removes it, and nothing else.
    void leftoversRemovedAtStart()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + "/settings.json";
        writeFile(base, R"({"themeMode":"light"})");
        // The two names to be removed end in a dot and exactly six characters. The three to be
        // kept differ in one respect each: a suffix of three, a suffix of seven, and another base
        // name.
        writeFile(base + ".a1B2c3", "{\"themeMo");
        writeFile(base + ".Zz09yX", "");
        writeFile(base + ".bak", "keep");
        writeFile(base + ".a1B2c3d", "keep");
        writeFile(dir.path() + "/other.a1B2c3", "keep");
        SettingsController s(dir.path());
        await(s.load());
        QCOMPARE(s.themeMode(), ThemeMode::Light);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, (QStringList{"other.a1B2c3", "settings.json", "settings.json.a1B2c3d", "settings.json.bak"}));
    }
};

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
