#include "ui/shell/app_shell.h"

#include "theme/tokens.h"
#include "ui/institute/hub_page.h"
#include "ui/library/library_page.h"
#include "ui/shell/account_page.h"
#include "ui/shell/floating_nav.h"
#include "ui/shell/nav_rail.h"

#include <QApplication>
#include <QPainter>

namespace ilv {

namespace {
QList<NavEntry> destinations()
{
    return {{Icon::grid, QStringLiteral("INSTITUTE")},
            {Icon::book, QStringLiteral("LIBRARY")},
            {Icon::user, QStringLiteral("ACCOUNT")}};
}

QWidget *screenFor(int index)
{
    switch (index) {
    case 1:
        return new LibraryPage;
    case 2:
        return new AccountPage;
    default:
        return new HubPage;
    }
}
} // namespace

AppShell::AppShell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AppShell"));
    rail_ = new NavRail(index_, destinations(), [this](int i) { select(i); }, this);
    page_ = screenFor(index_);
    page_->setParent(this);
    nav_ = new FloatingNav(index_, destinations(), [this](int i) { select(i); }, this);
    _layout();
}

bool AppShell::showsRail() const { return width() >= railFrom; }

void AppShell::select(int index)
{
    if (index < 0 || index > 2 || index == index_)
        return;
    // The target is built anew; the old screen and its state go.
    index_ = index;
    QWidget *old = page_;
    // Focus inside the screen that goes stays with the destination's control
    // rather than passing to whatever Qt picks.
    QWidget *focus = QApplication::focusWidget();
    const bool refocus = !focus || (old && old->isAncestorOf(focus));
    page_ = screenFor(index);
    page_->setParent(this);
    if (old) {
        // Out of the shell at once; deleted once the current event is done.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    rail_->setIndex(index);
    nav_->setIndex(index);
    _layout();
    page_->show();
    nav_->raise();
    if (refocus)
        _focusEntry();
}

QWidget *AppShell::currentEntry() const { return showsRail() ? rail_->entry(index_) : nav_->entry(index_); }

void AppShell::_focusEntry()
{
    if (QWidget *entry = currentEntry())
        entry->setFocus(Qt::OtherFocusReason);
}

void AppShell::focusInEvent(QFocusEvent *)
{
    // The shell given focus (a new screen of the root): its selected
    // destination takes it.
    _focusEntry();
}

void AppShell::resizeEvent(QResizeEvent *) { _layout(); }

void AppShell::_layout()
{
    const bool wide = showsRail();
    rail_->setVisible(wide);
    nav_->setVisible(!wide);
    if (wide) {
        rail_->setGeometry(0, 0, NavRail::railWidth, height());
        page_->setGeometry(NavRail::railWidth + 1, 0, width() - NavRail::railWidth - 1, height());
    } else {
        // The screen runs beneath the floating bar.
        page_->setGeometry(rect());
        nav_->raise();
    }
    update();
}

void AppShell::paintEvent(QPaintEvent *)
{
    if (!showsRail())
        return;
    QPainter p(this);
    p.fillRect(QRect(NavRail::railWidth, 0, 1, height()), BrandContext::brand(this).line);
}

} // namespace ilv
