#include "ui/shell/nav_rail.h"

#include "ui/shell/kit_bridge.h"
#include "ui/shell/tappable.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

using namespace shell;

class RailItem : public Tappable {
public:
    RailItem(const NavEntry &entry, bool selected, QWidget *parent)
        : Tappable(parent), icon_(entry.icon), selected_(selected)
    {
        setName(entry.label);
        setFixedSize(NavRail::railWidth, 56);
    }
    void setSelected(bool on)
    {
        selected_ = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Brand b = brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF indicator((width() - 56) / 2.0, 0, 56, 32);
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(b.ink, 0.06));
            p.drawRoundedRect(indicator, 16, 16);
        }
        drawIcon(p, QRectF(indicator.center().x() - 10, indicator.center().y() - 10, 20, 20), icon_,
                 selected_ ? b.ink : b.muted);
        p.setFont(textStyle(Style::Label, 9).font);
        p.setPen(selected_ ? b.ink : b.muted);
        p.drawText(QRectF(0, indicator.bottom() + 4, width(), 16), Qt::AlignHCenter | Qt::AlignTop, text());
        paintFocus(p, indicator, 16);
    }

private:
    QString icon_;
    bool selected_;
};

NavRail::NavRail(int index, QList<NavEntry> items, std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent), index_(index)
{
    setObjectName(QStringLiteral("NavRail"));
    setFixedWidth(railWidth);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 16, 0, 16);
    l->setSpacing(12);
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new RailItem(items[i], i == index, this);
        connect(item, &QAbstractButton::clicked, this, [onTap, i] { onTap(i); });
        l->addWidget(item);
        items_.push_back(item);
    }
    l->addStretch();
}

void NavRail::setIndex(int index)
{
    index_ = index;
    for (int i = 0; i < items_.size(); ++i)
        items_[i]->setSelected(i == index);
}

} // namespace ilv
