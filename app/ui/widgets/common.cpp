/*
 * Sizes and paints the small display elements and builds the widgets around them. The painter
 * functions take a rectangle, the shown text and the brand tokens, and hold no state; Tag, Avatar
 * and SectionLabel pass their own rect to them, while Callout, EmptyNote, StatTile and
 * CollapseCard paint a box and leave the text to child widgets. Setters store the new state,
 * refresh the accessible name where the text changes and ask for a repaint, with updateGeometry()
 * where a size hint depends on the change. Colours are looked up from BrandContext during
 * painting, so no widget here keeps a token set. Measuring and painting share the same paddings
 * and wrapping calls, and must be changed together.
 */
#include "ui/widgets/common.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace ilv {

namespace {
QSize textBox(const TextStyle &style, const QString &text)
{
    // Both sides are rounded up, so a fractional advance is not cut. The height comes from the
    // style's line height, not from the font's metrics: a size of 11 at a line height of 1.3 is
    // 14.3 and gives 15.
    const QFontMetricsF fm(style.font());
    return {int(std::ceil(lineAdvance(fm, text))), int(std::ceil(style.size * style.lineHeight))};
}
} // namespace

// Painters

qreal paintTextLine(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style,
                    const BrandTokens &tokens, Qt::Alignment align)
{
    const QFont f = style.font();
    const QFontMetricsF fm(f);
    // The half pixel of slack keeps a text from being elided when its box was sized from the same
    // advance and lost a fraction on the way.
    const QString shown = elideToWidth(text, f, box.width() + 0.5);
    // With that slack the text may be a little wider than the box. The cap keeps right and centre
    // alignment from starting left of the box, and is also the width returned to the caller.
    const qreal w = qMin(box.width(), fm.horizontalAdvance(shown));
    qreal x = box.left();
    // Only the horizontal flags are looked at: the line is centred vertically whatever `align`
    // says, and without a right or centre flag it starts at the left.
    if (align & Qt::AlignRight)
        x = box.right() - w;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - w) / 2;
    p.setFont(f);
    p.setPen(style.resolve(tokens));
    // drawText at a point takes the baseline, so the ascent is added after centring the ascent and
    // descent together. In a box 20 high with ascent 11 and descent 3 the baseline is (20 - 14) /
    // 2 + 11 = 14 below the top.
    p.drawText(QPointF(x, box.top() + (box.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent()), shown);
    return w;
}

// Rounds as textBox() does, so a height reserved in lines matches that of a single measured line.
int lineHeightOf(const TextStyle &style) { return int(std::ceil(style.size * style.lineHeight)); }

TagPainter::Colors TagPainter::colorsFor(TagTone tone, const BrandTokens &t)
{
    switch (tone) {
    // The colours stand in the order fill, text, border. Solid repeats the accent as its border,
    // so the tag keeps the same outer size as the outlined tones without showing an edge.
    case TagTone::solid: return {t.accent, t.onAccent, t.accent, false};
    case TagTone::outline: return {Qt::transparent, t.ink, t.ink, false};
    case TagTone::quiet: return {t.sunken, t.muted, t.line, false};
    case TagTone::strike: return {Qt::transparent, t.muted, t.line, true};
    }
    // A value that matches no case above is drawn like the quiet tone.
    return {t.sunken, t.muted, t.line, false};
}

TextStyle TagPainter::textStyle(TagTone tone)
{
    // The strike is part of the style, so it follows the drawn text. The ink role is only a start:
    // paint() replaces it with the text colour of the tone.
    return T::label(ColorRole::ink, kFontSize).withStrike(tone == TagTone::strike);
}

QSize TagPainter::size(const QString &shown)
{
    const QSize t = textBox(T::label(ColorRole::ink, kFontSize), shown);
    // The extra 1 on each side is the border. A text 30 wide with a horizontal padding of 6 makes
    // a tag 30 + 2 * 7 = 44 wide.
    return {t.width() + int(2 * (kPadX + 1)), t.height() + int(2 * (kPadY + 1))};
}

