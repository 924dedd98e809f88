#pragma once
// The stand-in service as a child process on a free loopback port, and a
// client of it signed in as the demo institute.

#include "core/api_client.h"
#include "models/session.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace ilv::test {

class StandinProcess {
public:
    // program: the stand-in's executable, e.g. ILV_BIN_DIR "/ilvaran_standin".
    explicit StandinProcess(QString program);
    ~StandinProcess();
    StandinProcess(const StandinProcess &) = delete;
    StandinProcess &operator=(const StandinProcess &) = delete;

    // Starts it with "--port 0" and the extra arguments, and waits for its
    // port. False, with the reason in error(), when it does not come up.
    bool start(const QStringList &extraArguments = {});
    // Whether it is still running (nothing brought it down).
    bool running() const { return process_.state() == QProcess::Running; }
    const QString &error() const { return error_; }
    // "http://127.0.0.1:<port>/api".
    const QString &baseUrl() const { return baseUrl_; }
    quint16 port() const { return port_; }

    // A client of it whose cookies live in a folder of this object.
    std::unique_ptr<ApiClient> client();
    // Signs the client in as the demo institute through AuthService.
    static SessionUser signInAsInstitute(ApiClient &api);

private:
    QString program_;
    QProcess process_;
    QTemporaryDir cookies_;
    QString baseUrl_;
    quint16 port_ = 0;
    QString error_;
    int clients_ = 0;
};

} // namespace ilv::test
