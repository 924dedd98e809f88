#include "core/config.h"

namespace ilv::AppConfig {

QString apiBase() { return QStringLiteral(ILVARAN_API_BASE); }
QString publicWeb() { return QStringLiteral(ILVARAN_PUBLIC_WEB); }
QString demoPassword() { return QStringLiteral(ILVARAN_DEMO_PASSWORD); }

} // namespace ilv::AppConfig