void TagPainter::paint(QPainter &p, const QRectF &box, const QString &shown, TagTone tone, const BrandTokens &tokens)
{
    const Colors c = colorsFor(tone, tokens);
    ilv::paintBox(p, box, kRadius, c.fill, c.border);
    // Takes off the same padding and border that size() added, so a tag at its full size has room
    // for its text and a narrower one elides it.
    paintTextLine(p, box.adjusted(kPadX + 1, kPadY + 1, -(kPadX + 1), -(kPadY + 1)), shown,
                  textStyle(tone).withColor(c.text), tokens);
}

void AvatarPainter::paint(QPainter &p, const QRectF &box, const QString &initials, const BrandTokens &tokens)
{
    ilv::paintBox(p, box, kRadius, tokens.sunken, tokens.line);
    // The letters scale with the height of the box, so one painter serves every avatar size. They
    // are centred but not elided.
    p.setFont(T::mono(ColorRole::ink2, kTextScale * box.height(), 700).font());
    p.setPen(tokens.ink2);
    p.drawText(box, Qt::AlignCenter, initials);
}

TextStyle SectionLabelPainter::textStyle() { return T::label(ColorRole::ink2, kFontSize); }

int SectionLabelPainter::height() { return lineHeightOf(textStyle()); }

void SectionLabelPainter::paint(QPainter &p, const QRectF &box, const QString &shown, const BrandTokens &tokens)
{
    const qreal tw = paintTextLine(p, box, shown, textStyle(), tokens);
    // The rule starts a gap after the text, on a whole pixel: a text 40.3 wide at left 0 with a
    // gap of 8 puts it at 41 + 8 = 49.
    const qreal x = box.left() + std::ceil(tw) + kGap;
    // A text that fills the row leaves no room, and a rectangle of negative width must not be
    // drawn. Flooring the middle keeps the line on one row of pixels: in a box 15 high from 0 it
    // lies at 7, not 7.5.
    if (x < box.right())
        p.fillRect(QRectF(x, std::floor(box.center().y()), box.right() - x, 1), tokens.line);
}

TextStyle EmptyNotePainter::textStyle() { return T::small(ColorRole::muted); }

int EmptyNotePainter::heightForWidth(const QString &text, int width)
{
    const TextStyle s = textStyle();
    // Wraps at the width inside padding and border, with the same arguments as paint(). If the two
    // differ, the height no longer fits the lines drawn. Three lines of 18 with a vertical padding
    // of 12 need 54 + 2 * 13 = 80.
    const int lines = int(layoutText(text, s.font(), width - 2 * (kPadX + 1), 0, true).size());
    return lines * lineHeightOf(s) + 2 * (kPadY + 1);
}

void EmptyNotePainter::paint(QPainter &p, const QRectF &box, const QString &text, const BrandTokens &tokens)
{
    ilv::paintBox(p, box, kRadius, tokens.sunken, tokens.line);
    const TextStyle s = textStyle();
    const QRectF inner = box.adjusted(kPadX + 1, kPadY + 1, -(kPadX + 1), -(kPadY + 1));
    const int lh = lineHeightOf(s);
    qreal y = inner.top();
    for (const QString &line : layoutText(text, s.font(), inner.width(), 0, true)) {
        // A space left at the end of a wrapped line would count in its width and push the centred
        // text to the left, so each line is trimmed first.
        paintTextLine(p, QRectF(inner.left(), y, inner.width(), lh), line.trimmed(), s, tokens, Qt::AlignHCenter);
        y += lh;
    }
}

void CalloutPainter::paintBox(QPainter &p, const QRectF &box, bool strong, const BrandTokens &t)
{
    // A strong callout has fill and border in the accent; a plain one is sunken with a visible
    // line.
    ilv::paintBox(p, box, kRadius, strong ? t.accent : t.sunken, strong ? t.accent : t.line);
}

int CalloutPainter::heightForWidth(const QString &text, int width)
{
    const TextStyle s = T::small(ColorRole::ink2);
    // What is left for the text beside the icon: the width less padding and border on both sides,
    // the icon and its gap. paint() reaches the same width from its inner rectangle.
    const qreal textWidth = width - 2 * (kPad + 1) - kIconSize - kIconGap;
    const int lines = int(layoutText(text, s.font(), textWidth, 0, true).size());
    // A short text may be lower than the icon, so the icon sets the least height. Its extra 1 is
    // the pixel by which paint() lowers the icon.
    return qMax(lines * lineHeightOf(s), kIconSize + 1) + 2 * (kPad + 1);
}

