#include "ui/trainer/trainer_account_page.h"

#include "core/async.h"
#include "services/profile_service.h"
#include "state/app_scope.h"
#include "state/auth_controller.h"
#include "theme/tokens.h"
#include "ui/shell/account_cards.h"
#include "ui/trainer/trainer_profile_view.h"
#include "ui/widgets/common.h"
#include "ui/widgets/scroll_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace ilv {

namespace {

struct AccountRecords {
    Outcome<TrainerProfile> profile;
    Outcome<StoreSettings> settings;
};

// Both reads run at once; the answer comes when both have ended.
QCoro::Task<AccountRecords> loadBoth(ProfileService &service)
{
    auto profile = detail::settle(service.trainerProfile());
    auto settings = detail::settle(service.storeSettings());
    AccountRecords r;
    r.profile = co_await std::move(profile);
    r.settings = co_await std::move(settings);
    co_return r;
}

} // namespace

TrainerAccountPage::TrainerAccountPage(int bottomRoom, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrainerAccountPage"));
    auto &auth = lookup<AuthController>(this);
    const ScrollColumn page = makeScrollColumn(this, 460, {20, 28, 20, bottomRoom});
    scroll_ = page.scroll;
    QWidget *column = page.column;
    QVBoxLayout *l = page.layout;
    l->addWidget(new TextLabel(QStringLiteral("Account"), T::display(ColorRole::ink)));
    l->addSpacing(22);
    l->addWidget(new SectionLabel(QStringLiteral("Signed in as")));
    l->addSpacing(10);
    signedIn_ = new SignedInCard(auth.user(), column);
    l->addWidget(signedIn_);
    l->addSpacing(22);
    l->addWidget(new SectionLabel(QStringLiteral("Profile")));
    l->addSpacing(8);
    l->addWidget(new TextLabel(QStringLiteral("What institutions and students see. Full profile editing is on the "
                                              "web; the store half below is editable here."),
                               T::small(ColorRole::muted)));
    l->addSpacing(10);
    slot_ = new QVBoxLayout;
    slot_->setContentsMargins(0, 0, 0, 0);
    slot_->setSpacing(0);
    l->addLayout(slot_);
    l->addSpacing(22);
    l->addWidget(new SectionLabel(QStringLiteral("Appearance")));
    l->addSpacing(10);
    appearance_ = new AppearanceCard(column);
    l->addWidget(appearance_);
    l->addSpacing(16);
    signOut_ = new SignOutButton(column);
    l->addWidget(signOut_);
    l->addStretch();
    connect(&auth, &AuthController::changed, this, [this, &auth] { signedIn_->setUser(auth.user()); });

    _show();
    run(this, loadBoth(lookup<ProfileService>(this)), [this](Outcome<AccountRecords> r) {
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
    if (shown_) {
        slot_->removeWidget(shown_);
        shown_->deleteLater();
    }
    if (profile_ && settings_) {
        shown_ = new QWidget;
        auto *sl = new QVBoxLayout(shown_);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->setSpacing(0);
        sl->addWidget(new TrainerProfileView(*profile_));
        sl->addSpacing(22);
        sl->addWidget(new SectionLabel(QStringLiteral("Store settings")));
        sl->addSpacing(10);
        sl->addWidget(new StoreSettingsCard(*settings_));
    } else if (failed_) {
        shown_ = new EmptyNote(QStringLiteral("Could not load your profile."));
    } else {
        shown_ = _loadingBox();
    }
    slot_->addWidget(shown_);
    _orderTabs();
}

void TrainerAccountPage::_orderTabs()
{
    QList<QWidget *> order;
    const auto take = [&order](QWidget *root) {
        for (QWidget *w : root->findChildren<QWidget *>())
            if (w->focusPolicy() & Qt::TabFocus)
                order << w;
    };
    take(shown_);
    take(appearance_);
    order << signOut_;
    QWidget *prev = scroll_;
    for (QWidget *w : std::as_const(order)) {
        setTabOrder(prev, w);
        prev = w;
    }
}

QWidget *TrainerAccountPage::_loadingBox()
{
    auto *box = new Card;
    box->setObjectName(QStringLiteral("ProfileLoading"));
    box->setFill(ColorRole::sunken);
    box->setFixedHeight(96);
    auto *bl = new QVBoxLayout(box);
    bl->addWidget(new Spinner(Spinner::kSmall), 0, Qt::AlignCenter);
    return box;
}

} // namespace ilv
