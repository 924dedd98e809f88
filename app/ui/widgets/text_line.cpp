/*
 * Measures and paints single lines of styled text, rounding reported sizes up to whole pixels so a
 * box sized from them has no fraction missing.
 */
#include "ui/widgets/text_line.h"

#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ilv {

qreal paintTextLine(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style,
                    const BrandTokens &tokens, Qt::Alignment align)
{
    const QFont f = style.font();
    const QFontMetricsF fm(f);
    // The extra half pixel keeps text that overruns by a rounding fraction from being cut.
    const QString shown = elideToWidth(text, f, box.width() + 0.5);
    const qreal w = qMin(box.width(), fm.horizontalAdvance(shown));
    qreal x = box.left();
    if (align & Qt::AlignRight)
        x = box.right() - w;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - w) / 2;
    p.setFont(f);
    p.setPen(style.resolve(tokens));
    // drawText wants the baseline: a 20 px box with ascent 11 and descent 3 puts it at 3 + 11 =
    // 14.
    p.drawText(QPointF(x, box.top() + (box.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent()), shown);
    return w;
}

int lineHeightOf(const TextStyle &style) { return int(std::ceil(style.size * style.lineHeight)); }

QSize textLineSize(const TextStyle &style, const QString &text)
{
    const QFontMetricsF fm(style.font());
    return {int(std::ceil(lineAdvance(fm, text))), int(std::ceil(style.size * style.lineHeight))};
}

} // namespace ilv