void CalloutPainter::paint(QPainter &p, const QRectF &box, const QString &text, Icon icon, bool strong,
                           const BrandTokens &tokens)
{
    paintBox(p, box, strong, tokens);
    const QRectF inner = box.adjusted(kPad + 1, kPad + 1, -(kPad + 1), -(kPad + 1));
    const QColor colour = tokens.color(textRole(strong));
    // One pixel down from the top of the text, as the top margin of the icon's layout does in the
    // Callout widget.
    paintIcon(p, icon, QRectF(inner.left(), inner.top() + 1, kIconSize, kIconSize), colour);
    const TextStyle s = T::small(textRole(strong));
    const qreal left = inner.left() + kIconSize + kIconGap;
    const int lh = lineHeightOf(s);
    qreal y = inner.top();
    for (const QString &line : layoutText(text, s.font(), inner.right() - left, 0, true)) {
        paintTextLine(p, QRectF(left, y, inner.right() - left, lh), line, s, tokens);
        y += lh;
    }
}

// Tag

Tag::Tag(const QString &text, TagTone tone, QWidget *parent) : QWidget(parent), tone_(tone)
{
    // The hint is the greatest width, so a tag does not stretch with its row, but it may shrink
    // down to minimumSizeHint().
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setText(text);
}

void Tag::setText(const QString &text)
{
    // Stored in upper case because the hints and the painter must measure the very text that is
    // shown; the original spelling is not kept.
    text_ = text.toUpper();
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void Tag::setTone(TagTone tone)
{
    tone_ = tone;
    update();
}

QSize Tag::sizeHint() const { return TagPainter::size(text_); }

QSize Tag::minimumSizeHint() const
{
    const QSize full = sizeHint();
    // A squeezed tag keeps room for one wide letter and the ellipsis. The qMin matters for a
    // shorter text, whose minimum would otherwise exceed its own size hint.
    return {qMin(full.width(), TagPainter::size(QStringLiteral("M\u2026")).width()), full.height()};
}

void Tag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    TagPainter::paint(p, rect(), text_, tone_, BrandContext::brand(this));
}

// Callout

Callout::Callout(const QString &text, Icon icon, const Options &options, QWidget *parent)
    : QWidget(parent), strong_(options.strong)
{
    // The label is made without a parent; adding it to the row in _build() makes the callout its
    // parent and owner.
    label_ = new TextLabel(text, T::small(textRole()));
    _build(label_, icon);
}

Callout::Callout(QWidget *content, Icon icon, const Options &options, QWidget *parent)
    : QWidget(parent), strong_(options.strong)
{
    // With the caller's own content there is no label, so text() is empty, setText() does nothing
    // and setStrong() leaves the colours of the content alone.
    _build(content, icon);
}

Callout *Callout::failure(const QString &text, QWidget *parent)
{
    return new Callout(text, Icon::warning, {.strong = true}, parent);
}

void Callout::_build(QWidget *content, Icon icon)
{
    auto *row = new QHBoxLayout(this);
    // The 1 is for the border that paintEvent() draws inside the widget's edge; the child widgets
    // must not cover it.
    constexpr int m = CalloutPainter::kPad + 1;
    row->setContentsMargins(m, m, m, m);
    row->setSpacing(CalloutPainter::kIconGap);
    icon_ = new IlvIcon(icon, CalloutPainter::kIconSize, textRole());
    auto *iconBox = new QVBoxLayout;
    iconBox->setContentsMargins(0, 1, 0, 0);
    // Top-aligned without a stretch, which would let the callout grow
    // into any spare height of its column.
    iconBox->addWidget(icon_, 0, Qt::AlignTop);
    row->addLayout(iconBox);
    // A null content is allowed and leaves just the icon.
    if (content)
        row->addWidget(content, 1, Qt::AlignTop);
    // Only a text of the callout's own can name it for a screen reader; for other content no name
    // is set here.
    if (label_)
        setAccessibleName(label_->text());
}

