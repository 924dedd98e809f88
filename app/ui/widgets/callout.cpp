/*
 * Shows a note as an icon beside a text or other content, in a box whose colours depend on whether
 * it is strong. The widget lays out real child widgets, while CalloutPainter measures and draws
 * the same arrangement by hand for painted rows. Both take padding, icon size and gap from
 * CalloutPainter's constants, but the layout steps are written out twice, so a change to one needs
 * the same change in the other.
 */
#include "ui/widgets/callout.h"

#include "ui/widgets/announce.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/text_line.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

void CalloutPainter::paintBox(QPainter &p, const QRectF &box, bool strong, const BrandTokens &t)
{
    ilv::paintBox(p, box, kRadius, strong ? t.accent : t.sunken, strong ? t.accent : t.line);
}

int CalloutPainter::heightForWidth(const QString &text, int width)
{
    const TextStyle s = T::small(ColorRole::ink2);
    // The 1 is the border. At a width of 200 the text gets 200 - 26 - 15 - 9 = 150, the width
    // paint arrives at from its inner box.
    const qreal textWidth = width - 2 * (kPad + 1) - kIconSize - kIconGap;
    const int lines = int(layoutText(text, s.font(), textWidth, 0, true).size());
    // The icon sits 1 px down, so the row is at least 16 high, which makes the smallest callout 16
    // + 26 = 42.
    return qMax(lines * lineHeightOf(s), kIconSize + 1) + 2 * (kPad + 1);
}

void CalloutPainter::paint(QPainter &p, const QRectF &box, const QString &text, Icon icon, bool strong,
                           const BrandTokens &tokens)
{
    paintBox(p, box, strong, tokens);
    const QRectF inner = box.adjusted(kPad + 1, kPad + 1, -(kPad + 1), -(kPad + 1));
    const QColor colour = tokens.color(textRole(strong));
    paintIcon(p, icon, QRectF(inner.left(), inner.top() + 1, kIconSize, kIconSize), colour);
    const TextStyle s = T::small(textRole(strong));
    const qreal left = inner.left() + kIconSize + kIconGap;
    const int lh = lineHeightOf(s);
    qreal y = inner.top();
    // The lines must be broken with the same arguments as in heightForWidth, or the text would not
    // fit the height a row reserved for it.
    for (const QString &line : layoutText(text, s.font(), inner.right() - left, 0, true)) {
        paintTextLine(p, QRectF(left, y, inner.right() - left, lh), line, s, tokens);
        y += lh;
    }
}

Callout::Callout(const QString &text, Icon icon, const Options &options, QWidget *parent)
    : QWidget(parent), strong_(options.strong)
{
    // Set before _build, which takes the accessible name from label_. With other content label_
    // stays null, and the text methods do nothing or return an empty string.
    label_ = new TextLabel(text, T::small(textRole()));
    _build(label_, icon);
}

Callout::Callout(QWidget *content, Icon icon, const Options &options, QWidget *parent)
    : QWidget(parent), strong_(options.strong)
{
    _build(content, icon);
}

Callout *Callout::failure(const QString &text, QWidget *parent)
{
    auto *c = new Callout(text, Icon::warning, {.strong = true}, parent);
    markAlert(c);
    return c;
}

void Callout::_build(QWidget *content, Icon icon)
{
    auto *row = new QHBoxLayout(this);
    constexpr int m = CalloutPainter::kPad + 1;
    row->setContentsMargins(m, m, m, m);
    row->setSpacing(CalloutPainter::kIconGap);
    icon_ = new IlvIcon(icon, CalloutPainter::kIconSize, textRole());
    auto *iconBox = new QVBoxLayout;
    // The same 1-px drop as the painted icon has.
    iconBox->setContentsMargins(0, 1, 0, 0);
    // Top-aligned without a stretch, which would let the callout grow
    // into any spare height of its column.
    iconBox->addWidget(icon_, 0, Qt::AlignTop);
    row->addLayout(iconBox);
    if (content)
        row->addWidget(content, 1, Qt::AlignTop);
    if (label_)
        setAccessibleName(label_->text());
}

void Callout::setStrong(bool strong)
{
    strong_ = strong;
    // Icon and label hold their own colours, so they are changed here; the box reads strong_ when
    // it repaints. Content passed in by the caller is not recoloured.
    icon_->setColor(textRole());
    if (label_)
        label_->setTextStyle(label_->textStyle().withRole(textRole()));
    update();
}

void Callout::setIcon(Icon icon) { icon_->setIcon(icon); }

void Callout::setText(const QString &text)
{
    if (label_) {
        label_->setText(text);
        setAccessibleName(text);
        // Comes last, when the label and the accessible name already hold the new text.
        alertChanged(this);
    }
}

QString Callout::text() const { return label_ ? label_->text() : QString(); }

void Callout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    CalloutPainter::paintBox(p, rect(), strong_, BrandContext::brand(this));
}

} // namespace ilv
