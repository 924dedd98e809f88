#include "ui/trainer/trainer_shell.h"

#include "state/app_scope.h"
#include "state/auth_controller.h"
#include "ui/shell/account_cards.h"
#include "ui/widgets/common.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/segmented.h"

#include <QVBoxLayout>

namespace ilv {

TrainerShell::TrainerShell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrainerShell"));
    auto &auth = lookup<AuthController>(this);

    const ScrollColumn page = makeScrollColumn(this, 460, {20, 28, 20, 28}, false);
    scroll_ = page.scroll;
    QVBoxLayout *l = page.layout;
    l->addWidget(new TextLabel(QStringLiteral("Account"), T::display(ColorRole::ink)));
    l->addSpacing(22);
    l->addWidget(new SectionLabel(QStringLiteral("Signed in as")));
    l->addSpacing(10);
    signedIn_ = new SignedInCard(auth.user(), page.column);
    l->addWidget(signedIn_);
    l->addSpacing(22);
    l->addWidget(new SectionLabel(QStringLiteral("Appearance")));
    l->addSpacing(10);
    auto *appearance = new AppearanceCard(page.column);
    l->addWidget(appearance);
    l->addSpacing(16);
    l->addWidget(new SignOutButton(page.column));
    l->addStretch();

    // The first control: the theme choice.
    if (auto *choice = appearance->findChild<SegmentedControl *>())
        setFocusProxy(choice->segment(0));
    connect(&auth, &AuthController::changed, this, [this, &auth] { signedIn_->setUser(auth.user()); });
}

} // namespace ilv