void Callout::setStrong(bool strong)
{
    // Set before textRole() is asked again, since icon and label are to take the role of the new
    // state.
    strong_ = strong;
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
    }
}

QString Callout::text() const { return label_ ? label_->text() : QString(); }

void Callout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Only the box is painted here: icon and text are child widgets that draw themselves on top of
    // it.
    CalloutPainter::paintBox(p, rect(), strong_, BrandContext::brand(this));
}

// EmptyNote

EmptyNote::EmptyNote(const QString &text, QWidget *parent)
    : QWidget(parent), label_(new TextLabel(text, EmptyNotePainter::textStyle()))
{
    label_->setAlignment(Qt::AlignCenter);
    auto *l = new QVBoxLayout(this);
    // The same padding and border as in EmptyNotePainter, so that the widget and a note painted in
    // a row have their text in the same place.
    constexpr int x = EmptyNotePainter::kPadX + 1;
    constexpr int y = EmptyNotePainter::kPadY + 1;
    l->setContentsMargins(x, y, x, y);
    l->addWidget(label_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(text);
}

QString EmptyNote::text() const { return label_->text(); }

void EmptyNote::setText(const QString &text)
{
    label_->setText(text);
    setAccessibleName(text);
}

void EmptyNote::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, rect(), EmptyNotePainter::kRadius, b.sunken, b.line);
}

// StatTile

class StatTile::FitValue : public QWidget {
public:
    explicit FitValue(const QString &text) : text_(text)
    {
        // With the width ignored, a long figure cannot widen its tile: the layout gives what it
        // has and the figure shrinks to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The height is that of the unscaled line, so tiles side by side stay level when one of
        // them has to shrink its figure.
        setFixedHeight(int(std::ceil(style().size * style().lineHeight)));
    }
    static TextStyle style()
    {
        return T::mono(ColorRole::ink, StatTileMetrics::kValueSize, StatTileMetrics::kValueWeight);
    }
    void setText(const QString &t)
    {
        text_ = t;
        updateGeometry();
        update();
    }
    const QString &text() const { return text_; }
    void setRole(ColorRole r)
    {
        role_ = r;
        update();
    }
    // The width at full size. scale(), shown() and sizeHint() all start from it, so none of them
    // depends on the result of another shrink.
    qreal naturalWidth() const { return QFontMetricsF(style().font()).horizontalAdvance(text_); }
    qreal scale() const
    {
        const qreal w = naturalWidth();
        constexpr qreal kMin = StatTileMetrics::kValueMinSize / StatTileMetrics::kValueSize;
        // A figure 120 wide in 90 pixels is drawn at 0.75, but never below the ratio of the
        // smallest to the normal size. The check for w <= 0 keeps an empty text out of the
        // division.
        return w <= width() || w <= 0 ? 1.0 : qMax<qreal>(kMin, width() / w);
    }
    QString shown() const
    {
        const qreal s = scale();
        // At the least scale the figure may still be too wide and is elided. The limit is in
        // unscaled units, because the painter scales the result: 50 pixels at a scale of 0.5 hold
        // 100 units of text. The half pixel absorbs rounding when the scaled text fits exactly.
        return naturalWidth() * s <= width() + 0.5 ? text_ : elideToWidth(text_, style().font(), width() / s);
    }
    QSize sizeHint() const override { return {int(std::ceil(naturalWidth())), height()}; }
    QSize minimumSizeHint() const override { return {0, height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont f = style().font();
        const QFontMetricsF fm(f);
        const qreal s = scale();
        const qreal lh = height();
        // Scaled about the left edge and the middle of the line.
        p.translate(0, lh / 2);
        p.scale(s, s);
        p.setFont(f);
        p.setPen(BrandContext::brand(this).color(role_));
        // The origin is now the middle of the line, so the baseline is counted from there: ascent
        // 20 and descent 6 put it at -13 + 20 = 7 below the middle, before scaling.
        p.drawText(QPointF(0, -(fm.ascent() + fm.descent()) / 2 + fm.ascent()), shown());
    }

private:
    QString text_;
    ColorRole role_ = ColorRole::ink;
};

StatTile::StatTile(const QString &value, const QString &label, const Options &options, QWidget *parent)
    : QWidget(parent), value_(new FitValue(value)),
      label_(new TextLabel(label.toUpper(), T::label(ColorRole::ink2, StatTileMetrics::kLabelSize))),
      highlighted_(options.highlighted), dim_(options.dim)
{
    using M = StatTileMetrics;
    // A long caption wraps up to this many lines, so it cannot make the tile grow without end.
    label_->setMaxLines(M::kLabelLines);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(M::kPad + 1, M::kPad + 1, M::kPad + 1, M::kPadBottom + 1);
    l->setSpacing(M::kLabelGap);
    l->addWidget(value_);
    l->addWidget(label_);
    l->addStretch(1); // a tile stretched taller keeps figure and caption at the top
    // Figure and caption are separate widgets, but a screen reader should hear them as one phrase.
    // Both setters rebuild it from the two current texts.
    setAccessibleName(value + QLatin1Char(' ') + label.toUpper());
    // Comes last because it restyles both children, which have to exist by then.
    _colors();
}

void StatTile::setValue(const QString &value)
{
    value_->setText(value);
    setAccessibleName(value + QLatin1Char(' ') + label_->text());
}

void StatTile::setLabel(const QString &label)
{
    label_->setText(label.toUpper());
    setAccessibleName(value_->text() + QLatin1Char(' ') + label_->text());
}

void StatTile::setHighlighted(bool on)
{
    highlighted_ = on;
    _colors();
}

void StatTile::setDim(bool on)
{
    dim_ = on;
    _colors();
}

QString StatTile::value() const { return value_->text(); }
qreal StatTile::valueScale() const { return value_->scale(); }
QString StatTile::shownValue() const { return value_->shown(); }

void StatTile::_colors()
{
    // Highlighting wins over dimming: a tile with both flags looks highlighted, and the dim colour
    // returns once the highlight is taken off.
    if (highlighted_) {
        value_->setRole(ColorRole::onAccent);
        label_->setTextStyle(label_->textStyle().withRole(ColorRole::onAccent).withOpacity(0.85));
    } else {
        value_->setRole(dim_ ? ColorRole::muted : ColorRole::ink);
        // The opacity has to be set back to 1 here, as the label's style is derived from its
        // current one and would keep the 0.85 of a former highlight.
        label_->setTextStyle(label_->textStyle().withRole(ColorRole::ink2).withOpacity(1));
    }
    update();
}

void StatTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, rect(), StatTileMetrics::kRadius, highlighted_ ? b.accent : b.surface,
             highlighted_ ? b.accent : b.line);
}

