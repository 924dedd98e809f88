#include "ui/shell/account_page.h"

#include "ui/widgets/scroll_column.h"
#include "core/async.h"
#include "state/app_scope.h"
#include "services/profile_service.h"
#include "state/auth_controller.h"
#include "ui/institute/profile/profile_view.h"
#include "ui/shell/account_cards.h"
#include "ui/widgets/common.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/tab_order.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ilv {

AccountPage::AccountPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AccountPage"));
    // Room for the floating bar.
    const AccountColumn col = makeAccountColumn(this, 104);
    scroll_ = col.scroll;
    profilePane_ = col.profile;

    _showProfile();
    within(this).run(lookup<ProfileService>(this).get(), [this](Outcome<InstituteProfile> r) {
        if (r.ok())
            profile_ = std::move(r.value());
        else
            failed_ = true;
        _showProfile();
    });
}

void AccountPage::_showProfile()
{
    if (profile_) {
        // A saved edit shows in a new view: the page stays where it was and
        // the focused control (EDIT) keeps the focus.
        KeepPlace keep(scroll_);
        profilePane_->showContent(new ProfileView(*profile_, [this](InstituteProfile edited) {
            profile_ = std::move(edited);
            // The view that called may be the one replaced: swap it later.
            QMetaObject::invokeMethod(
                this, [this] { _showProfile(); }, Qt::QueuedConnection);
        }));
    } else if (failed_) {
        profilePane_->showFailure(QStringLiteral("Could not load your profile."));
    }
    orderTabsByLayout(profilePane_->parentWidget()); // the profile, made late, before the cards below it
}

} // namespace ilv
