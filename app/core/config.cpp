#include "core/config.h"

#include <QRegularExpression>

namespace ilv::AppConfig {

namespace {

// A build against the stand-in on loopback may be pointed at another
// loopback port (ILVARAN_STANDIN_PORT), so that end-to-end runs can go side
// by side; a build against any other address ignores it.
QString resolveApiBase()
{
    const QString built = QStringLiteral(ILVARAN_API_BASE);
    static const QRegularExpression loopback(QStringLiteral(R"(^http://127\.0\.0\.1:\d{1,5}/api$)"));
    static const QRegularExpression digits(QStringLiteral(R"(^\d{1,5}$)"));
    const QString port = QString::fromLatin1(qgetenv("ILVARAN_STANDIN_PORT"));
    if (!loopback.match(built).hasMatch() || !digits.match(port).hasMatch())
        return built;
    const int n = port.toInt();
    if (n < 1 || n > 65535)
        return built;
    return QStringLiteral("http://127.0.0.1:%1/api").arg(n);
}

} // namespace

QString apiBase()
{
    static const QString base = resolveApiBase();
    return base;
}
QString publicWeb() { return QStringLiteral(ILVARAN_PUBLIC_WEB); }
QString demoPassword() { return QStringLiteral(ILVARAN_DEMO_PASSWORD); }

} // namespace ilv::AppConfig
