/*
 * Builds a row of chips inside a sideways scrolling strip and wires each click to one shared
 * callback. The selection is set once, while the tabs are built: a click only reports its key, so
 * showing another tab as selected is up to the caller. A key that matches no item leaves every tab
 * unselected.
 */
#include "ui/widgets/underline_tabs.h"

#include "theme/spacing.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/side_strip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace ilv {

const ChipStyle &underlineTabStyle()
{
    static const ChipStyle style{
        .idle = {std::nullopt, std::nullopt, ColorRole::muted},
        .selected = {std::nullopt, ColorRole::ink, ColorRole::ink},
        .padX = 0,
        .padY = Space::sm,
        .padTop = Space::s,
        .slack = 1,
        .text = T::title(ColorRole::muted).withSize(TextSize::item),
        .align = Qt::AlignLeft,
        .count = ChipStyle::Count{.gap = Space::xs, .tagIdle = TagTone::quiet, .tagSelected = TagTone::solid},
        .selectedUnderline = 2,
        .smoothUnderline = false,
        .smooth = false,
        .boxed = false,
        .focusInset = {-2, 2, -2, 4},
        .focusRadius = 4,
    };
    return style;
}

UnderlineTabs::UnderlineTabs(QList<Item> items, const QString &selected, std::function<void(const QString &)> onTap,
                             QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    auto *scroll = new SideStrip;
    scroll->setObjectName(QStringLiteral("TabStrip"));
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *row = new RoleBox(QAccessible::PageTabList);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins({});
    l->setSpacing(18);
    // All the click handlers share this one callback through the pointer, so what it captured is
    // not copied for each tab. It may be empty, and calling an empty std::function throws, hence
    // the test in the handler.
    auto tap = std::make_shared<std::function<void(const QString &)>>(std::move(onTap));
    for (const Item &item : items) {
        auto *tab = new Chip(item.label, underlineTabStyle(), Chip::Choice::tab);
        tab->setCount(item.count);
        tab->setSelected(item.key == selected);
        connect(tab, &QAbstractButton::clicked, this, [tap, key = item.key] {
            if (*tap)
                (*tap)(key);
        });
        tabs_.push_back(tab);
        l->addWidget(tab);
        if (item.key == selected)
            scroll->keepInView(tab);
    }
    l->addStretch();
    scroll->setWidget(row);
    // Read only after the loop, since the row's height hint comes from the tabs added to it.
    scroll->setFixedHeight(row->sizeHint().height());
    outer->addWidget(scroll);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void UnderlineTabs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills the bottom pixel row of the widget. Children paint over their parent, so the strip
    // needs its transparent background for this rule to show.
    p.fillRect(QRectF(0, height() - 1, width(), 1), BrandContext::brand(this).line);
}

} // namespace ilv
