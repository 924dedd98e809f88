// The desktop launcher as a separate process: how it finds and runs the
// application library, its exit status, its dependencies and the macOS
// bundle's property lists.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Tests the launcher from the outside: a table-driven test runs a copy of it in a fresh temporary
// directory, and two others read the built binaries with readelf. launch() lays out the executable
// and an optional library, runs the process and returns a Run, which runs() compares with its
// table row. ownLines() picks the launcher's own messages out of stderr, so that other output
// there does not matter. plistTopLevel() flattens a property list into a hash for the last test,
// which reads files of the source tree and starts no process.
const QString kBin = QStringLiteral(ILV_BIN_DIR);

// A default Run is also what launch() returns when a copy fails: status -1 matches no row of
// runs_data(), so a broken setup cannot pass for a result.
struct Run {
    int status = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// Runs a copy of the launcher at dir/relExe with lib (a file of the build) copied to dir/relLib.
Run launch(const QTemporaryDir &dir, const QString &relExe, const QString &lib, const QString &relLib,
           const QStringList &env)
{
    const QString exe = dir.filePath(relExe);
    QDir().mkpath(QFileInfo(exe).absolutePath());
    // QFile::copy() does not overwrite, so an earlier copy has to go first.
    QFile::remove(exe);
    if (!QFile::copy(kBin + QStringLiteral("/ilvaran_app"), exe))
        return {};
    // An empty lib leaves the launcher without a library, as the "no library" row needs.
    if (!lib.isEmpty()) {
        const QString target = dir.filePath(relLib);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(kBin + QLatin1Char('/') + lib, target))
            return {};
    }
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Whatever the child puts in its runtime directory stays inside the temporary one.
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    // Splits at the first "=" only, so a value may itself contain "=". These entries go in last
    // and therefore override the two settings above.
    for (const QString &kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    p.start(exe, {});
    // After a minute the process is killed; the second wait reaps it, so that its exit status and
    // output can be read. The kill then shows as a crash in the Run.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitCode(), p.exitStatus() == QProcess::CrashExit, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Our own lines on stderr (Qt's and the sanitizers' notes aside).
QStringList ownLines(const QString &err)
{
    QStringList out;
    for (const QString &line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("ilvaran:")))
            out << line;
    return out;
}

// Maps each key of the outermost dict to a string's text, to "true" or "false", or, for other
// kinds of value, to the element's name. An array thus gives "array" and its contents are ignored,
// since they lie deeper than level 3. *ok is false when the file does not open or is not
// well-formed XML.
QHash<QString, QString> plistTopLevel(const QString &path, bool *ok)
{
    QFile f(path);
    QHash<QString, QString> out;
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return out;
    QXmlStreamReader xml(&f);
    int depth = 0;
    QString key;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            // plist > dict > key/value
            if (depth == 3) {
                const QString name = xml.name().toString();
                if (name == QLatin1String("key")) {
                    key = xml.readElementText();
                    // readElementText() has already consumed the end tag, so the loop will not see
                    // it and the level is taken back here. Without this the next key would count
                    // as level 4 and be missed.
                    --depth;
                } else if (name == QLatin1String("true") || name == QLatin1String("false")) {
                    // The end tag is still to come and lowers the depth in the branch below, so
                    // nothing is taken back here.
                    out.insert(key, name);
                } else if (name == QLatin1String("string")) {
                    out.insert(key, xml.readElementText());
                    --depth;
                } else {
                    out.insert(key, name);
                }
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    *ok = !xml.hasError();
    return out;
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT
private slots:
    void runs_data();
    void runs();
    void dependsOnQtOnly();
    void appExportsOnlyItsEntry();
    void bundlePropertyLists();
};

void TestLauncher::runs_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("lib");
    QTest::addColumn<QString>("libPath");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString so = QStringLiteral("libilv_fake_app.so");
    // The entry gets the content widget of a hidden window titled "ilvaran";
    // the window is shown after it, and closing it ends the program with 0.
    QTest::newRow("build tree, closed")
        << "a/ilvaran_app" << so << "a/libApp.so" << QStringList{"ILV_FAKE_APP_CLOSE_MS=300"} << 0
        << "entry: title=ilvaran app=ilvaran visible=0\nshown: visible=1 size=1280x820\n"
        << QString();
    // The second place searched is ../lib/ilvaran, seen from the executable's directory; the row
    // above has the library beside the executable.
    QTest::newRow("installed, closed") << "b/bin/ilvaran_app" << so << "b/lib/ilvaran/libApp.so"
                                       << QStringList{"ILV_FAKE_APP_CLOSE_MS=0"} << 0
                                       << "entry: title=ilvaran app=ilvaran visible=0\nshown: visible=1 size=1280x820\n"
                                       << QString();
    // A failing entry's status is the program's, and no window is shown.
    QTest::newRow("entry fails") << "c/ilvaran_app" << so << "c/libApp.so"
                                 << QStringList{"ILV_FAKE_APP=fail", "ILV_FAKE_APP_CLOSE_MS=0"} << 3 << QString()
                                 << QString();
    QTest::newRow("no library") << "d/ilvaran_app" << QString() << QString() << QStringList() << 1 << QString()
                                << "ilvaran: cannot find the application library";
    // The last column is a part of the one expected line, not the whole of it.
    QTest::newRow("no entry") << "e/ilvaran_app"
                              << "libilv_no_entry.so"
                              << "e/libApp.so" << QStringList() << 1 << QString() << "has no entry ilvaran_app_main";
    QTest::newRow("not a library") << "f/ilvaran_app"
                                   << "ilvaran_standin"
                                   << "f/libApp.so" << QStringList() << 1 << QString()
                                   << "ilvaran: cannot load the application library";
}

void TestLauncher::runs()
{
#ifndef Q_OS_LINUX
    QSKIP("the test libraries are built for Linux only");
#endif
    QFETCH(QString, exe);
    QFETCH(QString, lib);
    QFETCH(QString, libPath);
    QFETCH(QStringList, env);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // A new directory for each row, so no library left by another row can be found.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Run r = launch(dir, exe, lib, libPath, env);
    // Checked before the status, because the exit code means nothing after a crash; the child's
    // stderr becomes the failure message.
    QVERIFY2(!r.crashed, qPrintable(r.err));
    QCOMPARE(r.status, status);
    QCOMPARE(r.out, out);
    const QStringList own = ownLines(r.err);
    if (err.isEmpty()) {
        QVERIFY2(own.isEmpty(), qPrintable(r.err));
    } else {
        QCOMPARE(own.size(), 1);
        QVERIFY2(own[0].contains(err), qPrintable(own[0]));
    }
    // The fake application's message lacks the "ilvaran:" prefix, so ownLines() drops it and it is
    // looked for in the raw stderr.
    if (status == 3)
        QVERIFY(r.err.contains(QLatin1String("fake app: cannot start")));
}

void TestLauncher::dependsOnQtOnly()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the ELF dependency list");
#endif
    QProcess p;
    // "-d" lists the direct dependencies only; what Qt's libraries pull in themselves does not
    // appear.
    p.start(QStringLiteral("readelf"), {QStringLiteral("-d"), kBin + QStringLiteral("/ilvaran_app")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QStringList needed;
    static const QRegularExpression re(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (const auto m = re.match(line); m.hasMatch())
            needed << m.captured(1);
    // Also guards the loop below, which would pass on an empty list if no line had matched.
    QVERIFY(needed.contains(QLatin1String("libQt6Widgets.so.6")));
    // Qt's Widgets, Gui and Core and the system's libraries; nothing of ours
    // and none of what only App uses.
    static const QRegularExpression ours(
        QStringLiteral("^(libApp\\b.*|.*ilv.*|.*[Qq][Cc]oro.*|libboost.*|libQt6(?!Widgets|Gui|Core\\b).*)$"));
    // For example, libQt6Network.so.6 matches the pattern and fails, while libQt6Core.so.6 and
    // libc.so.6 do not match and pass.
    for (const QString &lib : needed)
        QVERIFY2(!ours.match(lib).hasMatch(), qPrintable(lib));
}

void TestLauncher::appExportsOnlyItsEntry()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the ELF symbol table");
#endif
    QProcess p;
    p.start(QStringLiteral("readelf"),
            {QStringLiteral("--dyn-syms"), QStringLiteral("-W"), kBin + QStringLiteral("/libApp.so")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // Num: Value Size Type Bind Vis Ndx Name: the symbols App defines itself.
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\d+:\\s+\\S+\\s+\\S+\\s+\\S+\\s+(GLOBAL|WEAK)\\s+\\S+\\s+(\\S+)\\s+(\\S+)"));
    // A symbol with section index UND is imported and is skipped. A version suffix is cut off, so
    // "name@@V1" counts as "name".
    QStringList defined;
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (const auto m = re.match(line); m.hasMatch() && m.captured(2) != QLatin1String("UND"))
            defined << m.captured(3).section(QLatin1Char('@'), 0, 0);
    // Compares the whole list, so a second export fails as surely as a missing entry.
    QCOMPARE(defined, QStringList{QStringLiteral("ilvaran_app_main")});
}

void TestLauncher::bundlePropertyLists()
{
    bool ok = false;
    // The template is read as it stands in the source tree, so it must be well-formed XML before
    // anything is filled in.
    const auto info = plistTopLevel(QStringLiteral(ILV_SOURCE_DIR "/macos/Info.plist.in"), &ok);
    QVERIFY(ok);
    QCOMPARE(info.value(QStringLiteral("LSMinimumSystemVersion")), QStringLiteral("10.15"));
    QCOMPARE(info.value(QStringLiteral("CFBundlePackageType")), QStringLiteral("APPL"));
    QCOMPARE(info.value(QStringLiteral("NSPrincipalClass")), QStringLiteral("NSApplication"));

    const auto ent = plistTopLevel(QStringLiteral(ILV_SOURCE_DIR "/macos/ilvaran.entitlements"), &ok);
    QVERIFY(ok);
    QHash<QString, QString> expected{{QStringLiteral("com.apple.security.app-sandbox"), QStringLiteral("true")},
                                     {QStringLiteral("com.apple.security.network.client"), QStringLiteral("true")}};
    // The whole hash is compared, so an additional entitlement fails too, whereas only three keys
    // of Info.plist are checked.
    QCOMPARE(ent, expected);
}

// No GUI application is needed here, as windows open only in the child process.
QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
