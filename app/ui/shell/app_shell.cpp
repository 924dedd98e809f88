/*
 * Supplies DestinationShell with the institute's three destinations and with the function that
 * makes a page for an index.
 */
#include "ui/shell/app_shell.h"

#include "ui/institute/hub_page.h"
#include "ui/library/library_page.h"
#include "ui/shell/account_page.h"

namespace ilv {

namespace {
QList<NavEntry> destinations()
{
    return {{Icon::grid, QStringLiteral("INSTITUTE")},
            {Icon::book, QStringLiteral("LIBRARY")},
            {Icon::user, QStringLiteral("ACCOUNT")}};
}

QWidget *screenFor(int index)
{
    // Follows the order of destinations(): 1 is LIBRARY, 2 is ACCOUNT, and 0 takes the default.
    switch (index) {
    case 1: return new LibraryPage;
    case 2: return new AccountPage;
    default: return new HubPage;
    }
}
} // namespace

AppShell::AppShell(QWidget *parent) : DestinationShell(destinations(), screenFor, parent)
{
    setObjectName(QStringLiteral("AppShell"));
}

} // namespace ilv
