/*
 * Puts a title and the store's name above the store dashboard. The constructor builds everything,
 * and the header takes its column width and side margins from the dashboard's constants.
 * Afterwards only the name label changes, each time AuthController signals a change.
 */
#include "ui/trainer/my_space_page.h"

#include "state/app_scope.h"
#include "state/auth_controller.h"
#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/institute/profile/store_dashboard_tab.h"
#include "ui/widgets/common.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <optional>

namespace ilv {

namespace {

// Serves both the first text and later changes, so a signed-out state reads "Your store" in either
// case.
QString storeNameOf(const std::optional<SessionUser> &user)
{
    return user ? user->displayName() : QStringLiteral("Your store");
}

} // namespace

MySpacePage::MySpacePage(int bottomRoom, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MySpacePage"));
    auto &auth = lookup<AuthController>(this);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(0);
    // The header lines up with the dashboard's column below it.
    auto *head = new QWidget;
    auto *headBox = new QWidget;
    auto *hl = new QVBoxLayout(headBox);
    hl->setContentsMargins({});
    hl->setSpacing(0);
    auto *headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(StoreDashboardTab::kSide, 28, StoreDashboardTab::kSide, 4);
    addCentred(headLayout, headBox, StoreDashboardTab::kColumn, true);
    hl->addWidget(new TextLabel(QStringLiteral("My Space"), T::display(ColorRole::ink)));
    hl->addSpacing(Space::ml);
    auto *row = new QHBoxLayout;
    row->setSpacing(Space::m);
    auto *mark = new Card;
    mark->setFill(ColorRole::accent);
    mark->setBorder(ColorRole::accent);
    mark->setRadius(8);
    mark->setFixedSize(34, 34);
    auto *ml = new QVBoxLayout(mark);
    ml->setContentsMargins({});
    ml->addWidget(new IlvIcon(Icon::barChart, 17, ColorRole::onAccent), 0, Qt::AlignCenter);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::hair);
    name_ = new TextLabel(storeNameOf(auth.user()), T::title(ColorRole::ink));
    name_->setObjectName(QStringLiteral("StoreName"));
    // A long name is held to one line, so the header's height does not depend on it.
    name_->setMaxLines(1);
    texts->addWidget(name_);
    texts->addWidget(new TextLabel(QStringLiteral("Create & sell question banks."), T::small(ColorRole::muted)));
    row->addLayout(texts, 1);
    hl->addLayout(row);
    l->addWidget(head);
    // The stretch gives the dashboard all the height the header leaves.
    l->addWidget(new StoreDashboardTab(bottomRoom), 1);
    // The page is the connection's context, so Qt drops the connection with the page and name_ is
    // not written to after that. The user is read again on each signal, because signing in or out
    // replaces it.
    connect(&auth, &AuthController::changed, this, [this, &auth] { name_->setText(storeNameOf(auth.user())); });
}

} // namespace ilv
