/*
 * Builds a vertical column of fixed-size destinations and draws each by hand. A click runs the
 * owner's callback with the position of the item and changes nothing in the rail; the highlight
 * moves when the owner calls setIndex, which updates the items one by one. Keeping the selection
 * with the owner lets it refuse or delay a change.
 */
#include "ui/shell/nav_rail.h"

#include "ui/widgets/accessible.h"

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/controls.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

// Paints one destination from its own selected flag, which setSelected keeps in step with the
// state passed to setSelectedState.
class RailItem : public Tappable {
public:
    RailItem(const NavEntry &entry, bool selected, QWidget *parent)
        : Tappable(parent), icon_(entry.icon), selected_(selected)
    {
        setText(entry.label);
        setSelectedState(selected);
        setFixedSize(NavRail::railWidth, 56);
    }
    void setSelected(bool on)
    {
        selected_ = on;
        setSelectedState(on);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrandTokens &b = BrandContext::brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At the rail's width of 80 the indicator starts at x = 12 and spans 56; the icon is
        // centred in it, and the label starts at y = 36.
        const QRectF indicator((width() - 56) / 2.0, 0, 56, 32);
        if (selected_) {
            QColor faint = b.ink;
            faint.setAlphaF(0.06f);
            p.setPen(Qt::NoPen);
            p.setBrush(faint);
            p.drawRoundedRect(indicator, 16, 16);
        }
        const QColor c = selected_ ? b.ink : b.muted;
        paintIcon(p, icon_, QRectF(indicator.center().x() - 10, indicator.center().y() - 10, 20, 20), c);
        p.setFont(T::label(c, TextSize::caption).font());
        p.setPen(c);
        p.drawText(QRectF(0, indicator.bottom() + 4, width(), 16), Qt::AlignHCenter | Qt::AlignTop, text());
        paintFocusRing(p, indicator, 16);
    }

private:
    Icon icon_;
    bool selected_;
};

NavRail::NavRail(int index, QList<NavEntry> items, std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent), index_(index)
{
    setObjectName(QStringLiteral("NavRail"));
    a11y::setContainerRole(this, QAccessible::PageTabList);
    setFixedWidth(railWidth);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(Space::margins(0, Space::l));
    l->setSpacing(Space::m);
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new RailItem(items[i], i == index, this);
        // The position is captured by value, since the loop variable is gone by the time of a
        // click.
        connect(item, &QAbstractButton::clicked, this, [onTap, i] { onTap(i); });
        l->addWidget(item);
        items_.push_back(item);
    }
    l->addStretch();
}

void NavRail::setIndex(int index)
{
    index_ = index;
    // An index outside the list leaves no item selected.
    for (int i = 0; i < items_.size(); ++i)
        items_[i]->setSelected(i == index);
}

// Gives null when `i` is out of range.
QWidget *NavRail::entry(int i) const { return items_.value(i); }

} // namespace ilv
