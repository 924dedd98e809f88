/*
 * Draws a tappable chip whose look comes from a ChipStyle: label, optional icon, detail and count,
 * underline and focus ring. The free functions measure a style without a widget, and sizeHint
 * builds on them, so sizeHint and paintEvent have to agree on the same insets, gaps and widths.
 * Setters that change the content ask for a new layout as well as a repaint, while selection and
 * busy change just the look. A busy chip carries a Spinner child, which is made anew when the
 * colour it needs may have changed.
 */
#include "ui/widgets/chip.h"

#include "ui/widgets/accessible.h"
#include "ui/widgets/box.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/tag.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/text_line.h"

#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace ilv {

namespace {
constexpr int kBorder = 1;
} // namespace

ChipStyle outlineChipStyle(ColorRole text, ColorRole line, double size)
{
    return {.idle = {std::nullopt, line, text},
            .hoverFill = ColorRole::sunken,
            .padX = 8,
            .height = 26,
            .text = T::label(text, size),
            .extraTrack = 1.2,
            .align = Qt::AlignLeft};
}

ChipStyle tagChipStyle(TagTone tone)
{
    using P = TagPainter;
    // Measures, radius and text style come from TagPainter, so a tappable tag follows the painted
    // one when that changes.
    ChipStyle s{.wash = 0.05,
                .pressWash = 0.08,
                .washToEdge = true,
                .radius = P::kRadius,
                .padX = int(P::kPadX),
                .padY = int(P::kPadY),
                .text = P::textStyle(tone),
                .upper = true,
                .align = Qt::AlignLeft};
    // The three roles are fill, line and text, in this order; nullopt leaves the chip without a
    // fill.
    switch (tone) {
    case TagTone::solid: s.idle = {ColorRole::accent, ColorRole::accent, ColorRole::onAccent}; break;
    case TagTone::outline: s.idle = {std::nullopt, ColorRole::ink, ColorRole::ink}; break;
    case TagTone::quiet: s.idle = {ColorRole::sunken, ColorRole::line, ColorRole::muted}; break;
    case TagTone::strike: s.idle = {std::nullopt, ColorRole::line, ColorRole::muted}; break;
    }
    return s;
}

