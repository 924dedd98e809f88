#include "ui/shell/destination_shell.h"

#include "theme/tokens.h"
#include "ui/shell/nav_rail.h"
#include "ui/widgets/a11y_events.h"

#include <QApplication>
#include <QPainter>

namespace ilv {

DestinationShell::DestinationShell(const QList<NavEntry> &destinations, std::function<QWidget *(int)> pageFor,
                                   QWidget *parent)
    : QWidget(parent), count_(int(destinations.size())), pageFor_(std::move(pageFor))
{
    rail_ = new NavRail(
        index_, destinations, [this](int i) { select(i); }, this);
    page_ = pageFor_(index_);
    page_->setParent(this);
    nav_ = new FloatingNav(
        index_, destinations, [this](int i) { select(i); }, this);
    _layout();
}

bool DestinationShell::showsRail() const { return width() >= railFrom; }

void DestinationShell::select(int index)
{
    if (index < 0 || index >= count_ || index == index_)
        return;
    // The target is built anew; the old page and its state go.
    index_ = index;
    QWidget *old = page_;
    // Focus inside the page that goes stays with the destination's control
    // rather than passing to whatever Qt picks.
    QWidget *focus = QApplication::focusWidget();
    const bool refocus = !focus || (old && old->isAncestorOf(focus));
    page_ = pageFor_(index);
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

QWidget *DestinationShell::currentEntry() const { return showsRail() ? rail_->entry(index_) : nav_->entry(index_); }

void DestinationShell::_focusEntry()
{
    if (QWidget *entry = currentEntry())
        entry->setFocus(Qt::OtherFocusReason);
}

// The shell given focus (a new screen of the root): its selected destination
// takes it, and is the focus a screen reader hears last.
void DestinationShell::focusInEvent(QFocusEvent *)
{
    if (QWidget *entry = currentEntry())
        a11y::handFocus(entry, Qt::OtherFocusReason);
}

void DestinationShell::resizeEvent(QResizeEvent *) { _layout(); }

void DestinationShell::_layout()
{
    const bool wide = showsRail();
    rail_->setVisible(wide);
    nav_->setVisible(!wide);
    if (wide) {
        rail_->setGeometry(0, 0, NavRail::railWidth, height());
        page_->setGeometry(NavRail::railWidth + 1, 0, width() - NavRail::railWidth - 1, height());
    } else {
        // The page runs beneath the floating bar.
        page_->setGeometry(rect());
        nav_->raise();
    }
    update();
}

void DestinationShell::paintEvent(QPaintEvent *)
{
    if (!showsRail())
        return;
    QPainter p(this);
    p.fillRect(QRect(NavRail::railWidth, 0, 1, height()), BrandContext::brand(this).line);
}

} // namespace ilv
