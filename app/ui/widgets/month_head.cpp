/*
 * Builds the row of paging buttons and title for a month grid, and the weekday initials in the
 * grid itself. make only arranges the widgets and hands back pointers; the caller places the
 * layout, connects the buttons and sets the title, which starts empty.
 */
#include "ui/widgets/month_head.h"

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/text_label.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace ilv {

MonthHead MonthHead::make(QWidget *beside)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(Space::xxs);
    auto *back =
        new IconButton(Icon::chevronRight, QStringLiteral("Previous month"), {.size = 16, .color = ColorRole::ink2});
    // The same right-pointing glyph, turned half round, points back.
    back->setRotation(180);
    auto *next =
        new IconButton(Icon::chevronRight, QStringLiteral("Next month"), {.size = 16, .color = ColorRole::ink2});
    auto *title = new TextLabel({}, T::title(ColorRole::ink).withSize(TextSize::cardTitle));
    title->setMaxLines(1);
    title->setWrapping(false);
    layout->addWidget(back);
    if (beside) {
        // The title and what stands beside it are centred together.
        layout->addStretch(1);
        layout->addWidget(title);
        layout->addWidget(beside);
        layout->addStretch(1);
    } else {
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title, 1);
    }
    layout->addWidget(next);
    return {layout, back, next, title};
}

void MonthHead::addWeekdays(QGridLayout *cells)
{
    // Column 0 is Monday, so day cells in the same grid must start their weeks there to line up.
    static const char *const initials[] = {"M", "T", "W", "T", "F", "S", "S"};
    for (int c = 0; c < 7; ++c) {
        auto *h = new TextLabel(QString::fromLatin1(initials[c]), T::label(ColorRole::muted, TextSize::caps));
        h->setAlignment(Qt::AlignCenter);
        cells->addWidget(h, 0, c);
    }
}

} // namespace ilv
