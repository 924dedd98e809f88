#pragma once
// Values fixed for the build.

#include <QString>

namespace ilv::AppConfig {

// The base address of the REST interface; every request path is appended.
// A build against the stand-in on 127.0.0.1 takes the port from
// ILVARAN_STANDIN_PORT when set to one.
QString apiBase();
// The public web address without scheme, used in copied links.
QString publicWeb();
// The demo accounts' password when the service's list names none.
QString demoPassword();

} // namespace ilv::AppConfig
