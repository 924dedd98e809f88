/*
 * Replaces QLabel's measuring and drawing with its own, so that line height, line limit and colour
 * follow the shell's text style. _lines breaks the text for a given width and _lineStep gives the
 * distance between lines; both the height calculation and paintEvent use this pair, so the
 * reserved space matches what is drawn. The colour is looked up from the role on each paint.
 */
#include "ui/shell/text_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace ilv::shell {

TextLabel::TextLabel(const QString &text, const TextStyle &style, Role role, QWidget *parent)
    : QLabel(parent), style_(style), role_(role)
{
    setTextFormat(Qt::PlainText);
    setFont(style.font);
    setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLabel::setMaxLines(int n)
{
    maxLines_ = n;
    setWordWrap(n != 1);
    // Wrapped text needs a height that depends on its width, which the fixed vertical policy from
    // the constructor would not let the layout adjust.
    if (n != 1)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    updateGeometry();
}

void TextLabel::setRole(Role role, qreal opacity)
{
    role_ = role;
    opacity_ = opacity;
    update();
}

void TextLabel::setStruck(bool on)
{
    QFont f = font();
    f.setStrikeOut(on);
    // Measuring and painting read style_.font, so the copy there must change along with the
    // widget's own font.
    style_.font = f;
    setFont(f);
}

qreal TextLabel::_lineStep() const
{
    // The style's line height applies unless the font needs more. With px 12 and a factor of 1.2
    // the step is 14.4; a font 20 high raises it to 18.
    return qMax(QFontMetricsF(style_.font).height() * 0.9, style_.px * style_.lineHeight);
}

QList<TextLabel::Line> TextLabel::_lines(qreal width) const
{
    QList<Line> out;
    const QFontMetricsF fm(style_.font);
    if (maxLines_ == 1) {
        const QString shown = fm.elidedText(text(), Qt::ElideRight, width);
        out.push_back({shown, fm.horizontalAdvance(shown)});
        return out;
    }
    QTextLayout layout(text(), style_.font);
    QTextOption opt;
    // Breaks at words where possible, but splits a word that is wider than the line.
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of 2, the first line is stored as usual; at the second, one line is already
        // stored, so everything left is joined and elided into it.
        if (maxLines_ > 0 && out.size() == maxLines_ - 1) {
            // The last allowed line takes the rest, cut to fit.
            const QString rest = text().mid(line.textStart()).simplified();
            const QString shown = fm.elidedText(rest, Qt::ElideRight, width);
            out.push_back({shown, fm.horizontalAdvance(shown)});
            break;
        }
        const QString part = text().mid(line.textStart(), line.textLength()).trimmed();
        out.push_back({part, line.naturalTextWidth()});
    }
    layout.endLayout();
    // Guarantees at least one line, so an empty label still takes up one line step.
    if (out.isEmpty())
        out.push_back({QString(), 0});
    return out;
}

QSize TextLabel::sizeHint() const
{
    const QFontMetricsF fm(style_.font);
    const int w = qCeil(fm.horizontalAdvance(text())) + 1;
    if (maxLines_ == 1)
        return {w, qCeil(_lineStep())};
    // The preferred width stops at 360: text 900 px long asks for 360 and the height it wraps to
    // there.
    return {qMin(w, 360), heightForWidth(qMin(w, 360))};
}

QSize TextLabel::minimumSizeHint() const
{
    if (maxLines_ == 1)
        return {0, qCeil(_lineStep())};
    return {0, qCeil(_lineStep())};
}

int TextLabel::heightForWidth(int w) const
{
    if (maxLines_ == 1)
        return qCeil(_lineStep());
    // A layout may ask with width 0, so the wrapping width is kept at 1 or more.
    return qCeil(_lines(qMax(1, w)).size() * _lineStep());
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(style_.font);
    p.setPen(alpha(brand(this).*role_, opacity_));
    const qreal step = _lineStep();
    const auto lines = _lines(width());
    qreal y = 0;
    // A single line is centred in whatever height the label gets; wrapped text starts at the top.
    if (maxLines_ == 1)
        y = (height() - step) / 2;
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    for (const Line &line : lines) {
        qreal x = 0;
        // Alignment is worked out for each line from its own measured width, since lines are drawn
        // one at a time.
        if (h & Qt::AlignHCenter)
            x = (width() - line.width) / 2;
        else if (h & Qt::AlignRight)
            x = width() - line.width;
        p.drawText(QRectF(x, y, width() - x + 2, step), Qt::AlignLeft | Qt::AlignVCenter, line.text);
        y += step;
    }
}

} // namespace ilv::shell