Chip::Chip(const QString &text, const ChipStyle &style, Choice choice, QWidget *parent)
    : Tappable(parent), style_(style), choice_(choice)
{
    setLabel(text);
    if (style_.stretches) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(chipHeight(style_));
    } else {
        setSizePolicy(style_.shrinks ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    if (choice_ != Choice::none) {
        // Makes the call below count as a change. That call also gives assistive tools the
        // unselected state from the start.
        selected_ = true;
        setSelected(false);
    }
}

void Chip::setLabel(const QString &text)
{
    label_ = text;
    // Measuring and painting use shown_, while the button's own text keeps the case it was given.
    shown_ = style_.upper ? text.toUpper() : text;
    setText(text);
    updateGeometry();
    update();
}

void Chip::setIcon(std::optional<Icon> icon)
{
    icon_ = icon;
    updateGeometry();
    update();
}

void Chip::setSelected(bool on)
{
    // The state is told before the check for a change, so a repeated call still sets it.
    switch (choice_) {
    case Choice::none: break;
    case Choice::single: a11y::setChecked(this, on); break;
    case Choice::toggle: a11y::setChecked(this, on, QAccessible::CheckBox); break;
    case Choice::tab: setSelectedState(on); break;
    }
    if (isCheckable())
        setChecked(on);
    if (selected_ == on)
        return;
    selected_ = on;
    // The spinner gets its colour when it is made, so a new look needs a new spinner.
    if (busy_)
        _showSpinner(); // in the new look's colour
    update();
}

void Chip::setBusy(bool busy)
{
    a11y::setBusy(this, busy);
    if (busy_ == busy)
        return;
    busy_ = busy;
    // Drops a press under way, so the chip is not drawn as held down while it is busy.
    if (busy_)
        setDown(false);
    _showSpinner();
    update();
}

void Chip::_showSpinner()
{
    if (spinner_) {
        // deleteLater waits for the event loop, so the old spinner is hidden first and does not
        // show beside the new one.
        spinner_->hide();
        spinner_->deleteLater();
    }
    spinner_ = nullptr;
    if (!busy_)
        return;
    spinner_ = new Spinner(Spinner::kSmall, _look().icon.value_or(_look().text), this);
    // Clicks on the spinner reach the chip, whose hitButton refuses them while busy.
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    _placeSpinner();
    spinner_->show();
}

namespace {
qreal textAdvance(const ChipStyle &style, const QString &shown)
{
    const QFont font = style.text.font();
    const qreal advance =
        style.wholeMetrics ? QFontMetrics(font).horizontalAdvance(shown) : lineAdvance(QFontMetricsF(font), shown);
    // The extra tracking counts once for each character, the last included: five characters at 1.2
    // add 6.
    return advance + style.extraTrack * shown.size();
}
} // namespace

// The distance from the chip's edge to its content on either side: a padX of 8 gives 9 with a box
// and 8 without.
int chipInset(const ChipStyle &style) { return style.padX + (style.boxed ? kBorder : 0); }

namespace {
int lineOf(const ChipStyle &style)
{
    const QFont font = style.text.font();
    if (style.fontLine)
        return style.wholeMetrics ? QFontMetrics(font).height() : int(std::ceil(QFontMetricsF(font).height()));
    return lineHeightOf(style.text);
}

// The height around a content row `row` high.
int heightAround(const ChipStyle &style, int row)
{
    const int border = style.boxed ? kBorder : 0;
    // A negative padTop means the same padding above as below. A row of 16 with padY 4 in a boxed
    // style comes to 16 + 4 + 4 + 2 = 26.
    const int top = style.padTop >= 0 ? style.padTop : style.padY;
    return row + top + style.padY + 2 * border;
}
} // namespace

int chipHeight(const ChipStyle &style)
{
    // A fixed height wins over anything worked out from the text and padding.
    if (style.height > 0)
        return style.height;
    return heightAround(style, lineOf(style));
}

QSize chipSizeFor(const ChipStyle &style, const QString &shown)
{
    // Measures the label alone; icon, detail, count and slack are added in Chip::sizeHint.
    return {int(std::ceil(textAdvance(style, shown))) + 2 * chipInset(style), chipHeight(style)};
}

QSize Chip::sizeHint() const
{
    if (style_.stretches)
        return Tappable::sizeHint();
    qreal text = textAdvance(style_, shown_);
    if (style_.detail && !detail_.isEmpty())
        text += style_.detail->gap + QFontMetricsF(_detailStyle().font()).horizontalAdvance(detail_);
    int height = chipHeight(style_);
    if (style_.count && count_) {
        const ChipStyle::Count &c = *style_.count;
        if (c.tagIdle) {
            const QSize tag = TagPainter::size(QString::number(*count_));
            // Rounded up before the tag is added, because paintEvent also starts the tag at the
            // rounded-up end of the text.
            text = std::ceil(text) + c.gap + tag.width();
            // A tag may be taller than the text line, so the chip grows to hold it unless the
            // style fixes the height.
            if (style_.height <= 0)
                height = qMax(height, heightAround(style_, tag.height()));
        } else {
            text += c.gap + _countWidth();
        }
    }
    // The column is reserved when either look has a mark, even if the present one shows none, so
    // selecting a chip does not change its width.
    const int icon = _hasIcon() ? style_.icon + style_.iconGap : 0;
    int width = int(std::ceil(text)) + icon + 2 * chipInset(style_) + style_.slack;
    if (style_.maxWidth > 0)
        width = qMin(width, style_.maxWidth);
    return {width, height};
}

qreal Chip::_countWidth() const
{
    // Needs both style_.count and count_ to be set; callers check that first.
    const ChipStyle::Count &c = *style_.count;
    if (c.tagIdle)
        return TagPainter::size(QString::number(*count_)).width();
    const QFontMetricsF fm(c.text.font());
    // A short number gets a pill a little wider than it is high. With height 16 and padX 4, a
    // digit 7 wide would need 15 and gets 18, while a number 21 wide gets 29.
    return qMax<qreal>(c.height + 2, fm.horizontalAdvance(QString::number(*count_)) + 2 * c.padX);
}

// Reads style_.detail without a check, so callers first make sure the style has one.
const TextStyle &Chip::_detailStyle() const { return selected_ ? style_.detail->selected : style_.detail->idle; }

std::optional<Icon> Chip::_shownIcon() const { return icon_ ? icon_ : _look().mark; }

bool Chip::_hasIcon() const { return icon_ || style_.idle.mark || style_.selected.mark; }

void Chip::setDetail(const QString &text)
{
    detail_ = text;
    updateGeometry();
    update();
}

void Chip::setCount(std::optional<qint64> count)
{
    count_ = count;
    updateGeometry();
    update();
}

QSize Chip::minimumSizeHint() const
{
    if (style_.stretches)
        return Tappable::minimumSizeHint();
    const QSize full = sizeHint();
    // A negative minWidth means the chip may not be squeezed below its full size.
    return style_.minWidth < 0 ? full : QSize(style_.minWidth, full.height());
}

// A negative radius means fully rounded ends, half the present height.
qreal Chip::_radius() const { return style_.radius < 0 ? height() / 2.0 : style_.radius; }

void Chip::paintEvent(QPaintEvent *)
{
    const BrandTokens &b = BrandContext::brand(this);
    const ChipStyle::Look &look = _look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, style_.smooth);
    const QRectF box(rect());
    const qreal radius = _radius();
    if (inert_)
        p.setOpacity(style_.inertOpacity);
    // A selected or inert chip does not answer the pointer with a hover fill or a wash.
    const bool pointed = !selected_ && !inert_ && (hovered() || isDown());
    if (style_.boxed) {
        std::optional<ColorRole> fill = look.fill;
        if (pointed && style_.hoverFill)
            fill = style_.hoverFill;
        paintBox(p, box, radius, fill ? b.color(*fill) : QColor(Qt::transparent),
                 look.line ? b.color(*look.line) : QColor(Qt::transparent));
    }
    if (pointed && style_.wash > 0) {
        QColor wash = b.ink;
        wash.setAlphaF(isDown() ? style_.pressWash : style_.wash);
        // paintBox insets by half the border width even when no line is drawn. A width of 0
        // therefore takes the wash to the chip's edge, and 1 holds it half a pixel in.
        paintBox(p, box, radius, wash, Qt::transparent, style_.washToEdge ? 0 : 1);
    }
    const int inset = chipInset(style_);
    // Where the content ends, for the underline; a count moves it to its own right edge.
    qreal contentRight = width() - inset;
    // With a centred spinner nothing else is drawn inside the box. With the spinner at the icon's
    // place, the text stays and just the icon gives way.
    if (!busy_ || style_.spinnerAtIcon) {
        QRectF content = box.adjusted(inset, 0, -inset, -style_.padBottom);
        if (style_.padTop >= 0) {
            const int border = style_.boxed ? kBorder : 0;
            content.setTop(style_.padTop + border);
            content.setBottom(height() - style_.padY - border);
        }
        const QColor ink = b.color(look.text);
        if (_hasIcon()) {
            if (const std::optional<Icon> icon = _shownIcon(); icon && !busy_)
                paintIcon(p, *icon, QRectF(content.left(), (height() - style_.icon) / 2.0, style_.icon, style_.icon),
                          b.color(look.icon.value_or(look.text)));
            // The text moves over even when no icon is drawn now, so it stays in place when a mark
            // comes or goes.
            content.setLeft(content.left() + style_.icon + style_.iconGap);
        }
        // The space is dealt out from the right: first the detail, then the count, and the label
        // gets what remains.
        if (style_.detail && !detail_.isEmpty()) {
            const TextStyle &ds = _detailStyle();
            const qreal w = QFontMetricsF(ds.font()).horizontalAdvance(detail_);
            paintTextLine(p, QRectF(content.right() - w, content.top(), w, content.height()), detail_, ds, b);
            content.setRight(content.right() - w - style_.detail->gap);
        }
        const bool counted = style_.count && count_;
        const qreal countW = counted ? _countWidth() : 0;
        // This just reserves room. The count itself is drawn right after the label, at the width
        // paintTextLine returned, and not at the right edge.
        if (counted)
            content.setRight(content.right() - countW - style_.count->gap);
        TextStyle text = style_.text.withColor(ink);
        if (look.strike)
            text = text.withStrike();
        const qreal textW = paintTextLine(p, content, shown_, text, b, style_.align);
        if (counted) {
            const ChipStyle::Count &c = *style_.count;
            const QString number = QString::number(*count_);
            if (c.tagIdle) {
                const QRectF at(content.left() + std::ceil(textW) + style_.slack + c.gap, content.top(), countW,
                                TagPainter::size(number).height());
                // A style without a tag tone for the selected state keeps the idle one.
                TagPainter::paint(p, at, number, selected_ ? c.tagSelected.value_or(*c.tagIdle) : *c.tagIdle, b);
                contentRight = at.right();
            } else {
                const ChipStyle::Look &cl = selected_ ? c.selected : c.idle;
                const QRectF pill(content.left() + textW + c.gap, (height() - c.height) / 2.0, countW, c.height);
                paintBox(p, pill, c.height / 2.0, cl.fill ? b.color(*cl.fill) : QColor(Qt::transparent),
                         cl.line ? b.color(*cl.line) : QColor(Qt::transparent));
                p.setFont(c.text.font());
                p.setPen(b.color(cl.text));
                p.drawText(pill, Qt::AlignCenter, number);
                contentRight = pill.right();
            }
        }
    }
    const qreal under = selected_ ? style_.selectedUnderline : style_.underline;
    // The underline takes the look's line colour, so a look without a line has none.
    if (under > 0 && look.line) {
        const qreal left = style_.underlineContent ? inset : 0;
        const qreal right = style_.underlineContent ? contentRight : width();
        p.setRenderHint(QPainter::Antialiasing, style_.smoothUnderline);
        p.fillRect(QRectF(left, height() - under, right - left, under), b.color(*look.line));
        p.setRenderHint(QPainter::Antialiasing, style_.smooth);
    }
    // Ends the fading of an inert chip, so that the focus ring is drawn at full strength.
    p.setOpacity(1);
    const QRectF ring = box.adjusted(style_.focusInset.left(), style_.focusInset.top(), -style_.focusInset.right(),
                                     -style_.focusInset.bottom());
    // A negative focusRadius lets the ring follow the chip's own corners.
    paintFocusRing(p, ring, style_.focusRadius < 0 ? radius : style_.focusRadius);
}

void Chip::resizeEvent(QResizeEvent *e)
{
    Tappable::resizeEvent(e);
    // The spinner is placed by hand and not by a layout, so each new size has to move it.
    _placeSpinner();
}

void Chip::_placeSpinner()
{
    if (!spinner_)
        return;
    const int x = style_.spinnerAtIcon ? chipInset(style_) : (width() - Spinner::kSmall) / 2;
    spinner_->setGeometry(x, (height() - Spinner::kSmall) / 2, Spinner::kSmall, Spinner::kSmall);
}

void Chip::keyPressEvent(QKeyEvent *e)
{
    // Busy, it takes no press but keeps the focus.
    if (busy_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        e->accept();
        return;
    }
    Tappable::keyPressEvent(e);
}

void Chip::setInert(bool on)
{
    inert_ = on;
    update();
}

bool Chip::hitButton(const QPoint &pos) const { return !busy_ && !inert_ && Tappable::hitButton(pos); }

} // namespace ilv
