#include "main/root.h"

#include "core/async.h"
#include "state/app_scope.h"
#include "state/auth_controller.h"
#include "theme/spacing.h"
#include "ui/login/login_page.h"
#include "ui/shell/app_shell.h"
#include "ui/trainer/trainer_shell.h"

#include "theme/tokens.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ilv {

Root::Root(QWidget *parent) : QWidget(parent), auth_(lookup<AuthController>(this)), layout_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("Root"));
    // Heard as the screen it shows.
    a11y::setContainerRole(this, QAccessible::Pane);
    layout_->setContentsMargins({});
    connect(&auth_, &AuthController::changed, this, &Root::_refresh);
    _refresh();
}

Root::Row Root::rowFor(const AuthController &auth)
{
    const auto &user = auth.user();
    if (auth.busy() && !user)
        return Row::Spinner;
    if (!user)
        return Row::Login;
    if (user->canManageInstitute())
        return Row::Institute;
    if (user->role == QLatin1String("trainer"))
        return Row::Trainer;
    return Row::NotAvailable;
}

void Root::_refresh()
{
    const Row row = rowFor(auth_);
    // Every attempt passes through the spinner, so the login screen comes
    // back afresh after a failed one.
    if (built_ && row == row_)
        return;
    row_ = row;
    built_ = true;
    QWidget *next = _build(row);
    QWidget *focus = QApplication::focusWidget();
    const bool hadFocus = !focus || focus == this || (current_ && current_->isAncestorOf(focus));
    const bool takeFocus = hadFocus && (isVisible() || !window()->isVisible());
    layout_->addWidget(next);
    setAccessibleName(next->accessibleName().isEmpty() ? QStringLiteral("ilvaran") : next->accessibleName());
    // The root itself holds the focus between screens, so that the stack
    // hands it to no control of the screen that goes, nor to the spinner
    // that goes next: a reader is told of the screen that stays.
    setFocusProxy(nullptr);
    if (takeFocus && focus && focus != this)
        setFocus(Qt::OtherFocusReason);
    if (row != Row::Spinner)
        setFocusProxy(next);
    layout_->setCurrentWidget(next);
    if (current_) {
        layout_->removeWidget(current_);
        current_->deleteLater();
    }
    current_ = next;
    // The new screen takes the focus (its first field or control) unless a
    // page above the root holds it.
    if (takeFocus && row != Row::Spinner)
        next->setFocus(Qt::OtherFocusReason);
}

QWidget *Root::_build(Row row)
{
    switch (row) {
    case Row::Spinner: {
        auto *page = new FullScreenSpinner;
        page->setObjectName(QStringLiteral("Spinner"));
        // The root holds the focus while the attempt runs (_refresh).
        page->setFocusPolicy(Qt::NoFocus);
        return page;
    }
    case Row::Login: return new LoginPage;
    case Row::Institute: return new AppShell;
    case Row::Trainer: return new TrainerShell;
    case Row::NotAvailable: return new NotAvailablePage;
    }
    return new QWidget;
}

NotAvailablePage::NotAvailablePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NotAvailablePage"));
    a11y::setContainerRole(this, QAccessible::Pane);
    setAccessibleName(QStringLiteral("Not available yet"));
    auto &auth = lookup<AuthController>(this);
    // The kit's scroll column: centred at most 340 wide, each text wrapping
    // to the column's width, so nothing is cut when the window is narrow.
    QVBoxLayout *outer = makeScrollColumn(this, 340, {24, 24, 24, 24}).layout;
    auto *l = new QVBoxLayout;
    l->setContentsMargins({});
    l->setSpacing(0);
    l->addWidget(new IlvIcon(Icon::lock, 26, ColorRole::muted), 0, Qt::AlignHCenter);
    l->addSpacing(Space::ml);
    auto *title =
        new TextLabel(QStringLiteral("Not available yet"), T::title(ColorRole::ink).withSize(TextSize::banner));
    title->setAlignment(Qt::AlignCenter);
    l->addWidget(title);
    l->addSpacing(Space::s);
    QString who;
    if (const auto &u = auth.user())
        who = u->displayName() + QStringLiteral(" (") + u->role + QStringLiteral(").");
    auto *text = new TextLabel(QStringLiteral("This build covers institutes and trainers. Signed in as ") + who,
                               T::small(ColorRole::muted));
    text->setAlignment(Qt::AlignCenter);
    setAccessibleDescription(text->text()); // what a reader hears with the screen's name
    l->addWidget(text);
    l->addSpacing(Space::section);
    auto *signOut = new Button(QStringLiteral("SIGN OUT"), Button::Outlined);
    signOut->setObjectName(QStringLiteral("SignOutButton"));
    signOut->setFixedHeight(42);
    signOut->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    l->addWidget(signOut);
    outer->addStretch(1);
    outer->addLayout(l);
    outer->addStretch(1);
    setFocusProxy(signOut);
    connect(signOut, &QAbstractButton::clicked, this, [this, &auth, signOut] {
        // One sign-out per press; the button keeps the focus meanwhile.
        signOut->setBusy(true);
        within(this).run(auth.logout(), [](Outcome<void>) {});
    });
}

} // namespace ilv
