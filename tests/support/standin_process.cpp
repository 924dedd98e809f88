/*
 * Runs a service program as a child process, learns from its first output line which port it took,
 * and builds clients for that address. start() has to succeed before client() is called, since the
 * base URL is empty until then. Each client gets its own numbered folder under one temporary
 * directory, which goes when this object does.
 */
#include "support/standin_process.h"

#include "services/auth_service.h"
#include "support/fake_service.h"

namespace ilv::test {

StandinProcess::StandinProcess(QString program) : program_(std::move(program)) {}

StandinProcess::~StandinProcess()
{
    // Asks the child to end and kills it after 5 seconds; the last wait lets it finish before the
    // QProcess member is destroyed.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
}

bool StandinProcess::start(const QStringList &extraArguments)
{
    process_.setProgram(program_);
    process_.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extraArguments);
    process_.start();
    if (!process_.waitForStarted()) {
        error_ = process_.errorString();
        return false;
    }
    // The first line names the port.
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(10000)) {
            error_ = QStringLiteral("no port announced");
            return false;
        }
    const QByteArray line = process_.readLine().trimmed();
    const QByteArray prefix = "listening on ";
    bool numeric = false;
    // "listening on 4321" gives 4321. With another prefix numeric stays false, so the line itself
    // becomes the error.
    const int port = line.startsWith(prefix) ? line.mid(prefix.size()).toInt(&numeric) : 0;
    if (!numeric || port <= 0) {
        error_ = QString::fromUtf8(line);
        return false;
    }
    port_ = quint16(port);
    baseUrl_ = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
    return cookies_.isValid();
}

std::unique_ptr<ApiClient> StandinProcess::client()
{
    const QString dir = cookies_.path() + QStringLiteral("/client%1").arg(++clients_);
    return std::make_unique<ApiClient>(ApiClient::Options{baseUrl_, dir, 5000, 10000});
}

SessionUser StandinProcess::signInAsInstitute(ApiClient &api)
{
    AuthService auth(api);
    return await(auth.login(QStringLiteral("office@oakvantry.example"), QStringLiteral("demo1234")));
}

} // namespace ilv::test
