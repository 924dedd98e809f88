#pragma once
// Values fixed for the build.

#include <QString>

namespace ilv::AppConfig {

// The base address of the REST interface; every request path is appended.
QString apiBase();
// The public web address without scheme, used in copied links.
QString publicWeb();
// The demo accounts' password when the service's list names none.
QString demoPassword();

} // namespace ilv::AppConfig
