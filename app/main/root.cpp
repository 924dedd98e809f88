#include "main/root.h"

#include "core/async.h"
#include "state/app_scope.h"
#include "state/auth_controller.h"
#include "ui/login/login_page.h"
#include "ui/shell/app_shell.h"
#include "ui/trainer/trainer_shell.h"

#include "theme/tokens.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/text_label.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ilv {

Root::Root(QWidget *parent)
    : QWidget(parent), auth_(lookup<AuthController>(this)), layout_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("Root"));
    layout_->setContentsMargins(0, 0, 0, 0);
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
    layout_->addWidget(next);
    layout_->setCurrentWidget(next);
    if (current_) {
        layout_->removeWidget(current_);
        current_->deleteLater();
    }
    current_ = next;
}

QWidget *Root::_build(Row row)
{
    switch (row) {
    case Row::Spinner: {
        auto *page = new FullScreenSpinner;
        page->setObjectName(QStringLiteral("Spinner"));
        return page;
    }
    case Row::Login:
        return new LoginPage;
    case Row::Institute:
        return new AppShell;
    case Row::Trainer:
        return new TrainerShell;
    case Row::NotAvailable:
        return new NotAvailablePage;
    }
    return new QWidget;
}

NotAvailablePage::NotAvailablePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NotAvailablePage"));
    auto &auth = lookup<AuthController>(this);
    auto *outer = new QVBoxLayout(this);
    auto *column = new QWidget;
    column->setMaximumWidth(340);
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new IlvIcon(Icon::lock, 26, ColorRole::muted), 0, Qt::AlignHCenter);
    l->addSpacing(14);
    auto *title = new TextLabel(QStringLiteral("Not available yet"), T::title(ColorRole::ink).withSize(17));
    title->setAlignment(Qt::AlignCenter);
    l->addWidget(title);
    l->addSpacing(8);
    QString who;
    if (const auto &u = auth.user())
        who = u->displayName() + QStringLiteral(" (") + u->role + QStringLiteral(").");
    auto *text = new TextLabel(QStringLiteral("This build covers institutes and trainers. Signed in as ") + who,
                               T::small(ColorRole::muted));
    text->setAlignment(Qt::AlignCenter);
    l->addWidget(text);
    l->addSpacing(22);
    auto *signOut = new QPushButton(QStringLiteral("SIGN OUT"));
    signOut->setAccessibleName(signOut->text());
    signOut->setFixedHeight(42);
    signOut->setCursor(Qt::PointingHandCursor);
    l->addWidget(signOut);
    outer->addStretch();
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch();
    connect(signOut, &QPushButton::clicked, this, [this, &auth, signOut] {
        signOut->setEnabled(false);
        run(this, auth.logout(), [](Outcome<void>) {});
    });
}

} // namespace ilv
