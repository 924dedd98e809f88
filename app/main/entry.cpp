// The application library's one entry, called by the launcher with the
// window's content widget.

#include "core/api_client.h"
#include "core/memory.h"
#include "main/ilvaran_app.h"
#include "state/settings_controller.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <cstdio>

extern "C" Q_DECL_EXPORT int ilvaran_app_main(QWidget *host)
{
    if (!host || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fputs("ilvaran: no window to run in\n", stderr);
        return 2;
    }
    QCoreApplication::setApplicationName(QStringLiteral("ilvaran"));
    ilv::memory::setUpAllocator();
    // Often the style already: a second one would be made and every widget polished again.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    std::unique_ptr<ilv::ApiClient> api;
    try {
        api = ilv::ApiClient::create();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ilvaran: %s\n", e.what());
        return 1;
    }
    auto settings = std::make_unique<ilv::SettingsController>();
    QCoro::waitFor(settings->load());
    new ilv::IlvaranApp(host, std::move(api), std::move(settings));
    return 0;
}
