/*
 * Loads the trainer's profile and store settings together and shows them in one pane between the
 * other account cards. The constructor takes the pane, the scroll area and the fixed cards from
 * makeAccountColumn(), then starts loadBoth(). Its answer sets both records or failed_, and
 * _show() fills the pane from them and renews the Tab order.
 */
#include "ui/trainer/trainer_account_page.h"

#include "core/async.h"
#include "services/profile_service.h"
#include "state/app_scope.h"
#include "state/auth_controller.h"
#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/shell/account_cards.h"
#include "ui/trainer/trainer_profile_view.h"
#include "ui/widgets/common.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/scroll_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace ilv {

namespace {

// Each read keeps its own outcome, so the page decides what the failure of one means for the
// other.
struct AccountRecords {
    Outcome<TrainerProfile> profile;
    Outcome<StoreSettings> settings;
};

// Both reads run at once; the answer comes when both have ended.
QCoro::Task<AccountRecords> loadBoth(ProfileService &service)
{
    // Both tasks are started before the first co_await. Awaiting the first call directly would
    // hold the second back until it had ended.
    auto profile = ilv::run(service.trainerProfile());
    auto settings = ilv::run(service.storeSettings());
    AccountRecords r;
    r.profile = co_await std::move(profile);
    r.settings = co_await std::move(settings);
    co_return r;
}

} // namespace

TrainerAccountPage::TrainerAccountPage(int bottomRoom, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrainerAccountPage"));
    const AccountColumn col =
        makeAccountColumn(this, bottomRoom,
                          QStringLiteral("What institutions and students see. Full profile editing is on the "
                                         "web; the store half below is editable here."));
    scroll_ = col.scroll;
    pane_ = col.profile;
    appearance_ = col.appearance;
    signOut_ = col.signOut;

    // With neither records nor a failure yet, this call leaves the pane as it is and only sets the
    // Tab order.
    _show();
    within(this).run(loadBoth(lookup<ProfileService>(this)), [this](Outcome<AccountRecords> r) {
        AccountRecords &both = r.value();
        if (both.profile.ok() && both.settings.ok()) {
            profile_ = std::move(both.profile.value());
            settings_ = std::move(both.settings.value());
        } else {
            // What did arrive is dropped: the page shows both or neither.
            failed_ = true;
        }
        _show();
    });
}

void TrainerAccountPage::_show()
{
    if (profile_ && settings_) {
        auto *shown = new QWidget;
        auto *sl = new QVBoxLayout(shown);
        sl->setContentsMargins({});
        sl->setSpacing(0);
        sl->addWidget(new TrainerProfileView(*profile_));
        sl->addSpacing(Space::section);
        sl->addWidget(new SectionLabel(QStringLiteral("Store settings")));
        sl->addSpacing(Space::sm);
        sl->addWidget(new StoreSettingsCard(*settings_));
        pane_->showContent(shown);
    } else if (failed_) {
        pane_->showFailure(QStringLiteral("Could not load your profile."));
    }
    _orderTabs();
}

// Widgets made after the page was built join the end of Qt's focus chain, so the chain is linked
// anew from the scroll area: the pane's widgets, the appearance card's, then signing out.
void TrainerAccountPage::_orderTabs()
{
    QList<QWidget *> order;
    const auto take = [&order](QWidget *root) {
        for (QWidget *w : root->findChildren<QWidget *>())
            if (w->focusPolicy() & Qt::TabFocus)
                order << w;
    };
    take(pane_);
    take(appearance_);
    order << signOut_;
    QWidget *prev = scroll_;
    for (QWidget *w : std::as_const(order)) {
        setTabOrder(prev, w);
        prev = w;
    }
}

} // namespace ilv
