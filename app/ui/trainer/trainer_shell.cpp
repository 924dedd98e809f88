#include "ui/trainer/trainer_shell.h"

#include "ui/library/library_page.h"
#include "ui/trainer/institutes_page.h"
#include "ui/trainer/my_space_page.h"
#include "ui/trainer/trainer_account_page.h"

namespace ilv {

namespace {

// Room left under a page for the floating bar.
constexpr int kBottomRoom = 104;

QList<NavEntry> destinations()
{
    return {{Icon::barChart, QStringLiteral("MY SPACE")},
            {Icon::cap, QStringLiteral("INSTITUTES")},
            {Icon::book, QStringLiteral("LIBRARY")},
            {Icon::user, QStringLiteral("ACCOUNT")}};
}

QWidget *pageFor(int index)
{
    switch (index) {
    case 1: return new InstitutesPage;
    case 2:
        // The same library as the institute's, with its defaults each time.
        return new LibraryPage;
    case 3: return new TrainerAccountPage(kBottomRoom);
    default: return new MySpacePage(kBottomRoom);
    }
}

} // namespace

TrainerShell::TrainerShell(QWidget *parent) : DestinationShell(destinations(), pageFor, parent)
{
    setObjectName(QStringLiteral("TrainerShell"));
}

} // namespace ilv