// Avatar

Avatar::Avatar(const QString &name, int size, QWidget *parent) : QWidget(parent), size_(size)
{
    setFixedSize(size, size);
    setName(name);
}

void Avatar::setName(const QString &name)
{
    // Only the initials are kept; they are also the accessible name, and the full name cannot be
    // read back.
    initials_ = initialsOf(name);
    setAccessibleName(initials_);
    update();
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    AvatarPainter::paint(p, rect(), initials_, BrandContext::brand(this));
}

// Meter

Meter::Meter(std::optional<double> percent, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPercent(percent);
}

void Meter::setPercent(std::optional<double> percent)
{
    // Stored first, because fraction() and sizeHint() below read it. Going from a value to none
    // hides the meter, and a later value shows it again if it has a parent. Without one, only the
    // mark of an earlier hide() is cleared, so that it can appear with the parent it is given.
    percent_ = percent;
    // Without a percent the meter takes no space at all.
    setFixedHeight(percent_ ? 6 : 0);
    // Never shown as a window of its own before it has a parent.
    if (!percent_)
        hide();
    else if (parentWidget())
        show();
    else
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    // The name comes from the clamped fraction, so it says what the bar shows: 42.4 gives 42%, and
    // 130 gives 100%.
    if (percent_)
        setAccessibleName(QString::number(qRound(fraction() * 100)) + QLatin1Char('%'));
    updateGeometry();
    update();
}

