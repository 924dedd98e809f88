/*
 * Sizes and paints a short label in a bordered box, its colours chosen by tone. The widget keeps
 * the upper-cased text and the tone, and hands both measuring and painting to the static painter
 * functions, which hold no state. Size and paint must use the same font and padding, or the text
 * no longer fits its box.
 */
#include "ui/widgets/tag.h"

#include "ui/widgets/controls.h"
#include "ui/widgets/text_line.h"

#include <QPainter>

namespace ilv {

TagPainter::Colors TagPainter::colorsFor(TagTone tone, const BrandTokens &t)
{
    switch (tone) {
    case TagTone::solid: return {t.accent, t.onAccent, t.accent, false};
    case TagTone::outline: return {Qt::transparent, t.ink, t.ink, false};
    case TagTone::quiet: return {t.sunken, t.muted, t.line, false};
    case TagTone::strike: return {Qt::transparent, t.muted, t.line, true};
    }
    // Reached only by a value outside the cases above, which then looks like quiet.
    return {t.sunken, t.muted, t.line, false};
}

TextStyle TagPainter::textStyle(TagTone tone)
{
    return T::label(ColorRole::ink, kFontSize).withStrike(tone == TagTone::strike);
}

QSize TagPainter::size(const QString &shown)
{
    const QSize t = textLineSize(T::label(ColorRole::ink, kFontSize), shown);
    // The extra 1 on each side is the border: 2 * (7 + 1) adds 16 px to the width, 2 * (3 + 1)
    // adds 8 px to the height.
    return {t.width() + int(2 * (kPadX + 1)), t.height() + int(2 * (kPadY + 1))};
}

void TagPainter::paint(QPainter &p, const QRectF &box, const QString &shown, TagTone tone, const BrandTokens &tokens)
{
    const Colors c = colorsFor(tone, tokens);
    ilv::paintBox(p, box, kRadius, c.fill, c.border);
    paintTextLine(p, box.adjusted(kPadX + 1, kPadY + 1, -(kPadX + 1), -(kPadY + 1)), shown,
                  textStyle(tone).withColor(c.text), tokens);
}

Tag::Tag(const QString &text, TagTone tone, QWidget *parent) : QWidget(parent), tone_(tone)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setText(text);
}

void Tag::setText(const QString &text)
{
    text_ = text.toUpper();
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void Tag::setTone(TagTone tone)
{
    tone_ = tone;
    // The size does not depend on the tone, so a repaint is enough.
    update();
}

QSize Tag::sizeHint() const { return TagPainter::size(text_); }

QSize Tag::minimumSizeHint() const
{
    const QSize full = sizeHint();
    // Leaves room for one wide letter and an ellipsis, but asks for no more than the full text
    // needs.
    return {qMin(full.width(), TagPainter::size(QStringLiteral("M\u2026")).width()), full.height()};
}

void Tag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    TagPainter::paint(p, rect(), text_, tone_, BrandContext::brand(this));
}

} // namespace ilv
