/*
 * Paints a label that takes no input, from the idle look of a ChipStyle. The constructor settles
 * the shown text, upper-cased if the style says so, and both sizeHint and paintEvent work from it,
 * so the room asked for matches the text drawn.
 */
#include "ui/widgets/chip_label.h"

#include "ui/widgets/box.h"
#include "ui/widgets/text_line.h"

#include <QPainter>

namespace ilv {

ChipLabel::ChipLabel(const QString &text, const ChipStyle &style, QWidget *parent)
    : QWidget(parent), style_(style), text_(text), shown_(style.upper ? text.toUpper() : text)
{
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChipLabel::sizeHint() const { return chipSizeFor(style_, shown_); }

void ChipLabel::paintEvent(QPaintEvent *)
{
    const BrandTokens &b = BrandContext::brand(this);
    const ChipStyle::Look &look = style_.idle;
    QPainter p(this);
    const QRectF box(rect());
    // A negative radius (kPill) becomes half the current height: 28 px high gives 14, fully round
    // ends.
    if (style_.boxed)
        paintBox(p, box, style_.radius < 0 ? height() / 2.0 : style_.radius,
                 look.fill ? b.color(*look.fill) : QColor(Qt::transparent),
                 look.line ? b.color(*look.line) : QColor(Qt::transparent));
    const int inset = chipInset(style_);
    paintTextLine(p, box.adjusted(inset, 0, -inset, -style_.padBottom), shown_,
                  style_.text.withColor(b.color(look.text)), b, style_.align);
}

} // namespace ilv
