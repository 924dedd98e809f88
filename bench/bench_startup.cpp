// Start-up of ilvaran_app beside a bare Qt Widgets window, both through the
// same launcher: the bare run loads a library that only puts a label into
// the window. Measures the time from process start to the first painted frame
// and the peak resident memory up to the login screen (the bare window: its
// first frame), and prints both with their ratios (goal: at most 1.3).
//
//   bench_startup [--runs N] [--port P]
//
// Run it from a release build's bin folder, with a display (or under
// xvfb-run); without one it uses the offscreen platform. The client's
// sign-in check goes to its compiled-in address; the stand-in is started on
// port P (by default the port of the build's loopback base address, else 18765). Not for sanitizer
// builds (the probe is preloaded).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Sample {
    double frameMs = 0;
    double peakMiB = 0;
    bool ready = false;
};

std::optional<Sample> runOnce(const QString &exe, const QString &probe, const QString &readyClass, const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), probe);
    env.insert(QStringLiteral("ILV_PROBE_READY"), readyClass);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY"))
        && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    Sample s;
    bool framed = false;
    bool done = false;
    QElapsedTimer clock;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, [&] {
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            if (line == "probe: frame" && !framed) {
                framed = true;
                s.frameMs = double(clock.nsecsElapsed()) / 1e6;
            } else if (line.startsWith("probe: ready ") || line.startsWith("probe: timeout ")) {
                s.ready = line.startsWith("probe: ready ");
                s.peakMiB = line.split(' ').value(2).toDouble() / 1024.0;
                done = true;
            }
        }
    });
    clock.start();
    p.start(exe, {});
    if (!p.waitForStarted(10000))
        return std::nullopt;
    QElapsedTimer limit;
    limit.start();
    while (!done && p.state() == QProcess::Running && limit.elapsed() < 60000)
        p.waitForReadyRead(100);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    if (!framed || !done) {
        std::fprintf(stderr, "bench_startup: %s gave no measurement: %s\n", qPrintable(exe),
                     p.readAllStandardError().constData());
        return std::nullopt;
    }
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Runs of each program."),
                                     QStringLiteral("N"), QStringLiteral("5"));
    // The stand-in's port: the build's base address when it is on loopback.
    QString defaultPort = QStringLiteral("18765");
    QFile cache(QCoreApplication::applicationDirPath() + QStringLiteral("/../CMakeCache.txt"));
    if (cache.open(QIODevice::ReadOnly)) {
        static const QRegularExpression re(QStringLiteral("^ILVARAN_API_BASE:STRING=http://127\\.0\\.0\\.1:(\\d+)/api$"),
                                           QRegularExpression::MultilineOption);
        if (const auto m = re.match(QString::fromUtf8(cache.readAll())); m.hasMatch())
            defaultPort = m.captured(1);
    }
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port of the stand-in."),
                                     QStringLiteral("P"), defaultPort);
    parser.addOptions({runsOpt, portOpt});
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOpt).toInt());

    const QDir bin(QCoreApplication::applicationDirPath());
    const QString launcher = bin.filePath(QStringLiteral("ilvaran_app"));
    const QString probe = bin.filePath(QStringLiteral("libilv_startup_probe.so"));
    for (const QString &f : {launcher, probe, bin.filePath(QStringLiteral("libApp.so")),
                             bin.filePath(QStringLiteral("libilv_fake_app.so"))})
        if (!QFile::exists(f)) {
            std::fprintf(stderr, "bench_startup: %s is missing; build first\n", qPrintable(f));
            return 1;
        }

    QTemporaryDir work;
    const QString bareDir = work.filePath(QStringLiteral("bare"));
    QDir().mkpath(bareDir);
    const QString bare = bareDir + QStringLiteral("/ilvaran_app");
    if (!QFile::copy(launcher, bare)
        || !QFile::copy(bin.filePath(QStringLiteral("libilv_fake_app.so")), bareDir + QStringLiteral("/libApp.so"))) {
        std::fprintf(stderr, "bench_startup: cannot prepare the bare program in %s\n", qPrintable(bareDir));
        return 1;
    }

    QProcess standin;
    standin.start(bin.filePath(QStringLiteral("ilvaran_standin")), {QStringLiteral("--port"), parser.value(portOpt)});
    if (!standin.waitForReadyRead(5000) || !standin.readLine().startsWith("listening on"))
        std::fprintf(stderr, "bench_startup: no stand-in on port %s; the client's sign-in check may fail instead\n",
                     qPrintable(parser.value(portOpt)));

    std::vector<double> appFrame, bareFrame, appPeak, barePeak;
    int notReady = 0;
    for (int i = 0; i < runs; ++i) {
        const QString home = work.filePath(QStringLiteral("home%1").arg(i));
        const auto a = runOnce(launcher, probe, QStringLiteral("LoginPage"), home + QStringLiteral("a"));
        const auto b = runOnce(bare, probe, QString(), home + QStringLiteral("b"));
        if (!a || !b)
            return 1;
        notReady += a->ready ? 0 : 1;
        appFrame.push_back(a->frameMs);
        appPeak.push_back(a->peakMiB);
        bareFrame.push_back(b->frameMs);
        barePeak.push_back(b->peakMiB);
    }
    standin.terminate();
    standin.waitForFinished();

    const double af = median(appFrame), bf = median(bareFrame), am = median(appPeak), bm = median(barePeak);
    std::printf("start-up of ilvaran_app against a bare Qt Widgets window, median of %d runs\n", runs);
    std::printf("  first frame:  ilvaran %7.1f ms   bare %7.1f ms   ratio %.2f (goal <= 1.3)\n", af, bf, af / bf);
    std::printf("  peak memory:  ilvaran %7.1f MiB  bare %7.1f MiB  ratio %.2f (goal <= 1.3)\n", am, bm, am / bm);
    if (notReady)
        std::printf("  note: the login screen did not appear within 20 s in %d run(s); memory read then\n", notReady);
    return 0;
}
