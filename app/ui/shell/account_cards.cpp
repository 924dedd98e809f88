/*
 * Builds the column of an account page and the cards in it. makeAccountColumn finds the
 * AuthController from the page, stacks the widgets from top to bottom and hands back pointers to
 * the ones the page may need. The signed-in card is filled once at the start and again on each
 * change the controller signals. The appearance card runs in a loop with SettingsController: its
 * controls write to the settings, and the changed signal loads the stored values back into both
 * controls.
 */
#include "ui/shell/account_cards.h"

#include "core/async.h"
#include "state/app_scope.h"
#include "state/auth_controller.h"
#include "state/settings_controller.h"
#include "theme/spacing.h"
#include "ui/widgets/common.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/segmented.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

namespace {

// A card's title at 13 over its hint.
QVBoxLayout *titled(const QString &title, const QString &hint)
{
    // The layout has no parent yet. The caller must add it to a layout installed on a widget,
    // which takes it over and gives both labels their parent.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::hair);
    texts->addWidget(TextLabel::oneLine(title, T::title(ColorRole::ink).withSize(TextSize::body)));
    texts->addWidget(new TextLabel(hint, T::small(ColorRole::muted)));
    return texts;
}

// The segments of the theme choice, in order.
constexpr ThemeMode kModes[] = {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark};

} // namespace

