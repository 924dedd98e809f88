// Start-up of ilvaran_app beside two bare Qt Widgets windows, all through the
// same launcher: the baselines load a library that puts into the window
//   - "bare form": a sign-in form of plain widgets like the client's login
//     screen (header, two fields, a button, three account rows), built at once;
//   - "bare empty": one label.
// For each it measures, from process start, the first painted frame and the
// complete first screen (for the client: the login screen with its demo
// panel painted; for a baseline: its whole window), when the X server has
// taken that screen (a round trip after its flush: the first frame's image
// may still be in the server's queue when the program has flushed it), and
// the peak resident memory up to the complete screen. Runs are interleaved; it prints min/median/max and the
// ratios of the medians (goal: the complete login screen at most 1.3 times
// the bare window in time and 1.2 times in peak memory).
//
//   bench_startup [--runs N] [--port P]
//
// Run it from a release build's bin folder, with a display (or under
// xvfb-run); without one it uses the offscreen platform. The client's
// sign-in check goes to its compiled-in address, so the build's base
// address must be the stand-in on loopback; the stand-in is started on port
// P (by default the port of the build's base address). It refuses to run
// when that port is already taken: the client would talk to whatever holds
// it. Not for sanitizer builds (the probe is preloaded).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Sample {
    double frameMs = 0;
    double completeMs = 0;
    double shownMs = 0;
    double peakMiB = 0;
};

struct Program {
    const char *name;
    QString exe;
    QString ready;   // what the probe waits for
    QString fakeApp; // the baseline library's mode
    std::vector<Sample> samples;
};

std::optional<Sample> runOnce(const Program &prog, const QString &probe, const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), probe);
    env.insert(QStringLiteral("ILV_PROBE_READY"), prog.ready);
    env.insert(QStringLiteral("ILV_FAKE_APP"), prog.fakeApp);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY")) &&
        !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    Sample s;
    bool framed = false;
    bool done = false;
    bool complete = false;
    QElapsedTimer clock;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, [&] {
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            if (line == "probe: frame" && !framed) {
                framed = true;
                s.frameMs = double(clock.nsecsElapsed()) / 1e6;
            } else if (line.startsWith("probe: complete ") || line.startsWith("probe: timeout ")) {
                complete = line.startsWith("probe: complete ");
                s.completeMs = double(clock.nsecsElapsed()) / 1e6;
                s.peakMiB = line.split(' ').value(2).toDouble() / 1024.0;
            } else if (line == "probe: shown") {
                s.shownMs = double(clock.nsecsElapsed()) / 1e6;
                done = true;
            }
        }
    });
    clock.start();
    p.start(prog.exe, {});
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
    if (!framed || !complete || !done) {
        std::fprintf(stderr, "bench_startup: %s gave no %s: %s\n", prog.name, framed ? "complete screen" : "frame",
                     p.readAllStandardError().constData());
        return std::nullopt;
    }
    return s;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

template <typename Get> Spread spread(const std::vector<Sample> &samples, Get get)
{
    std::vector<double> v;
    for (const Sample &s : samples)
        v.push_back(get(s));
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    if (n == 0)
        return {};
    return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back()};
}