double Meter::fraction() const
{
    // NaN needs its own test: it compares false with both limits, so std::clamp would pass it on
    // into the width of the bar.
    if (!percent_ || std::isnan(*percent_))
        return 0;
    // 42 becomes 0.42, while -5 and 130 end at 0 and 1.
    return std::clamp(*percent_ / 100.0, 0.0, 1.0);
}

QSize Meter::sizeHint() const { return percent_ ? QSize(100, 6) : QSize(0, 0); }

void Meter::paintEvent(QPaintEvent *)
{
    if (!percent_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 3, 3);
    // Both fills are plain rectangles; the clip gives them the rounded ends. A 200 wide meter at
    // 0.42 is filled for 84 pixels.
    p.setClipPath(shape);
    p.fillRect(rect(), b.sunken);
    p.fillRect(QRectF(0, 0, width() * fraction(), height()), b.ink);
    p.setClipping(false);
    p.setPen(QPen(b.line, 0.5));
    p.setBrush(Qt::NoBrush);
    // The half-pixel pen is centred on its path, so a quarter pixel of inset keeps it inside the
    // widget, and the radius drops from 3 to 2.75 to stay parallel to the edge. Clipping is off by
    // now, so the line is not thinned by the clip.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 2.75, 2.75);
}

// SectionLabel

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
    const QSize t = textBox(SectionLabelPainter::textStyle(), text_);
    // Beyond the text and gap, 24 pixels are asked for so that a piece of the rule is seen even at
    // the preferred width.
    return {t.width() + SectionLabelPainter::kGap + 24, SectionLabelPainter::height()};
}

// May be far narrower than the text, which the painter then elides.
QSize SectionLabel::minimumSizeHint() const { return {40, sizeHint().height()}; }

void SectionLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    SectionLabelPainter::paint(p, rect(), text_, BrandContext::brand(this));
}

// CollapseCard

class CollapseCard::Header : public Tappable {
public:
    explicit Header(QWidget *parent = nullptr) : Tappable(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // The sizes come from the row that CollapseCard installs on the header. The layout is tested
    // each time since the header exists before its row does.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // Title and subtitle wrap, so a narrow header must be taller. Without passing this on, the
    // outer layout would not learn of the extra lines; -1 is Qt's answer for no such dependence.
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        if (hovered() || isDown()) {
            QColor h = b.ink;
            h.setAlphaF(isDown() ? 0.06 : 0.03);
            // The card's top corners are rounded; so is the highlight.
            const auto *card = static_cast<const CollapseCard *>(parentWidget());
            QPainterPath shape;
            // The header lies inside the card's 1 pixel border, so its corners are one pixel
            // tighter than the card's.
            const qreal r = CollapseCardMetrics::kRadius - 1;
            const QRectF box = rect();
            const bool open = card && card->isOpen();
            // In an open card the shape reaches r below the header, and the clip cuts that part
            // off: the lower corners come out square against the rule. In a closed card the header
            // is also the bottom of the card, and all four corners stay round.
            shape.addRoundedRect(box.adjusted(0, 0, 0, open ? r : 0), r, r);
            QPainterPath clip;
            clip.addRect(box);
            p.fillPath(shape.intersected(clip), h);
        }
        paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 8);
    }
};