SignedInCard::SignedInCard(const std::optional<SessionUser> &user, QWidget *parent) : Card(parent)
{
    setObjectName(QStringLiteral("SignedInCard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(Space::margins(Space::ml));
    l->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(11);
    avatar_ = new Avatar(QString(), 38, this);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::hair);
    name_ = TextLabel::oneLine(QString(), T::title(ColorRole::ink));
    email_ = TextLabel::oneLine(QString(), T::mono(ColorRole::ink2, TextSize::label));
    texts->addWidget(name_);
    texts->addWidget(email_);
    row->addLayout(texts, 1);
    l->addLayout(row);
    l->addSpacing(Space::m);
    l->addWidget(new Rule(ColorRole::rule));
    l->addSpacing(Space::sm);
    auto *tags = new QHBoxLayout;
    tags->setSpacing(Space::xs);
    role_ = new Tag(QString(), TagTone::quiet, this);
    type_ = new Tag(QString(), TagTone::quiet, this);
    tags->addWidget(role_);
    tags->addWidget(type_);
    tags->addStretch();
    l->addLayout(tags);
    // The labels were made empty above; filling them through setUser keeps the first showing and
    // later updates the same.
    setUser(user);
}

// Without a user the name, role and type show a dash, while the avatar and e-mail become empty.
// All five are written on each call, so nothing of the previous user stays on the card.
void SignedInCard::setUser(const std::optional<SessionUser> &user)
{
    const QString dash = QStringLiteral("—");
    avatar_->setName(user ? user->displayName() : QString());
    name_->setText(user ? user->displayName() : dash);
    email_->setText(user ? user->email : QString());
    role_->setText(user ? user->role : dash);
    type_->setText(user ? user->trainerType : dash);
}

AppearanceCard::AppearanceCard(QWidget *parent) : QWidget(parent), settings_(lookup<SettingsController>(this))
{
    setObjectName(QStringLiteral("AppearanceCard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(Space::s);

    auto *theme = new Card;
    auto *tl = new QVBoxLayout(theme);
    tl->setContentsMargins(Space::margins(Space::m));
    tl->setSpacing(0);
    tl->addLayout(titled(QStringLiteral("Theme"), QStringLiteral("Light, dark, or follow the device.")));
    tl->addSpacing(11);
    segments_ =
        new SegmentedControl({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")}, {}, theme);
    // The picked index is looked up in kModes, so the labels above must keep its order: segment 2
    // reads "Dark" and stores ThemeMode::Dark.
    connect(segments_, &SegmentedControl::picked, this, [this](int i) { settings_.setThemeMode(kModes[i]); });
    tl->addWidget(segments_);
    l->addWidget(theme);

    auto *grid = new Card;
    auto *gl = new QHBoxLayout(grid);
    gl->setContentsMargins(Space::m, Space::s, Space::s, Space::s);
    gl->setSpacing(11);
    gl->addWidget(new IlvIcon(Icon::grid, 17, ColorRole::ink2), 0, Qt::AlignVCenter);
    gl->addLayout(
        titled(QStringLiteral("Grid background"), QStringLiteral("Draw the graph-paper backdrop across the app.")), 1);
    switch_ = new Switch(QStringLiteral("Grid background"), grid);
    // clicked comes from a press and not from setChecked, so the setChecked in _refresh doesn't
    // write the setting back.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { settings_.setShowGrid(on); });
    gl->addWidget(switch_, 0, Qt::AlignVCenter);
    l->addWidget(grid);

    connect(&settings_, &SettingsController::changed, this, &AppearanceCard::_refresh);
    // The signal reports only later changes, so the stored values are loaded once here.
    _refresh();
}

void AppearanceCard::_refresh()
{
    // The distance from the start of kModes is the segment's index: Light is found at 1. A mode
    // missing from kModes would give 3, one past the last segment, so a new mode needs both an
    // entry there and a label.
    segments_->setCurrent(
        int(std::find(std::begin(kModes), std::end(kModes), settings_.themeMode()) - std::begin(kModes)));
    switch_->setChecked(settings_.showGrid());
}

SignOutButton::SignOutButton(QWidget *parent) : Button(QStringLiteral("SIGN OUT"), Button::Outlined, parent)
{
    setObjectName(QStringLiteral("SignOutButton"));
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // One sign-out per press: busy (keeping the focus) until it ends,
        // which leaves the user signed out whatever the service answers.
        if (isBusy())
            return;
        // Set before logout starts, so a second press finds the button busy and returns above.
        setBusy(true);
        within(this).run(lookup<AuthController>(this).logout(), [this](Outcome<void>) { setBusy(false); });
    });
}

AccountColumn makeAccountColumn(QWidget *page, int bottomRoom, const QString &profileHint)
{
    auto &auth = lookup<AuthController>(page);
    const ScrollColumn col = makeScrollColumn(page, 460, {20, 28, 20, bottomRoom});
    QVBoxLayout *l = col.layout;
    // The members not named here start as null and are filled in as their widgets are made.
    AccountColumn out{.scroll = col.scroll};
    l->addWidget(new TextLabel(QStringLiteral("Account"), T::display(ColorRole::ink)));
    l->addSpacing(Space::section);
    l->addWidget(new SectionLabel(QStringLiteral("Signed in as")));
    l->addSpacing(Space::sm);
    out.signedIn = new SignedInCard(auth.user(), col.column);
    l->addWidget(out.signedIn);
    // The card is the connection's context, so Qt drops the connection when the card is destroyed
    // and the captured pointer isn't used after that. The user is read again at each signal, as
    // the constructor got only the one known at build time.
    QObject::connect(&auth, &AuthController::changed, out.signedIn,
                     [card = out.signedIn, &auth] { card->setUser(auth.user()); });
    l->addSpacing(Space::section);
    l->addWidget(new SectionLabel(QStringLiteral("Profile")));
    // An empty hint leaves out its spacing as well as its label, so no gap shows under "Profile".
    if (!profileHint.isEmpty()) {
        l->addSpacing(Space::s);
        l->addWidget(new TextLabel(profileHint, T::small(ColorRole::muted)));
    }
    l->addSpacing(Space::sm);
    out.profile = new LoadPane(LoadPane::Look::Part);
    out.profile->waiting()->setObjectName(QStringLiteral("ProfileLoading"));
    l->addWidget(out.profile);
    l->addSpacing(Space::section);
    l->addWidget(new SectionLabel(QStringLiteral("Appearance")));
    l->addSpacing(Space::sm);
    out.appearance = new AppearanceCard(col.column);
    l->addWidget(out.appearance);
    l->addSpacing(Space::l);
    out.signOut = new SignOutButton(col.column);
    l->addWidget(out.signOut);
    // Takes up spare height, so the cards stay together at the top of a tall window.
    l->addStretch();
    return out;
}

} // namespace ilv