QString defaultPort()
{
    // The build's base address, when it is on loopback.
    QFile cache(QCoreApplication::applicationDirPath() + QStringLiteral("/../CMakeCache.txt"));
    if (cache.open(QIODevice::ReadOnly)) {
        static const QRegularExpression re(
            QStringLiteral("^ILVARAN_API_BASE:STRING=http://127\\.0\\.0\\.1:(\\d+)/api$"),
            QRegularExpression::MultilineOption);
        if (const auto m = re.match(QString::fromUtf8(cache.readAll())); m.hasMatch())
            return m.captured(1);
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Runs of each program."),
                                     QStringLiteral("N"), QStringLiteral("15"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port of the stand-in."),
                                     QStringLiteral("P"), defaultPort());
    parser.addOptions({runsOpt, portOpt});
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    bool portOk = false;
    const quint16 port = parser.value(portOpt).toUShort(&portOk);
    if (!portOk || port == 0) {
        std::fprintf(stderr, "bench_startup: no stand-in port: give --port, or build with a loopback base address\n");
        return 2;
    }

    const QDir bin(QCoreApplication::applicationDirPath());
    const QString launcher = bin.filePath(QStringLiteral("ilvaran_app"));
    const QString probe = bin.filePath(QStringLiteral("libilv_startup_probe.so"));
    for (const QString &f :
         {launcher, probe, bin.filePath(QStringLiteral("libApp.so")),
          bin.filePath(QStringLiteral("libilv_fake_app.so")), bin.filePath(QStringLiteral("ilvaran_standin"))})
        if (!QFile::exists(f)) {
            std::fprintf(stderr, "bench_startup: %s is missing; build first\n", qPrintable(f));
            return 1;
        }

    {
        QTcpServer probePort;
        if (!probePort.listen(QHostAddress::LocalHost, port)) {
            std::fprintf(stderr, "bench_startup: port %u is taken (%s); free it or give --port\n", unsigned(port),
                         qPrintable(probePort.errorString()));
            return 2;
        }
    }

    QTemporaryDir work;
    const QString bareDir = work.filePath(QStringLiteral("bare"));
    QDir().mkpath(bareDir);
    const QString bare = bareDir + QStringLiteral("/ilvaran_app");
    if (!QFile::copy(launcher, bare) ||
        !QFile::copy(bin.filePath(QStringLiteral("libilv_fake_app.so")), bareDir + QStringLiteral("/libApp.so"))) {
        std::fprintf(stderr, "bench_startup: cannot prepare the bare program in %s\n", qPrintable(bareDir));
        return 1;
    }

    QProcess standin;
    standin.start(bin.filePath(QStringLiteral("ilvaran_standin")), {QStringLiteral("--port"), QString::number(port)});
    if (!standin.waitForReadyRead(5000) || !standin.readLine().startsWith("listening on")) {
        std::fprintf(stderr, "bench_startup: the stand-in did not start on port %u\n", unsigned(port));
        standin.kill();
        standin.waitForFinished();
        return 1;
    }

    Program programs[] = {
        {"ilvaran", launcher, QStringLiteral("TestAccounts"), QString(), {}},
        {"bare form", bare, QStringLiteral("TestAccounts"), QStringLiteral("form"), {}},
        {"bare empty", bare, QString(), QString(), {}},
    };
    // One run of each first (file caches), not counted.
    for (int i = -1; i < runs; ++i)
        for (Program &prog : programs) {
            const QString home = work.filePath(QStringLiteral("home-%1-%2").arg(i + 1).arg(&prog - programs));
            const auto s = runOnce(prog, probe, home);
            if (!s) {
                standin.kill();
                standin.waitForFinished();
                return 1;
            }
            if (i >= 0)
                prog.samples.push_back(*s);
        }
    standin.terminate();
    standin.waitForFinished();

    std::printf(
        "start-up of ilvaran_app beside bare Qt Widgets windows through the same launcher, %d interleaved runs\n",
        runs);
    std::printf("  baselines: \"bare form\" holds a plain-widget sign-in form with three account rows;\n"
                "             \"bare empty\" holds one label\n");
    std::printf("  %-11s %-16s %8s %8s %8s\n", "program", "figure", "min", "median", "max");
    for (const Program &prog : programs) {
        const Spread f = spread(prog.samples, [](const Sample &s) { return s.frameMs; });
        const Spread c = spread(prog.samples, [](const Sample &s) { return s.completeMs; });
        const Spread d = spread(prog.samples, [](const Sample &s) { return s.shownMs; });
        const Spread m = spread(prog.samples, [](const Sample &s) { return s.peakMiB; });
        std::printf("  %-11s %-16s %8.1f %8.1f %8.1f ms\n", prog.name, "first frame", f.min, f.median, f.max);
        std::printf("  %-11s %-16s %8.1f %8.1f %8.1f ms\n", "", "complete screen", c.min, c.median, c.max);
        std::printf("  %-11s %-16s %8.1f %8.1f %8.1f ms\n", "", "  and on screen", d.min, d.median, d.max);
        std::printf("  %-11s %-16s %8.1f %8.1f %8.1f MiB\n", "", "peak memory", m.min, m.median, m.max);
    }
    const auto med = [](const Program &p, double Sample::*field) {
        return spread(p.samples, [field](const Sample &s) { return s.*field; }).median;
    };
    for (const Program *base : {&programs[1], &programs[2]}) {
        std::printf("  ilvaran / %-10s  first frame %.2f   complete screen %.2f, on screen %.2f (goal <= 1.3)   peak "
                    "memory %.2f (goal <= 1.2)\n",
                    base->name, med(programs[0], &Sample::frameMs) / med(*base, &Sample::frameMs),
                    med(programs[0], &Sample::completeMs) / med(*base, &Sample::completeMs),
                    med(programs[0], &Sample::shownMs) / med(*base, &Sample::shownMs),
                    med(programs[0], &Sample::peakMiB) / med(*base, &Sample::peakMiB));
    }
    return 0;
}
