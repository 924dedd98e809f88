// ilvaran_app: opens the main window, loads the application library App,
// hands it the window's content widget and quits when the last window closes.
// It links Qt only; App is found beside the program (build tree), in
// ../lib/ilvaran (installed) or in the bundle's Frameworks folder (macOS).

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLibrary>
#include <QMainWindow>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

#include <cstdio>

#ifdef Q_OS_MACOS
void ilvDeclareSecureRestorableState(); // macos_delegate.mm
#endif

namespace {

using Entry = int (*)(QWidget *host);
constexpr const char *kEntryName = "ilvaran_app_main";

QStringList libraryCandidates()
{
    const QDir dir(QCoreApplication::applicationDirPath());
#ifdef Q_OS_MACOS
    return {dir.filePath(QStringLiteral("../Frameworks/App.framework/App")),
            dir.filePath(QStringLiteral("libApp.dylib"))};
#elif defined(Q_OS_WIN)
    return {dir.filePath(QStringLiteral("App.dll"))};
#else
    return {dir.filePath(QStringLiteral("libApp.so")), dir.filePath(QStringLiteral("../lib/ilvaran/libApp.so"))};
#endif
}

QString findLibrary()
{
    const QStringList candidates = libraryCandidates();
    for (const QString &path : candidates)
        if (QFileInfo(path).isFile())
            return QDir::cleanPath(path);
    return {};
}

void fail(const QString &text) { std::fprintf(stderr, "ilvaran: %s\n", qPrintable(text)); }

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ilvaran"));
    // The installed desktop entry (share/applications/ilvaran.desktop), so
    // that a desktop matches the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("ilvaran"));
    QApplication::setQuitOnLastWindowClosed(true);
#ifdef Q_OS_MACOS
    ilvDeclareSecureRestorableState();
#endif

    const QString path = findLibrary();
    if (path.isEmpty()) {
        fail(QStringLiteral("cannot find the application library (looked for %1)")
                 .arg(libraryCandidates().join(QStringLiteral(", "))));
        return 1;
    }
    // Declared before the window, and never unloaded: the window's widgets
    // come from the library and are destroyed first.
    // Symbols are bound lazily, at their first call, not all at load.
    QLibrary library(path);
    if (!library.load()) {
        fail(QStringLiteral("cannot load the application library: %1").arg(library.errorString()));
        return 1;
    }
    const auto entry = reinterpret_cast<Entry>(library.resolve(kEntryName));
    if (!entry) {
        fail(QStringLiteral("the application library %1 has no entry %2").arg(path, QLatin1String(kEntryName)));
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ilvaran"));
    window.setMinimumSize(380, 560);
    window.resize(1280, 820);
    auto *host = new QWidget(&window);
    window.setCentralWidget(host);
    auto *closeShortcut = new QShortcut(QKeySequence::Close, &window);
    QObject::connect(closeShortcut, &QShortcut::activated, &window, &QWidget::close);

    // The entry reports its own failure on stderr.
    const int status = entry(host);
    if (status != 0)
        return status;

    window.show();
    return app.exec();
}
