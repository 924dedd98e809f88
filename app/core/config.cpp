#include "core/config.h"

#include <algorithm>

namespace ilv::AppConfig {

namespace {

// One to five ASCII digits. Checked by hand: a regular expression here would
// load and compile the pattern engine on the start path for two fixed forms.
bool isPortText(QStringView s)
{
    return !s.isEmpty() && s.size() <= 5 &&
           std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// "http://127.0.0.1:<port>/api"
bool isLoopbackStandIn(QStringView url)
{
    const QLatin1String head("http://127.0.0.1:");
    const QLatin1String tail("/api");
    if (url.size() <= head.size() + tail.size() || !url.startsWith(head) || !url.endsWith(tail))
        return false;
    return isPortText(url.sliced(head.size(), url.size() - head.size() - tail.size()));
}

// A build against the stand-in on loopback may be pointed at another
// loopback port (ILVARAN_STANDIN_PORT), so that end-to-end runs can go side
// by side; a build against any other address ignores it.
QString resolveApiBase()
{
    const QString built = QStringLiteral(ILVARAN_API_BASE);
    const QString port = QString::fromLatin1(qgetenv("ILVARAN_STANDIN_PORT"));
    if (!isLoopbackStandIn(built) || !isPortText(port))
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