CollapseCard::CollapseCard(const QString &title, const Options &options, QWidget *child, QWidget *parent)
    : QWidget(parent), open_(options.initiallyOpen)
{
    using M = CollapseCardMetrics;
    auto *outer = new QVBoxLayout(this);
    // Keeps the children off the border that the card paints itself. The header's margins below
    // are each one smaller to make up for it.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    header_ = new Header;
    auto *row = new QHBoxLayout(header_);
    row->setContentsMargins(M::kHeaderLeft - 1, M::kHeaderTop - 1, M::kHeaderRight - 1, M::kHeaderBottom - 1);
    row->setSpacing(0);
    if (options.index) {
        index_ = new TextLabel(indexText(*options.index), T::mono(ColorRole::muted, M::kIndexSize, 700));
        index_->setWrapping(false);
        row->addWidget(index_, 0, Qt::AlignVCenter);
        row->addSpacing(M::kIndexGap);
        auto *vrule = new Rule(ColorRole::line);
        vrule->setFixedSize(1, M::kIndexRule);
        row->addWidget(vrule, 0, Qt::AlignVCenter);
        row->addSpacing(M::kIndexGap);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(M::kSubtitleGap);
    title_ = new TextLabel(title, T::title(ColorRole::ink));
    // Subtitle and badge are always created and merely hidden when not given, so their setters can
    // show them later without rebuilding the row.
    subtitle_ = new TextLabel(options.subtitle.value_or(QString()), T::small(ColorRole::ink2));
    if (!options.subtitle)
        subtitle_->hide();
    column->addWidget(title_);
    column->addWidget(subtitle_);
    row->addLayout(column, 1);
    badge_ = new Tag(options.badge.toString(), TagTone::quiet);
    row->addSpacing(M::kGap);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    if (!options.badge.isValid())
        badge_->hide();
    row->addSpacing(M::kGap);
    chevron_ = new IlvChevron(open_, M::kChevron, ColorRole::muted);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    // The header draws no text of its own; this one names the button for screen readers.
    header_->setText(title);
    outer->addWidget(header_);

    rule_ = new Rule(ColorRole::line);
    outer->addWidget(rule_);
    body_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(M::kBodyPad, M::kBodyPad, M::kBodyPad, M::kBodyPad);
    outer->addWidget(body_);
    // By now rule and body have been added to the card's layout and so have a parent. Shown any
    // earlier, they would open as windows of their own.
    rule_->setVisible(open_);
    body_->setVisible(open_);
    setChild(child);

    connect(header_, &QAbstractButton::clicked, this, &CollapseCard::toggle);
    // The size hint is also the greatest height, so a closed card does not spread into the spare
    // height of its column.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

// 3 becomes 03 and 12 stays 12. Longer numbers are not cut: 100 stays 100.
QString CollapseCard::indexText(int index) { return QString::number(index).rightJustified(2, QLatin1Char('0')); }

QString CollapseCard::shownIndex() const { return index_ ? index_->text() : QString(); }

QAbstractButton *CollapseCard::header() const { return header_; }

void CollapseCard::toggle()
{
    // All parts are switched before the signal goes out, so a slot that asks the card finds the
    // new state.
    open_ = !open_;
    rule_->setVisible(open_);
    body_->setVisible(open_);
    chevron_->setOpen(open_);
    update();
    Q_EMIT toggled(open_);
}

void CollapseCard::setTitle(const QString &title)
{
    title_->setText(title);
    // The header carries the title too, as its accessible name; changing only the label would
    // leave a screen reader with the old one.
    header_->setText(title);
}

void CollapseCard::setSubtitle(const std::optional<QString> &subtitle)
{
    subtitle_->setText(subtitle.value_or(QString()));
    // Depends on whether a subtitle was given, not on its content: an empty string still leaves a
    // visible, empty label.
    subtitle_->setVisible(subtitle.has_value());
}

void CollapseCard::setBadge(const QVariant &badge)
{
    badge_->setText(badge.toString());
    // An invalid QVariant means no badge, while a badge of 0 is valid and shows 0.
    badge_->setVisible(badge.isValid());
}

void CollapseCard::setChild(QWidget *child)
{
    // Setting the present child again must change nothing, as the next step would delete the
    // widget that was just passed in.
    if (child_ == child)
        return;
    // The card owns its child: the old one is destroyed at once, and a caller must not go on using
    // it. Null empties the body.
    delete child_;
    child_ = child;
    if (child_)
        bodyLayout_->addWidget(child_);
}

QSize CollapseCard::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    // The plain hint does not know how the texts wrap at the card's present width. As the policy
    // makes the hint the greatest height, one that is too low would cut the card off.
    if (width() > 0 && hasHeightForWidth())
        s.setHeight(heightForWidth(width()));
    return s;
}

void CollapseCard::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Wrapped texts in the header change the height the card needs.
    if (width() != hintedWidth_) {
        // Remembering the width stops a change of height alone from asking for another layout,
        // which could otherwise answer itself again and again.
        hintedWidth_ = width();
        updateGeometry();
    }
}

void CollapseCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, rect(), CollapseCardMetrics::kRadius, b.surface, b.line);
}

} // namespace ilv
