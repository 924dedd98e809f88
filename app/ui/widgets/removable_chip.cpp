/*
 * Lays out a label and a cross button, paints the box behind them, and computes a chip's size
 * without creating any widget. The constructor and sizeFor() read padding, gap and cross size from
 * the same style, so a layout change in one must be repeated in the other. paintEvent() draws the
 * background alone; the child widgets draw themselves over it.
 */
#include "ui/widgets/removable_chip.h"

#include "ui/widgets/box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/text_line.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace ilv {

RemovableChip::RemovableChip(const QString &text, const RemovableChipStyle &style, std::function<void()> remove,
                             QWidget *parent)
    : QWidget(parent), style_(style)
{
    setAccessibleName(text);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(style_.pad);
    l->setSpacing(style_.gap);
    l->addWidget(TextLabel::oneLine(text, style_.text), 0, Qt::AlignVCenter);
    auto *cross = new IconButton(Icon::cross, QStringLiteral("Remove ") + text,
                                 {.size = style_.cross, .color = style_.crossColor});
    connect(cross, &QAbstractButton::clicked, this, std::move(remove));
    l->addWidget(cross, 0, Qt::AlignVCenter);
    cross_ = cross;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RemovableChip::sizeFor(const RemovableChipStyle &style, const QFontMetricsF &fm, int lineHeight,
                             const QString &text)
{
    // A view into `text`, narrowed in place, so nothing is copied until the remaining part is
    // measured.
    QStringView shown(text);
    if (const qsizetype nl = shown.indexOf(QLatin1Char('\n')); nl >= 0)
        shown = shown.first(nl);
    if (shown.size() > kTextLineChars)
        shown = shown.first(kTextLineChars);
    // Rounded up plus one pixel: an advance of 40.2 gives 41 + 1 = 42, and the default style then
    // makes the width 10 + 42 + 4 + cross + 6.
    const int label = int(std::ceil(fm.horizontalAdvance(shown.toString()))) + 1;
    const QSize cross = IconButton::sizeFor(style.cross);
    const QMargins &pad = style.pad;
    return {pad.left() + label + style.gap + cross.width() + pad.right(),
            pad.top() + qMax(lineHeight, cross.height()) + pad.bottom()};
}

QSize RemovableChip::sizeFor(const RemovableChipStyle &style, const QString &text)
{
    return sizeFor(style, QFontMetricsF(style.text.font()), lineHeightOf(style.text), text);
}

void RemovableChip::paintEvent(QPaintEvent *)
{
    const BrandTokens &b = BrandContext::brand(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A look without a fill or line colour gets a transparent one.
    paintBox(p, rect(), style_.radius, style_.look.fill ? b.color(*style_.look.fill) : QColor(Qt::transparent),
             style_.look.line ? b.color(*style_.look.line) : QColor(Qt::transparent));
}

} // namespace ilv
