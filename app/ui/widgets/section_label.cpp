/*
 * Measures and paints an upper-cased label and the rule that fills the rest of its row. The widget
 * sizes itself with the painter's own text style and gap, so changing those moves both together.
 */
#include "ui/widgets/section_label.h"

#include "ui/widgets/controls.h"
#include "ui/widgets/text_line.h"

#include <QPainter>

namespace ilv {

TextStyle SectionLabelPainter::textStyle() { return T::label(ColorRole::ink2, kFontSize); }

int SectionLabelPainter::height() { return lineHeightOf(textStyle()); }

void SectionLabelPainter::paint(QPainter &p, const QRectF &box, const QString &shown, const BrandTokens &tokens)
{
    const qreal tw = paintTextLine(p, box, shown, textStyle(), tokens);
    // Text 61.3 wide starts the rule 72 from the left: 62 rounded up, plus the gap of 10. Text
    // that reaches the right edge gets no rule.
    const qreal x = box.left() + std::ceil(tw) + kGap;
    if (x < box.right())
        p.fillRect(QRectF(x, std::floor(box.center().y()), box.right() - x, 1), tokens.line);
}

SectionLabel::SectionLabel(const QString &text, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(text);
}

void SectionLabel::setText(const QString &text)
{
    text_ = text.toUpper();
    setAccessibleName(text_);
    updateGeometry();
    update();
}

QSize SectionLabel::sizeHint() const
{
    const QSize t = textLineSize(SectionLabelPainter::textStyle(), text_);
    // The extra 24 leaves a short piece of rule visible at the preferred width.
    return {t.width() + SectionLabelPainter::kGap + 24, SectionLabelPainter::height()};
}

QSize SectionLabel::minimumSizeHint() const { return {40, sizeHint().height()}; }

void SectionLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    SectionLabelPainter::paint(p, rect(), text_, BrandContext::brand(this));
}

} // namespace ilv
