#include "ui/trainer/trainer_shell.h"

#include "core/async.h"
#include "services/profile_service.h"
#include "state/app_scope.h"
#include "state/auth_controller.h"
#include "theme/tokens.h"
#include "ui/institute/profile/store_dashboard.h"
#include "ui/library/library_page.h"
#include "ui/shell/account_cards.h"
#include "ui/trainer/institutes_page.h"
#include "ui/trainer/trainer_profile_view.h"
#include "ui/widgets/common.h"
#include "ui/widgets/scroll_column.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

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

QString storeNameOf(const std::optional<SessionUser> &user)
{
    return user ? user->displayName() : QStringLiteral("Your store");
}

// The store's header over its dashboard.
class MySpacePage : public QWidget {
public:
    MySpacePage()
    {
        setObjectName(QStringLiteral("MySpacePage"));
        auto &auth = lookup<AuthController>(this);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        // The header lines up with the dashboard's column below it.
        auto *head = new QWidget;
        auto *headBox = new QWidget;
        auto *hl = new QVBoxLayout(headBox);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setSpacing(0);
        auto *headLayout = new QVBoxLayout(head);
        headLayout->setContentsMargins(StoreDashboardTab::kSide, 28, StoreDashboardTab::kSide, 4);
        addCentred(headLayout, headBox, StoreDashboardTab::kColumn, true);
        hl->addWidget(new TextLabel(QStringLiteral("My Space"), T::display(ColorRole::ink)));
        hl->addSpacing(14);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *mark = new Card;
        mark->setFill(ColorRole::accent);
        mark->setBorder(ColorRole::accent);
        mark->setRadius(8);
        mark->setFixedSize(34, 34);
        auto *ml = new QVBoxLayout(mark);
        ml->setContentsMargins(0, 0, 0, 0);
        ml->addWidget(new IlvIcon(Icon::barChart, 17, ColorRole::onAccent), 0, Qt::AlignCenter);
        row->addWidget(mark, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        name_ = new TextLabel(storeNameOf(auth.user()), T::title(ColorRole::ink));
        name_->setObjectName(QStringLiteral("StoreName"));
        name_->setMaxLines(1);
        texts->addWidget(name_);
        texts->addWidget(new TextLabel(QStringLiteral("Create & sell question banks."), T::small(ColorRole::muted)));
        row->addLayout(texts, 1);
        hl->addLayout(row);
        l->addWidget(head);
        l->addWidget(new StoreDashboardTab(kBottomRoom), 1);
        connect(&auth, &AuthController::changed, this, [this, &auth] { name_->setText(storeNameOf(auth.user())); });
    }

private:
    TextLabel *name_;
};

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

// Who is signed in, the profile and store settings (both or neither), the
// appearance settings and signing out.
class TrainerAccountPage : public QWidget {
public:
    TrainerAccountPage()
    {
        setObjectName(QStringLiteral("TrainerAccountPage"));
        auto &auth = lookup<AuthController>(this);
        const ScrollColumn page = makeScrollColumn(this, 460, {20, 28, 20, kBottomRoom});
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

private:
    void _show()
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

    // Tab follows the page from top to bottom, whenever the profile came.
    void _orderTabs()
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

    static QWidget *_loadingBox()
    {
        auto *box = new Card;
        box->setObjectName(QStringLiteral("ProfileLoading"));
        box->setFill(ColorRole::sunken);
        box->setFixedHeight(96);
        auto *bl = new QVBoxLayout(box);
        bl->addWidget(new Spinner(Spinner::kSmall), 0, Qt::AlignCenter);
        return box;
    }

    std::optional<TrainerProfile> profile_;
    std::optional<StoreSettings> settings_;
    bool failed_ = false;
    SignedInCard *signedIn_;
    QScrollArea *scroll_;
    QWidget *appearance_;
    QWidget *signOut_;
    QVBoxLayout *slot_;
    QWidget *shown_ = nullptr;
};

QWidget *pageFor(int index)
{
    switch (index) {
    case 1: return new InstitutesPage;
    case 2:
        // The same library as the institute's, with its defaults each time.
        return new LibraryPage;
    case 3: return new TrainerAccountPage;
    default: return new MySpacePage;
    }
}

} // namespace

TrainerShell::TrainerShell(QWidget *parent) : DestinationShell(destinations(), pageFor, parent)
{
    setObjectName(QStringLiteral("TrainerShell"));
}

} // namespace ilv
