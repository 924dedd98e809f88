// ilvaran_standin: the local stand-in service.
//   ilvaran_standin [--port N] [--large] [--identity] [--record FILE] [--grant-session ACCOUNT]
//                   [--drop-answer PATTERN]
// Prints "listening on <port>" as its first line once it accepts connections.

#include "domains.h"
#include "standin.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <initializer_list>

using namespace standin;

namespace {

// The domains, in registration order. Add one line per domain.
const std::initializer_list<void (*)(Standin &)> kDomains = {
    registerAuthRoutes, registerProfileRoutes, registerAcademicRoutes,
    registerRollRoutes, registerAdminRoutes,   registerSyllabusRoutes,
};

} // namespace

// Builds the service in a fixed order: options, routes, listening, event loop. It exits with 2 for
// a bad port and 1 when the port can't be opened, each with a message on stderr.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ilvaran_standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("In-memory stand-in of the ilvaran service on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port to listen on (0 picks a free one)."),
                                     QStringLiteral("N"), QStringLiteral("8765"));
    const QCommandLineOption largeOpt(QStringLiteral("large"), QStringLiteral("Seed thousands of records."));
    const QCommandLineOption recordOpt(QStringLiteral("record"),
                                       QStringLiteral("Append each request's method and path to FILE."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption grantOpt(
        QStringLiteral("grant-session"),
        QStringLiteral("Test aid: answer the first request without a session with a session cookie for ACCOUNT."),
        QStringLiteral("ACCOUNT"));
    const QCommandLineOption dropOpt(QStringLiteral("drop-answer"),
                                     QStringLiteral("Test aid: carry out the first request whose \"METHOD /api/path\" "
                                                    "matches PATTERN and close its connection without the answer."),
                                     QStringLiteral("PATTERN"));
    const QCommandLineOption identityOpt(QStringLiteral("identity"),
                                         QStringLiteral("Send every reply uncompressed, whatever the client accepts."));
    parser.addOptions({portOpt, largeOpt, identityOpt, recordOpt, grantOpt, dropOpt});
    // process prints and exits by itself on --help or an unknown option, so the code below sees
    // only a command line that parsed.
    parser.process(app);

    Options options;
    bool portOk = false;
    const uint port = parser.value(portOpt).toUInt(&portOk);
    // toUInt rejects "abc" and "-1". The upper bound matters because the cast to quint16 would
    // silently turn 70000 into 4464.
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "ilvaran_standin: bad port \"%s\"\n", qPrintable(parser.value(portOpt)));
        return 2;
    }
    options.port = quint16(port);
    options.large = parser.isSet(largeOpt);
    // The three text options have no default value, so one that was not given leaves its field
    // empty.
    options.recordFile = parser.value(recordOpt);
    options.grantSession = parser.value(grantOpt);
    options.dropAnswer = parser.value(dropOpt);
    options.identity = parser.isSet(identityOpt);

    Standin service(options);
    // Routes are in place before the port opens, so the first client finds every domain
    // registered.
    for (auto registerDomain : kDomains)
        registerDomain(service);

    if (!service.listen()) {
        std::fprintf(stderr, "ilvaran_standin: cannot listen on 127.0.0.1:%u: %s\n", port,
                     qPrintable(service.errorString()));
        return 1;
    }
    // service.port() is asked rather than the option because with --port 0 the system picks the
    // number.
    std::printf("listening on %u\n", unsigned(service.port()));
    // stdout is usually block-buffered when it goes to a pipe, so without the flush a parent
    // process waiting for this line could wait for as long as the service runs.
    std::fflush(stdout);
    return app.exec();
}
